#pragma once

#include "cliparser.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QList>
#include <QObject>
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
    void onRecordsAdded();
    void onAnswersEnded();
    void onDownloadChanged();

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
    // Waits for the end of the answers of a list or search; false when the
    // time is up first.
    bool waitForAnswers(int limitMs);
    // Sends a request and tells its error, if any: true when it went well.
    bool call(const QString &method, const QList<QVariant> &arguments, QVariant *result = nullptr,
              QString *errorName = nullptr);
    QString readPassword(const QString &prompt);
    int followDownloads(const QList<int> &rows);
    // As the request asks: padded columns, tab-separated rows or JSON; the
    // texts made visible for a terminal except in JSON, which escapes them.
    void printTable(const QStringList &headers, const QStringList &keys, const Table &rows,
                    const CliRequest &request);

    QDBusConnection m_bus;
    QDBusInterface m_core;
    QTextStream &m_out;
    QTextStream &m_err;
    bool m_answersEnded = false;
    int m_changes = 0;
};

} // namespace corvina
