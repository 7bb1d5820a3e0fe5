/*
 * Checks the progress bar at two levels: as a plain stProgressBar record painted by
 * DrawProgressBar, and as a CProgressCtrlExt child window with stored settings, a display menu and
 * click messages. The control tests share a fixture that puts its own module state in force and
 * uses a temporary registry, so profile reads and writes belong to the test. Owner is the parent
 * window that records what the controls announce, draws their menu and passes the chosen command
 * back. Pixels are read from the control's memory DC, and posted messages count only after the
 * queue has been pumped.
 */
#include "uilib/ProgressCtrlExt.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/core/MessageMap.h"
#include "platform/core/tests/TempRegistry.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Menus.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "platform/module/ModuleState.h"
#include "platform/module/Profile.h"
#include "uilib/ColorScheme.h"
#include "uilib/MenuExt.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kAmber = RGB(255, 191, 0);

// Close enough for a point inside a gradient, whose steps the fill rounds.
bool Near(COLORREF a, COLORREF b, int tolerance = 6)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance &&
           std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// The parent and menu owner: notes what reaches it and answers the display menu's commands on
// the control that announced itself.
class Owner : public CWnd {
public:
    LRESULT OnProgressMenu(WPARAM wParam, LPARAM)
    {
        // Recorded as text in the same list that the menu test's hook writes to, so the order of
        // announcement and opening can be checked.
        events.push_back("menu " + std::to_string(static_cast<int>(wParam)));
        return 0;
    }
    LRESULT OnProgressClick(WPARAM wParam, LPARAM lParam)
    {
        clickId = static_cast<int>(wParam);
        // Copied at once, so the point can still be read after the handler has returned.
        click = *reinterpret_cast<const POINT*>(lParam);
        ++clicks;
        return 0;
    }
    // The menu's items are owner-drawn: their owner measures and draws them.
    LRESULT OnMeasureItem(WPARAM, LPARAM lParam)
    {
        auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (mis->CtlType == ODT_MENU) CMenuExt::MeasureMenuItem(mis, this);
        // The menu test reads this as one call for each item.
        ++measured;
        return TRUE;
    }
    LRESULT OnDrawItem(WPARAM, LPARAM lParam)
    {
        CMenuExt::DrawMenuItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // The control gets the first look at a command; what it does not recognise takes the
        // normal route. Without a bar set by the test, commands go straight on.
        if (bar && bar->OnDisplayMenuCommand(LOWORD(wParam))) return TRUE;
        return CWnd::OnCommand(wParam, lParam);
    }
    std::vector<std::string> events;
    // Does not own the control. A test sets it to have display menu commands answered.
    CProgressCtrlExt* bar = nullptr;
    POINT click{};
    int clickId = 0;
    int clicks = 0;
    int measured = 0;
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(Owner, CWnd)
ON_MESSAGE(UM_PROGRESSMENU, &Owner::OnProgressMenu)
ON_MESSAGE(UM_PROGRESSCLICK, &Owner::OnProgressClick)
ON_MESSAGE(WM_MEASUREITEM, &Owner::OnMeasureItem)
ON_MESSAGE(WM_DRAWITEM, &Owner::OnDrawItem)
END_MESSAGE_MAP()

class ProgressCtrlExtTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_module.m_strModuleName = "ZEVA";
        m_module.m_strAppName = "ZEVA";
        // The control's menu is loaded through the current module's resources, so the test module
        // borrows the library's.
        m_module.m_pResources = AfxGetStaticModuleState()->m_pResources; // the library's menu
        // Makes m_module the current module state until it is reset. That has to happen before
        // SetRegistryKey, which would otherwise set the key on another module.
        m_state = std::make_unique<AFX_MAINTAIN_STATE2>(&m_module);
        SetRegistryKey("Quarvex Tech");
        ASSERT_TRUE(m_owner.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr,
                                     nullptr));
    }
    void TearDown() override
    {
        // The controls go while their parent window still exists.
        m_bars.clear();
        m_owner.DestroyWindow();
        PumpUntilIdle();
        // Comes last, so that messages handled while pumping still run under the test's module
        // state.
        m_state.reset();
    }
    // Creates a control owned by m_bars. The returned pointer stays valid as the vector grows,
    // since only the unique_ptr moves, but not after m_bars is cleared.
    CProgressCtrlExt* Bar(int id, int second, const RECT& r = RECT{10, 10, 110, 30})
    {
        m_bars.push_back(std::make_unique<CProgressCtrlExt>(id, second, nullptr));
        CProgressCtrlExt* bar = m_bars.back().get();
        // Uses the count after the insertion, so the first child is 1001 and no two controls share
        // a number.
        EXPECT_TRUE(bar->Create(WS_CHILD | WS_VISIBLE, r, &m_owner, 1000 + static_cast<UINT>(m_bars.size())));
        return bar;
    }
    static COLORREF At(CProgressCtrlExt* bar, int x, int y) { return bar->GetMemoryDC()->GetPixel(x, y); }

    // The order of these members matters. The registry is destroyed last, m_state goes before the
    // module it points to, and the controls go before their owner.
    TempRegistry m_registry;
    AFX_MODULE_STATE m_module;
    std::unique_ptr<AFX_MAINTAIN_STATE2> m_state;
    Owner m_owner;
    std::vector<std::unique_ptr<CProgressCtrlExt>> m_bars;
};

// The percentage as the bar writes it, drawn on a canvas.
CString PercentText(int minimum, int maximum, int position)
{
    qxtest::MemoryCanvas canvas(100, 20);
    stProgressBar bar;
    bar.pDC = CDC::FromHandle(canvas.dc());
    bar.rect = RECT{0, 0, 100, 20};
    bar.nMin = minimum;
    bar.nMax = maximum;
    bar.nPos = position;
    // Type 0 writes the percentage, 1 the formatted text, and the default 2 no text.
    bar.nDisplayType = 0;
    qxtest::TextRecorder text;
    EXPECT_TRUE(DrawProgressBar(&bar));
    // The placeholder keeps a bar that wrote nothing apart from one that wrote an empty text.
    return text.records.empty() ? CString("(none)") : text.records.front().text;
}

} // namespace

TEST(ProgressBar, ANewRecordRunsFromRedToGreenWithoutText)
{
    const stProgressBar bar;
    EXPECT_EQ(bar.nMin, 0);
    EXPECT_EQ(bar.nMax, 100);
    EXPECT_EQ(bar.nPos, 0);
    EXPECT_EQ(bar.nDisplayType, 2);
    // In a COLORREF red is the lowest byte, so 0x0000FF is red and not blue.
    EXPECT_EQ(bar.crLow, 0x0000FFu);
    EXPECT_EQ(bar.crHigh, 0x00FF00u);
    EXPECT_EQ(bar.crMiddle, static_cast<COLORREF>(-1));
    EXPECT_TRUE(bar.bCenterText);
    EXPECT_EQ(bar.nShadowDirection, 2);
    EXPECT_EQ(bar.nMiddle, 50);
}

TEST(ProgressBar, PercentagesOfTheRange)
{
    const struct {
        int minimum, maximum, position;
        const char* shown;
    } cases[] = {
        {0, 100, 0, "0%"},     {0, 100, 50, "50%"}, {0, 100, 99, "99%"},
        {0, 100, 100, "100%"}, {1, 10, 10, "100%"}, {0, 10, 10, "100%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PercentText(c.minimum, c.maximum, c.position), CString(c.shown))
            << c.minimum << ".." << c.maximum << " at " << c.position;
}

TEST(ProgressBar, NothingIsDrawnWithoutADcARangeOrARectangle)
{
    qxtest::MemoryCanvas canvas(50, 10);
    stProgressBar bar;
    bar.rect = RECT{0, 0, 50, 10};
    EXPECT_FALSE(DrawProgressBar(&bar)) << "no DC";
    bar.pDC = CDC::FromHandle(canvas.dc());
    // Each step supplies what was missing before and takes away something else, so that a refusal
    // has one cause.
    bar.nMax = bar.nMin = 5;
    EXPECT_FALSE(DrawProgressBar(&bar)) << "empty range";
    bar.nMax = 10;
    bar.rect = RECT{0, 0, 0, 0};
    EXPECT_FALSE(DrawProgressBar(&bar)) << "empty rectangle";
    EXPECT_EQ(canvas.at(0, 0), RGB(255, 255, 255));
}

TEST(ProgressBar, FormattedTextGetsThePositionInCountMode)
{
    qxtest::MemoryCanvas canvas(100, 20);
    stProgressBar bar;
    bar.pDC = CDC::FromHandle(canvas.dc());
    bar.rect = RECT{0, 0, 100, 20};
    bar.nDisplayType = 1;
    bar.nMin = 1;
    bar.nMax = 11;
    bar.nPos = 6;
    bar.strFormat = "%i done";
    bar.bTextShadow = TRUE;
    bar.crShadow = kRed;
    bar.crText = kBlue;
    {
        // Limited to this block, so the second recorder further down starts with only its own
        // records.
        qxtest::TextRecorder text;
        DrawProgressBar(&bar);
        ASSERT_EQ(text.records.size(), 2u) << "the shadow, then the text";
        EXPECT_EQ(text.records[0].color, kRed);
        EXPECT_EQ(text.records[0].rect.left, 1) << "down-right by default";
        EXPECT_EQ(text.records[0].rect.top, 1);
        EXPECT_EQ(text.records[1].color, kBlue);
        // 6 of 11 is 0.545, cut to 54. A plain (6 - 1) / (11 - 1) would give 50.
        EXPECT_EQ(text.records[1].text, CString("54 done")) << "the percentage";
        EXPECT_EQ(text.records[1].rect.left, 0);
    }
    bar.bCountMode = TRUE;
    bar.bTextShadow = FALSE;
    qxtest::TextRecorder text;
    DrawProgressBar(&bar);
    ASSERT_EQ(text.records.size(), 1u);
    EXPECT_EQ(text.records[0].text, CString("5 done")) << "the position less one above a minimum of 0";
}

TEST(ProgressBar, MapValueToRange)
{
    // An empty source range gives the start of the target range, which avoids a division by zero.
    EXPECT_DOUBLE_EQ(MapValueToRange(5, 3, 3, 7, 9), 7.0);
    EXPECT_DOUBLE_EQ(MapValueToRange(25, 0, 100, 0, 1), 0.25);
    // The target range may run backwards: 200 - 0.25 x 100 = 175.
    EXPECT_DOUBLE_EQ(MapValueToRange(25, 0, 100, 200, 100), 175.0);
}

TEST_F(ProgressCtrlExtTest, SetPosPastTheMaximumShowsTheMaximumAndAnswersTheOldPosition)
{
    CProgressCtrlExt detached(-1, 0);
    EXPECT_EQ(detached.SetPos(10), 0) << "no window";
    CProgressCtrlExt* bar = Bar(-1, 0);
    // The maximum comes first and the minimum second.
    bar->SetRange(50, 0);
    EXPECT_EQ(bar->SetPos(20), 0);
    // The answer is the position before the call, while the new one is limited: 120 becomes 50
    // here, and -5 becomes 0 below.
    EXPECT_EQ(bar->SetPos(120), 20);
    EXPECT_EQ(bar->GetPos(), 50);
    EXPECT_EQ(bar->SetPos(-5), 50);
    EXPECT_EQ(bar->GetPos(), 0);
}

TEST_F(ProgressCtrlExtTest, EqualColoursGiveOneFlatColour)
{
    CProgressCtrlExt* bar = Bar(-1, 0);
    // A single colour is used for both ends of the gradient.
    bar->SetBarColors(kBlue);
    for (int pos : {30, 100}) {
        bar->SetPos(pos);
        // The bar is 100 pixels wide for a range of 100, so position 30 fills x 0 to 29 and pos -
        // 1 is the last filled pixel.
        for (int x : {0, 15, pos - 1})
            EXPECT_EQ(At(bar, x, 10), kBlue) << "at " << pos << ", x " << x;
    }
    EXPECT_EQ(At(bar, 99, 10), kBlue);
}

TEST_F(ProgressCtrlExtTest, HorizontalBarsGrowFromTheLeftVerticalOnesFromTheBottom)
{
    CProgressCtrlExt* wide = Bar(-1, 0);
    wide->SetBarColors(kRed, kGreen);
    wide->SetPos(50);
    EXPECT_EQ(At(wide, 0, 10), kRed) << "the low colour at the start edge";
    EXPECT_EQ(At(wide, 60, 10), GetSysColor(COLOR_BTNFACE)) << "past the end edge";

    CProgressCtrlExt* tall = Bar(-1, 0, RECT{150, 10, 170, 110});
    tall->SetBarColors(kRed, kGreen);
    // A quarter of 100 pixels, counted from the bottom, fills y 75 to 99.
    tall->SetPos(25);
    EXPECT_TRUE(Near(At(tall, 10, 99), kRed)) << "the start edge is the bottom";
    // The gradient ends in the colour that belongs to the position, a quarter of the way to green,
    // and not in full green.
    EXPECT_TRUE(Near(At(tall, 10, 76), BlendColors(kRed, kGreen, 0.25), 12)) << "just below the end edge";
    EXPECT_EQ(At(tall, 10, 70), GetSysColor(COLOR_BTNFACE)) << "above the end edge";
}

TEST_F(ProgressCtrlExtTest, CentreModeShowsTheMiddleColourAtTheMiddleValue)
{
    CProgressCtrlExt* bar = Bar(-1, 0);
    bar->SetBarColors(kRed, kGreen);
    // A reference to the control's own record, so these changes are used when SetPos next paints.
    stProgressBar& record = bar->GetBar();
    record.bCenterMode = TRUE;
    record.crMiddle = kAmber;
    bar->SetPos(50);
    EXPECT_EQ(At(bar, 0, 10), kRed);
    EXPECT_TRUE(Near(At(bar, 49, 10), kAmber)) << "the end colour at the middle value";
    bar->SetPos(100);
    EXPECT_EQ(At(bar, 50, 10), kAmber) << "the second half starts at the middle colour";
    EXPECT_TRUE(Near(At(bar, 99, 10), kGreen));
    // 25 is halfway to the middle value 50, so the end colour is halfway between red and amber.
    bar->SetPos(25);
    const COLORREF below = At(bar, 24, 10);
    EXPECT_TRUE(Near(below, BlendColors(kAmber, kRed, 0.5), 12)) << "between red and amber below 50";
}

TEST_F(ProgressCtrlExtTest, TheProfileNamesTheDisplayTypeByIdentifier)
{
    // The key ends in the control's identifier. The settings are read in the constructor, so they
    // have to be stored before a control is made.
    WriteProfileInt("Settings", "ShowPercent0", 1);
    CProgressCtrlExt old(0, 0);
    EXPECT_EQ(old.GetDisplayType(), 0) << "the older percentage switch";

    // Both older switches stored as off give type 2, the same as nothing stored.
    WriteProfileInt("Settings", "ShowPercent3", 0);
    WriteProfileInt("Settings", "ShowText3", 0);
    EXPECT_EQ(CProgressCtrlExt(3, 0).GetDisplayType(), 2);
    WriteProfileInt("Settings", "DispType4", 1);
    EXPECT_EQ(CProgressCtrlExt(4, 0).GetDisplayType(), 1);
    EXPECT_EQ(CProgressCtrlExt(5, 0).GetDisplayType(), 2) << "nothing stored";
}

TEST_F(ProgressCtrlExtTest, IdentifierMinusOneWithSecondNumberZeroKeepsNothing)
{
    WriteProfileInt("Settings", "DispType-1", 1);
    CProgressCtrlExt* bar = Bar(-1, 0);
    EXPECT_EQ(bar->GetDisplayType(), 2) << "nothing read";
    bar->SetDisplayType(0, FALSE);
    // The fallback 7 would show a missing value, so the 1 proves that the stored setting was left
    // alone.
    EXPECT_EQ(GetProfileInt("Settings", "DispType-1", 7), 1u) << "nothing written";

    // Reads the same "DispType-1" entry: the second number decides whether settings are kept, not
    // which key is used.
    CProgressCtrlExt* second = Bar(-1, 1);
    EXPECT_EQ(second->GetDisplayType(), 1) << "a second number keeps the settings";
}

TEST_F(ProgressCtrlExtTest, TheMenuAnnouncesItselfAndChoosingTheCurrentTypeSwitchesTheTextOff)
{
    CProgressCtrlExt* bar = Bar(7, 0);
    // Lets Owner::OnCommand hand the menu command to this control.
    m_owner.bar = bar;
    bar->SetDisplayType(0, FALSE);
    ASSERT_EQ(GetProfileInt("Settings", "DispType7", 9), 0u);
    // The menu runs its own message loop, and SendMessage does not return until it closes. The
    // keys are therefore posted from the hook, once the popup exists.
    QxSetModalHook([&](HWND popup) {
        m_owner.events.push_back("open");
        // The first item, Show Percent: the current type.
        ::PostMessage(popup, WM_KEYDOWN, VK_DOWN, 0);
        ::PostMessage(popup, WM_KEYDOWN, VK_RETURN, 0);
    });
    bar->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(bar->m_hWnd), MAKELPARAM(150, 150));
    // Removed so that a later modal loop does not call a lambda that refers to this test.
    QxSetModalHook({});
    PumpUntilIdle();
    // The announcement has to arrive before the menu opens.
    EXPECT_EQ(m_owner.events, (std::vector<std::string>{"menu 7", "open"}));
    EXPECT_EQ(m_owner.measured, 3) << "the scheme's owner-drawn items";
    // Picking the type already in use, 0, switches to 2, and the change is stored in the profile
    // as well.
    EXPECT_EQ(bar->GetDisplayType(), 2);
    EXPECT_EQ(GetProfileInt("Settings", "DispType7", 9), 2u);
}

TEST_F(ProgressCtrlExtTest, AClickPostsItsScreenPointAsACopy)
{
    CProgressCtrlExt* bar = Bar(12, 0);
    bar->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(4, 5));
    EXPECT_EQ(m_owner.clicks, 0) << "posted";
    // Destroying the sender while the message is still queued shows that the point does not live
    // inside the control.
    m_bars.clear(); // the control goes before the receiver reads the point
    PumpUntilIdle();
    EXPECT_EQ(m_owner.clicks, 1);
    EXPECT_EQ(m_owner.clickId, 12);
    // Owner origin 100 plus control offset 10 plus click position 4, since the point is in screen
    // coordinates.
    EXPECT_EQ(m_owner.click.x, 100 + 10 + 4);
    EXPECT_EQ(m_owner.click.y, 100 + 10 + 5);
}
