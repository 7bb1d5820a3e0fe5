/*
 * Tests the control that hosts the indicator pages behind a tab strip: creation, page changes,
 * transfer of settings, tab drawing, automatic selection, colours and real clicks. Settings travel
 * both ways between m_Record and the page controls, and most tests change one side, trigger a
 * transfer and look at the other. Leaving a page reads its controls into the record before the
 * next page is filled from it, so the order of ShowPage calls matters. The drawing and message box
 * tests install global hooks that capture local variables, and clear them before those variables
 * go.
 */
#include "graphs/IndicatorWndsCtrl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "graphs/tests/IndicatorTestKit.h"
#include "platform/gui/DC.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/TextOutHook.h"
#include "platform/gui/Windows.h"
#include "platform/gui/tests/WindowTestKit.h"
#include "uilib/QXMessageBox.h"

using indicatortest::IndicatorWindowTest;

namespace {

CString WindowText(CWnd& w)
{
    CString text;
    w.GetWindowText(text);
    return text;
}

// Looks at the window's own style bit, because IsWindowVisible would also demand that every parent
// be visible. A page without a window counts as hidden.
bool Visible(CWnd& w)
{
    return w.GetSafeHwnd() && (w.GetStyle() & WS_VISIBLE) != 0;
}

// Holds copies of what one text output used. The font is kept as a LOGFONT because the DC has its
// old font back by the time the checks run.
struct DrawnTab {
    CString text;
    RECT rect{};
    COLORREF color = 0;
    LOGFONT font{};
};

} // namespace

TEST_F(IndicatorWindowTest, CreationInsertsEightTabsShowsTheSummationAndReadsPageOneBack)
{
    // Four different values, so a mix-up between the two averages or between period and type
    // shows. Creation fills page 1 from the record and reads it back, and the record must come
    // through unchanged.
    m_Record.MA1Period = 17;
    m_Record.MA2Period = 23;
    m_Record.MA1Type = 2;
    m_Record.MA2Type = 3;
    ASSERT_TRUE(MakeWindow(1));
    EXPECT_EQ(m_Host.m_Tab.GetItemCount(), kIndicatorPageCount);
    EXPECT_EQ(m_Host.m_Tab.GetCurSel(), 0);
    EXPECT_EQ(m_pCtrl->GetCurrentPage(), 0);
    EXPECT_TRUE(Visible(m_pCtrl->m_Summation));
    // Page 0 is the summation, so the loop over the hidden pages starts at 1.
    for (int i = 1; i < kIndicatorPageCount; ++i)
        EXPECT_FALSE(Visible(*m_pCtrl->GetPage(i))) << i;
    // The record's MA1 fields feed the controls named MA2, and its MA2 fields those named MA3.
    EXPECT_EQ(WindowText(m_pCtrl->m_Page1.m_MA2Period), "17");
    EXPECT_EQ(m_pCtrl->m_Page1.m_MA3Type.GetCurSel(), 3);
    EXPECT_EQ(m_Record.MA1Period, 17);
    EXPECT_EQ(m_Record.MA2Period, 23);
    EXPECT_EQ(m_Record.MA1Type, 2);
    EXPECT_EQ(m_Record.MA2Type, 3);
    EXPECT_EQ(m_Record.InputMode, 1);
    // The pages sit in the tab's display area.
    CRect page, tab;
    m_pCtrl->m_Summation.GetWindowRect(&page);
    m_Host.m_Tab.GetWindowRect(&tab);
    EXPECT_TRUE(tab.PtInRect(page.TopLeft()));
    // Being inside the tab control is not enough: the page must also start below the row of tabs.
    EXPECT_GT(page.top, tab.top + 10);
}

TEST_F(IndicatorWindowTest, InputModeZeroInsertsNoTabs)
{
    ASSERT_TRUE(MakeWindow(0));
    EXPECT_EQ(m_Host.m_Tab.GetItemCount(), 0);
    EXPECT_EQ(m_Record.InputMode, 0);
    EXPECT_TRUE(Visible(m_pCtrl->m_Summation));
}

TEST_F(IndicatorWindowTest, ShowingAnotherPageReadsTheOldOneBackBeforeFillingTheNew)
{
    ASSERT_TRUE(MakeWindow(1));
    m_pCtrl->ShowPage(1);
    EXPECT_TRUE(Visible(m_pCtrl->m_Page1));
    CIndicatorWnds1& page = m_pCtrl->m_Page1;
    // These edits live in the controls alone until the page is left; none of them has reached the
    // record yet.
    page.m_MA2Period.SetWindowText("42");
    page.m_MA2Type.SetCurSel(4);
    SetControlCheck(page.m_Oscillator, TRUE);

    // The page on show again: nothing is read.
    m_pCtrl->ShowPage(1);
    // The edit box says 42 while the record still has 30. Reading back hangs on a change of page,
    // not on the call to ShowPage.
    EXPECT_EQ(m_Record.MA1Period, 30);
    EXPECT_FALSE(m_Record.IsSelected(kIndMAOscillator));

    m_pCtrl->ShowPage(0);
    EXPECT_FALSE(Visible(m_pCtrl->m_Page1));
    EXPECT_EQ(m_Record.MA1Period, 42);
    EXPECT_EQ(m_Record.MA1Type, 4);
    EXPECT_TRUE(m_Record.IsSelected(kIndMAOscillator));
    // The summation was filled after the read-back.
    EXPECT_EQ(m_pCtrl->m_Summation.GetRow(kIndMAOscillator).State, 1);
    // In input mode the close always counts.
    EXPECT_TRUE(m_Record.IsSelected(IND_CLOSE));
}

TEST_F(IndicatorWindowTest, ReadingTheFileSettingsBackLeavesTheSummationAndAnalysisAlone)
{
    ASSERT_TRUE(MakeWindow(1));
    const int rows = m_pCtrl->m_Summation.m_List.GetItemCount();
    const CString line = m_pCtrl->m_Analysis.GetFileLineText();
    m_pCtrl->m_Page1.m_MA3Period.SetWindowText("77");
    // The record is changed behind the pages' backs, so record and radio disagree on purpose
    // before the read-back.
    m_Record.Select(49, TRUE);
    // The last argument gives the direction: 0 reads the controls into the record, 1 fills the
    // controls from it.
    m_pCtrl->TransferFileSettings(&m_Record, 0);
    EXPECT_EQ(m_Record.MA2Period, 77);
    // Page 3's radio still shows it clear, and reading back took that.
    EXPECT_FALSE(m_Record.IsSelected(49));
    EXPECT_EQ(m_pCtrl->m_Summation.m_List.GetItemCount(), rows);
    EXPECT_EQ(m_pCtrl->m_Summation.GetRow(49).State, 0);
    EXPECT_EQ(m_pCtrl->m_Analysis.GetFileLineText(), line);

    // Filling shows the record everywhere.
    TTupleInfo<float> other;
    other.Select(85, TRUE);
    other.SDPeriod = 12;
    m_pCtrl->TransferFileSettings(&other, 1);
    // Filling also rebinds the control: it keeps the pointer to the record it was given, not a
    // copy.
    EXPECT_EQ(m_pCtrl->m_pRecord, &other);
    EXPECT_TRUE(GetControlCheck(m_pCtrl->m_Page4.m_Radio[1]));
    EXPECT_EQ(WindowText(m_pCtrl->m_Page4.m_Period), "12");
    EXPECT_EQ(m_pCtrl->m_Summation.GetRow(85).State, 1);
}

TEST_F(IndicatorWindowTest, TheSelectedTabIsDrawnLowerInAHeavierUnderlinedFont)
{
    ASSERT_TRUE(MakeWindow(1));
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap bitmap;
    // A new memory DC holds a monochrome bitmap of one pixel, so a colour bitmap large enough for
    // a tab is selected before anything is drawn.
    ASSERT_TRUE(bitmap.CreateBitmap(200, 40, 1, 32, nullptr));
    CBitmap* oldBitmap = dc.SelectObject(&bitmap);
    LOGFONT lf{};
    lf.lfHeight = -11;
    lf.lfWeight = 400;
    std::strcpy(lf.lfFaceName, "MS Shell Dlg");
    CFont font;
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    CFont* oldFont = dc.SelectObject(&font);

    std::vector<DrawnTab> drawn;
    // The hook runs during the output itself, which is the moment to ask the DC for its font:
    // DrawTabItem puts the previous one back before it returns.
    QxSetTextOutHook([&](const QxTextOutRecord& r) {
        DrawnTab t;
        t.text = r.text;
        t.rect = r.rect;
        t.color = r.color;
        ::GetObject(GetCurrentObject(r.dc, OBJ_FONT), sizeof t.font, &t.font);
        drawn.push_back(t);
    });
    // A selected tab starts 4 pixels lower, with weight 900 instead of 400 and an underline. The
    // third case adds the focus bit to the selected one and is expected to look like an unselected
    // tab, so the state has to equal ODS_SELECTED and not merely contain it.
    const struct {
        UINT item, state;
        const char* text;
        COLORREF color;
        int top, weight;
        BYTE underline;
    } cases[] = {
        {2, ODS_SELECTED, "Momentum", RGB(30, 110, 30), 4, 900, TRUE},
        {2, 0, "Momentum", RGB(30, 110, 30), 0, 400, FALSE},
        {5, ODS_SELECTED | ODS_FOCUS, "Support & Resistance", RGB(208, 40, 208), 0, 400, FALSE},
        {6, ODS_SELECTED, "Raw Data", RGB(127, 0, 0), 4, 900, TRUE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Emptied for each case, so the size check below proves that one tab face takes exactly
        // one text output.
        drawn.clear();
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_TAB;
        item.itemID = c.item;
        item.itemState = c.state;
        item.hDC = dc.GetSafeHdc();
        item.rcItem = RECT{0, 0, 200, 20};
        m_pCtrl->DrawTabItem(&item);
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].text, c.text);
        EXPECT_EQ(drawn[0].color, c.color);
        EXPECT_EQ(drawn[0].rect.top, c.top);
        EXPECT_EQ(drawn[0].font.lfWeight, c.weight);
        EXPECT_EQ(drawn[0].font.lfUnderline, c.underline);
        // The page's own font is back in the DC.
        LOGFONT after{};
        ::GetObject(GetCurrentObject(dc.GetSafeHdc(), OBJ_FONT), sizeof after, &after);
        EXPECT_EQ(after.lfWeight, 400);
    }
    // The old objects' wrappers are temporary: they go back before the queue is pumped.
    dc.SelectObject(oldFont);
    dc.SelectObject(oldBitmap);
    // The host's tab control asks for every face when it paints.
    drawn.clear();
    m_Host.m_Tab.Invalidate();
    m_Host.m_Tab.UpdateWindow();
    PumpUntilIdle();
    // The hook refers to the local vector, so it must be gone before the test returns; any later
    // text output would otherwise write to a dead object.
    QxSetTextOutHook({});
    std::vector<CString> texts;
    for (const auto& t : drawn)
        texts.push_back(t.text);
    EXPECT_NE(std::find(texts.begin(), texts.end(), CString("Summation")), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), CString("Analysis")), texts.end());
}

TEST_F(IndicatorWindowTest, TheAutomaticSelectionChoosesOnEveryPageAndTellsTheUser)
{
    ASSERT_TRUE(MakeWindow(1));
    EXPECT_EQ(m_pCtrl->GetSummaryText(), "");
    double* coef = m_pCtrl->GetCoefs().Coef;
    // The smallest magnitude decides on each page. Slots 0 to 2 tie at 0.1, which takes both
    // averages; slots 3 to 5 give -0.1, the Money Flow Index; slots 6 to 8 give 0.05, the MACD
    // Histogram; slots 9 to 11 give -0.2, the Standard Deviation; slots 12 to 14 give 0.01, the
    // Bollinger bands. Volume, high and low follow because the chosen indicators need them.
    const double values[kIndicatorCoefCount] = {0.3,  0.1, 0.1,  0.2, -0.1, 0.3, 0.5, 0.05, 0.2, 0.3,
                                                -0.2, 0.4, 0.01, 0.5, 0.6,  0.7, 0.8, 0.9,  0.95};
    std::copy(std::begin(values), std::end(values), coef);
    std::vector<CString> messages;
    // The message box is modal, so SendMessage would not return until someone answered it. The
    // hook notes its text and ends it with IDOK; other modal windows are left alone.
    QxSetModalHook([&](HWND d) {
        if (auto* box = dynamic_cast<CQXMessageBox*>(CWnd::FromHandlePermanent(d))) {
            messages.push_back(box->m_strMessage + "|" + box->m_strCaption);
            box->EndWithResult(IDOK);
        }
    });
    m_pCtrl->SendMessage(UM_INDICATORAUTOSELECT, 0, 0);
    QxSetModalHook({});
    EXPECT_EQ(messages, std::vector<CString>{"Indicators Selected|ZEVA"});
    EXPECT_EQ(m_pCtrl->GetSummaryText(), "Moving Avg 2, Moving Avg 3, Money Flow Index, MACD Histogram, "
                                         "Standard Deviation, Bollinger Bands %B, Volume, High, Low");
    // The raw data page and the summation show the new selection.
    EXPECT_TRUE(GetControlCheck(m_pCtrl->m_Page6.m_Check[1]));
    EXPECT_EQ(m_pCtrl->m_Summation.GetRow(55).State, 1);
}

TEST_F(IndicatorWindowTest, ASystemColourChangeWithTheSameSchemeRepaintsNothing)
{
    ASSERT_TRUE(MakeWindow(1));
    // An odd colour serves as a marker: if the message repainted the tabs it would be overwritten,
    // as the direct call to ApplyColors does afterwards.
    m_Host.m_Tab.SetFaceColor(RGB(1, 2, 3));
    m_pCtrl->SendMessage(WM_SYSCOLORCHANGE, 0, 0);
    EXPECT_EQ(m_Host.m_Tab.GetFaceColor(), RGB(1, 2, 3));
    m_pCtrl->ApplyColors();
    EXPECT_EQ(m_Host.m_Tab.GetFaceColor(), m_pCtrl->m_Scheme.Lightest);
}

TEST_F(IndicatorWindowTest, ClicksOnThePagesControlsReachTheirHandlers)
{
    ASSERT_TRUE(MakeWindow(1));
    // All five columns are made available so that no radio or row is disabled and ignores the
    // mouse.
    m_pCtrl->SetDataMask(31);
    m_pCtrl->RefreshAvailability();
    // Clicks go to screen coordinates, which GetWindowRect supplies, so the target must be visible
    // at that moment. The queue is pumped because the handlers run when the input is dispatched.
    auto clickOn = [](CWnd& w) {
        CRect r;
        w.GetWindowRect(&r);
        qxtest::Click(r.CenterPoint());
        PumpUntilIdle();
    };
    // Setting the selection from code sends no change notification, so the page has to be shown by
    // a call of its own.
    m_Host.m_Tab.SetCurSel(2);
    m_pCtrl->ShowPage(2);
    clickOn(m_pCtrl->m_Page2.m_Radio[2]);
    EXPECT_TRUE(m_Record.IsSelected(76));
    EXPECT_TRUE(m_Record.IsSelected(IND_VOLUME));

    m_pCtrl->ShowPage(0);
    CListCtrlExt& list = m_pCtrl->m_Summation.m_List;
    CRect row;
    ASSERT_TRUE(list.GetItemRect(m_pCtrl->m_Summation.FindRow(49), &row, LVIR_BOUNDS));
    // GetItemRect answers in the list's client coordinates, while the click needs screen ones.
    list.ClientToScreen(&row);
    qxtest::Click(row.CenterPoint());
    PumpUntilIdle();
    EXPECT_TRUE(m_Record.IsSelected(49));
    EXPECT_TRUE(m_Record.IsSelected(76)); // another category
}
