#pragma once

#include "cliparser.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTextStream>

namespace corvina {

// Carries out one command against the running corvina on the bus and says
// how it went: the exit code of corvina-cli.
class CliRunner : public QObject
{
    Q_OBJECT
public:
    enum ExitCode { Success = 0, Failed = 1, Usage = 2, NoInstance = 3 };

    CliRunner(QDBusConnection bus, QTextStream &out, QTextStream &err, QObject *parent = nullptr);

    int run(const CliRequest &request);

private Q_SLOTS:
    void onAnswersEnded(qulonglong request);

private:
    using Table = QList<QStringList>;

    int peers(const CliRequest &request);
    int list(const CliRequest &request);
    int search(const CliRequest &request);
    int get(const CliRequest &request);
    int downloads(const CliRequest &request);
    int share(const CliRequest &request);
    int check(const CliRequest &request);
    int network(const CliRequest &request);

    // The computer's row of the peer tree (by name or address), or empty.
    QStringList findPeer(const QString &computer);
    // Asks for a list or a search: the request's id, or 0 after telling why
    // not.
    qulonglong startRequest(const QString &method, const QString &argument);
    // Waits for the end of the answers of this caller's request; false when
    // the time is up first.
    bool waitForAnswers(qulonglong request, int limitMs);
    // Sends a request and tells its error, if any: true when it went well.
    bool call(const QString &method, const QList<QVariant> &arguments, QVariant *result = nullptr,
              QString *errorName = nullptr);
    QString readPassword(const QString &prompt);
    int followDownloads(const QList<qulonglong> &ids);
    // As the request asks: padded columns, tab-separated rows or JSON; the
    // texts made visible for a terminal except in JSON, which escapes them.
    void printTable(const QStringList &headers, const QStringList &keys, const Table &rows,
                    const CliRequest &request);

    QDBusConnection m_bus;
    QDBusInterface m_core;
    QTextStream &m_out;
    QTextStream &m_err;
    QSet<qulonglong> m_endedRequests;
};

} // namespace corvina
