/*
 * Shows six settings pages one after another on a single stage, all fed from one program manager
 * filled with known values. For each page the write lambda shows it, saves the picture and, when
 * asked, runs a probe. The graphics probe reads pixels from the PNG, while the others read the
 * live controls, so a page must still exist when its probe runs. The expected texts in the Verify
 * functions are tied to LoadShowcaseValues, and a value changed there must be changed in its probe
 * too.
 */
#include "tools/showcase/ConfigSettingsPages.h"
#include "tools/showcase/ConfigOutsidePage.h"
#include "tools/showcase/PageProbes.h"
#include "tools/showcase/ViewPageKit.h"

#include <QImage>

#include <cstdio>
#include <cstdlib>

#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "platform/gui/WindowPictures.h"
#include "servers/zevaconfig/EditDisplayAndFormatting.h"
#include "servers/zevaconfig/EditGraphics.h"
#include "servers/zevaconfig/EditOnlineBrokerage.h"
#include "servers/zevaconfig/EditOnlineSettings.h"
#include "servers/zevaconfig/EditStartupOptions.h"
#include "servers/zevaconfig/EditTrainingOptions.h"
#include "servers/zevaconfig/ZEVAConfigResource.h"

namespace {

// LoadShowcaseValues stores these two and VerifyGraphics looks for them. They lie far apart in
// each channel, so a graph drawn upside down or in one colour fails.
constexpr COLORREF kGraphTop = RGB(250, 230, 120);
constexpr COLORREF kGraphBottom = RGB(30, 60, 150);

// Prints only on failure and returns the condition, so several checks can be joined with &= and
// each failure is reported.
bool Check(const char* what, bool holds)
{
    if (!holds) std::fprintf(stderr, "qxshowcase: the settings pages: %s\n", what);
    return holds;
}

// Stored values that differ from the defaults, so that each picture shows them loaded.
void LoadShowcaseValues(CZEVAProgMngr& settings)
{
    settings.m_GradientStart2 = kGraphTop;
    settings.m_GradientEnd2 = kGraphBottom;
    // The range is kept in hundredths: VerifyDisplay expects 150 to read "1.50".
    settings.m_nEGRange = 150;
    settings.m_bEGFixedRange = TRUE;
    settings.m_nDecimalPrecision = 2;
    const int points[3] = {2, 6, 9};
    settings.SetNNPredPoints(points, 3);
    // Counted from zero, so 1 makes the second of the points 2, 6 and 9 the key point, which is 6.
    settings.m_nNNPredKeyPt = 1;
    settings.m_nUpdateRate = 20;
    settings.m_AutoRunSettings.AutoRun = TRUE;
    settings.m_AutoRunSettings.UseLastFile = FALSE;
    settings.m_AutoRunSettings.RunOptions = 2;
    // Long enough that the startup page has to shorten it; VerifyStartup looks for the dots and
    // for the whole file name at its end.
    settings.m_AutoRunSettings.AutoRunFile =
        "/home/pat/Documents/Investments/Portfolios/Long Term Holdings/Family Accounts/2026/Quarterly "
        "Reviews/Retirement Growth.nnp";
    settings.m_bReloadLastFile = TRUE;
    settings.m_ProxySettings.m_bUseProxy = TRUE;
    settings.m_ProxySettings.m_strProxyServer = "proxy.lan";
    settings.m_ProxySettings.m_nProxyPort = 8080;
    settings.m_bIntegrateBrowser = TRUE;
    settings.m_bAutoRefreshWebBrowser = TRUE;
    settings.m_bBlockPopups = TRUE;
    settings.m_nTotPopupsBlocked = 12;
    // Kept in milliseconds: 10 * 60000 is 600000, which the online page must show as "10" minutes.
    settings.m_nAutoRefreshWebBrowserInterval = 10 * 60000;
    settings.m_strWebBrowserHomePage = "https://portal.example/";
    settings.m_nOnlineBrokerage = 1;
    settings.m_strOnlineBrokerageAccount = "12-3456";
    settings.m_bTradeByValue = TRUE;
    // A whole number here, but expected on the brokerage page with two decimals, as "5000.00".
    settings.m_nTradeValue = 5000;
    settings.m_bRoundShares = TRUE;
    settings.m_bRoundSharesUp = TRUE;
    // The brokerage probe expects this lot size at index 2 of the list, so a change here or in the
    // list's order needs a new index there.
    settings.m_nRoundLotSizeTo = 50;
    settings.m_bThrottleTraining = TRUE;
    // Both shares are fractions of one and appear as percentages: 0.75 as "75%", and 0.3 as "30%
    // Usage" for the trade system.
    settings.m_dMaxCPUUsage = 0.75;
    settings.m_dSystemCPUSplit = 0.3;
    settings.m_bAvgCorrGoalActive = TRUE;
}

// Samples the middle column of the graph example at its first and last rows, and one point inside
// the top swatch. Coordinates are relative to each control and are mapped to the host's picture by
// InPage.
bool VerifyGraphics(const std::string& path, HWND host, CEditGraphics& page)
{
    const QImage image(QString::fromStdString(path));
    CRect graph;
    page.m_Graph.GetClientRect(&graph);
    const COLORREF top = At(image, InPage(host, page.m_Graph.m_hWnd, POINT{graph.Width() / 2, 0}));
    const COLORREF bottom =
        At(image, InPage(host, page.m_Graph.m_hWnd, POINT{graph.Width() / 2, graph.Height() - 1}));
    const COLORREF swatch = At(image, InPage(host, page.m_TopSwatch.m_hWnd, POINT{4, 4}));
    std::printf("probe config graphics graph top %06X bottom %06X top swatch %06X\n",
                static_cast<unsigned>(top), static_cast<unsigned>(bottom), static_cast<unsigned>(swatch));
    bool ok = Check("the graph example does not start with the top colour", top == kGraphTop);
    // The last row may stop just short of the end colour, so red and blue may each differ by 3: a
    // blue of 147 to 153 passes for 150. The first row has to match exactly.
    ok &= Check("the graph example does not end near the bottom colour",
                std::abs(GetBValue(bottom) - GetBValue(kGraphBottom)) <= 3 &&
                    std::abs(GetRValue(bottom) - GetRValue(kGraphBottom)) <= 3);
    ok &= Check("the top swatch does not show the top colour", swatch == kGraphTop);
    return ok;
}

// Compares the controls' text with the stored range and points. The first and third points are
// checked, and the second is only printed.
bool VerifyDisplay(CEditDisplayAndFormatting& page)
{
    std::printf("probe config display range \"%s\" points %s %s %s\n",
                ConfigControlText(page, IDC_DISP_RANGE).c_str(),
                ConfigControlText(page, IDC_DISP_PRED_PT1).c_str(),
                ConfigControlText(page, IDC_DISP_PRED_PT2).c_str(),
                ConfigControlText(page, IDC_DISP_PRED_PT3).c_str());
    bool ok = Check("the stored range is not shown", ConfigControlText(page, IDC_DISP_RANGE) == "1.50");
    ok &= Check("the stored points are not shown", ConfigControlText(page, IDC_DISP_PRED_PT1) == "2" &&
                                                       ConfigControlText(page, IDC_DISP_PRED_PT3) == "9");
    ok &= Check("the key point is not the second", page.GetKeyPoint() == 1);
    return ok;
}

bool VerifyStartup(CEditStartupOptions& page)
{
    const std::string file = ConfigControlText(page, IDC_START_FILE_TEXT);
    std::printf("probe config startup file \"%s\"\n", file.c_str());
    // rfind with position 0 tests the start alone, so the text must begin with a blank and a
    // slash. The dots show that the middle was cut, and the file name must have survived whole.
    bool ok = Check("the file is not shown shortened after a blank",
                    file.rfind(" /", 0) == 0 && file.find("...") != std::string::npos &&
                        file.find("Retirement Growth.nnp") != std::string::npos);
    ok &=
        Check("the file controls are not enabled", page.GetDlgItem(IDC_START_BROWSE)->IsWindowEnabled() != 0);
    return ok;
}

// Checks the port and minutes as text, and that the stored m_bUseProxy left the proxy server field
// enabled. The popup count is printed but not checked.
bool VerifyOnline(CEditOnlineSettings& page)
{
    std::printf("probe config online port \"%s\" minutes \"%s\" popups \"%s\"\n",
                ConfigControlText(page, IDC_ONLINE_PROXY_PORT).c_str(),
                ConfigControlText(page, IDC_ONLINE_MINUTES).c_str(),
                ConfigControlText(page, IDC_ONLINE_POPUP_COUNT).c_str());
    bool ok = Check("the stored port is not shown", ConfigControlText(page, IDC_ONLINE_PROXY_PORT) == "8080");
    ok &= Check("the stored minutes are not shown", ConfigControlText(page, IDC_ONLINE_MINUTES) == "10");
    ok &= Check("the proxy fields are not enabled",
                page.GetDlgItem(IDC_ONLINE_PROXY_SERVER)->IsWindowEnabled() != 0);
    return ok;
}

bool VerifyBrokerage(CEditOnlineBrokerage& page)
{
    std::printf("probe config brokerage value \"%s\" lot %d\n",
                ConfigControlText(page, IDC_BROKER_VALUE).c_str(), page.m_LotSize.GetCurSel());
    bool ok = Check("the stored value is not shown", ConfigControlText(page, IDC_BROKER_VALUE) == "5000.00");
    // GetCurSel counts from zero, so this is the third entry, the one expected for a lot of 50.
    ok &= Check("the stored lot is not chosen", page.m_LotSize.GetCurSel() == 2);
    // Needs both the text and an enabled field, so an account shown in a greyed control fails.
    ok &= Check("the account is not shown for its broker",
                ConfigControlText(page, IDC_BROKER_ACCOUNT) == "12-3456" &&
                    page.m_Account.IsWindowEnabled() != 0);
    return ok;
}

bool VerifyTraining(CEditTrainingOptions& page)
{
    const std::string trade = ConfigControlCaption(page, IDC_TRAIN_TRADE_SPLIT);
    std::printf("probe config training maximum \"%s\" split \"%s\"\n",
                ConfigControlText(page, IDC_TRAIN_MAX_CPU).c_str(), trade.c_str());
    bool ok = Check("the stored maximum is not shown", ConfigControlText(page, IDC_TRAIN_MAX_CPU) == "75%");
    // The caption carries two lines in one string, so the line break is part of the comparison.
    ok &= Check("the stored split is not shown", trade == "Trade System\n30% Usage");
    return ok;
}

} // namespace

bool WriteConfigSettingsPages(const std::function<std::string(const char*)>& pathFor, bool fromScreen,
                              bool verify)
{
    // Declared first and so destroyed last: the pages, the engines and the program manager are
    // gone before the stage closes its windows.
    CConfigPageStage stage;
    if (!stage.Open("the settings pages")) return false;
    const HWND host = stage.host.m_hWnd;
    CZEVAProgMngr programManager(5, 5, 5, 30, 3);
    LoadShowcaseValues(programManager);
    CCOMContainer engines;
    bool ok = true;
    // Shows the page, writes its picture and runs its probes.
    const auto write = [&](CEditConfigBase& page, const char* suffix,
                           const std::function<bool(const std::string&)>& probe) {
        // A page that cannot be made skips the picture and the probe but still reports the path.
        const bool made = stage.Show(page, engines, programManager);
        const std::string path = pathFor(suffix);
        bool written = made && QxWriteWindowPng(host, path.c_str(), fromScreen);
        if (!written) std::fprintf(stderr, "qxshowcase: cannot write %s\n", path.c_str());
        // The probe runs only after a written picture and only with verify. The result gathers in
        // ok, so one failed page does not keep the following ones from being tried.
        ok &= written && (!verify || probe(path));
    };
    {
        // Each page lives in a block of its own, so it is destroyed before the next one is shown
        // over the same area.
        CEditGraphics page;
        write(page, "-config-graphics",
              [&](const std::string& path) { return VerifyGraphics(path, host, page); });
    }
    {
        CEditDisplayAndFormatting page;
        // The path is ignored here and in the probes below, since they ask the page's controls
        // instead of the picture.
        write(page, "-config-display", [&](const std::string&) { return VerifyDisplay(page); });
    }
    {
        CEditStartupOptions page;
        write(page, "-config-startup", [&](const std::string&) { return VerifyStartup(page); });
    }
    {
        CEditOnlineSettings page;
        write(page, "-config-online", [&](const std::string&) { return VerifyOnline(page); });
    }
    {
        CEditOnlineBrokerage page;
        write(page, "-config-brokerage", [&](const std::string&) { return VerifyBrokerage(page); });
    }
    {
        CEditTrainingOptions page;
        write(page, "-config-training", [&](const std::string&) { return VerifyTraining(page); });
    }
    return ok;
}
