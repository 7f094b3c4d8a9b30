#include "app/corvinacore.h"
#include "channel/channeldirectory.h"
#include "channel/channelserver.h"
#include "coreinternals.h"
#include "loopbackcoreoptions.h"
#include "messaging/peerendpoint.h"
#include "platform/wirepath.h"
#include "registry/sharepassword.h"
#include "testports.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

#include <memory>

using namespace corvina;
using namespace Qt::StringLiterals;

namespace {

quint16 testPort()
{
    return ::testPort(5521);
}

const QHostAddress HostA(u"127.0.0.2"_s);
const QHostAddress HostB(u"127.0.0.3"_s);

QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(random.generate() & 0xFF);
    return bytes;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

} // namespace

// Files between two Corvina computers whose identities were proved: over
// one TLS connection, many asked at once, each checked by its SHA-256; no
// file server process, and nothing a forged datagram can end.
class tst_ChannelFiles : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void aFolderComesOverTheChannel();
    void passwordsAndRefusals();
    void aResumeProvesItsPart_data();
    void aResumeProvesItsPart();
    void theQueueGoesOnAfterALostConnection();
    void aPinnedComputerIsNotAskedInTheClear();

private:
    std::unique_ptr<CorvinaCore> startCore(const QString &name, const QHostAddress &address,
                                           const QHostAddress &to);
    // Starts A and B and waits until A proved B's identity.
    bool startBoth();
    QString share(const QString &folder, const QString &password = {});
    quint64 add(const QString &name, bool overwrite = true, const QString &password = {});
    DownloadEntry entry(quint64 id) const;
    bool waitForEnd(const QList<quint64> &ids, int timeoutMs = 20000);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CorvinaCore> m_a;
    std::unique_ptr<CorvinaCore> m_b;
    QString m_shared;     // on B
    QString m_wireFolder; // the same, as it travels
};

std::unique_ptr<CorvinaCore> tst_ChannelFiles::startCore(const QString &name,
                                                         const QHostAddress &address,
                                                         const QHostAddress &to)
{
    CoreOptions o = loopbackCoreOptions(m_dir->filePath(name), address, name, testPort(), {to});
    o.identifyNetwork = [](const QHostAddress &) { return NetworkIdentity{}; };
    o.headless = true;
    auto core = std::make_unique<CorvinaCore>(o);
    if (core->startUp() != CorvinaCore::StartupResult::Started)
        return nullptr;
    return core;
}

bool tst_ChannelFiles::startBoth()
{
    m_a = startCore(u"PC-A"_s, HostA, HostB);
    m_b = startCore(u"PC-B"_s, HostB, HostA);
    if (!m_a || !m_b)
        return false;
    return QTest::qWaitFor(
        [&] {
            const auto status = m_a->channels()->status(HostB.toString());
            return status && status->state == ChannelDirectory::State::Verified;
        },
        10000);
}

QString tst_ChannelFiles::share(const QString &folder, const QString &password)
{
    m_shared = m_dir->filePath(folder);
    QDir().mkpath(m_shared);
    m_b->registry().addEntry(m_shared, u"모음"_s,
                             password.isEmpty() ? QString() : scramblePassword(password),
                             ShareKind::Folder);
    m_wireFolder = wirepath::toWire(m_shared).value_or(QString()) + u'\\';
    return m_shared;
}

quint64 tst_ChannelFiles::add(const QString &name, bool overwrite, const QString &password)
{
    const QString target = m_a->env().downloadDir + u'/' + name;
    return m_a->downloads()
        .addDownload(name, u"PC-B"_s, HostB.toString(), m_wireFolder, target, overwrite,
                     password.isEmpty() ? QString() : scramblePassword(password))
        .id;
}

DownloadEntry tst_ChannelFiles::entry(quint64 id) const
{
    const std::optional<int> row = m_a->downloads().list().rowOf(id);
    return row ? m_a->downloads().list().entry(*row) : DownloadEntry{};
}

bool tst_ChannelFiles::waitForEnd(const QList<quint64> &ids, int timeoutMs)
{
    const auto ended = [&] {
        for (quint64 id : ids) {
            const DownloadState state = entry(id).state;
            if (state == DownloadState::Waiting || state == DownloadState::Connecting ||
                state == DownloadState::Transferring)
                return false;
        }
        return true;
    };
    return QTest::qWaitFor(ended, timeoutMs);
}

void tst_ChannelFiles::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
}

void tst_ChannelFiles::cleanup()
{
    m_a.reset();
    m_b.reset();
    m_dir.reset();
}

// A folder of small files and a larger one, asked for at once: they come
// whole over one connection, keep their modification times, and no file
// server is started. Forged refusals in the owner's name change nothing.
void tst_ChannelFiles::aFolderComesOverTheChannel()
{
    QVERIFY(startBoth());
    const QString folder = share(u"shared"_s);
    QList<QByteArray> contents;
    constexpr int Files = 120;
    for (int i = 0; i < Files; ++i) {
        contents.append(randomBytes(i == 7 ? 3 * 1024 * 1024 + 17 : 4096 + i, quint32(i)));
        QVERIFY(writeFile(folder + u"/파일 %1.bin"_s.arg(i), contents.last()));
    }
    QVERIFY(writeFile(folder + u"/empty.bin"_s, {}));
    const QDateTime modified = QDateTime::fromSecsSinceEpoch(1600000000);
    {
        QFile f(folder + u"/파일 3.bin"_s);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    QSignalSpy sending(CoreInternals::channelServer(*m_b), &ChannelServer::fileSending);
    QList<quint64> ids;
    for (int i = 0; i < Files; ++i)
        ids.append(add(u"파일 %1.bin"_s.arg(i)));
    ids.append(add(u"empty.bin"_s));
    // Forged in the owner's name: a refusal, a grant and a started server.
    QUdpSocket forger;
    QVERIFY(forger.bind(HostB, 0));
    const QString path = m_wireFolder + u"파일 7.bin"_s;
    const QStringList forged{u"@_+O;"_s, u"@_+V;"_s, u"@_+M;"_s, u"@_+I;"_s + path + u";1"_s,
                             u"@_+K;"_s + path + u";9999;1"_s};
    for (const QString &text : forged)
        forger.writeDatagram(text.toLatin1(), HostA, testPort());
    m_a->downloads().runQueue();
    QVERIFY(waitForEnd(ids));
    for (int i = 0; i < Files; ++i) {
        const DownloadEntry e = entry(ids.at(i));
        QCOMPARE(e.state, DownloadState::Complete);
        QVERIFY2(readFile(e.localTarget) == contents.at(i), qPrintable(e.fileName));
    }
    QCOMPARE(entry(ids.last()).state, DownloadState::Complete);
    QCOMPARE(QFileInfo(entry(ids.last()).localTarget).size(), 0);
    QCOMPARE(QFileInfo(entry(ids.at(3)).localTarget).lastModified(), modified);
    QCOMPARE(sending.size(), Files + 1); // each once, over the channel
    QCOMPARE(CoreInternals::fileService(*m_b).runningFileServers(), 0);
    QCOMPARE(CoreInternals::channelServer(*m_b)->connectionCount() <= 1, true);
}

// A protected file comes with its password, inside the channel; a wrong one
// and a file that is not offered fail as the described way's refusals do,
// and the guessing limit holds for the requester's identity.
void tst_ChannelFiles::passwordsAndRefusals()
{
    QVERIFY(startBoth());
    const QString folder = share(u"secret"_s, u"열려라"_s);
    QVERIFY(writeFile(folder + u"/a.txt"_s, "alpha"));
    const quint64 right = add(u"a.txt"_s, true, u"열려라"_s);
    m_a->downloads().runQueue();
    QVERIFY(waitForEnd({right}));
    QCOMPARE(entry(right).state, DownloadState::Complete);
    QCOMPARE(readFile(entry(right).localTarget), QByteArray("alpha"));

    m_a->downloads().remove({right});
    QList<quint64> wrong;
    for (int i = 0; i < FileService::WrongPasswordLimit; ++i) {
        wrong.append(add(u"a.txt"_s, true, u"틀림"_s));
        m_a->downloads().runQueue();
        QVERIFY(waitForEnd({wrong.last()}));
        QCOMPARE(entry(wrong.last()).failure, DownloadFailure::NoSuchFile);
        m_a->downloads().remove({wrong.last()});
    }
    // Locked now, even for the right one.
    const quint64 locked = add(u"a.txt"_s, true, u"열려라"_s);
    const quint64 missing = add(u"nothing.txt"_s, true, u"열려라"_s);
    m_a->downloads().runQueue();
    QVERIFY(waitForEnd({locked, missing}));
    QCOMPARE(entry(locked).failure, DownloadFailure::NoSuchFile);
    QCOMPARE(entry(missing).failure, DownloadFailure::NoSuchFile);
}

void tst_ChannelFiles::aResumeProvesItsPart_data()
{
    QTest::addColumn<bool>("partMatches");
    QTest::addColumn<bool>("fromStart");
    QTest::newRow("the part is the file's beginning") << true << false;
    QTest::newRow("the part was changed") << false << false;
    QTest::newRow("the start asked for again") << true << true;
}

// A local part is continued only when its SHA-256 is the owner's own
// beginning; a changed one is fetched anew, and the file ends whole.
void tst_ChannelFiles::aResumeProvesItsPart()
{
    QFETCH(bool, partMatches);
    QFETCH(bool, fromStart);
    QVERIFY(startBoth());
    const QString folder = share(u"shared"_s);
    const QByteArray content = randomBytes(2 * 1024 * 1024, 5);
    QVERIFY(writeFile(folder + u"/big.bin"_s, content));
    constexpr qint64 Part = 700 * 1000;
    QByteArray part = content.left(Part);
    if (!partMatches)
        part[12345] = char(part[12345] ^ 0x20);
    QDir().mkpath(m_a->env().downloadDir);
    QVERIFY(writeFile(m_a->env().downloadDir + u"/big.bin"_s, part));
    QSignalSpy sending(CoreInternals::channelServer(*m_b), &ChannelServer::fileSending);
    const quint64 id = add(u"big.bin"_s, false);
    if (fromStart)
        m_a->downloads().requeueTold({id}, true);
    m_a->downloads().runQueue();
    QVERIFY(waitForEnd({id}));
    QCOMPARE(entry(id).state, DownloadState::Complete);
    QVERIFY(readFile(entry(id).localTarget) == content);
    QCOMPARE(sending.size(), 1);
    QCOMPARE(sending.first().at(2).toLongLong(), partMatches && !fromStart ? Part : 0);
}

// The connection goes in the middle of a large file: that file continues
// from its proved part on a new connection, and the files asked for after
// it come as well.
void tst_ChannelFiles::theQueueGoesOnAfterALostConnection()
{
    QVERIFY(startBoth());
    const QString folder = share(u"shared"_s);
    const QByteArray big = randomBytes(96 * 1024 * 1024, 9);
    QVERIFY(writeFile(folder + u"/big.bin"_s, big));
    QList<QByteArray> small;
    for (int i = 0; i < 10; ++i) {
        small.append(randomBytes(5000, quint32(100 + i)));
        QVERIFY(writeFile(folder + u"/s%1.bin"_s.arg(i), small.last()));
    }
    QSignalSpy sending(CoreInternals::channelServer(*m_b), &ChannelServer::fileSending);
    QList<quint64> ids{add(u"s0.bin"_s), add(u"big.bin"_s)};
    for (int i = 1; i < 10; ++i)
        ids.append(add(u"s%1.bin"_s.arg(i)));
    // Well into the large file (16 MiB of it sent), the owner's end of the
    // connection goes.
    ChannelServer *server = CoreInternals::channelServer(*m_b);
    bool cut = false;
    connect(server, &ChannelServer::fileSending, this, [&](const QString &, const QString &path) {
        if (cut || !path.endsWith(u"big.bin"_s))
            return;
        cut = true;
        for (QSslSocket *socket : server->findChildren<QSslSocket *>()) {
            auto sent = std::make_shared<qint64>(0);
            connect(socket, &QSslSocket::encryptedBytesWritten, socket, [socket, sent](qint64 n) {
                if ((*sent += n) > 16 * 1024 * 1024 &&
                    socket->state() == QAbstractSocket::ConnectedState)
                    socket->disconnectFromHost();
            });
        }
    });
    m_a->downloads().runQueue();
    QVERIFY(waitForEnd(ids, 60000));
    for (int i = 0; i < ids.size(); ++i)
        QCOMPARE(entry(ids.at(i)).state, DownloadState::Complete);
    QVERIFY(readFile(entry(ids.at(1)).localTarget) == big);
    for (int i = 0; i < 10; ++i)
        QCOMPARE(readFile(entry(ids.at(i == 0 ? 0 : i + 1)).localTarget), small.at(i));
    // The large file was sent twice: the second time from its part on.
    qint64 resumedFrom = -1;
    for (const QList<QVariant> &s : std::as_const(sending))
        if (s.at(1).toString().endsWith(u"big.bin"_s) && s.at(2).toLongLong() > 0)
            resumedFrom = s.at(2).toLongLong();
    QVERIFY(resumedFrom > 0);
}

// A computer whose identity is pinned is asked over its channel or not at
// all: with its channel gone, its files fail with their own reason and no
// request goes in the clear, until the user allows that for it.
void tst_ChannelFiles::aPinnedComputerIsNotAskedInTheClear()
{
    QVERIFY(startBoth());
    const QString folder = share(u"shared"_s);
    QVERIFY(writeFile(folder + u"/a.txt"_s, "alpha"));
    CoreInternals::channelServer(*m_b)->close();
    const quint64 id = add(u"a.txt"_s);
    m_a->downloads().runQueue();
    QVERIFY(waitForEnd({id}));
    // Asked the described way, B would have refused for want of a file
    // server (none is beside its program here).
    QCOMPARE(entry(id).failure, DownloadFailure::ChannelUnreachable);

    QVERIFY(m_a->allowInTheClear(u"pc-b"_s, true));
    m_a->downloads().requeue({id});
    QVERIFY(waitForEnd({id}));
    QCOMPARE(entry(id).failure, DownloadFailure::NoFileServer);
}

QTEST_GUILESS_MAIN(tst_ChannelFiles)
#include "tst_channelfiles.moc"
