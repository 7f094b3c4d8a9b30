#include "chat/chatsession.h"

#include "common/appenvironment.h"
#include "common/asciitext.h"
#include "common/logging.h"
#include "messaging/cp949codec.h"
#include "messaging/peerendpoint.h"
#include "messaging/peermessage.h"
#include "messaging/textfields.h"

#include <QHostAddress>

namespace corvina {

namespace {

// Slots 0 to 8: fuchsia, black, red, blue, green, navy, teal, maroon, olive.
constexpr quint32 SenderColours[9] = {0xFF00FF, 0x000000, 0xFF0000, 0x0000FF, 0x008000,
                                      0x000080, 0x008080, 0x800000, 0x808000};

const QString EndNotice = QString::fromUtf16(u"** 상대방이 대화를 중단하였습니다 **");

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

std::optional<quint32> senderColour(const QString &address)
{
    bool ok = false;
    const int n = address.section(u'.', -1).toInt(&ok, 10);
    if (!ok || n <= 0)
        return std::nullopt;
    return SenderColours[n % 9];
}

ChatSession::ChatSession(const PeerEndpoint &endpoint, const AppEnvironment &env, QObject *parent)
    : QObject(parent), m_endpoint(endpoint), m_env(env)
{
    m_requestTimer.setObjectName(QStringLiteral("requestTimer"));
    m_requestTimer.setSingleShot(true);
    m_requestTimer.setInterval(RequestWaitMs);
    connect(&m_requestTimer, &QTimer::timeout, this, &ChatSession::onRequestTimeout);
}

void ChatSession::stopWaiting()
{
    m_waiting = false;
    m_requestTimer.stop();
}

QString ChatSession::ownFields() const
{
    return m_env.computerName + u';' + m_env.localIp;
}

void ChatSession::sendMessage(const QString &code, const QString &to, const QString &data) const
{
    m_endpoint.sendMessageTo(code, to, data);
}

bool ChatSession::fieldThreeIsSender(const PeerDatagram &datagram) const
{
    return textField(datagram.text, u';', 3) == datagram.sender;
}

void ChatSession::request(const QString &address)
{
    if (m_waiting)
        onRequestTimeout(); // the earlier request is withdrawn first
    m_pendingAddress = address.left(16);
    sendMessage(QLatin1StringView(Code::ChatRequest), m_pendingAddress, ownFields());
    Q_EMIT waitingShown(true);
    m_waiting = true;
    m_requestTimer.start();
}

void ChatSession::onRequestTimeout()
{
    Q_EMIT waitingShown(false);
    if (!m_waiting)
        return;
    stopWaiting();
    sendMessage(QLatin1StringView(Code::ChatWithdraw), m_pendingAddress);
    Q_EMIT information(QString::fromUtf16(u"대기시간 초과로 1:1 채팅신청이 취소되었습니다"));
}

void ChatSession::accepted(const PeerDatagram &datagram)
{
    // Only the computer asked last may open a chat here, even late.
    if (!fieldThreeIsSender(datagram) || datagram.sender != m_pendingAddress)
        return;
    Q_EMIT waitingShown(false);
    stopWaiting();
    m_partner = textField(datagram.text, u';', 3);
    m_chatShown = true;
    Q_EMIT chatShown();
}

void ChatSession::refused(const PeerDatagram &datagram)
{
    if (!fieldThreeIsSender(datagram) || datagram.sender != m_pendingAddress)
        return;
    Q_EMIT waitingShown(false);
    stopWaiting();
    // The box waits in a nested event loop: never one on top of another.
    if (m_refusalShown)
        return;
    m_refusalShown = true;
    Q_EMIT information(elidedPeerText(textField(datagram.text, u';', 2)) + u'(' +
                       textField(datagram.text, u';', 3) +
                       QString::fromUtf16(u")님이 1:1 채팅를 거절하셨습니다."));
    m_refusalShown = false;
}

void ChatSession::requestReceived(const PeerDatagram &datagram)
{
    if (!fieldThreeIsSender(datagram))
        return;
    Q_EMIT beep();
    m_dialogExists = true;
    m_requesterName = elidedPeerText(textField(datagram.text, u';', 2));
    m_requesterAddress = textField(datagram.text, u';', 3);
    Q_EMIT requestDialogShown(m_requesterName, m_requesterAddress);
}

void ChatSession::withdrawn(const PeerDatagram &datagram)
{
    if (!m_dialogExists || datagram.sender != m_requesterAddress)
        return;
    m_dialogExists = false;
    Q_EMIT requestDialogDestroyed();
}

void ChatSession::accept()
{
    if (!m_dialogExists)
        return;
    sendMessage(QLatin1StringView(Code::ChatAccept), m_requesterAddress, ownFields());
    m_chatShown = true;
    clearLog();
    m_partner = m_requesterAddress;
    Q_EMIT chatShown();
    Q_EMIT requestDialogHidden();
}

void ChatSession::refuse()
{
    if (!m_dialogExists)
        return;
    sendMessage(QLatin1StringView(Code::ChatRefuse), m_requesterAddress, ownFields());
    Q_EMIT requestDialogHidden();
}

bool ChatSession::send(const QString &typed)
{
    if (trimBlanks(typed).isEmpty())
        return false;
    QString text = singleLine(typed);
    text.replace(u';', u' ');
    const QString before = QLatin1StringView(Code::ChatLine) + u';' + ownFields() + u';';
    text = fitted(before, text);
    addLine({m_showNames ? m_env.computerName + u"> " + text : text, std::nullopt});
    sendMessage(QLatin1StringView(Code::ChatLine), m_partner, ownFields() + u';' + text);
    return true;
}

void ChatSession::lineReceived(const PeerDatagram &datagram)
{
    // Lines of the current partner only.
    if (!fieldThreeIsSender(datagram) || datagram.sender != m_partner)
        return;
    // One datagram, one line: a line break in it could fake lines of this
    // user's own or the end notice.
    const QString name = singleLine(textField(datagram.text, u';', 2));
    const QString text = singleLine(textField(datagram.text, u';', 4));
    ChatLine line{m_showNames ? name + u"> " + text : text, std::nullopt};
    // A line that lands in an empty log keeps the default colour.
    if (m_colourLines && !m_log.isEmpty())
        line.colour = senderColour(datagram.sender);
    addLine(line);
}

void ChatSession::partnerLeft(const PeerDatagram &datagram)
{
    if (!m_chatShown || datagram.sender != m_partner)
        return;
    Q_EMIT beep();
    addLine({EndNotice, std::nullopt});
}

void ChatSession::leave()
{
    if (!m_chatShown)
        return;
    sendMessage(QLatin1StringView(Code::ChatEnd), m_partner);
    clearLog();
    m_chatShown = false;
    Q_EMIT chatHidden();
}

void ChatSession::addLine(const ChatLine &line)
{
    m_log.append(line);
    // The line that reaches the limit empties the log, itself included.
    if (m_log.size() >= LogLineLimit) {
        clearLog();
        return;
    }
    Q_EMIT lineAdded(line);
}

void ChatSession::clearLog()
{
    m_log.clear();
    Q_EMIT logCleared();
}

} // namespace corvina
