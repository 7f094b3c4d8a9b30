#include "app/corvinacore.h"
#include "downloads/downloadlist.h"
#include "downloads/downloadlistfile.h"
#include "downloads/downloadlistkeeper.h"
#include "fileidentity.h"
#include "loopbackcoreoptions.h"
#include "platform/downloadtarget.h"
#include "testports.h"
#include "unprivileged.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>

using namespace corvina;
using namespace Qt::StringLiterals;

namespace {

DownloadEntry entry(quint64 id, const QString &name, DownloadState state, bool overwrite = true)
{
    DownloadEntry e;
    e.id = id;
    e.fileName = name;
    e.ownerName = u"PC-ONE"_s;
    e.ownerIp = u"10.0.0.5"_s;
    e.sourceFolder = u"Z:\\srv\\자료\\"_s;
    e.localTarget = u"/home/kim/받은 파일/"_s + name;
    e.state = state;
    e.overwrite = overwrite;
    return e;
}

// Two lists of different lengths, written in turn.
DownloadListFile listOfLength(int entries)
{
    DownloadListFile list;
    for (int i = 1; i <= entries; ++i)
        list.entries.append(entry(quint64(i), u"file-%1.bin"_s.arg(i), DownloadState::Waiting));
    list.lastId = quint64(entries);
    return list;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// The download list between runs: its file, the rules of taking it up
// again, when it is written, and what a kill or a damaged file leaves.
class tst_DownloadListFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void roundTrip();
    void whatThisBootWroteCounts();
    void unreadable_data();
    void unreadable();
    void oneBadEntryCostsOnlyItself_data();
    void oneBadEntryCostsOnlyItself();
    void numbersAreWrittenExactly();
    void lastIdIsRaisedToTheIdsRead();
    void everyReasonSurvivesARestart();
    void restoredEntries();
    void aTamperedTargetIsNeverWritten();
    void anUpgradeKeepsTheListsFolders();
    void anUnreadableListThatCannotBeMovedStaysAndIsTold();
    void writtenWhenItMatters();
    void changesInARowShareAWrite();
    void killedWhileWritingLeavesAWholeList();
    void damagedFileIsKeptAsideAndToldOnce();
    void forgottenPasswordIsNeverSent();
};

void tst_DownloadListFile::roundTrip()
{
    QTemporaryDir dir;
    DownloadListFile list;
    list.entries = {entry(7, u"a.doc"_s, DownloadState::Transferring),
                    entry(3, u"보고서.hwp"_s, DownloadState::Stopped, false),
                    entry(12, u"c.iso"_s, DownloadState::Failed)};
    list.entries[0].size = 5'000'000'000; // beyond 32 bits
    list.entries[0].received = 4'294'967'297;
    list.entries[0].writtenFile = FileIdentity{2049, 1234567};
    list.entries[1].password = u"028048"_s; // scrambled, as typed
    list.entries[1].isProtected = true;
    list.entries[2].failure = DownloadFailure::LocalFileLonger;
    // Received beyond what is on the disk for sure: only the latter is kept.
    list.entries[2].received = 3'000'000;
    list.entries[2].durable = 2'000'000;
    list.entries[2].endedFile = CompletedFile{3'000'000, 1'767'225'600'123'456'789};
    list.lastId = 20;
    const QString path = dir.filePath(u"state/Corvina/downloads.json"_s);
    QVERIFY(list.write(path));
    QCOMPARE(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    QVERIFY2(!readAll(path).contains("028048"), "a password is never written");

    const DownloadListFile::ReadResult read = DownloadListFile::read(path);
    QCOMPARE(read.outcome, DownloadListFile::Reading::Read);
    QCOMPARE(read.list.lastId, quint64(20));
    QCOMPARE(read.list.entries.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const DownloadEntry &want = list.entries[i];
        const DownloadEntry &got = read.list.entries[i];
        QCOMPARE(got.id, want.id);
        QCOMPARE(got.fileName, want.fileName);
        QCOMPARE(got.ownerName, want.ownerName);
        QCOMPARE(got.ownerIp, want.ownerIp);
        QCOMPARE(got.sourceFolder, want.sourceFolder);
        QCOMPARE(got.localTarget, want.localTarget);
        QCOMPARE(got.size, want.size);
        // Only what is on the disk for sure (the part's file is not here).
        QCOMPARE(got.received, i == 2 ? want.durable : want.received);
        QCOMPARE(got.durable, got.received);
        QCOMPARE(got.endedFile, want.endedFile);
        QCOMPARE(got.state, want.state);
        QCOMPARE(got.failure, want.failure);
        QCOMPARE(got.overwrite, want.overwrite);
        QCOMPARE(got.writtenFile, want.writtenFile);
        QVERIFY(got.password.isEmpty());
    }
    QVERIFY(read.list.entries[1].isProtected);
    QCOMPARE(DownloadListFile::read(dir.filePath(u"none.json"_s)).outcome,
             DownloadListFile::Reading::Missing);
}

// A part's bytes the program wrote but did not sync are in the file for the
// rest of this boot (the program may have been killed), not after a power
// cut: a list of this very boot syncs the part and counts it whole, one of
// another boot only what it knew was on the disk.
void tst_DownloadListFile::whatThisBootWroteCounts()
{
    QTemporaryDir dir;
    const QString part = dir.filePath(u"a.bin"_s);
    QVERIFY(writeFile(part, QByteArray(3'000'000, 'x')));
    DownloadListFile list;
    list.entries = {entry(1, u"a.bin"_s, DownloadState::Transferring)};
    list.entries[0].localTarget = part;
    list.entries[0].writtenFile = identityOfEntry(part);
    list.entries[0].received = 3'000'000;
    list.entries[0].durable = 1'000'000;
    list.lastId = 1;
    QString why;
    const DownloadListFile sameBoot = DownloadListFile::fromJson(list.toJson(), &why);
    QVERIFY2(why.isEmpty(), qPrintable(why));
    QCOMPARE(sameBoot.entries.value(0).received, 1'000'000); // what the list says
    QCOMPARE(sameBoot.entries.value(0).durable, 3'000'000);  // what a resume may take
    QByteArray otherBoot = list.toJson();
    const qsizetype at = otherBoot.indexOf("\"boot\": \"") + 9;
    QVERIFY(at > 9);
    otherBoot[at] = otherBoot[at] == 'f' ? '0' : 'f'; // another boot's identity
    const DownloadListFile afterACut = DownloadListFile::fromJson(otherBoot, &why);
    QCOMPARE(afterACut.entries.value(0).durable, 1'000'000);
}

void tst_DownloadListFile::unreadable_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("kind"); // what lies at the list's path
    const QByteArray good = listOfLength(2).toJson();
    QTest::newRow("truncated") << good.left(good.size() / 2) << u"file"_s;
    QTest::newRow("empty") << QByteArray() << u"file"_s;
    QTest::newRow("not JSON") << QByteArray("[SHAREFILE]\n0=;/srv;;;D\n") << u"file"_s;
    QTest::newRow("another program's JSON")
        << QByteArray(R"({"entries": [], "version": 1})") << u"file"_s;
    QTest::newRow("a newer version")
        << QByteArray(good).replace("\"version\": 1", "\"version\": 2") << u"file"_s;
    // Nothing but the regular file itself is read: a FIFO would hold the
    // start in open(), a device be read without end.
    QTest::newRow("a FIFO") << QByteArray() << u"fifo"_s;
    QTest::newRow("a link to an endless device") << QByteArray() << u"/dev/zero"_s;
    QTest::newRow("a link to a good list") << good << u"link"_s;
}

void tst_DownloadListFile::unreadable()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"downloads.json"_s);
    if (kind == u"file") {
        QVERIFY(writeFile(path, bytes));
    } else if (kind == u"fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == u"link") {
        QVERIFY(writeFile(dir.filePath(u"elsewhere.json"_s), bytes));
        QVERIFY(QFile::link(dir.filePath(u"elsewhere.json"_s), path));
    } else {
        QVERIFY(QFile::link(kind, path));
    }
    const DownloadListFile::ReadResult read = DownloadListFile::read(path);
    QCOMPARE(read.outcome, DownloadListFile::Reading::Unreadable);
    QVERIFY(read.list.entries.isEmpty());
}

void tst_DownloadListFile::oneBadEntryCostsOnlyItself_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::newRow("an id given twice") << QByteArray("\"id\": 2") << QByteArray("\"id\": 1");
    QTest::newRow("an id beyond 2^53")
        << QByteArray("\"id\": 2") << QByteArray("\"id\": 9007199254740992");
    QTest::newRow("an unknown state") << QByteArray("\"waiting\"") << QByteArray("\"paused\"");
    QTest::newRow("a relative target")
        << QByteArray("\"/home/kim/받은 파일/file-2") << QByteArray("\"home/kim/받은 파일/file-2");
    QTest::newRow("an owner without an address")
        << QByteArray("\"10.0.0.5\"") << QByteArray("\"PC-ONE\"");
    QTest::newRow("a size beyond 2^53")
        << QByteArray("\"size\": 2000") << QByteArray("\"size\": 100000000000000000");
    QTest::newRow("a size as a double")
        << QByteArray("\"size\": 2000") << QByteArray("\"size\": 1e+17");
    QTest::newRow("a size with a fraction")
        << QByteArray("\"size\": 2000") << QByteArray("\"size\": 2000.5");
}

// Every entry but the bad one comes back; the file is not set aside.
void tst_DownloadListFile::oneBadEntryCostsOnlyItself()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    DownloadListFile list = listOfLength(2);
    list.entries[1].size = 2000; // the second entry is the one damaged
    QByteArray bytes = list.toJson();
    const qsizetype second = bytes.indexOf("\"id\": 2");
    QVERIFY(second > 0);
    const qsizetype at = from == "\"id\": 2" ? second : bytes.indexOf(from, second);
    QVERIFY2(at > 0, from.constData());
    bytes.replace(at, from.size(), to);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"downloads.json"_s);
    QVERIFY(writeFile(path, bytes));
    const DownloadListFile::ReadResult read = DownloadListFile::read(path);
    QCOMPARE(read.outcome, DownloadListFile::Reading::Read);
    QCOMPARE(read.list.entries.size(), 1);
    QCOMPARE(read.list.entries[0].fileName, u"file-1.bin"_s);
    QCOMPARE(read.list.refusedEntries, 1);
    QVERIFY(read.list.lastId >= 2);

    // Kept: the file as it was lies aside once, and the good entries are
    // written back at once, so that the next start reads a whole list.
    {
        DownloadList queue;
        DownloadListKeeper keeper(queue);
        QString aside;
        QCOMPARE(keeper.restore(path, &aside), DownloadListKeeper::Restored::Partly);
        QCOMPARE(readAll(aside), bytes);
        QTRY_VERIFY(!keeper.isWritePending());
    }
    DownloadList again;
    DownloadListKeeper keeper(again);
    QCOMPARE(keeper.restore(path), DownloadListKeeper::Restored::Restored);
    QCOMPARE(again.count(), 1);
}

// Sizes up to 2^53 - 1 and identities that use all 64 bits come back as
// they were: no number goes through a double.
void tst_DownloadListFile::numbersAreWrittenExactly()
{
    DownloadListFile list = listOfLength(1);
    list.entries[0].size = (qint64(1) << 53) - 1;
    list.entries[0].received = (qint64(1) << 53) - 3;
    list.entries[0].writtenFile = FileIdentity{18446744073709551557ULL, 9007199254740993ULL};
    list.lastId = 9007199254740991ULL;
    list.entries[0].id = 9007199254740991ULL;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"downloads.json"_s);
    QVERIFY(list.write(path));
    QVERIFY2(readAll(path).contains("\"size\": 9007199254740991"), readAll(path).constData());
    const DownloadListFile::ReadResult read = DownloadListFile::read(path);
    QCOMPARE(read.outcome, DownloadListFile::Reading::Read);
    QCOMPARE(read.list.entries.size(), 1);
    QCOMPARE(read.list.entries[0].size, list.entries[0].size);
    QCOMPARE(read.list.entries[0].received, list.entries[0].received);
    QCOMPARE(read.list.entries[0].writtenFile, list.entries[0].writtenFile);
    QCOMPARE(read.list.entries[0].id, list.entries[0].id);
    QCOMPARE(read.list.lastId, list.lastId);
}

// A list whose lastId is lower than one of its ids: no id in use is ever
// given again.
void tst_DownloadListFile::lastIdIsRaisedToTheIdsRead()
{
    DownloadListFile list = listOfLength(3);
    list.entries[2].id = 40;
    list.lastId = 5;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"downloads.json"_s);
    QVERIFY(list.write(path));
    const DownloadListFile::ReadResult read = DownloadListFile::read(path);
    QCOMPARE(read.outcome, DownloadListFile::Reading::Read);
    QVERIFY(read.list.lastId >= 40);
}

// Each reason of a failed entry is written and read back as it was,
// including the password an entry waits for.
void tst_DownloadListFile::everyReasonSurvivesARestart()
{
    DownloadListFile list;
    for (int f = 1; f <= int(LastDownloadFailure); ++f) {
        DownloadEntry e = entry(quint64(f), u"f%1"_s.arg(f), DownloadState::Failed);
        e.failure = DownloadFailure(f);
        list.entries.append(e);
    }
    list.lastId = quint64(list.entries.size());
    QTemporaryDir dir;
    const QString path = dir.filePath(u"downloads.json"_s);
    QVERIFY(list.write(path));
    const DownloadListFile::ReadResult read = DownloadListFile::read(path);
    QCOMPARE(read.outcome, DownloadListFile::Reading::Read);
    QCOMPARE(read.list.entries.size(), list.entries.size());
    for (qsizetype i = 0; i < list.entries.size(); ++i)
        QCOMPARE(read.list.entries[i].failure, list.entries[i].failure);
}

void tst_DownloadListFile::restoredEntries()
{
    QTemporaryDir dir;
    const QString partial = dir.filePath(u"partial.bin"_s);
    const QString replaced = dir.filePath(u"replaced.bin"_s);
    const QString whole = dir.filePath(u"whole.bin"_s);
    const QString changed = dir.filePath(u"changed.bin"_s);
    QVERIFY(writeFile(partial, "first half") && writeFile(replaced, "another file") &&
            writeFile(whole, "all of it") && writeFile(changed, "as it came"));
    const std::optional<CompletedFile> changedAsItCame = completedFileAt(changed);
    QVERIFY(changedAsItCame);
    const std::optional<FileIdentity> partialId = identityOfEntry(partial);
    QVERIFY(partialId);

    QList<DownloadEntry> entries = {
        entry(4, u"waiting"_s, DownloadState::Waiting),
        entry(5, u"connecting"_s, DownloadState::Connecting),
        entry(6, u"partial.bin"_s, DownloadState::Transferring),
        entry(7, u"replaced.bin"_s, DownloadState::Transferring),
        entry(8, u"stopped"_s, DownloadState::Stopped),
        entry(9, u"complete"_s, DownloadState::Complete),
        entry(10, u"failed"_s, DownloadState::Failed),
        entry(11, u"protected"_s, DownloadState::Waiting),
        entry(12, u"protected but stopped"_s, DownloadState::Stopped),
        entry(13, u"missing"_s, DownloadState::Complete),
        entry(14, u"changed.bin"_s, DownloadState::Complete),
        entry(15, u"an old list's, shorter"_s, DownloadState::Complete)};
    // A complete entry stays so while its file is what the transfer left:
    // the size an older list knew, or the size and time kept since.
    entries[5].localTarget = whole;
    entries[5].size = 9;
    entries[9].size = 4;
    entries[10].localTarget = changed;
    entries[10].size = 10;
    entries[10].endedFile = changedAsItCame;
    // Changed after it completed, its size the same: its time tells.
    QVERIFY(writeFile(changed, "not so now"));
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(changed).constData(),
                        std::array<timespec, 2>{timespec{0, UTIME_OMIT}, timespec{1000, 0}}.data(),
                        0) == 0);
    entries[11].localTarget = whole;
    entries[11].size = 100;
    entries[2].localTarget = partial;
    entries[2].writtenFile = partialId;
    entries[3].localTarget = replaced;
    entries[3].writtenFile = FileIdentity{partialId->device, partialId->inode + 1000000};
    entries[6].failure = DownloadFailure::Broken;
    entries[7].isProtected = entries[8].isProtected = true;

    DownloadList queue;
    QSignalSpy reset(&queue, &DownloadList::listReset);
    queue.restore(entries, 30);
    QCOMPARE(reset.size(), 1);
    QCOMPARE(queue.count(), entries.size());
    struct Want
    {
        DownloadState state;
        DownloadFailure failure;
        bool overwrite;
    };
    const Want wants[] = {
        {DownloadState::Waiting, DownloadFailure::None, true},
        {DownloadState::Waiting, DownloadFailure::None, true},
        // Whether a part goes on is the engine's to judge when it starts.
        {DownloadState::Waiting, DownloadFailure::None, true},
        {DownloadState::Waiting, DownloadFailure::None, true},
        {DownloadState::Stopped, DownloadFailure::None, true},
        {DownloadState::Complete, DownloadFailure::None, true},
        {DownloadState::Failed, DownloadFailure::Broken, true},
        {DownloadState::Failed, DownloadFailure::PasswordForgotten, true},
        {DownloadState::Stopped, DownloadFailure::None, true},
        {DownloadState::Failed, DownloadFailure::LocalFileChanged, true},
        {DownloadState::Failed, DownloadFailure::LocalFileChanged, true},
        {DownloadState::Failed, DownloadFailure::LocalFileChanged, true},
    };
    for (int row = 0; row < queue.count(); ++row) {
        const DownloadEntry &e = queue.entry(row);
        QCOMPARE(e.id, entries[row].id); // ids and order as they were
        QCOMPARE(e.state, wants[row].state);
        QCOMPARE(e.failure, wants[row].failure);
        QCOMPARE(e.overwrite, wants[row].overwrite);
    }
    // No id of the last run is given again, removed ones included.
    DownloadEntry next = entry(0, u"next"_s, DownloadState::Waiting);
    next.localTarget = u"/home/kim/next"_s;
    QCOMPARE(queue.append(next), quint64(31));
}

// A list file changed behind the program's back names a target outside
// every folder chosen for downloads (or a hidden one inside one): that
// entry fails and is written by no start; the others go on.
void tst_DownloadListFile::aTamperedTargetIsNeverWritten()
{
    QTemporaryDir dir;
    CoreOptions options = loopbackCoreOptions(dir.path(), QHostAddress(u"127.0.0.2"_s), u"PC-A"_s,
                                              testPort(4540), {});
    const QString home = dir.filePath(u"home"_s);
    const QString profile = home + u"/.profile"_s;
    QVERIFY(QDir().mkpath(home));
    QVERIFY(writeFile(profile, "the user's own"));
    const QString down = options.programDir + u"/down"_s;
    DownloadListFile list;
    list.entries = {entry(1, u"profile"_s, DownloadState::Waiting),
                    entry(2, u"hidden"_s, DownloadState::Stopped),
                    entry(3, u"fine.bin"_s, DownloadState::Stopped)};
    list.entries[0].localTarget = profile;
    list.entries[1].localTarget = down + u"/.config/autostart/x.desktop"_s;
    list.entries[2].localTarget = down + u"/PC-ONE/fine.bin"_s;
    for (DownloadEntry &e : list.entries)
        e.ownerIp = u"127.0.0.3"_s;
    list.lastId = 3;
    QVERIFY(list.write(options.stateHome + u"/Corvina/downloads.json"_s));

    CorvinaCore core(options);
    QCOMPARE(core.startUp(), CorvinaCore::StartupResult::Started);
    const DownloadList &queue = core.downloads().list();
    QCOMPARE(queue.entry(0).state, DownloadState::Failed);
    QCOMPARE(queue.entry(0).failure, DownloadFailure::TargetRefused);
    QCOMPARE(queue.entry(1).failure, DownloadFailure::TargetRefused);
    QCOMPARE(queue.entry(2).state, DownloadState::Stopped);
    QCOMPARE(core.downloads().requeue({}), QList<quint64>{3});
    QCOMPARE(core.downloads().stopEntries({}), QList<quint64>{3});
    QCOMPARE(core.downloads().start({1, 2}), DownloadEngine::StartOutcome::Started);
    QCOMPARE(queue.entry(0).state, DownloadState::Failed);
    QCOMPARE(queue.entry(1).state, DownloadState::Failed);
    QCOMPARE(readAll(profile), QByteArray("the user's own"));
}

// The settings of a version that kept no download folders: the list's own
// folders are taken as chosen, once (plain ones; a hidden one never), so
// that an upgrade keeps every entry; an entry that ended complete stays so
// even where it may not write again.
void tst_DownloadListFile::anUpgradeKeepsTheListsFolders()
{
    QTemporaryDir dir;
    CoreOptions options = loopbackCoreOptions(dir.path(), QHostAddress(u"127.0.0.2"_s), u"PC-A"_s,
                                              testPort(4545), {});
    const QString chosen = dir.filePath(u"chosen before"_s);
    const QString ini = options.programDir + u"/Corvina.ini"_s;
    QVERIFY(writeFile(ini, "[SHAREFILE]\n"));
    DownloadListFile list;
    list.entries = {entry(1, u"a.bin"_s, DownloadState::Stopped),
                    entry(2, u"hidden"_s, DownloadState::Stopped),
                    entry(3, u"done.bin"_s, DownloadState::Complete)};
    list.entries[0].localTarget = chosen + u"/a.bin"_s;
    list.entries[1].localTarget = dir.filePath(u".config/autostart/x.desktop"_s);
    list.entries[2].localTarget = chosen + u"/done.bin"_s;
    list.entries[2].size = 4;
    QVERIFY(QDir().mkpath(chosen) && writeFile(chosen + u"/done.bin"_s, "done"));
    for (DownloadEntry &e : list.entries)
        e.ownerIp = u"127.0.0.3"_s;
    list.lastId = 3;
    QVERIFY(list.write(options.stateHome + u"/Corvina/downloads.json"_s));
    {
        CorvinaCore core(options);
        QCOMPARE(core.startUp(), CorvinaCore::StartupResult::Started);
        const DownloadList &queue = core.downloads().list();
        QCOMPARE(queue.entry(0).state, DownloadState::Stopped);
        QCOMPARE(queue.entry(1).failure, DownloadFailure::TargetRefused);
        QCOMPARE(queue.entry(2).state, DownloadState::Complete);
        core.shutDown();
    }
    QVERIFY(readAll(ini).contains(QFile::encodeName(chosen)));
    QVERIFY(!readAll(ini).contains(".config"));

    // Later, a complete entry outside every folder chosen stays complete and
    // is started by nobody.
    QVERIFY(writeFile(ini, "[DOWNLOADFOLDERS]\n"));
    CorvinaCore core(options);
    QCOMPARE(core.startUp(), CorvinaCore::StartupResult::Started);
    const DownloadList &queue = core.downloads().list();
    QCOMPARE(queue.entry(2).state, DownloadState::Complete);
    QCOMPARE(queue.entry(0).failure, DownloadFailure::TargetRefused);
    QCOMPARE(core.downloads().start({3}), DownloadEngine::StartOutcome::Started);
    QCOMPARE(queue.entry(2).state, DownloadState::Complete);
}

// A list that cannot be read, in a folder where it cannot be moved aside:
// the file stays as it was, nothing is written over it, and the user is
// told (as an ordinary user: root may rename anything).
void tst_DownloadListFile::anUnreadableListThatCannotBeMovedStaysAndIsTold()
{
    const QString failure = runUnprivileged([]() -> QString {
        QTemporaryDir dir;
        CoreOptions options = loopbackCoreOptions(dir.path(), QHostAddress(u"127.0.0.2"_s),
                                                  u"PC-A"_s, testPort(4550), {});
        const QString folder = options.stateHome + u"/Corvina"_s;
        const QString path = folder + u"/downloads.json"_s;
        const QByteArray damaged = "{\"format\": \"corvina-download-list\", \"vers";
        if (!QDir().mkpath(folder) || !writeFile(path, damaged) ||
            !QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner))
            return u"no fixture"_s;
        QString result;
        {
            CorvinaCore core(options);
            QSignalSpy told(&core, &CorvinaCore::information);
            if (core.startUp() != CorvinaCore::StartupResult::Started)
                result = u"no start"_s;
            else if (told.size() != 1 || !told.first().first().toString().contains(path))
                result = u"not told: "_s + QString::number(told.size());
            DownloadEntry e = entry(0, u"a.bin"_s, DownloadState::Stopped);
            core.downloads().list().append(e);
            QTest::qWait(50);
        }
        if (result.isEmpty() && readAll(path) != damaged)
            result = u"the file changed"_s;
        if (result.isEmpty() && QFileInfo::exists(path + u".unreadable"_s))
            result = u"it was moved"_s;
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
        return result;
    });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void tst_DownloadListFile::writtenWhenItMatters()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Corvina/downloads.json"_s);
    DownloadList queue;
    DownloadListKeeper keeper(queue);
    QCOMPARE(keeper.restore(path), DownloadListKeeper::Restored::Nothing);
    QVERIFY2(!keeper.isWritePending(), "nothing changed: nothing to write, no timer");
    QVERIFY(!QFile::exists(path));

    DownloadEntry e = entry(0, u"a.bin"_s, DownloadState::Waiting);
    const quint64 id = queue.append(e);
    QVERIFY(keeper.isWritePending());
    QTRY_COMPARE(DownloadListFile::read(path).list.entries.size(), 1);
    QTRY_VERIFY(!keeper.isWritePending());

    // A state change is written at once; bytes as they flow a little later,
    // however many updates come meanwhile.
    queue.setState(id, DownloadState::Transferring, DownloadFailure::None, 1000);
    QTRY_COMPARE(DownloadListFile::read(path).list.entries.value(0).state,
                 DownloadState::Transferring);
    // Which file there is the list's own partial file: at once, before a byte.
    queue.noteTargetWritten(id, FileIdentity{1, 2});
    QTRY_VERIFY(DownloadListFile::read(path).list.entries.value(0).writtenFile.has_value());
    for (int received = 1; received <= 200; ++received)
        queue.setReceived(id, received);
    QCOMPARE(DownloadListFile::read(path).list.entries.value(0).received, 0);
    QVERIFY(keeper.isWritePending());
    QTRY_COMPARE(DownloadListFile::read(path).list.entries.value(0).received, 200);
    QTRY_VERIFY(!keeper.isWritePending());

    // At the end, what is still due is written at once.
    queue.setReceived(id, 300);
    keeper.finish();
    QCOMPARE(DownloadListFile::read(path).list.entries.value(0).received, 300);
    queue.setState(id, DownloadState::Stopped);
    QVERIFY2(!keeper.isWritePending(), "after the end nothing more is written");
}

// A queue of many small files changes the list many times a second: the
// changes share writes, and the last state is on disk all the same.
void tst_DownloadListFile::changesInARowShareAWrite()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"downloads.json"_s);
    DownloadList queue;
    DownloadListKeeper keeper(queue);
    QCOMPARE(keeper.restore(path), DownloadListKeeper::Restored::Nothing);
    QList<quint64> ids;
    for (int i = 0; i < 500; ++i)
        ids.append(queue.append(entry(0, u"f%1"_s.arg(i), DownloadState::Waiting)));
    // Each file as the engine takes it: connecting, its file, receiving, done;
    // the event loop turns between the files, as it does between entries.
    for (const quint64 id : std::as_const(ids)) {
        queue.setState(id, DownloadState::Connecting);
        queue.noteTargetWritten(id, FileIdentity{1, id});
        queue.setState(id, DownloadState::Transferring, DownloadFailure::None, 4096);
        queue.setReceived(id, 4096);
        queue.setState(id, DownloadState::Complete);
        QCoreApplication::processEvents();
    }
    QTRY_VERIFY(!keeper.isWritePending());
    const DownloadListFile::ReadResult read = DownloadListFile::read(path);
    QCOMPARE(read.list.entries.size(), 500);
    for (const DownloadEntry &e : read.list.entries)
        QCOMPARE(e.state, DownloadState::Complete);
    qInfo("%d writes for 2,500 changes", keeper.writesMade());
    QVERIFY(keeper.writesMade() < 100);
}

// A writer that is killed at any moment leaves the old list or the new one,
// never a file that cannot be read.
void tst_DownloadListFile::killedWhileWritingLeavesAWholeList()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"downloads.json"_s);
    QVERIFY(listOfLength(1).write(path));
    for (int round = 0; round < 12; ++round) {
        QProcess writer;
        writer.start(QCoreApplication::applicationFilePath(), {u"--write-lists-forever"_s, path});
        QVERIFY(writer.waitForStarted());
        QVERIFY(writer.waitForReadyRead(10000)); // it has written once
        QTest::qWait(int(QRandomGenerator::global()->bounded(5, 60)));
        ::kill(pid_t(writer.processId()), SIGKILL);
        QVERIFY(writer.waitForFinished());
        const DownloadListFile::ReadResult read = DownloadListFile::read(path);
        QCOMPARE(read.outcome, DownloadListFile::Reading::Read);
        QVERIFY(read.list.entries.size() == 50 || read.list.entries.size() == 2000);
    }
}

void tst_DownloadListFile::damagedFileIsKeptAsideAndToldOnce()
{
    QTemporaryDir dir;
    const QHostAddress address(u"127.0.0.2"_s);
    CoreOptions options = loopbackCoreOptions(dir.path(), address, u"PC-A"_s, testPort(4520), {});
    const QString path = options.stateHome + u"/Corvina/downloads.json"_s;
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    const QByteArray damaged = listOfLength(3).toJson().left(100);
    QVERIFY(writeFile(path, damaged));

    CorvinaCore core(options);
    QSignalSpy told(&core, &CorvinaCore::information);
    QCOMPARE(core.startUp(), CorvinaCore::StartupResult::Started);
    QCOMPARE(told.size(), 1);
    const QString aside = path + u".unreadable"_s;
    QVERIFY2(told.first().first().toString().contains(aside),
             qPrintable(told.first().first().toString()));
    QCOMPARE(readAll(aside), damaged);
    QCOMPARE(core.downloads().list().count(), 0);

    // The new list is written in its place; what was set aside stays.
    DownloadEntry e = entry(0, u"a.bin"_s, DownloadState::Waiting);
    core.downloads().list().append(e);
    QTRY_COMPARE(DownloadListFile::read(path).list.entries.size(), 1);
    QCOMPARE(readAll(aside), damaged);
    QCOMPARE(told.size(), 1);
}

// A protected entry taken up without its password is never started (the
// owner would count the empty password as a wrong guess), by any caller.
void tst_DownloadListFile::forgottenPasswordIsNeverSent()
{
    QTemporaryDir dir;
    CoreOptions options = loopbackCoreOptions(dir.path(), QHostAddress(u"127.0.0.2"_s), u"PC-A"_s,
                                              testPort(4530), {});
    DownloadListFile list;
    list.entries = {entry(1, u"plan.txt"_s, DownloadState::Stopped)};
    list.entries[0].localTarget = options.programDir + u"/down/plan.txt"_s;
    list.entries[0].isProtected = true;
    list.entries[0].ownerIp = u"127.0.0.3"_s;
    list.lastId = 1;
    QVERIFY(list.write(options.stateHome + u"/Corvina/downloads.json"_s));

    CorvinaCore core(options);
    QCOMPARE(core.startUp(), CorvinaCore::StartupResult::Started);
    const auto state = [&core] { return core.downloads().list().entry(0); };
    QCOMPARE(state().state, DownloadState::Stopped); // stopped stays stopped
    QVERIFY(core.downloads().requeue({1}).isEmpty());
    QCOMPARE(state().state, DownloadState::Failed);
    QCOMPARE(state().failure, DownloadFailure::PasswordForgotten);
    QCOMPARE(core.downloads().start({1}), DownloadEngine::StartOutcome::Started);
    QCOMPARE(state().state, DownloadState::Failed);
    QVERIFY(core.downloads().requeue({}).isEmpty());
    QCOMPARE(state().failure, DownloadFailure::PasswordForgotten);
}

namespace {

int writeListsForever(const QString &path)
{
    const DownloadListFile shortList = listOfLength(50);
    const DownloadListFile longList = listOfLength(2000);
    bool announced = false;
    for (bool longOne = true;; longOne = !longOne) {
        if (!(longOne ? longList : shortList).write(path))
            return 1;
        if (!std::exchange(announced, true)) {
            std::fputs("written\n", stdout);
            std::fflush(stdout);
        }
    }
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 3 && qstrcmp(argv[1], "--write-lists-forever") == 0)
        return writeListsForever(QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    tst_DownloadListFile test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_downloadlistfile.moc"
