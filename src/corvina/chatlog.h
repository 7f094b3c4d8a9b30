#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace corvina {

class ChatSession;

// The colour a received line takes from the sender's address: the last
// number n of the dotted address picks slot n mod 9 of the sender colours;
// 0, or a last part that is no number, keeps the log's default (nothing).
std::optional<quint32> senderColour(const QString &address); // 0xRRGGBB

// One line of the chat log.
struct ChatLine
{
    QString text;
    std::optional<quint32> colour; // nothing: the log's default colour

    bool operator==(const ChatLine &) const = default;
};

// The lines of the chat window as the user chose to see them: with the
// senders' names or without, coloured by sender or not. Fed by the chat
// session's lines; emptied when a conversation the user accepted begins,
// when it ends, and by the line that reaches the limit.
class ChatLog : public QObject
{
    Q_OBJECT
public:
    static constexpr int LineLimit = 100;

    explicit ChatLog(ChatSession &session, QObject *parent = nullptr);

    void setShowNames(bool on) { m_showNames = on; }
    void setColourLines(bool on) { m_colourLines = on; }
    bool showNames() const { return m_showNames; }
    bool colourLines() const { return m_colourLines; }
    const QList<ChatLine> &lines() const { return m_lines; }
    void clear();

Q_SIGNALS:
    void lineAdded(const corvina::ChatLine &line);
    void cleared();

private:
    void add(const ChatLine &line);

    ChatSession &m_session;
    QList<ChatLine> m_lines;
    bool m_showNames = true;
    bool m_colourLines = true;
};

} // namespace corvina
