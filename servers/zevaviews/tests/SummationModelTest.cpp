/*
 * Checks the text, colour and flag image that the summary page shows for each score, date,
 * direction and estimate. Most tests are tables of inputs placed on both sides of a limit, with
 * ExpectCell comparing the three parts of the returned cell. Each function under test takes plain
 * values and returns a finished cell or text, so no window is needed. The last test looks up the
 * dialogs, strings and icon strip in the module's resources, which ties the image numbers to the
 * bitmap's width.
 */
#include "servers/zevaviews/SummationModel.h"

#include <gtest/gtest.h>

#include "platform/gui/DC.h"
#include "platform/gui/Dialogs.h"
#include "platform/module/ModuleState.h"
#include "servers/zevaviews/ZEVAViewsResource.h"

namespace {

struct TExpectedCell {
    const char* text;
    COLORREF colour;
    int image;
};

// The what text only labels a failure; the table tests pass the expected text itself, so the
// failing case can be found.
void ExpectCell(const TSummationCell& got, const TExpectedCell& want, const char* what)
{
    EXPECT_EQ(got.text, CString(want.text)) << what;
    EXPECT_EQ(got.colour, want.colour) << what;
    EXPECT_EQ(got.image, want.image) << what;
}

} // namespace

// Below 0.4 the score is excellent, from 0.4 to 0.6 it has no verdict, and above that it turns
// gold and then red. In the red band the size of the extrapolation picks the wording: 0.6 still
// reads as chaotic, -0.61 as extrapolating. The value -2 stands for no score.
TEST(SummationModel, ChaosVerdicts)
{
    struct Case {
        double chaos, extrapolation;
        TExpectedCell cell;
    } cases[] = {
        {-2, 0, {"na", kSummationBlack, kSumImageNone}},
        {0.39, 0, {"+39.00%    (Excellent Value)", kSummationGreen, kSumImageGreenFlag}},
        {0.4, 0, {"+40.00%", kSummationBlack, kSumImageNone}},
        {0.6, 0, {"+60.00%", kSummationBlack, kSumImageNone}},
        {0.61, 0, {"+61.00%    (Use Caution)", kSummationGold, kSumImageYellowFlag}},
        {0.71, 0.6, {"+71.00%    (Very Chaotic)", kSummationRed, kSumImageRedFlag}},
        {0.71, -0.61, {"+71.00%    (Extrapolating)", kSummationRed, kSumImageRedFlag}},
        {0.0, 0, {"+0.00%    (Excellent Value)", kSummationGreen, kSumImageGreenFlag}},
        {0.5, 0, {"+50.00%", kSummationBlack, kSumImageNone}},
    };
    for (const Case& c : cases)
        ExpectCell(ChaosScoreCell(c.chaos, c.extrapolation), c.cell, c.cell.text);
}

TEST(SummationModel, ASecurityWithoutEntriesHasNoScores)
{
    ExpectCell(NoDataChaosCell(), {"na", kSummationBlack, kSumImageNone}, "chaos");
    ExpectCell(NoDataExtrapolationCell(), {"No Data", kSummationRed, kSumImageRedFlag}, "extrapolation");
    EXPECT_STREQ(kNoDataLabel, "Data Notification ");
}

TEST(SummationModel, ExtrapolationVerdicts)
{
    struct Case {
        double x;
        TExpectedCell cell;
    } cases[] = {
        {-2, {"na", kSummationBlack, kSumImageNone}},
        {0, {"0.00%    (Perfectly Centered)", kSummationGreen, kSumImageGreenFlag}},
        {0.1, {"+10.00%    (Well Centered)", kSummationGreen, kSumImageGreenFlag}},
        {0.15, {"+15.00%", kSummationBlack, kSumImageNone}},
        {-0.5, {"-50.00%", kSummationBlack, kSumImageNone}},
        {0.51, {"+51.00%    (Use Caution)", kSummationGold, kSumImageYellowFlag}},
        {-0.6, {"-60.00%    (Use Caution)", kSummationGold, kSumImageYellowFlag}},
        {0.61, {"+61.00%    (Extrapolating)", kSummationRed, kSumImageRedFlag}},
    };
    for (const Case& c : cases)
        ExpectCell(ExtrapolationScoreCell(c.x), c.cell, c.cell.text);
}

TEST(SummationModel, ConfidenceClassesAndDecay)
{
    // The limits are whole percentages: gold runs from 67 to 74, with red below and green from 75
    // up.
    const std::pair<int, TExpectedCell> cases[] = {
        {66, {"66%", kSummationRed, kSumImageRedFlag}},
        {67, {"67%", kSummationGold, kSumImageYellowFlag}},
        {74, {"74%", kSummationGold, kSumImageYellowFlag}},
        {75, {"75%", kSummationGreen, kSumImageGreenFlag}},
    };
    for (const auto& c : cases)
        ExpectCell(ConfidenceCell(c.first), c.second, c.second.text);
    // Three bars after training the confidence is undiminished; the fourth takes one point.
    EXPECT_EQ(DecayConfidence(80, 0, 3), 80);
    EXPECT_EQ(DecayConfidence(80, 3, 3), 80);
    EXPECT_EQ(DecayConfidence(80, 4, 3), 79);
    // 97 bars beyond the first three would take 97 points from 5; the result stops at 0.
    EXPECT_EQ(DecayConfidence(5, 100, 3), 0);
}

TEST(SummationModel, TheTrainingAgeColoursTheDate)
{
    // The age in bars is passed in separately, so the colours do not depend on the day the test
    // runs.
    const CTime trained(2020, 3, 2, 15, 30, 0);
    const TSummationCell fresh = TrainingAgeCell(trained, 1);
    // The # flag drops the leading zero of the hour, so 15:30 is written as 3:30 PM.
    EXPECT_EQ(fresh.text, trained.Format("%x %#I:%M %p"));
    EXPECT_FALSE(fresh.text.IsEmpty());
    EXPECT_EQ(fresh.colour, kSummationBlack);
    EXPECT_EQ(fresh.image, kSumImageNone);
    EXPECT_FALSE(fresh.bold);
    const TSummationCell two = TrainingAgeCell(trained, 2);
    EXPECT_EQ(two.colour, kSummationGold);
    EXPECT_EQ(two.image, kSumImageYellowFlag);
    EXPECT_TRUE(two.bold);
    const TSummationCell three = TrainingAgeCell(trained, 3);
    EXPECT_EQ(three.colour, kSummationRed);
    EXPECT_EQ(three.image, kSumImageRedFlag);
    EXPECT_TRUE(three.bold);
    // A time of 0 means never trained and leaves the text empty.
    EXPECT_TRUE(TrainingAgeCell(CTime(0), 0).text.IsEmpty());
}

TEST(SummationModel, DirectionAndEstimateTexts)
{
    ExpectCell(DirectionCell(1, 0.0123, "Up", "Down"), {"Up (+1.23%)", kSummationGreen, kSumImageUpArrow},
               "up");
    ExpectCell(DirectionCell(-1, -0.005, "Up", "Down"), {"Down (-0.50%)", kSummationRed, kSumImageDownArrow},
               "down");
    // 0.004% rounds to 0.00 and loses its sign, but the arrow and colour still follow the
    // direction argument.
    ExpectCell(DirectionCell(1, 0.00004, "Up", "Down"), {"Up (0.00%)", kSummationGreen, kSumImageUpArrow},
               "flat");
    // Direction 0 gives an empty cell even though a change of 2% is passed.
    ExpectCell(DirectionCell(0, 0.02, "Up", "Down"), {"", kSummationBlack, kSumImageNone}, "none");

    // The first argument is the price as already formatted and is shown unchanged; the percentage
    // comes from the two numbers, here (110 - 100) / 100.
    ExpectCell(EstimateCell("110.00", 110, 100),
               {"110.00     (+10.00% from Current Value)", kSummationGreen, kSumImageNone}, "above");
    ExpectCell(EstimateCell("95.00", 95, 100),
               {"95.00     (-5.00% from Current Value)", kSummationRed, kSumImageNone}, "below");
    // The difference is too small for two decimals, so it counts as none: no sign and black text.
    ExpectCell(EstimateCell("100.00", 100.00001, 100),
               {"100.00     (0.00% from Current Value)", kSummationBlack, kSumImageNone}, "same");
    // A last price of 0 cannot be divided by, so the change is given as 0.
    ExpectCell(EstimateCell("7.00", 7, 0),
               {"7.00     (0.00% from Current Value)", kSummationBlack, kSumImageNone}, "no last price");
    // Prediction points above 15 are brought down to 15; smaller ones stay.
    EXPECT_EQ(CapPredictionPoint(20), 15);
    EXPECT_EQ(CapPredictionPoint(15), 15);
    EXPECT_EQ(CapPredictionPoint(5), 5);
}

TEST(SummationModel, NameAndSymbolAndTheFundamentalFace)
{
    bool pending = false;
    EXPECT_EQ(SecurityNameText("Acme Corp", "ACME", &pending), CString("Acme Corp (ACME)"));
    EXPECT_FALSE(pending);
    EXPECT_EQ(SecurityNameText("", "ACME", &pending), CString("ACME"));
    EXPECT_EQ(SecurityNameText("Acme Corp", "", &pending), CString("Acme Corp"));
    EXPECT_FALSE(pending);
    EXPECT_EQ(SecurityNameText("", "", &pending), CString(""));
    // Only a security with neither name nor symbol is pending; either one alone is enough for a
    // text.
    EXPECT_TRUE(pending);

    // Up to 0.3 either way is neutral, up to 0.6 a yellow face, beyond that a red or green one.
    // The text colour follows the sign, so a yellow face goes with red or green text.
    const struct {
        double score;
        int image;
        COLORREF colour;
    } faces[] = {
        {-0.61, kSumImageRedSad, kSummationRed},   {0.61, kSumImageGreenSmile, kSummationGreen},
        {-0.6, kSumImageYellowSad, kSummationRed}, {0.31, kSumImageYellowSmile, kSummationGreen},
        {0.3, kSumImageNeutral, kSummationBlack},  {-0.3, kSumImageNeutral, kSummationBlack},
    };
    for (const auto& f : faces) {
        // Starting values that no case expects, so an output left unwritten fails the comparison.
        int image = -5;
        COLORREF colour = 1;
        ClassifyFundamentalScore(f.score, &image, &colour);
        EXPECT_EQ(image, f.image) << f.score;
        EXPECT_EQ(colour, f.colour) << f.score;
    }
}

TEST(SummationModel, TheViewsResourcesAreThere)
{
    const HINSTANCE module = AfxFindResourceHandle();
    for (UINT id : {IDD_VIEW_FUNDAMENTALS, IDD_VIEW_SECURITYS_INFO, IDD_VIEW_SUMMATION})
        EXPECT_NE(QxFindDialogResource(module, MAKEINTRESOURCE(id)), nullptr) << id;
    const char* up = QxFindStringResource(module, IDS_DIRECTION_UP);
    const char* down = QxFindStringResource(module, IDS_DIRECTION_DOWN);
    // A missing string has to stop the test here, before the comparisons below use the pointers.
    ASSERT_NE(up, nullptr);
    ASSERT_NE(down, nullptr);
    EXPECT_STREQ(up, "Up");
    EXPECT_STREQ(down, "Down");
    // Eleven 16-pixel icons in one strip.
    CBitmap icons;
    ASSERT_TRUE(icons.Attach(::LoadBitmap(module, MAKEINTRESOURCE(IDB_SUMMATION_IMAGES))));
    BITMAP info{};
    icons.GetBitmap(&info);
    // kSumImageWarning is the last image, so the strip must be one icon wider than its number: 16
    // * 11 = 176 pixels. An image added after it needs both the bitmap and this line changed.
    EXPECT_EQ(info.bmWidth, 16 * (kSumImageWarning + 1));
    EXPECT_EQ(info.bmHeight, 16);
}
