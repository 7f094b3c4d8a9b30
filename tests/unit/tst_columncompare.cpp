/*
 * Runs compareByColumn() over pairs of texts and checks the sign of its result. Column 1 is
 * compared as 64-bit numbers, columns 0, 2 and 3 as text with ASCII case folded. Each row is
 * checked three ways: ascending, descending and with the two texts swapped.
 */
#include "registry/columncompare.h"

#include <QTest>

using namespace corvina;

class tst_ColumnCompare : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void compare_data();
    void compare();
};

void tst_ColumnCompare::compare_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("sign");
    QTest::newRow("names") << 0 << QStringLiteral("apple") << QStringLiteral("banana") << -1;
    QTest::newRow("names, ascii case")
        << 0 << QStringLiteral("README") << QStringLiteral("readme") << 0;
    // Unfolded, Z (0x5A) would come before a (0x61); folded, z comes after a, hence 1.
    QTest::newRow("case folded before order")
        << 0 << QStringLiteral("Zeta") << QStringLiteral("alpha") << 1;
    QTest::newRow("prefix first") << 0 << QStringLiteral("abc") << QStringLiteral("abcd") << -1;
    QTest::newRow("non-ascii as is")
        << 0 << QString::fromUtf16(u"\u0391") << QString::fromUtf16(u"\u03b1") << -1;
    // Code page 949 puts Hangul (B0A1) before Hanja (ECE9); UTF-16 the other
    // way round (AC00 against 4E00).
    QTest::newRow("code page 949 order")
        << 0 << QString::fromUtf16(u"가") << QString::fromUtf16(u"一") << -1;
    QTest::newRow("what code page 949 cannot hold is '?'")
        << 0 << QString::fromUtf16(u"\u00c4") << QStringLiteral("?") << 0;
    QTest::newRow("korean") << 0 << QString::fromUtf16(u"가") << QString::fromUtf16(u"나") << -1;
    QTest::newRow("sizes as numbers") << 1 << QStringLiteral("9") << QStringLiteral("10") << -1;
    // A text that is not wholly a number counts as 0: 12 files equals 0, and in the next row 5
    // files is below 1, so the leading digits are not used.
    QTest::newRow("folder counts as zero")
        << 1 << QStringLiteral("12 files") << QStringLiteral("0") << 0;
    QTest::newRow("folder below a file")
        << 1 << QStringLiteral("5 files") << QStringLiteral("1") << -1;
    QTest::newRow("unreadable size") << 1 << QStringLiteral("-1") << QStringLiteral("0") << -1;
    QTest::newRow("64-bit sizes") << 1 << QStringLiteral("4294967296")
                                  << QStringLiteral("4294967295") << 1;
    // The difference does not fit in 64 bits: subtracting would wrap to -2 and give the wrong
    // sign, so the values have to be compared.
    QTest::newRow("large both sides") << 1 << QStringLiteral("9223372036854775807")
                                      << QStringLiteral("-9223372036854775807") << 1;
    QTest::newRow("comments") << 2 << QStringLiteral("b") << QStringLiteral("A") << 1;
    QTest::newRow("directories") << 3 << QStringLiteral("/srv/") << QStringLiteral("/SRV/") << 0;
    // As text, 9 follows the 1 of 10; as numbers the sign would be -1.
    QTest::newRow("comments are not numbers")
        << 2 << QStringLiteral("9") << QStringLiteral("10") << 1;
}

void tst_ColumnCompare::compare()
{
    QFETCH(int, column);
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, sign);
    // The size of the result is left open, so it is cut down to its sign before comparing.
    const auto signOf = [](int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); };
    QCOMPARE(signOf(compareByColumn(column, a, b, false)), sign);
    QCOMPARE(signOf(compareByColumn(column, a, b, true)), -sign);
    QCOMPARE(signOf(compareByColumn(column, b, a, false)), -sign);
}

QTEST_GUILESS_MAIN(tst_ColumnCompare)
#include "tst_columncompare.moc"
