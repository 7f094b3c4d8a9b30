/*
 * Finds out which IPv4 address, networks and name this computer has. For the address, a host name
 * lookup with a time limit, the interface list and the kernel's route table are gathered first and
 * then handed to a choosing function that reads nothing from the system itself, so its rules can
 * be tried with made-up input. The lookup runs on a detached thread that shares its result through
 * a counted structure. The network helpers do plain mask arithmetic on an address and prefix.
 * Failures give empty values, and the choice ends at loopback when nothing else fits.
 */
#include "platform/localaddress.h"

#include "common/asciitext.h"
#include "common/logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkInterface>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

namespace corvina {

namespace {

QString hostName()
{
    char name[65] = {};
    // One byte less than the buffer is offered, so the zeroed last byte ends the string even when
    // the name is cut.
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return QString::fromLocal8Bit(name);
}

QHostAddress firstResolvedAddress(const QByteArray &host)
{
    if (host.isEmpty())
        return {};
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Without a socket type getaddrinfo lists an address once per type; one type is enough, as
    // only the address is used.
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo *result = nullptr;
    if (::getaddrinfo(host.constData(), nullptr, &hints, &result) != 0)
        return {};
    QHostAddress address;
    for (addrinfo *ai = result; ai; ai = ai->ai_next) {
        if (ai->ai_family == AF_INET) {
            // The address is copied out here, before the list it points into is freed.
            address.setAddress(ai->ai_addr);
            break;
        }
    }
    ::freeaddrinfo(result);
    return address;
}

// The strictest test, for the last resort among the interfaces, where no lookup or route speaks
// for a card: a virtual bridge or tunnel must not be picked just because it is listed first.
bool usableLanInterface(const NetworkInterfaceInfo &iface)
{
    return iface.up && iface.running && iface.canBroadcast && !iface.loopback &&
           !iface.bridgeOrTunnel && !iface.ipv4.isEmpty();
}

// Bridges have a "bridge" folder in sysfs; tun and tap devices a
// "tun_flags" file; IP tunnels (ipip, sit, gre, WireGuard) a link type of
// their own.
bool isBridgeOrTunnel(const QString &name)
{
    const QString sys = QStringLiteral("/sys/class/net/") + name;
    if (QFileInfo(sys + QStringLiteral("/bridge")).isDir() ||
        QFileInfo::exists(sys + QStringLiteral("/tun_flags")))
        return true;
    QFile typeFile(sys + QStringLiteral("/type"));
    // When the type cannot be read, the interface counts as an ordinary one.
    if (!typeFile.open(QIODevice::ReadOnly))
        return false;
    const int type = typeFile.readAll().trimmed().toInt();
    // ARPHRD_TUNNEL, _TUNNEL6, _SIT, _IPGRE, _NONE (WireGuard and tun)
    return type == 768 || type == 769 || type == 776 || type == 778 || type == 65534;
}

} // namespace

// Tries in turn the looked-up address, the card of the default route, the first usable LAN card
// and loopback. The looked-up address counts only when an interface really has it; names that
// resolve to a loopback address are passed over.
QHostAddress chooseLocalAddress(const QHostAddress &lookedUp,
                                const QList<NetworkInterfaceInfo> &interfaces,
                                const QList<RouteInfo> &routes)
{
    // A stale hosts line or name server record can name an address this
    // computer no longer has: then the interfaces decide.
    if (lookedUp.protocol() == QAbstractSocket::IPv4Protocol && !lookedUp.isLoopback()) {
        for (const NetworkInterfaceInfo &iface : interfaces) {
            if (iface.ipv4.contains(lookedUp))
                return lookedUp;
        }
    }

    const RouteInfo *bestDefault = nullptr;
    for (const RouteInfo &route : routes) {
        // The lowest metric wins, as in the kernel's own routing; among equal ones the first
        // listed stays.
        if (route.isDefault && (!bestDefault || route.metric < bestDefault->metric))
            bestDefault = &route;
    }
    if (bestDefault) {
        for (const NetworkInterfaceInfo &iface : interfaces) {
            // Less strict than usableLanInterface(): a bridge is accepted here, since the default
            // route itself points to it. A point-to-point link without broadcast is not, and the
            // search goes on below.
            if (iface.name == bestDefault->interface && iface.up && iface.canBroadcast &&
                !iface.loopback && !iface.ipv4.isEmpty())
                return iface.ipv4.first();
        }
    }
    for (const NetworkInterfaceInfo &iface : interfaces) {
        if (usableLanInterface(iface))
            return iface.ipv4.first();
    }
    return QHostAddress(QHostAddress::LocalHost);
}

QList<NetworkInterfaceInfo> readNetworkInterfaces()
{
    QList<NetworkInterfaceInfo> result;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : interfaces) {
        NetworkInterfaceInfo info;
        info.name = iface.name();
        const auto flags = iface.flags();
        info.up = flags.testFlag(QNetworkInterface::IsUp);
        info.running = flags.testFlag(QNetworkInterface::IsRunning);
        info.canBroadcast = flags.testFlag(QNetworkInterface::CanBroadcast);
        info.loopback = flags.testFlag(QNetworkInterface::IsLoopBack);
        info.bridgeOrTunnel =
            flags.testFlag(QNetworkInterface::IsPointToPoint) || isBridgeOrTunnel(info.name);
        const auto entries = iface.addressEntries();
        for (const QNetworkAddressEntry &entry : entries) {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                info.ipv4.append(entry.ip());
        }
        result.append(info);
    }
    return result;
}

QList<RouteInfo> parseRouteTable(const QByteArray &procNetRoute)
{
    // Iface Destination Gateway Flags RefCnt Use Metric Mask ... (hex, one
    // route a line, after a header line)
    QList<RouteInfo> routes;
    const QList<QByteArray> lines = procNetRoute.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].simplified().split(' ');
        // Skips the empty piece after the last line break as well as short lines.
        if (fields.size() < 8)
            continue;
        bool destinationOk = false, maskOk = false, metricOk = false;
        const uint destination = fields[1].toUInt(&destinationOk, 16);
        const uint mask = fields[7].toUInt(&maskOk, 16);
        const int metric = fields[6].toInt(&metricOk);
        if (!destinationOk || !maskOk || !metricOk)
            continue;
        routes.append({QString::fromLatin1(fields[0]), destination == 0 && mask == 0, metric});
    }
    return routes;
}

QList<RouteInfo> readRouteTable()
{
    QFile file(QStringLiteral("/proc/net/route"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parseRouteTable(file.readAll());
}

QHostAddress lookUpHostAddress(int timeoutMs)
{
    const QByteArray host = hostName().toLocal8Bit();
    // The name is captured by value because the thread can still be using it after this function
    // has returned.
    return lookUpHostAddress(timeoutMs, [host] { return firstResolvedAddress(host); });
}

QHostAddress lookUpHostAddress(int timeoutMs, std::function<QHostAddress()> resolve)
{
    // The lookup runs on a thread of its own that may outlive this call: a
    // name server that does not answer can hold getaddrinfo for half a
    // minute, and nothing can cut it short.
    struct Lookup
    {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        QHostAddress address;
    };
    // Held by this call and by the thread, so whichever ends last frees it. After a timeout the
    // thread still writes its late result into valid memory.
    auto lookup = std::make_shared<Lookup>();
    std::thread([lookup, resolve = std::move(resolve)] {
        // Resolved before the lock is taken: holding the mutex through a slow lookup would keep
        // the waiting side from returning when its time is up.
        const QHostAddress address = resolve();
        std::lock_guard lock(lookup->mutex);
        lookup->address = address;
        lookup->finished = true;
        lookup->done.notify_all();
    }).detach();
    std::unique_lock lock(lookup->mutex);
    // The predicate covers a lookup that finished before the wait began and wakes without cause.
    // The timeout limits only the wait, not the lookup.
    if (!lookup->done.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                               [&] { return lookup->finished; })) {
        qCDebug(lcPlatform) << "host name lookup took longer than" << timeoutMs << "ms";
        return {};
    }
    return lookup->address;
}

QString chooseLocalIp()
{
    const QHostAddress address = chooseLocalAddress(lookUpHostAddress(HostLookupTimeoutMs),
                                                    readNetworkInterfaces(), readRouteTable());
    // A dotted IPv4 address has at most 15 characters, so the limit cuts nothing from one.
    return address.toString().left(16);
}

bool isAddressOfThisComputer(const QHostAddress &address)
{
    if (address.isLoopback())
        return true;
    const auto addresses = QNetworkInterface::allAddresses();
    return addresses.contains(address);
}

namespace {

quint32 prefixMask(int prefix)
{
    // Prefix 24 gives 0xffffff00. Both ends are answered apart, because shifting a 32-bit value by
    // 32 is undefined.
    return prefix <= 0 ? 0 : prefix >= 32 ? 0xffffffffu : ~((1u << (32 - prefix)) - 1);
}

} // namespace

QHostAddress LocalNetwork::network() const
{
    return QHostAddress(address.toIPv4Address() & prefixMask(prefix));
}

QHostAddress LocalNetwork::broadcast() const
{
    return QHostAddress(address.toIPv4Address() | ~prefixMask(prefix));
}

bool LocalNetwork::contains(const QHostAddress &other) const
{
    const quint32 mask = prefixMask(prefix);
    return other.protocol() == QAbstractSocket::IPv4Protocol &&
           (other.toIPv4Address() & mask) == (address.toIPv4Address() & mask);
}

// One entry per IPv4 address, so a card with two addresses appears twice. Bridges and tunnels are
// included, unlike in the choice of the local address.
QList<LocalNetwork> readLocalNetworks()
{
    QList<LocalNetwork> networks;
    for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces()) {
        const auto flags = iface.flags();
        if (!(flags & QNetworkInterface::IsUp) || (flags & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry &entry : iface.addressEntries()) {
            if (entry.ip().protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            // A mask the system does not tell: only the address itself.
            const int prefix = entry.prefixLength() < 0 ? 32 : entry.prefixLength();
            networks.append({iface.name(), entry.ip(), prefix});
        }
    }
    return networks;
}

QString readComputerName()
{
    return computerNameFromHostName(hostName());
}

QString computerNameFromHostName(const QString &hostName)
{
    // Keeps the part before the first dot: "desk.lan" becomes "desk". A name that starts with a
    // dot comes out empty.
    QString name = hostName;
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0)
        name.truncate(dot);
    return trimBlanks(name);
}

} // namespace corvina
