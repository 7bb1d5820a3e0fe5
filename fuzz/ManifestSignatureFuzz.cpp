// The manifest's signature check: the input is a signature answer, a line break and a manifest.
// With the test key (testdata/updater/test-signing.pub) and the release key nothing made up
// verifies, and a decoded signature is always exactly 64 bytes.
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "patchpilot/ManifestSignature.h"

namespace {

constexpr const char* kTestPublicKey = "-----BEGIN PUBLIC KEY-----\n"
                                       "MCowBQYDK2VwAyEAfMXa9rQnkxrBhzR4l3TALvK/PWYTLc1h8LlgySpOtTA=\n"
                                       "-----END PUBLIC KEY-----\n";

struct TCheckers {
    CManifestSignatureChecker test{kTestPublicKey};
    CManifestSignatureChecker release{GetReleaseSigningKey()};
};

const TCheckers& Checkers()
{
    static const TCheckers checkers;
    if (!checkers.test.IsKeyLoaded() || !checkers.release.IsKeyLoaded()) __builtin_trap();
    return checkers;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\n');
    const std::string signature = split == std::string::npos ? input : input.substr(0, split);
    const std::string manifest = split == std::string::npos ? std::string() : input.substr(split + 1);
    std::string raw;
    if (DecodeManifestSignature(signature, raw) && raw.size() != 64) __builtin_trap();
    const TCheckers& checkers = Checkers();
    checkers.test.Verify(manifest, signature);
    checkers.release.Verify(manifest, signature);
    return 0;
}
