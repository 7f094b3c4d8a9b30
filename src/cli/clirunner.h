#pragma once

#include "cliparser.h"
#include "clitable.h"
#include "coreproxy.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <optional>

namespace corvina {

// Carries out one command against the running corvina on the bus and says
// how it went: the exit code of corvina-cli. It waits on the program's
// signals, never by asking again and again.
class CliRunner : public QObject
{
    Q_OBJECT
public:
    enum ExitCode {
        Success = 0,
        Failed = 1,
        Usage = 2,
        NoInstance = 3,      // none runs and none could be started, or it went away
        NoAnswer = 4,        // the computer asked did not answer
        NoBus = 5,           // no session bus to reach one on
        UnknownComputer = 6, // no computer of that name or address was heard
        TooSlow = 7,         // the instance did not answer a call in time (--timeout)
        Interrupted = 130,   // Ctrl-C: what get queued was stopped
    };
    // How long after its start an instance may not have heard a computer
    // yet: one announcement period, and a little.
    static constexpr qint64 AnnouncementWaitMs = 32000;

    CliRunner(QDBusConnection bus, QTextStream &out, QTextStream &err, QObject *parent = nullptr);

    int run(const CliRequest &request);

private Q_SLOTS:
    void onRowsArrived(qulonglong request, uint count);
    void onRequestEnded(qulonglong request, const QString &outcome);
    void onPropertiesChanged(const QString &interface, const QVariantMap &changed,
                             const QStringList &invalidated);

Q_SIGNALS:
    void queueRunningChanged(bool running);

private:
    // Reaches the running program, starting it where the bus can: Success
    // or the exit code after telling why not.
    int reach(bool mayStart = true);
    // Waits for the reply; on an error tells it and notes the exit code.
    template <typename Reply>
    bool succeeded(Reply &reply);
    // Runs the event loop until done() holds or the program went away.
    bool waitFor(const std::function<bool()> &done);
    // Whether the program holds its name on the bus now.
    bool isRunning();
    void onInstanceGone();
    // A call got no answer in time while the instance still runs.
    void tellTooSlow();
    // After reading properties: Success, or the exit code after telling why.
    int propertiesFailure();

    int peers(const CliRequest &request);
    int list(const CliRequest &request);
    // Asks for a computer's list; a computer a young instance has not heard
    // yet is waited for. The request, or nothing after telling why.
    std::optional<qulonglong> listShares(const QString &computer);
    int search(const CliRequest &request);
    int get(const CliRequest &request);
    int downloads(const CliRequest &request);
    int start(const CliRequest &request);
    static QString startRefusalText(const QString &reason);
    // The channel's token for a person.
    static QString channelText(const QString &token);
    int stop(const CliRequest &request);
    int remove(const CliRequest &request);
    int clear(const CliRequest &request);
    // The ids a command acted on: a JSON array, or one a line with --plain.
    void printIds(const CliRequest &request, const QList<qulonglong> &ids);
    int share(const CliRequest &request);
    int check(const CliRequest &request);
    int network(const CliRequest &request);
    int ping(const CliRequest &request);
    int info(const CliRequest &request);
    int trust(const CliRequest &request);
    int quit();

    // A list request's or search's records until it ends, or until enough
    // says they suffice; the outcome, or empty when not ended.
    // Each record is taken once, page by page as RowsArrived tells of them.
    QString awaitRecords(qulonglong request,
                         const std::function<bool(const QList<BusRow> &)> &enough = {});
    // Tells what an ended listing means; Success or the exit code.
    int listingOutcome(const QString &computer, const QString &outcome);
    // The password the command line gave (--password-file, --password-stdin),
    // else one typed on the terminal; nothing without a terminal: a script's
    // input is never taken for a password.
    std::optional<QString> readPassword(const QString &prompt);
    // Reads what --password-file or --password-stdin names; false after
    // telling why it cannot be read.
    bool takeGivenPassword(const CliRequest &request);
    // Without a terminal and without a password given.
    int noPasswordSource();
    std::optional<QString> m_givenPassword;
    static CliTable::Form formOf(const CliRequest &request);
    CliTable table(const QList<CliColumn> &columns, const CliRequest &request) const;
    static QList<qulonglong> idsOf(const QStringList &arguments);

    QDBusConnection m_bus;
    QDBusServiceWatcher m_watcher;
    CoreProxy m_core;
    QTextStream &m_out;
    QTextStream &m_err;
    bool m_vanished = false;
    bool m_endingIt = false; // quit: the program is to go
    int m_failure = Failed;  // the exit code of the last error
    int m_timeoutMs = CliRequest::DefaultTimeoutSeconds * 1000;
    QString m_failureName; // the D-Bus name of the last error
    QHash<qulonglong, QList<BusRow>> m_records;
    QHash<qulonglong, uint> m_arrived; // how many records each request holds
    QHash<qulonglong, QString> m_outcomes;
};

} // namespace corvina
