#include "desktoppresence.h"

#include "downloads/downloadtexts.h"

#include "app/corvinacore.h"
#include "common/asciitext.h"
#include "imagelists.h"
#include "platform/autostart.h"
#include "viewhelpers.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QSystemTrayIcon>

namespace corvina {

DesktopPresence::DesktopPresence(CorvinaCore &core, std::function<bool()> windowIsActive,
                                 QObject *parent)
    : QObject(parent), m_core(core), m_windowIsActive(std::move(windowIsActive)),
      m_settings(loadDesktopSettings(core.env().iniPath)),
      m_notifier(new DesktopNotifier(QDBusConnection::sessionBus(), this))
{
    m_closeToTray = makeAction(this, "closeToTrayAction", tr("창을 닫으면 트레이로(&T)"),
                               tr("창을 닫아도 프로그램은 트레이에서 계속 실행됩니다."));
    m_closeToTray->setCheckable(true);
    m_closeToTray->setChecked(m_settings.closeToTray);
    connect(m_closeToTray, &QAction::toggled, this, [this](bool on) {
        m_settings.closeToTray = on;
        saveSettings();
    });
    m_startAtLogin = makeAction(this, "startAtLoginAction", tr("로그인할 때 시작(&L)"),
                                tr("로그인하면 프로그램이 트레이에서 시작됩니다."));
    m_startAtLogin->setCheckable(true);
    m_startAtLogin->setChecked(isAutostartEnabled(m_core.options().configHome));
    connect(m_startAtLogin, &QAction::toggled, this, [this](bool on) {
        const QString home = m_core.options().configHome;
        const bool done = on ? writeAutostartEntry(home, QCoreApplication::applicationFilePath())
                             : removeAutostartEntry(home);
        if (!done) {
            m_startAtLogin->blockSignals(true);
            m_startAtLogin->setChecked(!on);
            m_startAtLogin->blockSignals(false);
            Q_EMIT statusMessage(
                tr("자동 시작 설정을 바꿀 수 없습니다: %1").arg(autostartEntryPath(home)));
        }
    });

    // What deserves a look while the window is hidden or behind others.
    connect(&m_core.chat(), &ChatSession::askedBy, this, &DesktopPresence::onChatRequest);
    // The notice counts what this run of the queue ended, not the list.
    connect(&m_core.downloads(), &DownloadEngine::queueFinished, this, [this] {
        const DownloadCounters c = std::exchange(m_endedThisRun, {});
        QStringList parts;
        if (c.complete > 0)
            parts.append(tr("%n개 받음", nullptr, c.complete));
        if (c.failed > 0)
            parts.append(tr("%n개 실패", nullptr, c.failed));
        if (c.stopped > 0)
            parts.append(tr("%n개 중지", nullptr, c.stopped));
        if (parts.isEmpty())
            return;
        m_notifier->notify(DesktopNotifier::Kind::QueueFinished, tr("다운로드가 끝났습니다"),
                           parts.join(QStringLiteral(", ")));
    });
    connect(&m_core.downloads(), &DownloadEngine::entryEnded, this, [this](quint64 id) {
        const DownloadEntry *entry = m_core.downloads().list().entryWithId(id);
        if (!entry)
            return;
        if (entry->state == DownloadState::Complete)
            ++m_endedThisRun.complete;
        else if (entry->state == DownloadState::Stopped)
            ++m_endedThisRun.stopped;
        if (entry->state != DownloadState::Failed)
            return;
        ++m_endedThisRun.failed;
        m_notifier->notify(DesktopNotifier::Kind::DownloadFailed, tr("다운로드 실패"),
                           elidedPeerText(entry->fileName, 80) + u": " + downloadStateText(*entry));
    });
    wireNotifier();
}

void DesktopPresence::wireNotifier()
{
    connect(m_notifier, &DesktopNotifier::activated, this, [this](DesktopNotifier::Kind kind) {
        if (kind == DesktopNotifier::Kind::ChatRequest)
            Q_EMIT chatRequestActivated();
        else
            Q_EMIT showWindowRequested();
    });
}

DesktopPresence::~DesktopPresence()
{
    delete m_tray;
    delete m_trayMenu;
}

void DesktopPresence::setTrayAvailable(bool available)
{
    if (available == hasTray())
        return;
    if (!available) {
        delete m_tray;
        m_tray = nullptr;
        return;
    }
    if (!m_trayMenu) {
        m_trayMenu = new QMenu;
        m_trayMenu->setObjectName(QStringLiteral("trayMenu"));
        QAction *open = makeAction(this, "openWindowAction", tr("창 열기"), tr("창을 엽니다."));
        connect(open, &QAction::triggered, this, &DesktopPresence::showWindowRequested);
        QAction *downloads = makeAction(this, "trayDownloadListAction", tr("다운로드 목록"),
                                        tr("다운로드 목록을 봅니다."));
        connect(downloads, &QAction::triggered, this, &DesktopPresence::downloadListRequested);
        QAction *quit =
            makeAction(this, "trayQuitAction", tr("끝내기"), tr("프로그램을 끝냅니다."));
        connect(quit, &QAction::triggered, this, &DesktopPresence::quitRequested);
        m_trayMenu->addAction(open);
        m_trayMenu->addAction(downloads);
        m_trayMenu->addSeparator();
        m_trayMenu->addAction(quit);
    }
    m_tray = new QSystemTrayIcon(applicationIcon());
    m_tray->setToolTip(tr("코르비나"));
    m_tray->setContextMenu(m_trayMenu);
    connect(m_tray, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // A click shows the window; the second click of a double
                // click finds it shown already.
                if (reason == QSystemTrayIcon::Trigger)
                    Q_EMIT showWindowRequested();
            });
    m_tray->show();
}

void DesktopPresence::windowClosedToTray()
{
    if (m_settings.trayNoticeShown)
        return;
    m_settings.trayNoticeShown = true;
    saveSettings();
    const QString title = tr("코르비나는 계속 실행됩니다");
    const QString text = tr("창을 닫아도 트레이에서 파일을 공유하고 채팅 신청을 받습니다. 끝내려면 "
                            "트레이 메뉴의 '끝내기'를 누르세요.");
    if (!m_notifier->notify(DesktopNotifier::Kind::TrayNotice, title, text) && m_tray)
        m_tray->showMessage(title, text);
}

void DesktopPresence::setNotificationBus(QDBusConnection bus)
{
    delete m_notifier;
    m_notifier = new DesktopNotifier(std::move(bus), this);
    wireNotifier();
}

void DesktopPresence::onChatRequest(const QString &name, const QString &address)
{
    if (m_windowIsActive && m_windowIsActive())
        return;
    m_notifier->notify(
        DesktopNotifier::Kind::ChatRequest, tr("1:1 채팅 신청이 왔습니다"),
        tr("%1(%2)님께서 1:1 채팅을 신청하셨습니다").arg(elidedPeerText(name), address));
}

void DesktopPresence::saveSettings()
{
    if (!saveDesktopSettings(m_settings, m_core.env().iniPath))
        Q_EMIT statusMessage(tr("설정을 저장할 수 없습니다: %1").arg(m_core.env().iniPath));
}

} // namespace corvina
