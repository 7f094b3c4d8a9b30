#include "app/corvinacore.h"
#include "loopbackcoreoptions.h"
#include "peers/presenceannouncer.h"
#include "testports.h"

#include <QDir>
#include <QFile>
#include <QNetworkDatagram>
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

QStringList computersOf(const PersonTreeModel &tree)
{
    QStringList out;
    const QModelIndex root = tree.root();
    for (int g = 0; g < tree.rowCount(root); ++g) {
        const QModelIndex group = tree.index(g, 0, root);
        for (int c = 0; c < tree.rowCount(group); ++c) {
            const QModelIndex computer = tree.index(c, 0, group);
            out << tree.data(group).toString() + u'/' + tree.data(computer).toString() + u'@' +
                       tree.info(computer)->address;
        }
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
    void movedComputerFollowsUnlessTheOldAddressAnswers();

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
    a.presence()->announce();
    const QStringList expected = {u"LAB/PC-B@127.0.0.3"_s, u"OFFICE/PC-A@127.0.0.2"_s};
    QTRY_COMPARE_WITH_TIMEOUT(computersOf(a.persons()), expected, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(computersOf(b.persons()), expected, 5000);
    QVERIFY(a.presence()->isRunning());
}

void tst_Presence::announcementStopsForGoodWithoutSendSocket()
{
    CorvinaCore a(optionsFor(u"127.0.0.2"_s, u"PC-A"_s, u"office"_s));
    a.resolvePaths();
    QCOMPARE(a.startUp(), CorvinaCore::StartupResult::Started);
    QVERIFY(a.presence()->isRunning());
    a.endpoint().closeSendSocket();
    a.presence()->announce();
    QVERIFY(!a.presence()->isRunning());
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
    QVERIFY(!a.endpoint().isReceiveOpen());
    QVERIFY(!a.endpoint().isSendOpen());
    QCOMPARE(a.persons().rowCount(), 0);
}

void tst_Presence::otherEnvelopesChangeNothing()
{
    CorvinaCore a(optionsFor(u"127.0.0.2"_s, u"PC-A"_s, u"office"_s));
    a.resolvePaths();
    QCOMPARE(a.startUp(), CorvinaCore::StartupResult::Started);
    QTRY_COMPARE_WITH_TIMEOUT(computersOf(a.persons()).size(), 1, 5000);

    QUdpSocket b;
    QVERIFY(b.bind(QHostAddress(u"127.0.0.3"_s), 0));
    for (const QByteArray &d : {QByteArray("@_&#;@_+X;WG;PC-X"), QByteArray("@_&F;WG;PC-Y"),
                                QByteArray("@_&#;@_&f;WG;PC-Z")})
        b.writeDatagram(d, QHostAddress(u"127.0.0.2"_s), testPort());
    b.writeDatagram("@_&#;@_&F;WG;PC-LAST", QHostAddress(u"127.0.0.2"_s), testPort());
    QTRY_COMPARE_WITH_TIMEOUT(computersOf(a.persons()).size(), 2, 5000);
    QCOMPARE(computersOf(a.persons()),
             (QStringList{u"OFFICE/PC-A@127.0.0.2"_s, u"WG/PC-LAST@127.0.0.3"_s}));
}

// A computer heard from a new address moves there once its known address
// stays silent; while the known address answers, the name stays with it
// (a second computer of the same name cannot take it over).
void tst_Presence::movedComputerFollowsUnlessTheOldAddressAnswers()
{
    CorvinaCore a(optionsFor(u"127.0.0.2"_s, u"PC-A"_s, u"office"_s));
    a.resolvePaths();
    QCOMPARE(a.startUp(), CorvinaCore::StartupResult::Started);
    const auto announce = [](QUdpSocket &from) {
        from.writeDatagram("@_&#;@_&F;OFFICE;PC-X", QHostAddress(u"127.0.0.2"_s), testPort());
    };
    QUdpSocket old;
    QVERIFY(old.bind(QHostAddress(u"127.0.0.5"_s), testPort()));
    announce(old);
    QTRY_VERIFY(computersOf(a.persons()).contains(u"OFFICE/PC-X@127.0.0.5"_s));

    // The known address answers the question: the name stays.
    connect(&old, &QUdpSocket::readyRead, &old, [&old] {
        while (old.hasPendingDatagrams()) {
            const QNetworkDatagram asked = old.receiveDatagram();
            if (asked.data().startsWith("@_+S;"))
                old.writeDatagram("@_+O;", asked.senderAddress(), testPort());
        }
    });
    QUdpSocket impostor;
    QVERIFY(impostor.bind(QHostAddress(u"127.0.0.6"_s), testPort()));
    announce(impostor);
    QTest::qWait(CorvinaCore::MoveCheckMs + 500);
    QVERIFY(computersOf(a.persons()).contains(u"OFFICE/PC-X@127.0.0.5"_s));

    // Silent at its known address, heard at a new one: moved.
    old.close();
    QUdpSocket moved;
    QVERIFY(moved.bind(QHostAddress(u"127.0.0.7"_s), testPort()));
    announce(moved);
    QTRY_VERIFY_WITH_TIMEOUT(computersOf(a.persons()).contains(u"OFFICE/PC-X@127.0.0.7"_s),
                             CorvinaCore::MoveCheckMs + 2000);
    QCOMPARE(computersOf(a.persons()).filter(u"PC-X"_s).size(), 1);
}

QTEST_GUILESS_MAIN(tst_Presence)
#include "tst_presence.moc"
