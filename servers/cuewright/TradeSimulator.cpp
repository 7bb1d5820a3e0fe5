/*
 * Plays a rule's per-bar signals through a simulated cash account. For each bar but the last, Run
 * turns the signal into an action, records the equity and lets Step price, validate, size and book
 * the order; Finish handles the last bar, computes the statistics and leaves the run's last
 * signal. An ordinary order decided on bar i is priced with bar i + 1, while a stop fills on bar i
 * at the stop price. The methods share m_Cash, m_CurrentBar and m_StopHit, so the current bar must
 * be set and the stops checked before ExecuteAction runs.
 */
#include "servers/cuewright/TradeSimulator.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "foundation/analysis/MathHelpers.h"
#include "foundation/trading/TTradeSysParams.h"

namespace {

constexpr float kMinStopPercent = 0.005f;
constexpr float kMaxStopPercent = 0.33f;
// A short outside Forex needs at least this buying power and this share price; a long has neither
// floor.
constexpr float kMinShortBuyingPower = 2000.0f;
constexpr float kMinShortPrice = 5.0f;
// A short sale may use two thirds of the buying power (unless the group is Forex).
constexpr float kShortMargin = 1.5f;
constexpr int kModeOpenOnly = 1;
constexpr int kRuleModeActions = 1;
constexpr int kRuleModeSignals = 2;

int HoldOrWait(float held)
{
    return held != 0 ? kSimHold : kSimWait;
}

// Truncated toward zero in 64 bits, then held within the 32-bit range.
int ToShares(double value)
{
    // NaN is the one value that differs from itself. It has to go to 0 here, because the clamp
    // would pass it on and converting it to int is undefined.
    if (!(value == value)) return 0;
    return static_cast<int>(
        std::clamp(std::trunc(value), -static_cast<double>(INT_MAX), static_cast<double>(INT_MAX)));
}

int TradePointFor(const TTradeSysParams* p, int action)
{
    if (!p) return 0;
    switch (action) {
    case kSimBuyLong: return p->BuyPoint;
    case kSimSellLong: return p->SellPoint;
    case kSimShortSell: return p->ShortPoint;
    // ExecuteAction lets only the four order types through, so the default stands for a cover.
    default: return p->CoverPoint;
    }
}

} // namespace

int ActionToTransactionType(int action)
{
    if (action >= kSimBuyLong && action <= kSimCoverShort) return action;
    if (action == kSimHold) return kActionHold;
    if (action == kSimWait) return kActionWait;
    return kActionNone;
}

int ActionToDirection(int action)
{
    if (action == kSimBuyLong || action == kSimCoverShort) return 1;
    if (action == kSimSellLong || action == kSimShortSell) return -1;
    return 0;
}

// ---- set-up ----------------------------------------------------------------------------------

void TTradeSimulator::Reset(BOOL full)
{
    m_Cash = 0;
    // Only the exact value 1 destroys the groups, and pointers obtained from FindGroup die with
    // them.
    if (full == 1) {
        m_Groups.clear();
        return;
    }
    for (auto& g : m_Groups)
        g->ResetAll();
}

int TTradeSimulator::AddGroup(const CString& name, int securityType)
{
    const BOOL forex = securityType == kSecurityTypeForex;
    if (TTransactionsGroup* existing = FindGroup(name)) {
        existing->SetForex(forex);
        return 0;
    }
    try {
        auto group = std::make_unique<TTransactionsGroup>(name);
        group->SetForex(forex);
        m_Groups.push_back(std::move(group));
    } catch (...) {
        return 0;
    }
    return 1;
}

TTransactionsGroup* TTradeSimulator::FindGroup(const CString& name, int* index) const
{
    for (size_t i = 0; i < m_Groups.size(); ++i) {
        if (m_Groups[i]->Name != name) continue;
        if (index) *index = static_cast<int>(i);
        return m_Groups[i].get();
    }
    return nullptr;
}

void TTradeSimulator::SetParams(TTradeSysParams* params)
{
    // The record is borrowed, so it must outlive its use here. Setting it restarts the cash, which
    // belongs after Reset, as that zeroes the cash, and before Run, which goes on from the cash it
    // finds.
    m_Params = params;
    if (params) m_Cash = params->StartingValue;
}

void TTradeSimulator::SetStopPercent(float percent)
{
    m_StopPercent = std::clamp(percent, kMinStopPercent, kMaxStopPercent);
}

const TTradeSysParams* TTradeSimulator::ParamsOf(const TProfitAndLoss& r) const
{
    // Only the signal decision falls back on the record's parameters; costs, sizes and permissions
    // are read from m_Params alone.
    return m_Params ? m_Params : r.Params;
}

// ---- account figures -------------------------------------------------------------------------

float TTradeSimulator::GetShortValue() const
{
    float value = 0;
    for (const auto& g : m_Groups) {
        const float held = g->GetSharesHeld();
        if (held < 0) value += -held * g->LastPrice;
    }
    return value;
}

float TTradeSimulator::GetBuyingPower() const
{
    float base = m_Cash;
    // The cap replaces the cash only when it is not larger: with cash 5000 and a cap of 8000 the
    // base stays 5000.
    if (m_Params && m_Params->UseMaxTradeValue == 1 && m_Params->MaxTradeValue <= m_Cash)
        base = m_Params->MaxTradeValue;
    const float shorts = GetShortValue();
    // The proceeds of an open short are already in the cash, so its value is taken off once to
    // cancel them and 1.5 times more as margin. Cash 12000 with shorts worth 2000 leaves 12000 -
    // 2000 - 3000 = 7000.
    return base - shorts - kShortMargin * shorts;
}

float TTradeSimulator::GetEquity(TTransactionsGroup* group, int bar, int mode) const
{
    if (!group || !group->ProfitAndLoss || bar < 0 || bar >= group->ProfitAndLoss->PriceCount) return m_Cash;
    return m_Cash + group->GetMarketValue(group->ProfitAndLoss->GetClose(bar), mode);
}

// ---- the run ---------------------------------------------------------------------------------

int TTradeSimulator::Run(const CString& name)
{
    TTransactionsGroup* g = FindGroup(name);
    if (!g || !g->ProfitAndLoss) return 0;
    // Held for the whole run (the group's record lock is taken after it, as everywhere): the
    // group's own accessors then re-enter it instead of taking it bar by bar.
    CSingleLock hold(&g->m_Lock, TRUE);
    TProfitAndLoss& r = *g->ProfitAndLoss;
    const int n = r.TotalBars;
    if (!r.Prices || n < 1) return 0;
    r.Reset(0);
    if (!r.AlignToBarCount()) return 0;
    // The curve starts at the first simulated bar, so it is laid out once the prices are aligned.
    if (!r.InitEquityCurve(n, 0)) return 0;
    // The loop stops one bar early because Step prices its order with bar + 1, which would lie
    // past the run's end.
    for (int i = 0; i < n - 1; ++i) {
        const float held = g->GetSharesHeld();
        r.SetCurrentAction(DecideAction(r, i, held));
        // Taken before the bar's order, so point i shows the position carried into bar i, valued
        // at that bar's close.
        if (!r.SetEquityPoint(i, GetEquity(g, i, kModeOpenOnly))) return 0;
        if (!Step(*g, i, r.GetCurrentAction())) return 0;
    }
    const float held = g->GetSharesHeld();
    r.SetCurrentAction(DecideAction(r, n - 1, held));
    Finish(*g, n - 1, held);
    return 1;
}

int TTradeSimulator::DecideAction(const TProfitAndLoss& r, int bar, float held) const
{
    const TTradeSysParams* p = ParamsOf(r);
    if (!p || bar > r.TotalBars) return kSimInvalid;
    const int sig = bar >= 0 && bar < r.TotalBars && bar < r.SignalCapacity && r.Signals ? r.Signals[bar] : 0;
    const int side = p->PosAllowed;
    const int hw = HoldOrWait(held);
    if (r.GetRuleMode() == kRuleModeActions) {
        switch (sig) {
        case kSimBuyLong: return side == 1 ? hw : kSimBuyLong;
        case kSimShortSell: return side == 0 ? hw : kSimShortSell;
        case kSimHold: return held != 0 ? kSimHold : kSimWait;
        case kSimWait: return held == 0 ? kSimWait : kSimHold;
        default: return sig;
        }
    }
    // Here -2 and 1 may open a position, while -1 and 2 only close one. With no shares held, -2
    // sells short if that side is allowed and -1 waits; with a long, both sell it.
    if (r.GetRuleMode() == kRuleModeSignals) {
        switch (sig) {
        case -2: return held > 0 ? kSimSellLong : (side != 0 ? kSimShortSell : hw);
        case -1: return held > 0 ? kSimSellLong : (held == 0 ? kSimWait : kSimHold);
        case 1: return held < 0 ? kSimCoverShort : (side == 1 ? hw : kSimBuyLong);
        case 2: return held < 0 ? kSimCoverShort : (held == 0 ? kSimWait : kSimHold);
        default: return hw;
        }
    }
    // An opposite position is only closed by the signal; entering the other side takes a further
    // signal on a later bar.
    switch (sig) {
    case -1: return held > 0 ? kSimSellLong : (side != 0 ? kSimShortSell : hw);
    case 0: return hw;
    case 1: return held < 0 ? kSimCoverShort : (side == 1 ? hw : kSimBuyLong);
    default: return kSimInvalid;
    }
}

BOOL TTradeSimulator::Step(TTransactionsGroup& g, int bar, int action)
{
    if (!g.ProfitAndLoss) return FALSE;
    TProfitAndLoss& r = *g.ProfitAndLoss;
    // Set before the validation, which hands it to CheckStops, and before ExecuteAction, which
    // takes the volume and the transaction's bar from it.
    m_CurrentBar = bar;
    float price = 0;
    if (!r.GetActionPrice(action, bar + 1, &price)) return FALSE;
    price = RoundToDecimals(price, m_PriceDecimals);
    const float close = r.GetClose(bar);
    g.LastPrice = close != 0 ? close : price;
    float held = 0;
    action = ValidateAction(g, action, &price, &held);
    // held is the position before this bar's order, so the bar that closes a trade still counts
    // and the bar that opens it does not.
    if (held != 0) ++r.TotalBarsHeld;
    BOOL executed = FALSE;
    if (!ExecuteAction(g, action, price, &executed)) return FALSE;
    if (executed) {
        g.LastPrice = price;
        r.SetLastTradePrice(price);
    }
    if (r.GetRecordSignals() == 1 && r.Signals && bar < r.SignalCapacity)
        r.Signals[bar] = ActionToDirection(action);
    return TRUE;
}

// Lets the stop replace the action first, then fits the action to the position and the account. A
// buy against a short becomes a cover and a short sale against a long becomes a sale, so one
// position is closed before the opposite one is opened.
int TTradeSimulator::ValidateAction(TTransactionsGroup& g, int action, float* price, float* held)
{
    *held = g.GetSharesHeld();
    const float h = *held;
    CheckStops(g, &action, price, h, m_CurrentBar);
    const TTradeSysParams* p = m_Params;
    const float cost = p ? p->CostPerTrade : 0.0f;
    switch (action) {
    case kSimBuyLong: {
        if (h < 0) return kSimCoverShort;
        const bool longAllowed = !p || p->PosAllowed == 0 || p->PosAllowed == 2;
        // The power must exceed the cost plus one share: at a cost of 10 and a price of 50,
        // exactly 60 is refused and 61 is enough.
        if (g.IsBelowMaxOpenPositions(p) && longAllowed && GetBuyingPower() > cost + *price)
            return kSimBuyLong;
        return HoldOrWait(h);
    }
    case kSimSellLong: return h < 0 ? kSimShortSell : (h > 0 ? kSimSellLong : kSimWait);
    case kSimShortSell: {
        if (h > 0) return kSimSellLong;
        const bool shortAllowed = p && (p->PosAllowed == 1 || p->PosAllowed == 2);
        const bool affordable =
            g.IsForex() || (GetBuyingPower() >= kMinShortBuyingPower && *price >= kMinShortPrice);
        if (g.IsBelowMaxOpenPositions(p) && shortAllowed && affordable) return kSimShortSell;
        return HoldOrWait(h);
    }
    case kSimCoverShort: return h > 0 ? kSimBuyLong : (h < 0 ? kSimCoverShort : kSimWait);
    case kSimHold:
    case kSimWait: return HoldOrWait(h);
    default: return action;
    }
}

void TTradeSimulator::CheckStops(TTransactionsGroup& g, int* action, float* price, float held, int bar)
{
    // Cleared on each check, because ExecuteAction and Finish read the flag to tell a stop from an
    // ordinary exit.
    m_StopHit = FALSE;
    if (held == 0 || *action == kSimSellLong || *action == kSimCoverShort || !g.ProfitAndLoss) return;
    TProfitAndLoss& r = *g.ProfitAndLoss;
    const float entry = g.GetEntryPrice(m_Params);
    if (r.GetStopPercent() != m_StopPercent) r.ClampRangedValue(m_StopPercent);
    const float stop = g.GetStopPrice(&r, entry, held > 0 ? kActionBuyLong : kActionShortSell);
    if (stop == 0) return;
    if (held > 0) {
        const float low = r.GetLow(bar);
        // A low of 0 means no figure; without that test a stop of 95 would count as reached on
        // such a bar. With a low of 94 it is reached and the long is sold at 95.
        if (!(low > 0 && stop >= low)) return;
        *action = kSimSellLong;
    } else {
        const float high = r.GetHigh(bar);
        if (!(high > 0 && stop <= high)) return;
        *action = kSimCoverShort;
    }
    *price = stop;
    m_StopHit = TRUE;
}

// Entries take as many whole shares as the buying power pays after the cost, exits the whole
// position; the volume limit comes last. With power 10000, cost 10 and price 50 a long starts from
// 199 shares. A short outside Forex first divides the power by 1.5 and starts from 133.
BOOL TTradeSimulator::GetTradeShares(TTransactionsGroup& g, int* shares, int action, float price,
                                     float held) const
{
    *shares = 0;
    if (!g.ProfitAndLoss) return FALSE;
    const TProfitAndLoss& r = *g.ProfitAndLoss;
    const int bar = m_CurrentBar;
    if (bar < 0 || bar >= r.PriceCount) return FALSE;
    const double cost = m_Params ? m_Params->CostPerTrade : 0.0;
    switch (action) {
    case kSimBuyLong:
        *shares = std::max(0, ToShares((static_cast<double>(GetBuyingPower()) - cost) / price));
        r.LimitByVolume(bar, shares, TRUE);
        break;
    case kSimSellLong:
    case kSimCoverShort:
        *shares = ToShares(held);
        r.LimitByVolume(bar, shares, TRUE);
        break;
    case kSimShortSell: {
        double capital = GetBuyingPower();
        if (!g.IsForex()) capital /= kShortMargin;
        *shares = std::max(0, ToShares((capital - cost) / price));
        r.LimitByVolume(bar, shares, FALSE);
        break;
    }
    default: break;
    }
    return TRUE;
}

BOOL TTradeSimulator::ExecuteAction(TTransactionsGroup& g, int action, float price, BOOL* executed)
{
    *executed = FALSE;
    if (action < kSimBuyLong || action > kSimCoverShort) return TRUE;
    // A bar without a price (a 0 close) takes no order; sizing would divide by it.
    if (!(price > 0)) return TRUE;
    const float held = g.GetSharesHeld();
    int shares = 0;
    if (!GetTradeShares(g, &shares, action, price, held)) return FALSE;
    // A short position is negative, so its size is turned positive; otherwise the next test would
    // drop each cover.
    if (action == kSimCoverShort) shares = -shares;
    if (shares < 1) return TRUE;

    const TProfitAndLoss& r = *g.ProfitAndLoss;
    const TTradeSysParams* p = m_Params;
    const float cost = p ? p->CostPerTrade : 0.0f;
    const bool exit = action == kSimSellLong || action == kSimCoverShort;
    const bool stopped = exit && m_StopHit;
    const int bar = stopped ? m_CurrentBar : m_CurrentBar + 1;
    const float amount = static_cast<float>(shares) * price;

    TTransaction t;
    t.Action = action;
    t.TradePoint = stopped ? kTradePointStopLoss : TradePointFor(p, action);
    t.Reference = exit ? m_StopHit : 0;
    t.Shares = static_cast<float>(shares);
    t.Price = price;
    t.Commission = cost;
    // Valued before the cash moves, so it is the account at the fill price without this order's
    // cost.
    t.Equity = m_Cash + g.GetMarketValue(price, kModeOpenOnly);
    t.Date = CTime(r.PricesSet && bar < r.PriceCount ? r.PricesSet[bar] : 0);
    t.BarIndex = bar;
    // Booked first, so that a refused transaction leaves the cash untouched.
    if (g.AddTransaction(t) < 0) return FALSE;
    // Buying 100 shares at 50 with a cost of 10 takes 5010 from the cash; selling them at that
    // price brings 4990.
    if (action == kSimBuyLong || action == kSimCoverShort)
        m_Cash -= amount + cost;
    else
        m_Cash += amount - cost;
    *executed = TRUE;
    return TRUE;
}

void TTradeSimulator::Finish(TTransactionsGroup& g, int bar, float held)
{
    TProfitAndLoss& r = *g.ProfitAndLoss;
    const float lastTradePrice = r.GetLastTradePrice();
    r.SetEquityPoint(bar, GetEquity(&g, bar, kModeOpenOnly));
    if (g.GetSharesHeld() != 0) ++r.TotalBarsHeld;
    g.ComputeStatistics(&r);
    r.EndingEquity = GetEquity(&g, bar, kModeOpenOnly);
    r.SetLastTradePrice(lastTradePrice);
    m_CurrentBar = bar;

    int action = r.GetCurrentAction();
    BOOL executed = FALSE;
    if (held != 0) {
        const int most = m_Params ? m_Params->MaxOpenPos : 1;
        // With all positions open, a further entry becomes a hold, which also makes it subject to
        // the stop check below.
        if ((action == kSimBuyLong || action == kSimShortSell) && most == g.GetOpenTradeCount())
            action = kSimHold;
        if (action == kSimHold) {
            float price = 0;
            int exit = action;
            CheckStops(g, &exit, &price, held, bar);
            if (m_StopHit && ExecuteAction(g, exit, price, &executed) && executed) {
                action = exit;
                r.SetCurrentAction(action);
            }
        }
    }
    // An order decided on the last bar has no next bar to fill on, so it is kept as the run's last
    // signal and the cash stays as it is.
    if (action != kSimHold && action != kSimWait && !executed) {
        r.SetFinalSignal(m_Params ? m_Params->CostPerTrade : 0.0f);
        g.AddTransaction(r.LastSignal);
        return;
    }
    // With nothing pending, the last signal is the last transaction under the current action's
    // label: a hold after a purchase shows -1.
    if (g.GetLastTransaction(&r.LastSignal))
        r.LastSignal.Action = ActionToTransactionType(action);
    else
        r.LastSignal.ClearAsNoSignal();
}
