/*
 * Runs the main window on loopback addresses and checks its trees, menus, status panel, messages
 * and settings file. init makes a new folder and prompter for each test; startForm builds the host
 * that holds the form, shows it and waits until the network is open or the start has failed.
 * Whatever the start should find, such as a settings file, a kept download list or a taken port,
 * must be in place before that. Controls are found by object name and tree nodes by a path of row
 * numbers. Afterwards cleanup removes the host before the prompter and folder it works with.
 */
#include "browsepage.h"
#include "coreinternals.h"
#include "downloadlistmodel.h"
#include "downloadlistwindow.h"
#include "downloads/downloadlistfile.h"
#include "formhost.h"
#include "loopbackcoreoptions.h"
#include "peertreeview.h"
#include "scriptedprompter.h"
#include "testports.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QUdpSocket>

#include <functional>

using namespace corvina;
using namespace Qt::StringLiterals;

namespace {

// Must give the same number at each call: one test binds its own socket to this port and then
// expects the form to collide with it.
quint16 testPort()
{
    return ::testPort(13);
}

// A failed QCOMPARE leaves only this helper; the test is marked as failed, but the caller runs on.
void RegistryChange(ShareRegistry &registry, const QString &path)
{
    QCOMPARE(registry.addEntry(path, {}, {}, ShareKind::File), AddShareResult::Added);
}

} // namespace

class tst_MainWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void takenPortEndsTheProgram();
    void frame();
    void everyButtonHasAName();
    void hintsGoToTheStatusPanel();
    void ownComputerOffersOnlyDeletion();
    void deletion_data();
    void deletion();
    void rootCannotBeDeleted();
    void selectingMarksRows();
    void expandAndCollapseAll();
    void failedSaveIsReported();
    void networkNeverSeenIsOfferedOnce();
    void keptDownloadListIsShown();

private:
    CoreOptions options();
    void startForm();
    QTreeView *personTree() { return m_form->findChild<QTreeView *>(u"peerTree"_s); }
    // Turns row numbers, counted from the top level down, into an index of the tree.
    QModelIndex personIndex(const QList<int> &path);
    // Returns null if the form has no action of that name. frame() relies on this to show that an
    // action is absent.
    QAction *action(const char *name)
    {
        return m_form->findChild<QAction *>(QLatin1StringView(name));
    }

    // Holds the settings, the program folder and the downloads of one test, so nothing is carried
    // over to the next.
    QTemporaryDir *m_dir = nullptr;
    ScriptedPrompter *m_prompter = nullptr;
    // Owns the form. It stays null in a test that ends before the form is made.
    FormHost *m_host = nullptr;
    // Points into m_host and is never deleted by itself.
    MainWindow *m_form = nullptr;
};

void tst_MainWindow::init()
{
    m_dir = new QTemporaryDir;
    m_prompter = new ScriptedPrompter;
}

// The host goes first, because its form was given the prompter and keeps its files in the folder.
// Deleting a null host does nothing. The form pointer is cleared as the form went with the host;
// the other two get new values in init.
void tst_MainWindow::cleanup()
{
    delete m_host;
    m_host = nullptr;
    m_form = nullptr;
    delete m_prompter;
    delete m_dir;
}

CoreOptions tst_MainWindow::options()
{
    const QString root = m_dir->path();
    CoreOptions o = loopbackCoreOptions(root, QHostAddress(u"127.0.0.2"_s), u"PC-A"_s, testPort(),
                                        {QHostAddress(u"127.0.0.2"_s)});
    return o;
}

// Returns with the form either running or failed. The macros leave only this helper when they time
// out, so a test that cares checks startupFailed itself.
void tst_MainWindow::startForm()
{
    m_host = new FormHost(options(), *m_prompter);
    m_form = &m_host->form;
    m_form->show();
    // Accepts either outcome, so a start that fails does not have to wait for the timeout.
    QTRY_VERIFY(CoreInternals::endpoint(m_form->core()).isSendOpen() || m_form->startupFailed());
    if (m_form->startupFailed())
        return;
    // Wait for the own announcement, so the tree starts as "(N/A)" / "PC-A".
    QTRY_COMPARE(personTree()->model()->rowCount(personIndex({0})), 1);
}

// Each number picks a child of the node before: {0, 1, 0} is the root, its second group, and the
// first computer there. An empty path gives the invalid index, the parent of the top level. A row
// that does not exist gives an invalid index as well, whose text is empty.
QModelIndex tst_MainWindow::personIndex(const QList<int> &path)
{
    QAbstractItemModel *model = personTree()->model();
    QModelIndex index;
    for (int row : path)
        index = model->index(row, 0, index);
    return index;
}

// With the port taken, the window beeps, says so once, closes, and leaves the settings file as it
// was.
void tst_MainWindow::takenPortEndsTheProgram()
{
    const QString ini = m_dir->path() + u"/program/Corvina.ini"_s;
    // Opening a file for writing does not create its folder.
    QDir().mkpath(m_dir->path() + u"/program"_s);
    QFile file(ini);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A section of its own, compared byte for byte at the end: a start that failed must not write
    // settings.
    file.write("[OTHER]\nkept=1\n");
    file.close();

    QUdpSocket squatter;
    // Has to hold the port before the form starts, and stays bound until the test ends.
    QVERIFY(squatter.bind(QHostAddress(u"127.0.0.2"_s), testPort()));
    startForm();
    QVERIFY(m_form->startupFailed());
    QCOMPARE(m_prompter->beeps, 1);
    QCOMPARE(m_prompter->informations,
             QStringList{QString::fromUtf16(u"통신 환경을 설정할 수 없습니다")});
    QTRY_VERIFY(!m_form->isVisible());
    QCOMPARE(m_prompter->informations.size(), 1); // closing says nothing more
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("[OTHER]\nkept=1\n"));
}

// Checks the fixed texts of the window, then that quitting closes both directions of the network.
void tst_MainWindow::frame()
{
    startForm();
    QCOMPARE(m_form->windowTitle(), QString::fromUtf16(u"Corvina\u2122 v1.0"));
    const auto tabs = m_form->findChild<QTabWidget *>(u"pages"_s);
    QCOMPARE(tabs->tabText(0), QString::fromUtf16(u"공유검색"));
    QCOMPARE(tabs->tabText(1), QString::fromUtf16(u"공유설정"));
    QCOMPARE(m_form->findChild<QLabel *>(u"statusPanel0"_s)->text(), u"PC-A"_s);
    QCOMPARE(m_form->findChild<QLabel *>(u"statusPanel1"_s)->text(), u"127.0.0.2"_s);

    QStringList menus;
    for (QAction *menu : m_form->menuBar()->actions())
        menus << menu->text();
    QCOMPARE(menus,
             (QStringList{QString::fromUtf16(u"파일(&F)"), QString::fromUtf16(u"보기(&V)"),
                          QString::fromUtf16(u"도구(&T)"), QString::fromUtf16(u"도움말(&H)")}));
    QCOMPARE(action("networkCheckAction")->text(), QString::fromUtf16(u"네트워크 점검(&K)..."));
    QCOMPARE(action("furtherAddressesAction")->text(), QString::fromUtf16(u"추가 주소(&A)..."));
    QCOMPARE(action("quitAction")->text(), QString::fromUtf16(u"프로그램 종료"));
    QCOMPARE(action("expandAllAction")->text(), QString::fromUtf16(u"전부 펼치기(&E)"));
    QCOMPARE(action("collapseAllAction")->text(), QString::fromUtf16(u"전부 접기(&C)"));
    // No place offers newer versions unless the settings name one.
    QVERIFY(!action("newDownloadsAction"));
    QCOMPARE(action("aboutAction")->statusTip(), QString::fromUtf16(u"버전정보"));

    // A second activation does not start again.
    m_form->startUpOnce();
    QVERIFY(!m_form->startupFailed());
    QVERIFY(m_prompter->informations.isEmpty());

    action("quitAction")->trigger();
    QTRY_VERIFY(!m_form->isVisible());
    // Hiding the window is not enough: an endpoint left open would keep the port for the next
    // start.
    QVERIFY(!CoreInternals::endpoint(m_form->core()).isSendOpen());
    QVERIFY(!CoreInternals::endpoint(m_form->core()).isReceiveOpen());
}

void tst_MainWindow::hintsGoToTheStatusPanel()
{
    startForm();
    // Gives the panel a text, so that the first hint is seen to replace something.
    m_form->showStatus(u"earlier status"_s);
    // showStatusText sends a status tip event. With an argument it goes straight to that object;
    // without one it goes to the action's parent and climbs to the window from there.
    action("quitAction")->showStatusText(m_form);
    QCOMPARE(m_form->statusText(), QString::fromUtf16(u"프로그램을 종료합니다"));
    action("collapseAllAction")->showStatusText(m_form);
    QCOMPARE(m_form->statusText(), QString::fromUtf16(u"트리형태를 전부 접습니다."));
    // Popup menus of the trees: the hint reaches the window, whose panel shows it.
    action("listSharesAction")->showStatusText();
    QCOMPARE(m_form->statusText(),
             QString::fromUtf16(u"선택한 컴퓨터의 공개된 파일목록을 가져옵니다."));
    action("removeRowsAction")->showStatusText();
    QCOMPARE(m_form->statusText(), QString::fromUtf16(u"선택된 파일(들)을 목록에서 삭제합니다."));
    action("removeFolderRowsAction")->showStatusText();
    QCOMPARE(m_form->statusText(), QString::fromUtf16(u"선택한 항목과 관련 파일(들)을 삭제합니다"));
    // Qt sends an empty tip when the pointer leaves an item. It clears the panel and does not
    // bring the earlier text back.
    QStatusTipEvent empty{QString()};
    QApplication::sendEvent(m_form, &empty);
    QCOMPARE(m_form->statusText(), QString());

    // Every hint is also the tool tip of its control, in menus too.
    const auto widgets = m_form->findChildren<QWidget *>();
    // findChildren searches all levels, so controls inside the pages are covered too.
    for (QWidget *widget : widgets) {
        if (!widget->statusTip().isEmpty())
            QCOMPARE(widget->toolTip(), widget->statusTip());
    }
    QCOMPARE(action("listSharesAction")->toolTip(),
             QString::fromUtf16(u"선택한 컴퓨터의 공개된 파일목록을 가져옵니다."));
    // A QMenu does not show the tool tips of its actions unless this is switched on.
    QVERIFY(m_form->findChild<QMenu *>(u"peerTreeMenu"_s)->toolTipsVisible());
    auto *addDir = m_form->findChild<QWidget *>(u"addFolderButton"_s);
    QCOMPARE(
        addDir->toolTip(),
        QString::fromUtf16(u"새로운 폴더를 공유합니다(하위 폴더는 자동으로 공유되지 않습니다)."));
}

void tst_MainWindow::ownComputerOffersOnlyDeletion()
{
    startForm();
    // The own announcement comes back through the network.
    QTRY_COMPARE(personTree()->model()->rowCount(personIndex({0})), 1);
    // Root, then the group "(N/A)", then the own computer.
    const QModelIndex own = personIndex({0, 0, 0});
    QCOMPARE(own.data().toString(), u"PC-A"_s);
    QCOMPARE(personIndex({0, 0}).data().toString(), u"(N/A)"_s);

    personTree()->setCurrentIndex(own);
    // Called directly, as no popup menu is opened here; it sets the actions for the current node.
    m_form->peerTree().updatePeerTreeMenu();
    QVERIFY(!action("listSharesAction")->isEnabled());
    QVERIFY(!action("chatAction")->isEnabled());
    QVERIFY(!action("pingAction")->isEnabled());
    QVERIFY(action("removeNodeAction")->isEnabled());
}

// After a deletion the line directly above in the expanded tree becomes current. The lines are the
// root, (N/A), PC-A, WG1, PC1, PC2, WG2, PC3, EMPTY, so deleting WG2 leads to PC2 and deleting
// EMPTY to PC3.
void tst_MainWindow::deletion_data()
{
    QTest::addColumn<QList<int>>("node");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<QString>("selectedAfter");
    // 전체 / (N/A): PC-A / WG1: PC1, PC2 / WG2: PC3 / EMPTY, all expanded.
    QTest::newRow("computer, no question")
        << QList<int>{0, 1, 1} << QList<bool>{} << 0 << true << u"PC1"_s;
    // A refused question changes nothing: the group stays, and so does the selection.
    QTest::newRow("group with computers, No")
        << QList<int>{0, 1} << QList<bool>{false} << 1 << false << u"WG1"_s;
    QTest::newRow("group with computers, Yes")
        << QList<int>{0, 2} << QList<bool>{true} << 1 << true << u"PC2"_s;
    QTest::newRow("empty group, no question")
        << QList<int>{0, 3} << QList<bool>{} << 0 << true << u"PC3"_s;
    // The first group has no neighbour above it, so the root becomes current.
    QTest::newRow("first group: parent above")
        << QList<int>{0, 0} << QList<bool>{true} << 1 << true << QString::fromUtf16(u"전체");
}

void tst_MainWindow::deletion()
{
    QFETCH(QList<int>, node);
    QFETCH(QList<bool>, answers);
    QFETCH(int, questions);
    QFETCH(bool, deleted);
    QFETCH(QString, selectedAfter);

    startForm();
    PeerDirectory &peers = m_form->core().peers();
    peers.addComputer(u"WG1"_s, u"PC1"_s, u"10.0.0.1"_s);
    peers.addComputer(u"WG1"_s, u"PC2"_s, u"10.0.0.2"_s);
    peers.addComputer(u"WG2"_s, u"PC3"_s, u"10.0.0.3"_s);
    // A group appears with its first computer and stays when that one is removed, which is how the
    // loop below gets an empty group.
    peers.addComputer(u"EMPTY"_s, u"PC4"_s, u"10.0.0.4"_s);
    for (const Workgroup &group : peers.workgroups()) {
        if (group.name == u"EMPTY")
            peers.removePeer(group.peers.at(0).id);
    }
    // Collapsed groups would hide the computers that the expected selection counts on.
    personTree()->expandAll();

    const QModelIndex target = personIndex(node);
    // The text is kept before the deletion, because the same path may lead to another node
    // afterwards, or to none.
    const QString text = target.data().toString();
    personTree()->setCurrentIndex(target);
    // An empty list fits the rows that must not ask anything.
    m_prompter->questionAnswers = answers;
    m_form->peerTree().onRemoveNodeTriggered();

    QCOMPARE(m_prompter->questions.size(), questions);
    if (questions)
        QCOMPARE(m_prompter->questions[0],
                 QString::fromUtf16(u"선택한 그룹에 포함된 컴퓨터가 있습니다\n삭제하시겠습니까?"));
    // Deletion is seen by the text at the old path. Without WG2, row 2 holds EMPTY; without EMPTY,
    // row 3 does not exist and the text is empty. Either way it differs from the old text.
    QCOMPARE(personIndex(node).data().toString() != text, deleted);
    QCOMPARE(personTree()->currentIndex().data().toString(), selectedAfter);
}

// The disabled action is one guard; calling the handler directly shows that it refuses the root by
// itself too.
void tst_MainWindow::rootCannotBeDeleted()
{
    startForm();
    personTree()->setCurrentIndex(personIndex({0}));
    QVERIFY(!action("removeNodeAction")->isEnabled());
    m_form->peerTree().onRemoveNodeTriggered();
    QCOMPARE(personTree()->model()->rowCount(), 1);
}

// Choosing a node in the computer tree marks its files in the list: a computer its own, the root
// all of them.
void tst_MainWindow::selectingMarksRows()
{
    startForm();
    m_form->core().peers().addComputer(u"WG1"_s, u"PC1"_s, u"10.0.0.1"_s);
    // Three records, a, b and c, share one address, but b belongs to PC9. Marking by address alone
    // would select three rows for PC1 instead of two.
    m_form->browsePage().browser().addShareListRecords(
        u"@_+G;a;1;;Z:\\d\\;PC1;10.0.0.1;;b;1;;Z:\\d\\;PC9;10.0.0.1;;"
        u"c;1;;Z:\\d\\;PC1;10.0.0.1;;"_s);

    const auto list = m_form->findChild<QTreeView *>(u"fileList"_s);
    // WG1 is the second group, after "(N/A)", and PC1 its first computer.
    personTree()->setCurrentIndex(personIndex({0, 1, 0}));
    QCOMPARE(personIndex({0, 1, 0}).data().toString(), u"PC1"_s);
    QTRY_COMPARE(m_form->statusText(), QString::fromUtf16(u"대상: PC1,  파일수: 2 개"));
    QModelIndexList rows = list->selectionModel()->selectedRows();
    // Qt does not promise selected rows in list order, and the checks below need row 0 before row
    // 2.
    std::sort(rows.begin(), rows.end());
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].row(), 0);
    QCOMPARE(rows[1].row(), 2);
    QVERIFY(list->isEnabled());

    personTree()->setCurrentIndex(personIndex({0}));
    QTRY_COMPARE(m_form->statusText(), QString::fromUtf16(u"대상: 전체,  파일수: 3 개"));
    QCOMPARE(list->selectionModel()->selectedRows().size(), 3);
}

// The added group matters: both actions have to reach the level below the root, not just the root
// itself.
void tst_MainWindow::expandAndCollapseAll()
{
    startForm();
    m_form->core().peers().addComputer(u"WG1"_s, u"PC1"_s, u"10.0.0.1"_s);
    action("expandAllAction")->trigger();
    QVERIFY(personTree()->isExpanded(personIndex({0})));
    QVERIFY(personTree()->isExpanded(personIndex({0, 1})));
    action("collapseAllAction")->trigger();
    QVERIFY(!personTree()->isExpanded(personIndex({0})));
    QVERIFY(!personTree()->isExpanded(personIndex({0, 1})));
}

void tst_MainWindow::failedSaveIsReported()
{
    // The settings folder cannot be made: a file stands where it should be.
    QDir().mkpath(m_dir->path() + u"/config"_s);
    // Only the outer folder is made. A file named Corvina inside it keeps a folder of that name
    // from being created.
    QFile blocker(m_dir->path() + u"/config/Corvina"_s);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    startForm();
    QFile shared(m_dir->path() + u"/shared.txt"_s);
    QVERIFY(shared.open(QIODevice::WriteOnly));
    shared.close();

    // Adding a share makes the program save, and this save fails. The message must be there when
    // the call returns, as nothing waits for it.
    RegistryChange(m_form->core().registry(), shared.fileName());
    const QString expected = QString::fromUtf16(u"공유 설정을 저장할 수 없습니다: ") +
                             m_dir->path() + u"/config/Corvina/Corvina.ini"_s;
    QCOMPARE(m_prompter->informations, QStringList{expected});
    QCOMPARE(m_form->statusText(), expected);
    // Later failures of the same file only show in the status panel.
    m_form->core().registry().setComment({0}, u"again"_s);
    // Still 1 after a second change, so a disk that stays unwritable does not bring a message for
    // each edit.
    QCOMPARE(m_prompter->informations.size(), 1);
}

// On a network never shared on the window asks once whether to share there;
// refused, the tools menu offers it, and taken from there it shares.
// Whoever cannot see the icons (a screen reader) hears every button's name.
void tst_MainWindow::everyButtonHasAName()
{
    // The download list is a window of its own, so both loops below take the two windows one after
    // the other.
    startForm();
    for (QWidget *window :
         {static_cast<QWidget *>(m_form), static_cast<QWidget *>(&m_form->downloadListWindow())}) {
        const auto buttons = window->findChildren<QAbstractButton *>();
        QVERIFY(!buttons.isEmpty());
        for (const QAbstractButton *button : buttons) {
            // Qt's own parts (a menu bar's overflow, a table's corner) are
            // named by Qt; every button of ours has an object name.
            if (button->objectName().isEmpty() || button->objectName().startsWith(u"qt_"_s))
                continue;
            // Either a text or an accessible name will do, since an icon button has no text. The
            // message names the button and its parent, because the object name alone may not lead
            // to it.
            QVERIFY2(!button->text().isEmpty() || !button->accessibleName().isEmpty(),
                     qPrintable(button->objectName() + u' ' + button->metaObject()->className() +
                                u' ' + button->parentWidget()->objectName() + u' ' +
                                button->parentWidget()->metaObject()->className()));
        }
    }

    // As a screen reader walks it: every button of ours has a name, and no
    // table offers a column of stored passwords.
    m_form->findChild<QTabWidget *>(u"pages"_s)->setCurrentIndex(1); // the shares' list too
    // Counted so that a walk that finds nothing cannot pass.
    int buttons = 0;
    int tables = 0;
    // Kept in a std::function because the lambda calls itself. A failed check leaves only the
    // current call, and the walk goes on with the next node.
    const std::function<void(QAccessibleInterface *, int)> walk = [&](QAccessibleInterface *node,
                                                                      int depth) {
        // Children may be missing or already invalid, and the depth limit ends the walk should the
        // tree not end by itself.
        if (!node || !node->isValid() || depth > 40)
            return;
        const QAccessible::Role role = node->role();
        const QObject *object = node->object();
        const bool ours =
            object && !object->objectName().isEmpty() && !object->objectName().startsWith(u"qt_"_s);
        if (ours && (role == QAccessible::PushButton || role == QAccessible::ButtonMenu ||
                     role == QAccessible::ButtonDropDown)) {
            ++buttons;
            QVERIFY2(!node->text(QAccessible::Name).isEmpty(), qPrintable(object->objectName()));
        }
        // For a table only the column headings are checked, before its many cells could be walked.
        if (QAccessibleTableInterface *table = node->tableInterface()) {
            ++tables;
            for (int c = 0; c < table->columnCount(); ++c)
                QVERIFY2(table->columnDescription(c) != u"비밀번호"_s,
                         qPrintable(object ? object->objectName() : QString()));
            return; // its cells hold no buttons
        }
        for (int i = 0; i < node->childCount(); ++i)
            walk(node->child(i), depth + 1);
    };
    for (QWidget *window :
         {static_cast<QWidget *>(m_form), static_cast<QWidget *>(&m_form->downloadListWindow())})
        walk(QAccessible::queryAccessibleInterface(window), 0);
    // Lower bounds, so that adding a button or a table does not break the test.
    QVERIFY(buttons >= 10);
    QVERIFY(tables >= 2);
}

// The file knows one network and the program finds itself on another: it asks once, a No leaves
// sharing off, and the menu can still switch it on.
void tst_MainWindow::networkNeverSeenIsOfferedOnce()
{
    QDir().mkpath(m_dir->path() + u"/program"_s);
    QFile file(m_dir->path() + u"/program/Corvina.ini"_s);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Entry 0 differs from the network reported below in all three parts, so the two cannot be
    // taken for the same.
    file.write("[SHARING]\n0=10.1.0.0/24 10.1.0.1 00:11:22:33:44:55\n");
    file.close();
    CoreOptions o = options();
    // A fixed answer in place of the real lookup, so the result does not depend on the network of
    // the machine that runs the test.
    o.identifyNetwork = [](const QHostAddress &) {
        return NetworkIdentity{u"192.168.0.0/24"_s, u"192.168.0.1"_s, u"66:77:88:99:aa:bb"_s};
    };
    m_prompter->questionAnswers = {false};
    // Does the first part of startForm by hand, because startForm would use the options without
    // this change.
    m_host = new FormHost(o, *m_prompter);
    m_form = &m_host->form;
    m_form->show();
    QTRY_COMPARE(m_prompter->questions.size(), 1);
    QVERIFY2(m_prompter->questions[0].startsWith(
                 u"처음 보는 네트워크(192.168.0.0/24, 게이트웨이 192.168.0.1)에 연결되었습니다."_s),
             qPrintable(m_prompter->questions[0]));
    QVERIFY(!m_form->core().sharesOnThisNetwork());
    QAction *shareHere = action("shareHereAction");
    QAction *everywhere = action("shareEverywhereAction");
    QVERIFY(shareHere->isEnabled());
    // Sharing everywhere is offered beside it as a switch, and must be off until somebody turns it
    // on.
    QVERIFY(everywhere->isCheckable() && !everywhere->isChecked());
    shareHere->trigger();
    QVERIFY(m_form->core().sharesOnThisNetwork());
    QTRY_VERIFY(!shareHere->isEnabled());
    QCOMPARE(m_prompter->questions.size(), 1); // asked once
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The new network is added as entry 1 after the known entry 0, and is already on disk while
    // the window is still open.
    QVERIFY(file.readAll().contains("1=192.168.0.0/24 192.168.0.1 66:77:88:99:aa:bb"));
}

// The main function may stand before the last test, since the class already declares it and the
// test is found through the class.
QTEST_MAIN(tst_MainWindow)
// A list kept by an earlier run shows as the list always shows its entries:
// the same texts in the columns, the same counters.
void tst_MainWindow::keptDownloadListIsShown()
{
    DownloadListFile kept;
    // Makes one entry as the program would have kept it: a complete one has received all of its
    // 200000 bytes, another 1000 of them.
    const auto entry = [&](quint64 id, const QString &name, DownloadState state) {
        DownloadEntry e;
        e.id = id;
        e.fileName = name;
        e.ownerName = u"PC-B"_s;
        e.ownerIp = u"127.0.0.3"_s;
        e.sourceFolder = u"Z:\\srv\\"_s;
        e.localTarget = m_dir->path() + u"/program/down/"_s + name; // the download folder
        e.size = 200000;
        e.received = state == DownloadState::Complete ? 200000 : 1000;
        e.state = state;
        return e;
    };
    kept.entries = {entry(3, u"done.bin"_s, DownloadState::Complete),
                    entry(5, u"held.bin"_s, DownloadState::Stopped)};
    // Equal to the highest id in the list.
    kept.lastId = 5;
    // Has to be written before startForm, as the list is read at the start.
    QVERIFY(kept.write(options().stateHome + u"/Corvina/downloads.json"_s));
    // The complete one's file is there, whole.
    QVERIFY(QDir().mkpath(m_dir->path() + u"/program/down"_s));
    // resize gives the file its full 200000 bytes without writing them, the same length as the
    // entry states.
    QFile done(kept.entries[0].localTarget);
    QVERIFY(done.open(QIODevice::WriteOnly) && done.resize(200000));
    done.close();
    startForm();
    const QAbstractItemModel *list =
        m_form->downloadListWindow().findChild<QTableView *>(u"entryList"_s)->model();
    // The rows come in the order of the kept entries: the complete one first, the stopped one
    // second.
    QCOMPARE(list->rowCount(), 2);
    QCOMPARE(list->index(0, DownloadListModel::NameColumn).data().toString(), u"done.bin"_s);
    QCOMPARE(list->index(0, DownloadListModel::StatusColumn).data().toString(),
             QString::fromUtf16(u"전송완료"));
    QCOMPARE(list->index(0, DownloadListModel::ProgressColumn).data().toString(), u"100 %"_s);
    QCOMPARE(list->index(1, DownloadListModel::StatusColumn).data().toString(),
             QString::fromUtf16(u"중지됨"));
    // The counters are worked out from the loaded entries: two in all, one of them stopped.
    QCOMPARE(m_form->downloadListWindow().findChild<QLabel *>(u"counterPanel0"_s)->text(),
             QString::fromUtf16(u"전체: 2"));
    QCOMPARE(m_form->downloadListWindow().findChild<QLabel *>(u"counterPanel4"_s)->text(),
             QString::fromUtf16(u"중지: 1"));
    // Loading a kept list must not bring up any message.
    QVERIFY(m_prompter->informations.isEmpty());
}

#include "tst_mainwindow.moc"
