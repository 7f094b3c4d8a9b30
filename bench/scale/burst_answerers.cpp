// Many computers answering one search in the same second, from one network
// namespace that holds all their addresses (a benchmark tool, not a test).
//
//   burst_answerers answer FIRST COUNT ROWS [TARGET]
//       COUNT answerers at FIRST, FIRST+1, ... (250 to a block: a.b.c.1-250,
//       a.b.c+1.1-250, ...), each with ROWS matching files. Waits for a search
//       on the message port (or answers TARGET at once), then every answerer
//       sends its first datagram, all as fast as the sockets take them, and
//       its next ones spaced by the protocol's pause.
//   burst_answerers receive SECONDS [LATE_MS]
//       The reference: a plain socket on the message port with the system's
//       default buffer that reads, decodes and parses every datagram (the
//       least work a row can cost), starting LATE_MS after the first one
//       arrived. Ends after SECONDS without a datagram and prints what it
//       took and its processor time.
#include "messaging/cp949codec.h"
#include "messaging/peermessage.h"
#include "sharelists/sharelistpacker.h"
#include "sharelists/sharelistparser.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace corvina;

namespace {

[[noreturn]] void fail(const char *what)
{
    std::perror(what);
    std::exit(1);
}

qint64 nowMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

qint64 processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

sockaddr_in socketAddress(const std::string &ip, quint16 port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    if (inet_pton(AF_INET, ip.c_str(), &address.sin_addr) != 1) {
        std::fprintf(stderr, "not an IPv4 address: %s\n", ip.c_str());
        std::exit(2);
    }
    return address;
}

int boundSocket(const sockaddr_in &address)
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        fail("socket");
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        fail("bind");
    return fd;
}

std::string answererAddress(const std::string &first, int n)
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (std::sscanf(first.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d) != 4) {
        std::fprintf(stderr, "not an IPv4 address: %s\n", first.c_str());
        std::exit(2);
    }
    return std::to_string(a) + '.' + std::to_string(b) + '.' + std::to_string(c + n / 250) + '.' +
           std::to_string(d + n % 250);
}

// Every datagram of one answerer's list, as its program would send them.
QList<QByteArray> answerDatagrams(int n, const std::string &ip, int rows)
{
    QList<QByteArray> datagrams;
    ShareListPacker packer = ShareListPacker::forDatagrams(
        [&](const QByteArray &datagram) { datagrams.append(datagram); }, [](int) { return true; });
    const QString owner = QStringLiteral("PC-%1").arg(n);
    for (int i = 0; i < rows; ++i) {
        const ShareRecord record{
            QStringLiteral("burst-report-%1-%2.txt").arg(n).arg(i, 4, 10, QChar(u'0')),
            QString::number(1000 + i),
            QStringLiteral("월간 보고서"),
            QStringLiteral("C:\\공유\\보고서\\"),
            owner,
            QString::fromStdString(ip),
            {}};
        if (const auto text = shareRecordText(record))
            packer.appendShareRecord(*text);
    }
    packer.finish();
    return datagrams;
}

// The asker's address, once its search arrives on the message port.
sockaddr_in awaitSearch()
{
    const int fd = boundSocket(socketAddress("0.0.0.0", MessagePort));
    const QByteArray code = QByteArray(";") + Code::SearchRequest + ';';
    char buffer[65536];
    for (;;) {
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t got =
            recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&from), &length);
        if (got > 0 && QByteArrayView(buffer, got).contains(code)) {
            close(fd);
            from.sin_port = htons(MessagePort);
            return from;
        }
    }
}

int answer(const std::string &first, int count, int rows, const char *target)
{
    std::vector<int> sockets;
    std::vector<QList<QByteArray>> lists;
    size_t total = 0;
    for (int n = 0; n < count; ++n) {
        const std::string ip = answererAddress(first, n);
        sockets.push_back(boundSocket(socketAddress(ip, 0)));
        lists.push_back(answerDatagrams(n, ip, rows));
        total += size_t(lists.back().size());
    }
    std::printf("%d answerers ready, %zu datagrams of %d rows each answerer\n", count, total, rows);
    std::fflush(stdout);

    const sockaddr_in asker = target ? socketAddress(target, MessagePort) : awaitSearch();
    const qint64 start = nowMs();
    qint64 firstRoundMs = 0;
    qsizetype bytes = 0;
    for (qsizetype round = 0;; ++round) {
        bool any = false;
        // Each round starts one pause after the previous one began, as each
        // answerer pauses between its datagrams.
        const qint64 due = start + round * ShareListPauseMs;
        if (const qint64 wait = due - nowMs(); wait > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(wait));
        for (int n = 0; n < count; ++n) {
            if (round >= lists[n].size())
                continue;
            any = true;
            const QByteArray &datagram = lists[n][round];
            if (sendto(sockets[n], datagram.constData(), size_t(datagram.size()), 0,
                       reinterpret_cast<const sockaddr *>(&asker), sizeof asker) < 0)
                fail("sendto");
            bytes += datagram.size();
        }
        if (round == 0)
            firstRoundMs = nowMs() - start;
        if (!any)
            break;
    }
    std::printf("sent %zu datagrams (%lld kB, %lld rows) to %s; the %d first datagrams within %lld "
                "ms\n",
                total, static_cast<long long>(bytes / 1024), static_cast<long long>(count) * rows,
                inet_ntoa(asker.sin_addr), count, static_cast<long long>(firstRoundMs));
    for (const int fd : sockets)
        close(fd);
    return 0;
}

int receive(int quietSeconds, int lateMs)
{
    const int fd = boundSocket(socketAddress("0.0.0.0", MessagePort));
    int buffer = 0;
    socklen_t length = sizeof buffer;
    getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, &length);
    std::printf("reference receiver ready, default buffer %d kB\n", buffer / 1024);
    std::fflush(stdout);

    char data[65536];
    qint64 datagrams = 0, rows = 0, bytes = 0;
    qint64 cpuStart = -1;
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, datagrams == 0 ? -1 : quietSeconds * 1000) <= 0)
            break;
        if (datagrams == 0) {
            cpuStart = processCpuMs();
            if (lateMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(lateMs));
        }
        const ssize_t got = recv(fd, data, sizeof data, 0);
        if (got <= 0)
            continue;
        ++datagrams;
        bytes += got;
        rows += parseShareList(cp949::decode(QByteArray(data, got))).size();
    }
    std::printf("reference received %lld datagrams (%lld kB, %lld rows), reading from %d ms "
                "after the first; %lld ms of processor time to read, decode and parse them\n",
                static_cast<long long>(datagrams), static_cast<long long>(bytes / 1024),
                static_cast<long long>(rows), lateMs,
                static_cast<long long>(processCpuMs() - cpuStart));
    close(fd);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "answer" && (argc == 5 || argc == 6))
        return answer(argv[2], std::atoi(argv[3]), std::atoi(argv[4]),
                      argc == 6 ? argv[5] : nullptr);
    if (mode == "receive" && (argc == 3 || argc == 4))
        return receive(std::atoi(argv[2]), argc == 4 ? std::atoi(argv[3]) : 0);
    std::fprintf(stderr, "usage: burst_answerers answer FIRST COUNT ROWS [TARGET]\n"
                         "       burst_answerers receive SECONDS [LATE_MS]\n");
    return 2;
}
