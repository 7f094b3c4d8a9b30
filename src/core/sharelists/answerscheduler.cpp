#include "sharelists/answerscheduler.h"

#include "common/logging.h"
#include "common/workerpool.h"
#include "messaging/peerendpoint.h"
#include "sharelists/answercursor.h"

#include <QMutex>
#include <QRunnable>

#include <algorithm>

namespace corvina {

struct AnswerScheduler::Answer
{
    quint64 id = 0;
    Kind kind = Kind::List;
    QString asker;
    // Shared with the job that makes its next datagram.
    std::shared_ptr<AnswerCursor> cursor;
    int delayMs = 0;
    QByteArray ready; // the next datagram, made
    bool preparing = false;
    qint64 dueMs = 0; // when the next datagram may leave
};

struct AnswerScheduler::Channel
{
    QMutex mutex;
    AnswerScheduler *scheduler = nullptr; // under mutex
};

struct AnswerScheduler::Lane
{
    QList<AnswerPtr> ring; // under way, in turn order
    qsizetype turn = 0;    // where the next turn begins
    QHash<quint64, AnswerPtr> byId;
    QHash<QString, quint64> underWayByAsker;
    QList<AnswerPtr> waiting; // oldest first, one an asker
    double tokens = SendsPerSecond / 4.0;
    qint64 tokensAtMs = 0;
};

namespace {

constexpr double TokenBurst = AnswerScheduler::SendsPerSecond / 4.0;

} // namespace

AnswerScheduler::AnswerScheduler(const PeerEndpoint &endpoint, WorkerPool &pool, int pauseMs,
                                 QObject *parent)
    : QObject(parent), m_endpoint(endpoint), m_pool(pool), m_pauseMs(pauseMs),
      m_channel(std::make_shared<Channel>())
{
    m_clock.start();
    for (auto &lane : m_lanes)
        lane = std::make_unique<Lane>();
    m_channel->scheduler = this;
    m_turnTimer.setSingleShot(true);
    // The pause is the protocol's: never shorter, as a coarse timer may be.
    m_turnTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_turnTimer, &QTimer::timeout, this, &AnswerScheduler::turn);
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
    return int(lane(kind).ring.size());
}

int AnswerScheduler::waiting(Kind kind) const
{
    return int(lane(kind).waiting.size());
}

qint64 AnswerScheduler::preparedBytes() const
{
    qint64 bytes = 0;
    for (const auto &l : m_lanes) {
        for (const AnswerPtr &a : l->ring)
            bytes += a->ready.size();
    }
    return bytes;
}

bool AnswerScheduler::request(Kind kind, const QString &asker, std::unique_ptr<AnswerCursor> cursor,
                              int delayMs)
{
    Lane &l = lane(kind);
    auto answer = std::make_shared<Answer>();
    answer->id = m_nextId++;
    answer->kind = kind;
    answer->asker = asker;
    answer->cursor = std::move(cursor);
    answer->delayMs = std::max(delayMs, 0);
    if (!l.underWayByAsker.contains(asker) && l.ring.size() < MaxUnderWay) {
        start(answer);
        return true;
    }
    // Behind the one under way: a newer request replaces the one waiting.
    for (auto &waiting : l.waiting) {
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

AnswerScheduler::AnswerPtr AnswerScheduler::find(quint64 id) const
{
    for (const auto &l : m_lanes) {
        if (const AnswerPtr a = l->byId.value(id))
            return a;
    }
    return nullptr;
}

void AnswerScheduler::start(const AnswerPtr &answer)
{
    Lane &l = lane(answer->kind);
    // A newcomer takes its turn just before the answer whose turn is next,
    // so that it waits one round at most.
    l.ring.insert(l.turn, answer);
    ++l.turn;
    if (l.turn >= l.ring.size())
        l.turn = 0;
    l.byId.insert(answer->id, answer);
    l.underWayByAsker.insert(answer->asker, answer->id);
    answer->dueMs = now() + answer->delayMs;
    wantNext(answer);
    prepareMore();
}

void AnswerScheduler::wantNext(const AnswerPtr &answer)
{
    if (answer->preparing || !answer->ready.isEmpty())
        return;
    answer->preparing = true;
    m_toPrepare[int(answer->kind)].append(answer->id);
}

void AnswerScheduler::prepareMore()
{
    for (const Kind kind : {Kind::List, Kind::Search}) {
        QList<quint64> &toPrepare = m_toPrepare[int(kind)];
        int &preparing = m_preparing[int(kind)];
        while (preparing < MaxPreparingPerKind && !toPrepare.isEmpty()) {
            const AnswerPtr answer = find(toPrepare.takeFirst());
            if (!answer)
                continue;
            ++preparing;
            const bool queued = m_pool.start(QRunnable::create(
                [channel = m_channel, kind, id = answer->id, cursor = answer->cursor] {
                    const QByteArray datagram = cursor->next();
                    // Back to the scheduler's thread; dropped when it is gone.
                    QMutexLocker lock(&channel->mutex);
                    if (AnswerScheduler *scheduler = channel->scheduler)
                        QMetaObject::invokeMethod(
                            scheduler,
                            [scheduler, kind, id, datagram] {
                                scheduler->prepared(kind, id, datagram);
                            },
                            Qt::QueuedConnection);
                }));
            if (!queued) {
                qCDebug(lcShareLists) << "no worker for the answer to" << answer->asker;
                --preparing;
                answer->preparing = false;
                finish(answer);
            }
        }
    }
}

void AnswerScheduler::prepared(Kind kind, quint64 id, const QByteArray &datagram)
{
    --m_preparing[int(kind)];
    if (const AnswerPtr answer = find(id)) {
        answer->preparing = false;
        if (datagram.isEmpty())
            finish(answer); // no pause after the last
        else
            answer->ready = datagram;
    }
    prepareMore();
    scheduleTurn();
}

void AnswerScheduler::turn()
{
    const qint64 t = now();
    for (auto &lanePtr : m_lanes) {
        Lane &l = *lanePtr;
        l.tokens = std::min(TokenBurst, l.tokens + (t - l.tokensAtMs) * SendsPerSecond / 1000.0);
        l.tokensAtMs = t;
        const qsizetype count = l.ring.size();
        const qsizetype first = l.turn;
        for (qsizetype step = 0; step < count && l.tokens >= 1.0; ++step) {
            const qsizetype index = (first + step) % count;
            const AnswerPtr &answer = l.ring.at(index);
            if (answer->ready.isEmpty() || answer->dueMs > t)
                continue;
            m_endpoint.sendDatagramTo(answer->ready, answer->asker);
            answer->ready.clear();
            answer->dueMs = t + m_pauseMs;
            l.tokens -= 1.0;
            l.turn = (index + 1) % count;
            wantNext(answer);
        }
    }
    prepareMore();
    scheduleTurn();
}

void AnswerScheduler::scheduleTurn()
{
    const qint64 t = now();
    qint64 next = -1;
    for (const auto &lanePtr : m_lanes) {
        const Lane &l = *lanePtr;
        qint64 earliest = -1;
        for (const AnswerPtr &a : l.ring) {
            if (!a->ready.isEmpty() && (earliest < 0 || a->dueMs < earliest))
                earliest = a->dueMs;
        }
        if (earliest < 0)
            continue;
        earliest = std::max(earliest, t);
        if (l.tokens < 1.0) // the next datagram waits for the rate
            earliest =
                std::max(earliest, t + qint64((1.0 - l.tokens) * 1000.0 / SendsPerSecond) + 1);
        if (next < 0 || earliest < next)
            next = earliest;
    }
    if (next < 0) {
        m_turnTimer.stop();
        return;
    }
    const int in = int(std::max<qint64>(next - t, 0));
    if (!m_turnTimer.isActive() || m_turnTimer.remainingTime() > in)
        m_turnTimer.start(in);
}

void AnswerScheduler::finish(const AnswerPtr &answer)
{
    Lane &l = lane(answer->kind);
    const qsizetype index = l.ring.indexOf(answer);
    if (index < 0)
        return;
    l.ring.removeAt(index);
    if (index < l.turn)
        --l.turn;
    if (l.turn >= l.ring.size())
        l.turn = 0;
    l.byId.remove(answer->id);
    l.underWayByAsker.remove(answer->asker);
    startWaiting(answer->kind);
}

void AnswerScheduler::startWaiting(Kind kind)
{
    Lane &l = lane(kind);
    for (qsizetype i = 0; i < l.waiting.size() && l.ring.size() < MaxUnderWay;) {
        if (l.underWayByAsker.contains(l.waiting[i]->asker)) {
            ++i;
            continue;
        }
        const AnswerPtr next = l.waiting.takeAt(i);
        start(next);
    }
}

} // namespace corvina
