/*
 * Exercises the indicator selection rules as plain functions, then the same rules through
 * offscreen pages of the indicator window. The rule tests need no window: they feed masks, records
 * and coefficients in and compare results. The window tests share the fixture's m_Record, which
 * MakeWindow hands to the control, with its argument as the input mode. Page handlers write to
 * that record and to the coefficient array from GetCoefs, so a test sets up the record, makes the
 * window, drives one page, then checks record, controls and coefficients together. Tests that need
 * computed coefficients must call Load after MakeWindow.
 */
#include "graphs/IndicatorWndsBase.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "foundation/analysis/MathHelpers.h"
#include "graphs/tests/IndicatorTestKit.h"
#include "platform/core/MessageBoxHook.h"

using indicatortest::IndicatorWindowTest;

namespace {

// Walks the whole number range, so that comparing the resulting set with an expected one catches a
// selection too many as well as one missing.
std::set<int> Selected(const TTupleInfo<float>& r)
{
    std::set<int> out;
    for (int n = 0; n < kIndicatorCount; ++n)
        if (r.IsSelected(n)) out.insert(n);
    return out;
}

BOOL CheckOf(CWnd& control)
{
    return GetControlCheck(control);
}

// The value starts as FALSE, so a GetProperty that writes nothing makes the control count as
// disabled.
BOOL EnabledOf(CWnd& control)
{
    BOOL on = FALSE;
    control.GetProperty(DISPID_ENABLED, VT_BOOL, &on);
    return on;
}

// The BSTR handed back belongs to the caller, so it is copied into the CString first and freed
// afterwards. A null one gives an empty text, and SysFreeString accepts null.
CString TextOf(CWnd& control)
{
    BSTR text = nullptr;
    control.GetProperty(DISPID_CAPTION, VT_BSTR, &text);
    CString out(text ? text : "");
    SysFreeString(text);
    return out;
}

} // namespace

// ---- the rules ------------------------------------------------------------------------------------

TEST(IndicatorRules, NeededColumnsCountOnlyInInputModeAndOnlyThePriceColumns)
{
    // The masks are sums of bits: 29 is 1 + 4 + 8 + 16, so 13 lacks the 16 and 28 lacks the 1, and
    // either gap is enough for FALSE. A needed value of 128 lies outside the column bits, so it
    // asks for nothing even when no column is available.
    const struct {
        WORD available, needed;
        int inputMode;
        BOOL expected;
    } cases[] = {
        {0, 29, 0, TRUE},                                            // input mode 0 asks nothing
        {29, 29, 1, TRUE},                                           // close, high, low, volume
        {13, 29, 1, FALSE},                                          // no volume
        {28, 29, 1, FALSE},                                          // no close
        {31, 2, 1, TRUE},      {29, 2, 1, FALSE}, {0, 128, 1, TRUE}, // a bit outside the columns is ignored
        {1, 1 | 128, 1, TRUE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HasNeededColumns(c.available, c.needed, c.inputMode), c.expected)
            << c.available << " " << c.needed << " " << c.inputMode;
}

TEST(IndicatorRules, RestrictingKeepsTheCatalogueAndRecomputesTheRawFlagsFromTheSelection)
{
    // With everything selected beforehand, whatever is absent afterwards was removed by the
    // restriction itself.
    TTupleInfo<float> all;
    for (int n = 0; n < kIndicatorCount; ++n)
        all.Select(n, TRUE);
    RestrictToCatalogue(all);
    // The open follows indicator 90 only, which the catalogue does not keep.
    const std::set<int> kept{1,  11, 13, 19, 27, 44,  45,  46,  48,  49,
                             55, 76, 81, 85, 89, 111, 112, 113, 114, 115};
    EXPECT_EQ(Selected(all), kept);

    // The raw flags chosen by hand do not survive: high, low and volume go because 13 does not
    // need them, and 90 goes because it is not in the catalogue. The close appears although nobody
    // selected it, since 13 is computed from it.
    TTupleInfo<float> one;
    for (int n : {int(IND_HIGH), int(IND_LOW), int(IND_VOLUME), 13, 90})
        one.Select(n, TRUE);
    RestrictToCatalogue(one);
    EXPECT_EQ(Selected(one), (std::set<int>{13, IND_CLOSE}));

    // The opposite direction: from 55 alone, the four columns it is computed from are added.
    TTupleInfo<float> mfi;
    mfi.Select(55, TRUE);
    RestrictToCatalogue(mfi);
    EXPECT_EQ(Selected(mfi), (std::set<int>{55, IND_HIGH, IND_LOW, IND_CLOSE, IND_VOLUME}));
}

TEST(IndicatorRules, CoefficientsShowFiveSignedDecimalsAndNaForNone)
{
    // Exactly zero stands for "no coefficient", and -0.0 compares equal to it. The 1e-7 case
    // rounds to zero in five decimals but is still a value, so it keeps its sign instead of
    // turning into "na".
    const struct {
        double value;
        const char* text;
    } cases[] = {{0.0, "na"}, {-0.0, "na"}, {-0.25, "-0.25000"}, {0.25, "+0.25000"}, {1e-7, "+0.00000"}};
    for (const auto& c : cases)
        EXPECT_EQ(FormatCoefficient(c.value), c.text) << c.value;
}

TEST(IndicatorRules, TheAutomaticChoiceTakesTheSmallestMagnitudeAndTheFirstOfEqualValues)
{
    // Two steps explain the ties. The smallest magnitude is found with a later equal one replacing
    // an earlier one, then the first argument equal to that signed value gives the index. For 0.3,
    // -0.3, 0.5 the value is -0.3, hence 1; for 0.2 three times the value is 0.2, hence 0. Three
    // zeros mean nothing was computed and give -1.
    const struct {
        double a, b, c;
        int chosen;
    } cases[] = {
        {0.3, -0.3, 0.5, 1}, // the tie in magnitude goes to b, the first equal to it
        {0.0, 0.0, 0.0, -1}, {0.5, 0.1, -0.1, 2}, {0.2, 0.2, 0.2, 0}, {-0.4, 0.0, 0.0, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseSmallestMagnitude(c.a, c.b, c.c, nullptr), c.chosen)
            << c.a << " " << c.b << " " << c.c;
}

TEST(IndicatorRules, TheCatalogueAgreesWithTheIndicatorsDataMasks)
{
    for (const auto& e : kIndicatorCatalogue) {
        // Comparing addresses also proves the numbers unique: with a duplicate, the lookup could
        // return just one of the two entries and the other would fail.
        EXPECT_EQ(FindCatalogueEntry(e.Number), &e);
        // Pages 2 to 5 select exactly the columns the indicator is computed from.
        if (e.Page >= 2 && e.Page <= 5) {
            EXPECT_EQ(e.RawInputs, GetIndicatorDataMask(e.Number)) << e.Number;
        }
    }
    // The leading entries must stand in slot order, so that one index serves both the catalogue
    // and the coefficient array. Adding an entry in their midst means renumbering the slots after
    // it.
    for (int slot = 0; slot < kIndicatorCoefCount; ++slot)
        EXPECT_EQ(kIndicatorCatalogue[slot].Slot, slot);
}

// ---- the pages, offscreen ---------------------------------------------------------------------------

TEST_F(IndicatorWindowTest, ChoosingAMomentumIndicatorInInputModeClearsItsSiblingsAndSelectsItsColumns)
{
    // Two siblings are selected at once, a state the page itself would not produce, to show that
    // the toggle clears all of them and not just one.
    m_Record.Select(1, TRUE);
    m_Record.Select(76, TRUE);
    ASSERT_TRUE(MakeWindow(1));
    CIndicatorWnds2& page = m_pCtrl->m_Page2;
    page.ToggleIndicator(55);
    EXPECT_FALSE(m_Record.IsSelected(1));
    EXPECT_FALSE(m_Record.IsSelected(76));
    for (int n : {55, int(IND_HIGH), int(IND_LOW), int(IND_CLOSE), int(IND_VOLUME)})
        EXPECT_TRUE(m_Record.IsSelected(n)) << n;
    // The radios follow the catalogue order of the page: 1, 55, 76. The middle one is therefore
    // the one ticked.
    EXPECT_FALSE(CheckOf(page.m_Radio[0]));
    EXPECT_TRUE(CheckOf(page.m_Radio[1]));
    EXPECT_FALSE(CheckOf(page.m_Radio[2]));
    // A second click deselects it again.
    page.ToggleIndicator(55);
    EXPECT_FALSE(m_Record.IsSelected(55));
}

TEST_F(IndicatorWindowTest, OutsideInputModeAToggleKeepsTheOthersAndSelectsNoColumns)
{
    // With input mode 0 the page is no longer exclusive: 1 stays beside 55, and the exact set
    // shows that no raw column was added for either.
    m_Record.Select(1, TRUE);
    ASSERT_TRUE(MakeWindow(0));
    m_pCtrl->m_Page2.ToggleIndicator(55);
    EXPECT_EQ(Selected(m_Record), (std::set<int>{1, 55}));
}

TEST_F(IndicatorWindowTest, DataWithoutVolumeDisablesAndClearsTheIndicatorsThatNeedIt)
{
    for (int n : {1, 27, int(IND_VOLUME), int(IND_HIGH)})
        m_Record.Select(n, TRUE);
    ASSERT_TRUE(MakeWindow(1));
    // Slot 3 holds the coefficient of indicator 1. A nonzero value is planted so that its clearing
    // below can be seen.
    m_pCtrl->GetCoefs().Coef[3] = 0.4;
    // SetDataMask is followed by RefreshAvailability, which brings the pages, the record and the
    // coefficients in line with the new mask. Here the volume alone is missing.
    m_pCtrl->SetDataMask(AVAILABLE_CLOSE | AVAILABLE_OPEN | AVAILABLE_HIGH | AVAILABLE_LOW);
    m_pCtrl->RefreshAvailability();
    CIndicatorWnds2& momentum = m_pCtrl->m_Page2;
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(EnabledOf(momentum.m_Radio[i])) << i;
        EXPECT_FALSE(CheckOf(momentum.m_Radio[i])) << i;
    }
    EXPECT_FALSE(EnabledOf(m_pCtrl->m_Page6.m_Check[1])); // Volume
    EXPECT_TRUE(EnabledOf(m_pCtrl->m_Page6.m_Check[2]));  // High
    EXPECT_TRUE(EnabledOf(m_pCtrl->m_Page3.m_Radio[0]));  // Directional Movement
    EXPECT_FALSE(m_Record.IsSelected(1));
    EXPECT_FALSE(m_Record.IsSelected(IND_VOLUME));
    // Indicator 27 does not need the volume, so its selection must outlive the refresh that drops
    // 1 and the volume flag.
    EXPECT_TRUE(m_Record.IsSelected(27));
    EXPECT_EQ(m_pCtrl->GetCoefs().Coef[3], 0.0);
}

TEST_F(IndicatorWindowTest, ARawColumnASelectedIndicatorNeedsCannotBeUnchecked)
{
    m_Record.Select(11, TRUE);
    ASSERT_TRUE(MakeWindow(1));
    CIndicatorWnds6& raw = m_pCtrl->m_Page6;
    // Nobody selected the high: making the window in input mode added it because 11 needs it. The
    // refusal tested below depends on this.
    ASSERT_TRUE(m_Record.IsSelected(IND_HIGH));
    ScopedMessageBoxRecorder boxes;
    // The handler is called directly, so the check box is first put into the state a click would
    // leave it in. A refusal then has to restore the tick as well as keep the record's flag.
    SetControlCheck(raw.m_Check[2], FALSE); // the user clears "High"
    raw.OnRawClicked(IND_HIGH);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text,
              CString("High Value Required for Other Indicators.\nChange Selections and Try Again"));
    EXPECT_TRUE(m_Record.IsSelected(IND_HIGH));
    EXPECT_TRUE(CheckOf(raw.m_Check[2]));
    // The open is needed by nothing: it goes without a word.
    m_Record.Select(IND_OPEN, TRUE);
    SetControlCheck(raw.m_Check[0], FALSE);
    raw.OnRawClicked(IND_OPEN);
    // The count runs on from the first click, so a value still at 1 means that this one raised no
    // box.
    EXPECT_EQ(boxes.Count(), 1u);
    EXPECT_FALSE(m_Record.IsSelected(IND_OPEN));
}

TEST_F(IndicatorWindowTest, TheOscillatorKeepsItsTwoPeriodsApartAndFallsBackAtTheSpinsEnds)
{
    // The names are shifted by one: the record's MA1Period belongs to the 2nd average's controls
    // (m_MA2Period, m_MA2Spin) and MA2Period to the 3rd's. Both periods start at 30, which the
    // oscillator does not allow, so showing the page moves the 3rd to 31.
    m_Record.Select(kIndMAOscillator, TRUE);
    m_Record.MA1Period = 30;
    m_Record.MA2Period = 30;
    ASSERT_TRUE(MakeWindow(1));
    ASSERT_TRUE(Load(indicatortest::SharedPriceFile()));
    CIndicatorWnds1& page = m_pCtrl->m_Page1;
    m_pCtrl->ShowPage(1);
    CString third;
    page.m_MA3Period.GetWindowText(third);
    EXPECT_EQ(third, "31");
    // While the oscillator is selected its averages are required: their boxes are ticked and the
    // 2nd's is locked.
    EXPECT_FALSE(EnabledOf(page.m_MA2));
    EXPECT_TRUE(CheckOf(page.m_MA3));

    // The spin has already moved when the message arrives, so shown is the new position and step
    // just tells the direction. In the first case 29 has moved to 30, which the other average
    // holds, so the result is 30 + 1 = 31. From 199 the step lands on the taken 200, and 201 is
    // out of range, so 199 comes back. In the ordinary case 21 stays 21: the step is not added
    // again.
    const struct {
        bool second; // the 2nd average's spin, else the 3rd's
        int ma1, ma2, shown, step;
        int expectedOwn;
    } cases[] = {
        {true, 29, 30, 30, 1, 31},     // onto the 3rd's period: one further
        {true, 31, 30, 30, -1, 29},    // and downwards
        {true, 199, 200, 200, 1, 199}, // past the top: back to its own period
        {true, 2, 1, 1, -1, 2},        // past the bottom
        {false, 50, 49, 50, 1, 51},    // the 3rd's spin mirrors it
        {true, 20, 30, 21, 1, 21},     // an ordinary step
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ma1 << " " << c.ma2 << " " << c.shown << " " << c.step);
        m_Record.MA1Period = c.ma1;
        m_Record.MA2Period = c.ma2;
        CSpinCtrlExt& spin = c.second ? page.m_MA2Spin : page.m_MA3Spin;
        // The position must be set before the message is sent, because the message carries the
        // step but not the position.
        spin.SetPos(c.shown);
        page.SendMessage(UM_SPINDELTA, static_cast<WPARAM>(spin.GetIdentifier()), c.step);
        EXPECT_EQ(c.second ? m_Record.MA1Period : m_Record.MA2Period, c.expectedOwn);
        EXPECT_EQ(static_cast<int>(spin.GetPos()), c.expectedOwn);
    }
    // The steps recomputed the three coefficients from the loaded close.
    EXPECT_NE(m_pCtrl->GetCoefs().Coef[1], 0.0);
    EXPECT_EQ(TextOf(page.m_MA2Coef), FormatCoefficient(m_pCtrl->GetCoefs().Coef[1]));
}

TEST_F(IndicatorWindowTest, WithoutDataASpinStepOnlyMovesTheSpin)
{
    m_Record.MA1Period = 30;
    ASSERT_TRUE(MakeWindow(1));
    CIndicatorWnds1& page = m_pCtrl->m_Page1;
    // The spin shows 31 as after a real step, yet without a loaded file the record keeps 30 and no
    // coefficient appears.
    page.m_MA2Spin.SetPos(31);
    page.SendMessage(UM_SPINDELTA, static_cast<WPARAM>(page.m_MA2Spin.GetIdentifier()), 1);
    EXPECT_EQ(m_Record.MA1Period, 30);
    EXPECT_EQ(m_pCtrl->GetCoefs().Coef[1], 0.0);
}

TEST_F(IndicatorWindowTest, TheAutomaticChoiceOnEachPage)
{
    ASSERT_TRUE(MakeWindow(1));
    // This points into the control's own array, so values written here are what each AutoSelect
    // weighs.
    double* coef = m_pCtrl->GetCoefs().Coef;
    // Page 2: equal magnitudes of opposite sign choose the later one.
    coef[3] = 0.3, coef[4] = -0.3, coef[5] = 0.5;
    m_pCtrl->m_Page2.AutoSelect();
    EXPECT_TRUE(m_Record.IsSelected(55));
    EXPECT_FALSE(m_Record.IsSelected(1));
    EXPECT_FALSE(m_Record.IsSelected(76));
    // Page 3 with nothing computed keeps what it had.
    m_Record.Select(27, TRUE);
    // Slots 6 to 8 are still zero, so there is no smallest value to choose and the earlier
    // selection of 27 must stay.
    m_pCtrl->m_Page3.AutoSelect();
    EXPECT_TRUE(m_Record.IsSelected(27));
    // Page 5 weighs the RSI first: of two equal magnitudes the Bollinger bands come later.
    coef[12] = 0.2, coef[13] = -0.2, coef[14] = 0.6;
    m_pCtrl->m_Page5.AutoSelect();
    EXPECT_TRUE(m_Record.IsSelected(13));
    EXPECT_FALSE(m_Record.IsSelected(81));
    // Page 1: every average equal to the smallest is chosen.
    coef[0] = 0.3, coef[1] = 0.1, coef[2] = 0.1;
    m_pCtrl->m_Page1.AutoSelect();
    EXPECT_TRUE(m_Record.IsSelected(kIndMA2));
    EXPECT_TRUE(m_Record.IsSelected(kIndMA3));
    EXPECT_FALSE(m_Record.IsSelected(kIndMAOscillator));
    EXPECT_TRUE(CheckOf(m_pCtrl->m_Page1.m_MA3));
}

TEST_F(IndicatorWindowTest, APeriodStepRecomputesThePagesLiveCoefficient)
{
    ASSERT_TRUE(MakeWindow(1));
    ASSERT_TRUE(Load(indicatortest::SharedPriceFile()));
    CIndicatorWnds4& page = m_pCtrl->m_Page4;
    // Unlike the spins of page 1, this one is a plain up-down control, whose notification arrives
    // before the move: iPos is the old position and iDelta the change. 199 + 5 gives 204, which is
    // cut to 200.
    NMUPDOWN step{};
    step.hdr.hwndFrom = page.m_Spin.m_hWnd;
    step.hdr.idFrom = page.m_Spin.GetDlgCtrlID();
    step.hdr.code = UDN_DELTAPOS;
    step.iPos = 199;
    step.iDelta = 5;
    // For UDN_DELTAPOS a zero result lets the control carry out the change; a nonzero one would
    // stop it.
    EXPECT_EQ(page.SendMessage(WM_NOTIFY, step.hdr.idFrom, reinterpret_cast<LPARAM>(&step)), 0);
    EXPECT_EQ(m_Record.SDPeriod, 200); // capped
    EXPECT_NE(m_pCtrl->GetCoefs().Coef[10], 0.0);
    EXPECT_EQ(TextOf(page.m_Coef[1]), FormatCoefficient(m_pCtrl->GetCoefs().Coef[10]));
}
