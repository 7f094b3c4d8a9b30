#include "loopbackreader.h"

#include <QElapsedTimer>
#include <QThread>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace {

sockaddr_in loopback(quint16 port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

int connectWithPatience(quint16 port, int patienceMs)
{
    QElapsedTimer waited;
    waited.start();
    const sockaddr_in address = loopback(port);
    while (waited.elapsed() < patienceMs) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return -1;
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
            return fd;
        ::close(fd);
        QThread::msleep(2);
    }
    return -1;
}

} // namespace

std::optional<ReadResult> readAllFrom(quint16 port, int connectPatienceMs)
{
    const int fd = connectWithPatience(port, connectPatienceMs);
    if (fd < 0)
        return std::nullopt;

    std::vector<char> buffer(1 << 20);
    ReadResult result;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const ssize_t count = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (count > 0) {
            result.bytes += count;
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        break;
    }
    result.nanoseconds = clock.nsecsElapsed();
    ::close(fd);
    return result;
}

quint16 freeLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    quint16 port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0)
        ::close(fd);
    return port;
}
