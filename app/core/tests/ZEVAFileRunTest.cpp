// A prediction file made, trained, saved and reopened as a user would, with the real servers on a
// fixed clock: "New" through a scripted wizard on the S&P 500's history with the moving-average
// trade system, both trainings switched on from the menu and run to a fixed number of
// generations, stopped and saved; then the file opened from the command line in a fresh process
// and saved twice. Each stage runs in a fresh process of this test program (the servers' generators
// start from their seeds when they load), in the same folder, so that the saved bytes can be
// compared: the whole first stage twice, and the reopened file's last two saves. A portfolio of
// three such files then trains unattended: the rotation moves through all three and back to the
// first on the program's own timers.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/core/CoreDialogs.h"
#include "app/core/MainFrame.h"
#include "app/core/PortfolioDocument.h"
#include "app/core/ZEVAApp.h"
#include "app/core/ZEVACommands.h"
#include "app/core/ZEVADoc.h"
#include "app/core/ZEVAView.h"
#include "app/core/tests/PriceFileWizard.h"
#include "app/core/tests/ProgramRunStage.h"
#include "foundation/net/WebFetchlink.h"
#include "foundation/system/COMContainer.h"
#include "interfaces/IGeneticNN.h"
#include "interfaces/ITradeSystemBase.h"
#include "interfaces/TRange.h"
#include "platform/core/Clock.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "platform/gui/tests/WindowTestKit.h"
#include "portfolio/PortfolioGroup.h"
#include "portfolio/PortfolioInvestment.h"

namespace {

namespace fs = std::filesystem;

// "make:<folder>", "reopen:<folder>" or "rotate:<folder>": the stage a child process runs.
constexpr const char* kStageVariable = "ZEVA_FILE_RUN_STAGE";
constexpr int64_t kFixedNow = 1767225600; // 2026-01-01 00:00 UTC
constexpr int kGenerations = 1;
constexpr DWORD kTrainingTimeoutMs = 15 * 60 * 1000;

// The timer clock of the rotation stage: it moves on only as the stage pumps.
std::atomic<ULONGLONG> g_runTicks{1000000};
ULONGLONG RunTicks()
{
    return g_runTicks.load();
}

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Whether two saves of a run hold the same bytes but for the optimiser's training time: the
// processor time its thread used, in whole seconds, which the file keeps right after the last
// generation's time (the fixed clock's) and no clock can fix.
bool SameButTrainingTime(const std::string& a, const std::string& b, std::string& why)
{
    if (a.size() != b.size()) {
        why = "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
        return false;
    }
    std::string fixed(8, '\0');
    for (int i = 0; i < 8; ++i)
        fixed[i] = static_cast<char>((kFixedNow >> (8 * i)) & 0xFF);
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i]) continue;
        const size_t from = i >= 15 ? i - 15 : 0;
        const size_t time = a.rfind(fixed, i);
        if (time == std::string::npos || time < from || i < time + 8 || i >= time + 16) {
            why = "byte " + std::to_string(i);
            return false;
        }
    }
    return true;
}

// One stage of the run: the program started on its own settings store, as on a first start.
class ZEVAFileRun : public ProgramRunStage {
protected:
    ZEVAFileRun()
        : ProgramRunStage(kStageVariable, "ZEVAFileRuns.TrainedFileReopensAndSavesTheSameBytes", kFixedNow)
    {}
    void SetUp() override
    {
        ProgramRunStage::SetUp();
        if (!Staged()) return;
        m_dialogs = std::make_unique<CPriceFileWizard>(m_folder, "SP500.csv", "SP500.zvn");
        UseDialogs(m_dialogs.get());
    }
    void TearDown() override
    {
        Exit();
        if (m_clockSet) QxSetTimerClockForTesting(m_previousClock);
        ProgramRunStage::TearDown();
    }

    void Save(const fs::path& copy)
    {
        Command(ID_FILE_SAVE);
        EXPECT_FALSE(m_app->m_pDocument->IsModified());
        fs::copy_file(m_folder / "SP500.zvn", copy, fs::copy_options::overwrite_existing);
    }

    // From here on the program's timers run on the stage's clock.
    void UseRunClock()
    {
        m_previousClock = QxSetTimerClockForTesting(&RunTicks);
        m_clockSet = true;
    }
    // Pumps, moving the timer clock on a quarter of a second at each round, until the condition
    // holds or the time is up.
    bool PumpTimersUntil(const std::function<bool()>& done, DWORD timeoutMs)
    {
        return PumpUntil(
            [&] {
                g_runTicks += 250;
                return done();
            },
            timeoutMs);
    }

private:
    QxTimerClock m_previousClock = nullptr;
    bool m_clockSet = false;
    std::unique_ptr<CPriceFileWizard> m_dialogs;
};

int RunStage(const std::string& stage, const fs::path& folder)
{
    return RunStageProcess("ZEVAFileRun.Stage", kStageVariable, stage, folder);
}

} // namespace

TEST_F(ZEVAFileRun, Stage)
{
    if (m_stage == "make") {
        ASSERT_TRUE(Start({}));
        Command(ID_FILE_NEW_PREDICTION);
        ASSERT_TRUE(fs::exists(m_folder / "SP500.zvn")) << "the new file is saved at once";
        CZEVAView* view = View();
        ASSERT_NE(view, nullptr);
        CZEVASystemsHandler* driver = view->GetSystemsHandler();
        ASSERT_NE(driver, nullptr);
        CCOMContainer* engines = m_app->m_pDocument->GetContainer();
        ASSERT_TRUE(engines && engines->m_pGeneticNN && engines->m_pTradeSystemBase);
        int generations = 0, tradeGenerations = 0;
        engines->m_pGeneticNN->get_Generations(&generations);
        engines->m_pTradeSystemBase->get_Generations(&tradeGenerations);

        Command(ID_TRAINING_PREDSYS);
        Command(ID_TRAINING_TRADESYS);
        EXPECT_TRUE(driver->m_bPredRequested && driver->m_bTradeRequested);
        // Each run ends by itself at the generation limit.
        const bool ended = PumpUntil(
            [&] {
                int g = 0, t = 0;
                engines->m_pGeneticNN->get_Generations(&g);
                engines->m_pTradeSystemBase->get_Generations(&t);
                return g >= generations + kGenerations && t >= tradeGenerations + kGenerations &&
                       !driver->IsTraining(CZEVASystemsHandler::kEitherSystem, 1);
            },
            kTrainingTimeoutMs);
        int entries = 0, g = 0, t = 0;
        engines->m_pTickerbook->get_Entries(&entries);
        engines->m_pGeneticNN->get_Generations(&g);
        engines->m_pTradeSystemBase->get_Generations(&t);
        ASSERT_TRUE(ended) << "training did not reach its generations: entries " << entries
                           << ", generations " << generations << " -> " << g << ", trade " << tradeGenerations
                           << " -> " << t << ", started " << driver->m_bPredTraining
                           << driver->m_bTradeTraining << ", requested " << driver->m_bPredRequested
                           << driver->m_bTradeRequested << ", boxes " << Boxes();
        Command(ID_STOP_TRAINING);
        EXPECT_FALSE(driver->IsTraining(CZEVASystemsHandler::kEitherSystem, 0));
        Save(m_folder / "made.zvn");
    } else if (m_stage == "reopen") {
        ASSERT_TRUE(Start({(m_folder / "SP500.zvn").c_str()}));
        ASSERT_EQ(fs::path(m_app->m_pDocument->GetPathName().str()), m_folder / "SP500.zvn");
        CCOMContainer* engines = m_app->m_pDocument->GetContainer();
        int generations = 0;
        ASSERT_TRUE(engines && engines->m_pGeneticNN);
        engines->m_pGeneticNN->get_Generations(&generations);
        EXPECT_GE(generations, 1 + kGenerations) << "the file opens trained";
        // The user saves once the file has finished opening: its price data loaded.
        CZEVAView* view = View();
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(PumpUntil(
            [&] {
                int entries = 0;
                LONG loading = 0;
                engines->m_pTickerbook->get_Entries(&entries);
                engines->m_pTickerbook->get_LoadingData(&loading);
                return entries > 0 && !loading && !view->IsBusy();
            },
            60000));
        PumpUntilIdle();
        // Opened and looked at only: nothing to save.
        EXPECT_FALSE(m_app->m_pDocument->IsModified());
        Save(m_folder / "first.zvn");
        Save(m_folder / "second.zvn");
        // Every view of the open file can be shown, without a message box. The trade system's
        // graph shows the file's investment: the user keeps the file in a portfolio. Its output
        // view is left out: it needs the investment the file was opened from, and this file was
        // opened on its own.
        auto* group = new CPortfolioGroup();
        group->Name = "Views";
        auto* item = new CZEVAPortfolioInvestment();
        item->SetSymbol("SPX");
        item->PredictionFile = (m_folder / "SP500.zvn").c_str();
        group->AddInvestment(item);
        m_app->m_pPortfolioDoc->AddGroup(group);
        m_app->m_pPortfolioDoc->SetCurrentGroup(0);
        PumpUntilIdle();
        const struct {
            WORD group, index;
        } views[] = {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 1}, {2, 2}, {2, 3}, {2, 4}, {5, 2},  {5, 3}, {3, 1},
                     {3, 2}, {3, 3}, {3, 4}, {3, 5}, {3, 6}, {3, 7}, {3, 8}, {3, 9}, {3, 10}, {3, 11}};
        for (const auto& v : views) {
            const size_t before = m_boxes.Count();
            view->GetViewHandler().SelectView(v.group, v.index, TRUE);
            PumpUntilIdle();
            std::string shown;
            const std::vector<MessageBoxCall> calls = m_boxes.Calls();
            for (size_t i = before; i < calls.size(); ++i)
                shown += "[" + std::string(calls[i].text.str()) + "]";
            EXPECT_EQ(shown, "") << "view (" << v.group << ", " << v.index << ")";
            EXPECT_FALSE(m_app->m_pDocument->IsModified()) << "view (" << v.group << ", " << v.index << ")";
        }
    } else if (m_stage == "rotate") {
        const std::string made = ReadBytes(m_folder / "made.zvn");
        UseRunClock();
        ASSERT_TRUE(Start({}));
        CPortfolioDocument* portfolio = m_app->m_pPortfolioDoc;
        ASSERT_NE(portfolio, nullptr);
        auto* group = new CPortfolioGroup();
        group->Name = "Run";
        group->SetExpanded(1);               // a collapsed group's files do not take part
        group->UpdatePeriod = CTimeSpan(60); // each file trains a minute of the timer clock
        const char* names[] = {"A", "B", "C"};
        for (const char* name : names) {
            auto* item = new CZEVAPortfolioInvestment();
            item->SetSymbol("SPX");
            item->Name = name;
            item->PredictionFile = (m_folder / (std::string(name) + ".zvn")).c_str();
            item->Active = 1;
            group->AddInvestment(item);
        }
        portfolio->AddGroup(group);
        portfolio->SetCurrentGroup(0);
        const CString portfolioPath = (m_folder / "Run.nnp").c_str();
        ASSERT_TRUE(portfolio->SavePortfolio(portfolioPath));
        ASSERT_TRUE(portfolio->OpenPortfolio(portfolioPath));
        PumpUntilIdle();
        const CString first = portfolio->GetFirstPredictionFile(1);
        ASSERT_EQ(fs::path(first.str()), m_folder / "A.zvn");
        ASSERT_TRUE(portfolio->OpenPredictionFile(first));
        CZEVAView* view = View();
        ASSERT_NE(view, nullptr);
        CZEVASystemsHandler* driver = view->GetSystemsHandler();
        ASSERT_NE(driver, nullptr);
        const auto openFile = [&] {
            return fs::path(m_app->m_pDocument->GetPathName().str()).filename().string();
        };
        const auto trainingBoth = [&] {
            CCOMContainer* engines = m_app->m_pDocument->GetContainer();
            BOOL predicting = 0;
            LONG trading = 0;
            if (!engines || !engines->m_pGeneticNN || !engines->m_pTradeSystemBase) return false;
            engines->m_pGeneticNN->get_IsTraining(&predicting);
            engines->m_pTradeSystemBase->get_IsTraining(&trading);
            return predicting == 1 && trading == 1;
        };
        ASSERT_TRUE(PumpUntil([&] { return !view->IsBusy(); }, 60000));
        Command(ID_TRAINING_PREDSYS);
        Command(ID_TRAINING_TRADESYS);
        ASSERT_TRUE(PumpUntil(trainingBoth, 60000)) << Boxes();

        // A, B, C and round to A: each file's minute ends with it saved, the next one opened and
        // both systems training again.
        std::vector<std::string> visited{openFile()};
        for (const char* next : {"B.zvn", "C.zvn", "A.zvn"}) {
            const bool moved =
                PumpTimersUntil([&] { return openFile() == next && trainingBoth(); }, kTrainingTimeoutMs);
            visited.push_back(openFile());
            ASSERT_TRUE(moved) << "stopped at " << openFile() << " after " << visited.size() - 1
                               << " changes, boxes " << Boxes();
        }
        EXPECT_EQ(visited, (std::vector<std::string>{"A.zvn", "B.zvn", "C.zvn", "A.zvn"}));
        // Every file left behind was saved trained, and its prediction stored in its investment.
        for (int i = 1; i < 3; ++i) {
            CZEVAPortfolioInvestment* item = portfolio->GetGroup(0)->GetInvestment(i);
            ASSERT_NE(item, nullptr);
            EXPECT_NE(item->PredSysResults.ResultTime.GetTime(), 0)
                << names[i] << " has no stored prediction";
            EXPECT_NE(ReadBytes(m_folder / (std::string(names[i]) + ".zvn")), made)
                << names[i] << " not saved";
        }
        // Both systems switched off end the run: nothing restarts them.
        Command(ID_TRAINING_PREDSYS);
        Command(ID_TRAINING_TRADESYS);
        EXPECT_TRUE(PumpTimersUntil(
            [&] { return !driver->IsTraining(CZEVASystemsHandler::kEitherSystem, 1); }, kTrainingTimeoutMs));
        // Two more minutes of the timer clock start nothing and open no other file.
        const ULONGLONG later = g_runTicks + 120000;
        PumpTimersUntil(
            [&] { return g_runTicks >= later || driver->IsTraining(CZEVASystemsHandler::kEitherSystem, 1); },
            kTrainingTimeoutMs);
        EXPECT_FALSE(driver->IsTraining(CZEVASystemsHandler::kEitherSystem, 1));
        EXPECT_EQ(openFile(), "A.zvn");
    } else {
        FAIL() << "unknown stage " << m_stage;
    }
}

TEST(ZEVAFileRuns, TrainedFileReopensAndSavesTheSameBytes)
{
    ZEVA_REQUIRE_PRICE_DATA();
    // Every child ends each training run after this many generations.
    setenv("ZEVA_TEST_GENERATION_LIMIT", std::to_string(kGenerations).c_str(), 1);
    // The security records its data file's times (made, read, written): every run reads the one
    // copy, written at a fixed time.
    const fs::path folder = MakeRunFolder("zeva_file_run", "SP500.csv");
    fs::last_write_time(folder / "SP500.csv", fs::file_time_type::clock::from_sys(
                                                  std::chrono::system_clock::from_time_t(kFixedNow)));
    const auto fresh = [&] {
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename() != "SP500.csv") fs::remove_all(entry.path());
    };
    ASSERT_EQ(RunStage("make", folder), 0);
    const std::string made = ReadBytes(folder / "made.zvn");
    ASSERT_GT(made.size(), 1000u);
    ASSERT_EQ(made.compare(0, 9, std::string("ZEVAFile\0", 9)), 0);

    ASSERT_EQ(RunStage("reopen", folder), 0);
    const std::string first = ReadBytes(folder / "first.zvn"), second = ReadBytes(folder / "second.zvn");
    EXPECT_FALSE(first.empty());
    EXPECT_TRUE(first == second) << "two saves of the reopened file differ";

    // The whole run again, in the same folder: the same bytes.
    fresh();
    ASSERT_EQ(RunStage("make", folder), 0);
    std::string why;
    const bool same = SameButTrainingTime(ReadBytes(folder / "made.zvn"), made, why);
    EXPECT_TRUE(same) << "a second run saved other bytes: " << why;
    if (!same) std::ofstream(folder / "made-first.zvn", std::ios::binary) << made;
    unsetenv("ZEVA_TEST_GENERATION_LIMIT");
    // A failed run keeps its files for a look.
    if (!HasFailure()) fs::remove_all(folder);
}

TEST(ZEVAFileRuns, AThreeFilePortfolioTrainsInTurn)
{
    ZEVA_REQUIRE_PRICE_DATA();
    const fs::path folder = MakeRunFolder("zeva_portfolio_run", "SP500.csv");
    // One file made and trained a generation, copied under three names.
    setenv("ZEVA_TEST_GENERATION_LIMIT", std::to_string(kGenerations).c_str(), 1);
    ASSERT_EQ(RunStage("make", folder), 0);
    unsetenv("ZEVA_TEST_GENERATION_LIMIT");
    for (const char* name : {"A.zvn", "B.zvn", "C.zvn"})
        fs::copy_file(folder / "made.zvn", folder / name);
    ASSERT_EQ(RunStage("rotate", folder), 0);
    if (!HasFailure()) fs::remove_all(folder);
}
