#include "sharefixture.h"
#include "testports.h"

#include "formhost.h"
#include "imagelists.h"
#include "itemroles.h"
#include "loopbackcoreoptions.h"
#include "prompter.h"
#include "registry/sharepassword.h"
#include "registry/shareregistry.h"
#include "scriptedprompter.h"
#include "shareentryicons.h"
#include "sharepropertiesdialog.h"
#include "shareregistrymodel.h"
#include "sharesettingspage.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace corvina;

namespace {

QString k(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// Receives what the page opens.
class UrlSink : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    // QDesktopServices calls this through its name, given as the string "open". It has to stay a
    // slot taking one QUrl: a rename still compiles, but the URLs no longer arrive.
    void open(const QUrl &url) { urls << url; }
};

// Both sides of an image comparison pass through here, so they share one pixel format and QCOMPARE
// judges the pixels, not the way each icon happens to be stored.
QImage imageOf(const QIcon &icon, QSize size)
{
    return icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

quint16 testPort()
{
    // The leading :: picks the function of testports.h. Without it the lookup ends at this
    // function itself, which takes no argument, and the call does not compile.
    return ::testPort(4211);
}

} // namespace

class tst_ShareSettingsPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void layout();
    void menuAndHints();
    void addFiles();
    void addFolder();
    void cancelledDialogsAddNothing();
    void refusedWhenFull();
    void deleteRows();
    void selectAll();
    void comment();
    void password();
    // The _data suffix ties this to onlyOneRow(), which then runs once for each row of the table,
    // with init() and cleanup() around each run.
    void onlyOneRow_data();
    void onlyOneRow();
    void properties();
    void open();
    void popupEnablesDelete();
    void columnClickSorts();
    void icons();
    void shortcuts();
    void statusOnlyOnTheShownPage();
    void mainWindowPage();

private:
    void add(const QString &relative, ShareKind kind = ShareKind::File);
    void select(const QList<int> &rows);
    // Actions are found by object name, so a renamed action shows up as a null pointer at run
    // time, not as a compile error.
    QAction *action(const char *name)
    {
        return m_page->findChild<QAction *>(QLatin1StringView(name));
    }
    // Looked up on each call, because init() makes a new page, and with it a new view, for each
    // test run.
    QTableView *list() { return m_page->findChild<QTableView *>(QStringLiteral("shareList")); }

    ShareFixture m_fx;
    ShareRegistry *m_registry = nullptr;
    ScriptedPrompter *m_prompter = nullptr;
    ShareSettingsPage *m_page = nullptr;
    QSignalSpy *m_status = nullptr;
};

// docs/ report.doc (10)  five.txt (5)  more.txt (3)    music/ a.mp3  b.mp3  .c  sub/x
void tst_ShareSettingsPage::initTestCase()
{
    // The sizes differ on purpose of the checks: properties() expects 10 bytes for this file, and
    // columnClickSorts() needs 5 and 10 to give a clear order.
    m_fx.file(QStringLiteral("docs/report.doc"), 10);
    m_fx.file(QStringLiteral("docs/five.txt"), 5);
    m_fx.file(QStringLiteral("docs/more.txt"), 3);
    m_fx.file(QStringLiteral("music/a.mp3"), 1);
    m_fx.file(QStringLiteral("music/b.mp3"), 1);
    // The hidden file counts towards the folder's total, while sub/x in the next line does not:
    // music is expected to show "3 files" for a.mp3, b.mp3 and .c.
    m_fx.file(QStringLiteral("music/.c"), 1);
    m_fx.file(QStringLiteral("music/sub/x"), 1);
}

void tst_ShareSettingsPage::init()
{
    m_registry = new ShareRegistry;
    m_prompter = new ScriptedPrompter;
    m_page = new ShareSettingsPage(*m_registry, *m_prompter);
    m_status = new QSignalSpy(m_page, &ShareSettingsPage::statusText);
}

// Goes in the reverse order of init(): the page is built on the registry and the prompter, so it
// has to be gone before they are.
void tst_ShareSettingsPage::cleanup()
{
    delete m_status;
    delete m_page;
    delete m_prompter;
    delete m_registry;
}

void tst_ShareSettingsPage::add(const QString &relative, ShareKind kind)
{
    // A failed QCOMPARE returns from this helper, not from the test that called it.
    QCOMPARE(m_registry->addEntry(m_fx.path(relative), {}, {}, kind), AddShareResult::Added);
}

// Replaces the selection with whole rows. The row numbers fit both the view's model and
// m_registry, since a sort reorders the registry itself, as columnClickSorts() shows.
void tst_ShareSettingsPage::select(const QList<int> &rows)
{
    QItemSelectionModel *selection = list()->selectionModel();
    selection->clearSelection();
    for (int row : rows)
        selection->select(list()->model()->index(row, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // NoUpdate moves the current index to the last row given and leaves the selection alone. With
    // an empty list the current index stays where it was, so a row can be current while nothing is
    // selected.
    if (!rows.isEmpty())
        selection->setCurrentIndex(list()->model()->index(rows.last(), 0),
                                   QItemSelectionModel::NoUpdate);
}

void tst_ShareSettingsPage::layout()
{
    QTableView *view = list();
    QVERIFY(view);
    QCOMPARE(m_page->objectName(), QStringLiteral("shareSettingsPage"));
    QHeaderView *header = view->horizontalHeader();
    QCOMPARE(header->count(), 4); // the stored password is no column
    const int widths[] = {330, 80, 400, 200};
    for (int c = 0; c < 3; ++c) {
        QCOMPARE(header->sectionSize(c), widths[c]);
        QVERIFY(!header->isSectionHidden(c));
    }
    QVERIFY(header->stretchLastSection());
    QCOMPARE(view->model()->headerData(0, Qt::Horizontal).toString(), k(u"파일명"));
    QCOMPARE(view->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(view->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(view->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(view->showGrid());

    const struct
    {
        const char *name;
        const char16_t *caption;
        const char16_t *hint;
    } buttons[] = {
        {"addFileButton", u"공유추가(파일)", u"새로운 파일(들)을 공유합니다."},
        {"addFolderButton", u"공유추가(폴더)",
         u"새로운 폴더를 공유합니다(하위 폴더는 자동으로 공유되지 않습니다)."},
        {"importSambaButton", u"공유추가(윈도우즈)",
         u"윈도우즈의 공유 폴더를 이곳에 등록합니다(하위 폴더는 자동으로 공유되지 않습니다)."},
        {"unshareButton", u"공유해제", u"공유된 파일(들)을 해제합니다."},
    };
    for (const auto &b : buttons) {
        auto *button = m_page->findChild<QPushButton *>(QLatin1StringView(b.name));
        QVERIFY2(button, b.name);
        QCOMPARE(button->text(), k(b.caption));
        QCOMPARE(button->statusTip(), k(b.hint));
    }
}

void tst_ShareSettingsPage::menuAndHints()
{
    auto *menu = m_page->findChild<QMenu *>(QStringLiteral("fileListMenu"));
    QVERIFY(menu);
    // The order of this table is the order expected in the menu. A null name stands for the
    // separator, here between selecting all and setting a comment.
    const struct
    {
        const char *name;
        const char16_t *caption;
        const char16_t *hint;
        QKeySequence shortcut;
    } items[] = {
        {"addFileAction", u"공유추가(파일)", u"새로운 파일(들)을 공유합니다.",
         QKeySequence(Qt::Key_Insert)},
        {"addFolderAction", u"공유추가(폴더)",
         u"새로운 폴더를 공유합니다(하위 폴더는 자동으로 공유되지 않습니다).",
         QKeySequence(Qt::CTRL | Qt::Key_Insert)},
        {"unshareAction", u"공유해제", u"공유를 해제합니다.", QKeySequence(Qt::Key_Delete)},
        {"selectAllAction", u"전체 선택(&A)", u"모든 파일과 폴더를 선택합니다.",
         QKeySequence(Qt::CTRL | Qt::Key_A)},
        {nullptr, nullptr, nullptr, {}},
        {"setCommentAction",
         u"설명 넣기",
         u"선택한 파일 또는 폴더에 설명을 입력/수정/삭제합니다.",
         {}},
        {"setPasswordAction",
         u"비밀번호 넣기",
         u"선택한 파일 또는 폴더에 비밀번호를 입력/수정/삭제합니다.",
         {}},
        {"propertiesAction", u"등록 정보", u"선택한 파일 또는 폴더의 등록 정보를 표시합니다.", {}},
        {"openAction", u"열기", u"선택한 파일 또는 폴더를 엽니다.", {}},
    };
    const QList<QAction *> actions = menu->actions();
    // Has to come before the loop: equal sizes are what keeps items[i] within the table.
    QCOMPARE(actions.size(), int(std::size(items)));
    for (int i = 0; i < actions.size(); ++i) {
        const auto &item = items[i];
        if (!item.name) {
            QVERIFY(actions[i]->isSeparator());
            continue;
        }
        QCOMPARE(actions[i]->objectName(), QLatin1StringView(item.name));
        QCOMPARE(actions[i]->text(), k(item.caption));
        QCOMPARE(actions[i]->statusTip(), k(item.hint));
        QCOMPARE(actions[i]->shortcut(), item.shortcut);
    }
}

void tst_ShareSettingsPage::addFiles()
{
    const QString report = m_fx.path(QStringLiteral("docs/report.doc"));
    const QString five = m_fx.path(QStringLiteral("docs/five.txt"));
    m_prompter->fileAnswers = {{report, five, report, m_fx.path(QStringLiteral("docs/gone"))},
                               {m_fx.path(QStringLiteral("music/a.mp3"))}};
    m_page->onAddFileTriggered();
    QCOMPARE(m_prompter->fileTitles, QStringList{k(u"공유할 파일(들)을 선택하세요")});
    QCOMPARE(m_prompter->fileFolders, QStringList{QDir::homePath()});
    QCOMPARE(m_registry->count(), 2);
    QCOMPARE(m_registry->entry(0).caption, QStringLiteral("report.doc"));
    QCOMPARE(m_registry->entry(1).caption, QStringLiteral("five.txt"));
    QVERIFY(m_prompter->informations.isEmpty()); // refusals are silent
    QCOMPARE(m_status->count(), 1);
    QCOMPARE(m_status->last().at(0).toString(),
             k(u"공유 설정 (현재:2 files 2 items, 최대:100 items)"));

    // The next time it opens where the files were chosen.
    m_page->onAddFileTriggered();
    QCOMPARE(m_prompter->fileFolders.last(), m_fx.path(QStringLiteral("docs")));
    QCOMPARE(m_registry->count(), 3);
    m_page->onAddFileTriggered(); // cancelled
    QCOMPARE(m_prompter->fileFolders.last(), m_fx.path(QStringLiteral("music")));
}

void tst_ShareSettingsPage::addFolder()
{
    add(QStringLiteral("docs/report.doc"));
    m_prompter->folderAnswers = {m_fx.path(QStringLiteral("music"))};
    m_page->onAddFolderTriggered();
    QCOMPARE(m_prompter->folderTitles.size(), 1);
    QCOMPARE(m_registry->count(), 2);
    QVERIFY(m_registry->entry(1).isFolder());
    QCOMPARE(list()->model()->index(1, 1).data().toString(), QStringLiteral("3 files"));
    QCOMPARE(m_status->last().at(0).toString(),
             k(u"공유 설정 (현재:4 files 2 items, 최대:100 items)"));
}

void tst_ShareSettingsPage::cancelledDialogsAddNothing()
{
    QSignalSpy stored(m_registry, &ShareRegistry::entriesChanged);
    m_page->onAddFileTriggered();
    m_page->onAddFolderTriggered();
    QCOMPARE(m_registry->count(), 0);
    QCOMPARE(stored.count(), 0);
    QCOMPARE(m_status->count(), 0);
}

void tst_ShareSettingsPage::refusedWhenFull()
{
    ShareFixture fx;
    QStringList files;
    for (int i = 0; i < ShareRegistryLimit + 2; ++i)
        files << fx.file(QStringLiteral("%1").arg(i));
    QSignalSpy stored(m_registry, &ShareRegistry::entriesChanged);
    m_prompter->fileAnswers = {files};
    m_page->onAddFileTriggered();
    QCOMPARE(m_registry->count(), ShareRegistryLimit);
    QCOMPARE(stored.count(), 1); // one action, one save
    const QString fullText =
        k(u"공유는 최대 100개까지 등록할 수 있습니다. 먼저 다른 공유를 해제한 뒤 추가하세요.");
    QCOMPARE(m_prompter->informations, QStringList{fullText});

    m_prompter->folderAnswers = {m_fx.path(QStringLiteral("music"))};
    m_page->onAddFolderTriggered();
    QCOMPARE(m_prompter->informations, (QStringList{fullText, fullText}));
    // A file already shared is no new entry: nothing to refuse.
    m_prompter->fileAnswers = {{files.first()}};
    m_page->onAddFileTriggered();
    QCOMPARE(m_prompter->informations.size(), 2);
    QCOMPARE(m_registry->count(), ShareRegistryLimit);
}

void tst_ShareSettingsPage::deleteRows()
{
    m_page->onUnshareTriggered();
    QCOMPARE(m_prompter->informations,
             QStringList{k(u"먼저 공유삭제(해제)할 파일 또는 폴더를 선택하세요.")});
    QCOMPARE(m_status->count(), 0);

    add(QStringLiteral("docs/report.doc"));
    add(QStringLiteral("docs/five.txt"));
    add(QStringLiteral("music"), ShareKind::Folder);
    add(QStringLiteral("docs/more.txt"));
    select({0, 2});
    QSignalSpy stored(m_registry, &ShareRegistry::entriesChanged);
    m_page->onUnshareTriggered();
    QCOMPARE(m_registry->count(), 2);
    QCOMPARE(m_registry->entry(0).caption, QStringLiteral("five.txt"));
    QCOMPARE(m_registry->entry(1).caption, QStringLiteral("more.txt"));
    QCOMPARE(stored.count(), 1);
    // The row holding the focus afterwards is selected.
    const QModelIndex focused = list()->currentIndex();
    QVERIFY(focused.isValid());
    QCOMPARE(list()->selectionModel()->selectedRows(), QModelIndexList{focused.siblingAtColumn(0)});
    QCOMPARE(m_status->last().at(0).toString(),
             k(u"공유 설정 (현재:2 files 2 items, 최대:100 items)"));
    QCOMPARE(m_prompter->informations.size(), 1);
}

void tst_ShareSettingsPage::selectAll()
{
    add(QStringLiteral("docs/report.doc"));
    add(QStringLiteral("docs/five.txt"));
    add(QStringLiteral("music"), ShareKind::Folder);
    m_page->show();
    // The page has to be on screen for this test, because a widget in a hidden window cannot get
    // the keyboard focus.
    QVERIFY(QTest::qWaitForWindowExposed(m_page));
    m_page->onSelectAllTriggered();
    QCOMPARE(list()->selectionModel()->selectedRows().size(), 3);
    // Retried, since focus depends on the window being activated, which the window system reports
    // through the event loop.
    QTRY_VERIFY(list()->hasFocus());
}

void tst_ShareSettingsPage::comment()
{
    m_page->onSetCommentTriggered();
    QCOMPARE(m_prompter->informations,
             QStringList{k(u"먼저 설명을 넣을 파일 또는 폴더를 선택하세요.")});
    QVERIFY(m_prompter->inputs.isEmpty());

    add(QStringLiteral("docs/report.doc"));
    add(QStringLiteral("docs/five.txt"));
    add(QStringLiteral("music"), ShareKind::Folder);
    m_registry->setComment({1}, QStringLiteral("old"));
    select({1, 2});
    m_prompter->inputAnswers = {QStringLiteral(" a;b  c "), std::nullopt};
    m_page->onSetCommentTriggered();
    QCOMPARE(m_prompter->inputs.size(), 1);
    QCOMPARE(m_prompter->inputs[0].title, k(u"설명넣기"));
    QCOMPARE(m_prompter->inputs[0].prompt, k(u"참고사항: "));
    QCOMPARE(m_prompter->inputs[0].initial, QStringLiteral("old"));
    QVERIFY(!m_prompter->inputs[0].masked);
    QCOMPARE(m_registry->entry(0).comment, QString());
    QCOMPARE(m_registry->entry(1).comment, QStringLiteral("a b  c"));
    QCOMPARE(m_registry->entry(2).comment, QStringLiteral("a b  c"));
    QCOMPARE(list()->model()->index(2, 2).data().toString(), QStringLiteral("a b  c"));

    // Cancel changes nothing.
    QSignalSpy stored(m_registry, &ShareRegistry::entriesChanged);
    select({0, 1});
    m_page->onSetCommentTriggered();
    QCOMPARE(m_prompter->inputs[1].initial, QString());
    QCOMPARE(m_registry->entry(0).comment, QString());
    QCOMPARE(m_registry->entry(1).comment, QStringLiteral("a b  c"));
    QCOMPARE(stored.count(), 0);
}

void tst_ShareSettingsPage::password()
{
    m_page->onSetPasswordTriggered();
    QCOMPARE(m_prompter->informations,
             QStringList{k(u"먼저 비밀번호를 넣을 파일 또는 폴더를 선택하세요.")});

    add(QStringLiteral("docs/report.doc"));
    add(QStringLiteral("docs/five.txt"));
    add(QStringLiteral("music"), ShareKind::Folder);
    select({0, 2});
    m_prompter->inputAnswers = {QStringLiteral(" open sesame "), std::nullopt,
                                QStringLiteral("  ")};
    m_page->onSetPasswordTriggered();
    const auto &asked = m_prompter->inputs.last();
    QCOMPARE(asked.title, k(u"비밀번호넣기"));
    QCOMPARE(asked.prompt, k(u"공유파일의 비밀번호: "));
    QCOMPARE(asked.initial, QString());
    QVERIFY(asked.masked);
    const QString scrambled = scramblePassword(QStringLiteral("open sesame"));
    QCOMPARE(m_registry->entry(0).password, scrambled);
    QCOMPARE(m_registry->entry(2).password, scrambled);
    QCOMPARE(m_registry->entry(1).password, QString());
    QCOMPARE(list()->model()->index(0, 0).data(ImageIndexRole).toInt(), 1);
    QCOMPARE(list()->model()->index(2, 0).data(ImageIndexRole).toInt(), 1);
    QCOMPARE(list()->model()->index(1, 0).data(ImageIndexRole).toInt(), 0);

    // The box shows the current password; Cancel keeps it.
    select({2, 1});
    m_page->onSetPasswordTriggered();
    QCOMPARE(m_prompter->inputs.last().initial, QString()); // row 1 comes first
    select({2});
    m_page->onSetPasswordTriggered();
    QCOMPARE(m_prompter->inputs.last().initial, QStringLiteral("open sesame"));
    QCOMPARE(m_registry->entry(1).password, QString());
    // A blank password removes it.
    QCOMPARE(m_registry->entry(2).password, QString());
    QCOMPARE(list()->model()->index(2, 0).data(ImageIndexRole).toInt(), 0);
    QCOMPARE(m_registry->entry(0).password, scrambled);
}

void tst_ShareSettingsPage::onlyOneRow_data()
{
    // Holds the object name of an action; onlyOneRow() maps it to the handler to call, and any
    // name other than propertiesAction ends up at onOpenTriggered().
    QTest::addColumn<QString>("handler");
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QString>("message");
    QTest::newRow("properties, none")
        << "propertiesAction" << QList<int>{} << k(u"파일을 선택하세요.");
    QTest::newRow("properties, two") << "propertiesAction" << QList<int>{0, 1}
                                     << k(u"파일을 하나만 선택해서 이 기능을 사용하세요.");
    QTest::newRow("open, none") << "openAction" << QList<int>{}
                                << k(u"파일 또는 폴더를 선택하세요.");
    QTest::newRow("open, two") << "openAction" << QList<int>{0, 1}
                               << k(u"파일 또는 폴더를 하나만 선택해서 이 기능을 사용하세요.");
}

void tst_ShareSettingsPage::onlyOneRow()
{
    QFETCH(QString, handler);
    QFETCH(QList<int>, rows);
    QFETCH(QString, message);
    add(QStringLiteral("docs/report.doc"));
    add(QStringLiteral("music"), ShareKind::Folder);
    select(rows);
    UrlSink sink;
    // Redirects URLs with the file scheme to the sink, so no desktop program starts if the page
    // does open something.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &sink, "open");
    if (handler == u"propertiesAction")
        m_page->onPropertiesTriggered();
    else
        m_page->onOpenTriggered();
    // Removed before the checks, because a failing QCOMPARE leaves the test at once and would skip
    // the removal.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(m_prompter->informations, QStringList{message});
    QVERIFY(sink.urls.isEmpty());
    QVERIFY(!m_page->findChild<SharePropertiesDialog *>());
}

void tst_ShareSettingsPage::properties()
{
    add(QStringLiteral("docs/report.doc"));
    add(QStringLiteral("music"), ShareKind::Folder);
    select({0});
    m_page->onPropertiesTriggered();
    QVERIFY(m_prompter->informations.isEmpty());
    auto *dialog = m_page->findChild<SharePropertiesDialog *>();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    // The dialog must not be modal: the handler returns while it is open, and the test goes on to
    // read it.
    QVERIFY(!dialog->isModal());
    QCOMPARE(dialog->windowTitle(), k(u"report.doc 등록 정보"));
    QCOMPARE(dialog->value(k(u"이름")), QStringLiteral("report.doc"));
    QCOMPARE(dialog->value(k(u"위치")), m_fx.path(QStringLiteral("docs")));
    QCOMPARE(dialog->value(k(u"종류")), k(u"파일"));
    // Formatted with the default QLocale, so the expected digits follow the locale the test runs
    // under.
    QCOMPARE(dialog->value(k(u"크기")), QLocale().toString(10) + k(u" 바이트"));
    // Only the length is checked, as the permissions themselves depend on the umask in force when
    // the file was made.
    QCOMPARE(dialog->value(k(u"권한")).size(), 9);
    QVERIFY(!dialog->value(k(u"수정한 날짜")).isEmpty());
    dialog->close(); // deletes itself
    // Deletion waits for the event loop. Without this wait, findChild() below could return the old
    // dialog of report.doc instead of the one for the folder.
    QTRY_VERIFY(!m_page->findChild<SharePropertiesDialog *>());

    select({1});
    m_page->onPropertiesTriggered();
    dialog = m_page->findChild<SharePropertiesDialog *>();
    QVERIFY(dialog);
    QCOMPARE(dialog->value(k(u"종류")), k(u"폴더"));
    QCOMPARE(dialog->value(k(u"내용")), k(u"파일 3개"));
    delete dialog;
}

void tst_ShareSettingsPage::open()
{
    add(QStringLiteral("docs/report.doc"));
    // The trailing slash is part of the test: it has to survive from the entry to the URL that is
    // opened.
    add(QStringLiteral("music/"), ShareKind::Folder);
    UrlSink sink;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &sink, "open");
    select({0});
    m_page->onOpenTriggered();
    select({1});
    m_page->onOpenTriggered();
    // As in onlyOneRow(), the handler goes before the first check that could end the test early.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(sink.urls,
             (QList<QUrl>{QUrl::fromLocalFile(m_fx.path(QStringLiteral("docs/report.doc"))),
                          QUrl::fromLocalFile(m_fx.path(QStringLiteral("music/")))}));
    QVERIFY(m_prompter->informations.isEmpty());
}

void tst_ShareSettingsPage::popupEnablesDelete()
{
    add(QStringLiteral("docs/report.doc"));
    select({});
    // Nothing is selected, so unsharing is disabled. The other actions stay enabled; those that
    // need a selection answer with a message instead, as the tests above check.
    m_page->updateFileListMenu();
    QVERIFY(!action("unshareAction")->isEnabled());
    for (const char *other :
         {"addFileAction", "addFolderAction", "selectAllAction", "setCommentAction",
          "setPasswordAction", "propertiesAction", "openAction"})
        QVERIFY2(action(other)->isEnabled(), other);
    select({0});
    m_page->updateFileListMenu();
    QVERIFY(action("unshareAction")->isEnabled());
    // The menu opened over the list gets the same state.
    auto *menu = m_page->findChild<QMenu *>(QStringLiteral("fileListMenu"));
    // Clears the selection but leaves row 0 current, so the menu state has to come from the
    // selection and not from the current index.
    select({});
    // Emits the signal a right click would cause. The test reaches menu->close() on its own, so
    // the page has to open the menu without blocking.
    list()->customContextMenuRequested(QPoint(5, 5));
    QVERIFY(!action("unshareAction")->isEnabled());
    menu->close();
}

void tst_ShareSettingsPage::columnClickSorts()
{
    add(QStringLiteral("docs/report.doc"));
    add(QStringLiteral("music"), ShareKind::Folder);
    add(QStringLiteral("docs/five.txt"));
    QHeaderView *header = list()->horizontalHeader();
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page));
    // Clicks go to the viewport, where a header takes its mouse events. The 5 pixels put the point
    // just inside the section.
    const auto clickSection = [header](int section) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(section) + 5, 5));
    };
    // Sizes sort as numbers: five.txt with 5 bytes comes before report.doc with 10, whereas as
    // text "10" would come first.
    clickSection(1);
    QCOMPARE(m_registry->entry(0).caption, m_fx.path(QStringLiteral("music")));
    QCOMPARE(m_registry->entry(1).caption, QStringLiteral("five.txt"));
    QCOMPARE(m_registry->entry(2).caption, QStringLiteral("report.doc"));
    // A second click on the same column reverses the order.
    clickSection(1);
    QCOMPARE(m_registry->entry(0).caption, QStringLiteral("report.doc"));
    QCOMPARE(m_registry->entry(2).caption, m_fx.path(QStringLiteral("music")));
    // Another column starts in ascending order again, although the size column was last left
    // descending. The folder's caption is its full path.
    clickSection(0);
    QCOMPARE(m_registry->entry(0).caption, m_fx.path(QStringLiteral("music")));
    QCOMPARE(m_registry->entry(1).caption, QStringLiteral("five.txt"));
}

void tst_ShareSettingsPage::icons()
{
    add(QStringLiteral("docs/report.doc"));
    add(QStringLiteral("music"), ShareKind::Folder);
    m_registry->setPassword({1}, QStringLiteral("pw"));
    const QList<QIcon> images = fileImages();
    const QSize size = ShareEntryIconProxy::ShareEntryIconSize;
    QCOMPARE(list()->iconSize(), size);
    const struct
    {
        // Both numbers index fileImages(). Row 0 is a file without a password, image 0 and state
        // 2; row 1 is a folder with one, image 1 and state 3.
        int row, image, state;
    } rows[] = {{0, 0, 2}, {1, 1, 3}};
    for (const auto &r : rows) {
        const QModelIndex index = list()->model()->index(r.row, 0);
        QCOMPARE(index.data(ImageIndexRole).toInt(), r.image);
        QCOMPARE(index.data(StateIndexRole).toInt(), r.state);
        const QImage shown = imageOf(index.data(Qt::DecorationRole).value<QIcon>(), size);
        QCOMPARE(shown.size(), size);
        const int side = size.height();
        // The icon is wider than high and holds two squares with the height as their side: the
        // state image at the left edge and the password image at the right. For row 1 these are
        // images[3] and images[1].
        QCOMPARE(shown.copy(0, 0, side, side), imageOf(images[r.state], {side, side}));
        QCOMPARE(shown.copy(size.width() - side, 0, side, side),
                 imageOf(images[r.image], {side, side}));
    }
    // The other columns must carry no icon; the size column stands for them.
    QVERIFY(!list()->model()->index(0, 1).data(Qt::DecorationRole).isValid());
}

void tst_ShareSettingsPage::shortcuts()
{
    add(QStringLiteral("docs/report.doc"));
    add(QStringLiteral("docs/five.txt"));
    m_page->show();
    QVERIFY(QTest::qWaitForWindowActive(m_page));
    list()->setFocus();
    QTRY_VERIFY(list()->hasFocus());

    QTest::keyClick(list(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(list()->selectionModel()->selectedRows().size(), 2);
    select({0});
    QTest::keyClick(list(), Qt::Key_Delete);
    QCOMPARE(m_registry->count(), 1);
    QCOMPARE(m_registry->entry(0).caption, QStringLiteral("five.txt"));

    m_prompter->fileAnswers = {{m_fx.path(QStringLiteral("docs/more.txt"))}};
    QTest::keyClick(list(), Qt::Key_Insert);
    QCOMPARE(m_prompter->fileTitles.size(), 1);
    QCOMPARE(m_registry->count(), 2);
    m_prompter->folderAnswers = {m_fx.path(QStringLiteral("music"))};
    QTest::keyClick(list(), Qt::Key_Insert, Qt::ControlModifier);
    QCOMPARE(m_prompter->folderTitles.size(), 1);
    QCOMPARE(m_registry->count(), 3);
}

void tst_ShareSettingsPage::statusOnlyOnTheShownPage()
{
    add(QStringLiteral("music"), ShareKind::Folder);
    QTabWidget tabs;
    tabs.addTab(new QWidget, QStringLiteral("other"));
    // addTab() makes the tab widget the parent of the page, which matters at the end of the test.
    tabs.addTab(m_page, k(u"공유설정"));
    QObject::connect(&tabs, &QTabWidget::currentChanged, m_page,
                     &ShareSettingsPage::showShareStatus);
    // Changes the folder behind the registry's back. Its text stays at "3 files" until the page is
    // brought to the front, which counts again and gives 4.
    m_fx.file(QStringLiteral("music/d.mp3"), 1);
    m_page->showShareStatus(); // not shown: nothing
    QCOMPARE(m_status->count(), 0);
    QCOMPARE(m_registry->entry(0).sizeText, QStringLiteral("3 files"));
    // The tab widget is never put on screen, so being the current tab has to be enough for the
    // page to report.
    tabs.setCurrentIndex(1);
    QCOMPARE(m_status->count(), 1);
    QCOMPARE(m_status->last().at(0).toString(),
             k(u"공유 설정 (현재:4 files 1 items, 최대:100 items)"));
    QCOMPARE(m_registry->entry(0).sizeText, QStringLiteral("4 files"));
    // Gives the next visit a different count, 3 instead of 4, and restores the shared tree that
    // mainWindowPage() counts afterwards.
    QVERIFY(QFile::remove(m_fx.path(QStringLiteral("music/d.mp3"))));
    tabs.setCurrentIndex(0);
    QCOMPARE(m_status->count(), 1);
    tabs.setCurrentIndex(1);
    QCOMPARE(m_status->last().at(0).toString(),
             k(u"공유 설정 (현재:3 files 1 items, 최대:100 items)"));
    tabs.removeTab(1);
    // removeTab() does not delete the page or free it from its parent. Without this line the tab
    // widget's destructor would delete it, and cleanup() would delete it a second time.
    m_page->setParent(nullptr); // cleanup() deletes it
}

// The page inside the main window: the registry loaded at start-up, the
// status text when the page is shown, hints in the status panel.
void tst_ShareSettingsPage::mainWindowPage()
{
    ShareFixture dirs;
    const QByteArray ini = "[SHAREFILE]\n0=" + QFile::encodeName(m_fx.path()) +
                           "/docs/;report.doc;;;F\n1=;" + QFile::encodeName(m_fx.path()) +
                           "/music;;;D\n";
    QFile file(dirs.file(QStringLiteral("program/Corvina.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(ini);
    file.close();

    CoreOptions o = loopbackCoreOptions(dirs.path(), QHostAddress(QStringLiteral("127.0.0.4")),
                                        QStringLiteral("PC-S"), testPort(),
                                        {QHostAddress(QStringLiteral("127.0.0.4"))});
    ScriptedPrompter prompter;
    FormHost host(o, prompter);
    MainWindow &form = host.form;
    form.show();
    QTRY_VERIFY(form.core().registryStore().isLoaded());
    QVERIFY(!form.startupFailed());
    QCOMPARE(form.core().registry().count(), 2);

    auto *tabs = form.findChild<QTabWidget *>(QStringLiteral("pages"));
    auto *page = form.findChild<ShareSettingsPage *>(QStringLiteral("shareSettingsPage"));
    QVERIFY(page);
    QCOMPARE(tabs->indexOf(page), 1);
    QCOMPARE(tabs->tabText(1), k(u"공유설정"));
    form.showStatus(QStringLiteral("before"));
    tabs->setCurrentIndex(1);
    QCOMPARE(form.statusText(), k(u"공유 설정 (현재:4 files 2 items, 최대:100 items)"));
    tabs->setCurrentIndex(0);
    QCOMPARE(form.statusText(), k(u"공유 설정 (현재:4 files 2 items, 최대:100 items)"));

    // A hint of the page reaches the status panel.
    auto *button = page->findChild<QPushButton *>(QStringLiteral("addFolderButton"));
    QStatusTipEvent tip(button->statusTip());
    QApplication::sendEvent(button, &tip);
    QCOMPARE(form.statusText(),
             k(u"새로운 폴더를 공유합니다(하위 폴더는 자동으로 공유되지 않습니다)."));

    // The page's actions reach the registry and the file.
    tabs->setCurrentIndex(1);
    auto *view = page->findChild<QTableView *>(QStringLiteral("shareList"));
    view->selectionModel()->select(view->model()->index(0, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    page->onUnshareTriggered();
    QCOMPARE(form.statusText(), k(u"공유 설정 (현재:3 files 1 items, 최대:100 items)"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(),
             QByteArray("[SHAREFILE]\n0=;" + QFile::encodeName(m_fx.path()) + "/music;;;D\n"));
    file.close();
    form.close();
}

// Creates the QApplication that the widgets need. The .moc file is included after it because
// classes with Q_OBJECT are defined in this source file.
QTEST_MAIN(tst_ShareSettingsPage)
#include "tst_sharesettingspage.moc"
