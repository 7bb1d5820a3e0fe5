#include "servers/zevaconfig/EditGraphics.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/gui/CommonDialogs.h"
#include "platform/gui/SystemMetrics.h"
#include "servers/zevaconfig/ZEVAConfigResource.h"
#include "servers/zevaconfig/tests/ConfigTestRig.h"
#include "uilib/ControlAppearance.h"

using namespace configrig;

namespace {

constexpr const char* kAppearanceKey = "QXControls";
constexpr const char* kColorsKey = "ZEVA\\Colors";

// A main view that also counts the system colour changes it is told of.
class ColorChangeView : public CRecordingWnd {
public:
    int changes = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_SYSCOLORCHANGE) ++changes;
        return CRecordingWnd::WindowProc(message, wParam, lParam);
    }
};

class GraphicsPageTest : public PageTestBase<CEditGraphics> {
protected:
    void SetUp() override
    {
        PageTestBase::SetUp();
        m_progMngr.SetMainView(&m_colorView);
    }
    int ColorChanges()
    {
        PumpUntilIdle();
        return m_colorView.changes;
    }
    // The colour dialog opens on the swatch and is answered with the colour and OK.
    void ChooseColor(UINT swatch, COLORREF color)
    {
        int opened = 0;
        QxSetModalHook([color, &opened](HWND d) {
            ++opened;
            SendMessage(d, QXCDM_SETCOLOR, 0, color);
            SendMessage(d, WM_COMMAND, IDOK, 0);
        });
        Click(swatch);
        QxSetModalHook({});
        EXPECT_EQ(opened, 1);
    }
    ColorChangeView m_colorView;

    std::vector<LONG> LongPuts(CWnd& control, DISPID id)
    {
        std::vector<LONG> values;
        for (const CComVariant& v : CFakeQXControl::FromWindow(control.m_hWnd)->PutsOf(id))
            values.push_back(v.lVal);
        return values;
    }
    static bool Near(COLORREF a, COLORREF b)
    {
        return std::abs(GetRValue(a) - GetRValue(b)) <= 3 && std::abs(GetGValue(a) - GetGValue(b)) <= 3 &&
               std::abs(GetBValue(a) - GetBValue(b)) <= 3;
    }
};

} // namespace

TEST_F(GraphicsPageTest, ApplyStoresTheChoicesAndCancelShowsTheStoreAgain)
{
    m_progMngr.SetGradientColors(RGB(10, 20, 30), RGB(40, 50, 60));
    CEditGraphics* page = Make();
    EXPECT_EQ(page->m_crTop, RGB(10, 20, 30));
    Select(IDC_GFX_BUTTON_TYPE, 2);
    Select(IDC_GFX_BUTTON_EDGE, 1);
    Select(IDC_GFX_SLIDER_BUTTON, 1);
    Select(IDC_GFX_CHECK_SCHEME, 3);
    ChooseColor(IDC_GFX_SCHEME_SWATCH, RGB(0, 90, 160));
    ChooseColor(IDC_GFX_TOP_SWATCH, RGB(200, 210, 220));
    ChooseColor(IDC_GFX_BOTTOM_SWATCH, RGB(1, 2, 3));
    EXPECT_EQ(page->IsModified(), 1);
    Click(IDC_CONFIG_APPLY);
    EXPECT_EQ(Mismatches({
                  {kAppearanceKey, "UseBaseColor", Number(1)},
                  {kAppearanceKey, "BaseColor", Number(RGB(0, 90, 160))},
                  {kAppearanceKey, "ButtonStyle", Number(2)},
                  {kAppearanceKey, "ButtonSides", Number(1)},
                  {kAppearanceKey, "SliderButton", Number(1)},
                  {kAppearanceKey, "CheckScheme", Number(3)},
                  {kColorsKey, "GradientStart2", Number(RGB(200, 210, 220))},
                  {kColorsKey, "GradientEnd2", Number(RGB(1, 2, 3))},
              }),
              std::vector<std::string>{});
    ExpectClean();
    EXPECT_EQ(ColorChanges(), 1);

    // Changes that are cancelled give way to the store again.
    Select(IDC_GFX_BUTTON_TYPE, 0);
    ChooseColor(IDC_GFX_TOP_SWATCH, RGB(99, 99, 99));
    Click(IDC_CONFIG_CANCEL);
    EXPECT_EQ(Selection(IDC_GFX_BUTTON_TYPE), 2);
    EXPECT_EQ(Selection(IDC_GFX_CHECK_SCHEME), 3);
    EXPECT_EQ(page->m_crTop, RGB(200, 210, 220));
    EXPECT_EQ(page->GetScheme().Base, RGB(0, 90, 160));
    ExpectClean();
    EXPECT_EQ(ColorChanges(), 1);
}

TEST_F(GraphicsPageTest, DefaultStoresNothingUntilApplied)
{
    SetBaseColor(RGB(0, 90, 160));
    SetButtonStyle(2);
    m_progMngr.SetGradientColors(RGB(10, 20, 30), RGB(40, 50, 60));
    CEditGraphics* page = Make();
    Click(IDC_CONFIG_DEFAULT);
    EXPECT_EQ(page->IsModified(), 1);
    EXPECT_EQ(ReadStored("Software\\Quarvex Tech\\QXControls", "ButtonStyle"), Number(2));
    EXPECT_EQ(m_progMngr.m_GradientStart2, RGB(10, 20, 30));
    Click(IDC_CONFIG_APPLY);
    EXPECT_EQ(Mismatches({
                  {kAppearanceKey, "UseBaseColor", Number(1)},
                  {kAppearanceKey, "BaseColor", Number(RGB(223, 154, 51))},
                  {kAppearanceKey, "ButtonStyle", Number(0)},
                  {kAppearanceKey, "ButtonSides", Number(0)},
                  {kAppearanceKey, "SliderButton", Number(0)},
                  {kAppearanceKey, "CheckScheme", Number(0)},
                  {kColorsKey, "GradientStart2", Number(RGB(223, 154, 51))},
                  {kColorsKey, "GradientEnd2", Number(RGB(145, 58, 25))},
              }),
              std::vector<std::string>{});
}

TEST_F(GraphicsPageTest, TheSystemCaptionColourFollowsTheSystemAndKeepsTheStoredColour)
{
    SetBaseColor(RGB(0, 90, 160));
    Make();
    const COLORREF caption = ::GetSysColor(COLOR_ACTIVECAPTION);
    ASSERT_NE(caption, RGB(0, 90, 160));
    ChooseColor(IDC_GFX_SCHEME_SWATCH, caption);
    Click(IDC_CONFIG_APPLY);
    EXPECT_EQ(ReadStored("Software\\Quarvex Tech\\QXControls", "UseBaseColor"), Number(0));
    EXPECT_EQ(ReadStored("Software\\Quarvex Tech\\QXControls", "BaseColor"), Number(RGB(0, 90, 160)));
}

TEST_F(GraphicsPageTest, TheSameColourOrTheSameItemChangesNothing)
{
    m_progMngr.SetGradientColors(RGB(10, 20, 30), RGB(40, 50, 60));
    CEditGraphics* page = Make();
    ChooseColor(IDC_GFX_SCHEME_SWATCH, page->GetScheme().Base);
    ChooseColor(IDC_GFX_TOP_SWATCH, RGB(10, 20, 30));
    ChooseColor(IDC_GFX_BOTTOM_SWATCH, RGB(40, 50, 60));
    Select(IDC_GFX_BUTTON_TYPE, 0);
    Select(IDC_GFX_SLIDER_BUTTON, 0);
    EXPECT_EQ(page->IsModified(), 0);
    EXPECT_FALSE(ButtonEnabled(page->m_Apply));
}

TEST_F(GraphicsPageTest, StyleChoicesReachTheExampleAndPageButtonsAndTheSlider)
{
    CEditGraphics* page = Make();
    CWnd* buttons[] = {&page->m_ExampleButton, &page->m_Apply, &page->m_Cancel, &page->m_Default};
    std::vector<size_t> typePuts, edgePuts;
    for (CWnd* b : buttons) {
        typePuts.push_back(LongPuts(*b, DISPID_QXBUTTON_ButtonStyle).size());
        edgePuts.push_back(LongPuts(*b, DISPID_QXBUTTON_ButtonSides).size());
    }
    const size_t thumbPuts = LongPuts(page->m_Slider, DISPID_QXSLIDER_ButtonStyle).size();
    Select(IDC_GFX_BUTTON_TYPE, 1);
    Select(IDC_GFX_BUTTON_EDGE, 1);
    Select(IDC_GFX_SLIDER_BUTTON, 2);
    for (size_t i = 0; i < std::size(buttons); ++i) {
        SCOPED_TRACE(i);
        const auto types = LongPuts(*buttons[i], DISPID_QXBUTTON_ButtonStyle);
        const auto edges = LongPuts(*buttons[i], DISPID_QXBUTTON_ButtonSides);
        ASSERT_EQ(types.size(), typePuts[i] + 1);
        EXPECT_EQ(types.back(), 1);
        ASSERT_EQ(edges.size(), edgePuts[i] + 1);
        EXPECT_EQ(edges.back(), 1);
    }
    const auto thumbs = LongPuts(page->m_Slider, DISPID_QXSLIDER_ButtonStyle);
    ASSERT_EQ(thumbs.size(), thumbPuts + 1);
    EXPECT_EQ(thumbs.back(), 2);
    EXPECT_EQ(page->IsModified(), 1);
}

TEST_F(GraphicsPageTest, ExamplesKeepTheirStatesAndTheGraphShowsTheGradient)
{
    m_progMngr.SetGradientColors(RGB(250, 240, 10), RGB(20, 30, 200));
    CEditGraphics* page = Make();
    Toggle(IDC_GFX_CHECK_ON);
    Toggle(IDC_GFX_CHECK_OFF);
    Pick(IDC_GFX_RADIO_UNSELECTED);
    EXPECT_TRUE(On(IDC_GFX_CHECK_ON));
    EXPECT_FALSE(On(IDC_GFX_CHECK_OFF));
    EXPECT_TRUE(On(IDC_GFX_RADIO_SELECTED));
    EXPECT_FALSE(On(IDC_GFX_RADIO_UNSELECTED));
    EXPECT_EQ(page->IsModified(), 0);

    CRect graph;
    page->m_Graph.GetClientRect(&graph);
    ASSERT_GT(graph.Height(), 10);
    const int x = graph.Width() / 2;
    EXPECT_EQ(page->m_Graph.m_MemDC.GetPixel(x, 0), RGB(250, 240, 10));
    EXPECT_TRUE(Near(page->m_Graph.m_MemDC.GetPixel(x, graph.Height() - 1), RGB(20, 30, 200)));
    ChooseColor(IDC_GFX_BOTTOM_SWATCH, RGB(0, 0, 0));
    EXPECT_TRUE(Near(page->m_Graph.m_MemDC.GetPixel(x, graph.Height() - 1), RGB(0, 0, 0)));
    EXPECT_EQ(page->m_BottomSwatch.m_MemDC.GetPixel(2, 2), RGB(0, 0, 0));
}
