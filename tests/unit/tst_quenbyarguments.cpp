#include "bytecount.h"
#include "programidentity.h"
#include "serverarguments.h"
#include "windowmodule.h"

#include <QTest>

using corvina::parseByteCount;
using quenby::parseServerArguments;

namespace {

QString token()
{
    return QString::fromLatin1(corvina::LaunchToken);
}

} // namespace

class tst_ServerArguments : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void accepted_data();
    void accepted();
    void refused_data();
    void refused();
    void byteCount_data();
    void byteCount();
    void windowSeen_data();
    void windowSeen();
    void windowModuleLoads();
};

void tst_ServerArguments::accepted_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("requesterIp");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("requesterName");
    QTest::addColumn<QString>("filePath");
    QTest::addColumn<qint64>("fileSize");
    QTest::addColumn<qint64>("resumeOffset");

    QTest::newRow("as corvina starts it")
        << QStringList{"192.168.0.7", "9272", "KIM", "/srv/a.txt", "1000", "0", token()}
        << "192.168.0.7" << 9272 << "KIM"
        << "/srv/a.txt" << qint64(1000) << qint64(0);
    QTest::newRow("blanks stay inside name and path")
        << QStringList{"10.0.0.2", "9300", "Kim PC", "/home/kim/my files/a b.txt",
                       "5",        "2",    token()}
        << "10.0.0.2" << 9300 << "Kim PC"
        << "/home/kim/my files/a b.txt" << qint64(5) << qint64(2);
    QTest::newRow("port not a number counts as 0")
        << QStringList{"10.0.0.2", "port", "n", "/a", "5", "0", token()} << "10.0.0.2" << 0 << "n"
        << "/a" << qint64(5) << qint64(0);
    QTest::newRow("port out of range is kept for the bind to refuse")
        << QStringList{"10.0.0.2", "70000", "n", "/a", "5", "0", token()} << "10.0.0.2" << 70000
        << "n"
        << "/a" << qint64(5) << qint64(0);
    QTest::newRow("offset over 2 GiB")
        << QStringList{"10.0.0.2", "9300", "n", "/a", "3221225472", "2147483648", token()}
        << "10.0.0.2" << 9300 << "n"
        << "/a" << qint64(3221225472) << qint64(2147483648);
    QTest::newRow("sizes over 4 GiB, exact to the byte")
        << QStringList{"10.0.0.2", "9300", "n", "/a", "9007199254740991", "5368709121", token()}
        << "10.0.0.2" << 9300 << "n"
        << "/a" << qint64(9007199254740991) << qint64(5368709121);
    QTest::newRow("fractions truncated")
        << QStringList{"10.0.0.2", "9300", "n", "/a", "1024.9", "99.99", token()} << "10.0.0.2"
        << 9300 << "n"
        << "/a" << qint64(1024) << qint64(99);
    QTest::newRow("exponent form")
        << QStringList{"10.0.0.2", "9300", "n", "/a", "1.5E3", "2e1", token()} << "10.0.0.2" << 9300
        << "n"
        << "/a" << qint64(1500) << qint64(20);
    QTest::newRow("negative offset kept")
        << QStringList{"10.0.0.2", "9300", "n", "/a", "5", "-1", token()} << "10.0.0.2" << 9300
        << "n"
        << "/a" << qint64(5) << qint64(-1);
    QTest::newRow("empty name") << QStringList{"10.0.0.2", "9300", "", "/a", "5", "0", token()}
                                << "10.0.0.2" << 9300 << ""
                                << "/a" << qint64(5) << qint64(0);
}

void tst_ServerArguments::accepted()
{
    QFETCH(QStringList, arguments);

    const std::optional<quenby::ServerArguments> parsed = parseServerArguments(arguments);
    QVERIFY(parsed);
    QTEST(parsed->requesterIp, "requesterIp");
    QTEST(parsed->port, "port");
    QTEST(parsed->requesterName, "requesterName");
    QTEST(parsed->filePath, "filePath");
    QTEST(parsed->fileSize, "fileSize");
    QTEST(parsed->resumeOffset, "resumeOffset");
}

void tst_ServerArguments::refused_data()
{
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("none") << QStringList{};
    QTest::newRow("six") << QStringList{"10.0.0.2", "9300", "n", "/a", "5", token()};
    QTest::newRow("eight") << QStringList{"10.0.0.2", "9300", "n", "/a", "5", "0", token(), "x"};
    QTest::newRow("token moved") << QStringList{"10.0.0.2", "9300", "n", "/a", "5", token(), "0"};
    QTest::newRow("wrong token") << QStringList{"10.0.0.2", "9300", "n", "/a", "5", "0", "QNB7x3"};
    QTest::newRow("token in other case")
        << QStringList{"10.0.0.2", "9300", "n", "/a", "5", "0", token().toLower()};
    QTest::newRow("token with a blank")
        << QStringList{"10.0.0.2", "9300", "n", "/a", "5", "0", token() + ' '};
    QTest::newRow("size not a number")
        << QStringList{"10.0.0.2", "9300", "n", "/a", "big", "0", token()};
    QTest::newRow("offset not a number")
        << QStringList{"10.0.0.2", "9300", "n", "/a", "5", "", token()};
    QTest::newRow("offset beyond 64 bits")
        << QStringList{"10.0.0.2", "9300", "n", "/a", "5", "1e30", token()};
}

void tst_ServerArguments::refused()
{
    QFETCH(QStringList, arguments);
    QVERIFY(!parseServerArguments(arguments));
}

void tst_ServerArguments::byteCount_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("value");

    QTest::newRow("zero") << "0" << true << qint64(0);
    QTest::newRow("largest: 2^53 - 1") << "9007199254740991" << true << qint64(9007199254740991LL);
    QTest::newRow("one past it") << "9007199254740992" << false << qint64(0);
    QTest::newRow("most negative") << "-9007199254740991" << true << qint64(-9007199254740991LL);
    QTest::newRow("beyond, as a double") << "1e17" << false << qint64(0);
    QTest::newRow("beyond 64 bits") << "9223372036854775808" << false << qint64(0);
    QTest::newRow("blanks around") << " 42 " << true << qint64(42);
    QTest::newRow("fraction") << "4096.75" << true << qint64(4096);
    QTest::newRow("negative fraction") << "-2.5" << true << qint64(-2);
    QTest::newRow("double above 4 GiB") << "4294967296.0" << true << qint64(4294967296LL);
    QTest::newRow("empty") << "" << false << qint64(0);
    QTest::newRow("words") << "ten" << false << qint64(0);
    QTest::newRow("group separators") << "1,024" << false << qint64(0);
    QTest::newRow("infinity") << "inf" << false << qint64(0);
    QTest::newRow("not a number") << "nan" << false << qint64(0);
    QTest::newRow("2^63 does not fit") << "9223372036854775808" << false << qint64(0);
}

void tst_ServerArguments::byteCount()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);

    const std::optional<qint64> parsed = parseByteCount(text);
    QCOMPARE(parsed.has_value(), valid);
    if (valid)
        QTEST(*parsed, "value");
}

void tst_ServerArguments::windowSeen_data()
{
    QTest::addColumn<QByteArray>("platform");
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QByteArray>("wayland");
    QTest::addColumn<bool>("seen");
    QTest::newRow("an X display") << QByteArray() << QByteArray(":0") << QByteArray() << true;
    QTest::newRow("a Wayland display")
        << QByteArray() << QByteArray() << QByteArray("wayland-0") << true;
    QTest::newRow("no display at all") << QByteArray() << QByteArray() << QByteArray() << false;
    QTest::newRow("offscreen, a display named")
        << QByteArray("offscreen") << QByteArray(":0") << QByteArray() << false;
    QTest::newRow("offscreen with options")
        << QByteArray("offscreen:size=640x480") << QByteArray(":0") << QByteArray() << false;
    QTest::newRow("minimal") << QByteArray("minimal") << QByteArray(":0") << QByteArray() << false;
    QTest::newRow("a platform named") << QByteArray("xcb") << QByteArray() << QByteArray() << true;
}

void tst_ServerArguments::windowSeen()
{
    QFETCH(QByteArray, platform);
    QFETCH(QByteArray, display);
    QFETCH(QByteArray, wayland);
    QTEST(quenby::windowCanBeSeen(platform, display, wayland), "seen");
}

// The module the program loads for its window lies beside it and has the
// entry the program calls.
void tst_ServerArguments::windowModuleLoads()
{
    QString why;
    QVERIFY2(quenby::loadWindowModule(QStringLiteral(QUENBY_FOLDER), &why), qPrintable(why));
    QVERIFY(!quenby::loadWindowModule(QStringLiteral("/nonexistent"), &why));
    QVERIFY(!why.isEmpty());
}

QTEST_APPLESS_MAIN(tst_ServerArguments)
#include "tst_quenbyarguments.moc"
