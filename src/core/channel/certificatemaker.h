#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace corvina {

// A new key pair on the P-256 curve and a self-signed certificate for it
// (SHA-256, valid for 20 years), both in PEM. Qt makes no keys: this is
// OpenSSL's library.
struct MadeCertificate
{
    QByteArray certificatePem;
    QByteArray keyPem; // PKCS #8, unencrypted: the file holding it is the owner's only
};
std::optional<MadeCertificate> makeSelfSignedCertificate(const QString &commonName);

// Whether the private key in PEM belongs to the certificate in PEM.
bool keyMatchesCertificate(const QByteArray &certificatePem, const QByteArray &keyPem);

} // namespace corvina
