#include "diagnostics/pingrun.h"
#include "diagnostics/pingtexts.h"

#include "common/asciitext.h"

namespace corvina {

QString icmpStatusText(int code)
{
    static const QHash<int, const char *> texts = {
        {0, "Success"},
        {11001, "Buffer too small"},
        {11002, "Destination net unreachable"},
        {11003, "Destination host unreachable"},
        {11004, "Destination protocol unreachable"},
        {11005, "Destination port unreachable"},
        {11006, "No resources"},
        {11007, "Bad Option"},
        {11008, "Hardware Error"},
        {11009, "Packet too big"},
        {11010, "Request timed out"},
        {11011, "Bad request"},
        {11012, "Bad route"},
        {11013, "TTL expired in transit"},
        {11014, "TTL expired in reassembly"},
        {11015, "Parameter problem"},
        {11016, "Source quench"},
        {11017, "Option too big"},
        {11018, "Bad destination"},
        {11019, "Address deleted"},
        {11020, "Specified MTU change"},
        {11021, "MTU change"},
        {11022, "Unload"},
        {11050, "General failure"},
    };
    return QString::fromLatin1(texts.value(code, "Not a Socket error"));
}

PingRun::PingRun(std::unique_ptr<EchoService> service, QObject *parent)
    : QObject(parent), m_service(std::move(service))
{
    connect(m_service.get(), &EchoService::finished, this, &PingRun::echoFinished);
}

PingRun::~PingRun() = default;

bool PingRun::setUp(QString *failure)
{
    if (m_service->open())
        return true;
    *failure = PingTexts::cannotOpen();
    return false;
}

void PingRun::addLine(const QString &line)
{
    m_output.append(line);
    Q_EMIT lineAdded(line);
}

void PingRun::start(const QString &target)
{
    if (m_running)
        return;
    m_stop = false;
    m_output.clear();
    Q_EMIT outputCleared();
    m_running = true;
    Q_EMIT runningChanged(true);

    m_target = trimBlanks(target);
    QHostAddress address;
    const bool dotted = m_target.count(u'.') == 3 && address.setAddress(m_target) &&
                        address.protocol() == QAbstractSocket::IPv4Protocol;
    if (!dotted) {
        addLine(PingTexts::notAnAddress());
        m_running = false;
        Q_EMIT runningChanged(false);
        return;
    }
    m_address = address;
    addLine(PingTexts::pinging(DataSize, m_target));
    addLine(QString());
    m_transmitted = m_received = m_lost = 0;
    m_timeSum = 0;
    m_smallest = m_largest = -1;
    nextEcho();
}

void PingRun::nextEcho()
{
    ++m_transmitted;
    m_service->send(m_address, QByteArray(DataSize, char(0xAA)), TimeToLive, ReplyWaitMs);
}

void PingRun::echoFinished(const EchoReply &reply)
{
    if (!m_running)
        return;
    if (reply.replied) {
        const QString from = reply.from.toString();
        if (reply.dataSize > 0) {
            addLine(PingTexts::reply(from, reply.dataSize, reply.timeMs, reply.ttl));
            m_timeSum += reply.timeMs;
            if (m_smallest < 0 || reply.timeMs < m_smallest)
                m_smallest = reply.timeMs;
            if (m_largest < 0 || reply.timeMs > m_largest)
                m_largest = reply.timeMs;
        } else {
            addLine(PingTexts::errorReply(from));
        }
        ++m_received;
    } else {
        addLine(PingTexts::noReply(icmpStatusText(reply.status)));
        ++m_lost;
    }
    if (m_stop || m_transmitted >= EchoCount)
        finishRun();
    else
        nextEcho();
}

PingRun::Statistics PingRun::statistics() const
{
    Statistics s;
    s.transmitted = m_transmitted;
    s.received = m_received;
    s.lost = m_lost;
    s.smallestMs = qMax<qint64>(m_smallest, 0);
    s.largestMs = qMax<qint64>(m_largest, 0);
    s.averageMs = m_received > 0 ? qint64(m_timeSum / quint64(m_received)) : 0;
    return s;
}

void PingRun::finishRun()
{
    const qint64 smallest = qMax<qint64>(m_smallest, 0);
    const qint64 largest = qMax<qint64>(m_largest, 0);
    const quint64 average = m_received > 0 ? m_timeSum / quint64(m_received) : 0;
    addLine(QString());
    addLine(QStringLiteral("PING Statistics for ") + m_target);
    addLine(QString::number(m_transmitted) + QStringLiteral(" packets transmitted, ") +
            QString::number(m_received) + QStringLiteral(" packets received, ") +
            QString::number(m_lost * 100 / m_transmitted) + QStringLiteral("% packet loss"));
    addLine(QStringLiteral("round-trip (ms) min/avg/max = ") + QString::number(smallest) + u'/' +
            QString::number(average) + u'/' + QString::number(largest));
    m_running = false;
    Q_EMIT runningChanged(false);
}

} // namespace corvina
