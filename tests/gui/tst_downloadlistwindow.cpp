/*
 * Runs the download list window against a real engine whose entries the tests add and whose states
 * they set by hand, so no file is fetched. Each test builds its own endpoint, environment, engine
 * and prompter, then the window on top of them. Changes made through the engine or its list are
 * read back from the window's labels, buttons and table. Commands go the other way: they are
 * called on the window and judged by the prompter's messages and by what is left in the engine's
 * list.
 */
#include "common/appenvironment.h"
#include "downloadlistmodel.h"
#include "downloadlistwindow.h"
#include "downloads/downloadengine.h"
#include "messaging/peerendpoint.h"
#include "scriptedprompter.h"

#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace corvina;
using namespace Qt::StringLiterals;

// The download list window shows the engine's queue and counters and
// enables its buttons by them.
class tst_DownloadListWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void frameAndEmptyList();
    void countersAndButtons();
    void commandsTellWhatIsMissing();
    void escapeHidesTheWindow();
    void followsTheEntryBeingFetched();
    void keepsItsSizeAndColumns();
    void entryMenuAndDoubleClick();

private:
    // Finds a widget by its object name and type. findChild() gives null when either does not
    // match, and the callers use the result at once, so a renamed widget has to be renamed here
    // too.
    template <typename T>
    T *child(DownloadListWindow &form, const char *name)
    {
        return form.findChild<T *>(QLatin1StringView(name));
    }
};

void tst_DownloadListWindow::frameAndEmptyList()
{
    // Locals are destroyed in reverse order, so the window goes before the engine it shows, and
    // the engine before the endpoint and environment it was built on. The other tests keep the
    // same order.
    PeerEndpoint endpoint;
    AppEnvironment env;
    DownloadEngine engine(endpoint, env);
    ScriptedPrompter prompter;
    DownloadListWindow form(engine, prompter);
    QCOMPARE(form.windowTitle(), u"다운로드 목록"_s);
    QCOMPARE(form.size(), QSize(660, 453));
    auto *list = child<QTableView>(form, "entryList");
    QStringList headers;
    // The model names all ten columns, the mode among them; it is the view that hides that one,
    // which is checked separately below.
    for (int c = 0; c < DownloadListModel::ColumnCount; ++c)
        headers << list->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headers, (QStringList{u"원본 파일명"_s, u"크기"_s, u"받은량"_s, u"진행"_s, u"상태"_s,
                                   u"저장 위치"_s, u"소유자"_s, u"소유자 IP"_s, u"원본 위치"_s,
                                   u"다운방식"_s}));
    QVERIFY(list->horizontalHeader()->isSectionHidden(DownloadListModel::ModeColumn));
    // With nothing in the queue there is nothing to stop, start, move or open. The name is passed
    // along so that a failure tells which button it was.
    for (const char *name : {"stopButton", "startAllButton", "startSelectedButton", "moveUpButton",
                             "moveDownButton", "openButton"})
        QVERIFY2(!child<QToolButton>(form, name)->isEnabled(), name);
    // Opening the folder needs no entry, so this button is enabled even for an empty list.
    QVERIFY(child<QToolButton>(form, "openFolderButton")->isEnabled());
    QCOMPARE(child<QToolButton>(form, "stopButton")->toolTip(), u"모든 다운로드를 중지합니다."_s);
    QCOMPARE(child<QLabel>(form, "counterPanel0")->text(), u"전체: 0"_s);
}

void tst_DownloadListWindow::countersAndButtons()
{
    PeerEndpoint endpoint;
    AppEnvironment env;
    DownloadEngine engine(endpoint, env);
    ScriptedPrompter prompter;
    DownloadListWindow form(engine, prompter);
    engine.addDownload(u"a.txt"_s, u"KIM"_s, u"10.0.0.7"_s, u"Z:\\s\\"_s, u"/tmp/a.txt"_s, true);
    // The last argument is false here and true for the first entry; the mode column shows R for
    // this one, as checked at the end.
    engine.addDownload(u"b.txt"_s, u"KIM"_s, u"10.0.0.7"_s, u"Z:\\s\\"_s, u"/tmp/b.txt"_s, false);
    engine.list().setState(engine.list().entry(1).id, DownloadState::Failed,
                           DownloadFailure::NoAnswer);
    // The state was set on the list directly, so the counters are brought up to date before the
    // labels are read.
    engine.updateCounters();
    // The total covers the other four: 2 entries are 0 done, 1 waiting, 1 failed and 0 stopped.
    // The position in this list is also the number in the label's object name.
    const QStringList panels{u"전체: 2"_s, u"완료: 0"_s, u"대기: 1"_s, u"실패: 1"_s, u"중지: 0"_s};
    for (int i = 0; i < 5; ++i)
        QCOMPARE(child<QLabel>(form, qPrintable(u"counterPanel%1"_s.arg(i)))->text(), panels[i]);
    for (const char *name :
         {"stopButton", "startAllButton", "moveUpButton", "moveDownButton", "openButton"})
        QVERIFY2(child<QToolButton>(form, name)->isEnabled(), name);
    // Nothing starts or runs: the chosen entries can be started.
    QVERIFY(child<QToolButton>(form, "startSelectedButton")->isEnabled());
    // The row shows the state icon and the mode stays hidden.
    auto *list = child<QTableView>(form, "entryList");
    // The icon is given for the first column of the row, here the failed entry.
    QVERIFY(!list->model()->index(1, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
    QCOMPARE(list->model()->index(1, DownloadListModel::ModeColumn).data().toString(), u"R"_s);
}

// The list's own commands tell the user, in the system's words, when the
// choice does not fit; the engine only answers with values.
void tst_DownloadListWindow::commandsTellWhatIsMissing()
{
    QTemporaryDir dir;
    PeerEndpoint endpoint;
    AppEnvironment env;
    DownloadEngine engine(endpoint, env);
    ScriptedPrompter prompter;
    DownloadListWindow form(engine, prompter);
    // Nothing is selected, and the list is empty as well. Each command gives its own message, and
    // the messages are compared in the order of the calls.
    form.onRemoveFromListTriggered();
    form.onOpenClicked();
    form.onDeleteFilesTriggered();
    QCOMPARE(prompter.informations,
             (QStringList{u"먼저 리스트에서 삭제할 파일들을 선택하세요."_s,
                          u"열기할 파일을 선택하세요."_s,
                          u"먼저 리스트에서 실제로 삭제할 파일들을 선택하세요."_s}));
    prompter.informations.clear();
    engine.addDownload(u"a.txt"_s, u"KIM"_s, u"10.0.0.7"_s, u"Z:\\s\\"_s, dir.filePath(u"a.txt"_s),
                       true);
    engine.addDownload(u"b.txt"_s, u"KIM"_s, u"10.0.0.7"_s, u"Z:\\s\\"_s, dir.filePath(u"b.txt"_s),
                       true);
    // Two rows are too many for opening. With one row the command gets further and finds no file,
    // because nothing was ever written to the temporary folder.
    form.selectRows({0, 1});
    form.onOpenClicked();
    form.selectRows({0});
    form.onOpenClicked();
    // The missing file counts as none deleted, hence the 0 in the message. The entry itself stays:
    // removing row 1 below still leaves one entry, a.txt.
    form.onDeleteFilesTriggered();
    QCOMPARE(prompter.informations,
             (QStringList{u"파일을 하나만 선택해서 이 기능을 사용하세요."_s,
                          u"아직 다운받지 않거나 파일이 없습니다."_s,
                          u"총 0 개의 파일을 컴퓨터에서 삭제하였습니다."_s}));
    // Removing follows the entries chosen, by their ids.
    form.selectRows({1});
    form.onRemoveFromListTriggered();
    QCOMPARE(engine.list().count(), 1);
    QCOMPARE(engine.list().entry(0).fileName, u"a.txt"_s);
}

void tst_DownloadListWindow::escapeHidesTheWindow()
{
    PeerEndpoint endpoint;
    AppEnvironment env;
    DownloadEngine engine(endpoint, env);
    ScriptedPrompter prompter;
    DownloadListWindow form(engine, prompter);
    form.showInFront();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    child<QTableView>(form, "entryList")->setFocus();
    // The key goes to the table, which has the focus, and not to the window, so this also shows
    // that the table does not keep Escape for itself.
    QTest::keyClick(child<QTableView>(form, "entryList"), Qt::Key_Escape);
    QTRY_VERIFY(!form.isVisible());
}

// With hundreds of entries, the one being fetched is scrolled into view.
void tst_DownloadListWindow::followsTheEntryBeingFetched()
{
    PeerEndpoint endpoint;
    AppEnvironment env;
    DownloadEngine engine(endpoint, env);
    ScriptedPrompter prompter;
    DownloadListWindow form(engine, prompter);
    for (int i = 0; i < 300; ++i)
        engine.addDownload(u"f%1.txt"_s.arg(i), u"KIM"_s, u"10.0.0.7"_s, u"Z:\\s\\"_s,
                           u"/tmp/f%1.txt"_s.arg(i), true);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *list = child<QTableView>(form, "entryList");
    const QModelIndex last = list->model()->index(299, 0);
    // Makes sure that the last row starts out of sight; otherwise the check after the state change
    // would pass without any scrolling.
    QVERIFY(!list->viewport()->rect().intersects(list->visualRect(last)));
    const quint64 running = engine.list().entry(299).id;
    engine.list().setState(running, DownloadState::Connecting);
    // Checked right after the state change with no events processed between, so the window has to
    // scroll within the setState() call.
    QVERIFY(list->viewport()->rect().intersects(list->visualRect(last)));

    // As bytes flow, the rate and the time left show beneath the list.
    engine.list().setState(running, DownloadState::Transferring, DownloadFailure::None,
                           qint64(1) << 30);
    auto *progress = child<QLabel>(form, "queueProgressLabel");
    qint64 received = 0;
    QTimer flow;
    // The lambda counts in a local by reference. The timer is declared after that local and so is
    // destroyed before it.
    connect(&flow, &QTimer::timeout, &form, [&] {
        received += 1 << 20;
        engine.list().setReceived(running, received);
    });
    flow.start(50);
    QTRY_VERIFY_WITH_TIMEOUT(progress->text().contains(u"/s"_s), 5000);
    QVERIFY2(progress->text().contains(u"이 파일"_s) && progress->text().contains(u"남음"_s),
             qPrintable(progress->text()));
    // The entry being fetched counts among those remaining, so all 300 are still there.
    QVERIFY2(progress->text().contains(u"남은 파일 300개"_s), qPrintable(progress->text()));
}

// Its size and its columns as the user left them, in the next run too.
void tst_DownloadListWindow::keepsItsSizeAndColumns()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"windows.ini"_s);
    PeerEndpoint endpoint;
    AppEnvironment env;
    DownloadEngine engine(endpoint, env);
    ScriptedPrompter prompter;
    {
        // The first window lives in a block of its own so that it is hidden and destroyed before
        // the second one reads the file, as at the end of a run.
        DownloadListWindow form(engine, prompter);
        form.setLayoutFile(file);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.resize(900, 500);
        child<QTableView>(form, "entryList")->horizontalHeader()->resizeSection(5, 420);
        form.hide();
    }
    DownloadListWindow again(engine, prompter);
    // The second window is never shown, so setLayoutFile() itself must apply the stored size in
    // place of the usual 660 by 453.
    again.setLayoutFile(file);
    QCOMPARE(again.size(), QSize(900, 500));
    auto *header = child<QTableView>(again, "entryList")->horizontalHeader();
    QCOMPARE(header->sectionSize(5), 420);
    // The stored columns must not bring the mode column back into view.
    QVERIFY(header->isSectionHidden(DownloadListModel::ModeColumn));
}

// The menu of an entry holds what one does with it.
void tst_DownloadListWindow::entryMenuAndDoubleClick()
{
    QTemporaryDir dir;
    PeerEndpoint endpoint;
    AppEnvironment env;
    DownloadEngine engine(endpoint, env);
    ScriptedPrompter prompter;
    DownloadListWindow form(engine, prompter);
    engine.addDownload(u"a.txt"_s, u"KIM"_s, u"10.0.0.7"_s, u"Z:\\s\\"_s, dir.filePath(u"a.txt"_s),
                       true);
    engine.addDownload(u"b.txt"_s, u"KIM"_s, u"10.0.0.7"_s, u"Z:\\s\\"_s, dir.filePath(u"b.txt"_s),
                       true);
    QStringList names;
    // Object names are compared, not texts, so the check holds in any language. The order counts,
    // while separators may move freely.
    for (QAction *action : child<QMenu>(form, "entryMenu")->actions())
        if (!action->isSeparator())
            names << action->objectName();
    QCOMPARE(names, (QStringList{u"openAction"_s, u"openFolderAction"_s, u"startAction"_s,
                                 u"stopAction"_s, u"startOverAction"_s, u"selectAllAction"_s,
                                 u"removeFromListAction"_s, u"deleteFilesAction"_s}));
    // A double click opens, as the open button does: not fetched yet, told.
    auto *list = child<QTableView>(form, "entryList");
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QRect cell = list->visualRect(list->model()->index(0, 0));
    // A table gets its mouse events through its viewport, and visualRect() gives coordinates in
    // that viewport. The message list must hold exactly one entry afterwards, so the single click
    // before the double click opens nothing.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(prompter.informations, QStringList{u"아직 다운받지 않거나 파일이 없습니다."_s});
    // Many go from the list only when the user says so.
    form.selectRows({0, 1});
    // The answer no leaves both entries after one question; the answer yes, given for the second
    // call, removes both.
    prompter.questionAnswers = {false};
    form.onRemoveFromListTriggered();
    QCOMPARE(engine.list().count(), 2);
    QCOMPARE(prompter.questions.size(), 1);
    prompter.questionAnswers = {true};
    form.onRemoveFromListTriggered();
    QCOMPARE(engine.list().count(), 0);
}

QTEST_MAIN(tst_DownloadListWindow)
#include "tst_downloadlistwindow.moc"
