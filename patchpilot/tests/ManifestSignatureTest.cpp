/*
 * Signs a short manifest with a test key and hands text and signature to the checker, varying the
 * bytes, the key and the signature in turn. Signatures come either from the test helper or from
 * the signing shell script, and both have to verify against the same public key. The decoding of
 * the signature text is tested on its own, apart from any key. The last test covers which key
 * texts the checker loads at all.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "patchpilot/ManifestSignature.h"
#include "patchpilot/tests/LocalUpdateServer.h"
#include "platform/core/tests/FileTestSupport.h"

namespace {

// The signature covers these exact bytes, the CR LF line ends included, so the text must be
// written without newline translation.
constexpr const char* kManifest = "https://files.example/Files/,base,,,\r\nCognitor.dll,3.30,,,\r\n";

TEST(ManifestSignature, OnlyTheKeysOwnSignatureOverTheExactBytesVerifies)
{
    const CManifestSignatureChecker checker(pptest::TestPublicKey());
    ASSERT_TRUE(checker.IsKeyLoaded());
    const std::string signature = pptest::SignText(kManifest, pptest::TestKeyFile());

    EXPECT_TRUE(checker.Verify(kManifest, signature));
    // The answer's line break and spaces around the text do not matter.
    EXPECT_TRUE(checker.Verify(kManifest, "  " + signature + "\r\n"));
    // The trimming applies to the signature text alone: one space after the manifest's last line
    // end already makes other content.
    EXPECT_FALSE(checker.Verify(std::string(kManifest) + " ", signature));
    EXPECT_FALSE(checker.Verify(kManifest, pptest::SignText(kManifest, pptest::OtherKeyFile())));
    EXPECT_FALSE(checker.Verify(kManifest, ""));
    // The release key is another key.
    EXPECT_FALSE(CManifestSignatureChecker(GetReleaseSigningKey()).Verify(kManifest, signature));
}

TEST(ManifestSignature, TheSigningScriptsSignatureVerifies)
{
    const qxtest::TempFolder temp;
    const std::string manifest = temp / "update.txt";
    // The unnamed stream is closed at the end of this statement, so the script started below reads
    // a complete file.
    std::ofstream(manifest, std::ios::binary) << kManifest;
    const std::string command = "/bin/sh " + std::string(ZEVA_SOURCE_DIR) + "/scripts/sign-update " +
                                manifest + " " + pptest::TestKeyFile() + " >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(manifest + ".sig", std::ios::binary);
    const std::string signature{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};

    EXPECT_TRUE(CManifestSignatureChecker(pptest::TestPublicKey()).Verify(kManifest, signature));
}

TEST(ManifestSignature, OnlyTheCanonicalEncodingOfSixtyFourBytesDecodes)
{
    const std::string signature = pptest::SignText(kManifest, pptest::TestKeyFile());
    std::string raw;
    ASSERT_TRUE(DecodeManifestSignature(signature, raw));
    EXPECT_EQ(raw.size(), 64u);
    // 64 bytes make 88 characters: 63 bytes give 84, and the last byte gives two characters and
    // "==". Of the 86th character only the upper two bits hold data, so 'B', whose lowest bit is
    // set, is refused where 'A' passes.
    const std::string cases[] = {
        signature.substr(0, 86),          // padding cut
        signature.substr(0, 84) + "AA==", // another last byte: well formed
        signature.substr(0, 85) + "B==",  // a bit beyond the 64 bytes
        signature + "AAAA",               // 67 bytes
        "!" + signature.substr(1),        // outside the alphabet
    };
    EXPECT_FALSE(DecodeManifestSignature(cases[0], raw));
    EXPECT_TRUE(DecodeManifestSignature(cases[1], raw));
    EXPECT_FALSE(DecodeManifestSignature(cases[2], raw));
    EXPECT_FALSE(DecodeManifestSignature(cases[3], raw));
    EXPECT_FALSE(DecodeManifestSignature(cases[4], raw));
}

TEST(ManifestSignature, AKeyThatIsNoEd25519KeyVerifiesNothing)
{
    const char* rsa = "-----BEGIN PUBLIC KEY-----\n"
                      "MFwwDQYJKoZIhvcNAQEBBQADSwAwSAJBAM1UX/khIEoJ25caeJIhL3Lcx2JfwOHY\n"
                      "rNq6KlcGOdUIisHxCiKjeBeag7XabBUQmgsZzK0N6un46vyNMnbmNpECAwEAAQ==\n"
                      "-----END PUBLIC KEY-----\n";
    EXPECT_FALSE(CManifestSignatureChecker(rsa).IsKeyLoaded());
    EXPECT_FALSE(CManifestSignatureChecker("not a key").IsKeyLoaded());
    EXPECT_TRUE(CManifestSignatureChecker(GetReleaseSigningKey()).IsKeyLoaded());
}

} // namespace
