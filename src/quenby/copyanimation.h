#pragma once

#include <QTimer>
#include <QWidget>

class QPainter;

namespace quenby {

// A sheet of paper flying from one folder to another, over and over while
// active; the folders alone while inactive.
class CopyAnimation : public QWidget
{
    Q_OBJECT
public:
    static constexpr int FrameCount = 24;

    explicit CopyAnimation(QWidget *parent = nullptr);

    void start();
    void stop();
    bool isActive() const { return m_frames.isActive(); }
    int frame() const { return m_frame; }

    QSize sizeHint() const override { return {272, 60}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintFolder(QPainter &painter, const QRectF &area) const;
    void paintSheet(QPainter &painter, const QPointF &centre) const;

    QTimer m_frames;
    int m_frame = 0;
};

} // namespace quenby
