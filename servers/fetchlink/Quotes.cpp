// Quotes: the IQFeed client's when one runs, else the portal's CSV quote line, its quote page, or
// the newest bar of its CSV history.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

#include "foundation/data/DataTable.h"
#include "foundation/market/SpecialSymbols.h"
#include "foundation/market/SymbolMarkets.h"
#include "foundation/market/SymbolRules.h"
#include "foundation/net/HtmlExtraction.h"
#include "foundation/time/MarketCalendar.h"
#include "foundation/time/MarketTimeFrame.h"
#include "platform/core/Clock.h"
#include "servers/fetchlink/FetchlinkImp.h"
#include "servers/ingestor/CsvPriceFile.h"

namespace {

constexpr int kQuotePageLink = 26;
constexpr int kHistoryLink = 29;
constexpr int kQuoteLink = 35;
constexpr int kQuoteBuffer = 10000;
constexpr int kQuotePageBuffer = 250000;
constexpr int kQuoteKindPortal = 2;
constexpr int kQuoteKindHistoryBar = 0;

// Where the fields of a CSV quote line stand, with and without its date.
struct TQuoteColumns {
    int change, last, open, high, low, volume;
};
constexpr TQuoteColumns kWithDate{4, 1, 5, 6, 7, 8};
// Without the date, every field behind it stands one place earlier; the last price comes before it
// and does not move.
constexpr TQuoteColumns kWithoutDate{3, 1, 4, 5, 6, 7};

// A price as a float; one that is not a finite number a float holds counts as missing (0).
float ToFloat(const CString& text)
{
    // Text that is no number, such as "N/A", gives 0. The range is checked before the cast because
    // converting a double too large for a float is undefined.
    const double value = std::atof(text);
    return std::isfinite(value) && std::fabs(value) <= std::numeric_limits<float>::max()
               ? static_cast<float>(value)
               : 0.0f;
}

// A volume as an int; one that does not fit counts as missing (0).
int ToVolume(const CString& text)
{
    // strtoll sets errno on overflow but never clears it, so an old error would make a good volume
    // look bad. A volume of 3000000000 fits a long long but not an int, and gives 0.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    return errno == 0 && value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()
               ? static_cast<int>(value)
               : 0;
}

CTimeEx AsQuoteTime(LONGLONG time)
{
    return CTimeEx(CTime(time));
}

// An open, high or low of 0 becomes the last price. The record is packed: its fields are read
// and written by value, never through pointers.
void FillMissingPrices(TFinancialQuote& q)
{
    const float last = q.Last;
    if (q.Open == 0.0f) q.Open = last;
    if (q.High == 0.0f) q.High = last;
    if (q.Low == 0.0f) q.Low = last;
}

// The missing prices are filled first, so that a low above the high is swapped whichever of them was
// missing: swapped first, a missing high would become the low and then the last price.
void CompletePrices(TFinancialQuote& q)
{
    FillMissingPrices(q);
    const float low = q.Low, high = q.High;
    // With last 10, low 12 and a missing high, the high is first filled with 10; the swap then
    // gives low 10 and high 12.
    if (low > high) {
        q.Low = high;
        q.High = low;
    }
}

void ClearExtras(TFinancialQuote& q, int kind)
{
    q.QuoteSource = kind;
    q.ExtraPrice1 = 0.0f;
    q.ExtraPrice2 = 0.0f;
    q.ExtraPrice3 = 0.0f;
}

BOOL Fail(TFinancialQuote* quote)
{
    // Clears prices that were already read, so that a failed call does not leave half a quote
    // behind.
    quote->Reset();
    return FALSE;
}

CString TextAfter(const CString& page, const CString& marker)
{
    // Gives the text between the marker and the next tag: empty when the marker is absent, the
    // rest of the page when no tag follows.
    const int at = page.Find(marker);
    if (at < 0) return CString();
    const int from = at + marker.GetLength();
    const int end = page.Find('<', from);
    return end < 0 ? page.Mid(from) : page.Mid(from, end - from);
}

// Today's date at the market, as local midnight.
CTime MarketToday()
{
    return GetPeriodBoundary(ApplyMarketTimeOffset(CTime(QxNow())), 1, 2);
}

// The year of a "month day" date shown without one: this year unless the day lies after the
// market's today, which makes it last year's.
CTime DateOfMonthAndDay(const CString& monthDay)
{
    const CTime today = MarketToday();
    CString text;
    text.Format("%s, %i", monthDay.GetString(), today.GetYear());
    LONGLONG date = ReadDateTimeText(text);
    // "Dec 31" read on 2 January would lie in the future with this year's number, so it is read
    // again with last year's.
    if (date > today.GetTime()) {
        text.Format("%s, %i", monthDay.GetString(), today.GetYear() - 1);
        date = ReadDateTimeText(text);
    }
    return CTime(date);
}

// "low - high" as the two prices; nothing without the dash.
bool ReadRange(const CString& text, float* low, float* high)
{
    // "1,210.5 - 1,250" gives 1210.5 and 1250. Without a dash the two outputs are not touched, so
    // the caller must test the result.
    const int dash = text.Find('-');
    if (dash < 0) return false;
    CString a = text.Left(dash), b = text.Mid(dash + 1);
    a.Remove(',');
    b.Remove(',');
    *low = ToFloat(a.Trim());
    *high = ToFloat(b.Trim());
    return true;
}

} // namespace

BOOL CFetchlinkImp::GetQuote(int, stConnectionParams* connection, TFinancialQuote* quote)
{
    if (!quote) return FALSE;
    // Held during the network requests too, so quotes asked for on the same object are answered
    // one after the other.
    std::lock_guard hold(m_lock);
    // The settings are remembered: a later call without any uses these.
    if (connection) m_Request.m_pConnectionParams = connection;
    BOOL iqfeed = CheckDataProvider();
    stConnectionParams* settings = m_Request.m_pConnectionParams;
    if (quote->IntradayQuote == 1) return GetIntradayQuote(quote, settings);
    CString symbol = quote->Symbol.GetString();
    // Without IQFeed, or for a dotted symbol of a market other than 0, the portal is asked. Its
    // form of the symbol has '^' for '$', and the caller's quote keeps that changed symbol.
    if (!iqfeed || (symbol.Find('.') >= 0 && GetMarketFromSymbol(symbol) != 0)) {
        symbol.Replace('$', '^');
        quote->Symbol = symbol;
        iqfeed = FALSE;
    }
    // When IQFeed gives no quote, the request falls through to the portal.
    if (iqfeed && CheckDataProvider() && RequestIQFeedQuote(quote)) return TRUE;
    return GetCsvQuote(quote, settings);
}

BOOL CFetchlinkImp::GetCsvQuote(TFinancialQuote* quote, stConnectionParams* connection)
{
    if (!quote) return FALSE;
    const CString symbol = quote->Symbol.GetString();
    // These symbols are turned away before anything is read, and the quote is left as the caller
    // passed it.
    if (symbol.IsEmpty() || GetSecurityTypeFromSymbol(symbol) >= 3 || HasIndexSuffix(symbol)) return FALSE;

    TWebLinkQuery regional(symbol, kQuoteLink, 1, 0, 0);
    TWebLinkQuery plain(symbol, kQuoteLink, 0, 0, 0);
    const CString firstUrl = m_WebLinks.GetLinkURL(regional);
    const CString secondUrl = m_WebLinks.GetLinkURL(plain);
    int market = GetMarketFromSymbol(symbol);

    CWebRequest web;
    BOOL ok = RetrieveLink(web, regional, kQuoteBuffer, connection);
    CString text = ok ? CString(reinterpret_cast<const char*>(web.m_pBuffer), web.m_nBytesRead) : CString();
    // An answer starting with "Missing" holds no quote line; only special symbols get a second
    // chance, through the quote page.
    if (ok && text.Left(7) == "Missing")
        return IsSpecialSymbol(symbol) ? GetQuotePage(quote, connection) : Fail(quote);
    BOOL usedSecond = FALSE;
    if (!ok) {
        // A second request makes sense only with a different link and a working connection.
        if (firstUrl == secondUrl || web.m_bOffline) return Fail(quote);
        CWebRequest second;
        if (!RetrieveLink(second, plain, kQuoteBuffer, connection)) return Fail(quote);
        text = CString(reinterpret_cast<const char*>(second.m_pBuffer), second.m_nBytesRead);
        // The plain link's answer is treated as market 0, and its time is later stored without
        // taking the market offset off.
        market = 0;
        usedSecond = TRUE;
    }
    if (text.Find(';') >= 0) {
        // With ';' between the fields, commas are decimal signs: "12,5;3,4" becomes "12.5,3.4".
        // The order matters, since replacing ';' first would turn the separators into dots as
        // well.
        text.Replace(',', '.');
        text.Replace(';', ',');
    }

    CDataTable table;
    table.LoadText(text, text.GetLength(), FALSE);
    CString line = table.GetLine(0);
    line.Remove('"');
    auto field = [&line](int index) {
        CString value = CDataTable::ExtractField(line, index, ",");
        return value.Trim();
    };
    CString dateText = field(2);
    CString timeText = field(3);
    // Some lines carry the time before the date; the '/' and ':' show which is which.
    if (timeText.Find('/') >= 0 && dateText.Find(':') >= 0) std::swap(dateText, timeText);

    CMarketTimeFrame frame{CTimeEx(CTime(QxNow()))};
    frame.m_MarketID = market;
    frame.m_bSkipHolidays = market == 0;
    BOOL hasDate = FALSE;
    // Three forms are told apart. A '/' marks a real date. Any other text but "N/A" is the time
    // itself, as in "SYM,12.5,4:01pm,0.10", where the change then stands in field 3. "N/A" beside
    // a usable time takes the date of the latest bar.
    if (dateText.Find('/') >= 0 && dateText.Find("N/A") < 0) {
        hasDate = TRUE;
    } else if (dateText != "N/A" || timeText == "N/A") {
        timeText = dateText;
        dateText.Empty();
    } else {
        dateText = FormatDate(GetLatestBarTime(&frame), 0);
        hasDate = TRUE;
    }
    if (dateText.CompareNoCase("N/A") == 0 || timeText.CompareNoCase("N/A") == 0) return Fail(quote);
    if (hasDate && timeText.Find('-') < 0 && timeText.Find(':') < 0) return Fail(quote);

    const TQuoteColumns& at = hasDate ? kWithDate : kWithoutDate;
    TFinancialQuote& q = *quote;
    q.NetChange = ToFloat(field(at.change));
    q.Last = ToFloat(field(at.last));
    q.Open = ToFloat(field(at.open));
    q.High = ToFloat(field(at.high));
    q.Low = ToFloat(field(at.low));
    q.Volume = ToVolume(field(at.volume));
    ClearExtras(q, kQuoteKindPortal);
    // Must come before CompletePrices, which would fill the missing prices from a last price of 0.
    if (q.Last == 0.0f) return Fail(quote);
    CompletePrices(q);

    const LONGLONG day = hasDate ? ReadDateTimeText(dateText) : GetLatestBarTime(&frame).GetTime();
    LONGLONG time = day != 0 ? ReadDateTimeText(timeText, day, TRUE) : 0;
    // An unreadable time falls back to the start of today, or a day earlier for an intraday quote,
    // unless the line holds an "N/A", which makes the quote fail.
    if (time <= 0) {
        if (line.Find("N/A") >= 0) return Fail(quote);
        time = GetPeriodBoundary(CTime(QxNow()), 1, 2).GetTime() - (q.IntradayQuote == 1 ? 86400 : 0);
    }
    CTimeEx quoted = AsQuoteTime(time);
    // DropUnfinishedBar compares this time with the local clock, so the market offset has to be
    // gone by here.
    if (!usedSecond && market == 0) quoted = RemoveMarketTimeOffset(quoted);
    q.QuoteTime.Set(quoted);
    return TRUE;
}

BOOL CFetchlinkImp::GetQuotePage(TFinancialQuote* quote, stConnectionParams* connection)
{
    if (!quote) return FALSE;
    CString symbol = quote->Symbol.GetString();
    if (symbol.IsEmpty()) return Fail(quote);
    CWebRequest web;
    TWebLinkQuery query(symbol, kQuotePageLink, 1, 0, 0);
    if (!RetrieveLink(web, query, kQuotePageBuffer, connection)) return Fail(quote);
    CString page(reinterpret_cast<const char*>(web.m_pBuffer), web.m_nBytesRead);
    // Page and symbol are both lowered, so the markers and row labels below must be written in
    // lower case to match.
    page.MakeLower();
    symbol.MakeLower();

    TFinancialQuote& q = *quote;
    CString marker;
    marker.Format("id=\"yfs_l10_%s\">", symbol.GetString());
    CString last = TextAfter(page, marker);
    last.Remove(',');
    q.Last = ToFloat(last);
    if (q.Last == 0.0f) return Fail(quote);

    marker.Format("<span id=\"yfs_t10_%s\"><span id=\"yfs_t10_%s\">", symbol.GetString(), symbol.GetString());
    CString timeText = TextAfter(page, marker);
    timeText.Replace("est", "");
    timeText.Trim();
    const char kMarketTime[] = "<span id=\"yfs_market_time\">";
    const CString shown = TextAfter(page, kMarketTime);
    CString dateText;
    int commas = 0;
    for (int i = 0; i < shown.GetLength(); ++i)
        commas += shown[i] == ',';
    if (page.Find(kMarketTime) >= 0 && commas >= 3) {
        const int first = shown.Find(',');
        // The third comma, not the second: "wed, mar 5, 2010, 4:00pm" gives the text between the
        // first and the third, "mar 5, 2010".
        const int second = shown.Find(',', shown.Find(',', first + 1) + 1);
        dateText = shown.Mid(first + 1, second - first - 1);
        dateText.Trim();
    } else {
        // Without a usable date on the page, the market's present day is taken.
        dateText = FormatDate(ApplyMarketTimeOffset(CTime(QxNow())), 0);
    }

    if (timeText.Find(':') < 0) {
        // The page shows the date of the last trade instead of its time: the quote is that day's close.
        CMarketTimeFrame frame{CTimeEx(DateOfMonthAndDay(timeText))};
        frame.m_bSkipHolidays = TRUE;
        q.QuoteTime.Set(CTimeEx(GetTradingDayClose(&frame)));
    } else {
        const LONGLONG day = ReadDateTimeText(dateText);
        const LONGLONG time = day != 0 ? ReadDateTimeText(timeText, day, TRUE) : 0;
        if (time <= 0) return Fail(quote);
        q.QuoteTime.Set(RemoveMarketTimeOffset(AsQuoteTime(time)));
    }

    // No volume is read from the page; -1 stands in its place.
    q.Volume = -1;
    CStringArray tables;
    SplitHtmlTables(page, tables);
    bool done = false;
    for (int t = 0; t < tables.GetSize() && !done; ++t) {
        CString csv;
        HtmlTableToCsv(tables[t], csv, nullptr, FALSE, FALSE, FALSE);
        CDataTable lines;
        lines.LoadText(csv, csv.GetLength(), FALSE);
        for (int i = 0; i < lines.m_nLineCount && !done; ++i) {
            const CString line = lines.GetLine(i);
            CString value = CDataTable::ExtractField(line, 1, ",");
            // A row with "symbol" ends the search through all tables, so rows after it cannot
            // overwrite the values found.
            if (line.Find("symbol") >= 0) {
                done = true;
            } else if (line.Find("prev close:") >= 0) {
                value.Remove(',');
                // The change is worked out from the previous close: a last price of 12.5 after a
                // close of 12 gives 0.5.
                q.NetChange = q.Last - ToFloat(value);
            } else if (line.Find("open:") >= 0) {
                value.Remove(',');
                q.Open = ToFloat(value);
            } else if (line.Find("day's range:") >= 0) {
                float low = 0, high = 0;
                if (ReadRange(value, &low, &high)) {
                    q.Low = low;
                    q.High = high;
                }
            } else if (line.Find("52wk range:") >= 0) {
                float low = 0, high = 0;
                if (ReadRange(value, &low, &high)) {
                    q.Week52Low = low;
                    q.Week52High = high;
                }
            }
        }
    }
    ClearExtras(q, kQuoteKindPortal);
    // Comes after the tables, because only then is it known which prices the page did not give.
    CompletePrices(q);
    return TRUE;
}

// Builds the quote from the first line of a short CSV history, starting at the previous bar time
// and ending now. It returns FALSE without touching the quote for index symbols, and clears it
// when the download fails or has no lines.
BOOL CFetchlinkImp::GetIntradayQuote(TFinancialQuote* quote, stConnectionParams* connection)
{
    if (!quote) return FALSE;
    const CString symbol = quote->Symbol.GetString();
    if (HasIndexSuffix(symbol)) return FALSE;
    const int type = GetSecurityTypeFromSymbol(symbol);
    CMarketTimeFrame frame{CTimeEx(CTime(QxNow()))};
    frame.m_MarketID = GetMarketFromSymbol(symbol);
    frame.m_bFuturesForex = IsFutureOrForexType(type);
    const CTime start = frame.m_bFuturesForex ? StepToPreviousBarTime(&frame) : GetPreviousBarTime(&frame);

    CWebRequest web;
    TWebLinkQuery query(symbol, kHistoryLink, 1, 0, 0);
    query.m_tStart = start.GetTime();
    query.m_tEnd = QxNow();
    query.m_nPeriod = 0;
    if (!RetrieveLink(web, query, kQuoteBuffer, connection)) return Fail(quote);

    CDataTable table;
    table.LoadText(reinterpret_cast<const char*>(web.m_pBuffer), web.m_nBytesRead, TRUE);
    TFinancialQuote& q = *quote;
    q.NetChange = 0.0f;
    ClearExtras(q, kQuoteKindHistoryBar);
    if (table.m_nLineCount < 1) return Fail(quote);
    for (int i = 0; i < table.m_ColumnNames.GetSize(); ++i) {
        CString name = table.m_ColumnNames[i];
        const CString value = table.GetField(0, i);
        // Fields are found by their column names, so the order of the columns does not matter,
        // except that of two close columns.
        switch (ClassifyDataColumnName(name.Trim())) {
        case COLUMN_DATE: q.QuoteTime.Set(AsQuoteTime(ReadDateTimeText(value))); break;
        case COLUMN_OPEN: q.Open = ToFloat(value); break;
        case COLUMN_HIGH: q.High = ToFloat(value); break;
        case COLUMN_LOW: q.Low = ToFloat(value); break;
        case COLUMN_CLOSE:
        // Both kinds of close set the last price, so the one further right in the file wins.
        case COLUMN_ADJ_CLOSE: q.Last = ToFloat(value); break;
        case COLUMN_VOLUME: q.Volume = ToVolume(value); break;
        default: break;
        }
    }
    // Only gaps are filled here; unlike in the other quotes, a low above the high is not swapped.
    FillMissingPrices(q);
    return TRUE;
}
