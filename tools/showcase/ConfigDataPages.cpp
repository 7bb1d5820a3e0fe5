/*
 * Puts two configuration pages in turn on one stage, over stub engines filled from a price file,
 * and writes a PNG of each and one of the first page's graph window. Control runs from reading the
 * prices, through showing a page and letting its messages drain, to the picture and then the
 * probes. That order matters, because the probes read the living page or the file just written. A
 * page that fails clears the shared result, and the next one is still tried.
 */
#include "tools/showcase/ConfigDataPages.h"
#include "tools/showcase/ConfigOutsidePage.h"
#include "tools/showcase/PageProbes.h"

#include <QImage>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "interfaces/_DQXRadio.h"
#include "platform/core/Time.h"
#include "platform/gui/WindowPictures.h"
#include "servers/zevaconfig/EditDataProcessing.h"
#include "servers/zevaconfig/EditInstantConfigurations.h"
#include "servers/zevaconfig/ZEVAConfigResource.h"
#include "servers/zevaconfig/tests/ConfigRigEngines.h"

namespace {

// Prints only on failure and hands the condition back unchanged. The probes join the answers with
// &=, which does not short-circuit, so one run reports all the failed checks.
bool Holds(const char* what, bool holds)
{
    if (!holds) std::fprintf(stderr, "qxshowcase: the data pages: %s\n", what);
    return holds;
}

// The closes and the days (noon, local time) of a price file with a header and date,open,high,
// low,close,... rows.
bool ReadPrices(const std::string& path, std::vector<float>& closes, std::vector<LONGLONG>& days)
{
    std::ifstream in(path);
    std::string line;
    // Drops the header line; a file that cannot be opened fails here too.
    if (!std::getline(in, line)) return false;
    while (std::getline(in, line)) {
        std::stringstream fields(line);
        std::string f[5];
        for (std::string& s : f)
            std::getline(fields, s, ',');
        int year = 0, month = 0, day = 0;
        // A row without a fifth field or a date of three numbers is passed over whole, so both
        // vectors keep the same length. From 2010-01-04,1,3,0.5,2,900 the close is f[4], which is
        // 2, and the 900 is not read.
        if (f[4].empty() || std::sscanf(f[0].c_str(), "%d-%d-%d", &year, &month, &day) != 3) continue;
        closes.push_back(std::stof(f[4]));
        days.push_back(CTime(year, month, day, 12, 0, 0).GetTime());
    }
    return !closes.empty();
}

// Holds one reference to each stub for itself and takes a second for the container's pointer, so
// the raw pointers stay usable as long as this object lives.
struct DataEngines {
    DataEngines()
    {
        for (IUnknown* engine : std::initializer_list<IUnknown*>{book, trade, optimiser})
            engine->AddRef();
        (engines.m_pTickerbook = book)->AddRef();
        (engines.m_pGeneticNN = optimiser)->AddRef();
        (engines.m_pTradeSystemBase = trade)->AddRef();
    }
    ~DataEngines()
    {
        // The container lets go first; the loop then returns the references the constructor took
        // for this object.
        engines.ReleaseAll();
        for (IUnknown* engine : std::initializer_list<IUnknown*>{book, trade, optimiser})
            engine->Release();
    }
    configrig::Tickerbook* book = new configrig::Tickerbook;
    configrig::TradeSystem* trade = new configrig::TradeSystem;
    configrig::Optimiser* optimiser = new configrig::Optimiser;
    CCOMContainer engines;
};

// How many pixels of the picture have the colour.
int CountColor(const QImage& image, COLORREF color)
{
    // Only an exact match counts, so pixels blended at the edge of a line add nothing.
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += At(image, POINT{x, y}) == color ? 1 : 0;
    return count;
}

bool VerifyDataProcessing(CEditDataProcessing& page, int entries)
{
    const std::string total = ConfigControlCaption(page, IDC_DP_TOTAL);
    std::printf("probe config data processing entries %d start %d total \"%s\" ratio %.4f\n", entries,
                page.m_nRangeStart, total.c_str(), page.m_dCenteredRatio);
    // The total must cover the closes from the start of the range to the end of the file: with
    // 5000 closes and a start of 4346 it reads 654.
    bool ok = Holds("the range is not the file's", total == std::to_string(entries - page.m_nRangeStart));
    ok &= Holds("the start date is not shown", ConfigControlCaption(page, IDC_DP_START_DATE) != "na");
    // The class expected here belongs to the smoothing period that WriteConfigDataPages stores, so
    // the two have to change together.
    ok &= Holds("the period class is not the stored period's",
                ConfigControlCaption(page, IDC_DP_PERIOD_CLASS) == "Minor Intermediate");
    ok &= Holds("the graph window is not open", page.m_pGraphDlg != nullptr);
    return ok;
}

bool VerifyGraph(const std::string& path)
{
    // Read back from disk: a picture that cannot be loaded has no pixels, so all three counts are
    // 0 and the checks fail. The limits are lower bounds that tell a drawn line from a missing
    // one; they do not judge its shape.
    const QImage picture(QString::fromStdString(path));
    const int red = CountColor(picture, RGB(255, 0, 0)), green = CountColor(picture, RGB(0, 255, 0)),
              yellow = CountColor(picture, RGB(255, 255, 0));
    std::printf("probe config data processing graph red %d green %d yellow %d\n", red, green, yellow);
    bool ok = Holds("the closes are not drawn", red > 200);
    ok &= Holds("the smoothed line is not drawn", green > 200);
    ok &= Holds("the recent levels are not drawn", yellow > 50);
    return ok;
}

bool VerifyInstant(CEditInstantConfigurations& page)
{
    const std::string interval = ConfigControlText(page, IDC_IC_INTERVAL);
    std::printf("probe config instant speed %d investor %d risk %d interval \"%s\"\n", page.m_nTrainingSpeed,
                page.m_nInvestorType, page.m_nRiskType, interval.c_str());
    bool ok = Holds("the default choices are not made",
                    page.m_nTrainingSpeed == 2 && page.m_nInvestorType == 1 && page.m_nRiskType == 1);
    // The page's members could be right while the buttons show something else, so the controls are
    // asked for their own state too.
    for (UINT id : {IDC_IC_AVERAGE, IDC_IC_SHORT_TERM, IDC_IC_MEDIUM_RISK, IDC_IC_END_OF_DAY})
        ok &=
            Holds("a default radio button is not on",
                  CEditConfigBase::IsControlOn(*page.GetDlgItem(static_cast<int>(id)), DISPID_QXRADIO_Check));
    ok &= Holds("the interval is not shown", interval == "15 min.");
    return ok;
}

} // namespace

bool WriteConfigDataPages(const std::function<std::string(const char*)>& pathFor, const std::string& prices,
                          bool fromScreen, bool verify)
{
    // Declared first and so destroyed last: the pages in the blocks below and then the engines are
    // gone before the host window is.
    CConfigPageStage stage;
    if (!stage.Open("the data pages")) return false;
    const HWND host = stage.host.m_hWnd;
    CZEVAProgMngr programManager(5, 5, 5, 30, 3);
    DataEngines file;
    if (!ReadPrices(prices, file.book->closes, file.book->dates))
        return Holds("the price file cannot be read", false);
    // The number of closes read, which VerifyDataProcessing needs; the book's own entries field
    // gets 654 instead.
    const int entries = static_cast<int>(file.book->closes.size());
    // Two years of training range and a medium smoothing.
    file.book->entries = 504 + 150;
    file.book->inputSet.SmoothingPeriod = 30;
    file.book->inputSet.SmoothingType = 1;
    file.book->intradayInterval = 15;
    file.book->symbol = "SP500";
    bool ok = true;
    // Folds a failed write into ok by itself and also returns it, so a caller can skip the probe
    // of a picture that does not exist.
    const auto written = [&](HWND window, const char* suffix) {
        const std::string path = pathFor(suffix);
        const bool done = QxWriteWindowPng(window, path.c_str(), fromScreen);
        if (!done) std::fprintf(stderr, "qxshowcase: cannot write %s\n", path.c_str());
        ok &= done;
        return done;
    };
    {
        CEditDataProcessing page;
        if (stage.Show(page, file.engines, programManager)) {
            page.ToggleGraph();
            if (page.m_pGraphDlg) {
                // A fixed size keeps the pixel limits of VerifyGraph meaningful, and the pump lets
                // the resized window repaint before its picture is taken.
                page.m_pGraphDlg->SetWindowPos(nullptr, 40, 40, 640, 320, SWP_NOZORDER);
                PumpUntilIdle();
            }
            const bool shown = written(host, "-config-dataprocessing");
            ok &= !verify || (shown && VerifyDataProcessing(page, entries));
            // Without a graph window nothing is written and graph is false, which fails the run
            // even when verify is off.
            const bool graph =
                page.m_pGraphDlg && written(page.m_pGraphDlg->m_hWnd, "-config-dataprocessing-graph");
            ok &= graph && (!verify || VerifyGraph(pathFor("-config-dataprocessing-graph")));
        } else {
            ok = Holds("the data processing page cannot be made", false);
        }
    }
    {
        CEditInstantConfigurations page;
        if (stage.Show(page, file.engines, programManager)) {
            // The choices are made after the page is shown, so it has to be repainted before the
            // picture.
            page.OnDefault();
            page.Invalidate();
            page.UpdateWindow();
            PumpUntilIdle();
            ok &= written(host, "-config-instant") && (!verify || VerifyInstant(page));
        } else {
            ok = Holds("the instant configurations page cannot be made", false);
        }
    }
    return ok;
}
