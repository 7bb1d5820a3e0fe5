/*
 * Checks the table of special symbols, which holds six built-in entries preceded by lines from a
 * CSV file when there is one. The table is filled once per process, so the fixture points
 * QX_DATA_DIR at a temporary folder and resets the table before and after each test to keep one
 * test's entries out of the next. A test that needs the file has to write it before it calls
 * LoadSpecialSymbols.
 */
#include "foundation/market/SpecialSymbols.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/tests/ComTestSupport.h"

namespace {

class SpecialSymbols : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("QX_DATA_DIR", m_dir.Path().c_str(), 1);
        ResetSpecialSymbolsForTesting();
    }
    void TearDown() override
    {
        ResetSpecialSymbolsForTesting();
        unsetenv("QX_DATA_DIR");
    }
    void WriteFile(const std::string& text)
    {
        std::ofstream(m_dir.File("YahooSpecialSymbols.csv"), std::ios::binary) << text;
    }
    std::vector<std::string> Table()
    {
        std::vector<std::string> t;
        for (int i = 0; i < GetSpecialSymbolCount(); ++i)
            t.emplace_back(GetSpecialSymbol(i).GetString());
        return t;
    }

    comtest::TempDir m_dir;
};

const std::vector<std::string> kBuiltIn = {"^ATDOWD", "^DJA", "^DJI", "^DJT", "^DJU", "^NZDOWD"};

} // namespace

TEST_F(SpecialSymbols, WithoutTheFileOnlyTheBuiltInSix)
{
    EXPECT_EQ(IsSpecialSymbol("^DJI"), 0) << "nothing before the filling";
    // The status is -1 before loading, 0 after loading without a file and 1 once a file was read.
    EXPECT_EQ(GetSpecialSymbolsFileStatus(), -1);
    LoadSpecialSymbols();
    EXPECT_EQ(Table(), kBuiltIn);
    EXPECT_EQ(GetSpecialSymbolsFileStatus(), 0);
    EXPECT_EQ(IsSpecialSymbol("^dji"), 1);
    EXPECT_EQ(IsSpecialSymbol("^DJ"), 0);

    // Filled once per process: a file that appears later is not read.
    WriteFile("Symbol\r\n^XYZ\r\n");
    LoadSpecialSymbols();
    EXPECT_EQ(IsSpecialSymbol("^XYZ"), 0);
}

TEST_F(SpecialSymbols, FileLinesComeFirstWholeAndAtMost44)
{
    const struct {
        int lines;
        int count;
    } cases[] = {{0, 6}, {2, 8}, {44, 50}, {60, 50}};
    for (const auto& c : cases) {
        ResetSpecialSymbolsForTesting();
        std::string text = "Symbol,Name\r\n";
        for (int i = 0; i < c.lines; ++i)
            text += "^S" + std::to_string(i) + ",Index " + std::to_string(i) + "\r\n";
        WriteFile(text);
        LoadSpecialSymbols();
        EXPECT_EQ(GetSpecialSymbolsFileStatus(), 1);
        const std::vector<std::string> table = Table();
        ASSERT_EQ(static_cast<int>(table.size()), c.count) << c.lines;
        // The built-in six close the table, so 60 lines give 50 entries, of which the first 44
        // come from the file.
        const int fromFile = c.count - 6;
        EXPECT_EQ(std::vector<std::string>(table.begin() + fromFile, table.end()), kBuiltIn);
        if (fromFile > 0) {
            EXPECT_EQ(table[0], "^S0,Index 0") << "the line is kept whole";
            EXPECT_EQ(IsSpecialSymbol("^s0,index 0"), 1);
            EXPECT_EQ(IsSpecialSymbol("^S0"), 0);
        }
    }
}

TEST_F(SpecialSymbols, CallersOnSeveralThreadsShareOneFilling)
{
    WriteFile("Symbol\r\n^ONE\r\n");
    std::vector<std::thread> callers;
    // Each thread writes its own element and the vector is not resized meanwhile, so no lock is
    // needed; -1 would show a thread that stored no count.
    std::vector<int> seen(8, -1);
    for (size_t i = 0; i < seen.size(); ++i)
        callers.emplace_back([&, i] {
            LoadSpecialSymbols();
            seen[i] = GetSpecialSymbolCount();
        });
    for (auto& t : callers)
        t.join();
    for (int count : seen)
        EXPECT_EQ(count, 7) << "each caller returns with the table filled";
}
