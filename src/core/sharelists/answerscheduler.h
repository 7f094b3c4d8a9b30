#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

namespace corvina {

class AnswerCursor;
class PeerEndpoint;
class WorkerPool;

// Answers to list and search requests, made as they go and paced by timers
// on the thread that owns the scheduler. Each answer is a cursor that makes
// its next datagram on the worker pool when the one before has left, so an
// answer holds its place, never the datagrams still to come. Its first
// datagram leaves at once (a search's after its random delay), each next
// one no sooner than the packing pause after the one before, as an asker
// expects. No thread ever sleeps out a pause.
//
// What askers can make it do is bounded, and forged askers can slow the
// others but never starve them:
//  - per asker, one answer of a kind under way and one more waiting behind
//    it (a newer request takes the waiting one's place);
//  - in all, MaxUnderWay answers of a kind under way and MaxWaiting
//    waiting; beyond that, requests are dropped. An answer under way holds
//    at most its next datagram and the record that did not fit it, so all
//    answers under way hold at most HeldBytesBound;
//  - the answers under way take turns: each turn gives every answer whose
//    pause is over one datagram, in ring order, within SendsPerSecond
//    datagrams of a kind. A flood of askers stretches everyone's pause
//    alike instead of taking places for whole answers.
class AnswerScheduler : public QObject
{
    Q_OBJECT
public:
    enum class Kind { List, Search };

    static constexpr int MaxUnderWay = 512;
    static constexpr int MaxWaiting = 512;
    static constexpr int SendsPerSecond = 256;
    // Pool jobs making datagrams at once, for each kind: a flood of
    // searches (whose walks may take long) never holds up the lists.
    static constexpr int MaxPreparingPerKind = 2;
    static constexpr qint64 BytesPerAnswer = 2 * 4096;
    static constexpr qint64 HeldBytesBound = 2 * MaxUnderWay * BytesPerAnswer;

    AnswerScheduler(const PeerEndpoint &endpoint, WorkerPool &pool, int pauseMs,
                    QObject *parent = nullptr);
    ~AnswerScheduler() override;

    // Takes a request: under way, waiting, or dropped (false).
    bool request(Kind kind, const QString &asker, std::unique_ptr<AnswerCursor> cursor,
                 int delayMs = 0);

    int underWay(Kind kind) const;
    int waiting(Kind kind) const;
    // The datagrams made and not yet sent, in bytes.
    qint64 preparedBytes() const;

private:
    struct Answer;
    struct Lane;
    struct Channel;
    using AnswerPtr = std::shared_ptr<Answer>;

    Lane &lane(Kind kind) { return *m_lanes[int(kind)]; }
    const Lane &lane(Kind kind) const { return *m_lanes[int(kind)]; }
    void start(const AnswerPtr &answer);
    void wantNext(const AnswerPtr &answer);
    void prepareMore();
    void prepared(Kind kind, quint64 id, const QByteArray &datagram);
    void turn();
    void scheduleTurn();
    void finish(const AnswerPtr &answer);
    void startWaiting(Kind kind);
    AnswerPtr find(quint64 id) const;
    qint64 now() const { return m_clock.elapsed(); }

    const PeerEndpoint &m_endpoint;
    WorkerPool &m_pool;
    int m_pauseMs;
    quint64 m_nextId = 1;
    std::unique_ptr<Lane> m_lanes[2];
    // By kind: answers whose next datagram is wanted, oldest first, and the
    // jobs making one.
    QList<quint64> m_toPrepare[2];
    int m_preparing[2] = {};
    QTimer m_turnTimer;
    QElapsedTimer m_clock;
    std::shared_ptr<Channel> m_channel;
};

} // namespace corvina
