#include "app/wizard/ViewNameDlg.h"

#include <gtest/gtest.h>

#include "app/wizard/WizardResource.h"
#include "uilib/testing/FakeControlsDialogTest.h"

namespace {

using ViewNameDlgTest = FakeControlsDialogTest;

} // namespace

TEST_F(ViewNameDlgTest, OKHandsBackTheTextAsTypedAndCancelAnswersCancel)
{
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
    EXPECT_STREQ(cancelled.m_strName, "");
}
