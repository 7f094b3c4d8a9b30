#include "chat/chatsession.h"

#include "common/appenvironment.h"
#include "common/asciitext.h"
#include "common/logging.h"
#include "messaging/cp949codec.h"
#include "messaging/peerdispatcher.h"
#include "messaging/peerendpoint.h"
#include "messaging/peermessage.h"
#include "messaging/wiremessages.h"

#include <QHostAddress>

namespace corvina {

namespace {

// The longest start of text that keeps "code;fields;text" within one
// datagram, cut after a whole character.
QString fitted(const QString &before, const QString &text)
{
    const qsizetype room = MaxMessageBytes - cp949::byteLength(before);
    if (cp949::byteLength(text) <= room)
        return text;
    QString cut;
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype step = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, step);
        const qsizetype width = cp949::byteLength(character);
        if (bytes + width > room)
            break;
        cut += character;
        bytes += width;
        i += step - 1;
    }
    return cut;
}

} // namespace

ChatSession::ChatSession(const PeerEndpoint &endpoint, const AppEnvironment &env, QObject *parent)
    : QObject(parent), m_endpoint(endpoint), m_env(env)
{
    m_requestTimer.setObjectName(QStringLiteral("requestTimer"));
    m_requestTimer.setSingleShot(true);
    m_requestTimer.setInterval(RequestWaitMs);
    connect(&m_requestTimer, &QTimer::timeout, this, &ChatSession::onRequestTimeout);
}

void ChatSession::registerHandlers(PeerDispatcher &dispatcher,
                                   std::function<bool(const QString &sender)> answersTo)
{
    // Strangers on a network never shared on get no answer.
    dispatcher.setHandler(DispatchBranch::ChatRequest,
                          [this, answersTo = std::move(answersTo)](const PeerDatagram &d) {
                              if (answersTo(d.sender))
                                  takeRequest(d);
                          });
    const std::pair<DispatchBranch, void (ChatSession::*)(const PeerDatagram &)> handlers[] = {
        {DispatchBranch::ChatAccept, &ChatSession::takeAcceptance},
        {DispatchBranch::ChatRefuse, &ChatSession::takeRefusal},
        {DispatchBranch::ChatWithdraw, &ChatSession::takeWithdrawal},
        {DispatchBranch::ChatLine, &ChatSession::takeLine},
        {DispatchBranch::ChatEnd, &ChatSession::takeLeaving}};
    for (const auto &[branch, handler] : handlers)
        dispatcher.setHandler(
            branch, [this, handler = handler](const PeerDatagram &d) { (this->*handler)(d); });
}

ChatSession::State ChatSession::state() const
{
    State state = Idle;
    if (m_waiting)
        state |= Asking;
    if (m_requestOpen)
        state |= Asked;
    if (m_chatting)
        state |= Chatting;
    return state;
}

void ChatSession::tellState()
{
    const State now = state();
    if (now == m_toldState)
        return;
    m_toldState = now;
    Q_EMIT stateChanged(now);
}

QString ChatSession::ownName() const
{
    return m_env.computerName;
}

void ChatSession::stopWaiting()
{
    m_waiting = false;
    m_requestTimer.stop();
}

QString ChatSession::ownFields() const
{
    return ChatPartyMessage{m_env.computerName, m_env.localIp}.compose();
}

bool ChatSession::fieldThreeIsSender(const PeerDatagram &datagram) const
{
    return ChatPartyMessage::parse(datagram.text).address == datagram.sender;
}

void ChatSession::request(const QString &address)
{
    if (m_waiting)
        onRequestTimeout(); // the earlier request is withdrawn first
    m_pendingAddress = address.left(16);
    m_endpoint.sendMessageTo(QLatin1StringView(Code::ChatRequest), m_pendingAddress, ownFields());
    m_waiting = true;
    m_requestTimer.start();
    tellState();
}

void ChatSession::withdrawRequest()
{
    stopWaiting();
    m_endpoint.sendMessageTo(QLatin1StringView(Code::ChatWithdraw), m_pendingAddress, QString());
    tellState();
}

void ChatSession::onRequestTimeout()
{
    if (!m_waiting)
        return;
    withdrawRequest();
    Q_EMIT requestTimedOut();
}

void ChatSession::cancelRequest()
{
    if (m_waiting)
        withdrawRequest();
}

void ChatSession::takeAcceptance(const PeerDatagram &datagram)
{
    // Only the computer asked last may open a chat here, even late.
    if (!fieldThreeIsSender(datagram) || datagram.sender != m_pendingAddress)
        return;
    stopWaiting();
    m_partner = ChatPartyMessage::parse(datagram.text).address;
    m_chatting = true;
    m_partnerLeft = false;
    tellState();
    Q_EMIT conversationStarted(m_partner, false);
}

void ChatSession::takeRefusal(const PeerDatagram &datagram)
{
    if (!fieldThreeIsSender(datagram) || datagram.sender != m_pendingAddress)
        return;
    stopWaiting();
    tellState();
    const ChatPartyMessage refusal = ChatPartyMessage::parse(datagram.text);
    Q_EMIT refusedBy(elidedPeerText(refusal.name), refusal.address);
}

void ChatSession::takeRequest(const PeerDatagram &datagram)
{
    if (!fieldThreeIsSender(datagram))
        return;
    Q_EMIT beep();
    const ChatPartyMessage request = ChatPartyMessage::parse(datagram.text);
    m_requestKnown = true;
    m_requestOpen = true;
    m_requesterName = elidedPeerText(request.name);
    m_requesterAddress = request.address;
    tellState();
    Q_EMIT askedBy(m_requesterName, m_requesterAddress);
}

void ChatSession::takeWithdrawal(const PeerDatagram &datagram)
{
    if (!m_requestKnown || datagram.sender != m_requesterAddress)
        return;
    m_requestKnown = false;
    m_requestOpen = false;
    tellState();
    Q_EMIT requestWithdrawn();
}

void ChatSession::accept()
{
    if (!m_requestKnown)
        return;
    m_endpoint.sendMessageTo(QLatin1StringView(Code::ChatAccept), m_requesterAddress, ownFields());
    m_chatting = true;
    m_partnerLeft = false;
    m_requestOpen = false;
    m_partner = m_requesterAddress;
    tellState();
    Q_EMIT conversationStarted(m_partner, true);
    Q_EMIT requestAnswered();
}

void ChatSession::refuse()
{
    if (!m_requestKnown)
        return;
    m_endpoint.sendMessageTo(QLatin1StringView(Code::ChatRefuse), m_requesterAddress, ownFields());
    m_requestOpen = false;
    tellState();
    Q_EMIT requestAnswered();
}

bool ChatSession::send(const QString &typed)
{
    if (trimBlanks(typed).isEmpty() || m_partnerLeft)
        return false;
    QString text = singleLine(typed);
    text.replace(u';', u' ');
    const QString before = QLatin1StringView(Code::ChatLine) + u';' + ownFields() + u';';
    text = fitted(before, text);
    Q_EMIT lineSent(text);
    m_endpoint.send(ChatLineMessage{m_env.computerName, m_env.localIp, text}, m_partner);
    return true;
}

void ChatSession::takeLine(const PeerDatagram &datagram)
{
    // Lines of the current partner only.
    if (!fieldThreeIsSender(datagram) || datagram.sender != m_partner)
        return;
    // One datagram, one line: a line break in it could fake lines of this
    // user's own or the end notice.
    const ChatLineMessage line = ChatLineMessage::parse(datagram.text);
    Q_EMIT lineReceived(singleLine(line.name), datagram.sender, singleLine(line.text));
}

void ChatSession::takeLeaving(const PeerDatagram &datagram)
{
    if (!m_chatting || datagram.sender != m_partner)
        return;
    m_partnerLeft = true;
    Q_EMIT beep();
    Q_EMIT partnerLeftTheConversation();
}

void ChatSession::leave()
{
    if (!m_chatting)
        return;
    m_endpoint.sendMessageTo(QLatin1StringView(Code::ChatEnd), m_partner, QString());
    m_chatting = false;
    tellState();
    Q_EMIT conversationEnded();
}

} // namespace corvina
