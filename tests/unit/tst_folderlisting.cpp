#include "platform/confinedopen.h"
#include "platform/openfilelimit.h"
#include "registry/folderlisting.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <vector>

using namespace corvina;

class tst_FolderListing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void listsOfferedFiles();
    void offeredFile_data();
    void offeredFile();
    void unlistableFolder();
    void sharedFolderReachedThroughLink();
    void largeFileSize();
    void walksUnderWayHoldOneDescriptorEach();

private:
    void writeFile(const QString &path, qint64 size);

    QTemporaryDir m_root;
    QString m_shared;
};

void tst_FolderListing::writeFile(const QString &path, qint64 size)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(QByteArray(size, 'x')) == size);
}

// shared/  a.txt (3)  .hidden (5)  inner.lnk -> sub/deep.txt  self.lnk -> a.txt
//          out.lnk -> ../outside.txt  dangling.lnk  dir.lnk -> sub  pipe  sub/ deep.txt  sub2/
// outside.txt
void tst_FolderListing::initTestCase()
{
    QVERIFY(m_root.isValid());
    const QDir root(m_root.path());
    m_shared = root.filePath(QStringLiteral("shared"));
    QVERIFY(root.mkpath(QStringLiteral("shared/sub")));
    QVERIFY(root.mkpath(QStringLiteral("shared/sub2")));
    writeFile(m_shared + QStringLiteral("/a.txt"), 3);
    writeFile(m_shared + QStringLiteral("/.hidden"), 5);
    writeFile(m_shared + QStringLiteral("/sub/deep.txt"), 7);
    writeFile(root.filePath(QStringLiteral("outside.txt")), 11);
    QVERIFY(root.mkpath(QStringLiteral("shared2")));
    QVERIFY(QFile::link(QStringLiteral("sub/deep.txt"), m_shared + QStringLiteral("/inner.lnk")));
    QVERIFY(QFile::link(QStringLiteral("a.txt"), m_shared + QStringLiteral("/self.lnk")));
    QVERIFY(QFile::link(QStringLiteral("../outside.txt"), m_shared + QStringLiteral("/out.lnk")));
    QVERIFY(QFile::link(QStringLiteral("nowhere"), m_shared + QStringLiteral("/dangling.lnk")));
    QVERIFY(QFile::link(QStringLiteral("sub"), m_shared + QStringLiteral("/dir.lnk")));
    QCOMPARE(::mkfifo(QFile::encodeName(m_shared + QStringLiteral("/pipe")).constData(), 0600), 0);
    // A sibling whose name begins with the shared folder's: "shared2".
    writeFile(root.filePath(QStringLiteral("shared2/x.txt")), 13);
    QVERIFY(QFile::link(root.filePath(QStringLiteral("shared2/x.txt")),
                        m_shared + QStringLiteral("/sibling.lnk")));
    QVERIFY(QFile::link(QStringLiteral("../shared2/x.txt"),
                        m_shared + QStringLiteral("/sibling-rel.lnk")));
    QVERIFY(QFile::link(m_shared + QStringLiteral("/a.txt"),
                        m_shared + QStringLiteral("/absolute-inner.lnk")));
}

void tst_FolderListing::listsOfferedFiles()
{
    QList<FolderFile> files = listFolderFiles(m_shared);
    std::sort(files.begin(), files.end(),
              [](const FolderFile &a, const FolderFile &b) { return a.name < b.name; });
    const QList<FolderFile> expected = {
        {QStringLiteral(".hidden"), 5},
        {QStringLiteral("a.txt"), 3},
        {QStringLiteral("absolute-inner.lnk"), 3},
        {QStringLiteral("inner.lnk"), 7},
        {QStringLiteral("self.lnk"), 3},
    };
    QCOMPARE(files, expected);
    // A trailing separator names the same folder.
    QCOMPARE(listFolderFiles(m_shared + u'/').size(), expected.size());
}

void tst_FolderListing::offeredFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("offered");
    QTest::newRow("plain file") << QStringLiteral("a.txt") << true;
    QTest::newRow("hidden file") << QStringLiteral(".hidden") << true;
    QTest::newRow("link inside") << QStringLiteral("inner.lnk") << true;
    QTest::newRow("link to a sibling") << QStringLiteral("self.lnk") << true;
    QTest::newRow("link outside") << QStringLiteral("out.lnk") << false;
    QTest::newRow("absolute link inside") << QStringLiteral("absolute-inner.lnk") << true;
    QTest::newRow("absolute link into a sibling that begins with its name")
        << QStringLiteral("sibling.lnk") << false;
    QTest::newRow("relative link into that sibling") << QStringLiteral("sibling-rel.lnk") << false;
    QTest::newRow("dangling link") << QStringLiteral("dangling.lnk") << false;
    QTest::newRow("link to a folder") << QStringLiteral("dir.lnk") << false;
    QTest::newRow("sub-folder") << QStringLiteral("sub") << false;
    QTest::newRow("pipe") << QStringLiteral("pipe") << false;
    QTest::newRow("missing") << QStringLiteral("gone.txt") << false;
    QTest::newRow("dot") << QStringLiteral(".") << false;
    QTest::newRow("dot dot") << QStringLiteral("..") << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("file in a sub-folder") << QStringLiteral("sub/deep.txt") << false;
    QTest::newRow("escape by name") << QStringLiteral("../outside.txt") << false;
    QTest::newRow("letter case") << QStringLiteral("A.TXT") << false;
}

void tst_FolderListing::offeredFile()
{
    QFETCH(QString, name);
    QFETCH(bool, offered);
    QCOMPARE(isOfferedFolderFile(m_shared, name), offered);
    QCOMPARE(isOfferedFolderFile(m_shared + u'/', name), offered);
    // What is served is what is offered: the same walk opens it.
    const auto served = openInsideFolder(openFolder(m_shared), QFile::encodeName(name), true);
    QCOMPARE(served.has_value(), offered);
    if (served)
        QVERIFY(served->fd.isValid());
}

void tst_FolderListing::unlistableFolder()
{
    QVERIFY(listFolderFiles(m_root.filePath(QStringLiteral("missing"))).isEmpty());
    QVERIFY(listFolderFiles(m_shared + QStringLiteral("/a.txt")).isEmpty());
    QVERIFY(listFolderFiles(QString()).isEmpty());
}

// A folder shared under a link's name offers the files of the real folder,
// and links among them that stay inside it.
void tst_FolderListing::sharedFolderReachedThroughLink()
{
    const QString alias = m_root.filePath(QStringLiteral("alias"));
    QVERIFY(QFile::link(m_shared, alias));
    QCOMPARE(listFolderFiles(alias).size(), 5);
    QVERIFY(isOfferedFolderFile(alias, QStringLiteral("inner.lnk")));
    QVERIFY(!isOfferedFolderFile(alias, QStringLiteral("out.lnk")));
}

void tst_FolderListing::largeFileSize()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile big(dir.filePath(QStringLiteral("big.bin")));
    QVERIFY(big.open(QIODevice::WriteOnly));
    const qint64 size = Q_INT64_C(5) * 1024 * 1024 * 1024 + 17; // sparse
    if (!big.resize(size))
        QSKIP("the temporary folder holds no file of 5 GiB");
    big.close();
    const QList<FolderFile> files = listFolderFiles(dir.path());
    QCOMPARE(files, (QList<FolderFile>{{QStringLiteral("big.bin"), size}}));
}

namespace {

int openDescriptors()
{
    int count = 0;
    for ([[maybe_unused]] const auto &fd : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

} // namespace

// Answers under way each hold a walk between their datagrams; strangers
// asking at once must not run the program out of descriptors: one each,
// and the program's limit is the most the system allows it.
void tst_FolderListing::walksUnderWayHoldOneDescriptorEach()
{
    const int before = openDescriptors();
    std::vector<std::unique_ptr<FolderFileWalk>> walks;
    for (int i = 0; i < 50; ++i) {
        walks.push_back(std::make_unique<FolderFileWalk>(m_shared));
        QVERIFY(walks.back()->next()); // part-way through the folder
    }
    QCOMPARE(openDescriptors() - before, 50);
    while (walks.front()->next()) {
    }
    QCOMPARE(openDescriptors() - before, 49); // a walk that ended holds none
    walks.clear();
    QCOMPARE(openDescriptors(), before);

    raiseOpenFileLimit();
    rlimit limit{};
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    QCOMPARE(limit.rlim_cur, limit.rlim_max);
}

QTEST_GUILESS_MAIN(tst_FolderListing)
#include "tst_folderlisting.moc"
