#include "browser/sharebrowser.h"
#include "sharelists/sharelistparser.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace corvina;
using namespace Qt::StringLiterals;

namespace {

QString datagram(const QStringList &records)
{
    return u"@_+G;"_s + records.join(QString()) + u"#END_LIST#"_s;
}

QString rec(const QString &name, const QString &dir, const QString &owner = u"PC1"_s,
            const QString &password = {})
{
    return name + u";10;c;"_s + dir + u';' + owner + u";10.0.0.5;"_s + password + u';';
}

// "text kind" lines, indented by depth.
QStringList treeLines(const ShareFolderTree &tree, ShareFolderTree::NodeId node, int depth = 0)
{
    QStringList out;
    if (!tree.isNode(node))
        return out;
    out << QString(depth * 2, u' ') + tree.text(node) + u' ' +
               QString::number(int(tree.kind(node)));
    for (ShareFolderTree::NodeId child : tree.children(node))
        out << treeLines(tree, child, depth + 1);
    return out;
}

QStringList treeLines(const ShareFolderTree &tree)
{
    return treeLines(tree, tree.root());
}

// The node reached from the root by rows (the first is the root's own 0).
ShareFolderTree::NodeId nodeAt(const ShareFolderTree &tree, const QList<int> &path)
{
    if (path.isEmpty())
        return ShareFolderTree::NoNode;
    ShareFolderTree::NodeId node = tree.root();
    for (qsizetype i = 1; i < path.size() && tree.isNode(node); ++i)
        node = tree.children(node).value(path[i], ShareFolderTree::NoNode);
    return node;
}

} // namespace

class tst_ShareBrowser : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void rowsAreBounded();
    void aBurstGoesInInSlices();
    void bytesAndDepthAreBounded();
    void answersAreTakenWhileAwaited();
    void parse_data();
    void parse();
    void treeRules_data();
    void treeRules();
    void sameListTwice();
    void noRootNoNodes();
    void selection_data();
    void selection();
    void countAndWait();
    void searchKeepsWhatItsQueryMatches();
    void noShareAnswer();
    void sortBySize();
    void removeRecords();

private:
    const ShareFolderTree &tree() const { return m_browser->tree(); }
    ShareBrowser *m_browser = nullptr;
};

void tst_ShareBrowser::init()
{
    m_browser = new ShareBrowser;
    m_browser->restart();
}

void tst_ShareBrowser::cleanup()
{
    delete m_browser;
}

void tst_ShareBrowser::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("two records") << datagram({rec(u"a"_s, u"C:\\"_s), rec(u"b"_s, u"C:\\"_s)})
                                 << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("no end mark") << u"@_+G;"_s + rec(u"a"_s, u"C:\\"_s) << QStringList{u"a"_s};
    QTest::newRow("incomplete last record")
        << u"@_+G;"_s + rec(u"a"_s, u"C:\\"_s) + u"b;10;c;C:\\"_s << QStringList{u"a"_s};
    QTest::newRow("end mark in the middle")
        << u"@_+G;"_s + rec(u"a"_s, u"C:\\"_s) + u"#END_LIST#;"_s + rec(u"b"_s, u"C:\\"_s)
        << QStringList{u"a"_s};
    QTest::newRow("only the code") << u"@_+G;"_s << QStringList{};
    QTest::newRow("no separator at all") << u"@_+G"_s << QStringList{};
    QTest::newRow("empty records skipped") << u"@_+G;;;;;;;;;;;;;;;#END_LIST#"_s << QStringList{};
    QTest::newRow("end mark only") << u"@_+G;#END_LIST#"_s << QStringList{};
    QTest::newRow("junk") << u"@_+G;\uFFFD\uFFFD;;;"_s << QStringList{};
}

void tst_ShareBrowser::parse()
{
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    QStringList parsed;
    for (const ShareRecord &r : parseShareList(text))
        parsed << r.name;
    QCOMPARE(parsed, names);
}

void tst_ShareBrowser::treeRules_data()
{
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QStringList>("tree");
    QTest::newRow("folder, then a sub-folder")
        << QStringList{rec(u"x"_s, u"C:\\A\\"_s), rec(u"y"_s, u"C:\\A\\B\\"_s)}
        << QStringList{u"전체 0"_s, u"  PC1 1"_s, u"    C: 2"_s, u"      A 5"_s, u"        B 5"_s};
    QTest::newRow("sub-folder first: A stays a plain folder")
        << QStringList{rec(u"y"_s, u"C:\\A\\B\\"_s), rec(u"x"_s, u"C:\\A\\"_s)}
        << QStringList{u"전체 0"_s, u"  PC1 1"_s, u"    C: 2"_s, u"      A 4"_s, u"        B 5"_s};
    QTest::newRow("drive root") << QStringList{rec(u"x"_s, u"D:\\"_s)}
                                << QStringList{u"전체 0"_s, u"  PC1 1"_s, u"    D: 3"_s};
    QTest::newRow("network path hangs under the owner")
        << QStringList{rec(u"x"_s, u"\\\\srv\\share\\"_s)}
        << QStringList{u"전체 0"_s, u"  PC1 1"_s};
    QTest::newRow("no separator at all") << QStringList{rec(u"x"_s, u"docs"_s)}
                                         << QStringList{u"전체 0"_s, u"  PC1 1"_s, u"    docs 5"_s};
    QTest::newRow("two computers, one owner name")
        << QStringList{rec(u"x"_s, u"C:\\A\\"_s, u"PC1"_s), rec(u"y"_s, u"D:\\B\\"_s, u"PC1"_s)}
        << QStringList{u"전체 0"_s,    u"  PC1 1"_s,  u"    C: 2"_s,
                       u"      A 5"_s, u"    D: 2"_s, u"      B 5"_s};
    QTest::newRow("letter case makes nodes")
        << QStringList{rec(u"x"_s, u"Z:\\a\\"_s), rec(u"y"_s, u"Z:\\A\\"_s)}
        << QStringList{u"전체 0"_s, u"  PC1 1"_s, u"    Z: 2"_s, u"      a 5"_s, u"      A 5"_s};
}

void tst_ShareBrowser::treeRules()
{
    QFETCH(QStringList, records);
    QFETCH(QStringList, tree);
    m_browser->addShareListRecords(datagram(records));
    QCOMPARE(treeLines(this->tree()), tree);
}

void tst_ShareBrowser::sameListTwice()
{
    const QString d = datagram({rec(u"x"_s, u"C:\\A\\"_s), rec(u"y"_s, u"C:\\A\\B\\"_s)});
    m_browser->addShareListRecords(d);
    const QStringList before = treeLines(tree());
    m_browser->addShareListRecords(d);
    QCOMPARE(treeLines(tree()), before);
    QCOMPARE(m_browser->recordCount(), 4);
    QCOMPARE(m_browser->fileCount(), 4);
}

// After a wait that nothing answered the tree is gone: what still comes
// makes rows, never nodes.
void tst_ShareBrowser::noRootNoNodes()
{
    m_browser->startWait();
    QSignalSpy nothing(m_browser, &ShareBrowser::nothingFound);
    QVERIFY(nothing.wait(ShareBrowser::AnswerWait + 2000));
    m_browser->addShareListRecords(datagram({rec(u"x"_s, u"C:\\A\\"_s)}));
    QCOMPARE(tree().nodeCount(), 0);
    QCOMPARE(m_browser->recordCount(), 1);
}

void tst_ShareBrowser::selection_data()
{
    QTest::addColumn<QList<int>>("node");
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QString>("status");
    // 전체 / PC1 / C: / A(5) / B(5) ;  PC2 / C: / A(5)
    QTest::newRow("root") << QList<int>{0} << QList<int>{0, 1, 2, 3}
                          << QString::fromUtf16(u"대상: 전체,  파일수: 4 개");
    QTest::newRow("owner") << QList<int>{0, 0} << QList<int>{0, 1, 2}
                           << QString::fromUtf16(u"대상: PC1,  파일수: 3 개");
    QTest::newRow("drive selects below") << QList<int>{0, 0, 0} << QList<int>{0, 1, 2}
                                         << QString::fromUtf16(u"대상: PC1<C:>,  파일수: 3 개");
    QTest::newRow("shared folder: only its own")
        << QList<int>{0, 0, 0, 0} << QList<int>{0, 2}
        << QString::fromUtf16(u"대상: PC1<C:\\A>,  파일수: 2 개");
    QTest::newRow("deepest folder") << QList<int>{0, 0, 0, 0, 0} << QList<int>{1}
                                    << QString::fromUtf16(u"대상: PC1<C:\\A\\B>,  파일수: 1 개");
    QTest::newRow("other owner's folder") << QList<int>{0, 1, 0, 0} << QList<int>{3}
                                          << QString::fromUtf16(u"대상: PC2<C:\\A>,  파일수: 1 개");
    QTest::newRow("nothing selected") << QList<int>{} << QList<int>{} << QString();
}

void tst_ShareBrowser::selection()
{
    QFETCH(QList<int>, node);
    QFETCH(QList<int>, rows);
    QFETCH(QString, status);
    m_browser->addShareListRecords(
        datagram({rec(u"a"_s, u"C:\\A\\"_s), rec(u"b"_s, u"C:\\A\\B\\"_s),
                  rec(u"c"_s, u"C:\\A\\"_s), rec(u"d"_s, u"C:\\A\\"_s, u"PC2"_s)}));
    const RowMarking marking = m_browser->rowsForNode(nodeAt(tree(), node));
    QCOMPARE(marking.rows, rows);
    QCOMPARE(marking.status, status);
}

void tst_ShareBrowser::countAndWait()
{
    QSignalSpy counts(m_browser, &ShareBrowser::fileCountChanged);
    QSignalSpy infos(m_browser, &ShareBrowser::nothingFound);
    m_browser->startWait();
    QVERIFY(m_browser->isWaiting());
    QStringList thirty;
    for (int i = 0; i < 30; ++i)
        thirty << rec(u"f%1"_s.arg(i), u"C:\\"_s);
    m_browser->addShareListRecords(datagram(thirty));
    QVERIFY(!m_browser->isWaiting()); // the first answer ends the wait
    QCOMPARE(counts.last().at(0).toInt(), 30);
    m_browser->addShareListRecords(datagram(thirty));
    QCOMPARE(counts.last().at(0).toInt(), 60);
    QCOMPARE(infos.size(), 0);

    // A wait that gets no answer ends with the message and empty views.
    m_browser->restart();
    m_browser->startWait();
    QVERIFY(infos.wait(ShareBrowser::AnswerWait + 2000));
    QCOMPARE(tree().nodeCount(), 0);
    QCOMPARE(m_browser->recordCount(), 0);
}

// A search keeps what its query matches; datagrams of other callers'
// answers with nothing that matches leave its wait running, so that "nothing
// found" still comes.
void tst_ShareBrowser::searchKeepsWhatItsQueryMatches()
{
    QSignalSpy nothing(m_browser, &ShareBrowser::nothingFound);
    m_browser->expectSearchAnswers(u"report"_s);
    m_browser->startWait();
    m_browser->takeShareListDatagram(datagram({rec(u"a.txt"_s, u"C:\\"_s)}), true);
    QVERIFY(m_browser->isWaiting());
    QTRY_COMPARE(m_browser->recordCount(), 0);
    m_browser->takeShareListDatagram(
        datagram({rec(u"Report.doc"_s, u"C:\\"_s), rec(u"b.txt"_s, u"C:\\"_s)}), true);
    QTRY_COMPARE(m_browser->recordCount(), 1);
    QVERIFY(!m_browser->isWaiting());
    m_browser->takeShareListDatagram(datagram({rec(u"Report.doc"_s, u"C:\\"_s)}), true); // once
    QTest::qWait(ShareBrowser::BatchIntervalMs + 100);
    QCOMPARE(m_browser->recordCount(), 1);
    QCOMPARE(m_browser->record(0).name, u"Report.doc"_s);
    // The computer's own answer, after its list ended: each file once still.
    m_browser->takeShareListDatagram(
        datagram({rec(u"Report.doc"_s, u"C:\\"_s), rec(u"Report 2.doc"_s, u"C:\\"_s)}));
    QTRY_COMPARE(m_browser->recordCount(), 2);
    QCOMPARE(m_browser->record(1).name, u"Report 2.doc"_s);

    m_browser->restart();
    m_browser->expectSearchAnswers(u"zzz"_s);
    m_browser->startWait();
    m_browser->takeShareListDatagram(datagram({rec(u"a.txt"_s, u"C:\\"_s)}), true);
    QVERIFY(nothing.wait(ShareBrowser::AnswerWait + 2000));
}

void tst_ShareBrowser::noShareAnswer()
{
    QSignalSpy infos(m_browser, &ShareBrowser::noSharesAnswered);
    QSignalSpy nothing(m_browser, &ShareBrowser::nothingFound);
    m_browser->startWait();
    m_browser->noShareAnswer();
    QVERIFY(!m_browser->isWaiting()); // the wait ends: no "nothing found" follows
    QCOMPARE(infos.size(), 1);
    QCOMPARE(treeLines(tree()), QStringList{u"전체 0"_s}); // views stay as they are
    QCOMPARE(nothing.size(), 0);
}

void tst_ShareBrowser::sortBySize()
{
    auto sized = [](const char *name, const char *size) -> QString {
        return QString::fromLatin1(name) + u';' + QLatin1StringView(size) +
               u";;C:\\;PC1;10.0.0.5;;"_s;
    };
    m_browser->addShareListRecords(
        datagram({sized("b", "200"), sized("a", "30"), sized("c", "1000"), sized("d", "x")}));
    auto names = [this] {
        QString out;
        for (const ShareRecord &r : m_browser->records())
            out += r.name;
        return out;
    };
    // A size that is no byte count is not taken at all.
    QCOMPARE(names(), u"bac"_s);
    m_browser->sortByField(SizeField);
    QCOMPARE(names(), u"abc"_s);
    m_browser->sortByField(SizeField);
    QCOMPARE(names(), u"cba"_s);
    m_browser->sortByField(NameField);
    QCOMPARE(names(), u"abc"_s);
}

void tst_ShareBrowser::removeRecords()
{
    QSignalSpy removed(m_browser, &ShareBrowser::rowsRemoved);
    QStringList records;
    for (int i = 0; i < 10; ++i)
        records << rec(QString::number(i), u"C:\\"_s);
    m_browser->addShareListRecords(datagram(records));
    m_browser->removeRecords({7, 0, 2, 3, 7, -1, 99, 9});
    // In runs from the bottom up: 9, 7, 2-3, 0.
    QCOMPARE(removed.size(), 4);
    QCOMPARE(removed.at(2), (QList<QVariant>{2, 2}));
    QString left;
    for (const ShareRecord &r : m_browser->records())
        left += r.name;
    QCOMPARE(left, u"14568"_s);
}

// However much other computers send, the list holds a bounded number of
// rows, and says so once, counting the rows of the batch that filled it.
void tst_ShareBrowser::rowsAreBounded()
{
    QSignalSpy statuses(m_browser, &ShareBrowser::rowsLimited);
    QStringList records;
    for (int i = 0; i < 1000; ++i)
        records << rec(u"f%1"_s.arg(i), u"C:\\big\\"_s);
    const QString text = datagram(records);
    for (int d = 0; d < ShareBrowser::MaxRows / 1000 + 3; ++d)
        m_browser->takeShareListDatagram(text); // the first at once, the rest in batches
    QTRY_COMPARE(m_browser->recordCount(), ShareBrowser::MaxRows);
    QCOMPARE(m_browser->fileCount(), ShareBrowser::MaxRows);
    QCOMPARE(statuses.size(), 1); // told once
    QCOMPARE(statuses.last().value(0).toInt(), ShareBrowser::MaxRows);
}

// Datagrams that arrive while the window is busy go into the views
// together, one insert for the batch, but are read a slice per turn of the
// event loop, so that a burst never holds up the window.
void tst_ShareBrowser::aBurstGoesInInSlices()
{
    const int burst = 1 + 3 * ShareBrowser::MaxDatagramsPerTurn + 5;
    QStringList texts;
    for (int d = 0; d < burst; ++d) {
        QStringList records;
        for (int i = 0; i < 10; ++i)
            records << rec(u"f%1"_s.arg(i), u"C:\\d%1\\"_s.arg(d)); // a folder a datagram
        texts << datagram(records);
    }
    int turns = 0;
    QTimer ticker;
    ticker.setInterval(0);
    connect(&ticker, &QTimer::timeout, [&] { ++turns; });
    QList<int> inserts;
    int turnsAtInsert = -1;
    connect(m_browser, &ShareBrowser::rowsAdded, [&](int first, int count) {
        inserts << count;
        if (first > 0)
            turnsAtInsert = turns;
    });

    for (const QString &text : texts)
        m_browser->takeShareListDatagram(text);
    QCOMPARE(m_browser->recordCount(), 10); // the first at once
    ticker.start();
    QTRY_COMPARE(m_browser->recordCount(), burst * 10);
    QCOMPARE(inserts, (QList<int>{10, (burst - 1) * 10}));
    // The batch was read over several turns of the loop, which ran between.
    QVERIFY2(turnsAtInsert >= 3, qPrintable(u"%1 turns"_s.arg(turnsAtInsert)));
}

// Rows of long names and comments stop at the byte bound long before the
// row bound; a record deeper than any real folder is dropped, and the
// folders are filed without expanding anything here.
void tst_ShareBrowser::bytesAndDepthAreBounded()
{
    QSignalSpy statuses(m_browser, &ShareBrowser::rowsLimited);
    const QString deep = QString(u"d\\"_s).repeated(1900);
    m_browser->addShareListRecords(
        datagram({rec(u"deep"_s, u"C:\\"_s + deep),
                  rec(u"ok"_s, u"C:\\"_s + QString(u"d\\"_s).repeated(60))}));
    QCOMPARE(m_browser->recordCount(), 1);
    QCOMPARE(m_browser->record(0).name, u"ok"_s);
    QCOMPARE(tree().nodeCount(), 1 + 1 + 1 + 60); // root, owner, drive, folders

    const QString longName = QString(1950, u'n');
    const QString longComment = QString(1950, u'c');
    int sent = 0;
    while (!m_browser->isFullTold() && sent < 100000) {
        m_browser->addShareListRecords(u"@_+G;"_s + longName + QString::number(sent) + u";1;"_s +
                                       longComment + u";C:\\;PC1;10.0.0.5;;#END_LIST#"_s);
        ++sent;
    }
    QVERIFY(m_browser->heldBytes() <= ShareBrowser::MaxHeldBytes);
    QVERIFY2(m_browser->recordCount() < 15000,
             qPrintable(QString::number(m_browser->recordCount())));
    QCOMPARE(statuses.size(), 1);
    QCOMPARE(statuses.last().value(0).toInt(), m_browser->recordCount());
}

// A search takes answers while they are awaited: a computer's first
// datagram within the wait, the rest while they keep coming.
void tst_ShareBrowser::answersAreTakenWhileAwaited()
{
    QVERIFY(!m_browser->takesRecordsFrom(u"10.0.0.5"_s)); // nothing asked
    m_browser->expectListFrom(u"10.0.0.5"_s);
    QVERIFY(!m_browser->takesRecordsFrom(u"10.0.0.6"_s));
    QVERIFY(m_browser->takesRecordsFrom(u"10.0.0.5"_s));

    m_browser->expectSearchAnswers();
    QVERIFY(m_browser->takesRecordsFrom(u"10.0.0.5"_s));
    QTest::qWait(4000);
    QVERIFY(m_browser->takesRecordsFrom(u"10.0.0.5"_s));
    QTest::qWait(ShareBrowser::AnswerWait - 4000 + 300);
    QVERIFY(!m_browser->takesRecordsFrom(u"10.0.0.7"_s)); // too late to begin
    QVERIFY(m_browser->takesRecordsFrom(u"10.0.0.5"_s));  // still answering
}

QTEST_GUILESS_MAIN(tst_ShareBrowser)
#include "tst_sharebrowser.moc"
