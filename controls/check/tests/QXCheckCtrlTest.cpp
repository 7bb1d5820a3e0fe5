/*
 * Drives the check box in two ways. Most tests hand DrawCheck a draw request over a memory canvas
 * and read single pixels back, and the dialog tests send the reflected OCM_ messages that a
 * container would pass on from the system button. Both replace the bitmap templates with flat
 * greys, so the expected colour of an indicator can be computed from the control's colour and the
 * template id. Image checks follow a draw, because changing the type or a synchronised setting
 * discards the images.
 */
#include "controls/check/QXCheckCtrl.h"
#include "controls/common/tests/ControlTestKit.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/core/Com.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/gui/Dialog.h"
#include "platform/gui/OleContainer.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "uilib/ColorScheme.h"

using qxctl::CQXCheckCtrl;
using qxctl::QXCheckSplitCaption;

namespace {

// kRed is the canvas background, so a pixel that still reads kRed was not painted.
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kOn = RGB(0, 0, 200);
const COLORREF kOff = RGB(200, 0, 0);

// Flat synthetic indicators, each grey its own, white at the key point.
BYTE GreyOf(UINT id)
{
    // The greys differ, so one pixel tells which template was used. Id 206, the check mark, takes
    // the default.
    switch (id) {
    case 203: return 60;  // dark sphere
    case 204: return 200; // light sphere
    case 205: return 100; // cross
    default: return 30;   // check mark
    }
}

HBITMAP MakeIndicator(UINT id)
{
    const HDC dc = CreateCompatibleDC(nullptr);
    const HBITMAP bitmap = CreateBitmap(12, 12, 1, 32, nullptr);
    const HGDIOBJ old = SelectObject(dc, bitmap);
    const BYTE g = GreyOf(id);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            SetPixel(dc, x, y, x == 0 && y == 0 ? RGB(255, 255, 255) : RGB(g, g, g));
    // The bitmap must leave the device context before it is returned, since GDI lets a bitmap be
    // selected into only one context at a time.
    SelectObject(dc, old);
    DeleteDC(dc);
    return bitmap;
}

class CTestCheck : public CQXCheckCtrl {
public:
    HBITMAP LoadTemplateBitmap(UINT id) override { return MakeIndicator(id); }
};

// Yields a control initialised as new, not loaded, and without a window. That is enough for
// property checks and direct DrawCheck calls; clicks and events need the CheckInDialog fixture.
ComPtr<CTestCheck> NewCheck()
{
    ComPtr<IDispatch> d;
    EXPECT_EQ(CreateComObject<CTestCheck>(nullptr, nullptr, IID_IDispatch, d.GetVoidAddressOf()), S_OK);
    ComPtr<CTestCheck> c(static_cast<CTestCheck*>(d.Get()));
    c->CtlInitNew();
    return c;
}

COLORREF Tinted(COLORREF color, UINT id)
{
    // The template's grey is the blend weight: 203 gives 60/255, about 0.24, and 204 gives
    // 200/255, about 0.78. The same colour therefore yields clearly different pixels for the dark
    // and the light sphere.
    return BlendColors(color, RGB(255, 255, 255), GreyOf(id) / 255.0);
}

// The check drawn onto a red parent of 100 x 20: the indicator's centre is at (6, 10).
struct Drawn {
    qxtest::MemoryCanvas canvas{100, 20, kRed};
    Drawn(CQXCheckCtrl& c, UINT action = ODA_DRAWENTIRE)
    {
        DRAWITEMSTRUCT item{};
        item.itemAction = action;
        item.hDC = canvas.dc();
        item.rcItem = RECT{0, 0, 100, 20};
        c.DrawCheck(item);
    }
    // A destructor's body runs before its members are destroyed, so temporary CDC wrappers are
    // dropped while the canvas still exists.
    ~Drawn() { CDC::DeleteTempMap(); }
    COLORREF Indicator() const { return canvas.at(6, 10); }
};

// The colours of an indicator image.
std::set<COLORREF> ColoursOf(CQXBitmap* image)
{
    std::set<COLORREF> out;
    // A missing image gives an empty set, so a colour count compares as 0 and the test fails
    // instead of crashing.
    if (!image) return out;
    qxtest::MemoryCanvas canvas(image->GetWidth(), image->GetHeight());
    image->Draw(CDC::FromHandle(canvas.dc()), 0, 0, SRCCOPY);
    for (int y = 0; y < image->GetHeight(); ++y)
        for (int x = 0; x < image->GetWidth(); ++x)
            out.insert(canvas.at(x, y));
    CDC::DeleteTempMap();
    return out;
}

} // namespace

TEST(QXCheck, TheOffColourSetsTheSyncAndPicksTheTemplate)
{
    ComPtr<CTestCheck> c = NewCheck();
    c->SetColorCheckFace(kOn);
    EXPECT_EQ(c->GetColorCheckOffFace(), kOn); // kept in sync
    // An off colour that differs from the face colour switches the sync off, and setting it equal
    // again further down switches it back on. The unchecked lamp uses the dark template 203 while
    // the colours differ and the light 204 while they match, because then only the shade separates
    // on from off.
    c->SetColorCheckOffFace(kOff);
    EXPECT_FALSE(c->GetKeepColorsInSync());
    {
        Drawn d(*c);
        EXPECT_EQ(d.Indicator(), Tinted(kOff, 203)); // the dark sphere in the off colour
    }
    c->SetColorCheckOffFace(kOn);
    EXPECT_TRUE(c->GetKeepColorsInSync());
    {
        Drawn d(*c);
        EXPECT_EQ(d.Indicator(), Tinted(kOn, 204)); // the light one
    }
    c->SetCheck(TRUE);
    {
        Drawn d(*c);
        EXPECT_EQ(d.Indicator(), Tinted(kOn, 203));
        // The 12-pixel indicator is centred in 20 rows, so it starts at row (20 - 12) / 2 = 4.
        // Pixel (0, 4) is therefore the template's white corner, which must let the background
        // through.
        EXPECT_EQ(d.canvas.at(0, 4), kRed); // the key point stays out
    }
    c->SetType(QXCHECK_MARK);
    {
        Drawn d(*c);
        EXPECT_EQ(d.Indicator(), RGB(30, 30, 30)); // marks keep their own grey
    }
    c->SetEnabled(FALSE);
    {
        Drawn d(*c);
        // A disabled mark is tinted with mid grey, unlike the enabled one above, which is drawn in
        // its template's own grey.
        EXPECT_EQ(d.Indicator(), Tinted(RGB(127, 127, 127), 206));
    }
}

TEST(QXCheck, SettersClampAndWithoutAutoScaleTheIndicatorStays12)
{
    ComPtr<CTestCheck> c = NewCheck();
    // 5 and 3 lie above the allowed ranges, so the setters store the upper ends, QXCHECK_MARK and
    // QXCHECK_RIGHT.
    c->SetType(5);
    c->SetStyle(3);
    EXPECT_EQ(c->GetType(), QXCHECK_MARK);
    EXPECT_EQ(c->GetStyle(), QXCHECK_RIGHT);
    c->SetType(QXCHECK_ROUND);
    // The draw has to come before ImageOf, since the type change just above discarded the images.
    Drawn d(*c);
    ASSERT_NE(c->ImageOf(CQXCheckCtrl::kChecked), nullptr);
    EXPECT_EQ(c->ImageOf(CQXCheckCtrl::kChecked)->GetWidth(), 12);
    EXPECT_EQ(c->ImageOf(CQXCheckCtrl::kUnchecked)->GetHeight(), 12);
}

TEST(QXCheck, AutoScaleStretchesAndRingsTheLamp)
{
    ComPtr<CTestCheck> c = NewCheck();
    c->SetColorCheckFace(kOn);
    c->SetAutoScale(TRUE);
    // A 16-point font: its "Test" is higher than the templates.
    char face[] = "Arial";
    FONTDESC desc{};
    desc.cbSizeofstruct = sizeof(FONTDESC);
    desc.lpstrName = face;
    // CY values count ten-thousandths, so 160000 is 16 points.
    desc.cySize.int64 = 160000;
    desc.sWeight = 400;
    c->InternalGetFont().InitializeFont(&desc);
    qxtest::MemoryCanvas canvas(120, 40, kRed);
    DRAWITEMSTRUCT item{};
    item.itemAction = ODA_DRAWENTIRE;
    item.hDC = canvas.dc();
    item.rcItem = RECT{0, 0, 120, 40};
    c->DrawCheck(item);
    CQXBitmap* checked = c->ImageOf(CQXCheckCtrl::kChecked);
    ASSERT_NE(checked, nullptr);
    EXPECT_GT(checked->GetWidth(), 12);
    EXPECT_EQ(checked->GetWidth(), checked->GetHeight());
    const COLORREF white = RGB(255, 255, 255);
    // A set's count is 0 or 1, so this asks only whether the ring colour occurs somewhere in the
    // image. The ring is blended with weight 0.36 when checked and 0.54 when unchecked; both
    // disabled images share one fixed grey.
    EXPECT_EQ(ColoursOf(checked).count(BlendColors(kOn, white, 0.36)), 1u);
    EXPECT_EQ(ColoursOf(c->ImageOf(CQXCheckCtrl::kUnchecked)).count(BlendColors(kOn, white, 0.54)), 1u);
    EXPECT_EQ(ColoursOf(c->ImageOf(CQXCheckCtrl::kCheckedDisabled)).count(RGB(200, 200, 200)), 1u);
    EXPECT_EQ(ColoursOf(c->ImageOf(CQXCheckCtrl::kUncheckedDisabled)).count(RGB(200, 200, 200)), 1u);
    CDC::DeleteTempMap();
}

TEST(QXCheck, AnUnknownDrawActionDrawsNothingAndShowsNoBox)
{
    int boxes = 0;
    SetMessageBoxHook([&](const MessageBoxCall&) {
        ++boxes;
        return IDOK;
    });
    ComPtr<CTestCheck> c = NewCheck();
    c->SetText("Remember");
    // 8 is none of ODA_DRAWENTIRE (1), ODA_SELECT (2) and ODA_FOCUS (4). The draw happens in this
    // constructor, while the hook is still counting.
    Drawn d(*c, 8);
    // The hook holds a reference to the local boxes, so it is removed before the test can end.
    SetMessageBoxHook({});
    EXPECT_EQ(boxes, 0);
    EXPECT_EQ(c->UnhandledDraws(), 1);
    // Row 10 crosses both the indicator and the caption area; a sample every 5 pixels would catch
    // either.
    for (int x = 0; x < 100; x += 5)
        EXPECT_EQ(d.canvas.at(x, 10), kRed) << x;
}

TEST(QXCheck, CaptionsSplitIntoTextAndTooltip)
{
    const struct {
        const char* caption;
        const char* display;
        const char* tooltip;
    } cases[] = {
        {"Remember\\nKeeps the answer", "Remember", "Keeps the answer"},
        {"Two\\\\nlines\\nTip", "Two\nlines", "Tip"},
        {"Two\\\\nlines", "Two\nlines", ""},
        {"Plain", "Plain", ""},
    };
    for (const auto& c : cases) {
        // The tooltip starts non-empty, so the cases without a tooltip prove that the split clears
        // it.
        CString display, tooltip = "old";
        QXCheckSplitCaption(c.caption, display, tooltip);
        EXPECT_EQ(display, c.display) << c.caption;
        EXPECT_EQ(tooltip, c.tooltip) << c.caption;
    }
}

TEST(QXCheck, Version10DataWithSyncTakesTheFaceColourForTheOffColour)
{
    // The bag holds only the properties listed here, with no off colour, sync or transparency
    // entry. The load has to supply those itself.
    const ComPtr<CQxPropertyBag> bag = CQxPropertyBag::Create();
    auto put = [&](const char* name, CComVariant v) { bag->Write(name, &v); };
    put("_Version", CComVariant(static_cast<LONG>(0x00010000)));
    put("Check", CComVariant(true));
    put("Color Check Face", CComVariant(static_cast<ULONG>(kOn)));
    put("Color Text Shadow", CComVariant(0u));
    put("Style", CComVariant(0L));
    put("Show Shadow", CComVariant(1L));
    ComPtr<CTestCheck> c = NewCheck();
    c->SetColorCheckOffFace(kOff);
    // Setting the off colour has just switched the sync off. Switching it on again leaves kOff in
    // place, so the later kOn can only come from the load.
    c->SetKeepColorsInSync(TRUE);
    ASSERT_EQ(c->CtlLoadKeyed(bag.Get()), S_OK);
    EXPECT_TRUE(c->LastLoadSucceeded());
    EXPECT_TRUE(c->GetCheck());
    EXPECT_EQ(c->GetColorCheckFace(), kOn);
    EXPECT_EQ(c->GetColorCheckOffFace(), kOn);
    EXPECT_TRUE(c->GetTransparent());
}

// ---- in a dialog --------------------------------------------------------------------------------

namespace {

constexpr UINT kCheckId = 401;
constexpr CLSID kTestCheckClsid = QX_GUID("{5B1E2C41-7A31-4E55-9C1D-3F2B8A7E0C12}");

class CCheckHost : public CDialog {
public:
    int clicks = 0;
    void OnClick() { ++clicks; }
    DECLARE_EVENTSINK_MAP()
};

BEGIN_EVENTSINK_MAP(CCheckHost, CDialog)
ON_EVENT(CCheckHost, kCheckId, DISPID_CLICK, OnClick, VTS_NONE)
END_EVENTSINK_MAP()

class CheckInDialog : public ::testing::Test {
protected:
    // COM must be initialised before the control class is registered and created. The control
    // object is reachable only once its window exists, so it is looked up last.
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        ASSERT_TRUE(qxtest::RegisterTestControl<CTestCheck>(kTestCheckClsid));
        ASSERT_TRUE(dialog.CreateIndirect(qxtest::HostDialogTemplate(200, 80)));
        ASSERT_TRUE(wrapper.CreateControl(kTestCheckClsid, "Remember", WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                                          CRect(10, 10, 110, 30), &dialog, kCheckId));
        dialog.ShowWindow(SW_SHOW);
        PumpUntilIdle();
        // The pointer does not own the control, which lives as long as its window in the dialog.
        // The cast gives null if the window belongs to another class.
        check = dynamic_cast<CTestCheck*>(COleControl::FromControlWindow(wrapper.m_hWnd));
        ASSERT_NE(check, nullptr);
        // The colours are in sync by default, so this sets the off colour too. That is why the
        // tests expect kOn in both states.
        check->SetColorCheckFace(kOn);
    }
    void TearDown() override
    {
        // The dialog and its control go first, and pending messages are drained, so that nothing
        // uses COM after it is uninitialised.
        dialog.DestroyWindow();
        PumpUntilIdle();
        CoUninitialize();
    }
    // A draw request of the system button onto the canvas; answers the indicator's colour.
    COLORREF Draw(UINT action, UINT state)
    {
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_BUTTON;
        item.CtlID = kCheckId;
        item.itemAction = action;
        item.itemState = state;
        item.hwndItem = wrapper.m_hWnd;
        item.hDC = canvas.dc();
        item.rcItem = RECT{0, 0, 100, 20};
        ::SendMessage(wrapper.m_hWnd, OCM_DRAWITEM, kCheckId, reinterpret_cast<LPARAM>(&item));
        return canvas.at(6, 10);
    }
    // The notification code travels in the high word and the control id in the low word, as in
    // WM_COMMAND.
    void Clicked() { ::SendMessage(wrapper.m_hWnd, OCM_COMMAND, MAKEWPARAM(kCheckId, BN_CLICKED), 0); }
    CCheckHost dialog;
    CWnd wrapper;
    CTestCheck* check = nullptr;
    qxtest::MemoryCanvas canvas{100, 20, kRed};
};

} // namespace

TEST_F(CheckInDialog, ACompletedClickTogglesOnceAndShowsTheNewStateWhileHeld)
{
    // Drawing as pushed only previews the toggled look. The stored state changes with the
    // BN_CLICKED notification, so the release is drawn unchecked again until Clicked runs.
    EXPECT_EQ(Draw(ODA_SELECT, ODS_SELECTED), Tinted(kOn, 203)); // pushed: shown checked
    EXPECT_EQ(Draw(ODA_SELECT, 0), Tinted(kOn, 204));            // released
    Clicked();
    EXPECT_TRUE(check->GetCheck());
    EXPECT_EQ(dialog.clicks, 1);
    EXPECT_EQ(Draw(ODA_DRAWENTIRE, 0), Tinted(kOn, 203));
}

// A press that ends outside the button produces draw requests but no BN_CLICKED, so none is sent
// here.
TEST_F(CheckInDialog, APressDraggedOffAndReleasedElsewhereEndsUnchanged)
{
    Draw(ODA_SELECT, ODS_SELECTED);
    Draw(ODA_SELECT, 0);
    EXPECT_FALSE(check->GetCheck());
    EXPECT_EQ(dialog.clicks, 0);
}

TEST_F(CheckInDialog, WhileLockedNothingChangesAndNoClickFires)
{
    check->SetLocked(TRUE);
    Draw(ODA_SELECT, ODS_SELECTED);
    Clicked();
    // The lock also refuses changes made through the property, not only clicks by the user.
    check->SetCheck(TRUE);
    EXPECT_FALSE(check->GetCheck());
    EXPECT_EQ(dialog.clicks, 0);
    check->SetLocked(FALSE);
    Clicked();
    EXPECT_TRUE(check->GetCheck());
    EXPECT_EQ(dialog.clicks, 1);
    // The property changes the state without an event.
    check->SetCheck(FALSE);
    EXPECT_FALSE(check->GetCheck());
    EXPECT_EQ(dialog.clicks, 1);
}

TEST(CheckPage, ThePropertiesVerbOpensThePagesAndWritesTheCaption)
{
    ComPtr<CTestCheck> c = NewCheck();
    c->SetText("Remember");
    INT_PTR result = 0;
    const auto shown =
        qxtest::EditThroughSheet([&] { return c->ShowPropertyPages(nullptr); }, {{201, "Forget"}}, &result);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(shown.at(201), "Remember");
    EXPECT_EQ(c->InternalGetText(), "Forget");
}
