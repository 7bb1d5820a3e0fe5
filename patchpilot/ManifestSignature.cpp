/*
 * Verifies an Ed25519 signature over a manifest's bytes with libcrypto. The constructor parses the
 * PEM key once, and each Verify decodes the Base64 text strictly and then checks it with a fresh
 * context. Every failure, from a bad key to a malformed text, ends in false.
 */
#include "patchpilot/ManifestSignature.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace {

constexpr size_t kEd25519SignatureSize = 64;
// An answer longer than this is no signature and is refused before anything is decoded.
constexpr size_t kMaxSignatureText = 256;
// 64 bytes are 21 groups of three and one byte over, so 22 groups of four characters.
constexpr size_t kSignatureText = 88;

} // namespace

struct CManifestSignatureChecker::Key {
    EVP_PKEY* pkey = nullptr;
    ~Key() { EVP_PKEY_free(pkey); }
};

CManifestSignatureChecker::CManifestSignatureChecker(const std::string& publicKeyPem)
{
    BIO* bio = BIO_new_mem_buf(publicKeyPem.data(), static_cast<int>(publicKeyPem.size()));
    if (!bio) return;
    EVP_PKEY* pkey = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
    // The parsed key does not depend on the BIO, which only reads the caller's text in place.
    BIO_free(bio);
    if (!pkey) return;
    if (EVP_PKEY_get_base_id(pkey) != EVP_PKEY_ED25519) {
        EVP_PKEY_free(pkey);
        return;
    }
    m_key = std::make_unique<Key>();
    m_key->pkey = pkey;
}

// Defaulted here because unique_ptr needs the complete Key to delete it.
CManifestSignatureChecker::~CManifestSignatureChecker() = default;

bool DecodeManifestSignature(const std::string& signatureBase64, std::string& out)
{
    out.clear();
    if (signatureBase64.size() > kMaxSignatureText) return false;
    std::string text;
    for (const char c : signatureBase64)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') text += c;
    // Only the one canonical encoding of 64 bytes: 88 characters ending in "==".
    if (text.size() != kSignatureText) return false;
    unsigned char plain[kSignatureText] = {};
    // Padding counts as zero bytes, so 88 characters decode to 66 and not 64; bad characters give
    // -1.
    if (EVP_DecodeBlock(plain, reinterpret_cast<const unsigned char*>(text.data()),
                        static_cast<int>(text.size())) < static_cast<int>(kEd25519SignatureSize))
        return false;
    // Encoding again refuses other spellings of the same bytes: a last group "AR==" decodes to the
    // byte 1 like "AQ==", but encodes back as "AQ==".
    unsigned char again[kSignatureText + 1] = {};
    EVP_EncodeBlock(again, plain, static_cast<int>(kEd25519SignatureSize));
    if (text != reinterpret_cast<const char*>(again)) return false;
    out.assign(reinterpret_cast<const char*>(plain), kEd25519SignatureSize);
    return true;
}

bool CManifestSignatureChecker::Verify(const std::string& manifest, const std::string& signatureBase64) const
{
    if (!m_key) return false;
    std::string signature;
    if (!DecodeManifestSignature(signatureBase64, signature)) return false;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    if (!ctx) return false;
    // Ed25519 hashes internally, hence no digest and a single call over the whole manifest. Only 1
    // means valid, as errors may be negative.
    const bool ok =
        EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, m_key->pkey) == 1 &&
        EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                         reinterpret_cast<const unsigned char*>(manifest.data()), manifest.size()) == 1;
    EVP_MD_CTX_free(ctx);
    return ok;
}
