/*
 * Pictures two web tools, the browser and the brokerage ratings, and joins them side by side. Each
 * tool gets its own host and area windows, a program manager and an empty engine container, and is
 * destroyed before those windows are. The browser comes first; its picture is kept aside while the
 * ratings tool runs on a canned results file. A failed check is printed and remembered, and the
 * final answer needs both tools and the joined picture to have succeeded. The external opener is
 * replaced for the whole run, covering both tools.
 */
#include "tools/showcase/WebToolsPage.h"
#include "tools/showcase/PageProbes.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "foundation/files/PathHelpers.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "platform/core/Wnd.h"
#include "servers/zevatools/web/Explorer.h"
#include "servers/zevatools/web/RatingAnalysisTool.h"
#include "servers/zevatools/web/RatingList.h"
#include "servers/zevatools/web/ToolWebBrowser.h"
#include "uilib/ToolBarExt.h"
#include "uilib/testing/FakeQXControls.h"

namespace {

// Hands the condition back, so a check can print its message and still be used in a chain or with
// &=.
bool Confirm(const char* what, bool holds)
{
    if (!holds) std::fprintf(stderr, "qxshowcase: the web tools page: %s\n", what);
    return holds;
}

// The pages the browser hands over go to a program that opens nothing.
class QuietOpener {
public:
    QuietOpener()
    {
        // The value is copied into a string because the pointer from getenv may not survive the
        // setenv that follows.
        if (const char* old = std::getenv("QX_OPENER")) m_old = old;
        setenv("QX_OPENER", "/bin/true", 1);
    }
    ~QuietOpener()
    {
        if (m_old)
            setenv("QX_OPENER", m_old->c_str(), 1);
        else
            unsetenv("QX_OPENER");
    }
    // A copy would put the variable back a second time when it is destroyed, so copying is ruled
    // out.
    QuietOpener(const QuietOpener&) = delete;
    QuietOpener& operator=(const QuietOpener&) = delete;

private:
    // Empty means the variable was not set, and it is then unset again. A variable that was set to
    // an empty string is restored as such.
    std::optional<std::string> m_old;
};

constexpr COLORREF kPanel = RGB(255, 255, 255);
constexpr COLORREF kLink = RGB(0, 0, 204);

// The brokerage ratings tool after its activation read a canned "BR.csv"; with verify, the
// strongest row's tint is probed.
QImage PictureRatingsTool(const std::string& path, bool fromScreen, bool verify, bool& good)
{
    namespace fs = std::filesystem;
    const fs::path data = GetProgramDataFolder().GetString();
    std::error_code ec;
    fs::create_directories(data, ec);
    // The canned file has to be in place before the startup message makes the tool read its
    // results. A BR.csv already there is overwritten, and the file is removed at the end.
    fs::copy_file(ZEVA_SOURCE_DIR "/testdata/web/BR.csv", data / "BR.csv",
                  fs::copy_options::overwrite_existing, ec);
    CZEVAProgMngr programManager(5, 5, 5, 30, 3);
    CCOMContainer engines;
    CWnd host, area;
    QImage picture;
    // The area is created only if the host was, as the || stops at the first failure; the area
    // needs the host's handle.
    if (!Confirm("no ratings page window",
                 host.CreateEx(0, nullptr, "Brokerage Ratings", WS_POPUP | WS_VISIBLE, 40, 40, 640, 400,
                               nullptr, nullptr)) ||
        !Confirm("no ratings view area", area.CreateEx(0, nullptr, "area", WS_CHILD | WS_VISIBLE, 0, 0, 640,
                                                       400, host.GetSafeHwnd(), nullptr))) {
        good = false;
        return picture;
    }
    {
        // The inner block ends the tool's life before the area and host it points to are
        // destroyed.
        CToolBrokerageRatingsAnalysis tool;
        good &= Confirm("the ratings tool could not be made",
                        tool.Create(&host, &area, nullptr, &programManager, &engines) == 1);
        if (good) {
            tool.ShowTool(SW_SHOW);
            tool.SendMessage(UM_STARTUPCOMPLETE);
            // Stops the periodic update, so the rows stay as they were read while the picture is
            // taken and probed.
            tool.KillTimer(tool.Traits().updateTimer);
            PumpUntilIdle();
            tool.Invalidate();
            tool.UpdateWindow();
            PumpUntilIdle();
            picture = WindowPicture(host.GetSafeHwnd(), path, fromScreen);
            // Also guards the search below, which reads the first record without a test of its
            // own.
            good &= Confirm("the canned results show no rows", tool.m_List.GetItemCount() > 0);
            if (verify && good) {
                // Finds the first record with the highest score: scores of 3, 7 and 7 give index
                // 1, because a later equal score does not replace an earlier one.
                int strongest = 0;
                for (int i = 1; i < static_cast<int>(tool.m_State.Records.size()); ++i)
                    if (tool.m_State.Records[i]->FinalScore > tool.m_State.Records[strongest]->FinalScore)
                        strongest = i;
                const double score = tool.m_State.Records[strongest]->FinalScore;
                CRect cell;
                // The record's index is used as the list's row, so the list must show the records
                // in the order m_State holds them.
                tool.m_List.GetSubItemRect(strongest, 1, LVIR_BOUNDS, cell);
                good &= ProbeMatches("ratings tool tinted row",
                                     At(picture, InPage(host.GetSafeHwnd(), tool.m_List.GetSafeHwnd(),
                                                        POINT{cell.right - 4, cell.CenterPoint().y})),
                                     GetRatingRowColors(score).Background, 12);
            }
        }
        tool.DestroyWindow();
    }
    area.DestroyWindow();
    host.DestroyWindow();
    PumpUntilIdle();
    fs::remove(data / "BR.csv", ec);
    return picture;
}

} // namespace

bool WriteWebToolsPage(const std::string& path, bool fromScreen, bool verify)
{
    // Registered before either tool is created, since the page counts a missing browser control as
    // a failure.
    QxRegisterMissingQXControls();
    QuietOpener opener;
    CZEVAProgMngr programManager(5, 5, 5, 30, 3);
    // These settings are made before Create, so the tool finds them when it starts.
    programManager.SetAutoRefreshWebBrowser(0);
    programManager.SetWebBrowserHomePage("https://www.example.com/");
    CCOMContainer engines;
    CWnd host, area;
    if (!Confirm("no page window", host.CreateEx(0, nullptr, "Web Browser", WS_POPUP | WS_VISIBLE, 40, 40,
                                                 640, 400, nullptr, nullptr)) ||
        !Confirm("no view area", area.CreateEx(0, nullptr, "area", WS_CHILD | WS_VISIBLE, 0, 0, 640, 400,
                                               host.GetSafeHwnd(), nullptr)))
        return false;
    bool good = false;
    QImage webPicture;
    {
        CToolWebBrowser tool;
        // The && chain stops at the first failure, so the browser and tool bar pointers are
        // examined only after Create has succeeded, and used below only when neither is null.
        good = Confirm("the tool could not be made",
                       tool.Create(&host, &area, nullptr, &programManager, &engines) == 1) &&
               Confirm("no browser control", tool.m_pBrowser != nullptr) &&
               Confirm("no tool bar", tool.m_pToolBar != nullptr);
        if (good) {
            tool.ShowTool(SW_SHOW);
            tool.Navigate("https://www.example.com/markets/today");
            PumpUntilIdle();
            tool.Invalidate();
            tool.UpdateWindow();
            PumpUntilIdle();
            const QImage page = WindowPicture(host.GetSafeHwnd(), path, fromScreen);
            // Kept outside the block, because the joined picture is made after the tool and its
            // windows are gone.
            webPicture = page;
            good =
                Confirm("cannot write the page", !page.isNull() && page.save(QString::fromStdString(path)));
            if (good && verify) {
                CRect back;
                tool.m_pToolBar->GetItemRect(0, &back); // a flat button shows the bar's background
                good &= ProbeMatches("web tool bar background",
                                     At(page, InPage(host.GetSafeHwnd(), tool.m_pToolBar->GetSafeHwnd(),
                                                     POINT{back.left + 1, back.top + 1})),
                                     tool.GetScheme().Lightest, 12);
                CRect browser;
                tool.m_pBrowser->GetClientRect(&browser);
                good &= ProbeMatches("web browser panel",
                                     At(page, InPage(host.GetSafeHwnd(), tool.m_pBrowser->GetSafeHwnd(),
                                                     POINT{browser.right - 8, browser.bottom - 8})),
                                     kPanel, 0);
                // Scans the upper left quarter of the panel and stops at the first pixel of
                // exactly the link colour. One solid pixel is enough, so smoothed letter edges do
                // not matter. A panel of 600 by 360 would mean at most 300 by 180 lookups.
                bool link = false;
                for (int y = 0; y < browser.Height() / 2 && !link; ++y)
                    for (int x = 0; x < browser.Width() / 2 && !link; ++x)
                        link = At(page, InPage(host.GetSafeHwnd(), tool.m_pBrowser->GetSafeHwnd(),
                                               POINT{x, y})) == kLink;
                good &= Confirm("the panel shows no link", link);
                // Two entries match the two addresses given above: the home page and the page
                // navigated to.
                good &= Confirm("the address box lacks the visited pages", tool.m_AddressBox.GetCount() == 2);
            }
        }
        tool.DestroyWindow();
    }
    area.DestroyWindow();
    host.DestroyWindow();
    PumpUntilIdle();
    // Starts true and is cleared by PictureRatingsTool through its reference parameter when a
    // check there fails.
    bool ratingsGood = true;
    const QImage ratings = PictureRatingsTool(path, fromScreen, verify, ratingsGood);
    // Saving stands first in the chain, so the joined picture is attempted even when a probe has
    // failed. It replaces the browser picture written to the same path earlier, with the ratings
    // on the left and the browser on the right, 8 pixels apart.
    return Confirm("cannot write the page", SavePicturesSideBySide(ratings, webPicture, 8, path)) && good &&
           ratingsGood;
}
