/*
 * Tests the page that edits the optimiser's ranges for input period, complexity and prediction,
 * each with a low and a high slider. The fixture selects a chosen number of inputs in the file,
 * because that number limits the input period. A test then sets m_optimiser, calls Make to load
 * the page, works the controls and reads back the sliders or, after Apply, m_optimiser. A second
 * fixture loads a list of control libraries to check the captions beside the sliders.
 */
#include "servers/zevaconfig/EditSolutionsParams.h"

#include <gtest/gtest.h>

#include "interfaces/_DQXSlider.h"
#include "servers/zevaconfig/ZEVAConfigImp.h"
#include "servers/zevaconfig/ZEVAConfigResource.h"
#include "servers/zevaconfig/tests/ConfigTestRig.h"
#include "uilib/testing/FakeQXControls.h"

using namespace configrig;

namespace {

// Plain fixture of the page, using the base's default controls. UseInputs must run before Make for
// the page to load with that input count.
class NetParamsPageTest : public PageTestBase<CEditSolutionsParams> {
protected:
    void SetUp() override
    {
        PageTestBase::SetUp();
        Fill("bg");
    }
    // The file's input set selects this many single-input indicators.
    void UseInputs(int count)
    {
        // Clears the file's selection first, so the count depends on this call alone.
        for (int n = 0; n < kIndicatorCount; ++n)
            m_book->inputSet.Select(n, FALSE);
        for (int n = 0, chosen = 0; n < kIndicatorCount && chosen < count; ++n) {
            // An indicator may bring several inputs, so each candidate is tried alone in a scratch
            // record. Those that do not count as exactly one input are skipped, which makes the
            // number of selected indicators equal the number of inputs.
            TTupleInfo<float> probe;
            for (int k = 0; k < kIndicatorCount; ++k)
                probe.Select(k, k == n);
            probe.CountInputs();
            if (probe.InputCount != 1) continue;
            m_book->inputSet.Select(n, TRUE);
            ++chosen;
        }
    }
    int Pos(CQXSliderCtrl& slider)
    {
        LONG position = 0;
        slider.GetProperty(DISPID_QXSLIDER_Pos, VT_I4, &position);
        return position;
    }
    // The range the page last gave a slider.
    std::pair<long, long> Range(CQXSliderCtrl& slider)
    {
        CFakeQXControl* fake = CFakeQXControl::FromWindow(slider.GetSafeHwnd());
        EXPECT_NE(fake, nullptr);
        // Searched from the newest call backwards, since a page can set the range more than once.
        // {-1, -1} means that no range was set.
        for (auto call = fake->m_calls.rbegin(); call != fake->m_calls.rend(); ++call)
            if (call->id == DISPID_QXSLIDER_SetRange) return {call->args[0].lVal, call->args[1].lVal};
        return {-1, -1};
    }
    CQXSliderCtrl& InputLow() { return m_page->m_LowSliders[CEditSolutionsParams::kInputPeriod]; }
    CQXSliderCtrl& InputHigh() { return m_page->m_HighSliders[CEditSolutionsParams::kInputPeriod]; }
};

} // namespace

TEST(InputPeriodBounds, TheSliderRangeIsNeverEmpty)
{
    // The maxima follow 150 / inputs, cut to a whole number: 150 / 8 gives 18 and 150 / 30 gives
    // 5. For 60 inputs that would be 2, below the minimum, so it is held at 3. No inputs must not
    // divide by zero and gives the full 150.
    const struct {
        int inputs, min, max;
    } cases[] = {{0, 3, 150}, {1, 3, 150}, {8, 3, 18}, {30, 3, 5}, {50, 3, 3}, {60, 3, 3}};
    for (const auto& c : cases) {
        const TInputPeriodBounds b = InputPeriodBounds(c.inputs);
        EXPECT_EQ(b.min, c.min) << c.inputs;
        EXPECT_EQ(b.max, c.max) << c.inputs;
    }
    // The default maximum follows 100 / inputs in the same way: 100 / 8 gives 12, and no inputs
    // give 100.
    EXPECT_EQ(DefaultInputPeriod(8).min, 1);
    EXPECT_EQ(DefaultInputPeriod(8).max, 12);
    EXPECT_EQ(DefaultInputPeriod(0).max, 100);
}

TEST_F(NetParamsPageTest, ThirtyInputsLimitTheInputPeriodToFive)
{
    UseInputs(30);
    // Both ends lie outside the allowed 3 to 5, so loading has to pull 2 up to 3 and 10 down to 5.
    m_optimiser->inputPeriod = TRange<int>(2, 10);
    CEditSolutionsParams* page = Make();
    EXPECT_EQ(page->m_nInputCount, 30);
    EXPECT_EQ(Range(InputLow()), (std::pair<long, long>{3, 5}));
    EXPECT_EQ(Range(InputHigh()), (std::pair<long, long>{3, 5}));
    EXPECT_EQ(Pos(InputHigh()), 5);
    EXPECT_EQ(Pos(InputLow()), 3);
}

TEST_F(NetParamsPageTest, EightInputsDefaultToTheDividedPeriods)
{
    UseInputs(8);
    // Set away from the defaults, so that the reset of the prediction to 1..1 and of its flag can
    // be seen.
    m_optimiser->optimizePrediction = TRUE;
    m_optimiser->prediction = TRange<int>(3, 9);
    Make();
    Click(IDC_CONFIG_DEFAULT);
    EXPECT_EQ(m_optimiser->inputPeriod.m_Min, 3); // nothing before Apply
    Click(IDC_CONFIG_APPLY);
    EXPECT_EQ(m_optimiser->inputPeriod.m_Min, 1);
    EXPECT_EQ(m_optimiser->inputPeriod.m_Max, 12);
    EXPECT_DOUBLE_EQ(m_optimiser->complexity.m_Min, 0.05);
    EXPECT_DOUBLE_EQ(m_optimiser->complexity.m_Max, 0.5);
    EXPECT_EQ(m_optimiser->prediction.m_Min, 1);
    EXPECT_EQ(m_optimiser->prediction.m_Max, 1);
    EXPECT_FALSE(m_optimiser->optimizePrediction);
    EXPECT_TRUE(m_optimiser->optimizeInputPeriod);
    EXPECT_EQ(m_view.fileModified, 1);
    ExpectClean();
}

// When a variable is not optimised, its single value is the high slider's. Apply writes that value
// to both ends, so 2..7 becomes 7..7 and the old low end is lost.
TEST_F(NetParamsPageTest, AVariableNotOptimisedIsWrittenAtItsHighEnd)
{
    UseInputs(2);
    m_optimiser->optimizePrediction = FALSE;
    m_optimiser->optimizeInputPeriod = FALSE;
    m_optimiser->prediction = TRange<int>(2, 7);
    m_optimiser->inputPeriod = TRange<int>(4, 20);
    m_optimiser->complexity = TRange<double>(0.07, 0.29);
    CEditSolutionsParams* page = Make();
    EXPECT_FALSE(Enabled(IDC_NET_PREDICTION_LOW));
    EXPECT_TRUE(Enabled(IDC_NET_COMPLEXITY_LOW));
    // The slider holds whole percents. 0.29 * 100 comes out just under 29 in binary floating
    // point, so cutting it to an integer would show 28; the conversion has to round.
    EXPECT_EQ(Pos(page->m_HighSliders[CEditSolutionsParams::kComplexity]), 29);
    // Nothing was edited by hand, so the page is marked as modified before Apply.
    page->SetModified();
    Click(IDC_CONFIG_APPLY);
    EXPECT_EQ(m_optimiser->prediction.m_Min, 7);
    EXPECT_EQ(m_optimiser->prediction.m_Max, 7);
    EXPECT_EQ(m_optimiser->inputPeriod.m_Min, 20);
    EXPECT_EQ(m_optimiser->inputPeriod.m_Max, 20);
    EXPECT_DOUBLE_EQ(m_optimiser->complexity.m_Min, 0.07);
    EXPECT_DOUBLE_EQ(m_optimiser->complexity.m_Max, 0.29);
}

TEST_F(NetParamsPageTest, DraggingTheLowEndPastTheHighEndCarriesIt)
{
    UseInputs(1);
    m_optimiser->inputPeriod = TRange<int>(5, 10);
    CEditSolutionsParams* page = Make();
    // Moves the control and then calls the page's handler directly, in place of a real drag. 14
    // passes the high end of 10, which must follow to 14.
    InputLow().SetProperty(DISPID_QXSLIDER_Pos, VT_I4, 14);
    page->OnLowPosition(CEditSolutionsParams::kInputPeriod, 14);
    EXPECT_EQ(Pos(InputHigh()), 14);
    page->OnLowStopSliding(CEditSolutionsParams::kInputPeriod);
    // Checked after the stop: by then the carried high end is in m_High too, not just on its
    // slider.
    EXPECT_EQ(page->m_High[CEditSolutionsParams::kInputPeriod], 14);
    EXPECT_EQ(page->IsModified(), 1);
}

TEST_F(NetParamsPageTest, DynamicHiddenNeuronsDisableTheComplexityCheck)
{
    m_optimiser->cascade = FALSE;
    Make();
    EXPECT_TRUE(Enabled(IDC_NET_COMPLEXITY_CHECK));
    m_optimiser->cascade = TRUE;
    Click(IDC_CONFIG_CANCEL);
    // A direct call reloads the controls from m_optimiser whatever the state of the Cancel button.
    m_page->OnCancel();
    EXPECT_FALSE(Enabled(IDC_NET_COMPLEXITY_CHECK));
    EXPECT_FALSE(Enabled(IDC_NET_COMPLEXITY_HIGH_VALUE));
}

TEST(NetParamsPageTable, TheFilesFourthViewMakesThePage)
{
    // The factory returns the base type, so the cast tells which page was made; it gives null for
    // another class.
    const std::unique_ptr<CEditConfigBase> made = MakeConfigPage(4, 4);
    EXPECT_NE(dynamic_cast<CEditSolutionsParams*>(made.get()), nullptr);
}

namespace {

// Names the control libraries for the base to use, where NetParamsPageTest takes the base's
// default.
class NetParamsPageWithControlsTest : public PageTestBase<CEditSolutionsParams> {
protected:
    NetParamsPageWithControlsTest()
        : PageTestBase({"QXSlider.so", "QXStatic.so", "QXButton.so", "QXGroup.so", "QXCheck.so"})
    {}
    void SetUp() override
    {
        PageTestBase::SetUp();
        Fill("bg");
    }
};

} // namespace

TEST_F(NetParamsPageWithControlsTest, EachSlidersValueShowsBesideItAndANotOptimisedLowEndShowsNone)
{
    m_optimiser->optimizeInputPeriod = TRUE;
    m_optimiser->optimizeComplexity = TRUE;
    m_optimiser->optimizePrediction = FALSE;
    m_optimiser->complexity = TRange<double>(0.05, 0.5);
    m_optimiser->prediction = TRange<int>(2, 7);
    CEditSolutionsParams* page = Make();
    const struct {
        UINT value;
        const char* shown;
    } cases[] = {{IDC_NET_COMPLEXITY_LOW_VALUE, "5%"},
                 {IDC_NET_COMPLEXITY_HIGH_VALUE, "50%"},
                 {IDC_NET_PREDICTION_LOW_VALUE, ""},
                 {IDC_NET_PREDICTION_HIGH_VALUE, "7"}};
    for (const auto& c : cases)
        EXPECT_EQ(Caption(Item(c.value)), c.shown) << c.value;
    // The input period shows whatever its sliders hold.
    LONG low = 0, high = 0;
    // This test does not set the input count that limits the period, so the captions are compared
    // with the sliders instead of fixed numbers.
    page->m_LowSliders[CEditSolutionsParams::kInputPeriod].GetProperty(DISPID_QXSLIDER_Pos, VT_I4, &low);
    page->m_HighSliders[CEditSolutionsParams::kInputPeriod].GetProperty(DISPID_QXSLIDER_Pos, VT_I4, &high);
    EXPECT_EQ(Caption(Item(IDC_NET_INPUT_LOW_VALUE)), std::to_string(low));
    EXPECT_EQ(Caption(Item(IDC_NET_INPUT_HIGH_VALUE)), std::to_string(high));
}
