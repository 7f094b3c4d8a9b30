#include "app/corvinacore.h"
#include "loopbackcoreoptions.h"
#include "olderpeer.h"
#include "scriptedprompter.h"
#include "testports.h"

#include <QDir>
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
    return ::testPort(4409);
}

const QHostAddress HostA(u"127.0.0.2"_s);
const QHostAddress HostB(u"127.0.0.3"_s);

} // namespace

// The user's operations as a front end calls them, against a scripted peer
// on loopback: what goes out, what the browser takes in, and what the
// front end is told.
class tst_CoreFacade : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void listRequest();
    void search();
    void refusedSearchSendsNothing();
    void answersOnlyFromWhoWasAsked();
    void callersKeepTheirOwnAnswers();
    void twoListingsOfOneComputerAskItOnce();
    void announceNow();
    void givenAddressMustBeThisComputers();

private:
    // B answers every datagram it gets with `answer` (nothing when empty)
    // and keeps what it got.
    void answerWith(const QByteArray &answer);

    QTemporaryDir *m_dir = nullptr;
    ScriptedPrompter *m_prompter = nullptr;
    CorvinaCore *m_core = nullptr;
    QUdpSocket *m_b = nullptr;
    QList<QByteArray> m_received;
};

void tst_CoreFacade::init()
{
    m_dir = new QTemporaryDir;
    CoreOptions o = loopbackCoreOptions(m_dir->path(), HostA, u"PC-A"_s, testPort(), {HostB});
    m_prompter = new ScriptedPrompter;
    m_core = new CorvinaCore(o);
    connect(m_core, &CorvinaCore::information, m_core,
            [this](const QString &text) { m_prompter->information(text); });
    m_core->resolvePaths();
    m_b = new QUdpSocket;
    QVERIFY(m_b->bind(HostB, testPort()));
    QCOMPARE(m_core->startUp(), CorvinaCore::StartupResult::Started);
    // The first announcement, and the channel offer that follows it.
    bool announced = false;
    bool offered = false;
    QTRY_VERIFY([&] {
        while (m_b->hasPendingDatagrams()) {
            const QByteArray d = m_b->receiveDatagram().data();
            announced |= d.startsWith("@_&#;@_&F;");
            offered |= isChannelOffer(d);
        }
        return announced && offered;
    }());
    m_received.clear();
}

void tst_CoreFacade::cleanup()
{
    delete m_b;
    delete m_core;
    delete m_prompter;
    delete m_dir;
}

void tst_CoreFacade::answerWith(const QByteArray &answer)
{
    connect(m_b, &QUdpSocket::readyRead, this, [this, answer] {
        while (m_b->hasPendingDatagrams()) {
            const QByteArray d = m_b->receiveDatagram().data();
            if (isChannelOffer(d))
                continue; // an older peer ignores what it does not know
            m_received.append(d);
            if (!answer.isEmpty())
                m_b->writeDatagram(answer, HostA, testPort());
        }
    });
}

void tst_CoreFacade::listRequest()
{
    answerWith("@_+G;a.txt;10;;Z:\\docs\\;PC-B;127.0.0.3;;#END_LIST#");
    ShareBrowser request;
    QSignalSpy firstWait(&request, &ShareBrowser::firstAnswersWaitEnded);
    QSignalSpy statuses(m_core, &CorvinaCore::statusMessage);

    m_core->listShares(request, HostB.toString());
    // The call returns at once: nothing was taken in yet, the wait runs.
    QVERIFY(request.isWaiting());
    QCOMPARE(request.fileCount(), 0);

    QTRY_COMPARE(request.fileCount(), 1);
    QCOMPARE(m_received, QList<QByteArray>{"@_+L;"});
    QCOMPARE(request.record(0).name, u"a.txt"_s);
    QVERIFY(!request.isWaiting()); // the answer ended the wait
    QVERIFY(firstWait.wait(ShareBrowser::FirstAnswersMs + 2000));
    QVERIFY(statuses.isEmpty()); // what the wait looks like is the caller's to show
}

void tst_CoreFacade::search()
{
    answerWith("@_+G;report.doc;3;;Z:\\docs\\;PC-B;127.0.0.3;;#END_LIST#");
    ShareBrowser request;
    QVERIFY(!m_core->searchShares(request, u"report"_s).refused);
    QTRY_COMPARE(request.fileCount(), 1);
    QCOMPARE(m_received, QList<QByteArray>{"@_&#;@_+B;report"});
    QVERIFY(m_prompter->informations.isEmpty());
}

void tst_CoreFacade::refusedSearchSendsNothing()
{
    answerWith({});
    ShareBrowser request;
    request.addShareListRecords(u"@_+G;kept.txt;1;;Z:\\x\\;PC-C;127.0.0.4;;#END_LIST#"_s);
    const SearchQueryCheck all = m_core->searchShares(request, u"*.*"_s);
    QVERIFY(all.refused);
    QCOMPARE(all.message, u"모든 파일(*.*)은 검색할 수 없습니다"_s);
    const SearchQueryCheck empty = m_core->searchShares(request, QString());
    QVERIFY(empty.refused);
    QVERIFY(empty.message.isEmpty()); // silently
    QTest::qWait(200);
    QVERIFY(m_received.isEmpty());
    QCOMPARE(request.fileCount(), 1);            // the request keeps what it had
    QVERIFY(m_prompter->informations.isEmpty()); // the core tells nobody
}

// Records and "no share" answers are taken only from the computer a list
// was asked of, from anyone during a search, and from nobody before.
void tst_CoreFacade::answersOnlyFromWhoWasAsked()
{
    QUdpSocket c;
    QVERIFY(c.bind(QHostAddress(u"127.0.0.4"_s), 0));
    const QByteArray stray = "@_+G;stray.txt;1;;Z:\\x\\;PC-C;127.0.0.4;;#END_LIST#";
    const auto fromC = [&](const QByteArray &datagram) {
        c.writeDatagram(datagram, HostA, testPort());
    };
    ShareBrowser request;
    QSignalSpy noShares(&request, &ShareBrowser::noSharesAnswered);
    fromC(stray);
    fromC("@_+N;");
    QTest::qWait(300);
    QCOMPARE(request.recordCount(), 0);
    QCOMPARE(noShares.size(), 0);

    // B answers the list request; C's records and "no share" in between are not B's.
    connect(m_b, &QUdpSocket::readyRead, this, [&] {
        while (m_b->hasPendingDatagrams()) {
            const QByteArray d = m_b->receiveDatagram().data();
            if (isChannelOffer(d))
                continue; // an older peer ignores what it does not know
            m_received.append(d);
            fromC(stray);
            fromC("@_+N;");
            m_b->writeDatagram("@_+G;a.txt;10;;Z:\\docs\\;PC-B;127.0.0.3;;#END_LIST#", HostA,
                               testPort());
        }
    });
    m_core->listShares(request, HostB.toString());
    QTRY_COMPARE(request.fileCount(), 1);
    QTest::qWait(300);
    QCOMPARE(request.fileCount(), 1);
    QCOMPARE(request.record(0).name, u"a.txt"_s);
    QCOMPARE(noShares.size(), 0);

    // During a search anyone's records count.
    QVERIFY(!m_core->searchShares(request, u"txt"_s).refused);
    QTRY_COMPARE(request.fileCount(), 2);
    QStringList names{request.record(0).name, request.record(1).name};
    names.sort();
    QCOMPARE(names, (QStringList{u"a.txt"_s, u"stray.txt"_s}));
}

// Two callers at once: a search and a listing each get their own rows, two
// listings of different computers theirs, and a request that goes away
// midway takes nothing with it.
void tst_CoreFacade::callersKeepTheirOwnAnswers()
{
    QUdpSocket c;
    QVERIFY(c.bind(QHostAddress(u"127.0.0.4"_s), testPort()));
    const auto answerAs = [this](QUdpSocket &socket, const QByteArray &listAnswer,
                                 const QByteArray &searchAnswer) {
        connect(&socket, &QUdpSocket::readyRead, this, [&socket, listAnswer, searchAnswer] {
            while (socket.hasPendingDatagrams()) {
                const QByteArray got = socket.receiveDatagram().data();
                if (got.startsWith("@_+L"))
                    socket.writeDatagram(listAnswer, HostA, testPort());
                else if (got.contains("@_+B;"))
                    socket.writeDatagram(searchAnswer, HostA, testPort());
            }
        });
    };
    answerAs(*m_b,
             "@_+G;b1.txt;1;;Z:\\b\\;PC-B;127.0.0.3;;b2.txt;1;;Z:\\b\\;PC-B;127.0.0.3;;"
             "found-on-b.zzz;1;;Z:\\b\\;PC-B;127.0.0.3;;#END_LIST#",
             "@_+G;found-on-b.zzz;1;;Z:\\b\\;PC-B;127.0.0.3;;#END_LIST#");
    answerAs(c, "@_+G;c1.txt;1;;Z:\\c\\;PC-C;127.0.0.4;;#END_LIST#",
             "@_+G;found-on-c.zzz;1;;Z:\\c\\;PC-C;127.0.0.4;;#END_LIST#");
    QVERIFY(m_core->furtherAddresses().isEmpty());
    // The search goes to the broadcast targets: B only (C hears no search).
    ShareBrowser search, listB, listC;
    auto gone = std::make_unique<ShareBrowser>();
    QVERIFY(!m_core->searchShares(search, u"zzz"_s).refused);
    m_core->listShares(listB, HostB.toString());
    m_core->listShares(listC, u"127.0.0.4"_s);
    m_core->listShares(*gone, HostB.toString());
    gone.reset();

    QTRY_VERIFY(listB.fileCount() >= 3);
    QTRY_COMPARE(listC.fileCount(), 1);
    QTRY_COMPARE(search.fileCount(), 1);
    QTest::qWait(300);
    const auto names = [](const ShareBrowser &request) {
        QStringList out;
        for (const ShareRecord &r : request.records())
            out.append(r.name);
        out.sort();
        return out;
    };
    // The answers carry no request of their own: a listing takes whatever
    // the computer it asked sends while awaited (B answered two listings
    // and the search), never another computer's rows.
    QStringList listed = names(listB);
    listed.removeDuplicates();
    QCOMPARE(listed, (QStringList{u"b1.txt"_s, u"b2.txt"_s, u"found-on-b.zzz"_s}));
    QCOMPARE(names(listC), QStringList{u"c1.txt"_s});
    // The search keeps what its query matches, once, whoever asked for
    // the datagram it came in.
    QCOMPARE(names(search), QStringList{u"found-on-b.zzz"_s});
}

// Two callers list the same computer at once: it is asked once, and each
// request holds its list once, the later one with what came before it asked.
void tst_CoreFacade::twoListingsOfOneComputerAskItOnce()
{
    answerWith("@_+G;a.txt;10;;Z:\\docs\\;PC-B;127.0.0.3;;b.txt;1;;Z:\\docs\\;PC-B;127.0.0.3;;"
               "#END_LIST#");
    ShareBrowser first, second;
    m_core->listShares(first, HostB.toString());
    QTRY_COMPARE(first.fileCount(), 2);
    m_core->listShares(second, HostB.toString());
    QCOMPARE(second.fileCount(), 2); // joined: the rows so far at once
    QTest::qWait(300);
    QCOMPARE(m_received, QList<QByteArray>{"@_+L;"});
    QCOMPARE(first.fileCount(), 2);
    QCOMPARE(second.fileCount(), 2);
    QVERIFY(!second.isWaiting()); // no "nothing found" will follow
}

void tst_CoreFacade::announceNow()
{
    answerWith({});
    m_core->announceNow();
    QTRY_COMPARE(m_received, QList<QByteArray>{"@_&#;@_&F;(N/A);PC-A"});
}

// --address names this computer's address; one it does not have is refused
// like a computer without any address.
void tst_CoreFacade::givenAddressMustBeThisComputers()
{
    CoreOptions o;
    o.programDir = m_dir->path() + u"/program"_s;
    o.configHome = m_dir->path() + u"/config"_s;
    o.stateHome = m_dir->path() + u"/state"_s;
    o.sambaConfig = m_dir->path() + u"/none.conf"_s;
    o.receiveAddress = HostA;
    o.port = testPort() + 1;
    for (const QString &address : {u"192.0.2.77"_s, u"not an address"_s, u"::1"_s}) {
        o.localIp = address;
        CorvinaCore stranger(o);
        stranger.resolvePaths();
        QCOMPARE(stranger.startUp(), CorvinaCore::StartupResult::NoAddress);
    }
    o.localIp = u"127.0.0.9"_s; // every loopback address is this computer's
    CorvinaCore local(o);
    local.resolvePaths();
    QCOMPARE(local.startUp(), CorvinaCore::StartupResult::Started);
    QCOMPARE(local.env().localIp, u"127.0.0.9"_s);
}

QTEST_GUILESS_MAIN(tst_CoreFacade)
#include "tst_corefacade.moc"
