/*
 * Runs CQXMessageBox against fake controls and checks its buttons, answers, stored replies,
 * countdowns and its use in place of MessageBox. DoModal blocks the caller, so most checks run
 * inside a modal hook, which finds the open box by its handle, inspects it and ends it; the answer
 * then comes back through DoModal. Timer ticks are sent by hand, so countdowns need no real time.
 * The hook, the registered fakes and the MessageBox replacement are shared state that has to be
 * put back after use.
 */
#include "uilib/QXMessageBox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "foundation/system/RegistryAccess.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Surface.h"
#include "platform/gui/Windows.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "uilib/testing/FakeQXControls.h"

namespace {

// FromHandlePermanent finds only windows with a lasting CWnd object, and the cast gives null for
// any other class, so the hooks can pass over windows that are not message boxes.
CQXMessageBox* BoxOf(HWND window)
{
    return dynamic_cast<CQXMessageBox*>(CWnd::FromHandlePermanent(window));
}

CString CaptionOf(CWnd* control)
{
    CString text;
    if (control) control->GetWindowText(text);
    return text;
}

// Hands the key straight to the box's filter, without the queue. TRUE means the key was taken, not
// that the box closes: a box without a cancel answer takes Escape and stays open.
BOOL Key(CQXMessageBox* box, UINT key)
{
    MSG msg{box->m_hWnd, WM_KEYDOWN, key, 0, 0, {}};
    return box->PreTranslateMessage(&msg);
}

class QXMessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SUCCEEDED also accepts S_FALSE, the answer when COM is already initialised on this
        // thread; CoUninitialize in TearDown balances the call either way.
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        QxRegisterFakeQXControls();
    }
    void TearDown() override
    {
        QxSetModalHook({});
        // Puts back the control class that the fallback test revokes. COM is released last, after
        // leftover messages have been pumped.
        QxRegisterFakeQXControls();
        PumpUntilIdle();
        CoUninitialize();
    }
    // Runs a box; `inside` sees it open and ends it (or leaves that to the box).
    int Run(CQXMessageBox& box, std::function<void(CQXMessageBox*)> inside)
    {
        m_nShown = 0;
        // Only message boxes are counted, so a count of 0 after Run means that DoModal answered
        // without opening one.
        QxSetModalHook([this, inside](HWND w) {
            CQXMessageBox* b = BoxOf(w);
            if (!b) return;
            ++m_nShown;
            inside(b);
        });
        const int result = static_cast<int>(box.DoModal());
        QxSetModalHook({});
        return result;
    }
    static std::vector<int> Ids(CQXMessageBox* b)
    {
        std::vector<int> ids;
        for (const auto& button : b->m_MessageButtons)
            ids.push_back(button.Id);
        return ids;
    }
    int m_nShown = 0;
};

} // namespace

TEST_F(QXMessageBoxTest, TheStyleChoosesTheButtons)
{
    const std::vector<int> ok{IDOK};
    // A cancelId of -1 marks a set that cannot be cancelled; sets with a Cancel button use
    // IDCANCEL, and OK sets without one use IDOK. MB_DEFBUTTON3 is 0x200 and MB_DEFBUTTON4 is
    // 0x300, so both contain the bit that adds eMail. With style 3 the third button, Cancel,
    // becomes the default; with style 0 there is no fourth button, so OK stays.
    const struct {
        UINT style;
        std::vector<int> ids;
        int defaultId;
        int cancelId;
    } cases[] = {
        {0, ok, IDOK, IDOK},
        {1, {IDOK, IDCANCEL}, IDOK, IDCANCEL},
        {2, {IDABORT, IDRETRY, IDIGNORE}, IDABORT, -1},
        {3, {IDYES, IDNO, IDCANCEL}, IDYES, IDCANCEL},
        {3 | QXMB_YESTOALL | QXMB_NOTOALL, {IDYES, IDYESTOALL, IDNO, IDNOTOALL, IDCANCEL}, IDYES, IDCANCEL},
        {4, {IDYES, IDNO}, IDYES, -1},
        {4 | QXMB_NOTOALL, {IDYES, IDNO, IDNOTOALL}, IDYES, -1},
        {4 | QXMB_YESTOALL, {IDYES, IDYESTOALL, IDNO}, IDYES, -1},
        {5, {IDRETRY, IDCANCEL}, IDRETRY, IDCANCEL},
        {6, {IDCANCEL, IDTRYAGAIN, IDCONTINUE}, IDCANCEL, IDCANCEL},
        {7, {IDCONTINUE, IDABORT}, IDCONTINUE, -1},
        {8, {IDSKIP, IDSKIPALL, IDCANCEL}, IDSKIP, IDCANCEL},
        {9, {IDIGNORE, IDIGNOREALL, IDCANCEL}, IDIGNORE, IDCANCEL},
        {10, ok, IDOK, IDOK},
        {15, ok, IDOK, IDOK},
        {0 | QXMB_YESTOALL, ok, IDOK, IDOK},
        {1 | MB_HELP, {IDOK, IDCANCEL, IDHELP}, IDOK, IDCANCEL},
        {3 | MB_DEFBUTTON3, {IDYES, IDNO, IDCANCEL, IDEMAIL}, IDCANCEL, IDCANCEL}, // 0x200 adds eMail
        {4 | MB_DEFBUTTON2, {IDYES, IDNO}, IDNO, -1},
        {0 | MB_DEFBUTTON2, ok, IDOK, IDOK},              // one button: OK stays the default
        {0 | MB_DEFBUTTON4, {IDOK, IDEMAIL}, IDOK, IDOK}, // a fourth button does not exist
        {4 | MB_HELP | 0x400, {IDYES, IDNO, IDHELP, IDEMAIL}, IDYES, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "style 0x" << std::hex << c.style);
        CQXMessageBox box(nullptr, "Continue?", "Test", c.style | QXMB_SILENT, 0, 0);
        std::vector<int> ids;
        int defaultId = 0, cancelId = 0;
        // The members are copied while the box is open. It is then ended with its own default, so
        // the result must equal defaultId.
        const int result = Run(box, [&](CQXMessageBox* b) {
            ids = Ids(b);
            defaultId = b->m_nDefaultId;
            cancelId = b->m_nCancelId;
            for (const auto& button : b->m_MessageButtons)
                EXPECT_NE(button.Button, nullptr);
            b->EndWithResult(b->m_nDefaultId);
        });
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(defaultId, c.defaultId);
        EXPECT_EQ(cancelId, c.cancelId);
        EXPECT_EQ(result, c.defaultId);
    }
}

TEST_F(QXMessageBoxTest, TheIconShowsItsBitmapOnTheFace)
{
    CQXMessageBox box(nullptr, "Send the order?", "Orders", MB_YESNO | MB_ICONQUESTION, 0, 0);
    int glyph = 0, base = 0;
    COLORREF baseColor = CLR_INVALID, corner = 0;
    Run(box, [&](CQXMessageBox* b) {
        ASSERT_TRUE(b->m_IconCtrl.GetSafeHwnd());
        ASSERT_NE(b->m_pIconBitmap, nullptr);
        EXPECT_EQ(b->m_szIcon, CSize(32, 32));
        b->m_IconCtrl.UpdateWindow();
        corner = QxWindowSurface(b->m_IconCtrl.m_hWnd)->Pixel(0, 31);
        baseColor = b->GetScheme().Lightest;
        const auto surface = QxWindowSurface(b->m_IconCtrl.m_hWnd);
        ASSERT_NE(surface, nullptr);
        // Sorts all 32 * 32 = 1024 pixels into face colour and the rest. Both minimums below are
        // needed: an icon that was not drawn would be all face, and one that kept its own
        // background would have hardly any.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                (surface->Pixel(x, y) == baseColor ? base : glyph) += 1;
        b->EndWithResult(IDNO);
    });
    EXPECT_GT(base, 200) << std::hex << baseColor << " "
                         << corner; // the bitmap's grey background became the face
    EXPECT_GT(glyph, 20);           // and the glyph is drawn
}

TEST_F(QXMessageBoxTest, SetsWithoutCancelIgnoreEscapeAndClosingAndGreyClose)
{
    CQXMessageBox box(nullptr, "Overwrite the file?", "Test", MB_YESNO | QXMB_SILENT, 0, 0);
    const int result = Run(box, [](CQXMessageBox* b) {
        // A Yes/No set has no cancel answer to give, so keys, closing and OnCancel all leave the
        // box open until an explicit result ends it.
        EXPECT_TRUE(Key(b, VK_ESCAPE));
        EXPECT_TRUE(Key(b, VK_CANCEL));
        b->SendMessage(WM_CLOSE);
        b->OnCancel();
        EXPECT_TRUE(IsWindowVisible(b->m_hWnd));
        const UINT state = GetMenuState(GetSystemMenu(b->m_hWnd, FALSE), SC_CLOSE, MF_BYCOMMAND);
        EXPECT_TRUE(state & MF_GRAYED);
        b->EndWithResult(IDNO);
    });
    EXPECT_EQ(result, IDNO);

    CQXMessageBox cancellable(nullptr, "Save?", "Test", MB_YESNOCANCEL | QXMB_SILENT, 0, 0);
    EXPECT_EQ(Run(cancellable, [](CQXMessageBox* b) { b->SendMessage(WM_CLOSE); }), IDCANCEL);
    CQXMessageBox escaped(nullptr, "Save?", "Test", MB_OKCANCEL | QXMB_SILENT, 0, 0);
    EXPECT_EQ(Run(escaped, [](CQXMessageBox* b) { Key(b, VK_ESCAPE); }), IDCANCEL);
}

TEST_F(QXMessageBoxTest, EnterAnswersWithTheFocusedButton)
{
    CQXMessageBox box(nullptr, "Delete?", "Test", MB_YESNO | QXMB_SILENT, 0, 0);
    const int result = Run(box, [](CQXMessageBox* b) {
        // The default of a Yes/No box is Yes, so an answer of No shows that Enter follows the
        // focus and not the default.
        for (auto& button : b->m_MessageButtons)
            if (button.Id == IDNO) button.Button->SetFocus();
        Key(b, VK_RETURN);
    });
    EXPECT_EQ(result, IDNO);
}

TEST_F(QXMessageBoxTest, ARememberedAnswerIsReturnedWithoutAWindow)
{
    const CString message = "Replace the existing portfolio?";
    const CString name = CQXMessageBox::MakeAnswerValueName(message, 0);
    CRegKeyExt reg(HKEY_CURRENT_USER);
    reg.DeleteValue(CQXMessageBox::kMessagesKey, name.GetString());
    const UINT style = MB_YESNO | QXMB_DONTSHOWAGAIN | QXMB_SILENT;
    {
        CQXMessageBox box(nullptr, message, "Test", style, 0, 0);
        CString checkText;
        const int result = Run(box, [&](CQXMessageBox* b) {
            ASSERT_NE(b->m_pCheckBox, nullptr);
            checkText = CaptionOf(b->m_pCheckBox);
            // The tick has to be set before the box ends; the answer is then stored under the name
            // built from the message.
            b->m_pCheckBox->SetProperty(DISPID_QXCHECK_Check, VT_BOOL, TRUE);
            b->EndWithResult(IDNO);
        });
        EXPECT_EQ(result, IDNO);
        EXPECT_STREQ(checkText.GetString(), "Don't show this message again.");
    }
    EXPECT_EQ(reg.ReadDWORD(CQXMessageBox::kMessagesKey, name.GetString(), -1), IDNO);
    EXPECT_EQ(CQXMessageBox::GetRememberedAnswer(message, ""), IDNO);
    {
        CQXMessageBox again(nullptr, message, "Test", style, 0, 0);
        // The hook would answer Yes if a window opened, so No can only be the stored answer.
        EXPECT_EQ(Run(again, [](CQXMessageBox* b) { b->EndWithResult(IDYES); }), IDNO);
        EXPECT_EQ(m_nShown, 0);
    }
    reg.DeleteValue(CQXMessageBox::kMessagesKey, name.GetString());
    {
        CQXMessageBox shown(nullptr, message, "Test", style, 0, 0);
        EXPECT_EQ(Run(shown, [](CQXMessageBox* b) { b->EndWithResult(IDYES); }), IDYES);
        EXPECT_EQ(m_nShown, 1);
        EXPECT_EQ(CQXMessageBox::GetRememberedAnswer(message, ""), -1); // not ticked: nothing stored
    }
}

TEST_F(QXMessageBoxTest, AnswerValueNames)
{
    const struct {
        const char* message;
        UINT id;
        const char* name;
    } cases[] = {
        {"anything", 4711, "4711"},
        {"", 0, "Unknown"},
        // a=97 b=98 c=99: 97 + 196 + 297
        {"abc", 0, "Unknownabc590"},
        // blanks and punctuation other than '-' and '.' are dropped from the first six characters
        {"a b!c-d.e", 0, nullptr},
    };
    for (const auto& c : cases) {
        const CString name = CQXMessageBox::MakeAnswerValueName(c.message, c.id);
        if (c.name) {
            EXPECT_STREQ(name.GetString(), c.name) << c.message;
        }
    }
    const CString filtered = CQXMessageBox::MakeAnswerValueName("a b!c-d.e", 0);
    EXPECT_EQ(filtered.Find("Unknownabc-"), 0) << filtered.GetString();
    EXPECT_EQ(filtered.Find(' '), -1);
    EXPECT_EQ(filtered.Find('!'), -1);
    // Messages that differ after their sixth character differ by their sum.
    EXPECT_STRNE(CQXMessageBox::MakeAnswerValueName("Portfolio A saved", 0).GetString(),
                 CQXMessageBox::MakeAnswerValueName("Portfolio B saved", 0).GetString());
    // Bytes count unsigned.
    EXPECT_STREQ(CQXMessageBox::MakeAnswerValueName("\xC3\xA9", 0).GetString(),
                 "Unknown533"); // 195 + 2 * 169
}

TEST_F(QXMessageBoxTest, ACountdownPressesTheDefaultButton)
{
    CQXMessageBox box(nullptr, "Reconnecting", "Test", MB_OK | QXMB_SILENT, 0, 0);
    box.SetCountdown(5, FALSE);
    std::vector<CString> captions;
    const int result = Run(box, [&](CQXMessageBox* b) {
        CWnd* ok = b->m_MessageButtons[0].Button.get();
        // This caption is read before any tick, so ticks one to four show 4 down to 1 and the
        // fifth presses the button. A caption read after that is not compared.
        captions.push_back(CaptionOf(ok));
        for (int i = 0; i < 5 && IsWindowVisible(b->m_hWnd); ++i) {
            b->SendMessage(WM_TIMER, kQXMBCountdownTimer, 0);
            captions.push_back(CaptionOf(ok));
        }
    });
    EXPECT_EQ(result, IDOK);
    ASSERT_GE(captions.size(), 5u);
    const char* expected[] = {"OK in 5", "OK in 4", "OK in 3", "OK in 2", "OK in 1"};
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(captions[static_cast<size_t>(i)].GetString(), expected[i]);
}

TEST_F(QXMessageBoxTest, ALockingCountdownKeepsTheButtonsDisabledUntilItEnds)
{
    CQXMessageBox box(nullptr, "Read this first", "Test", MB_OKCANCEL | QXMB_SILENT, 0, 0);
    box.SetCountdown(5, TRUE);
    const int result = Run(box, [](CQXMessageBox* b) {
        CFakeQXControl* ok = CFakeQXControl::FromWindow(b->m_MessageButtons[0].Button->GetSafeHwnd());
        ASSERT_NE(ok, nullptr);
        // The fake keeps the values put to a property in order, so the last one is the present
        // state: disabled now, enabled after the countdown.
        ASSERT_FALSE(ok->PutsOf(DISPID_ENABLED).empty());
        EXPECT_FALSE(ok->PutsOf(DISPID_ENABLED).back().boolVal);
        // While locked, Enter, Escape and closing have no effect, even though this set has a
        // Cancel button.
        EXPECT_TRUE(Key(b, VK_RETURN));
        EXPECT_TRUE(Key(b, VK_ESCAPE));
        b->SendMessage(WM_CLOSE);
        for (int i = 0; i < 5; ++i)
            b->SendMessage(WM_TIMER, kQXMBCountdownTimer, 0);
        EXPECT_TRUE(IsWindowVisible(b->m_hWnd)); // nothing was pressed
        EXPECT_TRUE(ok->PutsOf(DISPID_ENABLED).back().boolVal);
        EXPECT_STREQ(CaptionOf(b->m_MessageButtons[0].Button.get()).GetString(), "OK");
        // Unlike the other countdown, this one only unlocks the buttons when it ends, so the test
        // has to close the box itself.
        b->EndWithResult(IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
}

TEST_F(QXMessageBoxTest, ShowMessageShowsOneBoxAtATime)
{
    // Starts at -1 so that the 0 of a refused second box can be told from a call that never
    // happened.
    int inner = -1;
    CString checkText, okText;
    QxSetModalHook([&](HWND w) {
        CQXMessageBox* b = BoxOf(w);
        if (!b) return;
        // Asks for a second box while the first is open. It is refused with 0 and opens no window.
        inner = CQXMessageBox::ShowMessage("second");
        if (b->m_pCheckBox) checkText = CaptionOf(b->m_pCheckBox);
        okText = CaptionOf(b->m_MessageButtons[0].Button.get());
        b->EndWithResult(IDOK);
    });
    // Style -1: an OK box with the remember box; no countdown text even with a countdown.
    const int result =
        CQXMessageBox::ShowMessage("first", "Test", "ShowMessageTestValue", static_cast<UINT>(-1), 3);
    QxSetModalHook({});
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(inner, 0);
    EXPECT_STREQ(checkText.GetString(), "Don't show this message again.");
    EXPECT_STREQ(okText.GetString(), "OK");
}

TEST_F(QXMessageBoxTest, ABoxAskedForOnAnotherThreadRunsOnTheGuiThread)
{
    InstallQXMessageBox();
    std::atomic<DWORD> boxThread{0};
    QxSetModalHook([&](HWND w) {
        if (CQXMessageBox* b = BoxOf(w)) {
            boxThread = QxCurrentThreadId();
            b->EndWithResult(IDRETRY);
        }
    });
    std::atomic<int> answer{-1};
    std::thread worker([&] { answer = MessageBox(nullptr, "Connection lost", "Feed", MB_RETRYCANCEL); });
    // The worker's call waits for a box that runs on this thread, so this thread has to keep
    // pumping; joining at once would leave both waiting. The answer stays -1 until that call
    // returns.
    while (answer.load() == -1)
        QxPumpGuiUntilIdle();
    worker.join();
    QxSetModalHook({});
    UninstallQXMessageBox();
    EXPECT_EQ(answer.load(), IDRETRY);
    EXPECT_EQ(boxThread.load(), QxCurrentThreadId());
}

TEST_F(QXMessageBoxTest, WithoutItsTextControlTheBoxFallsBackToThePlainBox)
{
    ScopedMessageBoxRecorder plain({IDNO});
    InstallQXMessageBox();
    // Without the class of its text control the box cannot be built, so the request goes to the
    // plain box, where the recorder answers IDNO.
    QxRevokeFakeQXControl(CLSID_QXStatic);
    QxSetModalHook([](HWND) {});
    const int answer = MessageBox(nullptr, "Disk full", "Saving", MB_YESNO);
    QxSetModalHook({});
    UninstallQXMessageBox();
    EXPECT_EQ(answer, IDNO);
    ASSERT_EQ(plain.Count(), 1u);
    EXPECT_STREQ(plain.Calls()[0].text.GetString(), "Disk full");
    EXPECT_STREQ(plain.Calls()[0].caption.GetString(), "Saving");
    // Only the bits that choose the button set are compared.
    EXPECT_EQ(plain.Calls()[0].type & MB_TYPEMASK, static_cast<UINT>(MB_YESNO));
}
