/*
 * Checks the confirmation dialog on its own first, then inside a complete main window. The dialog
 * tests press OK through onOkClicked() and read what the scripted prompter noted in place of
 * message boxes. The browser tests feed share records straight into the browser, trigger a
 * download command and look at the queue that results. That command blocks in the dialog's own
 * event loop, so the code that fills in and closes the dialog has to be put on a timer before the
 * command is called.
 */
#include "browsepage.h"
#include "downloadconfirmdialog.h"
#include "downloadlistwindow.h"
#include "formhost.h"
#include "peertreeview.h"
#include "scriptedprompter.h"
#include "testports.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

using namespace corvina;
using namespace Qt::StringLiterals;

// The confirmation dialog's checks and result, and the browser's download
// commands that lead through it to the queue.
class tst_DownloadConfirmDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void checks();
    void browseForAFolder();
    void downloadTheSelectedFileFromTheBrowser();
    void aFolderChosenWhileItsListStreamsWaitsForAllOfIt();

private:
    // Shared by all the tests of the class, so each test that starts a host uses folder names of
    // its own in it (program and program2, chosen and chosen2).
    QTemporaryDir m_dir;
};

// One dialog goes through the refusals and then an acceptance, so each step starts from the fields
// and messages the step before it left. A second dialog is needed for the proposed mode, because
// here a mode gets chosen.
void tst_DownloadConfirmDialog::checks()
{
    ScriptedPrompter prompter;
    DownloadConfirmDialog dialog(prompter);
    QCOMPARE(dialog.windowTitle(), u"다운받기 확인"_s);
    QCOMPARE(dialog.size(), QSize(418, 217));
    auto *path = dialog.findChild<QLineEdit *>(u"folderEdit"_s);
    auto *name = dialog.findChild<QLineEdit *>(u"nameEdit"_s);
    QVERIFY(!name->isEnabled());
    QCOMPARE(name->text(), u"<원본 파일명과 동일>"_s);
    QVERIFY(dialog.findChild<QRadioButton *>(u"overwriteButton"_s)->isChecked());

    dialog.setFolder(m_dir.filePath(u"missing"_s));
    dialog.onOkClicked();
    QCOMPARE(prompter.informations, QStringList{u"받을 폴더를 정확히 지정하세요"_s});
    // Rejected is also the result a QDialog starts with, so this shows that OK did not accept, not
    // that the dialog was closed.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));

    // A relative folder is refused even where it exists from the working
    // folder: it would not be that folder for the queue.
    QVERIFY(QDir(m_dir.path()).mkpath(u"rel"_s));
    const QString working = QDir::currentPath();
    // The working folder belongs to the whole process, so it is put back after the loop for the
    // tests that follow.
    QDir::setCurrent(m_dir.path());
    // All three lead to the existing folder rel under m_dir: "rel/../rel" goes in, out and in
    // again. A check for existence alone would let them through.
    for (const QString &relative : {u"rel"_s, u"./rel"_s, u"rel/../rel"_s}) {
        prompter.informations.clear();
        dialog.setFolder(relative);
        dialog.onOkClicked();
        QCOMPARE(prompter.informations, QStringList{u"받을 폴더를 정확히 지정하세요"_s});
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
    QDir::setCurrent(working);

    dialog.setSingleFile(u"KIM (10.0.0.5)"_s, u"Z:\\home\\kim\\a.txt"_s, u"a.txt"_s);
    QCOMPARE(dialog.findChild<QLabel *>(u"ownerLabel"_s)->text(), u"KIM (10.0.0.5)"_s);
    name->clear();
    // The folder is valid now, so OK gets as far as the name, which was emptied above. The message
    // is compared with last() because the refusal from the loop is still in the list.
    dialog.setFolder(m_dir.path() + u'/');
    dialog.onOkClicked();
    QCOMPARE(prompter.informations.last(), u"받을 이름을 정확히 입력하세요"_s);

    name->setText(u"b.txt"_s);
    dialog.findChild<QRadioButton *>(u"resumeButton"_s)->setChecked(true);
    // "rel/.." cancels itself out, and the doubled slash and "." add nothing, which leaves m_dir
    // itself. The rel folder made above exists, so the path is valid before cleaning too.
    dialog.setFolder(m_dir.path() + u"/rel/..//./"_s); // cleaned before it is used
    dialog.onOkClicked();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.folder(), m_dir.path()); // without the trailing separator
    QCOMPARE(path->text(), m_dir.path());
    QCOMPARE(dialog.fileName(), u"b.txt"_s);
    QVERIFY(!dialog.overwrite());

    // Where the list holds a part it wrote, resuming is proposed, until the
    // user chooses a mode.
    DownloadConfirmDialog proposing(prompter);
    proposing.setSingleFile(u"KIM (10.0.0.5)"_s, u"Z:\\home\\kim\\a.txt"_s, u"a.txt"_s);
    proposing.setFolder(m_dir.path());
    const QString part = m_dir.path() + u"/a.txt"_s;
    // The check gets the full target path, folder and name joined by a slash. It therefore answers
    // yes for a.txt in m_dir and no for any other name there.
    proposing.setPartCheck([part](const QString &target) { return target == part; });
    QVERIFY(!proposing.overwrite());
    auto *otherName = proposing.findChild<QLineEdit *>(u"nameEdit"_s);
    // The proposal follows the name: c.txt has no part, so overwriting is set again, and going
    // back to a.txt brings resuming back.
    otherName->setText(u"c.txt"_s);
    QVERIFY(proposing.overwrite());
    otherName->setText(u"a.txt"_s);
    QVERIFY(!proposing.overwrite());
    // With a.txt in the field the resume button is the checked one, so this click really changes
    // the mode, and click() reports it as a user's click would. The name then goes to c.txt and
    // back to a.txt, which would propose resuming again had the choice not been kept.
    proposing.findChild<QRadioButton *>(u"overwriteButton"_s)->click();
    otherName->setText(u"c.txt"_s);
    otherName->setText(u"a.txt"_s);
    QVERIFY(proposing.overwrite());
}

void tst_DownloadConfirmDialog::browseForAFolder()
{
    ScriptedPrompter prompter;
    DownloadConfirmDialog dialog(prompter);
    dialog.setFolder(u"/start"_s);
    // Only one answer is scripted, so the second click on the browse button finds none left and
    // counts as a cancelled choice.
    prompter.folderAnswers = {m_dir.path() + u'/'};
    dialog.findChild<QPushButton *>(u"browseButton"_s)->click();
    QCOMPARE(prompter.folderStarts, QStringList{u"/start"_s});
    QCOMPARE(dialog.findChild<QLineEdit *>(u"folderEdit"_s)->text(), m_dir.path());
    dialog.findChild<QPushButton *>(u"browseButton"_s)->click(); // cancelled: unchanged
    QCOMPARE(dialog.findChild<QLineEdit *>(u"folderEdit"_s)->text(), m_dir.path());
}

void tst_DownloadConfirmDialog::downloadTheSelectedFileFromTheBrowser()
{
    // Every path lies under the temporary folder, which keeps the test away from the settings and
    // downloads of the user who runs it.
    CoreOptions o;
    o.programDir = m_dir.filePath(u"program"_s);
    o.configHome = m_dir.filePath(u"config"_s);
    o.stateHome = m_dir.filePath(u"state"_s);
    o.userDownloads = m_dir.filePath(u"downloads"_s);
    o.sambaConfig = m_dir.filePath(u"none.conf"_s);
    ScriptedPrompter prompter;
    FormHost host(o, prompter);
    MainWindow &form = host.form;
    form.browsePage().browser().restart();
    // Two files from the same folder of the same computer. They become rows 0 and 1 of the file
    // list, so row 1, selected below, is b.txt.
    form.browsePage().browser().addShareListRecords(
        u"@_+G;a.txt;3;;Z:\\docs\\;KIM;10.0.0.5;;b.txt;4;;Z:\\docs\\;KIM;10.0.0.5;;#END_LIST#"_s);
    auto *list = form.findChild<QTreeView *>(u"fileList"_s);

    form.browsePage().onDownloadFilesTriggered(); // nothing selected
    QCOMPARE(prompter.informations,
             QStringList{u"먼저 다운받을 파일(들)을 리스트에서 선택하세요."_s});

    const QString chosen = m_dir.filePath(u"chosen"_s);
    QDir().mkpath(chosen);
    list->selectionModel()->select(list->model()->index(1, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // What goes wrong inside the dialog's own loop is noted and the dialog
    // closed, so that a failure fails the test instead of hanging it.
    QString failure = u"the confirmation dialog never showed"_s;
    // Queued before the command, because onDownloadFilesTriggered() does not return until the
    // dialog closes; the dialog's loop then runs this. It writes to locals by reference, so it
    // must have run before the function ends.
    QTimer::singleShot(0, this, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        auto *dialog = qobject_cast<DownloadConfirmDialog *>(modal);
        if (!dialog) {
            failure = u"no confirmation dialog"_s;
            if (modal)
                modal->close();
            return;
        }
        const QString proposed = dialog->findChild<QLineEdit *>(u"nameEdit"_s)->text();
        failure = proposed == u"b.txt"_s ? QString() : u"proposed name "_s + proposed;
        // The trailing slash must be gone from both the queued target and the remembered folder
        // checked below.
        dialog->findChild<QLineEdit *>(u"folderEdit"_s)->setText(chosen + u'/');
        dialog->findChild<QLineEdit *>(u"nameEdit"_s)->setText(u"renamed.txt"_s);
        dialog->onOkClicked();
        // A refused OK leaves the dialog open. Rejecting it ends the nested loop, so the command
        // returns and the failure is reported.
        if (dialog->isVisible()) {
            failure = u"the dialog stayed open"_s;
            dialog->reject();
        }
    });
    form.browsePage().onDownloadFilesTriggered();
    QCoreApplication::processEvents(); // a dialog that never showed: the check has run
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    const DownloadList &queue = host.core.downloads().list();
    QCOMPARE(queue.count(), 1);
    QCOMPARE(queue.entry(0).fileName, u"b.txt"_s); // the owner's name stays
    // The name typed in the dialog changes only where the file is stored; fileName and
    // sourceFolder still say what it is called and where it lies at the owner.
    QCOMPARE(queue.entry(0).localTarget, chosen + u"/renamed.txt"_s);
    QCOMPARE(queue.entry(0).sourceFolder, u"Z:\\docs\\"_s);
    QCOMPARE(host.core.env().downloadDir, chosen); // the next dialog proposes it
    QVERIFY(form.downloadListWindow().isVisible());
}

// A folder chosen for download while its computer's listing still streams
// is planned once the listing ended, with every file of it; meanwhile the
// status says that rows are still coming, and how many came.
void tst_DownloadConfirmDialog::aFolderChosenWhileItsListStreamsWaitsForAllOfIt()
{
    CoreOptions o;
    o.programDir = m_dir.filePath(u"program2"_s);
    o.configHome = m_dir.filePath(u"config2"_s);
    o.stateHome = m_dir.filePath(u"state2"_s);
    o.userDownloads = m_dir.filePath(u"downloads2"_s);
    o.sambaConfig = m_dir.filePath(u"none.conf"_s);
    ScriptedPrompter prompter;
    FormHost host(o, prompter);
    MainWindow &form = host.form;
    ShareBrowser &browser = form.browsePage().browser();
    browser.restart();
    browser.expectListFrom(u"10.0.0.5"_s);
    // Makes one datagram with files numbered from the given start: datagram(3, 4) holds f3.txt to
    // f6.txt. Each one carries #END_LIST#, yet the browser still awaits answers after the first,
    // so that mark does not end the whole listing.
    const auto datagram = [](int from, int count) -> QString {
        QString text = u"@_+G;"_s;
        for (int i = from; i < from + count; ++i)
            text += u"f%1.txt;3;;Z:\\docs\\;KIM;10.0.0.5;;"_s.arg(i);
        return text + u"#END_LIST#"_s;
    };
    browser.addShareListRecords(datagram(0, 3));
    Q_EMIT browser.recordsAdded();
    QVERIFY(browser.awaitsAnswers());
    QVERIFY(form.statusText().contains(u"지금까지 3개"_s));

    auto *tree = form.findChild<QTreeView *>(u"folderTree"_s);
    tree->expandAll();
    // Goes down through the first child at each level until a folder has none below it; the name
    // check after the loop confirms that this is docs.
    QModelIndex docs = tree->model()->index(0, 0);
    while (tree->model()->rowCount(docs) > 0)
        docs = tree->model()->index(0, 0, docs);
    QCOMPARE(docs.data().toString(), u"docs"_s);
    tree->setCurrentIndex(docs);
    const QString chosen = m_dir.filePath(u"chosen2"_s);
    QDir().mkpath(chosen);
    QTimer::singleShot(0, this, [&] {
        if (auto *dialog =
                qobject_cast<DownloadConfirmDialog *>(QApplication::activeModalWidget())) {
            dialog->findChild<QLineEdit *>(u"folderEdit"_s)->setText(chosen);
            dialog->onOkClicked();
            if (dialog->isVisible())
                dialog->reject();
        } else if (QWidget *modal = QApplication::activeModalWidget()) {
            modal->close();
        }
    });
    form.browsePage().onDownloadFolderTriggered(1);
    // A reference to the live list, so the later counts see what is added after this point.
    const DownloadList &queue = host.core.downloads().list();
    QCOMPARE(queue.count(), 0); // nothing planned from a part of the list
    QVERIFY(form.statusText().contains(u"목록을 다 받으면"_s));

    browser.addShareListRecords(datagram(3, 4));
    Q_EMIT browser.recordsAdded();
    QVERIFY(form.statusText().contains(u"지금까지 7개"_s));
    // No further datagram is sent, so the listing has to end by itself. The limit is the browser's
    // own wait plus two seconds, and the count is the 3 files of the first datagram plus the 4 of
    // the second.
    QTRY_COMPARE_WITH_TIMEOUT(queue.count(), 7, ShareBrowser::AnswerWait + 2000);
    QVERIFY(!form.statusText().contains(u"목록을 받고"_s));
}

QTEST_MAIN(tst_DownloadConfirmDialog)
#include "tst_downloadconfirmdialog.moc"
