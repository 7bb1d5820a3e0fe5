/*
 * Checks the built static control module from outside, through COM registration and IDispatch. One
 * test hands the module's identity to a shared round-trip check. The other registers the module
 * itself, creates the control by class identifier, and writes then reads its caption and font
 * properties through two small Invoke helpers. That second sequence depends on its order:
 * registration precedes creation, and the control is released before the module is unregistered.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "controls/common/tests/ControlModuleChecks.h"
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
    qxtest::ExpectControlModuleRoundTrip({.modulePath = ModulePath(),
                                          .clsid = CLSID_QXStatic,
                                          .propPage = CLSID_QXStaticPropPage,
                                          .libid = LIBID_QXSTATICLib,
                                          .controlName = "QXStatic Control",
                                          .progId = "QXSTATIC.QXStaticCtrl.1",
                                          .miscStatus = "131473", // 0x20191
                                          .dispatch = kQXStaticDispatch,
                                          .version = 4.05,
                                          .niceName = "QX Static Ctrl"});
}

} // namespace

namespace {

HRESULT PutProperty(IDispatch* d, DISPID id, CComVariant value)
{
    // A property put must pass its new value as a named argument carrying this reserved
    // identifier, which is why the argument count and the named count are both 1.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{&value, &named, 1, 1};
    return d->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr);
}

CComVariant GetProperty(IDispatch* d, DISPID id)
{
    DISPPARAMS none{};
    CComVariant v;
    // EXPECT is used because ASSERT returns without a value and cannot compile in a function that
    // returns one. After a failed get the caller still receives v, empty unless Invoke filled it.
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
    // The doubled backslash makes this a literal backslash followed by the letter n, not a line
    // break. The next check requires both characters to come back unconverted.
    EXPECT_EQ(PutProperty(control.Get(), DISPID_CAPTION, CComVariant("Label\\ntwo lines")), S_OK);
    EXPECT_STREQ(GetProperty(control.Get(), DISPID_CAPTION).bstrVal, "Label\\ntwo lines");
    struct Case {
        DISPID id;
        CComVariant value;
    };
    // The constructor argument picks the variant type, and that type later picks the comparison:
    // LONG gives VT_I4, bool gives VT_BOOL, BYTE gives VT_UI1 and a string gives VT_BSTR.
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
        // The get may answer in another variant type, so it is converted to the type that was put.
        // A failure stops the test, because the union member read below would not match the type
        // held.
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
