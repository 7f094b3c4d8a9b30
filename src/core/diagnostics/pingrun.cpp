#include "diagnostics/pingrun.h"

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
    *failure = QString::fromUtf16(u"응답없음: ICMP 핸들을 생성할 수 없습니다");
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
        addLine(QString::fromUtf16(u"NT의 IP를 알 수 없습니다.  NT 주소를 확인하세요."));
        m_running = false;
        Q_EMIT runningChanged(false);
        return;
    }
    m_address = address;
    addLine(QString::number(DataSize) + QString::fromUtf16(u"바이트의 데이터를 가진 ") + m_target +
            QString::fromUtf16(u" 를 Ping 하는 중:"));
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
            addLine(from + QString::fromUtf16(u" 로부터 응답: 바이트=") +
                    QString::number(reply.dataSize) + QString::fromUtf16(u", 시간=") +
                    QString::number(reply.timeMs) + QStringLiteral("ms, TTL=") +
                    QString::number(reply.ttl));
            m_timeSum += reply.timeMs;
            if (m_smallest < 0 || reply.timeMs < m_smallest)
                m_smallest = reply.timeMs;
            if (m_largest < 0 || reply.timeMs > m_largest)
                m_largest = reply.timeMs;
        } else {
            addLine(from + QString::fromUtf16(u" 로부터 응답: ") +
                    QStringLiteral("Non-recoverable error(11003)"));
        }
        ++m_received;
    } else {
        addLine(QString::fromUtf16(u"응답없음: ") + icmpStatusText(reply.status));
        ++m_lost;
    }
    if (m_stop || m_transmitted >= EchoCount)
        finishRun();
    else
        nextEcho();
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
