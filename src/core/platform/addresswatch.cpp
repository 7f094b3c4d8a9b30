/*
 * Turns the kernel's routing messages, or failing those a periodic comparison of interface
 * snapshots, into one changed() signal a burst. The constructor settles on one source for the
 * object's lifetime. Both drain() and poll() only start m_settle, whose timeout emits the signal.
 */
#include "platform/addresswatch.h"

#include "platform/localaddress.h"

#include <QSocketNotifier>

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

namespace corvina {

AddressWatch::AddressWatch(QObject *parent) : QObject(parent)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(SettleMs);
    connect(&m_settle, &QTimer::timeout, this, &AddressWatch::changed);

    m_socket = ::socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV4_ROUTE;
    if (m_socket >= 0 &&
        ::bind(m_socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        ::close(m_socket);
        m_socket = -1;
    }
    if (m_socket >= 0) {
        m_notifier = new QSocketNotifier(m_socket, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &AddressWatch::drain);
        return;
    }
    // Taken before polling starts, so the initial state does not count as a change.
    m_lastSnapshot = snapshot();
    m_poll.setInterval(PollMs);
    connect(&m_poll, &QTimer::timeout, this, &AddressWatch::poll);
    m_poll.start();
}

AddressWatch::~AddressWatch()
{
    // Deleted by hand because QObject would delete its children only after this body, when the
    // watched descriptor is already closed.
    delete m_notifier;
    if (m_socket >= 0)
        ::close(m_socket);
}

void AddressWatch::drain()
{
    // What changed is not read from the messages: the address rule looks at
    // the whole picture again once they settle (an overrun is the same).
    char buffer[8192];
    while (::recv(m_socket, buffer, sizeof buffer, 0) >= 0) {
    }
    // Starting a running timer begins the 300 ms anew: messages at 0, 100 and 200 ms give one
    // signal at about 500 ms.
    m_settle.start();
}

void AddressWatch::poll()
{
    const QString now = snapshot();
    if (now == m_lastSnapshot)
        return;
    m_lastSnapshot = now;
    m_settle.start();
}

QString AddressWatch::snapshot()
{
    QString text;
    for (const NetworkInterfaceInfo &iface : readNetworkInterfaces()) {
        // An interface that is up but not running, with no address, reads "eth0+-;".
        text += iface.name + (iface.up ? u'+' : u'-') + (iface.running ? u'+' : u'-');
        for (const QHostAddress &a : iface.ipv4)
            text += u' ' + a.toString();
        text += u';';
    }
    for (const RouteInfo &route : readRouteTable()) {
        if (route.isDefault)
            text += route.interface + u'>';
    }
    return text;
}

} // namespace corvina
