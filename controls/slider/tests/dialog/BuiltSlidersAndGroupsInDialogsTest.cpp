// The skinned dialog with the built slider and group-box modules, as a deliverable meets them:
// registered with the registrar and made by class identifier through the library's host classes.
// The controls are reached only through their dispatch properties.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/system/RegistryAccess.h"
#include "platform/core/tests/ComTestSupport.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "platform/gui/tests/WindowTestKit.h"
#include "uilib/ControlAppearance.h"
#include "uilib/QXControlWrappers.h"
#include "uilib/QXDialog.h"
#include "uilib/testing/BuiltControlsTestKit.h"
#include "uilib/testing/FakeQXControls.h"

namespace {

using namespace builtcontrols;

class BuiltSlidersAndGroupsTest : public BuiltModulesTest {
protected:
    BuiltSlidersAndGroupsTest() : BuiltModulesTest({"QXSlider.so", "QXGroup.so"}) {}
};

// A group box with a slider on its panel, a slider on the dialog's face and an edit for a buddy.
class CPanelDialog : public CQXDialog {
public:
    CPanelDialog() : CQXDialog("Panel", 0, nullptr, nullptr, 0) {}
    ~CPanelDialog() override
    {
        if (GetSafeHwnd()) DestroyWindow();
    }
    static constexpr CRect kGroup{10, 10, 310, 170};
    static constexpr CRect kPanelSlider{30, 70, 264, 110};
    static constexpr CRect kFaceSlider{10, 190, 244, 230};
    bool Make()
    {
        QxDialogTemplate t;
        t.style = WS_POPUP;
        t.cx = 340;
        t.cy = 280;
        if (!CreateIndirect(t, nullptr)) return false;
        bool made = true;
        made &= m_group.Create(nullptr, "Orders", WS_CHILD | WS_VISIBLE | WS_GROUP, kGroup, this, 1) != 0;
        made &=
            m_sliderPanel.Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_GROUP, kPanelSlider, this, 2) != 0;
        made &= m_sliderFace.Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_GROUP, kFaceSlider, this, 3) != 0;
        made &= m_buddy.CreateEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 250, 200, 60, 20, m_hWnd,
                                 reinterpret_cast<HMENU>(4)) != 0;
        m_Groups = {&m_group};
        m_SlidersOnPanel = {&m_sliderPanel};
        m_SlidersOnFace = {&m_sliderFace};
        return made;
    }
    void Show()
    {
        ShowWindow(SW_SHOW);
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        PumpUntilIdle();
    }
    CQXGroupCtrl m_group;
    CQXSliderCtrl m_sliderPanel, m_sliderFace;
    CWnd m_buddy;
};

int Distance(COLORREF a, COLORREF b)
{
    return std::max({std::abs(GetRValue(a) - GetRValue(b)), std::abs(GetGValue(a) - GetGValue(b)),
                     std::abs(GetBValue(a) - GetBValue(b))});
}

// A pixel of a tint of `face` toward white: 255 - pixel is the same share of 255 - face in every
// channel (to rounding), and a visible share.
bool IsTintOf(COLORREF pixel, COLORREF face)
{
    const int p[3] = {GetRValue(pixel), GetGValue(pixel), GetBValue(pixel)};
    const int f[3] = {GetRValue(face), GetGValue(face), GetBValue(face)};
    double share[3];
    for (int c = 0; c < 3; ++c)
        share[c] = (255.0 - p[c]) / (255.0 - f[c]);
    for (int c = 1; c < 3; ++c)
        if (std::abs(share[c] - share[0]) > 0.1 * share[0] + 0.01) return false;
    return share[0] >= 0.15 && share[0] <= 1.02;
}

// A colour whose channels stand far enough apart that no grey passes for its tint.
bool IsChromatic(COLORREF c)
{
    const int d[3] = {255 - GetRValue(c), 255 - GetGValue(c), 255 - GetBValue(c)};
    const int lo = std::min({d[0], d[1], d[2]}), hi = std::max({d[0], d[1], d[2]});
    return lo > 40 && hi >= 1.3 * lo;
}

// A control's pixel (client coordinates) in the dialog's picture.
COLORREF PixelOf(const qxtest::WindowPicture& picture, CWnd* dialog, CWnd* control, CPoint p)
{
    CRect window;
    dialog->GetWindowRect(&window);
    control->ClientToScreen(&p);
    return picture.at(p.x - window.left, p.y - window.top);
}

// The columns of a control in which at least `rows` pixels are tints of the colour: a thumb
// stands out of the channel, which is tinted too but only a few rows high.
std::vector<int> TintedColumns(const qxtest::WindowPicture& picture, CWnd* dialog, CWnd* control,
                               COLORREF face, int rows)
{
    CRect client;
    control->GetClientRect(&client);
    std::vector<int> columns;
    for (int x = 0; x < client.Width(); ++x) {
        int n = 0;
        for (int y = 0; y < client.Height(); ++y)
            n += IsTintOf(PixelOf(picture, dialog, control, CPoint(x, y)), face) ? 1 : 0;
        if (n >= rows) columns.push_back(x);
    }
    return columns;
}

} // namespace

TEST_F(BuiltSlidersAndGroupsTest, TheHostsMakeTheBuiltControlsByClassIdentifier)
{
    // Stand-ins went to the static, button, check box and radio only.
    EXPECT_EQ(m_nStandIns, 4);
    CPanelDialog d;
    ASSERT_TRUE(d.Make());
    for (CWnd* c : std::initializer_list<CWnd*>{&d.m_group, &d.m_sliderPanel, &d.m_sliderFace})
        ASSERT_TRUE(IsBuilt(c)) << c->GetDlgCtrlID();
    // The controls' own reset values (a stand-in answers zeros).
    EXPECT_EQ(Get<SHORT>(&d.m_group, DISPID_QXGROUP_BorderWidth, VT_I2), 3);
    EXPECT_EQ(Get<LONG>(&d.m_group, DISPID_QXGROUP_GroupStyle, VT_I4), QXGROUP_CLEAN);
    EXPECT_EQ(Get<LONG>(&d.m_sliderFace, DISPID_QXSLIDER_RangeMax, VT_I4), 100);
    EXPECT_EQ(Get<LONG>(&d.m_sliderFace, DISPID_QXSLIDER_TicFreq, VT_I4), 10);

    // The window name became the caption; a put replaces it, and the window text follows.
    EXPECT_EQ(GetText(&d.m_group, DISPID_CAPTION), "Orders");
    d.m_group.SetProperty(DISPID_CAPTION, VT_BSTR, "Open orders");
    EXPECT_EQ(GetText(&d.m_group, DISPID_CAPTION), "Open orders");
    EXPECT_EQ(WindowText(&d.m_group), "Open orders");
}

TEST_F(BuiltSlidersAndGroupsTest, TheHostsBuddyTakesTheSlidersPosition)
{
    CPanelDialog d;
    ASSERT_TRUE(d.Make());
    ASSERT_TRUE(IsBuilt(&d.m_sliderFace));
    d.m_sliderFace.SetProperty(DISPID_QXSLIDER_Pos, VT_I4, 35);
    d.m_sliderFace.SetBuddy(&d.m_buddy);
    EXPECT_EQ(WindowText(&d.m_buddy), "35"); // at once
    d.m_sliderFace.SetProperty(DISPID_QXSLIDER_Pos, VT_I4, 72);
    EXPECT_EQ(WindowText(&d.m_buddy), "72");
    d.m_sliderFace.SetProperty(DISPID_QXSLIDER_Pos, VT_I4, 150);
    EXPECT_EQ(WindowText(&d.m_buddy), "100"); // the stored, clamped position

    // A click on the track left of the thumb steps the position down, and the buddy follows.
    d.ShowWindow(SW_SHOW);
    PumpUntilIdle();
    CPoint onTrack(30, CPanelDialog::kFaceSlider.Height() / 2);
    d.m_sliderFace.ClientToScreen(&onTrack);
    qxtest::Click(onTrack);
    EXPECT_EQ(Get<LONG>(&d.m_sliderFace, DISPID_QXSLIDER_Pos, VT_I4), 99);
    EXPECT_EQ(WindowText(&d.m_buddy), "99");

    // Cleared, the buddy keeps its last text.
    d.m_sliderFace.SetBuddy(nullptr);
    d.m_sliderFace.SetProperty(DISPID_QXSLIDER_Pos, VT_I4, 10);
    EXPECT_EQ(WindowText(&d.m_buddy), "99");
    // The other slider has no buddy and writes nowhere.
    d.m_sliderPanel.SetProperty(DISPID_QXSLIDER_Pos, VT_I4, 20);
    EXPECT_EQ(WindowText(&d.m_buddy), "99");
}

TEST_F(BuiltSlidersAndGroupsTest, TheSchemeGivesTheGroupBoxItsLook)
{
    SetSetting("UseBaseColor", 1);
    SetSetting("BaseColor", RGB(200, 60, 40));
    for (int style : {0, 1, 2}) {
        SCOPED_TRACE(testing::Message() << "GroupStyle " << style);
        SetSetting("GroupStyle", static_cast<DWORD>(style));
        CPanelDialog d;
        ASSERT_TRUE(d.Make());
        ASSERT_TRUE(IsBuilt(&d.m_group));
        CWnd* g = &d.m_group;
        // Values away from the scheme's, so that each put shows.
        const struct {
            DISPID id;
            VARTYPE vt;
            LONG before;
        } shaped[] = {
            {DISPID_QXGROUP_BorderLineStyle, VT_I4, 0},       {DISPID_QXGROUP_BorderWidth, VT_I2, 1},
            {DISPID_QXGROUP_BorderRadiusUpper, VT_I2, 6},     {DISPID_QXGROUP_BorderRadiusLower, VT_I2, 4},
            {DISPID_QXGROUP_HeaderSeparatorHeight, VT_I2, 0}, {DISPID_QXGROUP_HeaderHeight, VT_I2, 30},
            {DISPID_QXGROUP_ShowTextShadow, VT_I4, 0},        {DISPID_QXGROUP_ShadowBlurDistance, VT_I2, 3},
            {DISPID_QXGROUP_ShadowSpreadDistance, VT_I2, 1},  {DISPID_QXGROUP_DropShadowDirection, VT_I4, 1},
        };
        for (const auto& p : shaped)
            if (p.vt == VT_I2)
                g->SetProperty(p.id, VT_I2, static_cast<SHORT>(p.before));
            else
                g->SetProperty(p.id, VT_I4, p.before);
        g->SetProperty(DISPID_QXGROUP_ShadowOpacity, VT_UI1, static_cast<BYTE>(50));
        for (DISPID flag : {DISPID_QXGROUP_ShowDropShadow, DISPID_QXGROUP_Transparent})
            g->SetProperty(flag, VT_BOOL, FALSE);
        g->SetProperty(DISPID_QXGROUP_ShadowInset, VT_BOOL, TRUE);
        for (DISPID colour : {DISPID_QXGROUP_ColorTextShadow, DISPID_QXGROUP_ColorDropShadow})
            g->SetProperty(colour, VT_UI4, RGB(255, 255, 255));
        g->SetProperty(DISPID_QXGROUP_ColorsHeader, VT_BSTR, "1,2,3;4,5,6;7,8,9;");
        g->SetProperty(DISPID_QXGROUP_ShowColorsInterior, VT_BOOL, FALSE);

        d.ApplyColorScheme();
        const CColorScheme& s = d.GetScheme();
        EXPECT_EQ(Get<LONG>(g, DISPID_QXGROUP_GroupStyle, VT_I4), style);
        EXPECT_EQ(Get<OLE_COLOR>(g, DISPID_QXGROUP_ColorBorder, VT_UI4), s.Accent ? s.Accent : s.Darkest);
        EXPECT_EQ(Get<OLE_COLOR>(g, DISPID_FORECOLOR, VT_UI4), s.AccentOrLightest);
        EXPECT_EQ(Get<OLE_COLOR>(g, DISPID_BACKCOLOR, VT_UI4), s.Lightest);
        EXPECT_EQ(Get<OLE_COLOR>(g, DISPID_QXGROUP_ColorHeaderSeparator, VT_UI4), s.Base);
        EXPECT_EQ(Get<OLE_COLOR>(g, DISPID_QXGROUP_ColorTextShadow, VT_UI4), 0u);
        EXPECT_EQ(Get<OLE_COLOR>(g, DISPID_QXGROUP_ColorDropShadow, VT_UI4), 0u);
        auto list = [](COLORREF a, COLORREF b) {
            CString t;
            t.Format("%i,%i,%i;%i,%i,%i;", GetRValue(a), GetGValue(a), GetBValue(a), GetRValue(b),
                     GetGValue(b), GetBValue(b));
            return t;
        };
        EXPECT_EQ(GetText(g, DISPID_QXGROUP_ColorsHeader), list(s.Base, s.Dark));
        EXPECT_EQ(GetText(g, DISPID_QXGROUP_ColorsInterior), list(s.Lighter, s.Base));
        EXPECT_TRUE(Get<BOOL>(g, DISPID_QXGROUP_ShowColorsHeader, VT_BOOL));
        EXPECT_TRUE(Get<BOOL>(g, DISPID_QXGROUP_ShowColorsInterior, VT_BOOL));
        const struct {
            DISPID id;
            LONG value;
        } expect[] = {
            {DISPID_QXGROUP_BorderLineStyle, QXBORDER_SOLID},
            {DISPID_QXGROUP_BorderWidth, 3},
            {DISPID_QXGROUP_BorderRadiusUpper, 25},
            {DISPID_QXGROUP_BorderRadiusLower, 25},
            {DISPID_QXGROUP_HeaderSeparatorHeight, 5},
            {DISPID_QXGROUP_HeaderHeight, -1},
            {DISPID_QXGROUP_ShowTextShadow, 1},
            {DISPID_QXGROUP_ShadowBlurDistance, 12},
            {DISPID_QXGROUP_ShadowSpreadDistance, 4},
            {DISPID_QXGROUP_DropShadowDirection, 2},
            {DISPID_QXGROUP_ShadowOpacity, 204},
        };
        for (const auto& e : expect)
            EXPECT_EQ(Get<LONG>(g, e.id, VT_I4), e.value) << "dispid " << e.id;
        EXPECT_TRUE(Get<BOOL>(g, DISPID_QXGROUP_ShowDropShadow, VT_BOOL));
        EXPECT_TRUE(Get<BOOL>(g, DISPID_QXGROUP_Transparent, VT_BOOL));
        EXPECT_FALSE(Get<BOOL>(g, DISPID_QXGROUP_ShadowInset, VT_BOOL));
        if (style != QXGROUP_CLEAN) continue;

        // The picture of the clean look: the border ring, the header running from Base down to
        // Dark, the separator band in Base and the interior from Lighter.
        d.Show();
        const qxtest::WindowPicture picture = qxtest::Snapshot(d.m_hWnd);
        const COLORREF border = s.Accent ? s.Accent : s.Darkest;
        ASSERT_GT(Distance(s.Base, s.Dark), 20);
        ASSERT_GT(Distance(s.Base, s.Lighter), 20);
        // The ring: three pixels wide down the left side and along the top, the dialog's face
        // outside it (the box is transparent).
        const int x = 225; // clear of the centred caption and of the rounded corners
        EXPECT_EQ(PixelOf(picture, &d, g, CPoint(0, 80)), s.Lightest);
        EXPECT_EQ(PixelOf(picture, &d, g, CPoint(3, 80)), border);
        EXPECT_EQ(PixelOf(picture, &d, g, CPoint(x, 3)), border);
        int ring = 0;
        for (int c = 0; c < 8; ++c)
            ring += PixelOf(picture, &d, g, CPoint(c, 80)) == border ? 1 : 0;
        EXPECT_EQ(ring, 3);
        // The header from Base at its top toward Dark, the separator's five rows in Base below it.
        int top = 0;
        while (top < 10 && PixelOf(picture, &d, g, CPoint(x, top)) != s.Base)
            ++top;
        ASSERT_LT(top, 10);
        int separatorEnd = -1;
        for (int y = top + 8; y < 70 && separatorEnd < 0; ++y) {
            bool band = true;
            for (int k = 0; k < 5; ++k)
                band &= PixelOf(picture, &d, g, CPoint(x, y - k)) == s.Base;
            if (band && PixelOf(picture, &d, g, CPoint(x, y + 1)) != s.Base) separatorEnd = y;
        }
        ASSERT_GT(separatorEnd, top + 10);
        const COLORREF foot = PixelOf(picture, &d, g, CPoint(x, separatorEnd - 5));
        EXPECT_LT(Distance(foot, s.Dark), Distance(s.Base, s.Dark) / 3);
        // The interior starts at its light top-left.
        EXPECT_LE(Distance(PixelOf(picture, &d, g, CPoint(8, separatorEnd + 2)), s.Lighter), 12);
        // The caption in the scheme's text colour, centred in the header.
        int captionPixels = 0;
        for (int y = 4; y < separatorEnd - 4; ++y)
            for (int cx = 100; cx < 200; ++cx)
                captionPixels += PixelOf(picture, &d, g, CPoint(cx, y)) == s.AccentOrLightest ? 1 : 0;
        EXPECT_GT(captionPixels, 20);
    }
}

TEST_F(BuiltSlidersAndGroupsTest, TheSchemeGivesTheSlidersTheirColoursAndThumbs)
{
    SetSetting("UseBaseColor", 1);
    SetSetting("BaseColor", RGB(200, 60, 40));
    for (int button : {0, 1, 2}) {
        SCOPED_TRACE(testing::Message() << "SliderButton " << button);
        SetSetting("SliderButton", static_cast<DWORD>(button));
        CPanelDialog d;
        ASSERT_TRUE(d.Make());
        const COLORREF away = RGB(1, 2, 3);
        for (CQXSliderCtrl* sl : {&d.m_sliderPanel, &d.m_sliderFace}) {
            ASSERT_TRUE(IsBuilt(sl));
            sl->SetProperty(DISPID_QXSLIDER_ButtonStyle, VT_I4, 3);
            for (DISPID colour : std::initializer_list<DISPID>{
                     DISPID_BACKCOLOR, DISPID_QXSLIDER_ColorTicMarks, DISPID_QXSLIDER_ColorSlider})
                sl->SetProperty(colour, VT_UI4, away);
            sl->SetProperty(DISPID_QXSLIDER_Pos, VT_I4, 50);
        }
        d.ApplyColorScheme();
        const CColorScheme& s = d.GetScheme();
        for (const auto& [sl, back] : {std::pair<CWnd*, COLORREF>{&d.m_sliderPanel, s.Base},
                                       std::pair<CWnd*, COLORREF>{&d.m_sliderFace, s.Lightest}}) {
            SCOPED_TRACE(sl->GetDlgCtrlID());
            EXPECT_EQ(Get<LONG>(sl, DISPID_QXSLIDER_ButtonStyle, VT_I4), button);
            EXPECT_EQ(Get<OLE_COLOR>(sl, DISPID_BACKCOLOR, VT_UI4), back);
            EXPECT_EQ(Get<OLE_COLOR>(sl, DISPID_QXSLIDER_ColorTicMarks, VT_UI4),
                      s.Accent ? s.Accent : s.Darkest);
            EXPECT_EQ(Get<OLE_COLOR>(sl, DISPID_QXSLIDER_ColorSlider, VT_UI4), s.Dark);
        }

        // The picture: each slider's thumb is its template tinted in Dark, standing at the middle
        // of the track for position 50; on a position change it moves.
        ASSERT_TRUE(IsChromatic(s.Dark));
        d.Show();
        for (CQXSliderCtrl* sl : {&d.m_sliderPanel, &d.m_sliderFace}) {
            SCOPED_TRACE(sl->GetDlgCtrlID());
            const qxtest::WindowPicture picture = qxtest::Snapshot(d.m_hWnd);
            const std::vector<int> thumb = TintedColumns(picture, &d, sl, s.Dark, 8);
            ASSERT_GE(thumb.size(), 5u);
            const int width = CPanelDialog::kFaceSlider.Width();
            const int centre = (thumb.front() + thumb.back()) / 2;
            EXPECT_LE(std::abs(centre - width / 2), 3) << thumb.front() << ".." << thumb.back();
            EXPECT_LE(thumb.back() - thumb.front(), 25); // one thumb, not the track

            sl->SetProperty(DISPID_QXSLIDER_Pos, VT_I4, 100);
            d.Show();
            const std::vector<int> moved = TintedColumns(qxtest::Snapshot(d.m_hWnd), &d, sl, s.Dark, 8);
            ASSERT_FALSE(moved.empty());
            EXPECT_GT(moved.front(), thumb.back());
        }
    }
}
