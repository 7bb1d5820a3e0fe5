// An authority of a test's own and the server certificates it signs, for TLS peers on 127.0.0.1.
#pragma once

#include <memory>
#include <string>

struct ssl_ctx_st;
using SSL_CTX = ssl_ctx_st;

namespace qxtest {

class TestAuthority {
public:
    explicit TestAuthority(const char* name = "Loopback Test CA");
    ~TestAuthority();
    TestAuthority(const TestAuthority&) = delete;
    TestAuthority& operator=(const TestAuthority&) = delete;

    // The authority's PEM file, removed with the object.
    const std::string& CaFile() const { return m_caFile; }
    // A TLS server context holding a new key and a certificate this authority signed for the
    // subject alternative names ("IP:127.0.0.1,DNS:localhost"); the caller frees it.
    SSL_CTX* MakeServerContext(const std::string& altNames) const;

private:
    struct Keys;
    std::unique_ptr<Keys> m_keys;
    std::string m_caFile;
};

} // namespace qxtest
