// What the real-time graphs show by default: the program manager keeps one record (fields up to
// TradePtSize stored under "AdvGraph"), every bid/ask/trade window keeps a copy.
#pragma once

#include "platform/core/wintypes.h"

// Holds the display choices of a real-time graph as plain ints, so that one record can be handed
// around, compared and saved field by field. Copying has two meanings here: copy construction
// takes every field, while assignment leaves the target's ShowAskBidSize alone, and equality
// compares the same fourteen fields that assignment transfers. A new field therefore has to be
// added to the assignment, to the comparison and to the size check below.
struct stAdvGraphSettings {
    int ShowAlerts = 0;
    int ShowAskLine = 1;
    int ShowBidLine = 1;
    int ShowDaysHighNLow = 0;
    int ShowOpen = 0;
    int ShowPriorClose = 0;
    int ShowTradeType = 1;
    int ShowTradeVolume = 1;
    int ShowTransactions = 0;
    int MaxQuotes = 1000;
    int TradePtSize = 16;
    // A window's own choice: assignment keeps the target's value and equality ignores it.
    int ShowAskBidSize = 1;
    int ShowLargeClose = 0;
    int ShowRealTimePredictor = 0;
    int ShowTradeLine = 1;

    stAdvGraphSettings() = default;
    // A record built from another takes its ShowAskBidSize too: with 0 in the source a new copy
    // has 0, whereas an existing record holding 1 stays at 1 when assigned from it.
    stAdvGraphSettings(const stAdvGraphSettings&) = default;
    stAdvGraphSettings& operator=(const stAdvGraphSettings& other)
    {
        const int askBidSize = ShowAskBidSize;
        ShowAlerts = other.ShowAlerts;
        ShowAskLine = other.ShowAskLine;
        ShowBidLine = other.ShowBidLine;
        ShowDaysHighNLow = other.ShowDaysHighNLow;
        ShowOpen = other.ShowOpen;
        ShowPriorClose = other.ShowPriorClose;
        ShowTradeType = other.ShowTradeType;
        ShowTradeVolume = other.ShowTradeVolume;
        ShowTransactions = other.ShowTransactions;
        MaxQuotes = other.MaxQuotes;
        TradePtSize = other.TradePtSize;
        ShowLargeClose = other.ShowLargeClose;
        ShowRealTimePredictor = other.ShowRealTimePredictor;
        ShowTradeLine = other.ShowTradeLine;
        ShowAskBidSize = askBidSize;
        return *this;
    }
    bool operator==(const stAdvGraphSettings& other) const
    {
        return ShowAlerts == other.ShowAlerts && ShowAskLine == other.ShowAskLine &&
               ShowBidLine == other.ShowBidLine && ShowDaysHighNLow == other.ShowDaysHighNLow &&
               ShowOpen == other.ShowOpen && ShowPriorClose == other.ShowPriorClose &&
               ShowTradeType == other.ShowTradeType && ShowTradeVolume == other.ShowTradeVolume &&
               ShowTransactions == other.ShowTransactions && MaxQuotes == other.MaxQuotes &&
               TradePtSize == other.TradePtSize && ShowLargeClose == other.ShowLargeClose &&
               ShowRealTimePredictor == other.ShowRealTimePredictor && ShowTradeLine == other.ShowTradeLine;
    }
    bool operator!=(const stAdvGraphSettings& other) const { return !(*this == other); }
};

// Fifteen ints without padding: a field added or widened in one deliverable alone would shift what
// another reads through the pointer.
static_assert(sizeof(stAdvGraphSettings) == 15 * sizeof(int), "read by address across deliverables");
