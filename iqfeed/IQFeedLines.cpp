/*
 * Turns the feed's text lines into system codes, quotes, fundamentals, news and depth entries.
 * CIQFeedFields cuts a line, a parser picks fields by number, and stream times are joined from a
 * date, a time text and the clock's market offset. Quotes have two layouts, chosen by protocol
 * version, which share the readers for numbers and tail. A quote parser that answers FALSE may
 * have filled part of the record, so the caller must drop it. The date memos are kept per thread
 * and need no lock.
 */
#include "iqfeed/IQFeedLines.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/base/StringHelpers.h"
#include "foundation/time/DateText.h"
#include "foundation/time/MarketCalendar.h"
#include "platform/core/Clock.h"

namespace iqfeed {

namespace {

struct KeywordCode {
    const char* keyword;
    int code;
};
// The whole keyword must match, so "KEY" does not catch "KEYOK" and the order of the entries does
// not matter.
constexpr std::array<KeywordCode, 14> kKeywords = {{
    {"SERVER DISCONNECTED", kSysServerDisconnected},
    {"SERVER CONNECTED", kSysServerConnected},
    {"KEY", kSysKey},
    {"KEYOK", kSysKeyOk},
    {"SERVER RECONNECT FAILED", kSysServerReconnectFailed},
    {"SYMBOL LIMIT REACHED", kSysSymbolLimitReached},
    {"IP", kSysIp},
    {"CUST", kSysCustomer},
    {"STATS", kSysStats},
    {"FUNDAMENTAL FIELDNAMES", kSysFundamentalFieldNames},
    {"UPDATE FIELDNAMES", kSysUpdateFieldNames},
    {"CURRENT UPDATE FIELDNAMES", kSysCurrentUpdateFieldNames},
    {"WATCHES", kSysWatches},
    {"CURRENT PROTOCOL", kSysCurrentProtocol},
}};

constexpr int kDateChars = 10;
constexpr int kTimeChars = 8;
constexpr BYTE kNoTickDirection = 183;
constexpr int kSecondsPerDay = 86400;
constexpr int kSecondDateTailBytes = 9;
constexpr int kMaxContentLetters = 10;
constexpr std::string_view kMidnight = "00:00:00";

// The local midnight of a date; a stream repeats the same date on every line, so the last one
// read is kept per thread and layout (while the zone setting stays).
struct TDateMemo {
    char text[kDateChars] = {};
    std::string zone;
    CTime date;
    bool valid = false;
};

BOOL ReadDate(std::string_view text, int yearAt, int monthAt, int dayAt, TDateMemo& memo, CTime* date)
{
    if (text.size() < kDateChars) return FALSE;
    const char* zone = std::getenv("TZ");
    const std::string_view zoneNow = zone ? zone : "";
    // A refused date is kept too, as time 0, and is refused again from the memo. The zone is part
    // of the key because the same text means another instant once TZ changes.
    if (memo.valid && std::memcmp(memo.text, text.data(), kDateChars) == 0 && memo.zone == zoneNow) {
        *date = memo.date;
        return memo.date.GetTime() != 0;
    }
    const std::string s(text.substr(0, kDateChars));
    // atoi stops at the first non-digit, so "03/15/2024" with positions 6, 0 and 3 gives 2024, 3
    // and 15; the separators themselves are not checked.
    const CTime t = MakeCheckedTime(std::atoi(s.c_str() + yearAt), std::atoi(s.c_str() + monthAt),
                                    std::atoi(s.c_str() + dayAt), 0, 0, 0);
    std::memcpy(memo.text, text.data(), kDateChars);
    memo.zone = zoneNow;
    memo.date = t;
    memo.valid = true;
    *date = t;
    return t.GetTime() != 0;
}

// "MM/DD/YYYY" (month at 0, day at 3, year at 6) as local midnight.
BOOL ReadMonthDayYear(std::string_view text, CTime* date)
{
    thread_local TDateMemo memo;
    return ReadDate(text, 6, 0, 3, memo, date);
}

// "YYYY-MM-DD" (year at 0, month at 5, day at 8) as local midnight.
BOOL ReadYearMonthDay(std::string_view text, CTime* date)
{
    thread_local TDateMemo memo;
    return ReadDate(text, 0, 5, 8, memo, date);
}

CTimeEx TimeOnDate(CTime date, const char* text, const TIQFeedClock& clock)
{
    CTimeEx t;
    t.SetTimeOfDay(date, text, &clock.MarketOffset);
    return t;
}

// A side's time from its field on today's date, or now when the field holds no time; a delayed
// quote's side times move back by the delay.
CTimeEx SideTime(const char* text, int delay, const TIQFeedClock& clock)
{
    CTimeEx t;
    if (!t.SetTimeOfDayToday(text, &clock.MarketOffset)) t = CTimeEx(CTime(QxNow()));
    // A delay of 15 takes off 15 * 60 + 2 = 902 seconds, also from the current time used as the
    // fallback. The 64-bit product keeps a large field from overflowing.
    if (delay > 0) t += CTimeSpan(-(static_cast<LONGLONG>(delay) * 60 + 2));
    return t;
}

// tradeKind stays -1 without a trade letter, and the readers test only whether it is 0 or more.
// Only the old layout clears valid, for an unknown letter.
struct TContents {
    int tradeKind = -1;
    bool ask = false, bid = false;
    bool valid = true;
};

TContents ReadContents5(std::string_view letters)
{
    TContents c;
    // Letters add up, and a later trade letter replaces an earlier one: "CEb" gives trade kind 1
    // and bid. Letters past the tenth are ignored.
    for (size_t i = 0; i < letters.size() && i < kMaxContentLetters; ++i) {
        switch (letters[i]) {
        case 'C': c.tradeKind = 0; break;
        case 'E': c.tradeKind = 1; break;
        case 'O': c.tradeKind = 2; break;
        case 'a': c.ask = true; break;
        case 'b': c.bid = true; break;
        default: break; // 'c', 'h', 'l', 'o', 's' and others: nothing the record keeps
        }
    }
    return c;
}

TContents ReadContentsOld(char letter)
{
    TContents c;
    switch (letter) {
    case 't': c.tradeKind = 0; break;
    case 'T': c.tradeKind = 1; break;
    case 'o': c.tradeKind = 2; break;
    case 'a': c.ask = true; break;
    // This letter marks both sides, which is why ParseQuoteOld must test bid before ask.
    case 'b': c.bid = c.ask = true; break;
    default: c.valid = false; break;
    }
    return c;
}

// Field numbers of the values both layouts carry.
struct TQuoteLayout {
    int last, netChange, extra2, volume, high, low, range, bid, ask, bidSize, askSize, tick, delay;
    int openInterest, open, spread, extra3, marketCap, mode1, mode2, trades, expiration, secondDate;
    int tradeSize;
};
// The values fill TQuoteLayout by position, so a member added or moved there must change in both
// tables. The seventh is range: field 14 here, 16 in the old layout.
constexpr TQuoteLayout kLayout5 = {64, 4,  5,  6,  7,  8,  14, 9,  10, 11, 12, 13,
                                   21, 15, 16, 18, 20, 39, 40, 41, 48, 42, 52, 60};
constexpr TQuoteLayout kLayoutOld = {32, 4,  5,  6,  8,  9,  16, 10, 11, 12, 13, 14,
                                     24, 18, 19, 21, 23, 45, 46, 47, 55, 48, 61, 7};
// The field read for the last price when the layout's own reads 0.
constexpr int kLastFallback = 3;

void ReadNumbers(const CIQFeedFields& f, const TQuoteLayout& l, TFinancialQuote& q)
{
    q.Last = f.Float(l.last) == 0.0f ? f.Float(kLastFallback) : f.Float(l.last);
    q.NetChange = f.Float(l.netChange);
    q.ExtraPrice2 = f.Float(l.extra2);
    q.Volume = f.Int(l.volume);
    q.High = f.Float(l.high);
    q.Low = f.Float(l.low);
    q.DayRange = f.Float(l.range);
    q.Bid = f.Float(l.bid);
    q.Ask = f.Float(l.ask);
    q.BidSize = f.Int(l.bidSize);
    q.AskSize = f.Int(l.askSize);
    q.TickDirection = static_cast<BYTE>(f.Int(l.tick));
    // Tested after the cast to a byte, so a field of 256 also becomes 0 and is replaced.
    if (q.TickDirection == 0) q.TickDirection = kNoTickDirection;
    q.ExtraInt2 = f.Int(l.openInterest);
    q.Open = f.Float(l.open);
    q.Spread = f.Float(l.spread);
    q.ExtraPrice3 = f.Float(l.extra3);
    q.MarketCap = f.Double(l.marketCap) * 1000.0;
    q.PriceFormat.Set(f.Int(l.mode1), f.Int(l.mode2));
    q.NumTrades = f.Int(l.trades);
    q.TradeVolume = f.Int(l.tradeSize);
}

// Expiration, real-time and trade flags, and the second date when its field ends the line.
BOOL ReadTail(const CIQFeedFields& f, const TQuoteLayout& l, const TContents& c, TFinancialQuote& q)
{
    q.QuoteStatusC = c.tradeKind >= 0 ? 1 : 0;
    q.QuoteStatusA = q.FeedInt == 0 ? 1 : 0;
    // The field counts days from now: 30 stores the current time plus 2592000 seconds. An empty
    // field stores 0, but the text "0" stores the current time.
    q.FundDates[8] = f.Length(l.expiration) > 0
                         ? QxNow() + static_cast<LONGLONG>(f.Int(l.expiration)) * kSecondsPerDay
                         : 0;
    if (f.Offset(l.secondDate) + kSecondDateTailBytes == f.LineLength() && q.ExtraPrice3 > 0.0f) {
        CTime date;
        if (!ReadMonthDayYear(f.View(l.secondDate), &date)) return FALSE;
        q.SecondDate = date.GetTime();
    }
    return TRUE;
}

CTimeEx Later(const CTimeEx& a, const CTimeEx& b)
{
    return b > a ? b : a;
}

BOOL ParseQuote5(const CIQFeedFields& f, const TIQFeedClock& clock, TFinancialQuote& q)
{
    constexpr int kTimeOfDay = 57, kTimeFallback = 66, kDate = 26, kContents = 68, kAskTime = 69,
                  kBidTime = 70;
    const int delay = f.Int(kLayout5.delay);
    q.FeedInt = delay;
    const TContents c = ReadContents5(f.View(kContents));
    // The probe only tests whether the text holds a time; the time is set again below on the
    // line's own date. Field 66 is tried when 57 fails, and the line is refused when both do.
    CTimeEx probe;
    const char* timeOfDay = f[kTimeOfDay];
    if (!probe.SetTimeOfDayToday(timeOfDay)) {
        timeOfDay = f[kTimeFallback];
        if (!probe.SetTimeOfDayToday(timeOfDay)) return FALSE;
    }
    CTime date;
    if (!ReadMonthDayYear(f.View(kDate), &date)) return FALSE;
    const CTimeEx lastTrade = TimeOnDate(date, timeOfDay, clock);
    q.QuoteTime1.Set(lastTrade);
    CTimeEx quoteTime, askTime, bidTime;
    // The quote time becomes the latest among the trade and the sides that the contents name. The
    // assignments inside the calls keep each side's own time for the steps below.
    if (c.tradeKind >= 0) quoteTime = lastTrade;
    if (c.ask) quoteTime = Later(quoteTime, askTime = SideTime(f[kAskTime], delay, clock));
    if (c.bid) quoteTime = Later(quoteTime, bidTime = SideTime(f[kBidTime], delay, clock));
    if (f.Length(kAskTime) >= kTimeChars) {
        const CTime quoteDate = quoteTime.GetTime();
        // 0 means the contents did not name this side. Its field is then placed on the quote's
        // date with no delay taken off, and midnight counts as no time.
        if (askTime == 0 && f.View(kAskTime) != kMidnight)
            askTime = TimeOnDate(quoteDate, f[kAskTime], clock);
        if (bidTime == 0 && f.View(kBidTime) != kMidnight)
            bidTime = TimeOnDate(quoteDate, f[kBidTime], clock);
    }
    q.QuoteTime.Set(quoteTime);
    q.QuoteTime2.Set(askTime);
    q.QuoteTime3.Set(bidTime);
    ReadNumbers(f, kLayout5, q);
    return ReadTail(f, kLayout5, c, q);
}

BOOL ParseQuoteOld(const CIQFeedFields& f, const TIQFeedClock& clock, TFinancialQuote& q)
{
    constexpr int kTimeOfDay = 17, kDate = 30, kBidTime = 56, kAskTime = 57;
    const int delay = f.Int(kLayoutOld.delay);
    q.FeedInt = delay;
    // The contents letter is the last character of the time field, as in "14:30:05t", so one
    // character alone cannot hold both a time and its letter.
    const std::string_view timeField = f.View(kTimeOfDay);
    if (timeField.size() < 2) return FALSE;
    const TContents c = ReadContentsOld(timeField.back());
    if (!c.valid) return FALSE;
    CTimeEx lastTrade;
    CTime date;
    // A missing or bad date does not refuse the line, unlike in ParseQuote5; the last trade's time
    // just stays unset.
    if (f.Length(kDate) == kDateChars && ReadMonthDayYear(f.View(kDate), &date))
        lastTrade = TimeOnDate(date, f[kTimeOfDay], clock);
    q.QuoteTime1.Set(lastTrade);
    CTimeEx quoteTime, askTime, bidTime;
    if (c.tradeKind >= 0) {
        quoteTime = lastTrade;
    } else if (c.bid) {
        quoteTime = askTime = bidTime = SideTime(f[kBidTime], delay, clock);
    } else if (c.ask) {
        quoteTime = askTime = SideTime(f[kAskTime], delay, clock);
    } else {
        return FALSE;
    }
    const CTime quoteDate = quoteTime.GetTime();
    if (bidTime == 0 && f.Length(kBidTime) == kTimeChars && f.View(kBidTime) != kMidnight)
        bidTime = TimeOnDate(quoteDate, f[kBidTime], clock);
    if (askTime == 0 && f.Length(kAskTime) == kTimeChars && f.View(kAskTime) != kMidnight)
        askTime = TimeOnDate(quoteDate, f[kAskTime], clock);
    q.QuoteTime.Set(quoteTime);
    q.QuoteTime2.Set(askTime);
    q.QuoteTime3.Set(bidTime);
    ReadNumbers(f, kLayoutOld, q);
    return ReadTail(f, kLayoutOld, c, q);
}

LONGLONG DateField(const CIQFeedFields& f, int index)
{
    if (f.Length(index) == 0) return 0;
    return ParseDateText(f[index]).GetTime();
}

void CopyText(char* target, int width, std::string_view text)
{
    // Longer text is cut and shorter text padded with zeros: with width 4, "ABCDEF" leaves "ABCD".
    // Text that fills the width gets no terminator here.
    std::memset(target, 0, static_cast<size_t>(width));
    std::memcpy(target, text.data(), std::min(text.size(), static_cast<size_t>(width)));
}

} // namespace

CString SystemKeyword(std::string_view line)
{
    line = TrimLineEnd(line);
    // The search starts at 2 to pass the comma of "S,". "S,KEY,123" is cut to "S,KEY", and the
    // loop below then leaves "KEY".
    const size_t comma = line.size() > 2 ? line.find(',', 2) : std::string_view::npos;
    std::string keyword(line.substr(0, comma));
    for (size_t at = keyword.find("S,"); at != std::string::npos; at = keyword.find("S,"))
        keyword.erase(at, 2);
    return CString(keyword.c_str());
}

int ClassifySystemMessage(std::string_view line)
{
    const CString keyword = SystemKeyword(line);
    for (const KeywordCode& k : kKeywords)
        if (keyword == k.keyword) return k.code;
    return kSysUnknown;
}

BOOL ParseCustomerLine(std::string_view line, TIQFeedCustomer& customer)
{
    CIQFeedFields f;
    // Split is limited to the number of fields demanded, so a longer line keeps its surplus in the
    // last one. A refused line leaves customer untouched.
    if (f.Split(line, kCustomerFields) < kCustomerFields) return FALSE;
    customer.RealTime = f.StartsWith(2, "real_time") ? 1 : 0;
    customer.Address = DottedIPv4ToNumber(f[3]);
    customer.Value4 = f.Int(4);
    customer.Value7 = f.Int(7);
    customer.SymbolLimit = f.Int(10);
    constexpr std::array<int, 6> kTextFields = {5, 6, 8, 11, 12, 13};
    for (size_t i = 0; i < kTextFields.size(); ++i)
        customer.Texts[i] = f[kTextFields[i]];
    return TRUE;
}

namespace {

// A version whose integer part an int holds; anything else ("1e300", "nan") is no protocol.
bool ProtocolFits(double version)
{
    // The limits lie one outside the int range because the cast drops the fraction: 2147483647.5
    // becomes 2147483647. Casting a value beyond them is undefined.
    return std::isfinite(version) && version > static_cast<double>(INT_MIN) - 1.0 &&
           version < static_cast<double>(INT_MAX) + 1.0;
}

} // namespace

TIQFeedProtocol MakeProtocol(double version)
{
    TIQFeedProtocol p;
    if (!ProtocolFits(version)) return p;
    p.Version = version;
    // Minor takes only the first decimal: 5.12 gives 5 and 1. As a double, 5.1 lies slightly below
    // its text, so its tenths come out just under 1 and would floor to 0 without the bias.
    p.Major = static_cast<int>(version);
    // The decimal is read from the text's value; the small bias keeps 4.9 from reading as 4.8999.
    p.Minor = static_cast<int>(std::floor((version - p.Major) * 10.0 + 1e-6));
    return p;
}

BOOL ParseProtocolLine(std::string_view line, TIQFeedProtocol& protocol)
{
    CIQFeedFields f;
    if (f.Split(line, kProtocolFields) < kProtocolFields) return FALSE;
    const double version = f.Double(2);
    if (!ProtocolFits(version)) return FALSE;
    protocol = MakeProtocol(version);
    return TRUE;
}

CString ParseUpdateFieldNames(std::string_view line)
{
    CIQFeedFields f;
    if (f.Split(line, kFieldNamesFields) < kFieldNamesFields) return CString();
    return f[2];
}

BOOL IsStatsLine(std::string_view line)
{
    return line.size() > 7 && line.starts_with("S,STATS");
}

BOOL ParseStatsLine(std::string_view line, TIQFeedStats& stats)
{
    CIQFeedFields f;
    if (!IsStatsLine(line) || f.Split(line, kStatsFields) < kStatsFields) return FALSE;
    // Compared at the start of the field, so "Not Connected" reads as not connected.
    stats.Connected = f.StartsWith(12, "Connected");
    stats.Value = f.Int(5);
    return TRUE;
}

void ResetStreamQuote(TFinancialQuote& quote)
{
    // Clears the record as raw bytes, so it may hold only members for which zero bytes are a valid
    // state, and none that owns memory.
    std::memset(static_cast<void*>(&quote), 0, sizeof(quote));
    quote.FeedInt = -1;
    quote.PriceFormat.Set(5, 2);
    quote.QuoteSource = 1;
}

BOOL IsNotFound(const CIQFeedFields& fields)
{
    // Field 3 is a number in quote and fundamental lines. Test this before parsing them, as they
    // would read the text as 0.
    return fields.StartsWith(3, "Not Found");
}

BOOL ParseQuote(const CIQFeedFields& fields, int protocolMajor, const TIQFeedClock& clock,
                TFinancialQuote& quote)
{
    // The newer layout reads up to field 70, so the split must be wide enough; a field beyond the
    // count reads as empty.
    return protocolMajor > 4 ? ParseQuote5(fields, clock, quote) : ParseQuoteOld(fields, clock, quote);
}

namespace {

// A field given in thousands, in units; a value whose units an int cannot hold is refused (0).
int ThousandsField(const CIQFeedFields& f, int index)
{
    // strtoll clamps a number too long for it to its own limit, so the range test refuses that as
    // well.
    const long long thousands = std::strtoll(f[index], nullptr, 10);
    constexpr long long kUnitsPerThousand = 1000;
    // INT_MAX / 1000 is 2147483, which gives 2147483000; 2147484 is refused before the
    // multiplication could overflow.
    if (thousands > INT_MAX / kUnitsPerThousand || thousands < INT_MIN / kUnitsPerThousand) return 0;
    return static_cast<int>(thousands * kUnitsPerThousand);
}

} // namespace

BOOL ParseFundamentals(const CIQFeedFields& f, TFinancialQuote& q)
{
    // No field count is checked: a field beyond the line's end reads as empty, so its member
    // becomes 0 and loses what the record held.
    q.PERatio = f.Float(3);
    q.AvgVolume = q.AvgVolume2 = f.Int(4);
    q.Week52High = f.Float(5);
    q.Week52Low = f.Float(6);
    q.FundFloat4 = f.Float(7);
    q.FundFloat5 = f.Float(8);
    q.FundFloat6 = f.Float(9);
    q.FundFloat7 = f.Float(10);
    q.Dividend = f.Float(11);
    q.FundDates[0] = DateField(f, 12);
    q.FundDates[1] = DateField(f, 13);
    q.QuoteCountB = f.Int(17);
    q.Earnings = f.Float(19);
    q.EstEarnings = f.Float(20);
    q.FundFloat11 = f.Float(21);
    q.FundFloat12 = f.Float(26) / 100.0f;
    q.Beta = f.Float(27);
    q.FundFloat14 = f.Float(29);
    q.FundFloat15 = f.Float(30);
    q.FundDates[2] = DateField(f, 31);
    q.FundFloat16 = f.Float(32);
    q.FundInt = ThousandsField(f, 33);
    q.PriceFormat.Set(f.Int(39), f.Int(40));
    q.FundInt4 = f.Int(43);
    q.FundInt5 = f.Int(44);
    for (int i = 0; i < 4; ++i)
        q.FundDates[3 + i] = DateField(f, 45 + i);
    q.FundFloat17 = f.Float(49);
    q.FundDates[7] = DateField(f, 50);
    q.FundFloat18 = f.Float(51);
    q.FundDates[8] = DateField(f, 52);
    q.FundValue = f.Float(53);
    q.QuoteStatusB = 1;
    q.FundamentalsFlag = 1;
    return TRUE;
}

CTime ParseNewsTime(std::string_view text)
{
    constexpr size_t kNewsTimeChars = 15;
    // "20240315 143005" has 15 characters: the date parts start at 0, 4 and 6, the time parts at
    // 9, 11 and 13. The character at 8 is skipped unchecked.
    if (text.size() != kNewsTimeChars) return CTime(0);
    const std::string s(text);
    auto number = [&s](size_t from, size_t count) { return std::atoi(s.substr(from, count).c_str()); };
    return MakeCheckedTime(number(0, 4), number(4, 2), number(6, 2), number(9, 2), number(11, 2),
                           number(13, 2));
}

BOOL ParseNewsLine(std::string_view line, CIQFeedFields& f, CNewsArticle& article)
{
    if (f.Split(line, kNewsFields) < kNewsFields) return FALSE;
    article.m_Source = f[1];
    article.m_KeyText.Format("%d", f.Int(2));
    CString symbols = f[3];
    // Only the outer colons go: ":AAA:BBB:" becomes "AAA:BBB".
    symbols.Trim(':');
    article.m_Symbols = symbols;
    article.m_Time = ParseNewsTime(f.View(4));
    article.m_Headline = f[5];
    return TRUE;
}

CString ParseSymbolNotFound(std::string_view line)
{
    std::string s(TrimLineEnd(line));
    // Spaces are hidden as '~' because the tokens are cut at spaces later; otherwise "AB C" would
    // become two tokens.
    std::replace(s.begin(), s.end(), ' ', '~');
    // Tokenize skips runs of separators, so an empty field gets a ']' to hold its place. "n,,AB"
    // becomes "n ] AB"; the second token is emptied below and the answer is empty, not "AB".
    for (size_t at = s.find(",,"); at != std::string::npos; at = s.find(",,"))
        s.replace(at, 2, ",],");
    std::replace(s.begin(), s.end(), ',', ' ');
    CString tokens[3];
    int nonEmpty = 0, pos = 0;
    const CString text(s.c_str());
    for (CString& token : tokens) {
        token = text.Tokenize(" ", pos);
        if (pos < 0) break;
        token.Replace('~', ' ');
        token.Remove(']');
        token.Trim();
        if (!token.IsEmpty()) ++nonEmpty;
    }
    return nonEmpty > 1 ? tokens[1] : CString();
}

BOOL ParseDepthLine(const CIQFeedFields& f, const TIQFeedClock& clock, TLevelIIQuote& e)
{
    const bool isU = f.View(0) == std::string_view("U");
    // The refusals here and at the date come before the first write, so FALSE leaves the entry as
    // it was.
    if (f.GetCount() < (isU ? kDepthFieldsU : kDepthFields2Z) || f.Length(1) == 0) return FALSE;
    CTime date;
    if (!ReadYearMonthDay(f.View(8), &date)) return FALSE;
    e.Symbol = CFinancialSymbol(f[1]);
    CopyText(e.MMID, TLevelIIQuote::kMarketMakerBytes - 1, f.View(2));
    e.Bid = f.Float(3);
    e.Ask = f.Float(4);
    e.BidSize = f.Int(5);
    e.AskSize = f.Int(6);
    e.BidTime = TimeOnDate(date, f[7], clock);
    e.AskTime = TimeOnDate(date, f[isU ? 12 : 10], clock);
    auto firstByte = [&f](int index) { return static_cast<BYTE>(f[index][0]); };
    // Number is written only for "U" and ThirdFlag only for the other lines; the member not
    // written keeps its earlier value.
    if (isU) {
        CopyText(e.Condition, TLevelIIQuote::kConditionBytes - 1, f.View(10));
        e.Number = f.Int(11);
        e.BidFlag = firstByte(13);
        e.AskFlag = firstByte(14);
    } else {
        CopyText(e.Condition, TLevelIIQuote::kConditionBytes - 1, f.View(9));
        e.BidFlag = firstByte(11);
        e.AskFlag = firstByte(12);
        e.ThirdFlag = firstByte(13);
    }
    // A side without size carries no price: a bid of 10.5 with size 0 is stored as 0.
    if (e.BidSize <= 0) e.Bid = 0.0f;
    if (e.AskSize <= 0) e.Ask = 0.0f;
    return TRUE;
}

int ParsePortText(const CString& text)
{
    constexpr long kMaxPort = 65535;
    const char* s = text;
    if (!*s) return -1;
    for (const char* p = s; *p; ++p)
        if (*p < '0' || *p > '9') return -1;
    // Checked before strtol so that the number fits a long. "70000" passes here but fails the
    // range, "00080" gives 80 and "0" gives -1.
    if (std::strlen(s) > 5) return -1;
    const long port = std::strtol(s, nullptr, 10);
    return port >= 1 && port <= kMaxPort ? static_cast<int>(port) : -1;
}

BOOL IsSafeSymbol(std::string_view symbol)
{
    if (symbol.empty() || symbol.size() > kMaxSymbolSend) return FALSE;
    // A comma would split the symbol into two fields of a line, and a line feed would end it. The
    // cast keeps bytes from 0x80 up from turning negative and counting as below 0x20.
    for (const char ch : symbol)
        if (ch == ',' || static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) return FALSE;
    return TRUE;
}

} // namespace iqfeed
