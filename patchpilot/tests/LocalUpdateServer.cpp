/*
 * Builds the updater's server side out of canned answers that a loopback HTTP server looks up by
 * request target. The constructor sets the server list and a fallback page for both file folders;
 * tests then add answers for single files, which take the place of that page. Manifest and
 * signature are filed under targets computed from the current product code and version, so
 * SetQuery has to come before SetManifest. Install is a separate step that makes the client use
 * this server.
 */
#include "patchpilot/tests/LocalUpdateServer.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

#include "foundation/net/ServiceHosts.h"
#include "platform/core/Registry.h"
#include "platform/net/InternetSession.h"

namespace pptest {

namespace {

constexpr const char* kFolder = "/Updates/";
constexpr const char* kPlainFolder = "/Updates/Files/";
constexpr const char* kCompressedFolder = "/Updates/Compressed/";

std::string ReadAll(const std::string& path)
{
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f) throw std::runtime_error("cannot read " + path);
    std::string text;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f.get())) > 0)
        text.append(buffer, n);
    return text;
}

// Sent with a success status, so a missing file cannot be told from a real one by the status.
// Padding with spaces gives the page its fixed size.
std::string MissingFilePage()
{
    std::string page = "<html><body>The file was not found.</body></html>";
    page.resize(kMissingFilePageSize, ' ');
    return page;
}

qxtest::CannedAnswer NotFound()
{
    qxtest::CannedAnswer a;
    a.status = 404;
    a.reason = "Not Found";
    a.body = "missing";
    return a;
}

} // namespace

std::string TestKeyFile()
{
    return std::string(ZEVA_SOURCE_DIR) + "/testdata/updater/test-signing.key";
}

std::string TestPublicKey()
{
    return ReadAll(std::string(ZEVA_SOURCE_DIR) + "/testdata/updater/test-signing.pub");
}

std::string OtherKeyFile()
{
    return std::string(ZEVA_SOURCE_DIR) + "/testdata/updater/other-signing.key";
}

// Ed25519 takes no separate digest, hence the null digest and the one-shot EVP_DigestSign. The 64
// signature bytes become 88 Base64 characters and a terminating zero, which fit the 128-byte
// buffer.
std::string SignText(const std::string& text, const std::string& keyFile)
{
    const std::string pem = ReadAll(keyFile);
    // The BIO reads from pem without copying it, so pem must outlive it.
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    if (!key) throw std::runtime_error("no key in " + keyFile);
    unsigned char signature[64];
    size_t length = sizeof signature;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    const bool ok = EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key) == 1 &&
                    EVP_DigestSign(ctx, signature, &length,
                                   reinterpret_cast<const unsigned char*>(text.data()), text.size()) == 1;
    // Freed before the result is looked at, so that the throw below leaks nothing.
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(key);
    if (!ok) throw std::runtime_error("signing failed");
    unsigned char encoded[128] = {};
    EVP_EncodeBlock(encoded, signature, static_cast<int>(length));
    return reinterpret_cast<const char*>(encoded);
}

// Lower-case, high half of each byte first: 0xAF becomes "af", and the 32 bytes give 64
// characters.
std::string Sha256Hex(const std::string& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    static const char* const kHex = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 15];
    }
    return hex;
}

LocalUpdateServer::LocalUpdateServer()
{
    SetServerListAnswer("127.0.0.1:" + std::to_string(m_http.Port()) + "/Updates");
    m_http.AnswerPrefix(kPlainFolder, qxtest::Ok(MissingFilePage()));
    m_http.AnswerPrefix(kCompressedFolder, qxtest::Ok(MissingFilePage()));
}

// Writes to whatever registry is current, so a test that uses a temporary one has to set it up
// first.
void LocalUpdateServer::Install() const
{
    const std::string host = m_http.Origin();
    RegSetKeyValue(HKEY_CURRENT_USER, QX_SERVICE_HOSTS_KEY, GetServiceHostName(HOST_MAKER), REG_SZ,
                   host.c_str(), static_cast<DWORD>(host.size() + 1));
    QxSetInternetCaFile(m_http.CaFile().c_str());
}

void LocalUpdateServer::SetServerListAnswer(const std::string& answer)
{
    m_http.AnswerPrefix("/IPAddresses/FileIPs.aspx?ip=0", qxtest::Ok(answer));
}

// Answers already set stay under the old query's target; they do not move to the new one.
void LocalUpdateServer::SetQuery(int baseProductCode, int baseProductVersion)
{
    m_productCode = baseProductCode;
    m_productVersion = baseProductVersion;
}

// With the defaults 0 and 3 this is /Updates/?pc=0&pv=3&uf=1&dv=1. The answer is matched on this
// text, so the order of the parameters matters.
std::string LocalUpdateServer::ManifestTarget() const
{
    return std::string(kFolder) + "?pc=" + std::to_string(m_productCode) +
           "&pv=" + std::to_string(m_productVersion) + "&uf=1&dv=1";
}

std::string LocalUpdateServer::SignatureTarget() const
{
    return ManifestTarget() + "&sig=1";
}

// The signature covers exactly the bytes served. To test a mismatch, set the two answers
// separately.
void LocalUpdateServer::SetManifest(const std::string& text)
{
    SetManifestAnswer(qxtest::Ok(text));
    SetSignatureAnswer(qxtest::Ok(SignText(text, TestKeyFile())));
}

void LocalUpdateServer::SetManifestAnswer(qxtest::CannedAnswer manifest)
{
    m_http.Answer(ManifestTarget(), std::move(manifest));
}

void LocalUpdateServer::SetSignatureAnswer(qxtest::CannedAnswer signature)
{
    m_http.Answer(SignatureTarget(), std::move(signature));
}

std::string LocalUpdateServer::PlainBase() const
{
    return m_http.Origin() + kPlainFolder;
}

std::string LocalUpdateServer::CompressedBase() const
{
    return m_http.Origin() + kCompressedFolder;
}

void LocalUpdateServer::AddPlainFile(const std::string& name, const std::string& bytes)
{
    m_http.Answer(kPlainFolder + name, qxtest::Ok(bytes));
}

void LocalUpdateServer::AddCompressedFile(const std::string& name, const std::string& bytes)
{
    m_http.Answer(kCompressedFolder + name, qxtest::Ok(bytes));
}

void LocalUpdateServer::FailPlainFile(const std::string& name)
{
    m_http.Answer(kPlainFolder + name, NotFound());
}

void LocalUpdateServer::FailCompressedFile(const std::string& name)
{
    m_http.Answer(kCompressedFolder + name, NotFound());
}

size_t LocalUpdateServer::FileRequestCount() const
{
    size_t n = 0;
    // Only targets that begin with one of the two file folders count; manifest, signature and
    // server list requests do not.
    for (const auto& r : m_http.Requests())
        if (r.target.rfind(kPlainFolder, 0) == 0 || r.target.rfind(kCompressedFolder, 0) == 0) ++n;
    return n;
}

} // namespace pptest
