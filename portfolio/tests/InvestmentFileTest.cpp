#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "foundation/files/tests/ArchiveBytes.h"
#include "foundation/files/tests/ByteWriter.h"
#include "portfolio/InvestmentFile.h"
#include "portfolio/PortfolioInvestment.h"

namespace {

class InvestmentFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = std::filesystem::temp_directory_path() / ("inst_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string Path(const char* name) const { return (dir / name).string(); }
    void Write(const std::string& path, const std::vector<BYTE>& bytes) const
    {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    }
    std::filesystem::path dir;
};

std::vector<BYTE> RecordBytes(CZEVAPortfolioInvestment& inv)
{
    return StoredBytes([&](CArchive& ar) { inv.Serialize(ar); });
}

} // namespace

TEST_F(InvestmentFile, RoundTripAndTheOldTag)
{
    CZEVAPortfolioInvestment inv;
    inv.SetSymbol("XYZ");
    inv.RecordFlag = 6;
    const std::string path = Path("XYZ Investment.inst");
    ASSERT_TRUE(ExportInvestmentFile(path.c_str(), inv));
    std::ifstream in(path, std::ios::binary);
    std::string head(16, '\0');
    in.read(head.data(), 16);
    EXPECT_EQ(head, std::string("QXInstFile\0\0\x0e\0\0\0", 16));

    CZEVAPortfolioInvestment back;
    ASSERT_EQ(ImportInvestmentFile(path.c_str(), back), kInstFileOk);
    EXPECT_EQ(back.Symbol, CString("XYZ"));
    EXPECT_EQ(back.RecordFlag, 6);

    // The older tag with version 2 of the header; the header version is not the record's.
    ByteWriter old;
    old.Raw("VSInstFile\0\0", 12).I(2).Raw(RecordBytes(inv));
    Write(Path("old.inst"), old);
    CZEVAPortfolioInvestment fromOld;
    EXPECT_EQ(ImportInvestmentFile(Path("old.inst").c_str(), fromOld), kInstFileOk);
    EXPECT_EQ(fromOld.RecordFlag, 6);
}

TEST_F(InvestmentFile, RefusalsLeaveTheTargetUnchanged)
{
    CZEVAPortfolioInvestment source;
    source.SetSymbol("NEW");
    const std::vector<BYTE> record = RecordBytes(source);
    struct Case {
        std::vector<BYTE> bytes;
        int result;
    } cases[] = {
        {ByteWriter().Raw("QXInstFile\0\0", 12).I(1).Raw(record), kInstFileBadVersion},
        {ByteWriter().Raw("QXInstFile\0\0", 12).I(15).Raw(record), kInstFileBadVersion},
        {ByteWriter().Raw("QXPortFile\0\0", 12).I(14).Raw(record), kInstFileNotInvestment},
        {{}, kInstFileNotInvestment},
        {ByteWriter().Raw("QXInstFile\0\0", 12).B(14), kInstFileUnreadable},
        // A record cut short: read into a scratch investment, never into the target.
        {ByteWriter().Raw("QXInstFile\0\0", 12).I(14).Raw(record.data(), record.size() - 10), kInstFileUnreadable},
    };
    for (const Case& c : cases) {
        Write(Path("in.inst"), c.bytes);
        CZEVAPortfolioInvestment target;
        target.SetSymbol("KEEP");
        EXPECT_EQ(ImportInvestmentFile(Path("in.inst").c_str(), target), c.result);
        EXPECT_EQ(target.Symbol, CString("KEEP"));
    }
    EXPECT_EQ(std::string(GetInvestmentFileMessage(kInstFileBadVersion)), "Incorrect File Version\nInvestment not imported");
}

TEST(PortfolioInvestmentCopy, CopiesTheRecordAndTheHistoryButNotTheHandle)
{
    CZEVAPortfolioInvestment a, b;
    a.SetSymbol("XYZ");
    a.RememberQuotes = 1;
    a.StatusText = "busy";
    for (int i = 0; i < 3; ++i) {
        TFinancialQuote q;
        q.Last = static_cast<float>(i);
        q.QuoteTime.Set(CTimeEx(__time64_t(1000 + i * 60)));
        a.AddQuoteToHistory(q);
    }
    a.TradeSysResults.HoldingLimit = 9;
    b = a;
    EXPECT_EQ(b.Symbol, CString("XYZ"));
    EXPECT_EQ(b.RememberQuotes, 1);
    EXPECT_EQ(b.StatusText, CString("busy"));
    ASSERT_EQ(b.QuoteCount, 3);
    EXPECT_EQ(+b.QuoteHistory[0].Last, 2.0f);
    EXPECT_EQ(b.TradeSysResults.HoldingLimit, 9);
    EXPECT_NE(b.GetHandle(), a.GetHandle());
    EXPECT_EQ(b.TradeSysResults.ProfitAndLoss.Params, &b.TradeSysParams);
}

// Quotes arrive on one thread while others copy the investment and write its history: every copy
// and every file holds a history in strictly newer-first order, never a half-moved one.
TEST(PortfolioInvestmentCopy, ConcurrentQuotesCopiesAndHistoryFiles)
{
    CZEVAPortfolioInvestment inv;
    inv.SetSymbol("XYZ");
    std::atomic<bool> done{false};
    std::thread quotes([&] {
        for (int i = 1; i <= 3000; ++i) {
            TFinancialQuote q;
            q.Symbol = CFinancialSymbol("XYZ");
            q.Last = static_cast<float>(i);
            q.QuoteTime.Set(CTimeEx(__time64_t(1000000 + i)));
            inv.SetQuote(&q, nullptr);
        }
        done = true;
    });
    const std::string path =
        (std::filesystem::temp_directory_path() / ("concurrent_" + std::to_string(::getpid()) + ".csv")).string();
    int rounds = 0;
    while (!done || rounds < 3) {
        CZEVAPortfolioInvestment copy;
        copy = inv;
        for (int i = 1; i < copy.QuoteCount; ++i)
            ASSERT_EQ(+copy.QuoteHistory[i - 1].Last, copy.QuoteHistory[i].Last + 1) << "round " << rounds;
        ASSERT_TRUE(inv.SaveQuoteHistory(path.c_str()));
        std::ifstream in(path);
        std::string line;
        std::getline(in, line);
        double previous = -1;
        while (std::getline(in, line)) {
            std::stringstream fields(line);
            std::string date, time, close;
            std::getline(fields, date, ',');
            std::getline(fields, time, ',');
            std::getline(fields, close, ',');
            const double value = std::stod(close);
            if (previous >= 0) {
                ASSERT_EQ(previous, value + 1);
            }
            previous = value;
        }
        ++rounds;
    }
    quotes.join();
    EXPECT_EQ(inv.QuoteCount, 1000);
    std::filesystem::remove(path);
}
