// The figures a saved prediction file's engines report, for a test outside this program that
// compares them with what the program's views show: the file opened offline as from the command
// line, its price data loaded, then the genetic optimiser's weighted average output asked for as
// the optimiser asks for it itself after a generation, its movement accuracy and its generation
// count. The stage reads "print:<folder>" from ZEVA_FILE_FIGURES, opens <folder>/file.zvn and
// writes <folder>/figures.json; without the variable it skips. The test below runs it on a file
// this program makes and trains.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <vector>

#include "app/core/ZEVACommands.h"
#include "app/core/ZEVADoc.h"
#include "app/core/ZEVASystemsHandler.h"
#include "app/core/ZEVAView.h"
#include "app/core/tests/PriceFileWizard.h"
#include "app/core/tests/ProgramRunStage.h"
#include "foundation/system/COMContainer.h"
#include "foundation/trading/TPredSysResults.h"
#include "interfaces/IGeneticNN.h"
#include "interfaces/ISynaptorData.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kFiguresStageVariable = "ZEVA_FILE_FIGURES";
constexpr int64_t kFiguresNow = 1767225600; // 2026-01-01 00:00 UTC
// The optimiser's own request: its history is three times the evaluated bars, its future 30 bars.
constexpr int kFiguresFutureBars = 30;
constexpr DWORD kFiguresLoadTimeoutMs = 120000;

class ZEVAFileFigures : public ProgramRunStage {
protected:
    ZEVAFileFigures()
        : ProgramRunStage(kFiguresStageVariable, "ZEVAFileFiguresRun.TheEnginesFiguresOfASavedFile",
                          kFiguresNow)
    {}
    void SetUp() override
    {
        ProgramRunStage::SetUp();
        if (!Staged() || m_stage != "make") return;
        m_dialogs = std::make_unique<CPriceFileWizard>(m_folder, "SP500.csv", "file.zvn");
        UseDialogs(m_dialogs.get());
    }
    void TearDown() override
    {
        Exit();
        ProgramRunStage::TearDown();
    }

    // Waits until the open file's price data is loaded and the view is idle.
    ::testing::AssertionResult Loaded(CCOMContainer* engines)
    {
        CZEVAView* view = View();
        if (!view || !engines || !engines->m_pTickerbook) return ::testing::AssertionFailure() << "no view";
        const bool loaded = PumpUntil(
            [&] {
                int entries = 0;
                LONG loading = 0;
                engines->m_pTickerbook->get_Entries(&entries);
                engines->m_pTickerbook->get_LoadingData(&loading);
                return entries > 0 && !loading && !view->IsBusy();
            },
            kFiguresLoadTimeoutMs);
        PumpUntilIdle();
        if (!loaded) return ::testing::AssertionFailure() << "the price data did not load: " << Boxes();
        return ::testing::AssertionSuccess();
    }

    std::unique_ptr<CPriceFileWizard> m_dialogs;
};

std::string FigureText(double value)
{
    std::ostringstream out;
    out << std::setprecision(9) << value;
    return out.str();
}

// The last evaluated bar's forecast and the future ones, as the figures file has them.
void WriteForecast(std::ostream& out, const TPredSysResults& results)
{
    const TPredSysSection& past = results.Sections[1];
    const TPredSysSection& future = results.Sections[2];
    out << "{\"last\": " << (past.Values && past.Count > 0 ? FigureText(past.Values[past.Count - 1]) : "null")
        << ", \"future\": [";
    for (int i = 0; future.Values && i < future.Count; ++i)
        out << (i ? ", " : "") << FigureText(future.Values[i]);
    out << "]}\n";
}

} // namespace

TEST_F(ZEVAFileFigures, Stage)
{
    const fs::path file = m_folder / "file.zvn";
    if (m_stage == "make") {
        // A file trained for one generation of the prediction system, saved.
        ASSERT_TRUE(Start({}));
        Command(ID_FILE_NEW_PREDICTION);
        ASSERT_TRUE(fs::exists(file));
        CCOMContainer* engines = m_app->m_pDocument->GetContainer();
        ASSERT_TRUE(engines && engines->m_pGeneticNN);
        int generations = 0;
        engines->m_pGeneticNN->get_Generations(&generations);
        Command(ID_TRAINING_PREDSYS);
        ASSERT_TRUE(PumpUntil(
            [&] {
                int now = 0;
                engines->m_pGeneticNN->get_Generations(&now);
                return now > generations;
            },
            15 * 60 * 1000))
            << Boxes();
        CZEVASystemsHandler* driver = View()->GetSystemsHandler();
        Command(ID_TRAINING_PREDSYS);
        ASSERT_TRUE(PumpUntil([&] { return !driver->IsTraining(CZEVASystemsHandler::kPredictionSystem, 1); },
                              kFiguresLoadTimeoutMs));
        Command(ID_FILE_SAVE);
        // The forecast the program holds for its views, as the optimiser last posted it.
        const TPredSysResults* shown = driver->GetLatestPredSysResults();
        ASSERT_NE(shown, nullptr);
        std::ofstream out(m_folder / "shown.json");
        WriteForecast(out, *shown);
        return;
    }
    ASSERT_EQ(m_stage, "print");
    ASSERT_TRUE(Start({file.c_str()}));
    CCOMContainer* engines = m_app->m_pDocument->GetContainer();
    ASSERT_TRUE(engines && engines->m_pGeneticNN && engines->m_pSynaptorData);
    ASSERT_TRUE(Loaded(engines));

    int evaluated = 0, generations = 0;
    double accuracy = 0;
    engines->m_pSynaptorData->get_EvalEntries(&evaluated);
    engines->m_pGeneticNN->get_Generations(&generations);
    ASSERT_GT(evaluated, 0);
    const int total = 3 * evaluated + kFiguresFutureBars;
    std::vector<float> values(static_cast<size_t>(total));
    std::vector<LONGLONG> dates(static_cast<size_t>(total));
    TWeightedOutputRequest request{};
    request.Results.pValues[0] = values.data();
    request.Results.pDates = dates.data();
    request.Results.nReserved = -1;
    request.Results.nWeightSet = 1;
    request.Results.nHistory = 3 * evaluated;
    request.Results.nFuture = kFiguresFutureBars;
    request.Results.nCapacity = total;
    request.nRecalculateFitness = 1;
    ASSERT_EQ(engines->m_pGeneticNN->GetWeightedAvgOutput(&request), S_OK);
    ASSERT_EQ(request.nDone, 1);
    engines->m_pGeneticNN->get_MovementAccuracy(&accuracy);

    // The evaluated bars are the history's last third, oldest first; the future follows them.
    std::ofstream out(m_folder / "figures.json");
    out << "{\"generations\": " << generations << ", \"evaluated\": " << evaluated
        << ", \"movement_accuracy\": " << FigureText(accuracy) << ", \"past\": [";
    for (int i = 2 * evaluated; i < 3 * evaluated; ++i)
        out << (i > 2 * evaluated ? ", " : "") << FigureText(values[static_cast<size_t>(i)]);
    out << "], \"future\": [";
    for (int i = 0; i < kFiguresFutureBars; ++i)
        out << (i ? ", " : "") << FigureText(values[static_cast<size_t>(3 * evaluated + i)]);
    out << "]}\n";
    ASSERT_TRUE(out.good());
    std::ofstream forecast(m_folder / "forecast.json");
    forecast << "{\"last\": " << FigureText(values[static_cast<size_t>(3 * evaluated - 1)])
             << ", \"future\": [";
    for (int i = 0; i < kFiguresFutureBars; ++i)
        forecast << (i ? ", " : "") << FigureText(values[static_cast<size_t>(3 * evaluated + i)]);
    forecast << "]}\n";
}

TEST(ZEVAFileFiguresRun, TheEnginesFiguresOfASavedFile)
{
    ZEVA_REQUIRE_PRICE_DATA();
    const fs::path folder = MakeRunFolder("zeva_file_figures", "SP500.csv");
    ASSERT_EQ(RunStageProcess("ZEVAFileFigures.Stage", kFiguresStageVariable, "make", folder), 0);
    ASSERT_EQ(RunStageProcess("ZEVAFileFigures.Stage", kFiguresStageVariable, "print", folder), 0);
    std::ifstream in(folder / "figures.json");
    std::stringstream text;
    text << in.rdbuf();
    const std::string figures = text.str();
    // A trained file: at least two generations, and a forecast of prices near the index's last close.
    EXPECT_EQ(figures.find("\"generations\": 1,"), std::string::npos) << figures;
    const size_t future = figures.find("\"future\": [");
    ASSERT_NE(future, std::string::npos) << figures;
    const double first = std::stod(figures.substr(future + 11));
    EXPECT_TRUE(std::isfinite(first) && first > 1000 && first < 5000) << figures;
    // The same file gives the same figures.
    const std::string again = [&] {
        EXPECT_EQ(RunStageProcess("ZEVAFileFigures.Stage", kFiguresStageVariable, "print", folder), 0);
        std::ifstream second(folder / "figures.json");
        std::stringstream t;
        t << second.rdbuf();
        return t.str();
    }();
    EXPECT_EQ(again, figures);
    // Stopped right after its generation, the file's engines give the forecast the program held.
    const auto read = [](const fs::path& path) {
        std::ifstream in(path);
        std::stringstream t;
        t << in.rdbuf();
        return t.str();
    };
    EXPECT_EQ(read(folder / "forecast.json"), read(folder / "shown.json"));
    fs::remove_all(folder);
}
