// Throughput of quenby against socat copying the same file over loopback
// to the same reader. Usage: bench_quenby [size in MiB, default 1024]
// [rounds, default 3]. Prints the median of each and their ratios: socat
// as it comes (8 KiB blocks) and socat with blocks as large as quenby's.

#include "loopbackreader.h"
#include "programidentity.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int ConnectPatienceMs = 5000;
constexpr int ExitPatienceMs = 15000;
// quenby reads and sends 256 KiB at a time.
constexpr int LargeSocatBlock = 256 * 1024;

bool writeTestFile(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(8 << 20, Qt::Uninitialized);
    QRandomGenerator generator(20240601);
    generator.fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
    for (qint64 written = 0; written < size;) {
        const qint64 count = std::min<qint64>(block.size(), size - written);
        if (file.write(block.constData(), count) != count)
            return false;
        written += count;
    }
    return true;
}

// Reads the file once so that both senders find it in the page cache.
void warmPageCache(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return;
    QByteArray block(4 << 20, Qt::Uninitialized);
    while (file.read(block.data(), block.size()) > 0) {
    }
}

// Starts the sender, reads everything it sends, and returns MiB/s; 0 when
// the run failed.
double measure(const QString &name, const QString &program, const QStringList &arguments,
               qint64 expectedBytes, quint16 port)
{
    QProcess sender;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    sender.setProcessEnvironment(environment);
    sender.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sender.start(program, arguments);
    if (!sender.waitForStarted()) {
        std::fprintf(stderr, "%s: cannot start %s\n", qPrintable(name), qPrintable(program));
        return 0;
    }
    const std::optional<ReadResult> result = readAllFrom(port, ConnectPatienceMs);
    if (!sender.waitForFinished(ExitPatienceMs))
        sender.kill();
    if (!result || result->bytes != expectedBytes) {
        std::fprintf(stderr, "%s: received %lld of %lld bytes\n", qPrintable(name),
                     result ? static_cast<long long>(result->bytes) : 0LL,
                     static_cast<long long>(expectedBytes));
        return 0;
    }
    const double seconds = double(result->nanoseconds) / 1e9;
    return double(result->bytes) / (1024.0 * 1024.0) / seconds;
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
    const QStringList arguments = QCoreApplication::arguments();
    const qint64 sizeMiB = arguments.size() > 1 ? arguments.at(1).toLongLong() : 1024;
    const int rounds = arguments.size() > 2 ? arguments.at(2).toInt() : 3;
    if (sizeMiB <= 0 || rounds <= 0) {
        std::fprintf(stderr, "usage: bench_quenby [size in MiB] [rounds]\n");
        return 2;
    }
    const QString socat = QStandardPaths::findExecutable(QStringLiteral("socat"));
    if (socat.isEmpty()) {
        std::fprintf(stderr, "socat is not installed (scripts/install-deps.sh installs it)\n");
        return 2;
    }

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("stream.bin"));
    const qint64 size = sizeMiB << 20;
    if (!folder.isValid() || !writeTestFile(path, size)) {
        std::fprintf(stderr, "cannot write the test file in %s\n", qPrintable(folder.path()));
        return 1;
    }
    warmPageCache(path);

    std::vector<double> quenbyRates;
    std::vector<double> socatRates;
    std::vector<double> largeSocatRates;
    const auto socatArguments = [&path](quint16 port, int block) {
        QStringList list{QStringLiteral("-u")};
        if (block > 0)
            list << QStringLiteral("-b") << QString::number(block);
        list << QStringLiteral("OPEN:%1,rdonly").arg(path)
             << QStringLiteral("TCP-LISTEN:%1,bind=127.0.0.1,reuseaddr").arg(port);
        return list;
    };
    for (int round = 1; round <= rounds; ++round) {
        const quint16 quenbyPort = freeLoopbackPort();
        const double quenbyRate =
            measure(QStringLiteral("quenby"), QStringLiteral(QUENBY_PATH),
                    {QStringLiteral("127.0.0.1"), QString::number(quenbyPort),
                     QStringLiteral("bench"), path, QString::number(size), QStringLiteral("0"),
                     QString::fromLatin1(corvina::LaunchToken)},
                    size, quenbyPort);
        const quint16 socatPort = freeLoopbackPort();
        const double socatRate =
            measure(QStringLiteral("socat"), socat, socatArguments(socatPort, 0), size, socatPort);
        const quint16 largeSocatPort = freeLoopbackPort();
        const double largeSocatRate =
            measure(QStringLiteral("socat -b"), socat,
                    socatArguments(largeSocatPort, LargeSocatBlock), size, largeSocatPort);
        if (quenbyRate <= 0 || socatRate <= 0 || largeSocatRate <= 0)
            return 1;
        quenbyRates.push_back(quenbyRate);
        socatRates.push_back(socatRate);
        largeSocatRates.push_back(largeSocatRate);
        std::printf("round %d: quenby %.0f MiB/s, socat %.0f MiB/s, socat -b %d %.0f MiB/s\n",
                    round, quenbyRate, socatRate, LargeSocatBlock, largeSocatRate);
    }

    const double quenbyMedian = median(quenbyRates);
    const double socatMedian = median(socatRates);
    const double largeSocatMedian = median(largeSocatRates);
    std::printf("file %lld MiB over loopback, median of %d rounds\n",
                static_cast<long long>(sizeMiB), rounds);
    std::printf("quenby:                %6.0f MiB/s\n", quenbyMedian);
    std::printf("socat:                 %6.0f MiB/s   ratio quenby/socat: %.2f\n", socatMedian,
                quenbyMedian / socatMedian);
    std::printf("socat -b %-8d      %6.0f MiB/s   ratio quenby/socat: %.2f\n", LargeSocatBlock,
                largeSocatMedian, quenbyMedian / largeSocatMedian);
    return 0;
}
