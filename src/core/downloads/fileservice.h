#pragma once

#include "downloads/fileserverstart.h"
#include "messaging/peerdatagram.h"
#include "platform/fileservers.h"

#include "fileidentity.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QFileInfo;

namespace corvina {

class PeerDispatcher;

class PeerEndpoint;
class ShareRegistryModel;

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
// servers run. A requester has one file server at a time: a new grant ends
// its earlier one, so a stream of forged resume requests holds one file
// server at most.
class FileService : public QObject
{
    Q_OBJECT
public:
    struct Setup
    {
        const PeerEndpoint *endpoint = nullptr;
        const ShareRegistryModel *registry = nullptr;
        QString fileServerPath;
        // Processes running the file server program now, in all and for one
        // requester; the platform's count by default.
        std::function<FileServerCount(const QString &requesterIp)> countFileServers;
        // Tells the file servers of one requester to end.
        std::function<void(const QString &requesterIp)> endFileServersFor;
        // Never served, even from a shared folder: the settings file.
        QStringList withheldFiles;
        // "NAME=value" entries the file server gets beside this program's
        // environment.
        QStringList fileServerEnvironment;
        // Milliseconds on a steady clock (the password lock's time); the
        // service's own clock by default.
        std::function<qint64()> now;
    };

    // A file server shows two windows; limit and port spacing count those.
    static constexpr int MaxFileServerWindows = 5;
    // Wrong passwords one address may send before its requests for
    // protected files are refused for a while, however right.
    static constexpr int WrongPasswordLimit = 5;
    static constexpr int PasswordLockMs = 60 * 1000;
    // How long a new file server waits for the requester's earlier one to end.
    static constexpr int ReplaceWaitMs = 1000;
    static constexpr int ReplacePollMs = 50;

    explicit FileService(Setup setup, QObject *parent = nullptr);
    ~FileService() override;

    // Takes file and resume requests from the senders answersTo accepts.
    void registerHandlers(PeerDispatcher &dispatcher,
                          std::function<bool(const QString &sender)> answersTo);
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
    void startWhenAlone(FileServerStart::Start start, int pollsLeft);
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
    // File servers started that have not yet said they listen (nor failed),
    // in all and by requester.
    int m_startsUnderWay = 0;
    QHash<QString, int> m_startsFor;
};

} // namespace corvina
