// The written form of intraday price files: the header line and one bar per line.
#pragma once

#include "platform/core/String.h"

class CFile;
struct TFinancialQuote;

// "Date,Time,Open,High,Low,Close,Volume" and CR LF; nothing for a null file.
void WriteIntradayCsvHeader(CFile* file);
// The quote's date ("%Y-%m-%d"), time ("%#I:%M %p"), open, high, low and close (Last) in the price
// format, and the volume, then CR LF. Nothing for a null file or quote. The third argument is
// not used.
void WriteQuoteCsvLine(CFile* file, const TFinancialQuote* quote, const void* unused,
                       const CString& priceFormat);
