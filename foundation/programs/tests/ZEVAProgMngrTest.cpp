/*
 * Runs CZEVAProgMngr against a temporary registry and checks what it loads, stores, derives and
 * broadcasts. Most tests follow one path: values are written through a manager's setters or
 * straight into the store, then LoadSettings brings them into a manager, often a second one, so
 * that what it shows comes from the store. The raw store is read as well, to check type, scaling
 * and protection. The autostart entry is a separate file, removed before each test and read back
 * as the argument list a launcher would build from it.
 */
#include "foundation/programs/ZEVAProgMngr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "foundation/base/Scrambler.h"
#include "foundation/net/ServiceHosts.h"
#include "foundation/system/tests/RecordingWnd.h"
#include "platform/core/DesktopEntry.h"
#include "platform/core/Registry.h"
#include "platform/core/tests/TempRegistry.h"

namespace {

// Written without a trailing backslash, as the name of the key whose existence is checked.
constexpr LPCSTR kKey = "Software\\Quarvex Tech\\ZEVA";

// The test framework builds a new fixture for each test, and m_registry lives as long as it does,
// so settings written by one test do not reach the next.
class ZEVAProgMngrTest : public ::testing::Test {
protected:
    // The autostart entry is a file, so the temporary registry does not cover it. One left by an
    // earlier test would upset the checks on its existence. Removing an absent file is not an
    // error.
    void SetUp() override { std::filesystem::remove(CZEVAProgMngr::GetAutoRunEntryPath().str()); }

    static CRegistrySection Store() { return CRegistrySection(CZEVAProgMngr::kRegistryBasePath); }
    static bool KeyExists(LPCSTR path)
    {
        HKEY key = nullptr;
        // Opening does not create a missing key, so asking leaves the store as it was.
        if (RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
        RegCloseKey(key);
        return true;
    }
    static DWORD StoredDWORD(LPCSTR section, LPCSTR name)
    {
        std::vector<BYTE> data;
        DWORD type = REG_NONE;
        // A value that is missing, has another type or is not four bytes long gives 0xDEADBEEF.
        // With a plain default of 0, a setting that was never written would look the same as a
        // stored 0.
        if (!Store().ReadSettingValue(section, name, data, type) || type != REG_DWORD || data.size() != 4)
            return 0xDEADBEEF;
        return Store().ReadSettingDWORD(section, name, 0);
    }
    static bool EntryExists() { return std::filesystem::exists(CZEVAProgMngr::GetAutoRunEntryPath().str()); }
    // The Exec line of the autostart entry as the argument vector a launcher would run.
    static std::vector<CString> EntryCommand()
    {
        CDesktopEntry entry;
        std::vector<CString> argv;
        // A missing entry gives an empty list, and so does an Exec line that cannot be split,
        // rather than the part read so far. Field codes are expanded last, which turns the doubled
        // percent sign of the desktop entry format back into a single one.
        if (!entry.Load(CZEVAProgMngr::GetAutoRunEntryPath())) return argv;
        if (!SplitExecLine(entry.GetExec(), argv)) return {};
        return ExpandExecFieldCodes(argv, CString());
    }
    // Everything the store keeps on disk, the write-ahead log included.
    std::string StoreBytes() const
    {
        std::string bytes;
        // Text that was overwritten can survive in the write-ahead log, so searching the database
        // file alone would not be enough. If there is no log, the stream fails to open and adds no
        // bytes.
        for (const std::string& path : {m_registry.Path(), m_registry.Path() + "-wal"}) {
            std::ifstream in(path, std::ios::binary);
            bytes.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return bytes;
    }

    TempRegistry m_registry;
};

CString OwnProgram()
{
    // On Linux this link names the running executable, here the test binary, which is the program
    // the autostart entry is expected to start.
    return CString(std::filesystem::read_symlink("/proc/self/exe").c_str());
}

// One member after loading and the value it must have; every width compared as a double.
struct TLoaded {
    // The template accepts flags, integers, colors, enumerations and floats alike. 32-bit integers
    // and floats convert to double without loss, so the table can be compared with exact equality
    // as long as a float member is given a float literal such as 0.0916f.
    template <class A, class E>
    TLoaded(const char* n, A a, E e)
        : name(n), actual(static_cast<double>(a)), expected(static_cast<double>(e))
    {}
    const char* name;
    double actual;
    double expected;
};

// Puts the color kind in the blue part, so the result shows which kind was asked for: kind 3 gives
// RGB(10, 20, 3) as the start color.
void FakeGradient(int colorKind, COLORREF* start, COLORREF* end)
{
    *start = RGB(10, 20, colorKind);
    *end = RGB(30, 40, colorKind);
}

} // namespace

TEST_F(ZEVAProgMngrTest, AFreshUserGetsEveryDefaultAndNothingIsWritten)
{
    CZEVAProgMngr pm(5, 5, 5, 30, 3);
    // The color kind and the gradient source have to be in place before LoadSettings, which asks
    // for the default gradient while it loads.
    pm.m_nColorKind = 3;
    pm.SetDefaultGradientSource(&FakeGradient);
    pm.LoadSettings();
    const TLoaded cases[] = {
        {"AllowFeedback", pm.m_bAllowFeedback, 1},
        {"AutoSave", pm.m_bAutoSave, 0},
        {"AutoUpdate", pm.m_bAutoUpdate, 1},
        {"ReloadLastFile", pm.m_bReloadLastFile, 0},
        {"UseOnlineTutorials", pm.m_bUseOnlineTutorials, 0},
        {"UseTrayIcon", pm.m_bUseTrayIcon, 1},
        {"GradientStart2", pm.m_GradientStart2, RGB(10, 20, 3)},
        {"GradientEnd2", pm.m_GradientEnd2, RGB(30, 40, 3)},
        {"AutoUpdateInterval", pm.m_nAutoUpdateInterval, 15},
        {"EmailSMTPPort", pm.m_EmailSettings.EmailSMTPPort, 25},
        {"eMailingCellPhone", pm.m_EmailSettings.eMailingCellPhone, 0},
        {"SMTPRequiresAuth", pm.m_EmailSettings.SMTPRequiresAuth, 0},
        {"EmailFormat", pm.m_nEmailFormat, 0},
        {"UseProxy", pm.m_ProxySettings.m_bUseProxy, 0},
        {"ProxyPort", pm.m_ProxySettings.m_nProxyPort, 80},
        {"AutoRun", pm.m_AutoRunSettings.AutoRun, 0},
        {"UseLastFile", pm.m_AutoRunSettings.UseLastFile, 1},
        {"RunOptions", pm.m_AutoRunSettings.RunOptions, 1},
        {"AllowStreamingData", pm.m_bAllowStreamingData, 1},
        {"AutoAdjustData", pm.m_bAutoAdjustData, 1},
        {"AutoBackupZEVAFiles", pm.m_bAutoBackupZEVAFiles, 1},
        {"AutoCollapseNavigationTree", pm.m_bAutoCollapseNavigationTree, 1},
        {"AutoRefreshWebBrowser", pm.m_bAutoRefreshWebBrowser, 1},
        {"AutoSwitchViewsOnAlerts", pm.m_bAutoSwitchViewsOnAlerts, 1},
        {"AvgCorrGoalActive", pm.m_bAvgCorrGoalActive, 0},
        {"BlockPopups", pm.m_bBlockPopups, 1},
        {"CheckForNewNews", pm.m_bCheckForNewNews, 1},
        {"ConfLevelGoalActive", pm.m_bConfLevelGoalActive, 1},
        {"DrawMoneyFlowLine", pm.m_bDrawMoneyFlowLine, 0},
        {"EGHLine", pm.m_bEGHLine, 0},
        {"EGVLine", pm.m_bEGVLine, 0},
        {"EGFixedRange", pm.m_bEGFixedRange, 0},
        {"IntegrateBrowser", pm.m_bIntegrateBrowser, 1},
        {"KeepDataUpToDate", pm.m_bKeepDataUpToDate, 1},
        {"KeepTime", pm.m_bKeepTime, 1},
        {"LGAutoUpdate", pm.m_bLGAutoUpdate, 1},
        {"LinkTraining", pm.m_bLinkTraining, 0},
        {"ManuallyUpdateFunData", pm.m_bManuallyUpdateFunData, 0},
        {"NoUpdates", pm.m_bNoUpdates, 0},
        {"RememberOpenGraphicsWnds", pm.m_bRememberOpenGraphicsWnds, 1},
        {"RoundShares", pm.m_bRoundShares, 1},
        {"RoundSharesUp", pm.m_bRoundSharesUp, 1},
        {"TradeByValue", pm.m_bTradeByValue, 1},
        {"ShowSignalLines", pm.m_bShowSignalLines, 0},
        {"ShowCurrentNet", pm.m_bShowCurrentNet, 0},
        {"ShowEquityCurve", pm.m_bShowEquityCurve, 1},
        {"ShowLargeClose", pm.m_bShowLargeClose, 0},
        {"SigConfLevelGoalActive", pm.m_bSigConfLevelGoalActive, 1},
        {"ThrottleTraining", pm.m_bThrottleTraining, 0},
        {"UseAdjClose", pm.m_bUseAdjClose, 1},
        {"UseDataFeedPriceFormat", pm.m_bUseDataFeedPriceFormat, 1},
        {"UseUSMarketTime", pm.m_bUseUSMarketTime, 0},
        {"UseWalkForwardResults", pm.m_bUseWalkForwardResults, 0},
        {"Close", pm.m_crClose, 0x0000FF},
        {"Predicted", pm.m_crPredicted, 0x00FF00},
        {"Volume", pm.m_crVolume, 0xFF0000},
        {"YahooQuoteInterval", static_cast<double>(pm.m_nYahooQuoteInterval), 300},
        {"AutoRefreshWebBrowserInterval", pm.m_nAutoRefreshWebBrowserInterval, 300000},
        {"CheckForNewNewsInterval", pm.m_nCheckForNewNewsInterval, 3},
        {"DecimalPrecision", pm.m_nDecimalPrecision, 4},
        {"EGRange", pm.m_nEGRange, 95},
        {"DataProvider", pm.m_nDataProvider, 0},
        {"RoundLotSizeTo", pm.m_nRoundLotSizeTo, 100},
        {"SetTotQty", pm.m_nSetTotQty, 0},
        {"SetTotValue", pm.m_nTradeValue, 2500},
        {"PVToolTipDelay", pm.m_nPVToolTipDelay, 1750},
        {"TotPopupsBlocked", pm.m_nTotPopupsBlocked, 0},
        {"UpdateRate", pm.m_nUpdateRate, 13},
        {"NNPredPt1", pm.m_nNNPredPt[0], 1},
        {"NNPredPt2", pm.m_nNNPredPt[1], 3},
        {"NNPredPt3", pm.m_nNNPredPt[2], 5},
        {"NNPredKeyPt", pm.m_nNNPredKeyPt, 2},
        {"RetracementPt1", pm.m_fRetracementPt[0], 0.0916f},
        {"RetracementPt2", pm.m_fRetracementPt[1], 0.1833f},
        {"RetracementPt3", pm.m_fRetracementPt[2], 0.275f},
        {"RetracementPt4", pm.m_fRetracementPt[3], 0.55f},
        {"AvgCorrGoal", pm.m_dAvgCorrGoal, 0.90},
        {"ConfLevelGoal", pm.m_dConfLevelGoal, 0.94},
        {"MaxCPUUsage", pm.m_dMaxCPUUsage, 1.0},
        {"SigConfLevelGoal", pm.m_dSigConfLevelGoal, 0.94},
        {"SystemCPUSplit", pm.m_dSystemCPUSplit, 0.5},
        {"DataAcquisition", pm.m_nDataAcquisition, 0},
        {"OnlineBrokerage", pm.m_nOnlineBrokerage, 0},
        {"ForeignLinksResolution", pm.m_nForeignLinksResolution, 1},
        {"TransDispType", pm.m_nTransDispType, 0},
        {"RTGraphDateRange", pm.m_nRTGraphDateRange, 0},
        {"DisplayFavorites", pm.m_bDisplayFavorites, 1},
        {"SortFavorites", pm.m_bSortFavorites, 0},
        {"ViewConfiguration", pm.m_nViewConfiguration, 1},
        {"MaxQuotes", pm.m_AdvGraphSettings.MaxQuotes, 1000},
        {"TradePtSize", pm.m_AdvGraphSettings.TradePtSize, 16},
        {"ShowAskLine", pm.m_AdvGraphSettings.ShowAskLine, 1},
        {"ShowTransactions", pm.m_AdvGraphSettings.ShowTransactions, 0},
        {"SelectedSolution", pm.GetSelectedSolution(), -1},
        {"InstanceNumber", pm.m_nInstanceNumber, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.name;
    // Compares the whole graph record with a default one, which also covers fields the table above
    // does not list.
    EXPECT_TRUE(pm.m_AdvGraphSettings == stAdvGraphSettings());
    EXPECT_EQ(pm.GetFavoritesFolder(), "Finance");
    EXPECT_EQ(pm.GetWebBrowserHomePage(), "") << "no portal host set";
    for (const CString& text : {pm.m_EmailSettings.EmailName, pm.m_EmailSettings.EmailAddress,
                                pm.m_EmailSettings.EmailSMTPServer, pm.m_EmailSettings.SMTPUserName,
                                pm.m_EmailSettings.SMTPPassword, pm.m_ProxySettings.m_strProxyServer,
                                pm.m_AutoRunSettings.AutoRunFile, pm.m_strOnlineBrokerageAccount})
        EXPECT_TRUE(text.IsEmpty()) << text;
    // Defaults are held in memory only. Even the top key must not appear, so a later start can
    // still tell a setting that was never chosen from a stored one.
    EXPECT_FALSE(KeyExists(kKey)) << "loading wrote something";
    EXPECT_FALSE(EntryExists());

    // Without a gradient source there is nothing to ask, and both gradient colors load as
    // CLR_NONE.
    CZEVAProgMngr withoutSource(5, 5, 5, 30, 3);
    withoutSource.LoadSettings();
    EXPECT_EQ(withoutSource.m_GradientStart2, CLR_NONE);
    EXPECT_EQ(withoutSource.m_GradientEnd2, CLR_NONE);
}

TEST_F(ZEVAProgMngrTest, TheHomePageDefaultsToThePortal)
{
    // The size of a REG_SZ value counts the terminating zero: the address has 22 characters, so 23
    // bytes.
    ASSERT_EQ(RegSetKeyValue(HKEY_CURRENT_USER, QX_SERVICE_HOSTS_KEY, GetServiceHostName(HOST_PORTAL), REG_SZ,
                             "https://portal.example", 23),
              ERROR_SUCCESS);
    CZEVAProgMngr pm(5, 5, 5, 30, 3);
    pm.LoadSettings();
    // With no page stored, the default is the portal host with a slash added.
    EXPECT_EQ(pm.GetWebBrowserHomePage(), "https://portal.example/");
    // The blanks around the page are trimmed before it is stored. The second manager then reads
    // the stored page, which takes precedence over the portal even though the host is still set.
    pm.SetWebBrowserHomePage("  https://news.example/  ");
    CZEVAProgMngr second(5, 5, 5, 30, 3);
    second.LoadSettings();
    EXPECT_EQ(second.GetWebBrowserHomePage(), "https://news.example/");
}

TEST_F(ZEVAProgMngrTest, EverySetterIsReadBackByASecondProgramManager)
{
    using Setter = std::function<void(CZEVAProgMngr&)>;
    using Getter = std::function<double(const CZEVAProgMngr&)>;
    // One row per setting: a setter call, the place in the store, the raw DWORD expected there and
    // the value a second manager must load. Every value differs from the default, so a setting
    // that was not stored, or not read, cannot pass by falling back. A row with an empty setter
    // checks another value written by the row before it, so those pairs must stay together and in
    // order.
    const struct {
        Setter set;
        LPCSTR section;
        LPCSTR name;
        // The raw number in the store, which is not always what the getter returns. Percentages
        // are stored times 100 and retracement levels times 10000, so 0.57 is stored as 57 and
        // 0.382f as 3820.
        DWORD stored;
        Getter get;
        double expected;
    } cases[] = {
#define FLAG(Setter, member, value)                                                                          \
    {[](CZEVAProgMngr& p) { p.Setter(value); },                                                              \
     "Settings",                                                                                             \
     #member,                                                                                                \
     value,                                                                                                  \
     [](const CZEVAProgMngr& p) { return double(p.m_b##member); },                                           \
     value}
        FLAG(SetAllowFeedback, AllowFeedback, 0),
        FLAG(SetAutoSave, AutoSave, 1),
        FLAG(SetAutoUpdate, AutoUpdate, 0),
        FLAG(SetReloadLastFile, ReloadLastFile, 1),
        FLAG(SetUseOnlineTutorials, UseOnlineTutorials, 1),
        FLAG(SetUseTrayIcon, UseTrayIcon, 0),
        FLAG(SetAllowStreamingData, AllowStreamingData, 0),
        FLAG(SetAutoAdjustData, AutoAdjustData, 0),
        FLAG(SetAutoBackupZEVAFiles, AutoBackupZEVAFiles, 0),
        FLAG(SetAutoCollapseNavigationTree, AutoCollapseNavigationTree, 0),
        FLAG(SetAutoRefreshWebBrowser, AutoRefreshWebBrowser, 0),
        FLAG(SetAutoSwitchViewsOnAlerts, AutoSwitchViewsOnAlerts, 0),
        FLAG(SetAvgCorrGoalActive, AvgCorrGoalActive, 1),
        FLAG(SetBlockPopups, BlockPopups, 0),
        FLAG(SetCheckForNewNews, CheckForNewNews, 0),
        FLAG(SetConfLevelGoalActive, ConfLevelGoalActive, 0),
        FLAG(SetDrawMoneyFlowLine, DrawMoneyFlowLine, 1),
        FLAG(SetEGHLine, EGHLine, 1),
        FLAG(SetEGVLine, EGVLine, 1),
        FLAG(SetEGFixedRange, EGFixedRange, 1),
        FLAG(SetIntegrateBrowser, IntegrateBrowser, 0),
        FLAG(SetKeepDataUpToDate, KeepDataUpToDate, 0),
        FLAG(SetKeepTime, KeepTime, 0),
        FLAG(SetLGAutoUpdate, LGAutoUpdate, 0),
        FLAG(SetLinkTraining, LinkTraining, 1),
        FLAG(SetManuallyUpdateFunData, ManuallyUpdateFunData, 1),
        FLAG(SetNoUpdates, NoUpdates, 1),
        FLAG(SetRememberOpenGraphicsWnds, RememberOpenGraphicsWnds, 0),
        FLAG(SetRoundShares, RoundShares, 0),
        FLAG(SetRoundSharesUp, RoundSharesUp, 0),
        FLAG(SetTradeByValue, TradeByValue, 0),
        FLAG(SetShowSignalLines, ShowSignalLines, 1),
        FLAG(SetShowCurrentNet, ShowCurrentNet, 1),
        FLAG(SetShowEquityCurve, ShowEquityCurve, 0),
        FLAG(SetShowLargeClose, ShowLargeClose, 1),
        FLAG(SetSigConfLevelGoalActive, SigConfLevelGoalActive, 0),
        FLAG(SetThrottleTraining, ThrottleTraining, 1),
        FLAG(SetUseAdjClose, UseAdjClose, 0),
        FLAG(SetUseDataFeedPriceFormat, UseDataFeedPriceFormat, 0),
        FLAG(SetUseUSMarketTime, UseUSMarketTime, 1),
        FLAG(SetUseWalkForwardResults, UseWalkForwardResults, 1),
        FLAG(SetDisplayFavorites, DisplayFavorites, 0),
        FLAG(SetSortFavorites, SortFavorites, 1),
#undef FLAG
#define INT(Setter, section, name, value, member)                                                            \
    {[](CZEVAProgMngr& p) { p.Setter(value); },                                                              \
     section,                                                                                                \
     name,                                                                                                   \
     DWORD(value),                                                                                           \
     [](const CZEVAProgMngr& p) { return double(p.member); },                                                \
     value}
        INT(SetAutoUpdateInterval, "Settings", "AutoUpdateInterval", 30, m_nAutoUpdateInterval),
        INT(SetEmailFormat, "Settings", "EmailFormat", 2, m_nEmailFormat),
        INT(SetAutoRefreshWebBrowserInterval, "Settings", "AutoRefreshWebBrowserInterval", 60000,
            m_nAutoRefreshWebBrowserInterval),
        INT(SetCheckForNewNewsInterval, "Settings", "CheckForNewNewsInterval", 7, m_nCheckForNewNewsInterval),
        INT(SetDecimalPrecision, "Settings", "DecimalPrecision", 2, m_nDecimalPrecision),
        INT(SetEGRange, "Settings", "EGRange", 80, m_nEGRange),
        INT(SetRoundLotSizeTo, "Settings", "RoundLotSizeTo", 50, m_nRoundLotSizeTo),
        INT(SetTotQty, "Settings", "SetTotQty", 75, m_nSetTotQty),
        INT(SetTotValue, "Settings", "SetTotValue", 9000, m_nTradeValue),
        INT(SetPVToolTipDelay, "Settings", "PVToolTipDelay", 900, m_nPVToolTipDelay),
        INT(SetTotPopupsBlocked, "Settings", "TotPopupsBlocked", 12, m_nTotPopupsBlocked),
        INT(SetUpdateRate, "Settings", "UpdateRate", 5, m_nUpdateRate),
        INT(SetNNPredKeyPt, "Settings", "NNPredKeyPt", 1, m_nNNPredKeyPt),
        INT(SetDataAcquisition, "Settings", "DataAcquisition", 2, m_nDataAcquisition),
        INT(SetOnlineBrokerage, "Settings", "OnlineBrokerage", 1, m_nOnlineBrokerage),
        INT(SetForeignLinksResolution, "Settings", "ForeignLinksResolution", 0, m_nForeignLinksResolution),
        INT(SetTransDispType, "Settings", "TransDispType", 3, m_nTransDispType),
        INT(SetRTGraphDateRange, "Settings", "RTGraphDateRange", 2, m_nRTGraphDateRange),
        INT(SetViewConfiguration, "Settings", "ViewConfiguration", 0, m_nViewConfiguration),
        INT(SetCloseColor, "Colors", "Close", 0x123456, m_crClose),
        INT(SetVolumeColor, "Colors", "Volume", 0x654321, m_crVolume),
        INT(SetPredictedColor, "Colors", "Predicted", 0x0A0B0C, m_crPredicted),
        INT(SetUseProxy, "Online", "UseProxy", 1, m_ProxySettings.m_bUseProxy),
        INT(SetProxyPort, "Online", "ProxyPort", 8080, m_ProxySettings.m_nProxyPort),
        INT(SetYahooQuoteInterval, "Settings", "YahooQuoteInterval", 900, m_nYahooQuoteInterval),
#undef INT
// clang-format off
#define PERCENT(Setter, name, value, stored, member)                                                \
    {[](CZEVAProgMngr& p) { p.Setter(value); }, "Settings", name, stored,                           \
     [](const CZEVAProgMngr& p) { return p.member; }, stored / 100.0}
        // clang-format on
        PERCENT(SetAvgCorrGoal, "AvgCorrGoal", 0.57, 57, m_dAvgCorrGoal),
        PERCENT(SetConfLevelGoal, "ConfLevelGoal", 0.29, 29, m_dConfLevelGoal),
        PERCENT(SetMaxCPUUsage, "MaxCPUUsage", 0.58, 58, m_dMaxCPUUsage),
        PERCENT(SetSigConfLevelGoal, "SigConfLevelGoal", 0.81, 81, m_dSigConfLevelGoal),
        PERCENT(SetSystemCPUSplit, "SystemCPUSplit", 0.35, 35, m_dSystemCPUSplit),
#undef PERCENT
        {[](CZEVAProgMngr& p) { p.SetGradientColors(0x111111, 0x222222); }, "Colors", "GradientStart2",
         0x111111, [](const CZEVAProgMngr& p) { return double(p.m_GradientStart2); }, 0x111111},
        {[](CZEVAProgMngr&) {}, "Colors", "GradientEnd2", 0x222222,
         [](const CZEVAProgMngr& p) { return double(p.m_GradientEnd2); }, 0x222222},
        {[](CZEVAProgMngr& p) { p.SetDataProvider(3, TRUE); }, "Settings", "DataProvider", 3,
         [](const CZEVAProgMngr& p) { return double(p.m_nDataProvider); }, 3},
        {[](CZEVAProgMngr& p) {
             // One call writes the three points, and this row checks the last of them, at index 2.
             const int points[3] = {2, 4, 6};
             p.SetNNPredPoints(points, 3);
         },
         "Settings", "NNPredPt3", 6, [](const CZEVAProgMngr& p) { return double(p.GetNNPredPoint(2)); }, 6},
        {[](CZEVAProgMngr& p) {
             // One call writes the four levels. This row checks the first, and the empty setter in
             // the next row checks the fourth, 0.786f stored as 7860.
             const float levels[4] = {0.382f, 0.5f, 0.618f, 0.786f};
             p.SetRetracementPoints(levels, 4);
         },
         "Settings", "RetracementPt1", 3820,
         [](const CZEVAProgMngr& p) { return double(p.GetRetracementPoint(0)); }, double(3820 / 10000.0f)},
        {[](CZEVAProgMngr&) {}, "Settings", "RetracementPt4", 7860,
         [](const CZEVAProgMngr& p) { return double(p.GetRetracementPoint(3)); }, double(7860 / 10000.0f)},
    };
    {
        // The first manager is gone before anything is read back, so the values found later must
        // have come from the store.
        CZEVAProgMngr first(5, 5, 5, 30, 3);
        first.LoadSettings();
        for (const auto& c : cases)
            c.set(first);
    }
    // The percentages are chosen to expose truncation. As doubles, 0.57 * 100, 0.29 * 100 and 0.58
    // * 100 all fall just below 57, 29 and 58, so a plain cast to an integer would store 56, 28
    // and 57.
    for (const auto& c : cases)
        EXPECT_EQ(StoredDWORD(c.section, c.name), c.stored) << c.section << "\\" << c.name;
    CZEVAProgMngr second(5, 5, 5, 30, 3);
    second.LoadSettings();
    // Exact comparison works because each expected fraction is computed by dividing the stored
    // integer, such as 57 / 100.0, and is not written as a separate literal.
    for (const auto& c : cases)
        EXPECT_EQ(c.get(second), c.expected) << c.name;

    // Saved unchanged, a fraction keeps its stored value.
    second.SetAvgCorrGoal(second.m_dAvgCorrGoal);
    // Without rounding in the setter, each load and save would lower the value by one step: 57
    // loads as 0.57, and 0.57 * 100 cut to an integer is 56.
    EXPECT_EQ(StoredDWORD("Settings", "AvgCorrGoal"), 57u);
    // The first level is the float that was loaded, 3820 / 10000.0f, so this checks the same round
    // trip at the finer scale.
    const float same[4] = {second.GetRetracementPoint(0), 0.5f, 0.618f, 0.786f};
    second.SetRetracementPoints(same, 4);
    EXPECT_EQ(StoredDWORD("Settings", "RetracementPt1"), 3820u);
}

TEST_F(ZEVAProgMngrTest, TextsAndRecordsAreReadBack)
{
    {
        // The scope ends this manager before the second one loads, which leaves the store as the
        // only way for the values to travel.
        CZEVAProgMngr first(5, 5, 5, 30, 3);
        first.SetProxyServer("proxy.example");
        first.SetFavoritesFolder("Markets");
        TEmailSettings mail;
        mail.EmailName = "Ann";
        mail.EmailAddress = "ann@example.org";
        mail.EmailSMTPServer = "smtp.example.org";
        mail.SMTPUserName = "ann";
        mail.SMTPPassword = "s3cret pass";
        mail.EmailSMTPPort = 587;
        mail.eMailingCellPhone = TRUE;
        mail.SMTPRequiresAuth = TRUE;
        first.SetEmailSettings(mail);
        first.SetOnlineBrokerageAccount("ACC-99812");
        stAutoRunSettings run;
        run.AutoRun = TRUE;
        run.UseLastFile = FALSE;
        run.RunOptions = 4;
        run.AutoRunFile = "/data/My Portfolio.zpf";
        // FALSE stores the record but leaves the autostart file alone, even though AutoRun is on
        // and a file is named.
        first.SetAutoRunSettings(run, FALSE);
        EXPECT_FALSE(EntryExists()) << "the entry follows only when asked";
        stAdvGraphSettings graph;
        graph.ShowAlerts = 1;
        graph.MaxQuotes = 250;
        graph.TradePtSize = 9;
        EXPECT_TRUE(first.SetAdvGraphSettings(graph));
    }
    // The raw reads pin down the section each value lives in. The mail port is kept under
    // Settings, while the proxy server is under Online.
    EXPECT_EQ(Store().ReadSettingString("Online", "ProxyServer", ""), "proxy.example");
    EXPECT_EQ(StoredDWORD("Settings", "EmailSMTPPort"), 587u);
    EXPECT_EQ(StoredDWORD("AdvGraph", "MaxQuotes"), 250u);
    EXPECT_EQ(StoredDWORD("AutoRun", "RunOptions"), 4u);

    CZEVAProgMngr second(5, 5, 5, 30, 3);
    second.LoadSettings();
    EXPECT_EQ(second.GetProxySettings().m_strProxyServer, "proxy.example");
    EXPECT_EQ(second.GetFavoritesFolder(), "Markets");
    const TEmailSettings mail = second.GetEmailSettings();
    EXPECT_EQ(mail.EmailName, "Ann");
    EXPECT_EQ(mail.EmailAddress, "ann@example.org");
    EXPECT_EQ(mail.EmailSMTPServer, "smtp.example.org");
    EXPECT_EQ(mail.SMTPUserName, "ann");
    EXPECT_EQ(mail.SMTPPassword, "s3cret pass");
    EXPECT_EQ(mail.EmailSMTPPort, 587);
    EXPECT_TRUE(mail.eMailingCellPhone);
    EXPECT_TRUE(mail.SMTPRequiresAuth);
    EXPECT_EQ(second.GetBrokerAccount(), "ACC-99812");
    // Every field was set to something other than its default, so a field left out of the store
    // would show up here. UseLastFile, for instance, defaults to 1 and must come back as false.
    const stAutoRunSettings run = second.GetAutoRunSettings();
    EXPECT_TRUE(run.AutoRun);
    EXPECT_FALSE(run.UseLastFile);
    EXPECT_EQ(run.RunOptions, 4);
    EXPECT_EQ(run.AutoRunFile, "/data/My Portfolio.zpf");
    EXPECT_EQ(second.GetAdvGraphSettings().MaxQuotes, 250);
    EXPECT_EQ(second.GetAdvGraphSettings().TradePtSize, 9);
    EXPECT_EQ(second.GetAdvGraphSettings().ShowAlerts, 1);
}

TEST_F(ZEVAProgMngrTest, AShortQuoteIntervalIsRaisedAndStored)
{
    // Written past the setter, as a stored value below the minimum would be. Loading raises 60 to
    // 300 and also writes it back, so this is a case where LoadSettings changes the store.
    Store().WriteSettingDWORD("Settings", "YahooQuoteInterval", 60);
    CZEVAProgMngr pm(5, 5, 5, 30, 3);
    pm.LoadSettings();
    EXPECT_EQ(pm.m_nYahooQuoteInterval, 300);
    EXPECT_EQ(StoredDWORD("Settings", "YahooQuoteInterval"), 300u);
}

TEST_F(ZEVAProgMngrTest, APredictionFileIsNeverStartedWithTheProgram)
{
    const CRegistrySection store = Store();
    // Sets up a start that would open the named file: automatic start is on, the last file is not
    // used, and the file is /data/Training.ZVN.
    store.WriteSettingDWORD("Settings", "ReloadLastFile", 1);
    store.WriteSettingDWORD("AutoRun", "AutoRun", 1);
    store.WriteSettingDWORD("AutoRun", "UseLastFile", 0);
    store.WriteSettingString("AutoRun", "AutoRunFile", "/data/Training.ZVN");
    // An output stream does not create directories, so the folder of the entry has to exist before
    // the file is written.
    std::filesystem::create_directories(
        std::filesystem::path(CZEVAProgMngr::GetAutoRunEntryPath().str()).parent_path());
    // An entry is put in place first, so the last check shows that loading deletes it and not
    // merely that none was written.
    std::ofstream(CZEVAProgMngr::GetAutoRunEntryPath().str()) << "[Desktop Entry]\nExec=old\n";
    ASSERT_TRUE(EntryExists());

    CZEVAProgMngr pm(5, 5, 5, 30, 3);
    pm.LoadSettings();
    // Loading clears the reload flag in the store as well as in memory, so the next start does not
    // bring it back. The file name is emptied and the entry goes too.
    EXPECT_EQ(StoredDWORD("Settings", "ReloadLastFile"), 0u);
    EXPECT_FALSE(pm.m_bReloadLastFile);
    EXPECT_TRUE(pm.GetAutoRunSettings().AutoRunFile.IsEmpty());
    EXPECT_FALSE(EntryExists());
}

TEST_F(ZEVAProgMngrTest, TheAutostartEntryRunsTheProgramWithItsArguments)
{
    // With useLastFile set, the word LastFile replaces the path. Run option n adds the argument
    // /runn, as 2 gives /run2, while 0 adds none. The last two rows hold quotes, blanks, a percent
    // sign, a backslash, a dollar sign and backquotes, which have special meaning in an Exec line
    // and must come back unchanged as one argument.
    const struct {
        BOOL useLastFile;
        const char* file;
        int runOptions;
        std::vector<CString> arguments; // after the program file
    } cases[] = {
        {TRUE, "/data/a.zpf", 2, {"LastFile", "/run2"}},
        {FALSE, "/data/a.zpf", 0, {"/data/a.zpf"}},
        {FALSE, "/data/My \"best\" 100% file.zpf", 3, {"/data/My \"best\" 100% file.zpf", "/run3"}},
        {FALSE, "/data/back\\slash $HOME `x`.zpf", 1, {"/data/back\\slash $HOME `x`.zpf", "/run1"}},
    };
    CZEVAProgMngr pm(5, 5, 5, 30, 3);
    for (const auto& c : cases) {
        stAutoRunSettings run;
        run.AutoRun = TRUE;
        run.UseLastFile = c.useLastFile;
        run.RunOptions = c.runOptions;
        run.AutoRunFile = c.file;
        pm.SetAutoRunSettings(run, TRUE);
        // The program's own path comes first, followed by the arguments of the row.
        std::vector<CString> expected{OwnProgram()};
        expected.insert(expected.end(), c.arguments.begin(), c.arguments.end());
        EXPECT_EQ(EntryCommand(), expected) << c.file;
    }

    // Each row must leave no entry behind: automatic start is off, no file is named, or the name
    // holds a line break. A line feed or carriage return would end the Exec line early and turn
    // the rest of the name into lines of its own.
    const struct {
        BOOL autoRun;
        const char* file;
    } removed[] = {
        {FALSE, "/data/a.zpf"}, {TRUE, ""}, {TRUE, "/data/a\nExec=/bin/evil"}, {TRUE, "/data/a\rb"}};
    for (const auto& r : removed) {
        // A valid entry is written again in each pass, since the pass before removed it. Without
        // one, the check for removal would prove nothing.
        stAutoRunSettings good;
        good.AutoRun = TRUE;
        good.UseLastFile = FALSE;
        good.AutoRunFile = "/data/a.zpf";
        pm.SetAutoRunSettings(good, TRUE);
        ASSERT_TRUE(EntryExists());
        stAutoRunSettings run = good;
        run.AutoRun = r.autoRun;
        run.AutoRunFile = r.file;
        pm.SetAutoRunSettings(run, TRUE);
        EXPECT_FALSE(EntryExists()) << r.file;
    }
    stAutoRunSettings withNul;
    withNul.AutoRun = TRUE;
    withNul.UseLastFile = FALSE;
    // The length is given because a string built from the literal alone would stop at the zero
    // byte: 7 characters before it, the zero itself and 5 after it make 13. No entry exists at
    // this point, so the check shows that this name does not create one.
    withNul.AutoRunFile.str() = std::string("/data/a\0b.zpf", 13);
    pm.SetAutoRunSettings(withNul, TRUE);
    EXPECT_FALSE(EntryExists());
}

// Without a stored TradeByValue flag, the amount decides: 0 means trading the fixed count, and any
// other amount tested here means trading by value.
TEST_F(ZEVAProgMngrTest, OlderStoresTradeByValueWhenTheAmountIsSet)
{
    const struct {
        DWORD amount;
        BOOL byValue;
        int shares; // at 20.0 with the fixed count 7
    } cases[] = {{0, FALSE, 7}, {2500, TRUE, 200}};
    // Both passes share one store. The second can expect TRUE only because loading in the first
    // did not store the FALSE it derived. For 2500 at a price of 20 the result is 125 shares,
    // raised to the next full lot of 100, which is 200.
    for (const auto& c : cases) {
        Store().WriteSettingDWORD("Settings", "SetTotValue", c.amount);
        Store().WriteSettingDWORD("Settings", "SetTotQty", 7);
        CZEVAProgMngr pm(5, 5, 5, 30, 3);
        pm.LoadSettings();
        EXPECT_EQ(pm.m_bTradeByValue, c.byValue) << c.amount;
        EXPECT_EQ(pm.CalcTradeShares(20.0f), c.shares) << c.amount;
    }
    // Once the flag has its own value, the amount no longer decides.
    CZEVAProgMngr pm(5, 5, 5, 30, 3);
    // The amount of 2500 is still stored from the last pass and would mean TRUE, so the reloaded
    // FALSE can only come from the flag.
    pm.SetTradeByValue(FALSE);
    CZEVAProgMngr reloaded(5, 5, 5, 30, 3);
    reloaded.LoadSettings();
    EXPECT_FALSE(reloaded.m_bTradeByValue);
    EXPECT_EQ(reloaded.m_nTradeValue, 2500);
}

TEST_F(ZEVAProgMngrTest, TradeSharesFollowTheValueAndTheLot)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // By value, 2500 / 20 = 125 shares become 200 when rounded up to a lot of 100 and 100 when
    // rounded down, while 2500 / 25 = 100 is a full lot and stays. With rounding off or a lot of 0
    // the 125 stands. A price that is zero, negative, infinite or not a number gives 0. At 1e-30
    // the quotient exceeds an int, so the result is held at INT_MAX, and rounding up must not
    // carry it past that.
    const struct {
        BOOL byValue;
        int value;
        BOOL round;
        BOOL up;
        int lot;
        float price;
        int expected;
    } cases[] = {
        {TRUE, 2500, TRUE, TRUE, 100, 20.0f, 200},      {TRUE, 2500, TRUE, FALSE, 100, 20.0f, 100},
        {TRUE, 2500, TRUE, TRUE, 100, 25.0f, 100},      {TRUE, 2500, TRUE, FALSE, 100, 25.0f, 100},
        {TRUE, 2500, FALSE, TRUE, 100, 20.0f, 125},     {TRUE, 2500, TRUE, TRUE, 0, 20.0f, 125},
        {TRUE, 2500, TRUE, TRUE, 100, 0.0f, 0},         {TRUE, 2500, TRUE, TRUE, 100, -3.0f, 0},
        {TRUE, 2500, TRUE, TRUE, 100, nan, 0},          {TRUE, 2500, TRUE, TRUE, 100, inf, 0},
        {TRUE, 2500, TRUE, TRUE, 100, 1e-30f, INT_MAX}, {TRUE, 2500, FALSE, TRUE, 100, 1e-30f, INT_MAX},
        {FALSE, 2500, TRUE, TRUE, 100, 20.0f, 40},      {FALSE, 2500, TRUE, TRUE, 100, nan, 0},
    };
    CZEVAProgMngr pm(5, 5, 5, 30, 3);
    // With trading by value off, this count is returned as it is: 40 stays 40 although the lot is
    // 100. A price that is not a number still gives 0.
    pm.m_nSetTotQty = 40;
    for (const auto& c : cases) {
        // The members are set directly, which keeps the store out of this test and lets each row
        // start from exactly its own five values.
        pm.m_bTradeByValue = c.byValue;
        pm.m_nTradeValue = c.value;
        pm.m_bRoundShares = c.round;
        pm.m_bRoundSharesUp = c.up;
        pm.m_nRoundLotSizeTo = c.lot;
        EXPECT_EQ(pm.CalcTradeShares(c.price), c.expected) << c.price << " lot " << c.lot << " up " << c.up;
    }
}

TEST_F(ZEVAProgMngrTest, IndicesAndCountsAreClamped)
{
    CZEVAProgMngr pm(5, 5, 5, 30, 3);
    pm.LoadSettings();
    int points[3] = {-1, -1, -1};
    int count = 7;
    // The count goes in as the number wanted and comes back as the number delivered: 7 becomes 3
    // here, so an array of three is not overrun.
    pm.GetNNPredPoints(points, &count);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(points[2], 5);
    int none[3] = {-1, -1, -1};
    // A negative count comes back as 0, and the array is left untouched, as the -1 below shows.
    count = -2;
    pm.GetNNPredPoints(none, &count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(none[0], -1);
    float levels[4] = {};
    count = 7;
    pm.GetRetracementPoints(levels, &count);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(levels[3], 0.55f);
    // An index past the end gives the last point, 5, and a negative one gives the first, 1.
    EXPECT_EQ(pm.GetNNPredPoint(9), 5);
    EXPECT_EQ(pm.GetNNPredPoint(-4), 1);
    EXPECT_EQ(pm.GetRetracementPoint(7), 0.55f);

    // The setter clamps before it stores, so both the member and the registry hold 2, the highest
    // index of three points.
    pm.SetNNPredKeyPt(7);
    EXPECT_EQ(pm.m_nNNPredKeyPt, 2);
    EXPECT_EQ(StoredDWORD("Settings", "NNPredKeyPt"), 2u);
    // A DWORD cannot hold -3, so it is stored as 4294967293. Loading takes it as a negative number
    // again and clamps it to 0.
    Store().WriteSettingDWORD("Settings", "NNPredKeyPt", static_cast<DWORD>(-3));
    pm.LoadSettings();
    EXPECT_EQ(pm.m_nNNPredKeyPt, 0);

    // A selection beyond the population moves to the last one, so 12 of 10 gives 9. A selection of
    // -1 keeps the current one: that row expects 4 because the row before it selected 4, so the
    // order of the rows matters. An empty or negative population gives 0.
    const struct {
        int population;
        int selected;
        int expected;
    } selections[] = {{10, 12, 9}, {10, 10, 9}, {10, 4, 4}, {10, -1, 4}, {0, 3, 0}, {-5, 3, 0}};
    for (const auto& s : selections) {
        pm.SetSolutionSelection(s.population, s.selected);
        EXPECT_EQ(pm.GetSelectedSolution(), s.expected) << s.population << ", " << s.selected;
    }
}

TEST_F(ZEVAProgMngrTest, TheRetracementTableFollowsTheMembers)
{
    // The manager keeps writing to this table after it has been handed over, so the table is
    // declared first and outlives the manager.
    float shared[4] = {};
    Store().WriteSettingDWORD("Settings", "RetracementPt2", 2000);
    CZEVAProgMngr pm(5, 5, 5, 30, 3);
    pm.SetSharedRetracementTable(shared);
    pm.LoadSettings();
    // The stored 2000 is divided by 10000 and gives 0.2. Levels without a stored value reach the
    // table as defaults, such as 0.55 for the fourth.
    EXPECT_EQ(shared[1], 0.2f);
    EXPECT_EQ(shared[3], 0.55f);
    const float levels[2] = {0.1f, 0.3f};
    // Passing two levels replaces the first two entries and leaves the third at its default of
    // 0.275.
    pm.SetRetracementPoints(levels, 2);
    EXPECT_EQ(shared[0], 0.1f);
    EXPECT_EQ(shared[1], 0.3f);
    EXPECT_EQ(shared[2], 0.275f);
}

TEST_F(ZEVAProgMngrTest, ASelectionChangeIsBroadcastOnceAndOnlyWhenAsked)
{
    CZEVAProgMngr pm(5, 5, 5, 30, 3);
    CRecordingWnd view;
    ASSERT_TRUE(pm.RegisterWindow(&view, "view"));
    // Sets a population of 10 with solution 0 selected. The view's record below starts with 3, so
    // this call sends no message of its own.
    pm.SetSolutionSelection(10, 0);
    pm.SelectSolution(3, TRUE);
    pm.SelectSolution(3, TRUE);  // no change
    pm.SelectSolution(5, FALSE); // not asked
    pm.SelectSolution(42, TRUE); // clamped to 9
    // Serves as an end marker. Queued broadcasts keep their order, so once this one has arrived,
    // the selection messages sent before it have arrived too, and one too many would be seen.
    pm.BroadcastMessage(WM_APP + 1, 0, 0, TRUE);
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return !view.Messages(WM_APP + 1).empty(); }));
    EXPECT_EQ(view.Messages(UM_SOLUTIONSELECTED),
              (std::vector<RecordedMessage>{{UM_SOLUTIONSELECTED, 3, 0}, {UM_SOLUTIONSELECTED, 9, 0}}));
    EXPECT_EQ(pm.GetSelectedSolution(), 9);
    // The view was declared after the manager and is destroyed before it, so it gives up its slot
    // first.
    pm.UnregisterWindow(&view, "view");
}

TEST_F(ZEVAProgMngrTest, AGraphRecordDifferingOnlyInAskBidSizeWritesNothing)
{
    CZEVAProgMngr pm(5, 5, 5, 30, 3);
    pm.LoadSettings();
    stAdvGraphSettings graph = pm.GetAdvGraphSettings();
    // The comparison of graph records leaves this field out. The record counts as unchanged, the
    // call returns FALSE and the AdvGraph key is not even created.
    graph.ShowAskBidSize = 0;
    EXPECT_FALSE(pm.SetAdvGraphSettings(graph));
    EXPECT_FALSE(KeyExists("Software\\Quarvex Tech\\ZEVA\\AdvGraph"));
    graph.ShowTradeLine = 0; // held, though not stored
    // One field that counts is enough to store the record, including values that did not change:
    // TradePtSize is written with its default of 16. The graph passed in still has ShowAskBidSize
    // at 0, yet the manager keeps its own 1.
    EXPECT_TRUE(pm.SetAdvGraphSettings(graph));
    EXPECT_EQ(pm.GetAdvGraphSettings().ShowTradeLine, 0);
    EXPECT_EQ(pm.GetAdvGraphSettings().ShowAskBidSize, 1) << "assignment keeps the window's own choice";
    EXPECT_EQ(StoredDWORD("AdvGraph", "TradePtSize"), 16u);
}

TEST_F(ZEVAProgMngrTest, SecretsAreStoredProtected)
{
    {
        // The scope ends the manager before the files of the store are read.
        CZEVAProgMngr pm(5, 5, 5, 30, 3);
        TEmailSettings mail;
        mail.SMTPPassword = "Tr0ub4dor&3-horse";
        pm.SetEmailSettings(mail);
        pm.SetOnlineBrokerageAccount("BROKER-ACCOUNT-7781");
    }
    const std::string bytes = StoreBytes();
    // Guards the searches below, which would all succeed on an empty string if the store could not
    // be read.
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.find("Tr0ub4dor&3-horse"), std::string::npos);
    EXPECT_EQ(bytes.find("BROKER-ACCOUNT-7781"), std::string::npos);
    // The scrambled form of the password must not appear either, since the store is meant to hold
    // the protected form and not the older scrambled text.
    EXPECT_EQ(bytes.find(ScrambleString("Tr0ub4dor&3-horse").str()), std::string::npos);
    std::vector<BYTE> data;
    DWORD type = REG_NONE;
    ASSERT_TRUE(Store().ReadSettingValue("Settings", "SMTPPassword", data, type));
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));

    // One flipped byte: the value no longer opens and reads as empty.
    data[data.size() / 2] ^= 0x01;
    Store().WriteSettingBinary("Settings", "SMTPPassword", data.data(), static_cast<DWORD>(data.size()));
    CZEVAProgMngr pm(5, 5, 5, 30, 3);
    pm.LoadSettings();
    EXPECT_TRUE(pm.GetEmailSettings().SMTPPassword.IsEmpty());
    // Each secret is protected by itself, so the damaged password does not keep the account from
    // being read.
    EXPECT_EQ(pm.GetBrokerAccount(), "BROKER-ACCOUNT-7781");
}

TEST_F(ZEVAProgMngrTest, AScrambledSecretIsRewrittenProtected)
{
    // Puts both secrets in the store as scrambled text, the form that loading has to recognise and
    // convert.
    Store().WriteSettingString("Settings", "SMTPPassword", ScrambleString("old-pass"));
    Store().WriteSettingString("Settings", "OnlineBrokerageAccount", ScrambleString("ACC-1"));
    {
        CZEVAProgMngr pm(5, 5, 5, 30, 3);
        pm.LoadSettings();
        // The first load already returns the plain values, so the conversion is invisible to the
        // caller.
        EXPECT_EQ(pm.GetEmailSettings().SMTPPassword, "old-pass");
        EXPECT_EQ(pm.GetBrokerAccount(), "ACC-1");
    }
    for (LPCSTR name : {"SMTPPassword", "OnlineBrokerageAccount"}) {
        std::vector<BYTE> data;
        DWORD type = REG_NONE;
        ASSERT_TRUE(Store().ReadSettingValue("Settings", name, data, type));
        // The type tells the two forms apart: scrambled text is stored as a string and a protected
        // value as REG_BINARY. Loading alone must have made the change, as no setter was called.
        EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY)) << name;
    }
    // The scrambled texts are gone from the database and its log, not only replaced.
    const std::string bytes = StoreBytes();
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.find(ScrambleString("old-pass").str()), std::string::npos);
    EXPECT_EQ(bytes.find(ScrambleString("ACC-1").str()), std::string::npos);
    // Another manager now starts from the protected values, which shows that the rewritten form
    // can be opened again and still holds the same secrets.
    CZEVAProgMngr again(5, 5, 5, 30, 3);
    again.LoadSettings();
    EXPECT_EQ(again.GetEmailSettings().SMTPPassword, "old-pass");
    EXPECT_EQ(again.GetBrokerAccount(), "ACC-1");
}
