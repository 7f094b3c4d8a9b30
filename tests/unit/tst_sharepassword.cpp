#include "registry/sharepassword.h"

#include <QRegularExpression>
#include <QTest>

using namespace corvina;

class tst_SharePassword : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void scrambledForm();
    void keyMatters();
    void storedFormStaysTheSame();
    void unscrambleAnyText_data();
    void unscrambleAnyText();
};

void tst_SharePassword::roundTrip_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("one letter") << QStringLiteral("a");
    QTest::newRow("word") << QStringLiteral("secret");
    QTest::newRow("blanks inside") << QStringLiteral("my pass word");
    QTest::newRow("korean") << QString::fromUtf16(u"비밀번호123");
    QTest::newRow("84 characters") << QString(84, u'z');
    QTest::newRow("84 mixed") << QStringLiteral("0123456789abcdefghij").repeated(4) +
                                     QStringLiteral("!@#$");
    QTest::newRow("85 characters") << QString(85, u'q');
    QTest::newRow("1000 characters") << QStringLiteral("Ab1;").repeated(250);
    QTest::newRow("all ascii") << [] {
        QString all;
        for (char16_t c = 1; c < 128; ++c)
            all += QChar(c);
        return all;
    }();
}

void tst_SharePassword::roundTrip()
{
    QFETCH(QString, password);
    const QString scrambled = scramblePassword(password);
    QVERIFY(scrambled != password);
    QCOMPARE(unscramblePassword(scrambled), password);
}

void tst_SharePassword::scrambledForm()
{
    QCOMPARE(scramblePassword(QString()), QString());
    QCOMPARE(unscramblePassword(QString()), QString());
    const QString korean = QString::fromUtf16(u"가나");
    // Three digits per code page 949 byte; a Korean syllable takes two bytes.
    QCOMPARE(scramblePassword(korean).size(), 12);
    const QString scrambled = scramblePassword(QString(84, u'x'));
    QCOMPARE(scrambled.size(), 252);
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9]+$")).match(scrambled).hasMatch());
    for (qsizetype i = 0; i < scrambled.size(); i += 3)
        QVERIFY(scrambled.mid(i, 3).toInt() <= 255);
    // The key moves on with every byte: equal letters scramble differently.
    QVERIFY(scrambled.left(3) != scrambled.mid(3, 3) || scrambled.mid(3, 3) != scrambled.mid(6, 3));
    // The same text always gives the same form.
    QCOMPARE(scramblePassword(QString(84, u'x')), scrambled);
}

void tst_SharePassword::keyMatters()
{
    const QString scrambled = scramblePassword(QStringLiteral("password"), 0x1234);
    QVERIFY(scrambled != scramblePassword(QStringLiteral("password")));
    QCOMPARE(unscramblePassword(scrambled, 0x1234), QStringLiteral("password"));
    QVERIFY(unscramblePassword(scrambled) != QStringLiteral("password"));
}

// Settings files and peers hold the scrambled form: the constants behind it
// must never change. The expected digits were computed apart from this code,
// straight from the rule (c = p xor high byte of k; k = (k + c) * M + A).
void tst_SharePassword::storedFormStaysTheSame()
{
    QCOMPARE(scramblePassword(QStringLiteral("abc")), QStringLiteral("013208069"));
    QCOMPARE(unscramblePassword(QStringLiteral("013208069")), QStringLiteral("abc"));
}

void tst_SharePassword::unscrambleAnyText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bytes"); // how many bytes the text stands for
    QTest::newRow("letters") << QStringLiteral("abcdefg") << 3;
    QTest::newRow("short last group") << QStringLiteral("1234") << 2;
    QTest::newRow("one digit") << QStringLiteral("7") << 1;
    QTest::newRow("above 255") << QStringLiteral("999999") << 2;
    QTest::newRow("signs and blanks") << QStringLiteral("-12+34 5 ") << 3;
    QTest::newRow("semicolons") << QStringLiteral(";;;;;;") << 2;
    QTest::newRow("korean") << QString::fromUtf16(u"가나다라") << 2;
    QTest::newRow("long junk") << QStringLiteral("x1y2z3").repeated(20000) << 40000;
}

// Any text unscrambles to something, one byte per group of three characters.
void tst_SharePassword::unscrambleAnyText()
{
    QFETCH(QString, text);
    QFETCH(int, bytes);
    const QString plain = unscramblePassword(text);
    QVERIFY(!plain.isEmpty());
    // Each group gives one byte; bytes that are no code page 949 text
    // become replacement characters, so a character stands for one or two.
    QVERIFY(plain.size() <= bytes);
    QVERIFY(plain.size() >= (bytes + 1) / 2);
}

QTEST_GUILESS_MAIN(tst_SharePassword)
#include "tst_sharepassword.moc"
