// What the tests of built control modules in the library's dialogs share: the registered modules
// with stand-ins for the rest, the appearance settings, and reading the controls' properties.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "foundation/system/RegistryAccess.h"
#include "platform/core/Messages.h"
#include "platform/core/tests/ComTestSupport.h"
#include "uilib/ControlAppearance.h"
#include "uilib/testing/FakeQXControls.h"

namespace builtcontrols {

// The named modules registered in a fresh store, the controls not built here as stand-ins.
class BuiltModulesTest : public comtest::RegisteredModulesTest {
protected:
    explicit BuiltModulesTest(std::vector<std::string> modules) : RegisteredModulesTest(std::move(modules)) {}
    void SetUp() override
    {
        RegisteredModulesTest::SetUp();
        m_nStandIns = QxRegisterMissingQXControls();
    }
    void TearDown() override { PumpUntilIdle(); }

    static void SetSetting(const char* name, DWORD value)
    {
        CRegKeyExt reg(HKEY_CURRENT_USER);
        reg.WriteDWORD(kControlsKey, name, value, TRUE);
    }
    int m_nStandIns = -1;
};

// A control made by a built module, not by a stand-in.
inline bool IsBuilt(CWnd* control)
{
    return control && control->GetSafeHwnd() && !CFakeQXControl::FromWindow(control->m_hWnd);
}

template <class T> T Get(CWnd* control, DISPID id, VARTYPE type)
{
    T value{};
    control->GetProperty(id, type, &value);
    return value;
}

inline CString GetText(CWnd* control, DISPID id)
{
    BSTR text = nullptr;
    control->GetProperty(id, VT_BSTR, &text);
    CString out(text ? text : "");
    SysFreeString(text);
    return out;
}

inline CString WindowText(CWnd* window)
{
    CString text;
    window->GetWindowText(text);
    return text;
}

} // namespace builtcontrols
