// The IQFeed history download: the dates and kind of the request, the portal tried first for long
// daily stock histories, and the hand-over to the attached client object.
#include "foundation/market/SymbolMarkets.h"
#include "foundation/market/SymbolRules.h"
#include "foundation/time/MarketTimeFrame.h"
#include "iqfeed/IQFeedData.h"
#include "platform/module/Profile.h"
#include "servers/fetchlink/FetchlinkImp.h"
#include "servers/fetchlink/IQFeedRequests.h"

namespace {

constexpr int kFuture = 3;

CTime StepBack(CMarketTimeFrame& frame, BOOL futuresForex)
{
    const CTime t = futuresForex ? StepToPreviousBarTime(&frame) : GetPreviousBarTime(&frame);
    frame.m_Time = CTimeEx(t);
    return t;
}

BOOL HasOnlyLetters(const CString& symbol)
{
    for (int i = 0; i < symbol.GetLength(); ++i) {
        const char ch = symbol[i];
        if (!((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'))) return FALSE;
    }
    return TRUE;
}

} // namespace

BOOL CFetchlinkImp::AskIQFeedClient(const TIQFeedAsk& ask)
{
    const ClientHold client = AttachedClient();
    if (!client) return FALSE;
    TIQFeedHistoryAsk history;
    history.Kind = ask.m_nKind;
    history.Path = ask.m_strPath;
    history.Symbol = ask.m_strSymbol;
    history.Begin = ask.m_Start.GetTime();
    history.End = ask.m_End.GetTime();
    history.Interval = ask.m_nInterval;
    history.Period = ask.m_nPeriod;
    history.MaxDataPoints = ask.m_nExpected;
    history.Pad = GetProfileInt("DataProvider", "PadHistoricalData", 1) == 0 ? 0 : 1;
    try {
        return client->RequestHistory(history);
    } catch (...) {
        return FALSE;
    }
}

BOOL CFetchlinkImp::RequestIQFeedHistory(TFetchRequest& request)
{
    const BOOL intraday = request.m_nDataType == 1;
    if (!IsIQFeedRunning()) return intraday ? FALSE : DownloadPortalHistory(request);

    const CTime now = CTime::GetCurrentTime();
    const CTimeSpan span = intraday ? CTimeSpan(0, 0, request.m_nInterval, 0) : CTimeSpan(1, 0, 0, 0);
    const int securityType = GetSecurityTypeFromSymbol(request.m_strSymbol);
    const BOOL futuresForex = IsFutureOrForexType(securityType);
    CTime end(request.m_tEnd);
    if (request.m_tEnd == 0) {
        CMarketTimeFrame frame(CTimeEx(now), span);
        frame.m_bFuturesForex = futuresForex;
        end = GetLatestBarTime(&frame);
    }
    CTime start(request.m_tStart);
    if (request.m_tStart == 0) {
        CMarketTimeFrame frame(CTimeEx(end), span);
        frame.m_bFuturesForex = futuresForex;
        frame.m_MarketID = GetMarketFromSymbol(request.m_strSymbol);
        for (int i = 0; i < request.m_nEntries + 3; ++i)
            start = StepBack(frame, futuresForex);
        // Before 1970 (local) is the start of time.
        const CTime epoch(std::max<LONGLONG>(CTime(1970, 1, 2, 0, 0, 0).GetTime() - 86400, 0));
        if (start < epoch) start = epoch;
    }

    if (securityType == kFuture) m_bIQFeedOnly.store(1);
    // The portal comes first only when there is one to ask: without its address a stock's history
    // would never be asked of the IQFeed that runs.
    if (!intraday && securityType < 2 && !m_bIQFeedOnly.load() &&
        IsPortalFirst(request.m_strSymbol, securityType, FALSE, start, end) &&
        HasPortalHistory(request.m_strSymbol)) {
        TFetchRequest portal = request;
        if (DownloadPortalHistory(portal)) {
            request.m_bPosted = portal.m_bPosted;
            return TRUE;
        }
        if (HasOnlyLetters(request.m_strSymbol)) return FALSE;
        m_bIQFeedOnly.store(1);
    }

    TIQFeedAsk ask;
    ask.m_strPath = WithCsvExtension(request.m_strFilePath);
    ask.m_strSymbol = request.m_strSymbol;
    ask.m_Start = start;
    ask.m_End = end;
    BOOL ok = FALSE;
    if (!IsIQFeedRequestSymbol(ask.m_strSymbol)) {
        ok = FALSE;
    } else if (intraday && request.m_nInterval >= 1) {
        ask.m_nInterval = request.m_nInterval;
        if (request.m_tEnd == 0) {
            CMarketTimeFrame frame(CTimeEx(now), span);
            frame.m_bFuturesForex = futuresForex;
            ask.m_End = futuresForex ? StepToNextBarTime(&frame) : GetNextBarTime(&frame);
            const CTime endOfToday(now.GetYear(), now.GetMonth(), now.GetDay(), 23, 59, 59);
            if (!futuresForex && ask.m_End > endOfToday) ask.m_End = endOfToday;
        }
        if (ask.m_Start > ask.m_End) {
            ok = TRUE; // nothing to ask for
        } else {
            ask.m_nExpected = CountBarsBetween(ask.m_Start, ask.m_End, span, -1);
            ask.m_nKind = ChooseIQFeedRequestKind(0, ask.m_nInterval, ask.m_End, now);
            ok = AskIQFeedClient(ask);
        }
    } else if (intraday) {
        ask.m_nInterval = -1;
        ask.m_End = now;
        ask.m_nKind = IQFEED_TICKS;
        ok = AskIQFeedClient(ask);
    } else {
        ask.m_nPeriod = request.m_nPeriod;
        ask.m_nKind = ChooseIQFeedRequestKind(request.m_nPeriod, 0, end, now);
        ask.m_nExpected = ExpectedDailyCount(request.m_nPeriod, 0, start, end, now);
        ok = AskIQFeedClient(ask);
    }
    if (!ok && !intraday && securityType < kFuture) {
        TFetchRequest portal = request;
        portal.m_pNotifyWnd = nullptr; // one completion message, below
        ok = DownloadPortalHistory(portal);
    }
    PostCompletion(request, ok);
    return ok;
}
