/*
 * Checks the download engine's commands on its list without fetching anything: fill() adds entries
 * and sets their states by hand, a command runs, and the tests read back the order, the ids, the
 * signals and the files on disk. Qt Test calls init() and cleanup() around each test function and
 * each table row, so every run has a fresh engine and an empty temporary folder. Tables speak of
 * rows, commands of ids; ids() translates between them, which holds only as long as the list is in
 * the order in which it was filled.
 */
#include "common/appenvironment.h"
#include "downloads/downloadengine.h"
#include "downloads/downloadtexts.h"

// Lets a sort key be a column of compare_data().
Q_DECLARE_METATYPE(corvina::DownloadSortKey)
#include "fileidentity.h"
#include "messaging/peerendpoint.h"
#include "testfiles.h"

#include <QDir>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace corvina;
using namespace Qt::StringLiterals;

namespace {

// Entries' states in the tables: "" waits, else a state token, or
// "failed" with the entry failing for no answer.
DownloadState stateOf(const QString &token)
{
    // The tokens come from downloadStateToken(), so they are not spelled out a second time here.
    // Any other text, such as the file names that compare() passes in, ends as Waiting.
    for (DownloadState state :
         {DownloadState::Connecting, DownloadState::Transferring, DownloadState::Complete,
          DownloadState::Stopped, DownloadState::Failed}) {
        if (downloadStateToken(state) == token)
            return state;
    }
    return DownloadState::Waiting;
}

// A new list gives out ids from 1, so rows {0, 1} become ids {1, 2}. Once entries have moved, take
// the ids from the list with idsOf() or entry() instead.
QList<quint64> ids(const QList<int> &rows)
{
    QList<quint64> out;
    for (int row : rows)
        out.append(quint64(row + 1)); // the entries of a fresh list, in order
    return out;
}

} // namespace

// The download list's own commands: order, removal, deletion, opening and
// sorting, with entries that are being fetched left alone.
class tst_DownloadList : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void moveUp_data();
    void moveUp();
    void moveDown_data();
    void moveDown();
    void removeKeepsEntriesInProgress();
    void deleteDownloadedFiles();
    void openMessages_data();
    void openMessages();
    void compare_data();
    void compare();
    void sortingWaitsForTheStart();
    void counters();
    void idsStayWithTheirEntries();
    void startingLeavesClashesAlone();

private:
    // Entries named A, B, C, ... with the given statuses.
    void fill(const QStringList &statuses);
    QString names() const;

    // init() makes these anew and cleanup() deletes them, so neither ids nor files carry over from
    // one run to the next.
    QTemporaryDir *m_dir = nullptr;
    PeerEndpoint *m_endpoint = nullptr;
    AppEnvironment m_env;
    DownloadEngine *m_engine = nullptr;
};

void tst_DownloadList::init()
{
    m_dir = new QTemporaryDir;
    m_endpoint = new PeerEndpoint;
    m_env.downloadDir = m_dir->path();
    // The engine is handed the endpoint and the environment, so the download folder has to be set
    // before this line.
    m_engine = new DownloadEngine(*m_endpoint, m_env);
}

void tst_DownloadList::cleanup()
{
    // The engine goes first because it was given the endpoint by reference. Deleting the temporary
    // directory object also removes the folder and the files in it.
    delete m_engine;
    delete m_endpoint;
    delete m_dir;
}

void tst_DownloadList::fill(const QStringList &statuses)
{
    for (int i = 0; i < statuses.size(); ++i) {
        // One letter for each entry lets names() give the order as a short string: "ACBD" means
        // that B and C have changed places.
        const QString name = QString(QChar(u'A' + i));
        m_engine->addDownload(name, u"OWNER"_s, u"10.0.0.5"_s, u"Z:\\s\\"_s, m_dir->filePath(name),
                              true);
        // The state is set directly, with no transfer behind it. The failure is handed over with
        // every state, but it is meant for the failed ones.
        m_engine->list().setRowState(i, stateOf(statuses[i]), DownloadFailure::NoAnswer);
    }
}

QString tst_DownloadList::names() const
{
    QString out;
    for (const DownloadEntry &e : m_engine->list().entries())
        out += e.fileName;
    return out;
}

// The chosen entries go up one row each, or none of them does. selectedAfter gives the rows where
// the chosen ones are then found.
void tst_DownloadList::moveUp_data()
{
    QTest::addColumn<QStringList>("statuses");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QString>("order");
    QTest::addColumn<QList<int>>("selectedAfter");
    const QString busy = u"receiving"_s;
    const QStringList four{"", "", "", ""};
    QTest::newRow("one up") << four << QList<int>{2} << "ACBD" << QList<int>{1};
    // B passes A and D passes C, so the chosen pair ends in rows 0 and 2.
    QTest::newRow("two up") << four << QList<int>{1, 3} << "BADC" << QList<int>{0, 2};
    // A is at the top and cannot go further, so C stays too, though there is room above it.
    QTest::newRow("the first selected moves nothing, nor what lies below")
        << four << QList<int>{0, 2} << "ABCD" << QList<int>{0, 2};
    QTest::newRow("never an entry being fetched")
        << QStringList{"", "", busy, ""} << QList<int>{2} << "ABCD" << QList<int>{2};
    // Only a chosen entry that is being fetched blocks the move. C may pass B, which slips from
    // row 1 to row 2.
    QTest::newRow("past an entry being fetched")
        << QStringList{"", busy, "", ""} << QList<int>{2} << "ACBD" << QList<int>{1};
    QTest::newRow("a single entry") << QStringList{""} << QList<int>{0} << "A" << QList<int>{0};
}

void tst_DownloadList::moveUp()
{
    QFETCH(QStringList, statuses);
    QFETCH(QList<int>, selected);
    QFETCH(QString, order);
    QFETCH(QList<int>, selectedAfter);
    fill(statuses);
    const QList<quint64> chosenAfter = m_engine->moveUp(ids(selected));
    // idsOf() reads the list after the move, so this checks two things at once: that the same
    // entries are returned, and that they now stand in the expected rows.
    QCOMPARE(chosenAfter, m_engine->list().idsOf(selectedAfter)); // the chosen, where they are now
    QCOMPARE(names(), order);
}

void tst_DownloadList::moveDown_data()
{
    QTest::addColumn<QStringList>("statuses");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QString>("order");
    QTest::addColumn<QList<int>>("selectedAfter");
    const QString busy = u"connecting"_s;
    const QStringList four{"", "", "", ""};
    QTest::newRow("one down") << four << QList<int>{1} << "ACBD" << QList<int>{2};
    // The mirror of the top row when moving up: D cannot go further, so B stays as well.
    QTest::newRow("the last selected moves nothing")
        << four << QList<int>{1, 3} << "ABCD" << QList<int>{1, 3};
    // Here moving down differs from moving up: a chosen entry in progress is no obstacle.
    QTest::newRow("an entry being fetched moves down like any other")
        << QStringList{"", busy, "", ""} << QList<int>{1} << "ACBD" << QList<int>{2};
}

void tst_DownloadList::moveDown()
{
    QFETCH(QStringList, statuses);
    QFETCH(QList<int>, selected);
    QFETCH(QString, order);
    QFETCH(QList<int>, selectedAfter);
    fill(statuses);
    // The row numbers are turned into ids before the move, while rows and ids still run in step.
    const QList<quint64> chosenAfter = m_engine->moveDown(ids(selected));
    QCOMPARE(chosenAfter, m_engine->list().idsOf(selectedAfter));
    QCOMPARE(names(), order);
}

void tst_DownloadList::removeKeepsEntriesInProgress()
{
    fill({u"complete"_s, u"receiving"_s, u""_s});
    // The spies are set up after fill(), so the signals from adding the entries are not counted.
    QSignalSpy counters(m_engine, &DownloadEngine::countersChanged);
    QSignalSpy removed(&m_engine->list(), &DownloadList::entryRemoved);
    // The expected ids({1}) is id 2, which is B. B moves to row 0 when A goes, but the id stays
    // the same.
    QCOMPARE(m_engine->remove(ids({0, 1})), ids({1})); // B is fetched: kept
    QCOMPARE(names(), u"BC"_s);
    // Read before the calls below, so it counts the one removal that took A out.
    QCOMPARE(counters.size(), 1);
    QCOMPARE(removed.size(), 1);
    // The signal carries the id of the entry that went, not its row: A was id 1.
    QCOMPARE(removed[0].at(0).toULongLong(), 1u);
    QCOMPARE(m_engine->remove({}), QList<quint64>{});
    // The answer is B again, though it was not asked for, so the returned ids are not simply the
    // given ones that were kept.
    QCOMPARE(m_engine->remove({99}), ids({1})); // an id never given: nothing goes
    QCOMPARE(names(), u"BC"_s);
}

void tst_DownloadList::deleteDownloadedFiles()
{
    fill({u""_s, u""_s, u""_s, u"receiving"_s});
    DownloadList &queue = m_engine->list();
    // A and D were written by this list; B lies where a download will go but
    // was there before it; C was never fetched.
    QVERIFY(writeFile(m_dir->filePath(u"A"_s), "a"));
    QVERIFY(writeFile(m_dir->filePath(u"B"_s), "the user's own"));
    QVERIFY(writeFile(m_dir->filePath(u"D"_s), "d"));
    // The identity is read from the file on disk, so the file must exist first. This note is what
    // marks a file as written by the list; B gets none.
    for (const char16_t *name : {u"A", u"D"})
        queue.noteTargetWritten(queue.entry(QString::fromUtf16(name) == u"A" ? 0 : 3).id,
                                *identityOfEntry(m_dir->filePath(QString::fromUtf16(name))));

    // Nothing is deleted while an entry is being fetched.
    QCOMPARE(m_engine->deleteDownloadedFiles(ids({0, 1, 2, 3})), std::nullopt);
    // An entry in progress among the chosen stops the whole command: even A, which is finished
    // with, keeps its file. The empty answer differs from 0, which means that the command ran and
    // found nothing to delete.
    QVERIFY(QFile::exists(m_dir->filePath(u"A"_s)));

    // D was the last entry in progress, so the same call goes through now.
    queue.setRowState(3, DownloadState::Complete);
    // Four entries are chosen and two files go: A and D. B's file has no noted identity, and C has
    // no file at all.
    QCOMPARE(m_engine->deleteDownloadedFiles(ids({0, 1, 2, 3})), 2);
    QVERIFY(!QFile::exists(m_dir->filePath(u"A"_s)));
    QVERIFY(QFile::exists(m_dir->filePath(u"B"_s)));
    QVERIFY(!QFile::exists(m_dir->filePath(u"D"_s)));
    QCOMPARE(queue.count(), 4); // the entries stay
    QCOMPARE(m_engine->deleteDownloadedFiles(ids({2})), 0);

    // The download folder reached through a link (a home at /home leading
    // to /var/home): the file written there is the file deleted.
    QVERIFY(QDir(m_dir->path()).mkpath(u"var-home/kim"_s));
    // The folder "home" is now a second way to the files under "var-home".
    QVERIFY(QFile::link(m_dir->filePath(u"var-home"_s), m_dir->filePath(u"home"_s)));
    const QString throughLink = m_dir->filePath(u"home/kim/E"_s);
    QVERIFY(writeFile(throughLink, "e"));
    const quint64 e =
        m_engine->addDownload(u"E"_s, u"OWNER"_s, u"10.0.0.5"_s, u"Z:\\s\\"_s, throughLink, true)
            .id;
    // Both the entry's path and the noted identity go through the link, so a link on the way to
    // the folder must not by itself prevent the deletion.
    queue.noteTargetWritten(e, *identityOfEntry(throughLink));
    QCOMPARE(m_engine->deleteDownloadedFiles({e}), 1);
    // Looked up by the real path, which shows that the file itself is gone and not just the way to
    // it.
    QVERIFY(!QFile::exists(m_dir->filePath(u"var-home/kim/E"_s)));

    // A target whose folder became a link leading elsewhere since the list
    // wrote it: the file found there now is another one and stays.
    QTemporaryDir elsewhere;
    QVERIFY(writeFile(elsewhere.filePath(u"victim"_s), "keep me"));
    const QString target = m_dir->filePath(u"linked/victim"_s);
    QVERIFY(writeFile(target, "written by the list"));
    // Taken while the list's own file still exists; after the next line it could no longer be
    // read.
    const FileIdentity written = *identityOfEntry(target);
    QVERIFY(QDir(m_dir->filePath(u"linked"_s)).removeRecursively());
    // The path stays the same to the letter, but now leads to the file in the other folder.
    QVERIFY(QFile::link(elsewhere.path(), m_dir->filePath(u"linked"_s)));
    const quint64 victim =
        m_engine->addDownload(u"victim"_s, u"OWNER"_s, u"10.0.0.5"_s, u"Z:\\t\\"_s, target, true)
            .id;
    // The entry gets the identity of the earlier file, so its target path exists but holds a
    // different file.
    queue.noteTargetWritten(victim, written);
    // A matching path is not enough: the identity found there must be the noted one as well.
    QCOMPARE(m_engine->deleteDownloadedFiles({victim}), 0);
    QVERIFY(QFile::exists(elsewhere.filePath(u"victim"_s)));
}

void tst_DownloadList::openMessages_data()
{
    using Refusal = DownloadEngine::OpenRefusal;
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<Refusal>("refusal");
    QTest::newRow("nothing selected") << QList<int>{} << Refusal::NothingChosen;
    // The number of chosen entries decides before their state does: A alone could be opened.
    QTest::newRow("two selected") << QList<int>{0, 1} << Refusal::SeveralChosen;
    QTest::newRow("not downloaded yet") << QList<int>{1} << Refusal::NoFile;
    // C's file exists, so this refusal can only come from the entry's state.
    QTest::newRow("being transferred") << QList<int>{2} << Refusal::Transferring;
    QTest::newRow("a stopped entry's part opens") << QList<int>{0} << Refusal::None;
}

void tst_DownloadList::openMessages()
{
    QFETCH(QList<int>, selected);
    QFETCH(DownloadEngine::OpenRefusal, refusal);
    fill({u"stopped"_s, u""_s, u"receiving"_s});
    // Only A and C get a file. B stays without one, for the row that expects NoFile.
    QVERIFY(writeFile(m_dir->filePath(u"A"_s), "part"));
    QVERIFY(writeFile(m_dir->filePath(u"C"_s), "growing"));
    QCOMPARE(m_engine->checkOpen(ids(selected)), refusal);
}

// sign is the sign of comparing a with b in ascending order: -1 puts a first, 0 is a tie.
void tst_DownloadList::compare_data()
{
    QTest::addColumn<DownloadSortKey>("key");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("sign");
    QTest::newRow("names, case folded") << DownloadSortKey::Name << u"Report"_s << u"report"_s << 0;
    QTest::newRow("names") << DownloadSortKey::Name << u"b.txt"_s << u"A.txt"_s << 1;
    // As texts "9" would come after "10". The received row guards the same rule with 100 and 20.
    QTest::newRow("sizes as numbers") << DownloadSortKey::Size << u"9"_s << u"10"_s << -1;
    // compare() turns an empty text into -1, the mark of an unknown size, which sorts below any
    // real size.
    QTest::newRow("unknown size first") << DownloadSortKey::Size << u""_s << u"1"_s << -1;
    QTest::newRow("received as numbers") << DownloadSortKey::Received << u"100"_s << u"20"_s << 1;
    QTest::newRow("status as its text") << DownloadSortKey::State << u""_s << u"complete"_s << -1;
}

// The rule, and the list sorted by it both ways (the sort the window's
// header runs).
void tst_DownloadList::compare()
{
    QFETCH(DownloadSortKey, key);
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, sign);
    DownloadEntry x, y;
    // One text fills all the fields, whatever the key. "Report" also gives size 0 and state
    // Waiting, which does no harm because a row looks at one key only. The pair holds pointers, so
    // x and y themselves are filled.
    for (auto [entry, text] : {std::pair{&x, a}, std::pair{&y, b}}) {
        entry->fileName = text;
        entry->size = entry->received = text.isEmpty() ? -1 : text.toLongLong();
        entry->state = stateOf(text);
    }
    // Comparisons are held to their sign, not to a particular number.
    const auto signOf = [](int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); };
    QCOMPARE(signOf(compareDownloadEntries(x, y, key, false)), sign);
    QCOMPARE(signOf(compareDownloadEntries(x, y, key, true)), -sign);
    // With a tie neither entry has to come first, so there is no order to check.
    if (sign == 0)
        return;
    for (bool descending : {false, true}) {
        DownloadList list;
        x.id = 0;
        y.id = 0;
        const quint64 idOfX = list.append(x);
        list.append(y);
        list.sortBy(key, descending);
        const bool xFirst = list.entry(0).id == idOfX;
        // For sign -1, x comes first when ascending (true != false) and second when descending
        // (true != true is false). Sign 1 gives the reverse.
        QCOMPARE(xFirst, (sign < 0) != descending);
    }
}

void tst_DownloadList::sortingWaitsForTheStart()
{
    fill({u"receiving"_s, u""_s, u""_s});
    // While a download starts or runs, nothing sorts.
    m_engine->sortBy(DownloadSortKey::Name, true);
    // Descending was asked for on purpose: the entries already stand in ascending order, so an
    // ascending sort would look the same as none.
    QCOMPARE(names(), u"ABC"_s);
    // With A stopped nothing is in progress any more, and the sort has to be asked for again.
    m_engine->list().setRowState(0, DownloadState::Stopped);
    m_engine->sortBy(DownloadSortKey::Name, true);
    QCOMPARE(names(), u"CBA"_s);
    m_engine->sortBy(DownloadSortKey::Name, false);
    QCOMPARE(names(), u"ABC"_s);
}

void tst_DownloadList::counters()
{
    fill({u""_s, u"complete"_s, u"stopped"_s, u"failed"_s, u"connecting"_s, u"receiving"_s,
          u"failed"_s});
    const DownloadCounters c = m_engine->list().counters();
    // Connecting and receiving entries count in the total but in none of the four fields below,
    // which add up to 5.
    QCOMPARE(c.total, 7);
    QCOMPARE(c.waiting, 1);
    QCOMPARE(c.complete, 1);
    QCOMPARE(c.stopped, 1);
    QCOMPARE(c.failed, 2);
}

// An ended entry stands aside for a new one of the same local file; started
// again, it must not write that file beside the new one.
void tst_DownloadList::startingLeavesClashesAlone()
{
    // The first entry must have ended, or it would not make way for a second one with the same
    // target.
    fill({u"failed"_s});
    const quint64 old = m_engine->list().entry(0).id;
    // Another owner, address, folder and name, but the same local path as A: the path alone makes
    // the clash.
    const DownloadEngine::Addition fresh = m_engine->addDownload(
        u"other"_s, u"OTHER"_s, u"10.0.0.6"_s, u"Z:\\t\\"_s, m_dir->filePath(u"A"_s), true);
    QVERIFY(fresh.added());
    // The outcome is Started as soon as one of the chosen entries can go ahead; the one left out
    // does not turn it into a refusal.
    QCOMPARE(m_engine->start({old, fresh.id}), DownloadEngine::StartOutcome::Started);
    QCOMPARE(m_engine->list().entry(0).state, DownloadState::Failed); // left as it was
    QCOMPARE(m_engine->list().entry(1).state, DownloadState::Waiting);
}

// Ids stay with their entries wherever the entries move.
void tst_DownloadList::idsStayWithTheirEntries()
{
    fill({u""_s, u"receiving"_s, u"failed"_s});
    const DownloadList &queue = m_engine->list();
    const quint64 first = queue.entry(0).id;
    // Watches from here on, so that the single move below is the only one counted.
    QSignalSpy moved(&queue, &DownloadList::orderChanged);
    m_engine->moveDown({first});
    QCOMPARE(queue.entry(1).id, first);
    // rowOf() is the way back from an id to a row and has to follow the move as well.
    QCOMPARE(*queue.rowOf(first), 1);
    QCOMPARE(moved.size(), 1);
    QCOMPARE(downloadStateToken(queue.entry(2).state), u"failed"_s);
    // The failure set by fill() is still with its entry, which the move did not touch.
    QCOMPARE(downloadFailureToken(queue.entry(2).failure), u"no-answer"_s);
}

// Runs with a core application object but without a GUI.
QTEST_GUILESS_MAIN(tst_DownloadList)
#include "tst_downloadlist.moc"
