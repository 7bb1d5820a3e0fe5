/*
 * Draws buttons into memory canvases and checks pixels, recorded text and state, then drives a
 * live button in a dialog with mouse and key messages. Face templates come from the static
 * CTestButton::s_source, so a source must be in place before a button first draws and must be
 * cleared when the test ends. Drawn paints in its constructor onto red, which makes red mean
 * unpainted or keyed out. ButtonInDialog adds COM, a registered test class and a host dialog whose
 * event sink counts the clicks.
 */
#include "controls/button/QXButtonCtrl.h"
#include "controls/common/tests/ControlTestKit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <vector>

#include "controls/button/tests/ButtonTestKit.h"
#include "platform/core/Com.h"
#include "platform/gui/Dialog.h"
#include "platform/gui/DialogStyles.h"
#include "platform/gui/OleContainer.h"
#include "platform/gui/Surface.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/TextOutHook.h"
#include "platform/gui/Windows.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "uilib/ColorScheme.h"

using qxctl::QXButtonCleanRowEnds;
using qxctl::QXButtonCornerEllipse;
using qxctl::QXButtonExtent;
using qxctl::QXButtonSplitCaption;
using qxctl::QXButtonTemplateIds;
using qxtest::CTestButton;
using qxtest::KeyPointsOnly;
using qxtest::MakeFaceTemplate;

namespace {

const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kFace = RGB(0, 0, 200);

// Makes the button through COM but returns the class pointer, so tests reach the members
// CTestButton opens up. The cast down from IDispatch holds because the object was created as a
// CTestButton. d gives up its reference on return, so b carries the one that keeps the object
// alive.
ComPtr<CTestButton> NewButton()
{
    ComPtr<IDispatch> d;
    EXPECT_EQ(CreateComObject<CTestButton>(nullptr, nullptr, IID_IDispatch, d.GetVoidAddressOf()), S_OK);
    ComPtr<CTestButton> b(static_cast<CTestButton*>(d.Get()));
    b->CtlInitNew();
    return b;
}

// Every template a flat grey of 128 with white at the caps' key points.
struct FlatTemplates {
    explicit FlatTemplates(BYTE grey = 128, int h = 23)
    {
        // grey and h are captured by value, since the lambda lives on in the static after this
        // constructor returns. The requested id is ignored, so normal and pressed templates are
        // alike.
        CTestButton::s_source = [grey, h](UINT) { return MakeFaceTemplate(h, grey, KeyPointsOnly(h)); };
    }
    ~FlatTemplates() { CTestButton::s_source = nullptr; }
};

// Holds the stretch on its fallback path for one scope; the destructor turns the switch back even
// when an ASSERT leaves the test early.
struct ForcedFallback {
    ForcedFallback() { QxForceHighQualityStretchFailure(true); }
    ~ForcedFallback() { QxForceHighQualityStretchFailure(false); }
};

// The button drawn onto a red parent of w x h.
struct Drawn {
    qxtest::MemoryCanvas canvas;
    Drawn(CTestButton& b, int w, int h, UINT action = ODA_DRAWENTIRE, UINT state = 0) : canvas(w, h, kRed)
    {
        b.DrawButton(CDC::FromHandle(canvas.dc()), CRect(0, 0, w, h), action, state);
    }
    // A destructor's body runs before its members go, so the temporary CDC wrapper made by
    // FromHandle is dropped while the canvas still exists.
    ~Drawn() { CDC::DeleteTempMap(); }
    COLORREF at(int x, int y) const { return canvas.at(x, y); }
};

} // namespace

// The drawn size 50 x 23 equals the template's, so (0, 0) and (49, 22) are its key points and (25,
// 11) lies mid-face. Halfway to white, blue 200 becomes 200 + 55 / 2 = 227 and a zero channel 127.
// The default button first drops the blue to 149, giving 149 + 106 / 2 = 202, while its zero
// channels can't go lower and still give 127. The disabled face is neutral although a blue face
// colour is set.
TEST(QXButton, FacesAreTheTemplateGreyTintedByTheFaceColour)
{
    FlatTemplates flat;
    // Grey 128 is 50 % of the way to white.
    const struct {
        const char* what;
        bool defaultButton, hover, enabled;
        COLORREF expected;
    } cases[] = {
        {"normal", false, false, true, RGB(127, 127, 227)},
        {"default: 51 darker first", true, false, true, RGB(127, 127, 202)},
        {"hover: 10 % toward white first", false, true, true, RGB(139, 139, 230)},
        {"disabled: the grey tint", false, false, false, RGB(191, 191, 191)},
    };
    for (const auto& c : cases) {
        ComPtr<CTestButton> b = NewButton();
        b->SetColorBtnFace(kFace);
        b->SetDefaultButton(c.defaultButton);
        b->SetEnabled(c.enabled);
        b->m_bHover = c.hover;
        Drawn d(*b, 50, 23);
        EXPECT_EQ(d.at(25, 11), c.expected) << c.what;
        // The white key points stay keyed: the parent shows.
        EXPECT_EQ(d.at(0, 0), kRed) << c.what;
        EXPECT_EQ(d.at(49, 22), kRed) << c.what;
        EXPECT_EQ(b->LastDrawState(), c.hover ? 8u : static_cast<UINT>(ODA_DRAWENTIRE)) << c.what;
    }
}

TEST(QXButton, PureWhiteTintsAreWrittenNearWhiteAndAWhiteTintIsKeptOffWhite)
{
    FlatTemplates flat(255);
    ComPtr<CTestButton> b = NewButton();
    ASSERT_TRUE(b->LoadFaceTemplate(219, kFace));
    // Grey 255 blends fully to white, which is written one step below it.
    EXPECT_EQ(b->m_left->GetTransparentColor(nullptr, TRUE), RGB(254, 254, 254));
    FlatTemplates grey(0);
    // Grey 0 keeps the tint itself. A white tint must come out below the 254 that pure white is
    // written as, or the face could match its own transparent colour; 253 is one step under it.
    ASSERT_TRUE(b->LoadFaceTemplate(219, RGB(255, 255, 255)));
    qxtest::MemoryCanvas out(23, 23, kRed);
    b->m_left->Draw(CDC::FromHandle(out.dc()), 0, 0, SRCCOPY);
    EXPECT_EQ(out.at(5, 5), RGB(253, 253, 253));
    CDC::DeleteTempMap();
}

TEST(QXButton, ATemplateOfTheWrongWidthFailsAndNothingIsDrawn)
{
    // A template of height 23 must be 2 * 23 + 4 = 50 wide; 49 is refused, so no faces are built
    // and the parent's red stays. No guard object is used here, so the source is cleared by hand
    // at the end.
    CTestButton::s_source = [](UINT) { return MakeFaceTemplate(23, 128, {}, 49); };
    ComPtr<CTestButton> b = NewButton();
    EXPECT_FALSE(b->LoadFaceTemplate(219, kFace));
    Drawn d(*b, 60, 23);
    EXPECT_FALSE(b->HasFaces());
    for (int x = 0; x < 60; x += 7)
        EXPECT_EQ(d.at(x, 11), kRed) << x;
    CTestButton::s_source = nullptr;
}

// At 400 x 120 the template grows 120 / 23 = 5.2 times, so its white key pixel covers rows 0 to 5
// of the first column and row 6 is already face. The ellipse of 20 gives a radius of 10 around
// (10, 10); (0, 6) lies sqrt(100 + 16) = 10.8 away and is clipped on rectangular sides, while
// capsule sides keep it.
TEST(QXButton, RectangularSidesClipTheStretchedFaceToARoundedRectangle)
{
    FlatTemplates flat;
    ForcedFallback nearest; // exact pixels
    EXPECT_EQ(QXButtonCornerEllipse(400, 120), 20);
    EXPECT_EQ(QXButtonCornerEllipse(50, 23), 3);
    for (LONG sides : {QXBUTTON_CAPSULE, QXBUTTON_RECTANGLE}) {
        ComPtr<CTestButton> b = NewButton();
        b->SetColorBtnFace(kFace);
        b->SetButtonSides(sides);
        Drawn d(*b, 400, 120);
        // Outside the corner's quarter ellipse (radius 10) but beyond the template's white key point.
        EXPECT_EQ(d.at(0, 6) == kRed, sides == QXBUTTON_RECTANGLE) << sides;
        EXPECT_EQ(d.at(6, 0) == kRed, sides == QXBUTTON_RECTANGLE) << sides;
        EXPECT_EQ(d.at(200, 60), RGB(127, 127, 227)) << sides;
    }
}

TEST(QXButton, StretchedRowEndsStayKeyableOnBothPaths)
{
    // A capsule-like template: white outside a rounded body, a light 200 rim, a darker inside.
    const int h = 23;
    // A point is clamped to the box 6..43 by 6..16 and is white when it lies farther than 6 from
    // the clamped point, which rounds the corners. (0, 0) gives 36 + 36 = 72 > 36 and is white;
    // (0, 6) gives exactly 36 and belongs to the body.
    CTestButton::s_source = [](UINT) {
        return MakeFaceTemplate(h, 128, [](int x, int y) {
            const int w = 2 * h + 4;
            const int cx = x < 6 ? 6 : x > w - 7 ? w - 7 : x, cy = y < 6 ? 6 : y > h - 7 ? h - 7 : y;
            return (x - cx) * (x - cx) + (y - cy) * (y - cy) > 36;
        });
    };
    for (bool fallback : {false, true}) {
        if (fallback) QxForceHighQualityStretchFailure(true);
        ComPtr<CTestButton> b = NewButton();
        b->SetColorBtnFace(kFace);
        Drawn d(*b, 170, 61);
        for (int y = 0; y < 61; ++y) {
            int x = 0;
            while (x < 170 && d.at(x, y) == kRed)
                ++x;
            if (x == 170) continue;
            // Smoothing at an edge can mix the white corner with the face into a light grey that
            // no longer matches the key. The first painted pixel from either end must therefore
            // not be lighter than 220, or a pale fringe would show on the parent.
            EXPECT_LE(GetGrayLevel(d.at(x, y)), 220) << "row " << y << " left, fallback " << fallback;
            int r = 169;
            while (r > 0 && d.at(r, y) == kRed)
                --r;
            EXPECT_LE(GetGrayLevel(d.at(r, y)), 220) << "row " << y << " right, fallback " << fallback;
        }
        QxForceHighQualityStretchFailure(false);
    }
    CTestButton::s_source = nullptr;
}

// The walk goes inward from a row's end and stops at the first pixel that is neither near white
// nor light grey. In {200, 205, 210, 100, ...} the 200 becomes 205 and the 205 becomes 210, which
// uses up both copies, so the 210 stays. Neighbours are read before they change: in {200, 210,
// 100, ...} the outer pixel gets 210, not 100. With 180 at the end the walk stops at once and the
// 230 behind it is left alone.
TEST(QXButton, RowEndCleaningWhitensNearWhiteAndCopiesAtMostTwoLightGreys)
{
    const struct {
        std::vector<BYTE> row;
        std::vector<BYTE> expected;
    } cases[] = {
        {{240, 255, 100, 100, 100, 100}, {255, 255, 100, 100, 100, 100}},
        {{200, 210, 100, 100, 100, 100}, {210, 100, 100, 100, 100, 100}},
        {{200, 205, 210, 100, 100, 100}, {205, 210, 210, 100, 100, 100}},
        // Stopped inside: the right end is walked as well.
        {{100, 100, 100, 100, 230, 250}, {100, 100, 100, 100, 255, 255}},
        {{180, 230, 100, 100, 100, 100}, {180, 230, 100, 100, 100, 100}},
    };
    for (const auto& c : cases) {
        qxtest::MemoryCanvas canvas(6, 1);
        for (int x = 0; x < 6; ++x)
            SetPixel(canvas.dc(), x, 0, RGB(c.row[x], c.row[x], c.row[x]));
        QXButtonCleanRowEnds(CDC::FromHandle(canvas.dc()), 6, 1);
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(GetRValue(canvas.at(x, 0)), c.expected[x]) << x << " of row " << int(c.row[0]);
    }
    CDC::DeleteTempMap();
}

TEST(QXButton, CaptionsSplitIntoTextAndTooltip)
{
    const struct {
        const char* caption;
        const char* before;
        const char* display;
        const char* tooltip;
    } cases[] = {
        {"Save\\nStores the file", "", "Save", "Stores the file"},
        {"Two\\\\nlines", "kept", "Two\nlines", "kept"},
        {"Plain", "old", "Plain", ""},
        {"\\nonly tip", "", "", "only tip"},
    };
    for (const auto& c : cases) {
        // The tooltip goes in already filled, because the split may leave it as it was: "kept"
        // survives a line break, while a plain caption empties "old".
        CString display, tooltip = c.before;
        QXButtonSplitCaption(c.caption, display, tooltip);
        EXPECT_EQ(display, c.display) << c.caption;
        EXPECT_EQ(tooltip, c.tooltip) << c.caption;
    }
}

// Normal alignment needs 2 * 23 + 3 = 49 pixels at height 23 and 2 * 17 + 3 = 37 at height 17;
// left or right alignment needs the height plus 5, so 28 and 22. Height 24 matches neither
// template height, so the width 10 stays.
TEST(QXButton, TheExtentKeepsTheMinimumSizes)
{
    const struct {
        SIZE in;
        LONG alignment;
        SIZE out;
    } cases[] = {
        {{80, 16}, QXBUTTON_NORMAL, {80, 17}}, {{10, 23}, QXBUTTON_NORMAL, {49, 23}},
        {{10, 17}, QXBUTTON_NORMAL, {37, 17}}, {{10, 24}, QXBUTTON_NORMAL, {10, 24}},
        {{10, 23}, QXBUTTON_LEFT, {28, 23}},   {{10, 17}, QXBUTTON_RIGHT, {22, 17}},
        {{1, 40}, QXBUTTON_MIDDLE, {4, 40}},
    };
    for (const auto& c : cases) {
        const SIZE s = QXButtonExtent(c.in, c.alignment);
        EXPECT_EQ(s.cx, c.out.cx) << c.in.cx << "x" << c.in.cy;
        EXPECT_EQ(s.cy, c.out.cy) << c.in.cx << "x" << c.in.cy;
    }
    // Through the host's HIMETRIC.
    ComPtr<CTestButton> b = NewButton();
    // OnSetExtent corrects the size in place, so hm is read again after the call.
    SIZEL hm = QxPixelsToHimetric(SIZE{80, 16});
    ASSERT_TRUE(b->OnSetExtent(&hm));
    EXPECT_EQ(QxHimetricToPixels(hm).cy, 17);
}

// An out-of-range value is stored as the nearest end of its enumeration instead of being refused:
// -1 becomes the first member, 7 the last style.
TEST(QXButton, SettersClampTheirEnumerations)
{
    ComPtr<CTestButton> b = NewButton();
    b->SetButtonStyle(7);
    b->SetAlignment(-1);
    b->SetButtonSides(5);
    b->SetPictureAlignment(9);
    EXPECT_EQ(b->GetButtonStyle(), QXBUTTON_SOFT);
    EXPECT_EQ(b->GetAlignment(), QXBUTTON_NORMAL);
    EXPECT_EQ(b->GetButtonSides(), QXBUTTON_RECTANGLE);
    EXPECT_EQ(b->GetPictureAlignment(), QXQXPICTURE_MIDDLE_RIGHT);
    const struct {
        LONG style, sides;
        UINT normal, pressed;
    } templates[] = {{0, 0, 219, 220}, {0, 1, 229, 230}, {0, 2, 219, 220}, {1, 0, 223, 224},
                     {1, 1, 221, 222}, {3, 0, 227, 228}, {4, 1, 225, 226}, {9, 1, 229, 230}};
    // The lookup copes with values the setters would have clamped: sides 2 get the pair of sides
    // 0, and style 9 gets the pair of style 0 for the same sides.
    for (const auto& t : templates) {
        EXPECT_EQ(QXButtonTemplateIds(t.style, t.sides).normal, t.normal) << t.style << "/" << t.sides;
        EXPECT_EQ(QXButtonTemplateIds(t.style, t.sides).pressed, t.pressed) << t.style << "/" << t.sides;
    }
}

TEST(QXButton, ADisabledCaptionIsGreyWithAWhiteShadow)
{
    FlatTemplates flat;
    ComPtr<CTestButton> b = NewButton();
    b->SetText("Close");
    b->SetEnabled(FALSE);
    // The recorder has to exist before Drawn, whose constructor does the drawing.
    qxtest::TextRecorder recorder;
    Drawn d(*b, 80, 23);
    std::vector<QxTextOutRecord> drawn;
    for (const auto& r : recorder.records)
        if (r.text == "Close") drawn.push_back(r);
    ASSERT_EQ(drawn.size(), 2u);
    // The shadow is recorded first, so the grey text is drawn over it; the other way round the
    // white would cover parts of the letters.
    EXPECT_EQ(drawn[0].color, RGB(255, 255, 255));
    EXPECT_EQ(drawn[1].color, RGB(127, 127, 127));
    EXPECT_EQ(drawn[0].rect.left, drawn[1].rect.left + 1);
    EXPECT_EQ(drawn[0].rect.top, drawn[1].rect.top + 1);
}

TEST(QXButton, Version33DataReadsTheOldNamesAnd31LeavesItTransparent)
{
    // A current set, rewritten as an older version would have stored it.
    ComPtr<CTestButton> source = NewButton();
    source->SetDefaultButton(TRUE);
    source->SetButtonSides(1);
    const ComPtr<CQxPropertyBag> current = CQxPropertyBag::Create();
    ASSERT_EQ(source->CtlSaveKeyed(current.Get(), TRUE), S_OK);
    const struct {
        DWORD version;
        bool transparentStored;
        BOOL transparent;
    } cases[] = {{0x00030003, true, FALSE}, {0x00030001, true, TRUE}};
    for (const auto& c : cases) {
        const ComPtr<CQxPropertyBag> bag = CQxPropertyBag::Create();
        auto put = [&](const char* name, CComVariant v) { bag->Write(name, &v); };
        // Copies the current set without the three values written separately below. If Alignment
        // and ButtonStyle stayed in the bag beside Style and ButtonType, the test could not tell
        // which names were read.
        for (const auto& e : current->Entries()) {
            if (e.name == "Alignment" || e.name == "ButtonStyle" || e.name == "Transparent") continue;
            CComVariant v = e.name == "_Version" ? CComVariant(static_cast<LONG>(c.version)) : e.value;
            bag->Write(e.name.GetString(), &v);
        }
        put("Style", CComVariant(static_cast<LONG>(QXBUTTON_RIGHT)));
        put("ButtonType", CComVariant(static_cast<LONG>(QXBUTTON_GLASS)));
        if (c.transparentStored) put("Transparent", CComVariant(false));
        ComPtr<CTestButton> b = NewButton();
        ASSERT_EQ(b->CtlLoadKeyed(bag.Get()), S_OK);
        EXPECT_TRUE(b->LastLoadSucceeded()) << c.version;
        EXPECT_EQ(b->GetAlignment(), QXBUTTON_RIGHT) << c.version;
        EXPECT_EQ(b->GetButtonStyle(), QXBUTTON_GLASS) << c.version;
        EXPECT_TRUE(b->GetDefaultButton()) << c.version;
        // Both bags store Transparent as false: version 3.3 takes the stored value, while 3.1 ends
        // up transparent in spite of it.
        EXPECT_EQ(b->GetTransparent(), c.transparent) << c.version;
    }
    // Current data round-trips under the current names.
    ComPtr<CTestButton> b = NewButton();
    b->SetAlignment(QXBUTTON_MIDDLE);
    b->SetButtonStyle(QXBUTTON_METAL);
    b->SetTransparent(FALSE);
    const ComPtr<CQxPropertyBag> bag = CQxPropertyBag::Create();
    ASSERT_EQ(b->CtlSaveKeyed(bag.Get(), TRUE), S_OK);
    ComPtr<CTestButton> back = NewButton();
    ASSERT_EQ(back->CtlLoadKeyed(bag.Get()), S_OK);
    EXPECT_EQ(back->GetAlignment(), QXBUTTON_MIDDLE);
    EXPECT_EQ(back->GetButtonStyle(), QXBUTTON_METAL);
    EXPECT_FALSE(back->GetTransparent());
}

// ---- behaviour in a dialog ----------------------------------------------------------------------

namespace {

constexpr UINT kButtonId = 301;
constexpr UINT kNextId = 302;
constexpr CLSID kTestButtonClsid = QX_GUID("{5B1E2C40-7A31-4E55-9C1D-3F2B8A7E0C11}");

class CHostDialog : public CDialog {
public:
    int clicks = 0;
    int rightClicks = 0;
    // Optional step run inside the event, after the count, so a test can act while the button is
    // still handling the release.
    std::function<void()> onClick;
    void OnClick()
    {
        ++clicks;
        if (onClick) onClick();
    }
    void OnRightClick() { ++rightClicks; }
    DECLARE_EVENTSINK_MAP()
};

BEGIN_EVENTSINK_MAP(CHostDialog, CDialog)
ON_EVENT(CHostDialog, kButtonId, DISPID_CLICK, OnClick, VTS_NONE)
ON_EVENT(CHostDialog, kButtonId, DISPID_QXBUTTONEVENTS_RightClick, OnRightClick, VTS_NONE)
END_EVENTSINK_MAP()

class ButtonInDialog : public ::testing::Test {
protected:
    // The order matters: COM comes first, the class must be registered before CreateControl can
    // make it by CLSID, and the dialog must exist as parent. The button is 100 x 23 pixels, so
    // (20, 10) is inside its client area and (300, 200) outside. Pumping lets it paint before a
    // test starts. A failed ASSERT here skips the test body, but TearDown still runs.
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        ASSERT_TRUE(qxtest::RegisterTestControl<CTestButton>(kTestButtonClsid));
        ASSERT_TRUE(dialog.CreateIndirect(qxtest::HostDialogTemplate(200, 80)));
        ASSERT_TRUE(wrapper.CreateControl(kTestButtonClsid, "Go", WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                                          CRect(10, 10, 110, 33), &dialog, kButtonId));
        next = ::CreateWindowEx(0, "BUTTON", "Next", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 10,
                                50, 80, 23, dialog.m_hWnd,
                                reinterpret_cast<HMENU>(static_cast<uintptr_t>(kNextId)), nullptr, nullptr);
        dialog.ShowWindow(SW_SHOW);
        PumpUntilIdle();
        // Held without a reference, so it must not be used once TearDown has destroyed the dialog.
        button = dynamic_cast<CTestButton*>(COleControl::FromControlWindow(wrapper.m_hWnd));
        ASSERT_NE(button, nullptr);
    }
    void TearDown() override
    {
        // The windows go and pending messages are handled before COM is closed, since the control
        // is itself a COM object.
        dialog.DestroyWindow();
        PumpUntilIdle();
        CoUninitialize();
        CTestButton::s_source = nullptr;
    }
    // Mouse messages as the window receives them, client coordinates.
    void Mouse(UINT message, int x, int y) const
    {
        ::SendMessage(wrapper.m_hWnd, message, 0, MAKELPARAM(x, y));
    }
    FlatTemplates flat;
    CHostDialog dialog;
    CWnd wrapper;
    HWND next = nullptr;
    CTestButton* button = nullptr;
};

MSG Key(HWND hwnd, UINT message, WPARAM key)
{
    MSG m{};
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = key;
    return m;
}

} // namespace

TEST_F(ButtonInDialog, ItIsAnOwnerDrawnSystemButton)
{
    char cls[16] = {};
    ::GetClassName(wrapper.m_hWnd, cls, sizeof cls);
    EXPECT_STREQ(cls, "Button");
    EXPECT_EQ(static_cast<DWORD>(::GetWindowLongPtr(wrapper.m_hWnd, GWL_STYLE)) & BS_TYPEMASK,
              static_cast<DWORD>(BS_OWNERDRAW));
    EXPECT_TRUE(button->HasFaces()); // painted through the reflected draw-item message
}

TEST_F(ButtonInDialog, APressMovedOutAndReleasedFiresNoClick)
{
    Mouse(WM_LBUTTONDOWN, 20, 10);
    EXPECT_TRUE(button->IsPressed());
    EXPECT_EQ(::GetCapture(), wrapper.m_hWnd);
    // Leaving the button ends the press and gives up the capture at once, not at the release, so
    // the WM_LBUTTONUP that follows has no press to turn into a click.
    Mouse(WM_MOUSEMOVE, 300, 200);
    EXPECT_FALSE(button->IsPressed());
    EXPECT_NE(::GetCapture(), wrapper.m_hWnd);
    Mouse(WM_LBUTTONUP, 300, 200);
    EXPECT_EQ(dialog.clicks, 0);
    // A full click inside fires once.
    Mouse(WM_LBUTTONDOWN, 20, 10);
    Mouse(WM_LBUTTONUP, 20, 10);
    PumpUntilIdle();
    EXPECT_EQ(dialog.clicks, 1);
    EXPECT_TRUE(button->IsHover());
}

// A click whose handler ran a dialog, used elsewhere with the pointer: the button does not keep
// the mouse, so the next click goes where the pointer is (another button).
TEST_F(ButtonInDialog, AClickWhoseHandlerTookThePointerAwayLeavesTheMouseFree)
{
    // Sent mouse messages carry their own coordinates and do not move the real pointer, so it is
    // placed over the button by hand.
    POINT inside{20, 10};
    ::ClientToScreen(wrapper.m_hWnd, &inside);
    ::SetCursorPos(inside.x, inside.y);
    // Moves the real pointer while the event runs. After it, the release message still says (20,
    // 10), so hover must follow the pointer's present place and not the message.
    dialog.onClick = [] { ::SetCursorPos(500, 400); };
    Mouse(WM_LBUTTONDOWN, 20, 10);
    Mouse(WM_LBUTTONUP, 20, 10);
    PumpUntilIdle();
    EXPECT_EQ(dialog.clicks, 1);
    EXPECT_NE(::GetCapture(), wrapper.m_hWnd);
    EXPECT_FALSE(button->IsHover());
    // Where the handler left the pointer alone, the button shows it is under the pointer.
    dialog.onClick = nullptr;
    ::SetCursorPos(inside.x, inside.y);
    Mouse(WM_LBUTTONDOWN, 20, 10);
    Mouse(WM_LBUTTONUP, 20, 10);
    PumpUntilIdle();
    EXPECT_EQ(dialog.clicks, 2);
    EXPECT_TRUE(button->IsHover());
}

TEST_F(ButtonInDialog, TheRightButtonFiresRightClick)
{
    Mouse(WM_RBUTTONDOWN, 20, 10);
    Mouse(WM_RBUTTONUP, 20, 10);
    PumpUntilIdle();
    EXPECT_EQ(dialog.rightClicks, 1);
    EXPECT_EQ(dialog.clicks, 0);
}

// The button counts as pressed from key down to key up. A second WM_KEYDOWN in between leaves the
// count at 1; after the WM_KEYUP the next one brings it to 2.
TEST_F(ButtonInDialog, EnterFiresClickOnceUntilTheKeyIsUp)
{
    MSG down = Key(wrapper.m_hWnd, WM_KEYDOWN, VK_RETURN);
    EXPECT_TRUE(button->PreTranslateMessage(&down));
    button->PreTranslateMessage(&down); // a repeat while held
    EXPECT_EQ(dialog.clicks, 1);
    EXPECT_TRUE(button->IsPressed());
    MSG up = Key(wrapper.m_hWnd, WM_KEYUP, VK_RETURN);
    EXPECT_TRUE(button->PreTranslateMessage(&up));
    EXPECT_FALSE(button->IsPressed());
    // Drawn for the focus, which the hover the key left shows.
    EXPECT_EQ(button->LastDrawState(), 8u);
    EXPECT_TRUE(button->PreTranslateMessage(&down));
    EXPECT_EQ(dialog.clicks, 2);
}

TEST_F(ButtonInDialog, AHiddenButtonPaintsNothingAndPassesTabOn)
{
    // As with the Win32 call, the result tells whether the window was visible before: TRUE on
    // hiding, FALSE on showing it again.
    EXPECT_TRUE(button->ShowWindow(SW_HIDE));
    EXPECT_FALSE(::IsWindowVisible(wrapper.m_hWnd));
    // Drawing straight into a canvas does not depend on the system sending paint messages, so the
    // red that stays shows that the button itself declines to draw while hidden.
    qxtest::MemoryCanvas canvas(100, 23, kRed);
    button->DrawButton(CDC::FromHandle(canvas.dc()), CRect(0, 0, 100, 23), ODA_DRAWENTIRE, 0);
    EXPECT_EQ(canvas.at(50, 11), kRed);
    ::SetFocus(wrapper.m_hWnd);
    MSG tab = Key(wrapper.m_hWnd, WM_KEYDOWN, VK_TAB);
    EXPECT_TRUE(button->PreTranslateMessage(&tab));
    EXPECT_EQ(::GetFocus(), next);
    // Shown again, it paints its face.
    EXPECT_FALSE(button->ShowWindow(SW_SHOW));
    button->DrawButton(CDC::FromHandle(canvas.dc()), CRect(0, 0, 100, 23), ODA_DRAWENTIRE, 0);
    EXPECT_NE(canvas.at(50, 11), kRed);
    CDC::DeleteTempMap();
}

TEST_F(ButtonInDialog, TheTooltipPartIsOneToolOverTheButton)
{
    TOOLINFO ti{};
    EXPECT_EQ(button->OnToolHitTest(CPoint(5, 5), &ti), -1); // no tooltip part
    wrapper.SetProperty(DISPID_CAPTION, VT_BSTR, "Go\\nStarts the run");
    PumpUntilIdle();
    const HDC dc = ::GetDC(wrapper.m_hWnd);
    // Draws by hand, so the parts read next do not depend on when the window repaints.
    button->DrawButton(CDC::FromHandle(dc), CRect(0, 0, 100, 23), ODA_DRAWENTIRE, 0);
    ::ReleaseDC(wrapper.m_hWnd, dc);
    EXPECT_EQ(button->DisplayCaption(), "Go");
    ASSERT_EQ(button->TooltipText(), "Starts the run");
    ASSERT_EQ(button->OnToolHitTest(CPoint(5, 5), &ti), 1);
    EXPECT_EQ(ti.hwnd, wrapper.m_hWnd);
    EXPECT_EQ(ti.rect.right, 100);
    ASSERT_NE(ti.lpszText, nullptr);
    EXPECT_STREQ(ti.lpszText, "Starts the run");
    // The tool text is allocated for the caller, as in MFC's tooltip handling, and has to be
    // released with free.
    std::free(ti.lpszText);
    // The caption itself keeps both parts.
    EXPECT_EQ(button->InternalGetText(), "Go\\nStarts the run");
}

TEST(ButtonPage, ThePropertiesVerbOpensThePagesAndWritesTheCaption)
{
    ComPtr<CTestButton> b = NewButton();
    b->SetText("Close");
    INT_PTR result = 0;
    // The helper returns the text found in field 201 before "Open" was entered. "Close" there
    // shows that the page was filled from the control, and the caption read at the end shows that
    // the edit was written back.
    const auto shown =
        qxtest::EditThroughSheet([&] { return b->ShowPropertyPages(nullptr); }, {{201, "Open"}}, &result);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(shown.at(201), "Close");
    EXPECT_EQ(b->InternalGetText(), "Open");
}
