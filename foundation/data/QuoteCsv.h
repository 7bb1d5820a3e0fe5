// The written forms of intraday price files (one bar per line) and of quote histories and tick
// files (one quote per line): header lines and rows, each line ended by CR LF.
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

// The quote-history header by security type: "Date,Time,Close,Volume" for futures (3),
// "Date,Time,Close" for forex (4), else "Date,Time,Close,Volume,Trade Volume,Num Trades,Bid,
// Bid Size,Ask,Ask Size". Nothing for a null file.
void WriteQuoteHistoryHeader(CFile* file, int securityType);
// One quote in the header's columns: date "%Y-%m-%d", time "%#I:%M:%S %p", prices in the price
// format, counts as integers. The trade volume is the quote's only when its trade flag
// (QuoteStatusC) is set, else 0. Nothing for a null file or quote.
void WriteQuoteHistoryRow(CFile* file, const TFinancialQuote* quote, int securityType,
                          const CString& priceFormat);
