/*
 * Converts colour and position lists between text and arrays. Both parsers first count the
 * non-empty items to fix how many to take, then walk the text with ForEachItem and convert item by
 * item; a colour item is tried as a name before it is read as numbers. Malformed text produces
 * some value rather than an error. Positions are read and written in the "C" locale, so a saved
 * list does not depend on the user's settings.
 */
#include "controls/common/ColorList.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>
#include <string_view>

namespace {

// Names are not stored, only their hashes, so two names with the same hash could not be told
// apart. The lookup is a binary search: a new entry must go in at its sorted place.
struct NamedColor {
    uint32_t hash;
    int red, green, blue; // red -1: the name counts as unknown
};

// Sorted by hash.
constexpr NamedColor kColorNames[] = {
    {110651, 77, 166, 244},  {113863, 255, 0, 0},     {117867, 155, 222, 66},  {158638, 9, 255, 187},
    {161840, 0, 0, 255},     {164950, 255, 89, 124},  {167751, 127, 127, 127}, {168759, -1, -1, -1},
    {202192, 255, 255, 220}, {203193, 0, 0, 0},       {207412, 252, 221, 255}, {212413, 0, 255, 0},
    {217929, 255, 255, 255}, {226736, 174, 145, 120}, {268588, 255, 150, 0},   {283104, 128, 0, 0},
    {283316, 177, 0, 195},   {283718, 255, 125, 125}, {290720, 255, 255, 0},   {345477, 245, 0, 0},
    {349483, 127, 0, 0},     {354795, 0, 212, 255},   {364006, 200, 200, 200}, {385214, 0, 127, 0},
    {385720, 40, 17, 12},    {386721, 146, 59, 25},   {387722, 223, 154, 51},  {388723, 238, 182, 78},
    {389724, 253, 210, 105}, {390725, 254, 241, 161}, {411933, 208, 40, 208},  {412048, 35, 35, 35},
    {427268, 110, 255, 110}, {428260, 0, 0, 150},     {438571, 65, 65, 65},    {448491, 228, 199, 174},
    {504027, 0, 200, 0},     {505943, 255, 190, 0},   {506426, 240, 30, 30},   {508033, 0, 127, 0},
    {508921, 0, 128, 255},   {515943, 254, 254, 254}, {518651, 0, 128, 255},   {519939, 255, 60, 0},
    {521052, 224, 238, 255}, {524265, 0, 255, 255},   {525259, 171, 46, 46},   {529071, 143, 0, 255},
    {531556, 137, 108, 83},  {532463, 220, 220, 220}, {537675, 255, 255, 215}, {593596, 127, 127, 0},
    {594208, 255, 100, 0},   {594493, 30, 30, 180},   {601700, 37, 81, 118},   {605400, 254, 133, 133},
    {608125, 197, 255, 187}, {608916, 75, 108, 32},   {620028, 35, 35, 35},    {620136, 94, 0, 104},
    {629140, 255, 214, 0},   {689984, 150, 150, 100}, {691285, 190, 190, 145}, {713689, 100, 255, 0},
    {714811, 255, 0, 255},   {721500, 30, 110, 30},   {808261, 177, 155, 233}, {809466, 255, 0, 255},
    {848900, 158, 200, 120}, {884516, 255, 0, 254},   {953768, 95, 95, 95},    {1080847, 200, 158, 120},
};

// The items of a list in order, empty ones included; a trailing empty item after the last ";"
// is one too (the count decides how many are taken).
template <class Visit> void ForEachItem(const char* text, Visit visit)
{
    // Null is treated as empty text, which still yields one empty item. "a;b;" yields "a", "b" and
    // an empty item; the visitor stops the walk early by returning false.
    std::string_view rest(text ? text : "");
    for (;;) {
        const size_t end = rest.find(';');
        if (!visit(rest.substr(0, end)) || end == std::string_view::npos) return;
        rest.remove_prefix(end + 1);
    }
}

// The C run time's integer conversion, saturating instead of overflowing: leading blanks, a
// sign, then digits.
int ReadInt(std::string_view s)
{
    size_t i = 0;
    // The cast matters because isspace and isdigit are undefined for negative char values, which
    // bytes above 127 can be.
    while (i < s.size() && isspace(static_cast<unsigned char>(s[i])))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    int64_t value = 0;
    // Reading stops at the first non-digit, so "255,0,0" gives 255 and text without leading digits
    // gives 0.
    for (; i < s.size() && isdigit(static_cast<unsigned char>(s[i])); ++i) {
        value = value * 10 + (s[i] - '0');
        // Capping after each digit keeps the next multiplication by 10 well within 64 bits. The
        // cap is one above INT_MAX so that "-2147483648" still reaches INT_MIN; without the sign,
        // the final clamp brings it down to INT_MAX.
        if (value > int64_t(INT_MAX) + 1) value = int64_t(INT_MAX) + 1;
    }
    if (negative) value = -value;
    return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

BYTE Channel(std::string_view s)
{
    // 256 becomes 0, 300 becomes 44 and -1 becomes 255.
    return static_cast<BYTE>(static_cast<unsigned>(ReadInt(s)) & 0xFF);
}

// Removes every occurrence of what from s.
void RemoveAll(std::string& s, std::string_view what)
{
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at))
        s.erase(at, what.size());
}

COLORREF ParseColorItem(std::string_view item)
{
    // The whole item is hashed as it stands, so case and blanks count.
    const COLORREF named = LookupColorName(item.data(), item.size());
    if (named != CLR_INVALID) return named;
    std::string text(item);
    if (text.find("RGB") != std::string::npos) {
        RemoveAll(text, "RGB(");
        RemoveAll(text, ")");
    }
    // The views point into text, so it must not change from here on.
    const std::string_view all(text);
    const size_t first = all.find(',');
    const size_t second = first == std::string_view::npos ? first : all.find(',', first + 1);
    const BYTE red = Channel(all);
    // Each channel without its comma starts again at the front of the item. "10,20" has no second
    // comma, so it gives red 10, green 20 and blue 10.
    const BYTE green = Channel(first == std::string_view::npos ? all : all.substr(first + 1));
    const BYTE blue = Channel(second == std::string_view::npos ? all : all.substr(second + 1));
    return RGB(red, green, blue);
}

double ReadDouble(std::string_view item)
{
    // The lists are written with "." whatever the user's locale.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    // strtod needs a terminated string, which a view into the middle of a list does not provide.
    const std::string text(item);
    // With the "C" locale a comma ends the number, so "0,5" reads as 0. If that locale could not
    // be created, the current one decides.
    return c ? strtod_l(text.c_str(), nullptr, c) : strtod(text.c_str(), nullptr);
}

bool IsEmptyList(const char* text)
{
    return !text || !*text;
}

} // namespace

int CountListEntries(const char* text)
{
    int count = 0;
    // Returning true for each item makes the walk cover the whole text.
    ForEachItem(text, [&](std::string_view item) {
        if (!item.empty()) ++count;
        return true;
    });
    return count;
}

// The item need not be null-terminated; only length bytes are read.
COLORREF LookupColorName(const char* item, size_t length)
{
    if (!item) return CLR_INVALID;
    // Wraps rather than overflows on long items; every name's hash is small.
    uint64_t hash = 0;
    // The weight grows with the index, so order matters: "AB" gives 65 × 1 + 66 × 101 = 6731,
    // while "BA" gives 66 × 1 + 65 × 101 = 6631.
    for (size_t i = 0; i < length; ++i)
        hash += uint64_t(static_cast<unsigned char>(item[i])) * (100 * uint64_t(i) + 1);
    const auto* end = std::end(kColorNames);
    const auto* hit = std::lower_bound(std::begin(kColorNames), end, hash,
                                       [](const NamedColor& c, uint64_t h) { return c.hash < h; });
    // lower_bound returns the first entry not below the hash, which may be a different one, so
    // equality is checked as well.
    if (hit == end || hit->hash != hash || hit->red < 0) return CLR_INVALID;
    return RGB(hit->red, hit->green, hit->blue);
}

int ParseColorList(const char* text, COLORREF* colors, int capacity)
{
    if (IsEmptyList(text) || !colors || capacity <= 0) return 0;
    // Empty items are not counted but are still stored when reached. "255,0,0;;0,0,255" counts 2,
    // so it stores red and then black for the empty item, and the blue one is not read.
    const int wanted = std::min(CountListEntries(text), capacity);
    int stored = 0;
    ForEachItem(text, [&](std::string_view item) {
        if (stored >= wanted) return false;
        colors[stored++] = ParseColorItem(item);
        return true;
    });
    return stored;
}

int ParsePositionList(const char* text, double* positions, int capacity)
{
    if (IsEmptyList(text) || !positions || capacity <= 0) return 0;
    const int wanted = std::min(CountListEntries(text), capacity);
    int stored = 0;
    ForEachItem(text, [&](std::string_view item) {
        // The test comes before the write, so the array is not overrun, and the empty item after a
        // final ";" is not taken once the count is reached.
        if (stored >= wanted) return false;
        positions[stored++] = ReadDouble(item);
        return true;
    });
    return stored;
}

CString FormatColorList(const COLORREF* colors, int count)
{
    CString text;
    for (int i = 0; colors && i < count; ++i) {
        CString entry;
        // Every entry ends with ";", the last one too; reading back is unaffected because the
        // empty remainder is not counted.
        entry.Format("%i,%i,%i;", GetRValue(colors[i]), GetGValue(colors[i]), GetBValue(colors[i]));
        text += entry;
    }
    return text;
}

CString FormatPositionList(const double* positions, int count)
{
    std::string text;
    for (int i = 0; positions && i < count; ++i) {
        char entry[512]; // the widest double in %f
        // Locale-free: the list must read back the same anywhere.
        static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
        // uselocale switches the calling thread only, and the previous locale is restored right
        // after formatting.
        const locale_t previous = c ? uselocale(c) : nullptr;
        // Four decimals round the value: a third is written as 0.3333. An unset position becomes
        // -1.0000 and so reads back as unset.
        snprintf(entry, sizeof entry, "%0.4f", positions[i]);
        if (previous) uselocale(previous);
        if (i) text += ';';
        text += entry;
    }
    return CString(text.c_str());
}
