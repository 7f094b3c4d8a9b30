#pragma once

#include "fileidentity.h"

#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>

namespace corvina {

class PeerEndpoint;

// One start of the file server for a granted resume request. The server
// says itself when it listens on its port, through a pipe it inherits
// (ReadyDescriptorVariable names its end); only then does the requester
// hear the port ("@_+K"). A server that fails, or does not say so within
// the wait, is never announced: whatever else holds that port (another
// user's program) never gets a requester sent to it.
class FileServerStart : public QObject
{
    Q_OBJECT
public:
    struct Start
    {
        QString requesterIp;
        QString requesterName;
        QString wirePath;      // as the requester named it
        QString nativePath;    // the file, every link on the way resolved
        FileIdentity approved; // the file checked: the file server serves this one or none
        qint64 size = 0;       // as checked: told to the file server and to the requester
        qint64 offset = 0;
        int windowCount = 0;
    };

    // How long the server has to say it listens.
    static constexpr int ReadyWaitMs = 3000;

    FileServerStart(Start start, QString fileServerPath, QStringList environment,
                    const PeerEndpoint &endpoint, QObject *parent = nullptr);
    ~FileServerStart() override;

    // Starts the server; ended() follows in any case, once.
    void begin();
    const Start &start() const { return m_start; }

Q_SIGNALS:
    // announced: the requester was told the port.
    void ended(bool announced);

private:
    void readReady();
    void end(bool announced);

    Start m_start;
    QString m_fileServerPath;
    QStringList m_environment;
    const PeerEndpoint &m_endpoint;
    int m_readEnd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QTimer m_wait;
    QByteArray m_said;
    bool m_ended = false;
};

} // namespace corvina
