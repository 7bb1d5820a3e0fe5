#include "foundation/QuoteCsv.h"

#include "foundation/TFinancialQuote.h"
#include "platform/core/File.h"

void WriteIntradayCsvHeader(CFile* file)
{
    if (!file) return;
    static const char kHeader[] = "Date,Time,Open,High,Low,Close,Volume\r\n";
    file->Write(kHeader, sizeof(kHeader) - 1);
}

void WriteQuoteCsvLine(CFile* file, const TFinancialQuote* quote, const void*, const CString& priceFormat)
{
    if (!file || !quote) return;
    const CTime when = quote->QuoteTime.Get().GetTime();
    CString line = when.Format("%Y-%m-%d") + "," + when.Format("%#I:%M %p");
    for (float price : {quote->Open, quote->High, quote->Low, quote->Last}) {
        CString text;
        text.Format(priceFormat, static_cast<double>(price));
        line += "," + text;
    }
    CString volume;
    volume.Format(",%i\r\n", quote->Volume);
    line += volume;
    file->Write(static_cast<LPCSTR>(line), static_cast<UINT>(line.GetLength()));
}
