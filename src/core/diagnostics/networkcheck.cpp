#include "diagnostics/networkcheck.h"
#include "diagnostics/networkchecktexts.h"

#include "downloads/fileservice.h"
#include "messaging/peerendpoint.h"
#include "messaging/peermessage.h"
#include "messaging/wiremessages.h"
#include "platform/fileservers.h"
#include "platform/localaddress.h"
#include "sharelists/answerwait.h"

namespace corvina {

namespace {

std::optional<LocalNetwork> networkWithAddress(const QList<LocalNetwork> &networks,
                                               const QString &address)
{
    const QHostAddress wanted(address);
    for (const LocalNetwork &n : networks) {
        if (n.address == wanted)
            return n;
    }
    return std::nullopt;
}

bool isAnnouncement(const PeerDatagram &d)
{
    return d.code == QByteArrayView(Code::Envelope, 4) &&
           envelopeInnerCode(d.text) == QLatin1StringView(Code::Presence);
}

} // namespace

QString verdictText(CheckResult::Verdict verdict)
{
    return NetworkCheckTexts::verdict(verdict);
}

NetworkCheck::NetworkCheck(Setup setup, QObject *parent)
    : QObject(parent), m_setup(std::move(setup))
{
    m_clock.start();
    m_ownWait.setSingleShot(true);
    m_ownWait.setInterval(OwnAnnouncementWaitMs);
    connect(&m_ownWait, &QTimer::timeout, this, [this] {
        if (const std::optional<CheckResult> problem = localAddressProblem())
            return Q_EMIT receivingChecked(*problem);
        Q_EMIT receivingChecked(
            NetworkCheckTexts::ownAnnouncementNotHeard(m_setup.endpoint->peerPort()));
    });
}

NetworkSummary NetworkCheck::summary() const
{
    NetworkSummary s;
    s.localIp = m_setup.env->localIp;
    const QList<LocalNetwork> own = readLocalNetworks();
    if (const auto net = networkWithAddress(own, s.localIp)) {
        s.interfaceName = net->interfaceName;
        s.network = net->network().toString() + u'/' + QString::number(net->prefix);
        s.broadcast = net->broadcast().toString();
    }
    if (m_setup.furtherList) {
        for (const FurtherAddress &f : m_setup.furtherList())
            s.further.append({f.text(), f.target().toString(),
                              furtherAddressUnusedReason(f, own, QHostAddress(s.localIp))});
    }
    return s;
}

void NetworkCheck::checkReceiving()
{
    if (!m_setup.endpoint->isReceiveOpen()) {
        m_ownWait.stop();
        Q_EMIT receivingChecked(
            NetworkCheckTexts::receiveSocketClosed(m_setup.endpoint->peerPort()));
        return;
    }
    // An announcement to ourselves over the loopback card proves nothing
    // about the LAN.
    if (const std::optional<CheckResult> problem = localAddressProblem()) {
        m_ownWait.stop();
        Q_EMIT receivingChecked(*problem);
        return;
    }
    // Quiet on a network never shared on: no announcement to hear.
    if (m_setup.sharesHere && !m_setup.sharesHere()) {
        m_ownWait.stop();
        Q_EMIT receivingChecked(NetworkCheckTexts::quietOnUnknownNetwork());
        return;
    }
    m_ownWait.start();
    if (m_setup.announce)
        m_setup.announce();
}

std::optional<CheckResult> NetworkCheck::localAddressProblem() const
{
    const QString localIp = m_setup.env->localIp;
    const QHostAddress address(localIp);
    if (address.isNull() || address.isLoopback())
        return NetworkCheckTexts::noLanAddress(localIp);
    if (!isAddressOfThisComputer(address))
        return NetworkCheckTexts::addressGone(localIp);
    return std::nullopt;
}

QString NetworkCheck::whereIs(const QList<LocalNetwork> &networks, const QHostAddress &address,
                              bool *ownNetwork) const
{
    *ownNetwork = false;
    for (const LocalNetwork &n : networks) {
        *ownNetwork = n.contains(address);
        if (*ownNetwork)
            return NetworkCheckTexts::onOwnNetwork(
                n.network().toString() + u'/' + QString::number(n.prefix), n.interfaceName);
    }
    return NetworkCheckTexts::beyondRouter();
}

quint64 NetworkCheck::probe(const QString &address)
{
    const quint64 id = ++m_lastProbeId;
    const FurtherAddressParse parsed = parseFurtherAddress(address);
    if (!parsed.entry || parsed.entry->isNetwork()) {
        finishSoon(id, address,
                   parsed.entry ? NetworkCheckTexts::notOneComputer(address)
                                : NetworkCheckTexts::refusedAddress(parsed.error));
        return id;
    }
    const QHostAddress target = parsed.entry->target();
    const QList<LocalNetwork> own = readLocalNetworks();
    for (const LocalNetwork &n : own) {
        if (n.address == target ||
            (n.prefix < 31 && (n.broadcast() == target || n.network() == target))) {
            finishSoon(id, address,
                       n.address == target ? NetworkCheckTexts::thisComputersAddress(address)
                                           : NetworkCheckTexts::networkAddress(address));
            return id;
        }
    }
    Probe &probe = m_probes[id];
    probe.address = target.toString();
    probe.where = whereIs(own, target, &probe.onOwnNetwork);
    probe.udp = std::make_unique<UdpProbe>();
    connect(probe.udp.get(), &UdpProbe::failed, this,
            [this, id](UdpProbe::Failure failure) { probeFailed(id, failure); });
    probe.wait = std::make_unique<QTimer>();
    probe.wait->setSingleShot(true);
    probe.wait->setInterval(AnswerWaitMs);
    connect(probe.wait.get(), &QTimer::timeout, this, [this, id] { probeTimedOut(id); });
    const QByteArray request = wireBytes(composeMessage(QLatin1StringView(Code::ListRequest), {}));
    const UdpProbe::Failure failure = probe.udp->send(QHostAddress(m_setup.env->localIp), target,
                                                      m_setup.endpoint->peerPort(), request);
    std::optional<CheckResult> sendFailure;
    if (failure == UdpProbe::Failure::NoRoute)
        sendFailure = NetworkCheckTexts::noRoute();
    else if (failure != UdpProbe::Failure::None)
        sendFailure = NetworkCheckTexts::cannotSend(probe.udp->errorText());
    if (sendFailure) {
        QMetaObject::invokeMethod(
            this, [this, id, outcome = *sendFailure] { finishProbe(id, outcome); },
            Qt::QueuedConnection);
        return id;
    }
    probe.wait->start();
    return id;
}

void NetworkCheck::finishSoon(quint64 id, const QString &address, const CheckResult &result)
{
    QMetaObject::invokeMethod(
        this, [this, id, address, result] { Q_EMIT probeFinished(id, address, result); },
        Qt::QueuedConnection);
}

void NetworkCheck::cancelProbe(quint64 id)
{
    const auto probe = m_probes.find(id);
    if (probe == m_probes.end())
        return;
    probe->second.udp.release()->deleteLater();
    probe->second.wait.release()->deleteLater();
    m_probes.erase(probe);
}

void NetworkCheck::probeFailed(quint64 id, UdpProbe::Failure failure)
{
    const auto probe = m_probes.find(id);
    if (probe == m_probes.end() || !probe->second.wait->isActive())
        return;
    const quint16 port = m_setup.endpoint->peerPort();
    if (failure == UdpProbe::Failure::Refused)
        finishProbe(id, NetworkCheckTexts::nobodyListens(port));
    else if (failure == UdpProbe::Failure::Prohibited)
        finishProbe(id, NetworkCheckTexts::firewallRefused(port));
    else if (failure == UdpProbe::Failure::Unreachable)
        finishProbe(id, NetworkCheckTexts::unreachable());
    else
        finishProbe(id, NetworkCheckTexts::notDelivered(probe->second.udp->errorText()));
}

void NetworkCheck::probeTimedOut(quint64 id)
{
    const auto probe = m_probes.find(id);
    if (probe == m_probes.end())
        return;
    if (announcesRecently(probe->second.address))
        finishProbe(id, NetworkCheckTexts::heardButNoAnswer(m_setup.endpoint->peerPort()));
    else
        finishProbe(id, NetworkCheckTexts::noAnswer(m_setup.endpoint->peerPort()));
}

bool NetworkCheck::announcesRecently(const QString &address) const
{
    const auto heard = m_heard.find(address);
    return heard && heard->lastAnnouncedMs >= 0 &&
           now() - heard->lastAnnouncedMs <= RecentAnnouncementMs;
}

void NetworkCheck::finishProbe(quint64 id, const CheckResult &outcome)
{
    const auto probe = m_probes.find(id);
    if (probe == m_probes.end())
        return;
    const QString address = probe->second.address;
    CheckResult withPlace = outcome;
    withPlace.finding = outcome.finding + u' ' + probe->second.where;
    // The socket that reported may be the caller: it goes from the event loop.
    probe->second.udp.release()->deleteLater();
    probe->second.wait.release()->deleteLater();
    m_probes.erase(probe);
    Q_EMIT probeFinished(id, address, withPlace);
}

CheckResult NetworkCheck::checkFileServerPorts() const
{
    const int first = transferPort(QStringLiteral("0.0.0.0"), 0);
    const int last = transferPort(QStringLiteral("0.0.0.255"), FileService::MaxFileServerWindows);
    QStringList busy;
    for (int port = first; port <= last; ++port) {
        if (!canListenOnTcpPort(quint16(port)))
            busy.append(QString::number(port));
    }
    const QString range = QString::number(first) + u'~' + QString::number(last);
    if (busy.isEmpty())
        return NetworkCheckTexts::portsFree(range);
    return NetworkCheckTexts::portsBusy(range, busy);
}

CheckResult NetworkCheck::checkReceiveBuffer() const
{
    const int got = m_setup.endpoint->receiveBufferBytes();
    if (got <= 0)
        return NetworkCheckTexts::bufferSocketClosed();
    // The kernel reports twice the size it was asked for (its bookkeeping).
    const int needed = 2 * PeerEndpoint::ReceiveBufferRequest;
    const QString kib = QString::number(got / 1024) + u" KiB";
    if (got >= needed)
        return NetworkCheckTexts::bufferEnough(kib);
    return NetworkCheckTexts::bufferTooSmall(kib, needed / 1024,
                                             PeerEndpoint::ReceiveBufferRequest);
}

QList<HeardComputer> NetworkCheck::recentlyHeard() const
{
    return m_heard.heardSince(qMax<qint64>(0, now() - RecentlyHeardMs));
}

void NetworkCheck::datagramSeen(const PeerDatagram &datagram)
{
    m_heard.note(datagram, now());
    if (m_ownWait.isActive() && datagram.sender == m_setup.env->localIp &&
        isAnnouncement(datagram)) {
        m_ownWait.stop();
        Q_EMIT receivingChecked(
            NetworkCheckTexts::ownAnnouncementHeard(m_setup.endpoint->peerPort()));
    }
    if (m_probes.empty() || (datagram.code != QByteArrayView(Code::ShareList, 4) &&
                             datagram.code != QByteArrayView(Code::NoShare, 4)))
        return;
    QList<quint64> answered;
    for (const auto &[id, probe] : m_probes) {
        if (probe.wait->isActive() && datagram.sender == probe.address)
            answered.append(id);
    }
    for (quint64 id : answered)
        answerArrived(id);
}

void NetworkCheck::answerArrived(quint64 id)
{
    const auto probe = m_probes.find(id);
    if (probe == m_probes.end())
        return;
    // Before a whole announcement cycle has passed, silence tells nothing.
    if (announcesRecently(probe->second.address) || now() < RecentAnnouncementMs)
        finishProbe(id, NetworkCheckTexts::answered());
    else if (probe->second.onOwnNetwork)
        finishProbe(id, NetworkCheckTexts::answeredButSilentHere());
    else
        finishProbe(id, NetworkCheckTexts::answeredButSilentBeyondRouter());
}

} // namespace corvina
