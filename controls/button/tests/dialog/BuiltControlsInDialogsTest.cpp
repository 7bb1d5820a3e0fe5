// The skinned dialog and its message box with the built button, check-box and radio modules, as a
// deliverable meets them: registered with the registrar and made by class identifier through the
// library's host classes. Only the text static (not built here) is a stand-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/system/RegistryAccess.h"
#include "platform/core/tests/ComTestSupport.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "platform/gui/tests/WindowTestKit.h"
#include "uilib/ControlAppearance.h"
#include "uilib/QXControlWrappers.h"
#include "uilib/QXDialog.h"
#include "uilib/QXMessageBox.h"
#include "uilib/testing/BuiltControlsTestKit.h"
#include "uilib/testing/FakeQXControls.h"

namespace {

using namespace builtcontrols;

// Loads the three built modules through the base class and runs message boxes under a modal hook.
// Tests answer a box from inside the callback given to Run, because DoModal does not return until
// the box has closed.
class BuiltControlsTest : public BuiltModulesTest {
protected:
    BuiltControlsTest() : BuiltModulesTest({"QXButton.so", "QXCheck.so", "QXRadio.so"}) {}
    void TearDown() override
    {
        // The hook captures the fixture and must not outlive it, so it is cleared here too, should
        // an exception leave Run before its own clearing.
        QxSetModalHook({});
        BuiltModulesTest::TearDown();
    }

    // Runs a box; `inside` sees it open (a box left open ends with IDCANCEL once its loop is idle).
    int Run(CQXMessageBox& box, std::function<void(CQXMessageBox*)> inside)
    {
        // Counts this run only, so a zero afterwards means that this box did not open.
        m_nShown = 0;
        QxSetModalHook([this, inside](HWND w) {
            // The hook is given a bare window handle; the cast leaves windows that are no message
            // box uncounted and untouched.
            auto* b = dynamic_cast<CQXMessageBox*>(CWnd::FromHandlePermanent(w));
            if (!b) return;
            ++m_nShown;
            inside(b);
        });
        const int result = static_cast<int>(box.DoModal());
        QxSetModalHook({});
        return result;
    }

    static CString Caption(CWnd* control) { return GetText(control, DISPID_CAPTION); }
    int m_nShown = 0;
};

// A press and release of the left button in the middle of a control, as the user clicks.
void ClickOn(CWnd* control)
{
    CRect r;
    control->GetWindowRect(&r);
    qxtest::Click(r.CenterPoint());
}

} // namespace

// Answers one box by keyboard with its check box ticked, checks the value in the registry, then
// puts the same question again. The value's name is made from the message, so both boxes must
// carry the same text to share an answer.
TEST_F(BuiltControlsTest, EnterOnNoAnswersNoAndTheTickedBoxRemembersIt)
{
    const CString message = "Close every chart of this portfolio?";
    const UINT style = MB_YESNO | QXMB_DONTASKAGAIN | QXMB_SILENT;
    // An ASSERT in the callback only returns from the callback, not from the test. `built` carries
    // the outcome out, so the test can stop once the box has closed.
    bool built = false;
    BOOL ticked = FALSE;
    CQXMessageBox box(nullptr, message, "Charts", style, 0, 0);
    const int result = Run(box, [&](CQXMessageBox* b) {
        ASSERT_EQ(b->m_MessageButtons.size(), 2u);
        CWnd* no = b->m_MessageButtons[1].Button.get();
        ASSERT_EQ(b->m_MessageButtons[1].Id, IDNO);
        built = IsBuilt(b->m_MessageButtons[0].Button.get()) && IsBuilt(no) && IsBuilt(b->m_pCheckBox);
        ASSERT_TRUE(built);
        // The click comes before SetFocus, so that whatever it does to the focus, Enter still
        // finds No focused.
        ClickOn(b->m_pCheckBox);
        b->m_pCheckBox->GetProperty(DISPID_QXCHECK_Check, VT_BOOL, &ticked);
        // Yes has the focus; the user moves it to No and presses Enter there.
        no->SetFocus();
        // Posted messages wait in the queue until a message loop takes them, so Enter travels as a
        // real key would. Their target is fixed here, when GetFocus() is called.
        PostMessage(GetFocus(), WM_KEYDOWN, VK_RETURN, 0);
        PostMessage(GetFocus(), WM_KEYUP, VK_RETURN, 0);
    });
    ASSERT_TRUE(built);
    EXPECT_TRUE(ticked);
    EXPECT_EQ(result, IDNO);
    EXPECT_EQ(GetCapture(), nullptr); // the pressed button let the mouse go with the box
    const CString name = CQXMessageBox::MakeAnswerValueName(message, 0);
    CRegKeyExt reg(HKEY_CURRENT_USER);
    // 7 is the value of IDNO. The -1 passed along is no button's identifier, so it cannot be taken
    // for an answer.
    EXPECT_EQ(reg.ReadDWORD(CQXMessageBox::kMessagesKey, name.GetString(), -1), 7);

    // The next box answers from the store without showing.
    CQXMessageBox again(nullptr, message, "Charts", style, 0, 0);
    // The callback would answer Yes if the box opened, so IDNO can only come from the store. Run
    // has set m_nShown back to zero before the check below.
    EXPECT_EQ(Run(again, [](CQXMessageBox* b) { b->EndWithResult(IDYES); }), IDNO);
    EXPECT_EQ(m_nShown, 0);
}

// Covers focus on the other button in both directions and focus on the clicked one. The cases
// share one message, so each has to remove its stored answer before the next.
TEST_F(BuiltControlsTest, AClickAnswersWithTheClickedButtonWhereverTheFocusWas)
{
    const struct {
        int clicked;
        int focused;
    } cases[] = {{IDNO, IDYES}, {IDYES, IDNO}, {IDNO, IDNO}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "click " << c.clicked << ", focus " << c.focused);
        const CString message = "Save the layout of the chart window?";
        CQXMessageBox box(nullptr, message, "Layout", MB_YESNO | QXMB_DONTASKAGAIN | QXMB_SILENT, 0, 0);
        const int result = Run(box, [&](CQXMessageBox* b) {
            // If the check box is not the built one, the callback ends here unanswered; the box
            // then ends with IDCANCEL and the comparison after Run fails.
            ASSERT_TRUE(IsBuilt(b->m_pCheckBox));
            ClickOn(b->m_pCheckBox);
            // Focus is set in a pass of its own before the click. In a single pass, the case
            // {IDYES, IDNO} would click Yes, the first button, before No had the focus.
            for (auto& button : b->m_MessageButtons)
                if (button.Id == c.focused) button.Button->SetFocus();
            for (auto& button : b->m_MessageButtons)
                if (button.Id == c.clicked) ClickOn(button.Button.get());
        });
        EXPECT_EQ(result, c.clicked);
        const CString name = CQXMessageBox::MakeAnswerValueName(message, 0);
        CRegKeyExt reg(HKEY_CURRENT_USER);
        EXPECT_EQ(reg.ReadDWORD(CQXMessageBox::kMessagesKey, name.GetString(), -1), c.clicked);
        // Without this the next case would be answered from the registry, and its callback would
        // not run.
        reg.DeleteValue(CQXMessageBox::kMessagesKey, name.GetString());
    }
}

// MB_DEFBUTTON2 makes No the default, so the count belongs on No while Yes keeps its plain
// caption. Starting from 3, the captions read 3, 2 and 1, and the third tick presses No.
TEST_F(BuiltControlsTest, TheCountdownIsShownOnTheDefaultButtonAndPressesIt)
{
    CQXMessageBox box(nullptr, "Reconnect to the quote server?", "Feed",
                      MB_YESNO | MB_DEFBUTTON2 | QXMB_SILENT, 0, 0);
    box.SetCountdown(3, FALSE);
    std::vector<CString> defaults, others;
    bool built = false;
    const int result = Run(box, [&](CQXMessageBox* b) {
        CWnd* yes = b->m_MessageButtons[0].Button.get();
        CWnd* no = b->m_MessageButtons[1].Button.get();
        built = IsBuilt(yes) && IsBuilt(no);
        ASSERT_TRUE(built);
        // The visibility check ends the loop if the box closes early; the lists then come out
        // short and the comparisons below fail.
        for (int i = 0; i < 3 && IsWindowVisible(b->m_hWnd); ++i) {
            defaults.push_back(Caption(no));
            others.push_back(Caption(yes));
            // Sending the timer message by hand makes a tick without waiting for the clock.
            // SendMessage returns only when the tick is handled, so the next pass reads the new
            // caption.
            b->SendMessage(WM_TIMER, kQXMBCountdownTimer, 0);
        }
    });
    ASSERT_TRUE(built);
    EXPECT_EQ(result, IDNO);
    const std::vector<CString> counted{"No in 3", "No in 2", "No in 1"};
    const std::vector<CString> plain{"Yes", "Yes", "Yes"};
    EXPECT_EQ(defaults, counted);
    EXPECT_EQ(others, plain);
}

// Tries two keys and a click on each button while the countdown runs, then lets it run out. A
// locking countdown enables the button at zero instead of pressing it, so the callback has to
// close the box itself.
TEST_F(BuiltControlsTest, ALockingCountdownLetsNoKeyOrClickAnswer)
{
    CQXMessageBox box(nullptr, "Read the terms of the data feed first.", "Feed", MB_OKCANCEL | QXMB_SILENT, 0,
                      0);
    box.SetCountdown(2, TRUE);
    bool openWhileLocked = false, enabledAfter = false;
    const int result = Run(box, [&](CQXMessageBox* b) {
        CWnd* ok = b->m_MessageButtons[0].Button.get();
        CWnd* cancel = b->m_MessageButtons[1].Button.get();
        ASSERT_TRUE(IsBuilt(ok) && IsBuilt(cancel));
        EXPECT_FALSE(Get<BOOL>(ok, DISPID_ENABLED, VT_BOOL));
        for (CWnd* target : {ok, cancel}) {
            target->SetFocus();
            for (UINT key : {VK_RETURN, VK_ESCAPE}) {
                // The focus may be nowhere while a button is disabled; the key is then posted to
                // the button itself, so each combination is still tried.
                PostMessage(GetFocus() ? GetFocus() : target->m_hWnd, WM_KEYDOWN, key, 0);
                PostMessage(GetFocus() ? GetFocus() : target->m_hWnd, WM_KEYUP, key, 0);
            }
            // The keys must be handled now, while the lock holds. Left in the queue, they could
            // reach the box after the ticks below had ended it.
            PumpUntilIdle();
            ClickOn(target);
        }
        openWhileLocked = IsWindowVisible(b->m_hWnd) != FALSE;
        b->SendMessage(WM_TIMER, kQXMBCountdownTimer, 0);
        b->SendMessage(WM_TIMER, kQXMBCountdownTimer, 0);
        // Two ticks use up the count of 2. Visibility is part of the check, because the box must
        // still be open and waiting for an answer at zero.
        enabledAfter = Get<BOOL>(ok, DISPID_ENABLED, VT_BOOL) != FALSE && IsWindowVisible(b->m_hWnd);
        b->EndWithResult(IDCANCEL);
    });
    EXPECT_TRUE(openWhileLocked);
    EXPECT_TRUE(enabledAfter);
    EXPECT_EQ(result, IDCANCEL);
}

namespace {

// A dialog with two of each control; the check boxes and radios come as one on a panel and one on
// the dialog's face. Make puts each control in the list for its place, and the scheme colours it
// accordingly.
class CSchemedDialog : public CQXDialog {
public:
    CSchemedDialog() : CQXDialog("Schemed", 0, nullptr, nullptr, 0) {}
    ~CSchemedDialog() override
    {
        // The window goes while the control members still exist, as they are destroyed only after
        // this body. There is no window if Make was not called or failed at the dialog.
        if (GetSafeHwnd()) DestroyWindow();
    }
    bool Make()
    {
        QxDialogTemplate t;
        t.style = WS_POPUP;
        t.cx = 260;
        t.cy = 120;
        if (!CreateIndirect(t, nullptr)) return false;
        // `&=` does not short-circuit, so all six creations are tried and one failure makes the
        // result false.
        bool made = true;
        made &=
            m_button1.Create(nullptr, "Apply", WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 33), this, 1) != 0;
        made &=
            m_button2.Create(nullptr, "Close", WS_CHILD | WS_VISIBLE, CRect(120, 10, 220, 33), this, 2) != 0;
        made &= m_checkPanel.Create(nullptr, "Panel", WS_CHILD | WS_VISIBLE, CRect(10, 40, 110, 58), this,
                                    3) != 0;
        made &=
            m_checkFace.Create(nullptr, "Face", WS_CHILD | WS_VISIBLE, CRect(120, 40, 220, 58), this, 4) != 0;
        // WS_GROUP on both radios starts a new group at each, so the two are not alternatives of
        // one choice.
        made &= m_radioPanel.Create(nullptr, "Panel", WS_CHILD | WS_VISIBLE | WS_GROUP,
                                    CRect(10, 66, 110, 84), this, 5) != 0;
        made &= m_radioFace.Create(nullptr, "Face", WS_CHILD | WS_VISIBLE | WS_GROUP, CRect(120, 66, 220, 84),
                                   this, 6) != 0;
        m_Buttons1 = {&m_button1};
        m_Buttons2 = {&m_button2};
        m_ChecksOnPanel = {&m_checkPanel};
        m_ChecksOnFace = {&m_checkFace};
        m_RadiosOnPanel = {&m_radioPanel};
        m_RadiosOnFace = {&m_radioFace};
        return made;
    }
    CQXButtonCtrl m_button1, m_button2;
    CQXCheckCtrl m_checkPanel, m_checkFace;
    CQXRadioCtrl m_radioPanel, m_radioFace;
};

// Returns the property without translating system colours, so it equals a scheme colour only when
// the control holds that plain RGB value.
COLORREF Colour(CWnd* control, DISPID id)
{
    return Get<OLE_COLOR>(control, id, VT_UI4);
}

// A pixel of a tint of `face` toward white: 255 - pixel is the same share of 255 - face in every
// channel (to rounding), and a visible share.
bool IsTintOf(COLORREF pixel, COLORREF face)
{
    const int p[3] = {GetRValue(pixel), GetGValue(pixel), GetBValue(pixel)};
    const int f[3] = {GetRValue(face), GetGValue(face), GetBValue(face)};
    // For a face of (200, 60, 40) the pixel (228, 158, 148) gives 27/55, 97/195 and 107/215, all
    // close to 0.5, and passes as a half-strength tint.
    double share[3];
    // A face channel of 255 would divide by zero; the caller asserts IsChromatic first, which
    // keeps each divisor above 40.
    for (int c = 0; c < 3; ++c)
        share[c] = (255.0 - p[c]) / (255.0 - f[c]);
    for (int c = 1; c < 3; ++c)
        if (std::abs(share[c] - share[0]) > 0.1 * share[0] + 0.01) return false;
    // White has a share of 0 in all three channels, which agree, so it is the lower bound that
    // rejects it. The upper bound admits the face itself, 1.0, with room for rounding.
    return share[0] >= 0.15 && share[0] <= 1.02;
}

// A colour whose channels stand far enough apart that no grey passes for its tint.
bool IsChromatic(COLORREF c)
{
    const int d[3] = {255 - GetRValue(c), 255 - GetGValue(c), 255 - GetBValue(c)};
    // (200, 60, 40) gives distances 55, 195 and 215: the least is over 40 and the greatest over
    // 1.3 times that, so it passes. A grey has three equal distances and fails.
    const int lo = std::min({d[0], d[1], d[2]}), hi = std::max({d[0], d[1], d[2]});
    return lo > 40 && hi >= 1.3 * lo;
}

// How many pixels of a control's rectangle (client coordinates) in the dialog's picture are tints
// of the colour.
int TintedPixels(const qxtest::WindowPicture& picture, CWnd* dialog, CWnd* control, const CRect& area,
                 COLORREF face)
{
    // The picture's origin is the corner of the dialog's window, not of its client area, so each
    // point goes to screen coordinates first and then loses the window's corner.
    CRect window;
    dialog->GetWindowRect(&window);
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            CPoint p(x, y);
            control->ClientToScreen(&p);
            n += IsTintOf(picture.at(p.x - window.left, p.y - window.top), face) ? 1 : 0;
        }
    return n;
}

COLORREF PixelOf(const qxtest::WindowPicture& picture, CWnd* dialog, CWnd* control, CPoint p)
{
    CRect window;
    dialog->GetWindowRect(&window);
    control->ClientToScreen(&p);
    return picture.at(p.x - window.left, p.y - window.top);
}

} // namespace

// Makes a new dialog for each CheckScheme from 0 to 3 and reads back what the scheme set on the
// controls. Scheme 0 is also drawn and its pixels are checked.
TEST_F(BuiltControlsTest, TheSchemeReachesTheBuiltControlsAndTheirFaces)
{
    SetSetting("UseBaseColor", 1);
    SetSetting("BaseColor", RGB(200, 60, 40));
    for (int scheme = 0; scheme <= 3; ++scheme) {
        SCOPED_TRACE(testing::Message() << "CheckScheme " << scheme);
        SetSetting("CheckScheme", static_cast<DWORD>(scheme));
        SetSetting("ButtonStyle", 7); // out of range: the button keeps its last style
        CSchemedDialog d;
        ASSERT_TRUE(d.Make());
        for (CWnd* c : std::initializer_list<CWnd*>{&d.m_button1, &d.m_button2, &d.m_checkPanel,
                                                    &d.m_checkFace, &d.m_radioPanel, &d.m_radioFace})
            ASSERT_TRUE(IsBuilt(c)) << c->GetDlgCtrlID();
        // Only this radio is checked; the other stays empty, so the picture can show a dot against
        // none.
        d.m_radioFace.SetProperty(DISPID_QXRADIO_Check, VT_BOOL, TRUE);
        // Opaque, the panel's boxes show their own back colour (transparent ones show the dialog).
        d.m_checkPanel.SetProperty(DISPID_QXCHECK_Transparent, VT_BOOL, FALSE);
        d.m_radioPanel.SetProperty(DISPID_QXRADIO_Transparent, VT_BOOL, FALSE);
        d.ApplyColorScheme();
        const CColorScheme& s = d.GetScheme();
        for (CWnd* b : {&d.m_button1, &d.m_button2}) {
            EXPECT_EQ(Colour(b, DISPID_QXBUTTON_ColorTextHighlight), s.PaleYellow);
            EXPECT_EQ(Colour(b, DISPID_QXBUTTON_ColorBtnFace), s.Dark);
            EXPECT_EQ(Colour(b, DISPID_BACKCOLOR), s.Lightest);
            EXPECT_EQ(Get<LONG>(b, DISPID_QXBUTTON_ButtonStyle, VT_I4), 4);
            EXPECT_EQ(Get<LONG>(b, DISPID_QXBUTTON_ButtonSides, VT_I4), 0);
        }
        const COLORREF green = RGB(0, 127, 0), red = RGB(127, 0, 0);
        // The row is picked by scheme number. Schemes 1 and 3 show on and off as green and red; 0
        // and 2 use one colour for both.
        const struct {
            COLORREF face;
            COLORREF off;
            LONG type;
        } expect[4] = {{s.Dark, s.Dark, 0}, {green, red, 0}, {s.Dark, s.Dark, 1}, {green, red, 2}};
        auto e = expect[scheme];
        if (scheme == 0 && s.Accent != 0) e.face = e.off = s.Base;
        // The default scheme colours a box on the dialog's face lighter.
        const COLORREF onFace = s.Accent != 0 ? s.Light : s.Base;
        const COLORREF faceOnFace = scheme == 0 ? onFace : e.face;
        const COLORREF offOnFace = scheme == 0 ? onFace : e.off;
        const struct {
            CWnd* box;
            COLORREF face, off, back;
        } boxes[] = {{&d.m_checkPanel, e.face, e.off, s.Base},
                     {&d.m_checkFace, faceOnFace, offOnFace, s.Lightest}};
        for (const auto& b : boxes) {
            SCOPED_TRACE(b.box->GetDlgCtrlID());
            EXPECT_EQ(Colour(b.box, DISPID_QXCHECK_ColorCheckFace), b.face);
            EXPECT_EQ(Colour(b.box, DISPID_QXCHECK_ColorCheckOffFace), b.off);
            EXPECT_EQ(Get<LONG>(b.box, DISPID_QXCHECK_Type, VT_I4), e.type);
            // Setting the off colour makes the control derive this flag: on when both colours
            // match, off when they differ, as green and red do.
            EXPECT_EQ(Get<BOOL>(b.box, DISPID_QXCHECK_KeepColorsInSync, VT_BOOL) != FALSE, b.face == b.off);
            EXPECT_EQ(Colour(b.box, DISPID_BACKCOLOR), b.back);
            EXPECT_EQ(Colour(b.box, DISPID_FORECOLOR), s.Accent);
        }
        for (const auto& [radio, back] : {std::pair<CWnd*, COLORREF>{&d.m_radioPanel, s.Base},
                                          std::pair<CWnd*, COLORREF>{&d.m_radioFace, s.Lightest}}) {
            EXPECT_EQ(Colour(radio, DISPID_QXRADIO_ColorRadioFace), s.Dark);
            EXPECT_EQ(Colour(radio, DISPID_BACKCOLOR), back);
            EXPECT_EQ(Colour(radio, DISPID_FORECOLOR), s.Accent);
        }
        if (scheme != 0) continue;

        // The picture: the faces are the templates tinted in the scheme's colours, the backs its
        // surfaces.
        const COLORREF panelFace = e.face;
        // The tint test means nothing for grey or near-white faces, so the colours are checked for
        // that before pixels are counted.
        ASSERT_TRUE(IsChromatic(s.Dark) && IsChromatic(panelFace) && IsChromatic(faceOnFace));
        d.ShowWindow(SW_SHOW);
        // RDW_UPDATENOW paints the dialog and its children before the call returns, and the pump
        // handles what is still queued, so the snapshot finds them drawn.
        d.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        PumpUntilIdle();
        const qxtest::WindowPicture picture = qxtest::Snapshot(d.m_hWnd);
        // The left caps beside the captions.
        EXPECT_GT(TintedPixels(picture, &d, &d.m_button1, CRect(3, 6, 25, 17), s.Dark), 120);
        // The area is 22 x 11, 242 pixels, so about half of it must be tinted.
        EXPECT_GT(TintedPixels(picture, &d, &d.m_button2, CRect(3, 6, 25, 17), s.Dark), 120);
        // The indicators, 12 x 12 at the left, centred; the checked radio's dot.
        EXPECT_GT(TintedPixels(picture, &d, &d.m_checkPanel, CRect(0, 3, 12, 15), panelFace), 40);
        // In a control 18 high, a 12 high indicator starts at (18 - 12) / 2 = 3, hence rows 3 to
        // 14. More than 40 of the 144 pixels must be tinted.
        EXPECT_GT(TintedPixels(picture, &d, &d.m_checkFace, CRect(0, 3, 12, 15), faceOnFace), 40);
        EXPECT_GT(TintedPixels(picture, &d, &d.m_radioFace, CRect(4, 7, 8, 11), s.Dark), 8);
        EXPECT_EQ(TintedPixels(picture, &d, &d.m_radioPanel, CRect(4, 7, 8, 11), s.Dark), 0); // no dot
        // Near the right end of a control 100 wide, past the short caption, only the back colour
        // is left. Both panel controls were made opaque above for this.
        EXPECT_EQ(PixelOf(picture, &d, &d.m_checkPanel, CPoint(97, 2)), s.Base);
        EXPECT_EQ(PixelOf(picture, &d, &d.m_radioPanel, CPoint(97, 2)), s.Base);
    }
}
