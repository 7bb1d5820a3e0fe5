// The main program's small dialogs: the training offers, getting started, what's next, about and
// the system information.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/core/ZEVAApp.h"
#include "app/wizard/AboutDlg.h"
#include "app/wizard/GettingStartedDlg.h"
#include "app/wizard/StartSignalTrainingDlg.h"
#include "app/wizard/StartTrainingDlg.h"
#include "app/wizard/SystemInfoDlg.h"
#include "app/wizard/WhatsNextDlg.h"
#include "app/wizard/WizardResource.h"
#include "app/wizard/tests/ModalDialogRun.h"
#include "foundation/net/SupportAddress.h"
#include "platform/core/Clock.h"
#include "platform/core/Registry.h"
#include "platform/core/tests/TempRegistry.h"
#include "platform/gui/Clipboard.h"
#include "platform/module/ModuleState.h"
#include "uilib/QXMessageBox.h"
#include "uilib/testing/FakeControlsDialogTest.h"

namespace {

// Runs each dialog modally with a callback that acts as the user while it is open. Message box
// texts are collected in m_boxes and answered with m_answer.
class ProgramDialogsTest : public FakeControlsDialogTest {
protected:
    void SetUp() override
    {
        FakeControlsDialogTest::SetUp();
        // A copy by value, put back in TearDown, so that what a test's own application object
        // changes in the module state does not reach the next test.
        m_saved = *AfxGetStaticModuleState();
    }
    void TearDown() override
    {
        // Cleared here and not in the test that fixes the clock, because TearDown also runs after
        // an assertion has cut a test short.
        QxClearFixedNow();
        *AfxGetStaticModuleState() = m_saved;
        FakeControlsDialogTest::TearDown();
    }
    // The first callback gets the dialog itself, the second any dialog opened above it. m_answer
    // may be changed from inside a callback and counts from the next message box on.
    template <class D>
    INT_PTR Run(D& dialog, const std::function<void(D&)>& inside,
                const std::function<void(CDialog&)>& onTop = {})
    {
        return RunDialog<D>(dialog, m_boxes, m_answer, inside, onTop);
    }
    // A key as the user presses it: through the dialog's message loop.
    static void Press(CWnd& dialog, UINT key)
    {
        CWnd* focus = CWnd::GetFocus();
        // A focused window outside the dialog is passed over, and the key goes to the dialog. It
        // is posted, not sent, since a sent message would go straight to the window procedure and
        // skip the loop's key handling.
        const HWND target =
            focus && (focus == &dialog || dialog.IsChild(focus)) ? focus->m_hWnd : dialog.m_hWnd;
        ::PostMessage(target, WM_KEYDOWN, key, 0);
        PumpUntilIdle();
    }

    TempRegistry m_registry;
    AFX_MODULE_STATE m_saved;
    // In the order shown; a test that runs several dialogs clears it to count anew.
    std::vector<CString> m_boxes;
    int m_answer = IDOK;
};

enum class Close { OK, Cancel, Escape };

} // namespace

TEST_F(ProgramDialogsTest, TrainingOffersStartOnlyOnOK)
{
    const struct {
        bool signal;
        Close close;
        INT_PTR expected;
    } cases[] = {
        {false, Close::OK, IDOK}, {false, Close::Cancel, IDCANCEL}, {false, Close::Escape, IDCANCEL},
        {true, Close::OK, IDOK},  {true, Close::Cancel, IDCANCEL},  {true, Close::Escape, IDCANCEL},
    };
    for (const auto& c : cases) {
        CStartTrainingDlg prediction;
        CStartSignalTrainingDlg trade;
        // The cast gives both branches a common base type; two different derived classes could not
        // stand in one conditional expression.
        CTrainingOfferDlg& dialog = c.signal ? static_cast<CTrainingOfferDlg&>(trade) : prediction;
        // Filled inside the callback, because the window is gone once Run returns.
        CString caption;
        const INT_PTR answer = Run<CTrainingOfferDlg>(dialog, [&](CTrainingOfferDlg& d) {
            d.GetWindowText(caption);
            EXPECT_FALSE(d.GetStyle() & WS_SYSMENU);
            if (c.close == Close::OK) ClickControl(&d, IDC_TRAINING_OK);
            if (c.close == Close::Cancel) ClickControl(&d, IDC_TRAINING_CANCEL);
            if (c.close == Close::Escape) Press(d, VK_ESCAPE);
            // Checked before the callback returns, so nothing but the click or key can have hidden
            // the dialog.
            EXPECT_FALSE(d.IsWindowVisible()) << "ended by the key or click itself";
        });
        EXPECT_EQ(answer, c.expected) << c.signal << " " << static_cast<int>(c.close);
        EXPECT_EQ(caption, c.signal ? "  Start Trade System Training" : "  Start Prediction System Training");
    }
}

TEST_F(ProgramDialogsTest, GettingStartedAsksBeforeTheReadingTimeAndNotAfter)
{
    // Cancel in time: No keeps it open, Yes closes it.
    CGettingStartedDlg early;
    bool openAfterNo = false;
    const INT_PTR earlyAnswer = Run<CGettingStartedDlg>(early, [&](CGettingStartedDlg& d) {
        // The answer is switched between the two clicks: the first Cancel meets No, the second
        // Yes. Each click asks once, hence two boxes.
        m_answer = IDNO;
        ClickControl(&d, IDC_GETTING_STARTED_CANCEL);
        openAfterNo = d.IsWindowVisible() && !d.m_bTimeElapsed;
        m_answer = IDYES;
        ClickControl(&d, IDC_GETTING_STARTED_CANCEL);
    });
    EXPECT_TRUE(openAfterNo);
    EXPECT_EQ(earlyAnswer, IDCANCEL);
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[0], "This quick tutorial on getting started\nwill not be repeated if it is Canceled "
                          "now.\nDo you still want to Cancel the tutorial?");

    // After timer 39 Cancel closes at once; Escape always does; OK answers IDOK.
    m_boxes.clear();
    CGettingStartedDlg late;
    EXPECT_EQ(Run<CGettingStartedDlg>(late,
                                      [&](CGettingStartedDlg& d) {
                                          // The timer message is sent by hand, which puts the
                                          // dialog past its reading time without a wait.
                                          d.SendMessage(WM_TIMER, CGettingStartedDlg::kReadTimer, 0);
                                          ClickControl(&d, IDC_GETTING_STARTED_CANCEL);
                                      }),
              IDCANCEL);
    CGettingStartedDlg escaped;
    EXPECT_EQ(Run<CGettingStartedDlg>(escaped,
                                      [&](CGettingStartedDlg& d) {
                                          // No timer message comes first here, so Escape is shown
                                          // to skip the question even within the reading time.
                                          Press(d, VK_ESCAPE);
                                          EXPECT_FALSE(d.IsWindowVisible());
                                      }),
              IDCANCEL);
    CGettingStartedDlg accepted;
    EXPECT_EQ(Run<CGettingStartedDlg>(
                  accepted, [&](CGettingStartedDlg& d) { ClickControl(&d, IDC_GETTING_STARTED_OK); }),
              IDOK);
    // Covers the three runs since the list was cleared: late Cancel, Escape and OK.
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(ProgramDialogsTest, WhatsNextSwallowsEscapeAndNamesTheSupportAddress)
{
    CRegKeyExt reg(HKEY_CURRENT_USER);
    // Written before the dialog is created, so the address is in place whenever the text is
    // composed.
    ASSERT_TRUE(reg.WriteString(QX_GLOBALS_KEY, QX_SUPPORT_ADDRESS_VALUE, "help@example.org", TRUE));
    CWhatsNextDlg dialog;
    bool openAfterEscape = false;
    CString text;
    const INT_PTR answer = Run<CWhatsNextDlg>(dialog, [&](CWhatsNextDlg& d) {
        // The dialog has to survive the key, since the text is read and OK clicked after it. OK is
        // what ends the run.
        Press(d, VK_ESCAPE);
        openAfterEscape = d.IsWindowVisible() != FALSE;
        text = QXCaption(d.m_Text);
        ClickControl(&d, IDC_WHATS_NEXT_OK);
    });
    EXPECT_TRUE(openAfterEscape);
    EXPECT_EQ(answer, IDOK);
    EXPECT_GE(text.Find("please feel free to contact us at help@example.org for immediate assistance."), 0)
        << text;
}

TEST_F(ProgramDialogsTest, AboutShowsTheVersionTheYearTheCreditOnF8AndTheSystemOnF2)
{
    CZEVAApp app;
    app.m_strVersion = "9.4.1";
    // The year in the rights line follows the clock; fixing it makes the last four characters
    // predictable.
    QxSetFixedNow(1940000000); // 2031-06-22 UTC
    CZEVAAboutDlg about(nullptr);
    bool creditBefore = true, creditAfter = false, infoOnTop = false, aboutOpenAfterInfo = false;
    CString version, rights, infoText;
    COLORREF colour = 0;
    Run<CZEVAAboutDlg>(
        about,
        [&](CZEVAAboutDlg& d) {
            version = QXCaption(d.m_Version);
            rights = QXCaption(d.m_Rights);
            d.m_Version.GetProperty(DISPID_FORECOLOR, VT_UI4, &colour);
            creditBefore = d.m_Credit.IsWindowVisible();
            Press(d, VK_F8);
            creditAfter = d.m_Credit.IsWindowVisible();
            // F2 opens a second modal dialog, which the other callback inspects and closes. Only
            // then can the check that the about dialog is still open be made.
            Press(d, VK_F2);
            aboutOpenAfterInfo = d.IsWindowVisible() != FALSE;
            d.EndDialog(IDOK);
        },
        [&](CDialog& other) {
            // A failed ASSERT leaves just this callback, not the test.
            auto* info = dynamic_cast<CSystemInfoDlg*>(&other);
            ASSERT_NE(info, nullptr);
            infoOnTop = info->GetParent() == &about || info->GetOwner() == &about;
            infoText = info->m_strText;
            ClickControl(info, IDC_SYSTEM_INFO_EXIT);
        });
    EXPECT_EQ(version, "ZEVA\nVersion 9.4.1");
    EXPECT_EQ(colour, CZEVAAboutDlg::kVersionColor);
    EXPECT_EQ(rights.Right(4), "2031") << rights;
    EXPECT_FALSE(creditBefore);
    EXPECT_TRUE(creditAfter);
    EXPECT_TRUE(infoOnTop);
    EXPECT_FALSE(infoText.IsEmpty());
    EXPECT_TRUE(aboutOpenAfterInfo);
}

TEST_F(ProgramDialogsTest, TheCopiedSystemInformationHasTabsWhereTheMarksStand)
{
    CSystemInfoDlg dialog;
    CString shown;
    Run<CSystemInfoDlg>(dialog, [&](CSystemInfoDlg& d) {
        // Here the tab marks are two characters, a backslash and a "t"; copying has to turn each
        // pair into one real tab.
        shown = d.m_strText;
        EXPECT_TRUE(d.m_Copy.IsWindowEnabled()) << "the template's disabled copy button opens with the text";
        ClickControl(&d, IDC_SYSTEM_INFO_COPY);
        ClickControl(&d, IDC_SYSTEM_INFO_EXIT);
    });
    ASSERT_GE(shown.Find("\\t"), 0) << "the report marks its tab stops";
    CString copied;
    // The dialog's window no longer exists at this point, so a message window is made to open the
    // clipboard with.
    CWnd reader;
    ASSERT_TRUE(reader.CreateMessageWindow());
    ASSERT_TRUE(OpenClipboard(reader.m_hWnd));
    // The handle stays the clipboard's property and is not freed. The text is copied into a
    // CString while the memory is locked and before the clipboard is closed.
    if (const HANDLE data = GetClipboardData(CF_TEXT)) {
        copied = static_cast<const char*>(GlobalLock(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    EXPECT_EQ(copied.Find("\\t"), -1);
    EXPECT_GE(copied.Find('\t'), 0);
    // Comparing with the whole converted text also proves that nothing but the marks was changed.
    CString expected = shown;
    expected.Replace("\\t", "\t");
    EXPECT_EQ(copied, expected);
}
