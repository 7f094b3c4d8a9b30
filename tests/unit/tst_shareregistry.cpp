/*
 * Drives a ShareRegistry against real files, folders, links and a pipe on disk, then reads the
 * outcome back through its entries, its signals, a snapshot, a saved file and the roles of
 * ShareRegistryModel. The shared tree in m_fx is built once before the tests and stays for the
 * whole run, while each test starts with an empty registry of its own. Tests that depend on an
 * exact folder count they change, or that need many files, use a separate ShareFixture. The
 * table-driven tests write "%" for the fixture's root, because the real path is known only at run
 * time.
 */
#include "sharefixture.h"
#include "unprivileged.h"

#include "itemroles.h"
#include "registry/sharepassword.h"
#include "registry/shareregistry.h"
#include "registry/shareregistryfile.h"
#include "shareregistrymodel.h"

#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace corvina;

// Test tables carry their values through Qt's meta-type system, so the enum has to be declared
// before addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(AddShareResult)

class tst_ShareRegistry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls initTestCase once before the tests, and calls a slot ending in _data to fill
    // the table for the test of the same name instead of running it as a test.
    void initTestCase();
    void addEntry_data();
    void addEntry();
    void unreadableFileIsSharedWithSizeMinusOne();
    void duplicates();
    void otherWhiteSpaceIsPartOfTheName();
    void folderPathsAreStoredClean();
    void folderCount();
    void statusText();
    void sortBySize();
    void sortByNameTogglesDirection();
    void isSharedPath_data();
    void isSharedPath();
    void limit();
    void commentAndPassword();
    void changesAreReportedOncePerBatch();
    void snapshotIsACopy();
    void removeRows();
    void rolesAndHeaders();

private:
    // Files that a test adds here stay for the tests after it. Nothing may be added directly to
    // music/, since several tests expect exactly "4 files" there.
    ShareFixture m_fx;
};

// docs/ report.doc (10)  REPORT.DOC (4)  a;b.txt  empty.txt (0)  five.txt (5)  pipe
// music/ a.mp3 (1)  b.mp3 (2)  .hidden (3)  inner.lnk -> a.mp3  out.lnk -> ../outside.txt
//        sub1/ deep.mp3   sub2/          (offers 4 files: out.lnk leads outside)
// outside.txt
void tst_ShareRegistry::initTestCase()
{
    // The byte counts matter: the size texts and the sort orders expected further down are worked
    // out from them.
    m_fx.file(QStringLiteral("docs/report.doc"), 10);
    // Differs from report.doc in letter case only, so the tests need a file system that keeps the
    // two names apart.
    m_fx.file(QStringLiteral("docs/REPORT.DOC"), 4);
    m_fx.file(QStringLiteral("docs/a;b.txt"), 1);
    m_fx.file(QStringLiteral("docs/empty.txt"), 0);
    m_fx.file(QStringLiteral("docs/five.txt"), 5);
    // A pipe exists under its name but is no regular file, which lets the "pipe" row show that
    // existence alone is not enough to be added.
    QCOMPARE(::mkfifo(QFile::encodeName(m_fx.path(QStringLiteral("docs/pipe"))).constData(), 0600),
             0);
    m_fx.file(QStringLiteral("music/a.mp3"), 1);
    m_fx.file(QStringLiteral("music/b.mp3"), 2);
    m_fx.file(QStringLiteral("music/.hidden"), 3);
    // Neither the sub-folders nor the file inside one add to the count of music/, which is made up
    // of a.mp3, b.mp3, .hidden and inner.lnk.
    m_fx.file(QStringLiteral("music/sub1/deep.mp3"), 1);
    m_fx.folder(QStringLiteral("music/sub2"));
    m_fx.file(QStringLiteral("outside.txt"), 1);
    // Relative link targets are resolved from the folder that holds the link, so this one ends at
    // music/a.mp3 and the next one at outside.txt in the root.
    m_fx.link(QStringLiteral("a.mp3"), QStringLiteral("music/inner.lnk"));
    m_fx.link(QStringLiteral("../outside.txt"), QStringLiteral("music/out.lnk"));
}

void tst_ShareRegistry::addEntry_data()
{
    QTest::addColumn<QString>("path"); // relative to the fixture; "%" is its root
    QTest::addColumn<QString>("comment");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<AddShareResult>("result");
    // This column and those after it are compared only for rows whose result is Added; refused
    // rows fill them with empty texts and zeros.
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("sizeText");
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("storedComment");
    // The image is 1 for an entry with a password and 0 for one without.
    QTest::addColumn<int>("image");
    // The state is 2 for a file and 3 for a folder.
    QTest::addColumn<int>("state");

    QTest::newRow("file") << "%/docs/report.doc"
                          << "weekly report"
                          << ""
                          << "F" << AddShareResult::Added << "report.doc"
                          << "10"
                          << "%/docs/"
                          << "weekly report" << 0 << 2;
    // The blanks around the path are dropped before the file is looked up. In the comment the ';'
    // turns into a blank and the ends are trimmed, so " a;b " is stored as "a b".
    QTest::newRow("blanks trimmed, ';' in comment") << "  %/docs/five.txt  "
                                                    << " a;b "
                                                    << ""
                                                    << "F" << AddShareResult::Added << "five.txt"
                                                    << "5"
                                                    << "%/docs/"
                                                    << "a b" << 0 << 2;
    // addEntry takes the password in its stored form and only trims it, unlike setPassword, which
    // encodes plain text.
    QTest::newRow("password closes the padlock") << "%/docs/report.doc"
                                                 << ""
                                                 << " 013208069 "
                                                 << "F" << AddShareResult::Added << "report.doc"
                                                 << "10"
                                                 << "%/docs/"
                                                 << "" << 1 << 2;
    // An empty file is a valid share with size "0", which differs from the "-1" of a file that
    // cannot be read.
    QTest::newRow("empty file") << "%/docs/empty.txt"
                                << ""
                                << ""
                                << "F" << AddShareResult::Added << "empty.txt"
                                << "0"
                                << "%/docs/"
                                << "" << 0 << 2;
    // A folder keeps its whole path as caption and leaves the directory empty, whereas a file is
    // split into name and directory. Code that needs the path of either kind has to go through
    // fullPath.
    QTest::newRow("folder") << "%/music"
                            << "songs"
                            << ""
                            << "D" << AddShareResult::Added << "%/music"
                            << "4 files"
                            << ""
                            << "songs" << 0 << 3;
    // The trailing separator is kept in the caption, so this entry and "%/music" are two different
    // texts for the same folder.
    QTest::newRow("folder with separator") << "%/music/"
                                           << ""
                                           << ""
                                           << "D" << AddShareResult::Added << "%/music/"
                                           << "4 files"
                                           << ""
                                           << "" << 0 << 3;
    // The folder is there, so the refusal comes from the kind alone; the "kind is exact" row shows
    // that a lower-case "d" fares no better.
    QTest::newRow("folder under another kind") << "%/music"
                                               << ""
                                               << ""
                                               << "X" << AddShareResult::Missing << ""
                                               << ""
                                               << ""
                                               << "" << 0 << 0;
    QTest::newRow("kind is exact") << "%/music"
                                   << ""
                                   << ""
                                   << "d" << AddShareResult::Missing << ""
                                   << ""
                                   << ""
                                   << "" << 0 << 0;
    QTest::newRow("file as folder") << "%/docs/report.doc"
                                    << ""
                                    << ""
                                    << "D" << AddShareResult::Missing << ""
                                    << ""
                                    << ""
                                    << "" << 0 << 0;
    QTest::newRow("missing file") << "%/docs/gone.txt"
                                  << ""
                                  << ""
                                  << "F" << AddShareResult::Missing << ""
                                  << ""
                                  << ""
                                  << "" << 0 << 0;
    QTest::newRow("pipe") << "%/docs/pipe"
                          << ""
                          << ""
                          << "F" << AddShareResult::Missing << ""
                          << ""
                          << ""
                          << "" << 0 << 0;
    // Without "%" the path stays relative and is refused, although the same file under the root
    // could be added.
    QTest::newRow("relative path") << "docs/report.doc"
                                   << ""
                                   << ""
                                   << "F" << AddShareResult::Missing << ""
                                   << ""
                                   << ""
                                   << "" << 0 << 0;
    QTest::newRow("empty path") << ""
                                << ""
                                << ""
                                << "F" << AddShareResult::Missing << ""
                                << ""
                                << ""
                                << "" << 0 << 0;
    // The file exists, so Missing would be the wrong reason. A comment can have its ';' replaced,
    // but changing a path would make it name another file, so the entry is refused instead.
    QTest::newRow("';' in the name") << "%/docs/a;b.txt"
                                     << ""
                                     << ""
                                     << "F" << AddShareResult::Unstorable << ""
                                     << ""
                                     << ""
                                     << "" << 0 << 0;
    // Both halves name existing files, yet the text is treated as one path and refused because of
    // the line break.
    QTest::newRow("line break in the path") << "%/docs/report.doc\n%/docs/five.txt"
                                            << ""
                                            << ""
                                            << "F" << AddShareResult::Unstorable << ""
                                            << ""
                                            << ""
                                            << "" << 0 << 0;
}

void tst_ShareRegistry::addEntry()
{
    QFETCH(QString, path);
    QFETCH(QString, comment);
    QFETCH(QString, password);
    QFETCH(QString, kind);
    QFETCH(AddShareResult, result);
    QFETCH(QString, caption);
    QFETCH(QString, sizeText);
    QFETCH(QString, directory);
    QFETCH(QString, storedComment);
    QFETCH(int, image);
    QFETCH(int, state);
    // The text is taken by value because replace() changes it in place, and the fetched columns
    // are used again afterwards.
    const auto rooted = [this](QString text) { return text.replace(u'%', m_fx.path()); };

    ShareRegistry registry;
    QCOMPARE(registry.addEntry(rooted(path), comment, password, shareKindFromStored(kind)), result);
    // A refused entry must leave the registry empty, and there is then no row 0 to look at.
    if (result != AddShareResult::Added) {
        QCOMPARE(registry.count(), 0);
        return;
    }
    QCOMPARE(registry.count(), 1);
    const ShareEntry &e = registry.entry(0);
    QCOMPARE(e.caption, rooted(caption));
    QCOMPARE(e.sizeText, sizeText);
    QCOMPARE(e.directory, rooted(directory));
    QCOMPARE(e.comment, storedComment);
    QCOMPARE(e.password, password.trimmed());
    QCOMPARE(e.isFolder(), kind == u"D");
    // The model is made after the entry was added, so it has to show rows that the registry
    // already held.
    const ShareRegistryModel model(registry);
    const QModelIndex first = model.index(0, 0);
    QCOMPARE(first.data(ImageIndexRole).toInt(), image);
    QCOMPARE(first.data(StateIndexRole).toInt(), state);
    // Joins the split parts again: "%/docs/" and "report.doc" give "%/docs/report.doc", while a
    // folder has an empty directory and gives its caption. Only the outer blanks of the path
    // passed in are lost.
    QCOMPARE(ShareRegistry::fullPath(e), rooted(path).trimmed());
}

void tst_ShareRegistry::unreadableFileIsSharedWithSizeMinusOne()
{
    // Permission bits do not keep the superuser from reading, so the check has to run without
    // privileges. The fixture is made inside as well, so that it is created under the same rights.
    // QCOMPARE returns without a value on failure and cannot be used in a function that returns a
    // QString; an empty text therefore stands for success and anything else is the message.
    const QString failure = runUnprivileged([]() -> QString {
        ShareFixture fx;
        const QString locked = fx.file(QStringLiteral("locked/secret.txt"), 9);
        // Leaves no read permission. The 9 bytes could still be learned from the file's metadata,
        // so "-1" shows that the size depends on the file being readable.
        QFile::setPermissions(locked, QFileDevice::WriteOwner);
        ShareRegistry registry;
        if (registry.addEntry(locked, {}, {}, ShareKind::File) != AddShareResult::Added)
            return QStringLiteral("not added");
        return registry.entry(0).sizeText == u"-1"
                   ? QString()
                   : QStringLiteral("size text ") + registry.entry(0).sizeText;
    });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

// Only blanks and control characters are trimmed: the ideographic space,
// which code page 949 holds, belongs to the name, on adding and on loading.
void tst_ShareRegistry::otherWhiteSpaceIsPartOfTheName()
{
    // The name ends in U+3000, which QString::trimmed() would remove because Qt counts it as white
    // space. With that call the registry would look for a file that does not exist.
    const QString spaced = m_fx.file(QString::fromUtf16(u"docs/보고서\u3000"), 4);
    const QString ini = m_fx.path(QStringLiteral("white.ini"));
    {
        ShareRegistry registry;
        // The outer blank and the tab go, but the U+3000 at the end of the path and the one at the
        // start of the comment stay.
        QCOMPARE(registry.addEntry(u' ' + spaced + u'\t', QString::fromUtf16(u"\u3000메모 "), {},
                                   ShareKind::File),
                 AddShareResult::Added);
        QCOMPARE(registry.entry(0).caption, QString::fromUtf16(u"보고서\u3000"));
        QCOMPARE(registry.entry(0).comment, QString::fromUtf16(u"\u3000메모"));
        QVERIFY(saveShareRegistry(registry, ini));
    }
    // Loading into a fresh registry makes sure that the name comes from the saved file and not
    // from the entry added above.
    ShareRegistry reloaded;
    QVERIFY(loadShareRegistry(reloaded, ini));
    QCOMPARE(reloaded.count(), 1);
    QCOMPARE(ShareRegistry::fullPath(reloaded.entry(0)), spaced);
}

// "." and ".." and doubled separators go, so that the folder part of every
// file the list offers is the registered one when the file is asked back.
void tst_ShareRegistry::folderPathsAreStoredClean()
{
    ShareRegistry registry;
    const QString clean = m_fx.folder(QStringLiteral("clean"));
    const QString song = m_fx.file(QStringLiteral("clean/song.mp3"), 2);
    // "docs/../clean//" is reduced to "clean/": the detour goes and the doubled separator at the
    // end becomes a single one.
    QCOMPARE(
        registry.addEntry(m_fx.path(QStringLiteral("docs/../clean//")), {}, {}, ShareKind::Folder),
        AddShareResult::Added);
    QCOMPARE(registry.entry(0).caption, clean + u'/');
    // "./clean/" cleans to the text already stored, so duplicates are looked for after cleaning.
    QCOMPARE(registry.addEntry(m_fx.path(QStringLiteral("./clean/")), {}, {}, ShareKind::Folder),
             AddShareResult::Duplicate);
    // "clean/." cleans to "clean" without a separator, which is a different text from "clean/" and
    // so gets a row of its own.
    QCOMPARE(registry.addEntry(m_fx.path(QStringLiteral("clean/.")), {}, {}, ShareKind::Folder),
             AddShareResult::Added);
    QCOMPARE(registry.entry(1).caption, clean);
    QVERIFY(registry.isSharedPath(song));
    // The path asked about is not cleaned, only the registered ones are. This spelling leads to
    // the same file but its folder part matches no entry.
    QVERIFY(!registry.isSharedPath(m_fx.path(QStringLiteral("docs/../clean/song.mp3"))));
}

void tst_ShareRegistry::duplicates()
{
    ShareRegistry registry;
    const QString report = m_fx.path(QStringLiteral("docs/report.doc"));
    const QString music = m_fx.path(QStringLiteral("music"));
    const ShareKind F = ShareKind::File;
    const ShareKind D = ShareKind::Folder;
    QCOMPARE(registry.addEntry(report, {}, {}, F), AddShareResult::Added);
    // Only the path decides; a different comment neither makes a new row nor replaces the old
    // comment, as the last check of this test confirms.
    QCOMPARE(registry.addEntry(report, QStringLiteral("other"), {}, F), AddShareResult::Duplicate);
    QCOMPARE(registry.addEntry(u' ' + report + u' ', {}, {}, F), AddShareResult::Duplicate);
    // Letter case counts: another name is another row.
    QCOMPARE(registry.addEntry(m_fx.path(QStringLiteral("docs/REPORT.DOC")), {}, {}, F),
             AddShareResult::Added);
    QCOMPARE(registry.addEntry(music, {}, {}, D), AddShareResult::Added);
    QCOMPARE(registry.addEntry(music, {}, {}, D), AddShareResult::Duplicate);
    // Paths are compared as written.
    QCOMPARE(registry.addEntry(music + u'/', {}, {}, D), AddShareResult::Added);
    // The four rows are report.doc, REPORT.DOC, "music" and "music/".
    QCOMPARE(registry.count(), 4);
    QCOMPARE(registry.entry(0).comment, QString());
}

void tst_ShareRegistry::folderCount()
{
    ShareFixture fx;
    fx.file(QStringLiteral("f/one"), 1);
    fx.file(QStringLiteral("f/two"), 1);
    fx.file(QStringLiteral("f/.three"), 1);
    fx.file(QStringLiteral("f/sub1/x"), 1);
    fx.folder(QStringLiteral("f/sub2"));
    ShareRegistry registry;
    QCOMPARE(registry.addEntry(fx.path(QStringLiteral("f")), {}, {}, ShareKind::Folder),
             AddShareResult::Added);
    // Counts one, two and the hidden .three; the two sub-folders and the file x inside one are
    // left out.
    QCOMPARE(registry.entry(0).sizeText, QStringLiteral("3 files"));

    fx.file(QStringLiteral("f/four"), 1);
    // The spies are made after addEntry, so they see only what the refresh reports.
    QSignalSpy changed(&registry, &ShareRegistry::rowChanged);
    QSignalSpy stored(&registry, &ShareRegistry::entriesChanged);
    // The new file shows up only once the counts are refreshed. The return value is the total over
    // the registry, here the 4 files of its single folder.
    QCOMPARE(registry.refreshFolderCounts(), 4);
    QCOMPARE(registry.entry(0).sizeText, QStringLiteral("4 files"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(stored.count(), 0); // counts are not stored
    // A folder that does not exist counts as empty and gives no error value.
    QCOMPARE(countFolderFiles(fx.path(QStringLiteral("nowhere"))), 0);
}

void tst_ShareRegistry::statusText()
{
    ShareFixture fx;
    for (int i = 0; i < 5; ++i)
        fx.file(QStringLiteral("five/%1.txt").arg(i), 1);
    ShareRegistry registry;
    QCOMPARE(registry.addEntry(fx.file(QStringLiteral("a.txt")), {}, {}, ShareKind::File),
             AddShareResult::Added);
    QCOMPARE(registry.addEntry(fx.file(QStringLiteral("b.txt")), {}, {}, ShareKind::File),
             AddShareResult::Added);
    QCOMPARE(registry.addEntry(fx.path(QStringLiteral("five")), {}, {}, ShareKind::Folder),
             AddShareResult::Added);
    // A file entry adds one to the total and a folder adds its count: 1 + 1 + 5 = 7 files in 3
    // items.
    QCOMPARE(shareStatusText(registry.refreshFolderCounts(), registry.count()),
             QString::fromUtf16(u"공유 설정 (현재:7 files 3 items, 최대:100 items)"));
    QCOMPARE(shareStatusText(0, 0),
             QString::fromUtf16(u"공유 설정 (현재:0 files 0 items, 최대:100 items)"));
}

void tst_ShareRegistry::sortBySize()
{
    ShareRegistry registry;
    const ShareKind F = ShareKind::File;
    registry.addEntry(m_fx.path(QStringLiteral("docs/report.doc")), {}, {}, F); // 10
    registry.addEntry(m_fx.path(QStringLiteral("docs/empty.txt")), {}, {}, F);  // 0
    registry.addEntry(m_fx.path(QStringLiteral("music")), {}, {}, ShareKind::Folder);
    registry.addEntry(m_fx.path(QStringLiteral("docs/five.txt")), {}, {}, F); // 5
    QCOMPARE(registry.count(), 4);

    // The selection stays on its row while the rows move.
    ShareRegistryModel model(registry);
    // The selection model remembers rows through persistent indexes, so the model has to move
    // those along when the registry sorts. Otherwise the selection would stay on row 0 and point
    // at another entry.
    QItemSelectionModel selection(&model);
    selection.select(model.index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);

    // A folder's caption is its full path, so only the last part is taken to compare it with the
    // file names.
    const auto captions = [&registry] {
        QStringList list;
        for (const ShareEntry &e : registry.entries())
            list << QFileInfo(e.caption).fileName();
        return list;
    };
    // Sizes compare as numbers: as text, "10" would come before "5". The folder's "4 files" does
    // not count as 4, or it would land between empty.txt and five.txt. The selected report.doc
    // moves from row 0 to row 3.
    registry.sortByField(SizeTextField);
    // Folders count as zero; equal rows keep their order.
    QCOMPARE(captions(), (QStringList{"empty.txt", "music", "five.txt", "report.doc"}));
    QVERIFY(selection.isRowSelected(3));
    // The second sort by the same field goes downwards. empty.txt still precedes music, so the
    // comparison is turned round and not the finished list, which would have swapped the two.
    registry.sortByField(SizeTextField);
    QCOMPARE(captions(), (QStringList{"report.doc", "five.txt", "empty.txt", "music"}));
    QVERIFY(selection.isRowSelected(0));
}

void tst_ShareRegistry::sortByNameTogglesDirection()
{
    ShareRegistry registry;
    // If this call switched the direction, the first real sort below would be descending and
    // five.txt would not come first.
    registry.sortByField(CaptionField); // nothing to sort: the direction stays
    const ShareKind F = ShareKind::File;
    registry.addEntry(m_fx.path(QStringLiteral("docs/report.doc")), {}, {}, F);
    registry.addEntry(m_fx.path(QStringLiteral("docs/REPORT.DOC")), {}, {}, F);
    registry.addEntry(m_fx.path(QStringLiteral("docs/five.txt")), {}, {}, F);
    QSignalSpy stored(&registry, &ShareRegistry::entriesChanged);
    // Letter case is ignored when names are sorted, though it counts when duplicates are looked
    // for. With case considered, REPORT.DOC would come before five.txt.
    registry.sortByField(CaptionField);
    QCOMPARE(registry.entry(0).caption, QStringLiteral("five.txt"));
    QCOMPARE(registry.entry(1).caption, QStringLiteral("report.doc")); // equal names keep order
    QCOMPARE(registry.entry(2).caption, QStringLiteral("REPORT.DOC"));
    registry.sortByField(CaptionField);
    QCOMPARE(registry.entry(2).caption, QStringLiteral("five.txt"));
    // The order is stored.
    QCOMPARE(stored.count(), 2);
    // Each column has its own direction: the first click on another is ascending.
    registry.sortByField(SizeTextField);
    QCOMPARE(registry.entry(0).caption, QStringLiteral("REPORT.DOC"));
}

void tst_ShareRegistry::isSharedPath_data()
{
    QTest::addColumn<QString>("path"); // "%" is the fixture's root
    QTest::addColumn<bool>("shared");
    QTest::newRow("file entry") << "%/docs/report.doc" << true;
    QTest::newRow("file entry, other case") << "%/docs/Report.doc" << false;
    QTest::newRow("file beside a file entry") << "%/docs/five.txt" << false;
    // The link leads to report.doc, which is shared itself, but this path was registered as a file
    // and must not be followed to another one.
    QTest::newRow("file entry replaced by a link") << "%/docs/swapped.doc" << false;
    QTest::newRow("file entry replaced by a folder") << "%/docs/folder.doc" << false;
    QTest::newRow("in folder entry") << "%/music/a.mp3" << true;
    QTest::newRow("hidden, in folder entry") << "%/music/.hidden" << true;
    QTest::newRow("in folder entry with separator") << "%/cds/track.mp3" << true;
    // Unlike addEntry, the check does not tidy the path, so a doubled separator matches nothing.
    QTest::newRow("double separator: another text") << "%/music//b.mp3" << false;
    QTest::newRow("folder part, other case") << "%/Music/a.mp3" << false;
    QTest::newRow("name, other case") << "%/music/A.mp3" << false;
    // Sharing a folder offers only the files directly in it, in line with how the files are
    // counted.
    QTest::newRow("in a sub-folder") << "%/music/sub1/deep.mp3" << false;
    QTest::newRow("the sub-folder") << "%/music/sub1" << false;
    QTest::newRow("the folder itself") << "%/music" << false;
    QTest::newRow("the folder with separator") << "%/music/" << false;
    // A link is accepted when its target lies in the shared folder too. The next row has a link in
    // the same place whose target lies outside, and that one is refused.
    QTest::newRow("link inside") << "%/music/inner.lnk" << true;
    QTest::newRow("link leading outside") << "%/music/out.lnk" << false;
    QTest::newRow("parent by name") << "%/music/.." << false;
    QTest::newRow("missing in folder") << "%/music/gone.mp3" << false;
    QTest::newRow("relative") << "music/a.mp3" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_ShareRegistry::isSharedPath()
{
    QFETCH(QString, path);
    QFETCH(bool, shared);
    // Runs again for each table row; this folder lies beside music/ and leaves its count alone.
    m_fx.file(QStringLiteral("cds/track.mp3"), 1);
    ShareRegistry registry;
    const ShareKind F = ShareKind::File;
    const ShareKind D = ShareKind::Folder;
    QCOMPARE(registry.addEntry(m_fx.path(QStringLiteral("docs/report.doc")), {}, {}, F),
             AddShareResult::Added);
    QCOMPARE(registry.addEntry(m_fx.path(QStringLiteral("music")), {}, {}, D),
             AddShareResult::Added);
    QCOMPARE(registry.addEntry(m_fx.path(QStringLiteral("cds/")), {}, {}, D),
             AddShareResult::Added);
    // File entries whose path holds something else since they were added
    // (made anew for every row).
    QFile::remove(m_fx.path(QStringLiteral("docs/swapped.doc")));
    QDir(m_fx.path(QStringLiteral("docs/folder.doc"))).removeRecursively();
    // Each path has to be a regular file while it is added, or addEntry would refuse it. It is
    // removed afterwards to make room for the link and the folder that take its name.
    for (const QString &name :
         {QStringLiteral("docs/swapped.doc"), QStringLiteral("docs/folder.doc")}) {
        const QString path = m_fx.file(name, 1);
        QCOMPARE(registry.addEntry(path, {}, {}, F), AddShareResult::Added);
        QVERIFY(QFile::remove(path));
    }
    m_fx.link(m_fx.path(QStringLiteral("docs/report.doc")), QStringLiteral("docs/swapped.doc"));
    m_fx.folder(QStringLiteral("docs/folder.doc"));
    // Uses the fetched path; the variable of the same name inside the loop above is out of scope
    // here.
    QCOMPARE(registry.isSharedPath(path.replace(u'%', m_fx.path())), shared);
}

void tst_ShareRegistry::limit()
{
    ShareFixture fx;
    ShareRegistry registry;
    // Every file has its own name, since a duplicate would be refused and the registry would not
    // fill up.
    for (int i = 0; i < ShareRegistryLimit; ++i) {
        QCOMPARE(
            registry.addEntry(fx.file(QStringLiteral("many/%1").arg(i)), {}, {}, ShareKind::File),
            AddShareResult::Added);
    }
    const QString extra = fx.file(QStringLiteral("many/extra"));
    QCOMPARE(registry.addEntry(extra, {}, {}, ShareKind::File), AddShareResult::Full);
    // Refusals that do not depend on the limit keep their own reason.
    QCOMPARE(registry.addEntry(fx.path(QStringLiteral("many/0")), {}, {}, ShareKind::File),
             AddShareResult::Duplicate);
    QCOMPARE(registry.addEntry(fx.path(QStringLiteral("many/none")), {}, {}, ShareKind::File),
             AddShareResult::Missing);
    QCOMPARE(registry.count(), ShareRegistryLimit);
    // Removing one row frees one place, and the file refused before now fits.
    registry.removeRows({5});
    QCOMPARE(registry.addEntry(extra, {}, {}, ShareKind::File), AddShareResult::Added);
}

void tst_ShareRegistry::commentAndPassword()
{
    ShareRegistry registry;
    const ShareKind F = ShareKind::File;
    registry.addEntry(m_fx.path(QStringLiteral("docs/report.doc")), {}, {}, F);
    registry.addEntry(m_fx.path(QStringLiteral("docs/five.txt")), {}, {}, F);
    registry.addEntry(m_fx.path(QStringLiteral("music")), {}, {}, ShareKind::Folder);

    const ShareRegistryModel model(registry);
    // One call edits several rows; row 1 is not named and keeps its empty comment.
    registry.setComment({0, 2}, QStringLiteral(" first;second "));
    QCOMPARE(registry.entry(0).comment, QStringLiteral("first second"));
    QCOMPARE(registry.entry(1).comment, QString());
    QCOMPARE(registry.entry(2).comment, QStringLiteral("first second"));
    // Each control character becomes one blank and runs are not joined, so "\r\n" leaves two
    // blanks and the tab leaves one.
    registry.setComment({1}, QStringLiteral("line\r\nbreak\ttab"));
    QCOMPARE(registry.entry(1).comment, QStringLiteral("line  break tab"));

    // The text is trimmed, then encoded. Both rows get the same stored form, so the encoding
    // depends on the password alone and not on the row, and unscramblePassword gives "secret"
    // back.
    registry.setPassword({1, 2}, QStringLiteral(" secret "));
    QVERIFY(!registry.entry(1).password.isEmpty());
    QCOMPARE(registry.entry(1).password, registry.entry(2).password);
    QCOMPARE(unscramblePassword(registry.entry(1).password), QStringLiteral("secret"));
    QCOMPARE(model.index(1, 0).data(ImageIndexRole).toInt(), 1);
    QCOMPARE(model.index(2, 0).data(ImageIndexRole).toInt(), 1);
    QCOMPARE(model.index(0, 0).data(ImageIndexRole).toInt(), 0);
    // A password of blanks is empty once trimmed. It is stored as an empty text and not as an
    // encoded one, which clears the password and opens the padlock again.
    registry.setPassword({2}, QStringLiteral("   "));
    QCOMPARE(registry.entry(2).password, QString());
    QCOMPARE(model.index(2, 0).data(ImageIndexRole).toInt(), 0);
}

void tst_ShareRegistry::changesAreReportedOncePerBatch()
{
    ShareRegistry registry;
    QSignalSpy stored(&registry, &ShareRegistry::entriesChanged);
    const ShareKind F = ShareKind::File;
    registry.addEntry(m_fx.path(QStringLiteral("docs/report.doc")), {}, {}, F);
    QCOMPARE(stored.count(), 1);
    registry.addEntry(m_fx.path(QStringLiteral("docs/gone")), {}, {}, F);
    QCOMPARE(stored.count(), 1); // nothing changed
    {
        // While a batch is alive, changes are only noted. Batches nest: the end of the inner one
        // reports nothing, as the count of 1 inside the outer one shows, and two added files plus
        // a comment change become a single signal when the outer one ends.
        ShareRegistry::ChangeBatch batch(registry);
        registry.addEntry(m_fx.path(QStringLiteral("docs/five.txt")), {}, {}, F);
        {
            ShareRegistry::ChangeBatch inner(registry);
            registry.addEntry(m_fx.path(QStringLiteral("docs/empty.txt")), {}, {}, F);
        }
        registry.setComment({0, 1}, QStringLiteral("x"));
        QCOMPARE(stored.count(), 1);
    }
    QCOMPARE(stored.count(), 2);
    {
        // A batch in which nothing changed ends without a signal.
        ShareRegistry::ChangeBatch batch(registry);
    }
    QCOMPARE(stored.count(), 2);
    // Row 0 got "x" in the batch above, so this call changes nothing and must not cause a report.
    registry.setComment({0}, QStringLiteral("x")); // the same text again
    QCOMPARE(stored.count(), 2);
}

void tst_ShareRegistry::snapshotIsACopy()
{
    ShareRegistry registry;
    registry.addEntry(m_fx.path(QStringLiteral("docs/report.doc")), QStringLiteral("c"),
                      QStringLiteral("013208069"), ShareKind::File);
    registry.addEntry(m_fx.path(QStringLiteral("music")), {}, {}, ShareKind::Folder);
    const ShareSnapshot snapshot = registry.snapshot();
    QCOMPARE(snapshot.size(), 2);
    // The members are filled by position: kind, caption, size text, comment, directory, password.
    // A change to their order in the struct has to be repeated here, since most of them are
    // strings and would be swapped without a compile error.
    const ShareEntrySnapshot file{
        ShareKind::File,     QStringLiteral("report.doc"),       QStringLiteral("10"),
        QStringLiteral("c"), m_fx.path(QStringLiteral("docs/")), QStringLiteral("013208069")};
    QCOMPARE(snapshot[0], file);
    QVERIFY(snapshot[1].isFolder());
    QCOMPARE(snapshot[1].caption, m_fx.path(QStringLiteral("music")));
    QCOMPARE(snapshot[1].sizeText, QStringLiteral("4 files"));

    // One row is edited and the other removed, to show that neither reaches a snapshot taken
    // earlier.
    registry.setComment({0}, QStringLiteral("changed"));
    registry.removeRows({1});
    QCOMPARE(snapshot.size(), 2);
    QCOMPARE(snapshot[0].comment, QStringLiteral("c"));
}

void tst_ShareRegistry::removeRows()
{
    ShareFixture fx;
    ShareRegistry registry;
    for (int i = 0; i < 5; ++i)
        registry.addEntry(fx.file(QString::number(i)), {}, {}, ShareKind::File);
    QSignalSpy stored(&registry, &ShareRegistry::entriesChanged);
    // The rows come unsorted, with 3 given twice and 9 and -1 out of range. All numbers refer to
    // the list before the call: taking out row 0 first and then row 3 of the shortened list would
    // remove "4" instead of "3".
    registry.removeRows({3, 0, 3, 9, -1});
    QCOMPARE(stored.count(), 1);
    QStringList left;
    for (const ShareEntry &e : registry.entries())
        left << e.caption;
    QCOMPARE(left, (QStringList{"1", "2", "4"}));
    // No valid row is left to remove, so nothing is reported.
    registry.removeRows({7});
    QCOMPARE(stored.count(), 1);
}

void tst_ShareRegistry::rolesAndHeaders()
{
    ShareRegistry registry;
    // The model is made over an empty registry here and has to pick up the row added later.
    const ShareRegistryModel model(registry);
    // The stored password is no column of the view (nor of its accessibility).
    QCOMPARE(model.columnCount(), 4);
    const QStringList expected = {QString::fromUtf16(u"파일명"), QString::fromUtf16(u"크기"),
                                  QString::fromUtf16(u"설명"), QString::fromUtf16(u"디렉토리")};
    for (int c = 0; c < 4; ++c)
        QCOMPARE(model.headerData(c, Qt::Horizontal).toString(), expected[c]);
    registry.addEntry(m_fx.path(QStringLiteral("docs/report.doc")), QStringLiteral("c"),
                      QStringLiteral("111"), ShareKind::File);
    QCOMPARE(model.index(0, 1).data(Qt::TextAlignmentRole).toInt(),
             int(Qt::AlignRight | Qt::AlignVCenter));
    // Valid columns are 0 to 3, so the index just past the end cannot be used to reach the
    // password.
    QVERIFY(!model.index(0, 4).isValid());
    QCOMPARE(model.index(0, 3).data().toString(), m_fx.path(QStringLiteral("docs/")));
    // The padlock image belongs to the first column; the others give an invalid value and not 0,
    // which would stand for an image.
    QVERIFY(!model.index(0, 1).data(ImageIndexRole).isValid());
}

// Runs the tests under a QCoreApplication, with no display needed. A test that uses windows or
// other GUI classes would need a different main macro.
QTEST_GUILESS_MAIN(tst_ShareRegistry)
#include "tst_shareregistry.moc"
