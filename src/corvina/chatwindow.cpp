#include "chatwindow.h"

#include "chat/chatsession.h"
#include "imagelists.h"
#include "viewhelpers.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvina {

ChatWindow::ChatWindow(ChatSession &session, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), m_session(session), m_log(session)
{
    setObjectName(QStringLiteral("chatWindow"));
    setWindowTitle(tr("1:1 채팅"));
    setWindowIcon(applicationIcon());
    resize(282, 406);

    chatLog = new QTextEdit;
    chatLog->setObjectName(QStringLiteral("chatLog"));
    // What peers send is shown as its characters: never markup, links or images.
    chatLog->setAcceptRichText(false);
    chatLog->setReadOnly(true);
    // Long lines wrap, a long word too: nothing hides past the edge.
    chatLog->setLineWrapMode(QTextEdit::WidgetWidth);
    chatLog->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    chatLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    chatLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    const auto toggle = [](const char *name, const char *icon, const QString &hint) {
        auto *button = new QToolButton;
        button->setObjectName(QLatin1StringView(name));
        button->setIcon(namedIcon(icon));
        button->setAutoRaise(true);
        button->setStatusTip(hint);
        return button;
    };
    showNamesButton =
        toggle("showNamesButton", "names", tr("채팅 메시지에 채팅 참가자의 이름을 표시합니다"));
    colourLinesButton =
        toggle("colourLinesButton", "colours", tr("채팅 글자색을 참가자별로 다르게 표시합니다"));
    for (QToolButton *button : {showNamesButton, colourLinesButton}) {
        button->setCheckable(true);
        button->setChecked(true);
    }
    auto *clearButton = toggle("clearButton", "clear", tr("채팅 메시지를 지웁니다."));
    auto *leaveButton = new QPushButton(tr("끝내기"));
    leaveButton->setObjectName(QStringLiteral("leaveButton"));

    lineEdit = new QLineEdit;
    lineEdit->setObjectName(QStringLiteral("lineEdit"));
    QPalette navy = lineEdit->palette();
    navy.setColor(QPalette::Text, QColor(0, 0, 128));
    lineEdit->setPalette(navy);

    auto *tools = new QHBoxLayout;
    tools->addWidget(showNamesButton);
    tools->addWidget(colourLinesButton);
    tools->addWidget(clearButton);
    tools->addStretch(1);
    tools->addWidget(leaveButton);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(chatLog, 1);
    layout->addWidget(lineEdit);
    layout->addLayout(tools);

    connect(lineEdit, &QLineEdit::returnPressed, this, [this] {
        if (m_session.send(lineEdit->text()))
            lineEdit->clear();
    });
    connect(showNamesButton, &QToolButton::toggled, this,
            [this](bool on) { m_log.setShowNames(on); });
    connect(colourLinesButton, &QToolButton::toggled, this,
            [this](bool on) { m_log.setColourLines(on); });
    connect(clearButton, &QToolButton::clicked, this, [this] {
        m_log.clear();
        lineEdit->clear();
    });
    connect(leaveButton, &QPushButton::clicked, this, &QWidget::close);

    connect(&m_log, &ChatLog::lineAdded, this, &ChatWindow::addLine);
    connect(&m_log, &ChatLog::cleared, chatLog, &QTextEdit::clear);
    connect(&m_session, &ChatSession::conversationStarted, this,
            [this](const QString &partner, bool askedByPartner) {
                // The name the request came with, else the one the first
                // line brings.
                m_partnerName = askedByPartner && partner == m_session.requesterAddress()
                                    ? m_session.requesterName()
                                    : QString();
                m_partnerAddress = partner;
                showPartnerInTitle();
                lineEdit->setEnabled(true);
                lineEdit->setPlaceholderText({});
                bringToFront();
            });
    connect(&m_session, &ChatSession::lineReceived, this,
            [this](const QString &name, const QString &address, const QString &) {
                if (address == m_partnerAddress && name != m_partnerName) {
                    m_partnerName = name;
                    showPartnerInTitle();
                }
            });
    // The log says so; nothing typed could reach the partner any more.
    connect(&m_session, &ChatSession::partnerLeftTheConversation, this, [this] {
        lineEdit->setEnabled(false);
        lineEdit->setPlaceholderText(tr("상대방이 나갔습니다"));
    });
    connect(&m_session, &ChatSession::conversationEnded, this, &QWidget::hide);
    showHintsAsToolTips(this);
    if (QScreen *screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void ChatWindow::showPartnerInTitle()
{
    const QString partner = m_partnerName.isEmpty()
                                ? m_partnerAddress
                                : QStringLiteral("%1 (%2)").arg(m_partnerName, m_partnerAddress);
    setWindowTitle(partner.isEmpty() ? tr("1:1 채팅") : tr("1:1 채팅 - %1").arg(partner));
}

void ChatWindow::addLine(const ChatLine &line)
{
    QTextCursor cursor(chatLog->document());
    cursor.movePosition(QTextCursor::End);
    if (!chatLog->document()->isEmpty())
        cursor.insertBlock();
    QTextCharFormat format;
    if (line.colour)
        format.setForeground(QColor::fromRgb(*line.colour));
    else
        format.setForeground(chatLog->palette().color(QPalette::Text));
    cursor.insertText(line.text, format); // plain characters, whatever they say
    // The caret to the start of the last line, in view.
    cursor.movePosition(QTextCursor::StartOfBlock);
    chatLog->setTextCursor(cursor);
    chatLog->ensureCursorVisible();
}

QString ChatWindow::logText() const
{
    return chatLog->toPlainText();
}

void ChatWindow::bringToFront()
{
    show();
    raise();
    activateWindow();
    lineEdit->setFocus();
}

void ChatWindow::closeEvent(QCloseEvent *event)
{
    m_session.leave(); // tells the partner, clears the log, hides
    event->accept();
}

} // namespace corvina
