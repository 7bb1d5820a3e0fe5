// The check that an update manifest is the maker's: an Ed25519 signature over the manifest's exact
// bytes, sent as Base64. Nothing of a manifest is read before its signature verifies.
#pragma once

#include <memory>
#include <string>

class IManifestChecker {
public:
    virtual ~IManifestChecker() = default;
    // Whether the signature (Base64, surrounding white space allowed) signs these bytes.
    virtual bool Verify(const std::string& manifest, const std::string& signatureBase64) const = 0;
};

// Ed25519 through libcrypto with one public key (PEM). A key that does not load, or is no Ed25519
// key, verifies nothing.
class CManifestSignatureChecker : public IManifestChecker {
public:
    explicit CManifestSignatureChecker(const std::string& publicKeyPem);
    ~CManifestSignatureChecker() override;
    CManifestSignatureChecker(const CManifestSignatureChecker&) = delete;
    CManifestSignatureChecker& operator=(const CManifestSignatureChecker&) = delete;

    bool IsKeyLoaded() const { return m_key != nullptr; }
    bool Verify(const std::string& manifest, const std::string& signatureBase64) const override;

private:
    struct Key;
    std::unique_ptr<Key> m_key;
};

// The release key the updater trusts, built into the program.
const std::string& GetReleaseSigningKey();
// The key the running program trusts: the release key, or the test key in the tests' build of it.
const std::string& GetTrustedSigningKey();

// The signature's bytes from its Base64 text; false unless it is exactly one 64-byte signature.
bool DecodeManifestSignature(const std::string& signatureBase64, std::string& out);
