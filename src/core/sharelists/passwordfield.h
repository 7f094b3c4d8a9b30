#pragma once

#include <QHash>
#include <QMutex>
#include <QString>

#include <atomic>
#include <memory>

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

// The verifiers of this computer's protected shares, shared by every
// answer: each one is computed once until the registry changes, so that a
// stream of requests costs no key derivations. Any thread.
class PasswordVerifiers
{
public:
    QString verifier(const QString &password, const QString &ownerIp, const QString &wireDirectory);
    // The registry changed: what was computed may be stale.
    void clear();
    // Key derivations so far, for the tests.
    int computations() const { return m_computations.load(); }

private:
    QMutex m_lock;
    QHash<QString, QString> m_verifiers;
    std::atomic<int> m_computations{0};
};

// One answer computes each distinct (directory, password) pair at most
// once, and not at all when the shared verifiers have it.
class PasswordFieldCache
{
public:
    explicit PasswordFieldCache(QString ownerIp,
                                std::shared_ptr<PasswordVerifiers> shared = nullptr)
        : m_ownerIp(std::move(ownerIp)), m_shared(std::move(shared))
    {}

    // Field 7 for an entry's stored (scrambled) password: empty when the
    // share has none.
    QString field(const QString &storedPassword, const QString &wireDirectory);

private:
    QString m_ownerIp;
    std::shared_ptr<PasswordVerifiers> m_shared;
    QHash<QString, QString> m_fields;
};

} // namespace corvina
