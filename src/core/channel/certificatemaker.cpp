/*
 * Makes a P-256 key with a self-signed certificate for it, and tells whether a key and a
 * certificate in PEM belong together. Both functions work through OpenSSL's memory BIOs, so no
 * file is touched here. Each OpenSSL object is owned by a unique_ptr with its matching free
 * function, which lets a failed step simply return: the caller gets nullopt or false, not half a
 * result.
 */
#include "channel/certificatemaker.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>

#include <memory>

namespace corvina {

namespace {

template <auto Free>
struct Deleter
{
    template <typename T>
    void operator()(T *p) const
    {
        Free(p);
    }
};
using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>>;
using Certificate = std::unique_ptr<X509, Deleter<X509_free>>;
using Bio = std::unique_ptr<BIO, Deleter<BIO_free>>;
using BigNumber = std::unique_ptr<BIGNUM, Deleter<BN_free>>;

QByteArray bioBytes(BIO *bio)
{
    // The pointer leads into the BIO's own buffer, so the bytes are copied out before the BIO is
    // freed.
    char *data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    return length > 0 ? QByteArray(data, qsizetype(length)) : QByteArray();
}

// A key file that asks for a password is none of ours: never a prompt.
int noPassword(char *, int, int, void *)
{
    return 0;
}

// BIO_new_mem_buf copies nothing: the BIO reads from the array's storage, so the array must
// outlive it and stay unchanged meanwhile.
Bio readingBio(const QByteArray &bytes)
{
    return Bio(BIO_new_mem_buf(bytes.constData(), int(bytes.size())));
}

} // namespace

std::optional<MadeCertificate> makeSelfSignedCertificate(const QString &commonName)
{
    const Key key(EVP_EC_gen("P-256"));
    const Certificate certificate(X509_new());
    if (!key || !certificate)
        return std::nullopt;
    // A random serial of 127 bits: positive, and never the same twice.
    const BigNumber serial(BN_new());
    if (!serial || !BN_rand(serial.get(), 127, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) ||
        !BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(certificate.get())))
        return std::nullopt;
    constexpr long TwentyYears = 20L * 365 * 24 * 3600;
    const QByteArray name = commonName.toUtf8();
    X509_NAME *subject = X509_get_subject_name(certificate.get());
    // The order matters: the issuer is a copy of the subject, so the CN has to be in it first, and
    // the signature covers all the fields, so it comes last. Version 2 stands for X.509 v3, as the
    // encoding counts from zero. The start lies 3600 seconds back, so a computer whose clock is up
    // to an hour slow still finds the certificate valid. OpenSSL refuses a CN that is empty or
    // longer than 64 characters, which ends in nullopt here.
    if (!X509_set_version(certificate.get(), 2) ||
        !X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600) ||
        !X509_gmtime_adj(X509_getm_notAfter(certificate.get()), TwentyYears) ||
        !X509_set_pubkey(certificate.get(), key.get()) ||
        !X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8,
                                    reinterpret_cast<const unsigned char *>(name.constData()),
                                    int(name.size()), -1, 0) ||
        !X509_set_issuer_name(certificate.get(), subject) ||
        X509_sign(certificate.get(), key.get(), EVP_sha256()) <= 0)
        return std::nullopt;
    const Bio certificateOut(BIO_new(BIO_s_mem()));
    const Bio keyOut(BIO_new(BIO_s_mem()));
    if (!certificateOut || !keyOut ||
        !PEM_write_bio_X509(certificateOut.get(), certificate.get()) ||
        !PEM_write_bio_PrivateKey(keyOut.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr))
        return std::nullopt;
    return MadeCertificate{bioBytes(certificateOut.get()), bioBytes(keyOut.get())};
}

bool keyMatchesCertificate(const QByteArray &certificatePem, const QByteArray &keyPem)
{
    const Bio certificateIn = readingBio(certificatePem);
    const Bio keyIn = readingBio(keyPem);
    if (!certificateIn || !keyIn)
        return false;
    const Certificate certificate(
        PEM_read_bio_X509(certificateIn.get(), nullptr, noPassword, nullptr));
    const Key key(PEM_read_bio_PrivateKey(keyIn.get(), nullptr, noPassword, nullptr));
    // PEM that did not parse left a null pointer, which is tested before the comparison. Only the
    // public halves are compared, not names, dates or the signature.
    return certificate && key && X509_check_private_key(certificate.get(), key.get()) == 1;
}

} // namespace corvina
