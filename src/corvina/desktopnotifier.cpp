#include "desktopnotifier.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace corvina {

namespace {

const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
const QString Interface = QStringLiteral("org.freedesktop.Notifications");

// Bodies may be read as a subset of HTML: what a peer wrote stays text.
QString plain(const QString &text)
{
    return text.toHtmlEscaped();
}

} // namespace

DesktopNotifier::DesktopNotifier(QDBusConnection bus, QObject *parent)
    : QObject(parent), m_bus(std::move(bus))
{
    if (m_bus.isConnected())
        m_bus.connect(Service, Path, Interface, QStringLiteral("ActionInvoked"), this,
                      SLOT(onActionInvoked(uint, QString)));
}

bool DesktopNotifier::notify(Kind kind, const QString &title, const QString &body)
{
    if (!m_bus.isConnected() || !m_bus.interface() ||
        !m_bus.interface()->isServiceRegistered(Service))
        return false;
    QElapsedTimer &last = m_lastSent[int(kind)];
    if (last.isValid() && last.elapsed() < QuietMs)
        return false;
    last.start();
    QDBusMessage call =
        QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Notify"));
    call << tr("코르비나") << uint(0) << QStringLiteral("org.example.corvina") << title
         << plain(body) << QStringList{QStringLiteral("default"), tr("열기")} << QVariantMap()
         << int(-1);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, kind](QDBusPendingCallWatcher *finished) {
                const QDBusPendingReply<uint> reply = *finished;
                if (!reply.isError()) {
                    if (m_sent.size() > 64)
                        m_sent.clear();
                    m_sent.insert(reply.value(), kind);
                }
                finished->deleteLater();
            });
    return true;
}

void DesktopNotifier::onActionInvoked(uint id, const QString &actionKey)
{
    const auto sent = m_sent.constFind(id);
    if (sent != m_sent.constEnd() && actionKey == u"default")
        Q_EMIT activated(*sent);
}

} // namespace corvina
