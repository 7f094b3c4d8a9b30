#include "platform/localaddress.h"

#include "common/asciitext.h"

#include <QHostAddress>
#include <QNetworkInterface>

#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

namespace corvina {

namespace {

QString hostName()
{
    char name[65] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return QString::fromLocal8Bit(name);
}

QHostAddress firstResolvedAddress(const QString &host)
{
    if (host.isEmpty())
        return {};
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo *result = nullptr;
    if (::getaddrinfo(host.toLocal8Bit().constData(), nullptr, &hints, &result) != 0)
        return {};
    QHostAddress address;
    for (addrinfo *ai = result; ai; ai = ai->ai_next) {
        if (ai->ai_family == AF_INET) {
            address.setAddress(ai->ai_addr);
            break;
        }
    }
    ::freeaddrinfo(result);
    return address;
}

QHostAddress firstInterfaceAddress()
{
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : interfaces) {
        const auto flags = iface.flags();
        if (!(flags & QNetworkInterface::IsUp) || (flags & QNetworkInterface::IsLoopBack))
            continue;
        const auto entries = iface.addressEntries();
        for (const QNetworkAddressEntry &entry : entries) {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol && !entry.ip().isLoopback())
                return entry.ip();
        }
    }
    return {};
}

} // namespace

QString GetLocalIP()
{
    QHostAddress address = firstResolvedAddress(hostName());
    if (address.isNull() || address.isLoopback())
        address = firstInterfaceAddress();
    const QString text = address.isNull() ? QStringLiteral("127.0.0.1") : address.toString();
    return text.left(16);
}

QString GetComputerName()
{
    QString name = hostName();
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0)
        name.truncate(dot);
    return trimBlanks(name);
}

} // namespace corvina
