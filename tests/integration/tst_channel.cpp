#include "app/corvinacore.h"
#include "browser/sharebrowser.h"
#include "channel/channeldirectory.h"
#include "channel/channelserver.h"
#include "coreinternals.h"
#include "loopbackcoreoptions.h"
#include "messaging/cp949codec.h"
#include "sharelists/listanswer.h"
#include "testports.h"

#include <QDir>
#include <QFile>
#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

#include <memory>

using namespace corvina;
using namespace Qt::StringLiterals;

namespace {

quint16 testPort()
{
    return ::testPort(5501);
}

const QHostAddress HostA(u"127.0.0.2"_s);
const QHostAddress HostB(u"127.0.0.3"_s);
const QHostAddress Older(u"127.0.0.5"_s); // speaks only the older protocol

} // namespace

// Two Corvina computers on loopback find each other's channel: the first
// identity proved for a name is pinned, another one later is refused and
// told with both codes, and the user may accept it. An older peer sees
// only an envelope of a code it does not know.
class tst_Channel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void provedPinnedAndAChangeRefused();
    void anOlderPeerSeesTheSameAnnouncement();
    void aListComesOverTheChannel();
    void aSearchIsAnsweredOverTheChannel();

private:
    std::unique_ptr<CorvinaCore> startCore(const QString &root, const QHostAddress &address,
                                           const QString &name, const QList<QHostAddress> &to);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QUdpSocket> m_older;
};

std::unique_ptr<CorvinaCore> tst_Channel::startCore(const QString &root,
                                                    const QHostAddress &address,
                                                    const QString &name,
                                                    const QList<QHostAddress> &to)
{
    CoreOptions o = loopbackCoreOptions(root, address, name, testPort(), to);
    // Both share on the loopback "network" without asking.
    o.identifyNetwork = [](const QHostAddress &) { return NetworkIdentity{}; };
    auto core = std::make_unique<CorvinaCore>(o);
    if (core->startUp() != CorvinaCore::StartupResult::Started)
        return nullptr;
    return core;
}

void tst_Channel::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_older = std::make_unique<QUdpSocket>();
    QVERIFY(m_older->bind(Older, testPort()));
}

void tst_Channel::cleanup()
{
    m_older.reset();
    m_dir.reset();
}

void tst_Channel::provedPinnedAndAChangeRefused()
{
    auto a = startCore(m_dir->filePath(u"a"_s), HostA, u"PC-A"_s, {HostB});
    auto b = startCore(m_dir->filePath(u"b"_s), HostB, u"PC-B"_s, {HostA});
    QVERIFY(a && b);
    QVERIFY(a->channels() && b->channels());
    QVERIFY(a->identity().fingerprint != b->identity().fingerprint);
    // Each announces itself and its channel; A proves B's identity.
    QTRY_VERIFY_WITH_TIMEOUT(a->channels()->status(HostB.toString()) &&
                                 a->channels()->status(HostB.toString())->state ==
                                     ChannelDirectory::State::Verified,
                             10000);
    QCOMPARE(a->channels()->status(HostB.toString())->proven, b->identity().fingerprint);
    QCOMPARE(a->channels()->status(HostB.toString())->computer, u"PC-B"_s);
    QTRY_VERIFY_WITH_TIMEOUT(b->channels()->status(HostA.toString()) &&
                                 b->channels()->status(HostA.toString())->state ==
                                     ChannelDirectory::State::Verified,
                             10000);

    // Another computer takes B's address and name, with another identity.
    b.reset();
    auto impostor = startCore(m_dir->filePath(u"impostor"_s), HostB, u"PC-B"_s, {HostA});
    QVERIFY(impostor);
    QSignalSpy changed(a->channels(), &ChannelDirectory::identityChanged);
    QSignalSpy told(a.get(), &CorvinaCore::statusMessage);
    a->announceNow(); // heard by the newcomer, which offers its channel to A
    QTRY_VERIFY_WITH_TIMEOUT(!changed.isEmpty(), 10000);
    const QList<QVariant> change = changed.first();
    QCOMPARE(change.at(0).toString(), u"PC-B"_s);
    QCOMPARE(change.at(2).toString(),
             verificationCode(a->channels()->status(HostB.toString())->pinned));
    QCOMPARE(change.at(3).toString(), impostor->identity().code());
    QCOMPARE(a->channels()->status(HostB.toString())->state,
             ChannelDirectory::State::IdentityChanged);
    // The user is told both codes, and how to accept the new one.
    bool codesTold = false;
    for (const QList<QVariant> &message : std::as_const(told))
        codesTold |= message.first().toString().contains(impostor->identity().code()) &&
                     message.first().toString().contains(u"trust forget PC-B"_s);
    QVERIFY(codesTold);
    // Nothing goes over the channel to it: its list is asked the described way.
    QSignalSpy served(CoreInternals::channelServer(*impostor), &ChannelServer::listServed);
    ShareBrowser listing;
    QSignalSpy noShares(&listing, &ShareBrowser::noSharesAnswered);
    a->listShares(listing, HostB.toString());
    QTRY_VERIFY_WITH_TIMEOUT(!noShares.isEmpty(), 10000);
    QVERIFY(served.isEmpty());

    // Accepted by the user: the new identity is proved and pinned.
    QVERIFY(a->channels()->forget(u"pc-b"_s));
    QTRY_VERIFY_WITH_TIMEOUT(
        a->channels()->status(HostB.toString())->state == ChannelDirectory::State::Verified, 10000);
    QCOMPARE(a->channels()->status(HostB.toString())->pinned, impostor->identity().fingerprint);

    // The pins last: a new start of A knows PC-B by its new identity.
    ChannelPins pins(a->channelPinsPath());
    pins.load();
    QCOMPARE(pins.pinned(u"PC-B"_s), std::optional<QByteArray>(impostor->identity().fingerprint));
}

void tst_Channel::anOlderPeerSeesTheSameAnnouncement()
{
    auto a = startCore(m_dir->filePath(u"a"_s), HostA, u"PC-A"_s, {Older});
    QVERIFY(a);
    QStringList heard;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            while (m_older->hasPendingDatagrams())
                heard << QString::fromLatin1(m_older->receiveDatagram().data());
            return heard.size() >= 2;
        }(),
        5000);
    // The announcement exactly as the protocol has it, and beside it an
    // envelope whose code an older peer does not know.
    QVERIFY2(heard.contains(u"@_&#;@_&F;(N/A);PC-A"_s), qPrintable(heard.join(u" | ")));
    const QString offer = heard.filter(u"@_+C"_s).value(0);
    QVERIFY2(offer.startsWith(u"@_&#;@_+C;"_s), qPrintable(heard.join(u" | ")));
    const QStringList fields = offer.split(u';');
    QCOMPARE(fields.size(), 6);
    QCOMPARE(fields.at(3), u"1"_s);
    QCOMPARE(QByteArray::fromHex(fields.at(4).toLatin1()), a->identity().fingerprint);
    QCOMPARE(fields.at(5), u"PC-A"_s);
}

// Between Corvina computers whose identities were proved, a list comes
// over the channel, whole, as fast as TCP takes it (the described way
// paces it 1.5 s a datagram); it holds what the datagrams would.
void tst_Channel::aListComesOverTheChannel()
{
    auto a = startCore(m_dir->filePath(u"a"_s), HostA, u"PC-A"_s, {HostB});
    auto b = startCore(m_dir->filePath(u"b"_s), HostB, u"PC-B"_s, {HostA});
    QVERIFY(a && b);
    const QString shared = m_dir->filePath(u"shared"_s);
    QVERIFY(QDir().mkpath(shared));
    constexpr int Files = 400;
    for (int i = 0; i < Files; ++i) {
        QFile f(shared + u"/파일 %1.txt"_s.arg(i));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    QCOMPARE(b->registry().addEntry(shared, u"모음"_s, {}, ShareKind::Folder),
             AddShareResult::Added);
    QTRY_VERIFY_WITH_TIMEOUT(a->channels()->status(HostB.toString()) &&
                                 a->channels()->status(HostB.toString())->state ==
                                     ChannelDirectory::State::Verified,
                             10000);
    ChannelServer *server = CoreInternals::channelServer(*b);
    QVERIFY(server);
    QSignalSpy served(server, &ChannelServer::listServed);
    ShareBrowser request;
    QSignalSpy ended(&request, &ShareBrowser::answersEnded);
    a->listShares(request, HostB.toString());
    QTRY_VERIFY_WITH_TIMEOUT(!served.isEmpty(), 10000);
    QCOMPARE(served.first().first().toString(), HostA.toString());
    QTRY_COMPARE_WITH_TIMEOUT(request.fileCount(), Files, 10000);
    // The list told its end: the request ends with it, not after the wait
    // the datagrams need.
    QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), ShareBrowser::AnswerWait / 2);
    // The same records the datagrams hold.
    const QList<QByteArray> datagrams =
        listAnswerDatagrams(b->registry().snapshot(), CoreInternals::ownerIdentity(*b));
    QVERIFY(datagrams.size() > 3); // more than a few paced datagrams' worth
    ShareBrowser byDatagram;
    for (const QByteArray &d : datagrams)
        byDatagram.addShareListRecords(cp949::decode(d));
    QCOMPARE(request.recordCount(), byDatagram.recordCount());
    QCOMPARE(request.records(), byDatagram.records());
}

// A Corvina computer asked to search by another one whose identity it
// proved answers over the asker's channel, not by paced datagrams in the
// clear; the asker takes the records as the datagrams would bring them.
void tst_Channel::aSearchIsAnsweredOverTheChannel()
{
    auto a = startCore(m_dir->filePath(u"a"_s), HostA, u"PC-A"_s, {HostB});
    auto b = startCore(m_dir->filePath(u"b"_s), HostB, u"PC-B"_s, {HostA});
    QVERIFY(a && b);
    const QString shared = m_dir->filePath(u"shared"_s);
    QVERIFY(QDir().mkpath(shared));
    constexpr int Files = 300;
    for (int i = 0; i < Files; ++i) {
        QFile f(shared + u"/보고서 %1.txt"_s.arg(i));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QFile other(shared + u"/other.bin"_s);
    QVERIFY(other.open(QIODevice::WriteOnly));
    QCOMPARE(b->registry().addEntry(shared, u"모음"_s, {}, ShareKind::Folder),
             AddShareResult::Added);
    const auto verified = [](CorvinaCore &core, const QHostAddress &other) {
        const auto status = core.channels()->status(other.toString());
        return status && status->state == ChannelDirectory::State::Verified;
    };
    QTRY_VERIFY_WITH_TIMEOUT(verified(*a, HostB) && verified(*b, HostA), 10000);
    QSignalSpy answered(CoreInternals::channelServer(*a), &ChannelServer::searchAnswered);
    ShareBrowser search;
    QVERIFY(!a->searchShares(search, u"보고서"_s).refused);
    QTRY_VERIFY_WITH_TIMEOUT(!answered.isEmpty(), 10000);
    QCOMPARE(answered.first().first().toString(), HostB.toString());
    QTRY_COMPARE_WITH_TIMEOUT(search.fileCount(), Files, 5000);
    // Nothing went the paced way.
    QCOMPARE(CoreInternals::answers(*b).underWay(AnswerScheduler::Kind::Search), 0);
    QCOMPARE(CoreInternals::answers(*b).waiting(AnswerScheduler::Kind::Search), 0);
}

QTEST_GUILESS_MAIN(tst_Channel)
#include "tst_channel.moc"
