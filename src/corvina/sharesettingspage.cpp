#include "sharesettingspage.h"

#include "shareregistrymodel.h"

#include "imagelists.h"
#include "prompter.h"
#include "registry/sharepassword.h"
#include "registry/shareregistry.h"
#include "shareentryicons.h"
#include "sharepropertiesdialog.h"
#include "viewhelpers.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

namespace corvina {

namespace {

const char *const AddFileHint =
    QT_TRANSLATE_NOOP("corvina::ShareSettingsPage", "새로운 파일(들)을 공유합니다.");
const char *const AddDirHint =
    QT_TRANSLATE_NOOP("corvina::ShareSettingsPage",
                      "새로운 폴더를 공유합니다(하위 폴더는 자동으로 공유되지 않습니다).");

} // namespace

ShareSettingsPage::ShareSettingsPage(ShareRegistry &registry, Prompter &prompter, QWidget *parent)
    : QWidget(parent), m_registry(registry), m_prompter(prompter)
{
    setObjectName(QStringLiteral("shareSettingsPage"));
    buildList();
    buildMenu();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(shareList, 1);
    layout->addWidget(buildButtons());
    updateFileListMenu();
}

void ShareSettingsPage::buildList()
{
    shareList = new QTableView(this);
    shareList->setObjectName(QStringLiteral("shareList"));
    shareList->setShowGrid(true);
    shareList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    shareList->setSelectionBehavior(QAbstractItemView::SelectRows);
    shareList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    shareList->setWordWrap(false);
    shareList->setIconSize(ShareEntryIconProxy::ShareEntryIconSize);
    shareList->verticalHeader()->hide();
    shareList->verticalHeader()->setDefaultSectionSize(shareList->fontMetrics().height() + 6);
    m_iconProxy = new ShareEntryIconProxy(fileImages(), this);
    m_model = new ShareRegistryModel(m_registry, this);
    m_iconProxy->setSourceModel(m_model);
    shareList->setModel(m_iconProxy);
    shareList->setAcceptDrops(true);
    shareList->viewport()->setAcceptDrops(true);
    shareList->viewport()->installEventFilter(this);

    QHeaderView *header = shareList->horizontalHeader();
    header->setHighlightSections(false);
    header->setSectionsClickable(true);
    const int widths[] = {330, 80, 400, 200};
    for (int c = 0; c < 4; ++c)
        header->resizeSection(c, widths[c]);
    header->setStretchLastSection(true); // the folder takes what room is left
    connect(header, &QHeaderView::sectionClicked, this,
            &ShareSettingsPage::onShareListHeaderClicked);
    connect(shareList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ShareSettingsPage::updateFileListMenu);
}

QAction *ShareSettingsPage::makeAction(const char *name, const QString &caption,
                                       const QString &hint, void (ShareSettingsPage::*handler)())
{
    QAction *action = corvina::makeAction(this, name, caption, hint);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(action, &QAction::triggered, this, handler);
    addAction(action); // shortcuts work while the focus is on this page
    return action;
}

void ShareSettingsPage::buildMenu()
{
    addFileAction = makeAction("addFileAction", tr("공유추가(파일)"), tr(AddFileHint),
                               &ShareSettingsPage::onAddFileTriggered);
    addFileAction->setShortcut(QKeySequence(Qt::Key_Insert));
    addFolderAction = makeAction("addFolderAction", tr("공유추가(폴더)"), tr(AddDirHint),
                                 &ShareSettingsPage::onAddFolderTriggered);
    addFolderAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Insert));
    unshareAction = makeAction("unshareAction", tr("공유해제"), tr("공유를 해제합니다."),
                               &ShareSettingsPage::onUnshareTriggered);
    unshareAction->setShortcut(QKeySequence(Qt::Key_Delete));
    selectAllAction =
        makeAction("selectAllAction", tr("전체 선택(&A)"), tr("모든 파일과 폴더를 선택합니다."),
                   &ShareSettingsPage::onSelectAllTriggered);
    selectAllAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    setCommentAction = makeAction("setCommentAction", tr("설명 넣기"),
                                  tr("선택한 파일 또는 폴더에 설명을 입력/수정/삭제합니다."),
                                  &ShareSettingsPage::onSetCommentTriggered);
    setPasswordAction = makeAction("setPasswordAction", tr("비밀번호 넣기"),
                                   tr("선택한 파일 또는 폴더에 비밀번호를 입력/수정/삭제합니다."),
                                   &ShareSettingsPage::onSetPasswordTriggered);
    propertiesAction = makeAction("propertiesAction", tr("등록 정보"),
                                  tr("선택한 파일 또는 폴더의 등록 정보를 표시합니다."),
                                  &ShareSettingsPage::onPropertiesTriggered);
    openAction = makeAction("openAction", tr("열기"), tr("선택한 파일 또는 폴더를 엽니다."),
                            &ShareSettingsPage::onOpenTriggered);

    fileListMenu = new QMenu(this);
    fileListMenu->setObjectName(QStringLiteral("fileListMenu"));
    fileListMenu->addActions({addFileAction, addFolderAction, unshareAction, selectAllAction});
    fileListMenu->addSeparator();
    fileListMenu->addActions({setCommentAction, setPasswordAction, propertiesAction, openAction});

    shareList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(shareList, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        updateFileListMenu();
        fileListMenu->popup(shareList->viewport()->mapToGlobal(pos));
    });
}

QWidget *ShareSettingsPage::buildButtons()
{
    const auto button = [this](const char *name, const QString &caption, const QString &hint,
                               void (ShareSettingsPage::*handler)()) {
        auto *b = new QPushButton(caption);
        b->setObjectName(QLatin1StringView(name));
        b->setStatusTip(hint);
        connect(b, &QPushButton::clicked, this, handler);
        return b;
    };
    addFileButton = button("addFileButton", tr("공유추가(파일)"), tr(AddFileHint),
                           &ShareSettingsPage::onAddFileTriggered);
    addFolderButton = button("addFolderButton", tr("공유추가(폴더)"), tr(AddDirHint),
                             &ShareSettingsPage::onAddFolderTriggered);
    importSambaButton = button(
        "importSambaButton", tr("공유추가(윈도우즈)"),
        tr("윈도우즈의 공유 폴더를 이곳에 등록합니다(하위 폴더는 자동으로 공유되지 않습니다)."),
        &ShareSettingsPage::onImportSambaClicked);
    unshareButton = button("unshareButton", tr("공유해제"), tr("공유된 파일(들)을 해제합니다."),
                           &ShareSettingsPage::onUnshareTriggered);

    auto *bar = new QWidget;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(addFileButton);
    row->addWidget(addFolderButton);
    row->addWidget(importSambaButton);
    row->addWidget(unshareButton);
    row->addStretch(1);
    return bar;
}

// The table's indexes belong to the proxy and are mapped back to registry rows. The selection
// model reports rows in the order of its ranges, so they are sorted: picking row 5 and then row 2
// gives 2, 5, and rows.first() is the topmost entry for the comment and password dialogs.
QList<int> ShareSettingsPage::selectedRows() const
{
    QList<int> rows;
    const QModelIndexList selected = shareList->selectionModel()->selectedRows();
    for (const QModelIndex &index : selected)
        rows.append(m_iconProxy->mapToSource(index).row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Returning true keeps a drag or drop with URLs from the table's own handling; other drags return
// false and go on to it. DragMove is answered as well as DragEnter, since the target is asked
// again while the pointer moves.
bool ShareSettingsPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != shareList->viewport())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // Drag enter and drag move events both derive from QDropEvent, so one cast serves the two
        // cases.
        auto *drag = static_cast<QDropEvent *>(event);
        if (drag->mimeData()->hasUrls()) {
            drag->acceptProposedAction();
            return true;
        }
        return false;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        if (!drop->mimeData()->hasUrls())
            return false;
        drop->acceptProposedAction();
        dropUrls(drop->mimeData()->urls());
        return true;
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void ShareSettingsPage::dropUrls(const QList<QUrl> &urls)
{
    QStringList files;
    QStringList folders;
    for (const QUrl &url : urls) {
        const QFileInfo info(url.toLocalFile());
        if (!url.isLocalFile() || !url.host().isEmpty() || !info.exists()) {
            m_prompter.information(tr("이 컴퓨터에 있는 파일과 폴더만 공유할 수 있습니다: %1")
                                       .arg(url.toDisplayString()));
            return;
        }
        (info.isDir() ? folders : files).append(QDir::cleanPath(info.absoluteFilePath()));
    }
    if (!files.isEmpty())
        addEntries(files, ShareKind::File);
    if (!folders.isEmpty())
        addEntries(folders, ShareKind::Folder);
    showShareStatus();
}

// Climbs from the page to the top window and fails at the first stack that shows another branch.
// Just the stacks are asked, unlike isVisible, so a page in a hidden or minimised window still
// counts as shown.
bool ShareSettingsPage::isShownPage() const
{
    for (const QWidget *w = this; w; w = w->parentWidget()) {
        const auto *stack = qobject_cast<const QStackedWidget *>(w->parentWidget());
        if (stack && stack->currentWidget() != w)
            return false;
    }
    return true;
}

void ShareSettingsPage::addEntries(const QStringList &paths, ShareKind kind)
{
    bool full = false;
    {
        ShareRegistry::ChangeBatch batch(m_registry);
        for (const QString &path : paths)
            full |= m_registry.addEntry(path, {}, {}, kind) == AddShareResult::Full;
    }
    if (full)
        m_prompter.information(shareRegistryFullMessage());
}

void ShareSettingsPage::onAddFileTriggered()
{
    const QString folder = m_fileDialogFolder.isEmpty() ? QDir::homePath() : m_fileDialogFolder;
    const QStringList files = m_prompter.openFiles(tr("공유할 파일(들)을 선택하세요"), folder);
    if (files.isEmpty())
        return;
    m_fileDialogFolder = QFileInfo(files.first()).absolutePath();
    if (!QFileInfo::exists(files.first()))
        return;
    addEntries(files, ShareKind::File);
    showShareStatus();
}

void ShareSettingsPage::onAddFolderTriggered()
{
    const QString folder = m_prompter.folder(tr("공유할 폴더를 선택하세요"), QString());
    if (folder.isEmpty())
        return;
    addEntries({folder}, ShareKind::Folder);
    showShareStatus();
}

// The page doesn't read the system's shares itself; whoever is connected to the signal does the
// import.
void ShareSettingsPage::onImportSambaClicked()
{
    Q_EMIT importSystemSharesRequested();
}

void ShareSettingsPage::onUnshareTriggered()
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty()) {
        m_prompter.information(tr("먼저 공유삭제(해제)할 파일 또는 폴더를 선택하세요."));
        return;
    }
    shareList->setUpdatesEnabled(false);
    m_registry.removeRows(rows);
    const QModelIndex focused = shareList->currentIndex();
    if (focused.isValid())
        shareList->selectionModel()->select(focused, QItemSelectionModel::ClearAndSelect |
                                                         QItemSelectionModel::Rows);
    shareList->setUpdatesEnabled(true);
    showShareStatus();
}

void ShareSettingsPage::onSelectAllTriggered()
{
    shareList->selectAll();
    shareList->setFocus();
}

void ShareSettingsPage::onSetCommentTriggered()
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty()) {
        m_prompter.information(tr("먼저 설명을 넣을 파일 또는 폴더를 선택하세요."));
        return;
    }
    const auto text = m_prompter.input(tr("설명넣기"), tr("참고사항: "),
                                       m_registry.entry(rows.first()).comment, false);
    if (!text)
        return;
    m_registry.setComment(rows, *text);
}

void ShareSettingsPage::onSetPasswordTriggered()
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty()) {
        m_prompter.information(tr("먼저 비밀번호를 넣을 파일 또는 폴더를 선택하세요."));
        return;
    }
    const QString current = unscramblePassword(m_registry.entry(rows.first()).password.trimmed());
    const auto text =
        m_prompter.input(tr("비밀번호넣기"), tr("공유파일의 비밀번호: "), current, true);
    if (!text)
        return;
    m_registry.setPassword(rows, *text);
}

void ShareSettingsPage::onPropertiesTriggered()
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty()) {
        m_prompter.information(tr("파일을 선택하세요."));
        return;
    }
    if (rows.size() > 1) {
        m_prompter.information(tr("파일을 하나만 선택해서 이 기능을 사용하세요."));
        return;
    }
    auto *dialog = new SharePropertiesDialog(
        ShareRegistry::fullPath(m_registry.entry(rows.first())), window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

void ShareSettingsPage::onOpenTriggered()
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty()) {
        m_prompter.information(tr("파일 또는 폴더를 선택하세요."));
        return;
    }
    if (rows.size() > 1) {
        m_prompter.information(tr("파일 또는 폴더를 하나만 선택해서 이 기능을 사용하세요."));
        return;
    }
    QDesktopServices::openUrl(
        QUrl::fromLocalFile(ShareRegistry::fullPath(m_registry.entry(rows.first()))));
}

// Just the unshare action follows the selection, which also switches its Delete key off. The other
// handlers that need a selection show a message when there is none.
void ShareSettingsPage::updateFileListMenu()
{
    unshareAction->setEnabled(shareList->selectionModel()->hasSelection());
}

void ShareSettingsPage::onShareListHeaderClicked(int column)
{
    m_registry.sortByField(column);
}

void ShareSettingsPage::showShareStatus()
{
    if (!isShownPage())
        return;
    const qsizetype files = m_registry.refreshFolderCounts();
    Q_EMIT statusText(shareStatusText(files, m_registry.count()));
}

} // namespace corvina
