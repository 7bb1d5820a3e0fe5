/*
 * Generates six small price files in a temporary folder, runs the pre-screener over them with the
 * clock fixed, and saves a picture of the window. WritePreScreenerPage prepares the folder, clock
 * and message box hook, then hands WithToolsServerPage a callback that runs the tool, writes the
 * picture and calls Verify when asked. Verify reads colours from the saved picture but takes cell
 * positions from the live controls, so the window has to stay open and unchanged between the two.
 */
#include "tools/showcase/PreScreenerPage.h"
#include "tools/showcase/PageProbes.h"
#include "tools/showcase/ToolsPage.h"

#include <QImage>

#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/core/Clock.h"
#include "platform/core/Messages.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/WindowPictures.h"
#include "servers/zevatools/tools/ToolStockPreScreener.h"
#include "uilib/HeaderCtrlExt.h"
#include "uilib/QXMessageBox.h"

namespace {

// Upper limit of the wait for the run; when it passes, the page fails and no picture is written.
constexpr DWORD kRunWaitMs = 60000;
constexpr COLORREF kSortMarkColor = RGB(100, 100, 100);

bool Confirm(const char* what, bool holds)
{
    if (!holds) std::fprintf(stderr, "qxshowcase: the pre-screener page: %s\n", what);
    return holds;
}

// Noon of a day in July 2024, the page's today being the 20th.
CTime July(int day)
{
    return CTime(2024, 7, day, 12, 0, 0);
}

// Daily closes ending on a day of July: waves of several lengths, a steady rise and a short file.
void WriteFolder(const std::filesystem::path& folder)
{
    // A rise above zero selects the straight line and leaves period and noise unused: STARK climbs
    // from 50 to 50 + 0.02 * 1099 = 71.98. The others swing around 100 by at most 10 plus noise,
    // so ACME stays between 89.7 and 110.3.
    const struct {
        const char* name;
        int count, lastDay;
        double period, noise, rise;
    } files[] = {{"ACME.csv", 900, 19, 41, 0.3, 0.0},     {"GLOBEX.csv", 1200, 19, 23, 2.5, 0.0},
                 {"INITECH.csv", 1500, 12, 61, 0.1, 0.0}, {"UMBRELLA.csv", 800, 5, 17, 4.0, 0.0},
                 {"STARK.csv", 1100, 19, 29, 1.0, 0.02},  {"HOOLI.csv", 400, 19, 31, 0.5, 0.0}};
    for (const auto& f : files) {
        std::ofstream out(folder / f.name, std::ios::binary);
        out << "Date,Open,High,Low,Close,Volume\n";
        for (int i = 0; i < f.count; ++i) {
            // Dates run backwards from the last row: ACME's row 899 is July 19 and row 0 lies 899
            // days earlier. Starting at noon keeps the calendar day right when daylight saving
            // shifts the clock by an hour.
            const CTime day(July(f.lastDay).GetTime() - static_cast<__time64_t>(f.count - 1 - i) * 86400);
            const double close = f.rise > 0 ? 50 + f.rise * i
                                            : 100 + 10 * std::sin(6.283185307179586 * i / f.period) +
                                                  f.noise * std::sin(i * 2.71);
            char line[160];
            std::snprintf(line, sizeof line, "%s,%.4f,%.4f,%.4f,%.4f,1000\n",
                          day.Format("%Y-%m-%d").GetString(), close, close, close, close);
            out << line;
        }
    }
}

// Green and no more than a little red: the low end of a bar from RGB(0, 255, 0) to RGB(255, 0, 0).
bool IsGreenEnd(COLORREF c)
{
    return GetGValue(c) >= 200 && GetRValue(c) <= 60 && GetBValue(c) <= 40;
}

// A result's index is used as its list row, so GetResults and the list have to be in the same
// order.
bool Verify(const std::string& path, HWND host, CToolStockPreScreener* tool)
{
    const QImage image(QString::fromStdString(path));
    CListCtrlExt& list = tool->m_List;
    // Six is the length of the table in WriteFolder; the two change together.
    bool ok = Confirm("not a row per file", list.GetItemCount() == 6);

    // The first fitting row of each kind is kept. A row still at -1 is reported as a failure, and
    // its pixel probe is skipped.
    int barRow = -1, redRow = -1;
    const std::vector<TPreScreenResult> results = tool->GetResults();
    for (int row = 0; row < static_cast<int>(results.size()); ++row) {
        const TPreScreenRating rating = RatePreScreenResult(results[static_cast<size_t>(row)]);
        if (barRow < 0 && !rating.Failed && results[static_cast<size_t>(row)].Chaos >= 0.1) barRow = row;
        if (redRow < 0 && !rating.Failed && rating.Color == RGB(127, 0, 0)) redRow = row;
    }
    // The &= form still calls Confirm after an earlier failure, so one run reports each check that
    // fails.
    ok &= Confirm("no analysed row with a bar", barRow >= 0);
    ok &= Confirm("no dark red notation", redRow >= 0);
    if (barRow >= 0) {
        CRect cell;
        list.GetSubItemRect(barRow, CToolStockPreScreener::kDangerColumn, LVIR_BOUNDS, cell);
        const COLORREF start =
            At(image, InPage(host, list.m_hWnd, POINT{cell.left + 4, cell.CenterPoint().y}));
        std::printf("probe pre-screener bar row %d start %06X\n", barRow, static_cast<unsigned>(start));
        ok &= Confirm("the danger bar does not start green", IsGreenEnd(start));
    }
    if (redRow >= 0) {
        CRect cell;
        list.GetSubItemRect(redRow, CToolStockPreScreener::kNotationColumn, LVIR_BOUNDS, cell);
        const int pixels = CountIn(image, host, list.m_hWnd, cell, RGB(127, 0, 0));
        std::printf("probe pre-screener notation row %d \"%s\" pixels %d\n", redRow,
                    list.GetItemText(redRow, CToolStockPreScreener::kNotationColumn).GetString(), pixels);
        ok &= Confirm("the notation is not dark red", pixels > 0);
    }
    CHeaderCtrlExt* header = list.GetHeaderCtrlExt();
    CRect sorted, other;
    header->GetItemRect(CToolStockPreScreener::GetSortColumn(), &sorted);
    header->GetItemRect(CToolStockPreScreener::kNotationColumn, &other);
    const int marked = CountIn(image, host, header->m_hWnd, sorted, kSortMarkColor);
    const int unmarked = CountIn(image, host, header->m_hWnd, other, kSortMarkColor);
    std::printf("probe pre-screener sort mark pixels %d, elsewhere %d\n", marked, unmarked);
    // The notation column serves as the unmarked sample, so this can hold only while the list is
    // sorted by another column.
    ok &= Confirm("no sort mark on the sorted column", marked >= 10 && unmarked == 0);
    return ok;
}

} // namespace

bool WritePreScreenerPage(const std::string& path, bool fromScreen, bool verify)
{
    // The data files go into a folder of the page's own; the settings into the showcase's store.
    std::string pattern = (std::filesystem::temp_directory_path() / "zeva-prescreener-XXXXXX").string();
    // mkdtemp replaces the X's inside pattern itself, so the folder's name can be read from it
    // only after this call.
    if (!Confirm("no folder for the data files", mkdtemp(pattern.data()) != nullptr)) return false;
    const std::filesystem::path folder = pattern;
    WriteFolder(folder);
    QxFixedNowScope today(July(20).GetTime());
    // A message box would wait for a user; the hook closes it with OK and leaves other modal
    // windows alone.
    QxSetModalHook([](HWND w) {
        if (auto* box = dynamic_cast<CQXMessageBox*>(CWnd::FromHandlePermanent(w))) box->EndWithResult(IDOK);
    });
    const bool ok = WithToolsServerPage(
        "Stock Pre-Screener", 16, nullptr, [&](HWND host, CTreeCtrlExt&, CToolsBase* base) {
            auto* tool = dynamic_cast<CToolStockPreScreener*>(base);
            if (!Confirm("no pre-screener", tool != nullptr)) return false;
            tool->m_strPathToProcess = (folder / "^").c_str();
            tool->m_PathText.SetCaption("All Data Files");
            tool->OnStart();
            // Sent messages are served during the wait because a SendMessage from another thread
            // blocks until the window's own thread handles it.
            if (!Confirm("the run did not end",
                         WaitServingSentMessages([tool] { return !tool->IsWorkerAlive(); }, 5, kRunWaitMs)))
                return false;
            PumpUntilIdle();
            if (!QxWriteWindowPng(host, path.c_str(), fromScreen)) {
                std::fprintf(stderr, "qxshowcase: cannot write %s\n", path.c_str());
                return false;
            }
            return !verify || Verify(path, host, tool);
        });
    // The callback's early returns leave only the callback, so the hook is cleared and the folder
    // removed after failed runs too.
    QxSetModalHook({});
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return ok;
}
