#include "channel/certificatemaker.h"
#include "channel/channelframes.h"
#include "channel/channelidentity.h"
#include "channel/channelpins.h"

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
};

void tst_ChannelIdentity::codes_data()
{
    QTest::addColumn<QByteArray>("fingerprint");
    QTest::addColumn<QString>("code");
    // RFC 4648's own example, in groups of four.
    QTest::newRow("foobar") << QByteArray("foobar") << u"MZXW-6YTB-OI"_s;
    QTest::newRow("a SHA-256") << QByteArray(32, '\0')
                               << u"AAAA-AAAA-AAAA-AAAA-AAAA-AAAA-AAAA-AAAA-AAAA-AAAA-AAAA-AAAA-"
                                  "AAAA"_s;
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
    const QString folder = dir.filePath(u"Corvina/identity"_s);
    const IdentityLoad made = loadOrCreateIdentity(folder, u"PC-ONE"_s);
    QCOMPARE(made.outcome, IdentityLoad::Outcome::Created);
    QVERIFY(made.identity.isValid());
    QCOMPARE(made.identity.certificate.publicKey().algorithm(), QSsl::Ec);
    QVERIFY(made.identity.certificate.isSelfSigned());
    QCOMPARE(made.identity.certificate.subjectInfo(QSslCertificate::CommonName),
             QStringList{u"PC-ONE"_s});
    QCOMPARE(made.identity.code().size(), 13 * 4 + 12);
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    for (const QString &name : {u"identity.key"_s, u"identity.crt"_s, QString()})
        QVERIFY2(!(QFileInfo(folder + u'/' + name).permissions() & others), qPrintable(name));

    // The next start: the same identity.
    const IdentityLoad again = loadOrCreateIdentity(folder, u"PC-ONE"_s);
    QCOMPARE(again.outcome, IdentityLoad::Outcome::Loaded);
    QCOMPARE(again.identity.fingerprint, made.identity.fingerprint);

    // A key another user was let read becomes the owner's only again.
    QVERIFY(QFile::setPermissions(folder + u"/identity.key"_s,
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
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
    QVERIFY(!keyMatchesCertificate(first.identity.certificate.toPem(), other->keyPem));
    QFile key(folder + u"/identity.key"_s);
    QVERIFY(key.open(QIODevice::WriteOnly | QIODevice::Truncate));
    key.write(other->keyPem);
    key.close();
    const IdentityLoad replaced = loadOrCreateIdentity(folder, u"PC"_s);
    QCOMPARE(replaced.outcome, IdentityLoad::Outcome::Replaced);
    QVERIFY(replaced.identity.isValid());
    QVERIFY(replaced.identity.fingerprint != first.identity.fingerprint);
    QVERIFY(QFileInfo::exists(folder + u"/identity.key.broken"_s)); // nothing lost
    QVERIFY(QFileInfo::exists(folder + u"/identity.crt.broken"_s));
    QVERIFY(!replaced.problem.isEmpty());
    // Garbage reads as no identity either, never as a crash.
    QFile garbage(folder + u"/identity.crt"_s);
    QVERIFY(garbage.open(QIODevice::WriteOnly | QIODevice::Truncate));
    garbage.write(QByteArray(70000, 'x'));
    garbage.close();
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
    QVERIFY(again.pin(u"PC-ONE"_s, two));
    QCOMPARE(again.pinned(u"PC-ONE"_s), std::optional<QByteArray>(two));
    QVERIFY(again.forget(u"PC-ONE"_s));
    QVERIFY(!again.forget(u"PC-ONE"_s));
    QVERIFY(!again.pinned(u"PC-ONE"_s));

    QFile foreign(path);
    QVERIFY(foreign.open(QIODevice::WriteOnly | QIODevice::Truncate));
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
    for (const char byte : stream) {
        reader.append(QByteArray(1, byte));
        if (const auto frame = reader.next())
            QCOMPARE(frame->payload, QByteArray("{\"version\":1}"));
    }
    QVERIFY(!reader.next());
    QVERIFY(!reader.isSpoiled());
    // A length beyond the bound spoils the stream at once: nothing is held.
    ChannelFrameReader flooded;
    flooded.append(QByteArray::fromHex("7fffffff01"));
    QVERIFY(!flooded.next());
    QVERIFY(flooded.isSpoiled());
    flooded.append(hello);
    QVERIFY(!flooded.next());
    // So does a type the channel does not have.
    ChannelFrameReader unknown;
    unknown.append(QByteArray::fromHex("0000000163"));
    QVERIFY(!unknown.next());
    QVERIFY(unknown.isSpoiled());
}

QTEST_GUILESS_MAIN(tst_ChannelIdentity)
#include "tst_channelidentity.moc"
