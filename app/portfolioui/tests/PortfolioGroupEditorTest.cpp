/*
 * Opens the portfolio group editor on fake controls, operates it as a user would and checks the
 * texts on display, the questions asked and the groups afterwards. Run hooks up the refresh
 * callback, shows the editor modally and passes the open dialog to a lambda, which has to end it
 * by OK or EndDialog. The editor works on its m_GroupCopy; a group in the portfolio changes when
 * the form is accepted or a question to save is answered with Yes. Constructed with a group it
 * edits that one, without a group it creates a new one.
 */
#include "app/portfolioui/PortfolioGroupEditor.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/portfolioui/PortfolioDialogsResource.h"
#include "app/wizard/LoggingParametersDlg.h"
#include "app/wizard/WizardResource.h"
#include "foundation/base/StringHelpers.h"
#include "platform/core/MessageBoxHook.h"
#include "portfolio/Portfolio.h"
#include "uilib/testing/FakeControlsDialogTest.h"

namespace {

class PortfolioGroupEditorTest : public FakeControlsDialogTest {
protected:
    void SetUp() override
    {
        FakeControlsDialogTest::SetUp();
        for (const char* name : {"Tech", "Banks", "Energy"}) {
            auto* group = new CPortfolioGroup;
            group->Name = name;
            // Thirty minutes, as CTimeSpan takes seconds here. It differs from the 0:15 a new
            // group starts with, so the two cannot be confused in the time field.
            group->UpdatePeriod = CTimeSpan(30 * 60);
            // The portfolio takes the group over; the tests reach it through Group(i) and never
            // free it.
            m_Portfolio.AddGroup(group);
        }
    }
    CPortfolioGroup* Group(int i) { return m_Portfolio.GetGroup(i); }

    // Runs the editor; `inside` sees it open. Every "Save Changes?" or refused form shows up in
    // the recorder; the refreshed groups in m_Refreshed.
    INT_PTR Run(CPortfolioGroupEditor& editor, const std::function<void(CPortfolioGroupEditor*)>& inside)
    {
        // The vector is not emptied between runs, so a test with several editors compares the
        // refreshes of all of them at its end.
        editor.GroupChanged = [this](CPortfolioGroup* g) { m_Refreshed.push_back(g); };
        return RunModal<CPortfolioGroupEditor>(editor, inside);
    }
    // The id must belong to a control of the dialog: the result of GetDlgItem is used without a
    // check.
    static CString Text(CWnd* dialog, int id)
    {
        CString text;
        dialog->GetDlgItem(id)->GetWindowText(text);
        return text;
    }
    static void Spin(CPortfolioGroupEditor* d, int delta)
    {
        // Builds the notification an up-down control sends before it steps. SendMessage returns
        // only when it was handled, so the record can live on the stack.
        NMUPDOWN step{};
        step.hdr.hwndFrom = d->m_TimeSpin.m_hWnd;
        step.hdr.idFrom = IDC_GROUP_TIME_SPIN;
        step.hdr.code = UDN_DELTAPOS;
        step.iDelta = delta;
        // For this notification 0 lets the step go ahead, and a nonzero answer would refuse it.
        EXPECT_EQ(d->SendMessage(WM_NOTIFY, IDC_GROUP_TIME_SPIN, reinterpret_cast<LPARAM>(&step)), 0);
    }

    CPortfolio m_Portfolio;
    // Borrowed pointers in the order of the calls; the groups belong to m_Portfolio.
    std::vector<CPortfolioGroup*> m_Refreshed;
};

} // namespace

// Hours and minutes are split at the colon: 1:05 is 3600 + 300 = 3900 seconds. A text without a
// colon counts as minutes, so 45 is 2700. Hours do not wrap at a day: 25:00 is 90000 seconds, and
// 25 hours are shown as 25:00 again, not as one day and an hour.
TEST_F(PortfolioGroupEditorTest, TimeTextsAreHoursAndMinutes)
{
    const struct {
        const char* text;
        LONGLONG seconds;
    } cases[] = {{"1:05", 3900}, {"2:30", 9000}, {"45", 2700}, {"25:00", 90000}, {"0:01", 60}};
    for (const auto& c : cases)
        EXPECT_EQ(ParseGroupTrainingTime(c.text), c.seconds) << c.text;

    Group(1)->UpdatePeriod = CTimeSpan(25 * 3600);
    CPortfolioGroupEditor editor(nullptr, &m_Portfolio, Group(1));
    Run(editor, [](CPortfolioGroupEditor* d) {
        EXPECT_STREQ(Text(d, IDC_GROUP_TIME), "25:00");
        d->EndDialog(IDCANCEL);
    });
    CPortfolioGroupEditor created(nullptr, &m_Portfolio);
    Run(created, [](CPortfolioGroupEditor* d) {
        EXPECT_STREQ(Text(d, IDC_GROUP_TIME), "0:15");
        CString caption;
        d->GetWindowText(caption);
        EXPECT_STREQ(caption, CPortfolioGroupEditor::kCreateCaption);
        EXPECT_FALSE(d->m_Back.IsWindowVisible());
        d->EndDialog(IDCANCEL);
    });
}

TEST_F(PortfolioGroupEditorTest, TheArrowsStepByAMinuteAndNeverBelowOne)
{
    CPortfolioGroupEditor editor(nullptr, &m_Portfolio);
    Run(editor, [](CPortfolioGroupEditor* d) {
        // The text is set without the arrows, so a step must start from what the field says and
        // not from a position remembered earlier. From 0:01 a step down stays at one minute; from
        // 1:59 a step up carries into the hour and gives 2:00.
        d->SetDlgItemText(IDC_GROUP_TIME, "0:01");
        Spin(d, -1);
        EXPECT_STREQ(Text(d, IDC_GROUP_TIME), "0:01");
        Spin(d, 1);
        EXPECT_STREQ(Text(d, IDC_GROUP_TIME), "0:02");
        d->SetDlgItemText(IDC_GROUP_TIME, "1:59");
        Spin(d, 1);
        EXPECT_STREQ(Text(d, IDC_GROUP_TIME), "2:00");
        d->EndDialog(IDCANCEL);
    });
}

// An empty name is refused in both modes, a duplicate just when creating: editing Tech into Banks
// passes although another group has that name. The comparison is by exact case, so banks is
// accepted next to Banks.
TEST_F(PortfolioGroupEditorTest, AnEmptyOrDuplicateNameKeepsTheDialogOpenOnTheName)
{
    const struct {
        const char* name;
        BOOL edit;
        const char* message; // empty: accepted
    } cases[] = {
        {"", FALSE, "Please Type In a Name"},
        {"", TRUE, "Please Type In a Name"},
        {"Banks", FALSE, "Duplicate Portfolio Groups are not allowed\nPlease change the name accordingly"},
        {"Banks", TRUE, ""},
        {"banks", FALSE, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedMessageBoxRecorder boxes;
        std::unique_ptr<CPortfolioGroupEditor> editor =
            c.edit ? std::make_unique<CPortfolioGroupEditor>(nullptr, &m_Portfolio, Group(0))
                   : std::make_unique<CPortfolioGroupEditor>(nullptr, &m_Portfolio);
        BOOL stayed = FALSE, focusOnName = FALSE;
        const INT_PTR answer = Run(*editor, [&](CPortfolioGroupEditor* d) {
            d->SetDlgItemText(IDC_GROUP_NAME, c.name);
            ClickControl(d, IDC_GROUP_OK);
            // Read inside the lambda, while a refused form is still open. An accepted one has
            // ended by then, and requiring a recorded box keeps it from counting as open.
            stayed = d->GetSafeHwnd() && d->IsWindowVisible() && boxes.Count() > 0;
            CWnd* focus = CWnd::GetFocus();
            focusOnName = focus && focus->GetDlgCtrlID() == IDC_GROUP_NAME;
            // An accepted form has already ended with IDOK; ending it again here could replace
            // that answer.
            if (stayed) d->EndDialog(IDCANCEL);
        });
        if (*c.message) {
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_STREQ(boxes.Calls()[0].text, c.message);
            EXPECT_TRUE(stayed);
            EXPECT_TRUE(focusOnName);
            EXPECT_EQ(answer, IDCANCEL);
            // Holds because the refused cases come before the one that renames this group to
            // Banks; a refused case placed after it would find the new name.
            EXPECT_STREQ(Group(0)->Name, "Tech");
        } else {
            EXPECT_EQ(boxes.Count(), 0u);
            EXPECT_EQ(answer, IDOK);
            EXPECT_STREQ(editor->m_GroupCopy.Name, c.name);
        }
    }
    // The accepted rename was written into the group and shown.
    EXPECT_STREQ(Group(0)->Name, "Banks");
    EXPECT_EQ(m_Refreshed, std::vector<CPortfolioGroup*>{Group(0)});
}

TEST_F(PortfolioGroupEditorTest, BackAndNextWalkTheGroupsAndChangesAreKeptOnlyWhenTheUserSaysSo)
{
    // The answers are used in the order of the questions: Yes for the changed time of Banks, No
    // for Energy renamed to Oil. The first step, from Tech, changes nothing and must not use one
    // up.
    ScopedMessageBoxRecorder boxes({IDYES, IDNO});
    CPortfolioGroupEditor editor(nullptr, &m_Portfolio, Group(0));
    Run(editor, [&](CPortfolioGroupEditor* d) {
        CString caption;
        d->GetWindowText(caption);
        EXPECT_STREQ(caption, CPortfolioGroupEditor::kEditCaption);
        EXPECT_TRUE(d->m_Back.IsWindowVisible());
        EXPECT_FALSE(d->m_Back.IsWindowEnabled());
        EXPECT_TRUE(d->m_Next.IsWindowEnabled());
        // Unchanged: no question.
        ClickControl(d, IDC_GROUP_NEXT);
        EXPECT_EQ(boxes.Count(), 0u);
        EXPECT_STREQ(Text(d, IDC_GROUP_NAME), "Banks");
        EXPECT_TRUE(d->m_Back.IsWindowEnabled());
        // Changed and saved.
        d->SetDlgItemText(IDC_GROUP_TIME, "1:05");
        ClickControl(d, IDC_GROUP_NEXT);
        EXPECT_STREQ(Text(d, IDC_GROUP_NAME), "Energy");
        EXPECT_FALSE(d->m_Next.IsWindowEnabled());
        // Changed and not saved.
        d->SetDlgItemText(IDC_GROUP_NAME, "Oil");
        ClickControl(d, IDC_GROUP_BACK);
        EXPECT_STREQ(Text(d, IDC_GROUP_NAME), "Banks");
        EXPECT_STREQ(Text(d, IDC_GROUP_TIME), "1:05");
        d->EndDialog(IDCANCEL);
    });
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_STREQ(boxes.Calls()[0].text, "Save Changes?");
    EXPECT_EQ(Group(1)->UpdatePeriod.GetTotalSeconds(), 3900);
    EXPECT_STREQ(Group(2)->Name, "Energy");
    // The saved group is reported once. The discarded rename is not reported, and the final Cancel
    // does not take back the time saved on the way.
    EXPECT_EQ(m_Refreshed, std::vector<CPortfolioGroup*>{Group(1)});
}

TEST_F(PortfolioGroupEditorTest, DetailsHandsTheLogToTheLoggingDialogAndTakesItBackOnlyOnOK)
{
    for (int closer : {IDC_LOGGING_CANCEL, IDC_LOGGING_OK}) {
        // Both passes use the same group, so its log is put back to a known state first; otherwise
        // a pass would start from what the one before had stored.
        Group(2)->Log.LogTomorrowOutput = 0;
        Group(2)->Log.FileType = kLogCsv;
        CPortfolioGroupEditor editor(nullptr, &m_Portfolio, Group(2));
        editor.GroupChanged = [this](CPortfolioGroup* g) { m_Refreshed.push_back(g); };
        int shownType = -1;
        // One hook serves two nested dialogs. It first gets the editor, whose Details click opens
        // the logging dialog; the hook then runs again for that one, inside the click. The click
        // returns when the inner dialog has closed, so the file type read next already shows the
        // outcome.
        QxSetModalHook([&](HWND w) {
            CWnd* wnd = CWnd::FromHandlePermanent(w);
            if (auto* logging = dynamic_cast<CLoggingParametersDlg*>(wnd)) {
                shownType = logging->m_Log.FileType;
                SetQXControlBool(logging->GetDlgItem(IDC_LOGGING_TOMORROW), DISPID_QXCHECK_Check, TRUE);
                SetQXControlBool(logging->GetDlgItem(IDC_LOGGING_CSV), DISPID_QXRADIO_Check, FALSE);
                SetQXControlBool(logging->GetDlgItem(IDC_LOGGING_TEXT), DISPID_QXRADIO_Check, TRUE);
                ClickControl(logging, closer);
            } else if (auto* d = dynamic_cast<CPortfolioGroupEditor*>(wnd)) {
                ClickControl(d, IDC_GROUP_DETAILS);
                EXPECT_EQ(d->m_FileType.GetCurSel(), closer == IDC_LOGGING_OK ? kLogText : kLogCsv);
                // The editor is accepted in both passes, so only the way the logging dialog was
                // closed decides whether the group's log changes.
                ClickControl(d, IDC_GROUP_OK);
            }
        });
        EXPECT_EQ(editor.DoModal(), IDOK);
        // The hook refers to locals of this pass and has to be removed before they go out of
        // scope.
        QxSetModalHook({});
        EXPECT_EQ(shownType, kLogCsv);
        const BOOL taken = closer == IDC_LOGGING_OK;
        EXPECT_EQ(Group(2)->Log.LogTomorrowOutput, taken ? 1 : 0);
        EXPECT_EQ(Group(2)->Log.FileType, taken ? kLogText : kLogCsv);
    }
}

TEST_F(PortfolioGroupEditorTest, LoggingWithoutAFolderOffersTheFolderDialog)
{
    for (int answer : {IDYES, IDNO}) {
        ScopedMessageBoxRecorder boxes({answer});
        CPortfolioGroupEditor editor(nullptr, &m_Portfolio);
        CString startedIn;
        // Replaces the folder dialog and notes where it would have started. With No it is not
        // called, so startedIn stays empty; with Yes it must receive a start folder that is not
        // empty.
        editor.ChooseFolder = [&](const CString& start) {
            startedIn = start;
            return CString("/logs/group");
        };
        Run(editor, [](CPortfolioGroupEditor* d) {
            d->SetDlgItemText(IDC_GROUP_NAME, "New");
            SetQXControlBool(&d->m_LogEnabled, DISPID_QXCHECK_Check, TRUE);
            ClickControl(d, IDC_GROUP_OK);
        });
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_TRUE(boxes.Calls()[0].text.Find("\"Create Log File\" selected with no\n") == 0);
        EXPECT_TRUE((boxes.Calls()[0].type & 0x2000000u) != 0);
        EXPECT_TRUE(editor.m_GroupCopy.LogEnabled);
        // No leaves logging switched on with an empty folder; Yes fills in what the chooser
        // returned.
        EXPECT_STREQ(editor.m_GroupCopy.Log.Folder, answer == IDYES ? "/logs/group" : "");
        EXPECT_EQ(startedIn.IsEmpty(), answer == IDNO);
    }
}
