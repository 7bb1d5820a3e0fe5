/*
 * Makes a throwaway authority and the server certificates it signs, using OpenSSL. MakeCert builds
 * both kinds: without an issuer it yields a self-signed authority, with one a server certificate.
 * The authority keeps its key in memory and writes only its certificate to a temporary PEM file,
 * which lasts as long as the object. Each server context gets a new key and the next serial
 * number.
 */
#include "platform/net/tests/TestCertificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace qxtest {

namespace {

struct KeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertFree {
    void operator()(X509* c) const { X509_free(c); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;
using CertPtr = std::unique_ptr<X509, CertFree>;

KeyPtr MakeKey()
{
    return KeyPtr(EVP_EC_gen("P-256"));
}

void AddExtension(X509* cert, X509* issuer, int nid, const char* value)
{
    X509V3_CTX ctx;
    // Marks the context as having no configuration database, as it is otherwise uninitialised.
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    X509_add_ext(cert, ext, -1);
    // X509_add_ext stored a copy, so this one is still ours to free.
    X509_EXTENSION_free(ext);
}

// A certificate for `subjectKey`, signed by `issuerKey` (itself, as an authority, when issuer is
// null); a server certificate names altNames.
CertPtr MakeCert(EVP_PKEY* subjectKey, const char* commonName, X509* issuer, EVP_PKEY* issuerKey, long serial,
                 const std::string& altNames = {})
{
    CertPtr cert(X509_new());
    // The field counts from zero: 2 means version 3, which extensions require.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    // Valid from an hour ago until 86400 seconds, one day, from now.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 86400L);
    X509_set_pubkey(cert.get(), subjectKey);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName),
                               -1, -1, 0);
    // An authority is its own issuer, so its subject name must be filled in before this line.
    X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : name);
    X509* signer = issuer ? issuer : cert.get();
    if (!issuer) {
        AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        AddExtension(cert.get(), signer, NID_subject_alt_name, altNames.c_str());
        AddExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
    }
    // The signature covers all the fields above, so signing comes last.
    X509_sign(cert.get(), issuerKey, EVP_sha256());
    return cert;
}

} // namespace

struct TestAuthority::Keys {
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    // The last number used: 1 is the authority's own certificate, so the first server certificate
    // gets 2.
    mutable long serial = 1;
    ~Keys()
    {
        X509_free(cert);
        EVP_PKEY_free(key);
    }
};

TestAuthority::TestAuthority(const char* name) : m_keys(std::make_unique<Keys>())
{
    // release() hands ownership to Keys, whose destructor frees both objects.
    m_keys->key = MakeKey().release();
    m_keys->cert = MakeCert(m_keys->key, name, nullptr, m_keys->key, 1).release();
    std::string path = (std::filesystem::temp_directory_path() / "qxca-XXXXXX").string();
    // mkstemp replaces the X's in place, so path then holds the real name.
    const int fd = mkstemp(path.data());
    FILE* out = fdopen(fd, "w");
    PEM_write_X509(out, m_keys->cert);
    // Flushes and closes fd too, so the file is complete before CaFile() can name it.
    fclose(out);
    m_caFile = path;
}

TestAuthority::~TestAuthority()
{
    std::error_code ignored;
    // The error_code overload reports failure without throwing, which a destructor needs.
    std::filesystem::remove(m_caFile, ignored);
}

SSL_CTX* TestAuthority::MakeServerContext(const std::string& altNames) const
{
    const KeyPtr key = MakeKey();
    const CertPtr cert =
        MakeCert(key.get(), "Loopback Test Server", m_keys->cert, m_keys->key, ++m_keys->serial, altNames);
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    // The context takes its own references, so it stays usable after the local key and certificate
    // are released.
    SSL_CTX_use_certificate(ctx, cert.get());
    SSL_CTX_use_PrivateKey(ctx, key.get());
    return ctx;
}

} // namespace qxtest
