/*
 * Loads the key and certificate a computer identifies itself with, or makes and stores a new pair,
 * and spells the certificate's hash as text. loadOrCreateIdentity reads both files, lets
 * identityOf check that they belong together, and moves them aside when that fails. A pair just
 * made passes through the same identityOf check, so an outcome of Loaded, Created or Replaced
 * comes with a complete identity.
 */
#include "channel/channelidentity.h"

#include "channel/certificatemaker.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace corvina {

namespace {

const QString CertificateFile = QStringLiteral("identity.crt");
const QString KeyFile = QStringLiteral("identity.key");
constexpr QFile::Permissions OwnerOnly = QFile::ReadOwner | QFile::WriteOwner;
constexpr qint64 MaxPemBytes = 64 * 1024;

std::optional<QByteArray> readSmallFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // One byte beyond the limit is asked for, so that a file that is too long is refused instead
    // of being cut short unnoticed.
    QByteArray bytes = file.read(MaxPemBytes + 1);
    if (bytes.size() > MaxPemBytes)
        return std::nullopt;
    return bytes;
}

// Written whole or not at all, readable by the owner only from the start.
bool writeOwnerOnly(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(OwnerOnly))
        return false;
    // Nothing appears under path until commit succeeds; a short write leaves an earlier file there
    // as it was.
    return file.write(bytes) == bytes.size() && file.commit();
}

std::optional<ChannelIdentity> identityOf(const QByteArray &certificatePem,
                                          const QByteArray &keyPem)
{
    if (!keyMatchesCertificate(certificatePem, keyPem))
        return std::nullopt;
    ChannelIdentity identity;
    identity.certificate = QSslCertificate(certificatePem, QSsl::Pem);
    identity.key = QSslKey(keyPem, QSsl::Ec, QSsl::Pem, QSsl::PrivateKey);
    // Qt gives a null object for text it cannot parse, so both are checked before the fingerprint
    // is taken.
    if (identity.certificate.isNull() || identity.key.isNull())
        return std::nullopt;
    identity.fingerprint =
        QCryptographicHash::hash(identity.certificate.toDer(), QCryptographicHash::Sha256);
    return identity;
}

} // namespace

QString ChannelIdentity::code() const
{
    return verificationCode(fingerprint);
}

QString verificationCode(const QByteArray &fingerprint)
{
    static const char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
    QString plain;
    quint32 buffer = 0;
    int bits = 0;
    for (const char byte : fingerprint) {
        // At most 4 bits are left over from the byte before, so 12 are in use at once; older bits
        // that shift out at the top were already written. A first byte of 0xFF gives 31, the digit
        // 7, and leaves 3 bits.
        buffer = (buffer << 8) | quint8(byte);
        bits += 8;
        while (bits >= 5) {
            plain += QLatin1Char(Alphabet[(buffer >> (bits - 5)) & 31]);
            bits -= 5;
        }
    }
    // 32 bytes are 256 bits: 51 characters take 255, and the last bit is shifted up by 4 into a
    // 52nd, which makes 13 groups of four.
    if (bits > 0)
        plain += QLatin1Char(Alphabet[(buffer << (5 - bits)) & 31]);
    QString grouped;
    for (qsizetype i = 0; i < plain.size(); i += 4) {
        if (!grouped.isEmpty())
            grouped += u'-';
        grouped += plain.mid(i, 4);
    }
    return grouped;
}

IdentityLoad loadOrCreateIdentity(const QString &folder, const QString &computerName)
{
    IdentityLoad load;
    const QDir dir(folder);
    const QString certificatePath = dir.filePath(CertificateFile);
    const QString keyPath = dir.filePath(KeyFile);
    // One file alone counts too: it cannot form a pair, so it is set aside and the outcome becomes
    // Replaced, not Created.
    const bool any = QFileInfo::exists(certificatePath) || QFileInfo::exists(keyPath);
    if (any) {
        const std::optional<QByteArray> certificate = readSmallFile(certificatePath);
        const std::optional<QByteArray> key = readSmallFile(keyPath);
        if (certificate && key) {
            if (std::optional<ChannelIdentity> kept = identityOf(*certificate, *key)) {
                // A key others could read is made the owner's only again.
                constexpr QFile::Permissions Others =
                    QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
                if (QFileInfo(keyPath).permissions() & Others)
                    QFile::setPermissions(keyPath, OwnerOnly);
                load.outcome = IdentityLoad::Outcome::Loaded;
                load.identity = *kept;
                return load;
            }
        }
        // Never a silent loss: what was there is kept aside.
        for (const QString &path : {certificatePath, keyPath}) {
            if (QFileInfo::exists(path)) {
                // QFile::rename does not overwrite, so a .broken file from an earlier time has to
                // go first.
                QFile::remove(path + QStringLiteral(".broken"));
                QFile::rename(path, path + QStringLiteral(".broken"));
            }
        }
        load.problem = keyPath;
    }
    // The execute bit lets the owner enter the folder. The early returns from here on leave the
    // outcome at its default, Failed.
    if (!QDir().mkpath(folder) || !QFile::setPermissions(folder, OwnerOnly | QFile::ExeOwner)) {
        load.problem = folder;
        return load;
    }
    const std::optional<MadeCertificate> made = makeSelfSignedCertificate(
        computerName.isEmpty() ? QStringLiteral("corvina") : computerName);
    // The key is written first. Should the certificate then fail, the next call finds an
    // incomplete pair and starts again.
    if (!made || !writeOwnerOnly(keyPath, made->keyPem) ||
        !writeOwnerOnly(certificatePath, made->certificatePem)) {
        load.problem = keyPath;
        return load;
    }
    const std::optional<ChannelIdentity> created = identityOf(made->certificatePem, made->keyPem);
    if (!created) {
        load.problem = keyPath;
        return load;
    }
    load.outcome = any ? IdentityLoad::Outcome::Replaced : IdentityLoad::Outcome::Created;
    load.identity = *created;
    return load;
}

} // namespace corvina
