#include "platform/networkidentity.h"

#include <QFile>
#include <QRegularExpression>
#include <QtEndian>

namespace corvina {

namespace {

QString partOrDash(const QString &part)
{
    return part.isEmpty() ? QStringLiteral("-") : part;
}

QString dashToEmpty(const QString &part)
{
    return part == u"-" ? QString() : part;
}

QByteArray readProcFile(const char *path)
{
    QFile file(QString::fromLatin1(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The default route's gateway on the interface: /proc/net/route lines are
// "Iface Destination Gateway Flags ...", addresses in hexadecimal as the
// kernel holds them: the network-order bytes read as one host number.
QHostAddress defaultGateway(const QByteArray &procNetRoute, const QString &interface)
{
    const QList<QByteArray> lines = procNetRoute.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].simplified().split(' ');
        if (fields.size() < 8 || QString::fromLatin1(fields[0]) != interface)
            continue;
        bool ok = false;
        const quint32 destination = fields[1].toUInt(&ok, 16);
        const quint32 mask = fields[7].toUInt(nullptr, 16);
        const quint32 gateway = fields[2].toUInt(nullptr, 16);
        if (!ok || destination != 0 || mask != 0 || gateway == 0)
            continue;
        return QHostAddress(qFromBigEndian(gateway)); // the bytes in network order
    }
    return {};
}

// The hardware address of ip on the interface from /proc/net/arp ("IP
// address, HW type, Flags, HW address, Mask, Device"); complete entries only.
QString hardwareAddress(const QByteArray &procNetArp, const QHostAddress &ip,
                        const QString &interface)
{
    static const QRegularExpression mac(QStringLiteral("^[0-9a-f]{2}(:[0-9a-f]{2}){5}$"));
    const QList<QByteArray> lines = procNetArp.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].simplified().split(' ');
        if (fields.size() < 6 || QHostAddress(QString::fromLatin1(fields[0])) != ip ||
            QString::fromLatin1(fields[5]) != interface)
            continue;
        const QString hardware = QString::fromLatin1(fields[3]).toLower();
        const bool complete = (fields[2].toUInt(nullptr, 16) & 0x2) != 0;
        if (complete && mac.match(hardware).hasMatch() && hardware != u"00:00:00:00:00:00")
            return hardware;
    }
    return {};
}

} // namespace

QString NetworkIdentity::text() const
{
    return partOrDash(network) + u' ' + partOrDash(gateway) + u' ' + partOrDash(gatewayHardware);
}

std::optional<NetworkIdentity> NetworkIdentity::fromText(const QString &text)
{
    const QStringList parts = text.simplified().split(u' ');
    if (parts.size() != 3 || parts[0] == u"-")
        return std::nullopt;
    const QStringList network = parts[0].split(u'/');
    bool prefixOk = false;
    const int prefix = network.value(1).toInt(&prefixOk);
    if (network.size() != 2 ||
        QHostAddress(network[0]).protocol() != QAbstractSocket::IPv4Protocol || !prefixOk ||
        prefix < 0 || prefix > 32)
        return std::nullopt;
    NetworkIdentity identity{parts[0], dashToEmpty(parts[1]), dashToEmpty(parts[2]).toLower()};
    if (!identity.gateway.isEmpty() &&
        QHostAddress(identity.gateway).protocol() != QAbstractSocket::IPv4Protocol)
        return std::nullopt;
    return identity;
}

bool NetworkIdentity::sameNetworkAs(const NetworkIdentity &other) const
{
    if (network != other.network || gateway != other.gateway)
        return false;
    return gatewayHardware.isEmpty() || other.gatewayHardware.isEmpty() ||
           gatewayHardware == other.gatewayHardware;
}

NetworkIdentity identifyNetwork(const QHostAddress &localAddress,
                                const QList<LocalNetwork> &networks, const QByteArray &procNetRoute,
                                const QByteArray &procNetArp)
{
    if (localAddress.isNull() || localAddress.isLoopback())
        return {};
    for (const LocalNetwork &n : networks) {
        if (n.address != localAddress)
            continue;
        NetworkIdentity identity;
        identity.network = n.network().toString() + u'/' + QString::number(n.prefix);
        const QHostAddress gateway = defaultGateway(procNetRoute, n.interfaceName);
        if (!gateway.isNull()) {
            identity.gateway = gateway.toString();
            identity.gatewayHardware = hardwareAddress(procNetArp, gateway, n.interfaceName);
        }
        return identity;
    }
    return {};
}

NetworkIdentity currentNetworkIdentity(const QHostAddress &localAddress)
{
    return identifyNetwork(localAddress, readLocalNetworks(), readProcFile("/proc/net/route"),
                           readProcFile("/proc/net/arp"));
}

} // namespace corvina
