/*
 * Runs the data-feed dialog modally with fake controls and checks how the web address given to its
 * constructor decides the text, the subscription flag and what the button opens. The checks made
 * on live controls sit in the callback that RunModal calls while the dialog is open, and that
 * callback must end the dialog. The dialog object outlives its window, so its plain members can
 * still be read afterwards.
 */
#include "uilib/IQFeedDataInfoDlg.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/tests/HangGuard.h"
#include "platform/core/tests/ProcessTestSupport.h"
#include "uilib/Dib.h"
#include "uilib/testing/FakeControlsDialogTest.h"

namespace {

class IQFeedDataInfoDlgTest : public FakeControlsDialogTest {
protected:
    // Reads the caption last put into the fake control. A missing control and a missing text give
    // different marker words, so a failed comparison tells which of them happened.
    static CString ActionText(CIQFeedDataInfoDlg* d)
    {
        auto* fake = CFakeQXControl::FromWindow(d->m_ActionText.GetSafeHwnd());
        if (!fake) return "(no control)";
        const auto puts = fake->PutsOf(DISPID_CAPTION);
        return puts.empty() || puts.back().vt != VT_BSTR ? CString("(none)") : CString(puts.back().bstrVal);
    }
};

} // namespace

TEST_F(IQFeedDataInfoDlgTest, TheSignUpPageOffersTheTrialAndAnyOtherPageTheUpdate)
{
    const CString signUp = GetIQFeedSignUpURL();
    // An empty address is replaced by the sign-up page, so the first two cases must end alike. A
    // different address counts as subscribed.
    const struct {
        CString address;
        const char* text;
        int subscribed;
    } cases[] = {{"", kIQFeedTrialText, 0},
                 {signUp, kIQFeedTrialText, 0},
                 {"https://vendor.example/account", kIQFeedUpdateText, 1}};
    for (const auto& c : cases) {
        CIQFeedDataInfoDlg dialog(c.address);
        CString shown;
        RunModal<CIQFeedDataInfoDlg>(dialog, [&](CIQFeedDataInfoDlg* d) {
            // Copied while the dialog is open, because the control's window is gone once RunModal
            // returns.
            shown = ActionText(d);
            EXPECT_TRUE(d->m_IQFeedButton.IsWindowVisible());
            d->EndDialog(IDOK);
        });
        EXPECT_STREQ(shown, c.text) << c.address;
        EXPECT_EQ(dialog.m_bSubscribed, c.subscribed);
        EXPECT_STREQ(dialog.m_strWebAddress, c.address.IsEmpty() ? signUp : c.address);
    }
}

TEST_F(IQFeedDataInfoDlgTest, WithoutItsPictureThereIsNoButton)
{
    CIQFeedDataInfoDlg dialog("https://vendor.example/account");
    ASSERT_NE(dialog.m_pButtonPicture, nullptr) << "bitmap 6308 is the library's";
    // Dropped after construction but before the window is created, so the dialog starts up without
    // a picture.
    dialog.m_pButtonPicture.reset();
    // Starts as TRUE so that the test fails if the callback never runs.
    BOOL visible = TRUE;
    RunModal<CIQFeedDataInfoDlg>(dialog, [&](CIQFeedDataInfoDlg* d) {
        visible = d->m_IQFeedButton.IsWindowVisible();
        d->EndDialog(IDOK);
    });
    EXPECT_FALSE(visible);
}

TEST_F(IQFeedDataInfoDlgTest, TheButtonOpensOnlyAWebAddressThroughTheDesktopsOpener)
{
    qxtest::TempDir tmp;
    const std::string opener = tmp / "opener";
    qxtest::WriteRecordingScript(opener);
    // Sends the desktop's open command to the recording script for the length of this test; no
    // browser is started.
    qxtest::ScopedEnv openerEnv("QX_OPENER", opener);
    const struct {
        const char* address;
        BOOL opened;
    } cases[] = {{"javascript:x", FALSE}, {"calc", FALSE}, {"https://vendor.example/account", TRUE}};
    for (const auto& c : cases) {
        // Removes the previous case's record, which could otherwise be taken for this one's.
        std::filesystem::remove(opener + ".argc");
        CIQFeedDataInfoDlg dialog(c.address);
        RunModal<CIQFeedDataInfoDlg>(dialog, [](CIQFeedDataInfoDlg* d) {
            // The same notification a real click sends to the dialog: control id and click code in
            // wParam, the button's window in lParam.
            d->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_IQFEED_BUTTON, BN_CLICKED),
                           reinterpret_cast<LPARAM>(d->m_IQFeedButton.GetSafeHwnd()));
            d->EndDialog(IDOK);
        });
        if (c.opened) {
            // The opener runs as a process of its own, so its record can appear some time after
            // the click and has to be waited for. The address must then be its single argument.
            ASSERT_TRUE(qxtest::WaitUntil([&] { return !qxtest::RecordedArgs(opener).empty(); }));
            EXPECT_EQ(qxtest::RecordedArgs(opener), std::vector<std::string>{c.address});
        } else {
            EXPECT_TRUE(qxtest::RecordedArgs(opener).empty()) << c.address;
        }
    }
}
