/*
 * Checks how a folder is settled on, first through the static acceptFolder() with a table of typed
 * texts, then through a whole dialog run by its own event loop. Both use one temporary folder
 * shared by all rows and tests, so a folder made by one row stays for the next. The question to
 * the user is a callback in either case, which lets a test answer it and note that it was put.
 */
#include "folderdialog.h"

#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using corvina::FolderDialog;

// The folder dialog takes an existing folder, or a typed new one that the
// user agrees to create.
class tst_FolderDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void acceptFolder_data();
    void acceptFolder();
    void typedFolderIsCreatedFromTheDialog();

private:
    QTemporaryDir m_dir;
};

void tst_FolderDialog::acceptFolder_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("agree");
    QTest::addColumn<QString>("chosen"); // relative to the temporary folder; "-" for none
    QTest::addColumn<bool>("asked");

    // The rows rely on these two entries: "old" must exist as a folder and "a file" as a plain
    // file before acceptFolder() runs.
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("old")));
    QFile file(m_dir.filePath(QStringLiteral("a file")));
    QVERIFY(file.open(QIODevice::WriteOnly));

    QTest::newRow("nothing typed: the current folder") << "" << false << "." << false;
    QTest::newRow("an existing folder") << "old" << false << "old" << false;
    // The trailing slash must be gone from the result, which is compared with the cleaned path.
    QTest::newRow("an existing folder, absolute")
        << m_dir.filePath(QStringLiteral("old/")) << false << "old" << false;
    QTest::newRow("a new folder, agreed") << "new/deeper" << true << "new/deeper" << true;
    QTest::newRow("a new folder, refused") << "refused" << false << "-" << true;
    QTest::newRow("a file is no folder") << "a file" << true << "-" << false;
}

void tst_FolderDialog::acceptFolder()
{
    QFETCH(QString, typed);
    QFETCH(bool, agree);
    QFETCH(QString, chosen);
    QFETCH(bool, asked);

    QStringList questions;
    const QString result = FolderDialog::acceptFolder(typed, m_dir.path(), [&](const QString &p) {
        questions << p;
        return agree;
    });
    if (chosen == u"-") {
        QCOMPARE(result, QString());
        // A refusal or a file in the way must not leave a folder behind either; an empty result
        // alone would not show that.
        QVERIFY(!QFileInfo(m_dir.filePath(typed)).isDir());
    } else {
        QCOMPARE(result, QDir::cleanPath(m_dir.filePath(chosen)));
        QVERIFY(QFileInfo(result).isDir());
    }
    QCOMPARE(!questions.isEmpty(), asked);
}

void tst_FolderDialog::typedFolderIsCreatedFromTheDialog()
{
    int asked = 0;
    FolderDialog dialog(nullptr, QStringLiteral("title"), m_dir.path(), [&](const QString &) {
        ++asked;
        return true;
    });
    // exec() blocks, so the typing and accepting are queued beforehand and run inside its event
    // loop.
    QTimer::singleShot(0, &dialog, [&dialog] {
        dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))
            ->setText(QString::fromUtf16(u"받은 파일"));
        dialog.accept();
    });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QCOMPARE(asked, 1);
    QCOMPARE(dialog.chosenFolder(), m_dir.filePath(QString::fromUtf16(u"받은 파일")));
    QVERIFY(QFileInfo(dialog.chosenFolder()).isDir());
}

QTEST_MAIN(tst_FolderDialog)
#include "tst_folderdialog.moc"
