// The investment's quote from the web, through the retrieval server.
#include "foundation/net/OnlineChecks.h"
#include "foundation/system/COMContainer.h"
#include "foundation/system/CoInitializer.h"
#include "foundation/system/ServerCreation.h"
#include "foundation/time/MarketTimeFrame.h"
#include "portfolio/Investment.h"

namespace {
// The start of the bar period the newest quote must reach: during the session the start of the
// current period, after the close the time of the latest bar.
CTime QuoteBoundary(int market, int barMinutes, CTime now, const CTradingDayInfo& day)
{
    // Zero or negative bar minutes stand for daily data. A 5-minute bar gives 300 seconds.
    const CTimeSpan interval(barMinutes > 0 ? static_cast<LONGLONG>(barMinutes) * 60 : CMarketTimeFrame::kDailyInterval);
    CMarketTimeFrame frame(CTimeEx(now), interval);
    frame.m_MarketID = market;
    if (now >= day.m_Open && now <= day.m_Close) {
        if (barMinutes <= 0) return day.m_Open;
        CTime start = now;
        AlignTimeToInterval(&start, &interval, 0);
        return start;
    }
    return GetLatestBarTime(&frame);
}
} // namespace

// Refreshes LastQuote through the Fetchlink object and applies it when it is newer than the
// investment's own quote time. FALSE can also mean that the stored quote was recent enough, so it
// does not by itself signal a failure. A failed retrieval sets SkipWebQuote, and later calls
// return at once while it stays 1.
BOOL CInvestment::UpdateQuoteFromWeb(stConnectionParams* params, CCOMContainer* container)
{
    if (SkipWebQuote == 1) return FALSE;
    CCOMContainer local;
    CCOMContainer* slots = container ? container : &local;

    const CTime now = CTime::GetCurrentTime();
    TradingDay.IsCurrent(now);
    const int market = GetMarket();
    {
        CSingleLock lock(&Lock, TRUE);
        LastQuote.IntradayQuote = now <= TradingDay.m_Close ? 1 : 0;
        const CTime boundary = QuoteBoundary(market, BarMinutes, now, TradingDay);
        if (LastQuote.Symbol == Symbol && !(LastQuote.QuoteTime.Get() < boundary)) return FALSE;
        // Set before the copy below, so the quote handed to GetQuote carries the current symbol.
        LastQuote.Symbol = CFinancialSymbol(Symbol);
    }
    TOnlineCheck check;
    check.m_bQueryOnly = 1;
    if (!CheckOnlineStatus(&check)) return FALSE;

    CCoInitializer apartment;
    // An object already in the caller's container is reused; a new one is left in the slot for the
    // next call that brings the same container.
    if (!slots->m_pFetchlink) {
        void* object = nullptr;
        CreateServerInstance(CLSID_Fetchlink, IID_IFetchlink, &object, "Fetchlink.dll", "Fetchlink", &apartment);
        slots->m_pFetchlink = static_cast<IFetchlink*>(object);
    }
    if (!slots->m_pFetchlink) return FALSE;

    TFinancialQuote quote;
    {
        CSingleLock lock(&Lock, TRUE);
        quote = LastQuote;
    }
    // The retrieval runs without the lock; only its result is stored under it.
    const HRESULT hr = slots->m_pFetchlink->GetQuote(2, params, &quote);
    CSingleLock lock(&Lock, TRUE);
    if (SUCCEEDED(hr)) {
        LastQuote = quote;
        if (LastQuote.QuoteTime.Get() > QuoteTime) ApplyQuote(&LastQuote);
        return TRUE;
    }
    SkipWebQuote = 1;
    // After a failed retrieval LastQuote is rebuilt from the investment's own figures.
    LastQuote.Reset();
    LastQuote.Symbol = CFinancialSymbol(Symbol);
    LastQuote.QuoteTime.Set(QuoteTime.GetTime().GetTime() != 0 ? QuoteTime : CTimeEx(now));
    LastQuote.Last = LastPrice;
    LastQuote.NetChange = NetChange;
    LastQuote.High = High;
    LastQuote.Low = Low;
    // With no open price the previous close stands in: a last price of 50 and a net change of 2
    // give 48.
    LastQuote.Open = Open != 0 ? Open : LastPrice - NetChange;
    LastQuote.Volume = Volume > 0 ? Volume : 0;
    LastQuote.QuoteStatusA = LastQuote.QuoteStatusB = LastQuote.QuoteStatusC = 0;
    LastQuote.IntradayQuote = 0;
    return FALSE;
}
