/*
 * Decides whether a price alert is hit by reading one figure of an investment and comparing it
 * with the threshold. IsTriggered is the way in: support and resistance levels and opening gaps
 * have their own branches, and other variables go through GetValue and Compare. Serialize writes
 * the newest form and also reads two older ones, keeping the numbers of the oldest in OldValues,
 * an array that each alert owns alone.
 */
#include "portfolio/TPriceAlert.h"

#include <cmath>
#include <cstring>

#include "foundation/analysis/MathHelpers.h"
#include "foundation/files/FileHeader.h"
#include "platform/core/ArchiveException.h"
#include "portfolio/Investment.h"

TPriceAlert::TPriceAlert(int variable, int condition, int action, float value)
    : Variable(variable), Condition(condition), Action(action), Value(value)
{
}

// The member initialisers run before the body, so OldValues is already null when the assignment
// tests it.
TPriceAlert::TPriceAlert(const TPriceAlert& other)
{
    *this = other;
}

TPriceAlert& TPriceAlert::operator=(const TPriceAlert& other)
{
    if (this == &other) return *this;
    // The first form's values belong to the alert that read them; copies never share them.
    if (other.OldValues) {
        if (!OldValues) OldValues = new double[6];
        std::memcpy(OldValues, other.OldValues, 6 * sizeof(double));
    } else {
        delete[] OldValues;
        OldValues = nullptr;
    }
    Variable = other.Variable;
    Condition = other.Condition;
    Action = other.Action;
    Value = other.Value;
    Fired = other.Fired;
    Id = other.Id;
    return *this;
}

TPriceAlert::~TPriceAlert()
{
    delete[] OldValues;
}

const char* GetAlertVariableName(int variable)
{
    // Indexed by EAlertVariable, so the order must follow the enum. The default variable, 18,
    // falls outside and gives "Unknown".
    static const char* const kNames[] = {"Last Price", "Net Change", "% Change", "Low",     "High",
                                         "Volume",     "Est Volume", "Bid Price", "Ask Price", "Low 3",
                                         "Low 2",      "Low 1",      "High 1",   "High 2",    "High 3",
                                         "Gapped Down", "Gapped Up", "New News"};
    return variable >= 0 && variable < 18 ? kNames[variable] : "Unknown";
}

namespace {
double GapValue(const CInvestment& inv)
{
    // Both prices are rounded first, so float noise beyond the fourth decimal does not count as a
    // gap.
    return static_cast<double>(RoundToDecimals(inv.Open, 4)) - static_cast<double>(RoundToDecimals(inv.PriorClose, 4));
}
} // namespace

double TPriceAlert::GetValue(const CInvestment& inv) const
{
    switch (Variable) {
    case kAlertNetChange: return inv.NetChange;
    case kAlertPercentChange: return const_cast<CInvestment&>(inv).GetPercentChange();
    case kAlertLow: return inv.Low;
    case kAlertHigh: return inv.High;
    case kAlertVolume: return inv.Volume;
    case kAlertEstVolume: return inv.GetEstVolumeRatio();
    case kAlertBidPrice: return inv.BidPrice;
    case kAlertAskPrice: return inv.AskPrice;
    case kAlertGappedDown:
    case kAlertGappedUp: return GapValue(inv);
    default: return inv.LastPrice;
    }
}

BOOL TPriceAlert::Compare(float value) const
{
    if (std::isnan(value)) return FALSE;
    float t = Value;
    // A "below" test on a change reads a positive threshold as a drop: net change below 2 becomes
    // below -2, so a change of -2.5 hits and +1 does not.
    if ((Variable == kAlertNetChange || Variable == kAlertPercentChange) && (Condition == 2 || Condition == 3) && t > 0)
        t = -t;
    switch (Condition) {
    case 0: return value > t;
    case 1: return value >= t;
    case 2: return value < t;
    case 3: return value <= t;
    case 4: return value == t;
    default: return FALSE;
    }
}

BOOL TPriceAlert::IsTriggered(CInvestment& inv)
{
    if (Variable >= kAlertLow3 && Variable <= kAlertHigh3) {
        // A first lower level of zero means the levels are not worked out yet, so they are
        // computed on demand.
        if (inv.Levels.Below[0] == 0 && !inv.UpdateSupportResistance()) return FALSE;
        // Index 0 is the level nearest the middle of the enum: Low 1 and High 1 give 0, Low 3 (11
        // - 9) and High 3 (14 - 12) give 2.
        const int i = Variable <= kAlertLow1 ? kAlertLow1 - Variable : Variable - kAlertHigh1;
        const float level = Variable <= kAlertLow1 ? inv.Levels.Below[i] : inv.Levels.Above[i];
        // The level is kept as the threshold because Compare reads Value; whatever was there
        // before is overwritten.
        Value = level;
        if (level == 0) return FALSE;
        return Compare(inv.LastPrice);
    }
    if (Variable == kAlertGappedDown) return GapValue(inv) < 0;
    if (Variable == kAlertGappedUp) return GapValue(inv) > 0;
    return Compare(static_cast<float>(GetValue(inv)));
}

void TPriceAlert::Serialize(CArchive& ar)
{
    int version = 3;
    if (SerializeRangedInt(ar, version, TRange<int>(1, 3), 0, "TPriceAlert") != 0) {
        CString text;
        text.Format("TPriceAlert<type> v%i", version);
        AfxThrowArchiveException(CArchiveException::badSchema, text);
    }
    if (ar.IsStoring()) {
        ar << Value << Action << Condition << Variable;
        return;
    }
    if (version == 3) {
        ar >> Value >> Action >> Condition >> Variable;
    } else if (version == 2) {
        // Version 2 has another field order and a double threshold; the unused reads keep the
        // archive position right.
        double value = 0, unusedD = 0;
        int unused = 0;
        ar >> Variable >> Condition >> Action >> value >> unused >> unusedD >> unused >> unused;
        Value = static_cast<float>(value);
    } else {
        // Version 1 fits none of the present fields. Condition 5 makes Compare return FALSE, so
        // the alert stays quiet while its six numbers wait in OldValues.
        Variable = 18;
        Condition = 5;
        Action = 4;
        Value = 0;
        Fired = 0;
        if (!OldValues) OldValues = new double[6];
        for (int i = 0; i < 6; ++i) ar >> OldValues[i];
        int unused = 0;
        ar >> unused >> unused;
    }
    Value = RoundToDecimals(Value, 4);
}
