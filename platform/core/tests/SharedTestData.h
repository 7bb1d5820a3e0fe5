// The real price data lies beside the checkout (shared/testdata); tests that read it are skipped,
// naming the folder, where it is absent.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#define ZEVA_SKIP_WITHOUT_SHARED_TESTDATA()                                                                  \
    do {                                                                                                     \
        if (!std::filesystem::is_directory(ZEVA_SHARED_TESTDATA))                                            \
            GTEST_SKIP() << "the shared test data folder " << ZEVA_SHARED_TESTDATA << " is absent";          \
    } while (0)
