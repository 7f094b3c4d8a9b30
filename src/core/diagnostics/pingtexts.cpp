#include "diagnostics/pingtexts.h"

namespace corvina {

QString PingTexts::cannotOpen()
{
    return tr("응답없음: ICMP 핸들을 생성할 수 없습니다");
}

QString PingTexts::notAnAddress()
{
    return tr("NT의 IP를 알 수 없습니다.  NT 주소를 확인하세요.");
}

QString PingTexts::pinging(int dataSize, const QString &target)
{
    return tr("%1바이트의 데이터를 가진 %2 를 Ping 하는 중:")
        .arg(QString::number(dataSize), target);
}

QString PingTexts::reply(const QString &from, int bytes, qint64 timeMs, int ttl)
{
    return tr("%1 로부터 응답: 바이트=%2, 시간=%3ms, TTL=%4")
        .arg(from, QString::number(bytes), QString::number(timeMs), QString::number(ttl));
}

QString PingTexts::errorReply(const QString &from)
{
    return tr("%1 로부터 응답: Non-recoverable error(11003)").arg(from);
}

QString PingTexts::noReply(const QString &status)
{
    return tr("응답없음: %1").arg(status);
}

} // namespace corvina
