/*
 * Checks the radio button from two sides. The plain tests draw a windowless radio into a memory
 * canvas and compare pixels, text formats or the caption. The RadioGroup tests host three radios
 * and a plain button in a real dialog, send the reflected messages or dialog keys that a container
 * would pass on, and then compare the check states with the Click events the dialog recorded. In
 * both cases the indicator templates come from MakeIndicator rather than from resources, so that
 * the expected pixels are known exactly.
 */
#include "controls/radio/QXRadioCtrl.h"
#include "controls/common/tests/ControlTestKit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "foundation/system/RegistryAccess.h"
#include "platform/core/Com.h"
#include "platform/core/tests/HangGuard.h"
#include "platform/core/tests/TempRegistry.h"
#include "platform/gui/Dialog.h"
#include "platform/gui/OleContainer.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/TextOutHook.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "uilib/ControlAppearance.h"

using qxctl::CQXRadioCtrl;

namespace {

// Fills the canvas in place of the parent's background, so in the disc test a pixel that is still
// red was not painted by the control.
const COLORREF kRed = RGB(255, 0, 0);

// Synthetic indicators: white outside; the ring grey 100 on white, the dot grey 40, the system
// radios one pixel of each placeholder colour on white.
HBITMAP MakeIndicator(UINT id)
{
    const HDC dc = CreateCompatibleDC(nullptr);
    // The bitmap passes to the caller; nothing here keeps the handle.
    const HBITMAP bitmap = CreateBitmap(12, 12, 1, 32, nullptr);
    const HGDIOBJ old = SelectObject(dc, bitmap);
    const COLORREF places[] = {RGB(255, 0, 255), RGB(0, 0, 255), RGB(0, 255, 255), RGB(0, 255, 0),
                               RGB(255, 0, 0)};
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            COLORREF c = RGB(255, 255, 255);
            const bool ring =
                (x == 1 || x == 10 || y == 1 || y == 10) && x >= 1 && x <= 10 && y >= 1 && y <= 10;
            const bool dot = x >= 4 && x <= 7 && y >= 4 && y <= 7;
            if (id == 201 && ring) c = RGB(100, 100, 100);
            if (id == 202 && dot) c = RGB(40, 40, 40);
            // Row 5 holds the placeholders from x = 2 to x = 6 in the order of places: magenta at
            // 2, blue at 3, up to red at 6. The system colour test reads the same five pixels
            // back.
            if (id >= 203 && y == 5 && x >= 2 && x < 7) c = places[x - 2];
            SetPixel(dc, x, y, c);
        }
    // The bitmap has to leave the device context before it is returned, because a bitmap can be
    // selected into one context at a time.
    SelectObject(dc, old);
    DeleteDC(dc);
    return bitmap;
}

// Replaces the template loader alone; the tinting, composing and drawing under test stay those of
// the real control.
class CTestRadio : public CQXRadioCtrl {
public:
    HBITMAP LoadTemplateBitmap(UINT id) override { return MakeIndicator(id); }
};

// Creates the radio through the COM factory rather than with new, then initialises it as a new
// control without any stored properties. The cast down from IDispatch relies on the object being
// created as a CTestRadio just above.
ComPtr<CTestRadio> NewRadio()
{
    ComPtr<IDispatch> d;
    EXPECT_EQ(CreateComObject<CTestRadio>(nullptr, nullptr, IID_IDispatch, d.GetVoidAddressOf()), S_OK);
    ComPtr<CTestRadio> r(static_cast<CTestRadio*>(d.Get()));
    r->CtlInitNew();
    return r;
}

// The rectangle matches the 100 by 20 canvases of the tests. hwndItem stays null, which suits the
// windowless radios; the group fixture fills it in.
DRAWITEMSTRUCT ItemOn(HDC dc, UINT action = ODA_DRAWENTIRE, UINT state = 0)
{
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_BUTTON;
    item.itemAction = action;
    item.itemState = state;
    item.hDC = dc;
    item.rcItem = RECT{0, 0, 100, 20};
    return item;
}

} // namespace

// With the system look, the five placeholder colours must be replaced in each of the six images,
// while pixels that hold no placeholder keep their colour.
TEST(QXRadio, TheSystemTemplatesPlaceholdersBecomeTheSystemColours)
{
    TempRegistry registry;
    CRegKeyExt reg(HKEY_CURRENT_USER);
    // The look is written to the temporary registry before the radio exists, so the setting is in
    // place whenever the control reads it.
    ASSERT_TRUE(reg.WriteDWORD(kControlsKey, "UseCustomControls", 0, TRUE));
    ComPtr<CTestRadio> r = NewRadio();
    qxtest::MemoryCanvas canvas(100, 20, kRed);
    DRAWITEMSTRUCT item = ItemOn(canvas.dc());
    // Drawing once makes the control build its images; ImageOf is read only after that.
    r->DrawRadio(item);
    // Same order as places in MakeIndicator: index 0, magenta at x = 2, has to come out as
    // COLOR_BTNFACE, and index 4, red at x = 6, as COLOR_BTNHIGHLIGHT.
    const int systems[] = {COLOR_BTNFACE, COLOR_BTNSHADOW, COLOR_3DLIGHT, COLOR_3DDKSHADOW,
                           COLOR_BTNHIGHLIGHT};
    for (int image = 0; image < CQXRadioCtrl::kImageCount; ++image) {
        CQXBitmap* b = r->ImageOf(image);
        ASSERT_NE(b, nullptr) << image;
        qxtest::MemoryCanvas out(12, 12);
        b->Draw(CDC::FromHandle(out.dc()), 0, 0, SRCCOPY);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(out.at(2 + i, 5), GetSysColor(systems[i])) << image << " placeholder " << i;
        EXPECT_EQ(out.at(0, 0), RGB(255, 255, 255)) << image;
    }
    // CDC::FromHandle leaves temporary wrapper objects that idle processing clears in a running
    // program. This test has no message loop, so it clears them itself.
    CDC::DeleteTempMap();
}

TEST(QXRadio, TheIndicatorSitsOnAWhiteDiscAndTheCheckedOneShowsTheDotInsideTheRing)
{
    ComPtr<CTestRadio> r = NewRadio();
    r->SetColorRadioFace(RGB(0, 0, 200));
    r->SetColorRadioCircle(RGB(0, 120, 0));
    qxtest::MemoryCanvas canvas(100, 20, kRed);
    DRAWITEMSTRUCT item = ItemOn(canvas.dc());
    r->DrawRadio(item);
    // The indicator is 3 pixels from the top: inside the ring the white disc shows, not the parent.
    EXPECT_EQ(canvas.at(6, 3 + 6), RGB(255, 255, 255));
    // Column 0 of the indicator lies outside the ring, which starts at 1, so the parent's red must
    // still show there.
    EXPECT_EQ(canvas.at(0, 3), kRed);
    // Canvas row 8 is indicator row 5, and x = 1 is the left side of the ring. The colour is
    // remembered to show that checking does not alter it.
    const COLORREF ring = canvas.at(1, 3 + 5);
    EXPECT_NE(ring, kRed);
    r->SetCheck(TRUE);
    r->DrawRadio(item);
    EXPECT_EQ(canvas.at(1, 3 + 5), ring); // the ring laid over the dot
    // Indicator pixel (5, 5) lies in the dot, which covers 4 to 7 in both directions, so it can't
    // stay white once the radio is checked.
    EXPECT_NE(canvas.at(5, 3 + 5), RGB(255, 255, 255));
    CDC::DeleteTempMap();
}

// Compares the complete format value, not single flags, so an additional flag such as a word break
// would fail the test.
TEST(QXRadio, RightStyleRightAlignsWithoutWordBreaks)
{
    ComPtr<CTestRadio> r = NewRadio();
    r->SetText("Weekly\\tview");
    // 5 is beyond the last style, and the setter clamps it to QXRADIO_RIGHT.
    r->SetRadioStyle(5);
    EXPECT_EQ(r->GetRadioStyle(), QXRADIO_RIGHT);
    // The recorder must exist before the drawing whose text output it is to record.
    qxtest::TextRecorder recorder;
    qxtest::MemoryCanvas canvas(100, 20, kRed);
    DRAWITEMSTRUCT item = ItemOn(canvas.dc());
    r->DrawRadio(item);
    ASSERT_FALSE(recorder.records.empty());
    EXPECT_EQ(recorder.records.back().format, static_cast<UINT>(DT_RIGHT));
    r->SetRadioStyle(QXRADIO_LEFT);
    // Emptied so that the last record can only come from the second drawing.
    recorder.records.clear();
    r->DrawRadio(item);
    ASSERT_FALSE(recorder.records.empty());
    EXPECT_EQ(recorder.records.back().format, static_cast<UINT>(DT_NOCLIP | DT_EXPANDTABS));
    CDC::DeleteTempMap();
}

// ---- a group in a dialog ------------------------------------------------------------------------

namespace {

constexpr CLSID kTestRadioClsid = QX_GUID("{5B1E2C42-7A31-4E55-9C1D-3F2B8A7E0C13}");
constexpr UINT kFirstId = 501; // 501, 502, 503; a plain button 504 between 502 and 503

// Keeps the id of each Click in order of arrival, so a test can tell a missing event, a doubled
// one and one from the wrong radio apart.
class CGroupHost : public CDialog {
public:
    std::vector<UINT> clicks;
    void OnClick(UINT id) { clicks.push_back(id); }
    DECLARE_EVENTSINK_MAP()
};

// The range covers 501 to 503; the plain button 504 is outside it, so clicks holds radio ids only.
BEGIN_EVENTSINK_MAP(CGroupHost, CDialog)
ON_EVENT_RANGE(CGroupHost, kFirstId, kFirstId + 2, DISPID_CLICK, OnClick, VTS_NONE)
END_EVENTSINK_MAP()

class RadioGroup : public ::testing::Test {
protected:
    // Builds the group in tab order: radio 501, radio 502, button 504, radio 503. COM has to be
    // running and the class registered before a control can be created. Each test starts with the
    // second radio checked and no clicks recorded.
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        ASSERT_TRUE(qxtest::RegisterTestControl<CTestRadio>(kTestRadioClsid));
        ASSERT_TRUE(dialog.CreateIndirect(qxtest::HostDialogTemplate(200, 120)));
        for (int i = 0; i < 3; ++i) {
            // The button is created just before the third radio, because child windows are ordered
            // by creation and the group walk has to pass it.
            if (i == 2)
                ::CreateWindowEx(0, "BUTTON", "Other", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 70, 80, 20,
                                 dialog.m_hWnd, reinterpret_cast<HMENU>(static_cast<uintptr_t>(kFirstId + 3)),
                                 nullptr, nullptr);
            // WS_GROUP on the first radio alone puts all four windows into one dialog group.
            const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0);
            ASSERT_TRUE(wrappers[i].CreateControl(kTestRadioClsid, "Choice", style,
                                                  CRect(10, 10 + 30 * i, 110, 30 + 30 * i), &dialog,
                                                  kFirstId + i));
            // Borrowed pointers into the hosted controls; they are good until TearDown destroys
            // the dialog.
            radios[i] = dynamic_cast<CTestRadio*>(COleControl::FromControlWindow(wrappers[i].m_hWnd));
            ASSERT_NE(radios[i], nullptr);
        }
        dialog.ShowWindow(SW_SHOW);
        PumpUntilIdle();
        radios[1]->SetCheck(TRUE);
    }
    // The windows go first and the queue is emptied while COM is still running, since the hosted
    // controls are COM objects.
    void TearDown() override
    {
        dialog.DestroyWindow();
        PumpUntilIdle();
        CoUninitialize();
    }
    // Sends the BN_CLICKED notification as a container reflects it to the control, without going
    // through the mouse.
    void Clicked(int i)
    {
        ::SendMessage(wrappers[i].m_hWnd, OCM_COMMAND, MAKEWPARAM(kFirstId + i, BN_CLICKED), 0);
    }
    // Sends a reflected draw request. ODA_SELECT with ODS_SELECTED stands for the button going
    // down, ODA_SELECT with state 0 for it coming up.
    void Draw(int i, UINT action, UINT state)
    {
        DRAWITEMSTRUCT item = ItemOn(canvas.dc(), action, state);
        item.hwndItem = wrappers[i].m_hWnd;
        ::SendMessage(wrappers[i].m_hWnd, OCM_DRAWITEM, kFirstId + i, reinterpret_cast<LPARAM>(&item));
    }
    std::vector<BOOL> Checks()
    {
        return {radios[0]->GetCheck(), radios[1]->GetCheck(), radios[2]->GetCheck()};
    }
    CGroupHost dialog;
    CWnd wrappers[3];
    CTestRadio* radios[3] = {};
    qxtest::MemoryCanvas canvas{100, 20, kRed};
};

} // namespace

TEST_F(RadioGroup, ClickingTheUncheckedOneLeavesOnlyItCheckedAndFiresOnce)
{
    Clicked(2); // past the plain button of another class
    EXPECT_EQ(Checks(), (std::vector<BOOL>{FALSE, FALSE, TRUE}));
    EXPECT_EQ(dialog.clicks, std::vector<UINT>{kFirstId + 2});
    EXPECT_EQ(radios[2]->LastUnchecked(), wrappers[1].m_hWnd);
}

TEST_F(RadioGroup, ClickingTheCheckedOneFiresAndChangesNothing)
{
    Clicked(1);
    EXPECT_EQ(Checks(), (std::vector<BOOL>{FALSE, TRUE, FALSE}));
    EXPECT_EQ(dialog.clicks, std::vector<UINT>{kFirstId + 1});
}

// Exclusion belongs to the click, not to the property: setting the check from code leaves two
// radios checked and fires nothing.
TEST_F(RadioGroup, ThePropertyLeavesTheSiblingChecked)
{
    radios[0]->SetCheck(TRUE);
    EXPECT_EQ(Checks(), (std::vector<BOOL>{TRUE, TRUE, FALSE}));
    EXPECT_TRUE(dialog.clicks.empty());
}

// The push state arrives with drawing requests, so the preview has to be undone when the release
// comes without a click. The sequence ends with one recorded click, which shows that pushing and
// releasing fire nothing themselves.
TEST_F(RadioGroup, PushingPreviewsTheChoiceAndAReleaseRevertsIt)
{
    Draw(0, ODA_SELECT, ODS_SELECTED);
    EXPECT_EQ(Checks(), (std::vector<BOOL>{TRUE, FALSE, FALSE}));
    Draw(0, ODA_SELECT, 0); // released before the click arrives
    EXPECT_EQ(Checks(), (std::vector<BOOL>{FALSE, TRUE, FALSE}));
    Clicked(0);
    EXPECT_EQ(Checks(), (std::vector<BOOL>{TRUE, FALSE, FALSE}));
    // A press dragged off: pushed, released, no click.
    Draw(2, ODA_SELECT, ODS_SELECTED);
    Draw(2, ODA_SELECT, 0);
    EXPECT_EQ(Checks(), (std::vector<BOOL>{TRUE, FALSE, FALSE}));
    EXPECT_EQ(dialog.clicks, std::vector<UINT>{kFirstId});
}

TEST_F(RadioGroup, AWalkThatNeverReturnsToTheControlEnds)
{
    // A disabled radio is not a stop of the group walk: from it the walk circles the others.
    radios[1]->SetCheck(FALSE);
    ::EnableWindow(wrappers[0].m_hWnd, FALSE);
    // Three windows remain as stops: 502, 504 and 503. The walk must see them all, hence at least
    // 3, and may meet one of them again before it stops, hence at most 4.
    Clicked(0);
    EXPECT_TRUE(radios[0]->GetCheck());
    EXPECT_LE(radios[0]->LastWalkLength(), 4);
    EXPECT_GE(radios[0]->LastWalkLength(), 3);
}

TEST_F(RadioGroup, TheDialogsArrowsChooseTheRadioTheyReachAndTabLandsOnTheCheckedOne)
{
    // Hands a key press for the focused window to IsDialogMessage, so the dialog's own navigation
    // moves the focus.
    auto key = [&](UINT vk) {
        MSG m{};
        m.hwnd = ::GetFocus();
        m.message = WM_KEYDOWN;
        m.wParam = vk;
        m.lParam = 1;
        EXPECT_TRUE(::IsDialogMessage(dialog.m_hWnd, &m));
    };
    EXPECT_EQ(::SendMessage(wrappers[1].m_hWnd, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(::SendMessage(wrappers[0].m_hWnd, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    // Up from the last radio: the plain button, the checked radio (left as it is), the first.
    ::SendMessage(dialog.m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(wrappers[2].m_hWnd), TRUE);
    // The first press goes from 503 to the button 504, the second to 502, which is already checked
    // and so fires no click.
    key(VK_UP);
    key(VK_UP);
    EXPECT_EQ(::GetFocus(), wrappers[1].m_hWnd);
    EXPECT_EQ(Checks(), (std::vector<BOOL>{FALSE, TRUE, FALSE}));
    EXPECT_TRUE(dialog.clicks.empty());
    key(VK_UP);
    EXPECT_EQ(::GetFocus(), wrappers[0].m_hWnd);
    EXPECT_EQ(Checks(), (std::vector<BOOL>{TRUE, FALSE, FALSE}));
    EXPECT_EQ(dialog.clicks, std::vector<UINT>{kFirstId});
    // The three presses go from 501 over 502 and the button 504 to 503.
    key(VK_DOWN);
    key(VK_DOWN);
    key(VK_DOWN);
    EXPECT_EQ(::GetFocus(), wrappers[2].m_hWnd);
    EXPECT_EQ(Checks(), (std::vector<BOOL>{FALSE, FALSE, TRUE}));
    // Tab on from the last radio wraps to the first tab stop, a radio of the group: the focus
    // goes to the group's checked radio instead.
    key(VK_TAB);
    EXPECT_EQ(::GetFocus(), wrappers[2].m_hWnd);
}

TEST_F(RadioGroup, TheReleaseTimerRepaintsOnce)
{
    ::SendMessage(wrappers[0].m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_TRUE(qxtest::WaitUntil([&] {
        PumpUntilIdle();
        return radios[0]->TimerRepaints() != 0;
    }));
    EXPECT_EQ(radios[0]->TimerRepaints(), 1);
    // After the first repaint, a timer left running would get the time to fire again; the count
    // must stay at 1.
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    PumpUntilIdle();
    EXPECT_EQ(radios[0]->TimerRepaints(), 1);
}

TEST(RadioPage, ThePropertiesVerbOpensThePagesAndWritesTheCaption)
{
    ComPtr<CTestRadio> r = NewRadio();
    r->SetText("Daily");
    INT_PTR result = 0;
    const auto shown =
        qxtest::EditThroughSheet([&] { return r->ShowPropertyPages(nullptr); }, {{1000, "Weekly"}}, &result);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(shown.at(1000), "Daily");
    EXPECT_EQ(r->InternalGetText(), "Weekly");
}
