#pragma once

#include <QPoint>
#include <QWidget>

namespace corvina {

// The small borderless window shown while a chat request waits for its
// answer; dragged by its panel, since it has no title bar.
class ChatWaitWindow : public QWidget
{
    Q_OBJECT
public:
    explicit ChatWaitWindow(QWidget *parent = nullptr);

Q_SIGNALS:
    // The user takes the request back.
    void cancelRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPoint m_dragOffset;
};

} // namespace corvina
