/*
 * Builds the main window around a CorvinaCore and ties the core's signals to the pages, the status
 * bar, the tray and the windows of downloads and chat. User commands go to the core as direct
 * calls; texts come back as signals and end in showStatus(), which writes the third status panel.
 * The constructor does not start the core: startUpOnce() does, queued by the first show or called
 * from startInBackground(). Closing either hides the window to the tray or runs shutDown(), which
 * m_closed limits to one run.
 */
#include "mainwindow.h"

#include "registry/desktopsettingsfile.h"

#include "browsepage.h"
#include "chatrequestdialog.h"
#include "chatwaitwindow.h"
#include "chatwindow.h"
#include "desktoppresence.h"
#include "downloadlistwindow.h"
#include "furtheraddressdialog.h"
#include "imagelists.h"
#include "networkcheckwindow.h"
#include "peertreeview.h"
#include "prompter.h"
#include "sharesettingspage.h"
#include "viewhelpers.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

namespace corvina {

// The order of building matters: m_presence comes before buildMenu(), which takes two of its
// actions, pages before buildSetSharePage(), which connects to it, and the status bar before a
// signal is connected to one of its panels.
MainWindow::MainWindow(CorvinaCore &core, Prompter &prompter, QWidget *parent)
    : QMainWindow(parent), m_core(core), m_prompter(prompter)
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QString::fromUtf8(ApplicationTitle));
    setWindowIcon(applicationIcon());
    connect(&m_core, &CorvinaCore::information, this,
            [this](const QString &text) { m_prompter.information(text); });
    connect(&m_core, &CorvinaCore::beep, this, [this] { m_prompter.beep(); });
    m_presence = new DesktopPresence(
        m_core, [this] { return isActiveWindow(); }, this);
    m_presence->setTrayAvailable(QSystemTrayIcon::isSystemTrayAvailable());

    buildMenu();
    pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("pages"));
    m_peerTree = new PeerTreeView(m_core, m_prompter);
    m_browsePage = new BrowsePage(m_core, m_prompter, m_peerTree);
    pages->addTab(m_browsePage, tr("공유검색"));
    pages->addTab(buildSetSharePage(), tr("공유설정"));
    setCentralWidget(pages);
    buildStatusBar();

    connect(&m_core, &CorvinaCore::statusMessage, this, &MainWindow::showStatus);
    connect(m_browsePage, &BrowsePage::statusMessage, this, &MainWindow::showStatus);
    connect(m_peerTree, &PeerTreeView::statusMessage, this, &MainWindow::showStatus);
    connect(m_peerTree, &PeerTreeView::ownerRowsMarked, m_browsePage, &BrowsePage::markRows);
    m_peerTree->setShareList(&m_browsePage->browser());
    connect(m_peerTree, &PeerTreeView::listSharesRequested, this,
            [this](const QString &computerName, const QString &address) {
                m_browsePage->clearSearch();
                pages->setCurrentWidget(m_browsePage);
                m_browsePage->listShares(computerName, address);
            });
    // m_downloadListWindow is still null here. The lambda reads the member when the signal comes,
    // by which time the constructor has made the window; the same holds for the tray's request
    // below.
    connect(m_browsePage, &BrowsePage::downloadListRequested, this,
            [this] { m_downloadListWindow->showInFront(); });
    // Ctrl+F searches, F5 asks again what the page shows.
    auto *find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] {
        pages->setCurrentWidget(m_browsePage);
        m_browsePage->focusSearch();
    });
    auto *refresh = new QShortcut(QKeySequence::Refresh, this);
    connect(refresh, &QShortcut::activated, this, [this] {
        pages->setCurrentWidget(m_browsePage);
        m_browsePage->refresh();
    });
    connect(&m_core, &CorvinaCore::localAddressChanged, m_statusPanels[1], &QLabel::setText);
    // Asked once the window is up, not in the middle of the start-up.
    connect(&m_core, &CorvinaCore::sharingChanged, this, &MainWindow::onSharingChanged,
            Qt::QueuedConnection);
    connect(m_presence, &DesktopPresence::statusMessage, this, &MainWindow::showStatus);
    connect(m_presence, &DesktopPresence::showWindowRequested, this, &MainWindow::showInFront);
    connect(m_presence, &DesktopPresence::downloadListRequested, this,
            [this] { m_downloadListWindow->showInFront(); });
    connect(m_presence, &DesktopPresence::quitRequested, this, &MainWindow::quit);
    // The activation can come after the request was withdrawn; the pointer is then null and
    // nothing is shown.
    connect(m_presence, &DesktopPresence::chatRequestActivated, this, [this] {
        if (m_requestDialog) {
            m_requestDialog->show();
            m_requestDialog->raise();
            m_requestDialog->activateWindow();
        }
    });
    showHintsAsToolTips(this);

    // The download list, the chat window and the waiting window live as long
    // as this window, hidden until needed.
    m_downloadListWindow = std::make_unique<DownloadListWindow>(m_core.downloads(), m_prompter);
    m_downloadListWindow->setLayoutFile(m_core.windowLayoutPath());
    connect(m_downloadListWindow.get(), &DownloadListWindow::hint, this, &MainWindow::showStatus);
    // Files handed to the queue bring the list up; one in the way of a
    // request is shown there.
    connect(&m_core.downloadOrders(), &DownloadOrders::entriesQueued, m_downloadListWindow.get(),
            &DownloadListWindow::showInFront);
    connect(&m_browsePage->picker(), &DownloadPicker::entryInTheWay, m_downloadListWindow.get(),
            &DownloadListWindow::pointOut);
    buildChatWindows();
}

// The request dialog has no parent and sits in a QPointer, which does not own it, so it is deleted
// by hand; null is harmless. The other extra windows are freed by their unique_ptr members.
MainWindow::~MainWindow()
{
    delete m_requestDialog.data(); // a window of its own, owned here
}

ChatRequestDialog *MainWindow::requestDialog() const
{
    return m_requestDialog.data();
}

// Made without a parent, so it is a separate top-level window, and kept after closing: the next
// opening still has the rows of computers probed earlier.
NetworkCheckWindow &MainWindow::networkCheckWindow()
{
    if (!m_networkCheckWindow)
        m_networkCheckWindow = std::make_unique<NetworkCheckWindow>(m_core);
    return *m_networkCheckWindow;
}

void MainWindow::onNetworkCheckTriggered()
{
    NetworkCheckWindow &form = networkCheckWindow();
    form.show();
    form.raise();
    form.activateWindow();
    form.onRecheckClicked();
}

void MainWindow::onFurtherAddressesTriggered()
{
    FurtherAddressDialog dialog(m_core, this);
    dialog.exec();
}

void MainWindow::buildMenu()
{
    QMenu *file = menuBar()->addMenu(tr("파일(&F)"));
    file->menuAction()->setStatusTip(tr("환경설정을 변경합니다"));
    file->addAction(m_presence->closeToTrayAction());
    file->addAction(m_presence->startAtLoginAction());
    file->addSeparator();
    QAction *quitAction =
        makeAction(this, "quitAction", tr("프로그램 종료"), tr("프로그램을 종료합니다"));
    quitAction->setShortcut(QKeySequence::Quit);
    connect(quitAction, &QAction::triggered, this, &MainWindow::quit);
    file->addAction(quitAction);

    QMenu *view = menuBar()->addMenu(tr("보기(&V)"));
    QAction *expand =
        makeAction(this, "expandAllAction", tr("전부 펼치기(&E)"), tr("트리형태를 전부 펼칩니다."));
    connect(expand, &QAction::triggered, this, &MainWindow::onExpandAllTriggered);
    QAction *collapse =
        makeAction(this, "collapseAllAction", tr("전부 접기(&C)"), tr("트리형태를 전부 접습니다."));
    connect(collapse, &QAction::triggered, this, &MainWindow::onCollapseAllTriggered);
    view->addAction(expand);
    view->addAction(collapse);

    QMenu *tools = menuBar()->addMenu(tr("도구(&T)"));
    QAction *check = makeAction(this, "networkCheckAction", tr("네트워크 점검(&K)..."),
                                tr("다른 컴퓨터가 보이지 않는 까닭을 찾습니다."));
    connect(check, &QAction::triggered, this, &MainWindow::onNetworkCheckTriggered);
    QAction *further = makeAction(this, "furtherAddressesAction", tr("추가 주소(&A)..."),
                                  tr("라우터 너머 다른 네트워크의 컴퓨터에도 알림과 검색을 "
                                     "보냅니다."));
    connect(further, &QAction::triggered, this, &MainWindow::onFurtherAddressesTriggered);
    m_shareHereAction = makeAction(this, "shareHereAction", tr("이 네트워크에서 공유(&S)"),
                                   tr("처음 보는 지금 네트워크에서도 이 컴퓨터를 알리고 파일을 "
                                      "공유합니다."));
    // Stays disabled until onSharingChanged() reports that this computer is quiet on the network.
    m_shareHereAction->setEnabled(false);
    connect(m_shareHereAction, &QAction::triggered, this, &MainWindow::onShareHereTriggered);
    m_shareEverywhereAction =
        makeAction(this, "shareEverywhereAction", tr("모든 네트워크에서 공유(&E)"),
                   tr("어느 네트워크에 연결되든 공유합니다(옮겨 다니지 않는 컴퓨터에)."));
    m_shareEverywhereAction->setCheckable(true);
    // toggled also fires on setChecked(), not just on a click, so code that only mirrors the
    // core's state must block it, as startUpOnce() does.
    connect(m_shareEverywhereAction, &QAction::toggled, this,
            &MainWindow::onShareEverywhereToggled);
    tools->addAction(check);
    tools->addAction(further);
    tools->addSeparator();
    tools->addAction(m_shareHereAction);
    tools->addAction(m_shareEverywhereAction);

    QMenu *help = menuBar()->addMenu(tr("도움말(&H)"));
    // Offered only where the settings name a place that offers versions.
    const QString updateAddress = loadDesktopSettings(m_core.env().iniPath).updateAddress;
    if (!updateAddress.isEmpty()) {
        auto *download = new QAction(tr("최신버전 다운받기(&N)"), this);
        download->setObjectName(QStringLiteral("newDownloadsAction"));
        download->setStatusTip(updateAddress);
        connect(download, &QAction::triggered, this,
                [updateAddress] { QDesktopServices::openUrl(QUrl(updateAddress)); });
        help->addAction(download);
        help->addSeparator();
    }
    QAction *about = makeAction(this, "aboutAction", tr("Corvina 정보(&A)"), tr("버전정보"));
    connect(about, &QAction::triggered, this, [this] {
        // The box is put together on each click, so it shows the identity's present code, or
        // "(없음)" while there is no valid one. The text is HTML, hence the escaping of title and
        // version.
        QMessageBox::about(
            this, tr("Corvina 정보"),
            tr("<p><b>%1</b> %2</p><p>같은 LAN의 컴퓨터끼리 파일을 공유하고 받으며 1:1 "
               "채팅을 하는 프로그램입니다. 서버 없이, 컴퓨터들이 서로 알리고 찾습니다.</p>"
               "<p>창 없이도 돌아가며('corvina --headless'), 스크립트는 'corvina-cli'와 "
               "D-Bus로 씁니다.</p><p>이 컴퓨터의 확인 코드:<br><tt>%3</tt></p>")
                .arg(QString::fromUtf8(ApplicationTitle).toHtmlEscaped(),
                     QCoreApplication::applicationVersion().toHtmlEscaped(),
                     m_core.identity().isValid() ? m_core.identity().code() : tr("(없음)")));
    });
    help->addAction(about);
}

// Needs pages to exist already: the new page renews its share status on every tab change,
// whichever tab was chosen.
QWidget *MainWindow::buildSetSharePage()
{
    auto *page = new ShareSettingsPage(m_core.registry(), m_prompter);
    connect(page, &ShareSettingsPage::statusText, this, &MainWindow::showStatus);
    connect(page, &ShareSettingsPage::importSystemSharesRequested, &m_core,
            &CorvinaCore::importSambaShares);
    connect(pages, &QTabWidget::currentChanged, page, &ShareSettingsPage::showShareStatus);
    shareSettingsPage = page;
    return shareSettingsPage;
}

void MainWindow::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("mainStatusBar"));
    bar->setSizeGripEnabled(true);
    // Panel 0 takes the computer name and panel 1 the local address, both filled by startUpOnce().
    // Panel 2 takes the messages and the stretch, so it grows with the window while the others
    // stay 100 pixels wide.
    for (int i = 0; i < 3; ++i) {
        auto *panel = new QLabel;
        panel->setObjectName(QStringLiteral("statusPanel%1").arg(i));
        // Messages can carry the names of other computers' users, as in refusedBy; in plain text,
        // markup in them shows as typed.
        panel->setTextFormat(Qt::PlainText);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        if (i < 2)
            panel->setFixedWidth(100);
        bar->addWidget(panel, i == 2 ? 1 : 0);
        m_statusPanels[i] = panel;
    }
    // While this computer stays quiet on the present network, a sign that
    // the next hint does not wipe, with the way to share.
    m_notSharingButton = new QToolButton;
    m_notSharingButton->setObjectName(QStringLiteral("notSharingButton"));
    m_notSharingButton->setText(tr("이 네트워크에서 공유하지 않음 - 공유하기"));
    m_notSharingButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_notSharingButton->setAutoRaise(true);
    m_notSharingButton->setStatusTip(
        tr("이 네트워크에서는 이 컴퓨터를 알리지도, 파일을 공유하지도 않습니다. 누르면 "
           "공유합니다."));
    connect(m_notSharingButton, &QToolButton::clicked, this, &MainWindow::onShareHereTriggered);
    bar->addPermanentWidget(m_notSharingButton);
    // The first state is read from the core; afterwards onSharingChanged() keeps the button in
    // step.
    m_notSharingButton->setVisible(!m_core.sharesOnThisNetwork());
}

// Needs buildStatusBar() to have run. An empty text, as when the mouse leaves a control and its
// hint ends, clears the panel without a statusShown signal.
void MainWindow::showStatus(const QString &text)
{
    m_statusPanels[2]->setText(text);
    if (!text.isEmpty())
        Q_EMIT statusShown(text);
}

QString MainWindow::statusText() const
{
    return m_statusPanels[2]->text();
}

bool MainWindow::event(QEvent *event)
{
    // Hints of the control or menu item under the mouse go to panel 2.
    if (event->type() == QEvent::StatusTip) {
        // The event stops here because QMainWindow would show the tip as the status bar's own
        // temporary message, which hides the panels.
        showStatus(static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

// Start-up is queued so that showing the window does not wait for the core's work. Two shows
// before the queued call runs can queue it twice; the test in startUpOnce() lets the second one
// drop.
void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_startupBegun)
        QMetaObject::invokeMethod(this, &MainWindow::startUpOnce, Qt::QueuedConnection);
}

void MainWindow::startUpOnce()
{
    if (m_startupBegun)
        return;
    m_startupBegun = true;

    const auto result = m_core.startUp();
    m_statusPanels[0]->setText(m_core.env().computerName);
    m_statusPanels[1]->setText(m_core.env().localIp);
    if (result == CorvinaCore::StartupResult::Started) {
        // setChecked() would emit toggled and send the value just read back to the core as if the
        // user had chosen it. The blocker lasts until the return below.
        const QSignalBlocker quiet(m_shareEverywhereAction);
        m_shareEverywhereAction->setChecked(m_core.sharesOnEveryNetwork());
        return;
    }

    // The flag goes up before the message, so that a close while the message is open, and the
    // queued one after it, ends the program instead of hiding to the tray.
    m_startupFailed = true;
    m_prompter.beep();
    m_prompter.information(CorvinaCore::startupFailureText(result));
    // Queued because startInBackground() gets here from main() before the event loop runs, when
    // the QCoreApplication::quit() in closeEvent() would have no effect.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

// sharesHere is the value at the time of the signal, which arrives queued. The core is asked
// again, so that a change made since then neither shows the button nor raises a question that is
// out of date.
void MainWindow::onSharingChanged(bool sharesHere)
{
    m_shareHereAction->setEnabled(!sharesHere);
    if (m_notSharingButton)
        m_notSharingButton->setVisible(!sharesHere && !m_core.sharesOnThisNetwork());
    if (sharesHere || m_core.sharesOnThisNetwork())
        return;
    const NetworkIdentity network = m_core.thisNetwork();
    if (m_networksAskedAbout.contains(network.text()))
        return;
    // Noted before asking, so a second signal for the same network while the question is open does
    // not ask again. The list lives in the window, so a "no" is remembered for this run only.
    m_networksAskedAbout.append(network.text());
    const QString where =
        network.network +
        (network.gateway.isEmpty() ? QString() : tr(", 게이트웨이 %1").arg(network.gateway));
    if (m_prompter.question(tr("처음 보는 네트워크(%1)에 연결되었습니다. 이 네트워크에서는 "
                               "이 컴퓨터를 알리지도, 파일을 공유하지도 않습니다.\n\n"
                               "이 네트워크에서 공유할까요? (나중에 도구 메뉴에서도 "
                               "정할 수 있습니다)")
                                .arg(where)))
        onShareHereTriggered();
}

// Reached from the menu, the status bar button and a "yes" in onSharingChanged(). A false from
// allowThisNetwork() means that the choice holds for this run but was not saved.
void MainWindow::onShareHereTriggered()
{
    if (!m_core.allowThisNetwork())
        m_prompter.information(tr("설정 파일에 저장할 수 없어 이번 실행에서만 이 "
                                  "네트워크에서 공유합니다."));
}

void MainWindow::onShareEverywhereToggled(bool everywhere)
{
    if (!m_core.setShareOnEveryNetwork(everywhere))
        m_prompter.information(tr("설정 파일에 저장할 수 없어 이번 실행에서만 적용합니다."));
}

// Hides only when all three hold: quit() was not called, the start did not fail and the presence
// wants closing to go to the tray. The event is then ignored and shutDown() is not reached, so the
// core keeps working. Otherwise the whole program ends here; main() has turned off quitting on the
// last closed window, so quit() must be called.
void MainWindow::closeEvent(QCloseEvent *event)
{
    // With a tray the program runs on; "끝내기" and a failed start end it.
    if (!m_quitting && !m_startupFailed && m_presence->closesToTray()) {
        hide();
        event->ignore();
        m_presence->windowClosedToTray();
        return;
    }
    shutDown();
    event->accept();
    QCoreApplication::quit(); // whatever other windows are open
}

// m_quitting must be set before close(), or closeEvent() could hide to the tray instead. The calls
// after close() make sure of the end even if no close event came; if one did, shutDown() returns
// at once on m_closed.
void MainWindow::quit()
{
    m_quitting = true;
    close();
    shutDown();
    QCoreApplication::quit();
}

// show() alone would leave a minimized window minimized, so showNormal() comes first; raise() and
// activateWindow() then ask for the front and the focus.
void MainWindow::showInFront()
{
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

// Hidden in the tray, the window gets no show event, so start-up is called directly. Without a
// tray, showMinimized() brings the show event that queues it. A later show from the tray finds
// m_startupBegun set and starts nothing.
void MainWindow::startInBackground()
{
    if (m_presence->hasTray())
        startUpOnce(); // in the tray: the window shows when asked for
    else
        showMinimized();
}

void MainWindow::shutDown()
{
    if (m_closed)
        return;
    m_closed = true;
    // The program ends with this window.
    for (QWidget *window : {static_cast<QWidget *>(m_downloadListWindow.get()),
                            static_cast<QWidget *>(m_chatWindow.get()),
                            static_cast<QWidget *>(m_chatWaitWindow.get()),
                            static_cast<QWidget *>(m_requestDialog.data()),
                            static_cast<QWidget *>(m_networkCheckWindow.get())}) {
        // The request dialog and the network check window are made on demand, so their pointers
        // can be null here.
        if (window)
            window->hide();
    }
    // Comes last, so that no window is left on the screen while the core shuts down.
    m_core.shutDown();
}

void MainWindow::buildChatWindows()
{
    ChatSession &chat = m_core.chat();
    m_chatWindow = std::make_unique<ChatWindow>(chat);
    m_chatWaitWindow = std::make_unique<ChatWaitWindow>();
    connect(m_chatWaitWindow.get(), &ChatWaitWindow::cancelRequested, this, [this, &chat] {
        chat.cancelRequest();
        showStatus(tr("1:1 채팅 신청을 취소했습니다"));
    });
    // The waiting window follows the Asking flag alone: the first state without it hides the
    // window, so the handlers for timeout, refusal and cancel need not do so.
    connect(&chat, &ChatSession::stateChanged, m_chatWaitWindow.get(),
            [this](ChatSession::State state) {
                m_chatWaitWindow->setVisible(state.testFlag(ChatSession::Asking));
            });
    // Outcomes, not errors: told in the window's status, no box.
    connect(&chat, &ChatSession::requestTimedOut, this,
            [this] { showStatus(tr("대기시간 초과로 1:1 채팅신청이 취소되었습니다")); });
    connect(&chat, &ChatSession::refusedBy, this,
            [this](const QString &name, const QString &address) {
                // Both values go into one arg() call. With two chained calls a name holding "%2"
                // would itself be replaced by the address.
                showStatus(tr("%1(%2)님이 1:1 채팅를 거절하셨습니다.").arg(name, address));
            });
    // The request dialog is made for the first request, kept for the next
    // ones and destroyed only when a request is withdrawn.
    connect(&chat, &ChatSession::askedBy, this,
            [this, &chat](const QString &name, const QString &address) {
                if (!m_requestDialog) {
                    m_requestDialog = new ChatRequestDialog;
                    m_requestDialog->setAttribute(Qt::WA_DeleteOnClose, false);
                    // Connected only when the dialog is made; connecting again on each request
                    // would make one click accept several times.
                    connect(m_requestDialog, &ChatRequestDialog::acceptClicked, &chat,
                            &ChatSession::accept);
                    connect(m_requestDialog, &ChatRequestDialog::refuseClicked, &chat,
                            &ChatSession::refuse);
                }
                m_requestDialog->showRequester(name, address);
                m_requestDialog->show();
                m_requestDialog->raise();
                m_requestDialog->activateWindow();
            });
    connect(&chat, &ChatSession::requestAnswered, this, [this] {
        if (m_requestDialog)
            m_requestDialog->hide();
    });
    connect(&chat, &ChatSession::requestWithdrawn, this, [this] {
        if (m_requestDialog) {
            m_requestDialog->hide();
            m_requestDialog->deleteLater();
            // deleteLater() keeps the object alive until control is back in the event loop, and
            // the QPointer would go on pointing to it. Cleared at once, it makes the next askedBy
            // build a new dialog instead of filling the one about to go.
            m_requestDialog = nullptr;
        }
    });
}

void MainWindow::onExpandAllTriggered()
{
    for (QTreeView *tree : {m_browsePage->folderTree(), static_cast<QTreeView *>(m_peerTree)}) {
        // Painting is held back while the branches open, so a large tree is drawn once at the end.
        // The casts above give the braced list one element type.
        tree->setUpdatesEnabled(false);
        tree->expandAll();
        tree->setUpdatesEnabled(true);
    }
}

void MainWindow::onCollapseAllTriggered()
{
    for (QTreeView *tree : {m_browsePage->folderTree(), static_cast<QTreeView *>(m_peerTree)}) {
        // Held back for the same reason as in onExpandAllTriggered().
        tree->setUpdatesEnabled(false);
        tree->collapseAll();
        tree->setUpdatesEnabled(true);
    }
}

} // namespace corvina
