// Every datagram another computer can send, through the dispatcher and every
// branch's handler behind it (presence, lists, search, file requests, download
// answers, chat). The invariant beside the sanitizers': whatever the
// datagrams, nothing is ever sent to an address that never spoke, other than
// the broadcast of this computer's own announcements. (Answers built on a
// worker thread may leave after the next datagram came in, so the check is
// against every sender so far, not only the latest.)
#include "app/corvinacore.h"
#include "fuzzsupport.h"
#include "messaging/cp949codec.h"

#include <QDir>
#include <QMutex>
#include <QSet>
#include <QTemporaryDir>

using namespace corvina;

namespace {

struct Host
{
    QTemporaryDir dir;
    CorvinaCore *core = nullptr;
    QMutex lock;
    QSet<QHostAddress> spoken;
    QHostAddress broadcast;

    Host()
    {
        fuzzApplication();
        CoreOptions o;
        o.programDir = dir.filePath(QStringLiteral("program"));
        QDir().mkpath(o.programDir);
        o.configHome = dir.filePath(QStringLiteral("config"));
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
        core->registry().AddShareEntry(dir.filePath(QStringLiteral("share")), {}, {},
                                       ShareKind::Folder);
        core->browser().expectSearchAnswers(); // so that records from anyone go in
        broadcast = QHostAddress(o.localIp);
        core->endpoint().setSendObserver([this](const QHostAddress &to, const QByteArray &) {
            QMutexLocker locked(&lock);
            if (to != broadcast && !spoken.contains(to))
                std::fprintf(stderr, "sent to %s\n", qPrintable(to.toString()));
            FUZZ_CHECK(to == broadcast || spoken.contains(to));
        });
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    static Host host;
    if (size < 1)
        return 0;
    // The first byte picks the sender, the rest is the datagram.
    const QString sender = QStringLiteral("10.0.0.%1").arg(data[0]);
    const QByteArray raw = fuzzBytes(data + 1, size - 1).left(4096);
    PeerDatagram datagram;
    datagram.sender = sender;
    datagram.code = raw.left(4);
    datagram.code.append(4 - datagram.code.size(), '\0');
    const qsizetype nul = raw.indexOf('\0');
    datagram.text = cp949::decode(nul < 0 ? raw : raw.left(nul));
    {
        QMutexLocker locked(&host.lock);
        host.spoken.insert(QHostAddress(sender));
    }
    host.core->dispatcher().WMPeerSocket(datagram);
    QCoreApplication::processEvents();
    return 0;
}
