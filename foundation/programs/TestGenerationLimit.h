// A generation limit for whole-program test runs: when the environment variable
// ZEVA_TEST_GENERATION_LIMIT holds a positive number, each training run of an engine ends after
// that many generations, as a stop would. Runs then end at the same generation whatever the
// machine's speed, so that what they save can be compared byte for byte. Unset, nothing changes.
#pragma once

#include <cstdlib>

inline int TestGenerationLimitFromEnvironment()
{
    const char* text = std::getenv("ZEVA_TEST_GENERATION_LIMIT");
    if (!text || !*text) return 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return *end == '\0' && value > 0 && value <= 1000000 ? static_cast<int>(value) : 0;
}
