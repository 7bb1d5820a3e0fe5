/*
 * Checks how %NAME% references in a text are replaced from the environment. One table is run
 * through both forms, the one that returns a string and the one that fills a caller's buffer, so
 * the two must agree. The fixture sets the variables before each test and removes them afterwards.
 */
#include "platform/core/EnvExpand.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

class EnvExpand : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("QXT_A", "alpha", 1);
        setenv("QXT_EMPTY", "", 1);
        // This value looks like a reference itself. Expansion is a single pass, so %QXT_REF% gives
        // %QXT_A% and not alpha.
        setenv("QXT_REF", "%QXT_A%", 1);
        unsetenv("QXT_UNKNOWN");
    }
    void TearDown() override
    {
        unsetenv("QXT_A");
        unsetenv("QXT_EMPTY");
        unsetenv("QXT_REF");
    }
};

TEST_F(EnvExpand, FollowsTheWindowsRules)
{
    // An unknown name stays with both its percent signs, and the closing one does not open the
    // next reference: %QXT_UNKNOWN%QXT_A% comes back unchanged.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"plain text", "plain text"},
        {"%QXT_A%", "alpha"},
        {"x%QXT_A%y", "xalphay"},
        {"%qxt_a%", "alpha"},
        {"%QXT_A%%QXT_A%", "alphaalpha"},
        {"%QXT_UNKNOWN%", "%QXT_UNKNOWN%"},
        {"%QXT_UNKNOWN%QXT_A%", "%QXT_UNKNOWN%QXT_A%"},
        {"%QXT_EMPTY%|", "|"},
        {"50%", "50%"},
        {"%", "%"},
        {"%%", "%%"},
        {"100%% %QXT_A%", "100%% alpha"},
        {"%QXT_REF%", "%QXT_A%"},
        {"a %QXT_A", "a %QXT_A"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExpandEnvironmentString(c.in), c.out) << c.in;
        char buffer[64];
        EXPECT_EQ(ExpandEnvironmentStrings(c.in, buffer, sizeof buffer), strlen(c.out) + 1) << c.in;
        EXPECT_STREQ(buffer, c.out);
    }
}

TEST_F(EnvExpand, ReportsTheNeededSizeWhenTheBufferIsShort)
{
    // <alpha> has 7 characters and needs 8 bytes with its ending zero. Six are too few, so the
    // needed size is returned and the buffer keeps its old text.
    char buffer[6] = "keep";
    EXPECT_EQ(ExpandEnvironmentStrings("<%QXT_A%>", buffer, sizeof buffer), 8u);
    EXPECT_STREQ(buffer, "keep");
    EXPECT_EQ(ExpandEnvironmentStrings("<%QXT_A%>", nullptr, 0), 8u);
    char fits[8];
    EXPECT_EQ(ExpandEnvironmentStrings("<%QXT_A%>", fits, sizeof fits), 8u);
    EXPECT_STREQ(fits, "<alpha>");
    EXPECT_EQ(ExpandEnvironmentStrings(nullptr, fits, sizeof fits), 0u);
}

} // namespace
