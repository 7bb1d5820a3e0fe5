#include "platform/core/Variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "platform/core/Dispatch.h"

namespace {

// Counts references without ever deleting itself.
struct CountedUnknown : IUnknown {
    ULONG refs = 1;
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        if (iid != IID_IUnknown) return *out = nullptr, E_NOINTERFACE;
        *out = this;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override { return --refs; }
};

std::string Text(const VARIANT& v)
{
    return std::string(v.bstrVal, SysStringLen(v.bstrVal));
}

TEST(Variant, LayoutMatchesTheWindowsForm)
{
    EXPECT_EQ(sizeof(VARIANT), 24u);
    EXPECT_EQ(offsetof(VARIANT, llVal), 8u);
    EXPECT_EQ(sizeof(CY), 8u);
    EXPECT_EQ(VARIANT_TRUE, -1);
}

TEST(Variant, CopyOfAStringIsIndependent)
{
    VARIANT a, b;
    VariantInit(&a);
    VariantInit(&b);
    a.vt = VT_BSTR;
    a.bstrVal = SysAllocStringLen("ab\0cd", 5);
    ASSERT_EQ(VariantCopy(&b, &a), S_OK);
    ASSERT_EQ(b.vt, VT_BSTR);
    EXPECT_NE(b.bstrVal, a.bstrVal);
    EXPECT_EQ(SysStringLen(b.bstrVal), 5u);
    EXPECT_EQ(std::memcmp(b.bstrVal, "ab\0cd", 5), 0);
    ASSERT_EQ(VariantClear(&a), S_OK);
    EXPECT_EQ(a.vt, VT_EMPTY);
    EXPECT_EQ(a.bstrVal, nullptr);
    // b still owns a live string after a is gone (the sanitizer build checks the memory).
    EXPECT_EQ(Text(b), std::string("ab\0cd", 5));
    // Copying onto a variant that holds a string frees the old one.
    VARIANT c;
    VariantInit(&c);
    c.vt = VT_BSTR;
    c.bstrVal = SysAllocString("old");
    ASSERT_EQ(VariantCopy(&c, &b), S_OK);
    EXPECT_EQ(Text(c), std::string("ab\0cd", 5));
    EXPECT_EQ(VariantCopy(&c, &c), S_OK);
    EXPECT_EQ(Text(c), std::string("ab\0cd", 5));
    VariantClear(&b);
    VariantClear(&c);
}

TEST(Variant, InterfacesAreReferencedAndReleased)
{
    CountedUnknown object;
    {
        CComVariant a(static_cast<IUnknown*>(&object));
        EXPECT_EQ(object.refs, 2u);
        CComVariant b(a);
        EXPECT_EQ(object.refs, 3u);
        b = CComVariant(5);
        EXPECT_EQ(object.refs, 2u);
        CComVariant c(std::move(a));
        EXPECT_EQ(object.refs, 2u);
        EXPECT_EQ(a.vt, VT_EMPTY);
    }
    EXPECT_EQ(object.refs, 1u);
}

TEST(Variant, ByReferenceVariantsOwnNothing)
{
    BSTR s = SysAllocString("kept");
    VARIANT ref;
    VariantInit(&ref);
    ref.vt = VT_BSTR | VT_BYREF;
    ref.pbstrVal = &s;
    VARIANT copy;
    VariantInit(&copy);
    ASSERT_EQ(VariantCopy(&copy, &ref), S_OK);
    EXPECT_EQ(copy.pbstrVal, &s);
    EXPECT_EQ(VariantClear(&copy), S_OK);
    EXPECT_EQ(VariantClear(&ref), S_OK);
    EXPECT_STREQ(s, "kept");

    ref.vt = VT_BSTR | VT_BYREF;
    ref.pbstrVal = &s;
    ASSERT_EQ(VariantCopyInd(&copy, &ref), S_OK);
    ASSERT_EQ(copy.vt, VT_BSTR);
    EXPECT_NE(copy.bstrVal, s);
    EXPECT_EQ(Text(copy), "kept");
    VariantClear(&copy);

    LONG n = 41;
    ref.vt = VT_I4 | VT_BYREF;
    ref.plVal = &n;
    ASSERT_EQ(VariantChangeType(&copy, &ref, 0, VT_BSTR), S_OK);
    EXPECT_EQ(Text(copy), "41");
    VariantClear(&copy);
    SysFreeString(s);
}

TEST(Variant, UnknownTypesAreRejected)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = 0x7F;
    EXPECT_EQ(VariantClear(&v), DISP_E_BADVARTYPE);
    VARIANT out;
    VariantInit(&out);
    EXPECT_EQ(VariantCopy(&out, &v), DISP_E_BADVARTYPE);
    v.vt = VT_I4;
    EXPECT_EQ(VariantChangeType(&out, &v, 0, VT_I4 | VT_BYREF), DISP_E_BADVARTYPE);
}

struct Conversion {
    CComVariant from;
    VARTYPE to;
    HRESULT hr;
    CComVariant expected;
};

TEST(Variant, ChangeTypeFollowsAutomationRules)
{
    CY cy;
    cy.int64 = 25000; // 2.5
    CY cyNegative;
    cyNegative.int64 = -15000; // -1.5
    const Conversion cases[] = {
        {CComVariant(2.5), VT_I4, S_OK, CComVariant(2)}, // half to even
        {CComVariant(3.5), VT_I4, S_OK, CComVariant(4)},
        {CComVariant(-2.5), VT_I2, S_OK, CComVariant(SHORT(-2))},
        {CComVariant(2.4999), VT_I4, S_OK, CComVariant(2)},
        {CComVariant(cy), VT_I4, S_OK, CComVariant(2)},
        {CComVariant(cyNegative), VT_I4, S_OK, CComVariant(-2)},
        {CComVariant(cy), VT_R8, S_OK, CComVariant(2.5)},
        {CComVariant(1.25), VT_CY, S_OK,
         [] {
             CY c;
             c.int64 = 12500;
             return CComVariant(c);
         }()},
        {CComVariant(40000), VT_I2, DISP_E_OVERFLOW, {}},
        {CComVariant(-1), VT_UI4, DISP_E_OVERFLOW, {}},
        {CComVariant(256), VT_UI1, DISP_E_OVERFLOW, {}},
        {CComVariant(255), VT_UI1, S_OK, CComVariant(BYTE(255))},
        {CComVariant(3e9), VT_I4, DISP_E_OVERFLOW, {}},
        {CComVariant(3e9), VT_UI4, S_OK, CComVariant(3000000000u)},
        {CComVariant(1e300), VT_R4, DISP_E_OVERFLOW, {}},
        {CComVariant(LONGLONG(-9223372036854775807LL - 1)), VT_I8, S_OK,
         CComVariant(LONGLONG(-9223372036854775807LL - 1))},
        {CComVariant(ULONGLONG(18446744073709551615ULL)), VT_I8, DISP_E_OVERFLOW, {}},
        {CComVariant(true), VT_I4, S_OK, CComVariant(-1)},
        {CComVariant(true), VT_UI1, S_OK, CComVariant(BYTE(255))},
        {CComVariant(false), VT_R8, S_OK, CComVariant(0.0)},
        {CComVariant(7), VT_BOOL, S_OK, CComVariant(true)},
        {CComVariant(0.0), VT_BOOL, S_OK, CComVariant(false)},
        {CComVariant("true"), VT_BOOL, S_OK, CComVariant(true)},
        {CComVariant(" False "), VT_BOOL, S_OK, CComVariant(false)},
        {CComVariant("0"), VT_BOOL, S_OK, CComVariant(false)},
        {CComVariant("maybe"), VT_BOOL, DISP_E_TYPEMISMATCH, {}},
        {CComVariant(true), VT_BSTR, S_OK, CComVariant("-1")},
        {CComVariant(" 42 "), VT_I4, S_OK, CComVariant(42)},
        {CComVariant("-17"), VT_I2, S_OK, CComVariant(SHORT(-17))},
        {CComVariant("+8"), VT_UI1, S_OK, CComVariant(BYTE(8))},
        {CComVariant("2.5"), VT_I4, S_OK, CComVariant(2)},
        {CComVariant("1e3"), VT_R8, S_OK, CComVariant(1000.0)},
        {CComVariant("9223372036854775807"), VT_I8, S_OK, CComVariant(LONGLONG(9223372036854775807LL))},
        {CComVariant("-9223372036854775808"), VT_I8, S_OK, CComVariant(LONGLONG(-9223372036854775807LL - 1))},
        {CComVariant("12abc"), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {CComVariant(""), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {CComVariant("--1"), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {CComVariant("1e999"), VT_R8, DISP_E_OVERFLOW, {}},
        {CComVariant(-12), VT_BSTR, S_OK, CComVariant("-12")},
        {CComVariant(3000000000u), VT_BSTR, S_OK, CComVariant("3000000000")},
        {CComVariant(1.5), VT_BSTR, S_OK, CComVariant("1.5")},
        {CComVariant(0.1), VT_BSTR, S_OK, CComVariant("0.1")},
        {CComVariant(1e20), VT_BSTR, S_OK, CComVariant("1E+20")},
        {CComVariant(1.0f / 3.0f), VT_BSTR, S_OK, CComVariant("0.3333333")},
        {CComVariant(cyNegative), VT_BSTR, S_OK, CComVariant("-1.5")},
        {CComVariant(), VT_I4, S_OK, CComVariant(0)},
        {CComVariant(), VT_BSTR, S_OK, CComVariant("")},
        {CComVariant(45000.25, VT_DATE), VT_R8, S_OK, CComVariant(45000.25)},
        {CComVariant(45000.25, VT_DATE), VT_BSTR, DISP_E_TYPEMISMATCH, {}},
        {CComVariant(5), VT_DISPATCH, DISP_E_TYPEMISMATCH, {}},
    };
    for (const Conversion& c : cases) {
        CComVariant out;
        const HRESULT hr = VariantChangeType(&out, &c.from, 0, c.to);
        CComVariant shown;
        VariantChangeType(&shown, &c.from, VARIANT_ALPHABOOL, VT_BSTR);
        const std::string label = "from type " + std::to_string(c.from.vt) + " (" +
                                  (shown.vt == VT_BSTR ? Text(shown) : std::string("?")) + ") to " +
                                  std::to_string(c.to);
        EXPECT_EQ(hr, c.hr) << label;
        if (c.hr == S_OK) {
            EXPECT_TRUE(out == c.expected) << label;
        } else {
            EXPECT_EQ(out.vt, VT_EMPTY) << label << ": destination changed on failure";
        }
    }
}

TEST(Variant, NullConvertsOnlyToNull)
{
    VARIANT null;
    VariantInit(&null);
    null.vt = VT_NULL;
    CComVariant out;
    EXPECT_EQ(VariantChangeType(&out, &null, 0, VT_I4), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(VariantChangeType(&out, &null, 0, VT_BSTR), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(VariantChangeType(&out, &null, 0, VT_NULL), S_OK);
    EXPECT_EQ(out.vt, VT_NULL);
}

TEST(Variant, ChangeTypeInPlaceReplacesTheString)
{
    CComVariant v("123");
    ASSERT_EQ(v.ChangeType(VT_I4), S_OK);
    EXPECT_EQ(v.vt, VT_I4);
    EXPECT_EQ(v.lVal, 123);
    ASSERT_EQ(v.ChangeType(VT_BSTR), S_OK);
    EXPECT_EQ(Text(v), "123");
    CComVariant bad("x");
    EXPECT_EQ(bad.ChangeType(VT_I4), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(Text(bad), "x");
}

TEST(Variant, AlphaBoolGivesWords)
{
    CComVariant t(true), f(false), out;
    ASSERT_EQ(VariantChangeType(&out, &t, VARIANT_ALPHABOOL, VT_BSTR), S_OK);
    EXPECT_EQ(Text(out), "True");
    ASSERT_EQ(VariantChangeType(&out, &f, VARIANT_ALPHABOOL, VT_BSTR), S_OK);
    EXPECT_EQ(Text(out), "False");
}

TEST(Variant, AttachAndDetachMoveOwnership)
{
    VARIANT raw;
    VariantInit(&raw);
    raw.vt = VT_BSTR;
    raw.bstrVal = SysAllocString("moved");
    CComVariant holder;
    ASSERT_EQ(holder.Attach(&raw), S_OK);
    EXPECT_EQ(raw.vt, VT_EMPTY);
    EXPECT_EQ(Text(holder), "moved");
    VARIANT back;
    VariantInit(&back);
    ASSERT_EQ(holder.Detach(&back), S_OK);
    EXPECT_EQ(holder.vt, VT_EMPTY);
    EXPECT_EQ(Text(back), "moved");
    VariantClear(&back);
}

} // namespace
