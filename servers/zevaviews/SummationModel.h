// What the summation view works out without a window: the verdicts, flags and colours of its rows
// from the scores, confidences, predictions and ages it is given.
#pragma once

#include "platform/core/String.h"
#include "platform/core/Time.h"
#include "platform/core/wintypes.h"

inline constexpr COLORREF kSummationRed = 0x0000F5;   // RGB(245, 0, 0)
inline constexpr COLORREF kSummationGreen = 0x007F00; // RGB(0, 127, 0)
inline constexpr COLORREF kSummationGold = 0x00D6FF;  // RGB(255, 214, 0)
inline constexpr COLORREF kSummationBlack = 0x000000;

// The icons of the summation's image list, by index.
enum eSummationImage : int {
    kSumImageNone = -1,
    kSumImageUpArrow = 0,
    kSumImageDownArrow = 1,
    kSumImageRedFlag = 2,
    kSumImageYellowFlag = 3,
    kSumImageGreenFlag = 4,
    kSumImageRedSad = 5,
    kSumImageYellowSad = 6,
    kSumImageNeutral = 7,
    kSumImageYellowSmile = 8,
    kSumImageGreenSmile = 9,
    kSumImageWarning = 10,
};

// One Value cell of the summation list: its text, colour (the label takes it too), image and
// weight.
struct TSummationCell {
    CString text;
    COLORREF colour = kSummationBlack;
    int image = kSumImageNone;
    bool bold = false;
};

// A confidence level's flag: below 67 red, above 74 green, else the yellow flag in gold.
void ClassifyConfidence(int percent, int* image, COLORREF* colour);
// The confidence less the bars beyond the grace bars since training, never below 0.
int DecayConfidence(int confidence, int barsSinceTraining, int grace);
// "%i%%" in the colour and flag of its class.
TSummationCell ConfidenceCell(int percent);

// A score the engines have not computed.
inline constexpr double kScoreNotComputed = -2.0;
// The chaos score's verdict; the extrapolation score x decides between extrapolating and chaotic.
TSummationCell ChaosScoreCell(double chaos, double extrapolation);
TSummationCell ExtrapolationScoreCell(double extrapolation);
// A security without price entries: row 16 "na", row 17 "No Data" with the red flag under the
// label "Data Notification ".
inline constexpr const char* kNoDataLabel = "Data Notification ";
inline constexpr const char* kExtrapolationLabel = "Extrapolation Score ";
TSummationCell NoDataChaosCell();
TSummationCell NoDataExtrapolationCell();

// A last-training time's weight and colour by the bars since: 3 or more red with the red flag,
// exactly 2 gold with the yellow flag, both bold; fewer black and plain. The text is the time as
// "%x %#I:%M %p", empty without one.
TSummationCell TrainingAgeCell(CTime trained, int barsSince);

// The predicted direction at the key point: "Up"/"Down" (the texts given) with the move in per
// cent, "(0.00%)" for a move that rounds to nothing; no text for direction 0.
TSummationCell DirectionCell(int direction, double fraction, const CString& up, const CString& down);

// An estimate's distance from the current value, appended to its price text.
TSummationCell EstimateCell(const CString& priceText, double value, double last);

// Row 1's text from the name and the symbol; *pending becomes true when both are empty, so that a
// later refresh tries again.
CString SecurityNameText(const CString& name, const CString& symbol, bool* pending);

// The fundamental score's face: beyond 0.6 in magnitude the sad or smiling face in red or green,
// beyond 0.3 the yellow ones, else the neutral face in black.
void ClassifyFundamentalScore(double score, int* image, COLORREF* colour);

// A prediction point as the view uses it: at most 15 bars ahead.
inline constexpr int kMaxPredictionPoint = 15;
inline int CapPredictionPoint(int point)
{
    return point > kMaxPredictionPoint ? kMaxPredictionPoint : point;
}
