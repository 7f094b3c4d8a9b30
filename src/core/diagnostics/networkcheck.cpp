#include "diagnostics/networkcheck.h"

#include "downloads/fileservice.h"
#include "messaging/peerendpoint.h"
#include "messaging/peermessage.h"
#include "messaging/wiremessages.h"
#include "platform/fileservers.h"
#include "platform/localaddress.h"
#include "sharelists/answerwait.h"

namespace corvina {

namespace {

QString text(const char16_t *t)
{
    return QString::fromUtf16(t);
}

// A text naming the program's UDP port where it says "%p".
QString portText(const char16_t *t, quint16 port)
{
    return QString::fromUtf16(t).replace(QStringLiteral("%p"), QString::number(port));
}

CheckResult result(CheckResult::Verdict verdict, const QString &finding, const QString &advice = {})
{
    return {verdict, finding, advice};
}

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
    switch (verdict) {
    case CheckResult::Verdict::Good:
        return text(u"정상");
    case CheckResult::Verdict::Warning:
        return text(u"주의");
    case CheckResult::Verdict::Bad:
        break;
    }
    return text(u"문제");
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
            result(CheckResult::Verdict::Warning,
                   text(u"받는 소켓은 열려 있지만 이 컴퓨터가 보낸 알림이 되돌아오지 않습니다: "
                        u"방송을 보내거나 받는 것이 막혀 있습니다."),
                   portText(u"방화벽이 UDP %p 포트를 막고 있는지 확인하세요.",
                            m_setup.endpoint->peerPort())));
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
            result(CheckResult::Verdict::Bad,
                   portText(u"UDP %p 포트에서 받을 수 없습니다: 받는 소켓이 닫혀 있습니다.",
                            m_setup.endpoint->peerPort()),
                   text(u"같은 포트를 쓰는 다른 프로그램이 있는지 확인하고 프로그램을 다시 "
                        u"시작하세요.")));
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
        Q_EMIT receivingChecked(
            result(CheckResult::Verdict::Warning,
                   text(u"처음 보는 네트워크라 이 컴퓨터를 알리지도, 공유하지도 않습니다: 다른 "
                        u"컴퓨터는 이 컴퓨터를 볼 수 없습니다."),
                   text(u"이 네트워크에서 공유하려면 도구 메뉴의 \"이 네트워크에서 공유\"를 "
                        u"고르세요.")));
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
        return result(
            CheckResult::Verdict::Bad,
            text(u"이 컴퓨터에 LAN 주소가 없습니다: 네트워크에 연결되기 전에 시작되어 "
                 u"주소가 ") +
                localIp + text(u"입니다. 다른 컴퓨터는 이 컴퓨터를 볼 수 없습니다."),
            text(u"네트워크에 연결하세요. 연결되면 프로그램이 몇 초 안에 주소를 스스로 "
                 u"다시 잡습니다(--address로 정한 주소는 바뀌지 않으니, 그때는 프로그램을 "
                 u"다시 시작하세요)."));
    if (!isAddressOfThisComputer(address))
        return result(CheckResult::Verdict::Bad,
                      text(u"이 컴퓨터의 주소였던 ") + localIp +
                          text(u"가 더 이상 이 컴퓨터에 없습니다: 네트워크 연결이 바뀌었습니다."),
                      text(u"네트워크 연결을 확인하세요. 프로그램이 새 주소를 몇 초 안에 스스로 "
                           u"잡습니다(--address로 정한 주소는 바뀌지 않습니다)."));
    return std::nullopt;
}

QString NetworkCheck::whereIs(const QList<LocalNetwork> &networks, const QHostAddress &address,
                              bool *ownNetwork) const
{
    *ownNetwork = false;
    for (const LocalNetwork &n : networks) {
        *ownNetwork = n.contains(address);
        if (*ownNetwork)
            return text(u"이 컴퓨터와 같은 네트워크(") + n.network().toString() + u'/' +
                   QString::number(n.prefix) + u", " + n.interfaceName +
                   text(u")에 있는 주소입니다.");
    }
    return text(u"다른 네트워크의 주소입니다: 라우터를 거쳐 갑니다.");
}

quint64 NetworkCheck::probe(const QString &address)
{
    const quint64 id = ++m_lastProbeId;
    const FurtherAddressParse parsed = parseFurtherAddress(address);
    if (!parsed.entry || parsed.entry->isNetwork()) {
        finishSoon(id, address,
                   result(CheckResult::Verdict::Bad,
                          parsed.entry ? text(u"컴퓨터 하나의 주소를 넣으세요: ") + address
                                       : parsed.error));
        return id;
    }
    const QHostAddress target = parsed.entry->target();
    const QList<LocalNetwork> own = readLocalNetworks();
    for (const LocalNetwork &n : own) {
        if (n.address == target ||
            (n.prefix < 31 && (n.broadcast() == target || n.network() == target))) {
            finishSoon(id, address,
                       result(CheckResult::Verdict::Bad,
                              text(n.address == target
                                       ? u"이 컴퓨터의 주소입니다: "
                                       : u"컴퓨터의 주소가 아니라 네트워크의 주소입니다: ") +
                                  address));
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
        sendFailure = result(CheckResult::Verdict::Bad, text(u"이 주소로 가는 경로가 없습니다."),
                             text(u"주소가 맞는지, 이 컴퓨터의 기본 게이트웨이(라우터) 설정이 "
                                  u"맞는지 확인하세요."));
    else if (failure != UdpProbe::Failure::None)
        sendFailure = result(CheckResult::Verdict::Bad,
                             text(u"요청을 보낼 수 없습니다: ") + probe.udp->errorText());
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
    if (failure == UdpProbe::Failure::Refused) {
        finishProbe(
            id,
            result(CheckResult::Verdict::Bad,
                   portText(u"상대 컴퓨터는 켜져 있지만 UDP %p 포트에서 받는 프로그램이 없습니다.",
                            m_setup.endpoint->peerPort()),
                   text(u"상대 컴퓨터에서 프로그램이 실행 중인지 확인하세요. 방화벽이 거절할 때도 "
                        u"이렇게 보입니다.")));
    } else if (failure == UdpProbe::Failure::Prohibited) {
        finishProbe(id,
                    result(CheckResult::Verdict::Bad,
                           text(u"방화벽이 요청을 거절했습니다: 상대 컴퓨터나 그 사이의 라우터가 "
                                u"이 컴퓨터에서 가는 데이터를 막고 있습니다."),
                           portText(u"상대 컴퓨터와 라우터의 방화벽에서 UDP %p 포트를 허용하세요.",
                                    m_setup.endpoint->peerPort())));
    } else if (failure == UdpProbe::Failure::Unreachable) {
        finishProbe(id, result(CheckResult::Verdict::Bad,
                               text(u"상대 컴퓨터에 닿지 않습니다: 꺼져 있거나 네트워크에 "
                                    u"연결되어 있지 않습니다."),
                               text(u"상대 컴퓨터가 켜져 있는지, 주소가 맞는지 확인하세요.")));
    } else {
        finishProbe(id, result(CheckResult::Verdict::Bad, text(u"요청이 전달되지 않았습니다: ") +
                                                              probe->second.udp->errorText()));
    }
}

void NetworkCheck::probeTimedOut(quint64 id)
{
    const auto probe = m_probes.find(id);
    if (probe == m_probes.end())
        return;
    if (announcesRecently(probe->second.address)) {
        finishProbe(id,
                    result(CheckResult::Verdict::Bad,
                           text(u"상대의 알림은 들리지만 요청에 답이 없습니다: 상대 컴퓨터가 이 "
                                u"컴퓨터에서 가는 데이터를 막고 있습니다."),
                           portText(u"상대 컴퓨터의 방화벽에서 UDP %p 포트로 들어오는 데이터를 "
                                    u"허용하세요.",
                                    m_setup.endpoint->peerPort())));
    } else {
        finishProbe(id,
                    result(CheckResult::Verdict::Bad,
                           portText(u"응답이 없습니다: 상대 컴퓨터가 꺼져 있거나, 프로그램이 실행 "
                                    u"중이 아니거나, 방화벽이 UDP %p 포트를 막고 있습니다.",
                                    m_setup.endpoint->peerPort()),
                           text(u"상대 컴퓨터가 켜져 있고 프로그램이 실행 중인지, 방화벽 설정을 "
                                u"확인하세요.")));
    }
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
        return result(CheckResult::Verdict::Good, text(u"파일서버가 쓰는 TCP 포트 ") + range +
                                                      text(u"를 모두 열 수 있습니다."));
    return result(CheckResult::Verdict::Warning,
                  text(u"파일서버가 쓰는 TCP 포트 ") + range +
                      text(u" 가운데 이미 쓰이고 있는 포트가 있습니다: ") + busy.join(u", "),
                  text(u"파일을 보내는 중이면 프로그램 자신이 쓰는 포트입니다. 아니면 그 포트를 "
                       u"쓰는 다른 프로그램을 끄세요: 그 포트로 받는 상대에게 파일을 보낼 수 "
                       u"없습니다."));
}

CheckResult NetworkCheck::checkReceiveBuffer() const
{
    const int got = m_setup.endpoint->receiveBufferBytes();
    if (got <= 0)
        return result(CheckResult::Verdict::Bad, text(u"받는 소켓이 닫혀 있습니다."));
    // The kernel reports twice the size it was asked for (its bookkeeping).
    const int needed = 2 * PeerEndpoint::ReceiveBufferRequest;
    const QString kib = QString::number(got / 1024) + u" KiB";
    if (got >= needed)
        return result(CheckResult::Verdict::Good, text(u"받기 버퍼가 ") + kib +
                                                      text(u"입니다: 많은 컴퓨터가 한꺼번에 "
                                                           u"응답해도 잃지 않습니다."));
    return result(CheckResult::Verdict::Warning,
                  text(u"받기 버퍼가 ") + kib + text(u"뿐입니다(필요한 크기 ") +
                      QString::number(needed / 1024) +
                      text(u" KiB): 많은 컴퓨터가 한꺼번에 응답하면 일부 응답을 잃습니다."),
                  text(u"시스템의 한도를 올리고 프로그램을 다시 시작하세요: sudo sysctl -w "
                       u"net.core.rmem_max=") +
                      QString::number(PeerEndpoint::ReceiveBufferRequest));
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
            result(CheckResult::Verdict::Good,
                   portText(u"받는 소켓이 UDP %p 포트에 열려 있고, 이 컴퓨터가 보낸 알림이 "
                            u"되돌아와 들립니다.",
                            m_setup.endpoint->peerPort())));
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
    const QString bothWays = text(u"요청에 답이 왔습니다: 양쪽 방향으로 UDP가 통합니다.");
    // Before a whole announcement cycle has passed, silence tells nothing.
    if (announcesRecently(probe->second.address) || now() < RecentAnnouncementMs) {
        finishProbe(id, result(CheckResult::Verdict::Good, bothWays));
    } else if (probe->second.onOwnNetwork) {
        finishProbe(id, result(CheckResult::Verdict::Warning,
                               bothWays + text(u" 다만 같은 네트워크인데도 최근 1분 동안 상대의 "
                                               u"알림이 들리지 않았습니다."),
                               text(u"상대 컴퓨터의 방화벽이 방송을 막고 있는지 확인하세요.")));
    } else {
        finishProbe(id,
                    result(CheckResult::Verdict::Warning,
                           bothWays + text(u" 다만 최근 1분 동안 상대의 알림이 들리지 않았습니다: "
                                           u"방송이 라우터를 넘지 못합니다."),
                           text(u"'추가 주소'에 상대의 주소나 네트워크를 넣고, 상대 컴퓨터에도 이 "
                                u"컴퓨터의 주소를 넣으세요.")));
    }
}

} // namespace corvina
