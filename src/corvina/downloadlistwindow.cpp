#include "downloadlistwindow.h"

#include "prompter.h"

#include "downloadlistmodel.h"
#include "downloads/downloadengine.h"
#include "downloads/queueprogress.h"
#include "durationtext.h"
#include "imagelists.h"
#include "userinterface.h"
#include "viewhelpers.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace corvina {

namespace {

// "NN %" over a bar of that length, readable on the bar's filled part
// and on the rest alike: each part gets the text in its own contrast.
class ProgressDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const QVariant percent = index.data(DownloadListModel::PercentRole);
        if (!percent.isValid())
            return QStyledItemDelegate::paint(painter, option, index);
        QStyleOptionProgressBar bar;
        bar.rect = option.rect.adjusted(1, 1, -1, -1);
        bar.minimum = 0;
        bar.maximum = 100;
        bar.progress = qBound(0, percent.toInt(), 100);
        bar.textVisible = false;
        bar.state = option.state | QStyle::State_Horizontal;
        bar.palette = option.palette;
        QApplication::style()->drawControl(QStyle::CE_ProgressBar, &bar, painter);
        const QString text = index.data().toString();
        const int filled = bar.rect.width() * bar.progress / 100;
        const QRect done(bar.rect.left(), bar.rect.top(), filled, bar.rect.height());
        painter->save();
        painter->setFont(option.font);
        painter->setClipRect(done);
        painter->setPen(option.palette.color(QPalette::HighlightedText));
        painter->drawText(bar.rect, Qt::AlignCenter, text);
        painter->setClipRect(bar.rect.adjusted(filled, 0, 0, 0));
        painter->setPen(option.palette.color(QPalette::Text));
        painter->drawText(bar.rect, Qt::AlignCenter, text);
        painter->restore();
    }
};

} // namespace

DownloadListWindow::DownloadListWindow(DownloadEngine &engine, Prompter &prompter, QWidget *parent)
    : QWidget(parent, Qt::Window), m_engine(engine), m_prompter(prompter)
{
    setObjectName(QStringLiteral("downloadListWindow"));
    setWindowTitle(tr("다운로드 목록"));
    setWindowIcon(applicationIcon());
    resize(660, 453);

    auto *bar = new QHBoxLayout;
    bar->setSpacing(2);
    stopButton = addButton("stopButton", "stop", tr("모든 다운로드를 중지합니다."));
    startAllButton = addButton("startAllButton", "startall",
                               tr("아직 받지 않은 파일들의 다운로드를 시작합니다."));
    startSelectedButton =
        addButton("startSelectedButton", "start", tr("선택한 파일들만 다운받습니다."));
    moveUpButton =
        addButton("moveUpButton", "upward", tr("선택한 파일들의 다운로드 순서를 올립니다."));
    moveDownButton =
        addButton("moveDownButton", "downward", tr("선택한 파일들의 다운로드 순서를 내립니다."));
    openButton = addButton("openButton", "open", tr("선택한 파일을 엽니다."));
    openFolderButton = addButton("openFolderButton", "openfolder",
                                 tr("가장 최근에 받은 파일이 저장된 폴더를 엽니다."));
    for (QToolButton *button : {stopButton, startAllButton, startSelectedButton, moveUpButton,
                                moveDownButton, openButton, openFolderButton})
        bar->addWidget(button);
    bar->addStretch(1);
    startSelectedButton->setEnabled(false);

    entryList = new QTableView;
    entryList->setObjectName(QStringLiteral("entryList"));
    QFont fixed(fixedPitchFontFamily());
    fixed.setPixelSize(12);
    entryList->setFont(fixed);
    entryList->setShowGrid(true);
    entryList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    entryList->setSelectionBehavior(QAbstractItemView::SelectRows);
    entryList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    entryList->setWordWrap(false);
    entryList->verticalHeader()->hide();
    entryList->verticalHeader()->setDefaultSectionSize(20);
    m_model = new DownloadListModel(engine.list(), this);
    m_proxy = new ImageListProxy(downloadStateImages(), this);
    m_proxy->setSourceModel(m_model);
    entryList->setModel(m_proxy);
    // The list follows the entry being fetched, wherever it is in the list.
    connect(&engine.list(), &DownloadList::entryChanged, this, [this](quint64, int row) {
        const DownloadEntry &entry = m_engine.list().entry(row);
        if (entry.state == DownloadState::Connecting)
            entryList->scrollTo(m_proxy->index(row, 0));
    });
    // Sizes of 13 digits (terabytes) fit their columns whole.
    const int digits =
        entryList->fontMetrics().horizontalAdvance(QStringLiteral("0000000000000")) + 10;
    const int widths[DownloadListModel::ColumnCount] = {
        150, qMax(80, digits), qMax(80, digits), 70, 100, 300, 100, 105, 200, 0};
    for (int c = 0; c < DownloadListModel::ColumnCount; ++c)
        entryList->horizontalHeader()->resizeSection(c, widths[c]);
    entryList->horizontalHeader()->setSectionHidden(DownloadListModel::ModeColumn, true);
    entryList->setItemDelegateForColumn(DownloadListModel::ProgressColumn,
                                        new ProgressDelegate(entryList));
    entryList->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    entryList->horizontalHeader()->setStretchLastSection(true);
    connect(entryList, &QAbstractItemView::doubleClicked, this, &DownloadListWindow::onOpenClicked);
    entryList->horizontalHeader()->setSectionsClickable(true);
    entryList->horizontalHeader()->setSortIndicatorShown(true);
    entryList->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    connect(entryList->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        // The first click sorts up, the next down (nothing while a file is
        // started or received).
        if (column < 0 || column >= DownloadListModel::ColumnCount || m_engine.isBusy() ||
            m_engine.list().count() == 0)
            return;
        m_engine.sortBy(DownloadListModel::sortKeyOf(column), m_descending[column]);
        entryList->horizontalHeader()->setSortIndicator(
            column, m_descending[column] ? Qt::DescendingOrder : Qt::AscendingOrder);
        m_descending[column] = !m_descending[column];
    });

    entryMenu = new QMenu(entryList);
    entryMenu->setObjectName(QStringLiteral("entryMenu"));
    selectAllAction =
        makeAction(this, "selectAllAction", tr("전체 선택(&A)"), tr("모든 파일을 선택합니다."));
    selectAllAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    removeFromListAction = makeAction(this, "removeFromListAction", tr("리스트에서 삭제"),
                                      tr("선택한 파일들을 리스트에서 삭제합니다."));
    removeFromListAction->setShortcut(QKeySequence::Delete);
    deleteFilesAction = makeAction(this, "deleteFilesAction", tr("다운받은 파일 삭제"),
                                   tr("다운받은 선택한 파일들을 이 컴퓨터에서 실제로 삭제합니다."));
    startOverAction = makeAction(this, "startOverAction", tr("처음부터 다시 받기"),
                                 tr("선택한 파일들을 이어받지 않고 처음부터 다시 받습니다."));
    openAction = makeAction(this, "openAction", tr("열기(&O)"), tr("선택한 파일을 엽니다."));
    openFolderAction = makeAction(this, "openFolderAction", tr("폴더 열기(&F)"),
                                  tr("선택한 파일이 저장된 폴더를 엽니다."));
    startAction = makeAction(this, "startAction", tr("다운받기(&S)"),
                             tr("선택한 파일들을 받습니다(받은 부분은 이어받습니다)."));
    stopAction =
        makeAction(this, "stopAction", tr("중지(&T)"), tr("선택한 파일들의 다운로드를 멈춥니다."));
    entryMenu->addAction(openAction);
    entryMenu->addAction(openFolderAction);
    entryMenu->addSeparator();
    entryMenu->addAction(startAction);
    entryMenu->addAction(stopAction);
    entryMenu->addAction(startOverAction);
    entryMenu->addSeparator();
    entryMenu->addAction(selectAllAction);
    entryMenu->addSeparator();
    entryMenu->addAction(removeFromListAction);
    entryMenu->addAction(deleteFilesAction);
    for (QAction *action : {selectAllAction, removeFromListAction}) {
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        entryList->addAction(action);
    }
    connect(selectAllAction, &QAction::triggered, this, &DownloadListWindow::onSelectAllTriggered);
    connect(removeFromListAction, &QAction::triggered, this,
            &DownloadListWindow::onRemoveFromListTriggered);
    connect(deleteFilesAction, &QAction::triggered, this,
            &DownloadListWindow::onDeleteFilesTriggered);
    connect(startOverAction, &QAction::triggered, this,
            [this] { m_engine.requeueTold(selectedIds(), true); });
    connect(startAction, &QAction::triggered, this,
            [this] { m_engine.requeueTold(selectedIds(), false); });
    connect(stopAction, &QAction::triggered, this, [this] { m_engine.stopEntries(selectedIds()); });
    connect(openAction, &QAction::triggered, this, &DownloadListWindow::onOpenClicked);
    connect(openFolderAction, &QAction::triggered, this,
            &DownloadListWindow::onOpenEntryFolderTriggered);
    entryList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(entryList, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        updateEntryMenu();
        entryMenu->popup(entryList->viewport()->mapToGlobal(pos));
    });

    auto *counterBar = new QStatusBar;
    counterBar->setObjectName(QStringLiteral("counterBar"));
    counterBar->setSizeGripEnabled(false);
    const QStringList captions = counterCaptions();
    for (int i = 0; i < 5; ++i) {
        m_panels[i] = new QLabel;
        m_panels[i]->setObjectName(QStringLiteral("counterPanel%1").arg(i));
        // As wide as the list shows them, or wider where a language's
        // caption needs it.
        m_panels[i]->setFixedWidth(
            qMax(70, m_panels[i]->fontMetrics().horizontalAdvance(captions[i] + u"0000") + 8));
        m_panels[i]->setFrameShape(QFrame::Panel);
        m_panels[i]->setFrameShadow(QFrame::Sunken);
        counterBar->addWidget(m_panels[i]);
    }
    m_progressLabel = new QLabel;
    m_progressLabel->setObjectName(QStringLiteral("queueProgressLabel"));
    counterBar->addWidget(m_progressLabel, 1);
    m_noticeLabel = new QLabel;
    m_noticeLabel->setObjectName(QStringLiteral("noticeLabel"));
    m_noticeLabel->setWordWrap(true);
    m_noticeLabel->hide();
    m_progress = new QueueProgress(engine.list(), {}, this);
    connect(m_progress, &QueueProgress::changed, this, &DownloadListWindow::showProgress);
    // A rate that falls to nothing is seen without a change of the list.
    auto *tick = new QTimer(this);
    connect(tick, &QTimer::timeout, this, [this] {
        if (isVisible())
            showProgress();
    });
    tick->start(1000);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->addLayout(bar);
    layout->addWidget(entryList, 1);
    layout->addWidget(m_noticeLabel);
    layout->addWidget(counterBar);

    connect(stopButton, &QToolButton::clicked, &m_engine, &DownloadEngine::stop);
    connect(startAllButton, &QToolButton::clicked, &m_engine, &DownloadEngine::startAll);
    connect(startSelectedButton, &QToolButton::clicked, this,
            [this] { m_engine.start(selectedIds()); });
    connect(moveUpButton, &QToolButton::clicked, this, &DownloadListWindow::onMoveUpClicked);
    connect(moveDownButton, &QToolButton::clicked, this, &DownloadListWindow::onMoveDownClicked);
    connect(openButton, &QToolButton::clicked, this, &DownloadListWindow::onOpenClicked);
    connect(openFolderButton, &QToolButton::clicked, this,
            &DownloadListWindow::onOpenFolderClicked);

    connect(&m_engine, &DownloadEngine::countersChanged, this, &DownloadListWindow::showCounters);
    // Starting the chosen entries is for a queue that starts nothing now.
    connect(&m_engine, &DownloadEngine::busyChanged, startSelectedButton, [this](bool busy) {
        startSelectedButton->setEnabled(!busy && m_engine.list().count());
    });
    connect(&m_engine, &DownloadEngine::queueFinished, this, &DownloadListWindow::showInFront);

    // The window sees Escape before its controls: it hides, the queue runs on.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::hide);

    showCounters(m_engine.list().counters());
    showHintsAsToolTips(this);
    if (QScreen *screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

DownloadListWindow::~DownloadListWindow()
{
    saveLayout();
}

QToolButton *DownloadListWindow::addButton(const char *name, const char *icon, const QString &hint)
{
    auto *button = new QToolButton;
    button->setObjectName(QLatin1StringView(name));
    button->setAutoRaise(true);
    button->setIcon(namedIcon(icon));
    button->setIconSize(QSize(24, 24));
    button->setStatusTip(hint);
    return button;
}

bool DownloadListWindow::event(QEvent *event)
{
    // Hints go where every hint of the program goes: the main window's panel.
    if (event->type() == QEvent::StatusTip) {
        Q_EMIT hint(static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    }
    return QWidget::event(event);
}

void DownloadListWindow::pointOut(quint64 id)
{
    showInFront();
    selectIds({id});
}

void DownloadListWindow::showInFront()
{
    show();
    raise();
    activateWindow();
}

QList<int> DownloadListWindow::selectedRows() const
{
    QList<int> rows;
    const QModelIndexList selected = entryList->selectionModel()->selectedRows();
    for (const QModelIndex &index : selected)
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void DownloadListWindow::selectRows(const QList<int> &rows)
{
    selectRowsAndScroll(entryList, rows);
    if (!rows.isEmpty())
        entryList->selectionModel()->setCurrentIndex(m_proxy->index(rows.first(), 0),
                                                     QItemSelectionModel::NoUpdate);
}

QStringList DownloadListWindow::counterCaptions()
{
    return {tr("전체: "), tr("완료: "), tr("대기: "), tr("실패: "), tr("중지: ")};
}

void DownloadListWindow::showCounters(const DownloadCounters &counters)
{
    const QStringList captions = counterCaptions();
    const int values[5] = {counters.total, counters.complete, counters.waiting, counters.failed,
                           counters.stopped};
    for (int i = 0; i < 5; ++i)
        m_panels[i]->setText(captions[i] + QString::number(values[i]));
    const bool any = counters.total > 0;
    for (QToolButton *button :
         {stopButton, startAllButton, moveUpButton, moveDownButton, openButton})
        button->setEnabled(any);
    startSelectedButton->setEnabled(any && !m_engine.isBusy());
}

void DownloadListWindow::onMoveUpClicked()
{
    selectIds(m_engine.moveUp(selectedIds()));
}

void DownloadListWindow::onMoveDownClicked()
{
    selectIds(m_engine.moveDown(selectedIds()));
}

void DownloadListWindow::onOpenClicked()
{
    const QList<quint64> chosen = selectedIds();
    switch (m_engine.checkOpen(chosen)) {
    case DownloadEngine::OpenRefusal::None:
        if (const DownloadEntry *entry = m_engine.list().entryWithId(chosen.first()))
            openLocal(entry->localTarget);
        return;
    case DownloadEngine::OpenRefusal::NothingChosen:
        return m_prompter.information(tr("열기할 파일을 선택하세요."));
    case DownloadEngine::OpenRefusal::SeveralChosen:
        return m_prompter.information(tr("파일을 하나만 선택해서 이 기능을 사용하세요."));
    case DownloadEngine::OpenRefusal::NoFile:
        return m_prompter.information(tr("아직 다운받지 않거나 파일이 없습니다."));
    case DownloadEngine::OpenRefusal::Transferring:
        return m_prompter.information(tr("전송이 진행중인 파일은 열 수 없습니다."));
    }
}

void DownloadListWindow::onOpenFolderClicked()
{
    const QString folder = m_engine.downloadFolder();
    if (!folder.isEmpty())
        openLocal(folder);
}

void DownloadListWindow::onOpenEntryFolderTriggered()
{
    const QList<quint64> chosen = selectedIds();
    const DownloadEntry *entry =
        chosen.size() == 1 ? m_engine.list().entryWithId(chosen.first()) : nullptr;
    if (!entry)
        return onOpenFolderClicked();
    openLocal(QFileInfo(entry->localTarget).absolutePath());
}

void DownloadListWindow::openLocal(const QString &path)
{
    m_noticeLabel->hide();
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        return;
    // Where no desktop answers (no file manager, no program for the type).
    m_noticeLabel->setText(tr("이 컴퓨터에는 이것을 열 프로그램이 없습니다: %1").arg(path));
    m_noticeLabel->show();
}

void DownloadListWindow::showProgress()
{
    const QueueProgress::Figures f = m_progress->figures();
    if (f.current == 0 || f.bytesPerSecond <= 0) {
        m_progressLabel->setText(f.filesLeft > 0 ? tr("남은 파일 %n개", nullptr, f.filesLeft)
                                                 : QString());
        return;
    }
    QString text = tr("%1/s").arg(readableSize(qint64(f.bytesPerSecond)));
    if (f.currentSecondsLeft >= 0)
        text += u"  " + tr("이 파일 %1 남음").arg(durationText(f.currentSecondsLeft));
    text += u"  " + tr("남은 파일 %n개", nullptr, f.filesLeft);
    if (f.queueSecondsLeft >= 0)
        text +=
            u' ' +
            tr("(%1, %2 남음)").arg(readableSize(f.bytesLeft), durationText(f.queueSecondsLeft));
    m_progressLabel->setText(text);
}

void DownloadListWindow::setLayoutFile(const QString &path)
{
    m_layoutFile = path;
    const QSettings layout(path, QSettings::IniFormat);
    if (const QByteArray geometry = layout.value("downloadList/geometry").toByteArray();
        !geometry.isEmpty())
        restoreGeometry(geometry);
    if (const QByteArray columns = layout.value("downloadList/columns").toByteArray();
        !columns.isEmpty()) {
        entryList->horizontalHeader()->restoreState(columns);
        entryList->horizontalHeader()->setSectionHidden(DownloadListModel::ModeColumn, true);
    }
}

void DownloadListWindow::saveLayout() const
{
    if (m_layoutFile.isEmpty())
        return;
    QSettings layout(m_layoutFile, QSettings::IniFormat);
    layout.setValue("downloadList/geometry", saveGeometry());
    layout.setValue("downloadList/columns", entryList->horizontalHeader()->saveState());
}

void DownloadListWindow::hideEvent(QHideEvent *event)
{
    if (!event->spontaneous())
        saveLayout();
    QWidget::hideEvent(event);
}

void DownloadListWindow::onSelectAllTriggered()
{
    entryList->selectAll();
    entryList->setFocus();
}

void DownloadListWindow::onRemoveFromListTriggered()
{
    const QList<quint64> chosen = selectedIds();
    if (chosen.isEmpty()) {
        m_prompter.information(tr("먼저 리스트에서 삭제할 파일들을 선택하세요."));
        return;
    }
    // One entry goes at once; many only when the user says so.
    if (chosen.size() > 1 &&
        !m_prompter.question(tr("선택한 항목 %n개를 리스트에서 삭제할까요? (받은 파일은 남습니다)",
                                nullptr, int(chosen.size()))))
        return;
    selectIds(m_engine.remove(chosen));
}

void DownloadListWindow::onDeleteFilesTriggered()
{
    const QList<quint64> chosen = selectedIds();
    if (chosen.isEmpty()) {
        m_prompter.information(tr("먼저 리스트에서 실제로 삭제할 파일들을 선택하세요."));
        return;
    }
    const std::optional<int> deleted = m_engine.deleteDownloadedFiles(chosen);
    if (!deleted) {
        m_prompter.information(tr("전송이 진행중일 때는 다운받은 파일을 삭제할 수 없습니다."));
        return;
    }
    m_prompter.information(tr("총 %n 개의 파일을 컴퓨터에서 삭제하였습니다.", nullptr, *deleted));
}

QList<quint64> DownloadListWindow::selectedIds() const
{
    return m_engine.list().idsOf(selectedRows());
}

void DownloadListWindow::selectIds(const QList<quint64> &ids)
{
    selectRows(m_engine.list().rowsOf(ids));
}

void DownloadListWindow::updateEntryMenu()
{
    const QList<quint64> chosen = selectedIds();
    deleteFilesAction->setEnabled(startSelectedButton->isEnabled() && !m_engine.isBusy());
    for (QAction *action : {startOverAction, startAction, stopAction})
        action->setEnabled(!chosen.isEmpty());
    openAction->setEnabled(chosen.size() == 1);
    openFolderAction->setEnabled(chosen.size() <= 1);
}

} // namespace corvina
