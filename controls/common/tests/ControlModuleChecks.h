// The round trip every control module answers: registered by the built registrar, its keys
// written, created by class id, every member of its interface table reachable through the
// dispatch map, its version and name exported, and every key gone after unregistering.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <string>

#include "interfaces/_DQXCommon.h"
#include "platform/core/ComPtr.h"
#include "platform/core/tests/ComTestSupport.h"

namespace qxtest {

struct ControlModuleFacts {
    std::string modulePath;
    CLSID clsid;
    CLSID propPage;
    GUID libid;
    const char* controlName; // the class key's default value
    const char* progId;
    const char* miscStatus;
    std::span<const QXDispEntry> dispatch;
    double version;
    const char* niceName;
};

inline void ExpectControlModuleRoundTrip(const ControlModuleFacts& m)
{
    comtest::TempRegistry registry;
    comtest::ComScope com;
    ASSERT_EQ(comtest::Registrar({"/s", m.modulePath}).exitCode, 0);
    const std::string ctl = "CLSID\\" + GuidToString(m.clsid).str();
    EXPECT_EQ(comtest::ReadClassesKeyValue(ctl), m.controlName);
    EXPECT_EQ(comtest::ReadClassesKeyValue(ctl + "\\MiscStatus\\1"), m.miscStatus);
    EXPECT_EQ(comtest::ReadClassesKeyValue(std::string(m.progId) + "\\CLSID"), GuidToString(m.clsid).str());

    ComPtr<IDispatch> control;
    ASSERT_EQ(CoCreateInstance(m.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                               reinterpret_cast<void**>(control.GetAddressOf())),
              S_OK);
    // Every member of the interface table answers through the control's dispatch map.
    for (const QXDispEntry& e : m.dispatch) {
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
    comtest::ExpectVersionAndNiceName(m.modulePath, m.version, m.niceName);

    ASSERT_EQ(comtest::Registrar({"/u", "/s", m.modulePath}).exitCode, 0);
    EXPECT_EQ(comtest::ReadClassesKeyValue(ctl), "(missing)");
    EXPECT_EQ(comtest::ReadClassesKeyValue(m.progId), "(missing)");
    EXPECT_EQ(comtest::ReadClassesKeyValue("CLSID\\" + GuidToString(m.propPage).str()), "(missing)");
    EXPECT_EQ(comtest::ReadClassesKeyValue("TypeLib\\" + GuidToString(m.libid).str()), "(missing)");
}

} // namespace qxtest
