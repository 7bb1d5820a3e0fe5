// The real price data the tests read is carried in the project's testdata/ folder. A test that needs
// it fails at once, naming the file, when it is missing: a checkout without it is broken.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#define ZEVA_PRICE_DATA ZEVA_TESTDATA "/prices/SP500.csv"

#define ZEVA_REQUIRE_PRICE_DATA()                                                                            \
    do {                                                                                                     \
        ASSERT_TRUE(std::filesystem::is_regular_file(ZEVA_PRICE_DATA))                                       \
            << "the price data file " << ZEVA_PRICE_DATA << " is missing";                                   \
    } while (0)
