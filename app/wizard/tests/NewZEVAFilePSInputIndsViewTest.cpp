/*
 * Checks the page that holds the indicator window for a new file's inputs. Showing the page passes
 * the security type, data mask, symbol and optimise switch from the book and the engine into the
 * window; ApplyPage takes the window's choices back into the input set and rebuilds the output set
 * from them. Several tests therefore change the shared settings after Make and call ShowPage
 * again, since the window does not follow them in between.
 */
#include "app/wizard/NewZEVAFilePSInputIndsView.h"

#include <gtest/gtest.h>

#include "app/wizard/WizardResource.h"
#include "app/wizard/tests/WizardPageKit.h"

namespace {

constexpr const char* kOptimizedText =
    "Optimized Indicators Active, no selections are necessary since this will be "
    "automatically optimized during training, Adjust Indicator Periods only";

class NewZEVAFilePSInputIndsViewTest : public WizardPageTest<CNewZEVAFilePSInputIndsView> {
protected:
    void SetUp() override
    {
        WizardPageTest::SetUp();
        m_data.InputIndicators = &m_book->inputSet;
        m_data.OutputIndicators = &m_book->outputSet;
        m_book->symbol = "IBM";
    }
    // Nothing but the given indicators and series in the input set.
    void SelectInputs(std::initializer_list<int> selected)
    {
        // Works on the book's own set, so it has to run before the page is made from it.
        TIndicatorSettings& inputs = m_book->inputSet;
        for (int n = 0; n < kIndicatorCount; ++n)
            inputs.Select(n, FALSE);
        for (int n : selected)
            inputs.Select(n, TRUE);
    }
    // Makes and shows the page, then lets waiting messages run so that the window has settled
    // before a test looks at it.
    CNewZEVAFilePSInputIndsView& Shown()
    {
        CNewZEVAFilePSInputIndsView& page = Make();
        page.ShowPage(SW_SHOW);
        PumpUntilIdle();
        return page;
    }
};

} // namespace

TEST_F(NewZEVAFilePSInputIndsViewTest, TheDataMaskFollowsTheSecurityType)
{
    // The intraday flag matters for a future, where 1 gives 15 and 0 gives 31; a stock keeps 31
    // even with the flag set. An option and the unlisted type 7 both get an empty mask of 0.
    const struct {
        SHORT type;
        LONG intraday;
        WORD mask;
    } cases[] = {{wizardpage::kFund, 0, 1},    {wizardpage::kFuture, 1, 15},
                 {wizardpage::kFuture, 0, 31}, {wizardpage::kStock, 1, 31},
                 {wizardpage::kIndex, 0, 31},  {wizardpage::kForex, 0, 31},
                 {wizardpage::kOption, 0, 0},  {7, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(CNewZEVAFilePSInputIndsView::DataMaskFor(c.type, c.intraday), c.mask) << c.type;

    // A show hands the window what the earlier pages left: here a fund, then a future's intraday data.
    m_book->type = wizardpage::kFund;
    CNewZEVAFilePSInputIndsView& page = Shown();
    EXPECT_EQ(page.m_nHelpId, 430u);
    EXPECT_EQ(page.m_Indicators.GetCoefs().DataMask, 1);
    EXPECT_EQ(page.m_Indicators.GetCoefs().SecurityType, wizardpage::kFund);
    EXPECT_EQ(page.m_Indicators.m_strSymbol, "IBM");
    m_book->type = wizardpage::kFuture;
    m_book->intraday = 1;
    m_book->symbol = "@ES#";
    // The book changed after the page was made; a second show on the same page must pick up all
    // three values.
    page.ShowPage(SW_SHOW);
    EXPECT_EQ(page.m_Indicators.GetCoefs().DataMask, 15);
    EXPECT_EQ(page.m_Indicators.GetCoefs().SecurityType, wizardpage::kFuture);
    EXPECT_EQ(page.m_Indicators.m_strSymbol, "@ES#");
    EXPECT_TRUE(page.IsWindowVisible());
    page.ShowPage(SW_HIDE);
    EXPECT_FALSE(page.IsWindowVisible());
}

TEST_F(NewZEVAFilePSInputIndsViewTest, ApplyWithNothingChosenStillSelectsCloseInBothSets)
{
    SelectInputs({});
    // These output values are leftovers that must vanish: after ApplyPage only Close may be
    // selected and the period must be back at its default, not 77.
    m_book->outputSet.Select(3, TRUE);
    m_book->outputSet.Select(IND_VOLUME, TRUE);
    m_book->outputSet.SmoothingPeriod = 77;
    m_book->type = wizardpage::kStock;
    CNewZEVAFilePSInputIndsView& page = Shown();
    EXPECT_TRUE(page.ApplyPage(nullptr));
    const TIndicatorSettings& in = m_book->inputSet;
    const TIndicatorSettings& out = m_book->outputSet;
    EXPECT_TRUE(in.IsSelected(IND_CLOSE));
    EXPECT_TRUE(out.IsSelected(IND_CLOSE));
    for (int n = 0; n < kIndicatorCount; ++n)
        EXPECT_EQ(out.IsSelected(n), n == IND_CLOSE) << n;
    EXPECT_EQ(out.SmoothingPeriod, TIndicatorSettings().SmoothingPeriod)
        << "the output starts from its defaults";
    EXPECT_EQ(m_data.IndicatorWindowsText, page.m_Indicators.GetSummaryText());
}

TEST_F(NewZEVAFilePSInputIndsViewTest, TheOutputSetMirrorsTheRawSeriesTheInputsNeed)
{
    // Open is left out here but preselected in the output set below, so the output has to drop it
    // as well as gain the four series that the inputs use.
    SelectInputs({46, IND_CLOSE, IND_HIGH, IND_LOW, IND_VOLUME});
    m_book->outputSet.Select(IND_OPEN, TRUE);
    m_book->type = wizardpage::kIndex;
    CNewZEVAFilePSInputIndsView& page = Shown();
    // Changed in the window only, while the book still says index. ApplyPage must carry the
    // window's type into the book, not the other way round.
    page.m_Indicators.SetSecurityType(wizardpage::kForex);
    EXPECT_TRUE(page.ApplyPage(nullptr));
    const TIndicatorSettings& out = m_book->outputSet;
    const struct {
        int series;
        bool selected;
    } cases[] = {{IND_CLOSE, true}, {IND_HIGH, true}, {IND_LOW, true}, {IND_VOLUME, true}, {IND_OPEN, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(m_book->inputSet.IsSelected(c.series), c.selected) << c.series;
        EXPECT_EQ(out.IsSelected(c.series), c.selected) << c.series;
    }
    // The oscillator brings the two averages it is made of.
    EXPECT_EQ(m_data.IndicatorWindowsText,
              "Moving Average Oscillator, Moving Avg 2, Moving Avg 3, Volume, High, Low");
    EXPECT_EQ(m_book->type, wizardpage::kForex) << "the engine takes the window's security type";
}

TEST_F(NewZEVAFilePSInputIndsViewTest, TheDescriptionAndTheWindowFollowOptimizeIndicators)
{
    m_genetics->optimizeIndicators = FALSE;
    CNewZEVAFilePSInputIndsView& page = Shown();
    EXPECT_EQ(
        page.GetDescription(),
        "Select which indicators to use for the Prediction System's inputs or click the \"Analysis\" tab to "
        "have the indicators automatically selected");
    CListCtrlExt& list = page.m_Indicators.m_Summation.m_List;
    EXPECT_TRUE(list.IsWindowEnabled());

    // Switched on by the training options page: the window learns of it at the next show.
    m_genetics->optimizeIndicators = TRUE;
    // The description reads the engine switch on every call, so it changes at once, whereas the
    // list stays enabled until the next show. Hiding the page does not count as one.
    EXPECT_EQ(page.GetDescription(), kOptimizedText);
    page.ShowPage(SW_HIDE);
    EXPECT_TRUE(list.IsWindowEnabled());
    page.ShowPage(SW_SHOW);
    EXPECT_FALSE(list.IsWindowEnabled());
    // The same path has to work backwards: switching off and showing again opens the list.
    m_genetics->optimizeIndicators = FALSE;
    page.ShowPage(SW_SHOW);
    EXPECT_TRUE(list.IsWindowEnabled());
}

TEST_F(NewZEVAFilePSInputIndsViewTest, ATabShowsItsIndicatorPage)
{
    CNewZEVAFilePSInputIndsView& page = Shown();
    // Stops here on a mismatch, because the test relies on tab n standing for indicator page n.
    ASSERT_EQ(page.m_Tab.GetItemCount(), kIndicatorPageCount);
    EXPECT_EQ(page.m_Indicators.GetCurrentPage(), 0);
    // SetCurSel sends no TCN_SELCHANGE to the parent, so the notification is built and sent by
    // hand.
    page.m_Tab.SetCurSel(3);
    NMHDR header{page.m_Tab.GetSafeHwnd(), IDC_INPUTS_TAB, TCN_SELCHANGE};
    page.SendMessage(WM_NOTIFY, IDC_INPUTS_TAB, reinterpret_cast<LPARAM>(&header));
    PumpUntilIdle();
    EXPECT_EQ(page.m_Indicators.GetCurrentPage(), 3);
    EXPECT_TRUE(page.m_Indicators.GetPage(3)->IsWindowVisible());
    EXPECT_FALSE(page.m_Indicators.GetPage(0)->IsWindowVisible());
}
