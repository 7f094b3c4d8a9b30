/*
 * Exercises what a computer uses to prove who it is on the channel and to read what a peer sends:
 * identity files and their code, pins of other computers, frames cut from a byte stream, the JSON
 * of file messages, and a running hash. The tests that touch the disk each work in a temporary
 * folder and load again through a new call or object, to show what lasts. The others stay in
 * memory; there, malformed input has to end in an empty optional or a spoiled reader.
 */
#include "channel/certificatemaker.h"
#include "channel/channelfilemessages.h"
#include "channel/channelframes.h"
#include "channel/channelidentity.h"
#include "channel/channelpins.h"
#include "channel/sha256.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace corvina;
using namespace Qt::StringLiterals;

// The computer's identity: made once, kept owner-only, the same at every
// start, shown as a code people compare.
class tst_ChannelIdentity : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void codes_data();
    void codes();
    void madeOnceKeptOwnerOnly();
    void filesThatDoNotBelongTogetherAreSetAside();
    void pinsLastAndAreForgotten();
    void framesComeWholeAndBounded();
    void fileMessagesReadOnlyWhatTheyMayBe_data();
    void fileMessagesReadOnlyWhatTheyMayBe();
    void hashSoFarAndWhole();
};

void tst_ChannelIdentity::codes_data()
{
    QTest::addColumn<QByteArray>("fingerprint");
    QTest::addColumn<QString>("code");
    // RFC 4648's own example, in groups of four.
    QTest::newRow("foobar") << QByteArray("foobar") << u"MZXW-6YTB-OI"_s;
    // Each character carries 5 bits: 32 bytes are 256 bits, which need 52 characters, so 13 full
    // groups. The "foobar" row has 48 bits and needs 10, which leaves a last group of two with no
    // padding after it.
    QTest::newRow("a SHA-256") << QByteArray(32, '\0')
                               << u"AAAA-AAAA-AAAA-AAAA-AAAA-AAAA-AAAA-AAAA-AAAA-AAAA-AAAA-AAAA-"
                                  "AAAA"_s;
    // 40 bits are exactly 8 characters, each with all five bits set: 31, the last sign of the
    // Base32 alphabet, '7'.
    QTest::newRow("high bits") << QByteArray(5, '\xff') << u"7777-7777"_s;
}

void tst_ChannelIdentity::codes()
{
    QFETCH(QByteArray, fingerprint);
    QFETCH(QString, code);
    QCOMPARE(verificationCode(fingerprint), code);
}

void tst_ChannelIdentity::madeOnceKeptOwnerOnly()
{
    QTemporaryDir dir;
    // Neither level of this folder exists yet, so making the identity has to create both.
    const QString folder = dir.filePath(u"Corvina/identity"_s);
    const IdentityLoad made = loadOrCreateIdentity(folder, u"PC-ONE"_s);
    QCOMPARE(made.outcome, IdentityLoad::Outcome::Created);
    QVERIFY(made.identity.isValid());
    QCOMPARE(made.identity.certificate.publicKey().algorithm(), QSsl::Ec);
    QVERIFY(made.identity.certificate.isSelfSigned());
    QCOMPARE(made.identity.certificate.subjectInfo(QSslCertificate::CommonName),
             QStringList{u"PC-ONE"_s});
    // 13 groups of four characters and the 12 hyphens between them.
    QCOMPARE(made.identity.code().size(), 13 * 4 + 12);
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    // The empty name leaves just the folder's path, so the folder is held to the same rule as the
    // two files.
    for (const QString &name : {u"identity.key"_s, u"identity.crt"_s, QString()})
        QVERIFY2(!(QFileInfo(folder + u'/' + name).permissions() & others), qPrintable(name));

    // The next start: the same identity.
    const IdentityLoad again = loadOrCreateIdentity(folder, u"PC-ONE"_s);
    QCOMPARE(again.outcome, IdentityLoad::Outcome::Loaded);
    QCOMPARE(again.identity.fingerprint, made.identity.fingerprint);

    // A key another user was let read becomes the owner's only again.
    QVERIFY(QFile::setPermissions(folder + u"/identity.key"_s,
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    // The equal fingerprint shows that the key was kept and its permissions tightened, not that a
    // new identity was made.
    QCOMPARE(loadOrCreateIdentity(folder, u"PC-ONE"_s).identity.fingerprint,
             made.identity.fingerprint);
    QVERIFY(!(QFileInfo(folder + u"/identity.key"_s).permissions() & others));
}

void tst_ChannelIdentity::filesThatDoNotBelongTogetherAreSetAside()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"identity"_s);
    const IdentityLoad first = loadOrCreateIdentity(folder, u"PC"_s);
    QVERIFY(first.identity.isValid());
    // Another computer's key beside this certificate.
    const std::optional<MadeCertificate> other = makeSelfSignedCertificate(u"OTHER"_s);
    QVERIFY(other);
    // Both files are well formed on their own; comparing the pair is what reveals that they do not
    // belong together.
    QVERIFY(!keyMatchesCertificate(first.identity.certificate.toPem(), other->keyPem));
    QFile key(folder + u"/identity.key"_s);
    QVERIFY(key.open(QIODevice::WriteOnly | QIODevice::Truncate));
    key.write(other->keyPem);
    key.close();
    const IdentityLoad replaced = loadOrCreateIdentity(folder, u"PC"_s);
    // Told apart from Created, so a caller can know that an earlier identity was given up.
    QCOMPARE(replaced.outcome, IdentityLoad::Outcome::Replaced);
    QVERIFY(replaced.identity.isValid());
    QVERIFY(replaced.identity.fingerprint != first.identity.fingerprint);
    QVERIFY(QFileInfo::exists(folder + u"/identity.key.broken"_s)); // nothing lost
    // The certificate is set aside too, though the key alone was exchanged: half a pair is of no
    // use.
    QVERIFY(QFileInfo::exists(folder + u"/identity.crt.broken"_s));
    QVERIFY(!replaced.problem.isEmpty());
    // Garbage reads as no identity either, never as a crash.
    QFile garbage(folder + u"/identity.crt"_s);
    QVERIFY(garbage.open(QIODevice::WriteOnly | QIODevice::Truncate));
    garbage.write(QByteArray(70000, 'x'));
    garbage.close();
    // The .broken files of the first replacement still lie in the folder, and the second has to
    // succeed beside them.
    QCOMPARE(loadOrCreateIdentity(folder, u"PC"_s).outcome, IdentityLoad::Outcome::Replaced);
}

// The first identity of a name stays until the user forgets it, across
// runs; a file that is not ours pins nothing.
void tst_ChannelIdentity::pinsLastAndAreForgotten()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"state/pins.json"_s);
    const QByteArray one(32, '\x01');
    const QByteArray two(32, '\x02');
    {
        // The inner scope ends this object's life, so what the next one finds has come from the
        // file.
        ChannelPins pins(path);
        pins.load();
        QVERIFY(!pins.pinned(u"PC-ONE"_s));
        QVERIFY(pins.pin(u"PC-ONE"_s, one));
        QVERIFY(!pins.pin(u"PC-TWO"_s, QByteArray(5, 'x'))); // no SHA-256
    }
    QVERIFY(!(QFileInfo(path).permissions() & (QFile::ReadOther | QFile::ReadGroup)));
    ChannelPins again(path);
    again.load();
    QCOMPARE(again.pinned(u"pc-one"_s), std::optional<QByteArray>(one)); // case does not matter
    // The port last proved and the user's word on the clear last too.
    again.notePort(u"PC-ONE"_s, 9300);
    QVERIFY(again.setAllowsClear(u"PC-ONE"_s, true));
    // The permission belongs to a pinned computer: for a name without a pin nothing is set and the
    // call says false.
    QVERIFY(!again.setAllowsClear(u"PC-NOBODY"_s, true));
    {
        // Read while the other object still lives, so both changes must have reached the file by
        // now and cannot wait for its destructor.
        ChannelPins reread(path);
        reread.load();
        QCOMPARE(reread.portOf(u"pc-one"_s), quint16(9300));
        QVERIFY(reread.allowsClear(u"PC-ONE"_s));
        QVERIFY(!reread.allowsClear(u"PC-NOBODY"_s));
    }
    // Pinning a known name again replaces its identity. The permission for the clear was given to
    // the old one and must not pass to the new.
    QVERIFY(again.pin(u"PC-ONE"_s, two));
    QCOMPARE(again.pinned(u"PC-ONE"_s), std::optional<QByteArray>(two));
    QVERIFY(!again.allowsClear(u"PC-ONE"_s)); // a new identity starts without it
    QVERIFY(again.forget(u"PC-ONE"_s));
    // The result tells whether there was a pin to remove, so the second call is false.
    QVERIFY(!again.forget(u"PC-ONE"_s));
    QVERIFY(!again.pinned(u"PC-ONE"_s));

    QFile foreign(path);
    QVERIFY(foreign.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // This parses as JSON, so it has to be turned down for what it says: a version of 9 and an
    // identity of a single byte.
    foreign.write("{\"version\": 9, \"pins\": [{\"computer\": \"X\", \"identity\": \"00\"}]}");
    foreign.close();
    ChannelPins unknown(path);
    unknown.load();
    QCOMPARE(unknown.count(), 0);
}

void tst_ChannelIdentity::framesComeWholeAndBounded()
{
    const QByteArray hello = ChannelFrame::encode(ChannelFrame::Type::Hello, "{\"version\":1}");
    ChannelFrameReader reader;
    // Byte by byte, as a stream may come: one frame, whole, then nothing.
    const QByteArray stream = hello + hello;
    // Asking after every byte means that half a length or half a payload must read as "not yet"
    // and must not spoil the reader.
    for (const char byte : stream) {
        reader.append(QByteArray(1, byte));
        if (const auto frame = reader.next())
            QCOMPARE(frame->payload, QByteArray("{\"version\":1}"));
    }
    QVERIFY(!reader.next());
    QVERIFY(!reader.isSpoiled());
    // A length beyond the bound spoils the stream at once: nothing is held.
    ChannelFrameReader flooded;
    // Four bytes of length, highest first, then the type: 7fffffff announces 2147483647 bytes. The
    // reader has to refuse on the length alone, without waiting for them.
    flooded.append(QByteArray::fromHex("7fffffff01"));
    QVERIFY(!flooded.next());
    QVERIFY(flooded.isSpoiled());
    // Spoiled is final: once the boundary between frames is lost, even a correct frame afterwards
    // is not read.
    flooded.append(hello);
    QVERIFY(!flooded.next());
    // So does a type the channel does not have.
    ChannelFrameReader unknown;
    // The length counts the type byte, so 1 makes this a complete frame without payload; type 0x63
    // is the sole reason to refuse it.
    unknown.append(QByteArray::fromHex("0000000163"));
    QVERIFY(!unknown.next());
    QVERIFY(unknown.isSpoiled());
}

void tst_ChannelIdentity::fileMessagesReadOnlyWhatTheyMayBe_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<bool>("readable");
    const QByteArray part = QByteArray(32, '\x07').toHex();
    // In the raw string the doubled backslash is JSON's own escape, so the path reads C:\a.txt. An
    // offset of 0 needs no part hash, as nothing is being continued.
    QTest::newRow("fresh") << QByteArray(R"({"id":3,"path":"C:\\a.txt","offset":0})") << true;
    QTest::newRow("a proved part")
        << R"({"id":3,"path":"a","offset":10,"part":")" + part + "\"}" << true;
    // From an offset above 0 the request must carry the hash of the part already held, 64 hex
    // digits for 32 bytes.
    QTest::newRow("a part without its hash")
        << QByteArray(R"({"id":3,"path":"a","offset":10})") << false;
    QTest::newRow("a short hash") << QByteArray(R"({"id":3,"path":"a","offset":10,"part":"0707"})")
                                  << false;
    QTest::newRow("a negative offset") << QByteArray(R"({"id":3,"path":"a","offset":-1})") << false;
    QTest::newRow("a broken offset") << QByteArray(R"({"id":3,"path":"a","offset":1.5})") << false;
    // 4294967296 is 2 to the power of 32, one more than the largest id that fits; cutting it to 32
    // bits would give 0.
    QTest::newRow("an id beyond 32 bits")
        << QByteArray(R"({"id":4294967296,"path":"a","offset":0})") << false;
    QTest::newRow("no path") << QByteArray(R"({"id":3,"offset":0})") << false;
    QTest::newRow("not JSON") << QByteArray("id=3") << false;
}

void tst_ChannelIdentity::fileMessagesReadOnlyWhatTheyMayBe()
{
    QFETCH(QByteArray, request);
    QFETCH(bool, readable);
    const std::optional<ChannelFileRequest> read = ChannelFileRequest::read(request);
    QCOMPARE(read.has_value(), readable);
    if (read) // and it reads back what it says
        QCOMPARE(ChannelFileRequest::read(read->encode())->encode(), read->encode());
    // A header never continues beyond the file, nor names a result it lacks.
    using Result = ChannelFileHeader::Result;
    // In order: id, result, size, modification time, and the offset to continue from. The negative
    // time has to survive the trip.
    const ChannelFileHeader granted{7, Result::Granted, 100, -5, 40};
    const std::optional<ChannelFileHeader> back = ChannelFileHeader::read(granted.encode());
    QVERIFY(back && back->size == 100 && back->from == 40 && back->modifiedMs == -5);
    // Continuing from 40 is fine in a file of 100 bytes above, but lies past the end of one of 10.
    QVERIFY(!ChannelFileHeader::read(ChannelFileHeader{7, Result::Granted, 10, 0, 40}.encode()));
    QVERIFY(!ChannelFileHeader::read(R"({"id":7,"result":"maybe"})"));
    QCOMPARE(ChannelFileHeader::read(ChannelFileHeader{7, Result::Busy}.encode())->result,
             Result::Busy);
}

void tst_ChannelIdentity::hashSoFarAndWhole()
{
    const QByteArray bytes = QByteArray("the first part, and the rest of the file");
    Sha256 hash;
    hash.add(bytes.left(14));
    // The first 14 bytes are "the first part". Taking a digest here must not close the hash, or
    // the bytes added next would not lead to the digest of the whole.
    QCOMPARE(hash.digest(), QCryptographicHash::hash(bytes.left(14), QCryptographicHash::Sha256));
    hash.add(bytes.mid(14));
    QCOMPARE(hash.digest(), QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));
}

QTEST_GUILESS_MAIN(tst_ChannelIdentity)
#include "tst_channelidentity.moc"
