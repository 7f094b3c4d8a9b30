#include "copyanimation.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace quenby {

namespace {

constexpr int FrameIntervalMs = 50;
constexpr double FolderWidth = 44;
constexpr double FolderHeight = 34;
constexpr double SheetWidth = 18;
constexpr double SheetHeight = 22;

} // namespace

CopyAnimation::CopyAnimation(QWidget *parent) : QWidget(parent)
{
    m_frames.setInterval(FrameIntervalMs);
    connect(&m_frames, &QTimer::timeout, this, [this] {
        m_frame = (m_frame + 1) % FrameCount;
        update();
    });
}

void CopyAnimation::start()
{
    m_frames.start();
}

void CopyAnimation::stop()
{
    m_frames.stop();
    m_frame = 0;
    update();
}

void CopyAnimation::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const double baseline = height() - 4;
    const QRectF source(16, baseline - FolderHeight, FolderWidth, FolderHeight);
    const QRectF target(width() - 16 - FolderWidth, baseline - FolderHeight, FolderWidth,
                        FolderHeight);
    paintFolder(painter, source);
    paintFolder(painter, target);

    if (!isActive())
        return;
    // The sheet rises out of one folder and drops into the other along a
    // half sine.
    const double progress = double(m_frame) / (FrameCount - 1);
    const double startX = source.center().x();
    const double endX = target.center().x();
    const double x = startX + (endX - startX) * progress;
    const double lift = std::sin(progress * M_PI) * (baseline - FolderHeight - SheetHeight / 2);
    const double y = source.top() + 4 - lift;
    paintSheet(painter, QPointF(x, y));
}

void CopyAnimation::paintFolder(QPainter &painter, const QRectF &area) const
{
    const QColor body(0xE8, 0xC0, 0x50);
    const QColor edge(0x9A, 0x74, 0x1A);
    QPainterPath tab;
    tab.addRoundedRect(QRectF(area.left(), area.top() - 5, area.width() * 0.45, 10), 2, 2);
    painter.setPen(QPen(edge, 1));
    painter.setBrush(body.darker(110));
    painter.drawPath(tab);
    painter.setBrush(body);
    painter.drawRoundedRect(area, 3, 3);
}

void CopyAnimation::paintSheet(QPainter &painter, const QPointF &centre) const
{
    const QRectF sheet(centre.x() - SheetWidth / 2, centre.y() - SheetHeight / 2, SheetWidth,
                       SheetHeight);
    painter.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
    painter.setBrush(Qt::white);
    painter.drawRect(sheet);
    painter.setPen(QPen(QColor(0x80, 0x90, 0xB0), 1));
    for (int line = 1; line <= 4; ++line) {
        const double y = sheet.top() + line * SheetHeight / 5;
        painter.drawLine(QPointF(sheet.left() + 3, y), QPointF(sheet.right() - 3, y));
    }
}

} // namespace quenby
