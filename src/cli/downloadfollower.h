#pragma once

#include "cliprogress.h"

#include <QHash>
#include <QObject>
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
    bool isDone() const { return m_done; }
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
    void take(const QVariantMap &entry);
    void check();
    void showProgress();

    QList<qulonglong> m_ids;
    QHash<qulonglong, QVariantMap> m_entries; // as last seen
    QHash<qulonglong, QString> m_toldState;
    QList<qulonglong> m_removed;
    QTextStream &m_out;
    QTextStream &m_err;
    CliProgress m_progress{stderr};
    Form m_form = Form::Words;
    bool m_done = false;
    bool m_stopped = false;
};

} // namespace corvina
