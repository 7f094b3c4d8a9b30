/*
 * Checks how PeerDirectory files announced computers and how a choice in the tree becomes menu
 * states or marked share rows. The tests feed addComputer() and then compare the flattened tree,
 * the recorded signals or the counts with what that order of announcements must give. Each test
 * builds its own directory, so nothing carries over from one to the next. Where silence matters,
 * the test sets a clock of its own before the first announcement and moves it by hand.
 */
#include "peers/peerdirectory.h"
#include "peers/peerselection.h"

#include <QSignalSpy>
#include <QTest>

using namespace corvina;
using namespace Qt::StringLiterals;

namespace {

// "workgroup/computer@ip" for every computer, in the directory's order.
QStringList flatten(const PeerDirectory &peers)
{
    // A workgroup without computers comes out as "WG/", so one left behind empty spoils a
    // comparison instead of going unnoticed.
    QStringList out;
    for (const Workgroup &group : peers.workgroups()) {
        if (group.peers.isEmpty())
            out << group.name + u"/"_s;
        for (const Peer &peer : group.peers)
            out << group.name + u'/' + peer.name + u'@' + peer.address;
    }
    return out;
}

// A choice carries the id of the computer, not its row, so it is looked up here. Neither index is
// checked: the group and the row must exist.
PeerChoice peerChoice(const PeerDirectory &peers, int group, int row)
{
    return {PeerChoice::Kind::Peer, peers.workgroups()[group].peers[row].id};
}

// Only the name and the owner differ between records. The address belongs to none of the computers
// in marking(), so a row marked for a computer there can only come from the owner's name.
ShareRecord recordOf(const QString &name, const QString &owner)
{
    return {name, u"1"_s, {}, u"Z:\\d\\"_s, owner, u"10.0.0.9"_s, {}};
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot ending in _data is no test of its
// own: it fills the table for the slot of the same name, which then runs once for each row.
class tst_PeerDirectory : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void identityRules_data();
    void identityRules();
    void changesAreTold();
    void floodsAreBounded();
    void newcomerAlwaysAppears();
    void nameClaimedFirstHidesNobody();
    void nameMovesOnlyOnceTheOldAddressIsSilent();
    void removeNodeTakesChildren();
    void menuState_data();
    void menuState();
    void marking_data();
    void marking();
};

// Workgroup, name and address together make the identity, compared with letter case. A difference
// in one of the three gives a further entry; only a full repeat is folded into the one already
// there.
void tst_PeerDirectory::identityRules_data()
{
    QTest::addColumn<QStringList>("announcements"); // "group;name;ip"
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("one") << QStringList{u"WG;PC1;10.0.0.1"_s} << QStringList{u"WG/PC1@10.0.0.1"_s};
    QTest::newRow("same name from two addresses: both listed")
        << QStringList{u"WG;PC1;10.0.0.1"_s, u"WG;PC1;10.0.0.2"_s}
        << QStringList{u"WG/PC1@10.0.0.1"_s, u"WG/PC1@10.0.0.2"_s};
    QTest::newRow("same name and address twice: once")
        << QStringList{u"WG;PC1;10.0.0.1"_s, u"WG;PC1;10.0.0.1"_s}
        << QStringList{u"WG/PC1@10.0.0.1"_s};
    QTest::newRow("workgroups differing in letter case")
        << QStringList{u"WG;PC1;10.0.0.1"_s, u"wg;PC2;10.0.0.2"_s}
        << QStringList{u"WG/PC1@10.0.0.1"_s, u"wg/PC2@10.0.0.2"_s};
    QTest::newRow("computer names differing in letter case")
        << QStringList{u"WG;pc1;10.0.0.1"_s, u"WG;PC1;10.0.0.2"_s}
        << QStringList{u"WG/pc1@10.0.0.1"_s, u"WG/PC1@10.0.0.2"_s};
    // The entry under A stays when the same computer announces itself under B, because the
    // workgroup is part of the identity.
    QTest::newRow("changed workgroup: listed under both")
        << QStringList{u"A;PC1;10.0.0.1"_s, u"B;PC1;10.0.0.1"_s}
        << QStringList{u"A/PC1@10.0.0.1"_s, u"B/PC1@10.0.0.1"_s};
    QTest::newRow("order of hearing kept")
        << QStringList{u"WG;Z;10.0.0.1"_s, u"WG;A;10.0.0.2"_s, u"AAA;M;10.0.0.3"_s}
        << QStringList{u"WG/Z@10.0.0.1"_s, u"WG/A@10.0.0.2"_s, u"AAA/M@10.0.0.3"_s};
    QTest::newRow("empty names still filed")
        << QStringList{u";;10.0.0.1"_s} << QStringList{u"/@10.0.0.1"_s};
    // The announced text has 18 characters. The first 16 are kept, which is the four numbers and
    // the dot after them, and "99" falls away.
    QTest::newRow("long address cut to 16")
        << QStringList{u"WG;PC;123.123.123.123.99"_s} << QStringList{u"WG/PC@123.123.123.123."_s};
}

void tst_PeerDirectory::identityRules()
{
    QFETCH(QStringList, announcements);
    QFETCH(QStringList, expected);
    PeerDirectory tree;
    for (const QString &a : std::as_const(announcements)) {
        const QStringList f = a.split(u';');
        tree.addComputer(f[0], f[1], f[2]);
    }
    QCOMPARE(flatten(tree), expected);
}

// Every change comes as a signal with its place: what a view follows.
void tst_PeerDirectory::changesAreTold()
{
    // A spy records from its construction on, so all five must stand before the first
    // announcement.
    PeerDirectory peers;
    QSignalSpy groups(&peers, &PeerDirectory::workgroupAdded);
    QSignalSpy added(&peers, &PeerDirectory::peerAdded);
    QSignalSpy heard(&peers, &PeerDirectory::peerHeard);
    QSignalSpy changed(&peers, &PeerDirectory::peerChanged);
    QSignalSpy removed(&peers, &PeerDirectory::peerRemoved);
    // The first call adds the workgroup and the computer, the second is a repeat and only heard,
    // the third adds a second computer of the same name: one group, two additions, one hearing.
    peers.addComputer(u"WG"_s, u"PC1"_s, u"10.0.0.1"_s);
    peers.addComputer(u"WG"_s, u"PC1"_s, u"10.0.0.1"_s);
    peers.addComputer(u"WG"_s, u"PC1"_s, u"10.0.0.2"_s);
    QCOMPARE(groups.size(), 1);
    QCOMPARE(added.size(), 2);
    QCOMPARE(added.last().at(1).toInt(), 0); // the group's row
    QCOMPARE(added.last().at(2).toInt(), 1); // the peer's
    QCOMPARE(heard.size(), 1);
    QCOMPARE(changed.size(), 2); // both are namesakes now
    QVERIFY(peers.workgroups()[0].peers[0].namesake);
    // The removal signal hands over the Peer itself and the name of its workgroup, so a receiver
    // can still tell what went after the entry has left the tree.
    peers.removePeer(peers.workgroups()[0].peers[1].id);
    QCOMPARE(removed.size(), 1);
    QCOMPARE(removed.last().at(0).value<Peer>().address, u"10.0.0.2"_s);
    QCOMPARE(removed.last().at(1).toString(), u"WG"_s);
    QVERIFY(!peers.workgroups()[0].peers[0].namesake); // alone again
}

// Removing workgroup A takes PC1 and PC2 with it and leaves B alone. The removal is no ban: the
// same name may be announced again afterwards.
void tst_PeerDirectory::removeNodeTakesChildren()
{
    PeerDirectory tree;
    tree.addComputer(u"A"_s, u"PC1"_s, u"10.0.0.1"_s);
    tree.addComputer(u"A"_s, u"PC2"_s, u"10.0.0.2"_s);
    tree.addComputer(u"B"_s, u"PC3"_s, u"10.0.0.3"_s);
    tree.removeWorkgroup(tree.workgroups()[0].id);
    QCOMPARE(flatten(tree), QStringList{u"B/PC3@10.0.0.3"_s});
    // A deleted computer comes back, with the address of the new announcement.
    tree.addComputer(u"A"_s, u"PC1"_s, u"10.0.0.7"_s);
    // A now comes after B: a workgroup that returns is filed as a new one, at the end, and does
    // not get its former place back.
    QCOMPARE(flatten(tree), (QStringList{u"B/PC3@10.0.0.3"_s, u"A/PC1@10.0.0.7"_s}));
}

void tst_PeerDirectory::menuState_data()
{
    QTest::addColumn<int>("depth"); // 0 root, 1 workgroup, 2 computer, -1 nothing
    QTest::addColumn<QString>("computerIp");
    QTest::addColumn<bool>("actions");
    QTest::addColumn<bool>("deletion");
    QTest::newRow("nothing selected") << -1 << u"10.0.0.2"_s << false << false;
    QTest::newRow("root") << 0 << u"10.0.0.2"_s << false << false;
    QTest::newRow("workgroup") << 1 << u"10.0.0.2"_s << false << true;
    QTest::newRow("other computer") << 2 << u"10.0.0.2"_s << true << true;
    // The address equals the own address that menuState() passes, which switches off sharing, chat
    // and ping. Deleting the entry stays possible.
    QTest::newRow("own computer") << 2 << u"10.0.0.1"_s << false << true;
}

void tst_PeerDirectory::menuState()
{
    QFETCH(int, depth);
    QFETCH(QString, computerIp);
    QFETCH(bool, actions);
    QFETCH(bool, deletion);
    PeerDirectory tree;
    tree.addComputer(u"WG"_s, u"PC"_s, computerIp);
    // A default PeerChoice means that nothing is selected. Everyone names no single node, so its
    // id is 0, while the other two kinds need the id from the tree.
    const PeerChoice selected =
        depth < 0    ? PeerChoice{}
        : depth == 0 ? PeerChoice{PeerChoice::Kind::Everyone, 0}
        : depth == 1 ? PeerChoice{PeerChoice::Kind::Workgroup, tree.workgroups()[0].id}
                     : peerChoice(tree, 0, 0);
    const PeerMenuState state = peerMenuState(tree, selected, u"10.0.0.1"_s);
    // The three actions share one column because they are allowed or barred together; deletion
    // follows a rule of its own.
    QCOMPARE(state.shareFile, actions);
    QCOMPARE(state.chat, actions);
    QCOMPARE(state.ping, actions);
    QCOMPARE(state.deleteNode, deletion);
}

void tst_PeerDirectory::marking_data()
{
    // The length of the path picks the kind of choice: one row for the root, two for a workgroup,
    // three for a computer. {0, 0, 1} is the second computer of the first workgroup, PC2.
    QTest::addColumn<QList<int>>("path"); // rows from the top; empty: nothing selected
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QString>("status");
    QTest::newRow("nothing") << QList<int>{} << QList<int>{} << QString();
    QTest::newRow("root") << QList<int>{0} << QList<int>{0, 1, 2, 3}
                          << QString::fromUtf16(u"대상: 전체,  파일수: 4 개");
    // WG holds PC1 and PC2, which own the records 0, 2 and 3. Record 1 belongs to PC9, which is in
    // no workgroup, so only the root marks it.
    QTest::newRow("workgroup") << QList<int>{0, 0} << QList<int>{0, 2, 3}
                               << QString::fromUtf16(u"대상: WG,  파일수: 3 개");
    QTest::newRow("computer") << QList<int>{0, 0, 1} << QList<int>{3}
                              << QString::fromUtf16(u"대상: PC2,  파일수: 1 개");
    // Owners are compared with letter case: pc1 in OTHER does not take the records of PC1. A
    // choice without rows still gives a status, with the count 0, unlike no choice at all.
    QTest::newRow("computer without rows")
        << QList<int>{0, 1, 0} << QList<int>{} << QString::fromUtf16(u"대상: pc1,  파일수: 0 개");
}

void tst_PeerDirectory::marking()
{
    QFETCH(QList<int>, path);
    QFETCH(QList<int>, rows);
    QFETCH(QString, status);
    PeerDirectory tree;
    tree.addComputer(u"WG"_s, u"PC1"_s, u"10.0.0.1"_s);
    tree.addComputer(u"WG"_s, u"PC2"_s, u"10.0.0.2"_s);
    tree.addComputer(u"OTHER"_s, u"pc1"_s, u"10.0.0.3"_s);
    const QList<ShareRecord> records = {recordOf(u"a"_s, u"PC1"_s), recordOf(u"b"_s, u"PC9"_s),
                                        recordOf(u"c"_s, u"PC1"_s), recordOf(u"d"_s, u"PC2"_s)};
    PeerChoice selected;
    if (path.size() == 1)
        selected = {PeerChoice::Kind::Everyone, 0};
    else if (path.size() == 2)
        selected = {PeerChoice::Kind::Workgroup, tree.workgroups()[path[1]].id};
    else if (path.size() == 3)
        selected = peerChoice(tree, path[1], path[2]);
    const RowMarking marking = markOwnerRows(tree, selected, records);
    QCOMPARE(marking.rows, rows);
    QCOMPARE(marking.status, status);
}

// One address may add a few computers only, so a flood of new names never
// crowds out a newcomer; the whole tree is bounded too; deleting gives room.
void tst_PeerDirectory::floodsAreBounded()
{
    PeerDirectory tree;
    // One address announces 100000 different names spread over 1000 workgroups; only its own
    // allowance of them may remain.
    for (int i = 0; i < 100000; ++i)
        tree.addComputer(u"WG%1"_s.arg(i % 1000), u"FAKE-%1"_s.arg(i), u"10.0.0.66"_s);
    QCOMPARE(tree.computerCount(), PeerDirectory::MaxComputersPerAddress);
    tree.addComputer(u"OFFICE"_s, u"NEWCOMER"_s, u"10.0.0.7"_s);
    QCOMPARE(tree.computerCount(), PeerDirectory::MaxComputersPerAddress + 1);
    // Fakes that follow each other fall into different workgroups, so those kept have one each and
    // OFFICE is the one more. A workgroup lingering after its fake was turned away or displaced
    // would raise this number.
    QCOMPARE(tree.workgroups().size(), PeerDirectory::MaxComputersPerAddress + 1);

    // Many addresses: the whole tree stops at its bound.
    for (int a = 0; a < 1000; ++a) {
        for (int n = 0; n < 8; ++n)
            tree.addComputer(u"WG"_s, u"PC-%1-%2"_s.arg(a).arg(n),
                             u"10.1.%1.%2"_s.arg(a / 250).arg(a % 250 + 1));
    }
    QCOMPARE(tree.computerCount(), PeerDirectory::MaxComputers);

    // Deleting a workgroup gives its computers' room back.
    const Workgroup &flood = tree.workgroups()[0];
    // The number has to be taken before the removal, which takes the workgroup and its computers
    // away.
    const int removed = int(flood.peers.size());
    tree.removeWorkgroup(flood.id);
    QCOMPARE(tree.computerCount(), PeerDirectory::MaxComputers - removed);
    tree.addComputer(u"OFFICE"_s, u"LATER"_s, u"10.0.0.66"_s);
    // One more than before: the new computer uses the freed room and displaces nobody.
    QCOMPARE(tree.computerCount(), PeerDirectory::MaxComputers - removed + 1);
}

// At the bounds the computer, or workgroup, heard least recently makes
// room: a tree filled by strangers never keeps out a real newcomer.
void tst_PeerDirectory::newcomerAlwaysAppears()
{
    PeerDirectory tree;
    // Eight computers in a row share an address, which lets the tree fill up without one address
    // reaching its own bound first. For i = 2008 the address is number 251, which gives 10.2.1.2.
    const auto address = [](int i) {
        return u"10.2.%1.%2"_s.arg(i / 8 / 250).arg(i / 8 % 250 + 1);
    };
    for (int i = 0; i < PeerDirectory::MaxComputers; ++i)
        tree.addComputer(u"WG%1"_s.arg(i % 100), u"PC-%1"_s.arg(i), address(i));
    QCOMPARE(tree.computerCount(), PeerDirectory::MaxComputers);
    // The repeat makes PC-0 the one heard last and leaves PC-1 as the oldest. No clock is set
    // here, so the order of the calls alone has to decide who makes room.
    tree.addComputer(u"WG0"_s, u"PC-0"_s, address(0)); // heard again
    tree.addComputer(u"OFFICE"_s, u"NEWCOMER"_s, u"10.0.0.7"_s);
    QCOMPARE(tree.computerCount(), PeerDirectory::MaxComputers);
    const QStringList all = flatten(tree);
    QVERIFY(all.contains(u"OFFICE/NEWCOMER@10.0.0.7"_s));
    QVERIFY(all.contains(u"WG0/PC-0@"_s + address(0)));
    QVERIFY(!all.contains(u"WG1/PC-1@"_s + address(1))); // heard least recently

    // The workgroups' bound the same way.
    PeerDirectory groups;
    for (int i = 0; i < PeerDirectory::MaxWorkgroups; ++i)
        groups.addComputer(u"WG%1"_s.arg(i), u"PC"_s,
                           u"10.3.%1.%2"_s.arg(i / 250).arg(i % 250 + 1));
    // Exactly the first announcement of the loop again, i = 0, so WG0 is refreshed and WG1 is next
    // to go.
    groups.addComputer(u"WG0"_s, u"PC"_s, u"10.3.0.1"_s);
    groups.addComputer(u"NEWGROUP"_s, u"NEWCOMER"_s, u"10.0.0.7"_s);
    QCOMPARE(groups.workgroups().size(), PeerDirectory::MaxWorkgroups);
    const QStringList named = flatten(groups);
    QVERIFY(named.contains(u"NEWGROUP/NEWCOMER@10.0.0.7"_s));
    QVERIFY(named.contains(u"WG0/PC@10.3.0.1"_s));
    QVERIFY(!named.contains(u"WG1/PC@10.3.0.2"_s));
    // WG1 left with its only computer and the new group brought one, so the number of computers is
    // unchanged too.
    QCOMPARE(groups.computerCount(), PeerDirectory::MaxWorkgroups);
}

// A computer that announces "BOSS-PC" before the real one: the real one
// appears all the same, both told apart by their addresses, and the hostile
// one's talking keeps nobody out.
void tst_PeerDirectory::nameClaimedFirstHidesNobody()
{
    PeerDirectory tree;
    qint64 now = 0;
    // The directory reads the test's variable through the lambda, so adding to now is all it takes
    // to let time pass.
    tree.setClock([&now] { return now; });
    tree.addComputer(u"OFFICE"_s, u"BOSS-PC"_s, u"10.0.0.66"_s);
    QVERIFY(!tree.workgroups()[0].peers[0].namesake);
    // Ten rounds cover 300000 ms, but both addresses speak in each, so neither is silent for
    // longer than 30000 ms and neither may be dropped as the older holder of the name.
    for (int i = 0; i < 10; ++i) {
        now += 30000;
        tree.addComputer(u"OFFICE"_s, u"BOSS-PC"_s, u"10.0.0.66"_s);
        tree.addComputer(u"OFFICE"_s, u"BOSS-PC"_s, u"10.0.0.5"_s);
    }
    QCOMPARE(flatten(tree),
             (QStringList{u"OFFICE/BOSS-PC@10.0.0.66"_s, u"OFFICE/BOSS-PC@10.0.0.5"_s}));
    // Told apart by their addresses where they are shown.
    QVERIFY(tree.workgroups()[0].peers[0].namesake);
    QVERIFY(tree.workgroups()[0].peers[1].namesake);
}

// A computer moved to another address: the old one leaves once it has been
// silent for two announcements, not before, and a late word from it keeps it.
void tst_PeerDirectory::nameMovesOnlyOnceTheOldAddressIsSilent()
{
    PeerDirectory tree;
    qint64 now = 0;
    tree.setClock([&now] { return now; });
    tree.addComputer(u"OFFICE"_s, u"PC-X"_s, u"10.0.0.5"_s);
    now += 1000;
    tree.addComputer(u"OFFICE"_s, u"PC-X"_s, u"10.0.0.7"_s); // moved, or a second one
    QCOMPARE(flatten(tree).size(), 2);
    // The clock now stands at SilentAfterMs, counted from the old address's only announcement at
    // 0. The limit itself still counts as present; one millisecond more is needed to lose the
    // place.
    now += PeerDirectory::SilentAfterMs - 1000; // the old one silent for exactly the limit
    tree.addComputer(u"OFFICE"_s, u"PC-X"_s, u"10.0.0.7"_s);
    QCOMPARE(flatten(tree).size(), 2);
    now += 1;
    // The old entry is gone after the name is announced again from the new address. With it goes
    // the namesake mark, since the remaining computer is alone with its name.
    tree.addComputer(u"OFFICE"_s, u"PC-X"_s, u"10.0.0.7"_s);
    QCOMPARE(flatten(tree), QStringList{u"OFFICE/PC-X@10.0.0.7"_s});
    QVERIFY(!tree.workgroups()[0].peers[0].namesake);
    QCOMPARE(tree.computerCount(), 1);
}

// No application object is made: the spies are called directly by the signals, so no event loop is
// needed. The moc include must follow, because the class with Q_OBJECT is defined in a source
// file.
QTEST_APPLESS_MAIN(tst_PeerDirectory)
#include "tst_peerdirectory.moc"
