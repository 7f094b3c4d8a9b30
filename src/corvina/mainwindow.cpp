#include "mainwindow.h"

#include "chatrequestdialog.h"
#include "chatwaitwindow.h"
#include "chatwindow.h"
#include "common/asciitext.h"
#include "common/itemroles.h"
#include "downloadconfirmdialog.h"
#include "downloadlistwindow.h"
#include "furtheraddressdialog.h"
#include "imagelists.h"
#include "networkcheckwindow.h"
#include "peers/personselection.h"
#include "pingwindow.h"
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
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

namespace corvina {

namespace {

const QString WebAddress = QStringLiteral("https://corvina.example.org/download");

} // namespace

MainWindow::MainWindow(CorvinaCore &core, Prompter &prompter, QWidget *parent)
    : QMainWindow(parent), m_core(core), m_prompter(prompter)
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QString::fromUtf8(ApplicationTitle));
    setWindowIcon(applicationIcon());
    m_core.setPrompter(&m_prompter);
    m_core.resolvePaths();

    buildMenu();
    pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("pages"));
    pages->addTab(buildFileSharePage(), uiText(u"공유검색"));
    pages->addTab(buildSetSharePage(), uiText(u"공유설정"));
    setCentralWidget(pages);
    buildStatusBar();

    connect(&m_core, &CorvinaCore::statusMessage, this, &MainWindow::showStatus);
    connect(&m_core, &CorvinaCore::browseTitleChanged, browseTitleLabel, &QLabel::setText);
    connect(&m_core, &CorvinaCore::browsePageLocked, this, &MainWindow::lockBrowsePage);
    showHintsAsToolTips(this);

    // The download list, the chat window and the waiting window live as long
    // as this window, hidden until needed.
    m_downloadListWindow = std::make_unique<DownloadListWindow>(m_core.downloads());
    connect(m_downloadListWindow.get(), &DownloadListWindow::hint, this, &MainWindow::showStatus);
    buildChatWindows();
}

MainWindow::~MainWindow()
{
    delete m_requestDialog.data(); // a window of its own, owned here
}

ChatRequestDialog *MainWindow::requestDialog() const
{
    return m_requestDialog.data();
}

NetworkCheckWindow &MainWindow::networkCheckWindow()
{
    if (!m_networkForm)
        m_networkForm = std::make_unique<NetworkCheckWindow>(m_core);
    return *m_networkForm;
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
    QMenu *file = menuBar()->addMenu(uiText(u"파일(&F)"));
    file->menuAction()->setStatusTip(uiText(u"환경설정을 변경합니다"));
    QAction *N5 = makeAction(this, "N5", u"프로그램 종료", u"프로그램을 종료합니다");
    connect(N5, &QAction::triggered, this, &QWidget::close);
    file->addAction(N5);

    QMenu *view = menuBar()->addMenu(uiText(u"보기(&V)"));
    QAction *expand =
        makeAction(this, "expandAllAction", u"전부 펼치기(&E)", u"트리형태를 전부 펼칩니다.");
    connect(expand, &QAction::triggered, this, &MainWindow::onExpandAllTriggered);
    QAction *collapse =
        makeAction(this, "collapseAllAction", u"전부 접기(&C)", u"트리형태를 전부 접습니다.");
    connect(collapse, &QAction::triggered, this, &MainWindow::onCollapseAllTriggered);
    view->addAction(expand);
    view->addAction(collapse);

    QMenu *tools = menuBar()->addMenu(uiText(u"도구(&T)"));
    QAction *check = makeAction(this, "networkCheckAction", u"네트워크 점검(&K)...",
                                u"다른 컴퓨터가 보이지 않는 까닭을 찾습니다.");
    connect(check, &QAction::triggered, this, &MainWindow::onNetworkCheckTriggered);
    QAction *further = makeAction(this, "furtherAddressesAction", u"추가 주소(&A)...",
                                  u"라우터 너머 다른 네트워크의 컴퓨터에도 알림과 검색을 "
                                  u"보냅니다.");
    connect(further, &QAction::triggered, this, &MainWindow::onFurtherAddressesTriggered);
    tools->addAction(check);
    tools->addAction(further);

    QMenu *help = menuBar()->addMenu(uiText(u"도움말(&H)"));
    auto *download = new QAction(uiText(u"최신버전 다운받기(&N)"), this);
    download->setObjectName(QStringLiteral("newDownloadsAction"));
    download->setStatusTip(WebAddress);
    connect(download, &QAction::triggered, this,
            [download] { QDesktopServices::openUrl(QUrl(download->statusTip())); });
    help->addAction(download);
    help->addSeparator();
    QAction *about = makeAction(this, "About1", u"About", u"버전정보");
    connect(about, &QAction::triggered, this, [this] {
        QMessageBox::about(this, QString::fromUtf8(ApplicationTitle),
                           QString::fromUtf8(ApplicationTitle) + u'\n' + uiText(u"프로그램 설명"));
    });
    help->addAction(about);
}

QWidget *MainWindow::buildFileSharePage()
{
    browsePage = new QWidget;
    browsePage->setObjectName(QStringLiteral("browsePage"));
    auto *page = new QVBoxLayout(browsePage);

    auto *bar = new QHBoxLayout;
    auto *searchCaption = new QLabel(uiText(u"검색어"));
    searchCaption->setStatusTip(
        uiText(u"파일명, 파일설명, 파일 소유자의 이름에서 대소문자 구분없이 검색합니다"));
    searchEdit = new QLineEdit;
    searchEdit->setObjectName(QStringLiteral("searchEdit"));
    searchEdit->setStatusTip(uiText(u"복수 검색어인 경우는 ',' 문자로 분리해서 입력하세요"));
    searchButton = new QToolButton;
    searchButton->setObjectName(QStringLiteral("searchButton"));
    searchButton->setText(uiText(u"검색"));
    searchButton->setStatusTip(uiText(u"검색을 시작합니다."));
    connect(searchButton, &QToolButton::clicked, this, &MainWindow::onSearchClicked);
    // Enter starts the search (and is taken, so nothing beeps).
    connect(searchEdit, &QLineEdit::returnPressed, this, &MainWindow::onSearchClicked);
    downloadFolderButton = new QToolButton;
    downloadFolderButton->setObjectName(QStringLiteral("downloadFolderButton"));
    downloadFolderButton->setIcon(folderTreeImages().value(ShareTreeModel::FolderImage));
    downloadFolderButton->setStatusTip(uiText(u"받은 파일들이 저장된 파일받기 폴더를 엽니다."));
    connect(downloadFolderButton, &QToolButton::clicked, this,
            &MainWindow::onDownloadFolderClicked);
    downloadListButton = new QToolButton;
    downloadListButton->setObjectName(QStringLiteral("downloadListButton"));
    downloadListButton->setIcon(namedIcon("downloadlist"));
    downloadListButton->setStatusTip(uiText(u"다운로드 목록 화면을 보여줍니다."));
    connect(downloadListButton, &QToolButton::clicked, this, &MainWindow::onDownloadListClicked);
    browseTitleLabel = new QLabel;
    browseTitleLabel->setObjectName(QStringLiteral("browseTitleLabel"));
    browseTitleLabel->setTextFormat(Qt::PlainText);
    fileCountLabel = new QLabel(QStringLiteral("0"));
    fileCountLabel->setObjectName(QStringLiteral("fileCountLabel"));
    bar->addWidget(searchCaption);
    bar->addWidget(searchEdit, 1);
    bar->addWidget(searchButton);
    bar->addWidget(downloadFolderButton);
    bar->addWidget(downloadListButton);
    bar->addSpacing(12);
    bar->addWidget(browseTitleLabel, 1);
    bar->addWidget(fileCountLabel);
    page->addLayout(bar);

    buildShareViews();
    buildPersonTree();

    auto *left = new QSplitter(Qt::Vertical);
    left->addWidget(folderTree);
    left->addWidget(peerTree);
    auto *split = new QSplitter(Qt::Horizontal);
    split->addWidget(left);
    split->addWidget(fileList);
    split->setStretchFactor(1, 1);
    split->setSizes({260, 900});
    page->addWidget(split, 1);
    return browsePage;
}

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
    for (int i = 0; i < 3; ++i) {
        auto *panel = new QLabel;
        panel->setObjectName(QStringLiteral("statusPanel%1").arg(i));
        panel->setTextFormat(Qt::PlainText);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        if (i < 2)
            panel->setFixedWidth(100);
        bar->addWidget(panel, i == 2 ? 1 : 0);
        m_statusPanels[i] = panel;
    }
}

void MainWindow::buildShareViews()
{
    ShareBrowser &browser = m_core.browser();

    folderTree = new QTreeView;
    folderTree->setUniformRowHeights(true); // lays out a large tree without asking every row
    folderTree->setObjectName(QStringLiteral("folderTree"));
    folderTree->setHeaderHidden(true);
    folderTree->setIndentation(19);
    folderTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    folderTree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_shareTreeProxy = new ImageListProxy(folderTreeImages(), this);
    m_shareTreeProxy->setSourceModel(&browser.tree());
    folderTree->setModel(m_shareTreeProxy);
    folderTree->viewport()->installEventFilter(this);

    fileList = new QTreeView;
    fileList->setObjectName(QStringLiteral("fileList"));
    fileList->setRootIsDecorated(false);
    fileList->setUniformRowHeights(true);
    fileList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    fileList->setSelectionBehavior(QAbstractItemView::SelectRows);
    fileList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fileList->viewport()->setCursor(Qt::PointingHandCursor);
    m_shareListProxy = new ImageListProxy(fileImages(), this);
    m_shareListProxy->setSourceModel(&browser.list());
    fileList->setModel(m_shareListProxy);
    const int widths[] = {200, 65, 280, 280, 100, 105};
    for (int c = 0; c < 6; ++c)
        fileList->header()->resizeSection(c, widths[c]);
    fileList->header()->setSectionHidden(ShareListModel::PasswordColumn, true);
    fileList->header()->setSectionsClickable(true);
    connect(fileList->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { m_core.browser().sortByColumn(column); });

    entryMenu = new QMenu(fileList);
    entryMenu->setObjectName(QStringLiteral("entryMenu"));
    downloadFilesAction = makeAction(this, "downloadFilesAction", u"선택한 파일 다운받기",
                                     u"선택한 파일을 이 컴퓨터로 가져옵니다.");
    connect(downloadFilesAction, &QAction::triggered, this, &MainWindow::onDownloadFilesTriggered);
    connect(fileList, &QAbstractItemView::doubleClicked, this,
            &MainWindow::onDownloadFilesTriggered);
    QAction *selectAll =
        makeAction(this, "selectAllFilesAction", u"전체 선택(&A)", u"모든 파일을 선택합니다.");
    selectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    connect(selectAll, &QAction::triggered, this, &MainWindow::onSelectAllFilesTriggered);
    QAction *invert = makeAction(entryMenu, "invertSelectionAction", u"선택 반전(&I)",
                                 u"선택하지 않은 파일를 선택하고 선택한 파일을 선택해제합니다.");
    connect(invert, &QAction::triggered, this, &MainWindow::onInvertSelectionTriggered);
    QAction *removeRows =
        makeAction(this, "removeRowsAction", u"삭제", u"선택된 파일(들)을 목록에서 삭제합니다.");
    removeRows->setShortcut(QKeySequence::Delete);
    connect(removeRows, &QAction::triggered, this, &MainWindow::onRemoveRowsTriggered);
    entryMenu->addAction(downloadFilesAction);
    entryMenu->addSeparator();
    entryMenu->addAction(selectAll);
    entryMenu->addAction(invert);
    entryMenu->addAction(removeRows);
    for (QAction *action : {selectAll, removeRows}) {
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        fileList->addAction(action);
    }
    fileList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(fileList, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        entryMenu->popup(fileList->viewport()->mapToGlobal(pos));
    });

    folderTreeMenu = new QMenu(folderTree);
    folderTreeMenu->setObjectName(QStringLiteral("folderTreeMenu"));
    downloadFolderAction = makeAction(this, "downloadFolderAction", u"다운받기",
                                      u"선택한 항목의 파일(들)만 다운받습니다");
    downloadFolderAction->setData(1);
    downloadFolderTreeAction = makeAction(this, "downloadFolderTreeAction", u"다운받기(하위포함)",
                                          u"선택한 항목과 하위 항목(들)의 파일(들)을 다운받습니다");
    downloadFolderTreeAction->setData(2);
    for (QAction *action : {downloadFolderAction, downloadFolderTreeAction})
        connect(action, &QAction::triggered, this,
                [this, action] { onDownloadFolderTriggered(action->data().toInt()); });
    removeFolderRowsAction = makeAction(this, "removeFolderRowsAction", u"삭제",
                                        u"선택한 항목과 관련 파일(들)을 삭제합니다");
    removeFolderRowsAction->setShortcut(QKeySequence::Delete);
    removeFolderRowsAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(removeFolderRowsAction, &QAction::triggered, this,
            &MainWindow::onRemoveFolderRowsTriggered);
    folderTree->addAction(removeFolderRowsAction);
    folderTreeMenu->addAction(downloadFolderAction);
    folderTreeMenu->addAction(downloadFolderTreeAction);
    folderTreeMenu->addSeparator();
    folderTreeMenu->addAction(removeFolderRowsAction);
    folderTree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(folderTree, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        updateFolderTreeMenu();
        folderTreeMenu->popup(folderTree->viewport()->mapToGlobal(pos));
    });

    m_shareTreeChangeDelay.setSingleShot(true);
    m_shareTreeChangeDelay.setInterval(50);
    connect(&m_shareTreeChangeDelay, &QTimer::timeout, this, &MainWindow::onFolderSelectionChanged);
    connect(folderTree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        updateFolderTreeMenu();
        m_shareTreeChangeDelay.start();
    });

    connect(&browser, &ShareBrowser::fileCountChanged, fileCountLabel,
            [this](int count) { fileCountLabel->setNum(count); });
    // The folders show expanded as they arrive: each new folder is opened
    // once, when it gets its first child, never the whole tree again.
    connect(folderTree->model(), &QAbstractItemModel::rowsInserted, folderTree,
            [this](const QModelIndex &parent) {
                if (parent.isValid() && !folderTree->isExpanded(parent))
                    folderTree->expand(parent);
            });
    updateFolderTreeMenu();
}

void MainWindow::buildPersonTree()
{
    peerTree = new QTreeView;
    peerTree->setObjectName(QStringLiteral("peerTree"));
    peerTree->setHeaderHidden(true);
    peerTree->setIndentation(19);
    peerTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    peerTree->setSelectionMode(QAbstractItemView::SingleSelection);
    peerTree->setMouseTracking(true);
    m_personProxy = new ImageListProxy(personImages(), this);
    m_personProxy->setSourceModel(&m_core.persons());
    peerTree->setModel(m_personProxy);
    peerTree->viewport()->installEventFilter(this);

    peerTreeMenu = new QMenu(peerTree);
    peerTreeMenu->setObjectName(QStringLiteral("peerTreeMenu"));
    listSharesAction = makeAction(this, "listSharesAction", u"공개한 파일목록 보기",
                                  u"선택한 컴퓨터의 공개된 파일목록을 가져옵니다.");
    chatAction = makeAction(this, "chatAction", u"1:1 채팅 신청하기",
                            u"선택한 사용자에게 1:1 채팅을 신청합니다.");
    pingAction = makeAction(this, "pingAction", u"사용자 컴퓨터 Ping",
                            u"선택한 사용자의 PC가 Up 상태인지 Down 상태인지를 검사합니다.");
    removeNodeAction =
        makeAction(this, "removeNodeAction", u"삭제", u"선택한 그룹 또는 컴퓨터를 삭제합니다.");
    connect(listSharesAction, &QAction::triggered, this, &MainWindow::onListSharesTriggered);
    connect(chatAction, &QAction::triggered, this, &MainWindow::onChatTriggered);
    connect(pingAction, &QAction::triggered, this, &MainWindow::onPingTriggered);
    removeNodeAction->setShortcut(QKeySequence::Delete);
    removeNodeAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(removeNodeAction, &QAction::triggered, this, &MainWindow::onRemoveNodeTriggered);
    peerTreeMenu->addAction(listSharesAction);
    peerTreeMenu->addAction(chatAction);
    peerTreeMenu->addAction(pingAction);
    peerTreeMenu->addSeparator();
    peerTreeMenu->addAction(removeNodeAction);
    peerTree->addAction(removeNodeAction);

    peerTree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(peerTree, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        updatePeerTreeMenu();
        peerTreeMenu->popup(peerTree->viewport()->mapToGlobal(pos));
    });

    m_personChangeDelay.setSingleShot(true);
    m_personChangeDelay.setInterval(50);
    connect(&m_personChangeDelay, &QTimer::timeout, this, &MainWindow::onPeerSelectionChanged);
    connect(peerTree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        updatePeerTreeMenu(); // keeps the Delete key off the root
        m_personChangeDelay.start();
    });
    updatePeerTreeMenu();
}

void MainWindow::showStatus(const QString &text)
{
    m_statusPanels[2]->setText(text);
}

QString MainWindow::statusText() const
{
    return m_statusPanels[2]->text();
}

bool MainWindow::event(QEvent *event)
{
    // Hints of the control or menu item under the mouse go to panel 2.
    if (event->type() == QEvent::StatusTip) {
        showStatus(static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == peerTree->viewport())
            selectNodeUnderMouse(peerTree, event);
        else if (watched == folderTree->viewport())
            selectNodeUnderMouse(folderTree, event);
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::selectNodeUnderMouse(QTreeView *tree, QEvent *event)
{
    // Any mouse button selects the node under the pointer, so the popup acts
    // on the node it was opened over.
    const auto *mouse = static_cast<QMouseEvent *>(event);
    const QModelIndex index = tree->indexAt(mouse->position().toPoint());
    if (index.isValid())
        tree->setCurrentIndex(index);
}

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
    if (result == CorvinaCore::StartupResult::Started)
        return;

    m_startupFailed = true;
    m_prompter.beep();
    m_prompter.information(CorvinaCore::startupFailureText(result));
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    shutDown();
    event->accept();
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
                            static_cast<QWidget *>(m_networkForm.get())}) {
        if (window)
            window->hide();
    }
    m_core.shutDown();
}

void MainWindow::updatePeerTreeMenu()
{
    const PersonMenuState state =
        personMenuState(m_core.persons(), m_personProxy->mapToSource(peerTree->currentIndex()),
                        m_core.env().localIp);
    listSharesAction->setEnabled(state.shareFile);
    chatAction->setEnabled(state.chat);
    pingAction->setEnabled(state.ping);
    removeNodeAction->setEnabled(state.deleteNode);
}

void MainWindow::onPeerSelectionChanged()
{
    const RowMarking marking =
        markOwnerRows(m_core.persons(), m_personProxy->mapToSource(peerTree->currentIndex()),
                      m_core.browser().list());
    fileList->setEnabled(false);
    selectRowsAndScroll(fileList, marking.rows);
    fileList->setEnabled(true);
    showStatus(marking.status);
}

void MainWindow::onRemoveNodeTriggered()
{
    const QModelIndex current = peerTree->currentIndex();
    if (!current.isValid() || !removeNodeAction->isEnabled())
        return;
    const QPersistentModelIndex above = peerTree->indexAbove(current);
    if (m_personProxy->rowCount(current) > 0 &&
        !m_prompter.question(uiText(u"선택한 그룹에 포함된 컴퓨터가 있습니다") + u'\n' +
                             uiText(u"삭제하시겠습니까?")))
        return;
    peerTree->setUpdatesEnabled(false);
    m_core.persons().removeNode(m_personProxy->mapToSource(current));
    if (above.isValid())
        peerTree->setCurrentIndex(above);
    peerTree->setUpdatesEnabled(true);
}

void MainWindow::onListSharesTriggered()
{
    const QModelIndex node = m_personProxy->mapToSource(peerTree->currentIndex());
    const PersonInfo *person = m_core.persons().info(node);
    if (!person)
        return;
    const PersonInfo chosen = *person; // the tree may change while answers arrive
    searchEdit->clear();
    pages->setCurrentWidget(browsePage);
    m_core.requestShareList(chosen.name, chosen.address);
}

void MainWindow::onSearchClicked()
{
    m_core.searchShares(searchEdit->text());
}

void MainWindow::lockBrowsePage(bool locked)
{
    browsePage->setEnabled(!locked);
    if (!locked)
        fileList->setFocus();
}

void MainWindow::onFolderSelectionChanged()
{
    fileList->selectionModel()->clearSelection();
    showStatus(QString());
    const QModelIndex node = m_shareTreeProxy->mapToSource(folderTree->currentIndex());
    const RowMarking marking = m_core.browser().rowsForNode(node);
    if (marking.status.isEmpty())
        return;
    fileList->setEnabled(false);
    selectRowsAndScroll(fileList, marking.rows);
    fileList->setEnabled(true);
    showStatus(marking.status);
}

void MainWindow::updateFolderTreeMenu()
{
    const QModelIndex node = m_shareTreeProxy->mapToSource(folderTree->currentIndex());
    const int image = m_core.browser().tree().imageIndex(node);
    const bool hasRows = m_core.browser().list().rowCount() > 0;
    downloadFolderAction->setEnabled(
        node.isValid() && hasRows &&
        (image == ShareTreeModel::SharedDriveImage || image == ShareTreeModel::SharedFolderImage));
    downloadFolderTreeAction->setEnabled(node.isValid() && hasRows);
    removeFolderRowsAction->setEnabled(node.isValid() && image != ShareTreeModel::RootImage);
}

void MainWindow::removeSelectedFileRows()
{
    QList<int> rows;
    const QModelIndexList selected = fileList->selectionModel()->selectedRows();
    for (const QModelIndex &index : selected)
        rows.append(index.row());
    m_core.browser().list().removeRowList(rows);
    const QModelIndex focus = fileList->currentIndex();
    if (focus.isValid())
        fileList->selectionModel()->select(focus, QItemSelectionModel::ClearAndSelect |
                                                      QItemSelectionModel::Rows);
}

void MainWindow::onRemoveFolderRowsTriggered()
{
    const QModelIndex current = folderTree->currentIndex();
    if (!current.isValid() || !removeFolderRowsAction->isEnabled())
        return;
    m_shareTreeChangeDelay.stop();
    onFolderSelectionChanged();
    if (fileList->selectionModel()->hasSelection())
        removeSelectedFileRows();
    const QPersistentModelIndex above = folderTree->indexAbove(current);
    m_core.browser().tree().removeNode(m_shareTreeProxy->mapToSource(current));
    if (above.isValid())
        folderTree->setCurrentIndex(above);
}

void MainWindow::onRemoveRowsTriggered()
{
    if (!fileList->selectionModel()->hasSelection()) {
        m_prompter.information(uiText(u"삭제할 파일(들)을 선택하세요."));
        return;
    }
    removeSelectedFileRows();
}

void MainWindow::onSelectAllFilesTriggered()
{
    fileList->selectAll();
}

void MainWindow::onInvertSelectionTriggered()
{
    QAbstractItemModel *model = fileList->model();
    if (model->rowCount() == 0)
        return;
    const QItemSelection all(model->index(0, 0),
                             model->index(model->rowCount() - 1, model->columnCount() - 1));
    fileList->selectionModel()->select(all, QItemSelectionModel::Toggle);
}

QList<int> MainWindow::selectedFileRows() const
{
    QList<int> rows;
    const QModelIndexList selected = fileList->selectionModel()->selectedRows();
    for (const QModelIndex &index : selected)
        rows.append(m_shareListProxy->mapToSource(index).row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void MainWindow::onDownloadFilesTriggered()
{
    const QList<int> rows = selectedFileRows();
    if (rows.isEmpty()) {
        m_prompter.information(uiText(u"먼저 다운받을 파일(들)을 리스트에서 선택하세요."));
        return;
    }
    if (rows.size() == 1) {
        const ShareRecord record = m_core.browser().list().record(rows.first());
        const std::optional<QString> password = m_core.singleFilePassword(record);
        if (!password)
            return;
        DownloadConfirmDialog dialog(m_prompter, this);
        dialog.setSingleFile(elidedPeerText(record.owner) + u" (" + record.ownerIp + u')',
                             record.directory + record.name, record.name);
        dialog.setFolder(m_core.env().downloadDir);
        if (dialog.exec() != QDialog::Accepted)
            return;
        m_core.setDownloadDir(dialog.folder());
        m_core.queueSingleFile(record, dialog.folder() + u'/' + dialog.fileName(),
                               dialog.overwrite(), *password);
        return;
    }
    const std::optional<DownloadDestination> destination = confirmDestination();
    if (destination)
        m_core.queueSelectedFiles(rows, *destination);
}

void MainWindow::onDownloadFolderTriggered(int tag)
{
    const QPersistentModelIndex node = m_shareTreeProxy->mapToSource(folderTree->currentIndex());
    if (!node.isValid())
        return;
    const std::optional<DownloadDestination> destination = confirmDestination();
    if (destination && node.isValid())
        m_core.queueFolderNode(node, tag, *destination);
}

std::optional<DownloadDestination> MainWindow::confirmDestination()
{
    DownloadConfirmDialog dialog(m_prompter, this);
    dialog.setFolder(m_core.env().downloadDir);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    m_core.setDownloadDir(dialog.folder());
    return DownloadDestination{dialog.folder(), dialog.overwrite()};
}

void MainWindow::buildChatWindows()
{
    ChatSession &chat = m_core.chat();
    m_chatWindow = std::make_unique<ChatWindow>(chat);
    m_chatWaitWindow = std::make_unique<ChatWaitWindow>();
    connect(&chat, &ChatSession::waitingShown, m_chatWaitWindow.get(), &QWidget::setVisible);
    // The request dialog is made for the first request, kept for the next
    // ones and destroyed only when a request is withdrawn.
    connect(&chat, &ChatSession::requestDialogShown, this,
            [this, &chat](const QString &name, const QString &address) {
                if (!m_requestDialog) {
                    m_requestDialog = new ChatRequestDialog;
                    m_requestDialog->setAttribute(Qt::WA_DeleteOnClose, false);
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
    connect(&chat, &ChatSession::requestDialogHidden, this, [this] {
        if (m_requestDialog)
            m_requestDialog->hide();
    });
    connect(&chat, &ChatSession::requestDialogDestroyed, this, [this] {
        if (m_requestDialog) {
            m_requestDialog->hide();
            m_requestDialog->deleteLater();
            m_requestDialog = nullptr;
        }
    });
}

void MainWindow::onChatTriggered()
{
    const QModelIndex node = m_personProxy->mapToSource(peerTree->currentIndex());
    if (const PersonInfo *person = m_core.persons().info(node))
        m_core.chat().request(person->address);
}

void MainWindow::onPingTriggered()
{
    const QModelIndex node = m_personProxy->mapToSource(peerTree->currentIndex());
    const PersonInfo *person = m_core.persons().info(node);
    if (!person)
        return;
    PingWindow window(m_core.createPingRun(), person->name, person->address, m_prompter, this);
    window.exec();
}

void MainWindow::onDownloadListClicked()
{
    m_downloadListWindow->showInFront();
}

void MainWindow::onDownloadFolderClicked()
{
    const QString folder = m_core.downloads().downloadFolder();
    if (!folder.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void MainWindow::onExpandAllTriggered()
{
    for (QTreeView *tree : {folderTree, peerTree}) {
        tree->setUpdatesEnabled(false);
        tree->expandAll();
        tree->setUpdatesEnabled(true);
    }
}

void MainWindow::onCollapseAllTriggered()
{
    for (QTreeView *tree : {folderTree, peerTree}) {
        tree->setUpdatesEnabled(false);
        tree->collapseAll();
        tree->setUpdatesEnabled(true);
    }
}

} // namespace corvina
