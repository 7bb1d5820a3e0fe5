#include "servers/zevaviews/FundamentalsModel.h"

#include <utility>

#include "foundation/analysis/StockAnalysis.h"
#include "foundation/base/StringHelpers.h"

const char* const kFundamentalsDescriptions[kFundamentalsRows] = {
    "Tot Fundamental Score",
    "",
    "Capitalization Score",
    "ROA Score",
    "Liquidity Score",
    "Current Value Score",
    "Potential Breakout Score",
    "Volume Direction Score",
    "Short Consensus Score",
    "",
    " Fundamental Details",
    "Net Profit Margin",
    "Book Value",
    "Current/Book Value",
    "P/E Ratio",
    "Liquidity Ratio",
    "Debt Ratio",
    "Total Cash",
    "Return on Equity",
    "Operating Margin",
    "Beta",
    "Institutional Ownership",
    "Insider Ownership",
    "Public Shares",
    "Shares Short",
    "Short/Public Ratio",
    "Avg Daily Volume",
    "Volume/Public Ratio",
    "",
    "Last Update",
};

const char* const kFundamentalsInformation[kFundamentalsRows] = {
    "-100% = Strong Sell; 100% = Strong Buy",
    "",
    "Valuation Measure",
    "Management Effectiveness",
    "Debt vs. Equity",
    "Book Value vs. Current",
    "Current vs. 52 Week Range",
    "Change in Volume over Avg Volume",
    "Change in Short% over Prior Month",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "Percent of Float Held by Institutions",
    "Percent Held by Insiders",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
};

namespace {

constexpr double kStrongScore = 0.7;
constexpr double kHighBeta = 2.0;
constexpr double kLowBeta = 0.25;
constexpr double kNegativeShortRatio = 0.05;
constexpr double kLowVolume = 500000;

CString Format(LPCSTR format, double value)
{
    CString text;
    text.Format(format, value);
    return text;
}

TFundamentalsCell Value(CString text, COLORREF colour)
{
    return {std::move(text), colour};
}

const TFundamentalsCell kNotAvailable{"N/A", kFundamentalsBlack};

COLORREF RedBelowZero(double value)
{
    return value < 0 ? kFundamentalsRed : kFundamentalsBlack;
}

CString Thousands(double value)
{
    return FormatWithThousands(static_cast<int>(value));
}

} // namespace

TFundamentalsCell FundamentalScoreCell(double score)
{
    const COLORREF colour = score >= kStrongScore    ? kFundamentalsGreen
                            : score <= -kStrongScore ? kFundamentalsRed
                                                     : kFundamentalsBlack;
    return Value(Format("%0.2f%%", score * 100.0), colour);
}

std::array<TFundamentalsRow, kFundamentalsRows> FundamentalsRows(const TFundamentalsFigures& f)
{
    std::array<TFundamentalsRow, kFundamentalsRows> rows{};
    const auto value = [&rows](int row, TFundamentalsCell cell) {
        rows[static_cast<size_t>(row)].value = std::move(cell);
        rows[static_cast<size_t>(row)].hasValue = true;
    };
    // A remark in the value's colour; an empty one is written in black.
    const auto remark = [&rows](int row, const char* text) {
        TFundamentalsRow& r = rows[static_cast<size_t>(row)];
        r.hasRemark = true;
        r.remark.text = text;
        r.remark.colour = *text ? r.value.colour : kFundamentalsBlack;
    };

    value(0, FundamentalScoreCell(f.TotalScore));
    for (int i = 0; i < kPartialScores; ++i)
        value(2 + i, f.PartialValid[i] == 1 ? FundamentalScoreCell(f.PartialScores[i]) : kNotAvailable);

    if (f.NetProfitMarginValid == 1) {
        const double m = f.NetProfitMargin;
        value(11, Value(Format("%0.2f%%", m), m < 0   ? kFundamentalsRed
                                              : m > 1 ? kFundamentalsGreen
                                                      : kFundamentalsBlack));
        remark(11, m < 0 ? "Company is Losing Money!" : m > 0 ? "Company is Making Money" : "");
    } else {
        value(11, kNotAvailable);
        remark(11, "");
    }
    value(12, f.BookValueValid == 1 ? Value(Format("%0.2f", f.BookValue), RedBelowZero(f.BookValue))
                                    : kNotAvailable);

    const bool underBook = f.CurrentToBookRatio * 100.0 < 100.0 && f.BookValue > 0;
    value(13, Value(Format("%0.2f%%", f.CurrentToBookRatio * 100.0),
                    underBook ? kFundamentalsGreen : kFundamentalsRed));
    remark(13, underBook ? "Currently Under Book Value" : "Currently Over Book Value");

    value(14, f.PERatio < 0 ? Value("(No Income)", kFundamentalsRed)
                            : Value(Format("%0.2f%%", f.PERatio), kFundamentalsBlack));

    const bool liquid = f.LiquidityRatio >= 1;
    value(15,
          Value(Format("%0.2f%%", f.LiquidityRatio * 100.0), liquid ? kFundamentalsGreen : kFundamentalsRed));
    remark(15, liquid ? "Assets Sufficient for Liabilities" : "Assets Less Than Liabilities!");

    value(16, f.DebtRatioValid == 1 ? Value(Format("%0.2f%%", f.DebtRatio * 100.0), RedBelowZero(f.DebtRatio))
                                    : kNotAvailable);
    value(17, Value(Thousands(f.TotalCash), RedBelowZero(f.TotalCash)));

    const struct {
        int row;
        double figure;
        int valid;
    } managements[] = {{18, f.ReturnOnEquity, f.ReturnOnEquityValid},
                       {19, f.OperatingMargin, f.OperatingMarginValid}};
    for (const auto& m : managements) {
        if (m.valid != 1) {
            value(m.row, kNotAvailable);
            remark(m.row, "");
            continue;
        }
        value(m.row, Value(Format("%0.2f%%", m.figure), RedBelowZero(m.figure)));
        remark(m.row, m.figure < 0 ? "May Reflect Ineffective Management!" : "");
    }

    if (f.BetaValid == 1) {
        const double b = f.Beta;
        value(20, Value(Format("%0.2f", b), b > kHighBeta || b < 0 ? kFundamentalsRed : kFundamentalsGreen));
        remark(20, b > kHighBeta  ? "High Beta, Potentially Greater Risk"
                   : b < kLowBeta ? "Very Low Beta: Potential Slow Mover"
                                  : "");
    } else {
        value(20, kNotAvailable);
        remark(20, "");
    }

    // The ownership rows' fixed texts come back with their values, after a clearing too.
    for (const auto& [row, share] :
         {std::pair{21, f.InstitutionalOwnership}, std::pair{22, f.InsiderOwnership}}) {
        value(row, FundamentalScoreCell(share));
        TFundamentalsRow& r = rows[static_cast<size_t>(row)];
        r.hasRemark = true;
        r.remark = {kFundamentalsInformation[row], kFundamentalsBlack};
    }
    value(23, f.PublicSharesValid == 1 ? Value(Thousands(f.PublicShares), RedBelowZero(f.PublicShares))
                                       : kNotAvailable);
    value(24, f.PartialValid[6] == 1 ? Value(Thousands(f.SharesShort), RedBelowZero(f.SharesShort))
                                     : kNotAvailable);

    const bool shorted = f.ShortToPublicRatio >= kNegativeShortRatio;
    value(25, Value(Format("%0.2f%%", f.ShortToPublicRatio * 100.0),
                    shorted ? kFundamentalsRed : kFundamentalsBlack));
    remark(25, shorted ? "May Reflect Negative Consensus" : "");

    if (f.AvgDailyVolumeValid == 1) {
        const bool low = f.AvgDailyVolume < kLowVolume;
        value(26, Value(Thousands(f.AvgDailyVolume), low ? kFundamentalsRed : kFundamentalsGreen));
        remark(26, low ? "Low Volume - Potential Slow Mover" : "");
    } else {
        value(26, kNotAvailable);
        remark(26, "");
    }
    value(27, Value(Format("%0.2f%%", f.VolumeToPublicRatio * 100.0), RedBelowZero(f.VolumeToPublicRatio)));

    TFundamentalsRow& updated = rows[29];
    updated.hasRemark = true;
    updated.remark.text = f.LastUpdate.GetTime() == 0 ? CString("N/A") : f.LastUpdate.Format("%x %#I:%M %p");
    return rows;
}

CString FundamentalsExportTitle(const CString& companyName, const CString& symbol)
{
    const CString& source = companyName.IsEmpty() ? symbol : companyName;
    CString name;
    for (int i = 0; i < source.GetLength(); ++i) {
        const char c = source[i];
        if (c == '.' || c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) continue;
        name += c;
    }
    CString title;
    title.Format("%s's Fundamentals", name.GetString());
    return title;
}

TFundamentalsFigures FundamentalsFigures(const CStockAnalysis& a, double peRatio, double currentToBook,
                                         LONGLONG lastUpdate)
{
    TFundamentalsFigures f;
    f.TotalScore = a.KeyStatisticsScore;
    const double partial[kPartialScores] = {a.EnterpriseValueTerm, a.ReturnOnAssetsTerm, a.DebtToEquityTerm,
                                            a.BookValueTerm,       a.Week52RangeTerm,    a.VolumeTrendTerm,
                                            a.SharesShortTerm};
    const int valid[kPartialScores] = {a.MarketCapValid,  a.ReturnOnAssetsValid, a.DebtToEquityValid,
                                       a.BookValueValid,  a.Week52RangeValid,    a.AvgVolumesValid,
                                       a.SharesShortValid};
    for (int i = 0; i < kPartialScores; ++i) {
        f.PartialScores[i] = partial[i];
        f.PartialValid[i] = valid[i];
    }
    f.NetProfitMargin = a.ProfitMargin * 100.0;
    f.NetProfitMarginValid = a.ProfitMarginValid;
    f.BookValue = a.BookValuePerShare;
    f.BookValueValid = a.PriceToBookValid;
    f.CurrentToBookRatio = currentToBook;
    f.PERatio = peRatio;
    f.LiquidityRatio = a.CurrentRatio;
    f.DebtRatio = a.TotalDebtToEquity;
    f.DebtRatioValid = a.DebtToEquityValid;
    f.TotalCash = a.TotalCash;
    f.ReturnOnEquity = a.ReturnOnEquity * 100.0;
    f.ReturnOnEquityValid = a.ReturnOnEquityValid;
    f.OperatingMargin = a.OperatingMargin * 100.0;
    f.OperatingMarginValid = a.OperatingMarginValid;
    f.Beta = a.Beta;
    f.BetaValid = a.BetaValid;
    f.InstitutionalOwnership = a.HeldByInstitutions;
    f.InsiderOwnership = a.HeldByInsiders;
    f.PublicShares = a.FloatShares;
    f.PublicSharesValid = a.FloatSharesValid;
    f.SharesShort = a.SharesShort;
    f.ShortToPublicRatio = a.ShortToFloat;
    f.AvgDailyVolume = a.AvgVol3Month;
    f.AvgDailyVolumeValid = a.AvgVol3MonthValid;
    f.VolumeToPublicRatio = a.AvgVol3MonthToFloat;
    f.LastUpdate = CTime(lastUpdate);
    return f;
}
