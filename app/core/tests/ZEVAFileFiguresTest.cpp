// The figures a saved prediction file's engines report, for a test outside this program that
// compares them with what the program's views show: the file opened offline as from the command
// line, its price data loaded, then the genetic optimiser's weighted average output asked for as
// the optimiser asks for it itself after a generation, its movement accuracy and its generation
// count. The stage reads "print:<folder>" from ZEVA_FILE_FIGURES, opens <folder>/file.zvn and
// writes <folder>/figures.json; "show:<folder>" opens it the same way and checks the prediction
// output's forecast rows against those figures; without the variable it skips. The test below runs
// them on a file this program makes and trains.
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
#include "app/core/ZEVAViewHandler.h"
#include "app/core/tests/PriceFileWizard.h"
#include "app/core/tests/ProgramRunStage.h"
#include "foundation/system/COMContainer.h"
#include "foundation/trading/TPredSysResults.h"
#include "interfaces/IGeneticNN.h"
#include "interfaces/ISynaptorData.h"
#include "platform/core/Messages.h"
#include "platform/gui/CommonControls.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kFiguresStageVariable = "ZEVA_FILE_FIGURES";
constexpr int64_t kFiguresNow = 1767225600; // 2026-01-01 00:00 UTC
// The optimiser's own request: its history is three times the evaluated bars, its future 30 bars.
constexpr int kFiguresFutureBars = 30;
constexpr DWORD kFiguresLoadTimeoutMs = 120000;
// The prediction output on daily bars: its forecast rows, and the columns of the forecast and of
// the forecasted change.
constexpr int kShownFutureBars = 15;
constexpr int kShownForecastColumn = 4;
constexpr int kShownTotalColumn = 5;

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

// The optimiser's weighted average output for the open file, asked for as the optimiser asks for
// it itself: the history of three times the evaluated bars, then the future bars.
::testing::AssertionResult EngineForecast(CCOMContainer* engines, std::vector<float>& values, int& evaluated)
{
    evaluated = 0;
    engines->m_pSynaptorData->get_EvalEntries(&evaluated);
    if (evaluated <= 0) return ::testing::AssertionFailure() << "no evaluated bars";
    const int total = 3 * evaluated + kFiguresFutureBars;
    values.assign(static_cast<size_t>(total), 0.0f);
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
    if (engines->m_pGeneticNN->GetWeightedAvgOutput(&request) != S_OK || request.nDone != 1)
        return ::testing::AssertionFailure() << "the weighted average output failed";
    return ::testing::AssertionSuccess();
}

std::string ListText(HWND list, int item, int column)
{
    char buffer[256] = {};
    LVITEM get{};
    get.iSubItem = column;
    get.pszText = buffer;
    get.cchTextMax = sizeof buffer;
    SendMessage(list, LVM_GETITEMTEXT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&get));
    return buffer;
}

// The prediction output's list under the main window: the list whose second row is the total row.
HWND FindOutputList(HWND main)
{
    struct Search {
        HWND found = nullptr;
    } search;
    EnumChildWindows(
        main,
        [](HWND hwnd, LPARAM lParam) -> BOOL {
            char name[64] = {};
            GetClassName(hwnd, name, sizeof name);
            if (std::string(name) != WC_LISTVIEW || SendMessage(hwnd, LVM_GETITEMCOUNT, 0, 0) < 2)
                return TRUE;
            if (ListText(hwnd, 1, 0).find("Day Forecasted Change") == std::string::npos) return TRUE;
            reinterpret_cast<Search*>(lParam)->found = hwnd;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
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
    if (m_stage == "show") {
        // Opened on its own, as from the command line, and its prediction output looked at: the
        // output's forecast rows and total against what the engines give.
        ASSERT_TRUE(Start({file.c_str()}));
        CCOMContainer* engines = m_app->m_pDocument->GetContainer();
        ASSERT_TRUE(engines && engines->m_pGeneticNN && engines->m_pSynaptorData);
        ASSERT_TRUE(Loaded(engines));
        View()->GetViewHandler().SelectView(2, 1, TRUE);
        const HWND main = m_app->m_pMainWnd->GetSafeHwnd();
        HWND list = nullptr;
        // The fill writes its rows in order, one message each: the total row first, then the
        // forecast rows, the furthest bar first. The last of those written means all of them are.
        const bool shown = PumpUntil(
            [&] {
                list = FindOutputList(main);
                return list && !ListText(list, 1, kShownTotalColumn).empty() &&
                       !ListText(list, 1 + kShownFutureBars, kShownForecastColumn).empty();
            },
            kFiguresLoadTimeoutMs);
        ASSERT_TRUE(shown) << "the output shows no forecast; boxes " << Boxes();
        std::vector<float> values;
        int evaluated = 0;
        ASSERT_TRUE(EngineForecast(engines, values, evaluated));
        const auto expectShown = [&](int row, int column, double want, const char* what) {
            const std::string text = ListText(list, row, column);
            const size_t point = text.find('.');
            const int places = point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
            ASSERT_FALSE(text.empty()) << what;
            EXPECT_NEAR(std::stod(text), want, 0.5 * std::pow(10.0, -places) + 1e-6) << what << ": " << text;
        };
        const float last = values[static_cast<size_t>(3 * evaluated - 1)];
        const float furthest = values[static_cast<size_t>(3 * evaluated + kShownFutureBars - 1)];
        expectShown(1, kShownTotalColumn, furthest - last, "the total forecasted change");
        // The forecast rows follow the total row, the furthest future bar first.
        for (int i = 0; i < kShownFutureBars; ++i)
            expectShown(2 + i, kShownForecastColumn,
                        values[static_cast<size_t>(3 * evaluated + kShownFutureBars - 1 - i)],
                        "a forecast row");
        return;
    }
    ASSERT_EQ(m_stage, "print");
    ASSERT_TRUE(Start({file.c_str()}));
    CCOMContainer* engines = m_app->m_pDocument->GetContainer();
    ASSERT_TRUE(engines && engines->m_pGeneticNN && engines->m_pSynaptorData);
    ASSERT_TRUE(Loaded(engines));

    int evaluated = 0, generations = 0;
    double accuracy = 0;
    engines->m_pGeneticNN->get_Generations(&generations);
    std::vector<float> values;
    ASSERT_TRUE(EngineForecast(engines, values, evaluated));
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
    // Opened again on its own, the file's prediction output shows what its engines give.
    EXPECT_EQ(RunStageProcess("ZEVAFileFigures.Stage", kFiguresStageVariable, "show", folder), 0);
    fs::remove_all(folder);
}
