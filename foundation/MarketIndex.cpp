/*
 * Hashes the letters after a symbol's last dot, ignoring case, and looks the sum up in a table of
 * markets. The result is 0 when there is no dot, nothing follows it, a backslash comes after it,
 * or the sum is not in the table.
 */
#include "foundation/MarketIndex.h"

#include <cctype>

namespace {

struct SuffixMarket {
    int hash;
    int market;
};

// The suffix hashes of the known exchanges.
constexpr SuffixMarket kSuffixMarkets[] = {
    {103, 1},   {123, 2},   {2425, 3},  {120, 4},   {22, 5},    {1535, 5},  {1433, 6},
    {1938, 7},  {2645, 7},  {1518, 8},  {117, 9},   {1426, 9},  {2438, 9},  {4, 10},
    {6, 10},    {8, 10},    {109, 10},  {507, 10},  {509, 10},  {726, 10},  {1315, 10},
    {2134, 10}, {2021, 11}, {1119, 12}, {1215, 13}, {1517, 13}, {1933, 13}, {1121, 14},
    {121, 15},  {922, 16},  {1728, 17}, {1930, 17}, {1223, 18}, {2437, 19}, {1920, 20},
    {2640, 21}, {1227, 22}, {518, 23},  {928, 24},  {114, 25},  {305, 25},  {316, 25},
    {619, 25},  {911, 25},  {2039, 26}, {19, 27},   {2343, 28}, {1113, 29}, {12, 30},
};

} // namespace

int GetMarketFromSymbol(const CString& symbol)
{
    const std::string text(symbol.GetString());
    const size_t slash = text.rfind('\\');
    const size_t dot = text.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return 0;
    const std::string suffix = text.substr(dot + 1);
    if (suffix.empty()) return 0;
    long long h = 0;
    // Letters count 1 to 26, weighted 1, 101, 201 and so on by position. For ".TO" that is 20 * 1
    // + 15 * 101 = 1535, market 5. A new table entry needs its sum worked out the same way.
    for (size_t i = 0; i < suffix.size(); ++i) {
        const int c = std::tolower(static_cast<unsigned char>(suffix[i]));
        h += static_cast<long long>(c - 96) * static_cast<long long>(100 * i + 1);
    }
    for (const SuffixMarket& entry : kSuffixMarkets)
        if (entry.hash == h) return entry.market;
    return 0;
}
