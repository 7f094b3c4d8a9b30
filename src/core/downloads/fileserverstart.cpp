#include "downloads/fileserverstart.h"
#include "messaging/wiremessages.h"

#include "common/logging.h"
#include "downloads/fileservice.h"
#include "messaging/peerendpoint.h"
#include "messaging/peermessage.h"
#include "platform/fileservers.h"

#include "programidentity.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace corvina {

FileServerStart::FileServerStart(Start start, QString fileServerPath, QStringList environment,
                                 const PeerEndpoint &endpoint, QObject *parent)
    : QObject(parent), m_start(std::move(start)), m_fileServerPath(std::move(fileServerPath)),
      m_environment(std::move(environment)), m_endpoint(endpoint)
{
    m_wait.setSingleShot(true);
    m_wait.setInterval(ReadyWaitMs);
    connect(&m_wait, &QTimer::timeout, this, [this] {
        qCDebug(lcDownloads) << "the file server for" << m_start.requesterIp
                             << "did not say it listens";
        end(false);
    });
}

FileServerStart::~FileServerStart()
{
    m_notifier.reset();
    if (m_readEnd >= 0)
        ::close(m_readEnd);
}

void FileServerStart::begin()
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return end(false);
    m_readEnd = ends[0];
    // The write end alone crosses into the file server.
    ::fcntl(ends[1], F_SETFD, 0);
    const int port = transferPort(m_start.requesterIp, m_start.windowCount);
    const bool started =
        startProgram(m_fileServerPath,
                     fileServerArguments(m_start.requesterIp, port, m_start.requesterName,
                                         m_start.nativePath, m_start.size, m_start.offset),
                     m_environment + QStringList{QLatin1StringView(ApprovedFileVariable) + u'=' +
                                                     m_start.approved.toText(),
                                                 QLatin1StringView(ReadyDescriptorVariable) + u'=' +
                                                     QString::number(ends[1])});
    ::close(ends[1]);
    if (!started)
        return end(false);
    m_notifier = std::make_unique<QSocketNotifier>(m_readEnd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &FileServerStart::readReady);
    m_wait.start();
}

void FileServerStart::readReady()
{
    char buffer[64];
    const ssize_t count = ::read(m_readEnd, buffer, sizeof buffer);
    if (count < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    if (count <= 0)
        return end(false); // it ended without listening
    m_said.append(buffer, count);
    if (m_said.size() > 256)
        return end(false);
    if (!m_said.contains(FileServerReadyWord))
        return;
    const int port = transferPort(m_start.requesterIp, m_start.windowCount);
    m_endpoint.send(ServerStartedMessage{QString::number(port), m_start.wirePath,
                                         QString::number(m_start.size)},
                    m_start.requesterIp);
    end(true);
}

void FileServerStart::end(bool announced)
{
    if (m_ended)
        return;
    m_ended = true;
    m_wait.stop();
    if (m_notifier)
        m_notifier->setEnabled(false);
    Q_EMIT ended(announced);
}

} // namespace corvina
