/*
 * Gives a chat session its window: a read-only log, an input line and switches for names and
 * colours. Typed text goes to the session, and the log changes only through the session's
 * lineAdded and logCleared signals. The session also shows and hides the window. It belongs to the
 * caller and must outlive the window, which still calls it on closing.
 */
#include "tvchat.h"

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

TV_Chat::TV_Chat(ChatSession &session, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), m_session(session)
{
    setObjectName(QStringLiteral("V_Chat"));
    setWindowTitle(uiText(u"1:1 채팅"));
    setWindowIcon(applicationIcon());
    resize(282, 406);

    RichEdit1 = new QTextEdit;
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    // What peers send is shown as its characters: never markup, links or images.
    RichEdit1->setAcceptRichText(false);
    RichEdit1->setReadOnly(true);
    RichEdit1->setLineWrapMode(QTextEdit::NoWrap);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    // The hint is stored as a status tip; showHintsAsToolTips copies it at the end, once the
    // layouts have made the button a child of the window.
    const auto toggle = [](const char *name, const char *icon, const char16_t *hint) {
        auto *button = new QToolButton;
        button->setObjectName(QLatin1StringView(name));
        button->setIcon(namedIcon(icon));
        button->setAutoRaise(true);
        button->setStatusTip(uiText(hint));
        return button;
    };
    SB_ChangeName =
        toggle("SB_ChangeName", "names", u"채팅 메시지에 채팅 참가자의 이름을 표시합니다");
    SB_ChangeColor =
        toggle("SB_ChangeColor", "colours", u"채팅 글자색을 참가자별로 다르게 표시합니다");
    // Checked before the toggled signals are connected, so the session is not called here. It must
    // itself start with names and colours on to match the buttons.
    for (QToolButton *button : {SB_ChangeName, SB_ChangeColor}) {
        button->setCheckable(true);
        button->setChecked(true);
    }
    auto *SB_ClearMsg = toggle("SB_ClearMsg", "clear", u"채팅 메시지를 지웁니다.");
    auto *BB_Exit = new QPushButton(uiText(u"끝내기"));
    BB_Exit->setObjectName(QStringLiteral("BB_Exit"));

    Edit1 = new QLineEdit;
    Edit1->setObjectName(QStringLiteral("Edit1"));
    QPalette navy = Edit1->palette();
    navy.setColor(QPalette::Text, QColor(0, 0, 128));
    Edit1->setPalette(navy);

    auto *tools = new QHBoxLayout;
    tools->addWidget(SB_ChangeName);
    tools->addWidget(SB_ChangeColor);
    tools->addWidget(SB_ClearMsg);
    tools->addStretch(1);
    tools->addWidget(BB_Exit);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(RichEdit1, 1);
    layout->addWidget(Edit1);
    layout->addLayout(tools);

    connect(Edit1, &QLineEdit::returnPressed, this, [this] {
        // The text stays in the line for another try unless the session returns true.
        if (m_session.Edit1KeyPress(Edit1->text()))
            Edit1->clear();
    });
    connect(SB_ChangeName, &QToolButton::toggled, &m_session, &ChatSession::setShowNames);
    connect(SB_ChangeColor, &QToolButton::toggled, &m_session, &ChatSession::setColourLines);
    connect(SB_ClearMsg, &QToolButton::clicked, this, [this] {
        // The log is emptied through logCleared; only the half-typed line is cleared directly.
        m_session.SB_ClearMsgClick();
        Edit1->clear();
    });
    // Going through close() gives the button and the close box the same path, closeEvent.
    connect(BB_Exit, &QPushButton::clicked, this, &QWidget::close);

    connect(&m_session, &ChatSession::lineAdded, this, &TV_Chat::addLine);
    connect(&m_session, &ChatSession::logCleared, RichEdit1, &QTextEdit::clear);
    connect(&m_session, &ChatSession::chatShown, this, &TV_Chat::bringToFront);
    connect(&m_session, &ChatSession::chatHidden, this, &QWidget::hide);
    showHintsAsToolTips(this);
    if (QScreen *screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TV_Chat::addLine(const ChatLine &line)
{
    // A cursor of its own, so the line lands at the end wherever the user has put the caret.
    QTextCursor cursor(RichEdit1->document());
    cursor.movePosition(QTextCursor::End);
    // An empty document already has one block, which the first line uses. Three non-empty lines
    // thus need two new blocks, with no blank line on top.
    if (!RichEdit1->document()->isEmpty())
        cursor.insertBlock();
    QTextCharFormat format;
    if (line.colour)
        format.setForeground(QColor::fromRgb(*line.colour));
    else
        format.setForeground(RichEdit1->palette().color(QPalette::Text));
    cursor.insertText(line.text, format); // plain characters, whatever they say
    // The caret to the start of the last line, in view.
    cursor.movePosition(QTextCursor::StartOfBlock);
    // Without wrapping, a caret at the end of a long line would scroll the view sideways; at the
    // start, the line's beginning shows.
    RichEdit1->setTextCursor(cursor);
    RichEdit1->ensureCursorVisible();
}

QString TV_Chat::logText() const
{
    return RichEdit1->toPlainText();
}

void TV_Chat::bringToFront()
{
    show();
    raise();
    activateWindow();
    Edit1->setFocus();
}

void TV_Chat::closeEvent(QCloseEvent *event)
{
    m_session.FormCloseQuery(); // tells the partner, clears the log, hides
    // The close is not refused. The widget is hidden rather than deleted, so bringToFront can show
    // it again.
    event->accept();
}

} // namespace corvina
