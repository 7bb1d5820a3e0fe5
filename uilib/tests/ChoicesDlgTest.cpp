/*
 * Runs the choices dialog modally and checks the answer it ends with, the captions its controls
 * receive and the message it holds back. The callback given to the modal run acts on the open
 * window and has to bring the dialog to an end, since the answer is known only then. A new dialog
 * is built for each run, so one answer cannot colour the next.
 */
#include "uilib/ChoicesDlg.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/gui/Dialogs.h"
#include "uilib/testing/FakeControlsDialogTest.h"

namespace {

class ChoicesDlgTest : public FakeControlsDialogTest {
protected:
    // Runs the dialog; `inside` sees it open and answers it.
    static INT_PTR Run(const std::function<void(CChoicesDlg*)>& inside)
    {
        CChoicesDlg dialog;
        return RunModal(dialog, inside);
    }
    static void Key(CChoicesDlg* d, UINT vk)
    {
        MSG m{d->m_hWnd, WM_KEYDOWN, vk, 1, 0, {}};
        IsDialogMessage(d->m_hWnd, &m);
    }
};

CString Caption(CWnd* control)
{
    // The last caption put counts, as it replaces earlier ones. The two placeholders tell a window
    // without a fake control from a control that got no string caption.
    auto* fake = CFakeQXControl::FromWindow(control->GetSafeHwnd());
    if (!fake) return "(no control)";
    const auto puts = fake->PutsOf(DISPID_CAPTION);
    return puts.empty() || puts.back().vt != VT_BSTR ? CString("(none)") : CString(puts.back().bstrVal);
}

} // namespace

TEST_F(ChoicesDlgTest, EachButtonAnswersItsChoice)
{
    const struct {
        UINT id;
        INT_PTR answer;
    } cases[] = {{IDC_CHOICES_DOWNLOAD, 1}, {IDC_CHOICES_LOCATE, 2}, {IDC_CHOICES_CANCEL, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(Run([&](CChoicesDlg* d) {
                      ::SendMessage(::GetDlgItem(d->m_hWnd, static_cast<int>(c.id)), WM_LBUTTONUP, 0, 0);
                  }),
                  c.answer);
    }
}

TEST_F(ChoicesDlgTest, EscapeAndTheCloseBoxAnswerCancelNotLocate)
{
    // Windows turns Escape and the close box into IDCANCEL, which is 2, the same number Locate
    // answers with; the dialog therefore has to map cancelling to kCancel itself.
    EXPECT_EQ(Run([](CChoicesDlg* d) { Key(d, VK_ESCAPE); }), CChoicesDlg::kCancel);
    EXPECT_EQ(Run([](CChoicesDlg* d) { d->SendMessage(WM_CLOSE); }), CChoicesDlg::kCancel);
}

TEST_F(ChoicesDlgTest, TheTextAndButtonsCarryTheirCaptionsAndTheSwallowedMessageStops)
{
    CString text, download, locate, cancel;
    // Both flags start opposite to the expected result, so a callback that did not run would fail
    // the test.
    BOOL swallowed = FALSE, passed = TRUE;
    Run([&](CChoicesDlg* d) {
        text = Caption(&d->m_Text);
        download = Caption(&d->m_Download);
        locate = Caption(&d->m_Locate);
        cancel = Caption(&d->m_Cancel);
        MSG m{d->m_hWnd, 1000, 0, 0, 0, {}};
        swallowed = d->PreTranslateMessage(&m);
        MSG other{d->m_hWnd, 1001, 0, 0, 0, {}};
        passed = d->PreTranslateMessage(&other);
        d->EndDialog(3);
    });
    EXPECT_STREQ(text, "Data File not Found.  Please Choose One.");
    EXPECT_STREQ(download, "Download");
    EXPECT_STREQ(locate, "Locate");
    EXPECT_STREQ(cancel, "Cancel");
    EXPECT_TRUE(swallowed);
    EXPECT_FALSE(passed);
}
