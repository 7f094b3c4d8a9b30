/*
 * Runs answers through two separate lanes, one a Kind. A request either starts at once or waits in
 * its lane; starting it arms its timer for the delay and queues its preparation on the pool. The
 * first datagram leaves when both the delay and the preparation are over, whichever ends last, and
 * the same timer then paces the rest. An answer that ends frees its place, which is filled from
 * the waiting ones. All this state belongs to the scheduler's thread; a pool job touches only the
 * channel, under its mutex.
 */
#include "sharelists/answerscheduler.h"

#include "common/logging.h"
#include "common/workerpool.h"
#include "messaging/peerendpoint.h"

#include <QMutex>
#include <QRunnable>
#include <QTimer>

namespace corvina {

struct AnswerScheduler::Answer
{
    quint64 id = 0;
    Kind kind = Kind::List;
    QString asker;
    Prepare prepare;
    int delayMs = 0;
    bool prepared = false;
    bool delayOver = false;
    QList<QByteArray> datagrams;
    qsizetype next = 0;
    std::unique_ptr<QTimer> timer;
};

struct AnswerScheduler::Channel
{
    QMutex mutex;
    AnswerScheduler *scheduler = nullptr; // under mutex
};

// An answer enters and leaves underWay and underWayByAsker together, in start() and finish().
// While underWay has room, waiting holds only askers that already have an answer under way.
struct AnswerScheduler::Lane
{
    QHash<quint64, std::shared_ptr<Answer>> underWay; // by id
    QHash<QString, quint64> underWayByAsker;
    QList<std::shared_ptr<Answer>> waiting; // oldest first, one an asker
};

AnswerScheduler::AnswerScheduler(const PeerEndpoint &endpoint, WorkerPool &pool, int pauseMs,
                                 QObject *parent)
    : QObject(parent), m_endpoint(endpoint), m_pool(pool), m_pauseMs(pauseMs),
      m_channel(std::make_shared<Channel>())
{
    for (auto &lane : m_lanes)
        lane = std::make_unique<Lane>();
    m_channel->scheduler = this;
}

AnswerScheduler::~AnswerScheduler()
{
    // A job that finishes from now on posts nothing; one posting now is
    // waited for, and its event goes with this object.
    QMutexLocker lock(&m_channel->mutex);
    m_channel->scheduler = nullptr;
}

int AnswerScheduler::underWay(Kind kind) const
{
    return int(lane(kind).underWay.size());
}

int AnswerScheduler::waiting(Kind kind) const
{
    return int(lane(kind).waiting.size());
}

bool AnswerScheduler::request(Kind kind, const QString &asker, Prepare prepare, int delayMs)
{
    Lane &l = lane(kind);
    auto answer = std::make_shared<Answer>();
    // Ids are unique across both lanes, which lets prepared() find an answer by id alone.
    answer->id = m_nextId++;
    answer->kind = kind;
    answer->asker = asker;
    answer->prepare = std::move(prepare);
    answer->delayMs = delayMs;
    if (!l.underWayByAsker.contains(asker) && l.underWay.size() < MaxUnderWay) {
        start(answer);
        return true;
    }
    // Behind the one under way: a newer request replaces the one waiting.
    for (auto &waiting : l.waiting) {
        // The newer request keeps the place in the queue of the one it replaces, and does so even
        // when the queue is full, as this comes before the limit below.
        if (waiting->asker == asker) {
            waiting = answer;
            return true;
        }
    }
    if (l.waiting.size() >= MaxWaiting) {
        qCDebug(lcShareLists) << "dropped a request of" << asker << ": too many waiting";
        return false;
    }
    l.waiting.append(answer);
    return true;
}

// The delay counts from here, not from the request, so time spent waiting in the lane does not
// shorten it.
void AnswerScheduler::start(const std::shared_ptr<Answer> &answer)
{
    Lane &l = lane(answer->kind);
    l.underWay.insert(answer->id, answer);
    l.underWayByAsker.insert(answer->asker, answer->id);
    answer->timer = std::make_unique<QTimer>();
    answer->timer->setSingleShot(true);
    // The pause is the protocol's: never shorter, as a coarse timer may be.
    answer->timer->setTimerType(Qt::PreciseTimer);
    connect(answer->timer.get(), &QTimer::timeout, this,
            [this, id = answer->id, kind = answer->kind] {
                // This copy keeps the answer alive through sendNext(), which may take it out of
                // the lane.
                const std::shared_ptr<Answer> a = lane(kind).underWay.value(id);
                if (!a)
                    return;
                // One timer serves both purposes: its first timeout ends the delay, later ones end
                // a pause. With delayMs 800 and a pause of 1500, an answer prepared after 300 ms
                // sends at 800, 2300 and 3800; one prepared after 1200 ms sends its first at 1200.
                if (!a->delayOver) {
                    a->delayOver = true;
                    if (a->prepared)
                        sendNext(a);
                    return;
                }
                sendNext(a);
            });
    answer->delayOver = answer->delayMs <= 0;
    if (!answer->delayOver)
        answer->timer->start(answer->delayMs);
    const bool queued = m_pool.start(
        QRunnable::create([channel = m_channel, id = answer->id, prepare = answer->prepare] {
            // Prepared before the mutex is taken, so the destructor waits at most for a posting,
            // not for a walk through folders.
            const QList<QByteArray> datagrams = prepare();
            // Back to the scheduler's thread; dropped when it is gone.
            QMutexLocker lock(&channel->mutex);
            if (AnswerScheduler *scheduler = channel->scheduler)
                QMetaObject::invokeMethod(
                    scheduler, [scheduler, id, datagrams] { scheduler->prepared(id, datagrams); },
                    Qt::QueuedConnection);
        }));
    // Without a job nothing would call prepared(), and the answer would hold its place for good.
    if (!queued) {
        qCDebug(lcShareLists) << "no worker for the answer to" << answer->asker;
        finish(answer);
    }
}

void AnswerScheduler::prepared(quint64 id, const QList<QByteArray> &datagrams)
{
    for (auto &l : m_lanes) {
        const std::shared_ptr<Answer> answer = l->underWay.value(id);
        if (!answer)
            continue;
        // If the delay still runs, the datagrams stay here and the timeout sends the first.
        answer->prepared = true;
        answer->datagrams = datagrams;
        if (answer->delayOver)
            sendNext(answer);
        return;
    }
}

void AnswerScheduler::sendNext(const std::shared_ptr<Answer> &answer)
{
    // Reached with no datagrams at all: the answer ends without sending.
    if (answer->next >= answer->datagrams.size())
        return finish(answer);
    m_endpoint.sendDatagramTo(answer->datagrams[answer->next++], answer->asker);
    if (answer->next >= answer->datagrams.size())
        return finish(answer); // no pause after the last
    answer->timer->start(m_pauseMs);
}

void AnswerScheduler::finish(const std::shared_ptr<Answer> &answer)
{
    Lane &l = lane(answer->kind);
    // Only the first call for an answer goes on; a second one finds the id gone and must not free
    // the asker's entry, which may belong to a newer answer by then.
    if (!l.underWay.remove(answer->id))
        return;
    l.underWayByAsker.remove(answer->asker);
    // The timer may be the one whose timeout runs now.
    if (QTimer *timer = answer->timer.release()) {
        timer->stop();
        timer->deleteLater();
    }
    startWaiting(answer->kind);
}

void AnswerScheduler::startWaiting(Kind kind)
{
    Lane &l = lane(kind);
    // The index moves only past askers that must still wait, as takeAt() shifts the next one into
    // place. start() may come back here through finish() when the pool takes no job, so both sizes
    // are read anew on each round.
    for (qsizetype i = 0; i < l.waiting.size() && l.underWay.size() < MaxUnderWay;) {
        if (l.underWayByAsker.contains(l.waiting[i]->asker)) {
            ++i;
            continue;
        }
        // Taken out before start(), which needs the answer to outlive changes to the list.
        const std::shared_ptr<Answer> next = l.waiting.takeAt(i);
        start(next);
    }
}

} // namespace corvina
