/*
 * Shows the download queue in its own window and hands the user's commands to the download engine.
 * The table reads the engine's queue through an image proxy, and commands on files send the
 * selected rows, sorted. The engine answers with rows to select, with a path to open, or through
 * signals that update the counters, switch the start button, select a row or bring the window
 * forward. Closing or hiding the window doesn't stop the engine, which is only referenced here and
 * has to outlive the form.
 */
#include "tdownform.h"

#include "downloads/downloadengine.h"
#include "imagelists.h"
#include "viewhelpers.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace corvina {

namespace {

// "NN %" over a bar of that length.
class ProgressDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        // Rows without a percent value are drawn as ordinary cells.
        const QVariant percent = index.data(DownloadQueueModel::PercentRole);
        if (!percent.isValid())
            return QStyledItemDelegate::paint(painter, option, index);
        QStyleOptionProgressBar bar;
        bar.rect = option.rect.adjusted(1, 1, -1, -1);
        bar.minimum = 0;
        bar.maximum = 100;
        // The bar is held within its range, so 130 draws a full bar and -5 an empty one. The text
        // comes from the cell's display value and isn't corrected along with it.
        bar.progress = qBound(0, percent.toInt(), 100);
        bar.text = index.data().toString();
        bar.textVisible = true;
        bar.textAlignment = Qt::AlignCenter;
        // The style reads the direction from the state flags; this one asks for a lying bar.
        bar.state = option.state | QStyle::State_Horizontal;
        QApplication::style()->drawControl(QStyle::CE_ProgressBar, &bar, painter);
    }
};

} // namespace

TDownForm::TDownForm(DownloadEngine &engine, QWidget *parent)
    : QWidget(parent, Qt::Window), m_engine(engine)
{
    setObjectName(QStringLiteral("DownForm"));
    setWindowTitle(uiText(u"다운로드 목록"));
    setWindowIcon(applicationIcon());
    resize(660, 453);

    auto *bar = new QHBoxLayout;
    bar->setSpacing(2);
    BB_Stop = addButton("BB_Stop", "stop", u"모든 다운로드를 중지합니다.");
    BB_StartAll =
        addButton("BB_StartAll", "startall", u"아직 받지 않은 파일들의 다운로드를 시작합니다.");
    BB_Start = addButton("BB_Start", "start", u"선택한 파일들만 다운받습니다.");
    BB_Upward = addButton("BB_Upward", "upward", u"선택한 파일들의 다운로드 순서를 올립니다.");
    BB_Downward =
        addButton("BB_Downward", "downward", u"선택한 파일들의 다운로드 순서를 내립니다.");
    BB_Open = addButton("BB_Open", "open", u"선택한 파일을 엽니다.");
    BB_OpenFolder =
        addButton("BB_OpenFolder", "openfolder", u"가장 최근에 받은 파일이 저장된 폴더를 엽니다.");
    for (QToolButton *button :
         {BB_Stop, BB_StartAll, BB_Start, BB_Upward, BB_Downward, BB_Open, BB_OpenFolder})
        bar->addWidget(button);
    bar->addStretch(1);
    // The start button waits for startEnabledChanged from the engine; UpdateCounters can switch it
    // off but doesn't switch it on.
    BB_Start->setEnabled(false);

    LV_File = new QTableView;
    LV_File->setObjectName(QStringLiteral("LV_File"));
    QFont fixed(QString::fromUtf16(u"굴림체"));
    fixed.setPixelSize(12);
    LV_File->setFont(fixed);
    LV_File->setShowGrid(true);
    LV_File->setSelectionMode(QAbstractItemView::ExtendedSelection);
    LV_File->setSelectionBehavior(QAbstractItemView::SelectRows);
    LV_File->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LV_File->setWordWrap(false);
    LV_File->verticalHeader()->hide();
    LV_File->verticalHeader()->setDefaultSectionSize(20);
    m_proxy = new ImageListProxy(downloadStateImages(), this);
    m_proxy->setSourceModel(&engine.queue());
    // The header has no sections before the model is set, so the widths and the hidden column come
    // after this line.
    LV_File->setModel(m_proxy);
    const int widths[DownloadQueueModel::ColumnCount] = {150, 80,  80,  70,  100,
                                                         300, 100, 105, 200, 0};
    for (int c = 0; c < DownloadQueueModel::ColumnCount; ++c)
        LV_File->horizontalHeader()->resizeSection(c, widths[c]);
    LV_File->horizontalHeader()->setSectionHidden(DownloadQueueModel::ModeColumn, true);
    // The view doesn't take ownership of a delegate, so the table is given as its parent and frees
    // it.
    LV_File->setItemDelegateForColumn(DownloadQueueModel::ProgressColumn,
                                      new ProgressDelegate(LV_File));
    LV_File->horizontalHeader()->setSectionsClickable(true);
    connect(LV_File->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { m_engine.LV_FileColumnClick(column); });

    PopupMenu1 = new QMenu(LV_File);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    MI_SelectAll = makeAction(this, "MI_SelectAll", u"전체 선택(&A)", u"모든 파일을 선택합니다.");
    MI_SelectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    MI_DeleteList = makeAction(this, "MI_DeleteList", u"리스트에서 삭제",
                               u"선택한 파일들을 리스트에서 삭제합니다.");
    MI_DeleteList->setShortcut(QKeySequence::Delete);
    MI_DeleteFile = makeAction(this, "MI_DeleteFile", u"다운받은 파일 삭제",
                               u"다운받은 선택한 파일들을 이 컴퓨터에서 실제로 삭제합니다.");
    PopupMenu1->addAction(MI_SelectAll);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(MI_DeleteList);
    PopupMenu1->addAction(MI_DeleteFile);
    // These two have shortcuts and are added to the table, so the keys work while the focus is in
    // it. MI_DeleteFile, which deletes real files, has no key and is reached through the menu.
    for (QAction *action : {MI_SelectAll, MI_DeleteList}) {
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        LV_File->addAction(action);
    }
    connect(MI_SelectAll, &QAction::triggered, this, &TDownForm::MI_SelectAllClick);
    connect(MI_DeleteList, &QAction::triggered, this, &TDownForm::MI_DeleteListClick);
    connect(MI_DeleteFile, &QAction::triggered, this, &TDownForm::MI_DeleteFileClick);
    LV_File->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(LV_File, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // The menu's state is worked out just before it opens, because the engine may have become
        // busy since the last time.
        PopupMenu1Popup();
        PopupMenu1->popup(LV_File->viewport()->mapToGlobal(pos));
    });

    auto *StsFile = new QStatusBar;
    StsFile->setObjectName(QStringLiteral("StsFile"));
    StsFile->setSizeGripEnabled(false);
    for (int i = 0; i < 5; ++i) {
        m_panels[i] = new QLabel;
        m_panels[i]->setObjectName(QStringLiteral("StsFilePanel%1").arg(i));
        m_panels[i]->setFixedWidth(70);
        m_panels[i]->setFrameShape(QFrame::Panel);
        m_panels[i]->setFrameShadow(QFrame::Sunken);
        StsFile->addWidget(m_panels[i]);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->addLayout(bar);
    layout->addWidget(LV_File, 1);
    layout->addWidget(StsFile);

    connect(BB_Stop, &QToolButton::clicked, &m_engine, &DownloadEngine::BB_StopClick);
    connect(BB_StartAll, &QToolButton::clicked, &m_engine, &DownloadEngine::BB_StartAllClick);
    // Goes through a lambda because the engine knows nothing of the table; the selection is read
    // at the moment of the click.
    connect(BB_Start, &QToolButton::clicked, this,
            [this] { m_engine.BB_StartClick(selectedRows()); });
    connect(BB_Upward, &QToolButton::clicked, this, &TDownForm::BB_UpwardClick);
    connect(BB_Downward, &QToolButton::clicked, this, &TDownForm::BB_DownwardClick);
    connect(BB_Open, &QToolButton::clicked, this, &TDownForm::BB_OpenClick);
    connect(BB_OpenFolder, &QToolButton::clicked, this, &TDownForm::BB_OpenFolderClick);

    connect(&m_engine, &DownloadEngine::countersChanged, this, &TDownForm::UpdateCounters);
    connect(&m_engine, &DownloadEngine::startEnabledChanged, BB_Start, &QWidget::setEnabled);
    connect(&m_engine, &DownloadEngine::showRequested, this, &TDownForm::showInFront);
    connect(&m_engine, &DownloadEngine::selectRequested, this,
            [this](int row) { selectRows({row}); });

    // The window sees Escape before its controls: it hides, the queue runs on.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::hide);

    // Fills the panels and sets the buttons from the queue as it is now; countersChanged reports
    // later changes only.
    UpdateCounters(m_engine.queue().counters());
    showHintsAsToolTips(this);
    if (QScreen *screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QToolButton *TDownForm::addButton(const char *name, const char *icon, const char16_t *hint)
{
    auto *button = new QToolButton;
    button->setObjectName(QLatin1StringView(name));
    button->setAutoRaise(true);
    button->setIcon(namedIcon(icon));
    button->setIconSize(QSize(24, 24));
    button->setStatusTip(uiText(hint));
    return button;
}

bool TDownForm::event(QEvent *event)
{
    // Hints go where every hint of the program goes: the main window's panel.
    if (event->type() == QEvent::StatusTip) {
        // An empty tip is passed on too, so the receiver also learns when a hint is over.
        Q_EMIT hint(static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    }
    return QWidget::event(event);
}

void TDownForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Runs whenever the window is shown, so also when it comes back after Escape has hidden it.
    m_engine.FormShow();
}

// show does nothing for a window that is already visible, so raise and activateWindow are needed
// to bring it up from behind others.
void TDownForm::showInFront()
{
    show();
    raise();
    activateWindow();
}

// The proxy's rows are used as queue rows without mapping, so the proxy must keep the queue's
// order. Sorting gives the engine ascending rows, whatever the order in which they were picked.
QList<int> TDownForm::selectedRows() const
{
    QList<int> rows;
    const QModelIndexList selected = LV_File->selectionModel()->selectedRows();
    for (const QModelIndex &index : selected)
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The first row also becomes the current one, so the arrow keys go on from there. NoUpdate moves
// the current index without touching the selection just made. An empty list leaves the current
// index where it is.
void TDownForm::selectRows(const QList<int> &rows)
{
    selectRowsAndScroll(LV_File, rows);
    if (!rows.isEmpty())
        LV_File->selectionModel()->setCurrentIndex(m_proxy->index(rows.first(), 0),
                                                   QItemSelectionModel::NoUpdate);
}

// Captions and values are paired by position, so the two arrays must keep the same order. With 5
// files in total and 2 complete, the first two panels read "전체: 5" and "완료: 2". An empty queue
// disables the buttons that need files, while BB_OpenFolder stays usable because it doesn't depend
// on the list.
void TDownForm::UpdateCounters(const DownloadCounters &counters)
{
    const char16_t *captions[5] = {u"전체: ", u"완료: ", u"대기: ", u"실패: ", u"중지: "};
    const int values[5] = {counters.total, counters.complete, counters.waiting, counters.failed,
                           counters.stopped};
    for (int i = 0; i < 5; ++i)
        m_panels[i]->setText(uiText(captions[i]) + QString::number(values[i]));
    const bool any = counters.total > 0;
    for (QToolButton *button : {BB_Stop, BB_StartAll, BB_Upward, BB_Downward, BB_Open})
        button->setEnabled(any);
    if (!any)
        BB_Start->setEnabled(false);
}

// Selects the rows that the engine returns, so the selection can follow the moved files and a
// second click moves them further. If rows 2 and 3 come back as 1 and 2, those are selected next.
void TDownForm::BB_UpwardClick()
{
    selectRows(m_engine.BB_UpwardClick(selectedRows()));
}

void TDownForm::BB_DownwardClick()
{
    selectRows(m_engine.BB_DownwardClick(selectedRows()));
}

void TDownForm::BB_OpenClick()
{
    const QString path = m_engine.BB_OpenClick(selectedRows());
    // An empty path means there is nothing to open.
    if (!path.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void TDownForm::BB_OpenFolderClick()
{
    // The folder comes from the engine and not from the selection, so no row has to be selected.
    const QString folder = m_engine.downloadFolder();
    if (!folder.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void TDownForm::MI_SelectAllClick()
{
    LV_File->selectAll();
    LV_File->setFocus();
}

// The engine is called even with nothing selected, but the table's selection is then left alone.
// Otherwise the rows it returns, numbered as after the removal, become the new selection.
void TDownForm::MI_DeleteListClick()
{
    const QList<int> selected = selectedRows();
    const QList<int> kept = m_engine.MI_DeleteListClick(selected);
    if (!selected.isEmpty())
        selectRows(kept);
}

void TDownForm::MI_DeleteFileClick()
{
    m_engine.MI_DeleteFileClick(selectedRows());
}

// Deleting real files is offered only while starting is possible and the engine is idle. An empty
// queue rules it out as well, since UpdateCounters switches BB_Start off.
void TDownForm::PopupMenu1Popup()
{
    MI_DeleteFile->setEnabled(BB_Start->isEnabled() && !m_engine.isBusy());
}

} // namespace corvina
