#pragma once

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>

namespace corvina {

// Notifications through the desktop's notification service
// (org.freedesktop.Notifications); nothing where there is none. Each kind
// of event notifies at most once in a few seconds, so a flood of chat
// requests from a peer is one notification, not hundreds.
class DesktopNotifier : public QObject
{
    Q_OBJECT
public:
    enum class Kind { ChatRequest, QueueFinished, DownloadFailed, TrayNotice };
    static constexpr int QuietMs = 5000;

    explicit DesktopNotifier(QDBusConnection bus = QDBusConnection::sessionBus(),
                             QObject *parent = nullptr);

    // Title and body are plain text; a peer's name in them never becomes
    // markup. False when nothing was sent (no service, or too soon).
    bool notify(Kind kind, const QString &title, const QString &body);

Q_SIGNALS:
    // The user clicked a notification of that kind.
    void activated(corvina::DesktopNotifier::Kind kind);

private Q_SLOTS:
    void onActionInvoked(uint id, const QString &actionKey);

private:
    QDBusConnection m_bus;
    QHash<int, QElapsedTimer> m_lastSent; // by kind
    QHash<uint, Kind> m_sent;             // notification id -> kind, for clicks
};

} // namespace corvina
