/*
 * Checks how a network is turned into an identity (subnet, gateway, gateway hardware address) and
 * how a list of remembered identities decides whether sharing is on. The first tests are table
 * driven: they build identities from a route table and an ARP table in text form, and parse and
 * compare their text. The later tests drive SharingNetworks against an ini file in a temporary
 * directory of their own, so they share no state. There a lambda stands in for the network lookup
 * and reads a local variable by reference; a test "moves" the computer by changing that variable,
 * then calling load() or refresh().
 */
#include "platform/networkidentity.h"
#include "registry/sharingnetworks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace corvina;
using namespace Qt::StringLiterals;

namespace {

// Laid out like Linux's /proc/net/route, where addresses are hexadecimal with the bytes reversed:
// 0101A8C0 reads backwards as C0 A8 01 01, which is 192.168.1.1. Destination and mask 00000000
// mark the default route, which only wlan0 has here; eth1 therefore yields an identity without a
// gateway.
const QByteArray Route = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\n"
                         "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\n"
                         "wlan0\t0001A8C0\t00000000\t0001\t0\t0\t600\t00FFFFFF\n"
                         "eth1\t0000000A\t00000000\t0001\t0\t0\t0\t0000FFFF\n";
// Laid out like /proc/net/arp. The hardware address is in capitals here while identity_data()
// expects small letters, so the lookup has to normalise the case for texts to compare equal.
const QByteArray Arp =
    "IP address       HW type     Flags       HW address            Mask     Device\n"
    "192.168.1.1      0x1         0x2         00:1A:2B:3C:4D:5E     *        wlan0\n"
    "10.0.0.1         0x1         0x0         00:00:00:00:00:00     *        eth1\n";

const auto here = [] { return QHostAddress(u"10.1.0.5"_s); };

} // namespace

// Which network this computer is on, and the networks it shares on.
class tst_SharingNetworks : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs a slot named x_data with the slot x and runs x once for each row; renaming
    // only one of the two breaks the pair.
    void identity_data();
    void identity();
    void identityText_data();
    void identityText();
    void sameNetwork_data();
    void sameNetwork();
    void rememberedAndAllowed();
    void unreadableSettingsAreNeverWritten();
    void networkThatComesUpLaterIsTheFirst();
    void requestsAreJudgedByTheirNetwork();
    void atTheBoundTheOldestNetworkMakesRoom();
    void aComputerWithoutANetworkIdentityShares();
};

void tst_SharingNetworks::identity_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("identity"); // text, or "" for none
    QTest::newRow("Wi-Fi with a known router") << "192.168.1.23"
                                               << "192.168.1.0/24 192.168.1.1 00:1a:2b:3c:4d:5e";
    QTest::newRow("a cable without a default route") << "10.0.3.4"
                                                     << "10.0.0.0/16 - -";
    QTest::newRow("loopback") << "127.0.0.1"
                              << "";
    // Neither this address nor loopback is in the list of networks that identity() passes, so no
    // identity is found.
    QTest::newRow("an address no interface holds") << "172.16.0.9"
                                                   << "";
}

void tst_SharingNetworks::identity()
{
    QFETCH(QString, address);
    QFETCH(QString, identity);
    const QList<LocalNetwork> networks{{u"wlan0"_s, QHostAddress(u"192.168.1.23"_s), 24},
                                       {u"eth1"_s, QHostAddress(u"10.0.3.4"_s), 16}};
    const NetworkIdentity found = identifyNetwork(QHostAddress(address), networks, Route, Arp);
    // An invalid identity is mapped to an empty string, so the rows that expect none can use the
    // same comparison.
    QCOMPARE(found.isValid() ? found.text() : QString(), identity);
}

void tst_SharingNetworks::identityText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("whole") << "192.168.1.0/24 192.168.1.1 00:1a:2b:3c:4d:5e" << true;
    QTest::newRow("no hardware address yet") << "192.168.1.0/24 192.168.1.1 -" << true;
    QTest::newRow("no gateway") << "10.0.0.0/16 - -" << true;
    // The network is the one part that can't be missing: a gateway alone does not identify
    // anything, while a dash for the gateway or its hardware is accepted.
    QTest::newRow("no network") << "- 192.168.1.1 -" << false;
    QTest::newRow("a prefix too long") << "10.0.0.0/33 - -" << false;
    QTest::newRow("a name for an address") << "office/24 - -" << false;
    QTest::newRow("two parts") << "10.0.0.0/16 -" << false;
}

void tst_SharingNetworks::identityText()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    const auto identity = NetworkIdentity::fromText(text);
    QCOMPARE(bool(identity), valid);
    // Text that parses must come back unchanged.
    if (identity)
        QCOMPARE(identity->text(), text);
}

void tst_SharingNetworks::sameNetwork_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
    const QString office = u"192.168.0.0/24 192.168.0.1 00:11:22:33:44:55"_s;
    QTest::newRow("the same") << office << office << true;
    QTest::newRow("a café with the same addresses, another router")
        << office << "192.168.0.0/24 192.168.0.1 66:77:88:99:aa:bb" << false;
    // An unknown hardware address does not count as a difference, as long as the network and
    // gateway agree. Two known but different ones do, as in the café row.
    QTest::newRow("the router's hardware not known yet")
        << office << "192.168.0.0/24 192.168.0.1 -" << true;
    QTest::newRow("another gateway") << office << "192.168.0.0/24 192.168.0.254 -" << false;
    QTest::newRow("another network") << office << "192.168.5.0/24 192.168.0.1 -" << false;
}

void tst_SharingNetworks::sameNetwork()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    // Both directions are compared because the relation must be symmetric, also when only one side
    // knows the hardware address. The parse results are dereferenced unchecked, so each row must
    // hold valid identity texts.
    QCOMPARE(NetworkIdentity::fromText(a)->sameNetworkAs(*NetworkIdentity::fromText(b)), same);
    QCOMPARE(NetworkIdentity::fromText(b)->sameNetworkAs(*NetworkIdentity::fromText(a)), same);
}

void tst_SharingNetworks::rememberedAndAllowed()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(u"Corvina.ini"_s);
    QFile file(ini);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // An unrelated section that must survive every later save; the last line of this test checks
    // it.
    file.write("[SHAREFILE]\n0=/srv;;;;D\n");
    file.close();
    NetworkIdentity present{u"10.1.0.0/24"_s, u"10.1.0.1"_s, {}};
    SharingNetworks first(ini, here, [&present](const QHostAddress &) { return present; });
    first.load(); // the first start remembers where it is
    QVERIFY(first.sharesHere());
    QCOMPARE(loadSharingNetworks(ini).networks, QList<NetworkIdentity>{present});

    // The router's hardware address, learnt later, is remembered with it.
    present.gatewayHardware = u"00:11:22:33:44:55"_s;
    first.refresh();
    // Still one entry: refresh() completes the remembered identity in place instead of adding a
    // second one for the same network.
    QCOMPARE(loadSharingNetworks(ini).networks, QList<NetworkIdentity>{present});

    const NetworkIdentity office = present;
    present = {u"10.1.0.0/24"_s, u"10.1.0.1"_s, u"66:77:88:99:aa:bb"_s}; // same addresses, a café
    // A second object on the same ini file plays the next start of the program, so what it knows
    // comes from the file alone.
    SharingNetworks later(ini, here, [&present](const QHostAddress &) { return present; });
    // The spy has to be attached before load(), because load() itself emits the signal when it
    // finds an unknown network.
    QSignalSpy changed(&later, &SharingNetworks::sharingChanged);
    later.load();
    QVERIFY(!later.sharesHere());
    QCOMPARE(changed.size(), 1);
    QVERIFY(later.allowPresent());
    QVERIFY(later.sharesHere());
    QCOMPARE(loadSharingNetworks(ini).networks, (QList<NetworkIdentity>{office, present}));
    QVERIFY(later.setEverywhere(true));
    QVERIFY(loadSharingNetworks(ini).everywhere);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().startsWith("[SHAREFILE]\n0=/srv;;;;D\n")); // the rest stays
}

void tst_SharingNetworks::unreadableSettingsAreNeverWritten()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(u"Corvina.ini"_s);
    // A directory at the ini path makes reading fail although the path exists, which differs from
    // a first start, where there is nothing to read and the present network is remembered.
    QVERIFY(QDir().mkdir(ini)); // exists, and cannot be read as a file
    const NetworkIdentity present{u"10.1.0.0/24"_s, u"10.1.0.1"_s, {}};
    SharingNetworks sharing(ini, here, [&present](const QHostAddress &) { return present; });
    sharing.load();
    QVERIFY(!sharing.sharesHere());   // nothing remembered can be read
    QVERIFY(!sharing.allowPresent()); // not saved ...
    QVERIFY(sharing.sharesHere());    // ... and shared on for this run
    QVERIFY(QFileInfo(ini).isDir());
}

// Started at login before the network: the first network it finds itself on
// is remembered when it comes up.
void tst_SharingNetworks::networkThatComesUpLaterIsTheFirst()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(u"Corvina.ini"_s);
    NetworkIdentity present; // loopback only
    SharingNetworks sharing(ini, here, [&present](const QHostAddress &) { return present; });
    sharing.load();
    QVERIFY(sharing.sharesHere());
    present = {u"10.1.0.0/24"_s, u"10.1.0.1"_s, u"00:11:22:33:44:55"_s};
    sharing.refresh();
    QVERIFY(sharing.sharesHere());
    QCOMPARE(loadSharingNetworks(ini).networks, QList<NetworkIdentity>{present});
    // Only an empty list takes in a network by itself. One is remembered by now, so this one needs
    // allowPresent().
    present = {u"192.168.0.0/24"_s, u"192.168.0.1"_s, {}}; // and the next one is new
    sharing.refresh();
    QVERIFY(!sharing.sharesHere());
}

// A laptop on the remembered office cable and on a café's Wi-Fi at once:
// requests over the Wi-Fi get no answer.
void tst_SharingNetworks::requestsAreJudgedByTheirNetwork()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(u"Corvina.ini"_s);
    const NetworkIdentity office{u"10.1.0.0/24"_s, u"10.1.0.1"_s, u"00:11:22:33:44:55"_s};
    const NetworkIdentity cafe{u"192.168.0.0/24"_s, u"192.168.0.1"_s, u"66:77:88:99:aa:bb"_s};
    // Answers by address, so the two cards are on different networks at the same time; load() asks
    // with the address from here and gets the office.
    SharingNetworks sharing(ini, here, [&](const QHostAddress &address) {
        return address == QHostAddress(u"10.1.0.5"_s) ? office : cafe;
    });
    sharing.load(); // remembers the office
    const QList<LocalNetwork> cards{{u"eth0"_s, QHostAddress(u"10.1.0.5"_s), 24},
                                    {u"wlan0"_s, QHostAddress(u"192.168.0.23"_s), 24}};
    QVERIFY(sharing.sharesWith(QHostAddress(u"10.1.0.9"_s), cards));
    QVERIFY(!sharing.sharesWith(QHostAddress(u"192.168.0.40"_s), cards));
    QVERIFY(sharing.sharesWith(QHostAddress(u"10.9.0.1"_s), cards)); // beyond a router: the office
    QVERIFY(sharing.setEverywhere(true));
    QVERIFY(sharing.sharesWith(QHostAddress(u"192.168.0.40"_s), cards));
}

void tst_SharingNetworks::atTheBoundTheOldestNetworkMakesRoom()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(u"Corvina.ini"_s);
    const auto network = [](int i) {
        return NetworkIdentity{u"10.%1.0.0/24"_s.arg(i), u"10.%1.0.1"_s.arg(i), {}};
    };
    NetworkIdentity present = network(0);
    SharingNetworks sharing(ini, here, [&present](const QHostAddress &) { return present; });
    sharing.load(); // the first is remembered by itself
    // Starts at 1 because load() has already remembered network(0); the loop adds the others up to
    // exactly SharingNetworkLimit entries, with nothing dropped yet.
    for (int i = 1; i < SharingNetworkLimit; ++i) {
        present = network(i);
        sharing.refresh();
        QVERIFY(sharing.allowPresent());
    }
    QCOMPARE(loadSharingNetworks(ini).networks.size(), SharingNetworkLimit);
    present = network(SharingNetworkLimit);
    sharing.refresh();
    QVERIFY(!sharing.sharesHere());
    QVERIFY(sharing.allowPresent());
    const QList<NetworkIdentity> kept = loadSharingNetworks(ini).networks;
    QCOMPARE(kept.size(), SharingNetworkLimit);
    QVERIFY(!kept.contains(network(0))); // the oldest went
    // The list is kept oldest first, so dropping network(0) moves network(1) to the front and the
    // new entry goes to the end.
    QCOMPARE(kept.first(), network(1));
    QCOMPARE(kept.last(), network(SharingNetworkLimit)); // the newest stays
    QVERIFY(sharing.sharesHere());
    // A network that was dropped is treated like one never seen, so returning to it turns sharing
    // off until it is allowed again.
    present = network(0);
    sharing.refresh();
    QVERIFY(!sharing.sharesHere());
}

// A computer whose networks have no identity to judge (loopback only, or a
// card without a gateway) shares as it always did, also after networks
// were remembered.
void tst_SharingNetworks::aComputerWithoutANetworkIdentityShares()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(u"Corvina.ini"_s);
    NetworkIdentity present{u"10.1.0.0/24"_s, u"10.1.0.1"_s, {}};
    // Any address other than the computer's own gets an invalid identity, which is what both cards
    // below receive.
    SharingNetworks sharing(ini, here, [&present](const QHostAddress &address) {
        return address == QHostAddress(u"10.1.0.5"_s) ? present : NetworkIdentity{};
    });
    sharing.load();              // remembers the office
    present = NetworkIdentity{}; // now on loopback only
    sharing.refresh();
    QVERIFY(sharing.sharesHere());
    const QList<LocalNetwork> cards{{u"lo"_s, QHostAddress(u"127.0.0.1"_s), 8},
                                    {u"usb0"_s, QHostAddress(u"169.254.3.3"_s), 16}};
    QVERIFY(sharing.sharesWith(QHostAddress(u"127.0.0.7"_s), cards));
    QVERIFY(sharing.sharesWith(QHostAddress(u"169.254.9.9"_s), cards));
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(tst_SharingNetworks)
#include "tst_sharingnetworks.moc"
