/*
 * Drives the tech chart through its command handler, its popup menu and its customisation dialog,
 * and checks the results in the chart's state, the stored values and the calculation counter. Each
 * test writes bars, opens a chart on them and then acts on it. Message boxes and the dialog are
 * modal, so a hook must be installed before the command that shows them; it reads or edits the
 * window and ends it, which lets the command return. A menu is prepared from the chart's state at
 * the moment it is built, so a test changes the state first and builds a new menu for each state.
 * Stored values are often preset to a number the command would not write, to tell "not written"
 * from "written".
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "graphs/AdvGraphTechChartWnd.h"
#include "graphs/CustomizeTechGraphDlg.h"
#include "graphs/GraphHelpers.h"
#include "graphs/GraphsResource.h"
#include "graphs/tests/TechChartTestKit.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/Dialogs.h"
#include "uilib/ColorScheme.h"
#include "uilib/MenuExt.h"
#include "uilib/QXMessageBox.h"
#include "uilib/testing/FakeQXControls.h"

using techtest::TechChartTest;

namespace {

// The chart's tests with the QX controls its dialogs and message boxes hold.
class TechChartCommands : public TechChartTest {
protected:
    void SetUp() override
    {
        TechChartTest::SetUp();
        QxRegisterFakeQXControls();
    }
};

// Gives closes that repeat every 21 bars and stay between 98 and 106, so the tests get the same
// moving series on every run. Bar 6 is 100 + 6 - 0 = 106 and bar 14 is 100 + 0 - 2 = 98.
std::vector<double> CommandCloses(int n)
{
    std::vector<double> closes;
    for (int i = 0; i < n; ++i)
        closes.push_back(100 + (i % 7) - (i % 3));
    return closes;
}

// Records the QX message boxes shown meanwhile and closes each.
class CQXBoxRecorder {
public:
    // The hook holds this object's address, so the recorder must stay in scope while a box can
    // open, and the destructor has to take the hook away. RunCustomize sets the same hook, so the
    // two cannot be active together.
    CQXBoxRecorder()
    {
        QxSetModalHook([this](HWND d) {
            // Windows of other classes, and handles without a permanent CWnd, give null here and
            // are left alone.
            if (auto* box = dynamic_cast<CQXMessageBox*>(CWnd::FromHandlePermanent(d))) {
                messages.push_back(box->m_strMessage);
                captions.push_back(box->m_strCaption);
                countdowns.push_back(box->m_nCountdown);
                // Comes last, after the texts have been copied out, because it ends the box the
                // pointer refers to.
                box->EndWithResult(IDOK);
            }
        });
    }
    ~CQXBoxRecorder() { QxSetModalHook({}); }
    std::vector<CString> messages;
    std::vector<CString> captions;
    std::vector<int> countdowns;
};

// The chart's popup as the dialog loads it.
struct TTechMenu {
    // Declared before the menu, which is given its address: members are destroyed in reverse
    // order, so the style outlives the menu.
    stMenuExtStyle style;
    std::unique_ptr<CMenuExt> menu;
    // Borrowed from `menu`, which holds the loaded menu; it must not be deleted here or used after
    // this struct is gone.
    CMenuExt* popup = nullptr;

    // Sends the prepare message synchronously, so the popup is complete when the constructor
    // returns. Changes to the chart after that do not show in this menu.
    explicit TTechMenu(CWnd& chart)
    {
        menu = std::make_unique<CMenuExt>(&style, TRUE);
        EXPECT_TRUE(menu->LoadMenu(IDR_TECHCHART_MENU));
        popup = menu->GetSubMenu(0);
        chart.SendMessage(UM_PREPAREPOPUPMENU, reinterpret_cast<WPARAM>(popup), 0);
    }
    HMENU Handle() const { return popup->GetSafeHmenu(); }
    // Looks the command up through the submenus and asks its owner menu by position. The result is
    // 0xFFFFFFFF when the command is nowhere in the popup, the same value GetMenuState gives for
    // an item that does not exist.
    UINT State(UINT id) const
    {
        HMENU owner = nullptr;
        int position = 0;
        if (!FindMenuCommand(Handle(), id, &owner, &position)) return 0xFFFFFFFFu;
        return ::GetMenuState(owner, static_cast<UINT>(position), MF_BYPOSITION);
    }
    bool Has(UINT id) const { return State(id) != 0xFFFFFFFFu; }
    // The test for presence must come first: the "not found" value has every bit set and would
    // otherwise count as checked. A missing item therefore answers false, so a false result alone
    // does not prove that the item is there.
    bool Checked(UINT id) const { return Has(id) && (State(id) & MF_CHECKED); }
    bool Greyed(UINT id) const { return Has(id) && (State(id) & MF_GRAYED); }
    CString Text(UINT id) const
    {
        TMenuItemData* item = popup->FindItem(id, nullptr);
        return item ? item->strText : CString("<none>");
    }
    CString TopText(int position) const
    {
        // Zeroed so that a position without a string gives an empty text; longer texts are cut to
        // 99 characters.
        char text[100] = {};
        ::GetMenuString(Handle(), static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
        return text;
    }
};

} // namespace

// ---- commands

TEST_F(TechChartCommands, ABlockedToggleShowsTheMessageAndChangesNothing)
{
    CAdvGraphTechChartWnd& chart = Open(WriteBars(FromCloses(CommandCloses(300))));
    // One case for each place a failed flag is kept: an indicator's position in the record, the
    // separate member of moving average 3, and a raw series' position. The pointers go straight
    // into the open chart's state, so a case can block its own command.
    struct Case {
        UINT id;
        const char* name;
        int* blocking;
        int* flag;
    } cases[] = {
        {ID_TC_RSI, "ShowRSI", &chart.m_State.Failed.Selection[kTechRSI],
         &chart.m_State.Settings.Selection[kTechRSI]},
        {ID_TC_MA3, "ShowMA3", &chart.m_State.MA3Failed, &chart.m_State.ShowMA3},
        {ID_TC_VOLUME, "ShowVolume", &chart.m_State.Failed.Selection[IND_VOLUME],
         &chart.m_State.Settings.Selection[IND_VOLUME]},
    };
    for (const Case& c : cases) {
        *c.blocking = 1;
        const int before = *c.flag;
        // A toggle saves 0 or 1, so a 7 that is still there afterwards proves that nothing was
        // written.
        Write(OwnKey(), c.name, 7);
        // Made anew for each case, so exactly one message is expected every time and the hook is
        // gone before the next case.
        CQXBoxRecorder boxes;
        EXPECT_TRUE(chart.RunCommand(c.id));
        ASSERT_EQ(boxes.messages.size(), 1u) << c.name;
        EXPECT_EQ(
            boxes.messages[0],
            CString(
                "Insufficient Data Prevents This\nIndicator from Showing in Graph\n\nRemoving Indicator"));
        EXPECT_EQ(boxes.captions[0], CString("ZEVA Tools"));
        EXPECT_EQ(boxes.countdowns[0], 300);
        EXPECT_EQ(*c.flag, before) << c.name;
        EXPECT_EQ(Read(OwnKey(), c.name), 7u) << c.name;
    }
}

TEST_F(TechChartCommands, AnAllowedToggleInvertsSavesAndRedrawsWithoutRecomputing)
{
    CAdvGraphTechChartWnd& chart = Open(WriteBars(FromCloses(CommandCloses(300))));
    // Taken after opening, which may calculate by itself; only the commands' effect is compared at
    // the end.
    const int computed = chart.m_nCalculations;
    struct Case {
        UINT id;
        const char* name;
        int* flag;
    } cases[] = {
        {ID_TC_RSI, "ShowRSI", &chart.m_State.Settings.Selection[kTechRSI]},
        {ID_TC_DAYSRANGE, "ShowShowDaysPerctRange", &chart.m_State.ShowDaysRange},
        {ID_TC_HLINES, "HLines", &chart.m_State.HLines},
        {ID_TC_OPEN, "ShowOpen", &chart.m_State.Settings.Selection[IND_OPEN]},
    };
    for (const Case& c : cases) {
        // Two rounds take each switch both ways and back to its start: HLines, for example, goes
        // from 1 to 0 and then to 1 again, and both values must reach the store.
        for (int round = 0; round < 2; ++round) {
            const int before = *c.flag;
            chart.m_dOscMax = 5;
            // Lives only for this one command, so a title found in it was written by this redraw
            // and not by an earlier one.
            qxtest::TextRecorder recorder;
            EXPECT_TRUE(chart.RunCommand(c.id));
            EXPECT_EQ(*c.flag, before ? 0 : 1) << c.name;
            EXPECT_EQ(Read(OwnKey(), c.name), static_cast<DWORD>(*c.flag)) << c.name;
            // Redrawn: the title is written again.
            bool titled = false;
            // Only a text that begins with the symbol's prefix counts as the title; the same words
            // further inside another text do not.
            for (const QxTextOutRecord& r : recorder.records)
                titled = titled || r.text.Find("TEST: ") == 0;
            EXPECT_TRUE(titled) << c.name;
        }
    }
    // Eight commands have run by now, and none may have calculated again: a switch changes what is
    // drawn, not the values.
    EXPECT_EQ(chart.m_nCalculations, computed);
}

TEST_F(TechChartCommands, TheActiveRangeScaleOrTypeDoesNothingAnotherSavesAndReloadsOnlyWhereItMust)
{
    CAdvGraphTechChartWnd& chart = Open(WriteBars(FromCloses(CommandCloses(400))));
    ASSERT_EQ(chart.m_State.DataRange, 1);
    // The order matters, since each case starts from the state the one before it left. The scale
    // goes 0, 1, 2, 1, 0 and reloads only when percent (2) is entered or left; changing between
    // linear and logarithmic needs only a redraw, as does a change of type.
    struct Case {
        UINT id;
        const char* name;
        DWORD stored; // 99: nothing written
        int reloads;
    } cases[] = {
        {ID_TC_RANGE_1MONTH, "DataRange", 99, 0}, {ID_TC_RANGE_3MONTHS, "DataRange", 2, 1},
        {ID_TC_LINEAR, "GraphScaling", 99, 0},    {ID_TC_LOGARITHMIC, "GraphScaling", 1, 0},
        {ID_TC_PERCENT, "GraphScaling", 2, 1},    {ID_TC_LOGARITHMIC, "GraphScaling", 1, 1},
        {ID_TC_LINEAR, "GraphScaling", 0, 0},     {ID_TC_LINE, "GraphType", 99, 0},
        {ID_TC_CANDLE, "GraphType", 2, 0},        {ID_TC_BAR, "GraphType", 1, 0},
    };
    for (const Case& c : cases) {
        // Reset before each command, so 99 remains only when the command wrote nothing, as with
        // the item that is already active.
        Write(OwnKey(), c.name, 99);
        const int computed = chart.m_nCalculations;
        EXPECT_TRUE(chart.RunCommand(c.id));
        EXPECT_EQ(Read(OwnKey(), c.name), c.stored) << c.id;
        EXPECT_EQ(chart.m_nCalculations - computed, c.reloads) << c.id;
    }
    // The three-month range shows 65 bars, so the reload used the new range and not the month the
    // chart opened with.
    EXPECT_EQ(chart.m_nVisible, 65);
    EXPECT_EQ(chart.m_State.GraphType, 1);
}

TEST_F(TechChartCommands, HideCursorIsSavedAndSharedByEveryChart)
{
    CAdvGraphTechChartWnd& chart = Open(WriteBars(FromCloses(CommandCloses(60))));
    // Never opened and without a parent; it serves to show that the command on one chart flips
    // what the other set.
    CAdvGraphTechChartWnd other(nullptr, &m_investment);
    // The flag is static and may carry a value over from an earlier test, so it is set before the
    // first toggle: FALSE, then TRUE by one chart, then FALSE by the other.
    CAdvGraphTechChartWnd::SetHideCursorFlag(FALSE);
    EXPECT_TRUE(chart.RunCommand(ID_BAT_HIDECURSOR));
    EXPECT_TRUE(CAdvGraphTechChartWnd::GetHideCursor());
    EXPECT_EQ(Read(OwnKey(), "HideCursor"), 1u);
    EXPECT_TRUE(other.RunCommand(ID_BAT_HIDECURSOR));
    EXPECT_FALSE(CAdvGraphTechChartWnd::GetHideCursor());
    EXPECT_EQ(Read(OwnKey(), "HideCursor"), 0u);
}

// ---- the menu

TEST_F(TechChartCommands, TheMenuChecksTheSettings)
{
    // Stored before Open, because the chart takes its settings from the store as it opens. Close
    // and MACD are not in the list, so the checks on them below rest on the defaults.
    Own({{"ShowOpen", 1},
         {"ShowHigh", 0},
         {"GraphScaling", 1},
         {"DataRange", 4},
         {"GraphType", 0},
         {"ShowMA3", 1},
         {"ShowRSI", 1},
         {"HLines", 0},
         {"VLines", 1},
         {"ShowDragLine", 1}});
    CAdvGraphTechChartWnd& chart = Open(WriteBars(FromCloses(CommandCloses(600))));
    {
        // In a block of its own, so this menu is gone before the state is changed and a second one
        // is built.
        TTechMenu menu(chart);
        for (UINT id : {ID_TC_OPEN, ID_TC_CLOSE, ID_TC_LOGARITHMIC, ID_TC_RANGE_1YEAR, ID_TC_LINE, ID_TC_MA3,
                        ID_TC_RSI, ID_TC_VLINES, ID_TC_DRAGLINES})
            EXPECT_TRUE(menu.Checked(id)) << id;
        for (UINT id : {ID_TC_HIGH, ID_TC_LINEAR, ID_TC_PERCENT, ID_TC_RANGE_1MONTH, ID_TC_BAR, ID_TC_MACD,
                        ID_TC_HLINES})
            EXPECT_FALSE(menu.Checked(id)) << id;
    }
    // Codes below the first item count as the first.
    chart.m_State.DataRange = -3;
    chart.m_State.GraphScaling = -1;
    chart.m_State.GraphType = -2;
    TTechMenu menu(chart);
    for (UINT id : {ID_TC_RANGE_1WEEK, ID_TC_LINEAR, ID_TC_LINE})
        EXPECT_TRUE(menu.Checked(id)) << id;
}

TEST_F(TechChartCommands, TheMenuGreysMissingDataAndFailedIndicators)
{
    // An average over 150 bars cannot be formed from the 60 bars opened below, so this flag comes
    // from the chart's own calculation, while the others are set by hand.
    Own({{"MA2Period", 150}});
    CAdvGraphTechChartWnd& chart = Open(WriteBars(FromCloses(CommandCloses(60))));
    ASSERT_EQ(chart.m_State.Failed.Selection[kTechMA2], 1); // 150 bars are not there
    chart.m_State.Failed.Selection[IND_OPEN] = 1;
    chart.m_State.Failed.Selection[IND_VOLUME] = 1;
    // Day's % range keeps its flag outside the record, so the menu has to read it separately from
    // the record's flags.
    chart.m_State.DaysRangeFailed = 1;
    TTechMenu menu(chart);
    for (UINT id : {ID_TC_OPEN, ID_TC_VOLUME, ID_TC_MA2, ID_TC_DAYSRANGE})
        EXPECT_TRUE(menu.Greyed(id)) << id;
    for (UINT id : {ID_TC_CLOSE, ID_TC_HIGH, ID_TC_LOW, ID_TC_MA1, ID_TC_RSI, ID_TC_HLINES})
        EXPECT_FALSE(menu.Greyed(id)) << id;
}

TEST_F(TechChartCommands, IntradayBarsNameTheRangesByTheirCounts)
{
    CAdvGraphTechChartWnd& chart = Open(WriteBars(FromCloses(CommandCloses(60))));
    {
        // Checked first as the contrast: without bar times the ranges keep their calendar names.
        TTechMenu daily(chart);
        EXPECT_EQ(daily.Text(ID_TC_RANGE_1WEEK), CString("1 Week"));
        EXPECT_EQ(daily.Text(ID_TC_RANGE_3YEARS), CString("3 Years"));
    }
    // One entry per loaded bar, 60 in both, so that reading a time for any bar stays inside the
    // array.
    LONGLONG times[60] = {};
    chart.m_pTimes = times;
    TTechMenu intraday(chart);
    // Taken back as soon as the menu is prepared: the array is local to this test, and the chart
    // must not be left pointing at it.
    chart.m_pTimes = nullptr;
    // The count is left-aligned in three characters with a space after it, which is why "5" is
    // followed by three spaces and "130" by one. "All Data" has no count and keeps its name.
    const std::pair<UINT, const char*> texts[] = {
        {ID_TC_RANGE_1WEEK, "5   Intervals"},   {ID_TC_RANGE_1MONTH, "21  Intervals"},
        {ID_TC_RANGE_3MONTHS, "65  Intervals"}, {ID_TC_RANGE_6MONTHS, "130 Intervals"},
        {ID_TC_RANGE_1YEAR, "250 Intervals"},   {ID_TC_RANGE_3YEARS, "750 Intervals"},
        {ID_TC_RANGE_ALL, "All Data"},
    };
    for (const auto& t : texts)
        EXPECT_EQ(intraday.Text(t.first), CString(t.second));
}

TEST_F(TechChartCommands, BarsAndCandlesGreyTheirOwnRawSeries)
{
    CAdvGraphTechChartWnd& chart = Open(WriteBars(FromCloses(CommandCloses(60))));
    // Type 0 draws a line and greys none of the five raw series. Types 1 and 2, bars and candles,
    // grey positions 1 to 3 and leave the first and last items usable.
    for (int type : {0, 1, 2}) {
        chart.m_State.GraphType = type;
        TTechMenu menu(chart);
        const HMENU raw = ::GetSubMenu(menu.Handle(), 0);
        ASSERT_NE(raw, nullptr);
        for (UINT position = 0; position < 5; ++position) {
            const bool greyed = ::GetMenuState(raw, position, MF_BYPOSITION) & MF_GRAYED;
            EXPECT_EQ(greyed, type != 0 && position >= 1 && position <= 3) << type << " " << position;
        }
    }
}

TEST_F(TechChartCommands, ThePeriodsAndTheDataExportLeaveTheMenu)
{
    CAdvGraphTechChartWnd& chart = Open(WriteBars(FromCloses(CommandCloses(60))));
    TTechMenu menu(chart);
    // Walks the period commands as one run of ids, so these must stay consecutive in the resource
    // header.
    for (UINT id = ID_TC_PERIOD_1MIN; id <= ID_TC_PERIOD_MONTHLY; ++id)
        EXPECT_FALSE(menu.Has(id)) << id;
    EXPECT_FALSE(menu.Has(ID_TC_DATATOFILE));
    EXPECT_TRUE(menu.Has(ID_RT_PRINTGRAPH));
    EXPECT_TRUE(menu.Has(ID_RT_SAVETOFILE));
    // Top-level items are found by position, so these two checks also fix where the items stand
    // once the periods have been removed. The next test relies on position 11.
    EXPECT_EQ(menu.TopText(4), CString("Scale"));
    EXPECT_EQ(menu.TopText(11), CString("Online Resources"));
}

TEST_F(TechChartCommands, OnlineResourcesFollowTheSecurityType)
{
    // For type 0 the item count follows the contact data: 12 without any, 14 with one link and its
    // separator, 15 with both links and the same separator. Types 1 and 2 have 2 items whatever
    // the contact holds.
    struct Case {
        int type;
        const char* website;
        const char* email;
        int items; // -1: no Online Resources
        bool hasWebsite, hasEmail;
    } cases[] = {
        {0, "", "", 12, false, false},
        {0, "www.acme.com", "", 14, true, false},
        {0, "", "ir@acme.com", 14, false, true},
        {0, "www.acme.com", "ir@acme.com", 15, true, true},
        {1, "www.acme.com", "ir@acme.com", 2, false, false},
        {2, "", "", 2, false, false},
        {3, "www.acme.com", "", -1, false, false},
    };
    CAdvGraphTechChartWnd& chart = Open(WriteBars(FromCloses(CommandCloses(60))));
    for (const Case& c : cases) {
        // The chart stays open while its investment changes; the menu reads type and contact when
        // it is prepared. Preparing removes items, so each case needs a freshly loaded menu.
        m_investment.SecurityType = c.type;
        m_investment.Contact.Website = c.website;
        m_investment.Contact.EMail = c.email;
        TTechMenu menu(chart);
        // Type 3 loses the whole submenu, so the next top-level item, Trade, moves up to position
        // 11.
        if (c.items < 0) {
            EXPECT_EQ(menu.TopText(11), CString("Trade")) << c.type;
            EXPECT_FALSE(menu.Has(ID_RT_LINK_CHART));
            continue;
        }
        // Stops the test if another submenu stands here, since the counts below would then
        // describe the wrong one.
        ASSERT_EQ(menu.TopText(11), CString("Online Resources")) << c.type;
        const HMENU online = ::GetSubMenu(menu.Handle(), 11);
        EXPECT_EQ(::GetMenuItemCount(online), c.items) << c.type << c.website << c.email;
        EXPECT_EQ(menu.Has(ID_RT_LINK_WEBSITE), c.hasWebsite);
        EXPECT_EQ(menu.Has(ID_RT_LINK_EMAIL), c.hasEmail);
        EXPECT_TRUE(menu.Has(ID_RT_LINK_CHART));
        EXPECT_TRUE(menu.Has(ID_RT_LINK_MESSAGES));
        if (c.type == 0 && c.items == 12) { // the separator went with both
            EXPECT_EQ(::GetMenuItemID(online, 1), static_cast<UINT>(ID_RT_LINK_ESTIMATES));
        }
    }
}

// ---- the customisation round trip

namespace {

// Runs Customize with a hook that inspects and edits the dialog, then ends it with OK or Cancel.
void RunCustomize(CAdvGraphTechChartWnd& chart, const std::function<void(CCustomizeTechGraphDlg&)>& edit,
                  bool ok)
{
    // Set by the first customisation dialog. Further hook calls are ignored, so the edit runs
    // once, and if it is still false at the end no dialog appeared and the test fails.
    bool seen = false;
    QxSetModalHook([&](HWND d) {
        auto* dialog = dynamic_cast<CCustomizeTechGraphDlg*>(CWnd::FromHandlePermanent(d));
        if (!dialog || seen) return;
        seen = true;
        edit(*dialog);
        if (ok)
            dialog->OnOK();
        else
            dialog->OnCancel();
    });
    chart.Customize();
    // The hook refers to this function's locals and must be removed before they go out of scope.
    QxSetModalHook({});
    EXPECT_TRUE(seen);
}

} // namespace

TEST_F(TechChartCommands, CustomizationHandsTheColoursInTheirOrderAndTakesThemBackOnOK)
{
    CAdvGraphTechChartWnd& chart = Open(WriteBars(FromCloses(CommandCloses(300))));
    // Only the lower band gets this colour, so finding it in the "BB Lines" entry shows which of
    // the two bands the dialog is given.
    chart.m_State.Lines[kLineLowerBand].m_crColor = RGB(1, 2, 3);
    const COLORREF drag = chart.m_State.DragLines;
    const int computed = chart.m_nCalculations;
    RunCustomize(
        chart,
        [&](CCustomizeTechGraphDlg& dialog) {
            stTechGraphCustomizeData* data = dialog.GetData();
            // The order is a contract: colours are matched to names by index alone. The indices
            // used below are 0 Close, 2 Low, 10 BB Lines, 27 Drag Lines, 28 Graph Top and 29 Graph
            // Bottom; note that Low stands before High.
            const std::vector<CString> names = {"Close",
                                                "Open",
                                                "Low",
                                                "High",
                                                "Volume",
                                                "MA 1",
                                                "MA 2",
                                                "MA 3",
                                                "Aroon Oscillator",
                                                "Avg True Range",
                                                "BB Lines",
                                                "Chaikins Volatility",
                                                "Day's %Range",
                                                "MACD",
                                                "MACDH",
                                                "Mass Index",
                                                "Median Price",
                                                "Money Flow Index",
                                                "RSI",
                                                "Stoch Oscillator",
                                                "Zig Zag",
                                                "Volume Up",
                                                "Volume Down",
                                                "Volume No Change",
                                                "Candlestick Up",
                                                "Candlestick Down",
                                                "Grid Lines",
                                                "Drag Lines",
                                                "Graph Top",
                                                "Graph Bottom"};
            EXPECT_EQ(*data->ColorNames, names);
            std::vector<COLORREF>& colors = *data->Colors;
            // Leaves the edit function if the size differs, because the fixed indices below would
            // run past the end. The hook still ends the dialog then, so the test cannot hang.
            ASSERT_EQ(colors.size(), 30u);
            EXPECT_EQ(colors[0], chart.m_State.CloseLine.m_crColor);
            EXPECT_EQ(colors[2], chart.m_State.LowLine.m_crColor);
            EXPECT_EQ(colors[10], RGB(1, 2, 3));
            EXPECT_EQ(colors[27], InvertColor(drag));
            EXPECT_EQ(colors[29], chart.m_State.GraphBottom);
            // Colours are changed in the shared data, while the period, the width and the volume
            // rule go through the pages' controls. OK therefore has to collect both.
            colors[10] = RGB(9, 8, 7);
            colors[28] = RGB(10, 20, 30);
            dialog.m_MovingAverages.SetDlgItemText(IDC_TG_MA3PERIOD, "77");
            dialog.m_Appearance.SetDlgItemText(IDC_TG_LINEWIDTH, "3");
            dialog.m_Appearance.m_VolumeBar.SetCurSel(2);
        },
        true);
    EXPECT_EQ(chart.m_State.Lines[kLineLowerBand].m_crColor, RGB(9, 8, 7));
    // The one "BB Lines" entry is given back to both bands, although only the lower one supplied
    // it.
    EXPECT_EQ(chart.m_State.Lines[kLineUpperBand].m_crColor, RGB(9, 8, 7));
    EXPECT_EQ(chart.m_State.DragLines, drag); // untouched, it comes back as it was
    EXPECT_EQ(chart.m_State.GraphTop, RGB(10, 20, 30));
    // The window keeps its own copy of the background colour, which must follow the setting or the
    // old background would still be drawn.
    EXPECT_EQ(chart.m_crBackTop, RGB(10, 20, 30));
    EXPECT_EQ(chart.m_State.MA3Period, 77);
    EXPECT_EQ(chart.m_State.PenWidth, 3);
    // The width has to be passed on to the lines too; the setting alone does not change how they
    // are drawn.
    EXPECT_EQ(chart.m_State.CloseLine.m_nPenWidth, 3);
    EXPECT_EQ(chart.m_State.VolumeFillRule, 2);
    EXPECT_EQ(Read(OwnKey(), "MA3Period"), 77u);
    EXPECT_EQ(Read(OwnKey(), "PenWidth"), 3u);
    EXPECT_EQ(Read(OwnKey(), "BBandsColor"), static_cast<DWORD>(RGB(9, 8, 7)));
    EXPECT_EQ(Read(OwnKey(), "VolumeFillColorRule"), 2u);
    // However many values changed, OK reloads exactly once.
    EXPECT_EQ(chart.m_nCalculations, computed + 1);
}

TEST_F(TechChartCommands, APenWidthAloneStillReloadsAndCancelTakesNothing)
{
    CAdvGraphTechChartWnd& chart = Open(WriteBars(FromCloses(CommandCloses(300))));
    int computed = chart.m_nCalculations;
    RunCustomize(
        chart, [](CCustomizeTechGraphDlg& d) { d.m_Appearance.SetDlgItemText(IDC_TG_LINEWIDTH, "2"); }, true);
    EXPECT_EQ(chart.m_State.PenWidth, 2);
    EXPECT_EQ(chart.m_nCalculations, computed + 1);

    computed = chart.m_nCalculations;
    // A copy, not a reference, so that it still holds the old values should Cancel wrongly let an
    // edit through.
    const TTupleInfo<double> before = chart.m_State.Settings;
    const COLORREF close = chart.m_State.CloseLine.m_crColor;
    // The chart's width is 2 and the dialog will say 5, so a 99 that survives rules out a write of
    // either.
    Write(OwnKey(), "PenWidth", 99);
    RunCustomize(
        chart,
        [](CCustomizeTechGraphDlg& d) {
            (*d.GetData()->Colors)[0] = RGB(1, 1, 1);
            // Edits the settings the dialog was handed. The chart's own period must stay as it
            // was, so the dialog has to work on a copy.
            d.GetData()->IndicatorSettings->RsiPeriod = 33;
            d.m_Appearance.SetDlgItemText(IDC_TG_LINEWIDTH, "5");
        },
        false);
    // Still the width accepted in the first half, not the 5 typed before Cancel.
    EXPECT_EQ(chart.m_State.PenWidth, 2);
    EXPECT_EQ(chart.m_State.CloseLine.m_crColor, close);
    EXPECT_EQ(chart.m_State.Settings.RsiPeriod, before.RsiPeriod);
    EXPECT_EQ(Read(OwnKey(), "PenWidth"), 99u);
    EXPECT_EQ(chart.m_nCalculations, computed);
}
