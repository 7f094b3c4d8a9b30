/*
 * Drives quenby::FileServer over real loopback TCP connections and compares what arrives byte for
 * byte, together with the end, caption and state the server reports. A typical test writes a
 * patterned file, attaches its spies, calls start() with the arguments from serving(), connects a
 * LoopbackRequester and waits for the connection to close. The single finished() signal is then
 * read through outcomeOf(). A served file takes the server from Listening through Streaming and
 * Draining to Ended. Server and requester share one thread, so nothing in a test may block while
 * the server still has work to do.
 */
#include "fileserver.h"
#include "loopbackrequester.h"
#include "testfiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using quenby::FileServer;
using quenby::ServerArguments;
using End = quenby::FileServer::End;

namespace {

// An upper limit only: the QTRY macros return as soon as their condition holds, so a large value
// costs time just when a test fails.
constexpr int TransferPatienceMs = 20000;
// More than the kernel buffers on both ends hold, so that a requester that
// stops reading makes the server wait.
constexpr qsizetype BeyondSocketBuffers = 32 * 1024 * 1024;

ServerArguments serving(const QString &path, quint16 port, qint64 offset = 0,
                        const QString &requesterIp = QStringLiteral("127.0.0.1"))
{
    ServerArguments arguments;
    arguments.requesterIp = requesterIp;
    arguments.port = port;
    arguments.requesterName = QStringLiteral("kim");
    arguments.filePath = path;
    arguments.resumeOffset = offset;
    return arguments;
}

// The single finished() of a run: its end and caption.
struct Outcome
{
    End end;
    // Empty for EndOfFile, Stopped and RequesterStalled in these tests; only Failed comes with a
    // text.
    QString caption;
};

// Reads the first recorded signal, so one must have arrived before the call; at(0) on an empty spy
// is not allowed.
Outcome outcomeOf(const QSignalSpy &finished)
{
    const QList<QVariant> &arguments = finished.at(0);
    return {arguments.at(0).value<End>(), arguments.at(1).toString()};
}

} // namespace

class tst_FileServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A failed check in here makes Qt Test skip the tests that follow.
    void initTestCase();

    // Qt Test calls the function with the _data suffix first and then runs the test of the same
    // name once for each row it added.
    void servesFromOffset_data();
    void servesFromOffset();
    void servesFilesBeyond32Bits_data();
    void servesFilesBeyond32Bits();
    void refusesOtherAddresses_data();
    void refusesOtherAddresses();
    void refusesSecondConnection();
    void bindingFails_data();
    void bindingFails();
    void unusableFile_data();
    void unusableFile();
    void readFailureClosesConnection();
    void requesterThatSendsGetsTheWholeFile();
    void requesterThatNeverClosesIsLetGo();
    void vanishedRequesterGivesSendCaption();
    void stopWhileWaitingSendsNothing();
    void stopWhileStreamingClosesConnection();
    void timeOuts();

private:
    // Shared by all tests of the run, which is why each test picks file names of its own.
    QTemporaryDir m_folder;
};

void tst_FileServer::initTestCase()
{
    QVERIFY(m_folder.isValid());
}

void tst_FileServer::servesFromOffset_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<qint64>("offset");

    // Sizes that are no multiple of any block size a sender might use.
    const qsizetype size = 3 * 1024 * 1024 + 17;
    QTest::newRow("whole file") << "whole.bin" << size << qint64(0);
    // The size is 3145745 bytes, so this offset leaves 3145745 - 1234567 = 1911178 bytes to send.
    QTest::newRow("from the middle") << "middle.bin" << size << qint64(1234567);
    QTest::newRow("last byte") << "last.bin" << size << qint64(size - 1);
    // An offset at or past the end is no error: the requester gets an empty stream and the run
    // still ends with EndOfFile.
    QTest::newRow("at the end") << "end.bin" << size << qint64(size);
    QTest::newRow("beyond the end") << "beyond.bin" << size << qint64(size + 4096);
    // 2^62 fits into a qint64 but lies beyond any real file, so a failing seek must be treated
    // like an offset past the end.
    QTest::newRow("beyond what can be sought") << "far.bin" << size << (qint64(1) << 62);
    QTest::newRow("negative offset sends all") << "negative.bin" << size << qint64(-5);
    QTest::newRow("empty file") << "empty.bin" << qsizetype(0) << qint64(0);
    // The folder "my files" doesn't exist yet; the test creates it. Here 70001 - 3 = 69998 bytes
    // are expected.
    QTest::newRow("path with blanks") << "my files/a file (2).bin" << qsizetype(70001) << qint64(3);
}

void tst_FileServer::servesFromOffset()
{
    QFETCH(QString, fileName);
    QFETCH(qsizetype, size);
    QFETCH(qint64, offset);

    const QString path = m_folder.filePath(fileName);
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    const QByteArray data = patternBytes(size, 7);
    QVERIFY(writeFile(path, data));
    // The clamp states the rule for odd offsets: -5 becomes 0 and gives the whole file, while size
    // + 4096 becomes size and gives nothing.
    const QByteArray expected = data.mid(qBound<qint64>(0, offset, size));

    FileServer server;
    QSignalSpy listening(&server, &FileServer::listening);
    QSignalSpy finished(&server, &FileServer::finished);
    // The identity can be taken only once the file exists. Later tests are served without this
    // call, so an approved file narrows what is served but is not required.
    server.setApprovedFile(*corvina::identityOfEntry(path)); // as corvina starts it
    const quint16 port = freePort();
    server.start(serving(path, port, offset));
    // Checked without a wait: the port must be open, and listening() emitted, by the time start()
    // returns.
    QCOMPARE(listening.size(), 1);
    QCOMPARE(server.state(), FileServer::State::Listening);

    LoopbackRequester requester;
    requester.connectTo(port);
    // The stream carries the bytes of the file and nothing else, so its close is what tells the
    // requester that the file is complete.
    QTRY_VERIFY_WITH_TIMEOUT(requester.isClosed(), TransferPatienceMs);

    QVERIFY(requester.received() == expected);
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(outcomeOf(finished).end, End::EndOfFile);
    QCOMPARE(outcomeOf(finished).caption, QString());
    QCOMPARE(server.bytesSent(), qint64(expected.size()));
    QCOMPARE(server.state(), FileServer::State::Ended);
    // The port has to be free again after the run, or a later server could not use it.
    QVERIFY(!isListening(port));
}

void tst_FileServer::servesFilesBeyond32Bits_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("offset");

    const qint64 GiB = qint64(1) << 30;
    // The size is 3221225479, above 2^31 = 2147483648, so the offset doesn't fit into a signed
    // 32-bit number. The last 5 bytes are asked for.
    QTest::newRow("offset over 2 GiB") << 3 * GiB + 7 << 3 * GiB + 7 - 5;
    // The offset 5368709117 lies above 2^32. Cut to 32 bits it would become 1073741821, a place in
    // the hole far from the tail, and the 6 bytes received would not match.
    QTest::newRow("offset over 4 GiB") << 5 * GiB + 3 << 5 * GiB + 3 - 6;
}

void tst_FileServer::servesFilesBeyond32Bits()
{
    QFETCH(qint64, size);
    QFETCH(qint64, offset);

    const QString path = m_folder.filePath(QStringLiteral("sparse-%1.bin").arg(size));
    // Only these 64 bytes at the end are real data; the rest of the file is a hole that takes next
    // to no disk space.
    const QByteArray tail = patternBytes(64, 11);
    QVERIFY2(writeSparseFile(path, size, tail), "the file system needs sparse files");

    FileServer server;
    QSignalSpy finished(&server, &FileServer::finished);
    const quint16 port = freePort();
    server.start(serving(path, port, offset));

    LoopbackRequester requester;
    requester.connectTo(port);
    QTRY_VERIFY_WITH_TIMEOUT(requester.isClosed(), TransferPatienceMs);

    // At most the last 6 bytes are asked for, so the expected data always lies within the tail.
    QCOMPARE(requester.received(), tail.right(size - offset));
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(outcomeOf(finished).end, End::EndOfFile);
    QCOMPARE(server.bytesSent(), size - offset);
    QFile::remove(path);
}

void tst_FileServer::refusesOtherAddresses_data()
{
    QTest::addColumn<QString>("requesterIp");
    QTest::addColumn<QString>("connectFrom");

    QTest::newRow("requester .2, connection from .1") << "127.0.0.2"
                                                      << "127.0.0.1";
    QTest::newRow("requester .1, connection from .2") << "127.0.0.1"
                                                      << "127.0.0.2";
    // The last two rows give a requester that no connection can match: the address must be written
    // in its usual dotted form, neither as a name nor with a leading zero.
    QTest::newRow("requester given as a name") << "localhost"
                                               << "127.0.0.1";
    QTest::newRow("requester with a leading zero") << "127.0.0.01"
                                                   << "127.0.0.1";
}

// A stranger that comes first (the port is easy to guess) is sent away
// with nothing, and the file server goes on waiting for the requester.
void tst_FileServer::refusesOtherAddresses()
{
    QFETCH(QString, requesterIp);
    QFETCH(QString, connectFrom);

    const QString path = m_folder.filePath(QStringLiteral("private.bin"));
    const QByteArray data = patternBytes(100000, 3);
    QVERIFY(writeFile(path, data));

    FileServer server;
    QSignalSpy finished(&server, &FileServer::finished);
    const quint16 port = freePort();
    server.start(serving(path, port, 0, requesterIp));

    // Three in a row, to show that sending one stranger away neither uses up the server nor closes
    // its port.
    for (int i = 0; i < 3; ++i) {
        LoopbackRequester stranger;
        stranger.connectTo(port, QHostAddress(connectFrom));
        QTRY_VERIFY_WITH_TIMEOUT(stranger.isClosed(), TransferPatienceMs);
        QCOMPARE(stranger.received(), QByteArray());
    }
    QCOMPARE(server.bytesSent(), qint64(0));
    QCOMPARE(finished.size(), 0);
    QCOMPARE(server.state(), FileServer::State::Listening);

    QHostAddress requesterAddress;
    if (requesterAddress.setAddress(requesterIp) && requesterAddress.toString() == requesterIp) {
        LoopbackRequester requester;
        requester.connectTo(port, requesterAddress);
        QTRY_VERIFY_WITH_TIMEOUT(requester.isClosed(), TransferPatienceMs);
        QVERIFY(requester.received() == data);
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(outcomeOf(finished).end, End::EndOfFile);
    } else {
        // Nobody can be a requester given that way: the wait runs out.
        server.stop();
        // Read without a wait, so stop() must have emitted finished() before it returned.
        QCOMPARE(outcomeOf(finished).end, End::Stopped);
    }
}

void tst_FileServer::refusesSecondConnection()
{
    const QString path = m_folder.filePath(QStringLiteral("once.bin"));
    const QByteArray data = patternBytes(BeyondSocketBuffers, 5);
    QVERIFY(writeFile(path, data));

    FileServer server;
    QSignalSpy streaming(&server, &FileServer::streaming);
    const quint16 port = freePort();
    server.start(serving(path, port));

    LoopbackRequester first;
    // A requester that doesn't read lets the socket buffers fill, which keeps the server in
    // mid-transfer while the second one tries to connect.
    first.pauseReading();
    first.connectTo(port);
    // Waits until the first requester has been accepted; otherwise the second might be the one
    // that gets the file.
    QTRY_COMPARE(streaming.size(), 1);

    LoopbackRequester second;
    second.connectTo(port);
    // Refused, not accepted and then dropped like the strangers above: after accepting its
    // requester the server no longer listens.
    QTRY_VERIFY(second.wasRefused());
    QCOMPARE(second.received(), QByteArray());

    // The first one still gets all of it.
    first.resumeReading();
    QTRY_VERIFY_WITH_TIMEOUT(first.isClosed(), TransferPatienceMs);
    QVERIFY(first.received() == data);
}

void tst_FileServer::bindingFails_data()
{
    QTest::addColumn<QString>("takenOn");
    QTest::addColumn<int>("port");

    // The port 0 in the first two rows is a placeholder; the test replaces it with the port its
    // holder was given.
    QTest::newRow("port taken on every address") << "0.0.0.0" << 0;
    QTest::newRow("port taken on loopback") << "127.0.0.1" << 0;
    // Cut to 16 bits, 65536 + 9265 = 74801 would turn into 9265 and -1 into 65535, both usable
    // ports. The range must be checked on the full number.
    QTest::newRow("port above 65535") << QString() << 65536 + 9265;
    QTest::newRow("negative port") << QString() << -1;
}

void tst_FileServer::bindingFails()
{
    QFETCH(QString, takenOn);
    QFETCH(int, port);

    // Has to live until the end of the test, since its destruction would free the port.
    QTcpServer holder;
    if (!takenOn.isEmpty()) {
        QVERIFY(holder.listen(QHostAddress(takenOn), 0));
        port = holder.serverPort();
    }

    FileServer server;
    QSignalSpy listening(&server, &FileServer::listening);
    QSignalSpy finished(&server, &FileServer::finished);
    // The file named here is never written. The caption expected below is still the one about
    // binding, so a port that can't be had is reported ahead of a missing file.
    ServerArguments arguments = serving(m_folder.filePath(QStringLiteral("any.bin")), 0);
    arguments.port = port;
    server.start(arguments);

    // Decided before start() returns.
    QCOMPARE(listening.size(), 0);
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(outcomeOf(finished).end, End::Failed);
    QCOMPARE(outcomeOf(finished).caption,
             QString::fromUtf16(u"통신오류: 데이터 바인딩을 못했습니다."));
    QCOMPARE(server.state(), FileServer::State::Ended);
}

void tst_FileServer::unusableFile_data()
{
    QTest::addColumn<QString>("path");

    QTest::newRow("missing file") << m_folder.filePath(QStringLiteral("gone/missing.bin"));
    QTest::newRow("a folder") << m_folder.path();
    // Neither may block the event loop or stream without end.
    const QString fifo = m_folder.filePath(QStringLiteral("a pipe"));
    // Opening a pipe for reading normally blocks until a writer comes, and here none ever does. A
    // pipe left by an earlier call is accepted.
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0 || errno == EEXIST);
    QTest::newRow("a pipe without writer") << fifo;
    QTest::newRow("a device") << QStringLiteral("/dev/zero");
    // A link is never followed, even to a regular file.
    const QString target = m_folder.filePath(QStringLiteral("target.bin"));
    QVERIFY(writeFile(target, "private"));
    const QString link = m_folder.filePath(QStringLiteral("link.bin"));
    // QFile::link() fails if the name is already taken, so an existing link counts as success too.
    QVERIFY(QFile::link(target, link) || QFileInfo(link).isSymLink());
    QTest::newRow("a link to a file") << link;
    // A regular file that is not the one approved (the approved one is the
    // link's target).
    const QString other = m_folder.filePath(QStringLiteral("other.bin"));
    QVERIFY(writeFile(other, "not approved"));
    // The test looks for the word "approved" in this row name to decide whether to set an approved
    // file. Renaming the row without it would let the file be served.
    QTest::newRow("a file other than the one approved") << other;
}

void tst_FileServer::unusableFile()
{
    QFETCH(QString, path);

    FileServer server;
    // The data function has already written target.bin, so its identity can be read here. The
    // other rows run without an approved file and must fail for what their path is.
    if (QByteArray(QTest::currentDataTag()).contains("approved"))
        server.setApprovedFile(
            *corvina::identityOfEntry(m_folder.filePath(QStringLiteral("target.bin"))));
    QSignalSpy finished(&server, &FileServer::finished);
    const quint16 port = freePort();
    server.start(serving(path, port));

    LoopbackRequester requester;
    requester.connectTo(port);
    QTRY_VERIFY_WITH_TIMEOUT(requester.isClosed(), TransferPatienceMs);

    QCOMPARE(requester.received(), QByteArray());
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(outcomeOf(finished).end, End::Failed);
    // The caption quotes the path exactly as it was passed to start().
    QCOMPARE(outcomeOf(finished).caption, QString::fromUtf16(u"로컬의 파일 '") + path +
                                              QString::fromUtf16(u"'를 사용할 수 없습니다."));
}

// Unread input at the close would make the kernel reset the connection and
// drop what still waits in the queues: the end of the file.
void tst_FileServer::requesterThatSendsGetsTheWholeFile()
{
    const QString path = m_folder.filePath(QStringLiteral("talkative.bin"));
    // At 262147 bytes the file is meant to fit into the kernel's queues while the requester isn't
    // reading, unlike the files of BeyondSocketBuffers size.
    const QByteArray data = patternBytes(256 * 1024 + 3, 11);
    QVERIFY(writeFile(path, data));

    FileServer server;
    QSignalSpy allSent(&server, &FileServer::allSent);
    QSignalSpy finished(&server, &FileServer::finished);
    const quint16 port = freePort();
    server.start(serving(path, port));

    LoopbackRequester requester;
    requester.pauseReading();
    requester.connectTo(port);
    // Input the server has no use for, but which it must still take from the socket before
    // closing.
    requester.send(QByteArray(64 * 1024, 'x'));
    // Everything is in the kernel's queues before the requester reads a byte.
    QTRY_VERIFY_WITH_TIMEOUT(server.state() != FileServer::State::Streaming &&
                                 server.state() != FileServer::State::Listening,
                             TransferPatienceMs);
    // If the unread input caused a reset, it would arrive during this pause and cost the requester
    // the end of the file.
    QTest::qWait(100);
    requester.resumeReading();
    QTRY_VERIFY_WITH_TIMEOUT(requester.isClosed(), TransferPatienceMs);
    QCOMPARE(requester.received().size(), data.size());
    QVERIFY(requester.received() == data);
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(outcomeOf(finished).end, End::EndOfFile);
    QCOMPARE(allSent.size(), 1);
}

// A requester that reads everything and keeps its side open: the server
// waits for its close no longer than the drain limit, and so never holds
// one of the three file servers for good.
void tst_FileServer::requesterThatNeverClosesIsLetGo()
{
    const QString path = m_folder.filePath(QStringLiteral("held.bin"));
    const QByteArray data = patternBytes(70001, 13);
    QVERIFY(writeFile(path, data));
    FileServer server;
    QSignalSpy allSent(&server, &FileServer::allSent);
    QSignalSpy finished(&server, &FileServer::finished);
    const quint16 port = freePort();
    server.start(serving(path, port));

    // A plain socket: it reads to the end of the stream and is not closed.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    QVERIFY(fd >= 0);
    // The checks below return from the function when they fail; the guard closes the descriptor on
    // those paths as well.
    const auto closeIt = qScopeGuard([fd] { ::close(fd); });
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // This blocking call doesn't wait for the server's code: the kernel completes the handshake
    // for a listening socket while the event loop stands still.
    QCOMPARE(::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    QByteArray got;
    QVERIFY(QTest::qWaitFor(
        [&] {
            char buffer[65536];
            // Must not block, because the server runs in this same thread and sends only while
            // qWaitFor() processes events. With nothing to read yet, recv() gives -1 and the next
            // round tries again.
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0)
                got.append(buffer, n);
            return n == 0; // the server's end of the stream
        },
        TransferPatienceMs));
    QVERIFY(got == data);
    QCOMPARE(allSent.size(), 1);
    // The requester has seen the end of the stream, but its own side is still open, so the server
    // is waiting for that close.
    QCOMPARE(server.state(), FileServer::State::Draining);
    // The 5 seconds on top are slack for a busy machine. The run counts as a full success although
    // the requester never closed.
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, FileServer::DrainLimitMs + 5000);
    QCOMPARE(outcomeOf(finished).end, End::EndOfFile);
    QCOMPARE(server.state(), FileServer::State::Ended);
}

// /proc/self/mem reads this process's memory at the file position: a page
// followed by an unmapped one is a file whose reading fails part-way.
void tst_FileServer::readFailureClosesConnection()
{
    const long page = ::sysconf(_SC_PAGESIZE);
    void *mapped = ::mmap(nullptr, size_t(2 * page), PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    QVERIFY(mapped != MAP_FAILED);
    const QByteArray readable = patternBytes(page, 13);
    std::memcpy(mapped, readable.constData(), size_t(page));
    // Removing the second page leaves exactly one readable page, so a read that crosses the border
    // returns the bytes before it and the following read fails.
    QCOMPARE(::munmap(static_cast<char *>(mapped) + page, size_t(page)), 0);

    const QString path = QStringLiteral("/proc/self/mem");
    FileServer server;
    QSignalSpy finished(&server, &FileServer::finished);
    const quint16 port = freePort();
    // In this file a position is a memory address, so the start of the mapping serves as the
    // resume offset. Such a file reports a size of 0, so the server has to read until the end or
    // an error instead of relying on the size.
    server.start(serving(path, port, qint64(reinterpret_cast<quintptr>(mapped))));

    LoopbackRequester requester;
    requester.connectTo(port);
    QTRY_VERIFY_WITH_TIMEOUT(requester.isClosed(), TransferPatienceMs);
    ::munmap(mapped, size_t(page));

    // What was read before the failure is still delivered; only finished() tells that the file was
    // cut short.
    QCOMPARE(requester.received(), readable);
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(outcomeOf(finished).end, End::Failed);
    QCOMPARE(outcomeOf(finished).caption, QString::fromUtf16(u"로컬의 파일 '") + path +
                                              QString::fromUtf16(u"'를 읽을 수 없습니다."));
}

void tst_FileServer::vanishedRequesterGivesSendCaption()
{
    const QString path = m_folder.filePath(QStringLiteral("abandoned.bin"));
    // Larger than the buffers, so there is still data to send when the connection breaks. A small
    // file could already have been handed over completely.
    QVERIFY(writeFile(path, patternBytes(BeyondSocketBuffers, 17)));

    FileServer server;
    QSignalSpy finished(&server, &FileServer::finished);
    const quint16 port = freePort();
    server.start(serving(path, port));

    LoopbackRequester requester;
    requester.pauseReading();
    requester.connectTo(port);
    // Makes sure that the transfer is under way, so that the abort hits a streaming server and not
    // a waiting one.
    QTRY_VERIFY(server.bytesSent() > 0);
    // Breaks the connection off without an orderly close; the server notices when it can't send
    // any more and must report Failed, not a stall.
    requester.abort();

    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, TransferPatienceMs);
    QCOMPARE(outcomeOf(finished).end, End::Failed);
    QCOMPARE(outcomeOf(finished).caption,
             QString::fromUtf16(u"통신오류: 데이타를 전송할 수 없는 상태입니다."));
}

void tst_FileServer::stopWhileWaitingSendsNothing()
{
    const QString path = m_folder.filePath(QStringLiteral("never.bin"));
    QVERIFY(writeFile(path, patternBytes(1000, 19)));

    FileServer server;
    QSignalSpy finished(&server, &FileServer::finished);
    const quint16 port = freePort();
    server.start(serving(path, port));
    // Called before the event loop has run again, so no connection can have been accepted.
    server.stop();

    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(outcomeOf(finished).end, End::Stopped);
    QCOMPARE(outcomeOf(finished).caption, QString());

    LoopbackRequester requester;
    requester.connectTo(port);
    // The refusal shows that stop() closed the listening socket too.
    QTRY_VERIFY(requester.wasRefused());
    QCOMPARE(requester.received(), QByteArray());
    QCOMPARE(server.bytesSent(), qint64(0));
}

void tst_FileServer::stopWhileStreamingClosesConnection()
{
    const QString path = m_folder.filePath(QStringLiteral("halfway.bin"));
    const QByteArray data = patternBytes(BeyondSocketBuffers, 23);
    QVERIFY(writeFile(path, data));

    FileServer server;
    QSignalSpy finished(&server, &FileServer::finished);
    const quint16 port = freePort();
    server.start(serving(path, port));

    LoopbackRequester requester;
    requester.pauseReading();
    requester.connectTo(port);
    // Some data must have been sent first, or this would only repeat the case of a server stopped
    // while waiting.
    QTRY_VERIFY(server.bytesSent() > 0);
    server.stop();
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(outcomeOf(finished).end, End::Stopped);
    QCOMPARE(outcomeOf(finished).caption, QString());

    // What was sent arrives, then the end of data; nothing more.
    requester.resumeReading();
    QTRY_VERIFY_WITH_TIMEOUT(requester.isClosed(), TransferPatienceMs);
    // stop() closes the connection in an orderly way: each byte counted by bytesSent() still
    // reaches the requester, even those waiting in the kernel's queues at that moment.
    QCOMPARE(requester.received().size(), server.bytesSent());
    // The requester read nothing before the stop, so the server can't have got further than the
    // buffers allow, well short of 32 MiB.
    QVERIFY(requester.received().size() < data.size());
    QVERIFY(requester.received() == data.left(requester.received().size()));
}

// The ten-second waits side by side: a requester that never connects, one
// that stops reading, and one that reads slowly but never stops.
void tst_FileServer::timeOuts()
{
    const QString path = m_folder.filePath(QStringLiteral("slow.bin"));
    const QByteArray data = patternBytes(BeyondSocketBuffers, 29);
    QVERIFY(writeFile(path, data));

    // Three servers run at the same time, so the test takes about as long as one wait instead of
    // the sum of them.
    FileServer unvisited;
    QSignalSpy unvisitedFinished(&unvisited, &FileServer::finished);
    const quint16 unvisitedPort = freePort();
    FileServer stalled;
    QSignalSpy stalledFinished(&stalled, &FileServer::finished);
    const quint16 stalledPort = freePort();
    FileServer trickling;
    QSignalSpy tricklingFinished(&trickling, &FileServer::finished);
    const quint16 tricklingPort = freePort();

    QElapsedTimer clock;
    // Started before the servers, so the elapsed time can't come out shorter than a limit that was
    // really kept.
    clock.start();
    unvisited.start(serving(path, unvisitedPort));
    stalled.start(serving(path, stalledPort));
    trickling.start(serving(path, tricklingPort));
    LoopbackRequester stopped;
    stopped.pauseReading();
    stopped.connectTo(stalledPort);
    LoopbackRequester slow;
    // Reads in small steps, so there is always some progress, though far too little to finish the
    // file while the other two run out of time.
    slow.readSlowly(16 * 1024, 500);
    slow.connectTo(tricklingPort);

    QTRY_COMPARE_WITH_TIMEOUT(unvisitedFinished.size(), 1, 2 * FileServer::ConnectionWaitMs);
    // Guards against giving up too early; the timeout of the line before guards against giving up
    // too late.
    QVERIFY(clock.elapsed() >= FileServer::ConnectionWaitMs);
    QCOMPARE(outcomeOf(unvisitedFinished).end, End::Failed);
    QCOMPARE(outcomeOf(unvisitedFinished).caption,
             QString::fromUtf16(u"통신오류: 대기시간 초과입니다."));
    QVERIFY(!isListening(unvisitedPort));

    QTRY_COMPARE_WITH_TIMEOUT(stalledFinished.size(), 1, 2 * FileServer::StallLimitMs);
    QVERIFY(clock.elapsed() >= FileServer::StallLimitMs);
    // A stall has an end of its own and no caption, unlike the requester that never came, which
    // counts as Failed.
    QCOMPARE(outcomeOf(stalledFinished).end, End::RequesterStalled);
    QCOMPARE(outcomeOf(stalledFinished).caption, QString());
    QCOMPARE(stalled.state(), FileServer::State::Ended);

    // Still served: it kept taking data all along.
    QVERIFY(tricklingFinished.isEmpty());
    // The stall limit has passed since the start, yet this server goes on: the limit applies to
    // time without progress and not to the transfer as a whole.
    QCOMPARE(trickling.state(), FileServer::State::Streaming);
    QVERIFY(slow.received().size() > 0);

    stopped.resumeReading();
    QTRY_VERIFY_WITH_TIMEOUT(stopped.isClosed(), TransferPatienceMs);
    // Giving up on a stalled requester doesn't discard what was already sent: once it reads again
    // it gets exactly those bytes and then the end of the stream.
    QCOMPARE(stopped.received().size(), stalled.bytesSent());
    QVERIFY(stopped.received().size() < data.size());
    QVERIFY(stopped.received() == data.left(stopped.received().size()));

    // Reads the rest at full speed, which shows that the slow phase lost nothing and keeps the
    // test short.
    slow.resumeReading();
    QTRY_VERIFY_WITH_TIMEOUT(slow.isClosed(), TransferPatienceMs);
    QVERIFY(slow.received() == data);
    QCOMPARE(outcomeOf(tricklingFinished).end, End::EndOfFile);
}

// The server needs an event loop but no window, so a QCoreApplication is enough. The moc file is
// included because the class with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(tst_FileServer)
#include "tst_quenbyfileserver.moc"
