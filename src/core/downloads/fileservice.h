#pragma once

#include "messaging/peerdatagram.h"

#include "fileidentity.h"

#include <QElapsedTimer>
#include <QHash>
#include <QRunnable>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

class QFileInfo;

namespace corvina {

class PeerEndpoint;
class ShareRegistryModel;
class WorkerPool;

// 9265 + the last octet of the requester's address + the file-server
// window count, the octet read from the address's last three characters
// (the part after a '.' among them; 0 when it is no number).
int transferPort(const QString &requesterIp, int windowCount);

// The file server's seven arguments, in their order.
QStringList fileServerArguments(const QString &requesterIp, int port, const QString &requesterName,
                                const QString &nativePath, qint64 size, qint64 offset);

// The owner's side of a download: answers "@_+S" with exactly one reply
// and starts one file server for each acceptable "@_+R". Every request is
// checked on its own: the path is shared (exactly, letter case counts), the
// file exists as a regular file this program can read and is not one it
// keeps for itself (the settings file), the password matches where the
// share has one, the file server program exists and fewer than three file
// servers run.
class FileService
{
public:
    struct Setup
    {
        const PeerEndpoint *endpoint = nullptr;
        const ShareRegistryModel *registry = nullptr;
        WorkerPool *pool = nullptr;
        QString fileServerPath;
        // Processes running the file server program now; the platform's
        // count by default.
        std::function<int()> countFileServers;
        // Never served, even from a shared folder: the settings file.
        QStringList withheldFiles;
    };

    // A file server shows two windows; limit and port spacing count those.
    static constexpr int MaxFileServerWindows = 5;
    // Wrong passwords one address may send before its requests for
    // protected files are refused for a while, however right.
    static constexpr int WrongPasswordLimit = 5;
    static constexpr int PasswordLockMs = 60 * 1000;

    explicit FileService(Setup setup);

    void fileRequest(const PeerDatagram &datagram);   // "@_+S"
    void resumeRequest(const PeerDatagram &datagram); // "@_+R"

    // The window count of the last check (FileServerWindowCount).
    int fileServerWindowCount() const { return m_windowCount; }

private:
    enum class Verdict { Granted, NoFile, NoServer, Busy };
    // On a grant: the file's path with every link resolved, its size and
    // its identity.
    Verdict check(const QString &sender, const QString &wirePath, const QString &password,
                  QString *nativePath, qint64 *size, FileIdentity *identity = nullptr);
    bool passwordAccepted(const QString &nativePath, const QString &password) const;
    bool isProtected(const QString &nativePath) const;
    // The password step with its limit on guessing.
    bool passwordAllowed(const QString &sender, const QString &nativePath, const QString &password);
    bool isWithheld(const QFileInfo &file) const;
    void reply(const QString &code, const QString &to, const QString &data = QString()) const;

    Setup m_setup;
    int m_windowCount = 0;
    struct Guesses
    {
        int wrong = 0;
        qint64 lockedUntilMs = -1;
    };
    QHash<QString, Guesses> m_guesses; // by sender address
    QElapsedTimer m_clock;
    // File servers asked for but perhaps not yet visible as processes.
    std::shared_ptr<std::atomic<int>> m_startsUnderWay;
};

// Starts one file server and tells the requester its port.
class FileServerStartJob : public QRunnable
{
public:
    struct Start
    {
        QString requesterIp;
        QString requesterName;
        QString wirePath;      // as the requester named it
        QString nativePath;    // the file, every link on the way resolved
        FileIdentity approved; // the file checked: the file server serves this one or none
        qint64 offset = 0;
        int windowCount = 0;
    };

    // How long a start may take before "@_+K" goes anyway.
    static constexpr int FileServerStartWaitMs = 3000;

    FileServerStartJob(Start start, QString fileServerPath, const PeerEndpoint &endpoint,
                       std::shared_ptr<std::atomic<int>> startsUnderWay);
    ~FileServerStartJob() override;
    void run() override;

private:
    void finishStart();

    Start m_start;
    bool m_underWay = true;
    QString m_fileServerPath;
    const PeerEndpoint &m_endpoint;
    std::shared_ptr<std::atomic<int>> m_startsUnderWay;
};

} // namespace corvina
