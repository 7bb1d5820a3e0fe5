#include <gtest/gtest.h>

#include <filesystem>

#include "interfaces/_DQXProgress.h"
#include "platform/core/ComPtr.h"
#include "platform/core/tests/ComTestSupport.h"

namespace {

std::string ModulePath()
{
    return ZEVA_BINARY_DIR "/lib/zeva/QXProgress.so";
}

TEST(QXProgressModule, RegistersCreatesByClsidAndUnregistersClean)
{
    comtest::TempRegistry registry;
    comtest::ComScope com;
    ASSERT_EQ(comtest::Registrar({"/s", ModulePath()}).exitCode, 0);
    const std::string ctl = "CLSID\\" + GuidToString(CLSID_QXProgress).str();
    EXPECT_EQ(comtest::ReadClassesKeyValue(ctl), "QXProgress Control");
    EXPECT_EQ(comtest::ReadClassesKeyValue(ctl + "\\MiscStatus\\1"), "131473"); // 0x20191
    EXPECT_EQ(comtest::ReadClassesKeyValue("QXPROGRESS.QXProgressCtrl.1\\CLSID"),
              GuidToString(CLSID_QXProgress).str());

    ComPtr<IDispatch> control;
    ASSERT_EQ(CoCreateInstance(CLSID_QXProgress, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                               reinterpret_cast<void**>(control.GetAddressOf())),
              S_OK);
    // Every member of the interface table answers through the control's dispatch map.
    for (const QXDispEntry& e : kQXProgressDispatch) {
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
    comtest::ExpectVersionAndNiceName(ModulePath(), 1.0, "QX Progress Ctrl");

    ASSERT_EQ(comtest::Registrar({"/u", "/s", ModulePath()}).exitCode, 0);
    EXPECT_EQ(comtest::ReadClassesKeyValue(ctl), "(missing)");
    EXPECT_EQ(comtest::ReadClassesKeyValue("QXPROGRESS.QXProgressCtrl.1"), "(missing)");
    EXPECT_EQ(comtest::ReadClassesKeyValue("CLSID\\" + GuidToString(CLSID_QXProgressPropPage).str()),
              "(missing)");
    EXPECT_EQ(comtest::ReadClassesKeyValue("TypeLib\\" + GuidToString(LIBID_QXPROGRESSLib).str()),
              "(missing)");
}

} // namespace
