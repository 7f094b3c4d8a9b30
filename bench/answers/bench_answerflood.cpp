// An honest asker's list beside a flood of forged askers, each beside the
// same asker alone, measured in the same run. Usage: bench_answerflood
// [files shared, default 300] [forged askers..., default 16 64 500]
//
// The owner is the real scheduler of answers with its real list cursors and
// a real endpoint on loopback; the honest asker is a socket that takes every
// datagram. The forged askers ask again every second for as long as the
// honest asker waits (their answers go to loopback addresses nobody holds).
// Printed: when the whole list was there, the longest gap between two of its
// datagrams (an asker gives up after 4.5 s), the datagrams sent to the
// forged askers, and what the answers under way held at most.

#include "benchsupport.h"

#include "common/workerpool.h"
#include "messaging/peerendpoint.h"
#include "messaging/peermessage.h"
#include "registry/sharesnapshot.h"
#include "sharelists/answerscheduler.h"
#include "sharelists/listanswer.h"
#include "sharelists/sharelistpacker.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QTemporaryDir>
#include <QTimer>
#include <QUdpSocket>

#include <cstdio>

using namespace corvina;
using namespace corvina::bench;

namespace {

constexpr quint16 Port = 48765;
const QHostAddress OwnerAddress(QStringLiteral("127.0.0.2"));
const QHostAddress HonestAddress(QStringLiteral("127.0.0.3"));

struct Outcome
{
    bool whole = false;
    qint64 wholeAfterMs = 0;
    qint64 longestGapMs = 0;
    int forgedDatagrams = 0;
    qint64 heldAtMost = 0;
};

QString forgedAsker(int i)
{
    return QStringLiteral("127.1.%1.%2").arg(i / 250).arg(1 + i % 250);
}

Outcome run(const ShareSnapshot &snapshot, int expectedRecords, int forged)
{
    PeerEndpoint endpoint;
    EndpointConfig config;
    config.localAddress = OwnerAddress;
    config.receiveAddress = OwnerAddress;
    config.port = Port;
    Outcome outcome;
    if (!endpoint.open(config))
        return outcome;
    int toForged = 0;
    endpoint.setSendObserver([&](const QHostAddress &to, const QByteArray &) {
        if (to != HonestAddress)
            ++toForged;
    });
    WorkerPool pool(8, 256);
    AnswerScheduler scheduler(endpoint, pool, ShareListPauseMs);
    const OwnerIdentity owner{QStringLiteral("PC-OWNER"), OwnerAddress.toString()};
    const auto ask = [&](const QString &asker) {
        scheduler.request(AnswerScheduler::Kind::List, asker,
                          std::make_unique<ListAnswerCursor>(snapshot, owner));
    };
    QUdpSocket honest;
    if (!honest.bind(HonestAddress, Port))
        return outcome;
    QTimer flood;
    const auto askAgain = [&] {
        for (int i = 0; i < forged; ++i)
            ask(forgedAsker(i));
        outcome.heldAtMost = std::max(outcome.heldAtMost, scheduler.preparedBytes());
    };
    QObject::connect(&flood, &QTimer::timeout, askAgain);
    if (forged > 0) {
        flood.start(1000);
        askAgain();
        // Their answers are under way when the honest asker comes.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    QElapsedTimer clock;
    clock.start();
    ask(HonestAddress.toString());
    int records = 0;
    qint64 last = 0;
    while (records < expectedRecords && clock.elapsed() < 120000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        while (honest.hasPendingDatagrams()) {
            const QByteArray d = honest.receiveDatagram().data();
            records += int(d.count(";PC-OWNER;127.0.0.2;"));
            outcome.longestGapMs = std::max(outcome.longestGapMs, clock.elapsed() - last);
            last = clock.elapsed();
        }
    }
    outcome.whole = records >= expectedRecords;
    outcome.wholeAfterMs = last;
    outcome.forgedDatagrams = toForged;
    flood.stop();
    pool.shutdown();
    return outcome;
}

void print(const char *label, const Outcome &o, const Outcome &alone)
{
    std::printf("%-24s %s after %6.1f s (%4.2f x alone), longest gap %4.1f s, "
                "%6d datagrams to forged askers, at most %lld KiB prepared\n",
                label, o.whole ? "whole list" : "CUT SHORT ", double(o.wholeAfterMs) / 1000.0,
                alone.wholeAfterMs > 0 ? double(o.wholeAfterMs) / double(alone.wholeAfterMs) : 0.0,
                double(o.longestGapMs) / 1000.0, o.forgedDatagrams, qlonglong(o.heldAtMost / 1024));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const int files = intArgument(arguments, 1, 300);
    QList<int> floods;
    for (qsizetype i = 2; i < arguments.size(); ++i)
        floods.append(arguments[i].toInt());
    if (floods.isEmpty())
        floods = {16, 64, 500};

    QTemporaryDir dir;
    qint64 createdMs = 0;
    const QString folder =
        makeFolderOfFiles(dir.path(), QStringLiteral("shared"), files, 7, createdMs);
    if (folder.isEmpty())
        return 1;
    ShareSnapshot snapshot;
    ShareEntrySnapshot entry;
    entry.kind = ShareKind::Folder;
    entry.caption = folder;
    snapshot.append(entry);

    std::printf("an honest asker's list of %d files, %s pause between datagrams\n", files, "1.5 s");
    const Outcome alone = run(snapshot, files, 0);
    print("alone (the reference)", alone, alone);
    for (int forged : std::as_const(floods)) {
        const QByteArray label = QByteArray::number(forged) + " forged askers";
        print(label.constData(), run(snapshot, files, forged), alone);
    }
    return 0;
}
