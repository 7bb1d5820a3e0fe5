// The price-file writers: daily bars, intraday bars and ticks from the reply lines of a history
// request, one row a line in the order the lines arrived.
#include <algorithm>

#include "foundation/DateText.h"
#include "foundation/FileText.h"
#include "foundation/MarketTimeFrame.h"
#include "foundation/QuoteCsv.h"
#include "foundation/SymbolMarkets.h"
#include "foundation/SymbolRules.h"
#include "iqfeed/IQFeedFields.h"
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

// The common frame of every driver: the lines that carry data, each split, until one aborts.
class CReplyWalk {
public:
    CReplyWalk(const std::vector<std::string>& lines) : m_lines(lines) {}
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
    size_t m_next = 0;
    CIQFeedFields m_fields;
};

void WriteIntradayRow(CFile* file, const TFinancialQuote& quote, const CString& numberFormat)
{
    WriteQuoteCsvLine(file, &quote, nullptr, numberFormat);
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
    const int type = GetSecurityTypeFromSymbol(m_strSymbol);
    CReplyWalk walk(lines);
    const CString format = MakePriceFileFormat(m_strSymbol, type, walk.FirstField3(), m_nSmallestDecimals);
    WriteDailyHeader(file, type);
    TFinancialQuote q;
    q.QuoteSource = 1;
    BOOL aborted = FALSE;
    CTime time;
    while (const CIQFeedFields* f = walk.Next(&aborted, &time)) {
        q.QuoteTime.Set(CTimeEx(time));
        q.High = f->Float(2);
        q.Low = f->Float(3);
        q.Open = f->Float(4);
        q.Last = f->Float(5);
        q.Volume = f->Int(6);
        q.ExtraInt2 = f->Int(7);
        WriteDailyRow(file, &q, type, format);
    }
    return aborted ? 0 : 1;
}

int CIQFeedWorkRequest::WriteTickFile(const std::vector<std::string>& lines, CFile* file, CTimeSpan offset)
{
    const int type = GetSecurityTypeFromSymbol(m_strSymbol);
    CReplyWalk walk(lines);
    const CString format = MakePriceFileFormat(m_strSymbol, type, walk.FirstField3(), m_nSmallestDecimals);
    WriteQuoteHistoryHeader(file, type);
    TFinancialQuote q;
    q.QuoteSource = 1;
    BOOL aborted = FALSE;
    CTime time;
    while (const CIQFeedFields* f = walk.Next(&aborted, &time)) {
        q.QuoteTime.Set(CTimeEx(time - offset));
        q.Last = f->Float(2);
        q.TradeVolume = f->Int(3);
        q.Volume = f->Int(4);
        q.Bid = f->Float(5);
        q.Ask = f->Float(6);
        q.NumTrades = f->Int(7);
        q.BidSize = f->Int(8);
        q.AskSize = f->Int(9);
        WriteQuoteHistoryRow(file, &q, type, format);
    }
    return aborted ? 0 : 1;
}

int CIQFeedWorkRequest::WriteIntradayFile(const std::vector<std::string>& lines, CFile* file,
                                          CTimeSpan offset)
{
    const int type = GetSecurityTypeFromSymbol(m_strSymbol);
    const BOOL futuresForex = IsFutureOrForexType(type);
    const BOOL index = IsIndexSuffix(m_strSymbol);
    const CTime now(QxNow());
    CReplyWalk walk(lines);
    const CString format = MakePriceFileFormat(m_strSymbol, type, walk.FirstField3(), m_nSmallestDecimals);
    WriteIntradayCsvHeader(file);

    CMarketTimeFrame session;
    session.m_MarketID = GetMarketFromSymbol(m_strSymbol);
    CMarketTimeFrame slots(CTimeEx(CTime(0)), CTimeSpan(0, 0, m_nInterval > 0 ? m_nInterval : 1440, 0));
    slots.m_MarketID = session.m_MarketID;
    slots.m_bFuturesForex = futuresForex;

    TFinancialQuote q;
    q.QuoteSource = 1;
    float previousClose = 0.0f;
    CTime lastBarTime(0);
    CTime rememberedDay(0);
    BOOL aborted = FALSE;
    CTime time;
    CIQFeedFields next;
    while (const CIQFeedFields* f = walk.Next(&aborted, &time)) {
        q.Volume = 0;
        q.TradeVolume = 0;
        const CTime bar = time - offset;
        if (bar > now) continue;
        if (!futuresForex) {
            CTime open = GetMarketOpenOnDate(&session, bar, &offset);
            CTime close = GetMarketCloseOnDate(&session, bar, &offset);
            if (open > close) std::swap(open, close);
            if (bar < open || bar > close) continue;
        }
        q.QuoteTime.Set(CTimeEx(bar));
        q.High = f->Float(2);
        q.Low = f->Float(3);
        q.Open = f->Float(4);
        q.Last = f->Float(5);
        const int volume7 = f->Int(7);
        q.Volume = volume7 != 0 ? volume7 : f->Int(6);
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
        if (m_bPad == 1) {
            if (lastBarTime.GetTime() != 0) {
                // Filler rows at the slots the reply skipped between the previous bar and this one.
                slots.m_Time = CTimeEx(lastBarTime);
                TFinancialQuote filler = q;
                filler.Open = filler.Last = previousClose;
                const float open = q.Open;
                filler.High = std::max(previousClose, open);
                filler.Low = std::min(previousClose, open);
                filler.Volume = filler.TradeVolume = 0;
                for (CTime slot = futuresForex ? StepToPreviousBarTime(&slots) : GetPreviousBarTime(&slots);
                     slot > bar && slot.GetTime() > 0;
                     slot = futuresForex ? StepToPreviousBarTime(&slots) : GetPreviousBarTime(&slots)) {
                    filler.QuoteTime.Set(CTimeEx(slot));
                    WriteIntradayRow(file, filler, format);
                    slots.m_Time = CTimeEx(slot);
                }
            }
            lastBarTime = bar;
            previousClose = q.Last;
        }
        WriteIntradayRow(file, q, format);
    }
    return aborted ? 0 : 1;
}
