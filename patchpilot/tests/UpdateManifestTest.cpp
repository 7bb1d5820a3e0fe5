// The manifest's base line: both addresses it gives must be https before anything is fetched.
#include "patchpilot/UpdateManifest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ManifestBase, BothBaseAddressesMustBeHttps)
{
    // An empty second address is accepted and comes back as an empty string. An address of any
    // other scheme in either place rejects the line as a whole: both outputs then stay empty, even
    // when the other address was a good one.
    const struct {
        const char* line;
        bool found;
        const char* plain;
        const char* compressed;
    } cases[] = {
        {"https://u.example.org/f/,base,https://u.example.org/z/", true, "https://u.example.org/f/",
         "https://u.example.org/z/"},
        {"https://u.example.org/f/,base,", true, "https://u.example.org/f/", ""},
        {"https://u.example.org/f/,base,http://u.example.org/z/", false, "", ""},
        {"https://u.example.org/f/,base,ftp://u.example.org/z/", false, "", ""},
        {"http://u.example.org/f/,base,https://u.example.org/z/", false, "", ""},
    };
    for (const auto& c : cases) {
        const std::string text = std::string(c.line) + "\r\n";
        CDataTable table;
        // This stops the test on failure, because with a table that did not load the three checks
        // below would say nothing about the rule.
        ASSERT_EQ(table.LoadText(text.data(), static_cast<int>(text.size()), FALSE), 1) << c.line;
        CString plain, compressed;
        EXPECT_EQ(FindManifestBaseURLs(table, plain, compressed), c.found) << c.line;
        EXPECT_STREQ(plain, c.plain) << c.line;
        EXPECT_STREQ(compressed, c.compressed) << c.line;
    }
}

} // namespace
