#pragma once

#include "cliprogress.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QTextStream>
#include <QVariantMap>

namespace corvina {

// Follows the entries of a get by their ids through the running program's
// signals until each has ended: progress on a terminal (standard error),
// a line for each change of state otherwise (standard output). An entry
// another caller removes ends as it was last seen.
class DownloadFollower : public QObject
{
    Q_OBJECT
public:
    enum class Outcome { AllComplete, SomeNot, QueueStopped };
    // How a change of state is printed where no progress shows: the list's
    // words (name, status, bytes); tokens and numbers, tab-separated (id,
    // name, state, reason, received, size, target); or one JSON object a
    // line with the same keys.
    enum class Form { Words, Plain, Json };

    DownloadFollower(const QList<qulonglong> &ids, QTextStream &out, QTextStream &err,
                     Form form = Form::Words, QObject *parent = nullptr);

    // The entries as the list holds them now (the state before any signal).
    void takeList(const QList<QVariantMap> &entries);
    bool isDone() const { return m_finished; }
    Outcome outcome() const;
    // Says which files did not arrive and why.
    void tellWhatFailed();

public Q_SLOTS:
    void entryChanged(const QVariantMap &entry);
    void entryRemoved(qulonglong id);
    // The program's queue no longer fetches anything.
    void queueRunningChanged(bool running);

Q_SIGNALS:
    void done();

private:
    // What the progress counts of one entry, as last seen.
    struct Seen
    {
        qint64 received = 0;
        qint64 size = -1;  // unknown
        bool done = false; // ended, or removed by another caller
        bool underWay = false;
    };
    void take(const QVariantMap &entry);
    void check();
    void showProgress();
    // The sums follow each change, so that a get of many files costs the
    // same per change whatever their number.
    void count(const Seen &seen, int sign);
    void update(qulonglong id, const Seen &now);

    QList<qulonglong> m_ids;
    QSet<qulonglong> m_idSet;
    QHash<qulonglong, QVariantMap> m_entries; // as last seen
    QHash<qulonglong, QString> m_toldState;
    QSet<qulonglong> m_removed;
    QHash<qulonglong, Seen> m_seen;
    __int128 m_received = 0;
    __int128 m_total = 0;
    int m_unknownSizes = 0;
    int m_done = 0;
    int m_underWay = 0;
    QString m_current; // the name of the entry that came under way last
    QTextStream &m_out;
    QTextStream &m_err;
    CliProgress m_progress{stderr};
    Form m_form = Form::Words;
    bool m_finished = false;
    bool m_stopped = false;
};

} // namespace corvina
