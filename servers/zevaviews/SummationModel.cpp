/*
 * Turns scores, confidences, ages and predictions into the text, colour and icon of list cells,
 * keeping no state between calls. Each function tests its input against fixed limits and either
 * returns a finished cell or, in the two Classify functions, writes through optional pointers.
 * ConfidenceCell takes its look from ClassifyConfidence, while the score cells name theirs at each
 * return. Fractions come in as parts of one and are multiplied by 100 only when written.
 */
#include "servers/zevaviews/SummationModel.h"

#include <cmath>

namespace {

// Both limits belong to the middle class: 66 is red, 67 to 74 gold, 75 green.
constexpr int kLowConfidence = 67;
constexpr int kHighConfidence = 74;

// The format must take exactly one double and carry its own percent sign: 0.65 with "%+0.2f%%"
// gives "+65.00%".
CString Percent(LPCSTR format, double fraction)
{
    CString text;
    text.Format(format, fraction * 100.0);
    return text;
}

// Leaves bold at its default, so the score cells are never bold.
TSummationCell Cell(CString text, COLORREF colour, int image)
{
    TSummationCell cell;
    cell.text = std::move(text);
    cell.colour = colour;
    cell.image = image;
    return cell;
}

double Round4(double value)
{
    return std::round(value * 10000.0) / 10000.0;
}

} // namespace

// Starts from the middle class and overrides it at either end. Either pointer may be null when the
// caller needs one result only.
void ClassifyConfidence(int percent, int* image, COLORREF* colour)
{
    int i = kSumImageYellowFlag;
    COLORREF c = kSummationGold;
    if (percent < kLowConfidence) {
        i = kSumImageRedFlag;
        c = kSummationRed;
    } else if (percent > kHighConfidence) {
        i = kSumImageGreenFlag;
        c = kSummationGreen;
    }
    if (image) *image = i;
    if (colour) *colour = c;
}

int DecayConfidence(int confidence, int barsSinceTraining, int grace)
{
    // Bars within the grace cost nothing. With a confidence of 80, 12 bars and a grace of 5, 7
    // bars count and 73 remains.
    const int decayed = confidence - (barsSinceTraining >= grace ? barsSinceTraining - grace : 0);
    return decayed < 0 ? 0 : decayed;
}

TSummationCell ConfidenceCell(int percent)
{
    TSummationCell cell;
    cell.text.Format("%i%%", percent);
    ClassifyConfidence(percent, &cell.image, &cell.colour);
    return cell;
}

TSummationCell ChaosScoreCell(double chaos, double extrapolation)
{
    // This test has to come first: the marker -2.0 is below 0.4 and would otherwise earn the
    // excellent verdict.
    if (chaos == kScoreNotComputed) return Cell("na", kSummationBlack, kSumImageNone);
    // The limits are exclusive, so 0.7 itself only asks for caution. A chaos of 0.75 with an
    // extrapolation of -0.65 reads "+75.00%    (Extrapolating)".
    if (chaos > 0.7)
        return Cell(Percent(std::fabs(extrapolation) > 0.6 ? "%+0.2f%%    (Extrapolating)"
                                                           : "%+0.2f%%    (Very Chaotic)",
                            chaos),
                    kSummationRed, kSumImageRedFlag);
    if (chaos > 0.6)
        return Cell(Percent("%+0.2f%%    (Use Caution)", chaos), kSummationGold, kSumImageYellowFlag);
    if (chaos < 0.4)
        return Cell(Percent("%+0.2f%%    (Excellent Value)", chaos), kSummationGreen, kSumImageGreenFlag);
    return Cell(chaos == 0 ? CString("0.00%") : Percent("%+0.2f%%", chaos), kSummationBlack, kSumImageNone);
}

TSummationCell ExtrapolationScoreCell(double x)
{
    // Tested before the magnitude is taken, since -2.0 would otherwise count as strong
    // extrapolation.
    if (x == kScoreNotComputed) return Cell("na", kSummationBlack, kSumImageNone);
    const double a = std::fabs(x);
    if (a > 0.6) return Cell(Percent("%+0.2f%%    (Extrapolating)", x), kSummationRed, kSumImageRedFlag);
    if (a > 0.5) return Cell(Percent("%+0.2f%%    (Use Caution)", x), kSummationGold, kSumImageYellowFlag);
    // The magnitude picks the verdict and the text keeps the sign. Zero has a text of its own
    // because "%+0.2f" would put a plus before it.
    if (a < 0.15)
        return Cell(x == 0 ? CString("0.00%    (Perfectly Centered)")
                           : Percent("%+0.2f%%    (Well Centered)", x),
                    kSummationGreen, kSumImageGreenFlag);
    return Cell(Percent("%+0.2f%%", x), kSummationBlack, kSumImageNone);
}

TSummationCell NoDataChaosCell()
{
    return Cell("na", kSummationBlack, kSumImageNone);
}

TSummationCell NoDataExtrapolationCell()
{
    return Cell("No Data", kSummationRed, kSumImageRedFlag);
}

TSummationCell TrainingAgeCell(CTime trained, int barsSince)
{
    TSummationCell cell;
    // A time of 0 means no training is known; the age below still sets the colour and flag.
    if (trained.GetTime() != 0) cell.text = trained.Format("%x %#I:%M %p");
    if (barsSince >= 3) {
        cell.colour = kSummationRed;
        cell.image = kSumImageRedFlag;
        cell.bold = true;
    } else if (barsSince == 2) {
        cell.colour = kSummationGold;
        cell.image = kSumImageYellowFlag;
        cell.bold = true;
    }
    return cell;
}

TSummationCell DirectionCell(int direction, double fraction, const CString& up, const CString& down)
{
    TSummationCell cell;
    if (direction == 0) return cell;
    const bool rising = direction > 0;
    cell.image = rising ? kSumImageUpArrow : kSumImageDownArrow;
    cell.colour = rising ? kSummationGreen : kSummationRed;
    const CString& word = rising ? up : down;
    // Without a word the cell still shows its arrow and colour.
    if (word.IsEmpty()) return cell;
    // Tested on the rounded move, so that -0.00004 reads "(0.00%)" and not "(-0.00%)". Arrow,
    // colour and word follow the direction, not the sign of the fraction.
    if (Round4(fraction) == 0)
        cell.text.Format("%s (0.00%%)", word.GetString());
    else
        cell.text.Format("%s (%+0.2f%%)", word.GetString(), fraction * 100.0);
    return cell;
}

TSummationCell EstimateCell(const CString& priceText, double value, double last)
{
    TSummationCell cell;
    // A last value of 0 counts as no distance, which avoids the division. An estimate of 51
    // against 50 gives 0.02, written as "+2.00%" in green.
    const double pct = last == 0 ? 0 : (Round4(value) - last) / last;
    CString distance;
    if (pct == 0)
        distance = "     (0.00% from Current Value)";
    else
        distance.Format("     (%+0.2f%% from Current Value)", pct * 100.0);
    cell.text = priceText + distance;
    cell.colour = pct > 0 ? kSummationGreen : pct < 0 ? kSummationRed : kSummationBlack;
    return cell;
}

CString SecurityNameText(const CString& name, const CString& symbol, bool* pending)
{
    // Written on every call, so a flag left true by an earlier call is reset once either text is
    // there.
    if (pending) *pending = name.IsEmpty() && symbol.IsEmpty();
    if (name.IsEmpty()) return symbol;
    if (symbol.IsEmpty()) return name;
    CString text;
    text.Format("%s (%s)", name.GetString(), symbol.GetString());
    return text;
}

void ClassifyFundamentalScore(double score, int* image, COLORREF* colour)
{
    // The magnitude picks the strength of the face, the sign its mood and colour: -0.45 gives the
    // yellow sad face in red, and 0.3 is still neutral.
    const double a = std::fabs(score);
    int i = kSumImageNeutral;
    COLORREF c = kSummationBlack;
    if (a > 0.6) {
        i = score < 0 ? kSumImageRedSad : kSumImageGreenSmile;
        c = score < 0 ? kSummationRed : kSummationGreen;
    } else if (a > 0.3) {
        i = score < 0 ? kSumImageYellowSad : kSumImageYellowSmile;
        c = score < 0 ? kSummationRed : kSummationGreen;
    }
    if (image) *image = i;
    if (colour) *colour = c;
}
