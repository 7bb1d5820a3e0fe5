/*
 * Checks how a type library's description of an event interface becomes method data that can
 * dispatch calls to a sink object. The fixture registers a small library built from constant
 * tables, and Described fetches one type from it by GUID. The tests then follow a dual interface
 * through to a real call, convert single type descriptions to variant types, try refused input,
 * and turn variables into property methods. The library must be registered before a type is
 * fetched and is removed after each test.
 */
#include "app/core/DispSinkTypeInfo.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/Bstr.h"
#include "platform/core/ComModule.h"
#include "platform/core/ComPtr.h"

namespace {

// ---- a small type library of the test's own -------------------------------------------------------

constexpr GUID kLibId = QX_GUID("{3B0F4B6E-90C1-4E57-8D55-0D1C1A6E2A01}");
constexpr GUID kDualEvents = QX_GUID("{3B0F4B6E-90C1-4E57-8D55-0D1C1A6E2A02}");
constexpr GUID kColourEnum = QX_GUID("{3B0F4B6E-90C1-4E57-8D55-0D1C1A6E2A03}");
constexpr GUID kChartDispatch = QX_GUID("{3B0F4B6E-90C1-4E57-8D55-0D1C1A6E2A04}");
constexpr GUID kColourAlias = QX_GUID("{3B0F4B6E-90C1-4E57-8D55-0D1C1A6E2A05}");
constexpr GUID kPlainInterface = QX_GUID("{3B0F4B6E-90C1-4E57-8D55-0D1C1A6E2A06}");
// No type in the tables carries this GUID, so a reference to it can't be resolved.
constexpr GUID kMissing = QX_GUID("{3B0F4B6E-90C1-4E57-8D55-0D1C1A6E2A07}");
constexpr GUID kPropertyEvents = QX_GUID("{3B0F4B6E-90C1-4E57-8D55-0D1C1A6E2A08}");
constexpr GUID kAllTypes = QX_GUID("{3B0F4B6E-90C1-4E57-8D55-0D1C1A6E2A09}");

constexpr QxTypeSpec kLong{VT_I4};
constexpr QxTypeSpec kDouble{VT_R8};
constexpr QxParamDescription kChangedParams[] = {{"nLevel", kLong}};
// One method with dispatch id 5 that takes a long and returns an HRESULT. The id differs from its
// slot number, so a mix-up of the two would show.
constexpr QxFuncDescription kDualFuncs[] = {
    {"LevelChanged", 5, INVOKE_FUNC, {VT_HRESULT}, kChangedParams, 1}};
constexpr QxTypeDescription kDualType = {
    kDualEvents, "_IDualEvents", TKIND_INTERFACE, TYPEFLAG_FDUAL, kDualFuncs, 1, nullptr, 0, {}};
constexpr QxTypeDescription kEnumType = {kColourEnum, "eColour", TKIND_ENUM, 0, nullptr, 0, nullptr, 0, {}};
constexpr QxTypeDescription kDispatchType = {
    kChartDispatch, "_DChart", TKIND_DISPATCH, 0, nullptr, 0, nullptr, 0, {}};
// The last field is the type the alias stands for, here a double.
constexpr QxTypeDescription kAliasType = {kColourAlias, "COLOUR", TKIND_ALIAS, 0, nullptr, 0,
                                          nullptr,      0,        {VT_R8}};
constexpr QxTypeDescription kInterfaceType = {
    kPlainInterface, "IPlain", TKIND_INTERFACE, 0, nullptr, 0, nullptr, 0, {}};
// A variable and not a function: it has an id and a type but no parameters. Building the method
// data turns it into a get and a put.
constexpr QxVarDescription kPropertyVars[] = {{"Level", 9, kDouble}};
constexpr QxFuncDescription kPropertyFuncs[] = {{"Reset", 3, INVOKE_FUNC, {VT_VOID}, nullptr, 0}};
constexpr QxTypeDescription kPropertyType = {
    kPropertyEvents, "_IPropertyEvents", TKIND_DISPATCH, 0, kPropertyFuncs, 1, kPropertyVars, 1, {}};
constexpr const QxTypeDescription* kTypes[] = {&kDualType,  &kEnumType,      &kDispatchType,
                                               &kAliasType, &kInterfaceType, &kPropertyType};
// The library has version 2.1. Described asks for 2.0, which LoadRegTypeLib satisfies with a
// higher minor version of the same major version.
constexpr QxTypeLibDescription kLibrary = {kLibId, 2, 1, 0x0409, kTypes, 6};

class TypeLibrary : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(QxRegisterTypeLib(&kLibrary)); }
    void TearDown() override { QxUnregisterTypeLib(kLibId); }

    // Uses EXPECT because gtest's ASSERT macros need a function returning void. On failure the
    // pointer comes back null, and the caller's own check reports that.
    ComPtr<ITypeInfo> Described(REFGUID guid)
    {
        ComPtr<ITypeLib> lib;
        EXPECT_EQ(LoadRegTypeLib(kLibId, 2, 0, 0, lib.GetAddressOf()), S_OK);
        ComPtr<ITypeInfo> info;
        if (lib) {
            EXPECT_EQ(lib->GetTypeInfoOfGuid(guid, info.GetAddressOf()), S_OK);
        }
        return info;
    }
};

// The sink of the dual events: slot 7 is its event method.
struct IDualEventsSink : IDispatch {
    QX_INTERFACE_IID(kDualEvents)
    STDMETHOD(LevelChanged)(LONG nLevel) PURE;
};

// Every IDispatch method refuses, so a recorded level can only have come through the direct call
// of the sink's own slot.
class DualSink : public CComObjectBase<IDualEventsSink> {
public:
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
    STDMETHODIMP LevelChanged(LONG level) override
    {
        levels.push_back(level);
        // An unusual value, so the test can see that the method's HRESULT arrives as the call's
        // result.
        return 0x1234;
    }
    std::vector<LONG> levels;
};

} // namespace

TEST_F(TypeLibrary, ADualInterfaceGivesItsOwnMethodsFromSlotSeven)
{
    CDispSinkTypeInfo sink;
    ASSERT_EQ(sink.Attach(Described(kDualEvents).Get()), S_OK);
    ASSERT_EQ(sink.GetMethodCount(), 1);
    const METHODDATA& m = sink.GetMethods()[0];
    EXPECT_STREQ(m.szName, "LevelChanged");
    EXPECT_EQ(m.dispid, 5);
    // Slots 0 to 2 belong to IUnknown and 3 to 6 to IDispatch, so the first method of the
    // interface itself is in slot 7.
    EXPECT_EQ(m.iMeth, 7u);
    EXPECT_EQ(m.cc, CC_STDCALL);
    EXPECT_EQ(m.wFlags, DISPATCH_METHOD);
    EXPECT_EQ(m.vtReturn, VT_I4) << "an HRESULT is returned as a long";
    ASSERT_EQ(m.cArgs, 1u);
    EXPECT_STREQ(m.ppdata[0].szName, "nLevel");
    EXPECT_EQ(m.ppdata[0].vt, VT_I4);

    // The created information calls the sink's own slot, by dispatch id and by name.
    DualSink* object = new DualSink;
    // Paired with the Release at the end of the test, which gives up the object.
    object->AddRef();
    VARIANT arg;
    VariantInit(&arg);
    arg.vt = VT_I2; // converted to the described long
    arg.iVal = 42;
    // The parameters point at arg, so later changes to arg also change what the following calls
    // pass.
    DISPPARAMS params{&arg, nullptr, 1, 0};
    VARIANT result;
    VariantInit(&result);
    // The pointer passed must be the one whose method table holds LevelChanged in slot 7, since
    // the call goes through the slot number in the method data.
    EXPECT_EQ(DispInvoke(static_cast<IDualEventsSink*>(object), sink.GetTypeInfo(), 5, DISPATCH_METHOD,
                         &params, &result, nullptr, nullptr),
              S_OK);
    EXPECT_EQ(object->levels, std::vector<LONG>{42});
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 0x1234);
    // Names are found whatever their case. The first name gives the dispatch id 5, and the
    // parameter name gives its position, 0.
    char name[] = "levelchanged";
    char param[] = "NLEVEL";
    LPOLESTR names[] = {name, param};
    DISPID ids[2] = {};
    EXPECT_EQ(DispGetIDsOfNames(sink.GetTypeInfo(), names, 2, ids), S_OK);
    EXPECT_EQ(ids[0], 5);
    EXPECT_EQ(ids[1], 0);

    // Only what the information describes is called.
    EXPECT_EQ(DispInvoke(object, sink.GetTypeInfo(), 6, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(
        DispInvoke(object, sink.GetTypeInfo(), 5, DISPATCH_PROPERTYGET, &params, nullptr, nullptr, nullptr),
        DISP_E_MEMBERNOTFOUND);
    // The method needs one argument, so a call with none is refused before the sink is reached.
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    EXPECT_EQ(DispInvoke(object, sink.GetTypeInfo(), 5, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
              DISP_E_BADPARAMCOUNT);
    CComBSTR text("not a number");
    // This text can't be converted to a long. The variant only borrows the string, which the
    // CComBSTR frees, so the variant must not be cleared as well.
    arg.vt = VT_BSTR;
    arg.bstrVal = text;
    // The starting value 99 makes it visible that the call writes the index of the bad argument,
    // 0.
    UINT argError = 99;
    EXPECT_EQ(
        DispInvoke(object, sink.GetTypeInfo(), 5, DISPATCH_METHOD, &params, nullptr, nullptr, &argError),
        DISP_E_TYPEMISMATCH);
    EXPECT_EQ(argError, 0u);
    // Still one entry: none of the refused calls reached the sink.
    EXPECT_EQ(object->levels.size(), 1u);
    // A described type information has no slots to call.
    EXPECT_EQ(DispInvoke(object, Described(kDualEvents).Get(), 5, DISPATCH_METHOD, &params, nullptr, nullptr,
                         nullptr),
              E_NOTIMPL);
    object->Release();
}

TEST_F(TypeLibrary, VariantTypesOfDescribedTypes)
{
    // The references come from a function description, as the sink reads them.
    constexpr QxTypeSpec enumSpec{VT_USERDEFINED, nullptr, &kColourEnum};
    constexpr QxTypeSpec dispatchSpec{VT_USERDEFINED, nullptr, &kChartDispatch};
    constexpr QxTypeSpec aliasSpec{VT_USERDEFINED, nullptr, &kColourAlias};
    constexpr QxTypeSpec interfaceSpec{VT_USERDEFINED, nullptr, &kPlainInterface};
    constexpr QxTypeSpec missingSpec{VT_USERDEFINED, nullptr, &kMissing};
    // The pointer and array parameters refer into this table: index 1 is the dispatch interface, 3
    // the plain interface and 5 the long. It is static because the constant descriptions below
    // hold its addresses.
    static constexpr QxTypeSpec pointee[] = {enumSpec,      dispatchSpec, aliasSpec,
                                             interfaceSpec, missingSpec,  kLong};
    static constexpr QxParamDescription params[] = {
        {"e", enumSpec},
        {"pd", {VT_PTR, &pointee[1]}},
        {"a", aliasSpec},
        {"pu", {VT_PTR, &pointee[3]}},
        {"m", missingSpec},
        {"pl", {VT_PTR, &pointee[5]}},
        {"sa", {VT_SAFEARRAY, &pointee[5]}},
        {"d", dispatchSpec},
    };
    static constexpr QxFuncDescription funcs[] = {{"All", 1, INVOKE_FUNC, {VT_VOID}, params, 8}};
    static constexpr QxTypeDescription type = {kAllTypes, "IAll", TKIND_INTERFACE, 0, funcs, 1, nullptr,
                                               0,         {}};
    static constexpr const QxTypeDescription* types[] = {&type, &kEnumType, &kDispatchType, &kAliasType,
                                                         &kInterfaceType};
    // Shares the fixture library's id but has major version 3, so asking for version 3 finds this
    // description and not the one registered in SetUp.
    static constexpr QxTypeLibDescription lib = {kLibId, 3, 0, 0, types, 5};
    ASSERT_TRUE(QxRegisterTypeLib(&lib));
    ComPtr<ITypeLib> typeLib;
    ASSERT_EQ(LoadRegTypeLib(kLibId, 3, 0, 0, typeLib.GetAddressOf()), S_OK);
    ComPtr<ITypeInfo> all;
    ASSERT_EQ(typeLib->GetTypeInfoOfGuid(kAllTypes, all.GetAddressOf()), S_OK);
    // The description belongs to the type information, so it goes back through ReleaseFuncDesc
    // once the last check has read it.
    FUNCDESC* f = nullptr;
    ASSERT_EQ(all->GetFuncDesc(0, &f), S_OK);
    // The rows follow the parameter order, since the loop uses one index for both. An alias
    // becomes its target type, and a type that can't be found falls back to a long. A pointer adds
    // VT_BYREF and a safe array adds VT_ARRAY, but with keep set a pointer to an interface becomes
    // the plain interface type.
    const struct {
        const char* what;
        BOOL keep;
        VARTYPE expected;
    } cases[] = {
        {"an enumeration", TRUE, VT_I4},
        {"a pointer to a dispatch interface", TRUE, VT_DISPATCH},
        {"an alias of a double", TRUE, VT_R8},
        {"a pointer to an interface", TRUE, VT_UNKNOWN},
        {"a type that is not described", TRUE, VT_I4},
        {"a pointer to a long", TRUE, VT_I4 | VT_BYREF},
        {"a safe array of longs", TRUE, VT_I4 | VT_ARRAY},
        {"a dispatch interface", TRUE, VT_DISPATCH},
    };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(
            CDispSinkTypeInfo::VarTypeFromTypeDesc(&f->lprgelemdescParam[i].tdesc, all.Get(), cases[i].keep),
            cases[i].expected)
            << cases[i].what;
    EXPECT_EQ(CDispSinkTypeInfo::VarTypeFromTypeDesc(&f->lprgelemdescParam[1].tdesc, all.Get(), FALSE),
              VT_DISPATCH | VT_BYREF)
        << "without keepInterfaces the pointer stays a reference";
    EXPECT_EQ(CDispSinkTypeInfo::VarTypeFromTypeDesc(&f->lprgelemdescParam[0].tdesc, nullptr, TRUE), VT_I4)
        << "without type information";
    // The described function returns nothing, and void becomes VT_EMPTY.
    EXPECT_EQ(CDispSinkTypeInfo::VarTypeFromTypeDesc(&f->elemdescFunc.tdesc, all.Get(), TRUE), VT_EMPTY);
    all->ReleaseFuncDesc(f);
}

TEST_F(TypeLibrary, AttachAndCreateRefuseWhatTheyCannotUse)
{
    CDispSinkTypeInfo sink;
    EXPECT_EQ(sink.Attach(nullptr), E_INVALIDARG) << "nothing held and nothing given";
    // Starts as a non-null value, so the later check proves that a failing CreateTypeInfo clears
    // the output pointer.
    ITypeInfo* out = reinterpret_cast<ITypeInfo*>(1);
    EXPECT_EQ(sink.CreateTypeInfo(nullptr), E_POINTER);
    EXPECT_EQ(sink.CreateTypeInfo(&out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(sink.BuildInterfaceData(nullptr, FALSE), E_POINTER);
    ASSERT_EQ(sink.Attach(Described(kDualEvents).Get()), S_OK);
    // A sink that already holds type information refuses another. Clear drops the information and
    // the methods built from it.
    EXPECT_EQ(sink.Attach(Described(kDualEvents).Get()), E_INVALIDARG);
    sink.Clear();
    EXPECT_EQ(sink.GetTypeInfo(), nullptr);
    EXPECT_EQ(sink.GetMethodCount(), 0);
}

TEST_F(TypeLibrary, VariablesBecomeAPropertyGetAndPut)
{
    CDispSinkTypeInfo sink;
    ASSERT_EQ(sink.BuildInterfaceData(Described(kPropertyEvents).Get(), TRUE), S_OK);
    // One variable gives two entries, get and put, and the single function adds the third.
    ASSERT_EQ(sink.GetMethodCount(), 3);
    const METHODDATA* m = sink.GetMethods();
    EXPECT_STREQ(m[0].szName, "Level");
    EXPECT_EQ(m[0].wFlags, DISPATCH_PROPERTYGET);
    // Variables come before functions: the get has slot 7, the put slot 8 and Reset slot 9.
    EXPECT_EQ(m[0].iMeth, 7u);
    EXPECT_EQ(m[0].vtReturn, VT_R8);
    EXPECT_EQ(m[0].cArgs, 0u);
    EXPECT_EQ(m[1].wFlags, DISPATCH_PROPERTYPUT);
    EXPECT_EQ(m[1].iMeth, 8u);
    // The put returns nothing and takes the new value as its only argument, while the get returns
    // the value and takes none. Both belong to dispatch id 9, so only the flags tell them apart.
    EXPECT_EQ(m[1].vtReturn, VT_EMPTY);
    ASSERT_EQ(m[1].cArgs, 1u);
    EXPECT_EQ(m[1].ppdata[0].vt, VT_R8);
    EXPECT_EQ(m[1].dispid, 9);
    EXPECT_STREQ(m[2].szName, "Reset");
    EXPECT_EQ(m[2].iMeth, 9u);
    EXPECT_EQ(m[2].vtReturn, VT_EMPTY);
}
