#pragma once

#include "desktopnotifier.h"
#include "downloads/downloadlist.h"
#include "registry/desktopsettingsfile.h"

#include <QObject>

#include <functional>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace corvina {

class CorvinaCore;

// How the program lives on a desktop all day: its tray icon and menu,
// closing to the tray (told once), the desktop's notifications of chat
// requests and downloads, and starting at login. The choices are kept in
// the settings file's DESKTOP section.
class DesktopPresence : public QObject
{
    Q_OBJECT
public:
    // windowIsActive: whether the user looks at the main window now.
    DesktopPresence(CorvinaCore &core, std::function<bool()> windowIsActive,
                    QObject *parent = nullptr);
    ~DesktopPresence() override;

    // The desktop has a tray (or a StatusNotifier host): the icon shows.
    void setTrayAvailable(bool available);
    bool hasTray() const { return m_tray != nullptr; }
    // Closing the main window hides it, and the program runs on.
    bool closesToTray() const { return hasTray() && m_settings.closeToTray; }
    // The window was closed to the tray: the user is told the first time.
    void windowClosedToTray();
    void setNotificationBus(QDBusConnection bus);
    DesktopNotifier &notifier() { return *m_notifier; }

    QAction *closeToTrayAction() const { return m_closeToTray; }
    QAction *startAtLoginAction() const { return m_startAtLogin; }
    QMenu *trayMenu() const { return m_trayMenu; }

Q_SIGNALS:
    void showWindowRequested();
    void downloadListRequested();
    void quitRequested();
    void chatRequestActivated();
    void statusMessage(const QString &text);

private:
    void wireNotifier();
    void saveSettings();
    void onChatRequest(const QString &name, const QString &address);

    CorvinaCore &m_core;
    std::function<bool()> m_windowIsActive;
    DesktopSettings m_settings;
    DesktopNotifier *m_notifier = nullptr;
    QSystemTrayIcon *m_tray = nullptr;
    QMenu *m_trayMenu = nullptr;
    QAction *m_closeToTray = nullptr;
    QAction *m_startAtLogin = nullptr;
    DownloadCounters m_endedThisRun; // since the queue last finished
};

} // namespace corvina
