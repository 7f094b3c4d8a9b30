#include "chatlog.h"

#include "chat/chatsession.h"

namespace corvina {

namespace {

// Slots 0 to 8: fuchsia, black, red, blue, green, navy, teal, maroon, olive.
constexpr quint32 SenderColours[9] = {0xFF00FF, 0x000000, 0xFF0000, 0x0000FF, 0x008000,
                                      0x000080, 0x008080, 0x800000, 0x808000};

} // namespace

std::optional<quint32> senderColour(const QString &address)
{
    bool ok = false;
    const int n = address.section(u'.', -1).toInt(&ok, 10);
    if (!ok || n <= 0)
        return std::nullopt;
    return SenderColours[n % 9];
}

ChatLog::ChatLog(ChatSession &session, QObject *parent) : QObject(parent), m_session(session)
{
    connect(&session, &ChatSession::lineSent, this, [this](const QString &text) {
        add({m_showNames ? m_session.ownName() + u"> " + text : text, std::nullopt});
    });
    connect(&session, &ChatSession::lineReceived, this,
            [this](const QString &name, const QString &address, const QString &text) {
                ChatLine line{m_showNames ? name + u"> " + text : text, std::nullopt};
                // A line that lands in an empty log keeps the default colour.
                if (m_colourLines && !m_lines.isEmpty())
                    line.colour = senderColour(address);
                add(line);
            });
    connect(&session, &ChatSession::partnerLeftTheConversation, this, [this] {
        add({tr("** 상대방이 대화를 중단하였습니다 **"), std::nullopt});
    });
    connect(&session, &ChatSession::conversationStarted, this,
            [this](const QString &, bool askedByPartner) {
                if (askedByPartner)
                    clear();
            });
    connect(&session, &ChatSession::conversationEnded, this, &ChatLog::clear);
}

void ChatLog::add(const ChatLine &line)
{
    m_lines.append(line);
    // The line that reaches the limit empties the log, itself included.
    if (m_lines.size() >= LineLimit) {
        clear();
        return;
    }
    Q_EMIT lineAdded(line);
}

void ChatLog::clear()
{
    m_lines.clear();
    Q_EMIT cleared();
}

} // namespace corvina
