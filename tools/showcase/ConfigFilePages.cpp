/*
 * Loads one set of stub engines with distinctive values, shows the pages that edit them one after
 * another on a shared stage, and writes a picture of each. The probes then compare the controls
 * with those same values, so a number changed in ShowcaseEngines must be changed in its probe as
 * well. For the whole run the system's memory source points to a temporary file, which makes the
 * estimates independent of the machine. The indicators page is shown twice, and the second probe
 * compares both pictures, so their order is fixed.
 */
#include "tools/showcase/ConfigFilePages.h"
#include "tools/showcase/ConfigOutsidePage.h"
#include "tools/showcase/PageProbes.h"

#include <QImage>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "foundation/analysis/MathHelpers.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "foundation/system/SystemInfo.h"
#include "graphs/IndicatorWndsCtrl.h"
#include "interfaces/_DQXSlider.h"
#include "platform/gui/WindowPictures.h"
#include "servers/zevaconfig/EditAdvTrainingOptions.h"
#include "servers/zevaconfig/EditGeneticParams.h"
#include "servers/zevaconfig/EditIndicators.h"
#include "servers/zevaconfig/EditSolutionsParams.h"
#include "servers/zevaconfig/EditTradeSysGeneral.h"
#include "servers/zevaconfig/EditTradeSysTradeConstraints.h"
#include "servers/zevaconfig/ZEVAConfigResource.h"
#include "servers/zevaconfig/tests/ConfigRigEngines.h"

namespace {

// Indicators of the selection window's catalogue: the moving average oscillator, 49, 55 and 81.
constexpr int kShownIndicators[] = {kIndMAOscillator, 49, 55, 81};
constexpr LONGLONG kFirstTradingDay = 1262304000; // 2010-01-01 00:00 UTC
// The days run on without gaps, weekends included, and outnumber the 600 training entries stored
// in the trade system.
constexpr int kTradingDays = 1000;

// Returns the condition as it came and prints only when it is false, so a probe can go on and
// report its later checks too.
bool Holds(const char* what, bool holds)
{
    if (!holds) std::fprintf(stderr, "qxshowcase: the file's pages: %s\n", what);
    return holds;
}

// Starts from -1, which equals none of the positions the probes expect, so a position that was not
// filled in fails the check.
long SliderPos(CWnd& slider)
{
    LONG position = -1;
    slider.GetProperty(DISPID_QXSLIDER_Pos, VT_I4, &position);
    return position;
}

// The engines of an open file whose values differ from the defaults, so that each picture shows
// them loaded.
struct ShowcaseEngines {
    ShowcaseEngines()
    {
        // These references belong to this object; the container's pointers get their own at the
        // end of the constructor.
        for (IUnknown* engine : std::initializer_list<IUnknown*>{book, trade, optimiser})
            engine->AddRef();
        // Clearing the whole selection first leaves exactly the four shown indicators, whatever
        // the stub selects by default. VerifyNetParams relies on that count of 4.
        for (int n = 0; n < kIndicatorCount; ++n)
            book->inputSet.Select(n, FALSE);
        for (int n : kShownIndicators)
            book->inputSet.Select(n, TRUE);
        // Book and optimiser carry the same scaling method, so the page finds 2 in either of them.
        book->scalingMethod = 2;
        optimiser->scalingMethod = 2;
        // The range and its optimise flag go together: VerifyAdvTraining expects 4 and 20 on the
        // sliders, and the low one enabled because the epochs are optimised.
        optimiser->epochs = TRange<int>(4, 20);
        optimiser->optimizeEpochs = TRUE;
        optimiser->batch = TRUE;
        optimiser->inputPeriod = TRange<int>(5, 12);
        optimiser->complexity = TRange<double>(0.1, 0.4);
        optimiser->prediction = TRange<int>(2, 6);
        optimiser->optimizePrediction = TRUE;
        // Also decides the processor hint on the genetic page: 40 solutions at 20 MHz each give
        // 800 MHz.
        optimiser->population = 40;
        optimiser->crossoverPercent = 0.6;
        optimiser->crossoverRate = 0.8;
        optimiser->mutationRate = 0.02;
        trade->kind = 1;
        trade->params.StartingValue = 25000.0f;
        trade->params.MaxOpenPos = 12;
        // Has a fraction and more than three integer digits, so the text 12,500.50 proves both the
        // separator and the two decimals.
        trade->params.MaxTradeValue = 12500.5f;
        trade->params.TrainingEntries = 600;
        (engines.m_pTickerbook = book)->AddRef();
        (engines.m_pGeneticNN = optimiser)->AddRef();
        (engines.m_pTradeSystemBase = trade)->AddRef();
    }
    ~ShowcaseEngines()
    {
        // The container's references go before this object's own, the reverse of the order in
        // which they were taken.
        engines.ReleaseAll();
        for (IUnknown* engine : std::initializer_list<IUnknown*>{book, trade, optimiser})
            engine->Release();
    }
    configrig::Tickerbook* book = new configrig::Tickerbook;
    configrig::TradeSystem* trade = new configrig::TradeSystem;
    configrig::Optimiser* optimiser = new configrig::Optimiser;
    CCOMContainer engines;
};

bool VerifyAdvTraining(CEditAdvTrainingOptions& page)
{
    // Both ends are read from the controls and not from the engines, so the check covers the
    // page's loading as well as the stored range.
    const long low = SliderPos(page.m_LowSlider), high = SliderPos(page.m_HighSlider);
    std::printf("probe config advanced training epochs %ld ... %ld\n", low, high);
    bool ok = Holds("the stored epochs are not shown", low == 4 && high == 20);
    ok &= Holds("the low end is not enabled with optimised epochs", page.m_LowSlider.IsWindowEnabled() != 0);
    ok &= Holds("the stored scaling method is not chosen", page.m_nScalingMethod == 2);
    return ok;
}

// The selected indicators are listed on the summation page, which takes choices.
bool VerifyIndicators(CEditIndicators& page)
{
    // FindRow answers a negative number for an indicator without a row. One missing row is enough
    // to clear listed, but the printed count still shows how many rows there are.
    CIndicatorWndsSummation& summation = page.m_pIndicators->m_Summation;
    bool listed = true;
    for (int n : kShownIndicators)
        listed &= summation.FindRow(n) >= 0;
    std::printf("probe config indicators rows %d notice %d\n", summation.m_List.GetItemCount(),
                summation.IsNoticeShown());
    bool ok = Holds("the file's indicators are not listed", listed);
    ok &= Holds("the selection is not open",
                summation.m_List.IsWindowEnabled() != 0 && !summation.IsNoticeShown());
    return ok;
}

// With optimised indicators the notice covers the list, which takes no choices.
bool VerifyOptimizedIndicators(CEditIndicators& page, const std::string& selectable,
                               const std::string& optimized, HWND host)
{
    // Compares the two written pictures inside the notice's rectangle only, so a change elsewhere
    // on the page cannot pass for the notice. Both must show the same host with the page at the
    // same place.
    CIndicatorWndsSummation& summation = page.m_pIndicators->m_Summation;
    CRect notice;
    summation.m_Notice.GetClientRect(&notice);
    const QImage before(QString::fromStdString(selectable)), after(QString::fromStdString(optimized));
    int changed = 0;
    for (int y = notice.top; y < notice.bottom; ++y)
        for (int x = notice.left; x < notice.right; ++x) {
            // The loop runs in the notice's client coordinates, while the pictures are of the
            // host, so each point is translated before it is looked up.
            const POINT at = InPage(host, summation.m_Notice.m_hWnd, POINT{x, y});
            changed += At(before, at) != At(after, at) ? 1 : 0;
        }
    std::printf("probe config indicators optimised notice: %d of its pixels changed\n", changed);
    bool ok = Holds("the notice is not shown", summation.IsNoticeShown() != 0);
    ok &= Holds("the list still takes choices", summation.m_List.IsWindowEnabled() == 0);
    // A single changed pixel suffices; this shows that something was painted there, not that the
    // text is right.
    ok &= Holds("the notice is not drawn over the list", changed > 0);
    return ok;
}

bool VerifyNetParams(CEditSolutionsParams& page)
{
    using P = CEditSolutionsParams;
    // The page keeps its sliders in arrays indexed by parameter, with the low and the high end of
    // a range under the same index.
    const long inputLow = SliderPos(page.m_LowSliders[P::kInputPeriod]);
    const long inputHigh = SliderPos(page.m_HighSliders[P::kInputPeriod]);
    std::printf("probe config net's parameters inputs %d input period %ld ... %ld\n", page.m_nInputCount,
                inputLow, inputHigh);
    bool ok = Holds("the file's inputs are not counted", page.m_nInputCount == 4);
    ok &= Holds("the stored input period is not shown", inputLow == 5 && inputHigh == 12);
    ok &= Holds("the prediction range is not optimised", page.m_bOptimize[P::kPrediction] == 1);
    return ok;
}

bool VerifyGenetic(CEditGeneticParams& page)
{
    const std::string cpu = ConfigControlCaption(page, IDC_GEN_CPU_TEXT);
    std::printf("probe config genetic population %ld processor \"%s\" memory \"%s\"\n",
                SliderPos(page.m_Population), cpu.c_str(),
                ConfigControlCaption(page, IDC_GEN_MEMORY_TEXT).c_str());
    bool ok = Holds("the stored population is not shown", SliderPos(page.m_Population) == 40);
    // The caption is compared whole, including its leading space; 40 solutions times 20 gives the
    // 800.
    ok &= Holds("the processor hint is not twenty MHz a solution", cpu == " > 800 MHz");
    // Only the presence of an estimate is checked, so a change of the formula behind it does not
    // fail the run.
    ok &= Holds("the memory estimate is empty", !ConfigControlCaption(page, IDC_GEN_MEMORY_TEXT).empty());
    return ok;
}

bool VerifyTradeGeneral(CEditTradeSysGeneral& page)
{
    const std::string value = ConfigControlText(page, IDC_TSG_STARTING_VALUE);
    const std::string bars = ConfigControlCaption(page, IDC_TSG_BAR_COUNT);
    std::printf("probe config trade system general value \"%s\" bars \"%s\"\n", value.c_str(), bars.c_str());
    bool ok = Holds("the starting value is not shown with its separators", value == "25,000.00");
    ok &= Holds("the training bars are not counted", bars == "600");
    // The page has a date to show only because the prepare step in WriteConfigFilePages hands it
    // the trading days.
    ok &= Holds("the start date is not shown", ConfigControlCaption(page, IDC_TSG_START_DATE) != "na");
    return ok;
}

bool VerifyConstraints(CEditTradeSysTradeConstraints& page)
{
    const std::string open = ConfigControlText(page, IDC_TSC_MAX_OPEN),
                      cash = ConfigControlText(page, IDC_TSC_CASH_MAX);
    std::printf("probe config trade constraints open \"%s\" cash \"%s\"\n", open.c_str(), cash.c_str());
    bool ok = Holds("the open positions are not shown", open == "12");
    // The stored 12500.5 is padded to two decimals and grouped by thousands.
    ok &= Holds("the cash limit is not shown with its separators", cash == "12,500.50");
    return ok;
}

} // namespace

bool WriteConfigFilePages(const std::function<std::string(const char*)>& pathFor, bool fromScreen,
                          bool verify)
{
    CConfigPageStage stage;
    if (!stage.Open("the file's pages")) return false;
    const HWND host = stage.host.m_hWnd;
    // The machine the estimates are made for: 8 GB, 6 GB of them free.
    std::string memInfo = (std::filesystem::temp_directory_path() / "qxshowcase-meminfo-XXXXXX").string();
    // mkstemp replaces the six X in the string itself, so memInfo holds the real name afterwards.
    // The descriptor is closed at once because the text is written by name.
    const int memInfoFile = mkstemp(memInfo.data());
    if (memInfoFile < 0) return Holds("a machine file could not be made", false);
    close(memInfoFile);
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the system sources refer to it.
    std::ofstream(memInfo) << "MemTotal:        8000000 kB\nMemAvailable:    6000000 kB\n";
    const TSystemSources savedSources = GetSystemSources();
    // Starting from a copy changes the memory source alone; the others stay as they were, and the
    // saved set is put back at the end.
    TSystemSources sources = savedSources;
    sources.memInfo = memInfo.c_str();
    SetSystemSources(sources);

    CZEVAProgMngr programManager(5, 5, 5, 30, 3);
    ShowcaseEngines file;
    bool ok = true;
    // Shows the page, writes its picture and runs its probes.
    const auto write = [&](CEditConfigBase& page, const char* suffix, const std::function<bool()>& probe,
                           const std::function<void()>& prepare = {}) {
        // The prepare step runs only on a page that was made, after its values are loaded, and is
        // followed by a repaint so that the picture shows its effect.
        bool made = stage.Show(page, file.engines, programManager);
        if (made && prepare) {
            prepare();
            page.Invalidate();
            page.UpdateWindow();
            PumpUntilIdle();
        }
        const std::string path = pathFor(suffix);
        const bool written = made && QxWriteWindowPng(host, path.c_str(), fromScreen);
        // Printed as well when the page itself could not be made, since no picture exists then
        // either.
        if (!written) std::fprintf(stderr, "qxshowcase: cannot write %s\n", path.c_str());
        // The probe comes after the picture, which lets it open the file, and is skipped when
        // there is none.
        ok &= written && (!verify || probe());
        return written;
    };
    {
        CEditAdvTrainingOptions page;
        write(page, "-config-advtraining", [&] { return VerifyAdvTraining(page); });
    }
    {
        CEditIndicators page;
        // The file's prices have every column the indicators read.
        const auto summation = [&] {
            // The mask has to be set before the availability is refreshed from it. The tab's
            // selection and the shown page are set separately and must name the same index, here
            // 0.
            page.m_pIndicators->SetDataMask(AVAILABLE_CLOSE | AVAILABLE_OPEN | AVAILABLE_HIGH |
                                            AVAILABLE_LOW | AVAILABLE_VOLUME);
            page.m_pIndicators->RefreshAvailability();
            page.m_Tab.SetCurSel(0);
            page.m_pIndicators->ShowPage(0);
        };
        // Kept because the second probe needs this picture for comparison.
        const bool selectable = write(
            page, "-config-indicators", [&] { return VerifyIndicators(page); }, summation);
        // Switched between the two calls, so the same page object is initialised again over an
        // engine whose indicators are now optimised.
        file.optimiser->optimizeIndicators = TRUE;
        write(
            page, "-config-indicators-optimized",
            [&] {
                return selectable && VerifyOptimizedIndicators(page, pathFor("-config-indicators"),
                                                               pathFor("-config-indicators-optimized"), host);
            },
            [&] {
                // Comes before the summation steps, so the data mask and the page they choose are
                // the last word before the picture.
                page.OnCancel();
                summation();
            });
        // The engines are shared with the pages that follow, which expect four fixed inputs.
        file.optimiser->optimizeIndicators = FALSE;
    }
    {
        CEditSolutionsParams page;
        write(page, "-config-netparams", [&] { return VerifyNetParams(page); });
    }
    {
        CEditGeneticParams page;
        write(page, "-config-genetic", [&] { return VerifyGenetic(page); });
    }
    {
        CEditTradeSysGeneral page;
        // Stays alive through the write call below, whose prepare step passes a pointer to its
        // data. Day 0 is 2010-01-01 and day 999 is 2012-09-26.
        std::vector<LONGLONG> days(kTradingDays);
        for (int i = 0; i < kTradingDays; ++i)
            days[static_cast<size_t>(i)] = kFirstTradingDay + i * LONGLONG{86400};
        write(
            page, "-config-tsgeneral", [&] { return VerifyTradeGeneral(page); },
            [&] {
                // The dates are handed over first, so that the parameters and the range of bars
                // are read with them in place.
                page.UseDates(days.data(), kTradingDays, FALSE);
                page.ReadParams();
                page.SetBarsRange();
                page.OnCancel();
            });
    }
    {
        CEditTradeSysTradeConstraints page;
        write(page, "-config-constraints", [&] { return VerifyConstraints(page); });
    }
    // The sources are restored before the file is removed, so they never name a file that is gone.
    // The early returns above happen before the sources are replaced.
    SetSystemSources(savedSources);
    std::filesystem::remove(memInfo);
    return ok;
}
