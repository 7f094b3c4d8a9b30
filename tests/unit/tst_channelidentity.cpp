#include "channel/certificatemaker.h"
#include "channel/channelidentity.h"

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

QTEST_GUILESS_MAIN(tst_ChannelIdentity)
#include "tst_channelidentity.moc"
