/*
 * Runs two complete cores in one process and times one listing the other's folder, from the
 * request until as many files as were made have been counted. The folder is filled, both cores are
 * started and their channel is verified before the clock starts, so the result holds neither
 * set-up nor the proof of identity. The waits keep processing events, which work on this thread
 * depends on while main stands still. The slower path is not run: its time is calculated from a
 * datagram count.
 */
#include "app/corvinacore.h"
#include "benchsupport.h"
#include "browser/sharebrowser.h"
#include "coreinternals.h"
#include "loopbackcoreoptions.h"
#include "sharelists/listanswer.h"
#include "sharelists/sharelistpacker.h"
#include "testports.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>

using namespace corvina;

// Two Corvina computers on loopback (127.0.0.2 and 127.0.0.3); the second
// shares a folder of FILES files (default 100,000). The first lists it over
// the channel, once its identity was proved. Printed beside: the described
// path's time for the same list, which its pace fixes (one datagram every
// ShareListPauseMs), from the datagrams the same list makes.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int files = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    qint64 createdMs = 0;
    const QString folder =
        bench::makeFolderOfFiles(dir.path(), QStringLiteral("shared"), files, 7, createdMs);
    if (folder.isEmpty())
        return 1;
    std::printf("%d files made in %lld ms\n", files, static_cast<long long>(createdMs));
    const quint16 port = testPort(7707);
    const QHostAddress a(QStringLiteral("127.0.0.2"));
    const QHostAddress b(QStringLiteral("127.0.0.3"));
    const auto start = [&](const QString &root, const QHostAddress &at, const QString &name,
                           const QHostAddress &to) {
        CoreOptions o = loopbackCoreOptions(root, at, name, port, {to});
        o.identifyNetwork = [](const QHostAddress &) { return NetworkIdentity{}; };
        auto core = std::make_unique<CorvinaCore>(o);
        // A core that fails to start is destroyed here, and the null result is what the check
        // below both calls looks for.
        return core->startUp() == CorvinaCore::StartupResult::Started ? std::move(core) : nullptr;
    };
    auto asker = start(dir.filePath(QStringLiteral("a")), a, QStringLiteral("PC-A"), b);
    auto owner = start(dir.filePath(QStringLiteral("b")), b, QStringLiteral("PC-B"), a);
    if (!asker || !owner) {
        std::printf("the two computers did not start\n");
        return 1;
    }
    owner->registry().addEntry(folder, QStringLiteral("bench"), {}, ShareKind::Folder);
    if (!QTest::qWaitFor(
            [&] {
                // The status is tested before its state is read, as there may be none yet for that
                // address.
                const auto s = asker->channels()->status(b.toString());
                return s && s->state == ChannelDirectory::State::Verified;
            },
            10000)) {
        std::printf("no channel between them\n");
        return 1;
    }
    ShareBrowser request;
    QElapsedTimer clock;
    clock.start();
    asker->listShares(request, b.toString());
    // The wait tests the count between short sleeps, so the measured time can run a few
    // milliseconds past the last file.
    if (!QTest::qWaitFor([&] { return request.fileCount() >= files; }, 120000)) {
        std::printf("only %d of %d files came\n", request.fileCount(), files);
        return 1;
    }
    const qint64 channelMs = clock.elapsed();
    // Packed only after the clock was read, so this work does not count towards the channel's
    // time.
    const qsizetype datagrams =
        listAnswerDatagrams(owner->registry().snapshot(), CoreInternals::ownerIdentity(*owner))
            .size();
    // Pauses lie between datagrams, one fewer than there are datagrams: with a pause of 1500 ms,
    // 401 datagrams would take 400 pauses, or 600 s.
    const double describedS = double(datagrams - 1) * ShareListPauseMs / 1000.0;
    std::printf("listing %d files over the channel: %lld ms (goal: under 2 s)\n", files,
                static_cast<long long>(channelMs));
    // The channel's time counts as at least 1 ms in the ratio, which keeps a tiny list from
    // dividing by zero.
    std::printf("the described path: %lld datagrams, paced %d ms apart: %.0f s (%.1f min), "
                "%.0f x the channel's time\n",
                static_cast<long long>(datagrams), ShareListPauseMs, describedS, describedS / 60,
                describedS * 1000.0 / double(qMax<qint64>(channelMs, 1)));
    return 0;
}
