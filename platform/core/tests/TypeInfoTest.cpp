#include "platform/core/TypeInfo.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/Bstr.h"
#include "platform/core/ComModule.h"
#include "platform/core/ComPtr.h"

namespace {

constexpr GUID kLib = QX_GUID("{8D2C51A0-3F6B-4E7D-9B13-6A0E4C2F9D01}");
constexpr GUID kMeter = QX_GUID("{8D2C51A0-3F6B-4E7D-9B13-6A0E4C2F9D02}");

constexpr QxTypeSpec kLong{VT_I4};
constexpr QxParamDescription kScaleParams[] = {{"dFactor", {VT_R8}}, {"nSteps", kLong}};
constexpr QxFuncDescription kMeterFuncs[] = {
    {"Scale", 4, INVOKE_FUNC, {VT_R8}, kScaleParams, 2},
};
constexpr QxTypeDescription kMeterType = {
    kMeter, "IMeter", TKIND_INTERFACE, TYPEFLAG_FDUAL, kMeterFuncs, 1, nullptr, 0, {}};
constexpr const QxTypeDescription* kTypes[] = {&kMeterType};
constexpr QxTypeLibDescription kLibrary = {kLib, 1, 2, 0x0409, kTypes, 1};

// Slot 7 scales and returns a double, slot 8 takes a long by reference, slot 9 a text.
struct IMeter : IDispatch {
    QX_INTERFACE_IID(kMeter)
    virtual double STDMETHODCALLTYPE Scale(double factor, LONG steps) = 0;
    virtual void STDMETHODCALLTYPE Bump(LONG* value) = 0;
    virtual LONG STDMETHODCALLTYPE Length(BSTR text) = 0;
};

class Meter : public CComObjectBase<IMeter> {
public:
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
    double STDMETHODCALLTYPE Scale(double factor, LONG steps) override { return factor * steps; }
    void STDMETHODCALLTYPE Bump(LONG* value) override { *value += 1; }
    LONG STDMETHODCALLTYPE Length(BSTR text) override { return static_cast<LONG>(SysStringLen(text)); }
};

class TypeInfoTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(QxRegisterTypeLib(&kLibrary)); }
    void TearDown() override { QxUnregisterTypeLib(kLib); }
};

} // namespace

TEST_F(TypeInfoTest, RegisteredLibrariesByVersion)
{
    ComPtr<ITypeLib> lib;
    EXPECT_EQ(LoadRegTypeLib(kLib, 1, 0, 0, lib.ReleaseAndGetAddressOf()), S_OK) << "an older minor version is served";
    ASSERT_TRUE(lib);
    EXPECT_EQ(LoadRegTypeLib(kLib, 1, 3, 0, lib.ReleaseAndGetAddressOf()), TYPE_E_LIBNOTREGISTERED);
    EXPECT_EQ(LoadRegTypeLib(kLib, 2, 0, 0, lib.ReleaseAndGetAddressOf()), TYPE_E_LIBNOTREGISTERED);
    ASSERT_EQ(LoadRegTypeLib(kLib, 1, 2, 0, lib.ReleaseAndGetAddressOf()), S_OK);
    TLIBATTR* attr = nullptr;
    ASSERT_EQ(lib->GetLibAttr(&attr), S_OK);
    EXPECT_EQ(attr->lcid, 0x0409u);
    lib->ReleaseTLibAttr(attr);

    ComPtr<ITypeInfo> info;
    EXPECT_EQ(lib->GetTypeInfoOfGuid(kLib, info.ReleaseAndGetAddressOf()), TYPE_E_ELEMENTNOTFOUND);
    ASSERT_EQ(lib->GetTypeInfoOfGuid(kMeter, info.ReleaseAndGetAddressOf()), S_OK);
    TYPEATTR* type = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&type), S_OK);
    EXPECT_EQ(type->cFuncs, 8) << "IUnknown's and IDispatch's seven come first";
    EXPECT_EQ(type->wTypeFlags & TYPEFLAG_FDUAL, TYPEFLAG_FDUAL);
    info->ReleaseTypeAttr(type);
    FUNCDESC* f = nullptr;
    ASSERT_EQ(info->GetFuncDesc(7, &f), S_OK);
    EXPECT_EQ(f->memid, 4);
    EXPECT_EQ(f->cParams, 2);
    EXPECT_EQ(f->lprgelemdescParam[0].tdesc.vt, VT_R8);
    const MEMBERID memid = f->memid;
    info->ReleaseFuncDesc(f);
    BSTR names[4] = {};
    UINT count = 0;
    ASSERT_EQ(info->GetNames(memid, names, 4, &count), S_OK);
    ASSERT_EQ(count, 3u);
    EXPECT_STREQ(names[0], "Scale");
    EXPECT_STREQ(names[2], "nSteps");
    for (UINT i = 0; i < count; ++i)
        SysFreeString(names[i]);
    EXPECT_EQ(info->GetFuncDesc(8, &f), TYPE_E_ELEMENTNOTFOUND);
    ComPtr<ITypeLib> containing;
    UINT index = 9;
    ASSERT_EQ(info->GetContainingTypeLib(containing.GetAddressOf(), &index), S_OK);
    EXPECT_EQ(index, 0u);
}

TEST_F(TypeInfoTest, DispInvokeCallsTheDescribedSlotsWithTheirTypes)
{
    PARAMDATA scale[] = {{const_cast<OLECHAR*>("dFactor"), VT_R8}, {const_cast<OLECHAR*>("nSteps"), VT_I4}};
    PARAMDATA bump[] = {{const_cast<OLECHAR*>("pValue"), VT_I4 | VT_BYREF}};
    PARAMDATA length[] = {{const_cast<OLECHAR*>("text"), VT_BSTR}};
    METHODDATA methods[] = {
        {const_cast<OLECHAR*>("Scale"), scale, 1, 7, CC_STDCALL, 2, DISPATCH_METHOD, VT_R8},
        {const_cast<OLECHAR*>("Bump"), bump, 2, 8, CC_CDECL, 1, DISPATCH_METHOD, VT_EMPTY},
        {const_cast<OLECHAR*>("Length"), length, 3, 9, CC_STDCALL, 1, DISPATCH_PROPERTYGET, VT_I4},
    };
    INTERFACEDATA data{methods, 3};
    ComPtr<ITypeInfo> info;
    ASSERT_EQ(CreateDispTypeInfo(&data, 0, info.ReleaseAndGetAddressOf()), S_OK);
    methods[0].iMeth = 99; // the information keeps its own copy

    auto* meter = new Meter;
    meter->AddRef();
    IMeter* object = meter;
    VARIANT args[2];
    VariantInit(&args[0]);
    VariantInit(&args[1]);
    args[1].vt = VT_R8; // the first argument comes last
    args[1].dblVal = 1.5;
    args[0].vt = VT_I4;
    args[0].lVal = 4;
    DISPPARAMS params{args, nullptr, 2, 0};
    VARIANT result;
    VariantInit(&result);
    ASSERT_EQ(DispInvoke(object, info.Get(), 1, DISPATCH_METHOD, &params, &result, nullptr, nullptr), S_OK);
    EXPECT_EQ(result.vt, VT_R8);
    EXPECT_EQ(result.dblVal, 6.0);

    LONG value = 41;
    VARIANT byRef;
    VariantInit(&byRef);
    byRef.vt = VT_I4 | VT_BYREF;
    byRef.byref = &value;
    DISPPARAMS one{&byRef, nullptr, 1, 0};
    EXPECT_EQ(DispInvoke(object, info.Get(), 2, DISPATCH_METHOD, &one, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(value, 42);
    VARIANT plain;
    VariantInit(&plain);
    plain.vt = VT_I4;
    DISPPARAMS wrong{&plain, nullptr, 1, 0};
    UINT argError = 7;
    EXPECT_EQ(DispInvoke(object, info.Get(), 2, DISPATCH_METHOD, &wrong, nullptr, nullptr, &argError),
              DISP_E_TYPEMISMATCH)
        << "a reference is not made from a value";
    EXPECT_EQ(argError, 0u);

    CComBSTR text("four");
    VARIANT textArg;
    VariantInit(&textArg);
    textArg.vt = VT_BSTR;
    textArg.bstrVal = text;
    DISPPARAMS get{&textArg, nullptr, 1, 0};
    ASSERT_EQ(DispInvoke(object, info.Get(), 3, DISPATCH_PROPERTYGET, &get, &result, nullptr, nullptr), S_OK);
    EXPECT_EQ(result.lVal, 4);
    EXPECT_EQ(DispInvoke(object, info.Get(), 3, DISPATCH_METHOD, &get, &result, nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);
    DISPID named = 0;
    DISPPARAMS withName{&textArg, &named, 1, 1};
    EXPECT_EQ(DispInvoke(object, info.Get(), 3, DISPATCH_PROPERTYGET, &withName, &result, nullptr, nullptr),
              DISP_E_NONAMEDARGS);
    EXPECT_EQ(DispInvoke(object, info.Get(), 1, DISPATCH_METHOD, &one, &result, nullptr, nullptr),
              DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(DispInvoke(object, nullptr, 1, DISPATCH_METHOD, &params, &result, nullptr, nullptr),
              E_INVALIDARG);

    char lower[] = "scale";
    char factor[] = "DFACTOR";
    char nothing[] = "nothing";
    LPOLESTR names[] = {lower, factor, nothing};
    DISPID ids[3] = {};
    EXPECT_EQ(DispGetIDsOfNames(info.Get(), names, 3, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], 1);
    EXPECT_EQ(ids[1], 0);
    EXPECT_EQ(ids[2], DISPID_UNKNOWN);
    meter->Release();
}
