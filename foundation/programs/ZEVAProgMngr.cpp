/*
 * Keeps the program's settings in memory and in the settings store, runs the three notification
 * channels, writes the autostart entry and derives values such as the number of shares to trade.
 * Tables tie a stored name and default to a member: LoadSettings walks them, and the Store helpers
 * search them for the row of the member being set, so loading and saving share one name. Texts and
 * settings records are guarded by m_SettingsLock, which is held for the copy in memory and
 * released before the store is written. Secrets take a separate path through ReadSecret and
 * WriteSecret.
 */
#include "foundation/programs/ZEVAProgMngr.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "foundation/base/Scrambler.h"
#include "foundation/net/ServiceHosts.h"
#include "platform/core/DataProtection.h"
#include "platform/core/DesktopEntry.h"
#include "platform/core/Process.h"
#include "platform/core/Registry.h"
#include "platform/core/ReplaceFile.h"
#include "platform/core/SettingsStore.h"
#include "platform/core/WinMessages.h"

namespace {

constexpr LPCSTR kSettings = "Settings";
constexpr LPCSTR kColors = "Colors";
constexpr LPCSTR kOnline = "Online";
constexpr LPCSTR kAutoRun = "AutoRun";
constexpr LPCSTR kAdvGraph = "AdvGraph";

// One row serves both directions: the loader writes through the member pointer and StoreInt finds
// the row by comparing it. BOOL is an int, so flags and numbers share the table, and members
// inherited from CBaseProgMgr convert to the same pointer type.
struct TIntSetting {
    LPCSTR section;
    LPCSTR name;
    int defaultValue;
    int CZEVAProgMngr::*member;
};

// Every plain DWORD setting, in load order.
const TIntSetting kIntSettings[] = {
    {kSettings, "AllowFeedback", 1, &CZEVAProgMngr::m_bAllowFeedback},
    {kSettings, "AutoSave", 0, &CZEVAProgMngr::m_bAutoSave},
    {kSettings, "AutoUpdate", 1, &CZEVAProgMngr::m_bAutoUpdate},
    {kSettings, "ReloadLastFile", 0, &CZEVAProgMngr::m_bReloadLastFile},
    {kSettings, "UseOnlineTutorials", 0, &CZEVAProgMngr::m_bUseOnlineTutorials},
    {kSettings, "UseTrayIcon", 1, &CZEVAProgMngr::m_bUseTrayIcon},
    {kSettings, "AutoUpdateInterval", 15, &CZEVAProgMngr::m_nAutoUpdateInterval},
    {kSettings, "EmailFormat", 0, &CZEVAProgMngr::m_nEmailFormat},
    {kSettings, "AllowStreamingData", 1, &CZEVAProgMngr::m_bAllowStreamingData},
    {kSettings, "AutoAdjustData", 1, &CZEVAProgMngr::m_bAutoAdjustData},
    {kSettings, "AutoBackupZEVAFiles", 1, &CZEVAProgMngr::m_bAutoBackupZEVAFiles},
    {kSettings, "AutoCollapseNavigationTree", 1, &CZEVAProgMngr::m_bAutoCollapseNavigationTree},
    {kSettings, "AutoRefreshWebBrowser", 1, &CZEVAProgMngr::m_bAutoRefreshWebBrowser},
    {kSettings, "AutoSwitchViewsOnAlerts", 1, &CZEVAProgMngr::m_bAutoSwitchViewsOnAlerts},
    {kSettings, "AvgCorrGoalActive", 0, &CZEVAProgMngr::m_bAvgCorrGoalActive},
    {kSettings, "BlockPopups", 1, &CZEVAProgMngr::m_bBlockPopups},
    {kSettings, "CheckForNewNews", 1, &CZEVAProgMngr::m_bCheckForNewNews},
    {kSettings, "ConfLevelGoalActive", 1, &CZEVAProgMngr::m_bConfLevelGoalActive},
    {kSettings, "DrawMoneyFlowLine", 0, &CZEVAProgMngr::m_bDrawMoneyFlowLine},
    {kSettings, "EGHLine", 0, &CZEVAProgMngr::m_bEGHLine},
    {kSettings, "EGVLine", 0, &CZEVAProgMngr::m_bEGVLine},
    {kSettings, "EGFixedRange", 0, &CZEVAProgMngr::m_bEGFixedRange},
    {kSettings, "IntegrateBrowser", 1, &CZEVAProgMngr::m_bIntegrateBrowser},
    {kSettings, "KeepDataUpToDate", 1, &CZEVAProgMngr::m_bKeepDataUpToDate},
    {kSettings, "KeepTime", 1, &CZEVAProgMngr::m_bKeepTime},
    {kSettings, "LGAutoUpdate", 1, &CZEVAProgMngr::m_bLGAutoUpdate},
    {kSettings, "LinkTraining", 0, &CZEVAProgMngr::m_bLinkTraining},
    {kSettings, "ManuallyUpdateFunData", 0, &CZEVAProgMngr::m_bManuallyUpdateFunData},
    {kSettings, "NoUpdates", 0, &CZEVAProgMngr::m_bNoUpdates},
    {kSettings, "RememberOpenGraphicsWnds", 1, &CZEVAProgMngr::m_bRememberOpenGraphicsWnds},
    {kSettings, "RoundShares", 1, &CZEVAProgMngr::m_bRoundShares},
    {kSettings, "RoundSharesUp", 1, &CZEVAProgMngr::m_bRoundSharesUp},
    {kSettings, "TradeByValue", 1, &CZEVAProgMngr::m_bTradeByValue},
    {kSettings, "ShowSignalLines", 0, &CZEVAProgMngr::m_bShowSignalLines},
    {kSettings, "ShowCurrentNet", 0, &CZEVAProgMngr::m_bShowCurrentNet},
    {kSettings, "ShowEquityCurve", 1, &CZEVAProgMngr::m_bShowEquityCurve},
    {kSettings, "ShowLargeClose", 0, &CZEVAProgMngr::m_bShowLargeClose},
    {kSettings, "SigConfLevelGoalActive", 1, &CZEVAProgMngr::m_bSigConfLevelGoalActive},
    {kSettings, "ThrottleTraining", 0, &CZEVAProgMngr::m_bThrottleTraining},
    {kSettings, "UseAdjClose", 1, &CZEVAProgMngr::m_bUseAdjClose},
    {kSettings, "UseDataFeedPriceFormat", 1, &CZEVAProgMngr::m_bUseDataFeedPriceFormat},
    {kSettings, "UseUSMarketTime", 0, &CZEVAProgMngr::m_bUseUSMarketTime},
    {kSettings, "UseWalkForwardResults", 0, &CZEVAProgMngr::m_bUseWalkForwardResults},
    {kSettings, "AutoRefreshWebBrowserInterval", 300000, &CZEVAProgMngr::m_nAutoRefreshWebBrowserInterval},
    {kSettings, "CheckForNewNewsInterval", 3, &CZEVAProgMngr::m_nCheckForNewNewsInterval},
    {kSettings, "DecimalPrecision", 4, &CZEVAProgMngr::m_nDecimalPrecision},
    {kSettings, "EGRange", 95, &CZEVAProgMngr::m_nEGRange},
    {kSettings, "DataProvider", 0, &CZEVAProgMngr::m_nDataProvider},
    {kSettings, "RoundLotSizeTo", 100, &CZEVAProgMngr::m_nRoundLotSizeTo},
    {kSettings, "SetTotQty", 0, &CZEVAProgMngr::m_nSetTotQty},
    {kSettings, "SetTotValue", 2500, &CZEVAProgMngr::m_nTradeValue},
    {kSettings, "PVToolTipDelay", 1750, &CZEVAProgMngr::m_nPVToolTipDelay},
    {kSettings, "TotPopupsBlocked", 0, &CZEVAProgMngr::m_nTotPopupsBlocked},
    {kSettings, "UpdateRate", 13, &CZEVAProgMngr::m_nUpdateRate},
    {kSettings, "NNPredKeyPt", 2, &CZEVAProgMngr::m_nNNPredKeyPt},
    {kSettings, "DataAcquisition", 0, &CZEVAProgMngr::m_nDataAcquisition},
    {kSettings, "OnlineBrokerage", 0, &CZEVAProgMngr::m_nOnlineBrokerage},
    {kSettings, "ForeignLinksResolution", 1, &CZEVAProgMngr::m_nForeignLinksResolution},
    {kSettings, "TransDispType", 0, &CZEVAProgMngr::m_nTransDispType},
    {kSettings, "RTGraphDateRange", 0, &CZEVAProgMngr::m_nRTGraphDateRange},
    {kSettings, "DisplayFavorites", 1, &CZEVAProgMngr::m_bDisplayFavorites},
    {kSettings, "SortFavorites", 0, &CZEVAProgMngr::m_bSortFavorites},
    {kSettings, "ViewConfiguration", 1, &CZEVAProgMngr::m_nViewConfiguration},
};

// Has no section of its own, since loading and storing both use kColors.
struct TColorSetting {
    LPCSTR name;
    COLORREF defaultValue;
    COLORREF CZEVAProgMngr::*member;
};

// Section "Colors". An unset gradient reads as -1 (CLR_NONE) and is derived.
const TColorSetting kColorSettings[] = {
    {"GradientStart2", CLR_NONE, &CZEVAProgMngr::m_GradientStart2},
    {"GradientEnd2", CLR_NONE, &CZEVAProgMngr::m_GradientEnd2},
    {"Close", RGB(255, 0, 0), &CZEVAProgMngr::m_crClose},
    {"Predicted", RGB(0, 255, 0), &CZEVAProgMngr::m_crPredicted},
    {"Volume", RGB(0, 0, 255), &CZEVAProgMngr::m_crVolume},
};

// The default is a whole percent as the store holds it: 94 becomes 0.94 in the member.
struct TPercentSetting {
    LPCSTR name;
    int defaultPercent;
    double CZEVAProgMngr::*member;
};

// Section "Settings": fractions kept in memory, whole percent in the store.
const TPercentSetting kPercentSettings[] = {
    {"AvgCorrGoal", 90, &CZEVAProgMngr::m_dAvgCorrGoal},
    {"ConfLevelGoal", 94, &CZEVAProgMngr::m_dConfLevelGoal},
    {"MaxCPUUsage", 100, &CZEVAProgMngr::m_dMaxCPUUsage},
    {"SigConfLevelGoal", 94, &CZEVAProgMngr::m_dSigConfLevelGoal},
    {"SystemCPUSplit", 50, &CZEVAProgMngr::m_dSystemCPUSplit},
};

// Used by index, while the stored names count from one: the 1 belongs to NNPredPt1 and the 5 to
// NNPredPt3.
constexpr int kNNPredPointDefaults[3] = {1, 3, 5};
// Given in ten-thousandths, as stored: 2750 divided by kRetracementScale is 0.275.
constexpr int kRetracementDefaults[4] = {916, 1833, 2750, 5500};
constexpr double kRetracementScale = 10000.0;
constexpr LPCSTR kSMTPPassword = "SMTPPassword";
constexpr LPCSTR kBrokerageAccount = "OnlineBrokerageAccount";
// Read for TradeByValue when the store has no such value (older stores).
constexpr DWORD kMissing = 0xFFFFFFFFu;

struct TAdvGraphValue {
    LPCSTR name;
    int stAdvGraphSettings::*field;
};

// The rows decide what is kept between runs. ShowAskBidSize, ShowLargeClose, ShowRealTimePredictor
// and ShowTradeLine have no row, so LoadAdvGraphSettings and SetAdvGraphSettings neither read nor
// write them in the store.
const TAdvGraphValue kAdvGraphValues[] = {
    {"ShowAlerts", &stAdvGraphSettings::ShowAlerts},
    {"ShowAskLine", &stAdvGraphSettings::ShowAskLine},
    {"ShowBidLine", &stAdvGraphSettings::ShowBidLine},
    {"ShowDaysHighNLow", &stAdvGraphSettings::ShowDaysHighNLow},
    {"ShowOpen", &stAdvGraphSettings::ShowOpen},
    {"ShowPriorClose", &stAdvGraphSettings::ShowPriorClose},
    {"ShowTradeType", &stAdvGraphSettings::ShowTradeType},
    {"ShowTransactions", &stAdvGraphSettings::ShowTransactions},
    {"ShowTradeVolume", &stAdvGraphSettings::ShowTradeVolume},
    {"MaxQuotes", &stAdvGraphSettings::MaxQuotes},
    {"TradePtSize", &stAdvGraphSettings::TradePtSize},
};

// Joins name and number without a separator: "NNPredPt" and 1 give "NNPredPt1". The autostart
// command builds its "/run1" argument the same way.
CString Numbered(LPCSTR name, int i)
{
    CString text;
    text.Format("%s%i", name, i);
    return text;
}

// Limits instead of wrapping: 3000000000 becomes 2147483647, where a plain cast would give a
// negative number.
int ClampInt(long long value)
{
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// Rounds to the nearest percent. 0.29 * 100 is slightly below 29 in binary floating point, so
// truncating would store 28. A negative result wraps in the DWORD and comes back negative through
// the loader's cast to int.
DWORD ToPercent(double fraction)
{
    return static_cast<DWORD>(ClampInt(std::llround(fraction * 100.0)));
}

} // namespace

CZEVAProgMngr::CZEVAProgMngr(int level1Slots, int level2Slots, int newsSlots, int windowSlots, int spare)
    : CBaseProgMgr(kRegistryBasePath, windowSlots),
      m_Level1Channel(UM_LEVEL1QUOTE, kQuoteRingSize, kLevel1PollMs, level1Slots, GetTableLock(),
                      "ZEVA (Level I Quotes)"),
      m_Level2Channel(UM_LEVEL2QUOTE, kQuoteRingSize, kLevel2PollMs, level2Slots, GetTableLock(),
                      "ZEVA (Level II Quotes)"),
      m_NewsChannel(UM_NEWSITEM, kNewsRingSize, kNewsPollMs, newsSlots, GetTableLock(), "ZEVA (News Items)")
{
    (void)spare;
    // Started in the body, when all three channels are built. They share the base's table lock,
    // which exists by then because the base is constructed first.
    m_Level1Channel.Start();
    m_Level2Channel.Start();
    m_NewsChannel.Start();
}

// The channel threads must end here, while the channels and the base's table lock still exist; the
// base destructor stops the broadcast thread afterwards.
CZEVAProgMngr::~CZEVAProgMngr()
{
    StopNotificationThreads();
}

// ---- the notification channels ----------------------------------------------------------------

BOOL CZEVAProgMngr::SubscribeLevel1Quotes(CWnd* wnd, const CString&)
{
    // Only the window is handed on; the text parameter is ignored here and in the other five
    // subscribe and unsubscribe methods.
    return m_Level1Channel.Subscribe(wnd);
}

BOOL CZEVAProgMngr::UnsubscribeLevel1Quotes(CWnd* wnd, const CString&)
{
    return m_Level1Channel.Unsubscribe(wnd);
}

BOOL CZEVAProgMngr::PostLevel1Quote(WPARAM wParam, LPARAM lParam, BOOL queued)
{
    return m_Level1Channel.Post(wParam, lParam, queued);
}

BOOL CZEVAProgMngr::SubscribeLevel2Quotes(CWnd* wnd, const CString&)
{
    return m_Level2Channel.Subscribe(wnd);
}

BOOL CZEVAProgMngr::UnsubscribeLevel2Quotes(CWnd* wnd, const CString&)
{
    return m_Level2Channel.Unsubscribe(wnd);
}

BOOL CZEVAProgMngr::PostLevel2Quote(WPARAM wParam, LPARAM lParam, BOOL queued)
{
    return m_Level2Channel.Post(wParam, lParam, queued);
}

BOOL CZEVAProgMngr::SubscribeNews(CWnd* wnd, const CString&)
{
    return m_NewsChannel.Subscribe(wnd);
}

BOOL CZEVAProgMngr::UnsubscribeNews(CWnd* wnd, const CString&)
{
    return m_NewsChannel.Unsubscribe(wnd);
}

BOOL CZEVAProgMngr::PostNewsItem(WPARAM wParam, LPARAM lParam, BOOL queued)
{
    return m_NewsChannel.Post(wParam, lParam, queued);
}

void CZEVAProgMngr::StopNotificationThreads()
{
    // All three are told to stop before the first wait, so they wind down side by side and the
    // caller waits about as long as the slowest, not for the sum of the three.
    m_Level1Channel.Deactivate();
    m_Level2Channel.Deactivate();
    m_NewsChannel.Deactivate();
    m_Level1Channel.Join();
    m_Level2Channel.Join();
    m_NewsChannel.Join();
}

// ---- loading ------------------------------------------------------------------------------------

void CZEVAProgMngr::LoadSettings()
{
    // The order of the steps matters: the table loop supplies the values that LoadTradeByValue and
    // the clamp below correct, and LoadBaseSettings comes before LoadSecrets, which fills in the
    // password. Values missing from the store take their defaults, so the method also works on an
    // empty store.
    const ::CRegistrySection& reg = GetRegistry();
    for (const TIntSetting& s : kIntSettings)
        this->*s.member =
            static_cast<int>(reg.ReadSettingDWORD(s.section, s.name, static_cast<DWORD>(s.defaultValue)));
    LoadTradeByValue();
    // There are three prediction points, so the key index must lie in 0 to 2. A stored 7 becomes 2
    // in memory, while the stored number stays as it is.
    m_nNNPredKeyPt = std::clamp(m_nNNPredKeyPt, 0, 2);
    LoadBaseSettings();
    for (const TColorSetting& c : kColorSettings)
        this->*c.member = reg.ReadSettingDWORD(kColors, c.name, c.defaultValue);
    // Each end is replaced on its own, so one stored colour survives beside a derived one. The
    // derived colours are not written back and are worked out again at the next load. They follow
    // m_nColorKind as it stands at the call, because this method does not load it; without a
    // gradient source both keep what was read.
    if ((m_GradientStart2 == CLR_NONE || m_GradientEnd2 == CLR_NONE) && m_pGradientSource) {
        COLORREF start = CLR_NONE, end = CLR_NONE;
        m_pGradientSource(m_nColorKind, &start, &end);
        if (m_GradientStart2 == CLR_NONE) m_GradientStart2 = start;
        if (m_GradientEnd2 == CLR_NONE) m_GradientEnd2 = end;
    }
    LoadAutoRunSettings();

    m_nYahooQuoteInterval = reg.GetInt64(kSettings, "YahooQuoteInterval", kMinYahooQuoteInterval);
    // Going through the setter corrects the store as well as the member, so a value that is too
    // small is repaired once.
    if (m_nYahooQuoteInterval < kMinYahooQuoteInterval) SetYahooQuoteInterval(kMinYahooQuoteInterval);
    for (int i = 0; i < 3; ++i)
        m_nNNPredPt[i] = static_cast<int>(reg.ReadSettingDWORD(kSettings, Numbered("NNPredPt", i + 1),
                                                               static_cast<DWORD>(kNNPredPointDefaults[i])));
    // The cast to int comes before the division so that a negative stored value stays negative
    // instead of turning into a huge unsigned one. 1833 becomes 0.1833.
    for (int i = 0; i < 4; ++i)
        m_fRetracementPt[i] = static_cast<float>(
            static_cast<int>(reg.ReadSettingDWORD(kSettings, Numbered("RetracementPt", i + 1),
                                                  static_cast<DWORD>(kRetracementDefaults[i]))) /
            kRetracementScale);
    // Has to follow the loop, because it copies the points just loaded to the shared array.
    PublishRetracementPoints();
    // Dividing by 100.0 and not by 100 keeps the fraction: 94 gives 0.94, where integer division
    // would give 0.
    for (const TPercentSetting& p : kPercentSettings)
        this->*p.member =
            static_cast<int>(reg.ReadSettingDWORD(kSettings, p.name, static_cast<DWORD>(p.defaultPercent))) /
            100.0;

    CString favorites = reg.ReadSettingString(kSettings, "FavoritesFolder", "Finance");
    CString home = reg.ReadSettingString(kSettings, "WebBrowserHomePage", "");
    home.Trim();
    // A page of blanks counts as unset after the trim. The default is kept in memory only, so a
    // later change of the portal host takes effect at the next load.
    if (home.IsEmpty()) home = GetDefaultHomePage();
    {
        std::lock_guard lock(m_SettingsLock);
        m_strFavoritesFolder = favorites;
        m_strWebBrowserHomePage = home;
    }
    // Must come after LoadBaseSettings, which carries the password already in memory over into the
    // new mail settings and does not read it from the store.
    LoadSecrets();
    LoadAdvGraphSettings();
}

// The table loop has already put the default 1 into m_bTradeByValue where nothing was stored, so
// that member cannot show whether a value exists. The second read, with kMissing as its default,
// can. Without a stored flag an amount of 2500 gives TRUE and an amount of 0 gives FALSE; a stored
// flag is reduced to TRUE or FALSE.
void CZEVAProgMngr::LoadTradeByValue()
{
    // Older stores kept only the amount: a non-zero amount traded by value.
    if (GetRegistry().ReadSettingDWORD(kSettings, "TradeByValue", kMissing) == kMissing)
        m_bTradeByValue = m_nTradeValue != 0;
    else
        m_bTradeByValue = m_bTradeByValue ? TRUE : FALSE;
}

void CZEVAProgMngr::LoadBaseSettings()
{
    const ::CRegistrySection& reg = GetRegistry();
    // Both records are filled locally and assigned under the lock in one go, so a thread calling a
    // getter sees the old record or the new one, not a mixture.
    TEmailSettings mail;
    mail.EmailName = reg.ReadSettingString(kSettings, "EmailName", "");
    mail.EmailAddress = reg.ReadSettingString(kSettings, "EmailAddress", "");
    mail.EmailSMTPServer = reg.ReadSettingString(kSettings, "EmailSMTPServer", "");
    mail.EmailSMTPPort = static_cast<int>(reg.ReadSettingDWORD(kSettings, "EmailSMTPPort", 25));
    mail.eMailingCellPhone = static_cast<BOOL>(reg.ReadSettingDWORD(kSettings, "eMailingCellPhone", 0));
    mail.SMTPRequiresAuth = static_cast<BOOL>(reg.ReadSettingDWORD(kSettings, "SMTPRequiresAuth", 0));
    mail.SMTPUserName = reg.ReadSettingString(kSettings, "SMTPUserName", "");
    TProxySettings proxy;
    proxy.m_bUseProxy = static_cast<int>(reg.ReadSettingDWORD(kOnline, "UseProxy", 0));
    proxy.m_nProxyPort = static_cast<int>(reg.ReadSettingDWORD(kOnline, "ProxyPort", 80));
    proxy.m_strProxyServer = reg.ReadSettingString(kOnline, "ProxyServer", "");
    std::lock_guard lock(m_SettingsLock);
    // The password is read elsewhere. Without this line a reload would blank it in memory until
    // LoadSecrets ran.
    mail.SMTPPassword = m_EmailSettings.SMTPPassword;
    m_EmailSettings = mail;
    m_ProxySettings = proxy;
}

void CZEVAProgMngr::LoadSecrets()
{
    // Both secrets are read before the lock is taken, because reading one may also write to the
    // store when it converts an older value.
    const CString password = ReadSecret(kSMTPPassword);
    const CString account = ReadSecret(kBrokerageAccount);
    std::lock_guard lock(m_SettingsLock);
    m_EmailSettings.SMTPPassword = password;
    m_strOnlineBrokerageAccount = account;
}

void CZEVAProgMngr::LoadAutoRunSettings()
{
    const ::CRegistrySection& reg = GetRegistry();
    stAutoRunSettings run;
    run.AutoRun = static_cast<BOOL>(reg.ReadSettingDWORD(kAutoRun, "AutoRun", 0));
    run.UseLastFile = static_cast<BOOL>(reg.ReadSettingDWORD(kAutoRun, "UseLastFile", 1));
    run.RunOptions = static_cast<int>(reg.ReadSettingDWORD(kAutoRun, "RunOptions", 1));
    run.AutoRunFile = reg.ReadSettingString(kAutoRun, "AutoRunFile", "");
    // A prediction file is reopened by ReloadLastFile, never started with the program.
    const bool predictionFile =
        run.AutoRunFile.GetLength() >= 3 && run.AutoRunFile.Right(3).CompareNoCase("zvn") == 0;
    // Clears the file in the local record only. The stored text stays, so the same test applies
    // again at the next load.
    if (predictionFile) run.AutoRunFile.Empty();
    {
        std::lock_guard lock(m_SettingsLock);
        m_AutoRunSettings = run;
    }
    // Done after the lock is released, since UpdateAutoRunKey takes it again through
    // GetAutoRunSettings. With the file name now empty, that call removes the autostart entry.
    if (predictionFile) {
        SetReloadLastFile(FALSE);
        UpdateAutoRunKey();
    }
}

void CZEVAProgMngr::LoadAdvGraphSettings()
{
    const stAdvGraphSettings defaults;
    // Fields without a stored value keep the defaults they get here.
    stAdvGraphSettings settings;
    for (const TAdvGraphValue& v : kAdvGraphValues)
        settings.*v.field = static_cast<int>(
            GetRegistry().ReadSettingDWORD(kAdvGraph, v.name, static_cast<DWORD>(defaults.*v.field)));
    std::lock_guard lock(m_SettingsLock);
    // The assignment operator leaves ShowAskBidSize of the member as it was, so a reload does not
    // change it.
    m_AdvGraphSettings = settings;
}

// ---- secrets ------------------------------------------------------------------------------------

CString CZEVAProgMngr::ReadSecret(LPCSTR name) const
{
    // The stored type selects the path: binary is the protected form, text is the older scrambled
    // form, and any other type reads as empty. A missing value or a failed decryption also gives
    // an empty text, so the caller cannot tell these cases from an empty secret.
    std::vector<BYTE> data;
    DWORD type = REG_NONE;
    if (!GetRegistry().ReadSettingValue(kSettings, name, data, type)) return CString();
    CString plain;
    if (type == REG_BINARY) return QxUnprotectText(data, plain) ? plain : CString();
    if (type != REG_SZ && type != REG_EXPAND_SZ) return CString();
    // The older scrambled text: read once, then kept protected.
    const std::string scrambled(data.begin(), std::find(data.begin(), data.end(), BYTE{0}));
    if (scrambled.empty()) return CString();
    plain = UnscrambleString(CString(scrambled.c_str()));
    // Replaces the scrambled text by the protected binary form, which the next read recognises by
    // its type. If protecting fails, nothing is written, the old text remains and the conversion
    // is tried again at the next read.
    WriteSecret(name, plain);
    return plain;
}

// Callers have already changed the copy in memory. When the text cannot be protected, that copy
// holds the new secret while the store keeps the previous value, which returns at the next load.
void CZEVAProgMngr::WriteSecret(LPCSTR name, const CString& plain) const
{
    std::vector<BYTE> value;
    // Never a clear text in the store: a value that cannot be protected is not written.
    if (!QxProtectText(plain, value)) return;
    // The binary type is part of the format: ReadSecret would take a text value for the older
    // scrambled form.
    GetRegistry().WriteSettingBinary(kSettings, name, value.data(), static_cast<DWORD>(value.size()));
    // The value replaced is zeroed in the database; its copy in the write-ahead log goes now.
    CSettingsStore::Instance().Checkpoint();
}

// ---- the setters ----------------------------------------------------------------------------------

void CZEVAProgMngr::StoreInt(int CZEVAProgMngr::*member, int value)
{
    this->*member = value;
    // The row supplies section and name, so a setter passes just the member. A member without a
    // row is changed in memory and not saved; a new setting that should last needs its row in
    // kIntSettings.
    for (const TIntSetting& s : kIntSettings)
        if (s.member == member) {
            GetRegistry().WriteSettingDWORD(s.section, s.name, static_cast<DWORD>(value));
            return;
        }
}

// Works like StoreInt, on the colour table. The colour is written without conversion, CLR_NONE
// included, which LoadSettings takes for an unset gradient.
void CZEVAProgMngr::StoreColor(COLORREF CZEVAProgMngr::*member, COLORREF color)
{
    this->*member = color;
    for (const TColorSetting& c : kColorSettings)
        if (c.member == member) {
            GetRegistry().WriteSettingDWORD(kColors, c.name, color);
            return;
        }
}

// Memory keeps the exact fraction and the store a whole percent, so the two can differ until the
// next load: 0.946 stays 0.946 now, is written as 95 and comes back as 0.95.
void CZEVAProgMngr::StorePercent(double CZEVAProgMngr::*member, double value)
{
    this->*member = value;
    for (const TPercentSetting& p : kPercentSettings)
        if (p.member == member) {
            GetRegistry().WriteSettingDWORD(kSettings, p.name, ToPercent(value));
            return;
        }
}

// Serves texts that are plain members guarded by the lock. The name is passed in because texts
// have no table; it must be the one LoadSettings reads.
void CZEVAProgMngr::StoreText(CString CZEVAProgMngr::*member, LPCSTR name, const CString& text)
{
    {
        std::lock_guard lock(m_SettingsLock);
        this->*member = text;
    }
    GetRegistry().WriteSettingString(kSettings, name, text);
}

// Applies the same limits as loading, so a 5 is both kept and stored as 2.
void CZEVAProgMngr::SetNNPredKeyPt(int value)
{
    StoreInt(&CZEVAProgMngr::m_nNNPredKeyPt, std::clamp(value, 0, 2));
}

// Overrides the base's empty version, so code that holds only a CBaseProgMgr pointer reaches this
// one. Without save the choice lasts until the settings are loaded again, which brings back the
// stored provider.
void CZEVAProgMngr::SetDataProvider(int value, BOOL save)
{
    if (save)
        StoreInt(&CZEVAProgMngr::m_nDataProvider, value);
    else
        m_nDataProvider = value;
}

// Kept outside kIntSettings because the value has 64 bits and uses the store's own 64-bit calls.
// LoadSettings also comes here to raise a stored interval below the minimum.
void CZEVAProgMngr::SetYahooQuoteInterval(LONGLONG value)
{
    m_nYahooQuoteInterval = value;
    GetRegistry().SetInt64(kSettings, "YahooQuoteInterval", value);
}

void CZEVAProgMngr::SetCloseColor(COLORREF color)
{
    StoreColor(&CZEVAProgMngr::m_crClose, color);
}

void CZEVAProgMngr::SetVolumeColor(COLORREF color)
{
    StoreColor(&CZEVAProgMngr::m_crVolume, color);
}

void CZEVAProgMngr::SetPredictedColor(COLORREF color)
{
    StoreColor(&CZEVAProgMngr::m_crPredicted, color);
}

// Once both colours are stored, LoadSettings no longer derives them. Passing CLR_NONE for one of
// them has it derived again at the next load.
void CZEVAProgMngr::SetGradientColors(COLORREF start, COLORREF end)
{
    StoreColor(&CZEVAProgMngr::m_GradientStart2, start);
    StoreColor(&CZEVAProgMngr::m_GradientEnd2, end);
}

// Takes a fraction, not a percentage: 0.75 is stored as 75. The same holds for the four setters
// that follow.
void CZEVAProgMngr::SetMaxCPUUsage(double value)
{
    StorePercent(&CZEVAProgMngr::m_dMaxCPUUsage, value);
}

void CZEVAProgMngr::SetAvgCorrGoal(double value)
{
    StorePercent(&CZEVAProgMngr::m_dAvgCorrGoal, value);
}

void CZEVAProgMngr::SetConfLevelGoal(double value)
{
    StorePercent(&CZEVAProgMngr::m_dConfLevelGoal, value);
}

void CZEVAProgMngr::SetSigConfLevelGoal(double value)
{
    StorePercent(&CZEVAProgMngr::m_dSigConfLevelGoal, value);
}

void CZEVAProgMngr::SetSystemCPUSplit(double value)
{
    StorePercent(&CZEVAProgMngr::m_dSystemCPUSplit, value);
}

void CZEVAProgMngr::SetUseProxy(BOOL value)
{
    {
        std::lock_guard lock(m_SettingsLock);
        // Proxy values are fields of one record and cannot go through StoreInt, so each of the
        // three setters changes its field under the lock and writes its own value to section
        // "Online".
        m_ProxySettings.m_bUseProxy = value;
    }
    GetRegistry().WriteSettingDWORD(kOnline, "UseProxy", static_cast<DWORD>(value));
}

void CZEVAProgMngr::SetProxyPort(int value)
{
    {
        std::lock_guard lock(m_SettingsLock);
        m_ProxySettings.m_nProxyPort = value;
    }
    GetRegistry().WriteSettingDWORD(kOnline, "ProxyPort", static_cast<DWORD>(value));
}

void CZEVAProgMngr::SetProxyServer(const CString& server)
{
    {
        std::lock_guard lock(m_SettingsLock);
        m_ProxySettings.m_strProxyServer = server;
    }
    GetRegistry().WriteSettingString(kOnline, "ProxyServer", server);
}

void CZEVAProgMngr::SetEmailSettings(const TEmailSettings& settings)
{
    {
        std::lock_guard lock(m_SettingsLock);
        // The whole record is replaced at once, password included. The writes below use the
        // caller's record, so the lock need not be held while the store works.
        m_EmailSettings = settings;
    }
    const ::CRegistrySection& reg = GetRegistry();
    reg.WriteSettingDWORD(kSettings, "EmailSMTPPort", static_cast<DWORD>(settings.EmailSMTPPort));
    reg.WriteSettingDWORD(kSettings, "eMailingCellPhone", static_cast<DWORD>(settings.eMailingCellPhone));
    reg.WriteSettingDWORD(kSettings, "SMTPRequiresAuth", static_cast<DWORD>(settings.SMTPRequiresAuth));
    reg.WriteSettingString(kSettings, "EmailName", settings.EmailName);
    reg.WriteSettingString(kSettings, "EmailAddress", settings.EmailAddress);
    reg.WriteSettingString(kSettings, "EmailSMTPServer", settings.EmailSMTPServer);
    reg.WriteSettingString(kSettings, "SMTPUserName", settings.SMTPUserName);
    // The password is the one field that is not written as plain text; it goes through the
    // protecting path.
    WriteSecret(kSMTPPassword, settings.SMTPPassword);
}

// The account number is handled like the password: the store receives it through WriteSecret and
// LoadSecrets reads it back.
void CZEVAProgMngr::SetOnlineBrokerageAccount(const CString& account)
{
    {
        std::lock_guard lock(m_SettingsLock);
        m_strOnlineBrokerageAccount = account;
    }
    WriteSecret(kBrokerageAccount, account);
}

// Blanks around the address are dropped. An empty page is stored and returned as empty; the
// default page takes its place at the next load.
void CZEVAProgMngr::SetWebBrowserHomePage(const CString& page)
{
    CString trimmed = page;
    trimmed.Trim();
    StoreText(&CZEVAProgMngr::m_strWebBrowserHomePage, "WebBrowserHomePage", trimmed);
}

void CZEVAProgMngr::SetFavoritesFolder(const CString& folder)
{
    StoreText(&CZEVAProgMngr::m_strFavoritesFolder, "FavoritesFolder", folder);
}

void CZEVAProgMngr::SetAutoRunSettings(const stAutoRunSettings& settings, BOOL updateRunKey)
{
    {
        std::lock_guard lock(m_SettingsLock);
        m_AutoRunSettings = settings;
    }
    const ::CRegistrySection& reg = GetRegistry();
    reg.WriteSettingDWORD(kAutoRun, "AutoRun", static_cast<DWORD>(settings.AutoRun));
    reg.WriteSettingDWORD(kAutoRun, "UseLastFile", static_cast<DWORD>(settings.UseLastFile));
    reg.WriteSettingDWORD(kAutoRun, "RunOptions", static_cast<DWORD>(settings.RunOptions));
    reg.WriteSettingString(kAutoRun, "AutoRunFile", settings.AutoRunFile);
    // Must come after the assignment above, since UpdateAutoRunKey works from the member and not
    // from the parameter. Without the flag the settings are saved and the autostart entry stays as
    // it was.
    if (updateRunKey) UpdateAutoRunKey();
}

BOOL CZEVAProgMngr::SetAdvGraphSettings(const stAdvGraphSettings& settings)
{
    {
        std::lock_guard lock(m_SettingsLock);
        // Comparing and assigning under one lock keeps two callers from mixing their steps.
        // Equality ignores ShowAskBidSize, so a change of that field alone returns FALSE and
        // writes nothing.
        if (settings == m_AdvGraphSettings) return FALSE;
        m_AdvGraphSettings = settings;
    }
    for (const TAdvGraphValue& v : kAdvGraphValues)
        GetRegistry().WriteSettingDWORD(kAdvGraph, v.name, static_cast<DWORD>(settings.*v.field));
    return TRUE;
}

// ---- the copying getters --------------------------------------------------------------------------

TProxySettings CZEVAProgMngr::GetProxySettings() const
{
    // The returned copy is made before the guard releases the lock, so the caller can use it
    // freely while another thread changes the member. The getters below work the same way.
    std::lock_guard lock(m_SettingsLock);
    return m_ProxySettings;
}

TEmailSettings CZEVAProgMngr::GetEmailSettings() const
{
    std::lock_guard lock(m_SettingsLock);
    return m_EmailSettings;
}

CString CZEVAProgMngr::GetBrokerAccount() const
{
    std::lock_guard lock(m_SettingsLock);
    return m_strOnlineBrokerageAccount;
}

CString CZEVAProgMngr::GetWebBrowserHomePage() const
{
    std::lock_guard lock(m_SettingsLock);
    return m_strWebBrowserHomePage;
}

CString CZEVAProgMngr::GetFavoritesFolder() const
{
    std::lock_guard lock(m_SettingsLock);
    return m_strFavoritesFolder;
}

stAutoRunSettings CZEVAProgMngr::GetAutoRunSettings() const
{
    std::lock_guard lock(m_SettingsLock);
    return m_AutoRunSettings;
}

stAdvGraphSettings CZEVAProgMngr::GetAdvGraphSettings() const
{
    std::lock_guard lock(m_SettingsLock);
    // Returned by copy construction, so the caller also receives ShowAskBidSize, which an
    // assignment would leave out.
    return m_AdvGraphSettings;
}

CString CZEVAProgMngr::GetDefaultHomePage()
{
    const CString host = GetServiceHost(HOST_PORTAL);
    // An unknown host gives an empty page, not a lone slash.
    return host.IsEmpty() ? CString() : host + "/";
}

// ---- autostart ------------------------------------------------------------------------------------

CString CZEVAProgMngr::GetAutoRunEntryPath()
{
    CString folder;
    // Only an absolute path is accepted, as the XDG base directory rules demand; a relative or
    // empty one falls back to the home folder. With /cfg the entry is /cfg/autostart/zeva.desktop,
    // and with HOME set to /home/user it is /home/user/.config/autostart/zeva.desktop.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/') {
        folder = config;
    } else {
        const char* home = std::getenv("HOME");
        folder = CString(home ? home : "") + "/.config";
    }
    return folder + "/autostart/zeva.desktop";
}

void CZEVAProgMngr::UpdateAutoRunKey()
{
    // A copy is taken so that the file work below runs without the settings lock.
    const stAutoRunSettings run = GetAutoRunSettings();
    const std::filesystem::path path(GetAutoRunEntryPath().str());
    std::error_code ec;
    // "LastFile" is passed literally as the argument in place of a path; the file itself is not
    // looked up here.
    const CString file = run.UseLastFile ? CString("LastFile") : run.AutoRunFile;
    // The entry is removed when autostart is off and also when AutoRunFile is empty, even if the
    // last file is to be used. A line break in the name would end the Exec line early and let the
    // rest be read as further keys, so such a name gets no entry.
    if (!run.AutoRun || run.AutoRunFile.IsEmpty() || HasLineBreakOrNul(file)) {
        // The overload with an error code does not throw, and an entry that does not exist is no
        // error.
        std::filesystem::remove(path, ec);
        return;
    }
    std::vector<CString> argv{GetProgramFile()};
    if (!file.IsEmpty()) {
        argv.push_back(file);
        // Option 1 adds "/run1" after the file; option 0 adds no argument.
        if (run.RunOptions) argv.push_back(Numbered("/run", run.RunOptions));
    }
    // Two layers are needed in this order: first each argument is quoted for the command line,
    // then the whole line is escaped as a desktop entry value. A reader undoes them in reverse.
    const std::string entry = "[Desktop Entry]\nType=Application\nName=ZEVA\nExec=" +
                              EscapeDesktopValue(QuoteExecLine(argv)).str() + "\nTerminal=false\n";
    // The autostart folder may not exist yet. A failure here is not reported; the write that
    // follows then has no folder to write into.
    std::filesystem::create_directories(path.parent_path(), ec);
    WriteFileReplacing(path.c_str(), entry.data(), entry.size());
}

// ---- derived values -------------------------------------------------------------------------------

int CZEVAProgMngr::CalcTradeShares(float price) const
{
    // Guards the division and the conversion below: NaN, infinity, zero and negative prices give
    // no shares, in both trading modes.
    if (!std::isfinite(price) || price <= 0) return 0;
    // A fixed quantity is returned as set, without rounding to lots.
    if (!m_bTradeByValue) return m_nSetTotQty;
    // Only whole shares that the amount can pay for: 2500 at a price of 7 is 357.14 and gives 357.
    const double quotient = std::trunc(static_cast<double>(m_nTradeValue) / static_cast<double>(price));
    // The limit is applied while the value is still a double, because converting a double outside
    // the integer's range is undefined. 2500 at 0.000001 would be about 2.5 billion shares and is
    // held at 2147483647.
    const long long shares = ClampInt(static_cast<long long>(std::clamp<double>(quotient, INT_MIN, INT_MAX)));
    const long long lot = m_nRoundLotSizeTo;
    // A lot size below 1 switches rounding off, which also keeps the next line from dividing by
    // zero.
    if (!m_bRoundShares || lot < 1) return static_cast<int>(shares);
    // Integer division drops the incomplete lot: 357 with lots of 100 gives 300.
    const long long rounded = shares / lot * lot;
    // An exact multiple is returned here; otherwise rounding up would add a lot that is not
    // needed, making 300 out of 200.
    if (rounded == shares) return static_cast<int>(shares);
    // From 357 shares the result is 400 when rounding up and 300 when rounding down; 83 shares
    // give 100 or 0. The sum is formed in 64 bits and then limited, since adding a lot near the
    // top of the int range would overflow.
    return ClampInt(m_bRoundSharesUp ? rounded + lot : rounded);
}

// On entry count is the room in the caller's array, on return the number of points copied: 5
// becomes 3 and a negative count becomes 0. With either pointer null nothing is changed.
void CZEVAProgMngr::GetNNPredPoints(int* points, int* count) const
{
    if (!points || !count) return;
    *count = std::clamp(*count, 0, 3);
    std::copy_n(m_nNNPredPt, *count, points);
}

// Fewer than three points replace just the first ones and leave the rest as they were. All three
// are written either way, so a null pointer merely saves the current points again.
void CZEVAProgMngr::SetNNPredPoints(const int* points, int count)
{
    if (points) std::copy_n(points, std::clamp(count, 0, 3), m_nNNPredPt);
    WriteNNPredPoints();
}

// An index out of range gives the nearest point, not an error: -1 reads the first and 9 the last.
int CZEVAProgMngr::GetNNPredPoint(int index) const
{
    return m_nNNPredPt[std::clamp(index, 0, 2)];
}

void CZEVAProgMngr::WriteNNPredPoints() const
{
    for (int i = 0; i < 3; ++i)
        GetRegistry().WriteSettingDWORD(kSettings, Numbered("NNPredPt", i + 1),
                                        static_cast<DWORD>(m_nNNPredPt[i]));
}

// Follows GetNNPredPoints, with room for up to four points.
void CZEVAProgMngr::GetRetracementPoints(float* points, int* count) const
{
    if (!points || !count) return;
    *count = std::clamp(*count, 0, 4);
    std::copy_n(m_fRetracementPt, *count, points);
}

void CZEVAProgMngr::SetRetracementPoints(const float* points, int count)
{
    if (points) std::copy_n(points, std::clamp(count, 0, 4), m_fRetracementPt);
    // Both steps are needed after a change: the first saves the points for the next run, the
    // second brings the shared array into line with them now.
    WriteRetracementPoints();
    PublishRetracementPoints();
}

float CZEVAProgMngr::GetRetracementPoint(int index) const
{
    return m_fRetracementPt[std::clamp(index, 0, 3)];
}

// Reverses the scaling done on loading. The float nearest to 0.1833 may lie slightly below it, so
// rounding is needed to get 1833 back; truncating could lose one unit at each save.
void CZEVAProgMngr::WriteRetracementPoints() const
{
    for (int i = 0; i < 4; ++i)
        GetRegistry().WriteSettingDWORD(kSettings, Numbered("RetracementPt", i + 1),
                                        static_cast<DWORD>(ClampInt(std::llround(
                                            static_cast<double>(m_fRetracementPt[i]) * kRetracementScale))));
}

// The shared array must have room for four floats. Without one the points stay in this object
// only.
void CZEVAProgMngr::PublishRetracementPoints() const
{
    if (m_pSharedRetracements) std::copy_n(m_fRetracementPt, 4, m_pSharedRetracements);
}

// Gives an index that exists: in a population of 10, 12 becomes 9 and -1 becomes 0. An empty
// population also gives 0, so 0 does not prove that a solution exists.
int CZEVAProgMngr::ClampSolution(int selected) const
{
    if (m_nPopulationSize <= 0 || selected < 0) return 0;
    return std::min(selected, m_nPopulationSize - 1);
}

// The population is set first because the clamp depends on it. A negative selection keeps the
// current one, but still fits it to the new size: with 8 selected, a population of 5 and -1 lead
// to 4. No broadcast is sent from here.
void CZEVAProgMngr::SetSolutionSelection(int population, int selected)
{
    m_nPopulationSize = std::max(population, 0);
    if (selected >= 0) m_nSelectedSolution = selected;
    m_nSelectedSolution = ClampSolution(m_nSelectedSolution);
}

void CZEVAProgMngr::SelectSolution(int selected, BOOL notify)
{
    const int index = ClampSolution(selected);
    // Compared after clamping, so asking for 50 in a population of 10 while 9 is selected changes
    // nothing and sends no message.
    if (index == m_nSelectedSolution) return;
    m_nSelectedSolution = index;
    // Sent after the member has changed, so a window that asks for the selection while handling
    // the message finds the new one. It goes through the ring, in turn with the other queued
    // broadcasts.
    if (notify) BroadcastMessage(UM_SOLUTIONSELECTED, static_cast<WPARAM>(index), 0, TRUE);
}
