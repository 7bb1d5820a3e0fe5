#include <gtest/gtest.h>

#include <filesystem>

#include "interfaces/_DQXStatic.h"
#include "platform/core/ComPtr.h"
#include "platform/core/tests/ComTestSupport.h"

namespace {

std::string ModulePath()
{
    return ZEVA_BINARY_DIR "/lib/zeva/QXStatic.so";
}

TEST(QXStaticModule, RegistersCreatesByClsidAndUnregistersClean)
{
    comtest::TempRegistry registry;
    comtest::ComScope com;
    ASSERT_EQ(comtest::Registrar({"/s", ModulePath()}).exitCode, 0);
    const std::string ctl = "CLSID\\" + GuidToString(CLSID_QXStatic).str();
    EXPECT_EQ(comtest::ReadClassesKeyValue(ctl), "QXStatic Control");
    EXPECT_EQ(comtest::ReadClassesKeyValue(ctl + "\\MiscStatus\\1"), "131473"); // 0x20191
    EXPECT_EQ(comtest::ReadClassesKeyValue("QXSTATIC.QXStaticCtrl.1\\CLSID"),
              GuidToString(CLSID_QXStatic).str());

    ComPtr<IDispatch> control;
    ASSERT_EQ(CoCreateInstance(CLSID_QXStatic, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                               reinterpret_cast<void**>(control.GetAddressOf())),
              S_OK);
    // Every member of the interface table answers through the control's dispatch map.
    for (const QXDispEntry& e : kQXStaticDispatch) {
        char name[64];
        strcpy(name, e.dispName ? e.dispName : e.name);
        char* names[] = {name};
        DISPID id = 0;
        EXPECT_EQ(control->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK) << name;
        EXPECT_EQ(id, e.id) << name;
        if (e.kind != QXDispKind::Property) continue;
        DISPPARAMS none{};
        VARIANT value;
        VariantInit(&value);
        EXPECT_EQ(control->Invoke(e.id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr),
                  S_OK)
            << name;
        VariantClear(&value);
    }
    control.Reset();
    comtest::ExpectVersionAndNiceName(ModulePath(), 4.05, "QX Static Ctrl");

    ASSERT_EQ(comtest::Registrar({"/u", "/s", ModulePath()}).exitCode, 0);
    EXPECT_EQ(comtest::ReadClassesKeyValue(ctl), "(missing)");
    EXPECT_EQ(comtest::ReadClassesKeyValue("QXSTATIC.QXStaticCtrl.1"), "(missing)");
    EXPECT_EQ(comtest::ReadClassesKeyValue("CLSID\\" + GuidToString(CLSID_QXStaticPropPage).str()),
              "(missing)");
    EXPECT_EQ(comtest::ReadClassesKeyValue("TypeLib\\" + GuidToString(LIBID_QXSTATICLib).str()), "(missing)");
}

} // namespace

namespace {

HRESULT PutProperty(IDispatch* d, DISPID id, CComVariant value)
{
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{&value, &named, 1, 1};
    return d->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr);
}

CComVariant GetProperty(IDispatch* d, DISPID id)
{
    DISPPARAMS none{};
    CComVariant v;
    EXPECT_EQ(d->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &v, nullptr, nullptr), S_OK) << id;
    return v;
}

TEST(QXStaticModule, HostsSetTheCaptionAndTheFontPropertiesByDispatchId)
{
    comtest::TempRegistry registry;
    comtest::ComScope com;
    ASSERT_EQ(comtest::Registrar({"/s", ModulePath()}).exitCode, 0);
    ComPtr<IDispatch> control;
    ASSERT_EQ(CoCreateInstance(CLSID_QXStatic, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                               reinterpret_cast<void**>(control.GetAddressOf())),
              S_OK);
    EXPECT_EQ(PutProperty(control.Get(), DISPID_CAPTION, CComVariant("Label\\ntwo lines")), S_OK);
    EXPECT_STREQ(GetProperty(control.Get(), DISPID_CAPTION).bstrVal, "Label\\ntwo lines");
    struct Case {
        DISPID id;
        CComVariant value;
    };
    const Case cases[] = {
        {DISPID_QXSTATIC_FontClipPrecision, CComVariant(LONG(16))},
        {DISPID_QXSTATIC_FontEscapement, CComVariant(LONG(900))},
        {DISPID_QXSTATIC_FontHeight, CComVariant(LONG(21))},
        {DISPID_QXSTATIC_FontItalic, CComVariant(true)},
        {DISPID_QXSTATIC_FontName, CComVariant("Courier New")},
        {DISPID_QXSTATIC_FontOrientation, CComVariant(LONG(900))},
        {DISPID_QXSTATIC_FontPitch, CComVariant(BYTE(0x31))},
        {DISPID_QXSTATIC_FontPrecision, CComVariant(LONG(4))},
        {DISPID_QXSTATIC_FontQuality, CComVariant(LONG(5))},
        {DISPID_QXSTATIC_FontStrikeOut, CComVariant(true)},
        {DISPID_QXSTATIC_FontUnderline, CComVariant(true)},
        {DISPID_QXSTATIC_FontWeight, CComVariant(LONG(300))},
        {DISPID_QXSTATIC_FontWidth, CComVariant(LONG(7))},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PutProperty(control.Get(), c.id, c.value), S_OK) << c.id;
        CComVariant got = GetProperty(control.Get(), c.id);
        CComVariant want = c.value;
        ASSERT_EQ(got.ChangeType(want.vt), S_OK) << c.id;
        if (want.vt == VT_BSTR)
            EXPECT_STREQ(got.bstrVal, want.bstrVal) << c.id;
        else if (want.vt == VT_BOOL)
            EXPECT_EQ(got.boolVal, want.boolVal) << c.id;
        else if (want.vt == VT_UI1)
            EXPECT_EQ(got.bVal, want.bVal) << c.id;
        else
            EXPECT_EQ(got.lVal, want.lVal) << c.id;
    }
    control.Reset();
    ASSERT_EQ(comtest::Registrar({"/u", "/s", ModulePath()}).exitCode, 0);
}

} // namespace
