#include "app/portfolioui/MassSymbolImport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/portfolioui/ArchivedTexts.h"
#include "graphs/tests/RealTimeTestKit.h"
#include "interfaces/testing/FakeTickerbook.h"
#include "platform/core/Archive.h"
#include "platform/core/File.h"
#include "platform/core/Thread.h"
#include "platform/core/WinMessages.h"
#include "platform/core/tests/FileTestSupport.h"
#include "portfolio/PortfolioInvestment.h"

namespace {

std::string StoredText(const std::string& text)
{
    return EncodeArchivedText(CString(text)).str();
}

struct MassImportFolder : ::testing::Test {
    qxtest::TempFolder folder;
    std::string files = folder.Path() + "/";
    std::string templateFile = folder / "template.zvt";

    void SetUp() override
    {
        qxtest::WriteBytes(templateFile, "HDR" + StoredText("[SYMBOL]") + StoredText("[DATALOC]") + "END");
    }
    size_t FileCount() const
    {
        size_t n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
            n += entry.is_regular_file();
        return n;
    }
};

} // namespace

TEST(MassSymbolImport, WorkerCountFollowsProcessorsAndItems)
{
    const int cases[][3] = {{2, 8, 2}, {50, 2, 5}, {50, 8, 8}, {3, 1, 3}, {0, 4, 0}, {7, 0, 5}};
    for (const auto& c : cases)
        EXPECT_EQ(CountMassImportWorkers(c[0], c[1]), c[2]) << c[0] << " items, " << c[1] << " processors";
}

TEST_F(MassImportFolder, RacingWorkersEachClaimTheirOwnNumberedFile)
{
    qxtest::WriteBytes(files + "A-B.zvn", "kept");
    TMassImportParams params;
    params.CreatePredictionFiles = 1;
    params.ImportSymbols = 1;
    params.PredictionFileFolder = files.c_str();
    params.DataFolder = "/data/";
    params.TemplateFile = templateFile.c_str();
    const char* symbols[] = {"A/B", "A-B", "A-B"};
    CZEVAPortfolioInvestment investments[3];
    for (int i = 0; i < 3; ++i)
        investments[i].SetSymbol(symbols[i]);

    std::atomic<int> next{0};
    std::atomic<int> ready{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w) {
        workers.emplace_back([&] {
            ++ready;
            while (ready.load() < 4)
                std::this_thread::yield();
            for (int i; (i = next.fetch_add(1)) < 3;)
                ImportMassSymbol(params, investments[i], "");
        });
    }
    for (auto& w : workers)
        w.join();

    std::set<std::string> claimed;
    for (int i = 0; i < 3; ++i) {
        const std::string path = investments[i].PredictionFile.str();
        claimed.insert(path);
        EXPECT_EQ(investments[i].GetSymbol().str(), symbols[i]);
        // The placeholders hold this investment's own symbol and data location.
        EXPECT_EQ(qxtest::ReadBytes(path),
                  "HDR" + StoredText(symbols[i]) + StoredText(investments[i].DataLocation.str()) + "END")
            << path;
    }
    EXPECT_EQ(claimed,
              (std::set<std::string>{files + "A-B[1].zvn", files + "A-B[2].zvn", files + "A-B[3].zvn"}));
    EXPECT_EQ(qxtest::ReadBytes(files + "A-B.zvn"), "kept") << "an existing file is never overwritten";
}

TEST_F(MassImportFolder, ImportTakesTheTemplateAndTheSymbolsDataFile)
{
    CZEVAPortfolioInvestment templ;
    templ.SetSymbol("TEMPLATE");
    templ.DataLocation = "/data/TEMPLATE~5.csv";
    templ.PredictionFile = "/elsewhere/template.zvn";
    TMassImportParams params;
    params.Template = &templ;
    params.DataFolder = "/data/";
    CZEVAPortfolioInvestment inv;
    inv.SetSymbol("IBM");
    ImportMassSymbol(params, inv, "");
    EXPECT_EQ(inv.GetSymbol().str(), "IBM");
    EXPECT_EQ(inv.DataLocation.str(), "/data/IBM~5.csv");
    EXPECT_EQ(inv.PredictionFile.str(), "/elsewhere/template.zvn") << "no file was asked for";

    CZEVAPortfolioInvestment given;
    given.SetSymbol("MSFT");
    ImportMassSymbol(params, given, "/mine/msft.csv");
    EXPECT_EQ(given.DataLocation.str(), "/mine/msft.csv");
}

TEST_F(MassImportFolder, SymbolsNamingNoFileGetNone)
{
    TMassImportParams params;
    params.CreatePredictionFiles = 1;
    params.PredictionFileFolder = files.c_str();
    params.TemplateFile = templateFile.c_str();
    for (const char* symbol : {"", ".", "..",
                               "A\x01"
                               "B"}) {
        CZEVAPortfolioInvestment inv;
        inv.SetSymbol(symbol);
        inv.PredictionFile = "stale.zvn";
        ImportMassSymbol(params, inv, "");
        EXPECT_TRUE(inv.PredictionFile.IsEmpty()) << symbol;
    }
    EXPECT_EQ(ClaimPredictionFileCopy(files.c_str(), "IBM", (folder / "missing.zvt").c_str()).str(), "");
    EXPECT_EQ(FileCount(), 1u) << "only the template: a failed copy leaves nothing behind";
}

TEST(MassSymbolImport, UsageBatchesHoldFiftySymbolsWithoutBlanks)
{
    std::vector<CString> symbols;
    for (int i = 0; i < 120; ++i)
        symbols.emplace_back(i == 3 ? std::string(" B RK ") : "S" + std::to_string(i));
    const std::vector<CString> batches = MakeUsageSymbolBatches(symbols);
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_EQ(batches[0].str().rfind("S0,S1,S2,BRK,S4,", 0), 0u);
    const size_t counts[] = {50, 50, 20};
    for (size_t b = 0; b < 3; ++b) {
        const std::string& text = batches[b].str();
        EXPECT_EQ(std::count(text.begin(), text.end(), ',') + 1, static_cast<long>(counts[b]));
        EXPECT_NE(text.back(), ',');
        EXPECT_EQ(text.find(' '), std::string::npos);
    }
    EXPECT_EQ(batches[2].str().substr(batches[2].str().size() - 9), "S118,S119");
    EXPECT_TRUE(MakeUsageSymbolBatches({}).empty());
    EXPECT_TRUE(MakeUsageSymbolBatches({CString(" "), CString("")}).empty()) << "nothing left to send";
}

TEST(MassSymbolImport, VersionLosesOnlyDecimalTrailingZeros)
{
    const char* cases[][2] = {
        {"3.10", "3.1"}, {"10.0", "10"}, {"3.71", "3.71"}, {"100", "100"}, {"2.000", "2"}};
    for (const auto& c : cases)
        EXPECT_EQ(TrimVersionText(c[0]).str(), c[1]) << c[0];
}

TEST(MassImportRun, WorkersNeverOutnumberTheItems)
{
    std::atomic<int> steps{0};
    std::mutex lock;
    std::vector<std::string> taskNames;
    CMassImportRun run(
        2,
        [&](int) {
            ++steps;
            std::lock_guard<std::mutex> guard(lock);
            taskNames.emplace_back(GetThreadTaskName());
        },
        nullptr);
    EXPECT_EQ(run.Start(CountMassImportWorkers(2, 16)), 2);
    run.Join();
    EXPECT_EQ(steps.load(), 2);
    // Crash reports name the worker.
    EXPECT_EQ(taskNames, std::vector<std::string>(2, "ZEVA.exe (Mass Symbol Import)"));
    EXPECT_EQ(run.GetProcessedCount(), 2);
    EXPECT_FALSE(run.IsRunning());
}

TEST(MassImportRun, EveryItemIsProcessedOnceAndFailuresGoOn)
{
    constexpr int kItems = 200;
    std::vector<std::atomic<int>> seen(kItems);
    CMassImportRun run(
        kItems,
        [&](int item) {
            ++seen[static_cast<size_t>(item)];
            if (item % 7 == 0) throw std::runtime_error("unreadable prediction file");
        },
        nullptr);
    EXPECT_EQ(run.Start(CountMassImportWorkers(kItems, 2)), 5);
    run.Join();
    EXPECT_EQ(run.GetProcessedCount(), kItems);
    for (int i = 0; i < kItems; ++i)
        EXPECT_EQ(seen[static_cast<size_t>(i)].load(), 1) << i;
}

TEST(MassImportRun, StopKeepsTheItemsProcessedSoFar)
{
    for (int k : {0, 3}) {
        CMassImportRun* self = nullptr;
        CMassImportRun run(
            10,
            [&](int item) {
                if (item + 1 == k) self->RequestStop();
            },
            nullptr);
        self = &run;
        if (k == 0) run.RequestStop();
        run.Start(1);
        run.Join();
        EXPECT_EQ(run.GetProcessedCount(), k);
    }
}

TEST(MassImportRun, EachItemAndTheLastWorkerAreAnnounced)
{
    rttest::CRecordingParent dialog;
    ASSERT_TRUE(dialog.Make());
    {
        CMassImportRun run(
            6, [](int) {}, dialog.GetSafeHwnd());
        EXPECT_EQ(run.Start(3), 3);
        run.Join();
    }
    PumpUntilIdle();
    std::set<WPARAM> items;
    for (const auto& p : dialog.Of(UM_IMPORTITEMDONE))
        items.insert(p.wParam);
    EXPECT_EQ(items, (std::set<WPARAM>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(dialog.Of(UM_IMPORTITEMDONE).size(), 6u);
    EXPECT_EQ(dialog.Of(UM_DEFERREDUPDATE).size(), 1u);
    dialog.DestroyWindow();
}

namespace {

// A security data object whose section is one stored symbol; it answers that symbol and fixed
// other fields.
class CAddedFileBook : public FakeTickerbook {
public:
    CString stored;
    STDMETHOD(Serialize)(CArchive* ar) override
    {
        *ar >> stored;
        return S_OK;
    }
    STDMETHOD(get_StockSymbol)(BSTR* out) override
    {
        *out = SysAllocString(stored);
        return S_OK;
    }
    STDMETHOD(get_SecuritysName)(BSTR* out) override
    {
        *out = SysAllocString("Microsoft Corporation");
        return S_OK;
    }
    STDMETHOD(get_Notes)(BSTR* out) override
    {
        *out = SysAllocString("kept notes");
        return S_OK;
    }
    STDMETHOD(get_DataFileLoc)(BSTR* out) override
    {
        *out = SysAllocString("/data/MSFT.csv");
        return S_OK;
    }
    STDMETHOD(get_SecurityType)(SHORT* out) override
    {
        *out = 1;
        return S_OK;
    }
    STDMETHOD(get_Sector)(int* out) override
    {
        *out = 9;
        return S_OK;
    }
};

// A prediction file: signature (9 bytes), version, template flag, then the section; cut to
// keep bytes when keep is not negative.
void WriteAddedFile(const std::string& path, const char (&signature)[10], double version, long keep = -1)
{
    {
        CFile file;
        ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
        CArchive ar(&file, CArchive::store);
        ar.Write(signature, 9);
        ar << version;
        ar << 0;
        ar << CString("MSFT");
        ar.Close();
        file.Close();
    }
    if (keep >= 0) std::filesystem::resize_file(path, static_cast<std::uintmax_t>(keep));
}

} // namespace

TEST_F(MassImportFolder, AddedFilesFillTheirInvestmentOnlyFromAWholeKnownFile)
{
    const struct {
        const char* what;
        char signature[10];
        double version;
        long keep;
        bool added;
    } cases[] = {
        {"version 3.02", "ZEVAFile", 3.02, -1, true},
        {"version 3.01", "ZEVAFile", 3.01, -1, true},
        {"version 3.03", "ZEVAFile", 3.03, -1, false},
        {"another header", "ZEVAFilX", 3.02, -1, false},
        {"cut in the section", "ZEVAFile", 3.02, 22, false},
        {"cut in the header", "ZEVAFile", 3.02, 5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder / "added.zvn";
        WriteAddedFile(path, c.signature, c.version, c.keep);
        CZEVAPortfolioInvestment investment;
        investment.SetSymbol("OLD");
        investment.PredictionFile = path.c_str();
        CAddedFileBook book;
        EXPECT_EQ(AddMassPredictionFile(investment, [&] { return &book; }), c.added ? TRUE : FALSE);
        EXPECT_EQ(investment.GetSymbol().str(), c.added ? "MSFT" : "OLD");
        EXPECT_EQ(investment.GetDataLocation().str(), c.added ? "/data/MSFT.csv" : "");
        EXPECT_EQ(investment.GetNotes().str(), c.added ? "kept notes" : "");
        EXPECT_EQ(investment.SectorCode, c.added ? 9 : 0);
    }
    CZEVAPortfolioInvestment missing;
    missing.PredictionFile = (folder / "none.zvn").c_str();
    EXPECT_FALSE(AddMassPredictionFile(missing, [] { return static_cast<ITickerbook*>(nullptr); }));
}
