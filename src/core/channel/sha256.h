#pragma once

#include <QByteArray>

#include <memory>

struct evp_md_ctx_st;

namespace corvina {

// SHA-256 that can tell the digest of what it took so far and go on: the
// hash of a file's first part and of the whole file in one pass.
class Sha256
{
public:
    static constexpr int Size = 32;

    Sha256();
    ~Sha256();
    Sha256(Sha256 &&) noexcept;
    Sha256 &operator=(Sha256 &&) noexcept;

    void add(const char *data, qsizetype size);
    void add(const QByteArray &bytes) { add(bytes.constData(), bytes.size()); }
    // The digest of everything added so far; adding may go on.
    QByteArray digest() const;

private:
    struct Free
    {
        void operator()(evp_md_ctx_st *context) const;
    };
    std::unique_ptr<evp_md_ctx_st, Free> m_context;
};

} // namespace corvina
