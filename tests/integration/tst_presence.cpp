#include "app/corvinacore.h"
#include "coreinternals.h"
#include "loopbackcoreoptions.h"
#include "olderpeer.h"
#include "peers/presenceannouncer.h"
#include "testports.h"

#include <QDir>
#include <QFile>
#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

using namespace corvina;
using namespace Qt::StringLiterals;

namespace {

quint16 testPort()
{
    return ::testPort(7);
}

QStringList computersOf(const PeerDirectory &peers)
{
    QStringList out;
    for (const Workgroup &group : peers.workgroups()) {
        for (const Peer &peer : group.peers)
            out << group.name + u'/' + peer.name + u'@' + peer.address;
    }
    out.sort();
    return out;
}

} // namespace

// Two whole cores on loopback addresses, each broadcasting to both.
class tst_Presence : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void twoPeersListEachOther();
    void announcementStopsForGoodWithoutSendSocket();
    void takenPortFailsStartUp();
    void otherEnvelopesChangeNothing();
    void secondAddressOfANameIsListedToo();
    void quietOnANetworkNeverSharedOn();

private:
    CoreOptions optionsFor(const QString &ip, const QString &name, const QString &workgroup);
    QTemporaryDir m_dir;
};

CoreOptions tst_Presence::optionsFor(const QString &ip, const QString &name,
                                     const QString &workgroup)
{
    const QString home = m_dir.path() + u'/' + name;
    QDir().mkpath(home); // for its smb.conf
    QFile smb(home + u"/smb.conf"_s);
    if (smb.open(QIODevice::WriteOnly))
        smb.write("[global]\nworkgroup = " + workgroup.toUtf8() + "\n");
    CoreOptions options =
        loopbackCoreOptions(home, QHostAddress(ip), name, testPort(),
                            {QHostAddress(u"127.0.0.2"_s), QHostAddress(u"127.0.0.3"_s)});
    options.sambaConfig = smb.fileName();
    return options;
}

void tst_Presence::twoPeersListEachOther()
{
    CorvinaCore a(optionsFor(u"127.0.0.2"_s, u"PC-A"_s, u"office"_s));
    CorvinaCore b(optionsFor(u"127.0.0.3"_s, u"PC-B"_s, u"lab"_s));
    a.resolvePaths();
    b.resolvePaths();
    QCOMPARE(a.startUp(), CorvinaCore::StartupResult::Started);
    QCOMPARE(b.startUp(), CorvinaCore::StartupResult::Started);
    QCOMPARE(a.env().workgroupName, u"OFFICE"_s);

    // A's first announcement went out before B listened; B's reached both.
    // The next round (run by hand instead of waiting 30 s) completes A's.
    CoreInternals::presence(a)->announce();
    const QStringList expected = {u"LAB/PC-B@127.0.0.3"_s, u"OFFICE/PC-A@127.0.0.2"_s};
    QTRY_COMPARE_WITH_TIMEOUT(computersOf(a.peers()), expected, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(computersOf(b.peers()), expected, 5000);
    QVERIFY(CoreInternals::presence(a)->isRunning());
}

void tst_Presence::announcementStopsForGoodWithoutSendSocket()
{
    CorvinaCore a(optionsFor(u"127.0.0.2"_s, u"PC-A"_s, u"office"_s));
    a.resolvePaths();
    QCOMPARE(a.startUp(), CorvinaCore::StartupResult::Started);
    QVERIFY(CoreInternals::presence(a)->isRunning());
    CoreInternals::endpoint(a).closeSendSocket();
    CoreInternals::presence(a)->announce();
    QVERIFY(!CoreInternals::presence(a)->isRunning());
}

void tst_Presence::takenPortFailsStartUp()
{
    QUdpSocket squatter;
    QVERIFY(squatter.bind(QHostAddress(u"127.0.0.2"_s), testPort()));
    CorvinaCore a(optionsFor(u"127.0.0.2"_s, u"PC-A"_s, u"office"_s));
    a.resolvePaths();
    QCOMPARE(a.startUp(), CorvinaCore::StartupResult::SocketsFailed);
    QCOMPARE(CorvinaCore::startupFailureText(CorvinaCore::StartupResult::SocketsFailed),
             QString::fromUtf16(u"통신 환경을 설정할 수 없습니다"));
    QVERIFY(!CoreInternals::endpoint(a).isReceiveOpen());
    QVERIFY(!CoreInternals::endpoint(a).isSendOpen());
    QCOMPARE(a.peers().workgroups().size(), 0);
}

void tst_Presence::otherEnvelopesChangeNothing()
{
    CorvinaCore a(optionsFor(u"127.0.0.2"_s, u"PC-A"_s, u"office"_s));
    a.resolvePaths();
    QCOMPARE(a.startUp(), CorvinaCore::StartupResult::Started);
    QTRY_COMPARE_WITH_TIMEOUT(computersOf(a.peers()).size(), 1, 5000);

    QUdpSocket b;
    QVERIFY(b.bind(QHostAddress(u"127.0.0.3"_s), 0));
    for (const QByteArray &d : {QByteArray("@_&#;@_+X;WG;PC-X"), QByteArray("@_&F;WG;PC-Y"),
                                QByteArray("@_&#;@_&f;WG;PC-Z")})
        b.writeDatagram(d, QHostAddress(u"127.0.0.2"_s), testPort());
    b.writeDatagram("@_&#;@_&F;WG;PC-LAST", QHostAddress(u"127.0.0.2"_s), testPort());
    QTRY_COMPARE_WITH_TIMEOUT(computersOf(a.peers()).size(), 2, 5000);
    QCOMPARE(computersOf(a.peers()),
             (QStringList{u"OFFICE/PC-A@127.0.0.2"_s, u"WG/PC-LAST@127.0.0.3"_s}));
}

// A computer heard from a new address moves there once its known address
// stays silent; while the known address answers, the name stays with it
// (a second computer of the same name cannot take it over).
// Another computer claims a known name: both are listed, and nothing is
// asked of the known address (a question of ours could be taken for the
// answer to a download).
void tst_Presence::secondAddressOfANameIsListedToo()
{
    CorvinaCore a(optionsFor(u"127.0.0.2"_s, u"PC-A"_s, u"office"_s));
    a.resolvePaths();
    QCOMPARE(a.startUp(), CorvinaCore::StartupResult::Started);
    const auto announce = [](QUdpSocket &from) {
        from.writeDatagram("@_&#;@_&F;OFFICE;PC-X", QHostAddress(u"127.0.0.2"_s), testPort());
    };
    QUdpSocket first;
    QVERIFY(first.bind(QHostAddress(u"127.0.0.5"_s), testPort()));
    announce(first);
    QTRY_VERIFY(computersOf(a.peers()).contains(u"OFFICE/PC-X@127.0.0.5"_s));
    QUdpSocket second;
    QVERIFY(second.bind(QHostAddress(u"127.0.0.6"_s), testPort()));
    announce(second);
    QTRY_VERIFY(computersOf(a.peers()).contains(u"OFFICE/PC-X@127.0.0.6"_s));
    QVERIFY(computersOf(a.peers()).contains(u"OFFICE/PC-X@127.0.0.5"_s));
    // A marker through the same program: a file request it answers at once.
    // Whatever it sent the first address before that has arrived by then.
    first.writeDatagram("@_+S;PC-M;PC-A;Z:\\nothing", QHostAddress(u"127.0.0.2"_s), testPort());
    QList<QByteArray> got;
    QTRY_VERIFY((
        got +=
        [&first] {
            QList<QByteArray> all;
            while (first.hasPendingDatagrams()) {
                if (const QByteArray d = first.receiveDatagram().data(); !isChannelOffer(d))
                    all.append(d);
            }
            return all;
        }(),
        got.contains("@_+O;")));
    QCOMPARE(got, QList<QByteArray>{"@_+O;"});
}

// A laptop that joins a café's network: it neither announces itself nor
// answers there until the user allows that network; the network of its
// first start, and one allowed, are remembered.
void tst_Presence::quietOnANetworkNeverSharedOn()
{
    const NetworkIdentity office{u"10.1.0.0/24"_s, u"10.1.0.1"_s, u"00:11:22:33:44:55"_s};
    const NetworkIdentity cafe{u"192.168.0.0/24"_s, u"192.168.0.1"_s, u"66:77:88:99:aa:bb"_s};
    NetworkIdentity present = office;
    CoreOptions options = optionsFor(u"127.0.0.2"_s, u"LAPTOP"_s, u"office"_s);
    options.identifyNetwork = [&present](const QHostAddress &) { return present; };
    QUdpSocket other; // every broadcast of the laptop reaches it, and it asks
    QVERIFY(other.bind(QHostAddress(u"127.0.0.3"_s), testPort()));
    const auto heard = [&other] {
        QList<QByteArray> got;
        while (other.hasPendingDatagrams())
            got.append(other.receiveDatagram().data());
        return got;
    };
    // Hands a request to the laptop and waits until it was handled.
    const auto handled = [&other](CorvinaCore &laptop, const QByteArray &request) {
        QSignalSpy dispatched(&CoreInternals::endpoint(laptop), &PeerEndpoint::datagramReceived);
        other.writeDatagram(request, QHostAddress(u"127.0.0.2"_s), testPort());
        return dispatched.wait(5000);
    };
    {
        CorvinaCore laptop(options);
        laptop.resolvePaths();
        QCOMPARE(laptop.startUp(), CorvinaCore::StartupResult::Started); // the first start
        QVERIFY(laptop.sharesOnThisNetwork());
        QList<QByteArray> got;
        QTRY_VERIFY((got += heard(), got.contains("@_&#;@_&F;OFFICE;LAPTOP")));
        laptop.shutDown();
    }
    QVERIFY(QFile(QDir(options.configHome).filePath(u"Corvina/Corvina.ini"_s)).exists());

    present = cafe;
    {
        CorvinaCore laptop(options);
        laptop.resolvePaths();
        QCOMPARE(laptop.startUp(), CorvinaCore::StartupResult::Started);
        QVERIFY(!laptop.sharesOnThisNetwork());
        QCOMPARE(laptop.thisNetwork(), cafe);
        // Quiet: no announcement, and a list request, a search, a file
        // request and a chat request are handled without an answer: nothing
        // is under way or waiting to be sent.
        laptop.announceNow();
        QSignalSpy asked(&laptop.chat(), &ChatSession::askedBy);
        QVERIFY(handled(laptop, "@_+L;"));
        QVERIFY(handled(laptop, "@_&#;@_+B;*"));
        QVERIFY(handled(laptop, "@_*J;OTHER;127.0.0.3"));
        QVERIFY(handled(laptop, "@_+S;OTHER;LAPTOP;Z:\\nothing"));
        QCOMPARE(CoreInternals::answers(laptop).underWay(AnswerScheduler::Kind::List) +
                     CoreInternals::answers(laptop).waiting(AnswerScheduler::Kind::List) +
                     CoreInternals::answers(laptop).underWay(AnswerScheduler::Kind::Search) +
                     CoreInternals::answers(laptop).waiting(AnswerScheduler::Kind::Search),
                 0);
        QCOMPARE(asked.size(), 0);
        QCOMPARE(heard(), QList<QByteArray>{}); // the refusal of the file request included

        QSignalSpy changed(&laptop, &CorvinaCore::sharingChanged);
        QVERIFY(laptop.allowThisNetwork());
        QCOMPARE(changed.size(), 1);
        QVERIFY(laptop.sharesOnThisNetwork());
        QList<QByteArray> got;
        QTRY_VERIFY((got += heard(), got.contains("@_&#;@_&F;OFFICE;LAPTOP"))); // at once
        QVERIFY(handled(laptop, "@_+L;"));                                      // and answering
        QTRY_VERIFY((got += heard(), got.contains("@_+N;")));
        laptop.shutDown();
    }
    {
        CorvinaCore laptop(options); // the café is remembered
        laptop.resolvePaths();
        QCOMPARE(laptop.startUp(), CorvinaCore::StartupResult::Started);
        QVERIFY(laptop.sharesOnThisNetwork());
        present = NetworkIdentity{u"172.16.5.0/24"_s, u"172.16.5.1"_s, {}};
        laptop.announceNow(); // a cycle looks at the network again: a hotel's now
        QVERIFY(!laptop.sharesOnThisNetwork());
        QVERIFY(laptop.setShareOnEveryNetwork(true));
        QVERIFY(laptop.sharesOnThisNetwork());
        laptop.shutDown();
    }
}

QTEST_GUILESS_MAIN(tst_Presence)
#include "tst_presence.moc"
