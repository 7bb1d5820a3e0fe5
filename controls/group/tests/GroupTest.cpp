/*
 * Checks the group box from the outside: property ranges, the pixels of its three looks, mouse and
 * tooltip behaviour, nesting, persistence, the property page and the registered module. Drawing
 * tests put a control in a host window, paint it and compare single pixels, with positions worked
 * out from the border width and the header height the control reports. Exact colours are expected
 * on flat areas, and a small distance is allowed on gradients. Tests of values alone use a control
 * without a window, and the module test goes through the registry and COM.
 */
#include "controls/group/QXGroupCtrl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>

#include "controls/common/tests/ControlTestKit.h"
#include "controls/group/QXGroupResource.h"
#include "foundation/system/RegistryAccess.h"
#include "platform/core/WinMessages.h"
#include "platform/core/tests/ComTestSupport.h"
#include "platform/core/tests/TempRegistry.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/ImageList.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/tests/ControlHost.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "platform/gui/tests/WindowTestKit.h"
#include "platform/module/ModuleState.h"
#include "uilib/ControlAppearance.h"

namespace {

using qxctl::CQXGroupCtrl;

// The colour that m_ciBorder starts with, so tests that leave the border alone expect it
// unchanged.
constexpr COLORREF kBorder = RGB(40, 17, 12);

// The largest difference in any one channel, which lets a gradient pixel miss its end colour by a
// step or two: RGB(223, 154, 51) against RGB(221, 153, 51) gives 2. The channel values widen to
// int before the subtraction, so a negative difference is handled by abs.
int Distance(COLORREF a, COLORREF b)
{
    return std::max({std::abs(GetRValue(a) - GetRValue(b)), std::abs(GetGValue(a) - GetGValue(b)),
                     std::abs(GetBValue(a) - GetBValue(b))});
}

// The control has its reset values but no window yet, which is enough for properties, persistence
// and DrawGroup.
ComPtr<CQXGroupCtrl> NewGroup()
{
    return qxtest::NewInitializedControl<CQXGroupCtrl>();
}

// A group box of the given size at (10, 10) of a host, set up before its window is made, painted.
class HostedGroup {
public:
    // The host is 40 larger each way, leaving 10 pixels before the group and 30 after it. Since
    // setup runs before the window exists, the very first paint already shows the wanted
    // properties.
    HostedGroup(int width, int height, const std::function<void(CQXGroupCtrl&)>& setup = {}, DWORD style = 0)
        : host(width + 40, height + 40), group(NewGroup())
    {
        if (setup) setup(*group);
        const RECT r{10, 10, 10 + width, 10 + height};
        EXPECT_EQ(group->CtlCreateWindow(host.hwnd, &r, 55, WS_CHILD | WS_VISIBLE | style, &hwnd), S_OK);
        Paint();
    }
    // The control closes while its parent window still stands, because the members, host among
    // them, are destroyed only after this body has run.
    ~HostedGroup() { group->CtlClose(); }
    HostedGroup(const HostedGroup&) = delete;
    HostedGroup& operator=(const HostedGroup&) = delete;
    void Paint()
    {
        ::InvalidateRect(hwnd, nullptr, TRUE);
        ::UpdateWindow(hwnd);
        // UpdateWindow paints at once; pumping also works off the messages that painting left in
        // the queue, so a snapshot sees a settled window.
        PumpUntilIdle();
    }
    // Coordinates are the group's own, not the host's. Each call takes a new snapshot, so a colour
    // read before a repaint can be compared with one read after it.
    COLORREF Pixel(int x, int y) { return qxtest::Snapshot(hwnd).at(x, y); }

    qxtest::ControlHost host;
    ComPtr<CQXGroupCtrl> group;
    HWND hwnd = nullptr;
};

TEST(Group, AResetGroupBoxComesUpInTheCleanLookWithItsCaptionFont)
{
    ComPtr<CQXGroupCtrl> group = NewGroup();
    EXPECT_EQ(group->GetBorderWidth(), 3);
    EXPECT_EQ(group->GetGroupStyle(), QXGROUP_CLEAN);
    EXPECT_EQ(group->GetForeColor(), RGB(254, 241, 161));
    EXPECT_TRUE(group->GetShowDropShadow());
    EXPECT_TRUE(group->GetTransparent());
    IFont* font = group->InternalGetFont().m_pFont;
    ASSERT_NE(font, nullptr);
    CComBSTR face;
    font->get_Name(&face);
    CY size{};
    font->get_Size(&size);
    BOOL bold = FALSE;
    font->get_Bold(&bold);
    EXPECT_STREQ(face, "Microsoft Sans Serif");
    // A CY holds ten-thousandths: 90000 is nine points.
    EXPECT_EQ(size.int64, 90000);
    EXPECT_TRUE(bold);
    EXPECT_EQ(group->m_ciHeader.m_nCount, 2);
    EXPECT_EQ(group->m_ciInterior.m_colors[0], RGB(254, 241, 161));
}

TEST(Group, TheHandCursorLoadsFromTheModulesResources)
{
    const HINSTANCE module = AfxGetResourceHandle();
    const HCURSOR hand = LoadCursor(module, MAKEINTRESOURCE(IDC_GROUP_HAND));
    ASSERT_NE(hand, nullptr);
    EXPECT_NE(hand, LoadCursor(nullptr, IDC_HAND)) << "the module's own, not the system's";
    EXPECT_EQ(LoadCursor(module, MAKEINTRESOURCE(IDC_GROUP_HAND)), hand) << "one shared cursor";
    // An identifier without a resource has to give null rather than some default cursor.
    EXPECT_EQ(LoadCursor(module, MAKEINTRESOURCE(IDC_GROUP_HAND + 1000)), nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(hand, &info));
    EXPECT_FALSE(info.fIcon);
    EXPECT_EQ(info.xHotspot, 13u);
    EXPECT_EQ(info.yHotspot, 2u);
    // The finger's tip is drawn, the corner beside it is clear.
    const HDC dc = CreateCompatibleDC(nullptr);
    // In a cursor's mask black marks drawn pixels and white marks clear ones, which is what the
    // two pixel checks below read.
    const HGDIOBJ old = SelectObject(dc, info.hbmMask);
    EXPECT_EQ(GetPixel(dc, 13, 4), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(255, 255, 255));
    // The mask must leave the device context before it is deleted, as a bitmap that is still
    // selected cannot be deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
    // GetIconInfo hands out new bitmaps on each call, and they belong to the caller. They go
    // before info is filled a second time, or their handles would be lost.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    // Shared cursors outlive a caller's destroying them.
    DeleteObject(hand);
    EXPECT_TRUE(GetIconInfo(hand, &info));
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
}

TEST(Group, SettersKeepTheirRanges)
{
    ComPtr<CQXGroupCtrl> group = NewGroup();
    group->SetBorderRadiusUpper(10);
    EXPECT_EQ(group->GetBorderRadiusUpper(), 10);
    EXPECT_EQ(group->GetBorderRadiusLower(), 10); // equal radii move together
    // The radii are still equal at 10, so this takes both back to 25. Only the next line parts
    // them, after which the upper radius moves alone.
    group->SetBorderRadiusUpper(25);
    group->SetBorderRadiusLower(12);
    group->SetBorderRadiusUpper(10);
    EXPECT_EQ(group->GetBorderRadiusUpper(), 10);
    EXPECT_EQ(group->GetBorderRadiusLower(), 12);
    group->SetDropShadowDirection(7);
    EXPECT_EQ(group->GetDropShadowDirection(), QXDROPSHADOW_LOWER_RIGHT);
    group->SetDropShadowDirection(QXDROPSHADOW_UPPER_LEFT);
    EXPECT_EQ(group->GetDropShadowDirection(), QXDROPSHADOW_UPPER_LEFT);
    // The looks run from 0 to 2, so 3 is the first value past the end.
    group->SetGroupStyle(3);
    EXPECT_EQ(group->GetGroupStyle(), QXGROUP_CLEAN);
    group->SetBorderLineStyle(10);
    EXPECT_EQ(group->GetBorderLineStyle(), QXBORDER_SOLID);
    group->SetHeaderHeight(-2);
    EXPECT_EQ(group->GetHeaderHeight(), -1);
}

// The clean look at 300 x 160 without a shadow: the outer frame O runs from (1, 1) to (299, 159),
// the inner rectangle I three pixels further in.
void CleanNoShadow(CQXGroupCtrl& c)
{
    c.SetText("Prices");
    c.SetShowDropShadow(FALSE);
}

// The numbers follow from the geometry above: the left border fills columns 1 to 3, the right one
// 296 to 298 and the bottom one rows 156 to 158. The header starts at row 4, and the interior
// starts h rows below that.
TEST(GroupClean, BorderHeaderSeparatorAndInterior)
{
    HostedGroup g(300, 160, CleanNoShadow);
    const int h = g.group->GetHeaderHeightInUse();
    // The header must be clearly taller than the five separator rows, or the samples at its top
    // and at its foot would fall in the same band.
    ASSERT_GT(h, 10);
    const int x = 225; // clear of the centred caption and of the rounded corners
    EXPECT_EQ(g.Pixel(1, 80), kBorder);
    EXPECT_EQ(g.Pixel(3, 80), kBorder);
    EXPECT_EQ(g.Pixel(298, 80), kBorder);
    EXPECT_EQ(g.Pixel(150, 158), kBorder);
    EXPECT_LE(Distance(g.Pixel(x, 4), RGB(223, 154, 51)), 2); // the header's top
    // The separator band: its 5 rows at the header's foot.
    for (int row = 4 + h - 5; row < 4 + h; ++row)
        EXPECT_EQ(g.Pixel(x, row), RGB(223, 154, 51)) << row;
    // The interior runs from its light top-left to its darker bottom-right.
    const COLORREF topLeft = g.Pixel(26, 4 + h + 1), bottomRight = g.Pixel(270, 150);
    // The samples lie a little inside the gradient's two ends, to stay clear of the rounded
    // corners, hence the wider tolerance of 12.
    EXPECT_LE(Distance(topLeft, RGB(254, 241, 161)), 12);
    EXPECT_LE(Distance(bottomRight, RGB(238, 182, 78)), 12);

    // Without a separator the header's foot shows its last colour.
    g.group->SetHeaderSeparatorHeight(0);
    g.group->SetHeaderHeight(-1);
    g.Paint();
    const int h0 = g.group->GetHeaderHeightInUse();
    // The automatic height includes the separator, so a separator of 0 instead of 5 makes the
    // header exactly 5 rows shorter.
    EXPECT_EQ(h0, h - 5);
    EXPECT_LE(Distance(g.Pixel(x, 4 + h0 - 1), RGB(146, 59, 25)), 3); // within the gradient's last step
}

TEST(GroupClean, ADisabledBoxDrawsItsDarkGreys)
{
    HostedGroup g(300, 160, CleanNoShadow);
    const int h = g.group->GetHeaderHeightInUse();
    g.group->SetEnabled(FALSE);
    g.Paint();
    EXPECT_EQ(g.Pixel(1, 80), RGB(65, 65, 65));
    EXPECT_EQ(g.Pixel(225, 6), RGB(65, 65, 65));
    // This row lies in the separator band, which covers rows h - 1 to h + 3, while row 6 above is
    // near the header's top.
    EXPECT_EQ(g.Pixel(225, 4 + h - 2), RGB(35, 35, 35));
    EXPECT_EQ(g.Pixel(150, 120), GetSysColor(COLOR_GRAYTEXT));
}

TEST(GroupClean, ADashedBorderWithoutCaptionLeavesOneMorePixelOfInterior)
{
    const int w = 200, h = 120;
    // Builds a fresh box for each line style and returns the two pixels where the styles differ.
    // At width 200 a solid border covers columns 196 to 198, so column 195 is interior for both
    // styles and column 196 only for the dashed one. Rows 115 and 116 do the same at the bottom.
    auto lastInteriorColumn = [&](LONG style) {
        HostedGroup g(w, h, [&](CQXGroupCtrl& c) {
            c.SetShowDropShadow(FALSE);
            c.SetBorderLineStyle(style);
            // A flat interior colour allows exact comparison, which a gradient would not.
            c.SetShowColorsInterior(FALSE);
            c.SetColorInterior(RGB(0, 200, 0));
        });
        // O's right edge is column w - 2, its bottom row h - 2.
        EXPECT_EQ(g.Pixel(w - 5, h / 2), RGB(0, 200, 0)) << style;
        EXPECT_EQ(g.Pixel(w / 2, h - 5), RGB(0, 200, 0)) << style;
        return std::make_pair(g.Pixel(w - 4, h / 2), g.Pixel(w / 2, h - 4));
    };
    const auto solid = lastInteriorColumn(QXBORDER_SOLID);
    const auto dashed = lastInteriorColumn(QXBORDER_DASHED);
    EXPECT_EQ(solid.first, kBorder);
    EXPECT_EQ(solid.second, kBorder);
    EXPECT_EQ(dashed.first, RGB(0, 200, 0));
    EXPECT_EQ(dashed.second, RGB(0, 200, 0));
}

TEST(GroupClean, TheDropShadowFallsBelowAndRightOfTheShape)
{
    HostedGroup g(300, 160, [](CQXGroupCtrl& c) {
        c.SetText("Shadowed");
        // An opaque white background gives the shadow a known colour to darken.
        c.SetTransparent(FALSE);
        c.SetBackColor(RGB(255, 255, 255));
    });
    // The shape is drawn smaller (spread 4 off the right and twice off the bottom) and the shadow
    // darkens the white to its lower right.
    EXPECT_EQ(g.Pixel(2, 80), kBorder);
    // Without a shadow the border would reach column 298 and row 158. The spread pulls these in to
    // 294 and 150, so column 297 and row 153 lie outside the shape, where only the shadow can
    // darken them. Column 0 is on the side away from the shadow and stays white.
    const COLORREF right = g.Pixel(297, 80), bottom = g.Pixel(150, 153), left = g.Pixel(0, 80);
    EXPECT_LT(GetRValue(right), 200);
    EXPECT_LT(GetRValue(bottom), 200);
    EXPECT_EQ(left, RGB(255, 255, 255));
}

TEST(GroupClassic, StyleZeroDrawsTheEtchedFrameWithACaptionGap)
{
    HostedGroup g(240, 100, [](CQXGroupCtrl& c) {
        c.SetText("Range");
        c.SetGroupStyle(QXGROUP_BASIC);
    });
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), light = GetSysColor(COLOR_BTNHIGHLIGHT);
    EXPECT_EQ(g.Pixel(0, 60), shadow);
    EXPECT_EQ(g.Pixel(1, 60), light);
    EXPECT_EQ(g.Pixel(238, 60), shadow);
    EXPECT_EQ(g.Pixel(239, 60), light);
    EXPECT_EQ(g.Pixel(120, 98), shadow);
    EXPECT_EQ(g.Pixel(120, 99), light);
    // The top line, broken where the caption stands.
    int y = -1;
    for (int row = 0; row < 20 && y < 0; ++row)
        if (g.Pixel(5, row) == shadow) y = row;
    // The top line does not stand at row 0, so it is searched for in column 5, left of the
    // caption. Without a hit y stays -1, and the reads below would leave the picture.
    ASSERT_GE(y, 0);
    EXPECT_EQ(g.Pixel(2, y), shadow);
    EXPECT_EQ(g.Pixel(235, y), shadow);
    // Counts the pixels of the line's row that do not have the line's colour. An unbroken line
    // would leave only a few at the ends, so more than 20 means a real gap.
    int gap = 0;
    for (int x = 0; x < 240; ++x)
        gap += g.Pixel(x, y) != shadow;
    EXPECT_GT(gap, 20);
}

TEST(GroupClassic, WithoutTheCustomLookEveryStyleIsClassic)
{
    // The temporary registry has to stand before the setting is written, and the setting before
    // the group is made, so that the group comes up without the custom look.
    TempRegistry registry;
    CRegKeyExt reg(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.WriteDWORD(kControlsKey, "UseCustomControls", 0, TRUE));
    HostedGroup g(240, 100, [](CQXGroupCtrl& c) { c.SetText("Range"); });
    EXPECT_EQ(g.Pixel(0, 60), GetSysColor(COLOR_BTNSHADOW));
}

TEST(GroupFancy, TubePiecesTintedWithTheBorderColourAtTheirPlaces)
{
    constexpr COLORREF kTube = RGB(0, 0, 200);
    HostedGroup g(200, 120, [](CQXGroupCtrl& c) {
        c.SetGroupStyle(QXGROUP_FANCY);
        c.SetColorBorder(kTube);
        c.SetColorInterior(RGB(0, 160, 0));
    });
    // Tinting keeps a piece's light and dark shades, so the test looks at the ratio of the
    // channels instead of one exact colour. With a pure blue tint red and green stay equal and
    // blue is larger: (40, 40, 210) passes, while the green interior (0, 160, 0) does not.
    auto tinted = [](COLORREF c) { return GetBValue(c) > GetRValue(c) && GetRValue(c) == GetGValue(c); };
    const struct {
        const char* piece;
        int x, y;
    } places[] = {
        {"top-left corner", 4, 10},        {"top edge", 60, 3},       {"top-right corner", 195, 10},
        {"right edge", 196, 60},           {"bottom edge", 100, 116}, {"bottom-left corner", 4, 108},
        {"bottom-right corner", 195, 108}, {"left edge", 3, 60},
    };
    for (const auto& p : places)
        EXPECT_TRUE(tinted(g.Pixel(p.x, p.y))) << p.piece << " " << std::hex << g.Pixel(p.x, p.y);
    EXPECT_EQ(g.Pixel(100, 60), RGB(0, 160, 0)); // the interior inside the tube
    ASSERT_NE(g.group->FancyPiece(6, true), nullptr);
    EXPECT_EQ(g.group->FancyPiece(6, true)->GetWidth(), 15);
    // The setup leaves the header height at -1, so the expected value is 23 + 16 - 14 = 25. The 0
    // would apply only if a fixed height had been set.
    EXPECT_EQ(g.group->GetHeaderHeightInUse(), -1 == g.group->GetHeaderHeight() ? 23 + 16 - 14 : 0);
}

TEST(GroupMouse, TheHeaderIsTheLinkAndOtherClicksGoToTheParent)
{
    HostedGroup g(300, 160, [](CQXGroupCtrl& c) {
        CleanNoShadow(c);
        c.SetWebLink(TRUE);
        c.SetWebAddress("https://example.org/groups");
    });
    struct Seen {
        UINT message;
        POINT point;
    };
    std::vector<Seen> seen;
    // Records the two messages of interest in order of arrival. Only the button release is marked
    // as handled; the link message is noted and left to go on.
    g.host.onMessage = [&](UINT message, WPARAM, LPARAM l, bool& handled) -> LRESULT {
        if (message == UM_WEBLINKCLICKED || message == WM_LBUTTONUP) {
            seen.push_back({message, {GET_X_LPARAM(l), GET_Y_LPARAM(l)}});
            handled = message == WM_LBUTTONUP;
        }
        return 0;
    };
    const POINT header{150, 10}, inside{150, 100};
    ::SendMessage(g.hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(header.x, header.y));
    EXPECT_TRUE(g.group->IsInHeader());
    ::SendMessage(g.hwnd, WM_LBUTTONUP, 0, MAKELPARAM(header.x, header.y));
    // Delivers whatever the first click left in the queue before the second one is made, which
    // keeps the order of the two records certain.
    PumpUntilIdle();
    ::SendMessage(g.hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(inside.x, inside.y));
    EXPECT_FALSE(g.group->IsInHeader());
    ::SendMessage(g.hwnd, WM_LBUTTONUP, 0, MAKELPARAM(inside.x, inside.y));
    PumpUntilIdle();
    // The hook refers to seen, which is destroyed before g, so it must be gone before the host's
    // window is torn down and sends its last messages.
    g.host.onMessage = nullptr;
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].message, static_cast<UINT>(UM_WEBLINKCLICKED));
    EXPECT_EQ(seen[1].message, static_cast<UINT>(WM_LBUTTONUP));
    // The group stands at (10, 10) in the host, so its point (150, 100) arrives as (160, 110).
    EXPECT_EQ(seen[1].point.x, inside.x + 10); // in the parent's coordinates
    EXPECT_EQ(seen[1].point.y, inside.y + 10);
}

TEST(GroupNesting, TwoTransparentBoxesInOneGroupEachPaintOnce)
{
    qxtest::ControlHost host(360, 260);
    ComPtr<CQXGroupCtrl> outer = NewGroup(), inner = NewGroup();
    outer->SetText("Outer");
    inner->SetText("Inner");
    // The inner box's own shadow would darken the corner pixel that is read at the end.
    inner->SetShowDropShadow(FALSE);
    HWND a = nullptr, b = nullptr;
    const RECT ra{10, 10, 350, 250}, rb{40, 60, 300, 200};
    // WS_GROUP on the first box alone puts both into one dialog group, and the group's order runs
    // in a circle.
    ASSERT_EQ(outer->CtlCreateWindow(host.hwnd, &ra, 1, WS_CHILD | WS_VISIBLE | WS_GROUP, &a), S_OK);
    ASSERT_EQ(inner->CtlCreateWindow(host.hwnd, &rb, 2, WS_CHILD | WS_VISIBLE, &b), S_OK);
    PumpUntilIdle();
    // Makes sure of the case under test: each box is the other's next group item, so each could
    // ask the other to paint behind it.
    ASSERT_EQ(GetNextDlgGroupItem(host.hwnd, b, FALSE), a);
    ASSERT_EQ(GetNextDlgGroupItem(host.hwnd, a, FALSE), b);
    // Creating the windows has already painted both boxes, so only the differences from these
    // counts matter.
    const int outerBefore = outer->DrawCount(), innerBefore = inner->DrawCount();
    ::InvalidateRect(b, nullptr, TRUE);
    ::UpdateWindow(b);
    // The inner box drew once, and the outer box once behind it; neither asked again.
    EXPECT_EQ(inner->DrawCount() - innerBefore, 1);
    EXPECT_EQ(outer->DrawCount() - outerBefore, 1);
    // Outside its rounded corner the inner box shows the outer box's interior, not the host.
    const COLORREF behind = qxtest::Snapshot(b).at(2, 2);
    EXPECT_NE(behind, qxtest::WindowPicture::kTransparent);
    // The outer interior's red runs from about 238 to 254 across its gradient, so 200 holds
    // wherever the inner box's corner falls in it.
    EXPECT_GT(GetRValue(behind), 200); // the outer interior's warm yellow
    inner->CtlClose();
    outer->CtlClose();
}

TEST(GroupMouse, TooltipsAnswerOnlyOverTheHeader)
{
    HostedGroup g(300, 160, [](CQXGroupCtrl& c) {
        CleanNoShadow(c);
        c.SetToolTipText("Daily prices");
    });
    TOOLINFO info{};
    ::SendMessage(g.hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(150, 10));
    // The mouse move has already put the pointer in the header, so the -1 comes from the tooltips
    // being off.
    EXPECT_EQ(g.group->OnToolHitTest({150, 10}, &info), -1); // tooltips off
    g.group->SetShowToolTips(TRUE);
    ASSERT_EQ(g.group->OnToolHitTest({150, 10}, &info), 1);
    ASSERT_NE(info.lpszText, nullptr);
    EXPECT_STREQ(info.lpszText, "Daily prices");
    // The tool's rectangle spans the full width of the 300 pixel box, not just the caption.
    EXPECT_EQ(info.rect.right, 300);
    // The text was allocated for the caller, who frees it here as a tooltip window would.
    std::free(info.lpszText);
    ::SendMessage(g.hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(150, 100));
    EXPECT_EQ(g.group->OnToolHitTest({150, 100}, &info), -1);
}

TEST(Group, DrawGroupPaintsIntoTheCallersContext)
{
    ComPtr<CQXGroupCtrl> group = NewGroup();
    CleanNoShadow(*group);
    qxtest::MemoryCanvas canvas(340, 200, RGB(255, 255, 255));
    CDC* dc = CDC::FromHandle(canvas.dc());
    // The same 300 by 160 box as in the clean look's test, moved by 20. The border column 1
    // becomes 21, column 19 lies just outside, and the header sample (225, 4) becomes (245, 24).
    RECT r{20, 20, 320, 180};
    group->DrawGroup(dc, &r);
    EXPECT_EQ(canvas.at(21, 100), kBorder);
    EXPECT_EQ(canvas.at(19, 100), RGB(255, 255, 255));
    EXPECT_LE(Distance(canvas.at(245, 24), RGB(223, 154, 51)), 2);
    // CDC::FromHandle made a temporary wrapper around the canvas's context. It is dropped here,
    // before the canvas and its context go away.
    CDC::DeleteTempMap();
}

// Wraps the number as VT_I4, the type in which the legacy values are written to the bag.
CComVariant Long(LONG v)
{
    return CComVariant(v);
}

TEST(GroupPersistence, ARoundTripKeepsTheValuesAndTheColourSets)
{
    ComPtr<CQXGroupCtrl> source = NewGroup();
    source->SetText("Kept");
    source->SetBorderWidth(5);
    source->SetGroupStyle(QXGROUP_FANCY);
    source->SetDropShadowDirection(QXDROPSHADOW_UPPER_LEFT);
    source->SetColorsInterior("0x0000FF;0x00FF00;0xFF0000");
    source->SetWebAddress("https://example.org");
    const ComPtr<CQxPropertyBag> bag = CQxPropertyBag::Create();
    ASSERT_EQ(source->CtlSaveKeyed(bag.Get(), TRUE), S_OK);
    // A second control with reset values, so each changed value it shows afterwards must have come
    // from the bag.
    ComPtr<CQXGroupCtrl> copy = NewGroup();
    ASSERT_EQ(copy->CtlLoadKeyed(bag.Get()), S_OK);
    EXPECT_EQ(copy->GetBorderWidth(), 5);
    EXPECT_EQ(copy->GetGroupStyle(), QXGROUP_FANCY);
    EXPECT_EQ(copy->GetDropShadowDirection(), QXDROPSHADOW_UPPER_LEFT);
    EXPECT_EQ(copy->m_ciInterior.GetColorsText(), source->m_ciInterior.GetColorsText());
    EXPECT_EQ(copy->m_ciHeader.GetColorsText(), source->m_ciHeader.GetColorsText());
    EXPECT_EQ(copy->InternalGetText(), "Kept");
}

TEST(GroupPersistence, DataBeforeTwoPointTwoMovesTheBackColourIntoTheInterior)
{
    ComPtr<CQXGroupCtrl> source = NewGroup();
    source->SetBackColor(RGB(10, 20, 30));
    const ComPtr<CQxPropertyBag> bag = CQxPropertyBag::Create();
    ASSERT_EQ(source->CtlSaveKeyed(bag.Get(), TRUE), S_OK);
    // The bag was written in the present format. Replacing its version by 2.0, major number in the
    // high word and minor in the low one, makes the load take the path for older data, which looks
    // for the names added below.
    CComVariant version = Long(0x00020000);
    bag->Write("_Version", &version);
    const struct {
        const char* name;
        LONG value;
    } legacy[] = {
        {"Show Shadow", 1},
        {"Picture Alignment", 1},
        {"Color Inner Background Lower", static_cast<LONG>(RGB(200, 100, 50))},
        {"Color Header Background Upper", static_cast<LONG>(RGB(1, 2, 3))},
        {"Color Header Background Lower", static_cast<LONG>(RGB(4, 5, 6))},
        {"Color Header Separator", static_cast<LONG>(RGB(7, 8, 9))},
        {"Color Drop Shadow", 0},
        {"Transparent", 0},
        {"Show Drop Shadow", 1},
        {"Shadow Inset", 0},
        {"Group Style", 2},
        {"Border Line Style", 9},
        {"Border Width", 2},
        {"Border Upper Corner Radius", 14},
        {"Header Separator Width", 3},
        {"Header Height", 30},
        {"Shadow Blur Distance", 8},
        {"Shadow Spread Distance", 2},
        {"Drop Shadow Direction", 1},
        {"Opacity", 150},
    };
    for (const auto& l : legacy) {
        CComVariant v = Long(l.value);
        bag->Write(l.name, &v);
    }
    CComVariant empty("");
    bag->Write("Picture", &empty);
    ComPtr<CQXGroupCtrl> loaded = NewGroup();
    ASSERT_EQ(loaded->CtlLoadKeyed(bag.Get()), S_OK);
    // The checks below index the first two colours, so the test stops here if there are fewer.
    ASSERT_EQ(loaded->m_ciInterior.m_nCount, 2);
    EXPECT_EQ(loaded->m_ciInterior.m_colors[0], RGB(10, 20, 30));
    EXPECT_EQ(loaded->m_ciInterior.m_colors[1], RGB(200, 100, 50));
    EXPECT_TRUE(loaded->m_ciInterior.m_bShowColors);
    // The single interior colour comes from the stored upper header colour, not from either of the
    // interior's two gradient colours.
    EXPECT_EQ(loaded->GetColorInterior(), RGB(1, 2, 3));
    // The back colour has moved into the interior, so the property falls back to the button face.
    // The high bit marks the value as a system colour index rather than an RGB value.
    EXPECT_EQ(loaded->GetBackColor(), 0x80000000u | COLOR_BTNFACE);
    EXPECT_EQ(loaded->m_ciHeader.m_colors[0], RGB(1, 2, 3));
    EXPECT_EQ(loaded->GetColorHeader(), RGB(4, 5, 6));
    EXPECT_EQ(loaded->GetBorderWidth(), 3); // one wider than it was stored
    EXPECT_EQ(loaded->GetBorderRadiusUpper(), 14);
    // Older data holds one corner radius, and it has to reach both properties.
    EXPECT_EQ(loaded->GetBorderRadiusLower(), 14);
    EXPECT_EQ(loaded->GetHeaderSeparatorHeight(), 3);
    EXPECT_EQ(loaded->GetHeaderHeight(), 30);
    EXPECT_EQ(loaded->GetGroupStyle(), QXGROUP_FANCY);
    EXPECT_FALSE(loaded->GetTransparent());
    EXPECT_EQ(loaded->GetDropShadowDirection(), QXDROPSHADOW_UPPER_LEFT);
    EXPECT_EQ(loaded->GetShadowOpacity(), 150);
}

using qxtest::EditThroughSheet;

TEST(GroupPage, TheCaptionField)
{
    ComPtr<CQXGroupCtrl> group = NewGroup();
    group->SetText("Before");
    INT_PTR result = 0;
    // The sheet helper returns the texts the fields showed before the edit, so one run checks both
    // directions: the caption reaches the page, and the edited text comes back to the control.
    // Field 201 is IDC_GROUP_CAPTION.
    const auto shown =
        EditThroughSheet([&] { return group->ShowPropertyPages(nullptr); }, {{201, "After"}}, &result);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(shown.at(201), "Before");
    EXPECT_EQ(group->InternalGetText(), "After");
}

// The members are destroyed in reverse order, so COM is shut down while the temporary registry
// still stands.
class GroupModule : public ::testing::Test {
protected:
    comtest::TempRegistry m_registry;
    comtest::ComScope m_com;
};

TEST_F(GroupModule, IsRegisteredAsASimpleFrameAndCreatedByClsid)
{
    const std::string module = ZEVA_BINARY_DIR "/lib/zeva/QXGroup.so";
    // The registrar runs as a separate program, so the registry it writes to is the only link to
    // the checks that follow. Its output is shown if it fails.
    const comtest::RunResult r = comtest::Registrar({"/s", module});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string key = "CLSID\\" + GuidToString(CLSID_QXGroup).str();
    EXPECT_EQ(comtest::ReadClassesKeyValue(key), "QXGroup Control");
    // The status is stored as decimal text: 0x30191 is 196608 + 401 = 197009. It contains 0x10000,
    // the OLEMISC_SIMPLEFRAME bit that marks a control able to hold others.
    EXPECT_EQ(comtest::ReadClassesKeyValue(key + "\\MiscStatus\\1"), "197009"); // 0x30191
    ComPtr<IDispatch> control;
    ASSERT_EQ(CoCreateInstance(CLSID_QXGroup, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                               reinterpret_cast<void**>(control.GetAddressOf())),
              S_OK);
    // Passed as a 16-bit value, the type of the BorderWidth property.
    CComVariant width(static_cast<SHORT>(7));
    EXPECT_EQ(
        DispatchInvoke(control.Get(), DISPID_QXGROUP_BorderWidth, DISPATCH_PROPERTYPUT, nullptr, &width, 1),
        S_OK);
    CComVariant result;
    EXPECT_EQ(DispatchInvoke(control.Get(), DISPID_QXGROUP_BorderWidth, DISPATCH_PROPERTYGET, &result), S_OK);
    // The getter may answer with a 16-bit variant, so the result is converted before lVal is read.
    ASSERT_EQ(result.ChangeType(VT_I4), S_OK);
    EXPECT_EQ(result.lVal, 7);
    comtest::ExpectVersionAndNiceName(module, 2.02, "QX Group Ctrl");
}

} // namespace
