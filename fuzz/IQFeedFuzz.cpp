// The readers of the IQFeed feed's lines: one line from the input through the reader that the
// client would give it, by the line's own first letter, and through the system-message readers.
#include <cstdint>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "iqfeed/IQFeedLines.h"

using namespace iqfeed;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zevafuzz::Bytes input(data, size);
    // Protocol 4 or 5, by the lowest bit of the first byte.
    const int protocolMajor = 4 + (input.Byte() & 1);
    const std::string_view line = input.Rest();

    TIQFeedClock clock;
    // One hour: the arguments are days, hours, minutes and seconds.
    clock.MarketOffset = CTimeSpan(0, 1, 0, 0);
    CIQFeedFields fields;
    // front() on an empty view is undefined, so an empty line becomes 0, which matches no letter
    // and goes to the default.
    switch (line.empty() ? 0 : line.front()) {
    case 'Q':
    case 'P': {
        TFinancialQuote quote;
        ResetStreamQuote(quote);
        // The field count and the parser must follow the same protocol: a line split for 5 is also
        // parsed as 5.
        fields.Split(line, protocolMajor > 4 ? kQuoteFields5 : kQuoteFieldsOld);
        // A "not found" answer is no quote and stops here.
        if (!IsNotFound(fields)) ParseQuote(fields, protocolMajor, clock, quote);
        break;
    }
    case 'F': {
        TFinancialQuote quote;
        ResetStreamQuote(quote);
        fields.Split(line, kFundamentalFields);
        ParseFundamentals(fields, quote);
        break;
    }
    case 'N': {
        CNewsArticle article;
        ParseNewsLine(line, fields, article);
        break;
    }
    case 'n': (void)ParseSymbolNotFound(line); break;
    case 'U':
    case '2':
    case 'Z': {
        TLevelIIQuote entry{};
        // 'U' lines are split to another field count than '2' and 'Z' lines, though one parser
        // reads all three.
        fields.Split(line, line.front() == 'U' ? kDepthFieldsU : kDepthFields2Z);
        ParseDepthLine(fields, clock, entry);
        break;
    }
    default: {
        (void)SystemKeyword(line);
        TIQFeedCustomer customer;
        TIQFeedProtocol protocol;
        TIQFeedStats stats;
        // The line's class picks at most one of these readers; the time, port and symbol readers
        // after the switch take the line whatever its class.
        switch (ClassifySystemMessage(line)) {
        case kSysCustomer: ParseCustomerLine(line, customer); break;
        case kSysCurrentProtocol: ParseProtocolLine(line, protocol); break;
        case kSysUpdateFieldNames:
        case kSysCurrentUpdateFieldNames: (void)ParseUpdateFieldNames(line); break;
        case kSysStats: ParseStatsLine(line, stats); break;
        default: break;
        }
        (void)ParseNewsTime(line);
        (void)ParsePortText(CString(line));
        (void)IsSafeSymbol(line);
        break;
    }
    }
    return 0;
}
