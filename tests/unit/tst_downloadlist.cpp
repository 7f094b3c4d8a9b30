#include "common/appenvironment.h"
#include "downloads/downloadengine.h"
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

QString status(const char16_t *text)
{
    return QString::fromUtf16(text);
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

private:
    // Entries named A, B, C, ... with the given statuses.
    void fill(const QStringList &statuses);
    QString names() const;

    QTemporaryDir *m_dir = nullptr;
    PeerEndpoint *m_endpoint = nullptr;
    AppEnvironment m_env;
    DownloadEngine *m_engine = nullptr;
    QStringList m_told;
};

void tst_DownloadList::init()
{
    m_dir = new QTemporaryDir;
    m_endpoint = new PeerEndpoint;
    m_env.downloadDir = m_dir->path();
    m_engine = new DownloadEngine(*m_endpoint, m_env);
    m_told.clear();
    connect(m_engine, &DownloadEngine::information, this,
            [this](const QString &text) { m_told << text; });
}

void tst_DownloadList::cleanup()
{
    delete m_engine;
    delete m_endpoint;
    delete m_dir;
}

void tst_DownloadList::fill(const QStringList &statuses)
{
    for (int i = 0; i < statuses.size(); ++i) {
        const QString name = QString(QChar(u'A' + i));
        m_engine->addDownload(name, u"OWNER"_s, u"10.0.0.5"_s, u"Z:\\s\\"_s, m_dir->filePath(name),
                              true);
        m_engine->queue().setRowState(i, statuses[i], std::nullopt);
    }
}

QString tst_DownloadList::names() const
{
    QString out;
    for (const DownloadEntry &e : m_engine->queue().entries())
        out += e.fileName;
    return out;
}

void tst_DownloadList::moveUp_data()
{
    QTest::addColumn<QStringList>("statuses");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QString>("order");
    QTest::addColumn<QList<int>>("selectedAfter");
    const QString busy = status(DownloadStatus::Transferring);
    const QStringList four{"", "", "", ""};
    QTest::newRow("one up") << four << QList<int>{2} << "ACBD" << QList<int>{1};
    QTest::newRow("two up") << four << QList<int>{1, 3} << "BADC" << QList<int>{0, 2};
    QTest::newRow("the first selected moves nothing, nor what lies below")
        << four << QList<int>{0, 2} << "ABCD" << QList<int>{0, 2};
    QTest::newRow("never an entry being fetched")
        << QStringList{"", "", busy, ""} << QList<int>{2} << "ABCD" << QList<int>{2};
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
    QCOMPARE(m_engine->moveUp(selected), selectedAfter);
    QCOMPARE(names(), order);
}

void tst_DownloadList::moveDown_data()
{
    QTest::addColumn<QStringList>("statuses");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QString>("order");
    QTest::addColumn<QList<int>>("selectedAfter");
    const QString busy = status(DownloadStatus::Connecting);
    const QStringList four{"", "", "", ""};
    QTest::newRow("one down") << four << QList<int>{1} << "ACBD" << QList<int>{2};
    QTest::newRow("the last selected moves nothing")
        << four << QList<int>{1, 3} << "ABCD" << QList<int>{1, 3};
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
    QCOMPARE(m_engine->moveDown(selected), selectedAfter);
    QCOMPARE(names(), order);
}

void tst_DownloadList::removeKeepsEntriesInProgress()
{
    fill({status(DownloadStatus::Complete), status(DownloadStatus::Transferring), u""_s});
    QSignalSpy counters(m_engine, &DownloadEngine::countersChanged);
    QCOMPARE(m_engine->removeFromList({0, 1}), QList<int>{0});
    QCOMPARE(names(), u"BC"_s);
    QCOMPARE(counters.size(), 1);
    QVERIFY(m_told.isEmpty());
    QCOMPARE(m_engine->removeFromList({}), QList<int>{});
    QCOMPARE(m_told, QStringList{u"먼저 리스트에서 삭제할 파일들을 선택하세요."_s});
}

void tst_DownloadList::deleteDownloadedFiles()
{
    fill({u""_s, u""_s, u""_s, status(DownloadStatus::Transferring)});
    DownloadQueueModel &queue = m_engine->queue();
    // A and D were written by this list; B lies where a download will go but
    // was there before it; C was never fetched.
    QVERIFY(writeFile(m_dir->filePath(u"A"_s), "a"));
    QVERIFY(writeFile(m_dir->filePath(u"B"_s), "the user's own"));
    QVERIFY(writeFile(m_dir->filePath(u"D"_s), "d"));
    for (const char16_t *name : {u"A", u"D"})
        queue.noteTargetWritten(u"10.0.0.5"_s, u"Z:\\s\\"_s, QString::fromUtf16(name),
                                *identityOfEntry(m_dir->filePath(QString::fromUtf16(name))));

    // Nothing is deleted while an entry is being fetched.
    m_engine->deleteDownloadedFiles({0, 1, 2, 3});
    QCOMPARE(m_told.last(), u"전송이 진행중일 때는 다운받은 파일을 삭제할 수 없습니다."_s);
    QVERIFY(QFile::exists(m_dir->filePath(u"A"_s)));

    queue.setRowState(3, status(DownloadStatus::Complete), CompleteIcon);
    m_engine->deleteDownloadedFiles({0, 1, 2, 3});
    QCOMPARE(m_told.last(), u"총 2 개의 파일을 컴퓨터에서 삭제하였습니다."_s);
    QVERIFY(!QFile::exists(m_dir->filePath(u"A"_s)));
    QVERIFY(QFile::exists(m_dir->filePath(u"B"_s)));
    QVERIFY(!QFile::exists(m_dir->filePath(u"D"_s)));
    QCOMPARE(queue.rowCount(), 4); // the entries stay
    m_engine->deleteDownloadedFiles({2});
    QCOMPARE(m_told.last(), u"총 0 개의 파일을 컴퓨터에서 삭제하였습니다."_s);

    // The download folder reached through a link (a home at /home leading
    // to /var/home): the file written there is the file deleted.
    QVERIFY(QDir(m_dir->path()).mkpath(u"var-home/kim"_s));
    QVERIFY(QFile::link(m_dir->filePath(u"var-home"_s), m_dir->filePath(u"home"_s)));
    const QString throughLink = m_dir->filePath(u"home/kim/E"_s);
    QVERIFY(writeFile(throughLink, "e"));
    m_engine->addDownload(u"E"_s, u"OWNER"_s, u"10.0.0.5"_s, u"Z:\\s\\"_s, throughLink, true);
    queue.noteTargetWritten(u"10.0.0.5"_s, u"Z:\\s\\"_s, u"E"_s, *identityOfEntry(throughLink));
    m_engine->deleteDownloadedFiles({4});
    QCOMPARE(m_told.last(), u"총 1 개의 파일을 컴퓨터에서 삭제하였습니다."_s);
    QVERIFY(!QFile::exists(m_dir->filePath(u"var-home/kim/E"_s)));

    // A target whose folder became a link leading elsewhere since the list
    // wrote it: the file found there now is another one and stays.
    QTemporaryDir elsewhere;
    QVERIFY(writeFile(elsewhere.filePath(u"victim"_s), "keep me"));
    const QString target = m_dir->filePath(u"linked/victim"_s);
    QVERIFY(writeFile(target, "written by the list"));
    const FileIdentity written = *identityOfEntry(target);
    QVERIFY(QDir(m_dir->filePath(u"linked"_s)).removeRecursively());
    QVERIFY(QFile::link(elsewhere.path(), m_dir->filePath(u"linked"_s)));
    m_engine->addDownload(u"victim"_s, u"OWNER"_s, u"10.0.0.5"_s, u"Z:\\t\\"_s, target, true);
    queue.noteTargetWritten(u"10.0.0.5"_s, u"Z:\\t\\"_s, u"victim"_s, written);
    m_engine->deleteDownloadedFiles({5});
    QCOMPARE(m_told.last(), u"총 0 개의 파일을 컴퓨터에서 삭제하였습니다."_s);
    QVERIFY(QFile::exists(elsewhere.filePath(u"victim"_s)));
    m_engine->deleteDownloadedFiles({});
    QCOMPARE(m_told.last(), u"먼저 리스트에서 실제로 삭제할 파일들을 선택하세요."_s);
}

void tst_DownloadList::openMessages_data()
{
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QString>("message"); // empty: opens
    QTest::newRow("nothing selected") << QList<int>{} << u"열기할 파일을 선택하세요."_s;
    QTest::newRow("two selected") << QList<int>{0, 1}
                                  << u"파일을 하나만 선택해서 이 기능을 사용하세요."_s;
    QTest::newRow("not downloaded yet")
        << QList<int>{1} << u"아직 다운받지 않거나 파일이 없습니다."_s;
    QTest::newRow("being transferred")
        << QList<int>{2} << u"전송이 진행중인 파일은 열 수 없습니다."_s;
    QTest::newRow("a stopped entry's part opens") << QList<int>{0} << QString();
}

void tst_DownloadList::openMessages()
{
    QFETCH(QList<int>, selected);
    QFETCH(QString, message);
    fill({status(DownloadStatus::Stopped), u""_s, status(DownloadStatus::Transferring)});
    QVERIFY(writeFile(m_dir->filePath(u"A"_s), "part"));
    QVERIFY(writeFile(m_dir->filePath(u"C"_s), "growing"));
    const QString path = m_engine->fileToOpen(selected);
    if (message.isEmpty()) {
        QCOMPARE(path, m_dir->filePath(u"A"_s));
        QVERIFY(m_told.isEmpty());
    } else {
        QCOMPARE(path, QString());
        QCOMPARE(m_told, QStringList{message});
    }
}

void tst_DownloadList::compare_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("sign");
    QTest::newRow("names, case folded") << 0 << u"Report"_s << u"report"_s << 0;
    QTest::newRow("names") << 0 << u"b.txt"_s << u"A.txt"_s << 1;
    QTest::newRow("sizes as numbers") << 1 << u"9"_s << u"10"_s << -1;
    QTest::newRow("empty size is 0") << 1 << u""_s << u"1"_s << -1;
    QTest::newRow("received as numbers") << 2 << u"100"_s << u"20"_s << 1;
    QTest::newRow("status as text") << 4 << u""_s << QString::fromUtf16(u"전송완료") << -1;
}

void tst_DownloadList::compare()
{
    QFETCH(int, column);
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, sign);
    DownloadEntry x, y;
    for (auto [entry, text] : {std::pair{&x, a}, std::pair{&y, b}}) {
        entry->fileName = entry->size = entry->received = entry->status = text;
    }
    const auto signOf = [](int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); };
    QCOMPARE(signOf(compareDownloadEntries(x, y, column, false)), sign);
    QCOMPARE(signOf(compareDownloadEntries(x, y, column, true)), -sign);
}

void tst_DownloadList::sortingWaitsForTheStart()
{
    fill({u""_s, u""_s, u""_s});
    // While a download starts or runs (the start button off), nothing sorts.
    m_engine->sortByColumn(0);
    m_engine->stop(); // the start button is on after a stop
    QVERIFY(m_engine->isStartEnabled());
    m_engine->sortByColumn(0);
    QCOMPARE(names(), u"ABC"_s);
    m_engine->sortByColumn(0); // the second click: descending
    QCOMPARE(names(), u"CBA"_s);
}

void tst_DownloadList::counters()
{
    fill({u""_s, status(DownloadStatus::Complete), status(DownloadStatus::Stopped),
          status(DownloadStatus::NoAnswer), status(DownloadStatus::Connecting),
          status(DownloadStatus::Transferring), status(DownloadStatus::CannotWriteFile)});
    const DownloadCounters c = m_engine->queue().counters();
    QCOMPARE(c.total, 7);
    QCOMPARE(c.waiting, 1);
    QCOMPARE(c.complete, 1);
    QCOMPARE(c.stopped, 1);
    QCOMPARE(c.failed, 2);
}

QTEST_GUILESS_MAIN(tst_DownloadList)
#include "tst_downloadlist.moc"
