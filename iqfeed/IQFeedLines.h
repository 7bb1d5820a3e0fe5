// The readers of IQFeed's text lines: pure functions from a line (or its fields) to the values
// the client keeps or delivers. The client's connections call them on their worker threads.
#pragma once

#include <string_view>

#include "foundation/market/NewsArticle.h"
#include "foundation/market/TFinancialQuote.h"
#include "foundation/market/TLevelIIQuote.h"
#include "iqfeed/IQFeedFields.h"
#include "platform/core/String.h"
#include "platform/core/Time.h"

namespace iqfeed {

// Field counts of the line layouts.
constexpr int kStatsFields = 21;
constexpr int kCustomerFields = 14;
constexpr int kProtocolFields = 3;
constexpr int kFieldNamesFields = 3;
constexpr int kRegionalFields = 12;
constexpr int kNewsFields = 6;
constexpr int kQuoteFields5 = 71;
constexpr int kQuoteFieldsOld = 67;
constexpr int kFundamentalFields = 56;
constexpr int kDepthFieldsU = 15;
constexpr int kDepthFields2Z = 14;
// The symbol limit of an account until its customer line says otherwise.
constexpr int kDefaultSymbolLimit = 125;
// Longest symbol the client sends.
constexpr int kMaxSymbolSend = 64;

// Codes of the system messages ("S" lines).
enum eSystemMessage {
    kSysUnknown = -1,
    kSysServerDisconnected = 0,
    kSysServerConnected = 1,
    kSysKey = 2,
    kSysKeyOk = 3,
    kSysServerReconnectFailed = 4,
    kSysSymbolLimitReached = 5,
    kSysIp = 6,
    kSysCustomer = 7,
    kSysStats = 8,
    kSysFundamentalFieldNames = 9,
    kSysUpdateFieldNames = 10,
    kSysCurrentUpdateFieldNames = 11,
    kSysWatches = 12,
    kSysCurrentProtocol = 13,
};

// The keyword: the text before the first comma at or after the third character (the whole line
// without its carriage return when there is none), with every "S," removed.
CString SystemKeyword(std::string_view line);
int ClassifySystemMessage(std::string_view line);

// The account values of a customer line ("S,CUST,...", 14 fields).
struct TIQFeedCustomer {
    int RealTime = -1;
    DWORD Address = 0;
    int Value4 = -1;
    int Value7 = -1;
    int SymbolLimit = kDefaultSymbolLimit;
    CString Texts[6];
};
BOOL ParseCustomerLine(std::string_view line, TIQFeedCustomer& customer);

// The protocol of a "CURRENT PROTOCOL" line: version, its integer part and first decimal.
struct TIQFeedProtocol {
    double Version = 4.9;
    int Major = 4;
    int Minor = 9;
};
BOOL ParseProtocolLine(std::string_view line, TIQFeedProtocol& protocol);
TIQFeedProtocol MakeProtocol(double version);

// The field list of an "UPDATE FIELDNAMES" line, empty when the line has none.
CString ParseUpdateFieldNames(std::string_view line);

// An admin statistics line ("S,STATS", 21 fields): whether the feed is connected (field 12)
// and field 5 (the number of watched symbols).
struct TIQFeedStats {
    BOOL Connected = FALSE;
    int Value = 0;
};
BOOL IsStatsLine(std::string_view line);
BOOL ParseStatsLine(std::string_view line, TIQFeedStats& stats);

// Times in the lines are market time; the client takes its market-time offset off them.
struct TIQFeedClock {
    CTimeSpan MarketOffset;
};

// A fresh quote record as the client fills it: cleared, delay -1, price format 5 and 2, mode 1.
void ResetStreamQuote(TFinancialQuote& quote);
// Field 3 of a quote or fundamental line says the symbol is unknown to the feed.
BOOL IsNotFound(const CIQFeedFields& fields);
// A quote line ("Q" or "P") already split into kQuoteFields5 (protocol major above 4) or
// kQuoteFieldsOld fields, into a fresh record (symbol not included). FALSE when the line has
// no usable time or date.
BOOL ParseQuote(const CIQFeedFields& fields, int protocolMajor, const TIQFeedClock& clock,
                TFinancialQuote& quote);
// A fundamental line ("F", kFundamentalFields fields).
BOOL ParseFundamentals(const CIQFeedFields& fields, TFinancialQuote& quote);
// A news line ("N", 6 fields): source, story number (the key text), symbols, time, headline.
BOOL ParseNewsLine(std::string_view line, CIQFeedFields& scratch, CNewsArticle& article);
// A news time "YYYYMMDD HHMMSS" as local time; 0 for any other length or a value out of range.
CTime ParseNewsTime(std::string_view text);
// The symbol of an "n" line, empty when the line names none.
CString ParseSymbolNotFound(std::string_view line);
// A depth line ("U": kDepthFieldsU fields, "2" or "Z": kDepthFields2Z) into an entry. Fields
// the line kind does not carry keep their values. A line without a symbol or a date is no entry.
BOOL ParseDepthLine(const CIQFeedFields& fields, const TIQFeedClock& clock, TLevelIIQuote& entry);

// A port setting: a whole number from 1 to 65535, else -1.
int ParsePortText(const CString& text);
// A symbol the client may put in a command: 1..64 bytes, no comma and no control byte.
BOOL IsSafeSymbol(std::string_view symbol);

} // namespace iqfeed
