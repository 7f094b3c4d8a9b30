#include "app/corvinacore.h"
#include "loopbackcoreoptions.h"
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
    m_core->setPrompter(m_prompter);
    m_core->resolvePaths();
    m_b = new QUdpSocket;
    QVERIFY(m_b->bind(HostB, testPort()));
    QCOMPARE(m_core->startUp(), CorvinaCore::StartupResult::Started);
    QTRY_VERIFY(m_b->hasPendingDatagrams()); // the first announcement
    m_b->receiveDatagram();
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
            m_received.append(m_b->receiveDatagram().data());
            if (!answer.isEmpty())
                m_b->writeDatagram(answer, HostA, testPort());
        }
    });
}

void tst_CoreFacade::listRequest()
{
    answerWith("@_+G;a.txt;10;;Z:\\docs\\;PC-B;127.0.0.3;;#END_LIST#");
    QSignalSpy titles(m_core, &CorvinaCore::browseTitleChanged);
    QSignalSpy locks(m_core, &CorvinaCore::browsePageLocked);
    QSignalSpy statuses(m_core, &CorvinaCore::statusMessage);

    m_core->requestShareList(u"PC-B"_s, HostB.toString());

    QCOMPARE(m_received, QList<QByteArray>{"@_+L;"});
    QCOMPARE(titles.value(0).value(0).toString(), u"PC-B 님의 공개 파일"_s);
    QCOMPARE(locks.size(), 2);
    QCOMPARE(locks[0][0].toBool(), true);
    QCOMPARE(locks[1][0].toBool(), false);
    QCOMPARE(statuses.value(0).value(0).toString(),
             u"공개한 파일의 목록을 가져오고 있습니다. 6초 동안만 기다리세요"_s);
    QCOMPARE(m_core->browser().fileCount(), 1);
    QCOMPARE(m_core->browser().list().record(0).name, u"a.txt"_s);
    QVERIFY(!m_core->browser().isWaiting()); // the answer ended the wait
}

void tst_CoreFacade::search()
{
    answerWith("@_+G;report.doc;3;;Z:\\docs\\;PC-B;127.0.0.3;;#END_LIST#");
    QSignalSpy titles(m_core, &CorvinaCore::browseTitleChanged);
    QVERIFY(m_core->searchShares(u"report"_s));
    QCOMPARE(m_received, QList<QByteArray>{"@_&#;@_+B;report"});
    QCOMPARE(titles.value(0).value(0).toString(), u"report"_s);
    QCOMPARE(m_core->browser().fileCount(), 1);
    QVERIFY(m_prompter->informations.isEmpty());
}

void tst_CoreFacade::refusedSearchSendsNothing()
{
    answerWith({});
    QSignalSpy locks(m_core, &CorvinaCore::browsePageLocked);
    QVERIFY(!m_core->searchShares(u"*.*"_s));
    QVERIFY(!m_core->searchShares(QString())); // silently
    QTest::qWait(200);
    QVERIFY(m_received.isEmpty());
    QVERIFY(locks.isEmpty());
    QCOMPARE(m_prompter->informations, QStringList{u"모든 파일(*.*)은 검색할 수 없습니다"_s});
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
    fromC(stray);
    fromC("@_+N;");
    QTest::qWait(300);
    QCOMPARE(m_core->browser().list().rowCount(), 0);
    QVERIFY(m_prompter->informations.isEmpty());

    // B answers the list request; C's records and "no share" in between are not B's.
    connect(m_b, &QUdpSocket::readyRead, this, [&] {
        while (m_b->hasPendingDatagrams()) {
            m_received.append(m_b->receiveDatagram().data());
            fromC(stray);
            fromC("@_+N;");
            m_b->writeDatagram("@_+G;a.txt;10;;Z:\\docs\\;PC-B;127.0.0.3;;#END_LIST#", HostA,
                               testPort());
        }
    });
    m_core->requestShareList(u"PC-B"_s, HostB.toString());
    QCOMPARE(m_core->browser().fileCount(), 1);
    QCOMPARE(m_core->browser().list().record(0).name, u"a.txt"_s);
    QVERIFY(m_prompter->informations.isEmpty());

    // During a search anyone's records count.
    QVERIFY(m_core->searchShares(u"txt"_s));
    QCOMPARE(m_core->browser().fileCount(), 2);
    QStringList names{m_core->browser().list().record(0).name,
                      m_core->browser().list().record(1).name};
    names.sort();
    QCOMPARE(names, (QStringList{u"a.txt"_s, u"stray.txt"_s}));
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
