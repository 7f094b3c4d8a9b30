/*
 * Checks the helpers that find the workgroup, translate paths, locate files and choose the local
 * address, mostly by passing in made-up input so that results do not depend on the machine. Data
 * slots feed the parsers and the address rule, with small builders describing imaginary network
 * cards. The file tests build temporary folders and change them between calls, so the order of
 * their steps matters. The last test asks the real machine and can therefore check only the form
 * of the answers.
 */
#include "platform/apppaths.h"
#include "platform/localaddress.h"
#include "platform/wirepath.h"
#include "platform/workgroup.h"
#include "unprivileged.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QSemaphore>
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
    void addressRule_data();
    void addressRule();
    void routeTable();
    void hostLookupIsBounded();
    void computerName_data();
    void computerName();
    void fileServerOfAnInstallation();
    void localAddressIsDottedIPv4();
};

void tst_Platform::workgroup_data()
{
    QTest::addColumn<QString>("config");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "[global]\n   workgroup = office\n"
                           << "OFFICE";
    // Upper-casing must leave Hangul as it is and still change the Latin letters that follow it.
    QTest::newRow("korean stays") << QString::fromUtf16(u"[global]\nworkgroup = 영업team\n")
                                  << QString::fromUtf16(u"영업TEAM");
    QTest::newRow("other section only") << "[homes]\nworkgroup = nope\n"
                                        << "(N/A)";
    // Section and key names match in any case, and the value p from the earlier section must not
    // leak into the result.
    QTest::newRow("after another section") << "[printers]\nworkgroup = p\n[Global]\nWorkGroup=lab\n"
                                           << "LAB";
    QTest::newRow("comments skipped") << "[global]\n# workgroup = x\n; workgroup = y\n"
                                      << "(N/A)";
    // A key with nothing after the equals sign counts as no workgroup, the same as a missing key.
    QTest::newRow("empty value") << "[global]\nworkgroup =\n"
                                 << "(N/A)";
    QTest::newRow("empty file") << ""
                                << "(N/A)";
    // Control characters, an unclosed section heading and an equals sign without a key must be
    // passed over without an error.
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
    // A file that cannot be read gives the same placeholder as a file without a workgroup, so
    // callers need no separate error path.
    QCOMPARE(readWorkgroup(u"/nonexistent/smb.conf"_qs), u"(N/A)"_qs);
}

void tst_Platform::wirePaths_data()
{
    QTest::addColumn<QString>("native");
    QTest::addColumn<QString>("wire");
    QTest::newRow("file") << "/home/kim/a.txt"
                          << "Z:\\home\\kim\\a.txt";
    // The trailing separator survives in both directions; it is what tells a folder from a file in
    // these paths.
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
    // Each row is checked both ways, so the two functions must be exact inverses for these paths.
    QCOMPARE(wirepath::toWire(native).value(), wire);
    QCOMPARE(wirepath::toNative(wire).value(), native);
}

void tst_Platform::refusedWirePaths_data()
{
    QTest::addColumn<QString>("wire");
    QTest::newRow("other drive") << "C:\\Docs\\a.txt";
    QTest::newRow("network path") << "\\\\server\\share\\a";
    // Translated plainly, this would become /home/../etc/passwd and leave the home folder.
    QTest::newRow("parent") << "Z:\\home\\..\\etc\\passwd";
    QTest::newRow("dot") << "Z:\\home\\.\\a";
    // On the wire only the backslash separates, so splitting there yields the single component
    // "home/../../etc". It is not equal to "..", yet natively its slashes would separate again and
    // climb upwards. A check for ".." components alone would miss it.
    QTest::newRow("slash inside") << "Z:\\home/../../etc\\passwd";
    QTest::newRow("empty component") << "Z:\\home\\\\a";
    // Without a backslash after the drive, the path is relative to a current folder rather than to
    // the root.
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
    // Neither file exists yet, so the fallback path is returned without the file having to be
    // there. This call must come before the file beside the program is created.
    QCOMPARE(resolveIniPath(program.path(), config.path()), fallback);

    QFile beside(program.path() + u"/Corvina.ini"_s);
    QVERIFY(beside.open(QIODevice::WriteOnly));
    beside.close();
    // An empty Corvina.ini beside the program is enough to win: its presence decides, not its
    // content.
    QCOMPARE(resolveIniPath(program.path(), config.path()), beside.fileName());
}

void tst_Platform::downloadDir()
{
    QTemporaryDir program;
    QTemporaryDir downloads;
    QCOMPARE(resolveDownloadDir(program.path(), downloads.path()), program.path() + u"/down"_s);
    // The resolver creates the folder it returns; nothing in the test made "down" beforehand.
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
    // The same call is made in three states: file absent, present without execute permission, and
    // executable. Only the last may give a path; the others give an empty string.
    QCOMPARE(resolveFileServerPath(program.path()), QString());
    QFile server(program.path() + u"/quenby"_s);
    QVERIFY(server.open(QIODevice::WriteOnly));
    server.close();
    QCOMPARE(resolveFileServerPath(program.path()), QString()); // not executable
    server.setPermissions(server.permissions() | QFile::ExeOwner);
    QCOMPARE(resolveFileServerPath(program.path()), server.fileName());
}

namespace {

// The base for the other builders, which change only what sets them apart. A card that is down is
// also marked as not running.
NetworkInterfaceInfo lanCard(const QString &name, const char *address, bool up = true)
{
    NetworkInterfaceInfo i;
    i.name = name;
    i.up = up;
    i.running = up;
    i.canBroadcast = true;
    i.ipv4 = {QHostAddress(QLatin1StringView(address))};
    return i;
}

NetworkInterfaceInfo loopback()
{
    NetworkInterfaceInfo i = lanCard(u"lo"_s, "127.0.0.1");
    i.canBroadcast = false;
    i.loopback = true;
    return i;
}

NetworkInterfaceInfo bridge(const QString &name, const char *address)
{
    NetworkInterfaceInfo i = lanCard(name, address);
    i.bridgeOrTunnel = true;
    i.running = false; // a container bridge without containers has no carrier
    return i;
}

// Stays up and running, so an address rule can pass it over only for its kind or its lack of
// broadcast, not for its state.
NetworkInterfaceInfo tunnel(const QString &name, const char *address)
{
    NetworkInterfaceInfo i = lanCard(name, address);
    i.canBroadcast = false;
    i.bridgeOrTunnel = true;
    return i;
}

RouteInfo defaultVia(const QString &name, int metric = 0)
{
    return {name, true, metric};
}

} // namespace

void tst_Platform::addressRule_data()
{
    QTest::addColumn<QString>("lookedUp");
    QTest::addColumn<QList<NetworkInterfaceInfo>>("interfaces");
    QTest::addColumn<QList<RouteInfo>>("routes");
    QTest::addColumn<QString>("chosen");

    const auto eth0 = lanCard(u"eth0"_s, "192.168.0.23");
    QTest::newRow("lookup gives a LAN address")
        << "192.168.0.23" << QList{loopback(), bridge(u"docker0"_s, "172.17.0.1"), eth0}
        << QList<RouteInfo>{} << "192.168.0.23";
    // A looked-up address counts only if an interface holds it; otherwise the choice falls to the
    // card with the default route.
    QTest::newRow("lookup gives an address no interface has (a stale hosts line)")
        << "10.99.0.7" << QList{loopback(), eth0} << QList{defaultVia(u"eth0"_s)} << "192.168.0.23";
    // The looked-up address belongs to a real card here, so it wins even though the default route
    // points to eth0.
    QTest::newRow("lookup gives the address of a second card")
        << "10.0.0.5" << QList{loopback(), eth0, lanCard(u"eth1"_s, "10.0.0.5")}
        << QList{defaultVia(u"eth0"_s)} << "10.0.0.5";
    QTest::newRow("lookup gives Debian's 127.0.1.1, one LAN card")
        << "127.0.1.1" << QList{loopback(), eth0} << QList{defaultVia(u"eth0"_s)} << "192.168.0.23";
    QTest::newRow("a bridge listed before the LAN card, which has the default route")
        << "127.0.1.1" << QList{loopback(), bridge(u"docker0"_s, "172.17.0.1"), eth0}
        << QList{defaultVia(u"eth0"_s)} << "192.168.0.23";
    QTest::newRow("a bridge listed first, no default route")
        << "" << QList{loopback(), bridge(u"virbr0"_s, "192.168.122.1"), eth0} << QList<RouteInfo>{}
        << "192.168.0.23";
    // tun0 has the better metric, 0 against 100, yet loses: the kind of interface is weighed
    // before the metric.
    QTest::newRow("the default route on a VPN tunnel, the LAN card beside it")
        << "" << QList{loopback(), tunnel(u"tun0"_s, "10.8.0.6"), eth0}
        << QList{defaultVia(u"tun0"_s), defaultVia(u"eth0"_s, 100)} << "192.168.0.23";
    // eth1 comes first in both lists but has metric 600 against 100, so neither list order may
    // decide.
    QTest::newRow("the default route of lowest metric")
        << "" << QList{loopback(), lanCard(u"eth1"_s, "10.0.0.5"), eth0}
        << QList{defaultVia(u"eth1"_s, 600), defaultVia(u"eth0"_s, 100)} << "192.168.0.23";
    QTest::newRow("Wi-Fi down, Ethernet up")
        << "" << QList{loopback(), lanCard(u"wlan0"_s, "192.168.1.9", false), eth0}
        << QList<RouteInfo>{} << "192.168.0.23";
    // Built with lanCard, so bridgeOrTunnel is not set and the card is running. The rule must
    // judge by these fields and the route, not by a name such as br0.
    QTest::newRow("a bridge that carries the default route (bridged LAN card)")
        << "" << QList{loopback(), lanCard(u"br0"_s, "192.168.0.40")} << QList{defaultVia(u"br0"_s)}
        << "192.168.0.40";
    // With no candidate left, the loopback address is the last resort, so the result is never a
    // null address.
    QTest::newRow("no interface at all")
        << "" << QList<NetworkInterfaceInfo>{} << QList<RouteInfo>{} << "127.0.0.1";
    QTest::newRow("only loopback and a lookup that failed")
        << "" << QList{loopback()} << QList<RouteInfo>{} << "127.0.0.1";
}

void tst_Platform::addressRule()
{
    QFETCH(QString, lookedUp);
    QFETCH(QList<NetworkInterfaceInfo>, interfaces);
    QFETCH(QList<RouteInfo>, routes);
    QFETCH(QString, chosen);
    // An empty string in a row stands for a failed lookup and is passed as a null address.
    const QHostAddress address = chooseLocalAddress(
        lookedUp.isEmpty() ? QHostAddress() : QHostAddress(lookedUp), interfaces, routes);
    QCOMPARE(address.toString(), chosen);
}

void tst_Platform::routeTable()
{
    const QByteArray text =
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
        "eth0\t00000000\t0100A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
        "eth0\t0000A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n"
        "docker0\t000011AC\t00000000\t0001\t0\t0\t0\t0000FFFF\t0\t0\t0\n"
        "junk line\n";
    const QList<RouteInfo> routes = parseRouteTable(text);
    // Five lines go in, but the heading and the junk line must be dropped without spoiling the
    // rows around them.
    QCOMPARE(routes.size(), 3);
    QCOMPARE(routes[0].interface, u"eth0"_s);
    QVERIFY(routes[0].isDefault);
    QCOMPARE(routes[0].metric, 100);
    QVERIFY(!routes[1].isDefault);
    QVERIFY(!routes[2].isDefault);
}

// A lookup that does not end (a name server that never answers): the call
// gives up and returns nothing; the lookup is let go only after that.
void tst_Platform::hostLookupIsBounded()
{
    // Shared ownership, because the lookup may still be running after this test function has
    // returned; a semaphore on the stack would be gone by then.
    auto release = std::make_shared<QSemaphore>();
    const QHostAddress found = lookUpHostAddress(50, [release] {
        release->tryAcquire(1, 60000); // held until the call has returned
        return QHostAddress(u"192.0.2.7"_s);
    });
    release->release();
    QVERIFY(found.isNull());
    // A lookup that ends in time gives its address.
    QCOMPARE(lookUpHostAddress(60000, [] { return QHostAddress(u"192.0.2.8"_s); }),
             QHostAddress(u"192.0.2.8"_s));
}

void tst_Platform::computerName_data()
{
    QTest::addColumn<QString>("hostName");
    QTest::addColumn<QString>("computerName");
    QTest::newRow("plain") << "kim-pc"
                           << "kim-pc";
    QTest::newRow("with its domain") << "kim-pc.office.example.org"
                                     << "kim-pc";
    QTest::newRow("blanks around") << " kim-pc \t"
                                   << "kim-pc";
    // The name ends at the first dot, so nothing is left here. Callers must be ready for an empty
    // computer name.
    QTest::newRow("a dot first") << ".local"
                                 << "";
    QTest::newRow("none") << ""
                          << "";
}

void tst_Platform::computerName()
{
    QFETCH(QString, hostName);
    QFETCH(QString, computerName);
    QCOMPARE(computerNameFromHostName(hostName), computerName);
}

// An installed corvina finds quenby among the programs of libexec.
void tst_Platform::fileServerOfAnInstallation()
{
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath(u"bin"_s));
    QVERIFY(QDir(root.path()).mkpath(u"libexec/corvina"_s));
    QFile server(root.filePath(u"libexec/corvina/quenby"_s));
    QVERIFY(server.open(QIODevice::WriteOnly));
    server.close();
    server.setPermissions(server.permissions() | QFile::ExeOwner);
    const QString bin = root.filePath(u"bin"_s);
    // The program folder passed in is bin, so the server has to be found through its sibling
    // libexec, not beside the program.
    QCOMPARE(resolveFileServerPath(bin), server.fileName());

    // Installed into a home folder (--prefix ~/.local): settings and
    // downloads go to the user's folders, never beside the program.
    QVERIFY(isInstalledProgramDir(bin));
    // In an ordinary program folder this file would take precedence, as iniPath shows. Here it is
    // a decoy: an installed program must ignore it.
    QFile(QDir(bin).filePath(u"Corvina.ini"_s)).open(QIODevice::WriteOnly);
    QTemporaryDir home;
    QCOMPARE(resolveIniPath(bin, home.path()), home.path() + u"/Corvina/Corvina.ini"_s);
    QCOMPARE(resolveDownloadDir(bin, home.path()), home.path() + u"/Corvina"_s);
    // Checks for side effects as well as the returned path: no "down" folder may have been created
    // in bin on the way.
    QVERIFY(!QFileInfo::exists(QDir(bin).filePath(u"down"_s)));

    // A program folder the user cannot write to is an installation too.
    const QString failure = runUnprivileged([]() -> QString {
        QTemporaryDir folder;
        // Removes write permission. This has to run unprivileged because root may write regardless
        // of the mode, and the folder would then not count as read-only.
        QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner);
        const bool installed = isInstalledProgramDir(folder.path());
        // Write permission is put back before the QTemporaryDir goes out of scope and removes the
        // folder. The result was stored beforehand, so this cannot affect it.
        QFile::setPermissions(folder.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return installed ? QString() : u"a read-only program folder counts as a build"_s;
    });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void tst_Platform::localAddressIsDottedIPv4()
{
    const QString ip = chooseLocalIp();
    QVERIFY(ip.size() <= 16);
    QHostAddress address;
    QVERIFY(address.setAddress(ip));
    QCOMPARE(address.protocol(), QAbstractSocket::IPv4Protocol);
    // Parsing alone could accept other spellings of an address. Writing it back and comparing
    // proves that the text was already in the normal four-part form.
    QCOMPARE(address.toString(), ip);
    QVERIFY(!readComputerName().contains(u'.'));
}

QTEST_GUILESS_MAIN(tst_Platform)
#include "tst_platform.moc"
