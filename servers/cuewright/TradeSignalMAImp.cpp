/*
 * Trades on the gap between two moving averages of the close, divided by the price and tested
 * against four thresholds. The genes are both periods and averaging methods, the thresholds and
 * the loss threshold, and every random choice about them goes through an IMARuleDraws, so a caller
 * can supply its own draws. Initialize has to provide the data record before ComputeProfit can
 * work. ComputeProfit checks the request, sizes the arrays, has EvaluateRule fill m_Signals and
 * m_Values, passes the range to the base's simulation and may then let Relax lower entry
 * thresholds. ComputeProfit, SetTo and Serialize hold m_Lock while they work.
 */
#include "servers/cuewright/TradeSignalMAImp.h"

#include <algorithm>
#include <utility>

#include "foundation/analysis/MovingAverages.h"
#include "foundation/analysis/RandomDraws.h"
#include "foundation/base/NumberFormat.h"
#include "foundation/files/ArchiveReaders.h"
#include "foundation/files/FileHeader.h"
#include "servers/cuewright/SignalRandom.h"

namespace {

constexpr int kMethods = 5;
// The spans count consecutive periods from each minimum, so a fast period is drawn from
// kMAFastPeriodMin to kMAFastPeriodMin + 28. They also serve as the radixes that split a rule
// index, so Randomize and Mutate must use the same ones.
constexpr int kFastSpan = 29;
constexpr int kSlowSpan = 35;
constexpr float kThresholdLow = -0.25f;
constexpr float kThresholdHigh = 0.25f;
constexpr float kLossLow = 0.01f;
constexpr float kLossHigh = 0.2f;
// Replaces a loaded loss threshold that lies outside the range; see Serialize.
constexpr float kLossDefault = 0.2f;
constexpr float kRelaxStep = 0.005f;
constexpr int kBufferSpare = 25;
constexpr int kWantedSpare = 100;
constexpr double kRelaxShare = 0.75;
constexpr double kDaysPerYear = 365.0;
const char* const kRecordName = "CTradeSignalMAImp";
// The P&L records a moving-average record holds, in their stored order.
constexpr int kStoredPnL[] = {0, 2, 1};

// Holds no state of its own, which is why one shared instance can serve all signals. Chance, Coin
// and Kind draw from the same generator, so the order in which the genetic operations call them
// decides what each one gets.
class CGeneratorDraws : public IMARuleDraws {
public:
    LONGLONG Index() override { return GetSignalGenerators().Index.NextValue(); }
    double Value() override { return RandomUniform(GetSignalGenerators().Value); }
    double Chance() override { return RandomUniform(GetSignalGenerators().Chance); }
    BOOL Coin() override { return RandomBool(GetSignalGenerators().Chance); }
    int Kind(const TNNMutationParams& m) override
    {
        return ChooseMutationKind(m, &GetSignalGenerators().Chance);
    }
    // Returns the raw draw, from the mutation's own generator when it brings one; the caller
    // reduces it to a step.
    LONGLONG Step(const TNNMutationParams& m) override
    {
        return m.m_pGenerator ? m.m_pGenerator->NextValue() : GetSignalGenerators().Chance.NextValue();
    }
};

float DrawThreshold(IMARuleDraws& d)
{
    // The factor 0.5 is the width of the threshold range and must change with its two bounds. A
    // Value of 0.75 gives 0.125.
    return static_cast<float>(kThresholdLow + 0.5 * d.Value());
}

float DrawLoss(IMARuleDraws& d)
{
    // 0.19 is kLossHigh - kLossLow, so a Value of 0.5 gives 0.105.
    return static_cast<float>(kLossLow + 0.19 * d.Value());
}

// A step of 1 to 5 either way.
int DrawPeriodStep(const TNNMutationParams& m, IMARuleDraws& d)
{
    // A draw of 7 gives 7 % 5 + 1 = 3; the coin then makes it 3 or -3. The size is never 0, so a
    // step is lost only when the caller's clamp takes it back.
    const int step = static_cast<int>(d.Step(m) % 5) + 1;
    return d.Coin() ? -step : step;
}

// Changes one threshold with probability m_Rate. The kind is drawn only after the rate test
// passes, so an unchanged threshold uses up a single draw.
void MutateThreshold(float& t, const TNNMutationParams& m, IMARuleDraws& d)
{
    if (!(d.Chance() < m.m_Rate)) return;
    switch (d.Kind(m)) {
    case kMutationStep:
        // Moves by up to m_Step either way: with t = 0.2, a step of 0.1 and a Value of 0.9 the sum
        // is 0.28, which the clamp cuts to 0.25.
        t = std::clamp(static_cast<float>(t - m.m_Step + 2 * m.m_Step * d.Value()), kThresholdLow,
                       kThresholdHigh);
        break;
    // The range is symmetric about 0, so a mirrored threshold stays inside it without a clamp.
    case kMutationMirror: t = -t; break;
    default: t = DrawThreshold(d); break;
    }
}

// The old layouts can only be read; an attempt to write one ends in an archive exception that
// carries the layout's name.
void RefuseStoring(CArchive& ar, const char* name)
{
    if (ar.IsStoring()) AfxThrowArchiveException(CArchiveException::badClass, name);
}

int ReadInt(CArchive& ar)
{
    int v = 0;
    ar >> v;
    return v;
}

double AnnualReturnOf(float start, float net, int days)
{
    // A net result of exactly 0 is a return of 0 whatever the days, so the annualizing call is
    // skipped.
    return net == 0 ? 0.0 : CalcAnnualizedReturn(start, start + net, days, 0);
}

float Lowered(float t)
{
    // One relaxation step, never ending below 0: 0.02 becomes 0.015 and 0.003 becomes 0.
    return std::max(0.0f, t - kRelaxStep);
}

} // namespace

IMARuleDraws& SharedMARuleDraws()
{
    // Built on first use, which the language makes safe when several threads arrive at once.
    static CGeneratorDraws draws;
    return draws;
}

int MARuleSignal(TMARuleState& s, float v, int posAllowed, float tL, float sL, float tS, float cS)
{
    // The cover threshold is kept with the opposite sign of the one the shared rule expects. A
    // stored 0.1 is passed on as -0.1, so anything that compares or copies the stored value must
    // remember the negation.
    return ThresholdRuleSignal(s, v, posAllowed, tL, sL, tS, -cS);
}

// ---- life --------------------------------------------------------------------------------------

CTradeSignalMAImp::CTradeSignalMAImp() : CTradeSignalMAImp(SharedMARuleDraws()) {}

CTradeSignalMAImp::CTradeSignalMAImp(IMARuleDraws& draws)
{
    // A new signal gets a full set of random genes at once, so it is never left with unset ones
    // before a load or SetTo replaces them.
    Randomize(draws);
}

int CTradeSignalMAImp::GetInitState() const
{
    // The null test has to come first, as the next test reads through the pointer.
    if (!m_Data) return kInitStateNoData;
    if (!m_Data->ClosePrices || m_Data->BarCount < m_Data->MinBars) return kInitStateTooFewBars;
    return kInitStateReady;
}

int CTradeSignalMAImp::Initialize(TTradeSysData<float>* data)
{
    // The pointer itself is kept and read by later computations, so the record must stay alive as
    // long as they may run.
    m_Data = data;
    return InitializeBase(data);
}

// ---- the genes ---------------------------------------------------------------------------------

void CTradeSignalMAImp::Randomize(IMARuleDraws& d)
{
    ResetLastRequests();
    // One index selects both methods and both periods, taken apart digit by digit. For x = 1234:
    // 1234 % 5 = 4 is the fast method, 246 % 5 = 1 the slow method, 49 % 29 = 20 is added to the
    // fast minimum and 1 % 35 = 1 to the slow minimum. The periods are not put in order here;
    // EvaluateRule orders its own copies.
    LONGLONG x = d.Index() % (kMARuleSpace + 1);
    m_FastMethod = static_cast<int>(x % kMethods);
    x /= kMethods;
    m_SlowMethod = static_cast<int>(x % kMethods);
    x /= kMethods;
    m_FastPeriod = static_cast<int>(x % kFastSpan) + kMAFastPeriodMin;
    x /= kFastSpan;
    m_SlowPeriod = static_cast<int>(x % kSlowSpan) + kMASlowPeriodMin;
    for (float* t :
         {&m_BuyLongThreshold, &m_SellLongThreshold, &m_ShortSellThreshold, &m_CoverShortThreshold})
        *t = DrawThreshold(d);
    m_LossThreshold = DrawLoss(d);
    ReserveArrays(m_ArrayCapacity, TRUE);
    ResetResults();
}

void CTradeSignalMAImp::Reset(IMARuleDraws& d)
{
    ResetBase();
    Randomize(d);
}

int CTradeSignalMAImp::Mutate(const TNNMutationParams& m, IMARuleDraws& d)
{
    // The old genes are kept so that the end can tell a real change from a draw that landed on the
    // same value or a step the clamp undid.
    const int fast = m_FastPeriod, slow = m_SlowPeriod, fastMethod = m_FastMethod, slowMethod = m_SlowMethod;
    const float buy = m_BuyLongThreshold, sell = m_SellLongThreshold, shortSell = m_ShortSellThreshold,
                cover = m_CoverShortThreshold, loss = m_LossThreshold;
    auto atRate = [&] { return d.Chance() < m.m_Rate; };

    // The index is drawn once and divided down after each gene, whether or not that gene mutates.
    // Moving a division inside its rate test would hand the next gene the wrong digit.
    LONGLONG x = d.Index() % (kMARuleSpace + 1);
    if (atRate()) m_FastMethod = static_cast<int>(x % kMethods);
    x /= kMethods;
    if (atRate()) m_SlowMethod = static_cast<int>(x % kMethods);
    x /= kMethods;
    if (atRate()) {
        switch (d.Kind(m)) {
        case kMutationStep:
            m_FastPeriod =
                std::clamp(m_FastPeriod + DrawPeriodStep(m, d), kMAFastPeriodMin, kMAFastPeriodMax);
            break;
        // Reflects within the range: the minimum becomes the maximum and the reverse, so no clamp
        // is needed.
        case kMutationMirror: m_FastPeriod = kMAFastPeriodMin + kMAFastPeriodMax - m_FastPeriod; break;
        default: m_FastPeriod = static_cast<int>(x % kFastSpan) + kMAFastPeriodMin; break;
        }
    }
    x /= kFastSpan;
    if (atRate()) {
        switch (d.Kind(m)) {
        case kMutationStep:
            m_SlowPeriod =
                std::clamp(m_SlowPeriod + DrawPeriodStep(m, d), kMASlowPeriodMin, kMASlowPeriodMax);
            break;
        case kMutationMirror: m_SlowPeriod = kMASlowPeriodMin + kMASlowPeriodMax - m_SlowPeriod; break;
        default: m_SlowPeriod = static_cast<int>(x % kSlowSpan) + kMASlowPeriodMin; break;
        }
    }
    // Keeps the shorter period in the fast slot. The method moves with its period; since
    // EvaluateRule makes the same exchange on its copies, this leaves the rule's values as they
    // were.
    if (m_SlowPeriod < m_FastPeriod) {
        std::swap(m_SlowPeriod, m_FastPeriod);
        std::swap(m_SlowMethod, m_FastMethod);
    }
    for (float* t :
         {&m_BuyLongThreshold, &m_SellLongThreshold, &m_ShortSellThreshold, &m_CoverShortThreshold})
        MutateThreshold(*t, m, d);
    if (atRate()) {
        switch (d.Kind(m)) {
        case kMutationStep:
            m_LossThreshold = static_cast<float>(m_LossThreshold - m.m_Step + 2 * m.m_Step * d.Value());
            break;
        // Mirrors about the middle of the range: 0.05 becomes 0.16.
        case kMutationMirror: m_LossThreshold = kLossLow + kLossHigh - m_LossThreshold; break;
        default: m_LossThreshold = DrawLoss(d); break;
        }
    }
    // Needed after a step, which has no clamp of its own above. It runs for an unmutated gene as
    // well, so a value outside the range is pulled in here and then counts as a change.
    m_LossThreshold = std::clamp(m_LossThreshold, kLossLow, kLossHigh);

    // The short thresholds have no effect while shorts are not allowed. A change in them alone
    // then returns 0 and keeps the earlier results, though the new values stay in the genes.
    const bool shortsCount = m_Params && m_Params->PosAllowed > 0;
    const bool changed =
        fast != m_FastPeriod || slow != m_SlowPeriod || fastMethod != m_FastMethod ||
        slowMethod != m_SlowMethod || buy != m_BuyLongThreshold || sell != m_SellLongThreshold ||
        loss != m_LossThreshold ||
        (shortsCount && (shortSell != m_ShortSellThreshold || cover != m_CoverShortThreshold));
    if (!changed) return 0;
    ResetResults();
    return 1;
}

void CTradeSignalMAImp::Crossover(const CTradeSignalMAImp* p1, const CTradeSignalMAImp* p2, double rate,
                                  IMARuleDraws& d)
{
    // A missing parent or a failed rate test leaves this signal's genes and results untouched. A
    // rate of 1 or more always crosses and uses up no draw for the test.
    if (!p1 || !p2) return;
    if (rate < 1 && !(d.Chance() < rate)) return;
    ResetLastRequests();
    // A coin per gene, so a child may pair one parent's period with the other's method, or get a
    // fast period longer than its slow one. EvaluateRule copes with that order.
    auto pick = [&](auto member) { return d.Coin() ? p1->*member : p2->*member; };
    m_FastPeriod = pick(&CTradeSignalMAImp::m_FastPeriod);
    m_SlowPeriod = pick(&CTradeSignalMAImp::m_SlowPeriod);
    m_FastMethod = pick(&CTradeSignalMAImp::m_FastMethod);
    m_SlowMethod = pick(&CTradeSignalMAImp::m_SlowMethod);
    m_BuyLongThreshold = pick(&CTradeSignalMAImp::m_BuyLongThreshold);
    m_SellLongThreshold = pick(&CTradeSignalMAImp::m_SellLongThreshold);
    m_ShortSellThreshold = pick(&CTradeSignalMAImp::m_ShortSellThreshold);
    m_CoverShortThreshold = pick(&CTradeSignalMAImp::m_CoverShortThreshold);
    m_LossThreshold = pick(&CTradeSignalMAImp::m_LossThreshold);
    ReserveArrays(m_ArrayCapacity, TRUE);
    ResetResults();
}

BOOL CTradeSignalMAImp::IsSame(const CTradeSignalMAImp& o) const
{
    // Compares the averages alone: two signals that differ only in their thresholds or loss
    // threshold count as the same.
    return m_FastPeriod == o.m_FastPeriod && m_SlowPeriod == o.m_SlowPeriod &&
                   m_FastMethod == o.m_FastMethod && m_SlowMethod == o.m_SlowMethod
               ? TRUE
               : FALSE;
}

void CTradeSignalMAImp::SetTo(const CTradeSignalMAImp& o)
{
    // Copying onto itself must stop here, before the buffers are cleared and then copied from
    // themselves.
    if (this == &o) return;
    CSingleLock lock(&m_Lock, TRUE);
    const CTradeSignalBaseImp copy(o);
    CTradeSignalBaseImp::operator=(copy);
    m_FastPeriod = o.m_FastPeriod;
    m_SlowPeriod = o.m_SlowPeriod;
    m_FastMethod = o.m_FastMethod;
    m_SlowMethod = o.m_SlowMethod;
    if (o.m_BufferCapacity > 0) {
        // Clearing matters because this buffer may be longer than the other's, and the copy below
        // leaves the tail alone.
        ReserveBuffers(o.m_BufferCapacity, TRUE);
        // When the reservation failed the capacity is 0, so nothing is copied.
        const int n = std::min(m_BufferCapacity, o.m_BufferCapacity);
        std::copy_n(o.m_BufferA.begin(), n, m_BufferA.begin());
        std::copy_n(o.m_BufferB.begin(), n, m_BufferB.begin());
    } else {
        std::fill(m_BufferA.begin(), m_BufferA.end(), 0.0f);
        std::fill(m_BufferB.begin(), m_BufferB.end(), 0.0f);
    }
}

void CTradeSignalMAImp::GetDetails(TTradeSignalMADetails* out) const
{
    // The caller provides the structure; out is not tested for null.
    out->GenerationsSurvived = m_GenerationsSurvived;
    out->FastPeriod = m_FastPeriod;
    out->SlowPeriod = m_SlowPeriod;
    out->FastMethod = m_FastMethod;
    out->SlowMethod = m_SlowMethod;
    out->BuyLongThreshold = m_BuyLongThreshold;
    out->SellLongThreshold = m_SellLongThreshold;
    out->ShortSellThreshold = m_ShortSellThreshold;
    out->CoverShortThreshold = m_CoverShortThreshold;
    out->LossThreshold = m_LossThreshold;
}

// Makes room for at least count values in both buffers, which always have the same length. Growing
// discards the old contents; on failure both end up empty with capacity 0, which EvaluateRule
// handles with local arrays.
void CTradeSignalMAImp::ReserveBuffers(int count, BOOL clear)
{
    if (count > m_BufferCapacity || m_BufferA.empty()) {
        // The old memory is released before the new is requested, so both never exist at the same
        // time.
        std::vector<float>().swap(m_BufferA);
        std::vector<float>().swap(m_BufferB);
        m_BufferCapacity = 0;
        // Rejects a negative count and one that would overflow once the spare is added. A count of
        // 100 reserves 125, and later calls up to 125 reuse the memory.
        if (count < 0 || count > INT32_MAX - kBufferSpare) return;
        try {
            m_BufferA.assign(count + kBufferSpare, 0.0f);
            m_BufferB.assign(count + kBufferSpare, 0.0f);
            m_BufferCapacity = count + kBufferSpare;
        } catch (const std::bad_alloc&) {
            std::vector<float>().swap(m_BufferA);
            std::vector<float>().swap(m_BufferB);
        }
        return;
    }
    // New buffers are already zero and returned above. Only the exact value 1 clears reused ones.
    if (clear == 1) {
        std::fill(m_BufferA.begin(), m_BufferA.end(), 0.0f);
        std::fill(m_BufferB.begin(), m_BufferB.end(), 0.0f);
    }
}

// ---- the rule ----------------------------------------------------------------------------------

BOOL CTradeSignalMAImp::EvaluateRule(const float* prices, int n, int m, int first)
{
    // Works on local copies put in order, so a is always the average with the shorter period while
    // the genes stay as they are.
    int pA = m_FastPeriod, pB = m_SlowPeriod;
    unsigned tA = static_cast<unsigned>(m_FastMethod), tB = static_cast<unsigned>(m_SlowMethod);
    if (pB < pA) {
        std::swap(pA, pB);
        std::swap(tA, tB);
    }
    // The longer average needs its full period of prices before the first of the m bars, plus one.
    // With m = 10 and a longer period of 20, n must be at least 31.
    if (!prices || m < 1 || n - m - std::max(pA, pB) - 1 < 0) return FALSE;
    // The results go to first .. first + m - 1 of the per-bar arrays. Subtracting m from the
    // capacity avoids an overflow that first + m could have.
    if (first < 0 || first > m_ArrayCapacity - m) return FALSE;
    std::vector<float> spareA, spareB;
    float* a = m_BufferA.data();
    float* b = m_BufferB.data();
    // Covers buffers that could not be reserved or are too short; the local arrays live until the
    // return.
    if (m_BufferCapacity < m) {
        spareA.assign(m, 0.0f);
        spareB.assign(m, 0.0f);
        a = spareA.data();
        b = spareB.data();
    }
    if (!CalcMovingAvg<float>(prices, n, a, m, pA, tA) || !CalcMovingAvg<float>(prices, n, b, m, pB, tB))
        return FALSE;
    const int side = m_Params ? m_Params->PosAllowed : 0;
    const float tL = m_BuyLongThreshold, sL = m_SellLongThreshold, tS = m_ShortSellThreshold,
                cS = m_CoverShortThreshold;
    // Lines the prices up with the averages, which cover the last m of the n prices: with n = 100
    // and m = 10, p[0] is prices[90].
    const float* p = prices + (n - m);
    int* signals = m_Signals.data() + first;
    float* values = m_Values.data() + first;
    // The state starts fresh for each evaluation and is carried from bar to bar, so the bars must
    // be run in ascending order and a signal depends on where the range begins.
    TMARuleState state;
    for (int k = 0; k < m; ++k) {
        // Dividing by the price makes the gap comparable between price levels: averages of 102 and
        // 100 at a price of 100 give 0.02. A price of 0 gives 0 instead of a division by zero.
        const float v = p[k] == 0 ? 0.0f : (a[k] - b[k]) / p[k];
        values[k] = v;
        signals[k] = MARuleSignal(state, v, side, tL, sL, tS, cS);
    }
    return TRUE;
}

int CTradeSignalMAImp::ComputeProfit(TComputeProfitParams* request)
{
    if (!request) return 0;
    // The request is locked before the signal; other code that takes both locks must keep this
    // order or risk a deadlock.
    CSingleLock requestLock(&request->m_Lock, TRUE);
    CSingleLock lock(&m_Lock, TRUE);
    // The checks below replace -1 with 3 for no data, 4 for an override count under the minimum
    // and 5 for missing closes, bars or dates. Missing m_Params leaves it at -1.
    request->ResultCode = -1;
    TTransactionsGroup* linked = nullptr;
    try {
        TTradeSysData<float>* d = m_Data;
        if (!d) {
            request->ResultCode = 3;
            return 0;
        }
        // Tested even when the request brings no closes of its own, so the caller has to fill in
        // the count either way.
        if (request->OverrideBarCount < d->MinBars) {
            request->ResultCode = 4;
            return 0;
        }
        if (!d->ClosePrices || d->BarCount < d->MinBars || !request->Dates) {
            request->ResultCode = 5;
            return 0;
        }
        if (!m_Params) return 0;
        const LONGLONG id = NextComputeCallId();
        const int first = request->RangeStart;
        const int length = request->RangeLength;
        const int last = first + length;
        request->SetFirstBar(id, first);
        request->SetLastBar(id, last);
        request->SetBarCount(id, length);
        const int type = request->GetPnLIndex();
        // Recorded before the evaluation, so the slot holds this request even if a later step
        // fails.
        m_LastRequests[type] = *request;
        // Grows with spare room, 500 bars asking for 600, so slightly longer requests do not
        // reallocate. Serialize sizes the arrays from the same figure.
        if (m_WantedCapacity < length) m_WantedCapacity = length + kWantedSpare;
        // A last date other than the remembered one shows that the data has changed since the
        // previous computation; 0 stands for no bar times.
        const __time64_t lastDate = d->BarTimes && d->BarCount > 0 ? d->BarTimes[d->BarCount - 1] : 0;
        ReserveArrays(request->ReferenceBarCount, lastDate != m_LastBarDate);
        m_LastBarDate = lastDate;
        ReserveBuffers(m_WantedCapacity, TRUE);

        const float* close = request->Close ? request->Close : d->ClosePrices;
        const int total = request->Close ? request->OverrideBarCount : d->BarCount;
        // Counts the prices up to and including bar last, with bar ReferenceBarCount - 1 matched
        // to the last price. For 500 reference bars, 700 prices and last = 399, n is 600. A last
        // beyond the reference bars makes n exceed total and is refused. The evaluation gets
        // length + 1 bars because both first and last belong to it.
        const int n = last - request->ReferenceBarCount + total + 1;
        if (n > total || !EvaluateRule(close, n, length + 1, first)) return 0;

        TProfitAndLoss& r = request->Target ? *request->Target : m_PnL[type];
        r.SetRuleMode(2);
        CString symbol;
        // The data's symbol must be the one the parameters were set for; otherwise no simulation
        // is run.
        if (!ReadSymbol(symbol) || symbol != m_Params->Symbol) return 0;
        TTransactionsGroup* group = PrepareSimulator(symbol);
        if (!group) return 0;
        TSimulationRange range;
        range.Record = &r;
        range.Dates = request->Dates;
        range.Close = close;
        // Each series falls back to the data record by itself, yet all share one PriceCount, so
        // series supplied by the request must be indexed like its closes.
        range.Open = request->Open ? request->Open : d->OpenPrices;
        range.High = request->High ? request->High : d->HighPrices;
        range.Low = request->Low ? request->Low : d->LowPrices;
        range.Volume = request->Volume ? request->Volume : d->Volumes;
        range.PriceCount = n;
        range.FirstBar = first;
        range.LastBar = last;
        range.Bars = length;
        if (!FillRecord(range)) return 0;
        // From here on the group may refer to r, which can be the caller's own record, so the
        // handler below detaches it when anything throws.
        linked = group;
        if (!RunSimulation(*group, range, symbol, type, r.TestEnd.GetTime())) return 0;
        // Has to follow the simulation, whose trade figures it reads. The signals were already
        // evaluated with the thresholds as they stood, so lowered ones count from the next
        // evaluation.
        if (request->Relax == 1) Relax(r, *request);
        FinishComputation(*group, r, *request);
        return 1;
    } catch (...) {
        if (linked) linked->SetProfitAndLoss(nullptr, FALSE);
        return 0;
    }
}

void CTradeSignalMAImp::Relax(TProfitAndLoss& r, const TComputeProfitParams& request)
{
    const int days = r.GetTestDays();
    // 30 trades in 730 days make 15 a year; a range without days counts as 0 trades.
    const double perYear = days > 0 ? r.AllTrades.NumTrades / (days / kDaysPerYear) : 0.0;
    // Relaxes only a rule that trades too seldom. For a target of 24 the limit is 18: 15 trades a
    // year go on, and so do exactly 18, while 19 stop here.
    if (kRelaxShare * request.TargetTradesPerYear < perYear) return;
    const float start = r.StartingCapital;
    const double longReturn = AnnualReturnOf(start, r.LongTrades.GrossProfit - r.LongTrades.GrossLoss, days);
    const double shortReturn =
        AnnualReturnOf(start, r.ShortTrades.GrossProfit - r.ShortTrades.GrossLoss, days);
    // Recomputed for this range: the record keeps the figure of whatever range it held before.
    const double hold = r.CalcBuyHoldAnnualReturn();
    // Side 0 looks at longs, 1 at shorts and 2 at both. An entry threshold is lowered only where
    // holding the instrument would have earned more than that side's trades.
    switch (request.PositionSide) {
    case 0:
        if (hold > longReturn) m_BuyLongThreshold = Lowered(m_BuyLongThreshold);
        break;
    case 1:
        if (hold > shortReturn) m_ShortSellThreshold = Lowered(m_ShortSellThreshold);
        break;
    case 2:
        // With both sides allowed, an entry threshold is lowered only while it lies above the
        // opposite side's exit threshold. The test precedes the step, so the result may land just
        // below it: 0.012 against 0.01 becomes 0.007.
        if (hold > longReturn && m_CoverShortThreshold < m_BuyLongThreshold)
            m_BuyLongThreshold = Lowered(m_BuyLongThreshold);
        if (hold > shortReturn && m_SellLongThreshold < m_ShortSellThreshold)
            m_ShortSellThreshold = Lowered(m_ShortSellThreshold);
        break;
    default: break;
    }
}

// ---- the archive record ------------------------------------------------------------------------

void CTradeSignalMAImp::Serialize(CArchive& ar)
{
    CSingleLock lock(&m_Lock, TRUE);
    int version = kMARecordVersion;
    if (ar.IsStoring()) {
        // The version comes first and the fields follow in a fixed order, which the loading branch
        // repeats. Any change to the order or types needs a new version and a reader for the old
        // one.
        SerializeRangedInt(ar, version, TRange<int>(1, kMARecordVersion), 1, kRecordName);
        ar << m_FastPeriod << m_SlowPeriod << m_NumberOfTrades;
        ar << m_BuyLongThreshold << m_CoverShortThreshold << m_EndingEquity << m_LossThreshold
           << m_SellLongThreshold << m_ShortSellThreshold;
        ar << m_FastMethod << m_SlowMethod << m_LastDecision;
        for (int type : kStoredPnL)
            m_PnL[type].Serialize(ar, 1, 1);
        return;
    }
    // The simulation and the remembered requests belong to the rule being replaced, so they are
    // dropped before the new genes arrive.
    m_Simulator.Reset(TRUE);
    ResetLastRequests();
    SerializeRangedInt(ar, version, TRange<int>(1, kMARecordVersion), 1, kRecordName);
    if (version == kMARecordVersion) {
        ar >> m_FastPeriod >> m_SlowPeriod >> m_NumberOfTrades;
        ar >> m_BuyLongThreshold >> m_CoverShortThreshold >> m_EndingEquity >> m_LossThreshold >>
            m_SellLongThreshold >> m_ShortSellThreshold;
        ar >> m_FastMethod >> m_SlowMethod >> m_LastDecision;
    } else {
        LoadOld(version, ar);
    }
    // A value outside the range is replaced by the default rather than moved to the nearest bound:
    // 0.005 becomes 0.2, not 0.01.
    if (m_LossThreshold < kLossLow) m_LossThreshold = kLossDefault;
    if (m_LossThreshold > kLossHigh) m_LossThreshold = kLossDefault;
    m_Profit = 0;
    m_ProfitFactor = 0;
    ReserveArrays(m_WantedCapacity, TRUE);
    // These records hold no short thresholds, so the long ones are reused crosswise. A buy
    // threshold of 0.05 becomes a stored cover threshold of 0.05, which MARuleSignal applies as
    // -0.05.
    if (version < 5) {
        m_ShortSellThreshold = m_SellLongThreshold;
        m_CoverShortThreshold = m_BuyLongThreshold;
    }
    // The P&L records come last in every version, so the fields before them must have been
    // consumed to the exact byte.
    for (int type : kStoredPnL)
        m_PnL[type].Serialize(ar, 1, 1);
}

void CTradeSignalMAImp::LoadOld(int version, CArchive& ar)
{
    const char* name = version <= 2   ? "CTradeSignalMAImpV1-V2"
                       : version == 3 ? "CTradeSignalMAImpV3"
                                      : "CTradeSignalMAImpV4";
    RefuseStoring(ar, name);
    // The old layouts store the methods right after the periods and the real numbers as doubles,
    // unlike the current record.
    ar >> m_FastPeriod >> m_SlowPeriod >> m_FastMethod >> m_SlowMethod;
    m_BuyLongThreshold = ReadDoubleAsFloat(ar);
    if (version >= 3) m_SellLongThreshold = ReadDoubleAsFloat(ar);
    if (version == 5) {
        m_ShortSellThreshold = ReadDoubleAsFloat(ar);
        m_CoverShortThreshold = ReadDoubleAsFloat(ar);
    }
    m_LossThreshold = ReadDoubleAsFloat(ar);
    m_EndingEquity = ReadDoubleAsFloat(ar);
    m_NumberOfTrades = ReadInt(ar);
    m_LastDecision = ReadInt(ar);
    if (version <= 2) {
        // Passes over 2 * 8 + 3 * 4 = 28 bytes of fields that are no longer used, and 4 bytes in
        // version 3. Without this the P&L records would be read from the wrong position.
        SkipArchiveBytes(ar, 2 * sizeof(double) + 3 * sizeof(int));
    } else if (version == 3) {
        SkipArchiveBytes(ar, sizeof(int));
    }
}
