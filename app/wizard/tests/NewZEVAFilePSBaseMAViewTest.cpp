/*
 * Checks the page that chooses the smoothing period and type of the input set. One test walks the
 * static period names without any window; the other loads a page from m_book->inputSet, changes
 * both choices and applies them, while outputSet must stay as it was.
 */
#include "app/wizard/NewZEVAFilePSBaseMAView.h"

#include <gtest/gtest.h>

#include "app/wizard/tests/WizardPageKit.h"
#include "interfaces/_DQXSlider.h"

namespace {

using NewZEVAFilePSBaseMAViewTest = WizardPageTest<CNewZEVAFilePSBaseMAView>;

// Answers 0 if the property call leaves the variable untouched.
LONG SliderPos(CQXSliderCtrl& slider)
{
    LONG position = 0;
    slider.GetProperty(DISPID_QXSLIDER_Pos, VT_I4, &position);
    return position;
}

} // namespace

TEST(NewZEVAFilePSBaseMAView, NamesTheHoldingPeriodOfEachSmoothingPeriod)
{
    // Each pair of neighbours sits on a border, so moving a limit by one fails a row: 13 is still
    // Very Short Term and 14 is already Short Term.
    const std::pair<int, const char*> cases[] = {
        {1, "None"},          {2, "Very Short Term"},     {13, "Very Short Term"},    {14, "Short Term"},
        {25, "Short Term"},   {26, "Minor Intermediate"}, {49, "Minor Intermediate"}, {50, "Intermediate"},
        {99, "Intermediate"}, {100, "Long Term"},         {200, "Long Term"}};
    for (const auto& [period, name] : cases)
        EXPECT_EQ(CNewZEVAFilePSBaseMAView::PeriodCategory(period), name) << period;
}

TEST_F(NewZEVAFilePSBaseMAViewTest, OpensOnTheInputSetsSmoothingAndWritesTheChoiceBack)
{
    m_book->inputSet.SmoothingPeriod = 13;
    m_book->inputSet.SmoothingType = 2;
    // Differs from the input period, so a write to the wrong set would show.
    m_book->outputSet.SmoothingPeriod = 7;
    CNewZEVAFilePSBaseMAView& page = Make();
    EXPECT_EQ(SliderPos(page.m_PeriodSlider), 13);
    EXPECT_EQ(page.m_TypeCombo.GetCount(), 6);
    EXPECT_EQ(page.m_TypeCombo.GetCurSel(), 2);
    EXPECT_EQ(Text(page.m_Category), "Very Short Term");
    CString last;
    page.m_TypeCombo.GetLBText(5, last);
    EXPECT_EQ(last, "Difference");

    // The slider reports a new position; the category follows it at once.
    page.m_PeriodSlider.SetProperty(DISPID_QXSLIDER_Pos, VT_I4, 100L);
    page.ShowPeriodCategory(100);
    EXPECT_EQ(Text(page.m_Category), "Long Term");
    // Type 1 replaces the 2 loaded at the start, so the value read back can only come from the
    // combo box.
    Choose(page.m_TypeCombo, 1);
    EXPECT_TRUE(page.ApplyPage(nullptr));
    EXPECT_EQ(m_book->inputSet.SmoothingPeriod, 100);
    EXPECT_EQ(m_book->inputSet.SmoothingType, 1);
    EXPECT_EQ(m_book->outputSet.SmoothingPeriod, 7);
    EXPECT_EQ(page.m_nHelpId, 428u);
}
