/*
 * Sets the environment variable to valid, malformed and oversized texts, or removes it, and checks
 * that only a whole positive number that fits yields a limit other than 0.
 */
#include "foundation/programs/TestGenerationLimit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

TEST(TestGenerationLimit, OnlyAWholePositiveNumberSetsALimit)
{
    const char* saved = std::getenv("ZEVA_TEST_GENERATION_LIMIT");
    // Copied because the setenv calls below may invalidate the pointer getenv returned.
    const std::string keep = saved ? saved : "";
    const struct {
        const char* text;
        int limit;
    } cases[] = {{nullptr, 0}, {"", 0}, {"3", 3}, {"0", 0}, {"-2", 0}, {"3x", 0}, {"99999999999", 0}};
    for (const auto& c : cases) {
        if (c.text)
            setenv("ZEVA_TEST_GENERATION_LIMIT", c.text, 1);
        else
            unsetenv("ZEVA_TEST_GENERATION_LIMIT");
        EXPECT_EQ(TestGenerationLimitFromEnvironment(), c.limit) << (c.text ? c.text : "(unset)");
    }
    if (saved)
        setenv("ZEVA_TEST_GENERATION_LIMIT", keep.c_str(), 1);
    else
        unsetenv("ZEVA_TEST_GENERATION_LIMIT");
}
