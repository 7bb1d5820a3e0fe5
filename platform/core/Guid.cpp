/*
 * Converts GUIDs to and from the braced text form; every writer goes through Format and every
 * reader of braced text through ParseBraced, so all entry points agree on one syntax.
 */
#include "platform/core/Guid.h"

#include <cstdio>

#include "platform/core/Com.h"

namespace {

// out must hold GUID_STRING_CHARS characters: 36 of digits and dashes, two braces and the
// terminator.
void Format(REFGUID g, char* out)
{
    std::snprintf(out, GUID_STRING_CHARS, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1,
                  g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5],
                  g.Data4[6], g.Data4[7]);
}

bool ParseBraced(const char* s, GUID* out)
{
    if (!s || s[0] != '{') return false;
    GUID g{};
    if (!qx_guid_detail::ParseBare(s + 1, g)) return false;
    // ParseBare has found 36 characters without a terminator, so index 37 can be read, and 38 only
    // after a '}' there.
    if (s[37] != '}' || s[38] != '\0') return false;
    *out = g;
    return true;
}

// The caller owns the string and frees it with CoTaskMemFree.
HRESULT AllocString(REFGUID g, LPOLESTR* out)
{
    if (!out) return E_INVALIDARG;
    *out = static_cast<LPOLESTR>(CoTaskMemAlloc(GUID_STRING_CHARS));
    if (!*out) return E_OUTOFMEMORY;
    Format(g, *out);
    return S_OK;
}

} // namespace

extern "C" {

int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int chars)
{
    if (!buffer || chars < GUID_STRING_CHARS) return 0;
    Format(guid, buffer);
    return GUID_STRING_CHARS;
}

HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* out)
{
    return AllocString(clsid, out);
}
HRESULT StringFromIID(REFIID iid, LPOLESTR* out)
{
    return AllocString(iid, out);
}

HRESULT IIDFromString(LPCOLESTR text, LPIID out)
{
    if (!out) return E_INVALIDARG;
    if (!text) return *out = GUID_NULL, S_OK;
    return ParseBraced(text, out) ? S_OK : E_INVALIDARG;
}

HRESULT CLSIDFromString(LPCOLESTR text, LPCLSID out)
{
    if (!out) return E_INVALIDARG;
    if (!text) return *out = GUID_NULL, S_OK;
    // An opening brace settles the form: malformed braced text is not tried as a ProgID.
    if (text[0] == '{') return ParseBraced(text, out) ? S_OK : CO_E_CLASSSTRING;
    return CLSIDFromProgID(text, out) == S_OK ? S_OK : CO_E_CLASSSTRING;
}

} // extern "C"

CString GuidToString(REFGUID guid)
{
    char buf[GUID_STRING_CHARS];
    Format(guid, buf);
    return CString(buf);
}

bool GuidFromString(const char* text, GUID* out)
{
    return out && ParseBraced(text, out);
}
