/*
 * Checks the late-binding helpers against two kinds of object: a fake that stores what its Invoke
 * is given and answers with a preset variant, and the toy component reached through its dispatch
 * interface. The fake shows both ends of a call, the DISPPARAMS that a helper built and the
 * conversion of the answer into the caller's type. The conversion is also tested alone, with no
 * object in between.
 */
#include "platform/core/Dispatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/ComPtr.h"
#include "platform/core/tests/toyserver/Toy.h"

namespace {

// Records what Invoke received.
class RecordingDispatch : public CComObjectBase<IDispatch> {
public:
    STDMETHODIMP GetTypeInfoCount(UINT* count) override { return *count = 0, S_OK; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                        UINT*) override
    {
        lastId = id;
        lastFlags = flags;
        args.clear();
        // The order of rgvarg is kept as received, so args[0] is the caller's last argument.
        for (UINT i = 0; i < params->cArgs; ++i)
            args.emplace_back(params->rgvarg[i]);
        // With cNamedArgs at 0 both ends of the range are equal, so the list comes out empty even
        // if the pointer is null.
        named.assign(params->rgdispidNamedArgs, params->rgdispidNamedArgs + params->cNamedArgs);
        // A caller may want no result, so the answer is copied only when there is a place for it.
        if (result) VariantCopy(result, &answer);
        return S_OK;
    }

    DISPID lastId = 0;
    WORD lastFlags = 0;
    std::vector<CComVariant> args;
    std::vector<DISPID> named;
    CComVariant answer;
};

TEST(Dispatch, InvokePassesArgumentsLastFirst)
{
    ComPtr<RecordingDispatch> d(new RecordingDispatch);
    const CComVariant args[] = {CComVariant(1), CComVariant("two"), CComVariant(3.0)};
    CComVariant result;
    ASSERT_EQ(DispatchInvoke(d.Get(), 7, DISPATCH_METHOD, &result, args, 3), S_OK);
    EXPECT_EQ(d->lastId, 7);
    EXPECT_EQ(d->lastFlags, DISPATCH_METHOD);
    ASSERT_EQ(d->args.size(), 3u);
    // rgvarg runs backwards: 3.0, the third argument, arrives at index 0 and 1, the first, at
    // index 2.
    EXPECT_TRUE(d->args[0] == CComVariant(3.0));
    EXPECT_TRUE(d->args[2] == CComVariant(1));
    EXPECT_TRUE(d->named.empty());
}

TEST(Dispatch, PropertyPutNamesItsValue)
{
    ComPtr<RecordingDispatch> d(new RecordingDispatch);
    ASSERT_EQ(DispatchPutProperty(d.Get(), 4, CComVariant(9)), S_OK);
    EXPECT_EQ(d->lastFlags, DISPATCH_PROPERTYPUT);
    ASSERT_EQ(d->named.size(), 1u);
    // Invoke expects the new value of a property as a named argument with this reserved id, not as
    // a positional one.
    EXPECT_EQ(d->named[0], DISPID_PROPERTYPUT);
    ASSERT_EQ(d->args.size(), 1u);
    EXPECT_TRUE(d->args[0] == CComVariant(9));
}

TEST(Dispatch, GettersTurnVariantTrueIntoOne)
{
    ComPtr<RecordingDispatch> d(new RecordingDispatch);
    struct Case {
        CComVariant answer;
        BOOL expected;
    };
    // VARIANT_TRUE is -1, while the BOOL must be exactly 1. The integer -1 checks that a nonzero
    // number is normalised too and not copied through.
    const Case cases[] = {
        {CComVariant(true), 1}, {CComVariant(false), 0}, {CComVariant(-1), 1}, {CComVariant(0), 0}};
    for (const Case& c : cases) {
        d->answer = c.answer;
        // 77 is no valid outcome, so a getter that leaves the variable untouched fails the
        // comparison.
        BOOL value = 77;
        ASSERT_EQ(DispatchGetProperty(d.Get(), 1, VT_BOOL, &value), S_OK);
        EXPECT_EQ(d->lastFlags, DISPATCH_PROPERTYGET);
        EXPECT_EQ(value, c.expected);
    }
    EXPECT_EQ(BOOLFromVariantBool(VARIANT_TRUE), 1);
    EXPECT_EQ(BOOLFromVariantBool(VARIANT_FALSE), 0);
}

TEST(Dispatch, ResultsLandInTheCallersType)
{
    CComVariant answer("42");
    LONG l = 0;
    // The VARTYPE must agree with the variable behind the pointer: VT_I4 for a LONG, VT_R8 for a
    // double.
    ASSERT_EQ(StoreDispatchResult(answer, VT_I4, &l), S_OK);
    EXPECT_EQ(l, 42);
    double d = 0;
    ASSERT_EQ(StoreDispatchResult(answer, VT_R8, &d), S_OK);
    EXPECT_EQ(d, 42.0);
    BSTR s = nullptr;
    ASSERT_EQ(StoreDispatchResult(CComVariant(7), VT_BSTR, &s), S_OK);
    EXPECT_STREQ(s, "7");
    // The string stored for VT_BSTR belongs to the caller, who has to free it.
    SysFreeString(s);
    SHORT small = 0;
    // 70000 is above 32767, the largest SHORT, so the conversion must fail instead of wrapping.
    EXPECT_EQ(StoreDispatchResult(CComVariant(70000), VT_I2, &small), DISP_E_OVERFLOW);
    EXPECT_EQ(StoreDispatchResult(answer, VT_I4, nullptr), E_POINTER);
}

TEST(Dispatch, ToyAnswersByDispatchId)
{
    ComPtr<IToy> toy;
    ASSERT_EQ(CreateComObject<CToy>(nullptr, nullptr, IID_IToy, toy.GetVoidAddressOf()), S_OK);
    ComPtr<IDispatch> disp;
    ASSERT_EQ(toy.As(&disp), S_OK);
    BOOL ready = 0;
    ASSERT_EQ(DispatchGetProperty(disp.Get(), DISPID_TOY_READY, VT_BOOL, &ready), S_OK);
    EXPECT_EQ(ready, 1);
    // The text "40" has to become a number on the way in: 40 + 2 gives 42.
    const CComVariant args[] = {CComVariant("40"), CComVariant(2)};
    CComVariant sum;
    ASSERT_EQ(DispatchInvoke(disp.Get(), DISPID_TOY_ADD, DISPATCH_METHOD, &sum, args, 2), S_OK);
    EXPECT_TRUE(sum == CComVariant(42));
    // The non-null start value shows that GetTypeInfo clears the out pointer even when it fails;
    // the 1 is never dereferenced.
    ITypeInfo* info = reinterpret_cast<ITypeInfo*>(1);
    EXPECT_EQ(disp->GetTypeInfo(0, 0, &info), E_NOTIMPL);
    EXPECT_EQ(info, nullptr);
}

} // namespace
