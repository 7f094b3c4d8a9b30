/*
 * Builds the main window around the core: a browse page with two trees beside a file list, a
 * settings page, a menu and a status bar whose last panel shows hints and messages. The views sit
 * on image proxies, so an index is mapped to its source before it reaches the core's models.
 * Moving through either tree restarts a short timer, and its handler then selects the matching
 * rows in the file list, which the download and delete commands work on. Start-up runs once,
 * queued from the first show, and closing hides the companion windows and shuts the core down
 * once.
 */
#include "tmainform.h"

#include "common/asciitext.h"
#include "common/itemroles.h"
#include "furtheraddressdialog.h"
#include "imagelists.h"
#include "networkcheckform.h"
#include "peers/personselection.h"
#include "prompter.h"
#include "sharesettingspage.h"
#include "tdownconfirmform.h"
#include "tdownform.h"
#include "tpingform.h"
#include "trepchtform.h"
#include "tvchat.h"
#include "twaitform.h"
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

// The build order matters. The settings page connects to PC_Message, so the tab widget comes
// first; L_SearchFileName exists only after the browse page is built; and ShowStatus uses its
// panel without a null check, so the core's status signal is connected after buildStatusBar.
TMainForm::TMainForm(CorvinaCore &core, Prompter &prompter, QWidget *parent)
    : QMainWindow(parent), m_core(core), m_prompter(prompter)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QString::fromUtf8(ApplicationTitle));
    setWindowIcon(applicationIcon());
    m_core.setPrompter(&m_prompter);
    m_core.resolvePaths();

    buildMenu();
    PC_Message = new QTabWidget(this);
    PC_Message->setObjectName(QStringLiteral("PC_Message"));
    PC_Message->addTab(buildFileSharePage(), uiText(u"공유검색"));
    PC_Message->addTab(buildSetSharePage(), uiText(u"공유설정"));
    setCentralWidget(PC_Message);
    buildStatusBar();

    connect(&m_core, &CorvinaCore::statusMessage, this, &TMainForm::ShowStatus);
    connect(&m_core, &CorvinaCore::browseTitleChanged, L_SearchFileName, &QLabel::setText);
    connect(&m_core, &CorvinaCore::browsePageLocked, this, &TMainForm::lockBrowsePage);
    showHintsAsToolTips(this);

    // The download list, the chat window and the waiting window live as long
    // as this window, hidden until needed.
    m_downForm = std::make_unique<TDownForm>(m_core.downloads());
    connect(m_downForm.get(), &TDownForm::hint, this, &TMainForm::ShowStatus);
    buildChatWindows();
}

TMainForm::~TMainForm()
{
    delete m_requestDialog.data(); // a window of its own, owned here
}

TRepCht_Form *TMainForm::requestDialog() const
{
    return m_requestDialog.data();
}

// The form is made on first use and the same one is returned from then on, so it keeps its state
// between calls. Until then m_networkForm is null, which FormCloseQuery allows for.
NetworkCheckForm &TMainForm::networkCheckForm()
{
    if (!m_networkForm)
        m_networkForm = std::make_unique<NetworkCheckForm>(m_core);
    return *m_networkForm;
}

// A new check starts each time the command is chosen, even if the window is already open. Showing
// comes first, so the user sees the form while the check goes on.
void TMainForm::MnuNetworkCheckClick()
{
    NetworkCheckForm &form = networkCheckForm();
    form.show();
    form.raise();
    form.activateWindow();
    form.BB_RecheckClick();
}

void TMainForm::MnuFurtherAddressClick()
{
    FurtherAddressDialog dialog(m_core, this);
    dialog.exec();
}

void TMainForm::buildMenu()
{
    QMenu *file = menuBar()->addMenu(uiText(u"파일(&F)"));
    file->menuAction()->setStatusTip(uiText(u"환경설정을 변경합니다"));
    QAction *N5 = makeAction(this, "N5", u"프로그램 종료", u"프로그램을 종료합니다");
    connect(N5, &QAction::triggered, this, &QWidget::close);
    file->addAction(N5);

    QMenu *view = menuBar()->addMenu(uiText(u"보기(&V)"));
    QAction *expand =
        makeAction(this, "MnuExpandAll", u"전부 펼치기(&E)", u"트리형태를 전부 펼칩니다.");
    connect(expand, &QAction::triggered, this, &TMainForm::MnuExpandAllClick);
    QAction *collapse =
        makeAction(this, "MnuCollapseAll", u"전부 접기(&C)", u"트리형태를 전부 접습니다.");
    connect(collapse, &QAction::triggered, this, &TMainForm::MnuCollapseAllClick);
    view->addAction(expand);
    view->addAction(collapse);

    QMenu *tools = menuBar()->addMenu(uiText(u"도구(&T)"));
    QAction *check = makeAction(this, "MnuNetworkCheck", u"네트워크 점검(&K)...",
                                u"다른 컴퓨터가 보이지 않는 까닭을 찾습니다.");
    connect(check, &QAction::triggered, this, &TMainForm::MnuNetworkCheckClick);
    QAction *further = makeAction(this, "MnuFurtherAddress", u"추가 주소(&A)...",
                                  u"라우터 너머 다른 네트워크의 컴퓨터에도 알림과 검색을 "
                                  u"보냅니다.");
    connect(further, &QAction::triggered, this, &TMainForm::MnuFurtherAddressClick);
    tools->addAction(check);
    tools->addAction(further);

    QMenu *help = menuBar()->addMenu(uiText(u"도움말(&H)"));
    auto *download = new QAction(uiText(u"최신버전 다운받기(&N)"), this);
    download->setObjectName(QStringLiteral("MnuDownloadNew"));
    download->setStatusTip(WebAddress);
    // The address is read back from the status tip, so the hint the user sees and the page that
    // opens cannot differ. Changing the tip changes the target too.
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

// The labels must exist before buildShareViews, which connects the file count to L_SearchFileCnt.
// The splitters come last because they take in the views that buildShareViews and buildPersonTree
// create.
QWidget *TMainForm::buildFileSharePage()
{
    TabSheet_FileShare = new QWidget;
    TabSheet_FileShare->setObjectName(QStringLiteral("TabSheet_FileShare"));
    auto *page = new QVBoxLayout(TabSheet_FileShare);

    auto *bar = new QHBoxLayout;
    auto *searchLabel = new QLabel(uiText(u"검색어"));
    searchLabel->setStatusTip(
        uiText(u"파일명, 파일설명, 파일 소유자의 이름에서 대소문자 구분없이 검색합니다"));
    E_SearchFileName = new QLineEdit;
    E_SearchFileName->setObjectName(QStringLiteral("E_SearchFileName"));
    E_SearchFileName->setStatusTip(uiText(u"복수 검색어인 경우는 ',' 문자로 분리해서 입력하세요"));
    SB_SearchFile = new QToolButton;
    SB_SearchFile->setObjectName(QStringLiteral("SB_SearchFile"));
    SB_SearchFile->setText(uiText(u"검색"));
    SB_SearchFile->setStatusTip(uiText(u"검색을 시작합니다."));
    connect(SB_SearchFile, &QToolButton::clicked, this, &TMainForm::SB_SearchFileClick);
    // Enter starts the search (and is taken, so nothing beeps).
    connect(E_SearchFileName, &QLineEdit::returnPressed, this, &TMainForm::SB_SearchFileClick);
    SB_FileFolderOpen = new QToolButton;
    SB_FileFolderOpen->setObjectName(QStringLiteral("SB_FileFolderOpen"));
    SB_FileFolderOpen->setIcon(folderTreeImages().value(ShareTreeModel::FolderImage));
    SB_FileFolderOpen->setStatusTip(uiText(u"받은 파일들이 저장된 파일받기 폴더를 엽니다."));
    connect(SB_FileFolderOpen, &QToolButton::clicked, this, &TMainForm::SB_FileFolderOpenClick);
    SB_DownloadList = new QToolButton;
    SB_DownloadList->setObjectName(QStringLiteral("SB_DownloadList"));
    SB_DownloadList->setIcon(namedIcon("downloadlist"));
    SB_DownloadList->setStatusTip(uiText(u"다운로드 목록 화면을 보여줍니다."));
    connect(SB_DownloadList, &QToolButton::clicked, this, &TMainForm::SB_DownloadListClick);
    L_SearchFileName = new QLabel;
    L_SearchFileName->setObjectName(QStringLiteral("L_SearchFileName"));
    L_SearchFileName->setTextFormat(Qt::PlainText);
    L_SearchFileCnt = new QLabel(QStringLiteral("0"));
    L_SearchFileCnt->setObjectName(QStringLiteral("L_SearchFileCnt"));
    bar->addWidget(searchLabel);
    bar->addWidget(E_SearchFileName, 1);
    bar->addWidget(SB_SearchFile);
    bar->addWidget(SB_FileFolderOpen);
    bar->addWidget(SB_DownloadList);
    bar->addSpacing(12);
    bar->addWidget(L_SearchFileName, 1);
    bar->addWidget(L_SearchFileCnt);
    page->addLayout(bar);

    buildShareViews();
    buildPersonTree();

    auto *left = new QSplitter(Qt::Vertical);
    left->addWidget(TV_ShareFile);
    left->addWidget(TV_Person);
    auto *split = new QSplitter(Qt::Horizontal);
    split->addWidget(left);
    split->addWidget(LV_ShareFile);
    // Index 1 is the file list, so it takes the extra width when the window grows. The sizes below
    // act as a ratio: at other widths than 1160 the splitter scales 260 and 900 to fit.
    split->setStretchFactor(1, 1);
    split->setSizes({260, 900});
    page->addWidget(split, 1);
    return TabSheet_FileShare;
}

// The page handles its own settings but leaves the import of system shares to the core. It also
// hears of tab changes, which is why PC_Message has to exist before this runs.
QWidget *TMainForm::buildSetSharePage()
{
    auto *page = new ShareSettingsPage(m_core.registry(), m_prompter);
    connect(page, &ShareSettingsPage::statusText, this, &TMainForm::ShowStatus);
    connect(page, &ShareSettingsPage::importSystemSharesRequested, &m_core,
            &CorvinaCore::BB_AddWindowsClick);
    connect(PC_Message, &QTabWidget::currentChanged, page, &ShareSettingsPage::PC_MessageChange);
    TabSheet_SetShare = page;
    return TabSheet_SetShare;
}

// Panels 0 and 1 take the computer name and local address once start-up has run; panel 2 takes
// hints and messages. The first two are fixed at 100 pixels with stretch 0, so panel 2 gets all
// remaining width. Plain text format keeps Qt from reading markup in the text shown.
void TMainForm::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StsMain"));
    bar->setSizeGripEnabled(true);
    for (int i = 0; i < 3; ++i) {
        auto *panel = new QLabel;
        panel->setObjectName(QStringLiteral("StsMainPanel%1").arg(i));
        panel->setTextFormat(Qt::PlainText);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        if (i < 2)
            panel->setFixedWidth(100);
        bar->addWidget(panel, i == 2 ? 1 : 0);
        m_statusPanels[i] = panel;
    }
}

void TMainForm::buildShareViews()
{
    ShareBrowser &browser = m_core.browser();

    TV_ShareFile = new QTreeView;
    TV_ShareFile->setUniformRowHeights(true); // lays out a large tree without asking every row
    TV_ShareFile->setObjectName(QStringLiteral("TV_ShareFile"));
    TV_ShareFile->setHeaderHidden(true);
    TV_ShareFile->setIndentation(19);
    TV_ShareFile->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TV_ShareFile->setSelectionMode(QAbstractItemView::SingleSelection);
    m_shareTreeProxy = new ImageListProxy(folderTreeImages(), this);
    m_shareTreeProxy->setSourceModel(&browser.tree());
    TV_ShareFile->setModel(m_shareTreeProxy);
    // Mouse presses arrive at the viewport rather than at the tree itself, so the filter has to
    // sit there for eventFilter to see them.
    TV_ShareFile->viewport()->installEventFilter(this);

    LV_ShareFile = new QTreeView;
    LV_ShareFile->setObjectName(QStringLiteral("LV_ShareFile"));
    LV_ShareFile->setRootIsDecorated(false);
    LV_ShareFile->setUniformRowHeights(true);
    LV_ShareFile->setSelectionMode(QAbstractItemView::ExtendedSelection);
    LV_ShareFile->setSelectionBehavior(QAbstractItemView::SelectRows);
    LV_ShareFile->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LV_ShareFile->viewport()->setCursor(Qt::PointingHandCursor);
    m_shareListProxy = new ImageListProxy(fileImages(), this);
    m_shareListProxy->setSourceModel(&browser.list());
    LV_ShareFile->setModel(m_shareListProxy);
    const int widths[] = {200, 65, 280, 280, 100, 105};
    for (int c = 0; c < 6; ++c)
        LV_ShareFile->header()->resizeSection(c, widths[c]);
    LV_ShareFile->header()->setSectionHidden(ShareListModel::PasswordColumn, true);
    LV_ShareFile->header()->setSectionsClickable(true);
    // A header click sorts through the core's browser instead of the view's own sorting, so the
    // order is changed in the core and the view just follows it.
    connect(LV_ShareFile->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { m_core.browser().sortByColumn(column); });

    PopupMenu1 = new QMenu(LV_ShareFile);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    MI_FileGet = makeAction(this, "MI_FileGet", u"선택한 파일 다운받기",
                            u"선택한 파일을 이 컴퓨터로 가져옵니다.");
    connect(MI_FileGet, &QAction::triggered, this, &TMainForm::MI_FileGetClick);
    // A double click runs the same command as the menu. The clicked index is dropped, and the
    // handler works on the rows selected at that moment.
    connect(LV_ShareFile, &QAbstractItemView::doubleClicked, this, &TMainForm::MI_FileGetClick);
    QAction *selectAll =
        makeAction(this, "MI_SelectAllFile", u"전체 선택(&A)", u"모든 파일을 선택합니다.");
    selectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    connect(selectAll, &QAction::triggered, this, &TMainForm::MI_SelectAllFileClick);
    QAction *invert = makeAction(PopupMenu1, "MI_InvertSelectFile", u"선택 반전(&I)",
                                 u"선택하지 않은 파일를 선택하고 선택한 파일을 선택해제합니다.");
    connect(invert, &QAction::triggered, this, &TMainForm::MI_InvertSelectFileClick);
    QAction *removeRows =
        makeAction(this, "MenuItem2", u"삭제", u"선택된 파일(들)을 목록에서 삭제합니다.");
    removeRows->setShortcut(QKeySequence::Delete);
    connect(removeRows, &QAction::triggered, this, &TMainForm::MenuItem2Click);
    PopupMenu1->addAction(MI_FileGet);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(selectAll);
    PopupMenu1->addAction(invert);
    PopupMenu1->addAction(removeRows);
    // Delete is also bound in the two trees. Limiting each shortcut to its own view keeps Qt from
    // finding the key ambiguous and triggering none of them; an action must also be added to the
    // view, since being in the popup menu alone would not make it work there.
    for (QAction *action : {selectAll, removeRows}) {
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        LV_ShareFile->addAction(action);
    }
    LV_ShareFile->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(LV_ShareFile, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        PopupMenu1->popup(LV_ShareFile->viewport()->mapToGlobal(pos));
    });

    PM_DownFolder = new QMenu(TV_ShareFile);
    PM_DownFolder->setObjectName(QStringLiteral("PM_DownFolder"));
    MI_DownFolder =
        makeAction(this, "MI_DownFolder", u"다운받기", u"선택한 항목의 파일(들)만 다운받습니다");
    // The number is the tag handed to MI_DownFolderClick and on to the core: 1 for the files of
    // the chosen item alone, 2 for those of the items below it as well.
    MI_DownFolder->setData(1);
    MI_DownFolderSub = makeAction(this, "MI_DownFolderSub", u"다운받기(하위포함)",
                                  u"선택한 항목과 하위 항목(들)의 파일(들)을 다운받습니다");
    MI_DownFolderSub->setData(2);
    for (QAction *action : {MI_DownFolder, MI_DownFolderSub})
        connect(action, &QAction::triggered, this,
                [this, action] { MI_DownFolderClick(action->data().toInt()); });
    MI_DeleteFolder =
        makeAction(this, "MI_DeleteFolder", u"삭제", u"선택한 항목과 관련 파일(들)을 삭제합니다");
    MI_DeleteFolder->setShortcut(QKeySequence::Delete);
    MI_DeleteFolder->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(MI_DeleteFolder, &QAction::triggered, this, &TMainForm::MI_DeleteFolderClick);
    TV_ShareFile->addAction(MI_DeleteFolder);
    PM_DownFolder->addAction(MI_DownFolder);
    PM_DownFolder->addAction(MI_DownFolderSub);
    PM_DownFolder->addSeparator();
    PM_DownFolder->addAction(MI_DeleteFolder);
    TV_ShareFile->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(TV_ShareFile, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // The rows in the list may have changed since the current node did, so the enabled states
        // are worked out again just before the menu opens.
        PM_DownFolderPopup();
        PM_DownFolder->popup(TV_ShareFile->viewport()->mapToGlobal(pos));
    });

    // Each start restarts the 50 ms wait, so running through the tree with an arrow key marks rows
    // once, after the last step. With steps at 0, 20 and 40 ms, TV_ShareFileChange runs at about
    // 90 ms.
    m_shareTreeChangeDelay.setSingleShot(true);
    m_shareTreeChangeDelay.setInterval(50);
    connect(&m_shareTreeChangeDelay, &QTimer::timeout, this, &TMainForm::TV_ShareFileChange);
    // The action states are updated at once because the Delete key relies on them, while the
    // costlier row marking waits for the timer. The selection model is created by setModel, so
    // this connection must come after it.
    connect(TV_ShareFile->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        PM_DownFolderPopup();
        m_shareTreeChangeDelay.start();
    });

    connect(&browser, &ShareBrowser::fileCountChanged, L_SearchFileCnt,
            [this](int count) { L_SearchFileCnt->setNum(count); });
    // The folders show expanded as they arrive: each new folder is opened
    // once, when it gets its first child, never the whole tree again.
    connect(TV_ShareFile->model(), &QAbstractItemModel::rowsInserted, TV_ShareFile,
            [this](const QModelIndex &parent) {
                // An invalid parent means that a top-level row arrived, and there is no node to
                // open for it.
                if (parent.isValid() && !TV_ShareFile->isExpanded(parent))
                    TV_ShareFile->expand(parent);
            });
    // No node is current yet, so this first call disables the three folder actions until one is
    // chosen.
    PM_DownFolderPopup();
}

// Set up like the share tree: proxy, viewport filter, popup and a delayed change handler. The
// Delete action belongs to both the menu and the tree, so the key works while the tree has the
// focus and the menu is closed.
void TMainForm::buildPersonTree()
{
    TV_Person = new QTreeView;
    TV_Person->setObjectName(QStringLiteral("TV_Person"));
    TV_Person->setHeaderHidden(true);
    TV_Person->setIndentation(19);
    TV_Person->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TV_Person->setSelectionMode(QAbstractItemView::SingleSelection);
    TV_Person->setMouseTracking(true);
    m_personProxy = new ImageListProxy(personImages(), this);
    m_personProxy->setSourceModel(&m_core.persons());
    TV_Person->setModel(m_personProxy);
    TV_Person->viewport()->installEventFilter(this);

    PM_Person = new QMenu(TV_Person);
    PM_Person->setObjectName(QStringLiteral("PM_Person"));
    TVMI_ShareFile = makeAction(this, "TVMI_ShareFile", u"공개한 파일목록 보기",
                                u"선택한 컴퓨터의 공개된 파일목록을 가져옵니다.");
    TVMI_VChat = makeAction(this, "TVMI_VChat", u"1:1 채팅 신청하기",
                            u"선택한 사용자에게 1:1 채팅을 신청합니다.");
    TVMI_Ping = makeAction(this, "TVMI_Ping", u"사용자 컴퓨터 Ping",
                           u"선택한 사용자의 PC가 Up 상태인지 Down 상태인지를 검사합니다.");
    TVMI_DeleteNode =
        makeAction(this, "TVMI_DeleteNode", u"삭제", u"선택한 그룹 또는 컴퓨터를 삭제합니다.");
    connect(TVMI_ShareFile, &QAction::triggered, this, &TMainForm::TVMI_ShareFileClick);
    connect(TVMI_VChat, &QAction::triggered, this, &TMainForm::TVMI_VChatClick);
    connect(TVMI_Ping, &QAction::triggered, this, &TMainForm::TVMI_PingClick);
    TVMI_DeleteNode->setShortcut(QKeySequence::Delete);
    TVMI_DeleteNode->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(TVMI_DeleteNode, &QAction::triggered, this, &TMainForm::TVMI_DeleteNodeClick);
    PM_Person->addAction(TVMI_ShareFile);
    PM_Person->addAction(TVMI_VChat);
    PM_Person->addAction(TVMI_Ping);
    PM_Person->addSeparator();
    PM_Person->addAction(TVMI_DeleteNode);
    TV_Person->addAction(TVMI_DeleteNode);

    TV_Person->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(TV_Person, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        PM_PersonPopup();
        PM_Person->popup(TV_Person->viewport()->mapToGlobal(pos));
    });

    // As in the share tree, quick moves collapse into one call of TV_PersonChange, 50 ms after the
    // last of them.
    m_personChangeDelay.setSingleShot(true);
    m_personChangeDelay.setInterval(50);
    connect(&m_personChangeDelay, &QTimer::timeout, this, &TMainForm::TV_PersonChange);
    connect(TV_Person->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        PM_PersonPopup(); // keeps the Delete key off the root
        m_personChangeDelay.start();
    });
    PM_PersonPopup();
}

// The single way to panel 2. Hints, core messages and marking results all pass through here, so
// the latest text replaces whatever stood there.
void TMainForm::ShowStatus(const QString &text)
{
    m_statusPanels[2]->setText(text);
}

// Reads the text back from the label itself, so it is exactly what the user sees, including a hint
// that has just replaced an earlier message.
QString TMainForm::statusText() const
{
    return m_statusPanels[2]->text();
}

bool TMainForm::event(QEvent *event)
{
    // Hints of the control or menu item under the mouse go to panel 2.
    if (event->type() == QEvent::StatusTip) {
        // Returning true keeps QMainWindow from handling the tip. It would show it as a temporary
        // status bar message, which hides the panels while it lasts. An empty tip, sent when the
        // pointer leaves a control, clears panel 2.
        ShowStatus(static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

// The filter only adds the selection and then passes the event on, so the tree still handles the
// press in its usual way.
bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == TV_Person->viewport())
            selectNodeUnderMouse(TV_Person, event);
        else if (watched == TV_ShareFile->viewport())
            selectNodeUnderMouse(TV_ShareFile, event);
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::selectNodeUnderMouse(QTreeView *tree, QEvent *event)
{
    // Any mouse button selects the node under the pointer, so the popup acts
    // on the node it was opened over.
    const auto *mouse = static_cast<QMouseEvent *>(event);
    // A press on empty space gives an invalid index and leaves the current node as it was, so a
    // popup opened there still acts on that node.
    const QModelIndex index = tree->indexAt(mouse->position().toPoint());
    if (index.isValid())
        tree->setCurrentIndex(index);
}

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Queued, so that start-up runs from the event loop after the show has been handled, not
    // inside it. Showing the window again later does not start anything, as the flag is never
    // cleared.
    if (!m_startupBegun)
        QMetaObject::invokeMethod(this, &TMainForm::FormActivate, Qt::QueuedConnection);
}

void TMainForm::FormActivate()
{
    // Two shows before the event loop gets its turn queue two calls, and the second one ends here.
    // The flag is set before startUp, so a call arriving while start-up is still running also
    // stops.
    if (m_startupBegun)
        return;
    m_startupBegun = true;

    const auto result = m_core.startUp();
    // The name and address are shown whatever the result, so they can be read behind the failure
    // message too.
    m_statusPanels[0]->setText(m_core.env().ComputerName);
    m_statusPanels[1]->setText(m_core.env().LocalIP);
    if (result == CorvinaCore::StartupResult::Started)
        return;

    m_startupFailed = true;
    m_prompter.beep();
    m_prompter.information(CorvinaCore::startupFailureText(result));
    // A failed start ends through the ordinary close, so FormCloseQuery still runs and shuts the
    // core down. The call is queued to let this handler return first.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

// A close is never refused. What has to be asked or stopped must be dealt with in FormCloseQuery
// before the event is accepted.
void TMainForm::closeEvent(QCloseEvent *event)
{
    FormCloseQuery();
    event->accept();
}

void TMainForm::FormCloseQuery()
{
    // A second close event finds the flag set and does nothing, so the core is shut down once.
    if (m_closed)
        return;
    m_closed = true;
    // The program ends with this window.
    for (QWidget *window :
         {static_cast<QWidget *>(m_downForm.get()), static_cast<QWidget *>(m_chatForm.get()),
          static_cast<QWidget *>(m_waitForm.get()), static_cast<QWidget *>(m_requestDialog.data()),
          static_cast<QWidget *>(m_networkForm.get())}) {
        // The request dialog and the network form are null if they were never needed. By default
        // Qt quits when the last visible window closes, so a companion window left showing would
        // keep the program running.
        if (window)
            window->hide();
    }
    m_core.shutDown();
}

// Called on each change of the current node, before the popup opens and once while building. The
// local address is passed in as well, so the answer can depend on whether the node is this
// computer.
void TMainForm::PM_PersonPopup()
{
    const PersonMenuState state =
        personMenuState(m_core.persons(), m_personProxy->mapToSource(TV_Person->currentIndex()),
                        m_core.env().LocalIP);
    TVMI_ShareFile->setEnabled(state.shareFile);
    TVMI_VChat->setEnabled(state.chat);
    TVMI_Ping->setEnabled(state.ping);
    TVMI_DeleteNode->setEnabled(state.deleteNode);
}

// Selects the list rows that markOwnerRows finds for the current node and reports its status text.
// Since the download command works on the selection, it then applies to these rows.
void TMainForm::TV_PersonChange()
{
    const RowMarking marking =
        markOwnerRows(m_core.persons(), m_personProxy->mapToSource(TV_Person->currentIndex()),
                      m_core.browser().list());
    LV_ShareFile->setEnabled(false);
    selectRowsAndScroll(LV_ShareFile, marking.rows);
    LV_ShareFile->setEnabled(true);
    ShowStatus(marking.status);
}

void TMainForm::TVMI_DeleteNodeClick()
{
    // The enabled state carries the rule of what may be deleted, as set by PM_PersonPopup, so it
    // is tested here too and a direct call cannot get past it.
    const QModelIndex current = TV_Person->currentIndex();
    if (!current.isValid() || !TVMI_DeleteNode->isEnabled())
        return;
    // Taken before the removal, because afterwards the place of the node is gone. The persistent
    // index follows the row if others shift, and turns invalid if its own row is removed. For the
    // first computer of an open group it is the group.
    const QPersistentModelIndex above = TV_Person->indexAbove(current);
    // Only a node with children needs an answer; a single computer or an empty group goes without
    // a question. Answering No leaves the tree as it was.
    if (m_personProxy->rowCount(current) > 0 &&
        !m_prompter.question(uiText(u"선택한 그룹에 포함된 컴퓨터가 있습니다") + u'\n' +
                             uiText(u"삭제하시겠습니까?")))
        return;
    // Repainting is held back until the new current node is set, so the state in between is not
    // drawn. The early returns stand above this line, so updates are turned on again on every
    // path.
    TV_Person->setUpdatesEnabled(false);
    m_core.persons().removeNode(m_personProxy->mapToSource(current));
    if (above.isValid())
        TV_Person->setCurrentIndex(above);
    TV_Person->setUpdatesEnabled(true);
}

// A node without a person record gives null and the command does nothing. Otherwise the browse
// page is brought to the front before the request, so the answers arrive in view.
void TMainForm::TVMI_ShareFileClick()
{
    const QModelIndex node = m_personProxy->mapToSource(TV_Person->currentIndex());
    const TPersonInfo *person = m_core.persons().info(node);
    if (!person)
        return;
    const TPersonInfo chosen = *person; // the tree may change while answers arrive
    E_SearchFileName->clear();
    PC_Message->setCurrentWidget(TabSheet_FileShare);
    m_core.requestShareList(chosen.Name, chosen.IP);
}

void TMainForm::SB_SearchFileClick()
{
    m_core.searchShares(E_SearchFileName->text());
}

void TMainForm::lockBrowsePage(bool locked)
{
    TabSheet_FileShare->setEnabled(!locked);
    // Qt takes the focus from a widget when it is disabled and does not give it back, so the list
    // gets it explicitly once the page is usable again.
    if (!locked)
        LV_ShareFile->setFocus();
}

void TMainForm::TV_ShareFileChange()
{
    // Selection and status are cleared before the lookup, so a node with nothing to mark leaves
    // none of the previous node's rows selected.
    LV_ShareFile->selectionModel()->clearSelection();
    ShowStatus(QString());
    const QModelIndex node = m_shareTreeProxy->mapToSource(TV_ShareFile->currentIndex());
    const RowMarking marking = m_core.browser().rowsForNode(node);
    // An empty status text, not an empty row list, is the sign that there is nothing to mark. A
    // status with no rows is still shown.
    if (marking.status.isEmpty())
        return;
    LV_ShareFile->setEnabled(false);
    selectRowsAndScroll(LV_ShareFile, marking.rows);
    LV_ShareFile->setEnabled(true);
    ShowStatus(marking.status);
}

// Downloading needs rows in the list, deleting does not. With rows present and the root current,
// only the download with subitems is enabled; on a shared folder all three are; with an empty list
// a shared folder can only be deleted.
void TMainForm::PM_DownFolderPopup()
{
    const QModelIndex node = m_shareTreeProxy->mapToSource(TV_ShareFile->currentIndex());
    const int image = m_core.browser().tree().imageIndex(node);
    const bool hasRows = m_core.browser().list().rowCount() > 0;
    MI_DownFolder->setEnabled(
        node.isValid() && hasRows &&
        (image == ShareTreeModel::SharedDriveImage || image == ShareTreeModel::SharedFolderImage));
    MI_DownFolderSub->setEnabled(node.isValid() && hasRows);
    MI_DeleteFolder->setEnabled(node.isValid() && image != ShareTreeModel::RootImage);
}

// The row numbers are collected before anything is removed, since the removal changes the
// selection they come from. They are view rows passed to the source list, so this counts on the
// proxy keeping the order of its source.
void TMainForm::removeSelectedFileRows()
{
    QList<int> rows;
    const QModelIndexList selected = LV_ShareFile->selectionModel()->selectedRows();
    for (const QModelIndex &index : selected)
        rows.append(index.row());
    m_core.browser().list().removeRowList(rows);
    // The row that is current after the removal gets selected, so pressing Delete again goes on
    // from there. Once the list is empty there is no current row and nothing is selected.
    const QModelIndex focus = LV_ShareFile->currentIndex();
    if (focus.isValid())
        LV_ShareFile->selectionModel()->select(focus, QItemSelectionModel::ClearAndSelect |
                                                          QItemSelectionModel::Rows);
}

void TMainForm::MI_DeleteFolderClick()
{
    const QModelIndex current = TV_ShareFile->currentIndex();
    if (!current.isValid() || !MI_DeleteFolder->isEnabled())
        return;
    // Delete may be pressed within the 50 ms wait, while the list still shows another selection.
    // Running the pending change now replaces it with the rows of this node, so that only those
    // are removed below. It has to happen while the node is still in the tree, as the lookup needs
    // it.
    m_shareTreeChangeDelay.stop();
    TV_ShareFileChange();
    if (LV_ShareFile->selectionModel()->hasSelection())
        removeSelectedFileRows();
    const QPersistentModelIndex above = TV_ShareFile->indexAbove(current);
    m_core.browser().tree().removeNode(m_shareTreeProxy->mapToSource(current));
    // Setting the current node starts the delay timer again, so the rows of the node above are
    // marked shortly afterwards.
    if (above.isValid())
        TV_ShareFile->setCurrentIndex(above);
}

void TMainForm::MenuItem2Click()
{
    if (!LV_ShareFile->selectionModel()->hasSelection()) {
        m_prompter.information(uiText(u"삭제할 파일(들)을 선택하세요."));
        return;
    }
    removeSelectedFileRows();
}

void TMainForm::MI_SelectAllFileClick()
{
    LV_ShareFile->selectAll();
}

// Toggling the full range flips each row: of five rows with 1 and 3 selected, 0, 2 and 4 remain
// selected. An empty list has no corner cells to form a range from, hence the early return.
void TMainForm::MI_InvertSelectFileClick()
{
    QAbstractItemModel *model = LV_ShareFile->model();
    if (model->rowCount() == 0)
        return;
    const QItemSelection all(model->index(0, 0),
                             model->index(model->rowCount() - 1, model->columnCount() - 1));
    LV_ShareFile->selectionModel()->select(all, QItemSelectionModel::Toggle);
}

// Returns source rows in ascending order. The selection model does not promise that order, so rows
// picked as 7, 2, 5 come back as 2, 5, 7.
QList<int> TMainForm::selectedFileRows() const
{
    QList<int> rows;
    const QModelIndexList selected = LV_ShareFile->selectionModel()->selectedRows();
    for (const QModelIndex &index : selected)
        rows.append(m_shareListProxy->mapToSource(index).row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// One row and several rows take different ways: a single file can be renamed and its password is
// settled here, while several files share one folder and overwrite choice and go to the core as
// row numbers.
void TMainForm::MI_FileGetClick()
{
    const QList<int> rows = selectedFileRows();
    if (rows.isEmpty()) {
        m_prompter.information(uiText(u"먼저 다운받을 파일(들)을 리스트에서 선택하세요."));
        return;
    }
    if (rows.size() == 1) {
        // Held as a copy, because the password query and the dialog can let events through that
        // change the list before the file is queued.
        const ShareRecord record = m_core.browser().list().record(rows.first());
        const std::optional<QString> password = m_core.singleFilePassword(record);
        // Only a missing value stops the download. An empty password is still a value and goes on.
        if (!password)
            return;
        TDownConfirmForm dialog(m_prompter, this);
        dialog.setSingleFile(elidedPeerText(record.owner) + u" (" + record.ownerIp + u')',
                             record.directory + record.name, record.name);
        dialog.setFolder(m_core.env().DownloadDir);
        if (dialog.exec() != QDialog::Accepted)
            return;
        // The folder is stored only after the dialog was accepted, so a cancelled one leaves the
        // download folder unchanged.
        m_core.setDownloadDir(dialog.folder());
        m_core.queueSingleFile(record, dialog.folder() + u'/' + dialog.fileName(),
                               dialog.overwrite(), *password);
        return;
    }
    const std::optional<DownloadDestination> destination = confirmDestination();
    if (destination)
        m_core.queueSelectedFiles(rows, *destination);
}

void TMainForm::MI_DownFolderClick(int tag)
{
    // Persistent, because the dialog below runs its own event loop and the tree may change
    // meanwhile. The node is therefore tested twice: before asking, and again before queueing in
    // case it was removed during the dialog.
    const QPersistentModelIndex node = m_shareTreeProxy->mapToSource(TV_ShareFile->currentIndex());
    if (!node.isValid())
        return;
    const std::optional<DownloadDestination> destination = confirmDestination();
    if (destination && node.isValid())
        m_core.queueFolderNode(node, tag, *destination);
}

// Asks for the folder and the overwrite choice shared by a group of files. An empty result means
// the user cancelled, and callers must then queue nothing.
std::optional<DownloadDestination> TMainForm::confirmDestination()
{
    TDownConfirmForm dialog(m_prompter, this);
    dialog.setFolder(m_core.env().DownloadDir);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    m_core.setDownloadDir(dialog.folder());
    return DownloadDestination{dialog.folder(), dialog.overwrite()};
}

// The session decides when the windows appear; this only connects its signals to them. The chat
// and waiting windows exist from the start, while the request dialog is made on demand.
void TMainForm::buildChatWindows()
{
    ChatSession &chat = m_core.chat();
    m_chatForm = std::make_unique<TV_Chat>(chat);
    m_waitForm = std::make_unique<TWait_Form>();
    connect(&chat, &ChatSession::waitingShown, m_waitForm.get(), &QWidget::setVisible);
    // The request dialog is made for the first request, kept for the next
    // ones and destroyed only when a request is withdrawn.
    connect(&chat, &ChatSession::requestDialogShown, this,
            [this, &chat](const QString &name, const QString &address) {
                if (!m_requestDialog) {
                    m_requestDialog = new TRepCht_Form;
                    m_requestDialog->setAttribute(Qt::WA_DeleteOnClose, false);
                    // Connected only when the dialog is created. Connecting for each request would
                    // make one click run the session's handler several times.
                    connect(m_requestDialog, &TRepCht_Form::acceptClicked, &chat,
                            &ChatSession::Button1Click);
                    connect(m_requestDialog, &TRepCht_Form::refuseClicked, &chat,
                            &ChatSession::Button2Click);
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
            // The signal may come from a click inside this very dialog, so its deletion waits for
            // the event loop. The pointer is cleared at once, and a request arriving before then
            // gets a new dialog.
            m_requestDialog->deleteLater();
            m_requestDialog = nullptr;
        }
    });
}

void TMainForm::TVMI_VChatClick()
{
    const QModelIndex node = m_personProxy->mapToSource(TV_Person->currentIndex());
    if (const TPersonInfo *person = m_core.persons().info(node))
        m_core.chat().TVMI_VChatClick(person->IP);
}

void TMainForm::TVMI_PingClick()
{
    const QModelIndex node = m_personProxy->mapToSource(TV_Person->currentIndex());
    const TPersonInfo *person = m_core.persons().info(node);
    if (!person)
        return;
    // Each window gets a ping run of its own. The call to exec blocks here until the window is
    // closed, after which both the window and this function end.
    TPingForm window(m_core.createPingRun(), person->Name, person->IP, m_prompter, this);
    window.exec();
}

void TMainForm::SB_DownloadListClick()
{
    m_downForm->showInFront();
}

void TMainForm::SB_FileFolderOpenClick()
{
    // An empty folder name opens nothing. The conversion from a local path makes a proper file
    // URL, so spaces or a "#" in the name do not break it.
    const QString folder = m_core.downloads().downloadFolder();
    if (!folder.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void TMainForm::MnuExpandAllClick()
{
    for (QTreeView *tree : {TV_ShareFile, TV_Person}) {
        // With updates off, a large tree is painted once after all nodes are open rather than
        // repeatedly on the way.
        tree->setUpdatesEnabled(false);
        tree->expandAll();
        tree->setUpdatesEnabled(true);
    }
}

void TMainForm::MnuCollapseAllClick()
{
    for (QTreeView *tree : {TV_ShareFile, TV_Person}) {
        tree->setUpdatesEnabled(false);
        tree->collapseAll();
        tree->setUpdatesEnabled(true);
    }
}

} // namespace corvina
