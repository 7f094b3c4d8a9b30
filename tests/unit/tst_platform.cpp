#include "platform/apppaths.h"
#include "platform/localaddress.h"
#include "platform/wirepath.h"
#include "platform/workgroup.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTemporaryDir>
#include <QTest>

using namespace corvina;
using namespace Qt::StringLiterals;

class tst_Platform : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void workgroup_data();
    void workgroup();
    void workgroupFileMissing();
    void wirePaths_data();
    void wirePaths();
    void refusedWirePaths_data();
    void refusedWirePaths();
    void iniPath();
    void downloadDir();
    void fileServerPath();
    void localAddressIsDottedIPv4();
};

void tst_Platform::workgroup_data()
{
    QTest::addColumn<QString>("config");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "[global]\n   workgroup = office\n"
                           << "OFFICE";
    QTest::newRow("korean stays") << QString::fromUtf16(u"[global]\nworkgroup = 영업team\n")
                                  << QString::fromUtf16(u"영업TEAM");
    QTest::newRow("other section only") << "[homes]\nworkgroup = nope\n"
                                        << "(N/A)";
    QTest::newRow("after another section") << "[printers]\nworkgroup = p\n[Global]\nWorkGroup=lab\n"
                                           << "LAB";
    QTest::newRow("comments skipped") << "[global]\n# workgroup = x\n; workgroup = y\n"
                                      << "(N/A)";
    QTest::newRow("empty value") << "[global]\nworkgroup =\n"
                                 << "(N/A)";
    QTest::newRow("empty file") << ""
                                << "(N/A)";
    QTest::newRow("junk") << "\x01\x02[[[\n=\n"
                          << "(N/A)";
}

void tst_Platform::workgroup()
{
    QFETCH(QString, config);
    QFETCH(QString, expected);
    QCOMPARE(workgroupFromSambaConfig(config), expected);
}

void tst_Platform::workgroupFileMissing()
{
    QCOMPARE(GetWorkgroup(u"/nonexistent/smb.conf"_qs), u"(N/A)"_qs);
}

void tst_Platform::wirePaths_data()
{
    QTest::addColumn<QString>("native");
    QTest::addColumn<QString>("wire");
    QTest::newRow("file") << "/home/kim/a.txt"
                          << "Z:\\home\\kim\\a.txt";
    QTest::newRow("folder") << "/home/kim/"
                            << "Z:\\home\\kim\\";
    QTest::newRow("root") << "/"
                          << "Z:\\";
    QTest::newRow("blanks and korean") << QString::fromUtf16(u"/srv/내 문서/b c.doc")
                                       << QString::fromUtf16(u"Z:\\srv\\내 문서\\b c.doc");
}

void tst_Platform::wirePaths()
{
    QFETCH(QString, native);
    QFETCH(QString, wire);
    QCOMPARE(wirepath::toWire(native).value(), wire);
    QCOMPARE(wirepath::toNative(wire).value(), native);
}

void tst_Platform::refusedWirePaths_data()
{
    QTest::addColumn<QString>("wire");
    QTest::newRow("other drive") << "C:\\Docs\\a.txt";
    QTest::newRow("network path") << "\\\\server\\share\\a";
    QTest::newRow("parent") << "Z:\\home\\..\\etc\\passwd";
    QTest::newRow("dot") << "Z:\\home\\.\\a";
    QTest::newRow("slash inside") << "Z:\\home/../../etc\\passwd";
    QTest::newRow("empty component") << "Z:\\home\\\\a";
    QTest::newRow("no separator after drive") << "Z:etc";
    QTest::newRow("empty") << "";
}

void tst_Platform::refusedWirePaths()
{
    QFETCH(QString, wire);
    QVERIFY(!wirepath::toNative(wire).has_value());
}

void tst_Platform::iniPath()
{
    QTemporaryDir program;
    QTemporaryDir config;
    const QString fallback = config.path() + u"/Corvina/Corvina.ini"_s;
    QCOMPARE(resolveIniPath(program.path(), config.path()), fallback);

    QFile beside(program.path() + u"/Corvina.ini"_s);
    QVERIFY(beside.open(QIODevice::WriteOnly));
    beside.close();
    QCOMPARE(resolveIniPath(program.path(), config.path()), beside.fileName());
}

void tst_Platform::downloadDir()
{
    QTemporaryDir program;
    QTemporaryDir downloads;
    QCOMPARE(resolveDownloadDir(program.path(), downloads.path()), program.path() + u"/down"_s);
    QVERIFY(QFileInfo(program.path() + u"/down"_s).isDir());

    // A program folder that cannot take "down" (here: not a folder at all,
    // which stops even root) falls back to the user's download folder.
    QFile notAFolder(program.path() + u"/file"_s);
    QVERIFY(notAFolder.open(QIODevice::WriteOnly));
    notAFolder.close();
    QCOMPARE(resolveDownloadDir(notAFolder.fileName(), downloads.path()),
             downloads.path() + u"/Corvina"_s);
    QVERIFY(QFileInfo(downloads.path() + u"/Corvina"_s).isDir());
}

void tst_Platform::fileServerPath()
{
    QTemporaryDir program;
    QCOMPARE(resolveFileServerPath(program.path()), QString());
    QFile server(program.path() + u"/quenby"_s);
    QVERIFY(server.open(QIODevice::WriteOnly));
    server.close();
    QCOMPARE(resolveFileServerPath(program.path()), QString()); // not executable
    server.setPermissions(server.permissions() | QFile::ExeOwner);
    QCOMPARE(resolveFileServerPath(program.path()), server.fileName());
}

void tst_Platform::localAddressIsDottedIPv4()
{
    const QString ip = GetLocalIP();
    QVERIFY(ip.size() <= 16);
    QHostAddress address;
    QVERIFY(address.setAddress(ip));
    QCOMPARE(address.protocol(), QAbstractSocket::IPv4Protocol);
    QCOMPARE(address.toString(), ip);
    QVERIFY(!GetComputerName().contains(u'.'));
}

QTEST_GUILESS_MAIN(tst_Platform)
#include "tst_platform.moc"
