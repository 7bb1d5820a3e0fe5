// The three built modules as a host meets them: registered with the registrar, made by CLSID and
// by ProgID, answering their names, misc status and exports.
#include <gtest/gtest.h>

#include "interfaces/_DQXButton.h"
#include "interfaces/_DQXCheck.h"
#include "interfaces/_DQXRadio.h"
#include "platform/core/ComPtr.h"
#include "platform/core/tests/ComTestSupport.h"
#include "platform/gui/OleControlTypes.h"
#include "platform/gui/tests/OffscreenApplication.h"

namespace {

class ButtonModules : public comtest::RegisteredModulesTest {
protected:
    ButtonModules() : RegisteredModulesTest({"QXButton.so", "QXCheck.so", "QXRadio.so"}) {}
};

// The checks run on an object reached only through its ProgID and CLSID, the way a host gets it,
// without touching the control's C++ class. Each ASSERT leaves the whole test at once, so a module
// whose control can't be made also keeps the rows after it from running.
TEST_F(ButtonModules, EachRegistersItsClassesAndMakesItsControl)
{
    const struct {
        const char* file;
        const QXControlIdentity* identity;
        double version;
        const char* niceName;
        // The button's value differs from the other two in the bit 0x1000 alone: 0x21191 against
        // 0x20191.
        DWORD miscStatus;
        const char* property;
        DISPID id;
    } modules[] = {
        {"QXButton.so", &kQXButtonIdentity, 3.05, "QX Button Ctrl", 0x21191, "Color Button Face", 1},
        {"QXCheck.so", &kQXCheckIdentity, 2.05, "QX Check Ctrl", 0x20191, "KeepColorsInSync", 8},
        {"QXRadio.so", &kQXRadioIdentity, 1.04, "QX Radio Ctrl", 0x20191, "Radio Style", 5},
    };
    for (const auto& m : modules) {
        SCOPED_TRACE(m.file);
        CLSID clsid{};
        ASSERT_EQ(CLSIDFromProgID(m.identity->progId, &clsid), S_OK);
        EXPECT_EQ(clsid, *m.identity->clsid);
        ComPtr<IDispatch> control;
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                   reinterpret_cast<void**>(control.GetAddressOf())),
                  S_OK);
        // The name array holds non-const strings, so the literal is copied into a writable buffer;
        // the longest, "Color Button Face", takes 18 bytes of the 32.
        char name[32];
        strcpy(name, m.property);
        char* names[] = {name};
        DISPID id = 0;
        EXPECT_EQ(control->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
        EXPECT_EQ(id, m.id);
        ComPtr<IQxOleControl> ole;
        ASSERT_EQ(control->QueryInterface(IID_IQxOleControl, ole.GetVoidAddressOf()), S_OK);
        DWORD status = 0;
        EXPECT_EQ(ole->CtlGetMiscStatus(&status), S_OK);
        EXPECT_EQ(status, m.miscStatus);
        ComPtr<IUnknown> page;
        // The property page is a COM class with a CLSID of its own, so it is made here without
        // going through the control.
        EXPECT_EQ(CoCreateInstance(*m.identity->pageClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                   reinterpret_cast<void**>(page.GetAddressOf())),
                  S_OK);
        comtest::ExpectVersionAndNiceName(ZEVA_BINARY_DIR "/lib/zeva/" + std::string(m.file), m.version,
                                          m.niceName);
    }
}

} // namespace
