/*
 * Tests the summation page, the list that gathers the indicators of all pages with their
 * coefficient, category and needed columns. Rows depend on the data mask, so tests set the mask
 * and call RefreshAvailability before they look at or click a row. A click changes m_Record, and
 * the row's state and image then follow from it. Rows are addressed by indicator number through
 * FindRow, because position changes with the mask and with sorting.
 */
#include "graphs/IndicatorWndsSummation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "graphs/tests/IndicatorTestKit.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/gui/CommonControls.h"

using indicatortest::IndicatorWindowTest;

namespace {

// Adds shortcuts to the page and its list. They go through m_pCtrl, so a test must have called
// MakeWindow before it uses any of them.
class SummationPage : public IndicatorWindowTest {
protected:
    CIndicatorWndsSummation& Page() { return m_pCtrl->m_Summation; }
    CListCtrlExt& List() { return Page().m_List; }

    std::vector<CString> Names()
    {
        std::vector<CString> out;
        for (int i = 0; i < List().GetItemCount(); ++i)
            out.push_back(List().GetItemText(i, 0));
        return out;
    }
    // A row's image is its category's base plus its state: 0 clear, 1 ticked, 2 required by
    // another indicator. The value -100 stands for a missing row or cell and cannot be mistaken
    // for one of the expected images.
    int ImageOf(int number)
    {
        const int row = Page().FindRow(number);
        const stListCtrlExtCell* cell = row >= 0 ? List().GetCell(row, 0) : nullptr;
        return cell ? cell->nImage : -100;
    }
    // The list's click notification at the middle of an indicator's row.
    void Click(int number)
    {
        const int row = Page().FindRow(number);
        // A failed ASSERT in a helper leaves the helper and not the test, which then goes on
        // without the click having been sent.
        ASSERT_GE(row, 0) << number;
        CRect r;
        ASSERT_TRUE(List().GetItemRect(row, &r, LVIR_BOUNDS));
        // Sent straight to the page, the list's parent, so it arrives even when the list itself is
        // disabled.
        NMITEMACTIVATE click{};
        click.hdr.hwndFrom = List().m_hWnd;
        click.hdr.idFrom = List().GetDlgCtrlID();
        click.hdr.code = NM_CLICK;
        click.iItem = row;
        click.ptAction = r.CenterPoint();
        Page().SendMessage(WM_NOTIFY, click.hdr.idFrom, reinterpret_cast<LPARAM>(&click));
    }
    void ClickHeader(int column)
    {
        NMLISTVIEW header{};
        header.hdr.hwndFrom = List().m_hWnd;
        // A header click concerns a column and no item, hence -1; the column travels in iSubItem.
        header.iItem = -1;
        header.iSubItem = column;
        Page().SendMessage(UM_LISTCOLUMNCLICK, static_cast<WPARAM>(List().GetListId()),
                           reinterpret_cast<LPARAM>(&header));
    }
    std::vector<double> ShownCoefficients()
    {
        std::vector<double> out;
        // Follows the order on screen. The item data holds the indicator number, which leads from
        // a position to its row record.
        for (int i = 0; i < List().GetItemCount(); ++i)
            out.push_back(Page().GetRow(static_cast<int>(List().GetItemData(i))).Coefficient);
        return out;
    }
};

} // namespace

TEST_F(SummationPage, AllNineteenRowsWithEveryColumnAndFifteenWithoutVolume)
{
    ASSERT_TRUE(MakeWindow(1));
    m_pCtrl->SetDataMask(AVAILABLE_CLOSE | AVAILABLE_OPEN | AVAILABLE_HIGH | AVAILABLE_LOW |
                         AVAILABLE_VOLUME);
    m_pCtrl->RefreshAvailability();
    // With all columns there and no sorting yet, rows stand in slot order, so row 3 is slot 3,
    // indicator 1.
    ASSERT_EQ(List().GetItemCount(), kIndicatorCoefCount);
    EXPECT_EQ(List().GetItemText(3, 0), "Accum/Dist");
    EXPECT_EQ(List().GetItemText(3, 1), "na");
    EXPECT_EQ(List().GetItemText(3, 2), "Momentum");
    EXPECT_EQ(List().GetItemText(3, 3), "C,H,L,V");
    EXPECT_EQ(List().GetItemData(3), 1u);

    m_pCtrl->SetDataMask(AVAILABLE_CLOSE | AVAILABLE_OPEN | AVAILABLE_HIGH | AVAILABLE_LOW);
    m_pCtrl->RefreshAvailability();
    const std::vector<CString> names = Names();
    // 19 rows less the four that need the volume: three indicators and the raw volume itself.
    EXPECT_EQ(names.size(), 15u);
    for (const char* gone : {"Accum/Dist", "Money Flow Index", "Price/Volume Trend", "Volume"})
        EXPECT_EQ(std::count(names.begin(), names.end(), CString(gone)), 0) << gone;
}

TEST_F(SummationPage, AClickKeepsOneIndicatorPerCategory)
{
    // Both belong to the same category as 49, so the click has to clear two selections, not one.
    m_Record.Select(27, TRUE);
    m_Record.Select(48, TRUE);
    ASSERT_TRUE(MakeWindow(1));
    m_pCtrl->SetDataMask(31);
    m_pCtrl->RefreshAvailability();
    Click(49);
    EXPECT_TRUE(m_Record.IsSelected(49));
    EXPECT_FALSE(m_Record.IsSelected(27));
    EXPECT_FALSE(m_Record.IsSelected(48));
    EXPECT_EQ(ImageOf(49), kCategoryTrend + 1);
    EXPECT_EQ(ImageOf(27), kCategoryTrend);
    // The mass index needs the high and low: their rows show them required.
    EXPECT_TRUE(m_Record.IsSelected(IND_HIGH));
    // State 2 rather than 1 tells a column that is needed from one the user ticked.
    EXPECT_EQ(Page().GetRow(IND_HIGH).State, 2);
    EXPECT_EQ(ImageOf(IND_HIGH), kCategoryRawData + 2);
}

TEST_F(SummationPage, TheOscillatorRequiresBothAveragesAndRefusesToLetOneGo)
{
    ASSERT_TRUE(MakeWindow(1));
    m_pCtrl->SetDataMask(31);
    m_pCtrl->RefreshAvailability();
    Click(kIndMAOscillator);
    // One click selects three numbers: the oscillator as an ordinary tick and its two averages as
    // required, which the images below keep apart.
    for (int n : {kIndMA2, kIndMA3, kIndMAOscillator})
        EXPECT_TRUE(m_Record.IsSelected(n)) << n;
    EXPECT_EQ(ImageOf(kIndMA2), 2);
    EXPECT_EQ(ImageOf(kIndMA3), 2);
    EXPECT_EQ(ImageOf(kIndMAOscillator), 1);

    ScopedMessageBoxRecorder boxes;
    // The average is required at this point, so the click must leave both record and image as they
    // were and explain itself in a box.
    Click(kIndMA2);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text,
              CString("MA Value Required for MA Oscillator\n  Uncheck MA Oscillator and Try Again"));
    EXPECT_TRUE(m_Record.IsSelected(kIndMA2));
    EXPECT_EQ(ImageOf(kIndMA2), 2);

    // Without the oscillator the averages go back to plain ticks.
    Click(kIndMAOscillator);
    EXPECT_FALSE(m_Record.IsSelected(kIndMAOscillator));
    EXPECT_EQ(ImageOf(kIndMA2), 1);
}

TEST_F(SummationPage, TwoClicksOnTheCoefficientHeaderSortAscendingThenDescending)
{
    ASSERT_TRUE(MakeWindow(1));
    double* coef = m_pCtrl->GetCoefs().Coef;
    // 7 and 19 share no factor, so the remainders run through 0 to 18 once each in mixed order:
    // slot 0 gives -0.9, slot 1 gives (7 - 9) / 10 = -0.2, slot 3 gives (2 - 9) / 10 = -0.7. All
    // values differ, so the sorted order is unambiguous.
    for (int slot = 0; slot < kIndicatorCoefCount; ++slot)
        coef[slot] = ((slot * 7) % kIndicatorCoefCount - 9) / 10.0;
    // Without open and volume some rows are hidden, so sorting is tested on a list whose row
    // positions no longer match the slots.
    m_pCtrl->SetDataMask(AVAILABLE_CLOSE | AVAILABLE_HIGH | AVAILABLE_LOW);
    m_pCtrl->RefreshAvailability();
    const int shown = List().GetItemCount();
    ASSERT_LT(shown, kIndicatorCoefCount);
    std::vector<int> before;
    for (int i = 0; i < shown; ++i)
        before.push_back(static_cast<int>(List().GetItemData(i)));

    ClickHeader(1);
    std::vector<double> up = ShownCoefficients();
    EXPECT_TRUE(std::is_sorted(up.begin(), up.end()));
    ClickHeader(1);
    std::vector<double> down = ShownCoefficients();
    // Read backwards, a descending list must be ascending.
    EXPECT_TRUE(std::is_sorted(down.rbegin(), down.rend()));
    // The same rows, each with its own texts.
    std::vector<int> after;
    for (int i = 0; i < shown; ++i) {
        const int n = static_cast<int>(List().GetItemData(i));
        after.push_back(n);
        EXPECT_EQ(List().GetItemText(i, 1), FormatCoefficient(Page().GetRow(n).Coefficient));
        EXPECT_EQ(List().GetItemText(i, 0), Page().GetRow(n).Name);
    }
    // Both lists are brought into the same order because this check is about which rows exist, not
    // where: none may be lost or doubled by sorting.
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(before, after);
}

TEST_F(SummationPage, TheOptimisedNoticeCoversTheListAndClicksChangeNothing)
{
    ASSERT_TRUE(MakeWindow(1));
    m_pCtrl->SetDataMask(31);
    m_pCtrl->RefreshAvailability();
    m_pCtrl->SetOptimizedMode(1);
    EXPECT_TRUE(Page().IsNoticeShown());
    EXPECT_FALSE(List().IsWindowEnabled());
    BSTR text = nullptr;
    Page().m_Notice.GetProperty(DISPID_CAPTION, VT_BSTR, &text);
    EXPECT_STREQ(text,
                 "\nOptimized Indicators Active\nNo Selections Necessary\nAdjust Indicator Periods Only\n");
    SysFreeString(text);
    // The helper's message reaches the page in spite of the disabled list, so the refusal has to
    // come from the page's own handler.
    Click(49);
    EXPECT_FALSE(m_Record.IsSelected(49));
    m_pCtrl->SetOptimizedMode(0);
    EXPECT_FALSE(Page().IsNoticeShown());
    Click(49);
    EXPECT_TRUE(m_Record.IsSelected(49));
}

TEST_F(SummationPage, AnUnchangedSecurityTypeRewritesOnlyTheChangedRows)
{
    ASSERT_TRUE(MakeWindow(1));
    m_pCtrl->SetDataMask(31);
    m_pCtrl->RefreshAvailability();
    // Record and coefficient are changed directly, so the list shows old values until the transfer
    // below, whose argument 1 fills the page.
    m_pCtrl->GetCoefs().Coef[8] = -0.125;
    m_Record.Select(IND_OPEN, TRUE);
    Page().TransferSettings(&m_Record, 1);
    const int row = Page().FindRow(49);
    EXPECT_EQ(List().GetItemText(row, 1), "-0.12500");
    EXPECT_EQ(ImageOf(IND_OPEN), kCategoryRawData + 1);
    // Another security type builds the list anew.
    m_pCtrl->SetSecurityType(2);
    m_pCtrl->SetDataMask(AVAILABLE_CLOSE);
    Page().TransferSettings(&m_Record, 1);
    EXPECT_EQ(List().GetItemCount(), 7); // the moving averages and the four of the close alone
}
