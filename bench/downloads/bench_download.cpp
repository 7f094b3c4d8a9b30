// One whole download from file to file between two processes on loopback:
// quenby sends, corvina's transfer engine (FileReceiver) receives and
// writes to disk. Beside it, in the same run and on the same file: socat
// copying the file to a file over loopback with the same 256 KiB blocks,
// and a plain cp. Also the receiving process's memory while it receives,
// beside its idle memory.
// Usage: bench_download [size in MiB, default 1024] [rounds, default 3]

#include "downloads/downloadlist.h"
#include "downloads/downloadlistkeeper.h"
#include "downloads/filereceiver.h"
#include "downloads/fileservice.h"
#include "programidentity.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace corvina;

namespace {

constexpr int Block = 256 * 1024;

bool writeTestFile(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(8 << 20, Qt::Uninitialized);
    QRandomGenerator(20261214).fillRange(reinterpret_cast<quint32 *>(block.data()),
                                         block.size() / 4);
    for (qint64 written = 0; written < size;) {
        const qint64 count = std::min<qint64>(block.size(), size - written);
        if (file.write(block.constData(), count) != count)
            return false;
        written += count;
    }
    return true;
}

void warmPageCache(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return;
    QByteArray block(4 << 20, Qt::Uninitialized);
    while (file.read(block.data(), block.size()) > 0) {
    }
}

// Resident memory of this process in KiB (VmRSS).
long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // A /proc file has no size: read it whole.
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool sameContent(const QString &a, const QString &b)
{
    QFile x(a), y(b);
    if (!x.open(QIODevice::ReadOnly) || !y.open(QIODevice::ReadOnly) || x.size() != y.size())
        return false;
    QByteArray p(4 << 20, Qt::Uninitialized), q(4 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = x.read(p.data(), p.size());
        if (n <= 0)
            return n == 0;
        if (y.read(q.data(), n) != n || std::memcmp(p.constData(), q.constData(), size_t(n)) != 0)
            return false;
    }
}

struct Run
{
    double seconds = 0;
    long peakKiB = 0;
};

// quenby sends, FileReceiver writes; returns the time and the peak memory.
// keptList: the progress goes into a download list that is kept on disk
// there, as the program keeps its own.
Run corvinaRun(const QString &source, const QString &target, qint64 size,
               const QString &keptList = QString())
{
    QFile::remove(target);
    const quint16 port = freePort();
    QProcess sender;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    sender.setProcessEnvironment(environment);
    sender.start(QStringLiteral(QUENBY_PATH),
                 fileServerArguments(QStringLiteral("127.0.0.1"), port, QStringLiteral("bench"),
                                     source, size, 0));
    if (!sender.waitForStarted())
        return {};
    QElapsedTimer started;
    started.start();
    // quenby listens a moment after it starts.
    QTcpServer probe;
    while (probe.listen(QHostAddress::Any, port) && started.elapsed() < 5000) {
        probe.close();
        QThread::msleep(5);
    }

    FileReceiver receiver;
    DownloadList queue;
    DownloadListKeeper keeper(queue);
    if (!keptList.isEmpty()) {
        QFile::remove(keptList);
        keeper.restore(keptList);
        DownloadEntry entry;
        entry.fileName = QStringLiteral("source.bin");
        entry.ownerName = QStringLiteral("bench");
        entry.ownerIp = QStringLiteral("127.0.0.1");
        entry.sourceFolder = QStringLiteral("Z:\\bench\\");
        entry.localTarget = target;
        const quint64 id = queue.append(entry);
        queue.setState(id, DownloadState::Transferring, DownloadFailure::None, size);
        QObject::connect(&receiver, &FileReceiver::progress,
                         [&queue, id](qint64 received) { queue.setReceived(id, received); });
    }
    FileReceiver::Request request;
    request.localAddress = QHostAddress::LocalHost;
    request.owner = QHostAddress::LocalHost;
    request.port = port;
    request.localTarget = target;
    request.remoteSize = size;
    Run run;
    QTimer memory;
    QObject::connect(&memory, &QTimer::timeout,
                     [&run] { run.peakKiB = std::max(run.peakKiB, residentKiB()); });
    memory.start(20);
    QEventLoop loop;
    FileReceiver::Outcome outcome = FileReceiver::Outcome::Broken;
    QObject::connect(&receiver, &FileReceiver::finished, [&](FileReceiver::Outcome o, qint64) {
        outcome = o;
        loop.quit();
    });
    QElapsedTimer clock;
    clock.start();
    receiver.start(request);
    loop.exec();
    run.seconds = double(clock.nsecsElapsed()) / 1e9;
    run.peakKiB = std::max(run.peakKiB, residentKiB());
    sender.waitForFinished(15000);
    if (outcome != FileReceiver::Outcome::Complete) {
        std::fprintf(stderr, "corvina: the download did not complete\n");
        return {};
    }
    return run;
}

double timed(const QString &program, const QStringList &arguments)
{
    QElapsedTimer clock;
    clock.start();
    if (QProcess::execute(program, arguments) != 0)
        return 0;
    return double(clock.nsecsElapsed()) / 1e9;
}

// socat: one process sends the file from a listener, the other writes what
// it receives to a file, both with 256 KiB blocks.
double socatRun(const QString &source, const QString &target)
{
    QFile::remove(target);
    const quint16 port = freePort();
    QProcess sender;
    sender.start(QStringLiteral("socat"),
                 {QStringLiteral("-u"), QStringLiteral("-b%1").arg(Block),
                  QStringLiteral("OPEN:%1,rdonly").arg(source),
                  QStringLiteral("TCP-LISTEN:%1,bind=127.0.0.1,reuseaddr").arg(port)});
    if (!sender.waitForStarted())
        return 0;
    QThread::msleep(200);
    const double seconds =
        timed(QStringLiteral("socat"), {QStringLiteral("-u"), QStringLiteral("-b%1").arg(Block),
                                        QStringLiteral("TCP:127.0.0.1:%1").arg(port),
                                        QStringLiteral("CREATE:%1").arg(target)});
    sender.waitForFinished(15000);
    return seconds;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const qint64 mib = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1024;
    const int rounds = argc > 2 ? QByteArray(argv[2]).toInt() : 3;
    const qint64 size = mib * 1024 * 1024;

    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-download-XXXXXX"));
    const QString source = dir.filePath(QStringLiteral("source.bin"));
    if (!writeTestFile(source, size)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(source));
        return 1;
    }
    warmPageCache(source);
    const QString target = dir.filePath(QStringLiteral("target.bin"));
    const long idleKiB = residentKiB();

    std::vector<double> corvina, kept, socat, cp, synced;
    long peakKiB = 0;
    for (int r = 0; r < rounds; ++r) {
        const Run run = corvinaRun(source, target, size);
        if (run.seconds <= 0 || !sameContent(source, target))
            return 1;
        corvina.push_back(run.seconds);
        peakKiB = std::max(peakKiB, run.peakKiB);
        const Run keptRun =
            corvinaRun(source, target, size, dir.filePath(QStringLiteral("state/downloads.json")));
        if (keptRun.seconds <= 0 || !sameContent(source, target))
            return 1;
        kept.push_back(keptRun.seconds);
        socat.push_back(socatRun(source, dir.filePath(QStringLiteral("socat.bin"))));
        QFile::remove(dir.filePath(QStringLiteral("cp.bin")));
        cp.push_back(timed(QStringLiteral("cp"), {source, dir.filePath(QStringLiteral("cp.bin"))}));
        // What the download does since it keeps only what is on the disk:
        // the copy's bytes synced before it ends.
        QFile::remove(dir.filePath(QStringLiteral("dd.bin")));
        synced.push_back(timed(QStringLiteral("dd"),
                               {QStringLiteral("if=") + source,
                                QStringLiteral("of=") + dir.filePath(QStringLiteral("dd.bin")),
                                QStringLiteral("bs=%1").arg(Block), QStringLiteral("conv=fsync"),
                                QStringLiteral("status=none")}));
    }
    const auto rate = [size](double seconds) {
        return seconds > 0 ? double(size) / (1024.0 * 1024.0) / seconds : 0.0;
    };
    const double c = rate(median(corvina)), k = rate(median(kept)), s = rate(median(socat)),
                 p = rate(median(cp)), d = rate(median(synced));
    std::printf("download of %lld MiB, file to file on loopback, median of %d rounds:\n",
                static_cast<long long>(mib), rounds);
    std::printf("  quenby -> corvina's engine -> file  %8.0f MiB/s\n", c);
    std::printf("  the same, the download list kept    %8.0f MiB/s   kept/not kept %.2f\n", k,
                c > 0 ? k / c : 0.0);
    std::printf("  socat -> socat -> file (256 KiB)    %8.0f MiB/s   corvina/socat %.2f\n", s,
                s > 0 ? c / s : 0.0);
    std::printf("  cp (no network)                     %8.0f MiB/s   corvina/cp    %.2f\n", p,
                p > 0 ? c / p : 0.0);
    std::printf("  dd conv=fsync (no network, synced)  %8.0f MiB/s   corvina/dd    %.2f\n", d,
                d > 0 ? c / d : 0.0);
    std::printf("  a 1 Gbit/s link carries                 119 MiB/s   corvina/link  %.2f\n",
                c / 119.2);
    std::printf("receiving process: idle %ld KiB, peak while receiving %ld KiB (+%ld KiB)\n",
                idleKiB, peakKiB, peakKiB - idleKiB);
    return 0;
}
