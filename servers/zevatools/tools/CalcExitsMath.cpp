/*
 * Prices the stop and exit of a long or short position in one pass that keeps no state between
 * calls. A sign of 1 for long and -1 for short lets most formulas serve both directions. The stop
 * and the exit are settled before the potential profit and loss, which are computed from them.
 * Unless both a share count and an average price are given, the profit and loss rows stay blank,
 * while prices and totals are still filled in.
 */
#include "servers/zevatools/tools/CalcExitsMath.h"

#include <cmath>

#include "foundation/base/NumberFormat.h"

// Indexed by eExitsRows, so the order must follow that enum.
const char* const kExitsLabels[kExitsRows] = {
    "Avg Cost/Share ", "Current Price ",    "Total Paid ",     "Current Value ",
    "Current Profit ", "Potential Profit ", "Potential Loss ", "",
    "Exit Point ",     "Stop Loss ",
};

namespace {

constexpr COLORREF kExitsBlack = RGB(0, 0, 0);
constexpr COLORREF kExitsGreen = RGB(0, 127, 0);
constexpr COLORREF kExitsRed = RGB(255, 0, 0);
constexpr int kDailyDivisor = 30;

CString ExitsText(const char* format, double value)
{
    CString text;
    text.Format(format, value);
    return text;
}

CString ExitsMoney(double value)
{
    return FormatDoubleWithCommas(value, 2, FALSE) + " ";
}

} // namespace

TExitsResult CalcExits(const TExitsInput& in, const std::function<CString(double)>& price)
{
    // Calling an empty std::function would throw, hence the fallback format.
    const auto priceText = [&](double value) { return price ? price(value) : ExitsText("%0.4f ", value); };
    TExitsResult out;
    const double s = in.Short ? -1.0 : 1.0;
    const double r = in.RiskPercent / 100.0;
    const double w = in.RewardPercent / 100.0;
    const double d = in.Daily ? kDailyDivisor : 1;
    const double N = in.Shares, P = in.AvgPrice, C = in.Commission, Pc = in.CurrentPrice;
    const double D = in.AbsDeviation, E = in.Volatility;
    const bool position = P != 0 && N != 0;
    const double invested = N * P;

    // Commission raises the cost of a long and lowers the proceeds of a short: 100 shares at 10
    // with commission 5 give 1005 and 10.05 a share, or 995 and 9.95.
    out.TotalPaid = s * C + N * P;
    out.AvgCost = N != 0 ? out.TotalPaid / N : 0;
    out.Dollar[kExitsAvgCost].Text = ExitsText("%0.4f ", out.AvgCost);
    out.Dollar[kExitsCurrentPrice].Text = priceText(Pc);
    out.Dollar[kExitsTotalPaid].Text = ExitsText("%0.2f ", out.TotalPaid);
    out.Dollar[kExitsCurrentValue].Text = ExitsText("%0.2f ", Pc * N);

    if (position) {
        const double X = s * (Pc - P) * N - C;
        const COLORREF color = X >= 0 ? kExitsGreen : kExitsRed;
        // The amount loses its sign here, so the colour alone tells a gain from a loss.
        out.Dollar[kExitsCurrentProfit] = {ExitsMoney(std::fabs(X)), color};
        out.Percent[kExitsCurrentProfit] = {ExitsText("%0.2f%% ", std::fabs(X) / invested * 100), color};
    }

    // The stop from the volatility, held to the loss limit.
    double G = in.Short ? Pc + D * r / d : Pc - E * r / d;
    // At 50 percent risk and an average price of 100 the limit is 87.5 for a long and 112.5 for a
    // short.
    const double H = P * (1 - s * r / 4);
    if (!in.Short && G < H) G = H;
    if (in.Short && G > H) G = H;
    out.StopLoss = G;

    double L = in.Short ? Pc - E * w / d : Pc + D * w / d;
    if (C != 0 && N != 0) L += s * C / N;
    double m = 1;
    if (position) {
        // An exit on the losing side of break-even moves to break-even; the danger rises with it.
        const double B = P + s * C / N;
        if (in.Short ? L > B : L < B) {
            // A long with L 98, B 100 and D 4 gets m 1.5; a zero D leaves m at 1.
            if (D != 0) m = 1 + s * (B - L) / D;
            L = B;
        }
        const double Y = s * (L - P) * N - C;
        out.Dollar[kExitsPotentialProfit] = {ExitsMoney(std::fabs(Y)), Y < 0 ? kExitsRed : kExitsBlack};
        out.Percent[kExitsPotentialProfit] = {ExitsText("%0.2f%% ", Y / invested * 100),
                                              Y < 0 ? kExitsRed : kExitsBlack};
        const double W = s * (P - G) * N + C;
        // A negative W means the stop already locks in a gain, shown as a loss of 0 in black.
        const double shown = W >= 0 ? -W : 0;
        const COLORREF lossColor = W >= 0 ? kExitsRed : kExitsBlack;
        out.Dollar[kExitsPotentialLoss] = {ExitsMoney(shown), lossColor};
        out.Percent[kExitsPotentialLoss] = {ExitsText("%0.2f%% ", shown / invested * 100), lossColor};
    }
    out.ExitPoint = L;
    out.Multiplier = m;

    out.Dollar[kExitsExitPoint].Text = priceText(L);
    out.Dollar[kExitsStopLoss].Text = priceText(G);
    if (Pc != 0) {
        out.Percent[kExitsExitPoint].Text = ExitsText("%0.2f%% ", s * (L - Pc) / Pc * 100);
        out.Percent[kExitsStopLoss].Text = ExitsText("%0.2f%% ", s * (Pc - G) / Pc * 100);
    }
    // Reward 25 against risk 50 gives 50, or 75 with m at 1.5; the cast drops the fraction.
    out.Danger = in.RiskPercent > 0
                     ? static_cast<int>(static_cast<double>(in.RewardPercent) / in.RiskPercent * 100 * m)
                     : 0;
    return out;
}
