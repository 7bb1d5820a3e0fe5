// The main program's hub: every program setting, loaded in one pass and written back by its
// setter the moment it changes, the autostart entry, and (through the base) the window table and
// the broadcast ring. The servers receive its raw pointer and read the members directly, so the
// member order is shared by every deliverable.
#pragma once

#include <mutex>

#include "foundation/market/NewsArticle.h"
#include "foundation/market/TFinancialQuote.h"
#include "foundation/market/TLevelIIQuote.h"
#include "foundation/net/TEmailSettings.h"
#include "foundation/programs/AdvGraphSettings.h"
#include "foundation/programs/BaseProgMgr.h"
#include "foundation/system/NotificationChannel.h"
#include "interfaces/TProxySettings.h"
#include "platform/core/String.h"

struct stAutoRunSettings {
    BOOL AutoRun = FALSE;
    BOOL UseLastFile = TRUE;
    int RunOptions = 1;
    CString AutoRunFile;
};

class CZEVAProgMngr : public CBaseProgMgr {
public:
    static constexpr LPCSTR kRegistryBasePath = "Software\\Quarvex Tech\\ZEVA\\";
    static constexpr LONGLONG kMinYahooQuoteInterval = 300;
    static constexpr int kQuoteRingSize = 5000;
    static constexpr int kNewsRingSize = 250;
    static constexpr int kLevel1PollMs = 495;
    static constexpr int kLevel2PollMs = 505;
    static constexpr int kNewsPollMs = 1000;

    // Derives the caption gradient of a colour kind; the user-interface library provides it.
    using TGradientSource = void (*)(int colorKind, COLORREF* start, COLORREF* end);

    CZEVAProgMngr(int level1Slots, int level2Slots, int newsSlots, int windowSlots, int spare);
    virtual ~CZEVAProgMngr();

    // Set before LoadSettings; without one an unset gradient stays -1.
    // ---- the notification channels: the main view hands each streamed record to its channel,
    // whose thread gives every subscriber its own copy (wParam; lParam passes unchanged) ----------
    BOOL SubscribeLevel1Quotes(CWnd* wnd, const CString& name);
    BOOL UnsubscribeLevel1Quotes(CWnd* wnd, const CString& name);
    // wParam: a TFinancialQuote (or 0), copied before the call returns. FALSE when a full ring
    // refused it.
    BOOL PostLevel1Quote(WPARAM wParam, LPARAM lParam, BOOL queued);
    BOOL SubscribeLevel2Quotes(CWnd* wnd, const CString& name);
    BOOL UnsubscribeLevel2Quotes(CWnd* wnd, const CString& name);
    // wParam: a TLevelIIQuote (or 0).
    BOOL PostLevel2Quote(WPARAM wParam, LPARAM lParam, BOOL queued);
    BOOL SubscribeNews(CWnd* wnd, const CString& name);
    BOOL UnsubscribeNews(CWnd* wnd, const CString& name);
    // wParam: a CNewsArticle (or 0).
    BOOL PostNewsItem(WPARAM wParam, LPARAM lParam, BOOL queued);
    // Ends the three channel threads and returns once all of them have ended.
    void StopNotificationThreads();
    const TNotificationChannel<TFinancialQuote>& GetLevel1Channel() const { return m_Level1Channel; }
    const TNotificationChannel<TLevelIIQuote>& GetLevel2Channel() const { return m_Level2Channel; }
    const TNotificationChannel<CNewsArticle>& GetNewsChannel() const { return m_NewsChannel; }

    void SetDefaultGradientSource(TGradientSource source) { m_pGradientSource = source; }
    // Four floats the investments read; LoadSettings and SetRetracementPoints keep them equal to
    // the members. Set before LoadSettings.
    void SetSharedRetracementTable(float* factors) { m_pSharedRetracements = factors; }

    void LoadSettings();
    void LoadAdvGraphSettings();
    // Writes the autostart entry for the Run settings, or removes it.
    void UpdateAutoRunKey();
    // $XDG_CONFIG_HOME/autostart/zeva.desktop.
    static CString GetAutoRunEntryPath();
    // The finance portal's start page; empty while its host is not set.
    static CString GetDefaultHomePage();

    // ---- copying getters of the texts and the records holding texts (any thread) ---------------
    TProxySettings GetProxySettings() const;
    TEmailSettings GetEmailSettings() const;
    CString GetBrokerAccount() const;
    CString GetWebBrowserHomePage() const;
    CString GetFavoritesFolder() const;
    stAutoRunSettings GetAutoRunSettings() const;
    stAdvGraphSettings GetAdvGraphSettings() const;

    // ---- setters: the member and its stored value ------------------------------------------------
#define ZEVA_INT_SETTER(Name, member)                                                                        \
    void Name(int value)                                                                                     \
    {                                                                                                        \
        StoreInt(&CZEVAProgMngr::member, value);                                                             \
    }
    ZEVA_INT_SETTER(SetAllowFeedback, m_bAllowFeedback)
    ZEVA_INT_SETTER(SetAutoSave, m_bAutoSave)
    ZEVA_INT_SETTER(SetAutoUpdate, m_bAutoUpdate)
    ZEVA_INT_SETTER(SetReloadLastFile, m_bReloadLastFile)
    ZEVA_INT_SETTER(SetUseOnlineTutorials, m_bUseOnlineTutorials)
    ZEVA_INT_SETTER(SetUseTrayIcon, m_bUseTrayIcon)
    ZEVA_INT_SETTER(SetAutoUpdateInterval, m_nAutoUpdateInterval)
    ZEVA_INT_SETTER(SetEmailFormat, m_nEmailFormat)
    ZEVA_INT_SETTER(SetAllowStreamingData, m_bAllowStreamingData)
    ZEVA_INT_SETTER(SetAutoAdjustData, m_bAutoAdjustData)
    ZEVA_INT_SETTER(SetAutoBackupZEVAFiles, m_bAutoBackupZEVAFiles)
    ZEVA_INT_SETTER(SetAutoCollapseNavigationTree, m_bAutoCollapseNavigationTree)
    ZEVA_INT_SETTER(SetAutoRefreshWebBrowser, m_bAutoRefreshWebBrowser)
    ZEVA_INT_SETTER(SetAutoSwitchViewsOnAlerts, m_bAutoSwitchViewsOnAlerts)
    ZEVA_INT_SETTER(SetAvgCorrGoalActive, m_bAvgCorrGoalActive)
    ZEVA_INT_SETTER(SetBlockPopups, m_bBlockPopups)
    ZEVA_INT_SETTER(SetCheckForNewNews, m_bCheckForNewNews)
    ZEVA_INT_SETTER(SetConfLevelGoalActive, m_bConfLevelGoalActive)
    ZEVA_INT_SETTER(SetDrawMoneyFlowLine, m_bDrawMoneyFlowLine)
    ZEVA_INT_SETTER(SetEGHLine, m_bEGHLine)
    ZEVA_INT_SETTER(SetEGVLine, m_bEGVLine)
    ZEVA_INT_SETTER(SetEGFixedRange, m_bEGFixedRange)
    ZEVA_INT_SETTER(SetIntegrateBrowser, m_bIntegrateBrowser)
    ZEVA_INT_SETTER(SetKeepDataUpToDate, m_bKeepDataUpToDate)
    ZEVA_INT_SETTER(SetKeepTime, m_bKeepTime)
    ZEVA_INT_SETTER(SetLGAutoUpdate, m_bLGAutoUpdate)
    ZEVA_INT_SETTER(SetLinkTraining, m_bLinkTraining)
    ZEVA_INT_SETTER(SetManuallyUpdateFunData, m_bManuallyUpdateFunData)
    ZEVA_INT_SETTER(SetNoUpdates, m_bNoUpdates)
    ZEVA_INT_SETTER(SetRememberOpenGraphicsWnds, m_bRememberOpenGraphicsWnds)
    ZEVA_INT_SETTER(SetRoundShares, m_bRoundShares)
    ZEVA_INT_SETTER(SetRoundSharesUp, m_bRoundSharesUp)
    ZEVA_INT_SETTER(SetTradeByValue, m_bTradeByValue)
    ZEVA_INT_SETTER(SetShowSignalLines, m_bShowSignalLines)
    ZEVA_INT_SETTER(SetShowCurrentNet, m_bShowCurrentNet)
    ZEVA_INT_SETTER(SetShowEquityCurve, m_bShowEquityCurve)
    ZEVA_INT_SETTER(SetShowLargeClose, m_bShowLargeClose)
    ZEVA_INT_SETTER(SetSigConfLevelGoalActive, m_bSigConfLevelGoalActive)
    ZEVA_INT_SETTER(SetThrottleTraining, m_bThrottleTraining)
    ZEVA_INT_SETTER(SetUseAdjClose, m_bUseAdjClose)
    ZEVA_INT_SETTER(SetUseDataFeedPriceFormat, m_bUseDataFeedPriceFormat)
    ZEVA_INT_SETTER(SetUseUSMarketTime, m_bUseUSMarketTime)
    ZEVA_INT_SETTER(SetUseWalkForwardResults, m_bUseWalkForwardResults)
    ZEVA_INT_SETTER(SetAutoRefreshWebBrowserInterval, m_nAutoRefreshWebBrowserInterval)
    ZEVA_INT_SETTER(SetCheckForNewNewsInterval, m_nCheckForNewNewsInterval)
    ZEVA_INT_SETTER(SetDecimalPrecision, m_nDecimalPrecision)
    ZEVA_INT_SETTER(SetEGRange, m_nEGRange)
    ZEVA_INT_SETTER(SetRoundLotSizeTo, m_nRoundLotSizeTo)
    ZEVA_INT_SETTER(SetTotQty, m_nSetTotQty)
    ZEVA_INT_SETTER(SetTotValue, m_nTradeValue)
    ZEVA_INT_SETTER(SetPVToolTipDelay, m_nPVToolTipDelay)
    ZEVA_INT_SETTER(SetTotPopupsBlocked, m_nTotPopupsBlocked)
    ZEVA_INT_SETTER(SetUpdateRate, m_nUpdateRate)
    ZEVA_INT_SETTER(SetDataAcquisition, m_nDataAcquisition)
    ZEVA_INT_SETTER(SetOnlineBrokerage, m_nOnlineBrokerage)
    ZEVA_INT_SETTER(SetTransDispType, m_nTransDispType)
    ZEVA_INT_SETTER(SetRTGraphDateRange, m_nRTGraphDateRange)
    ZEVA_INT_SETTER(SetForeignLinksResolution, m_nForeignLinksResolution)
    ZEVA_INT_SETTER(SetDisplayFavorites, m_bDisplayFavorites)
    ZEVA_INT_SETTER(SetSortFavorites, m_bSortFavorites)
    ZEVA_INT_SETTER(SetViewConfiguration, m_nViewConfiguration)
#undef ZEVA_INT_SETTER
    void ResetTotPopupsBlocked()
    {
        SetTotPopupsBlocked(0);
    }
    // Clamped to 0..2: it picks one of the three prediction points.
    void SetNNPredKeyPt(int value);
    // Written only when save is 1.
    void SetDataProvider(int value, BOOL save) override;
    // Kept in 64 bits; stored as a DWORD.
    void SetYahooQuoteInterval(LONGLONG value);

    void SetCloseColor(COLORREF color);
    void SetVolumeColor(COLORREF color);
    void SetPredictedColor(COLORREF color);
    void SetGradientColors(COLORREF start, COLORREF end);

    // Fractions; stored as rounded whole percent.
    void SetMaxCPUUsage(double value);
    void SetAvgCorrGoal(double value);
    void SetConfLevelGoal(double value);
    void SetSigConfLevelGoal(double value);
    void SetSystemCPUSplit(double value);

    void SetUseProxy(BOOL value);
    void SetProxyPort(int value);
    void SetProxyServer(const CString& server);
    void SetEmailSettings(const TEmailSettings& settings);
    void SetOnlineBrokerageAccount(const CString& account);
    // Trimmed before it is kept.
    void SetWebBrowserHomePage(const CString& page);
    void SetFavoritesFolder(const CString& folder);
    // With updateRunKey 1 the autostart entry follows.
    void SetAutoRunSettings(const stAutoRunSettings& settings, BOOL updateRunKey);
    // TRUE (and written) only when the record differs from the held one.
    BOOL SetAdvGraphSettings(const stAdvGraphSettings& settings);

    // ---- derived values ----------------------------------------------------------------------------
    // Shares for one trade at the price: the fixed count, or the trade value's shares rounded to
    // the lot; 0 for a price that is not a finite number above 0.
    int CalcTradeShares(float price) const;
    // *count is clamped to 0..3 and that many points are copied; nothing for null points.
    void GetNNPredPoints(int* points, int* count) const;
    void SetNNPredPoints(const int* points, int count);
    int GetNNPredPoint(int index) const;
    // *count is clamped to 0..4 and that many levels are copied; nothing for null points.
    void GetRetracementPoints(float* points, int* count) const;
    void SetRetracementPoints(const float* points, int count);
    float GetRetracementPoint(int index) const;
    // The selected solution stays a valid index: 0..population - 1, 0 without a population.
    void SetSolutionSelection(int population, int selected);
    // With notify, a change is broadcast (queued) as UM_SOLUTIONSELECTED.
    void SelectSolution(int selected, BOOL notify);
    int GetSelectedSolution() const
    {
        return m_nSelectedSolution;
    }
    int GetPopulationSize() const
    {
        return m_nPopulationSize;
    }

    // ---- the channels, then the settings, in the order the deliverables share ---------------------
    TNotificationChannel<TFinancialQuote> m_Level1Channel;
    TNotificationChannel<TLevelIIQuote> m_Level2Channel;
    TNotificationChannel<CNewsArticle> m_NewsChannel;
    int m_nAutoRefreshWebBrowserInterval = 300000;
    int m_nCheckForNewNewsInterval = 3;
    int m_nDecimalPrecision = 4;
    int m_nEGRange = 95;
    int m_nDataProvider = 0;
    // The slot of this process in the running-instance table; the application sets it.
    int m_nInstanceNumber = -1;
    int m_nRoundLotSizeTo = 100;
    int m_nSetTotQty = 0;
    int m_nTradeValue = 2500;
    int m_nPVToolTipDelay = 1750;
    int m_nTotPopupsBlocked = 0;
    int m_nNNPredPt[3] = {1, 3, 5};
    int m_nNNPredKeyPt = 2;
    int m_nSelectedSolution = -1;
    int m_nPopulationSize = 0;
    LONGLONG m_nYahooQuoteInterval = kMinYahooQuoteInterval;
    BOOL m_bAllowStreamingData = FALSE;
    BOOL m_bAutoAdjustData = FALSE;
    BOOL m_bAutoBackupZEVAFiles = TRUE;
    BOOL m_bAutoCollapseNavigationTree = FALSE;
    BOOL m_bAutoRefreshWebBrowser = FALSE;
    BOOL m_bAutoSwitchViewsOnAlerts = FALSE;
    BOOL m_bBlockPopups = FALSE;
    BOOL m_bCheckForNewNews = FALSE;
    BOOL m_bDrawMoneyFlowLine = FALSE;
    BOOL m_bEGHLine = FALSE;
    BOOL m_bEGVLine = FALSE;
    BOOL m_bEGFixedRange = FALSE;
    BOOL m_bIntegrateBrowser = FALSE;
    BOOL m_bKeepDataUpToDate = FALSE;
    BOOL m_bKeepTime = FALSE;
    BOOL m_bLGAutoUpdate = FALSE;
    BOOL m_bLinkTraining = FALSE;
    BOOL m_bManuallyUpdateFunData = FALSE;
    BOOL m_bRememberOpenGraphicsWnds = TRUE;
    BOOL m_bRoundShares = FALSE;
    BOOL m_bRoundSharesUp = FALSE;
    BOOL m_bTradeByValue = FALSE;
    BOOL m_bShowSignalLines = FALSE;
    BOOL m_bShowEquityCurve = FALSE;
    BOOL m_bShowLargeClose = FALSE;
    BOOL m_bThrottleTraining = FALSE;
    BOOL m_bUseDataFeedPriceFormat = TRUE;
    BOOL m_bUseUSMarketTime = FALSE;
    // 1: the portfolio list paints its totals rows in two colours.
    int m_nTotalsShading = 0;
    COLORREF m_crClose = RGB(255, 0, 0);
    COLORREF m_crVolume = RGB(0, 0, 255);
    COLORREF m_crPredicted = RGB(0, 255, 0);
    double m_dMaxCPUUsage = 1.0;
    double m_dSystemCPUSplit = 0.5;
    float m_fRetracementPt[4] = {0.0916f, 0.1833f, 0.275f, 0.55f};
    int m_nDataAcquisition = 0;
    int m_nOnlineBrokerage = 0;
    int m_nTransDispType = 0;
    int m_nRTGraphDateRange = 0;
    // The texts and records below change under the settings lock; other threads use the getters.
    CString m_strOnlineBrokerageAccount;
    int m_nForeignLinksResolution = 1;
    CString m_strWebBrowserHomePage;
    CString m_strFavoritesFolder = "Finance";
    BOOL m_bDisplayFavorites = TRUE;
    BOOL m_bSortFavorites = FALSE;
    stAdvGraphSettings m_AdvGraphSettings;
    stAutoRunSettings m_AutoRunSettings;
    // Which view layout the program opens with.
    int m_nViewConfiguration = 1;

private:
    void StoreInt(int CZEVAProgMngr::*member, int value);
    void StoreColor(COLORREF CZEVAProgMngr::*member, COLORREF color);
    void StorePercent(double CZEVAProgMngr::*member, double value);
    void StoreText(CString CZEVAProgMngr::*member, LPCSTR name, const CString& text);
    void LoadBaseSettings();
    void LoadTradeByValue();
    void LoadSecrets();
    void LoadAutoRunSettings();
    void WriteNNPredPoints() const;
    void WriteRetracementPoints() const;
    void PublishRetracementPoints() const;
    CString ReadSecret(LPCSTR name) const;
    void WriteSecret(LPCSTR name, const CString& plain) const;
    int ClampSolution(int selected) const;

    mutable std::mutex m_SettingsLock;
    TGradientSource m_pGradientSource = nullptr;
    float* m_pSharedRetracements = nullptr;
};
