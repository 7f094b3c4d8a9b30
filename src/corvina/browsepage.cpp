#include "browsepage.h"

#include "bytecount.h"

#include "common/asciitext.h"
#include "diagnostics/networkchecktexts.h"
#include "downloadconfirmdialog.h"
#include "imagelists.h"
#include "prompter.h"
#include "sharelistmodel.h"
#include "sharetreemodel.h"
#include "viewhelpers.h"

#include <QAction>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QShortcut>
#include <QSplitter>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

namespace corvina {

BrowsePage::BrowsePage(CorvinaCore &core, Prompter &prompter, QWidget *peerTree, QWidget *parent)
    : QWidget(parent), m_core(core), m_prompter(prompter), m_picker(core.downloadOrders(), prompter)
{
    m_listModel = new ShareListModel(m_browser, this);
    m_treeModel = new ShareTreeModel(m_browser, this);
    setObjectName(QStringLiteral("browsePage"));
    auto *page = new QVBoxLayout(this);
    page->addLayout(buildSearchBar());
    buildFolderTree();
    buildFileList();

    auto *left = new QSplitter(Qt::Vertical);
    left->addWidget(m_folderTree);
    left->addWidget(peerTree);
    auto *split = new QSplitter(Qt::Horizontal);
    split->addWidget(left);
    split->addWidget(m_fileList);
    split->setStretchFactor(1, 1);
    split->setSizes({280, 880});
    split->setChildrenCollapsible(false);
    page->addWidget(split, 1);

    connect(&m_browser, &ShareBrowser::fileCountChanged, fileCountLabel,
            [this](int count) { fileCountLabel->setNum(count); });
    connect(&m_browser, &ShareBrowser::firstAnswersWaitEnded, this, [this] { lock(false); });
    connect(&m_browser, &ShareBrowser::recordsAdded, this, [this] {
        if (!m_browser.isFullTold())
            tellStreaming();
    });
    connect(&m_browser, &ShareBrowser::answersEnded, this, &BrowsePage::plannedFolderListed);
    // Another listing, or the folder's rows removed: the folder waits no more.
    connect(&m_browser, &ShareBrowser::treeReset, this, [this] { m_folderAwaitingList.reset(); });
    connect(&m_browser, &ShareBrowser::treeNodeRemoved, this,
            [this] { m_folderAwaitingList.reset(); });
    connect(&m_browser, &ShareBrowser::rowsLimited, this, [this](int rowsHeld) {
        Q_EMIT statusMessage(tr("파일이 너무 많아 %1개까지만 보여 줍니다.").arg(rowsHeld));
    });
    connect(&m_browser, &ShareBrowser::noSharesAnswered, this, &BrowsePage::onNoSharesAnswered);
    connect(&m_browser, &ShareBrowser::nothingFound, this, &BrowsePage::onNothingFound);
    updateFolderTreeMenu();
}

QLayout *BrowsePage::buildSearchBar()
{
    auto *bar = new QHBoxLayout;
    auto *searchCaption = new QLabel(tr("검색어"));
    searchCaption->setStatusTip(
        tr("파일명, 파일설명, 파일 소유자의 이름에서 대소문자 구분없이 검색합니다"));
    searchEdit = new QLineEdit;
    searchEdit->setObjectName(QStringLiteral("searchEdit"));
    searchEdit->setStatusTip(tr("복수 검색어인 경우는 ',' 문자로 분리해서 입력하세요"));
    searchButton = new QToolButton;
    searchButton->setObjectName(QStringLiteral("searchButton"));
    searchButton->setText(tr("검색"));
    searchButton->setStatusTip(tr("검색을 시작합니다."));
    connect(searchButton, &QToolButton::clicked, this, &BrowsePage::onSearchClicked);
    // Enter starts the search (and is taken, so nothing beeps).
    connect(searchEdit, &QLineEdit::returnPressed, this, &BrowsePage::onSearchClicked);
    downloadFolderButton = new QToolButton;
    downloadFolderButton->setObjectName(QStringLiteral("downloadFolderButton"));
    downloadFolderButton->setIcon(folderTreeImages().value(ShareTreeModel::FolderImage));
    downloadFolderButton->setStatusTip(tr("받은 파일들이 저장된 파일받기 폴더를 엽니다."));
    connect(downloadFolderButton, &QToolButton::clicked, this, &BrowsePage::openDownloadFolder);
    downloadListButton = new QToolButton;
    downloadListButton->setObjectName(QStringLiteral("downloadListButton"));
    downloadListButton->setIcon(namedIcon("downloadlist"));
    downloadListButton->setStatusTip(tr("다운로드 목록 화면을 보여줍니다."));
    connect(downloadListButton, &QToolButton::clicked, this, &BrowsePage::downloadListRequested);
    browseTitleLabel = new QLabel;
    browseTitleLabel->setObjectName(QStringLiteral("browseTitleLabel"));
    browseTitleLabel->setTextFormat(Qt::PlainText);
    // What a listing or search came to when it is not an error (nothing
    // shared, nothing found, no answer): told here, not in a box.
    outcomeLabel = new QLabel;
    outcomeLabel->setObjectName(QStringLiteral("outcomeLabel"));
    outcomeLabel->setTextFormat(Qt::PlainText);
    outcomeLabel->setWordWrap(true);
    fileCountLabel = new QLabel(QStringLiteral("0"));
    fileCountLabel->setObjectName(QStringLiteral("fileCountLabel"));
    bar->addWidget(searchCaption);
    bar->addWidget(searchEdit, 1);
    bar->addWidget(searchButton);
    bar->addWidget(downloadFolderButton);
    bar->addWidget(downloadListButton);
    bar->addSpacing(12);
    bar->addWidget(browseTitleLabel, 1);
    bar->addWidget(outcomeLabel, 2);
    bar->addWidget(fileCountLabel);
    return bar;
}

void BrowsePage::buildFolderTree()
{
    m_folderTree = new QTreeView;
    m_folderTree->setObjectName(QStringLiteral("folderTree"));
    m_folderTree->setUniformRowHeights(true); // lays out a large tree without asking every row
    m_folderTree->setHeaderHidden(true);
    m_folderTree->setIndentation(19);
    m_folderTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_folderTree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_shareTreeProxy = new ImageListProxy(folderTreeImages(), this);
    m_shareTreeProxy->setSourceModel(m_treeModel);
    m_folderTree->setModel(m_shareTreeProxy);
    m_folderTree->viewport()->installEventFilter(this);

    folderTreeMenu = new QMenu(m_folderTree);
    folderTreeMenu->setObjectName(QStringLiteral("folderTreeMenu"));
    downloadFolderAction = makeAction(this, "downloadFolderAction", tr("다운받기"),
                                      tr("선택한 항목의 파일(들)만 다운받습니다"));
    downloadFolderAction->setData(1);
    downloadFolderTreeAction =
        makeAction(this, "downloadFolderTreeAction", tr("다운받기(하위포함)"),
                   tr("선택한 항목과 하위 항목(들)의 파일(들)을 다운받습니다"));
    downloadFolderTreeAction->setData(2);
    for (QAction *action : {downloadFolderAction, downloadFolderTreeAction})
        connect(action, &QAction::triggered, this,
                [this, action] { onDownloadFolderTriggered(action->data().toInt()); });
    removeFolderRowsAction = makeAction(this, "removeFolderRowsAction", tr("삭제"),
                                        tr("선택한 항목과 관련 파일(들)을 삭제합니다"));
    removeFolderRowsAction->setShortcut(QKeySequence::Delete);
    removeFolderRowsAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(removeFolderRowsAction, &QAction::triggered, this,
            &BrowsePage::onRemoveFolderRowsTriggered);
    m_folderTree->addAction(removeFolderRowsAction);
    folderTreeMenu->addAction(downloadFolderAction);
    folderTreeMenu->addAction(downloadFolderTreeAction);
    folderTreeMenu->addSeparator();
    folderTreeMenu->addAction(removeFolderRowsAction);
    m_folderTree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_folderTree, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        updateFolderTreeMenu();
        folderTreeMenu->popup(m_folderTree->viewport()->mapToGlobal(pos));
    });

    m_folderChangeDelay.setSingleShot(true);
    m_folderChangeDelay.setInterval(50);
    connect(&m_folderChangeDelay, &QTimer::timeout, this, &BrowsePage::onFolderSelectionChanged);
    connect(m_folderTree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        updateFolderTreeMenu();
        m_folderChangeDelay.start();
    });
    // The folders show expanded as they arrive: each new folder is opened
    // once, when it gets its first child, never the whole tree again.
    connect(m_folderTree->model(), &QAbstractItemModel::rowsInserted, m_folderTree,
            [this](const QModelIndex &parent) {
                if (parent.isValid() && !m_folderTree->isExpanded(parent))
                    m_folderTree->expand(parent);
            });
}

void BrowsePage::buildFileList()
{
    m_fileList = new QTreeView;
    m_fileList->setObjectName(QStringLiteral("fileList"));
    m_fileList->setRootIsDecorated(false);
    m_fileList->setUniformRowHeights(true);
    m_fileList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_fileList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_fileList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_fileList->viewport()->setCursor(Qt::PointingHandCursor);
    m_shareListProxy = new ImageListProxy(fileImages(), this);
    m_shareListProxy->setSourceModel(m_listModel);
    m_fileList->setModel(m_shareListProxy);
    // A size of 13 digits (terabytes) fits its column whole.
    const int sizeWidth =
        m_fileList->fontMetrics().horizontalAdvance(QStringLiteral("0000000000000")) + 16;
    const int widths[] = {200, qMax(65, sizeWidth), 280, 280, 100, 105};
    for (int c = 0; c < 6; ++c)
        m_fileList->header()->resizeSection(c, widths[c]);
    m_fileList->header()->setSectionsClickable(true);
    m_fileList->header()->setSortIndicatorShown(true);
    m_fileList->header()->setSortIndicator(-1, Qt::AscendingOrder);
    connect(m_fileList->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        // The browser keeps the order; the header shows which it took.
        const bool descending = m_browser.sortsDescendingNext(column);
        m_browser.sortByField(column);
        m_fileList->header()->setSortIndicator(column, descending ? Qt::DescendingOrder
                                                                  : Qt::AscendingOrder);
    });

    fileListMenu = new QMenu(m_fileList);
    fileListMenu->setObjectName(QStringLiteral("fileListMenu"));
    downloadFilesAction = makeAction(this, "downloadFilesAction", tr("선택한 파일 다운받기"),
                                     tr("선택한 파일을 이 컴퓨터로 가져옵니다."));
    connect(downloadFilesAction, &QAction::triggered, this, &BrowsePage::onDownloadFilesTriggered);
    connect(m_fileList, &QAbstractItemView::doubleClicked, this,
            &BrowsePage::onDownloadFilesTriggered);
    // Enter does what a double click does.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto *enter = new QShortcut(QKeySequence(key), m_fileList);
        enter->setContext(Qt::WidgetShortcut);
        connect(enter, &QShortcut::activated, this, &BrowsePage::onDownloadFilesTriggered);
    }
    QAction *selectAll = makeAction(this, "selectAllFilesAction", tr("전체 선택(&A)"),
                                    tr("모든 파일을 선택합니다."));
    selectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    connect(selectAll, &QAction::triggered, this, &BrowsePage::onSelectAllFilesTriggered);
    QAction *invert = makeAction(fileListMenu, "invertSelectionAction", tr("선택 반전(&I)"),
                                 tr("선택하지 않은 파일를 선택하고 선택한 파일을 선택해제합니다."));
    connect(invert, &QAction::triggered, this, &BrowsePage::onInvertSelectionTriggered);
    QAction *removeRows = makeAction(this, "removeRowsAction", tr("삭제"),
                                     tr("선택된 파일(들)을 목록에서 삭제합니다."));
    removeRows->setShortcut(QKeySequence::Delete);
    connect(removeRows, &QAction::triggered, this, &BrowsePage::onRemoveRowsTriggered);
    fileListMenu->addAction(downloadFilesAction);
    fileListMenu->addSeparator();
    fileListMenu->addAction(selectAll);
    fileListMenu->addAction(invert);
    fileListMenu->addAction(removeRows);
    for (QAction *action : {selectAll, removeRows}) {
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        m_fileList->addAction(action);
    }
    m_fileList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_fileList, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        fileListMenu->popup(m_fileList->viewport()->mapToGlobal(pos));
    });
}

bool BrowsePage::eventFilter(QObject *watched, QEvent *event)
{
    // Any mouse button selects the node under the pointer, so the popup
    // acts on the node it was opened over.
    if (event->type() == QEvent::MouseButtonPress && watched == m_folderTree->viewport()) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QModelIndex index = m_folderTree->indexAt(mouse->position().toPoint());
        if (index.isValid())
            m_folderTree->setCurrentIndex(index);
    }
    return QWidget::eventFilter(watched, event);
}

void BrowsePage::clearSearch()
{
    searchEdit->clear();
}

void BrowsePage::focusSearch()
{
    searchEdit->setFocus(Qt::ShortcutFocusReason);
    searchEdit->selectAll();
}

bool BrowsePage::refresh()
{
    if (!isEnabled())
        return false; // the first answers are still coming in
    switch (m_browser.asked()) {
    case ShareBrowser::Asked::OneComputer:
        listShares(m_listedName, m_browser.askedAddress());
        return true;
    case ShareBrowser::Asked::Anyone:
        if (m_searched.isEmpty())
            return false;
        searchEdit->setText(m_searched);
        onSearchClicked();
        return true;
    default:
        return false;
    }
}

void BrowsePage::markRows(const QList<int> &rows)
{
    m_fileList->setEnabled(false);
    selectRowsAndScroll(m_fileList, rows);
    m_fileList->setEnabled(true);
}

void BrowsePage::onSearchClicked()
{
    const QString query = searchEdit->text();
    const SearchQueryCheck check = checkSearchQuery(query);
    if (check.refused) {
        if (!check.message.isEmpty())
            m_prompter.information(check.message);
        return;
    }
    browseTitleLabel->setText(query);
    m_searched = query;
    outcomeLabel->clear();
    lock(true);
    tellWaiting(tr("조건에 맞는 공개된 파일의 목록을 가져오고 있습니다. "));
    // The page shows itself locked before the answers start coming in.
    QTimer::singleShot(0, this, [this, query] { m_core.searchShares(m_browser, query); });
}

void BrowsePage::listShares(const QString &computerName, const QString &address)
{
    browseTitleLabel->setText(tr("%1 님의 공개 파일").arg(elidedPeerText(computerName)));
    m_listedName = computerName;
    outcomeLabel->clear();
    lock(true);
    tellWaiting(tr("공개한 파일의 목록을 가져오고 있습니다. "));
    QTimer::singleShot(0, this, [this, address] { m_core.listShares(m_browser, address); });
}

void BrowsePage::tellWaiting(const QString &what)
{
    Q_EMIT statusMessage(what + tr("%1초 동안만 기다리세요").arg(ShareBrowser::AnswerWait / 1000));
}

void BrowsePage::onNoSharesAnswered()
{
    tellOutcome(tr("공개한 파일이 하나도 없습니다"));
}

void BrowsePage::onNothingFound()
{
    // A computer asked for its list that never answered is not one that
    // shares nothing: it is off, or its program or its firewall is silent.
    if (m_browser.asked() == ShareBrowser::Asked::OneComputer)
        tellOutcome(NetworkCheckTexts::noAnswer(m_core.options().port).finding);
    else
        tellOutcome(tr("조건에 맞는 공개된 파일이 없습니다"));
}

void BrowsePage::tellOutcome(const QString &text)
{
    outcomeLabel->setText(text);
    outcomeLabel->setToolTip(text);
    Q_EMIT statusMessage(text);
    Q_EMIT outcomeTold(text);
}

void BrowsePage::lock(bool locked)
{
    setEnabled(!locked);
    if (!locked)
        m_fileList->setFocus();
}

void BrowsePage::onFolderSelectionChanged()
{
    m_fileList->selectionModel()->clearSelection();
    m_streamingShown = false;
    Q_EMIT statusMessage(QString());
    const ShareFolderTree::NodeId node =
        m_treeModel->nodeOf(m_shareTreeProxy->mapToSource(m_folderTree->currentIndex()));
    const RowMarking marking = m_browser.rowsForNode(node);
    if (marking.status.isEmpty())
        return;
    markRows(marking.rows);
    Q_EMIT statusMessage(marking.status);
}

void BrowsePage::updateFolderTreeMenu()
{
    const QModelIndex node = m_shareTreeProxy->mapToSource(m_folderTree->currentIndex());
    const int image = m_treeModel->imageIndex(node);
    const bool hasRows = m_browser.recordCount() > 0;
    downloadFolderAction->setEnabled(
        node.isValid() && hasRows &&
        (image == ShareTreeModel::SharedDriveImage || image == ShareTreeModel::SharedFolderImage));
    downloadFolderTreeAction->setEnabled(node.isValid() && hasRows);
    removeFolderRowsAction->setEnabled(node.isValid() && image != ShareTreeModel::RootImage);
}

void BrowsePage::removeSelectedFileRows()
{
    QList<int> rows;
    const QModelIndexList selected = m_fileList->selectionModel()->selectedRows();
    for (const QModelIndex &index : selected)
        rows.append(m_shareListProxy->mapToSource(index).row());
    m_browser.removeRecords(rows);
    const QModelIndex focus = m_fileList->currentIndex();
    if (focus.isValid())
        m_fileList->selectionModel()->select(focus, QItemSelectionModel::ClearAndSelect |
                                                        QItemSelectionModel::Rows);
}

void BrowsePage::onRemoveFolderRowsTriggered()
{
    const QModelIndex current = m_folderTree->currentIndex();
    if (!current.isValid() || !removeFolderRowsAction->isEnabled())
        return;
    m_folderChangeDelay.stop();
    onFolderSelectionChanged();
    if (m_fileList->selectionModel()->hasSelection())
        removeSelectedFileRows();
    const QPersistentModelIndex above = m_folderTree->indexAbove(current);
    m_browser.removeTreeNode(m_treeModel->nodeOf(m_shareTreeProxy->mapToSource(current)));
    if (above.isValid())
        m_folderTree->setCurrentIndex(above);
}

void BrowsePage::onRemoveRowsTriggered()
{
    if (!m_fileList->selectionModel()->hasSelection()) {
        m_prompter.information(tr("삭제할 파일(들)을 선택하세요."));
        return;
    }
    removeSelectedFileRows();
}

void BrowsePage::onSelectAllFilesTriggered()
{
    m_fileList->selectAll();
}

void BrowsePage::onInvertSelectionTriggered()
{
    QAbstractItemModel *model = m_fileList->model();
    if (model->rowCount() == 0)
        return;
    const QItemSelection all(model->index(0, 0),
                             model->index(model->rowCount() - 1, model->columnCount() - 1));
    m_fileList->selectionModel()->select(all, QItemSelectionModel::Toggle);
}

QList<int> BrowsePage::selectedFileRows() const
{
    QList<int> rows;
    const QModelIndexList selected = m_fileList->selectionModel()->selectedRows();
    for (const QModelIndex &index : selected)
        rows.append(m_shareListProxy->mapToSource(index).row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void BrowsePage::onDownloadFilesTriggered()
{
    const QList<int> rows = selectedFileRows();
    if (rows.isEmpty()) {
        m_prompter.information(tr("먼저 다운받을 파일(들)을 리스트에서 선택하세요."));
        return;
    }
    if (rows.size() == 1) {
        const ShareRecord record = m_browser.record(rows.first());
        m_picker.askSingleFilePassword(record, [this, record](std::optional<QString> password) {
            if (!password)
                return;
            DownloadConfirmDialog dialog(m_prompter, this);
            dialog.setSingleFile(elidedPeerText(record.owner) + u" (" + record.ownerIp + u')',
                                 record.directory + record.name, record.name);
            dialog.setFolder(m_core.env().downloadDir);
            dialog.setPartCheck([this](const QString &target) {
                return m_core.downloads().list().holdsPartAt(target);
            });
            if (dialog.exec() != QDialog::Accepted)
                return;
            m_core.setDownloadDir(dialog.folder());
            m_picker.queueSingleFile(record, dialog.folder() + u'/' + dialog.fileName(),
                                     dialog.overwrite(), *password);
        });
        return;
    }
    QList<ShareRecord> chosen; // a copy: while a prompt waits, answers may change the list
    QStringList owners;
    qint64 bytes = 0;
    for (int row : rows) {
        if (row >= 0 && row < m_browser.recordCount()) {
            chosen.append(m_browser.record(row));
            bytes += parseByteCount(chosen.last().size).value_or(0);
            const QString owner =
                elidedPeerText(chosen.last().owner) + u" (" + chosen.last().ownerIp + u')';
            if (!owners.contains(owner))
                owners.append(owner);
        }
    }
    const std::optional<DownloadDestination> destination =
        confirmDestination([&](DownloadConfirmDialog &dialog) {
            dialog.setSeveralFiles(owners.size() == 1
                                       ? owners.first()
                                       : tr("컴퓨터 %n대", nullptr, int(owners.size())),
                                   int(chosen.size()), bytes);
        });
    if (!destination)
        return;
    m_picker.queueFiles(m_browser, chosen, *destination);
}

void BrowsePage::onDownloadFolderTriggered(int tag)
{
    const QPersistentModelIndex node = m_shareTreeProxy->mapToSource(m_folderTree->currentIndex());
    if (!node.isValid())
        return;
    const ShareFolderTree::NodeId id = m_treeModel->nodeOf(node);
    const std::optional<DownloadDestination> destination = confirmDestination();
    if (!destination || !node.isValid())
        return;
    // A folder is planned from its whole listing, never from the rows that
    // came so far.
    if (m_browser.awaitsAnswers()) {
        m_folderAwaitingList = FolderAwaitingList{id, tag, *destination};
        tellStreaming();
        return;
    }
    m_picker.queueNode(m_browser, id, tag, *destination);
}

void BrowsePage::tellStreaming()
{
    m_streamingShown = m_browser.awaitsAnswers();
    if (!m_streamingShown) {
        Q_EMIT statusMessage(QString());
        return;
    }
    QString text = tr("목록을 받고 있습니다: 지금까지 %n개", nullptr, m_browser.recordCount());
    if (m_folderAwaitingList)
        text += tr(" (목록을 다 받으면 폴더를 다운받습니다)");
    Q_EMIT statusMessage(text);
}

void BrowsePage::plannedFolderListed()
{
    if (std::exchange(m_streamingShown, false))
        Q_EMIT statusMessage(QString());
    if (const std::optional<FolderAwaitingList> folder = std::exchange(m_folderAwaitingList, {}))
        m_picker.queueNode(m_browser, folder->node, folder->tag, folder->destination);
}

std::optional<DownloadDestination>
BrowsePage::confirmDestination(const std::function<void(DownloadConfirmDialog &)> &describe)
{
    DownloadConfirmDialog dialog(m_prompter, this);
    dialog.setFolder(m_core.env().downloadDir);
    if (describe)
        describe(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    m_core.setDownloadDir(dialog.folder());
    return DownloadDestination{dialog.folder(), dialog.overwrite()};
}

void BrowsePage::openDownloadFolder()
{
    const QString folder = m_core.downloads().downloadFolder();
    if (!folder.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

} // namespace corvina
