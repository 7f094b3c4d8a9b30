#pragma once

#include <QHash>
#include <QString>

namespace corvina {

// Field 7 of a share record. A protected share is announced only by a
// verifier: "#" and the 64 hex digits of PBKDF2-HMAC-SHA256 (10000 rounds,
// 32 bytes) over the password's code page 949 bytes, salted with the owner
// address and the directory field. The password itself never travels.
QString sharePasswordVerifier(const QString &password, const QString &ownerIp,
                              const QString &wireDirectory);

// Whether field 7 holds a verifier (as opposed to an older peer's
// scrambled password).
bool isPasswordVerifier(const QString &field);

// One answer computes each distinct (directory, password) pair once.
class PasswordFieldCache
{
public:
    explicit PasswordFieldCache(QString ownerIp) : m_ownerIp(std::move(ownerIp)) {}

    // Field 7 for an entry's stored (scrambled) password: empty when the
    // share has none.
    QString field(const QString &storedPassword, const QString &wireDirectory);

private:
    QString m_ownerIp;
    QHash<QString, QString> m_fields;
};

} // namespace corvina
