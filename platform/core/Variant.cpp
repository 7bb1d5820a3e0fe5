/*
 * Makes, copies, converts, compares and releases VARIANT values, and gives CComVariant its
 * ownership on top of that. A conversion first resolves a by-reference source to a borrowed plain
 * value, then goes through Number, a common numeric form, or through text or QueryInterface, and
 * lands in a fresh variant. The copying and converting functions finish that fresh variant before
 * they clear the destination, which therefore has to be initialised already. Plain assignment of a
 * VARIANT moves bits only, so each such step is paired with a rule about which side still owns the
 * string or interface.
 */
#include "platform/core/Variant.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>

#include "platform/core/Dispatch.h"

namespace {

// The value types a VARIANT may hold directly (without VT_BYREF).
bool IsPlainType(VARTYPE vt)
{
    // VT_VARIANT is absent because a variant can hold another one only by reference. A type added
    // here also needs a case in Dereference, and in ToNumber and Convert if it is to be converted.
    switch (vt) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_ERROR:
    case VT_BOOL:
    case VT_UNKNOWN:
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_I8:
    case VT_UI8:
    case VT_INT:
    case VT_UINT:
    case VT_PTR:
    case VT_INT_PTR:
    case VT_UINT_PTR: return true;
    default: return false;
    }
}

// Gatekeeper for the public functions: the type decides which union member is read or released, so
// an unknown one must be refused first. Arrays are refused in both forms.
bool IsValidType(VARTYPE vt)
{
    if (vt & VT_ARRAY) return false;
    if (vt & VT_BYREF) {
        // For example 0x4003 is VT_BYREF with base 3, VT_I4, and passes. 0x4000 alone has base
        // VT_EMPTY and fails, as there is no value to point to.
        const VARTYPE base = vt & ~VT_BYREF;
        return base == VT_VARIANT || (IsPlainType(base) && base != VT_EMPTY && base != VT_NULL);
    }
    return IsPlainType(vt);
}

// Copies the value a by-reference variant points to into a plain variant (no new references).
bool Dereference(const VARIANT& src, VARIANT& out)
{
    // The result is borrowed: out shares the string or interface with the variable pointed to, so
    // callers pass it to CopyPlain or Convert and never clear it.
    const VARTYPE base = src.vt & ~VT_BYREF;
    VariantInit(&out);
    if (!src.byref) return false;
    out.vt = base;
    switch (base) {
    case VT_I2: out.iVal = *src.piVal; break;
    case VT_I4: out.lVal = *src.plVal; break;
    case VT_R4: out.fltVal = *src.pfltVal; break;
    case VT_R8: out.dblVal = *src.pdblVal; break;
    case VT_CY: out.cyVal = *src.pcyVal; break;
    case VT_DATE: out.date = *src.pdate; break;
    case VT_BSTR: out.bstrVal = *src.pbstrVal; break;
    case VT_DISPATCH: out.pdispVal = *src.ppdispVal; break;
    case VT_ERROR: out.scode = *src.pscode; break;
    case VT_BOOL: out.boolVal = *src.pboolVal; break;
    case VT_UNKNOWN: out.punkVal = *src.ppunkVal; break;
    case VT_I1: out.cVal = *src.pcVal; break;
    case VT_UI1: out.bVal = *src.pbVal; break;
    case VT_UI2: out.uiVal = *src.puiVal; break;
    case VT_UI4: out.ulVal = *src.pulVal; break;
    case VT_I8: out.llVal = *src.pllVal; break;
    case VT_UI8: out.ullVal = *src.pullVal; break;
    case VT_INT: out.intVal = *src.pintVal; break;
    case VT_UINT: out.uintVal = *src.puintVal; break;
    // These three types have no typed pointer member in the union, so the address is read from
    // byref and cast.
    case VT_PTR: out.byref = *static_cast<void**>(src.byref); break;
    case VT_INT_PTR: out.intptrVal = *static_cast<INT_PTR*>(src.byref); break;
    case VT_UINT_PTR: out.uintptrVal = *static_cast<UINT_PTR*>(src.byref); break;
    case VT_VARIANT:
        // A variant that refers to a variant that is itself by reference is not followed further.
        if (src.pvarVal->vt & VT_BYREF) return false;
        // The inner variant's own type replaces VT_VARIANT, which was set above and is not a type
        // a variant may hold directly.
        out = *src.pvarVal;
        break;
    default: return false;
    }
    return true;
}

// A plain copy into dest (which holds nothing): duplicates strings, adds interface references.
HRESULT CopyPlain(VARIANT& dest, const VARIANT& src)
{
    // The bitwise copy is already complete for numbers and by-reference types; VT_BYREF in the
    // type keeps those out of both branches below, so only their address is copied.
    dest = src;
    if (src.vt == VT_BSTR && src.bstrVal) {
        // The length is passed explicitly so that text with embedded zero characters is copied
        // whole.
        dest.bstrVal = SysAllocStringLen(src.bstrVal, SysStringLen(src.bstrVal));
        // Resetting dest matters: it still holds src's string pointer, and clearing it later would
        // free a string that src owns.
        if (!dest.bstrVal) return VariantInit(&dest), E_OUTOFMEMORY;
    } else if ((src.vt == VT_UNKNOWN || src.vt == VT_DISPATCH) && src.punkVal) {
        src.punkVal->AddRef();
    }
    return S_OK;
}

// ---- conversion through a common form -----------------------------------------------------------
struct Number {
    // kind tells which member is valid: i for Signed and Currency (in ten-thousandths), u for
    // Unsigned, d for Real. Keeping 64-bit integers out of the double avoids losing digits above
    // 2^53.
    enum Kind { Signed, Unsigned, Real, Currency } kind = Signed;
    int64_t i = 0;
    uint64_t u = 0;
    double d = 0;
};

// Only a is folded, and only for ASCII letters, so b has to be given in lower case. The length
// test comes first because a is not zero-terminated at n.
bool EqualsNoCase(const char* a, size_t n, const char* b)
{
    if (std::strlen(b) != n) return false;
    for (size_t k = 0; k < n; ++k) {
        char c = a[k];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != b[k]) return false;
    }
    return true;
}

void TrimSpaces(const char*& first, const char*& last)
{
    while (first < last && (*first == ' ' || *first == '\t'))
        ++first;
    while (last > first && (last[-1] == ' ' || last[-1] == '\t'))
        --last;
}

// Tries an exact integer first and falls back to a double, so "42" becomes Unsigned 42 and "-42"
// Signed -42, while "1e3" stops the integer parse at the 'e' and becomes Real 1000. Text that is
// empty or only blanks is a type mismatch, not zero.
HRESULT ParseNumber(BSTR s, Number& out)
{
    const char* first = s ? s : "";
    const char* last = first + SysStringLen(s);
    TrimSpaces(first, last);
    if (first == last) return DISP_E_TYPEMISMATCH;
    const bool negative = *first == '-';
    const char* digits = (*first == '-' || *first == '+') ? first + 1 : first;
    // The sign was taken off by hand, and from_chars accepts a minus of its own for doubles;
    // without this test "--5" would pass as a number.
    if (digits == last || *digits == '-' || *digits == '+') return DISP_E_TYPEMISMATCH;
    uint64_t u = 0;
    auto [pi, ei] = std::from_chars(digits, last, u);
    if (ei == std::errc() && pi == last) {
        if (!negative) return out = {Number::Unsigned, 0, u, 0}, S_OK;
        // The negative range reaches one further than the positive: a magnitude of 2^63 is
        // allowed, and 0 - u wraps to exactly the smallest int64_t. Anything larger goes on to the
        // double parse.
        if (u <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + 1)
            return out = {Number::Signed, static_cast<int64_t>(0 - u), 0, 0}, S_OK;
    }
    double d = 0;
    auto [pd, ed] = std::from_chars(digits, last, d);
    // Trailing characters are tested before the range, so "1e999x" is a type mismatch while
    // "1e999" is an overflow.
    if (pd != last) return DISP_E_TYPEMISMATCH;
    if (ed == std::errc::result_out_of_range) return DISP_E_OVERFLOW;
    if (ed != std::errc()) return DISP_E_TYPEMISMATCH;
    out = {Number::Real, 0, 0, negative ? -d : d};
    return S_OK;
}

// Widens a plain value to Number without loss. VT_EMPTY counts as zero, a boolean is normalised to
// -1 or 0 whatever nonzero value it holds, and interfaces, errors and raw pointers have no numeric
// form.
HRESULT ToNumber(const VARIANT& v, Number& out)
{
    switch (v.vt) {
    case VT_EMPTY: out = {}; return S_OK;
    case VT_I1: out = {Number::Signed, v.cVal, 0, 0}; return S_OK;
    case VT_I2: out = {Number::Signed, v.iVal, 0, 0}; return S_OK;
    case VT_I4: out = {Number::Signed, v.lVal, 0, 0}; return S_OK;
    case VT_INT: out = {Number::Signed, v.intVal, 0, 0}; return S_OK;
    case VT_I8: out = {Number::Signed, v.llVal, 0, 0}; return S_OK;
    case VT_INT_PTR: out = {Number::Signed, v.intptrVal, 0, 0}; return S_OK;
    case VT_BOOL: out = {Number::Signed, v.boolVal ? -1 : 0, 0, 0}; return S_OK;
    case VT_UI1: out = {Number::Unsigned, 0, v.bVal, 0}; return S_OK;
    case VT_UI2: out = {Number::Unsigned, 0, v.uiVal, 0}; return S_OK;
    case VT_UI4: out = {Number::Unsigned, 0, v.ulVal, 0}; return S_OK;
    case VT_UINT: out = {Number::Unsigned, 0, v.uintVal, 0}; return S_OK;
    case VT_UI8: out = {Number::Unsigned, 0, v.ullVal, 0}; return S_OK;
    case VT_UINT_PTR: out = {Number::Unsigned, 0, v.uintptrVal, 0}; return S_OK;
    case VT_R4: out = {Number::Real, 0, 0, v.fltVal}; return S_OK;
    case VT_R8: out = {Number::Real, 0, 0, v.dblVal}; return S_OK;
    case VT_DATE: out = {Number::Real, 0, 0, v.date}; return S_OK;
    case VT_CY: out = {Number::Currency, v.cyVal.int64, 0, 0}; return S_OK;
    case VT_BSTR: return ParseNumber(v.bstrVal, out);
    default: return DISP_E_TYPEMISMATCH;
    }
}

double AsDouble(const Number& n)
{
    switch (n.kind) {
    case Number::Signed: return static_cast<double>(n.i);
    case Number::Unsigned: return static_cast<double>(n.u);
    case Number::Currency: return static_cast<double>(n.i) / 10000.0;
    case Number::Real: break;
    }
    return n.d;
}

// Rounds half to even, as automation conversions do.
HRESULT RoundToInt64(double d, int64_t& out)
{
    // nearbyint follows the current rounding mode, which is half to even unless the program
    // changes it: 2.5 gives 2 and 3.5 gives 4.
    const double r = std::nearbyint(d);
    // Written as a negated range so that NaN, for which both comparisons are false, is also an
    // overflow. The upper bound is exclusive because 2^63 itself does not fit.
    if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) return DISP_E_OVERFLOW;
    out = static_cast<int64_t>(r);
    return S_OK;
}

// Currency ten-thousandths to whole units, half to even.
int64_t CurrencyUnits(int64_t cy)
{
    int64_t q = cy / 10000, r = cy % 10000;
    if (r < 0) r = -r;
    // 25000 (2.5) has q = 2, even, and stays 2; 35000 (3.5) has q = 3 and becomes 4. The direction
    // comes from cy and not from q, since -6000 has q = 0 and must still become -1.
    if (r > 5000 || (r == 5000 && (q % 2 != 0))) q += cy < 0 ? -1 : 1;
    return q;
}

// The value as a signed or unsigned 128-bit-free pair: fits is false on overflow.
HRESULT ToInteger(const Number& n, bool& negative, uint64_t& magnitude)
{
    int64_t i = 0;
    switch (n.kind) {
    case Number::Unsigned: negative = false, magnitude = n.u; return S_OK;
    case Number::Signed: i = n.i; break;
    case Number::Currency: i = CurrencyUnits(n.i); break;
    case Number::Real: {
        // Reals from 2^63 up to 2^64 fit only an unsigned target, so they bypass RoundToInt64.
        // 1e19 can thus reach VT_UI8, while StoreInteger still refuses it for VT_I8.
        if (std::nearbyint(n.d) >= 9223372036854775808.0 && std::nearbyint(n.d) < 18446744073709551616.0) {
            negative = false, magnitude = static_cast<uint64_t>(std::nearbyint(n.d));
            return S_OK;
        }
        if (HRESULT hr = RoundToInt64(n.d, i); FAILED(hr)) return hr;
        break;
    }
    }
    negative = i < 0;
    // Negating after the cast to unsigned keeps the smallest int64_t defined; its magnitude is
    // 2^63.
    magnitude = negative ? 0 - static_cast<uint64_t>(i) : static_cast<uint64_t>(i);
    return S_OK;
}

// Range-checks the sign and magnitude against T and leaves out untouched on failure. For an 8-bit
// signed T, -128 passes (128 is not above 127 + 1) and 128 overflows.
template <class T> HRESULT StoreInteger(const Number& n, bool fromBool, T& out)
{
    bool negative = false;
    uint64_t m = 0;
    if (HRESULT hr = ToInteger(n, negative, m); FAILED(hr)) return hr;
    // True is all bits set in whatever width it lands in.
    if (fromBool) return out = static_cast<T>(negative ? -1 : 0), S_OK;
    if (negative) {
        if constexpr (std::is_unsigned_v<T>) {
            return DISP_E_OVERFLOW;
        } else {
            if (m > static_cast<uint64_t>(std::numeric_limits<T>::max()) + 1) return DISP_E_OVERFLOW;
            out = static_cast<T>(static_cast<int64_t>(0 - m));
        }
    } else {
        if (m > static_cast<uint64_t>(std::numeric_limits<T>::max())) return DISP_E_OVERFLOW;
        out = static_cast<T>(m);
    }
    return S_OK;
}

// precision counts significant digits, not decimals. ToText asks for 7 for floats and 15 for
// doubles, which hides binary noise: 0.1 + 0.2 prints as 0.3, and 1e20 as 1E+20.
std::string FormatReal(double d, int precision)
{
    char buf[64];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, precision);
    if (ec != std::errc()) return {};
    std::string s(buf, p);
    for (char& c : s)
        if (c == 'e') c = 'E';
    return s;
}

std::string FormatCurrency(int64_t cy)
{
    const bool negative = cy < 0;
    const uint64_t m = negative ? 0 - static_cast<uint64_t>(cy) : static_cast<uint64_t>(cy);
    std::string s = std::to_string(m / 10000);
    if (uint64_t frac = m % 10000) {
        // Adding 10000 and dropping the first digit keeps leading zeros: for 10500 the remainder
        // 500 becomes "10500", then "0500", and trimmed "05", giving "1.05". The trim loop stops
        // because a nonzero remainder has a nonzero digit.
        std::string f = std::to_string(frac + 10000).substr(1);
        while (f.back() == '0')
            f.pop_back();
        s += '.' + f;
    }
    return negative ? '-' + s : s;
}

HRESULT ToText(const VARIANT& v, USHORT flags, std::string& out)
{
    switch (v.vt) {
    case VT_EMPTY: out.clear(); return S_OK;
    case VT_BSTR: out.assign(v.bstrVal ? v.bstrVal : "", SysStringLen(v.bstrVal)); return S_OK;
    case VT_BOOL:
        if (flags & VARIANT_ALPHABOOL)
            out = v.boolVal ? "True" : "False";
        else
            out = v.boolVal ? "-1" : "0";
        return S_OK;
    case VT_R4: out = FormatReal(v.fltVal, 7); return S_OK;
    case VT_R8: out = FormatReal(v.dblVal, 15); return S_OK;
    case VT_CY: out = FormatCurrency(v.cyVal.int64); return S_OK;
    case VT_DATE: return DISP_E_TYPEMISMATCH;
    default: break;
    }
    // Only the integer types get this far with success; interfaces fail in ToNumber.
    Number n;
    if (HRESULT hr = ToNumber(v, n); FAILED(hr)) return hr;
    if (n.kind == Number::Signed)
        out = std::to_string(n.i);
    else if (n.kind == Number::Unsigned)
        out = std::to_string(n.u);
    else
        return DISP_E_TYPEMISMATCH;
    return S_OK;
}

// The words are tried first and other text has to parse as a number, so " TRUE " and "2" are both
// true, while "yes" is a type mismatch.
HRESULT ToBool(const VARIANT& v, VARIANT_BOOL& out)
{
    if (v.vt == VT_BSTR) {
        const char* first = v.bstrVal ? v.bstrVal : "";
        const char* last = first + SysStringLen(v.bstrVal);
        TrimSpaces(first, last);
        if (EqualsNoCase(first, static_cast<size_t>(last - first), "true")) return out = VARIANT_TRUE, S_OK;
        if (EqualsNoCase(first, static_cast<size_t>(last - first), "false")) return out = VARIANT_FALSE, S_OK;
    }
    Number n;
    if (HRESULT hr = ToNumber(v, n); FAILED(hr)) return hr;
    // Signed and Currency both keep their value in i, so the last arm serves the two.
    const bool nonzero = n.kind == Number::Unsigned ? n.u != 0 : n.kind == Number::Real ? n.d != 0 : n.i != 0;
    out = nonzero ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

// An empty source or a null pointer gives a null interface of the requested type. Otherwise
// QueryInterface supplies the reference that out then owns, and its failure, whatever the code, is
// reported as a type mismatch.
HRESULT ToInterface(const VARIANT& v, VARTYPE vt, VARIANT& out)
{
    out.vt = vt;
    out.punkVal = nullptr;
    if (v.vt == VT_EMPTY) return S_OK;
    if (v.vt != VT_UNKNOWN && v.vt != VT_DISPATCH) return DISP_E_TYPEMISMATCH;
    if (!v.punkVal) return S_OK;
    const HRESULT hr = v.punkVal->QueryInterface(vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown,
                                                 reinterpret_cast<void**>(&out.punkVal));
    return FAILED(hr) ? (out.punkVal = nullptr, DISP_E_TYPEMISMATCH) : S_OK;
}

// Converts a plain src into out (which holds nothing); out owns what it holds on success.
HRESULT Convert(const VARIANT& src, USHORT flags, VARTYPE vt, VARIANT& out)
{
    VariantInit(&out);
    // The order of these tests matters: null converts only to null, equal types are copied even
    // when they are VT_ERROR or VT_PTR, and only then are those two refused as sources.
    if (src.vt == VT_NULL) return vt == VT_NULL ? (out.vt = VT_NULL, S_OK) : DISP_E_TYPEMISMATCH;
    if (src.vt == vt) return CopyPlain(out, src);
    if (src.vt == VT_ERROR || src.vt == VT_PTR) return DISP_E_TYPEMISMATCH;
    // Dates have no text form here.
    if ((src.vt == VT_BSTR && vt == VT_DATE) || (src.vt == VT_DATE && vt == VT_BSTR))
        return DISP_E_TYPEMISMATCH;
    switch (vt) {
    case VT_EMPTY: return S_OK;
    case VT_NULL: out.vt = VT_NULL; return S_OK;
    case VT_BSTR: {
        std::string text;
        if (HRESULT hr = ToText(src, flags, text); FAILED(hr)) return hr;
        BSTR b = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        if (!b) return E_OUTOFMEMORY;
        out.vt = VT_BSTR, out.bstrVal = b;
        return S_OK;
    }
    case VT_BOOL: {
        VARIANT_BOOL b = VARIANT_FALSE;
        if (HRESULT hr = ToBool(src, b); FAILED(hr)) return hr;
        out.vt = VT_BOOL, out.boolVal = b;
        return S_OK;
    }
    case VT_UNKNOWN:
    case VT_DISPATCH: return ToInterface(src, vt, out);
    case VT_ERROR:
    case VT_PTR: return DISP_E_TYPEMISMATCH;
    default: break;
    }
    Number n;
    if (HRESULT hr = ToNumber(src, n); FAILED(hr)) return hr;
    // ToNumber turns True into a plain -1, so the fact that it was a boolean has to be carried
    // separately to StoreInteger.
    const bool fromBool = src.vt == VT_BOOL;
    HRESULT hr = S_OK;
    switch (vt) {
    case VT_I1: hr = StoreInteger(n, fromBool, out.cVal); break;
    case VT_I2: hr = StoreInteger(n, fromBool, out.iVal); break;
    case VT_I4: hr = StoreInteger(n, fromBool, out.lVal); break;
    case VT_INT: hr = StoreInteger(n, fromBool, out.intVal); break;
    case VT_I8: hr = StoreInteger(n, fromBool, out.llVal); break;
    case VT_INT_PTR: hr = StoreInteger(n, fromBool, out.intptrVal); break;
    case VT_UI1: hr = StoreInteger(n, fromBool, out.bVal); break;
    case VT_UI2: hr = StoreInteger(n, fromBool, out.uiVal); break;
    case VT_UI4: hr = StoreInteger(n, fromBool, out.ulVal); break;
    case VT_UINT: hr = StoreInteger(n, fromBool, out.uintVal); break;
    case VT_UI8: hr = StoreInteger(n, fromBool, out.ullVal); break;
    case VT_UINT_PTR: hr = StoreInteger(n, fromBool, out.uintptrVal); break;
    case VT_R4: {
        const double d = AsDouble(n);
        // Infinity and NaN pass through to the float; only a finite value too large for it is an
        // overflow.
        if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) return DISP_E_OVERFLOW;
        out.fltVal = static_cast<float>(d);
        break;
    }
    case VT_R8: out.dblVal = AsDouble(n); break;
    case VT_DATE: out.date = AsDouble(n); break;
    case VT_CY: {
        if (n.kind == Number::Signed || n.kind == Number::Unsigned) {
            // The largest whole amount whose ten-thousandths fit in 64 bits. Integers are checked
            // against it and then multiplied as integers, so the product cannot overflow and stays
            // exact.
            const double limit = 922337203685477.0;
            const double d = AsDouble(n);
            if (d > limit || d < -limit) return DISP_E_OVERFLOW;
            out.cyVal.int64 = n.kind == Number::Signed ? n.i * 10000 : static_cast<int64_t>(n.u) * 10000;
        } else {
            int64_t v = 0;
            // Scaling comes before rounding so that the four decimals survive: 12.5 becomes
            // 125000.
            if (HRESULT h = RoundToInt64(AsDouble(n) * 10000.0, v); FAILED(h)) return h;
            out.cyVal.int64 = v;
        }
        break;
    }
    default: return DISP_E_BADVARTYPE;
    }
    if (FAILED(hr)) return VariantInit(&out), hr;
    // The type is set last, so a failed numeric conversion leaves out as VT_EMPTY.
    out.vt = vt;
    return S_OK;
}

} // namespace

extern "C" {

// Overwrites without releasing anything, so it is for raw storage or for a variant whose contents
// have just been moved or freed. Zeroing the whole value also clears the bytes a narrow type does
// not use.
void VariantInit(VARIANTARG* v)
{
    if (!v) return;
    std::memset(v, 0, sizeof *v);
    v->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANTARG* v)
{
    if (!v) return E_INVALIDARG;
    // With an unknown type nothing is freed or changed, and callers that clear a destination get
    // this error back.
    if (!IsValidType(v->vt)) return DISP_E_BADVARTYPE;
    if (v->vt == VT_BSTR) {
        SysFreeString(v->bstrVal);
    } else if ((v->vt == VT_UNKNOWN || v->vt == VT_DISPATCH) && v->punkVal) {
        v->punkVal->Release();
    }
    VariantInit(v);
    return S_OK;
}

HRESULT VariantCopy(VARIANTARG* dest, const VARIANTARG* src)
{
    if (!dest || !src) return E_INVALIDARG;
    if (dest == src) return S_OK;
    if (!IsValidType(src->vt)) return DISP_E_BADVARTYPE;
    VARIANT fresh;
    // Copying before clearing means a failed allocation leaves dest as it was. It also covers a
    // src whose string or object is kept alive only by what dest holds.
    if (HRESULT hr = CopyPlain(fresh, *src); FAILED(hr)) return hr;
    if (HRESULT hr = VariantClear(dest); FAILED(hr)) {
        // dest refused to be cleared, so the finished copy has no owner and must be released here.
        VariantClear(&fresh);
        return hr;
    }
    *dest = fresh;
    return S_OK;
}

HRESULT VariantCopyInd(VARIANT* dest, const VARIANTARG* src)
{
    if (!dest || !src) return E_INVALIDARG;
    if (!IsValidType(src->vt)) return DISP_E_BADVARTYPE;
    if (!(src->vt & VT_BYREF)) return VariantCopy(dest, src);
    VARIANT value;
    // Fails for a null reference and for a reference to a variant that is itself by reference.
    // value only borrows, so it is not cleared on any path.
    if (!Dereference(*src, value)) return E_INVALIDARG;
    VARIANT fresh;
    if (HRESULT hr = CopyPlain(fresh, value); FAILED(hr)) return hr;
    VariantClear(dest);
    *dest = fresh;
    return S_OK;
}

HRESULT VariantChangeType(VARIANTARG* dest, const VARIANTARG* src, USHORT flags, VARTYPE vt)
{
    if (!dest || !src) return E_INVALIDARG;
    if (!IsValidType(src->vt)) return DISP_E_BADVARTYPE;
    if (vt & (VT_BYREF | VT_ARRAY) || !IsPlainType(vt)) return DISP_E_BADVARTYPE;
    // A borrowed bitwise view of the source, replaced by the value referred to when src is by
    // reference; clearing it would release what src owns.
    VARIANT value = *src;
    if ((src->vt & VT_BYREF) && !Dereference(*src, value)) return E_INVALIDARG;
    VARIANT fresh;
    // The result is complete and independent before dest is cleared, which is what allows dest and
    // src to be the same variant.
    if (HRESULT hr = Convert(value, flags, vt, fresh); FAILED(hr)) return hr;
    if (HRESULT hr = VariantClear(dest); FAILED(hr)) {
        VariantClear(&fresh);
        return hr;
    }
    *dest = fresh;
    return S_OK;
}

} // extern "C"

// ---- CComVariant ------------------------------------------------------------------------------------

CComVariant::CComVariant(const VARIANT& v) : CComVariant()
{
    // The delegated default constructor has already made this VT_EMPTY, as VariantCopy needs in
    // order to clear it. It also means the destructor runs if this line throws.
    if (FAILED(VariantCopy(this, &v))) AfxThrowMemoryException();
}

CComVariant::CComVariant(CComVariant&& v) noexcept : CComVariant()
{
    *static_cast<VARIANT*>(this) = v;
    // Ownership has moved with the bits, so the source is reset without a release; otherwise both
    // destructors would free the same string or interface.
    VariantInit(&v);
}

CComVariant::CComVariant(double d, VARTYPE type) : CComVariant()
{
    // Any type other than VT_DATE is taken as VT_R8, since those are the two that store a double.
    vt = type == VT_DATE ? VT_DATE : VT_R8;
    dblVal = d;
}

CComVariant::CComVariant(const char* s) : CComVariant()
{
    vt = VT_BSTR;
    // A null pointer becomes an empty string, so the variant is VT_BSTR either way.
    bstrVal = SysAllocString(s ? s : "");
    if (!bstrVal) AfxThrowMemoryException();
}

CComVariant::CComVariant(IDispatch* p) : CComVariant()
{
    vt = VT_DISPATCH;
    pdispVal = p;
    // The variant takes its own reference, balanced by the Release in VariantClear; the caller
    // keeps its own. A null pointer is kept as a null VT_DISPATCH.
    if (p) p->AddRef();
}

CComVariant::CComVariant(IUnknown* p) : CComVariant()
{
    vt = VT_UNKNOWN;
    punkVal = p;
    if (p) p->AddRef();
}

CComVariant& CComVariant::operator=(const VARIANT& v)
{
    if (FAILED(VariantCopy(this, &v))) AfxThrowMemoryException();
    return *this;
}

CComVariant& CComVariant::operator=(CComVariant&& v) noexcept
{
    // Without this test a self-move would free the contents and then lose them.
    if (this != &v) {
        VariantClear(this);
        *static_cast<VARIANT*>(this) = v;
        VariantInit(&v);
    }
    return *this;
}

HRESULT CComVariant::CopyTo(VARIANT* dest) const
{
    return dest ? VariantCopy(dest, this) : E_POINTER;
}

HRESULT CComVariant::ChangeType(VARTYPE type, const VARIANT* src)
{
    // With no src the variant is converted in place. The flags are 0, so a boolean turned to text
    // reads "-1" or "0", not "True" or "False".
    return VariantChangeType(this, src ? src : this, 0, type);
}

HRESULT CComVariant::Attach(VARIANT* src)
{
    if (!src) return E_INVALIDARG;
    // Attaching to itself would otherwise clear the contents that are about to be taken.
    if (src == this) return S_OK;
    if (HRESULT hr = VariantClear(this); FAILED(hr)) return hr;
    *static_cast<VARIANT*>(this) = *src;
    VariantInit(src);
    return S_OK;
}

HRESULT CComVariant::Detach(VARIANT* dest)
{
    if (!dest) return E_POINTER;
    if (dest == this) return S_OK;
    // dest must hold an initialised variant, because its type decides what is released here. If it
    // cannot be cleared, this keeps its contents.
    if (HRESULT hr = VariantClear(dest); FAILED(hr)) return hr;
    *dest = *this;
    VariantInit(this);
    return S_OK;
}

bool CComVariant::operator==(const VARIANT& o) const
{
    // No conversion takes place: a VT_I2 of 1 and a VT_I4 of 1 are different.
    if (vt != o.vt) return false;
    switch (vt) {
    case VT_EMPTY:
    case VT_NULL: return true;
    case VT_BSTR:
        // A null string equals an empty one. Lengths are compared first, so memcmp stays within
        // both and embedded zeros count.
        return SysStringLen(bstrVal) == SysStringLen(o.bstrVal) &&
               std::memcmp(bstrVal ? bstrVal : "", o.bstrVal ? o.bstrVal : "", SysStringLen(bstrVal)) == 0;
    case VT_I1: return cVal == o.cVal;
    // Both sides have the same type, so signed and unsigned forms of one width can share a
    // comparison: equal bits mean equal values.
    case VT_I2:
    case VT_UI2: return iVal == o.iVal;
    case VT_BOOL: return boolVal == o.boolVal;
    case VT_UI1: return bVal == o.bVal;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_ERROR: return lVal == o.lVal;
    // Reals compare as numbers, not bits: NaN is unequal even to itself, and 0.0 equals -0.0.
    case VT_R4: return fltVal == o.fltVal;
    case VT_R8:
    case VT_DATE: return dblVal == o.dblVal;
    // The remaining types compare as raw 64 bits, so interfaces and by-reference variants are
    // equal when the addresses match, whatever they point to.
    default: return llVal == o.llVal;
    }
}
