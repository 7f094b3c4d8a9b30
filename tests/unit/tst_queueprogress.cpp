/*
 * Checks the rate, the bytes left and the times left that QueueProgress works out from a
 * DownloadList. The tests change the list, move a clock variable that QueueProgress reads through
 * a lambda, and then ask figures(). The clock has to be moved before setReceived(), since the new
 * byte count belongs to the time shown at that moment.
 */
#include "downloads/downloadlist.h"
#include "downloads/queueprogress.h"

#include <QTest>

using namespace corvina;
using namespace Qt::StringLiterals;

// The rate and the times left, on a clock of the test's own.
class tst_QueueProgress : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rateAndTimesLeft();
    void aResumeIsNoBurst();
    void nothingFlowsNothingTold();
};

namespace {

quint64 add(DownloadList &list, const QString &name)
{
    DownloadEntry e;
    e.fileName = name;
    e.localTarget = u"/tmp/"_s + name;
    return list.append(e);
}

} // namespace

void tst_QueueProgress::rateAndTimesLeft()
{
    DownloadList list;
    qint64 clock = 0;
    QueueProgress progress(list, [&] { return clock; });
    const quint64 a = add(list, u"a"_s);
    const quint64 b = add(list, u"b"_s);
    add(list, u"c"_s); // its size not known yet
    list.setState(a, DownloadState::Transferring, DownloadFailure::None, 10'000'000);
    for (int second = 0; second <= 4; ++second) {
        clock = second * 1000;
        list.setReceived(a, qint64(second) * 1'000'000); // 1 MB/s
    }
    QueueProgress::Figures f = progress.figures();
    QCOMPARE(f.current, a);
    QCOMPARE(f.bytesPerSecond, 1'000'000.0);
    QCOMPARE(f.currentSecondsLeft, 6);
    QCOMPARE(f.filesLeft, 3);
    // Only the transfer of known size counts: 10'000'000 less 4'000'000 received. The other two
    // are in filesLeft but add no bytes yet.
    QCOMPARE(f.bytesLeft, 6'000'000);
    QVERIFY(!f.allSizesKnown);
    QCOMPARE(f.queueSecondsLeft, -1); // c's size is not known

    list.setState(b, DownloadState::Waiting, DownloadFailure::None, 4'000'000);
    list.setState(list.entry(2).id, DownloadState::Waiting, DownloadFailure::None, 2'000'000);
    f = progress.figures();
    QVERIFY(f.allSizesKnown);
    QCOMPARE(f.queueSecondsLeft, 12); // 6 + 4 + 2 MB at 1 MB/s

    // The window moves: a slower flow lowers the rate.
    for (int second = 5; second <= 14; ++second) {
        // From 4 s to 14 s come 2'500'000 bytes, which is 250'000 a second. The result is exact
        // only if nothing from the faster start still counts.
        clock = second * 1000;
        list.setReceived(a, 4'000'000 + qint64(second - 4) * 250'000);
    }
    QCOMPARE(progress.figures().bytesPerSecond, 250'000.0);
}

// A transfer that resumes tells its offset first: that is no speed.
void tst_QueueProgress::aResumeIsNoBurst()
{
    DownloadList list;
    qint64 clock = 0;
    QueueProgress progress(list, [&] { return clock; });
    const quint64 a = add(list, u"a"_s);
    list.setState(a, DownloadState::Transferring, DownloadFailure::None, 100'000'000);
    // Were the offset taken as received data, 90'300'000 bytes in 3 s would show as 30'100'000 a
    // second.
    list.setReceived(a, 90'000'000);
    for (int second = 1; second <= 3; ++second) {
        clock = second * 1000;
        list.setReceived(a, 90'000'000 + qint64(second) * 100'000);
    }
    QCOMPARE(progress.figures().bytesPerSecond, 100'000.0);
}

void tst_QueueProgress::nothingFlowsNothingTold()
{
    DownloadList list;
    qint64 clock = 0;
    QueueProgress progress(list, [&] { return clock; });
    const quint64 a = add(list, u"a"_s);
    list.setState(a, DownloadState::Transferring, DownloadFailure::None, 1000);
    list.setReceived(a, 10);
    clock = 500;
    list.setReceived(a, 20);
    QCOMPARE(progress.figures().bytesPerSecond, 0.0); // not a second yet
    clock = 1500;
    list.setReceived(a, 30);
    QVERIFY(progress.figures().bytesPerSecond > 0);
    // 28.5 s without a byte. The rate must fall to 0 by the clock alone, with no call from the
    // list, and the time left turns to -1, not known.
    clock = 30'000; // stalled since
    QCOMPARE(progress.figures().bytesPerSecond, 0.0);
    QCOMPARE(progress.figures().currentSecondsLeft, -1);
    list.setState(a, DownloadState::Complete);
    // An id of 0 means that no transfer is running.
    QCOMPARE(progress.figures().current, quint64(0));
    QCOMPARE(progress.figures().filesLeft, 0);
}

QTEST_APPLESS_MAIN(tst_QueueProgress)
#include "tst_queueprogress.moc"
