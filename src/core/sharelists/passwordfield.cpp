/*
 * Produces the password field of a record from a stored password. PasswordFieldCache unscrambles
 * it and looks among its own results first, then asks the shared PasswordVerifiers if it has one,
 * and only a miss in both leads to the slow derivation. The shared cache is guarded by a mutex;
 * the one of a single answer has no lock and must stay with one thread at a time.
 */
#include "sharelists/passwordfield.h"

#include "common/asciitext.h"
#include "messaging/cp949codec.h"
#include "registry/sharepassword.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>

namespace corvina {

namespace {

constexpr int VerifierRounds = 10000;
constexpr int VerifierBytes = 32;

} // namespace

QString sharePasswordVerifier(const QString &password, const QString &ownerIp,
                              const QString &wireDirectory)
{
    // With address and directory in the salt, one password gives different verifiers for two
    // folders.
    const QByteArray salt = cp949::encode(ownerIp) + cp949::encode(wireDirectory);
    const QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(
        QCryptographicHash::Sha256, cp949::encode(password), salt, VerifierRounds, VerifierBytes);
    return u'#' + QString::fromLatin1(key.toHex());
}

bool isPasswordVerifier(const QString &field)
{
    return field.startsWith(u'#');
}

QString PasswordVerifiers::verifier(const QString &password, const QString &ownerIp,
                                    const QString &wireDirectory)
{
    // The NULs keep the parts apart: without them "ab" + "c" and "a" + "bc" would give the same
    // key.
    const QString key = ownerIp + QChar(0) + wireDirectory + QChar(0) + password;
    {
        QMutexLocker locked(&m_lock);
        if (const auto it = m_verifiers.constFind(key); it != m_verifiers.constEnd())
            return *it;
    }
    // Computed outside the lock: two answers may both compute a new one
    // once, but no answer waits for another's derivation.
    const QString computed = sharePasswordVerifier(password, ownerIp, wireDirectory);
    // Outside the lock, hence atomic.
    ++m_computations;
    QMutexLocker locked(&m_lock);
    m_verifiers.insert(key, computed);
    return computed;
}

void PasswordVerifiers::clear()
{
    // A derivation under way now is still inserted afterwards; its key holds all its inputs, so
    // the value fits the key.
    QMutexLocker locked(&m_lock);
    m_verifiers.clear();
}

QString PasswordFieldCache::field(const QString &storedPassword, const QString &wireDirectory)
{
    const QString password = unscramblePassword(trimBlanks(storedPassword));
    // A password of blanks alone counts as none. Otherwise the derivation takes the password
    // untrimmed.
    if (trimBlanks(password).isEmpty())
        return {};
    // The owner address is left out, as it is fixed for this object.
    const QString key = wireDirectory + QChar(0) + password;
    auto it = m_fields.constFind(key);
    if (it == m_fields.constEnd())
        it = m_fields.insert(key, m_shared
                                      ? m_shared->verifier(password, m_ownerIp, wireDirectory)
                                      : sharePasswordVerifier(password, m_ownerIp, wireDirectory));
    return *it;
}

} // namespace corvina
