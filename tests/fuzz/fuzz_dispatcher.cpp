// Every datagram another computer can send, through the dispatcher and every
// branch's handler behind it (presence, lists, search, file requests, download
// answers, chat). The invariant beside the sanitizers': whatever the
// datagrams, nothing is ever sent to an address that did not ask, other than
// the broadcast of this computer's own announcements. What the handlers send
// at once goes to this input's sender only. Answers built on a worker thread
// may leave after later inputs came in, so they may go to any sender of the
// last seconds; senders come from a space of 2^24 addresses, so an address
// taken from a datagram's fields is practically never among them.
#include "app/corvinacore.h"
#include "coreinternals.h"
#include "fuzzsupport.h"
#include "messaging/cp949codec.h"

#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>

using namespace corvina;

namespace {

// The longest a worker's answer may come after its request.
constexpr qint64 WorkerWindowMs = 15000;

struct Host
{
    QTemporaryDir dir;
    CorvinaCore *core = nullptr;
    ShareBrowser search;
    QMutex lock;
    QHostAddress current;               // this input's sender
    QHash<QHostAddress, qint64> spoken; // sender -> when it last spoke
    QElapsedTimer clock;
    QHostAddress broadcast;

    Host()
    {
        fuzzApplication();
        CoreOptions o;
        o.programDir = dir.filePath(QStringLiteral("program"));
        QDir().mkpath(o.programDir);
        o.configHome = dir.filePath(QStringLiteral("config"));
        o.stateHome = dir.filePath(QStringLiteral("state"));
        o.userDownloads = dir.filePath(QStringLiteral("downloads"));
        o.sambaConfig = dir.filePath(QStringLiteral("none.conf"));
        o.localIp = QStringLiteral("127.0.0.2");
        o.computerName = QStringLiteral("FUZZ");
        o.receiveAddress = QHostAddress(o.localIp);
        o.port = 0; // nothing real goes anywhere
        o.broadcastTargets = {QHostAddress(o.localIp)};
        core = new CorvinaCore(o);
        core->resolvePaths();
        core->startUp();
        // A shared file, so that requests find something to answer.
        QFile shared(dir.filePath(QStringLiteral("share/a.txt")));
        QDir().mkpath(dir.filePath(QStringLiteral("share")));
        if (shared.open(QIODevice::WriteOnly))
            shared.write("abc");
        shared.close();
        core->registry().addEntry(dir.filePath(QStringLiteral("share")), {}, {}, ShareKind::Folder);
        core->searchShares(search, QStringLiteral("zz")); // records from anyone go in
        broadcast = QHostAddress(o.localIp);
        clock.start();
        CoreInternals::endpoint(*core).setSendObserver([this](const QHostAddress &to,
                                                              const QByteArray &) {
            QMutexLocker locked(&lock);
            if (to == broadcast)
                return;
            const bool fromHandler = QThread::currentThread() == qApp->thread();
            const bool allowed =
                fromHandler ? to == current
                            : clock.elapsed() - spoken.value(to, -WorkerWindowMs) < WorkerWindowMs;
            if (!allowed)
                std::fprintf(stderr, "sent to %s\n", qPrintable(to.toString()));
            FUZZ_CHECK(allowed);
        });
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    static Host host;
    if (size < 3)
        return 0;
    // The first three bytes pick the sender, the rest is the datagram.
    const QString sender = QStringLiteral("10.%1.%2.%3").arg(data[0]).arg(data[1]).arg(data[2]);
    const QByteArray raw = fuzzBytes(data + 3, size - 3).left(4096);
    const PeerDatagram datagram = PeerDatagram::fromBytes(sender, raw);
    {
        QMutexLocker locked(&host.lock);
        host.current = QHostAddress(sender);
        const qint64 now = host.clock.elapsed();
        host.spoken.insert(host.current, now);
        if (host.spoken.size() > 4096)
            host.spoken.removeIf(
                [now](const auto &s) { return now - s.value() >= WorkerWindowMs; });
    }
    host.search.expectSearchAnswers(); // always within the answer wait
    CoreInternals::dispatcher(*host.core).dispatch(datagram);
    QCoreApplication::processEvents();
    return 0;
}
