#include "sharefixture.h"
#include "unprivileged.h"

#include "registry/shareregistry.h"
#include "registry/shareregistryfile.h"
#include "registry/shareregistrystore.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using namespace corvina;

namespace {

// A missing or unreadable file gives the same empty result as an empty one.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Ends the program on failure, because every later check would rest on content that is not there.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Each entry as the settings file holds it.
QStringList storedForm(const ShareRegistry &registry)
{
    QStringList values;
    for (const ShareEntry &e : registry.entries())
        values << e.directory + u';' + e.caption + u';' + e.password + u';' + e.comment + u';' +
                      (e.isFolder() ? u'D' : u'F');
    return values;
}

} // namespace

// The tests share one settings path in the fixture, so each of them first removes or overwrites
// that file, or works in a fixture of its own.
class tst_ShareRegistryFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void load_data();
    void load();
    void saveFormat();
    void saveKeepsTheRestOfTheFile();
    void vanishedEntryIsGoneAfterSave();
    void roundTrip();
    void unchangedRegistryLeavesTheFileAlone();
    void unreadableFileIsNotOverwritten();
    void savesThroughALink();
    void newFileIsTheOwnersOnly();
    void storeWritesOnlyAfterLoad();
    void storeNeverWritesAfterAFailedLoad();
    void storeWritesEveryChange();
    void fileIsCompleteWhenTheProgramIsKilled();

private:
    QString ini() const { return m_fx.path(QStringLiteral("Corvina.ini")); }
    // Fills in the fixture's root for "%"; the argument is a copy, as replace() changes it in
    // place.
    QString rooted(QString text) const { return text.replace(QStringLiteral("%"), m_fx.path()); }

    // The files made in initTestCase() stay for the whole run. A test that deletes a shared file
    // or changes modes makes its own fixture.
    ShareFixture m_fx;
};

// docs/ report.doc (10)  five.txt (5)     music/ a.mp3  b.mp3     empty/
void tst_ShareRegistryFile::initTestCase()
{
    m_fx.file(QStringLiteral("docs/report.doc"), 10);
    m_fx.file(QStringLiteral("docs/five.txt"), 5);
    m_fx.file(QStringLiteral("music/a.mp3"), 1);
    m_fx.file(QStringLiteral("music/b.mp3"), 1);
    m_fx.folder(QStringLiteral("empty"));
}

void tst_ShareRegistryFile::load_data()
{
    QTest::addColumn<QByteArray>("file"); // "%" is the fixture's root
    QTest::addColumn<QStringList>("entries");

    const QString report = QStringLiteral("%/docs/;report.doc;;weekly report;F");
    const QString music = QStringLiteral(";%/music;;;D");
    const QString five = QStringLiteral("%/docs/;five.txt;013208069;;F");

    // Empty content means that load() writes no file at all.
    QTest::newRow("no file") << QByteArray() << QStringList();
    QTest::newRow("empty section") << QByteArray("[SHAREFILE]\n") << QStringList();
    QTest::newRow("other sections only")
        << QByteArray("[Other]\n0=%/docs/;report.doc;;;F\n") << QStringList();
    QTest::newRow("two entries") << QByteArray(
                                        "[SHAREFILE]\n0=%/docs/;report.doc;;weekly report;F\n"
                                        "1=;%/music;;;D\n")
                                 << QStringList{report, music};
    // Reading stops at the first missing number: 2 is absent, so entry 3 is not reached.
    QTest::newRow("keys 0, 1, 3") << QByteArray(
                                         "[SHAREFILE]\n0=%/docs/;report.doc;;weekly report;F\n"
                                         "1=;%/music;;;D\n3=%/docs/;five.txt;;;F\n")
                                  << QStringList{report, music};
    // The number decides the order, not the place in the file.
    QTest::newRow("keys out of order") << QByteArray("[SHAREFILE]\n1=;%/music;;;D\n"
                                                     "0=%/docs/;report.doc;;weekly report;F\n")
                                       << QStringList{report, music};
    // A key with an empty value ends the list like a missing one, so the good entry at 1 is not
    // read.
    QTest::newRow("empty key 0") << QByteArray("[SHAREFILE]\n0=\n1=;%/music;;;D\n")
                                 << QStringList();
    // Entries whose file or folder is gone are dropped, but the count goes on behind them: 0 and 2
    // fall away, 1 is kept.
    QTest::newRow("vanished file") << QByteArray("[SHAREFILE]\n0=%/docs/;gone.doc;;;F\n"
                                                 "1=;%/music;;;D\n2=;%/nothing;;;D\n")
                                   << QStringList{music};
    // The password field is taken over exactly as it stands.
    QTest::newRow("password kept")
        << QByteArray("[SHAREFILE]\n0=%/docs/;five.txt;013208069;;F\n") << QStringList{five};
    // Anything but a capital D does not make a folder: five.txt with X loads as a file, while the
    // folders marked x and d are dropped.
    QTest::newRow("fifth field neither D nor F")
        << QByteArray("[SHAREFILE]\n0=%/docs/;five.txt;013208069;;X\n"
                      "1=;%/music;;;x\n2=;%/empty;;;d\n")
        << QStringList{five};
    // Absent fields count as empty and the kind as a file; what follows the fifth field is
    // ignored.
    QTest::newRow("missing fields")
        << QByteArray("[SHAREFILE]\n0=%/docs/;five.txt\n1=;%/music;;;D;extra\n")
        << QStringList{QStringLiteral("%/docs/;five.txt;;;F"), music};
    // Values that make no entry are skipped without ending the list, so number 3 is still read.
    // The line starting with a semicolon is a comment and does not count as key 0.
    QTest::newRow("junk lines and values")
        << QByteArray("[SHAREFILE]\njunk\n; 0=%/docs/;five.txt;;;F\n"
                      "0=%/music\n1=;;;;\n2=;;;;D\n"
                      "3=;%/music;;;D\n=x\n")
        << QStringList{music};
    // Entries need absolute paths; a relative one would depend on the working directory.
    QTest::newRow("relative paths")
        << QByteArray("[SHAREFILE]\n0=docs/;report.doc;;;F\n1=;music;;;D\n") << QStringList();
    // Each byte that is not UTF-8 becomes one U+FFFD. The entry survives, since the comment plays
    // no part in finding the file.
    QTest::newRow("comment with odd bytes")
        << QByteArray("[SHAREFILE]\n0=%/docs/;five.txt;;caf\xe9 \xff;F\n")
        << QStringList{QStringLiteral("%/docs/;five.txt;;caf\ufffd \ufffd;F")};
    // The same kind of byte in a path leads to a folder that does not exist, so the entry is
    // dropped.
    QTest::newRow("path with odd bytes")
        << QByteArray("[SHAREFILE]\n0=%/docs\xff/;five.txt;;;F\n") << QStringList();
    // The literal macro keeps the full length; a QByteArray made from a plain C string would end
    // at the NUL and test something else.
    QTest::newRow("NUL bytes") << QByteArrayLiteral("[SHAREFILE]\n0=%/docs/;five\0.txt;;;F\n")
                               << QStringList();
    // No file has a name that long, so entry 0 is dropped; the long comment of entry 1 must arrive
    // uncut.
    QTest::newRow("very long values")
        << QByteArray("[SHAREFILE]\n0=%/docs/;" + QByteArray(100000, 'n') + ";;;F\n1=;%/music;;" +
                      QByteArray(200000, 'c') + ";D\n")
        << QStringList{QStringLiteral(";%/music;;") + QString(200000, u'c') + QStringLiteral(";D")};
    // The section name matches in any case; the byte order mark, the blanks around key and value
    // and the carriage returns do not become part of the entry.
    QTest::newRow("korean, crlf, bom, blanks")
        << QByteArray("\xEF\xBB\xBF[sharefile]\r\n 0 = %/docs/;report.doc;;\xEC\xA3\xBC\xEA\xB0\x84"
                      " \xEB\xB3\xB4\xEA\xB3\xA0;F \r\n")
        << QStringList{QStringLiteral("%/docs/;report.doc;;") + QString::fromUtf16(u"주간 보고") +
                       QStringLiteral(";F")};
    // The second entry has the same path as the first and is dropped, its comment with it. A slash
    // at the end makes a different path, so the third stays.
    QTest::newRow("duplicates") << QByteArray("[SHAREFILE]\n0=;%/music;;;D\n1=;%/music;;x;D\n"
                                              "2=;%/music/;;;D\n")
                                << QStringList{music, QStringLiteral(";%/music/;;;D")};
    // Of two lines with one number the first counts, and the later one is ignored.
    QTest::newRow("first of a repeated key") << QByteArray("[SHAREFILE]\n0=;%/music;;;D\n"
                                                           "0=%/docs/;five.txt;;;F\n")
                                             << QStringList{music};
}

void tst_ShareRegistryFile::load()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, entries);
    QFile::remove(ini());
    if (!file.isEmpty())
        writeAll(ini(), file.replace('%', QFile::encodeName(m_fx.path())));
    for (QString &e : entries)
        e = rooted(e);

    ShareRegistry registry;
    registry.addEntry(m_fx.path(QStringLiteral("docs/five.txt")), {}, {}, ShareKind::File);
    loadShareRegistry(registry, ini()); // replaces what was there
    QCOMPARE(storedForm(registry), entries);
}

void tst_ShareRegistryFile::saveFormat()
{
    QFile::remove(ini());
    ShareRegistry registry;
    registry.addEntry(m_fx.path(QStringLiteral("docs/report.doc")), QStringLiteral("weekly report"),
                      {}, ShareKind::File);
    registry.addEntry(m_fx.path(QStringLiteral("music")), {}, {}, ShareKind::Folder);
    registry.addEntry(m_fx.path(QStringLiteral("empty/")), QString::fromUtf16(u"빈 폴더"),
                      QStringLiteral("013208069"), ShareKind::Folder);
    QVERIFY(saveShareRegistry(registry, ini()));
    const QByteArray expected = rooted(QString::fromUtf16(u"[SHAREFILE]\n"
                                                          u"0=%/docs/;report.doc;;weekly report;F\n"
                                                          u"1=;%/music;;;D\n"
                                                          u"2=;%/empty/;013208069;빈 폴더;D\n"))
                                    .toUtf8();
    QCOMPARE(readAll(ini()), expected);
}

void tst_ShareRegistryFile::saveKeepsTheRestOfTheFile()
{
    const QByteArray before = rooted(QStringLiteral("; settings\r\n[Window]\r\nstate=\"a;b\\c\"\r\n"
                                                    "\r\n[SHAREFILE]\r\nname=keep\r\n"
                                                    "0=%/docs/;report.doc;;;F\r\n"
                                                    "1=;%/music;;;D\r\n100=stays\r\n"
                                                    "\r\n[Other]\r\nodd="))
                                  .toUtf8() +
                              QByteArray("\xff\xfe\r\n");
    writeAll(ini(), before);
    ShareRegistry registry;
    loadShareRegistry(registry, ini());
    QCOMPARE(registry.count(), 2);
    registry.removeRows({0});
    registry.addEntry(m_fx.path(QStringLiteral("docs/five.txt")), QStringLiteral("new"), {},
                      ShareKind::File);
    QVERIFY(saveShareRegistry(registry, ini()));
    const QByteArray expected =
        rooted(QStringLiteral("; settings\r\n[Window]\r\nstate=\"a;b\\c\"\r\n"
                              "\r\n[SHAREFILE]\r\nname=keep\r\n"
                              "0=;%/music;;;D\r\n"
                              "1=%/docs/;five.txt;;new;F\r\n100=stays\r\n"
                              "\r\n[Other]\r\nodd="))
            .toUtf8() +
        QByteArray("\xff\xfe\r\n");
    QCOMPARE(readAll(ini()), expected);
}

void tst_ShareRegistryFile::vanishedEntryIsGoneAfterSave()
{
    QFile::remove(ini());
    ShareFixture fx;
    const QString doomed = fx.file(QStringLiteral("doomed.txt"), 1);
    const QString kept = fx.file(QStringLiteral("kept.txt"), 1);
    ShareRegistry registry;
    registry.addEntry(doomed, {}, {}, ShareKind::File);
    registry.addEntry(kept, {}, {}, ShareKind::File);
    QVERIFY(saveShareRegistry(registry, ini()));
    QVERIFY(readAll(ini()).contains("doomed.txt"));

    QVERIFY(QFile::remove(doomed));
    ShareRegistry next;
    loadShareRegistry(next, ini());
    QCOMPARE(next.count(), 1);
    QCOMPARE(next.entry(0).caption, QStringLiteral("kept.txt"));
    QVERIFY(saveShareRegistry(next, ini()));
    const QByteArray after = readAll(ini());
    QVERIFY(!after.contains("doomed.txt"));
    QVERIFY(after.contains(QByteArray("\n0=" + QFile::encodeName(fx.path()) + "/;kept.txt;;;F\n")));
    QVERIFY(!after.contains("\n1="));
}

void tst_ShareRegistryFile::roundTrip()
{
    QFile::remove(ini());
    ShareRegistry registry;
    registry.addEntry(m_fx.path(QStringLiteral("docs/report.doc")),
                      QString::fromUtf16(u"보고서 \"v2\" \\ = [x]"), {}, ShareKind::File);
    registry.addEntry(m_fx.path(QStringLiteral("music/")), {}, {}, ShareKind::Folder);
    registry.setPassword({0, 1}, QString::fromUtf16(u"암호 pw"));
    QVERIFY(saveShareRegistry(registry, ini()));
    ShareRegistry loaded;
    loadShareRegistry(loaded, ini());
    QCOMPARE(loaded.entries(), registry.entries());
}

void tst_ShareRegistryFile::unchangedRegistryLeavesTheFileAlone()
{
    const QByteArray before = rooted(QStringLiteral("[SHAREFILE]\n 0 = %/docs/;report.doc;;;F \n"
                                                    "junk\n"))
                                  .toUtf8();
    writeAll(ini(), before);
    ShareRegistry registry;
    loadShareRegistry(registry, ini());
    QVERIFY(saveShareRegistry(registry, ini()));
    // Same entries: nothing is rewritten, the odd spacing included.
    QCOMPARE(readAll(ini()), before);
    // Another entry rewrites the keys.
    registry.addEntry(m_fx.path(QStringLiteral("music")), {}, {}, ShareKind::Folder);
    QVERIFY(saveShareRegistry(registry, ini()));
    QCOMPARE(readAll(ini()), rooted(QStringLiteral("[SHAREFILE]\n0=%/docs/;report.doc;;;F\n"
                                                   "1=;%/music;;;D\njunk\n"))
                                 .toUtf8());

    // An empty registry without a file creates none.
    const QString none = m_fx.path(QStringLiteral("fresh/Corvina.ini"));
    QVERIFY(saveShareRegistry(ShareRegistry(), none));
    QVERIFY(!QFileInfo::exists(none));
    // One that has entries creates the folder and the file.
    QVERIFY(saveShareRegistry(registry, none));
    QVERIFY(readAll(none).startsWith("[SHAREFILE]\n0="));
}

void tst_ShareRegistryFile::unreadableFileIsNotOverwritten()
{
    const QString failure = runUnprivileged([]() -> QString {
        ShareFixture fx;
        const QString ini = fx.path(QStringLiteral("Corvina.ini"));
        const QByteArray before = "[Other]\nx=1\n";
        writeAll(ini, before);
        QFile::setPermissions(ini, QFileDevice::WriteOwner);
        ShareRegistry registry;
        registry.addEntry(fx.file(QStringLiteral("report.doc"), 3), {}, {}, ShareKind::File);
        if (saveShareRegistry(registry, ini))
            return QStringLiteral("saving over an unreadable file succeeded");
        QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return readAll(ini) == before ? QString() : QStringLiteral("the file changed");
    });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

// A settings file that could not be read at start-up is never written back
// during the run, even once it became readable: its entries would be lost.
void tst_ShareRegistryFile::storeNeverWritesAfterAFailedLoad()
{
    const QString failure = runUnprivileged([]() -> QString {
        ShareFixture fx;
        const QString ini = fx.path(QStringLiteral("Corvina.ini"));
        const QByteArray before =
            "[SHAREFILE]\n0=;" + QFile::encodeName(fx.folder(QStringLiteral("music"))) + ";;;D\n";
        writeAll(ini, before);
        QFile::setPermissions(ini, QFileDevice::WriteOwner);
        ShareRegistry registry;
        ShareRegistryStore store(registry);
        int told = 0;
        QObject::connect(&store, &ShareRegistryStore::loadFailed, [&told] { ++told; });
        if (store.load(ini) || store.isLoaded())
            return QStringLiteral("an unreadable file counted as loaded");
        QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        registry.addEntry(fx.file(QStringLiteral("new.txt"), 1), {}, {}, ShareKind::File);
        store.save();
        if (readAll(ini) != before)
            return QStringLiteral("the file was written: ") + QString::fromUtf8(readAll(ini));
        return told == 1 ? QString() : QStringLiteral("told %1 times").arg(told);
    });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void tst_ShareRegistryFile::savesThroughALink()
{
    ShareFixture fx;
    const QString real = fx.path(QStringLiteral("real.ini"));
    writeAll(real, "[Other]\nx=1\n");
    const QString link = fx.link(real, QStringLiteral("Corvina.ini"));
    ShareRegistry registry;
    registry.addEntry(m_fx.path(QStringLiteral("music")), {}, {}, ShareKind::Folder);
    QVERIFY(saveShareRegistry(registry, link));
    QVERIFY(QFileInfo(link).isSymLink());
    QVERIFY(readAll(real).startsWith("[Other]\nx=1\n\n[SHAREFILE]\n0=;"));
}

// The file holds the share passwords: nobody but its owner reads a new
// one; a mode the owner gave an existing one stays.
void tst_ShareRegistryFile::newFileIsTheOwnersOnly()
{
    ShareFixture fx;
    const QString folder = fx.path(QStringLiteral("config/Corvina"));
    const QString path = folder + QStringLiteral("/Corvina.ini");
    const auto mode = [](const QString &p) {
        struct stat status
        {};
        return ::stat(QFile::encodeName(p).constData(), &status) == 0 ? int(status.st_mode & 07777)
                                                                      : -1;
    };
    const mode_t before = ::umask(0); // the most open umask there is
    ShareRegistry registry;
    registry.addEntry(m_fx.path(QStringLiteral("music")), {}, QStringLiteral("pw"),
                      ShareKind::Folder);
    const bool saved = saveShareRegistry(registry, path);
    ::umask(before);
    QVERIFY(saved);
    QCOMPARE(mode(path), 0600);
    QCOMPARE(mode(folder), 0700);

    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0640) == 0);
    registry.addEntry(m_fx.path(QStringLiteral("docs")), {}, {}, ShareKind::Folder);
    QVERIFY(saveShareRegistry(registry, path));
    QCOMPARE(mode(path), 0640);
}

void tst_ShareRegistryFile::storeWritesOnlyAfterLoad()
{
    const QByteArray before = rooted(QStringLiteral("[SHAREFILE]\n0=;%/music;;;D\n")).toUtf8();
    writeAll(ini(), before);
    ShareRegistry registry;
    ShareRegistryStore store(registry);
    registry.addEntry(m_fx.path(QStringLiteral("docs/five.txt")), {}, {}, ShareKind::File);
    QVERIFY(store.save()); // not loaded: nothing written
    QCOMPARE(readAll(ini()), before);
    QVERIFY(!store.isLoaded());

    store.load(ini());
    QVERIFY(store.isLoaded());
    QCOMPARE(storedForm(registry), QStringList{rooted(QStringLiteral(";%/music;;;D"))});
    // Loading itself writes nothing.
    QCOMPARE(readAll(ini()), before);
}

void tst_ShareRegistryFile::storeWritesEveryChange()
{
    QFile::remove(ini());
    ShareRegistry registry;
    ShareRegistryStore store(registry);
    store.load(ini());
    const auto onDisk = [this] {
        ShareRegistry reread;
        loadShareRegistry(reread, ini());
        return storedForm(reread);
    };
    registry.addEntry(m_fx.path(QStringLiteral("docs/report.doc")), {}, {}, ShareKind::File);
    QCOMPARE(onDisk(), storedForm(registry));
    registry.setComment({0}, QStringLiteral("c"));
    QCOMPARE(onDisk(), storedForm(registry));
    registry.setPassword({0}, QStringLiteral("pw"));
    QCOMPARE(onDisk(), storedForm(registry));
    registry.addEntry(m_fx.path(QStringLiteral("music")), {}, {}, ShareKind::Folder);
    registry.sortByField(0);
    QCOMPARE(onDisk(), storedForm(registry));
    {
        ShareRegistry::ChangeBatch batch(registry);
        registry.removeRows({0});
        registry.addEntry(m_fx.path(QStringLiteral("docs/five.txt")), {}, {}, ShareKind::File);
        QCOMPARE(onDisk().size(), 2);
        QVERIFY(onDisk() != storedForm(registry));
    }
    QCOMPARE(onDisk(), storedForm(registry));
    registry.clear();
    QCOMPARE(onDisk(), QStringList());

    QSignalSpy failed(&store, &ShareRegistryStore::saveFailed);
    ShareRegistry other;
    ShareRegistryStore blocked(other);
    // A file where the settings folder should be: nothing can be written.
    QVERIFY(blocked.load(m_fx.path(QStringLiteral("docs/five.txt/Corvina.ini"))));
    QSignalSpy blockedFailed(&blocked, &ShareRegistryStore::saveFailed);
    other.addEntry(m_fx.path(QStringLiteral("docs/five.txt")), {}, {}, ShareKind::File);
    QCOMPARE(blockedFailed.count(), 1);
    QCOMPARE(failed.count(), 0);
}

// A child process changes the registry again and again, reporting each
// change after it returned; it is killed with SIGKILL at some point. The
// file must then hold a complete registry with every reported change.
void tst_ShareRegistryFile::fileIsCompleteWhenTheProgramIsKilled()
{
    ShareFixture fx;
    const QString iniPath = fx.path(QStringLiteral("Corvina.ini"));
    const QByteArray other = "[Other]\nkeep=this\n\n";
    writeAll(iniPath, other);
    for (int i = 0; i < ShareRegistryLimit; ++i)
        fx.file(QStringLiteral("files/%1.txt").arg(i, 3, 10, QLatin1Char('0')), i);

    for (int round = 0; round < 3; ++round) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(
            QCoreApplication::applicationFilePath(),
            {QStringLiteral("--change-forever"), iniPath, fx.path(QStringLiteral("files"))});
        QVERIFY(child.waitForStarted());
        const int killAfter = 130 + round * 37;
        int reported = 0;
        while (reported < killAfter) {
            if (!child.canReadLine())
                QVERIFY(child.waitForReadyRead(60000));
            while (child.canReadLine())
                reported = child.readLine().trimmed().toInt();
        }
        child.kill();
        QVERIFY(child.waitForFinished());
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        const QByteArray bytes = readAll(iniPath);
        QVERIFY(bytes.startsWith(QByteArray(other + "[SHAREFILE]\n")));
        ShareRegistry registry;
        loadShareRegistry(registry, iniPath);
        QCOMPARE(registry.count(), ShareRegistryLimit);
        for (int i = 0; i < ShareRegistryLimit; ++i)
            QCOMPARE(registry.entry(i).caption,
                     QStringLiteral("%1.txt").arg(i, 3, 10, QLatin1Char('0')));
        // Changes after the first hundred rename row 0's comment.
        const int lastRound = registry.entry(0).comment.mid(6).toInt();
        QVERIFY2(lastRound >= reported - ShareRegistryLimit,
                 qPrintable(
                     QStringLiteral("%1 < %2").arg(lastRound).arg(reported - ShareRegistryLimit)));
        QVERIFY(registry.entry(0).comment.startsWith(QStringLiteral("round ")));
        // The next round starts from a fresh registry.
        writeAll(iniPath, other);
    }
}

// The child of fileIsCompleteWhenTheProgramIsKilled: adds every file of the
// folder, then changes a comment, printing the number of each change made.
static int changeForever(const QString &iniPath, const QString &folder)
{
    ShareRegistry registry;
    ShareRegistryStore store(registry);
    store.load(iniPath);
    QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    int changes = 0;
    for (const QString &name : std::as_const(names)) {
        if (registry.addEntry(QDir(folder).filePath(name), {}, {}, ShareKind::File) !=
            AddShareResult::Added)
            return 1;
        std::printf("%d\n", ++changes);
        std::fflush(stdout);
    }
    for (;;) {
        ++changes;
        registry.setComment({0}, QStringLiteral("round %1").arg(changes - ShareRegistryLimit));
        std::printf("%d\n", changes);
        std::fflush(stdout);
    }
}

// Written out instead of a QTest main macro, because the child mode has to branch off before the
// test framework reads the arguments.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Four arguments: the program, the flag, the settings file and the folder with the files.
    if (argc == 4 && qstrcmp(argv[1], "--change-forever") == 0)
        return changeForever(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    tst_ShareRegistryFile test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_shareregistryfile.moc"
