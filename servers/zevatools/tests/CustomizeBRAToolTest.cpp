/*
 * Drives the flag dialog through its real modal loop and checks which of the five flags it hands
 * back. A test passes an array and a step to the fixture; a modal hook finds the open dialog and
 * runs the step inside it, and the step has to press OK or Cancel or the loop would not return.
 * The dialog works directly on the caller's array, so the tests compare that array once the dialog
 * has closed.
 */
#include "servers/zevatools/web/CustomizeBRATool.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "interfaces/_DQXCheck.h"
#include "servers/zevatools/tests/ToolsTestRig.h"

namespace {

class CustomizeBRATool : public toolsrig::ToolsTest {
protected:
    // Runs the dialog on the flags; the step runs inside it and must end it.
    INT_PTR Run(std::array<int, 5>& flags, const std::function<void(CCustomizeBRATool&)>& step)
    {
        // Without this flag a test whose step was not reached could pass unnoticed.
        bool ran = false;
        QxSetModalHook([&](HWND w) {
            auto* dialog = dynamic_cast<CCustomizeBRATool*>(CWnd::FromHandlePermanent(w));
            if (!dialog) return;
            ran = true;
            step(*dialog);
        });
        CCustomizeBRATool dialog(flags.data(), &m_view);
        const INT_PTR result = dialog.DoModal();
        // The hook holds references to locals of this call, so it must be gone before they are.
        QxSetModalHook({});
        EXPECT_TRUE(ran);
        return result;
    }
    static BOOL Checked(CQXCheckCtrl& check)
    {
        BOOL value = FALSE;
        check.GetProperty(DISPID_QXCHECK_Check, VT_BOOL, &value);
        // Reduces any nonzero value to 1, so that it compares equal to a flag.
        return value ? 1 : 0;
    }
    static void Click(CCustomizeBRATool& d, int i, BOOL value)
    {
        d.m_Checks[i].SetProperty(DISPID_QXCHECK_Check, VT_BOOL, value);
        // Setting the property from code is followed by reading the checks by hand, which carries
        // the change into the flags.
        d.ReadChecks();
    }
};

TEST_F(CustomizeBRATool, TheChecksShowAndEditTheFlags)
{
    std::array<int, 5> flags = {0, 1, 0, 1, 1};
    EXPECT_EQ(Run(flags,
                  [](CCustomizeBRATool& d) {
                      for (int i = 0; i < 5; ++i)
                          EXPECT_EQ(Checked(d.m_Checks[i]), (std::array<int, 5>{0, 1, 0, 1, 1})[i]) << i;
                      Click(d, 2, TRUE);
                      Click(d, 4, FALSE);
                      d.OnOKButton();
                  }),
              IDOK);
    EXPECT_EQ(flags, (std::array<int, 5>{0, 1, 1, 1, 0}));
}

TEST_F(CustomizeBRATool, UncheckingTheLastTypeChecksUpgradesAgain)
{
    std::array<int, 5> flags = {0, 0, 0, 0, 1};
    Run(flags, [](CCustomizeBRATool& d) {
        // This clears the one flag still set. The dialog does not accept an empty selection and
        // sets flag 0 in its place.
        Click(d, 4, FALSE);
        EXPECT_EQ(Checked(d.m_Checks[0]), 1);
        d.OnOKButton();
    });
    EXPECT_EQ(flags, (std::array<int, 5>{1, 0, 0, 0, 0}));
}

TEST_F(CustomizeBRATool, DefaultThenCancelLeavesTheToolsSettings)
{
    // The tool hands the dialog a copy and applies it only after OK.
    std::array<int, 5> copy = {0, 0, 1, 1, 1};
    EXPECT_EQ(Run(copy,
                  [](CCustomizeBRATool& d) {
                      d.RestoreDefaults();
                      for (int i = 0; i < 5; ++i)
                          EXPECT_EQ(Checked(d.m_Checks[i]), i < 2 ? 1 : 0) << i;
                      d.OnCancelButton();
                  }),
              IDCANCEL);
    // Cancel does not undo the defaults already written to the array; the dialog's result is what
    // tells the caller to drop them.
    EXPECT_EQ(copy, (std::array<int, 5>{1, 1, 0, 0, 0}));
}

} // namespace
