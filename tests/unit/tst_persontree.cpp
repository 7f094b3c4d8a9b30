/*
 * Exercises the tree of workgroups and computers heard on the network, plus the menu state and the
 * row marking derived from a selection in it. Announcements enter through addComputer, which files
 * a computer by workgroup, name and address, refreshes it when heard again, and makes room at the
 * size limits. addRoot must come first, because nothing is filed without a root. Tests about
 * silence replace the clock with a variable they advance themselves, so no test waits. Most
 * results are read through flatten(), which turns the tree into a list of strings.
 */
#include "browser/sharelistmodel.h"
#include "peers/personselection.h"
#include "peers/persontreemodel.h"

#include <QAbstractItemModelTester>
#include <QTest>

using namespace corvina;
using namespace Qt::StringLiterals;

namespace {

// "workgroup/computer@ip" for every computer, in tree order.
QStringList flatten(const PersonTreeModel &tree)
{
    QStringList out;
    const QModelIndex root = tree.root();
    for (int g = 0; g < tree.rowCount(root); ++g) {
        const QModelIndex group = tree.index(g, 0, root);
        // An empty workgroup would give no line from the inner loop; this adds one, so a workgroup
        // left behind by mistake shows up in the comparison.
        if (tree.rowCount(group) == 0)
            out << tree.data(group).toString() + u"/"_s;
        for (int c = 0; c < tree.rowCount(group); ++c) {
            const QModelIndex computer = tree.index(c, 0, group);
            out << tree.data(group).toString() + u'/' + tree.info(computer)->name + u'@' +
                       tree.info(computer)->address;
        }
    }
    return out;
}

ShareRecord recordOf(const QString &name, const QString &owner)
{
    return {name, u"1"_s, {}, u"Z:\\d\\"_s, owner, u"10.0.0.9"_s, {}};
}

} // namespace

class tst_PersonTree : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void identityRules_data();
    void identityRules();
    void rootNodeShape();
    void floodsAreBounded();
    void newcomerAlwaysAppears();
    void nameClaimedFirstHidesNobody();
    void nameMovesOnlyOnceTheOldAddressIsSilent();
    void nothingFiledWithoutRoot();
    void removeNodeTakesChildren();
    void menuState_data();
    void menuState();
    void marking_data();
    void marking();
};

void tst_PersonTree::identityRules_data()
{
    QTest::addColumn<QStringList>("announcements"); // "group;name;ip"
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("one") << QStringList{u"WG;PC1;10.0.0.1"_s} << QStringList{u"WG/PC1@10.0.0.1"_s};
    // The address is part of a computer's identity, so equal names alone never merge two entries.
    QTest::newRow("same name from two addresses: both listed")
        << QStringList{u"WG;PC1;10.0.0.1"_s, u"WG;PC1;10.0.0.2"_s}
        << QStringList{u"WG/PC1@10.0.0.1"_s, u"WG/PC1@10.0.0.2"_s};
    QTest::newRow("same name and address twice: once")
        << QStringList{u"WG;PC1;10.0.0.1"_s, u"WG;PC1;10.0.0.1"_s}
        << QStringList{u"WG/PC1@10.0.0.1"_s};
    // Letter case is significant for workgroups, and in the next row for computer names too;
    // nothing is folded together.
    QTest::newRow("workgroups differing in letter case")
        << QStringList{u"WG;PC1;10.0.0.1"_s, u"wg;PC2;10.0.0.2"_s}
        << QStringList{u"WG/PC1@10.0.0.1"_s, u"wg/PC2@10.0.0.2"_s};
    QTest::newRow("computer names differing in letter case")
        << QStringList{u"WG;pc1;10.0.0.1"_s, u"WG;PC1;10.0.0.2"_s}
        << QStringList{u"WG/pc1@10.0.0.1"_s, u"WG/PC1@10.0.0.2"_s};
    // The workgroup is part of the identity as well: the same name and address under B is a new
    // entry, and the one under A stays.
    QTest::newRow("changed workgroup: listed under both")
        << QStringList{u"A;PC1;10.0.0.1"_s, u"B;PC1;10.0.0.1"_s}
        << QStringList{u"A/PC1@10.0.0.1"_s, u"B/PC1@10.0.0.1"_s};
    QTest::newRow("order of hearing kept")
        << QStringList{u"WG;Z;10.0.0.1"_s, u"WG;A;10.0.0.2"_s, u"AAA;M;10.0.0.3"_s}
        << QStringList{u"WG/Z@10.0.0.1"_s, u"WG/A@10.0.0.2"_s, u"AAA/M@10.0.0.3"_s};
    QTest::newRow("empty names still filed")
        << QStringList{u";;10.0.0.1"_s} << QStringList{u"/@10.0.0.1"_s};
    // Four groups of "123." make exactly 16 characters, so the cut falls after the last dot and
    // drops 99.
    QTest::newRow("long address cut to 16")
        << QStringList{u"WG;PC;123.123.123.123.99"_s} << QStringList{u"WG/PC@123.123.123.123."_s};
}

void tst_PersonTree::identityRules()
{
    QFETCH(QStringList, announcements);
    QFETCH(QStringList, expected);
    PersonTreeModel tree;
    // The tester checks the model's structure and signals on each change and reports trouble as a
    // test failure. It is attached before addRoot so that it sees the first insertion too.
    QAbstractItemModelTester tester(&tree, QAbstractItemModelTester::FailureReportingMode::QtTest);
    tree.addRoot();
    for (const QString &a : std::as_const(announcements)) {
        const QStringList f = a.split(u';');
        tree.addComputer(f[0], f[1], f[2]);
    }
    QCOMPARE(flatten(tree), expected);
}

void tst_PersonTree::rootNodeShape()
{
    PersonTreeModel tree;
    tree.addRoot();
    tree.addComputer(u"WG"_s, u"PC1"_s, u"10.0.0.1"_s);
    // The indexes are fetched after the last insertion, since a plain QModelIndex is not kept up
    // to date when the model changes.
    const QModelIndex root = tree.root();
    const QModelIndex group = tree.index(0, 0, root);
    const QModelIndex computer = tree.index(0, 0, group);
    QCOMPARE(tree.data(root).toString(), QString::fromUtf16(u"전체"));
    QCOMPARE(tree.imageIndex(root), 0);
    QCOMPARE(tree.imageIndex(group), 1);
    QCOMPARE(tree.imageIndex(computer), 2);
    // The root has the same kind as a workgroup, so kind alone cannot tell the two apart; their
    // image indexes, 0 and 1, can.
    QCOMPARE(tree.info(root)->kind, 'G');
    QCOMPARE(tree.info(group)->kind, 'G');
    QCOMPARE(tree.info(computer)->kind, 'U');
    QVERIFY(tree.info(group)->address.isEmpty());
}

// addComputer does not create a root by itself: the announcement is dropped both before addRoot
// and after the root has been removed.
void tst_PersonTree::nothingFiledWithoutRoot()
{
    PersonTreeModel tree;
    tree.addComputer(u"WG"_s, u"PC1"_s, u"10.0.0.1"_s);
    QCOMPARE(tree.rowCount(), 0);
    tree.addRoot();
    tree.removeNode(tree.root());
    tree.addComputer(u"WG"_s, u"PC1"_s, u"10.0.0.1"_s);
    QCOMPARE(tree.rowCount(), 0);
}

void tst_PersonTree::removeNodeTakesChildren()
{
    PersonTreeModel tree;
    QAbstractItemModelTester tester(&tree, QAbstractItemModelTester::FailureReportingMode::QtTest);
    tree.addRoot();
    tree.addComputer(u"A"_s, u"PC1"_s, u"10.0.0.1"_s);
    tree.addComputer(u"A"_s, u"PC2"_s, u"10.0.0.2"_s);
    tree.addComputer(u"B"_s, u"PC3"_s, u"10.0.0.3"_s);
    // Row 0 is workgroup A, so PC1 and PC2 go with it and only B is left.
    tree.removeNode(tree.index(0, 0, tree.root()));
    QCOMPARE(flatten(tree), QStringList{u"B/PC3@10.0.0.3"_s});
    // A deleted computer comes back, with the address of the new announcement.
    tree.addComputer(u"A"_s, u"PC1"_s, u"10.0.0.7"_s);
    // A was removed completely, so on its return it is a new workgroup and stands after B instead
    // of in its old place.
    QCOMPARE(flatten(tree), (QStringList{u"B/PC3@10.0.0.3"_s, u"A/PC1@10.0.0.7"_s}));
}

void tst_PersonTree::menuState_data()
{
    QTest::addColumn<int>("depth"); // 0 root, 1 workgroup, 2 computer, -1 nothing
    QTest::addColumn<QString>("computerIp");
    QTest::addColumn<bool>("actions");
    QTest::addColumn<bool>("deletion");
    QTest::newRow("nothing selected") << -1 << u"10.0.0.2"_s << false << false;
    QTest::newRow("root") << 0 << u"10.0.0.2"_s << false << false;
    // A workgroup can be deleted but offers no sharing, chat or ping, which need a single
    // computer.
    QTest::newRow("workgroup") << 1 << u"10.0.0.2"_s << false << true;
    QTest::newRow("other computer") << 2 << u"10.0.0.2"_s << true << true;
    // The computer's name is the same in each row, so only the address, equal to the own address
    // passed to personMenuState, switches the actions off.
    QTest::newRow("own computer") << 2 << u"10.0.0.1"_s << false << true;
}

void tst_PersonTree::menuState()
{
    QFETCH(int, depth);
    QFETCH(QString, computerIp);
    QFETCH(bool, actions);
    QFETCH(bool, deletion);
    PersonTreeModel tree;
    tree.addRoot();
    tree.addComputer(u"WG"_s, u"PC"_s, computerIp);
    // Starts as an invalid index, and each step goes to the first child: depth 0 ends at the root,
    // depth 2 at the computer. With -1 the loop does not run, which stands for no selection.
    QModelIndex selected;
    for (int level = 0; level <= depth; ++level)
        selected = tree.index(0, 0, selected);
    const PersonMenuState state = personMenuState(tree, selected, u"10.0.0.1"_s);
    QCOMPARE(state.shareFile, actions);
    QCOMPARE(state.chat, actions);
    QCOMPARE(state.ping, actions);
    QCOMPARE(state.deleteNode, deletion);
}

void tst_PersonTree::marking_data()
{
    // A path is followed like the depth in menuState(), but with a row for each level: {0, 0, 1}
    // is the root, then WG, then its second computer, PC2.
    QTest::addColumn<QList<int>>("path"); // rows from the top; empty: nothing selected
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QString>("status");
    QTest::newRow("nothing") << QList<int>{} << QList<int>{} << QString();
    // The root marks the whole list, including row 1, whose owner PC9 is not in the tree.
    QTest::newRow("root") << QList<int>{0} << QList<int>{0, 1, 2, 3}
                          << QString::fromUtf16(u"대상: 전체,  파일수: 4 개");
    // Rows 0 and 2 belong to PC1 and row 3 to PC2, the two computers of WG; PC9's row 1 is left
    // out.
    QTest::newRow("workgroup") << QList<int>{0, 0} << QList<int>{0, 2, 3}
                               << QString::fromUtf16(u"대상: WG,  파일수: 3 개");
    QTest::newRow("computer") << QList<int>{0, 0, 1} << QList<int>{3}
                              << QString::fromUtf16(u"대상: PC2,  파일수: 1 개");
    // This computer is called pc1 while the records say PC1: owners are compared with letter case,
    // so no row matches and the count is 0.
    QTest::newRow("computer without rows")
        << QList<int>{0, 1, 0} << QList<int>{} << QString::fromUtf16(u"대상: pc1,  파일수: 0 개");
}

void tst_PersonTree::marking()
{
    QFETCH(QList<int>, path);
    QFETCH(QList<int>, rows);
    QFETCH(QString, status);
    PersonTreeModel tree;
    tree.addRoot();
    tree.addComputer(u"WG"_s, u"PC1"_s, u"10.0.0.1"_s);
    tree.addComputer(u"WG"_s, u"PC2"_s, u"10.0.0.2"_s);
    tree.addComputer(u"OTHER"_s, u"pc1"_s, u"10.0.0.3"_s);
    ShareListModel list;
    list.appendRecords({recordOf(u"a"_s, u"PC1"_s), recordOf(u"b"_s, u"PC9"_s),
                        recordOf(u"c"_s, u"PC1"_s), recordOf(u"d"_s, u"PC2"_s)});
    QModelIndex selected;
    for (int row : std::as_const(path))
        selected = tree.index(row, 0, selected);
    const RowMarking marking = markOwnerRows(tree, selected, list);
    QCOMPARE(marking.rows, rows);
    QCOMPARE(marking.status, status);
}

// One address may add a few computers only, so a flood of new names never
// crowds out a newcomer; the whole tree is bounded too; deleting gives room.
void tst_PersonTree::floodsAreBounded()
{
    PersonTreeModel tree;
    tree.addRoot();
    // Each name is new, and the workgroups repeat after 1000, so neither can be taken for a
    // repeated announcement.
    for (int i = 0; i < 100000; ++i)
        tree.addComputer(u"WG%1"_s.arg(i % 1000), u"FAKE-%1"_s.arg(i), u"10.0.0.66"_s);
    QCOMPARE(tree.computerCount(), PersonTreeModel::MaxComputersPerAddress);
    tree.addComputer(u"OFFICE"_s, u"NEWCOMER"_s, u"10.0.0.7"_s);
    QCOMPARE(tree.computerCount(), PersonTreeModel::MaxComputersPerAddress + 1);
    // There are as many workgroups as computers: each computer left from the flood has its own,
    // and OFFICE is one more. The numbers would differ if a computer that is not kept left an
    // empty workgroup behind.
    QCOMPARE(tree.rowCount(tree.root()), PersonTreeModel::MaxComputersPerAddress + 1);

    // Many addresses: the whole tree stops at its bound.
    for (int a = 0; a < 1000; ++a) {
        // Eight computers on each of 1000 addresses make 8000 announcements. The arithmetic keeps
        // the last part of the address between 1 and 250: a = 250 gives 10.1.1.1.
        for (int n = 0; n < 8; ++n)
            tree.addComputer(u"WG"_s, u"PC-%1-%2"_s.arg(a).arg(n),
                             u"10.1.%1.%2"_s.arg(a / 250).arg(a % 250 + 1));
    }
    QCOMPARE(tree.computerCount(), PersonTreeModel::MaxComputers);

    // Deleting a workgroup gives its computers' room back.
    const QModelIndex flood = tree.index(0, 0, tree.root());
    // Counted before removeNode, because the index is no longer valid afterwards.
    const int removed = tree.rowCount(flood);
    tree.removeNode(flood);
    QCOMPARE(tree.computerCount(), PersonTreeModel::MaxComputers - removed);
    tree.addComputer(u"OFFICE"_s, u"LATER"_s, u"10.0.0.66"_s);
    // The count grows by exactly one, so the new computer takes up freed room and pushes nobody
    // out.
    QCOMPARE(tree.computerCount(), PersonTreeModel::MaxComputers - removed + 1);
}

// At the bounds the computer, or workgroup, heard least recently makes
// room: a tree filled by strangers never keeps out a real newcomer.
void tst_PersonTree::newcomerAlwaysAppears()
{
    PersonTreeModel tree;
    tree.addRoot();
    const auto address = [](int i) {
        return u"10.2.%1.%2"_s.arg(i / 8 / 250).arg(i / 8 % 250 + 1);
    };
    for (int i = 0; i < PersonTreeModel::MaxComputers; ++i)
        tree.addComputer(u"WG%1"_s.arg(i % 100), u"PC-%1"_s.arg(i), address(i));
    QCOMPARE(tree.computerCount(), PersonTreeModel::MaxComputers);
    // Hearing PC-0 again moves it from least to most recently heard, so PC-1 is next to go.
    // Without this line a tree that simply dropped its first entry would not be told apart.
    tree.addComputer(u"WG0"_s, u"PC-0"_s, address(0)); // heard again
    tree.addComputer(u"OFFICE"_s, u"NEWCOMER"_s, u"10.0.0.7"_s);
    QCOMPARE(tree.computerCount(), PersonTreeModel::MaxComputers);
    const QStringList all = flatten(tree);
    QVERIFY(all.contains(u"OFFICE/NEWCOMER@10.0.0.7"_s));
    QVERIFY(all.contains(u"WG0/PC-0@"_s + address(0)));
    QVERIFY(!all.contains(u"WG1/PC-1@"_s + address(1))); // heard least recently

    // The workgroups' bound the same way.
    PersonTreeModel groups;
    groups.addRoot();
    for (int i = 0; i < PersonTreeModel::MaxWorkgroups; ++i)
        groups.addComputer(u"WG%1"_s.arg(i), u"PC"_s,
                           u"10.3.%1.%2"_s.arg(i / 250).arg(i % 250 + 1));
    // Name, workgroup and address equal those of the first round, so this refreshes WG0 and leaves
    // WG1 as the one heard least recently.
    groups.addComputer(u"WG0"_s, u"PC"_s, u"10.3.0.1"_s);
    groups.addComputer(u"NEWGROUP"_s, u"NEWCOMER"_s, u"10.0.0.7"_s);
    QCOMPARE(groups.rowCount(groups.root()), PersonTreeModel::MaxWorkgroups);
    const QStringList named = flatten(groups);
    QVERIFY(named.contains(u"NEWGROUP/NEWCOMER@10.0.0.7"_s));
    QVERIFY(named.contains(u"WG0/PC@10.3.0.1"_s));
    QVERIFY(!named.contains(u"WG1/PC@10.3.0.2"_s));
    // Each workgroup holds one computer, so the two counts agree only if WG1's computer left
    // together with it.
    QCOMPARE(groups.computerCount(), PersonTreeModel::MaxWorkgroups);
}

// A computer that announces "BOSS-PC" before the real one: the real one
// appears all the same, both told apart by their addresses, and the hostile
// one's talking keeps nobody out.
void tst_PersonTree::nameClaimedFirstHidesNobody()
{
    PersonTreeModel tree;
    QAbstractItemModelTester tester(&tree, QAbstractItemModelTester::FailureReportingMode::QtTest);
    qint64 now = 0;
    // The lambda reads now by reference, so raising the variable moves the model's time at once.
    tree.setClock([&now] { return now; });
    tree.addRoot();
    tree.addComputer(u"OFFICE"_s, u"BOSS-PC"_s, u"10.0.0.66"_s);
    const QModelIndex group = tree.index(0, 0, tree.root());
    // With only one holder of the name, the label is the bare name; the address is added once a
    // second one shares it, as the last two checks show.
    QCOMPARE(tree.data(tree.index(0, 0, group)).toString(), u"BOSS-PC"_s);
    for (int i = 0; i < 10; ++i) {
        now += 30000;
        // The first address speaks just before the second in each round, so it has been silent for
        // 0 ms when the other is filed and is never due to leave.
        tree.addComputer(u"OFFICE"_s, u"BOSS-PC"_s, u"10.0.0.66"_s);
        tree.addComputer(u"OFFICE"_s, u"BOSS-PC"_s, u"10.0.0.5"_s);
    }
    QCOMPARE(flatten(tree),
             (QStringList{u"OFFICE/BOSS-PC@10.0.0.66"_s, u"OFFICE/BOSS-PC@10.0.0.5"_s}));
    QCOMPARE(tree.data(tree.index(0, 0, group)).toString(), u"BOSS-PC (10.0.0.66)"_s);
    QCOMPARE(tree.data(tree.index(1, 0, group)).toString(), u"BOSS-PC (10.0.0.5)"_s);
}

// A computer moved to another address: the old one leaves once it has been
// silent for two announcements, not before, and a late word from it keeps it.
void tst_PersonTree::nameMovesOnlyOnceTheOldAddressIsSilent()
{
    PersonTreeModel tree;
    QAbstractItemModelTester tester(&tree, QAbstractItemModelTester::FailureReportingMode::QtTest);
    qint64 now = 0;
    tree.setClock([&now] { return now; });
    tree.addRoot();
    tree.addComputer(u"OFFICE"_s, u"PC-X"_s, u"10.0.0.5"_s);
    now += 1000;
    tree.addComputer(u"OFFICE"_s, u"PC-X"_s, u"10.0.0.7"_s); // moved, or a second one
    QCOMPARE(flatten(tree).size(), 2);
    // The old address was last heard at 0, and this brings the clock to exactly SilentAfterMs.
    // Both are still listed, so the limit itself does not yet count as silence.
    now += PersonTreeModel::SilentAfterMs - 1000; // the old one silent for exactly the limit
    tree.addComputer(u"OFFICE"_s, u"PC-X"_s, u"10.0.0.7"_s);
    QCOMPARE(flatten(tree).size(), 2);
    now += 1;
    // The clock alone removes nothing here; the old entry is gone after this next announcement of
    // the same name, now that its silence is 1 ms over the limit.
    tree.addComputer(u"OFFICE"_s, u"PC-X"_s, u"10.0.0.7"_s);
    QCOMPARE(flatten(tree), QStringList{u"OFFICE/PC-X@10.0.0.7"_s});
    const QModelIndex group = tree.index(0, 0, tree.root());
    // With the old entry gone the name is unique again, and the label drops the address.
    QCOMPARE(tree.data(tree.index(0, 0, group)).toString(), u"PC-X"_s);
    QCOMPARE(tree.computerCount(), 1);
}

// The models are used here without an application object or event loop, so anything that needs
// one, such as a timer, would not run in these tests.
QTEST_APPLESS_MAIN(tst_PersonTree)
#include "tst_persontree.moc"
