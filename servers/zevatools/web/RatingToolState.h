// The state a rating tool (brokerage ratings or earnings surprises) keeps between refreshes, and
// the hooks through which the page, list and alert operations reach the tool's window. The tools
// own one each; the operations take it, so each runs without a window.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/String.h"
#include "platform/core/Time.h"
#include "servers/zevatools/web/StockRatingInfo.h"

class CCOMContainer;

enum eRatingToolKind : int { RATING_TOOL_BROKERAGE = 0, RATING_TOOL_EARNINGS = 1 };

using RatingRecords = std::vector<std::unique_ptr<CStockRatingInfo>>;

struct TRatingToolState {
    int Kind = RATING_TOOL_BROKERAGE;
    // The settings section of the tool ("BRSettings" or "EarningsSettings").
    CString SettingsSection = "BRSettings";
    // The list's section ("BRView" or "EarningsView").
    CString ViewSection = "BRView";
    // 0 free, 1 premium; below 0 nothing is fetched.
    int SubscriptionLevel = 0;
    // The rating types the user wants (UpgradesAllowed … PriceTrgtChangedAllowed).
    int TypeEnabled[RATING_TYPE_COUNT] = {1, 1, 0, 0, 0};
    // The types the last page held.
    int TypeFlags[RATING_TYPE_COUNT] = {};
    // The time of the newest page whose sections were extracted; 0 when none.
    __time64_t LastUpdate = 0;
    CString Sections[RATING_TYPE_COUNT];
    // The earnings tool's single section.
    CString EarningsSection;
    // Symbols named in an alert since the page's calendar day began.
    std::vector<CString> AlertedSymbols;
    RatingRecords Records;
    // The sort column and direction flag (1: largest first).
    int SortColumn = 2;
    int SortAscending = 1;
    // The list's "Hide Questionable Opportunities" filter, the portfolio's symbols that colour the
    // symbol cells, and prices written as fractions.
    bool HideQuestionable = false;
    std::vector<CString> PortfolioSymbols;
    bool FractionalPrices = false;
    // The symbols of the portfolio with an open position, asked when alerts are built.
    std::function<std::vector<CString>()> HeldSymbols;
    // Set when a refusal or a broken page stopped the automatic updates.
    bool AutoUpdatesStopped = false;
    // The free earnings page's address (web link 38).
    CString FreeEarningsURL;
    // What the tool's statics show: the status line and the link of the site's index page.
    CString StatusText;
    CString IndexPageURL;
    // The premium login; the retrieval engine sends it only where credentials may go.
    CString LoginUser;
    CString LoginPassword;
    // The records' container and proxy settings.
    CCOMContainer* Container = nullptr;
    TProxySettings Proxy;
    // Stops the refresh; set by the tool.
    std::atomic<int>* Cancel = nullptr;

    // The list's empty text, the one-shot message box (string 7452), the level change (combo box)
    // and the stop of automatic updates (timer killed). Any may be empty.
    std::function<void(const CString&)> SetEmptyText;
    std::function<void(const CString&)> ShowMessage;
    std::function<void(int level)> LevelChanged;
    std::function<void()> StopAutoUpdates;

    bool Cancelled() const { return Cancel && Cancel->load() != 0; }
    void ReportText(const CString& text) const
    {
        if (SetEmptyText) SetEmptyText(text);
    }
    bool IsAlerted(const CString& symbol) const
    {
        for (const CString& s : AlertedSymbols)
            if (s == symbol) return true;
        return false;
    }
    void AddAlerted(const CString& symbol)
    {
        if (!IsAlerted(symbol)) AlertedSymbols.push_back(symbol);
    }
};
