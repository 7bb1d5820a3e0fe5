/*
 * Formats quotes as comma-separated text and writes them to an open file. A header function and
 * its row function form a pair: the intraday pair has one fixed set of columns, while the history
 * pair picks its columns from the security type. Both history functions therefore need the same
 * type for one file, or the rows will not match the header.
 */
#include "foundation/data/QuoteCsv.h"

#include "foundation/files/FileText.h"
#include "foundation/market/TFinancialQuote.h"
#include "platform/core/File.h"

void WriteIntradayCsvHeader(CFile* file)
{
    if (!file) return;
    static const char kHeader[] = "Date,Time,Open,High,Low,Close,Volume\r\n";
    // The size of the array includes the terminating zero, which must not reach the file.
    file->Write(kHeader, sizeof(kHeader) - 1);
}

void WriteQuoteCsvLine(CFile* file, const TFinancialQuote* quote, const void*, const CString& priceFormat)
{
    if (!file || !quote) return;
    const CTime when = quote->QuoteTime.Get().GetTime();
    CString line = when.Format("%Y-%m-%d") + "," + when.Format("%#I:%M %p");
    // Copied out of the packed record first: its fields are not aligned for references.
    const float prices[] = {float(quote->Open), float(quote->High), float(quote->Low), float(quote->Last)};
    for (float price : prices) {
        CString text;
        // The caller's format is applied to a single double, so it must hold exactly one
        // floating-point conversion.
        text.Format(priceFormat, static_cast<double>(price));
        line += "," + text;
    }
    CString volume;
    // The volume closes the line, so its format carries the line break as well.
    volume.Format(",%i\r\n", quote->Volume);
    line += volume;
    file->Write(static_cast<LPCSTR>(line), static_cast<UINT>(line.GetLength()));
}

namespace {

constexpr int kFutureType = 3;
constexpr int kForexType = 4;

CString FormatPrice(const CString& priceFormat, float price)
{
    CString text;
    text.Format(priceFormat, static_cast<double>(price));
    return text;
}

CString FormatCount(int value)
{
    CString text;
    text.Format("%i", value);
    return text;
}

} // namespace

void WriteQuoteHistoryHeader(CFile* file, int securityType)
{
    const char* header = securityType == kFutureType ? "Date,Time,Close,Volume\r\n"
                         : securityType == kForexType
                             ? "Date,Time,Close\r\n"
                             : "Date,Time,Close,Volume,Trade Volume,Num Trades,Bid,Bid Size,Ask,Ask Size\r\n";
    WriteStringToCFile(file, header);
}

// The columns grow with the type: three for forex, four for futures and ten for the others. The
// first three are shared, so only the tail depends on the type.
void WriteQuoteHistoryRow(CFile* file, const TFinancialQuote* quote, int securityType,
                          const CString& priceFormat)
{
    if (!file || !quote) return;
    const CTime when = quote->QuoteTime.Get().GetTime();
    CString line =
        FormatDateYMD(when) + "," + when.Format("%#I:%M:%S %p") + "," + FormatPrice(priceFormat, quote->Last);
    if (securityType == kFutureType) {
        line += "," + FormatCount(quote->Volume);
    } else if (securityType != kForexType) {
        const int tradeVolume = quote->QuoteStatusC != 0 ? quote->TradeVolume : 0;
        line += "," + FormatCount(quote->Volume) + "," + FormatCount(tradeVolume) + "," +
                FormatCount(quote->NumTrades) + "," + FormatPrice(priceFormat, quote->Bid) + "," +
                FormatCount(quote->BidSize) + "," + FormatPrice(priceFormat, quote->Ask) + "," +
                FormatCount(quote->AskSize);
    }
    WriteStringToCFile(file, line + "\r\n");
}
