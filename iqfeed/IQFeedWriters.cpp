// The price-file writers: daily bars, intraday bars and ticks from the reply lines of a history
// request, one row a line in the order the lines arrived.
#include <algorithm>

#include "foundation/data/QuoteCsv.h"
#include "foundation/files/FileText.h"
#include "foundation/market/SymbolMarkets.h"
#include "foundation/market/SymbolRules.h"
#include "foundation/time/DateText.h"
#include "foundation/time/MarketTimeFrame.h"
#include "iqfeed/IQFeedFields.h"
#include "iqfeed/IQFeedLookup.h"
#include "iqfeed/IQFeedWorkRequest.h"
#include "platform/core/Clock.h"

namespace {

constexpr int kFutureType = 3;
constexpr int kForexType = 4;
constexpr std::string_view kEndMarker = ",!ENDMSG!";

CString FormatNumber(const CString& numberFormat, float value)
{
    CString text;
    text.Format(numberFormat, static_cast<double>(value));
    return text;
}

// The time of field 1, 0 when it cannot be read.
CTime FieldTime(const CIQFeedFields& fields)
{
    return ParseDateTimeText(CString(fields.View(1).data(), static_cast<int>(fields.View(1).size())))
        .GetTime();
}

BOOL IsIndexSuffix(const CString& symbol)
{
    const CString suffix = GetSymbolExtension(symbol).MakeUpper();
    return suffix == ".X" || suffix == ".XO" || suffix == ".Z";
}

// The common frame of every driver: the security type and number format of the file, then the
// lines that carry data, each split, until one aborts.
class CReplyWalk {
public:
    CReplyWalk(const std::vector<std::string>& lines, const CString& symbol, int smallestDecimals)
        : m_lines(lines), m_type(GetSecurityTypeFromSymbol(symbol)),
          m_format(MakePriceFileFormat(symbol, m_type, FirstField3(), smallestDecimals))
    {}
    int Type() const { return m_type; }
    const CString& Format() const { return m_format; }
    // The header, then fill (fields, time, record) for every data line into one record reused
    // from line to line; 0 when a line aborted the file.
    template <class Header, class Fill> int Run(Header&& header, Fill&& fill)
    {
        header();
        TFinancialQuote q;
        q.QuoteSource = 1;
        BOOL aborted = FALSE;
        CTime time;
        while (const CIQFeedFields* f = Next(&aborted, &time))
            fill(*f, time, q);
        return aborted ? 0 : 1;
    }
    // The next data line's fields, or null at the end. *aborted is set when a line's field 1
    // begins with '-' or its time cannot be read.
    const CIQFeedFields* Next(BOOL* aborted, CTime* time)
    {
        while (m_next < m_lines.size()) {
            const std::string& line = m_lines[m_next++];
            if (line.find(kEndMarker) != std::string::npos) continue;
            m_fields.Split(line, 64);
            *time = FieldTime(m_fields);
            if (m_fields.StartsWith(1, "-") || time->GetTime() == 0) {
                *aborted = TRUE;
                return nullptr;
            }
            return &m_fields;
        }
        return nullptr;
    }
    // Field 3 of the first data line, for the number format.
    double FirstField3() const
    {
        CIQFeedFields fields;
        for (const std::string& line : m_lines) {
            if (line.find(kEndMarker) != std::string::npos) continue;
            fields.Split(line, 64);
            return fields.Double(3);
        }
        return 0.0;
    }
    // The line after the current one, when it carries data.
    const std::string* Peek() const
    {
        if (m_next >= m_lines.size()) return nullptr;
        const std::string& line = m_lines[m_next];
        return line.find(kEndMarker) != std::string::npos ? nullptr : &line;
    }

private:
    const std::vector<std::string>& m_lines;
    int m_type;
    CString m_format;
    size_t m_next = 0;
    CIQFeedFields m_fields;
};

void WriteIntradayRow(CFile* file, const TFinancialQuote& quote, const CString& numberFormat)
{
    WriteQuoteCsvLine(file, &quote, nullptr, numberFormat);
}

// Filler rows stand only for slots the request asked for: none before its begin, and no more
// than the bars it asked for, so a reply with a wide gap cannot make the file grow without end.
struct TFillerBudget {
    CTime floor; // 0: the request gave no begin
    LONGLONG left = 0;
};

// Filler rows at the bar slots that a reply listing bars newest first skipped between the last
// bar written and this one (stepped back on the slots frame); then this bar becomes the last.
void PadIntradayBars(CFile* file, const TFinancialQuote& bar, CMarketTimeFrame& slots, CTime* lastBarTime,
                     float* previousClose, const CString& numberFormat, TFillerBudget& budget)
{
    const CTime barTime = bar.QuoteTime.Get().GetTime();
    if (lastBarTime->GetTime() != 0) {
        const auto step = [&] {
            return slots.m_bFuturesForex ? StepToPreviousBarTime(&slots) : GetPreviousBarTime(&slots);
        };
        slots.m_Time = CTimeEx(*lastBarTime);
        TFinancialQuote filler = bar;
        const float open = bar.Open;
        filler.Open = filler.Last = *previousClose;
        filler.High = std::max(*previousClose, open);
        filler.Low = std::min(*previousClose, open);
        filler.Volume = filler.TradeVolume = 0;
        for (CTime slot = step();
             slot > barTime && slot.GetTime() > 0 && slot >= budget.floor && budget.left > 0; slot = step()) {
            --budget.left;
            filler.QuoteTime.Set(CTimeEx(slot));
            WriteIntradayRow(file, filler, numberFormat);
            slots.m_Time = CTimeEx(slot);
        }
    }
    *lastBarTime = barTime;
    *previousClose = bar.Last;
}

} // namespace

CString MakePriceFileFormat(const CString& symbol, int securityType, double firstField3, int smallestDecimals)
{
    int decimals = 2;
    if (firstField3 < 1.0 || symbol.GetLength() > 4 || securityType == kFutureType)
        decimals = securityType == kForexType ? 6 : 5;
    CString format;
    format.Format("%%0.%if", std::max(decimals, smallestDecimals));
    return format;
}

void FillMissingPrices(TFinancialQuote& q, float previousClose)
{
    if (q.Last == 0.0f) {
        if (previousClose == 0.0f) return;
        q.Last = previousClose;
    }
    if (q.Open == 0.0f) q.Open = previousClose != 0.0f ? previousClose : q.Last;
    if (q.High == 0.0f) q.High = q.Last;
    if (q.Low == 0.0f) q.Low = q.Last;
    // By value: the packed record's fields are not aligned for references.
    const float close = q.Last, high = q.High, low = q.Low;
    q.High = std::max(high, close);
    q.Low = std::min(low, close);
}

void WriteDailyHeader(CFile* file, int securityType)
{
    const char* header = securityType == kFutureType  ? "Date,Open,High,Low,Close,Volume,Open Interest\r\n"
                         : securityType == kForexType ? "Date,Open,High,Low,Close\r\n"
                                                      : "Date,Open,High,Low,Close,Volume,Adj. Close*\r\n";
    WriteStringToCFile(file, header);
}

void WriteDailyRow(CFile* file, const TFinancialQuote* quote, int securityType, const CString& numberFormat)
{
    if (!file || !quote) return;
    CString line = FormatDateYMD(quote->QuoteTime.Get().GetTime());
    // Copied out of the packed record first: its fields are not aligned.
    const float prices[] = {float(quote->Open), float(quote->High), float(quote->Low), float(quote->Last)};
    for (float price : prices)
        line += "," + FormatNumber(numberFormat, price);
    CString tail;
    if (securityType == kFutureType)
        tail.Format(",%i,%i", quote->Volume, quote->ExtraInt2);
    else if (securityType != kForexType) // the close again, as the adjusted close
        tail.Format(",%i,%s", quote->Volume, FormatNumber(numberFormat, quote->Last).GetString());
    WriteStringToCFile(file, line + tail + "\r\n");
}

int CIQFeedWorkRequest::WriteDailyFile(const std::vector<std::string>& lines, CFile* file, CTimeSpan)
{
    CReplyWalk walk(lines, m_strSymbol, m_nSmallestDecimals);
    return walk.Run([&] { WriteDailyHeader(file, walk.Type()); },
                    [&](const CIQFeedFields& f, CTime time, TFinancialQuote& q) {
                        q.QuoteTime.Set(CTimeEx(time));
                        q.High = f.Float(2);
                        q.Low = f.Float(3);
                        q.Open = f.Float(4);
                        q.Last = f.Float(5);
                        q.Volume = f.Int(6);
                        q.ExtraInt2 = f.Int(7);
                        WriteDailyRow(file, &q, walk.Type(), walk.Format());
                    });
}

int CIQFeedWorkRequest::WriteTickFile(const std::vector<std::string>& lines, CFile* file, CTimeSpan offset)
{
    CReplyWalk walk(lines, m_strSymbol, m_nSmallestDecimals);
    return walk.Run([&] { WriteQuoteHistoryHeader(file, walk.Type()); },
                    [&](const CIQFeedFields& f, CTime time, TFinancialQuote& q) {
                        q.QuoteTime.Set(CTimeEx(time - offset));
                        q.Last = f.Float(2);
                        q.TradeVolume = f.Int(3);
                        q.Volume = f.Int(4);
                        q.Bid = f.Float(5);
                        q.Ask = f.Float(6);
                        q.NumTrades = f.Int(7);
                        q.BidSize = f.Int(8);
                        q.AskSize = f.Int(9);
                        WriteQuoteHistoryRow(file, &q, walk.Type(), walk.Format());
                    });
}

int CIQFeedWorkRequest::WriteIntradayFile(const std::vector<std::string>& lines, CFile* file,
                                          CTimeSpan offset)
{
    CReplyWalk walk(lines, m_strSymbol, m_nSmallestDecimals);
    const BOOL futuresForex = IsFutureOrForexType(walk.Type());
    const BOOL index = IsIndexSuffix(m_strSymbol);
    const CTime now(QxNow());
    CMarketTimeFrame session;
    session.m_MarketID = GetMarketFromSymbol(m_strSymbol);
    CMarketTimeFrame slots(CTimeEx(CTime(0)), CTimeSpan(0, 0, m_nInterval > 0 ? m_nInterval : 1440, 0));
    slots.m_MarketID = session.m_MarketID;
    slots.m_bFuturesForex = futuresForex;
    float previousClose = 0.0f;
    CTime lastBarTime(0);
    CTime rememberedDay(0);
    CIQFeedFields next;
    TFillerBudget fillers;
    fillers.floor = CTime(std::max<LONGLONG>(m_tBegin, 0));
    fillers.left =
        m_nMaxDataPoints > 0 ? m_nMaxDataPoints : CIQFeedLookup::ComputeMaxDataPoints(m_nKind, *this, now);
    return walk.Run([&] { WriteIntradayCsvHeader(file); },
                    [&](const CIQFeedFields& f, CTime time, TFinancialQuote& q) {
                        q.Volume = 0;
                        q.TradeVolume = 0;
                        const CTime bar = time - offset;
                        if (bar > now) return;
                        if (!futuresForex) {
                            CTime open = GetMarketOpenOnDate(&session, bar, &offset);
                            CTime close = GetMarketCloseOnDate(&session, bar, &offset);
                            if (open > close) std::swap(open, close);
                            if (bar < open || bar > close) return;
                        }
                        q.QuoteTime.Set(CTimeEx(bar));
                        q.High = f.Float(2);
                        q.Low = f.Float(3);
                        q.Open = f.Float(4);
                        q.Last = f.Float(5);
                        const int volume7 = f.Int(7);
                        q.Volume = volume7 != 0 ? volume7 : f.Int(6);
                        q.TradeVolume = q.Volume;
                        if (index) {
                            if (const std::string* following = walk.Peek()) {
                                next.Split(*following, 64);
                                const CTime day = GetPeriodBoundary(FieldTime(next), 1, 2);
                                if (day != rememberedDay)
                                    rememberedDay = day;
                                else
                                    q.Volume -= next.Int(6);
                                q.TradeVolume = q.Volume;
                            }
                        }
                        FillMissingPrices(q, previousClose);
                        if (m_bPad == 1)
                            PadIntradayBars(file, q, slots, &lastBarTime, &previousClose, walk.Format(),
                                            fillers);
                        WriteIntradayRow(file, q, walk.Format());
                    });
}
