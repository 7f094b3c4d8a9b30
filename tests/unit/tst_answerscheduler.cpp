#include "common/workerpool.h"
#include "messaging/peerendpoint.h"
#include "sharelists/answercursor.h"
#include "sharelists/answerscheduler.h"
#include "sharelists/answerwait.h"

#include <QElapsedTimer>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

using namespace corvina;
using namespace Qt::StringLiterals;

namespace {

// An answer of a given length: datagram i of asker a reads "a:i". It goes on
// for as long as its remaining count says, which a test may cut at any time.
class CountedCursor : public AnswerCursor
{
public:
    CountedCursor(QByteArray name, std::shared_ptr<std::atomic<int>> remaining)
        : m_name(std::move(name)), m_remaining(std::move(remaining))
    {}
    QByteArray next() override
    {
        if (m_remaining->fetch_sub(1) <= 0)
            return {};
        return m_name + ':' + QByteArray::number(m_sent++);
    }

private:
    QByteArray m_name;
    std::shared_ptr<std::atomic<int>> m_remaining;
    int m_sent = 0;
};

struct Sent
{
    QString to;
    QByteArray bytes;
    qint64 atMs;
};

QString asker(int i)
{
    return u"10.%1.%2.%3"_s.arg(1 + i / 65536).arg((i / 256) % 256).arg(i % 256);
}

// A search whose walk takes as long as the test says: its next datagram is
// made only once the gate opens.
class GatedCursor : public AnswerCursor
{
public:
    explicit GatedCursor(std::shared_ptr<std::atomic<bool>> open) : m_open(std::move(open)) {}
    QByteArray next() override
    {
        while (!m_open->load())
            QThread::msleep(5);
        return {};
    }

private:
    std::shared_ptr<std::atomic<bool>> m_open;
};

} // namespace

// The scheduler of answers on a real pool and real timers; what it sends is
// watched on an endpoint that has no socket.
class tst_AnswerScheduler : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void boundOnAnswersUnderWay();
    void aSearchAnswerLeavesNoSoonerThanItsDelay();
    void anotherAskersAnswerGoesBeforeAnAskersSecond();
    void theAnswersOfOneAskerArePaced();
    void aFloodOfAskersSlowsAnHonestOneButNeverStarvesIt();
    void slowSearchesNeverHoldUpAList();

private:
    std::shared_ptr<std::atomic<int>> ask(AnswerScheduler &scheduler, const QString &who,
                                          int datagrams, int delayMs = 0,
                                          AnswerScheduler::Kind kind = AnswerScheduler::Kind::List);
    QList<Sent> sentTo(const QString &who) const;

    PeerEndpoint *m_endpoint = nullptr;
    WorkerPool *m_pool = nullptr;
    QList<Sent> m_sent;
    QElapsedTimer m_clock;
};

void tst_AnswerScheduler::init()
{
    m_sent.clear();
    m_clock.start();
    m_endpoint = new PeerEndpoint;
    m_endpoint->setSendObserver([this](const QHostAddress &to, const QByteArray &bytes) {
        m_sent.append({to.toString(), bytes, m_clock.elapsed()});
    });
    m_pool = new WorkerPool(4, 256);
}

void tst_AnswerScheduler::cleanup()
{
    m_pool->shutdown();
    delete m_pool;
    delete m_endpoint;
}

std::shared_ptr<std::atomic<int>> tst_AnswerScheduler::ask(AnswerScheduler &scheduler,
                                                           const QString &who, int datagrams,
                                                           int delayMs, AnswerScheduler::Kind kind)
{
    auto remaining = std::make_shared<std::atomic<int>>(datagrams);
    scheduler.request(kind, who, std::make_unique<CountedCursor>(who.toLatin1(), remaining),
                      delayMs);
    return remaining;
}

QList<Sent> tst_AnswerScheduler::sentTo(const QString &who) const
{
    QList<Sent> to;
    for (const Sent &s : m_sent) {
        if (s.to == who)
            to.append(s);
    }
    return to;
}

// Exactly MaxUnderWay answers of a kind go at once; one past it waits, and
// takes the first place that frees.
void tst_AnswerScheduler::boundOnAnswersUnderWay()
{
    AnswerScheduler scheduler(*m_endpoint, *m_pool, 100000);
    // All but one go on; the last ends after its first datagram.
    for (int i = 0; i + 1 < AnswerScheduler::MaxUnderWay; ++i)
        ask(scheduler, asker(i), 1000);
    ask(scheduler, asker(AnswerScheduler::MaxUnderWay - 1), 1);
    QCOMPARE(scheduler.underWay(AnswerScheduler::Kind::List), AnswerScheduler::MaxUnderWay);
    QCOMPARE(scheduler.waiting(AnswerScheduler::Kind::List), 0);
    const QString late = asker(AnswerScheduler::MaxUnderWay);
    ask(scheduler, late, 1000);
    QCOMPARE(scheduler.underWay(AnswerScheduler::Kind::List), AnswerScheduler::MaxUnderWay);
    QCOMPARE(scheduler.waiting(AnswerScheduler::Kind::List), 1);
    // The other kind has its own places.
    ask(scheduler, late, 1, 0, AnswerScheduler::Kind::Search);
    QCOMPARE(scheduler.underWay(AnswerScheduler::Kind::Search), 1);
    // Every answer under way sends its first datagram; one ends, and the
    // one that waited takes its place.
    QTRY_COMPARE_WITH_TIMEOUT(sentTo(late).size(), 2, 20000); // its search and its list
    QCOMPARE(scheduler.waiting(AnswerScheduler::Kind::List), 0);
    QCOMPARE(scheduler.underWay(AnswerScheduler::Kind::List), AnswerScheduler::MaxUnderWay);
    QCOMPARE(m_sent.size(), AnswerScheduler::MaxUnderWay + 2);
}

void tst_AnswerScheduler::aSearchAnswerLeavesNoSoonerThanItsDelay()
{
    AnswerScheduler scheduler(*m_endpoint, *m_pool, 50);
    const qint64 askedAt = m_clock.elapsed();
    ask(scheduler, asker(1), 2, 700, AnswerScheduler::Kind::Search);
    ask(scheduler, asker(2), 2, 0, AnswerScheduler::Kind::Search);
    QTRY_COMPARE_WITH_TIMEOUT(sentTo(asker(1)).size(), 2, 5000);
    QVERIFY(sentTo(asker(1)).first().atMs - askedAt >= 700);
    // Without a delay the first leaves at once.
    QVERIFY(sentTo(asker(2)).first().atMs - askedAt < 700);
}

// Every place is taken, one of them by asker A; A asks again and then B:
// when another asker's answer ends, B's goes first, since A's first still
// runs.
void tst_AnswerScheduler::anotherAskersAnswerGoesBeforeAnAskersSecond()
{
    AnswerScheduler scheduler(*m_endpoint, *m_pool, 100000);
    // All but one go on; the last, another asker's, ends after its first
    // datagram.
    for (int i = 0; i + 1 < AnswerScheduler::MaxUnderWay; ++i)
        ask(scheduler, asker(i), 1000);
    ask(scheduler, asker(AnswerScheduler::MaxUnderWay - 1), 1);
    const QString a = asker(0);
    const QString b = asker(AnswerScheduler::MaxUnderWay);
    ask(scheduler, a, 1);
    ask(scheduler, b, 1);
    QCOMPARE(scheduler.waiting(AnswerScheduler::Kind::List), 2);
    QTRY_COMPARE_WITH_TIMEOUT(sentTo(b).size(), 1, 20000);
    QCOMPARE(scheduler.waiting(AnswerScheduler::Kind::List), 1);
    QCOMPARE(sentTo(a).size(), 1); // its first answer's first datagram only
}

// The datagrams of one answer leave at the pause's pace, the first at
// once, none after the last.
void tst_AnswerScheduler::theAnswersOfOneAskerArePaced()
{
    AnswerScheduler scheduler(*m_endpoint, *m_pool, 200);
    const qint64 askedAt = m_clock.elapsed();
    ask(scheduler, asker(1), 4);
    QTRY_COMPARE_WITH_TIMEOUT(scheduler.underWay(AnswerScheduler::Kind::List), 0, 5000);
    const QList<Sent> got = sentTo(asker(1));
    QCOMPARE(got.size(), 4);
    QVERIFY(got.first().atMs - askedAt < 200);
    for (qsizetype i = 1; i < got.size(); ++i) {
        QCOMPARE(got[i].bytes, asker(1).toLatin1() + ':' + QByteArray::number(i));
        QVERIFY(got[i].atMs - got[i - 1].atMs >= 200);
    }
}

// Five hundred forged askers want long answers, then an honest one asks:
// its datagrams come within the gap an asker waits for the next one, so
// its list arrives whole, later than alone but never cut.
void tst_AnswerScheduler::aFloodOfAskersSlowsAnHonestOneButNeverStarvesIt()
{
    AnswerScheduler scheduler(*m_endpoint, *m_pool, 1500);
    for (int i = 0; i < 500; ++i)
        ask(scheduler, asker(i), 100000);
    const QString honest = u"192.168.7.7"_s;
    const qint64 askedAt = m_clock.elapsed();
    ask(scheduler, honest, 4);
    QTRY_COMPARE_WITH_TIMEOUT(sentTo(honest).size(), 4, 30000);
    const QList<Sent> got = sentTo(honest);
    QVERIFY2(got.first().atMs - askedAt < AnswerWaitMs,
             qPrintable(QString::number(got.first().atMs - askedAt)));
    for (qsizetype i = 1; i < got.size(); ++i) {
        const qint64 gap = got[i].atMs - got[i - 1].atMs;
        QVERIFY2(gap < 4500, qPrintable(QString::number(gap)));
    }
    qInfo("honest asker beside 500 forged ones: its 4 datagrams after %lld ms",
          qlonglong(got.last().atMs - askedAt));
}

// Searches whose walks take long (a query that matches little in a large
// share) fill every job for searches: a list answer is made all the same.
void tst_AnswerScheduler::slowSearchesNeverHoldUpAList()
{
    AnswerScheduler scheduler(*m_endpoint, *m_pool, 0);
    auto open = std::make_shared<std::atomic<bool>>(false);
    for (int i = 0; i < 20; ++i)
        QVERIFY(scheduler.request(AnswerScheduler::Kind::Search, asker(100 + i),
                                  std::make_unique<GatedCursor>(open)));
    ask(scheduler, asker(1), 2);
    QTRY_COMPARE(sentTo(asker(1)).size(), 2);
    open->store(true);
    QTRY_COMPARE(scheduler.underWay(AnswerScheduler::Kind::Search), 0);
}

QTEST_GUILESS_MAIN(tst_AnswerScheduler)
#include "tst_answerscheduler.moc"
