#pragma once

#include "chatlog.h"

#include <QWidget>

class QLineEdit;
class QTextEdit;
class QToolButton;

namespace corvina {

class ChatSession;

// "1:1 채팅": the log, the input box and the toggles of the one chat
// window; the conversation's rules are the core's chat session.
class ChatWindow : public QWidget
{
    Q_OBJECT
public:
    explicit ChatWindow(ChatSession &session, QWidget *parent = nullptr);

    // The log as the user sees it, one line a line.
    QString logText() const;
    ChatLog &log() { return m_log; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void addLine(const ChatLine &line);
    void bringToFront();
    // "1:1 채팅 - NAME (ADDRESS)": whom this window talks to.
    void showPartnerInTitle();

    ChatSession &m_session;
    ChatLog m_log;
    QTextEdit *chatLog = nullptr;
    QLineEdit *lineEdit = nullptr;
    QToolButton *showNamesButton = nullptr;
    QToolButton *colourLinesButton = nullptr;
    QString m_partnerName;
    QString m_partnerAddress;
};

} // namespace corvina
