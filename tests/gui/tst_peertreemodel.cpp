#include "peers/peerdirectory.h"
#include "peertreemodel.h"

#include <QGuiApplication>
#include <QPalette>
#include <QSignalSpy>
#include <QTest>

using namespace corvina;
using namespace Qt::StringLiterals;

// The computer tree as its view reads it: a computer not heard for two
// announcements is drawn as quiet, and its tool tip says since when.
class tst_PeerTreeModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void aSilentComputerLooksQuiet();
};

void tst_PeerTreeModel::aSilentComputerLooksQuiet()
{
    PeerDirectory peers;
    qint64 now = 0;
    peers.setClock([&now] { return now; });
    peers.addComputer(u"OFFICE"_s, u"PC-A"_s, u"10.0.0.5"_s);
    PeerTreeModel model(peers);
    const QModelIndex pc = model.index(0, 0, model.index(0, 0, model.root()));
    QCOMPARE(pc.data().toString(), u"PC-A"_s);
    QVERIFY(!pc.data(Qt::ForegroundRole).isValid());
    QVERIFY(!pc.data(Qt::ToolTipRole).toString().contains(u"한동안"_s));

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    now = PeerDirectory::SilentAfterMs + 1;
    QVERIFY(changed.wait(PeerTreeModel::QuietLookMs + 2000));
    QCOMPARE(changed.first().at(0).value<QModelIndex>(), pc);
    QCOMPARE(pc.data(Qt::ForegroundRole).value<QBrush>(),
             QGuiApplication::palette().brush(QPalette::Disabled, QPalette::Text));
    QVERIFY2(pc.data(Qt::ToolTipRole).toString().contains(u"한동안"_s),
             qPrintable(pc.data(Qt::ToolTipRole).toString()));

    // Heard again: as before.
    peers.addComputer(u"OFFICE"_s, u"PC-A"_s, u"10.0.0.5"_s);
    QVERIFY(!pc.data(Qt::ForegroundRole).isValid());
}

QTEST_MAIN(tst_PeerTreeModel)
#include "tst_peertreemodel.moc"
