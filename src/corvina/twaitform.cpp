/*
 * Shows a small notice without a frame, on top of other windows, while the other side's answer is
 * awaited. It has no button and no timer, so its owner decides when it appears and goes. As there
 * is no title bar to grab, mouse events on its contents are filtered and turned into moves of the
 * window.
 */
#include "twaitform.h"

#include "imagelists.h"
#include "viewhelpers.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace corvina {

TWait_Form::TWait_Form(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Wait_Form"));
    setFixedSize(280, 50);
    setAutoFillBackground(true);
    QPalette blue = palette();
    blue.setColor(QPalette::Window, QColor(0, 0, 255));
    setPalette(blue);

    auto *P_Wait = new QFrame;
    P_Wait->setObjectName(QStringLiteral("P_Wait"));
    // A child widget does not paint its own background by default; without this the blue would
    // show through the panel.
    P_Wait->setAutoFillBackground(true);
    QPalette white = P_Wait->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    P_Wait->setPalette(white);

    auto *Image_Wanted = new QLabel;
    Image_Wanted->setObjectName(QStringLiteral("Image_Wanted"));
    Image_Wanted->setPixmap(namedIcon("chatwait").pixmap(32, 32));
    auto *L_WaitMessage = new QLabel(uiText(u"상대방의 응답을 기다리고 있습니다"));
    L_WaitMessage->setObjectName(QStringLiteral("L_WaitMessage"));
    auto *second = new QLabel(uiText(u"잠시만 기다려 주십시오"));

    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(L_WaitMessage);
    texts->addWidget(second);
    auto *panel = new QHBoxLayout(P_Wait);
    panel->setContentsMargins(6, 2, 6, 2);
    panel->addWidget(Image_Wanted);
    panel->addLayout(texts, 1);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(1, 1, 1, 1); // the blue edge
    frame->addWidget(P_Wait);

    // The mouse events go to these children, which cover the window up to its edge, so each one
    // needs the filter.
    for (QWidget *handle : {static_cast<QWidget *>(P_Wait), static_cast<QWidget *>(Image_Wanted),
                            static_cast<QWidget *>(L_WaitMessage), static_cast<QWidget *>(second)})
        handle->installEventFilter(this);
    if (QScreen *screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

bool TWait_Form::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        // Keeps the distance from the window's corner to the pointer. With the window at (500,
        // 300) and a press at (520, 310) it is (20, 10); dragging to (620, 360) then puts the
        // window at (600, 350). Global positions are needed because the window moves under the
        // pointer.
        m_dragOffset = static_cast<QMouseEvent *>(event)->globalPosition().toPoint() - pos();
        return true;
    }
    if (event->type() == QEvent::MouseMove) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // A move with no button held is swallowed without moving the window.
        if (mouse->buttons() != Qt::NoButton)
            move(mouse->globalPosition().toPoint() - m_dragOffset);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace corvina
