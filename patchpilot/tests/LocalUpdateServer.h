// The update server of the updater's tests: HTTPS on 127.0.0.1 with its own authority, which the
// client is told to trust. It answers the maker's server list with its own address and folder,
// the manifest at the query address and its signature (made with the test key unless a test sets
// another answer), GET and HEAD of plain and compressed files, and the 4040-byte page a missing
// file gets.
#pragma once

#include <string>

#include "platform/net/tests/LoopbackHttpServer.h"

namespace pptest {

// The test key pair (testdata/updater/): never trusted by an installed program.
std::string TestKeyFile();
std::string TestPublicKey();
std::string OtherKeyFile();

// The Base64 Ed25519 signature of the text with a private key file (PEM).
std::string SignText(const std::string& text, const std::string& keyFile);
std::string Sha256Hex(const std::string& bytes);

inline constexpr size_t kMissingFilePageSize = 4040;

class LocalUpdateServer {
public:
    LocalUpdateServer();

    qxtest::LoopbackHttpServer& Http() { return m_http; }
    unsigned Port() const { return m_http.Port(); }
    // Points the client at this server: the maker's host setting (in the current settings store)
    // and the authority to trust.
    void Install() const;

    // The server list's answer; by default "127.0.0.1:<port>/Updates".
    void SetServerListAnswer(const std::string& answer);
    // The query the client sends for the product code and version (0 and 3 unless set).
    void SetQuery(int baseProductCode, int baseProductVersion);
    // The manifest at the query address, with its signature by the test key.
    void SetManifest(const std::string& text);
    // The manifest answer and the signature answer as given.
    void SetManifestAnswer(qxtest::CannedAnswer manifest);
    void SetSignatureAnswer(qxtest::CannedAnswer signature);

    // The base addresses the manifest's base line names.
    std::string PlainBase() const;
    std::string CompressedBase() const;
    void AddPlainFile(const std::string& name, const std::string& bytes);
    void AddCompressedFile(const std::string& name, const std::string& bytes);
    // A file request that fails (a 404 answer) instead of the missing-file page.
    void FailPlainFile(const std::string& name);
    void FailCompressedFile(const std::string& name);

    std::string ManifestTarget() const;
    std::string SignatureTarget() const;
    // Requests for files (plain or compressed, GET or HEAD).
    size_t FileRequestCount() const;

private:
    qxtest::LoopbackHttpServer m_http{true};
    int m_productCode = 0;
    int m_productVersion = 3;
};

} // namespace pptest
