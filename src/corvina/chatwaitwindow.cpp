#include "chatwaitwindow.h"

#include "imagelists.h"
#include "viewhelpers.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace corvina {

ChatWaitWindow::ChatWaitWindow(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("chatWaitWindow"));
    // Frameless, but named for the task bar and the window list.
    setWindowTitle(tr("1:1 채팅 신청"));
    setWindowIcon(applicationIcon());
    setFixedHeight(50);
    setAutoFillBackground(true);
    QPalette blue = palette();
    blue.setColor(QPalette::Window, QColor(0, 0, 255));
    setPalette(blue);

    auto *waitPanel = new QFrame;
    waitPanel->setObjectName(QStringLiteral("waitPanel"));
    waitPanel->setAutoFillBackground(true);
    QPalette white = waitPanel->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    waitPanel->setPalette(white);

    auto *waitImage = new QLabel;
    waitImage->setObjectName(QStringLiteral("waitImage"));
    waitImage->setPixmap(namedIcon("chatwait").pixmap(32, 32));
    auto *waitLabel = new QLabel(tr("상대방의 응답을 기다리고 있습니다"));
    waitLabel->setObjectName(QStringLiteral("waitLabel"));
    auto *second = new QLabel(tr("잠시만 기다려 주십시오"));

    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(waitLabel);
    texts->addWidget(second);
    auto *cancelButton = new QPushButton(tr("취소"));
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    connect(cancelButton, &QPushButton::clicked, this, &ChatWaitWindow::cancelRequested);
    auto *panel = new QHBoxLayout(waitPanel);
    panel->setContentsMargins(6, 2, 6, 2);
    panel->addWidget(waitImage);
    panel->addLayout(texts, 1);
    panel->addWidget(cancelButton);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(1, 1, 1, 1); // the blue edge
    frame->addWidget(waitPanel);

    for (QWidget *handle : {static_cast<QWidget *>(waitPanel), static_cast<QWidget *>(waitImage),
                            static_cast<QWidget *>(waitLabel), static_cast<QWidget *>(second)})
        handle->installEventFilter(this);
    // As wide as its words need in the language shown, 330 at least.
    setFixedWidth(qMax(330, sizeHint().width()));
    if (QScreen *screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

bool ChatWaitWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        m_dragOffset = static_cast<QMouseEvent *>(event)->globalPosition().toPoint() - pos();
        return true;
    }
    if (event->type() == QEvent::MouseMove) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->buttons() != Qt::NoButton)
            move(mouse->globalPosition().toPoint() - m_dragOffset);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace corvina
