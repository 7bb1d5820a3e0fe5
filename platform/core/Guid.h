// GUIDs: interface and class identifiers with the registry's "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" form.
#pragma once

#include <cstring>
#include <functional>

#include "platform/core/String.h"
#include "platform/core/wintypes.h"

struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;
using LPGUID = GUID*;
using LPIID = IID*;
using LPCLSID = CLSID*;

constexpr bool IsEqualGUID(REFGUID a, REFGUID b)
{
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i]) return false;
    return true;
}
constexpr bool IsEqualIID(REFIID a, REFIID b)
{
    return IsEqualGUID(a, b);
}
constexpr bool IsEqualCLSID(REFCLSID a, REFCLSID b)
{
    return IsEqualGUID(a, b);
}
constexpr bool operator==(REFGUID a, REFGUID b)
{
    return IsEqualGUID(a, b);
}
constexpr bool operator!=(REFGUID a, REFGUID b)
{
    return !IsEqualGUID(a, b);
}
// Byte-wise order, so GUIDs can key ordered containers.
inline bool operator<(REFGUID a, REFGUID b)
{
    return std::memcmp(&a, &b, sizeof(GUID)) < 0;
}

template <> struct std::hash<GUID> {
    size_t operator()(const GUID& g) const noexcept
    {
        uint64_t lo = 0, hi = 0;
        std::memcpy(&lo, &g, 8);
        std::memcpy(&hi, reinterpret_cast<const char*>(&g) + 8, 8);
        return std::hash<uint64_t>()(lo ^ (hi * 0x9E3779B97F4A7C15ull));
    }
};

namespace qx_guid_detail {

constexpr int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Parses exactly "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" (36 characters, no braces).
constexpr bool ParseBare(const char* s, GUID& out)
{
    constexpr int dashes[] = {8, 13, 18, 23};
    uint8_t bytes[16] = {};
    int nibble = 0;
    for (int i = 0; i < 36; ++i) {
        const char c = s[i];
        if (c == '\0') return false;
        if (i == dashes[0] || i == dashes[1] || i == dashes[2] || i == dashes[3]) {
            if (c != '-') return false;
            continue;
        }
        const int v = HexDigit(c);
        if (v < 0) return false;
        bytes[nibble / 2] = static_cast<uint8_t>(bytes[nibble / 2] << 4 | v);
        ++nibble;
    }
    out.Data1 = static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
                static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
    out.Data2 = static_cast<uint16_t>(bytes[4] << 8 | bytes[5]);
    out.Data3 = static_cast<uint16_t>(bytes[6] << 8 | bytes[7]);
    for (int i = 0; i < 8; ++i)
        out.Data4[i] = bytes[8 + i];
    return true;
}

consteval GUID ParseLiteral(const char* s)
{
    GUID g{};
    const bool braced = s[0] == '{';
    if (!ParseBare(braced ? s + 1 : s, g)) throw "malformed GUID literal";
    if (braced && (s[37] != '}' || s[38] != '\0')) throw "malformed GUID literal";
    if (!braced && s[36] != '\0') throw "malformed GUID literal";
    return g;
}

} // namespace qx_guid_detail

// A GUID constant from its text, checked at compile time:
//   inline constexpr CLSID CLSID_Data = QX_GUID("0AAE13F2-2C78-4869-853F-4BDF5682ED2C");
#define QX_GUID(text) (::qx_guid_detail::ParseLiteral(text))

// The numeric form, for constants written as their fields.
#define DEFINE_GUID(name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8)                                         \
    inline constexpr GUID name = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}}

inline constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
inline constexpr IID IID_NULL = GUID_NULL;
inline constexpr CLSID CLSID_NULL = GUID_NULL;

// Characters of the braced form, with its terminator.
constexpr int GUID_STRING_CHARS = 39;

extern "C" {
// Writes the braced upper-case form into buffer; returns the characters written including the
// terminator (39), or 0 when the buffer is too small.
int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int chars);
// The braced form in memory from CoTaskMemAlloc.
HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* out);
HRESULT StringFromIID(REFIID iid, LPOLESTR* out);
// Braced form only; E_INVALIDARG when malformed. A null text gives GUID_NULL.
HRESULT IIDFromString(LPCOLESTR text, LPIID out);
// Braced form, or else a ProgID looked up in the registry; CO_E_CLASSSTRING when neither.
HRESULT CLSIDFromString(LPCOLESTR text, LPCLSID out);
}

// The braced upper-case form.
CString GuidToString(REFGUID guid);
// The braced form only (either case of hex digits).
bool GuidFromString(const char* text, GUID* out);
