// The portfolio list's cells: every cell the virtual list draws is asked for here, by list row and
// list column, and filled from the group, investment or group totals the row shows.
#include <algorithm>
#include <cmath>

#include "app/portfolioui/PortfoliosView.h"
#include "app/portfolioui/TrendChart.h"
#include "foundation/analysis/MathHelpers.h"
#include "foundation/base/NumberFormat.h"
#include "foundation/base/StringHelpers.h"
#include "foundation/files/PathHelpers.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/time/MarketCalendar.h"
#include "foundation/time/TimeEx.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/DC.h"
#include "portfolio/Portfolio.h"
#include "portfolio/PortfolioGroup.h"
#include "uilib/ColorScheme.h"

namespace {

// Fills one list cell per request by writing text, colours, images and font flags straight into
// the request record. UpdateListRows finds the row's group and investment, classes the row, sets
// its background, clears the other fields and turns the list column into a column id. FillCell
// then hands the cell to the filler for that id, and its result says whether the cell was filled,
// drawn or left to the list. Some fillers also write to the investment while drawing, and the
// prediction and trade fillers hold its ResultsLock while they read results.
constexpr COLORREF kGreen = 0x007F00;
constexpr COLORREF kRed = 0x0000F5;
constexpr COLORREF kNaGrey = 0x414141;
constexpr COLORREF kArchiveGrey = 0x5F5F5F;
// A COLORREF is laid out as 0x00BBGGRR, so 0x00D6FF is red 255, green 214, blue 0.
constexpr COLORREF kAmber = 0x00D6FF;
constexpr COLORREF kPink = 0x7D7DFF;
constexpr COLORREF kYellow = 0x00FFFF;
constexpr COLORREF kPureGreen = 0x00FF00;
constexpr COLORREF kPureRed = 0x0000FF;
constexpr COLORREF kShortRed = 0x0000FF;
// White doubles as the "no colour" mark: DaysBackgrounds leaves the row's own background in place
// when it is given this value.
constexpr COLORREF kNoBackground = 0xFFFFFF;
constexpr COLORREF kBlack = 0;
// One pixel right and down: the list draws the shadow at this offset.
constexpr int kShadowRightDown = 1;
constexpr int kConfidenceGrace = 3;
constexpr int kTradeConfidenceOffset = 3;
constexpr int kForex = 4;
// The signal size shown as 100%: a signal of 0.45 is divided by 0.9 and shows as +50.00%.
constexpr float kRealTimeSpan = 0.9f;
constexpr LRESULT kCellFilled = 1;
constexpr LRESULT kCellDrawn = 2;
// Returned when the portfolio, the row or the column can't be resolved, so no filler has run for
// the cell.
constexpr LRESULT kListDrawsCell = 3;

// Totals is the totals row of an expanded group; CollapsedGroup is one row that shows both the
// group's name and its totals.
enum class ERowKind { Group, Investment, Totals, CollapsedGroup };

// What the cells of one request read besides the row's model objects.
struct TCellView {
    // The record is built on the stack for one request, and its pointers are borrowed from the
    // view, so nothing may keep them after the cell is filled.
    CPortfoliosView* View;
    BOOL PriceByInvestment;
    BOOL ShowMilliseconds;
    BOOL UseUSMarketTime;
    BOOL Exporting;
    // Indexed 0 to 2 for ids 55 to 57. The entries count from 1, so FillPrediction subtracts 1 to
    // get an index.
    const int* Points;
    int KeyPoint;
    CFont* HeavyItalic;
};

// Binds the list's request to the row's model objects. Cell is a reference, so each write lands in
// the caller's record. Item is null on rows without an investment.
struct TCell {
    stListCellRequest& Cell;
    ERowKind Kind;
    CPortfolioGroup* Group;
    CZEVAPortfolioInvestment* Item;
    const TCellView& View;

    BOOL IsInvestment() const { return Kind == ERowKind::Investment; }
    BOOL IsTotals() const { return Kind == ERowKind::Totals || Kind == ERowKind::CollapsedGroup; }
    // Dereferences without a check. ERowKind::Investment is given only to rows with an item, and
    // FillCell tests Item itself before it asks for bid and ask.
    CZEVAPortfolioInvestment& Inv() const { return *Item; }

    void Na()
    {
        Cell.strText = "na";
        Cell.crText = kNaGrey;
    }
    void Text(const CString& text, COLORREF colour = kBlack)
    {
        Cell.strText = text;
        Cell.crText = colour;
    }
    void Backgrounds(COLORREF colour)
    {
        Cell.crBk = colour;
        Cell.crBk2 = colour;
    }
    // The price in the investment's own notation or in its printf form.
    CString Price(float x) const
    {
        if (View.PriceByInvestment) return Item->FormatPrice(x, 0);
        return Formatted(SafePriceFormat(Item->GetPriceFormatText()), x);
    }
    static CString Formatted(LPCSTR format, double x)
    {
        CString text;
        text.Format(format, x);
        return text;
    }
    // Only the forms the program builds itself are used as a format.
    static LPCSTR SafePriceFormat(const CString& format)
    {
        // Returns the matching literal rather than the caller's buffer, so the result outlives the
        // string passed in. Any other text, such as "%s", falls back to two decimals.
        for (LPCSTR known : {"%0.2f", "%0.3f", "%0.4f", "%0.5f", "%0.6f"})
            if (format == known) return known;
        return "%0.2f";
    }
};

COLORREF SignOf(double x, COLORREF zero = kBlack)
{
    // A NaN fails both comparisons and takes the zero colour.
    return x > 0 ? kGreen : x < 0 ? kRed : zero;
}

// "%+0.2f%%" of a percentage, "0.00%" for 0, coloured by its sign.
void SignedPercent(TCell& c, double percent)
{
    // The value is already in percent, not a fraction: 12.5 gives "+12.50%". Zero has its own text
    // because the format would print it with a plus sign.
    c.Text(percent == 0 ? CString("0.00%") : TCell::Formatted("%+0.2f%%", percent), SignOf(percent));
}

void AgeBackgrounds(TCell& c, CTime time)
{
    const int days = DaysSince(time);
    // One day old turns yellow and two or more pink; anything newer keeps the row's background.
    if (days >= 2)
        c.Backgrounds(kPink);
    else if (days == 1)
        c.Backgrounds(kYellow);
}

int AlignmentOf(int id)
{
    switch (id) {
    case 8:
    case 53:
    case 62: return 1;
    case 14:
    case 58:
    case 59:
    case 61:
    case 65:
    case 67:
    case 68: return 0;
    default: return id <= 5 ? 0 : 2;
    }
}

// ---- ids 0 to 5: the row's own cells -------------------------------------------------------------

void FillExpander(TCell& c)
{
    if (c.Kind == ERowKind::Group || c.Kind == ERowKind::CollapsedGroup) {
        c.Cell.nImage = c.Group->IsExpanded() ? 2 : 1;
        c.Cell.nImageGap = 2;
        return;
    }
    // The marked row uses the blink phase itself as its image number. Phase -1 means no blinking,
    // and the row falls back to its status image; a row without an item gets -1, the same "no
    // image" value UpdateListRows starts with.
    if (c.IsInvestment() && c.View.View->GetMarkedRow() == c.Cell.nItem && c.View.View->GetBlinkPhase() != -1)
        c.Cell.nImage = c.View.View->GetBlinkPhase();
    else
        c.Cell.nImage = c.Item ? c.Item->StatusImage : -1;
}

void FillNameOrStatus(TCell& c)
{
    if (c.Kind == ERowKind::Group || c.Kind == ERowKind::CollapsedGroup) {
        CString name = c.Group->Name;
        if (!c.Group->IsExpanded()) {
            CString count;
            count.Format(" (%i)", c.Group->GetInvestmentCount());
            name += count; // the name is never a format
        }
        c.Cell.strText = name;
        c.Cell.bBold = TRUE;
        // Has to follow the bold setting above, since an archive group takes it back and uses the
        // heavy italic font in grey instead.
        if (c.Group->IsArchive()) {
            c.Cell.bBold = FALSE;
            c.Cell.crText = kArchiveGrey;
            c.Cell.pFont = c.View.HeavyItalic;
        }
        return;
    }
    if (c.Kind == ERowKind::Totals) {
        c.Cell.strText = " Totals:";
        c.Cell.bBold = TRUE;
        return;
    }
    CZEVAPortfolioInvestment& inv = c.Inv();
    // An investment with a prediction file gets a check box that mirrors Active. One without keeps
    // nCheck at -1 and shows an icon instead, chosen by whether it skips web quotes or has
    // transactions.
    if (!inv.PredictionFile.IsEmpty())
        c.Cell.nCheck = inv.Active == 1 ? 1 : 0;
    else
        c.Cell.nImage = inv.SkipWebQuote == 1 || inv.Transactions.TransactionCount > 0 ? 13 : 12;
}

void FillTickArrow(TCell& c)
{
    // Where plain char is signed, a byte of 0xAD reads as -83 and would match no case without the
    // cast. 0xB7 leaves the image at -1, so no arrow is shown.
    switch (static_cast<unsigned char>(c.Inv().TickDirection)) {
    case 0xAD: c.Cell.nImage = 4; break;
    case 0xAF: c.Cell.nImage = 3; break;
    case 0xB7: break;
    default: c.Cell.nImage = 0; break;
    }
}

// ---- ids 6 to 43: quotes and fundamentals ------------------------------------------------------------

// The fixed-decimal change of 7 and 15: forex 5, the wide kind 4, else 2 decimals.
CString FixedChange(float x, int decimals)
{
    // Indexed by the number of decimals, so only 2, 4 and 5 have a format and callers must pass
    // one of these. With 4, a change of 0.5 gives "+0.5000" and 0 gives "0.0000" without a sign.
    static constexpr LPCSTR kSigned[6] = {"", "", "%+0.2f", "", "%+0.4f", "%+0.5f"};
    static constexpr LPCSTR kZero[6] = {"", "", "0.00", "", "0.0000", "0.00000"};
    return x == 0 ? CString(kZero[decimals]) : TCell::Formatted(kSigned[decimals], x);
}

void FillQuoteTime(TCell& c)
{
    CZEVAPortfolioInvestment& inv = c.Inv();
    // A last price of 0 counts as no quote, so the stored time isn't shown.
    if (inv.LastPrice == 0) return c.Na();
    // No quote came: the price is the data file's last close, and the cell says so.
    if (inv.PricedFromDataFile) return c.Text("Close " + FormatDate(inv.QuoteTime.GetTime(), 0));
    const CTimeEx time = c.View.UseUSMarketTime ? ApplyMarketTimeOffsetEx(inv.QuoteTime) : inv.QuoteTime;
    // Fractions need both the view's option and an investment on the real-time net; other rows
    // show whole seconds.
    const BOOL fraction = inv.UseRealTimeNet == 1 && c.View.ShowMilliseconds;
    c.Text(time.Format(fraction ? "%I:%M:%S.f %p" : "%I:%M:%S %p"));
}

void FillRangePosition(TCell& c, float low, float high, BOOL equalIsBottom)
{
    const float last = c.Inv().LastPrice;
    double p = 0;
    // A range of no width has no position to scale, so the caller picks the answer: id 36 passes
    // TRUE and shows -100.00%, id 19 passes FALSE and shows 0.00%.
    if (high == low)
        p = equalIsBottom ? -100.0 : 0.0;
    else
        p = ScaleToRange(last, low, high, -100, 100);
    SignedPercent(c, p);
}

void FillRealTimePredictor(TCell& c)
{
    CZEVAPortfolioInvestment& inv = c.Inv();
    if (inv.UseRealTimeNet != 1 || inv.RealTimeNetReady != 1) return c.Na();
    // Set only after the "na" exit, so an unavailable predictor keeps the row's ordinary style.
    c.Cell.bBold = TRUE;
    c.Cell.bShadow = TRUE;
    c.Cell.nShadowOffset = kShadowRightDown;
    c.Cell.crShadow = kNaGrey;
    const double v = inv.RealTimeNetSignal / kRealTimeSpan;
    c.Cell.strText = v == 0 ? CString("0.00%") : TCell::Formatted("%+0.2f%%", v * 100);
    // The blend weight is the size of the signal, hence the minus sign for falling ones. At 0.5
    // the colour is halfway from amber to green, at -0.5 halfway from amber to red, and near 0 it
    // stays amber.
    c.Cell.crText = v > 0 ? BlendColors(kAmber, kPureGreen, v) : BlendColors(kAmber, kPureRed, -v);
}

void FillLevel(TCell& c, int id)
{
    CZEVAPortfolioInvestment& inv = c.Inv();
    // Levels are worked out on first need: a zero in Below[0] means they aren't there yet. If it
    // is still zero afterwards, the next draw of a level cell tries again.
    if (inv.Levels.Below[0] == 0) inv.UpdateSupportResistance();
    const BOOL support = id <= 29;
    // The ids run outward from the middle: 29, 28, 27 read Below[0], [1], [2], and 30, 31, 32 read
    // Above[0], [1], [2].
    const float level = support ? inv.Levels.Below[29 - id] : inv.Levels.Above[id - 30];
    if (level <= 0) return c.Na();
    // A level turns red once the low or high has touched it: with support at 50, a low of 49.80
    // marks it, while a low of 50.10 doesn't.
    const BOOL reached = support ? inv.Low <= level : inv.High >= level;
    c.Text(c.Price(level), reached ? kRed : kBlack);
}

void FillEarnings(TCell& c, float earnings)
{
    if (c.Inv().QuoteStatusB != 1 || earnings == CInvestment::kNoEarnings) return c.Na();
    c.Text(TCell::Formatted("%0.2f", earnings), SignOf(earnings));
}

void FillQuoteCell(TCell& c, int id)
{
    CZEVAPortfolioInvestment& inv = c.Inv();
    const BOOL forex = inv.SecurityType == kForex;
    const float low = inv.Low, high = inv.High;
    switch (id) {
    // The price takes its colour from the net change, not from the last tick's change, which
    // colours id 7.
    case 6: c.Text(c.Price(inv.LastPrice), SignOf(inv.NetChange)); break;
    case 7:
        c.Text(c.View.PriceByInvestment ? inv.FormatPriceChange(inv.LastChange)
                                        : FixedChange(inv.LastChange, forex ? 5 : 4),
               SignOf(inv.LastChange));
        break;
    case 8: FillQuoteTime(c); break;
    case 13: c.Text(TCell::Formatted("%i", inv.TradeVolume)); break;
    case 15: {
        // Forex comes first, whatever its symbol's length. Otherwise a three-letter symbol shows
        // "+1.25" and a four-letter one "+1.2500".
        const int decimals = forex ? 5 : inv.Symbol.GetLength() >= 4 ? 4 : 2;
        c.Text(c.View.PriceByInvestment ? inv.FormatPriceChange(inv.NetChange)
                                        : FixedChange(inv.NetChange, decimals),
               SignOf(inv.NetChange));
        break;
    }
    case 16:
        // NetChange decides both the zero text and the colour; PercentChange supplies only the
        // digits. It is a fraction, so 0.0125 shows as "+1.25%".
        if (inv.NetChange == 0)
            c.Text("0.00%");
        else
            c.Text(TCell::Formatted("%+0.2f%%", inv.PercentChange * 100.0),
                   inv.NetChange > 0 ? kGreen : kRed);
        break;
    case 17: c.Text(c.Price(low)); break;
    case 18: c.Text(c.Price(high)); break;
    case 19: low > 0 && high > 0 ? FillRangePosition(c, low, high, FALSE) : c.Na(); break;
    case 20: low > 0 && high > 0 ? c.Text(c.Price(high - low)) : c.Na(); break;
    case 21:
        // The open price is the divisor, so it must be above 0. A high of 105, a low of 100 and an
        // open of 100 give 5.00%.
        low >= 0 && high >= 0 && inv.Open > 0
            ? c.Text(TCell::Formatted("%0.2f%%", (high - low) / inv.Open * 100))
            : c.Na();
        break;
    case 22: c.Text(c.Price(inv.Open)); break;
    case 23: inv.PriorClose > 0 ? c.Text(c.Price(inv.PriorClose)) : c.Na(); break;
    case 24: inv.Volume > 0 ? c.Text(FormatWithThousands(inv.Volume)) : c.Na(); break;
    case 25: {
        if (inv.EstVolume <= 0 || inv.AvgVolume <= 0) return c.Na();
        // The cast makes this a floating-point division whatever types the volumes have. An
        // estimate of 1,200,000 against an average of 1,000,000 gives 1.2, shown as "120.00%" in
        // green. The ratio is rounded before the colour test, so colour and text rest on the same
        // figure.
        const double r = RoundToDecimals(static_cast<double>(inv.EstVolume) / inv.AvgVolume, 2);
        c.Text(TCell::Formatted("%0.2f%%", r * 100), r > 1.1 ? kGreen : r < 0.9 ? kRed : kBlack);
        break;
    }
    case 26: FillRealTimePredictor(c); break;
    case 27:
    case 28:
    case 29:
    case 30:
    case 31:
    case 32: FillLevel(c, id); break;
    case 33: inv.AvgVolume >= 0 ? c.Text(FormatWithThousands(inv.AvgVolume)) : c.Na(); break;
    case 34: inv.Week52Low != 0 ? c.Text(c.Price(inv.Week52Low)) : c.Na(); break;
    case 35: inv.Week52High != 0 ? c.Text(c.Price(inv.Week52High)) : c.Na(); break;
    case 36:
        inv.Week52Low > 0 || inv.Week52High > 0 ? FillRangePosition(c, inv.Week52Low, inv.Week52High, TRUE)
                                                : c.Na();
        break;
    case 37:
        // A negative dividend leaves the cell blank rather than "na".
        if (inv.Dividend >= 0) c.Text(TCell::Formatted("%0.2f", inv.Dividend));
        break;
    case 38: FillEarnings(c, inv.Earnings); break;
    case 39: FillEarnings(c, inv.EstEarnings); break;
    case 40: inv.PERatio != 0 ? c.Text(TCell::Formatted("%0.2f", inv.PERatio)) : c.Na(); break;
    case 41: {
        // The formatter decides what has no value. Its "na" is caught here so that it gets the
        // same grey as the other cells.
        const CString text = FormatLargeNumber(inv.MarketCap);
        text == "na" ? c.Na() : c.Text(text);
        break;
    }
    case 42: inv.Yield != 0 ? c.Text(TCell::Formatted("%0.2f%%", inv.Yield)) : c.Na(); break;
    case 43: inv.Beta != 0 ? c.Text(TCell::Formatted("%0.2f", inv.Beta)) : c.Na(); break;
    default: break;
    }
}

// Bid and ask (ids 9 to 12) show on every row with an item.
void FillBidAsk(TCell& c, int id)
{
    CZEVAPortfolioInvestment& inv = c.Inv();
    const BOOL bid = id == 9 || id == 11;
    const float price = bid ? inv.BidPrice : inv.AskPrice;
    // The price gates the size as well: without a bid, ids 9 and 11 both stay blank, and without
    // an ask, 10 and 12 do.
    if (price <= 0) return;
    if (id <= 10)
        c.Text(c.Price(price));
    else
        c.Text(TCell::Formatted("%i", bid ? inv.BidSize : inv.AskSize));
}

// ---- ids 44 to 52: holdings and the group's totals ----------------------------------------------------

float TodaysGain(CZEVAPortfolioInvestment& inv)
{
    // Rewrites the investment's prior close, which id 23 also shows. A last price of 52 with a net
    // change of 2 stores 50, and the day's gain is measured from there.
    inv.PriorClose = inv.LastPrice - inv.NetChange;
    const float gain = inv.Transactions.GetDayGain(inv.PriorClose, inv.LastPrice, inv.QuoteTime.GetTime(), 1);
    // Rounding to four decimals turns a tiny float remainder into exactly 0, so SignOf shows it in
    // black instead of green or red.
    return RoundToDecimals(gain, 4);
}

void FillHolding(TCell& c, int id)
{
    CZEVAPortfolioInvestment& inv = c.Inv();
    TTransactionsGroup& t = inv.Transactions;
    if (t.TransactionCount <= 0) return;
    const float shares = t.GetSharesHeld();
    // Any nonzero holding, negative ones included, selects mode 1, and a closed position mode 0.
    // Cost, commissions, value and gain all get this same mode, so the row's figures are on one
    // basis.
    const int mode = shares != 0 ? 1 : 0;
    switch (id) {
    case 44: c.Text(TCell::Formatted("%0.2f", shares)); break;
    case 45:
        if (shares != 0) c.Text(TCell::Formatted("%0.2f", t.GetAvgCostPerShare(1)));
        break;
    case 46: c.Text(TCell::Formatted("%0.2f", t.GetCostBasis(mode))); break;
    case 47: c.Text(TCell::Formatted("%0.2f", t.GetTotalCommissions(mode))); break;
    case 48:
        // A closed position shows a value only if the investment skips web quotes. Otherwise the
        // cell stays blank and the stored MarketValue is reset, so drawing this column changes the
        // model.
        if (mode == 1 || inv.SkipWebQuote == 1)
            c.Text(TCell::Formatted("%0.2f", t.GetMarketValue(inv.LastPrice, mode)));
        else
            t.MarketValue = 0;
        break;
    case 49:
        if (shares != 0) {
            const float g = TodaysGain(inv);
            c.Text(TCell::Formatted("%0.2f", g), SignOf(g));
        }
        break;
    case 50: {
        if (shares == 0) return;
        const float g = TodaysGain(inv);
        // The return value is dropped, so the call can matter only through what it stores in the
        // investment. PercentChange is read below only when the base price is 0.
        if (inv.PercentChange == 0 && inv.NetChange != 0) inv.GetPercentChange();
        const float base = inv.LastPrice - inv.NetChange;
        // The gain per share over the prior price: a gain of 20 on 10 shares is 2 a share, and
        // over a base of 50 that is 0.04, shown as "4.00%".
        const double p = base != 0 ? (g / shares) / base : inv.PercentChange;
        c.Text(TCell::Formatted("%0.2f%%", p * 100), SignOf(p));
        break;
    }
    case 51: {
        const float g = t.GetGain(inv.LastPrice, mode);
        c.Text(TCell::Formatted("%0.2f", g), SignOf(g));
        break;
    }
    case 52: {
        const double p = t.GetPercentGain(inv.LastPrice, mode);
        c.Text(TCell::Formatted("%0.2f%%", p * 100), SignOf(p));
        break;
    }
    default: break;
    }
}

void FillGroupTotal(TCell& c, int id)
{
    CPortfolioGroup& g = *c.Group;
    const BOOL anyShares = g.HasSharesHeld();
    // A zero total is shown only while the group still holds shares; otherwise the cell stays
    // blank. A nonzero total is always shown.
    auto shown = [anyShares](double x) { return x != 0 || anyShares; };
    double x = 0;
    COLORREF colour = kBlack;
    CString text;
    switch (id) {
    case 46: x = g.GetCostBasis(0); break;
    case 47: x = g.GetTotalCommissions(0); break;
    case 48: x = g.GetMarketValue(2); break;
    case 49:
        x = g.GetDayGain(1);
        colour = SignOf(x);
        break;
    case 51:
        x = g.GetGain(2);
        colour = SignOf(x);
        break;
    case 50: {
        x = g.GetDayGain(1);
        if (!shown(x)) return;
        // Taking the day's gain off the value gives the value before today: 1050 with a gain of 50
        // leaves 1000, so the cell reads "5.00%". A base of 0 shows "0.00%" instead of dividing.
        const double base = g.GetMarketValue(1) - x;
        c.Text(base == 0 ? CString("0.00%") : TCell::Formatted("%0.2f%%", x / base * 100), SignOf(x));
        c.Cell.bBold = TRUE;
        return;
    }
    case 52: {
        x = g.GetGain(2);
        const double cost = g.GetCostBasis(0);
        // Without a cost there is nothing to divide by, and the cell stays blank, unlike id 50,
        // which shows "0.00%" for a zero base.
        if (!shown(x) || cost == 0) return;
        const double p = x / cost * 100;
        c.Text(TCell::Formatted("%0.2f%%", p), SignOf(p));
        c.Cell.bBold = TRUE;
        return;
    }
    default: return;
    }
    if (!shown(x)) return;
    c.Text(TCell::Formatted("%0.2f", x), colour);
    c.Cell.bBold = TRUE;
}

// ---- ids 53 to 60: the prediction system ------------------------------------------------------------

void ConfidenceLight(TCell& c, int confidence)
{
    const TConfidenceLook look = ConfidenceColour(confidence);
    c.Cell.nImage = look.Image;
    c.Cell.crText = look.Colour;
    c.Cell.strText.Format("%i%%", confidence);
}

void FillPrediction(TCell& c, int id)
{
    CZEVAPortfolioInvestment& inv = c.Inv();
    // The lock is taken at once and released when the function returns. It has to last that long
    // because the results are read through a reference, not from a copy.
    CSingleLock lock(&inv.ResultsLock, TRUE);
    const TPredSysResults& r = inv.PredSysResults;
    const BOOL trained = r.ResultTime.GetTime() != 0;
    if (id == 53) {
        c.Cell.bBold = TRUE;
        c.Cell.bShadow = TRUE;
        c.Cell.nShadowOffset = kShadowRightDown;
        c.Cell.nImageGap = 5;
        // An investment with a prediction file but no results yet shows 0% with its own image;
        // without a file the cell stays empty.
        if (trained)
            ConfidenceLight(c, r.GetConfidence(kConfidenceGrace, inv.DataBarSpan));
        else if (!inv.PredictionFile.IsEmpty()) {
            c.Cell.nImage = 20;
            c.Cell.strText = "0%";
        }
        return;
    }
    if (!trained) return;
    switch (id) {
    case 54: c.Text(TCell::Formatted("%0.2f%%", r.Stat1 * 100)); break;
    case 55:
    case 56:
    case 57: {
        // LocatePredictionIndex changes the index in place. Later points are then counted from
        // where the first one landed: with points 1 and 5, id 56 adds 4 to the located index and
        // has the result located again.
        int index = c.View.Points[0] - 1;
        inv.LocatePredictionIndex(&index);
        if (id > 55) {
            index += c.View.Points[id - 55] - c.View.Points[0];
            inv.LocatePredictionIndex(&index);
        }
        float value = 0;
        // A failed lookup is shown as a price of 0, not as "na".
        if (!inv.GetPredictionAt(index, &value)) value = 0;
        c.Text(c.Price(value));
        // Only the time is wanted from this second lookup, to colour the cell by the age of the
        // prediction it shows.
        float unused = 0;
        __time64_t time = 0;
        if (inv.GetPredictionAndTimeAt(index, &unused, &time) && time != 0) AgeBackgrounds(c, CTime(time));
        break;
    }
    case 58: {
        if (r.GetTotalCount() <= 0) return;
        int direction = 0;
        double change = 0;
        inv.GetCurrentPrediction(c.View.KeyPoint - 1, &direction, &change);
        if (direction == 0) return;
        const CString word = direction > 0 ? "Up" : "Down";
        // Rounded only to choose the text. A change of 0.0123 gives "Up (+1.23%)", while 0.00004
        // rounds to 0 and gives "Up (0.00%)" without a misleading sign.
        const double rounded = RoundToDecimals(change, 4);
        c.Text(word + (rounded != 0 ? TCell::Formatted(" (%+0.2f%%)", change * 100) : CString(" (0.00%)")),
               direction > 0 ? kGreen : kRed);
        break;
    }
    case 59:
        AgeBackgrounds(c, r.ResultTime);
        c.Text(FormatDateTime(r.ResultTime, 0));
        break;
    case 60:
        AgeBackgrounds(c, r.ResultTime);
        c.Text(FormatDurationHoursMinutes(r.SpanA.GetTotalSeconds()));
        break;
    default: break;
    }
}

// ---- ids 61 to 66: the trade system -------------------------------------------------------------------

void DaysBackgrounds(TCell& c, int days, COLORREF otherwise)
{
    // Age wins over the caller's colour, which is used only when the results are less than a day
    // old.
    const COLORREF colour = days >= 2 ? kPink : days == 1 ? kYellow : otherwise;
    if (colour != kNoBackground) c.Backgrounds(colour);
}

void FillLastPosition(TCell& c, TTradeSysResults& r, BOOL hasResults, BOOL hasFile)
{
    TTransaction last;
    // GetLastTransaction is asked only when there are results. With none, "na" appears only if a
    // prediction file exists; other rows stay blank.
    if (!hasResults || !r.GetLastTransaction(&last)) {
        if (hasFile) c.Na();
        return;
    }
    CString text;
    // Starts outside the 0 to 3 range tested below, so the bar count can't bring up the icon
    // unless GetPositionText sets it.
    int bars = -3;
    float shares = 0;
    COLORREF colour = 0, background = kNoBackground;
    r.GetPositionText(&text, &bars, &shares, &colour, &background);
    const CString& symbol = c.Inv().Symbol;
    // "Unknown" is left without the symbol, so that the comparison below still matches the bare
    // word.
    if (!symbol.IsEmpty() && text != "Unknown") text += " on " + symbol;
    if (text.CompareNoCase("unknown") == 0 || r.GetResultsTime() <= 0 || r.HoldingLimit <= 0) {
        c.Na();
        return;
    }
    // The icon and bold text mark a position within its first bars, 0 to 3, or a last transaction
    // that has no price yet. Either way the transaction must have a date.
    if (last.Date.GetTime() != 0 && ((bars >= 0 && bars <= 3) || last.Price <= 0)) {
        c.Cell.nImage = 6;
        c.Cell.nImageGap = 5;
        c.Cell.bBold = TRUE;
    }
    // The exported page names the side the screen shows by colour; a text that names it already
    // keeps it.
    if (c.View.Exporting && text.Find("Hold") >= 0 && text.Find("Hold Long") < 0 &&
        text.Find("Hold Short") < 0)
        text.Replace("Hold", colour == kShortRed ? "Hold Short" : "Hold Long");
    c.Text(text, colour);
    // Results one or more days old override the background the position text asked for.
    DaysBackgrounds(c, DaysSince(CTime(r.GetResultsTime())), background);
}

void FillTradeSystem(TCell& c, int id)
{
    CZEVAPortfolioInvestment& inv = c.Inv();
    // Held until the function returns, which covers FillLastPosition too, since that works on the
    // same results by reference.
    CSingleLock lock(&inv.ResultsLock, TRUE);
    TTradeSysResults& r = inv.TradeSysResults;
    const BOOL hasFile = !inv.PredictionFile.IsEmpty();
    // Either sign is enough for results to exist, but the gate below needs both plus a known
    // position. A row with only one of them gets past the placeholder texts and then stays blank
    // in ids 63 to 66.
    const BOOL hasResults = r.HoldingLimit > 0 || r.GetResultsTime() > 0;
    if (id == 62) {
        c.Cell.bBold = TRUE;
        c.Cell.bShadow = TRUE;
        c.Cell.nShadowOffset = kShadowRightDown;
        c.Cell.nImageGap = 5;
    }
    if (id == 61) return FillLastPosition(c, r, hasResults, hasFile);
    CString position;
    r.GetPositionText(&position);
    const BOOL gate = position.CompareNoCase("unknown") != 0 && r.GetResultsTime() > 0 && r.HoldingLimit > 0;
    // Without starting capital, ids 64 to 66 stay blank, and the annual return is never
    // calculated.
    const BOOL capital = r.ProfitAndLoss.StartingCapital > 0;
    const CTime trained(r.GetResultsTime());
    if (!hasResults) {
        if (!hasFile) return;
        switch (id) {
        case 62:
            c.Cell.nImage = 20;
            c.Cell.strText = "0%";
            break;
        case 63: c.Text("0.00"); break;
        case 64: c.Text("0.00%"); break;
        case 65: r.GetResultsTime() != 0 ? c.Text(FormatDateTime(trained, 0)) : c.Na(); break;
        case 66: c.Text(FormatDurationHoursMinutes(r.ResultsStamp.GetTotalSeconds())); break;
        default: break;
        }
        return;
    }
    if (!gate) return;
    switch (id) {
    case 62: ConfidenceLight(c, r.GetRemainingBars(kTradeConfidenceOffset)); break;
    case 63: {
        const TPnLDetails& all = r.ProfitAndLoss.AllTrades;
        // GrossLoss is subtracted, so it counts as a positive amount: a profit of 500 and a loss
        // of 200 show 300.
        c.Text(FormatFloatWithCommas(static_cast<float>(all.GrossProfit - all.GrossLoss), 2, FALSE));
        break;
    }
    case 64:
        if (capital) c.Text(TCell::Formatted("%0.2f%%", r.ProfitAndLoss.CalcAnnualReturn() * 100.0));
        break;
    case 65:
    case 66:
        if (!capital) return;
        DaysBackgrounds(c, DaysSince(trained), kNoBackground);
        if (id == 65)
            c.Text(FormatDateTime(trained, 0));
        else
            c.Text(FormatDurationHoursMinutes(r.ResultsStamp.GetTotalSeconds()));
        break;
    default: break;
    }
}

// ---- one cell --------------------------------------------------------------------------------------------

LRESULT FillCell(TCell& c, int id)
{
    if (id == 0) return FillExpander(c), kCellFilled;
    if (id == 1) return FillNameOrStatus(c), kCellFilled;
    // Comes before the investment test below, because a totals row that has an item shows bid and
    // ask too.
    if (id >= 9 && id <= 12) {
        if (c.Item) FillBidAsk(c, id);
        return kCellFilled;
    }
    // Must stand before the next test, which ends all remaining cells of rows that aren't
    // investments.
    if (c.IsTotals() && id >= 46 && id <= 52) return FillGroupTotal(c, id), kCellFilled;
    if (!c.IsInvestment()) return kCellFilled;
    if (id == 2) return FillTickArrow(c), kCellFilled;
    if (id == 3) return c.Text(c.Inv().Symbol), kCellFilled;
    if (id == 4 || id == 67 || id == 68) {
        // Works on a local string, so shortening it to the column's width leaves the investment's
        // own name and paths whole.
        CString text = id == 4 ? c.Inv().GetName() : id == 67 ? c.Inv().PredictionFile : c.Inv().DataLocation;
        c.View.View->CompactColumnText(text, id);
        return c.Text(text), kCellFilled;
    }
    if (id == 5) return c.Cell.nImage = AlarmIconIndex(c.Inv()), kCellFilled;
    if (id == 14) {
        // Without a device context or a line to draw, the cell counts as filled and stays empty.
        if (!c.Cell.pDC || !HasQuoteLine(c.Inv())) return kCellFilled;
        const CRect& r = c.Cell.rcCell;
        return DrawQuoteLine(c.Cell.pDC, c.Inv(), r.left, r.top, r.right, r.bottom, kBlack) ? kCellDrawn
                                                                                            : kCellFilled;
    }
    // The upper bounds alone are enough because the ids handled above have already returned; a new
    // id placed inside one of these ranges would go to that range's filler.
    if (id <= 43) return FillQuoteCell(c, id), kCellFilled;
    if (id <= 52) return FillHolding(c, id), kCellFilled;
    if (id <= 60) return FillPrediction(c, id), kCellFilled;
    return FillTradeSystem(c, id), kCellFilled;
}

} // namespace

LRESULT CPortfoliosView::OnListCellRequest(WPARAM wParam, LPARAM)
{
    // The message carries the address of the request, which is filled in place, so the sender must
    // keep it alive until the call returns.
    auto* request = reinterpret_cast<stListCellRequest*>(wParam);
    return request ? UpdateListRows(request) : 0;
}

void CPortfoliosView::CompactColumnText(CString& text, int kind)
{
    // The kind is a column id, not a list position. If it has no list column, the text is left as
    // it is.
    const int column = GetListColumnOfKind(kind);
    if (column < 0 || !m_List.GetSafeHwnd() || text.IsEmpty()) return;
    CDC dc;
    if (!dc.CreateCompatibleDC(nullptr)) return;
    // Text widths depend on the selected font, so the view's normal font is used for measuring.
    // Without one, the context's default font does the measuring.
    CFont* const old = m_pNormalFont ? dc.SelectObject(m_pNormalFont.get()) : nullptr;
    const TextWidthFunction measure = [&dc](const char* s, int n) { return dc.GetTextExtent(s, n).cx; };
    text = CompactPathForWindow(m_List.GetColumnWidth(column), measure, text, -1, kCompactWidthFactor, FALSE);
    // GDI expects the original font back before the context is destroyed, which happens when dc
    // goes out of scope.
    if (old) dc.SelectObject(old);
}

LRESULT CPortfoliosView::UpdateListRows(stListCellRequest* request)
{
    stListCellRequest& cell = *request;
    if (cell.nSubItem >= kPortfolioColumnKinds || !m_pPortfolio) return kListDrawsCell;
    CPortfolioGroup* group = nullptr;
    CZEVAPortfolioInvestment* item = nullptr;
    int totals = 0;
    if (!m_pPortfolio->GetRowItem(cell.nItem, &group, &item, &totals) || !group) return kListDrawsCell;
    // A row flagged as totals is a Totals row while its group is expanded and a CollapsedGroup row
    // otherwise. A row without the flag is an investment if it has an item, else the group's
    // heading.
    const ERowKind kind = totals ? (group->IsExpanded() ? ERowKind::Totals : ERowKind::CollapsedGroup)
                                 : (item ? ERowKind::Investment : ERowKind::Group);

    const CColorScheme& scheme = GetScheme();
    const COLORREF totalsColour = scheme.Tint;
    const BOOL shading = m_pProgMngr && m_pProgMngr->m_nTotalsShading == 1;
    if (kind == ERowKind::CollapsedGroup) {
        // With shading on, the pale tint goes in the first colour here and in the second on a
        // Totals row, so the two kinds run in opposite directions.
        cell.crBk = shading ? scheme.PaleTint : totalsColour;
        cell.crBk2 = totalsColour;
    } else if (kind == ERowKind::Totals) {
        cell.crBk = totalsColour;
        cell.crBk2 = shading ? scheme.PaleTint : totalsColour;
    } else {
        cell.SetBkColor(cell.bSelected ? scheme.Lighter : GetRowColor(cell.nItem));
    }

    int id = -1;
    // The map runs from column id to list column, so it is searched backwards: if map[6] is 2,
    // list column 2 shows id 6. The id stays -1 when no entry matches.
    const std::vector<int>& map = m_ColumnLayout.GetVisibleIndexMap();
    for (int k = 0; k < kPortfolioColumnKinds && k < static_cast<int>(map.size()); ++k)
        if (map[static_cast<size_t>(k)] == cell.nSubItem) {
            id = k;
            break;
        }

    // The fillers set only what they need, so anything left in the record from an earlier cell
    // would show through without this reset. The background colours are already set and must not
    // be cleared here.
    cell.strText.Empty();
    cell.nImageGap = 0;
    cell.nImageOffsetY = 0;
    cell.crText = kBlack;
    cell.nCheck = -1;
    cell.nImage = -1;
    cell.bBold = m_bShowItemsInBold;
    cell.bShadow = FALSE;
    cell.nAlignment = id < 0 ? 0 : AlignmentOf(id);

    // A group heading has only the expander and the name; its other cells count as filled so that
    // they stay blank.
    if (kind == ERowKind::Group && id > 1) return kCellFilled;
    if (id < 0) return kListDrawsCell;
    // Without a program manager, prices use the investment's own notation. The exporting flag is
    // read once here, so it can't change while the cell is being filled.
    const TCellView view{this,
                         !m_pProgMngr || m_pProgMngr->m_bUseDataFeedPriceFormat == 1,
                         m_bShowTimeInMilliseconds,
                         m_bUseUSMarketTime,
                         m_bExporting.load(),
                         m_PredictionPoints,
                         m_nDirectionPoint,
                         m_pHeavyItalicFont.get()};
    TCell c{cell, kind, group, item, view};
    return FillCell(c, id);
}
