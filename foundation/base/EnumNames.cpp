/*
 * Turns numeric codes into display texts, finds a sector code from its name, and picks the text
 * and colours of a trade signal. Codes that run without gaps index a text array through FromRange,
 * which is told the first code; the data source goes through Lookup with explicit pairs. A code
 * outside its table gives a fallback text instead of an error. The tables are constant, so the
 * functions share no changing state.
 */
#include "foundation/base/EnumNames.h"

#include <iterator>

namespace {

struct NamedValue {
    int value;
    const char* text;
};

template <size_t N> CString Lookup(const NamedValue (&table)[N], int value, const char* fallback)
{
    for (const NamedValue& row : table)
        if (row.value == value) return row.text;
    return fallback;
}

// Texts indexed from a first value.
template <size_t N>
CString FromRange(const char* const (&texts)[N], int first, int value, const char* fallback)
{
    // With first at −1, type −1 gives index 0 and type 7 gives index 8, the last of nine texts;
    // type 8 falls back. Position carries the meaning, so a text inserted in the middle would
    // rename the codes after it.
    const int i = value - first;
    return i >= 0 && i < static_cast<int>(N) ? CString(texts[i]) : CString(fallback);
}

const char* const kSecurityTypeNames[] = {"Null",  "Stock",  "Mutual Fund", "Index", "Future",
                                          "Forex", "Option", "Cash",        "NA"};
// Must stay parallel to kSecurityTypeNames, because the same codes, −1 to 7, index both.
const char* const kSecurityTypeDescriptions[] = {
    "Null Security",        "Stock Security Type",  "Mutual Fund Security Type",
    "Index Security Type",  "Future Security Type", "Forex Security Type",
    "Option Security Type", "Cash Security Type",   "No Security Type"};
const char* const kSectorNames[] = {"Unknown",        "Basic Materials", "Conglomerates", "Construction",
                                    "Consumer Goods", "Financial",       "Healthcare",    "Industrial Goods",
                                    "Services",       "Technology",      "Utilities"};
const char* const kTradePointNames[] = {"Open",
                                        "Close",
                                        "High",
                                        "Low",
                                        "(Open + Close) / 2",
                                        "(Open + Low) / 2",
                                        "(Close + Low) / 2",
                                        "(High + Low) / 2",
                                        "(High + Open) / 2",
                                        "(High + Close) / 2",
                                        "(High + Low + Close) / 3",
                                        "(High + Low + Open) / 3",
                                        "(High + Low + Close + Open) / 4",
                                        "Stop Loss"};
// Read from −2: Wait is −2, Hold −1, Buy Long 0 and Misc. Expense 10. The first six line up with
// the trade signal numbers −2 to 3.
const char* const kTransactionTypeNames[] = {"Wait",         "Hold",        "Buy Long", "Sell Long",
                                             "Short Sell",   "Cover Short", "Dividend", "Dividend Reinvest",
                                             "Shares In",    "Shares Out",  "Split",    "Misc Income",
                                             "Misc. Expense"};
// Both numberings of the same bar lengths, from value 1.
const char* const kBarPeriodNames[] = {"Hourly",  "55 min.", "50 min.", "45 min.", "40 min.", "35 min.",
                                       "30 min.", "25 min.", "20 min.", "15 min.", "10 min.", "5 min."};
// Hourly is last here but first in kBarPeriodNames, which shifts the rest by one: 2 is 50 min.
// here and 55 min. there. A value must therefore go to the function for its own numbering.
const char* const kIntradayPeriodNames[] = {"55 min.", "50 min.", "45 min.", "40 min.", "35 min.", "30 min.",
                                            "25 min.", "20 min.", "15 min.", "10 min.", "5 min.",  "Hourly"};

// These texts must be in lower case, since GetSectorFromName lowers only the name it is given.
// Rows may share a value, as financial and finance share 5.
const NamedValue kSectorAliases[] = {{1, "basic materials"}, {2, "conglomerates"},    {3, "construction"},
                                     {4, "consumer goods"},  {5, "financial"},        {5, "finance"},
                                     {6, "healthcare"},      {7, "industrial goods"}, {8, "services"},
                                     {9, "technology"},      {10, "utilities"},       {0, "unknown"}};

constexpr COLORREF kGreen = 0x007F00;
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kBlue = 0xFF0000;
// The low byte is red, so this is red 255, green 214, blue 0.
constexpr COLORREF kGold = 0x00D6FF;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0;

} // namespace

CString GetDataSourceName(int source)
{
    static const NamedValue table[] = {{-2, "Offline"},
                                       {-1, "Yahoo Historical"},
                                       {0, "Yahoo Historical"},
                                       {1, "IQFeed"},
                                       {2, "Yahoo Intraday"}};
    return Lookup(table, source, "Yahoo");
}

CString GetSecurityTypeName(int type)
{
    return FromRange(kSecurityTypeNames, -1, type, "Unknown");
}

CString GetSecurityTypeDescription(int type)
{
    return FromRange(kSecurityTypeDescriptions, -1, type, "Unknown Security Type");
}

CString GetSectorName(int sector)
{
    return FromRange(kSectorNames, 0, sector, "Unknown");
}

// The name "unknown" is a real match and gives 0, which callers can tell from the −1 of a name
// without a row.
int GetSectorFromName(const CString& name)
{
    CString lower = name;
    lower.MakeLower();
    for (const NamedValue& row : kSectorAliases)
        if (lower == row.text) return row.value;
    return -1;
}

CString GetTradePointName(int point)
{
    return FromRange(kTradePointNames, 0, point, "Unknown Trade Point");
}

CString GetTransactionTypeName(int type)
{
    return FromRange(kTransactionTypeNames, -2, type, "Unknown");
}

CString GetTradeSystemTypeName(int kind, const CString& defaultText)
{
    switch (kind) {
    case 0: return "Genetically Optimized MA Crossover w/Allowance";
    case 1: return "Genetically Trained Synaptors (Advanced)";
    default: return defaultText;
    }
}

CString GetBarPeriodName(int period)
{
    // Values outside 1 to 12 read as Daily, so a daily bar needs no row.
    return FromRange(kBarPeriodNames, 1, period, "Daily");
}

CString GetIntradayPeriodName(int period)
{
    return FromRange(kIntradayPeriodNames, 1, period, "Hourly");
}

// Position mode 1 first rewrites the signal, then the switch turns the rewritten signal into text
// and colour. In that mode signal 0 reads "Hold Long" in green on white, and shownSignal receives
// −1 instead of 0.
CString FormatTradeSignalText(int signal, int positionMode, BOOL firstExit, BOOL secondExit,
                              COLORREF* textColour, COLORREF* backColour, int* shownSignal)
{
    COLORREF text = kBlack;
    COLORREF back = kWhite;
    const bool exit = firstExit || secondExit;
    CString position;
    if (positionMode == 1) {
        if (signal == 0) {
            position = " Long";
            text = kGreen;
            signal = -1;
        } else if (signal == 2) {
            position = " Short";
            text = kRed;
            signal = -1;
        } else if ((signal == 1 || signal == 3) && exit) {
            // With an exit flag set, a sell or cover has closed the position, so it reads Wait.
            // With neither flag the signal stays 1 or 3 and ends as Partial Sell or Partial Cover.
            signal = -2;
        }
    }
    CString result;
    bool traded = true;
    switch (signal) {
    case -2:
        result = "Wait";
        text = kBlue;
        traded = false;
        break;
    case -1:
        // Leaves the text colour alone, so the green or red chosen for a held position survives; a
        // plain hold stays black.
        result = "Hold" + position;
        traded = false;
        break;
    case 0:
        result = "Buy";
        text = kGreen;
        break;
    case 1:
        result = exit ? "Sell" : "Partial Sell";
        text = kRed;
        break;
    case 2:
        result = "Short";
        text = kRed;
        break;
    case 3:
        result = exit ? "Cover" : "Partial Cover";
        text = kGreen;
        break;
    default:
        result = "Unknown";
        traded = false;
        break;
    }
    // Gold marks only signals that are still 0 to 3 after the rewriting; wait, hold and unknown
    // stay on white.
    if (traded) back = kGold;
    if (textColour) *textColour = text;
    if (backColour) *backColour = back;
    if (shownSignal) *shownSignal = signal;
    return result;
}
