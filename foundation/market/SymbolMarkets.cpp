/*
 * Finds a symbol's market by hashing the text after its last suffix mark and searching a table of
 * known hashes. The market number then leads to a country code through a second table. Whether a
 * market uses a country code is answered from a list of its own, so a change to one table does not
 * reach the other.
 */
#include "foundation/market/SymbolMarkets.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace {

struct SuffixMarket {
    int hash;
    int market;
};

// Suffix hashes (see SuffixHash) and their markets.
constexpr SuffixMarket kSuffixMarkets[] = {
    {103, 1},   {123, 2},   {2425, 3},  {120, 4},   {22, 5},    {1535, 5},  {1433, 6},
    {1938, 7},  {2645, 7},  {1518, 8},  {117, 9},   {1426, 9},  {2438, 9},  {4, 10},
    {6, 10},    {8, 10},    {109, 10},  {507, 10},  {509, 10},  {726, 10},  {1315, 10},
    {2134, 10}, {2021, 11}, {1119, 12}, {1215, 13}, {1517, 13}, {1933, 13}, {1121, 14},
    {121, 15},  {922, 16},  {1728, 17}, {1930, 17}, {1223, 18}, {2437, 19}, {1920, 20},
    {2640, 21}, {1227, 22}, {518, 23},  {928, 24},  {114, 25},  {305, 25},  {316, 25},
    {619, 25},  {911, 25},  {2039, 26}, {19, 27},   {2343, 28}, {1113, 29}, {12, 30},
};

struct CountryCode {
    int market;
    const char* code;
};

// Markets may share a code, as 3 and 21 do, so a code does not lead back to one market.
constexpr CountryCode kCountryCodes[] = {
    {1, "ar"},  {3, "au"},  {21, "au"}, {4, "br"},  {5, "ca"},  {7, "cn"},
    {9, "fr"},  {10, "de"}, {12, "hk"}, {13, "in"}, {16, "it"}, {17, "kr"},
    {19, "mx"}, {24, "sg"}, {25, "es"}, {28, "tw"}, {30, "uk"},
};

constexpr int kMarketsWithCountryCode[] = {0, 2, 3, 8, 14, 15, 18, 20, 21, 22, 24, 26, 27, 29, 30};

// Each lower-case letter's place in the alphabet, weighted by 100 * position + 1.
int SuffixHash(const CString& suffix)
{
    int h = 0;
    for (int i = 0; i < suffix.GetLength(); ++i) {
        const int c = std::tolower(static_cast<unsigned char>(suffix[i]));
        // For "pa" this gives 16 * 1 + 1 * 101 = 117, which is market 9. Two-letter suffixes
        // cannot share a hash, because the first letter adds at most 26 while the second counts in
        // steps of 101.
        h += (c - 96) * (100 * i + 1);
    }
    return h;
}

} // namespace

int GetMarketFromSymbol(const CString& symbol)
{
    const int backslash = symbol.ReverseFind('\\');
    // A backslash takes precedence over a dot wherever the two stand: "A.B\pa" is looked up by
    // "pa". A mark with nothing after it counts as no suffix.
    const int mark = backslash >= 0 ? backslash : symbol.ReverseFind('.');
    if (mark < 0 || mark + 1 >= symbol.GetLength()) return 0;
    const int h = SuffixHash(symbol.Mid(mark + 1));
    for (const auto& s : kSuffixMarkets)
        if (s.hash == h) return s.market;
    return 0;
}

CString GetMarketCountryCode(int market)
{
    for (const auto& c : kCountryCodes)
        if (c.market == market) return c.code;
    return CString();
}

BOOL MarketUsesCountryCode(int market)
{
    return std::find(std::begin(kMarketsWithCountryCode), std::end(kMarketsWithCountryCode), market) !=
           std::end(kMarketsWithCountryCode);
}
