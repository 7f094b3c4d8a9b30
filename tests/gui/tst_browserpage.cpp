/*
 * Drives the share search page of a real main window and checks what a user would see: trees,
 * titles, counts, selections, status texts and refusals. init() builds a fresh directory, a second
 * core and the window, and ends once PC-B stands in the peer tree. The tests then go through
 * listB() or the keyboard and poll for the result while the event loop carries messages between
 * the two loopback addresses. nodeCommands() feeds records to the browser by hand instead, so its
 * rows are fixed.
 */
#include "browsepage.h"
#include "coreinternals.h"
#include "formhost.h"
#include "loopbackcoreoptions.h"
#include "peers/presenceannouncer.h"
#include "peertreeview.h"
#include "scriptedprompter.h"
#include "testports.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

using namespace corvina;
using namespace Qt::StringLiterals;

namespace {

quint16 testPort()
{
    // The leading :: is needed: the plain name would find the function around this line, which
    // takes no argument and hides the global one.
    return ::testPort(29);
}

CoreOptions optionsFor(const QString &root, const QString &ip, const QString &name)
{
    CoreOptions o =
        loopbackCoreOptions(root, QHostAddress(ip), name, testPort(),
                            {QHostAddress(u"127.0.0.2"_s), QHostAddress(u"127.0.0.3"_s)});
    return o;
}

} // namespace

// The share search page of computer A, with computer B as a whole core in
// the same process.
class tst_BrowserPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void listingAnotherComputer();
    void noShareAnswer();
    void enterOrDoubleClickListsAComputer();
    void silentComputerTimesOut();
    void nodeCommands();
    void searchRefusalsAndAnswers();

private:
    QModelIndex personNode(const QString &name);
    QModelIndex folderNode(const QList<int> &path);
    void listB();
    template <typename T>
    T *child(const char *name)
    {
        return m_form->findChild<T *>(QLatin1StringView(name));
    }

    // init() fills these anew and cleanup() deletes what they own, so no share or prompt carries
    // over between tests. m_form is not owned: it points at the form inside m_host.
    QTemporaryDir *m_dir = nullptr;
    ScriptedPrompter *m_prompter = nullptr;
    FormHost *m_host = nullptr;
    MainWindow *m_form = nullptr;
    CorvinaCore *m_b = nullptr;
};

// The order matters. B is started first, then A's window, and B announces itself once A's endpoint
// is open, since a message sent earlier would find nobody listening. The last wait guarantees the
// tests a PC-B node to select.
void tst_BrowserPage::init()
{
    m_dir = new QTemporaryDir;
    m_prompter = new ScriptedPrompter;
    m_b = new CorvinaCore(optionsFor(m_dir->path() + u"/b"_s, u"127.0.0.3"_s, u"PC-B"_s));
    m_b->resolvePaths();
    QCOMPARE(m_b->startUp(), CorvinaCore::StartupResult::Started);
    m_host =
        new FormHost(optionsFor(m_dir->path() + u"/a"_s, u"127.0.0.2"_s, u"PC-A"_s), *m_prompter);
    m_form = &m_host->form;
    m_form->show();
    QTRY_VERIFY(CoreInternals::endpoint(m_form->core()).isSendOpen());
    CoreInternals::presence(*m_b)->announce();
    QTRY_VERIFY(personNode(u"PC-B"_s).isValid());
}

// The host goes before the prompter it was given by reference, and the directory goes last, so
// that its files are not removed under a living core.
void tst_BrowserPage::cleanup()
{
    delete m_host;
    delete m_b;
    delete m_prompter;
    delete m_dir;
}

// Searches the peer tree at any depth for a row with exactly this text and stops at the first hit.
// No match gives an invalid index, so init() can poll with isValid().
QModelIndex tst_BrowserPage::personNode(const QString &name)
{
    QAbstractItemModel *model = child<QTreeView>("peerTree")->model();
    const QModelIndexList found = model->match(model->index(0, 0), Qt::DisplayRole, name, 1,
                                               Qt::MatchExactly | Qt::MatchRecursive);
    return found.value(0);
}

// Walks down by row numbers from the top level: {0, 1} is the second child of the first top row.
// Indexes are looked up afresh because one kept over a model change may no longer be valid.
QModelIndex tst_BrowserPage::folderNode(const QList<int> &path)
{
    QAbstractItemModel *model = child<QTreeView>("folderTree")->model();
    QModelIndex index;
    for (int row : path)
        index = model->index(row, 0, index);
    return index;
}

void tst_BrowserPage::listB()
{
    // Selects B and updates the menu state by hand, as no menu is opened here. The enabled state
    // is checked first because a disabled QAction ignores trigger(), and the test would then wait
    // for an answer nobody requested.
    child<QTreeView>("peerTree")->setCurrentIndex(personNode(u"PC-B"_s));
    m_form->peerTree().updatePeerTreeMenu();
    QVERIFY(child<QAction>("listSharesAction")->isEnabled());
    child<QAction>("listSharesAction")->trigger(); // returns after the 4 s pumped wait
}

void tst_BrowserPage::listingAnotherComputer()
{
    const QString docs = m_dir->path() + u"/b/Docs"_s;
    QDir().mkpath(docs + u"/Sub"_s);
    for (const char *name : {"Docs/a.txt", "Docs/b.txt", "Docs/Sub/c.txt"}) {
        QFile f(m_dir->path() + u"/b/"_s + QLatin1StringView(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("12345");
    }
    QCOMPARE(m_b->registry().addEntry(docs, u"notes"_s, {}, ShareKind::Folder),
             AddShareResult::Added);
    QCOMPARE(m_b->registry().addEntry(docs + u"/Sub/c.txt"_s, {}, {}, ShareKind::File),
             AddShareResult::Added);

    // The page says what it waits for; the window shows it in its panel.
    QSignalSpy statuses(&m_form->browsePage(), &BrowsePage::statusMessage);
    // The lock is sampled inside the signal, at the moment the waiting text goes out; a look after
    // listB() has returned could find the page already open again.
    bool lockedWhileWaiting = false;
    connect(&m_form->browsePage(), &BrowsePage::statusMessage, this, [&](const QString &text) {
        if (text.startsWith(QString::fromUtf16(u"공개한 파일의 목록을")))
            lockedWhileWaiting = !child<QWidget>("browsePage")->isEnabled();
    });
    listB();
    QCOMPARE(statuses.value(0).value(0).toString(),
             QString::fromUtf16(u"공개한 파일의 목록을 가져오고 있습니다. 6초 동안만 기다리세요"));
    QVERIFY(lockedWhileWaiting);
    QTRY_COMPARE(m_form->browsePage().browser().fileCount(), 3);
    // The page takes input again once the first answers' time is over.
    QTRY_VERIFY_WITH_TIMEOUT(child<QWidget>("browsePage")->isEnabled(),
                             ShareBrowser::FirstAnswersMs + 1000);
    QCOMPARE(child<QLabel>("browseTitleLabel")->text(), QString::fromUtf16(u"PC-B 님의 공개 파일"));
    QCOMPARE(child<QLabel>("fileCountLabel")->text(), u"3"_s);
    QVERIFY(m_prompter->informations.isEmpty());

    // The tree: 전체 / PC-B / Z: / ... / Docs (5) / Sub (5), all expanded.
    const auto tree = child<QTreeView>("folderTree");
    // Row 0 at the top is 전체 and its first child is the computer. The loop then follows first
    // children down to a leaf, so it reaches Sub however deep the temporary directory lies.
    QModelIndex node = folderNode({0, 0});
    QCOMPARE(node.data().toString(), u"PC-B"_s);
    while (tree->model()->rowCount(node) > 0) {
        QVERIFY(tree->isExpanded(node));
        node = tree->model()->index(0, 0, node);
    }
    QCOMPARE(node.data().toString(), u"Sub"_s);
    const QModelIndex docsNode = node.parent();
    QCOMPARE(docsNode.data().toString(), u"Docs"_s);

    // Choosing the shared folder marks only the files directly in it.
    tree->setCurrentIndex(docsNode);
    // The expected text uses the form in which B's folder is listed: /tmp/x/b/Docs becomes
    // Z:\tmp\x\b\Docs. The count is 2 because c.txt belongs to Sub.
    const QString docsWire = QString(u"Z:"_s + docs).replace(u'/', u'\\');
    QTRY_COMPARE(m_form->statusText(), QString::fromUtf16(u"대상: PC-B<") + docsWire +
                                           QString::fromUtf16(u">,  파일수: 2 개"));
    QCOMPARE(child<QTreeView>("fileList")->selectionModel()->selectedRows().size(), 2);

    // Enter on a file does what a double click does: its confirmation opens.
    auto *files = child<QTreeView>("fileList");
    files->setFocus();
    files->setCurrentIndex(files->model()->index(0, 0));
    files->selectionModel()->select(files->currentIndex(), QItemSelectionModel::ClearAndSelect |
                                                               QItemSelectionModel::Rows);
    QString opened;
    QTimer closer; // closes the dialog once it is up
    // A modal dialog can run its own event loop inside the key press, which would keep keyClick()
    // from returning. The timer is therefore started first and fires within that loop; ticks
    // before the dialog is up do nothing. The name is read before close(), while the dialog surely
    // exists.
    connect(&closer, &QTimer::timeout, this, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            opened = modal->objectName();
            modal->close();
        }
    });
    closer.start(20);
    QTest::keyClick(files, Qt::Key_Return);
    QTRY_COMPARE(opened, u"downloadConfirmDialog"_s);
}

// The tree opens to the computers as they come, and Enter (as double click)
// on a computer lists its files.
void tst_BrowserPage::enterOrDoubleClickListsAComputer()
{
    auto *tree = child<QTreeView>("peerTree");
    const QModelIndex pcB = personNode(u"PC-B"_s);
    for (QModelIndex up = pcB.parent(); up.isValid(); up = up.parent())
        QVERIFY(tree->isExpanded(up));
    tree->setFocus();
    tree->setCurrentIndex(pcB);
    QTest::keyClick(tree, Qt::Key_Return);
    QTRY_COMPARE(child<QLabel>("browseTitleLabel")->text(),
                 QString::fromUtf16(u"PC-B 님의 공개 파일"));
    QTRY_VERIFY_WITH_TIMEOUT(child<QWidget>("browsePage")->isEnabled(),
                             ShareBrowser::FirstAnswersMs + 1000);

    // F5 asks the same computer again; Ctrl+F goes to the search box.
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    // Made after the first listing, so what it records comes from F5. The checks do not poll: the
    // waiting text has to go out while the key press is being handled.
    QSignalSpy statuses(&m_form->browsePage(), &BrowsePage::statusMessage);
    QTest::keyClick(m_form, Qt::Key_F5);
    QVERIFY(!statuses.isEmpty());
    QVERIFY(statuses.first().first().toString().startsWith(
        QString::fromUtf16(u"공개한 파일의 목록을 가져오고 있습니다")));
    QTRY_VERIFY_WITH_TIMEOUT(child<QWidget>("browsePage")->isEnabled(),
                             ShareBrowser::FirstAnswersMs + 1000);
    QTest::keyClick(m_form, Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY(child<QLineEdit>("searchEdit")->hasFocus());
}

void tst_BrowserPage::noShareAnswer()
{
    // B is running but has registered no share, so it does answer, with nothing in the list. The
    // tree gets its root row here, whereas silentComputerTimesOut() expects no row at all.
    listB();
    // Told on the page, not in a box.
    QTRY_COMPARE(child<QLabel>("outcomeLabel")->text(),
                 QString::fromUtf16(u"공개한 파일이 하나도 없습니다"));
    QVERIFY(m_prompter->informations.isEmpty());
    QCOMPARE(child<QTreeView>("folderTree")->model()->rowCount(), 1); // only "전체"
    QVERIFY(!m_form->browsePage().browser().isWaiting());
}

void tst_BrowserPage::silentComputerTimesOut()
{
    m_b->shutDown(); // B goes silent
    listB();
    // The whole answer wait runs from the request: the call returned at once.
    // A computer that never answered is told as such, on the page.
    QTRY_VERIFY_WITH_TIMEOUT(
        child<QLabel>("outcomeLabel")->text().startsWith(QString::fromUtf16(u"응답이 없습니다: ")),
        ShareBrowser::AnswerWait + 2000);
    QVERIFY(m_prompter->informations.isEmpty());
    QCOMPARE(child<QTreeView>("folderTree")->model()->rowCount(), 0);
    QCOMPARE(child<QTreeView>("fileList")->model()->rowCount(), 0);
}

void tst_BrowserPage::nodeCommands()
{
    ShareBrowser &browser = m_form->browsePage().browser();
    browser.restart();
    browser.addShareListRecords(u"@_+G;a;1;;C:\\A\\;PC1;10.0.0.1;;b;1;;C:\\A\\;PC1;10.0.0.1;;"
                                u"c;1;;D:\\;PC2;10.0.0.2;;#END_LIST#"_s);
    const auto tree = child<QTreeView>("folderTree");
    const auto list = child<QTreeView>("fileList");

    // The root cannot be deleted; nothing to remove without a selection.
    tree->setCurrentIndex(folderNode({0}));
    m_form->browsePage().updateFolderTreeMenu();
    QVERIFY(!child<QAction>("removeFolderRowsAction")->isEnabled());
    list->clearSelection();
    m_form->browsePage().onRemoveRowsTriggered();
    QCOMPARE(m_prompter->informations.value(0),
             QString::fromUtf16(u"삭제할 파일(들)을 선택하세요."));

    // Deleting PC2's node takes its row and selects the node above.
    tree->expandAll();
    // {0, 1} is PC2. With the tree expanded the visible order is 전체, PC1, C:, A, PC2, so the node
    // above it is A and not its parent 전체; the check of the current index below depends on that.
    tree->setCurrentIndex(folderNode({0, 1}));
    m_form->browsePage().updateFolderTreeMenu();
    QVERIFY(child<QAction>("removeFolderRowsAction")->isEnabled());
    m_form->browsePage().onRemoveFolderRowsTriggered();
    QCOMPARE(browser.recordCount(), 2);
    QCOMPARE(tree->model()->rowCount(folderNode({0})), 1);
    QCOMPARE(tree->currentIndex().data().toString(), u"A"_s);

    // Select all, invert, remove.
    m_form->browsePage().onSelectAllFilesTriggered();
    // Both rows are selected, so inverting leaves none. Row 0, which is a, is then selected and
    // removed, and b remains.
    QCOMPARE(list->selectionModel()->selectedRows().size(), 2);
    m_form->browsePage().onInvertSelectionTriggered();
    QCOMPARE(list->selectionModel()->selectedRows().size(), 0);
    list->selectionModel()->select(list->model()->index(0, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    m_form->browsePage().onRemoveRowsTriggered();
    QCOMPARE(browser.recordCount(), 1);
    QCOMPARE(browser.record(0).name, u"b"_s);
    QCOMPARE(tree->model()->rowCount(folderNode({0})), 1); // the tree stays
}

void tst_BrowserPage::searchRefusalsAndAnswers()
{
    const QString share = m_dir->path() + u"/b/share"_s;
    QDir().mkpath(share);
    QFile f(share + u"/report.doc"_s);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QCOMPARE(m_b->registry().addEntry(share, {}, {}, ShareKind::Folder), AddShareResult::Added);
    // A's own share must never come back to A.
    const QString own = m_dir->path() + u"/a/report-own.doc"_s;
    // This name contains report as well, so the search below would match it; a file count of 1
    // shows that it stayed out.
    QFile o(own);
    QVERIFY(o.open(QIODevice::WriteOnly));
    o.close();
    QCOMPARE(m_form->core().registry().addEntry(own, {}, {}, ShareKind::File),
             AddShareResult::Added);

    const auto edit = child<QLineEdit>("searchEdit");
    edit->setText(u"*.*"_s);
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(m_prompter->informations.value(0),
             QString::fromUtf16(u"모든 파일(*.*)은 검색할 수 없습니다"));
    // The point does not count towards the length: a. leaves a, one character, below the minimum
    // of 2.
    edit->setText(u"a."_s);
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(m_prompter->informations.value(1),
             QString::fromUtf16(u"실제 검색어(a)가 너무 짧습니다. 2문자 이상을 사용하세요"));
    QCOMPARE(child<QTreeView>("folderTree")->model()->rowCount(), 0);

    edit->setText(u"report"_s);
    QTest::keyClick(edit, Qt::Key_Return);
    // The answerer waits a random time below 4 s before it answers.
    QTRY_COMPARE_WITH_TIMEOUT(m_form->browsePage().browser().fileCount(), 1,
                              ShareBrowser::AnswerWait);
    QCOMPARE(m_form->browsePage().browser().record(0).name, u"report.doc"_s);
    QCOMPARE(child<QLabel>("browseTitleLabel")->text(), u"report"_s);
    QTest::qWait(2000); // the rest of the wait: nothing else arrives
    QCOMPARE(m_form->browsePage().browser().fileCount(), 1);
    QCOMPARE(m_prompter->informations.size(), 2);
}

QTEST_MAIN(tst_BrowserPage)
#include "tst_browserpage.moc"
