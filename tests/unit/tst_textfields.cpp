/*
 * Pins down two string helpers, one picking the n-th field out of separated text and one replacing
 * each occurrence of a string. Both tests are table-driven: the _data slot lists inputs with the
 * expected result, and its partner makes a single call per row. The rows concentrate on the edges,
 * such as field numbers out of range, empty fields and replacements that create new matches.
 */
#include "messaging/textfields.h"

#include <QTest>

using namespace corvina;

class tst_TextFields : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void getField_data();
    void getField();
    void replaceAll_data();
    void replaceAll();
};

// Fields count from 1. Where the text holds the separator, a number below 1 or past the last field
// gives an empty string, the same result as a field that is present but empty.
void tst_TextFields::getField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("expected");

    // Typed as QChar because a row's values must match the column types exactly; a plain character
    // literal would not.
    const QChar semi(u';');
    QTest::newRow("middle") << "a;b;c" << semi << 2 << "b";
    QTest::newRow("last") << "a;b;c" << semi << 3 << "c";
    QTest::newRow("past the end") << "a;b;c" << semi << 4 << "";
    QTest::newRow("zero") << "a;b;c" << semi << 0 << "";
    QTest::newRow("negative") << "a;b;c" << semi << -1 << "";
    QTest::newRow("separator at the end") << "x;" << semi << 2 << "";
    QTest::newRow("separator at the start") << ";x" << semi << 1 << "";
    // Without any separator the whole text comes back whatever the number, even 0 or 3. Callers
    // therefore can't tell from the result that a field was missing.
    QTest::newRow("no separator, n 1") << "abc" << semi << 1 << "abc";
    QTest::newRow("no separator, n 3") << "abc" << semi << 3 << "abc";
    QTest::newRow("no separator, n 0") << "abc" << semi << 0 << "abc";
    QTest::newRow("empty between two") << "a;;c" << semi << 2 << "";
    QTest::newRow("after empty") << "a;;c" << semi << 3 << "c";
    QTest::newRow("empty text") << "" << semi << 1 << "";
    QTest::newRow("only separator, first") << ";" << semi << 1 << "";
    QTest::newRow("only separator, third") << ";" << semi << 3 << "";
    QTest::newRow("octet") << "192.168.0.5" << QChar(u'.') << 4 << "5";
    // A trailing separator opens one more, empty field: the parts here are "C:", "A", "B" and "",
    // so number 2 is "A" and number 4 is empty.
    QTest::newRow("path part") << "C:\\A\\B\\" << QChar(u'\\') << 2 << "A";
    QTest::newRow("path end") << "C:\\A\\B\\" << QChar(u'\\') << 4 << "";
    QTest::newRow("korean") << QString::fromUtf16(u"가;나다;라") << semi << 2
                            << QString::fromUtf16(u"나다");
    QTest::newRow("announcement code") << "@_&#;@_&F;WORKGROUP;PC1" << semi << 2 << "@_&F";
    QTest::newRow("announcement field 5") << "@_&#;@_&F;WORKGROUP;PC1" << semi << 5 << "";
    QTest::newRow("refusal field 2") << "@_+O;" << semi << 2 << "";
    QTest::newRow("port message field 5") << "@_+K;9270;Z:\\a.txt;1234;" << semi << 5 << "";
    // Separators inside a value aren't escaped, so "abc;def" is split and field 3 holds only
    // "abc".
    QTest::newRow("query cut at ';'") << "@_&#;@_+B;abc;def" << semi << 3 << "abc";
}

void tst_TextFields::getField()
{
    QFETCH(QString, text);
    QFETCH(QChar, separator);
    QFETCH(int, n);
    QFETCH(QString, expected);
    QCOMPARE(textField(text, separator, n), expected);
}

// Rows fall into two groups. When the replacement doesn't contain the searched text, the search
// restarts until nothing is left; when it does, each original occurrence is replaced once, so
// "a;b" becomes "a;;b" and stops.
void tst_TextFields::replaceAll_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("searched");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("expected");

    QTest::newRow("semicolons to blanks") << "a;b;c"
                                          << ";"
                                          << " "
                                          << "a b c";
    QTest::newRow("drive colon removed") << "C:\\Docs\\"
                                         << ":"
                                         << ""
                                         << "C\\Docs\\";
    // An empty search string leaves the text as it is. It would match at any position, so a loop
    // running until no match is left could not finish.
    QTest::newRow("empty searched") << "a;b"
                                    << ""
                                    << "x"
                                    << "a;b";
    QTest::newRow("not found") << "abc"
                               << ";"
                               << " "
                               << "abc";
    QTest::newRow("empty text") << ""
                                << ";"
                                << " "
                                << "";
    // Each round searches from the start again, so removals can join new
    // occurrences.
    QTest::newRow("removal joins again") << "aabb"
                                         << "ab"
                                         << ""
                                         << "";
    // Removing "ab" from "aab" leaves "a", which holds no further match, so the repetition ends
    // with text remaining.
    QTest::newRow("removal joins, rest stays") << "aab"
                                               << "ab"
                                               << ""
                                               << "a";
    QTest::newRow("longer replacement") << "x;y"
                                        << ";"
                                        << "--"
                                        << "x--y";
    // Would never end when replaced from the start each time.
    QTest::newRow("replacement holds searched") << "a;b"
                                                << ";"
                                                << ";;"
                                                << "a;;b";
}

void tst_TextFields::replaceAll()
{
    QFETCH(QString, text);
    QFETCH(QString, searched);
    QFETCH(QString, replacement);
    QFETCH(QString, expected);
    // The namespace is needed here: inside this class the plain name finds the test slot, which
    // takes no arguments and hides the function.
    QCOMPARE(corvina::replaceAll(text, searched, replacement), expected);
}

// Creates no application object, which is enough because the helpers work on strings alone and
// need no event loop.
QTEST_APPLESS_MAIN(tst_TextFields)
#include "tst_textfields.moc"
