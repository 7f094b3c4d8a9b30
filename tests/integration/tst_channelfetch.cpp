/*
 * Runs a ChannelFetch in one process with a QSslServer that plays the file's owner, and checks how
 * each fetch ends. One test goes through a table of owners: the server answers a hello, then a
 * file request with a header, data frames and a closing digest, and the table's row decides what
 * is spoilt on the way. The other lets the server prove an identity that was not pinned and checks
 * that no data reaches it. Both ends share one thread, so nothing moves until the test waits in
 * the event loop.
 */
#include "channel/channelframes.h"
#include "channel/channelidentity.h"
#include "channel/channeltls.h"
#include "channel/sha256.h"
#include "downloads/channelfetch.h"

#include <QFile>
#include <QSignalSpy>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace corvina;
using namespace Qt::StringLiterals;

namespace {

enum class Owner {
    Honest,       // the file as it is, and its SHA-256
    FlippedByte,  // one byte of the stream differs from the file the hash is of
    RunsLong,     // more bytes than the header announced
    EndsEarly,    // the end before the last byte
    AnotherProof, // the header names an offset that was not asked
};

} // namespace

// Stands outside the unnamed namespace because the macro specialises a Qt template, which has to
// be done at global scope.
Q_DECLARE_METATYPE(Owner)

// The requester's end against an owner that speaks the channel's frames as
// this test makes it: what arrives counts only when it is the owner's
// file, byte for byte.
class tst_ChannelFetch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void streamsThatAreNotTheFile_data();
    void streamsThatAreNotTheFile();
    void anotherIdentityIsRefused();

private:
    QTemporaryDir m_dir;
    ChannelIdentity m_owner;
    ChannelIdentity m_requester;
};

void tst_ChannelFetch::initTestCase()
{
    // Made once and shared by all rows; each identity has its own path, so the two fingerprints
    // differ.
    m_owner = loadOrCreateIdentity(m_dir.filePath(u"owner"_s), u"OWNER"_s).identity;
    m_requester = loadOrCreateIdentity(m_dir.filePath(u"requester"_s), u"ME"_s).identity;
    QVERIFY(m_owner.isValid() && m_requester.isValid());
}

void tst_ChannelFetch::streamsThatAreNotTheFile_data()
{
    // The column names and types must match the QFETCH lines of the test.
    QTest::addColumn<Owner>("owner");
    QTest::addColumn<ChannelFetch::Outcome>("outcome");
    QTest::newRow("honest") << Owner::Honest << ChannelFetch::Outcome::Complete;
    QTest::newRow("a flipped byte") << Owner::FlippedByte << ChannelFetch::Outcome::NotVerified;
    QTest::newRow("runs long") << Owner::RunsLong << ChannelFetch::Outcome::Broken;
    QTest::newRow("ends early") << Owner::EndsEarly << ChannelFetch::Outcome::Broken;
    QTest::newRow("an offset not asked")
        << Owner::AnotherProof << ChannelFetch::Outcome::ConnectionLost;
}

void tst_ChannelFetch::streamsThatAreNotTheFile()
{
    QFETCH(Owner, owner);
    QFETCH(ChannelFetch::Outcome, outcome);
    // 307207 bytes, not a multiple of the 64 KiB used per frame, so the last frame is a short one.
    QByteArray file(300 * 1024 + 7, Qt::Uninitialized);
    for (qsizetype i = 0; i < file.size(); ++i)
        file[i] = char((i * 131 + 7) & 0xFF);
    Sha256 hash;
    hash.add(file);

    QSslServer server;
    server.setSslConfiguration(channelTlsConfiguration(m_owner));
    // Port 0 lets the system choose a free port; serverPort() gives it to the plan below.
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    connect(&server, &QTcpServer::pendingConnectionAvailable, this, [&] {
        auto *socket = static_cast<QSslSocket *>(server.nextPendingConnection());
        // One read may bring several frames or part of one, so the reader is kept by the lambda
        // for as long as the connection lasts.
        auto reader = std::make_shared<ChannelFrameReader>();
        connect(socket, &QSslSocket::readyRead, socket, [=, &file, &hash] {
            reader->append(socket->readAll());
            while (const auto frame = reader->next()) {
                if (frame->type == ChannelFrame::Type::Hello) {
                    socket->write(ChannelFrame::hello(u"OWNER"_s));
                    continue;
                }
                QCOMPARE(frame->type, ChannelFrame::Type::FileRequest);
                const auto request = ChannelFileRequest::read(frame->payload);
                QVERIFY(request);
                ChannelFileHeader header{request->id, ChannelFileHeader::Result::Granted,
                                         file.size(), 0, 0};
                // Only the header is wrong here: the whole file and its true digest still follow.
                if (owner == Owner::AnotherProof)
                    header.from = 1000;
                socket->write(
                    ChannelFrame::encode(ChannelFrame::Type::FileHeader, header.encode()));
                QByteArray stream = file;
                // Byte 200000 goes from 0xC7 to 0xC6, in the fourth data frame. The length stays
                // right, so only the digest can tell.
                if (owner == Owner::FlippedByte)
                    stream[200000] = char(stream[200000] ^ 1);
                // 307211 bytes go out where the header announced 307207.
                if (owner == Owner::RunsLong)
                    stream += "more";
                if (owner == Owner::EndsEarly)
                    stream.chop(1);
                for (qsizetype at = 0; at < stream.size(); at += 64 * 1024)
                    socket->write(ChannelFrame::encode(ChannelFrame::Type::FileData,
                                                       stream.mid(at, 64 * 1024)));
                // The digest is of the unspoilt file in every row, so a spoilt stream never comes
                // with a hash that fits it.
                socket->write(ChannelFrame::encode(ChannelFrame::Type::FileEnd, hash.digest()));
            }
        });
    });

    ChannelFetch fetch(m_requester, u"ME"_s);
    // The spies are in place before plan(), so no early signal is missed.
    QSignalSpy ended(&fetch, &ChannelFetch::ended);
    QSignalSpy verified(&fetch, &ChannelFetch::verified);
    // The rows share one directory; a name per row keeps a file left by one from being met by the
    // next.
    const QString target = m_dir.filePath(u"got-%1"_s.arg(int(owner)));
    fetch.plan({QHostAddress(), u"127.0.0.1"_s, server.serverPort(), m_owner.fingerprint},
               {{1, u"C:\\share\\file.bin"_s, {}, target, 0}});
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 10000);
    QCOMPARE(ended.first().at(0).toULongLong(), 1u);
    QCOMPARE(ended.first().at(1).value<ChannelFetch::Outcome>(), outcome);
    // Only the owner's file is ever told verified.
    QCOMPARE(verified.size(), outcome == ChannelFetch::Outcome::Complete ? 1 : 0);
    if (outcome == ChannelFetch::Outcome::Complete) {
        QFile got(target);
        QVERIFY(got.open(QIODevice::ReadOnly));
        QVERIFY(got.readAll() == file);
    }
}

// An owner that proves another identity than the one pinned is not asked
// for anything.
void tst_ChannelFetch::anotherIdentityIsRefused()
{
    QSslServer server;
    server.setSslConfiguration(channelTlsConfiguration(m_owner));
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    // Set by any decrypted byte, a hello included, not just by a file request.
    bool asked = false;
    connect(&server, &QTcpServer::pendingConnectionAvailable, this, [&] {
        auto *socket = static_cast<QSslSocket *>(server.nextPendingConnection());
        connect(socket, &QSslSocket::readyRead, socket, [&] { asked = true; });
    });
    ChannelFetch fetch(m_requester, u"ME"_s);
    QSignalSpy ended(&fetch, &ChannelFetch::ended);
    // The server proves m_owner while the plan pins the requester's own fingerprint: a valid one,
    // but of another identity.
    fetch.plan({QHostAddress(), u"127.0.0.1"_s, server.serverPort(), m_requester.fingerprint},
               {{1, u"C:\\share\\file.bin"_s, u"secret"_s, m_dir.filePath(u"never"_s), 0}});
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 10000);
    QCOMPARE(ended.first().at(1).value<ChannelFetch::Outcome>(),
             ChannelFetch::Outcome::IdentityRefused);
    QVERIFY(!asked);
    QVERIFY(!QFile::exists(m_dir.filePath(u"never"_s)));
}

QTEST_GUILESS_MAIN(tst_ChannelFetch)
#include "tst_channelfetch.moc"
