/*
 * Runs the file deletion dialog modally in its two modes and checks its layout, the tie between
 * its check boxes, and the answers it leaves behind. Each test passes a callback that plays the
 * user while the dialog is open and must close it; the answer members are read from the dialog
 * object after the modal run has ended.
 */
#include "app/wizard/FileDeletionDlg.h"

#include <gtest/gtest.h>

#include "app/wizard/WizardResource.h"
#include "uilib/testing/FakeControlsDialogTest.h"

namespace {

class FileDeletionDlgTest : public FakeControlsDialogTest {
protected:
    // Sets the property only. A test that wants the dialog to react to the change follows it with
    // ClickControl on the same box.
    static void Check(CWnd* dialog, int id, BOOL on)
    {
        SetQXControlBool(dialog->GetDlgItem(id), DISPID_QXCHECK_Check, on);
    }
    static BOOL IsChecked(CWnd* dialog, int id)
    {
        return GetQXControlBool(dialog->GetDlgItem(id), DISPID_QXCHECK_Check);
    }
    static BOOL IsLocked(CWnd* dialog, int id)
    {
        return GetQXControlBool(dialog->GetDlgItem(id), DISPID_QXCHECK_Locked);
    }
    static BOOL Shown(CWnd* dialog, int id) { return dialog->GetDlgItem(id)->IsWindowVisible(); }
};

// Measurements taken while a dialog is open, kept so that the two modes can be compared after both
// windows are gone.
struct Layout {
    int height = 0;
    int groupHeight = 0;
    int okTop = 0;
    int shownChecks = 0;
    CString dataCaption;
};

} // namespace

TEST_F(FileDeletionDlgTest, PredictionFileModeShowsThreeChecksAndIsShorterByTheHiddenSection)
{
    Layout layouts[2];
    for (int mode : {CFileDeletionDlg::kPredictionFileMode, CFileDeletionDlg::kPortfolioFileMode}) {
        CFileDeletionDlg dialog("/tmp/a.zvn", mode);
        RunModal<CFileDeletionDlg>(dialog, [&](CFileDeletionDlg* d) {
            // The mode serves as the array index, so the two mode constants must be 0 and 1; the
            // prediction file is read back from index 0 and the portfolio from index 1.
            Layout& l = layouts[mode];
            CRect r;
            d->GetWindowRect(&r);
            l.height = r.Height();
            d->m_Group.GetWindowRect(&r);
            l.groupHeight = r.Height();
            d->m_OK.GetWindowRect(&r);
            // A screen coordinate, unlike the two heights, so the place where the window opens
            // counts in the comparison as well.
            l.okTop = r.top;
            for (int id : {IDC_DELETION_ENTRY, IDC_DELETION_FILE, IDC_DELETION_DATA_FILES,
                           IDC_DELETION_PREDICTION_FILES, IDC_DELETION_PREDICTION_DATA})
                l.shownChecks += Shown(d, id) ? 1 : 0;
            EXPECT_EQ(Shown(d, IDC_DELETION_SECTION), mode == CFileDeletionDlg::kPortfolioFileMode);
            // The property comes back as a string this side owns and must free. It starts as null
            // so that a failed read gives an empty caption, and SysFreeString accepts null.
            BSTR caption = nullptr;
            d->m_DeleteDataFiles.GetProperty(DISPID_CAPTION, VT_BSTR, &caption);
            l.dataCaption = caption ? caption : "";
            SysFreeString(caption);
            EXPECT_TRUE(IsChecked(d, IDC_DELETION_ENTRY));
            d->EndDialog(IDCANCEL);
        });
    }
    const Layout& prediction = layouts[0];
    const Layout& portfolio = layouts[1];
    EXPECT_EQ(prediction.shownChecks, 3);
    EXPECT_EQ(portfolio.shownChecks, 5);
    EXPECT_STREQ(prediction.dataCaption, "Delete Associated Data File");
    EXPECT_STREQ(portfolio.dataCaption, "Delete Associated Data Files");
    // The hidden section accounts for the whole difference. If the portfolio dialog is 60 taller,
    // its group must be 60 taller and its OK button 60 lower, so nothing else may move or grow.
    const int d = portfolio.height - prediction.height;
    EXPECT_GT(d, 0);
    EXPECT_EQ(portfolio.groupHeight - prediction.groupHeight, d);
    EXPECT_EQ(portfolio.okTop - prediction.okTop, d);
}

TEST_F(FileDeletionDlgTest, DeletingTheFileLocksTheEntryCheckedAndUncheckingUnlocksItKeepingItsCheck)
{
    CFileDeletionDlg dialog("/tmp/a.nnp", CFileDeletionDlg::kPortfolioFileMode);
    EXPECT_EQ(RunModal<CFileDeletionDlg>(dialog,
                                         [&](CFileDeletionDlg* d) {
                                             // The entry box starts out checked, so it is cleared
                                             // first; otherwise the check found below would not
                                             // prove that the dialog had set it.
                                             Check(d, IDC_DELETION_ENTRY, FALSE);
                                             Check(d, IDC_DELETION_FILE, TRUE);
                                             ClickControl(d, IDC_DELETION_FILE);
                                             EXPECT_TRUE(IsChecked(d, IDC_DELETION_ENTRY));
                                             EXPECT_TRUE(IsLocked(d, IDC_DELETION_ENTRY));
                                             Check(d, IDC_DELETION_FILE, FALSE);
                                             ClickControl(d, IDC_DELETION_FILE);
                                             // Unlocking does not bring back the cleared state
                                             // from before: the entry stays checked and only the
                                             // lock goes.
                                             EXPECT_TRUE(IsChecked(d, IDC_DELETION_ENTRY));
                                             EXPECT_FALSE(IsLocked(d, IDC_DELETION_ENTRY));
                                             Check(d, IDC_DELETION_DATA_FILES, TRUE);
                                             Check(d, IDC_DELETION_PREDICTION_DATA, TRUE);
                                             ClickControl(d, IDC_DELETION_OK);
                                         }),
              IDOK);
    EXPECT_TRUE(dialog.m_bDeleteEntry);
    EXPECT_FALSE(dialog.m_bDeleteFile);
    EXPECT_TRUE(dialog.m_bDeleteDataFiles);
    // The data files box has two answer members, and portfolio mode fills the plural one. The
    // singular one belongs to prediction file mode and must stay FALSE here.
    EXPECT_FALSE(dialog.m_bDeleteDataFile);
    EXPECT_FALSE(dialog.m_bDeletePredictionFiles);
    EXPECT_TRUE(dialog.m_bDeletePredictionDataFiles);
}

// The start values are TRUE for the entry and FALSE for the other five. The callback sets boxes to
// the opposite of these, so an answer copied on Cancel would show up.
TEST_F(FileDeletionDlgTest, CancelAnswersCancelWhateverIsCheckedAndTheAnswersKeepTheirStart)
{
    for (int mode : {CFileDeletionDlg::kPredictionFileMode, CFileDeletionDlg::kPortfolioFileMode}) {
        CFileDeletionDlg dialog("/tmp/a", mode);
        EXPECT_EQ(
            RunModal<CFileDeletionDlg>(
                dialog,
                [&](CFileDeletionDlg* d) {
                    for (int id : {IDC_DELETION_FILE, IDC_DELETION_DATA_FILES, IDC_DELETION_PREDICTION_FILES})
                        Check(d, id, TRUE);
                    Check(d, IDC_DELETION_ENTRY, FALSE);
                    ClickControl(d, IDC_DELETION_CANCEL);
                }),
            IDCANCEL);
        EXPECT_TRUE(dialog.m_bDeleteEntry);
        EXPECT_FALSE(dialog.m_bDeleteFile || dialog.m_bDeleteDataFile || dialog.m_bDeleteDataFiles ||
                     dialog.m_bDeletePredictionFiles || dialog.m_bDeletePredictionDataFiles);
    }
}

TEST_F(FileDeletionDlgTest, PredictionFileModeReadsTheDataFileAnswerOnly)
{
    CFileDeletionDlg dialog("/tmp/a.zvn", CFileDeletionDlg::kPredictionFileMode);
    RunModal<CFileDeletionDlg>(dialog, [&](CFileDeletionDlg* d) {
        Check(d, IDC_DELETION_DATA_FILES, TRUE);
        // This box is hidden in this mode but can still be set through its control, which shows
        // that OK ignores it and not merely that it was left clear.
        Check(d, IDC_DELETION_PREDICTION_FILES, TRUE);
        ClickControl(d, IDC_DELETION_OK);
    });
    EXPECT_TRUE(dialog.m_bDeleteDataFile);
    EXPECT_FALSE(dialog.m_bDeleteDataFiles);
    EXPECT_FALSE(dialog.m_bDeletePredictionFiles);
}
