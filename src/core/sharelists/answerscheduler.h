#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace corvina {

class PeerEndpoint;
class WorkerPool;

// Answers to list and search requests, paced by timers on the thread that
// owns the scheduler. An answer's datagrams are prepared on the worker pool
// (walking folders, matching names) without any pause; they leave one at a
// time, the first at once (a search's after its random delay) and each
// next one the packing pause after the one before, as an asker expects. No
// thread ever sleeps out a pause.
//
// What askers can make it do is bounded: per asker, one answer of a kind
// under way and one more waiting behind it (a newer request takes the
// waiting one's place); in all, MaxUnderWay answers of a kind under way
// and MaxWaiting waiting. Beyond that, requests are dropped.
class AnswerScheduler : public QObject
{
    Q_OBJECT
public:
    enum class Kind { List, Search };
    // The datagrams of one answer, as they travel; runs on a pool thread.
    using Prepare = std::function<QList<QByteArray>()>;

    static constexpr int MaxUnderWay = 16;
    static constexpr int MaxWaiting = 64;

    AnswerScheduler(const PeerEndpoint &endpoint, WorkerPool &pool, int pauseMs,
                    QObject *parent = nullptr);
    ~AnswerScheduler() override;

    // Takes a request: started, waiting, or dropped (false).
    bool request(Kind kind, const QString &asker, Prepare prepare, int delayMs = 0);

    int underWay(Kind kind) const;
    int waiting(Kind kind) const;

private:
    struct Answer;
    struct Lane;
    Lane &lane(Kind kind) { return *m_lanes[int(kind)]; }
    const Lane &lane(Kind kind) const { return *m_lanes[int(kind)]; }
    void start(const std::shared_ptr<Answer> &answer);
    void prepared(quint64 id, const QList<QByteArray> &datagrams);
    void sendNext(const std::shared_ptr<Answer> &answer);
    void finish(const std::shared_ptr<Answer> &answer);
    void startWaiting(Kind kind);

    // What a job hands its datagrams back through: the scheduler while it
    // lives, nothing once it is gone.
    struct Channel;

    const PeerEndpoint &m_endpoint;
    WorkerPool &m_pool;
    int m_pauseMs;
    quint64 m_nextId = 1;
    std::unique_ptr<Lane> m_lanes[2];
    std::shared_ptr<Channel> m_channel;
};

} // namespace corvina
