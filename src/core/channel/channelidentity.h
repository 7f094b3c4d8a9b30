#pragma once

#include <QByteArray>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>

namespace corvina {

// This computer's identity among Corvina computers: a P-256 key and its
// self-signed certificate, made at the first start and kept owner-only.
// The SHA-256 of the certificate (DER) is the identity; people compare it
// as a verification code.
struct ChannelIdentity
{
    QSslCertificate certificate;
    QSslKey key;
    QByteArray fingerprint; // SHA-256 of the certificate's DER, 32 bytes

    bool isValid() const { return fingerprint.size() == 32 && !key.isNull(); }
    QString code() const;
};

// "ABCD-EFGH-…": the fingerprint in base 32 (RFC 4648, no padding), in
// groups of four letters and digits, easy to read aloud and compare.
QString verificationCode(const QByteArray &fingerprint);

// The identity kept in folder (identity.crt, identity.key), or a new one
// made and kept there when there is none. Files that cannot be read or do
// not belong together are set aside (".broken") and a new identity is made:
// the computers that knew the old one will be told it changed.
struct IdentityLoad
{
    enum class Outcome { Loaded, Created, Replaced, Failed };
    Outcome outcome = Outcome::Failed;
    ChannelIdentity identity;
    QString problem; // for Replaced and Failed: which file, and why
};
IdentityLoad loadOrCreateIdentity(const QString &folder, const QString &computerName);

} // namespace corvina
