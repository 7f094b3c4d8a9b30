#pragma once

#include "messaging/peerdatagram.h"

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
int TransferPort(const QString &requesterIp, int windowCount);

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

    explicit FileService(Setup setup);

    void fileRequest(const PeerDatagram &datagram);   // "@_+S"
    void resumeRequest(const PeerDatagram &datagram); // "@_+R"

    // The window count of the last check (FileServerWindowCount).
    int fileServerWindowCount() const { return m_windowCount; }

private:
    enum class Verdict { Granted, NoFile, NoServer, Busy };
    Verdict check(const QString &wirePath, const QString &password, QString *nativePath,
                  qint64 *size);
    bool passwordAccepted(const QString &nativePath, const QString &password) const;
    bool isWithheld(const QFileInfo &file) const;
    void reply(const QString &code, const QString &to, const QString &data = QString()) const;

    Setup m_setup;
    int m_windowCount = 0;
    // File servers asked for but perhaps not yet visible as processes.
    std::shared_ptr<std::atomic<int>> m_startsUnderWay;
};

// Starts one file server and tells the requester its port.
class TProcessFTPThread : public QRunnable
{
public:
    struct Start
    {
        QString requesterIp;
        QString requesterName;
        QString wirePath;   // as the requester named it
        QString nativePath; // the file
        qint64 offset = 0;
        int windowCount = 0;
    };

    // How long a start may take before "@_+K" goes anyway.
    static constexpr int FileServerStartWaitMs = 3000;

    TProcessFTPThread(Start start, QString fileServerPath, const PeerEndpoint &endpoint,
                      std::shared_ptr<std::atomic<int>> startsUnderWay);
    ~TProcessFTPThread() override;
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
