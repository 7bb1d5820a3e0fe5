/*
 * Runs the view name dialog modally, drives it from a callback while it is open, and checks its
 * answer, the name it hands back and the captions its label receives.
 */
#include "app/wizard/ViewNameDlg.h"

#include <gtest/gtest.h>

#include "app/wizard/WizardResource.h"
#include "uilib/testing/FakeControlsDialogTest.h"

namespace {

using ViewNameDlgTest = FakeControlsDialogTest;

} // namespace

TEST_F(ViewNameDlgTest, OKHandsBackTheTextAsTypedAndCancelAnswersCancel)
{
    // The spaces at both ends and the comma are there to show that the name is neither trimmed nor
    // cut.
    const char* typed = "  My View, 2 ";
    CViewNameDlg dialog;
    EXPECT_EQ(RunModal<CViewNameDlg>(dialog,
                                     [&](CViewNameDlg* d) {
                                         d->SetDlgItemText(IDC_VIEW_NAME_EDIT, typed);
                                         ClickControl(d, IDC_VIEW_NAME_OK);
                                     }),
              IDOK);
    EXPECT_STREQ(dialog.m_strName, typed);

    CViewNameDlg cancelled;
    EXPECT_EQ(RunModal<CViewNameDlg>(cancelled,
                                     [&](CViewNameDlg* d) {
                                         d->SetDlgItemText(IDC_VIEW_NAME_EDIT, "x");
                                         ClickControl(d, IDC_VIEW_NAME_CANCEL);
                                     }),
              IDCANCEL);
    // The "x" typed before Cancel must not reach m_strName.
    EXPECT_STREQ(cancelled.m_strName, "");
}

TEST_F(ViewNameDlgTest, ItsControlsTakeTheSuitesFace)
{
    CViewNameDlg dialog;
    size_t fonts = 0;
    RunModal<CViewNameDlg>(dialog, [&](CViewNameDlg* d) {
        // If the label has no fake control behind it, fonts stays 0 and the check after the run
        // fails.
        if (auto* fake = CFakeQXControl::FromWindow(d->m_Label.GetSafeHwnd()))
            fonts = fake->PutsOf(DISPID_CAPTION).size();
        d->EndDialog(IDCANCEL);
    });
    EXPECT_GE(fonts, 2u) << "the template's caption, then again with the face";
}
