/*
 * Evaluates and evolves a trade signal made of two neural networks in a row and a set of
 * thresholds. The feature network reads one bar's inputs; its outputs for a window of bars feed
 * the decision network, whose vote the threshold rule turns into a signal. ComputeProfit checks
 * the state, has EvaluateRule fill the per-bar arrays and leaves the trading to the base class's
 * simulation steps. Randomize, Mutate and Crossover change thresholds, input mask and weights
 * under m_Lock. Code that changes the networks must also see that the kept bar values are cleared,
 * since EvaluateRule reuses each one that is not 0.
 */
#include "servers/cuewright/TradeSignalGNImp.h"

#include <algorithm>
#include <array>
#include <functional>
#include <mutex>

#include "foundation/analysis/RandomDraws.h"
#include "foundation/files/ArchiveReaders.h"
#include "foundation/files/FileHeader.h"
#include "foundation/system/ServerCreation.h"
#include "servers/cuewright/SignalRandom.h"

namespace {

// The span is high minus low, so low + span * U() covers the range. The mirror is low plus high,
// so mirror - value reflects a value about the middle: 0.55 - 0.1 = 0.45. A changed bound needs
// both derived constants changed with it.
constexpr float kThresholdLow = 0.05f;
constexpr float kThresholdHigh = 0.5f;
constexpr double kThresholdSpan = 0.45;
constexpr double kThresholdMirror = 0.55;
// The same relations hold here: 0.33 - 0.005 = 0.325 and 0.33 + 0.005 = 0.335.
constexpr float kLossLow = 0.005f;
constexpr float kLossHigh = 0.33f;
constexpr double kLossSpan = 0.325;
constexpr double kLossMirror = 0.335;
constexpr float kWeightRange = 0.9f;
constexpr int kReservedValue = 4;
const char* const kRecordName = "CTradeSignalGNImp";
// Rank types a new or reset network signal starts at 0; types 3 and 5 stay -1.
constexpr int kZeroRanks[] = {0, 1, 2, 4, 6, 7, 8, 9, 10};
// Each list gives the size of the one hidden layer and then 0 for the absent second one.
constexpr int kDecisionHidden[] = {kGNDecisionHidden, 0};
constexpr int kFeatureHidden[] = {kGNFeatureHidden, 0};

// Computations without a cache of their own share their data record's; one of them at a time
// may use a record's cache.
std::mutex& SharedCacheLock(const void* record)
{
    static std::array<std::mutex, 16> locks;
    // The shift drops low address bits that differ little between large objects. Records at 0x1000
    // and 0x1040 give 64 and 65, so locks 0 and 1; one at 0x1400 gives 80 and shares lock 0.
    // Sharing a lock costs waiting but does no harm, because a computation holds one of them at a
    // time.
    return locks[(reinterpret_cast<uintptr_t>(record) >> 6) % locks.size()];
}

// A network held in slot 0 of a scratch container for the length of one call.
class CScratchNetwork {
public:
    // The network calls take their partner through a container slot. The slot needs a reference of
    // its own, because the destructor's ReleaseBaseNN would otherwise give back the one the owning
    // signal holds. A null network leaves the slot null.
    CScratchNetwork(CCOMContainer& container, IBaseNN* network) : m_Container(container)
    {
        m_Container.ReleaseBaseNN();
        if (network) network->AddRef();
        m_Container.m_pBaseNN = network;
    }
    ~CScratchNetwork() { m_Container.ReleaseBaseNN(); }
    CScratchNetwork(const CScratchNetwork&) = delete;
    CScratchNetwork& operator=(const CScratchNetwork&) = delete;
    IBaseNN* const* Slot() const { return &m_Container.m_pBaseNN; }

private:
    CCOMContainer& m_Container;
};

// Sets up a new network: the float form, fixed initial weights in [-0.9, 0.9].
void SetUpNetwork(IBaseNN* network)
{
    int made = 0;
    CheckNetworkCall(network->CreateType(kBaseNNFloat, &made));
    CheckNetworkCall(network->put_UseDynamicWeightInit(0));
    CheckNetworkCall(network->SetFWeightInitRange(-kWeightRange, kWeightRange));
}

// One shape figure of a network; a failed query raises the network interface error.
template <class Query> int QueryShape(Query query)
{
    int value = 0;
    CheckNetworkCall(query(&value));
    return value;
}

// Without full, the input count alone is compared, which is the quick test before each
// computation; loading asks for the whole shape.
BOOL NetworkHasShape(IBaseNN* network, int inputs, int hidden, BOOL full)
{
    if (QueryShape([&](int* v) { return network->get_InputNeurons(v); }) != inputs) return FALSE;
    if (!full) return TRUE;
    if (QueryShape([&](int* v) { return network->get_HiddenNeurons(0, v); }) != hidden) return FALSE;
    // With three layers there is no second hidden layer: the network reports 0 for it, or
    // repeats the only one when it limits the index to the layers it has.
    const int second = QueryShape([&](int* v) { return network->get_HiddenNeurons(1, v); });
    if (second != 0 && second != hidden) return FALSE;
    if (QueryShape([&](int* v) { return network->get_OutputNeurons(v); }) != kGNOutputs) return FALSE;
    return QueryShape([&](int* v) { return network->get_Layers(v); }) == kGNLayers ? TRUE : FALSE;
}

void RefuseStoring(CArchive& ar, const CString& name)
{
    // The old formats can be read but not written, so storing stops here with an exception before
    // a byte is touched.
    if (ar.IsStoring()) AfxThrowArchiveException(CArchiveException::badClass, name.GetString());
}

int ReadInt(CArchive& ar)
{
    int v = 0;
    ar >> v;
    return v;
}

// Every exit of a computation gives the request's range back.
class CBusyGuard {
public:
    CBusyGuard(TBusyState& busy, LONGLONG id) : m_Busy(busy), m_Previous(busy.MarkBusy(id)) {}
    ~CBusyGuard() { m_Busy.Release(m_Previous); }
    CBusyGuard(const CBusyGuard&) = delete;
    CBusyGuard& operator=(const CBusyGuard&) = delete;

private:
    TBusyState& m_Busy;
    LONGLONG m_Previous;
};

// Points a signal's stream slot at the stream of one operation, and back when it ends.
class CStreamScope {
public:
    // The former stream is saved before the body replaces it. Restoring it, rather than setting
    // null, lets one scope lie inside another.
    CStreamScope(CRandomGenerator*& slot, CRandomGenerator* stream) : m_Slot(slot), m_Previous(slot)
    {
        m_Slot = stream;
    }
    ~CStreamScope() { m_Slot = m_Previous; }
    CStreamScope(const CStreamScope&) = delete;
    CStreamScope& operator=(const CStreamScope&) = delete;

private:
    CRandomGenerator*& m_Slot;
    CRandomGenerator* m_Previous;
};

} // namespace

HRESULT CheckNetworkCall(HRESULT hr)
{
    // Success codes other than S_OK pass through to the caller; a failure becomes an exception, so
    // code after a checked call can rely on its results.
    if (FAILED(hr)) throw CInterfaceError(hr, IID_IBaseNN);
    return hr;
}

CRandomGenerator& SharedGNGenerator()
{
    return GetSignalGenerators().Network;
}

// ---- the cache ---------------------------------------------------------------------------------

BOOL CGNNetworkCache::Reserve(int capacity)
{
    // The size of m_Filled is the capacity, so it grows last: if its resize fails, the old
    // capacity still stands and the longer m_Outputs does no harm. The cache never shrinks.
    if (capacity <= static_cast<int>(m_Filled.size())) return TRUE;
    try {
        m_Outputs.resize(static_cast<size_t>(capacity) * kNetworkCacheWidth);
        m_Filled.resize(static_cast<size_t>(capacity));
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    return TRUE;
}

TGNCacheView CGNNetworkCache::View()
{
    // The view holds raw pointers, valid until a Reserve that grows the vectors.
    return {m_Outputs.data(), m_Filled.data(), static_cast<int>(m_Filled.size())};
}

// ---- the vote and the decision -----------------------------------------------------------------

float ScoreVote(const float* o)
{
    // Output 0 votes negative, output 2 positive and output 1 for nothing. {0.8, 0.1, 0.3} gives
    // -0.8, {0.2, 0.5, 0.9} gives 0.9 and {0.1, 0.7, 0.3} gives 0. The comparisons are strict, so
    // a tie goes to the lower index: {0.6, 0.6, 0.1} gives -0.6.
    int winner = 0;
    if (o[1] > o[winner]) winner = 1;
    if (o[2] > o[winner]) winner = 2;
    return winner == 0 ? -o[0] : winner == 2 ? o[2] : 0.0f;
}

int DecideGN(TGNRuleState& s, float v, int posAllowed, float tL, float sL, float tS, float cS)
{
    // The levels go in the order buy long, sell long, short sell, cover short; all are floats, so
    // a swapped pair would compile unnoticed.
    return ThresholdRuleSignal(s, v, posAllowed, tL, sL, tS, cS);
}

// ---- life --------------------------------------------------------------------------------------

CTradeSignalGNImp::CTradeSignalGNImp(CRandomGenerator& generator) : m_Generator(generator)
{
    for (int type : kZeroRanks)
        m_Ranks[type] = 0;
    // Thresholds and mask need no network, so they are drawn before the creation that may fail.
    DrawThresholds();
    RandomizeInputMask();
    try {
        m_CreationResult =
            CreateServerInstance(CLSID_BaseNN, IID_IBaseNN, reinterpret_cast<void**>(&m_Decision),
                                 "Cognitor.dll", "\"Cognitor\"", &m_CoInit);
        if (m_Decision) {
            // The feature network is tried once the decision network exists. If this creation
            // fails, its code stays in m_CreationResult, because the rebuild below needs both
            // networks.
            m_CreationResult = CoCreateInstance(CLSID_BaseNN, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseNN,
                                                reinterpret_cast<void**>(&m_Feature));
            SetUpNetwork(m_Decision);
            if (m_Feature) SetUpNetwork(m_Feature);
        }
        if (m_Decision && m_Feature) m_CreationResult = RebuildNetworks(TRUE) ? S_OK : E_FAIL;
    } catch (const com_error& e) {
        // A failed setup call is kept as a code and does not leave the constructor, so the
        // destructor still runs and releases whatever was created.
        m_CreationResult = e.Error();
    }
    // Covers a success code that came without a pointer: a successful CreationResult means that
    // both networks exist.
    if (SUCCEEDED(m_CreationResult) && (!m_Decision || !m_Feature)) m_CreationResult = E_FAIL;
}

CTradeSignalGNImp::~CTradeSignalGNImp()
{
    // Either pointer may be null after a failed creation.
    if (m_Feature) m_Feature->Release();
    if (m_Decision) m_Decision->Release();
}

double CTradeSignalGNImp::U()
{
    return RandomUniform(Draws());
}

void CTradeSignalGNImp::DrawThresholds()
{
    // One draw per threshold in a fixed order, so reordering the list gives other values from the
    // same random sequence. A draw of 0.5 gives 0.05 + 0.45 * 0.5 = 0.275.
    for (float* t :
         {&m_BuyLongThreshold, &m_SellLongThreshold, &m_ShortSellThreshold, &m_CoverShortThreshold})
        *t = static_cast<float>(kThresholdLow + kThresholdSpan * U());
    m_LossThreshold = static_cast<float>(kLossLow + kLossSpan * U());
}

// Gives the networks their fixed layer sizes again. A missing network is skipped, and TRUE means
// that at least one was created. The kept bar values are not cleared here; Compute and Serialize
// do that after a rebuild.
BOOL CTradeSignalGNImp::RebuildNetworks(BOOL resetAge)
{
    // Set before the calls that may throw, so a rebuild that stops half way does not leave the old
    // figures marked as computed.
    m_Computed = 0;
    int decision = 0, feature = 0;
    if (m_Decision)
        CheckNetworkCall(m_Decision->Create(kBaseNNFloat, kGNDecisionInputs, kDecisionHidden, kGNOutputs,
                                            kGNLayers, &decision));
    if (m_Feature)
        CheckNetworkCall(m_Feature->Create(kBaseNNFloat, kGNFeatureInputs, kFeatureHidden, kGNOutputs,
                                           kGNLayers, &feature));
    // A new or reloaded signal starts its age at 0; the rebuild inside Compute passes FALSE and
    // keeps it.
    if (resetAge == 1) m_GenerationsSurvived = 0;
    return decision || feature ? TRUE : FALSE;
}

// Reports the first thing that is lacking, and each test relies on the ones before it.
// ComputeProfit asks this before it looks at the request's own cache, so the record's Outputs and
// OutputDone must be present either way.
int CTradeSignalGNImp::GetInitState() const
{
    if (!m_Data) return kInitStateNoData;
    if (!m_Data->ClosePrices || m_Data->BarCount < m_Data->MinBars) return kInitStateTooFewBars;
    if (!m_Data->InputSeries[0]) return kInitStateNoInputs;
    if (!m_Data->Outputs || !m_Data->OutputDone) return kInitStateNoCache;
    return kInitStateReady;
}

int CTradeSignalGNImp::Initialize(TTradeSysData<float>* data)
{
    CSingleLock lock(&m_Lock, TRUE);
    // A record of another type gives null here, and GetInitState then reports kInitStateNoData
    // even though the base class was handed the record.
    m_Data = dynamic_cast<TTradeSysDataGN<float>*>(data);
    return InitializeBase(data);
}

// ---- the mask ----------------------------------------------------------------------------------

void CTradeSignalGNImp::RandomizeInputMask()
{
    for (int& entry : m_InputMask)
        entry = U() < 0.5 ? 1 : 0;
    EnsureMinimumInputs();
}

void CTradeSignalGNImp::EnsureMinimumInputs()
{
    // Each pass raises the chance per entry by 1 / kGNMaskEntries and can only switch entries on,
    // so the count never falls while the loop works towards the minimum.
    for (double p = 1.0; CountInputs() < kGNMinimumInputs; p += 1.0)
        MutateInputMask(p / kGNMaskEntries, TRUE);
}

int CTradeSignalGNImp::MutateInputMask(double p, BOOL onlyOn)
{
    int changed = 0;
    for (int& entry : m_InputMask) {
        // An entry is chosen with chance p and then gets a fresh random bit, which equals the old
        // one half of the time. With p = 0.1 about one entry in twenty flips.
        if (!(U() < p)) continue;
        const int b = U() < 0.5 ? 1 : 0;
        if (b == entry) continue;
        // With onlyOn an entry that is on stays on, whatever bit was drawn.
        entry = onlyOn == 1 ? 1 : b;
        changed = 1;
    }
    return changed;
}

int CTradeSignalGNImp::CountInputs() const
{
    int count = 0;
    // The sum is a count because entries are 0 or 1; ValidateMask makes sure of that before it
    // lets a loaded mask be counted.
    for (int entry : m_InputMask)
        count += entry;
    return count;
}

void CTradeSignalGNImp::ValidateMask()
{
    const bool valid =
        std::all_of(std::begin(m_InputMask), std::end(m_InputMask), [](int e) { return e == 0 || e == 1; });
    // An entry of 5, say, would count as five inputs, so a mask with a foreign value is drawn anew
    // as a whole. A valid mask is kept and only topped up to the minimum.
    if (!valid)
        RandomizeInputMask();
    else
        EnsureMinimumInputs();
}

// ---- the genes ---------------------------------------------------------------------------------

void CTradeSignalGNImp::Randomize()
{
    // Reset already holds this lock when it calls here; a thread may enter a CCriticalSection
    // again.
    CSingleLock lock(&m_Lock, TRUE);
    ResetLastRequests();
    DrawThresholds();
    RandomizeInputMask();
    m_Computed = 0;
    if (m_Decision) CheckNetworkCall(m_Decision->RandomizeWeights(1));
    if (m_Feature) CheckNetworkCall(m_Feature->RandomizeWeights(1));
    ReserveArrays(m_ArrayCapacity, TRUE);
    m_GenerationsSurvived = 0;
}

void CTradeSignalGNImp::Reset()
{
    CSingleLock lock(&m_Lock, TRUE);
    ResetBase();
    // Written after ResetBase, so the zeros hold whatever that call leaves in the ranks.
    for (int type : kZeroRanks)
        m_Ranks[type] = 0;
    Randomize();
}

// Changes thresholds, mask and weights at the given rate and returns 1 when the rule may behave
// differently, else 0. The age restarts in both cases.
int CTradeSignalGNImp::Mutate(const TNNMutationParams& m)
{
    CSingleLock lock(&m_Lock, TRUE);
    const CStreamScope scope(m_pStream, m.m_pStream);
    m_GenerationsSurvived = 0;
    // The networks take a pointer to parameters they may write, so they get a copy and m stays as
    // passed for the steps below.
    TNNMutationParams params = m;
    int decisionChanged = 0, featureChanged = 0;
    if (m_Decision) CheckNetworkCall(m_Decision->Mutate(&params, &decisionChanged));
    if (m_Feature) CheckNetworkCall(m_Feature->Mutate(&params, &featureChanged));
    // The former values are kept because a drawn mutation need not change anything: the mirror of
    // 0.275 is 0.55 - 0.275, the same value.
    const float buy = m_BuyLongThreshold, sell = m_SellLongThreshold, shortSell = m_ShortSellThreshold,
                cover = m_CoverShortThreshold, loss = m_LossThreshold;
    auto mutate = [&](float& value, double mirror, double low, double span, float lo, float hi) {
        if (!(U() < m.m_Rate)) return;
        switch (ChooseMutationKind(m, &Draws())) {
        // Moves the value by at most one step either way: 0.2 with step 0.1 and a draw of 0.75
        // becomes 0.2 - 0.1 + 0.15 = 0.25.
        case kMutationStep: value = static_cast<float>(value - m.m_Step + 2 * m.m_Step * U()); break;
        case kMutationMirror: value = static_cast<float>(mirror - value); break;
        default: value = static_cast<float>(low + span * U()); break;
        }
        // A step can leave the range: 0.48 + 0.1 is cut back to 0.5.
        value = std::clamp(value, lo, hi);
    };
    for (float* t :
         {&m_BuyLongThreshold, &m_SellLongThreshold, &m_ShortSellThreshold, &m_CoverShortThreshold})
        mutate(*t, kThresholdMirror, kThresholdLow, kThresholdSpan, kThresholdLow, kThresholdHigh);
    mutate(m_LossThreshold, kLossMirror, kLossLow, kLossSpan, kLossLow, kLossHigh);
    const int maskChanged = MutateInputMask(m.m_Rate, FALSE);

    // The two short thresholds may have moved, but they count as a change only when PosAllowed is
    // above 0. Otherwise the last computation's figures are kept.
    const bool shortsCount = m_Params && m_Params->PosAllowed > 0;
    const bool changed =
        maskChanged || decisionChanged || featureChanged || buy != m_BuyLongThreshold ||
        sell != m_SellLongThreshold || loss != m_LossThreshold ||
        (shortsCount && (shortSell != m_ShortSellThreshold || cover != m_CoverShortThreshold));
    if (!changed) return 0;
    m_Computed = 0;
    // The values of the former rule must not be taken for the new one's.
    ReserveArrays(m_ArrayCapacity, TRUE);
    return 1;
}

void CTradeSignalGNImp::Crossover(CTradeSignalGNImp* p1, CTradeSignalGNImp* p2, double rate,
                                  CRandomGenerator* stream)
{
    if (!p1 || !p2) return;
    CSingleLock lock(&m_Lock, TRUE);
    const CStreamScope scope(m_pStream, stream);
    // The rate decides first whether the crossover happens at all, and no draw is used up for a
    // rate of 1 or more. Everything that clears state comes after this line, so a skipped
    // crossover leaves the child as it was.
    if (rate < 1 && !RandomChance(Draws(), rate)) return;
    ReserveArrays(m_ArrayCapacity, TRUE);
    m_GenerationsSurvived = 0;
    ResetLastRequests();
    m_Computed = 0;
    // The integer mean of the parents plus one: 2 and 5 give 7 / 2 + 1 = 4.
    m_Lineage = (p1->m_Lineage + p2->m_Lineage) / 2 + 1;
    auto cross = [&](IBaseNN* child, IBaseNN* a, IBaseNN* b) {
        // Both parents must sit in containers during the call, hence two separate scratch slots;
        // they are emptied when the lambda returns.
        const CScratchNetwork first(m_Scratch[0], a), second(m_Scratch[1], b);
        if (child) CheckNetworkCall(child->CrossoverWith(first.Slot(), second.Slot(), rate, m_pStream));
    };
    cross(m_Decision, p1->m_Decision, p2->m_Decision);
    cross(m_Feature, p1->m_Feature, p2->m_Feature);
    // Each threshold comes whole from one parent, never as a blend, so it stays in range if the
    // parents' values are.
    for (auto member : {&CTradeSignalGNImp::m_BuyLongThreshold, &CTradeSignalGNImp::m_SellLongThreshold,
                        &CTradeSignalGNImp::m_ShortSellThreshold, &CTradeSignalGNImp::m_CoverShortThreshold,
                        &CTradeSignalGNImp::m_LossThreshold})
        this->*member = RandomBool(Draws()) ? p1->*member : p2->*member;
    for (int k = 0; k < kGNMaskEntries; ++k)
        m_InputMask[k] = U() < 0.5 ? p1->m_InputMask[k] : p2->m_InputMask[k];
    // Mixing can pick the off entry at many places, so the child may have fewer inputs than either
    // parent and is topped up.
    EnsureMinimumInputs();
    m_GenerationsSurvived = 0;
}

// Compares the cheap figures first and asks the networks last. The trade count is a result rather
// than a gene, so equal rules with different computed counts are not the same here.
BOOL CTradeSignalGNImp::IsSame(CTradeSignalGNImp& o)
{
    CSingleLock lock(&m_Lock, TRUE);
    if (m_BuyLongThreshold != o.m_BuyLongThreshold || m_SellLongThreshold != o.m_SellLongThreshold ||
        m_ShortSellThreshold != o.m_ShortSellThreshold || m_CoverShortThreshold != o.m_CoverShortThreshold)
        return FALSE;
    if (m_LossThreshold != o.m_LossThreshold || m_NumberOfTrades != o.m_NumberOfTrades) return FALSE;
    auto same = [&](IBaseNN* mine, IBaseNN* theirs) {
        // Without a network of its own a signal is the same as no other, itself included.
        if (!mine) return false;
        const CScratchNetwork other(m_Scratch[2], theirs);
        int result = 0;
        CheckNetworkCall(mine->IsSame(other.Slot(), &result));
        return result == 1;
    };
    if (!same(m_Decision, o.m_Decision)) return FALSE;
    // The mask matters only while indicators are optimized; FillFeatureInputs ignores it
    // otherwise, and so does this comparison. This signal's own parameters decide.
    if (m_Params && m_Params->OptimizeIndicators == 1 &&
        !std::equal(std::begin(m_InputMask), std::end(m_InputMask), std::begin(o.m_InputMask)))
        return FALSE;
    return same(m_Feature, o.m_Feature) ? TRUE : FALSE;
}

void CTradeSignalGNImp::SetTo(CTradeSignalGNImp& o)
{
    // Copying onto itself would assign every member to itself and hand each network to its own
    // SetTo.
    if (this == &o) return;
    CSingleLock lock(&m_Lock, TRUE);
    CSingleLock otherLock(&o.m_Lock, TRUE);
    // The base part is copied out in full before it is assigned, so an exception while copying
    // leaves this signal unchanged.
    const CTradeSignalBaseImp copy(o);
    CTradeSignalBaseImp::operator=(copy);
    auto copyNetwork = [&](IBaseNN* mine, IBaseNN* theirs) {
        const CScratchNetwork other(m_Scratch[2], theirs);
        if (mine) CheckNetworkCall(mine->SetTo(other.Slot()));
    };
    copyNetwork(m_Decision, o.m_Decision);
    copyNetwork(m_Feature, o.m_Feature);
    m_Lineage = o.m_Lineage;
    // A signal that has a record keeps it and takes over only the count of built inputs; one
    // without shares the other's record.
    if (!m_Data) m_Data = o.m_Data;
    if (m_Data && o.m_Data) m_Data->BuiltInputCount = o.m_Data->BuiltInputCount;
    std::copy(std::begin(o.m_InputMask), std::end(o.m_InputMask), m_InputMask);
}

void CTradeSignalGNImp::GetDetails(TTradeSignalGNDetails* out) const
{
    // The caller passes a valid structure; CTradeSignalGN::GetDetails turns null away.
    out->BuyLongThreshold = m_BuyLongThreshold;
    out->SellLongThreshold = m_SellLongThreshold;
    out->ShortSellThreshold = m_ShortSellThreshold;
    out->CoverShortThreshold = m_CoverShortThreshold;
    out->LossThreshold = m_LossThreshold;
    out->GenerationsSurvived = m_GenerationsSurvived;
}

// ---- the rule ----------------------------------------------------------------------------------

void CTradeSignalGNImp::FillFeatureInputs(int bar)
{
    const int count = std::min(m_Data->InputCount, kGNFeatureInputs);
    const bool masked = m_Params && m_Params->OptimizeIndicators == 1;
    for (int k = 0; k < count; ++k) {
        const float* series = m_Data->InputSeries[k];
        // The network has a fixed number of inputs, so a masked or missing series is fed as 0 and
        // not left out.
        m_FeatureInputs[k] = (masked && m_InputMask[k] == 0) || !series ? 0.0f : series[bar];
    }
}

// Lays out the window with the newest bar first: for bar 20 the first slot holds bar 20 and the
// last one bar 14. The windows of neighbouring bars overlap in all but one bar, so with the cache
// a step forward usually costs a single feature analysis.
BOOL CTradeSignalGNImp::FillDecisionInputs(int bar, const TGNCacheView& cache)
{
    for (int k = 0; k < kGNWindowBars; ++k) {
        const int b = bar - k;
        float* slot = m_DecisionInputs + kGNOutputs * k;
        float* cached = cache.Outputs + static_cast<ptrdiff_t>(kNetworkCacheWidth) * b;
        if (!cache.Filled[b]) {
            FillFeatureInputs(b);
            if (m_Feature->AnalyzeF(0, 0, m_FeatureInputs, slot, nullptr) != S_OK) return FALSE;
            for (int j = 0; j < kGNOutputs; ++j)
                cached[j] = 2 * slot[j] - 1;
            // Marked after a successful analysis, so a failure never leaves a bar that looks
            // filled.
            cache.Filled[b] = 1;
        }
        std::copy_n(cached, kGNOutputs, slot);
    }
    return TRUE;
}

BOOL CTradeSignalGNImp::EvaluateRule(int first, int last, const TGNCacheView& cache)
{
    // The decision window reaches six bars before the first; every bar must lie inside the
    // series, the cache and the per-bar arrays.
    if (!m_Data || !m_Decision || !m_Feature || !cache.Outputs || !cache.Filled) return FALSE;
    // A smaller first bar would make the window read before the start of the series.
    if (first < kGNWindowBars - 1 || last < first) return FALSE;
    if (last >= m_Data->BarCount || last >= m_Data->OutputCount || last >= cache.Capacity ||
        last >= m_ArrayCapacity)
        return FALSE;
    // The cache may hold another signal's outputs, as signals share their record's. The marks are
    // therefore cleared on each run, and the caller has to keep a shared cache locked until this
    // method returns.
    std::fill_n(cache.Filled, cache.Capacity, 0);
    TGNRuleState state;
    const float tL = m_BuyLongThreshold, sL = m_SellLongThreshold, tS = m_ShortSellThreshold,
                cS = m_CoverShortThreshold;
    const int side = m_Params ? m_Params->PosAllowed : 0;
    // A bar's value is kept once known; the rule's state still walks every bar from the first, so
    // the signals do not depend on which bars an earlier computation left known.
    for (int i = first; i <= last; ++i) {
        // 0 stands for not yet known. A bar where the middle output won also has the value 0, so
        // it is evaluated again on the next run and gives 0 again while the networks and inputs
        // are unchanged.
        if (m_Values[i] == 0) {
            if (!FillDecisionInputs(i, cache)) return FALSE;
            if (m_Decision->AnalyzeF(0, 0, m_DecisionInputs, m_DecisionOutputs, nullptr) != S_OK) return FALSE;
            m_Values[i] = m_Scorer(m_DecisionOutputs);
        }
        // The decision depends on the state left by the bar before, so bars cannot be skipped or
        // taken out of order.
        m_Signals[i] = m_Decider(state, m_Values[i], side, tL, sL, tS, cS);
    }
    return TRUE;
}

BOOL CTradeSignalGNImp::HasRuleShapes(BOOL full)
{
    // The shape queries throw on failure; Compute catches that and treats it as a wrong shape.
    if (!m_Decision || !m_Feature) return FALSE;
    return NetworkHasShape(m_Decision, kGNDecisionInputs, kGNDecisionHidden, full) &&
                   NetworkHasShape(m_Feature, kGNFeatureInputs, kGNFeatureHidden, full)
               ? TRUE
               : FALSE;
}

// ---- the profit computation --------------------------------------------------------------------

int CTradeSignalGNImp::ComputeProfit(TComputeProfitParams* request)
{
    if (!request) return 0;
    // The request is locked before the signal. Code that needs both must keep this order, or two
    // threads could wait for each other.
    CSingleLock requestLock(&request->m_Lock, TRUE);
    CSingleLock lock(&m_Lock, TRUE);
    // Stays -1 when no step names a reason, as with missing parameters or a cache that cannot
    // grow.
    request->ResultCode = -1;
    try {
        if (!m_Data) {
            request->ResultCode = kInitStateNoData;
            return 0;
        }
        if (m_Data->NoData == 1) {
            request->ResultCode = 0;
            return 0;
        }
        const int state = GetInitState();
        if (state != kInitStateReady) {
            request->ResultCode = state;
            return 0;
        }
        if (!m_Params) return 0;
        // The request's own cache is covered by the request's lock. The record's cache can be in
        // use by other signals, so its mutex goes along to Compute.
        if (request->NetworkCache) {
            if (!request->NetworkCache->Reserve(m_Data->OutputCount)) return 0;
            return Compute(*request, request->NetworkCache->View(), nullptr);
        }
        return Compute(*request, {m_Data->Outputs, m_Data->OutputDone, m_Data->OutputCount},
                       &SharedCacheLock(m_Data));
    } catch (...) {
        // No exception reaches the caller; a failed network call ends as a plain 0.
        return 0;
    }
}

int CTradeSignalGNImp::Compute(TComputeProfitParams& request, const TGNCacheView& cache,
                               std::mutex* cacheLock)
{
    TTradeSysDataGN<float>& d = *m_Data;
    const LONGLONG id = NextComputeCallId();
    // The trade system sets these once per batch; concurrent computations then only read them.
    if (m_Params->StartingValue != request.StartingValue) m_Params->StartingValue = request.StartingValue;
    if (m_Params->CostPerTrade != request.CostPerTrade) m_Params->CostPerTrade = request.CostPerTrade;
    if (m_Params->PosAllowed != request.PositionSide) m_Params->PosAllowed = request.PositionSide;
    const __time64_t lastDate = d.BarTimes && d.BarCount > 0 ? d.BarTimes[d.BarCount - 1] : 0;
    // Kept bar values belong to one series. A new date on the last bar is taken as a new series
    // and clears them; with the same date they are reused.
    ReserveArrays(request.ReferenceBarCount, lastDate != m_LastBarDate);
    m_LastBarDate = lastDate;

    BOOL shaped = FALSE;
    try {
        // Compares only the input counts, as this runs on every computation. A rebuild keeps the
        // age, because the signal itself goes on.
        shaped = HasRuleShapes(FALSE);
        // New networks: the values of the former ones are evaluated again.
        if (!shaped && RebuildNetworks(FALSE)) {
            shaped = TRUE;
            ReserveArrays(m_ArrayCapacity, TRUE);
        }
    } catch (const com_error&) {
        shaped = FALSE;
    }
    if (!shaped) {
        request.ResultCode = 0;
        return 0;
    }
    const int first = request.FirstBar, last = request.LastBar;
    std::unique_lock<std::mutex> cacheUse;
    // With the request's own cache the lock object stays empty. The mutex is given back right
    // after the evaluation, so other signals on the same record need not wait for the simulation.
    if (cacheLock) cacheUse = std::unique_lock(*cacheLock);
    const BOOL evaluated = EvaluateRule(first, last, cache);
    if (cacheUse) cacheUse.unlock();
    if (!evaluated) {
        request.ResultCode = 0;
        return 0;
    }
    const int type = request.GetPnLIndex();
    // A target in the request takes the place of the signal's own record for this P&L type.
    TProfitAndLoss& r = request.Target ? *request.Target : m_PnL[type];
    r.SetRuleMode(2);
    // Both ends belong to the range: bars 10 to 19 give 10. The count is set again below, once the
    // record has dropped future bars.
    request.SetBarCount(id, last - first + 1);
    const CBusyGuard busy(request.Busy, id);

    CString symbol;
    if (!ReadSymbol(symbol) || symbol != m_Params->Symbol) {
        request.ResultCode = 9;
        return 0;
    }
    TTransactionsGroup* group = PrepareSimulator(symbol);
    if (!group) {
        request.ResultCode = 8;
        return 0;
    }
    // Moves each series so that index 0 is the first bar of the range; a missing series stays
    // null, without arithmetic on it.
    auto at = [first](const auto* series) { return series ? series + first : nullptr; };
    TSimulationRange range;
    range.Record = &r;
    range.Dates = at(d.BarTimes);
    range.Close = at(d.ClosePrices);
    range.Open = at(d.OpenPrices);
    range.High = at(d.HighPrices);
    range.Low = at(d.LowPrices);
    range.Volume = at(d.Volumes);
    range.FirstBar = first;
    range.LastBar = last;
    // Bars dated in the future leave the record; the simulation covers the rest but the last.
    r.SetPriceData(range.Dates, range.Close, range.Open, range.High, range.Low, range.Volume,
                   request.BarCount);
    // Read back from the record because it may have taken fewer bars: of 100 bars with 2 in the
    // future, 98 remain and 97 are simulated.
    range.PriceCount = r.PriceCount;
    range.Bars = r.PriceCount - 1;
    if (range.PriceCount <= 0 || !FillRecord(range)) {
        request.ResultCode = 0;
        return 0;
    }
    request.SetBarCount(id, r.PriceCount);
    r.ExtraInt4 = request.NetworkExtra;
    // Taken from the end of the requested range, even when the record dropped that bar.
    const __time64_t pendingDate = d.BarTimes ? d.BarTimes[last] : 0;
    try {
        if (!RunSimulation(*group, range, symbol, type, pendingDate)) return 0;
    } catch (...) {
        // The group is still linked to the record here. The link is cut before the exception goes
        // on, because ComputeProfit swallows it and the group would otherwise keep pointing at a
        // record it may not own.
        group->SetProfitAndLoss(nullptr, FALSE);
        throw;
    }
    FinishComputation(*group, r, request);
    request.ResultCode = 1;
    m_Computed = 1;
    return 1;
}

// ---- the archive record ------------------------------------------------------------------------

void CTradeSignalGNImp::ReadMask(CArchive& ar, int n, const CString& name)
{
    // A count the data cannot hold is refused before any entry is read; entries beyond the
    // mask are read and dropped, and a mask of another size is drawn anew.
    CheckArchiveCount(ar, n, sizeof(int), name);
    const int kept = std::min(n, kGNMaskEntries);
    ReadArchiveBlock(ar, m_InputMask, static_cast<ULONGLONG>(kept), sizeof(int));
    // The surplus has to be skipped so that the archive stands at the field after the mask.
    if (n > kGNMaskEntries) SkipArchiveBytes(ar, static_cast<UINT>(n - kGNMaskEntries) * sizeof(int));
    if (n != kGNMaskEntries) RandomizeInputMask();
}

// What every version does once its fields are read.
void CTradeSignalGNImp::FinishLoading()
{
    // Loading drops the stored number and puts the constant in its place.
    m_Reserved = kReservedValue;
    // The vote and decision functions are not part of the record, so they are set again after each
    // load.
    m_Scorer = &ScoreVote;
    m_Decider = &DecideGN;
    // Values kept from before the load belong to the former genes.
    ReserveArrays(m_ArrayCapacity, TRUE);
}

void CTradeSignalGNImp::SerializeNetworks(CArchive& ar, BOOL withFeature)
{
    // Storing and loading share this order, decision network first; changing it would break
    // existing records.
    if (m_Decision) CheckNetworkCall(m_Decision->Serialize(&ar));
    if (withFeature && m_Feature) CheckNetworkCall(m_Feature->Serialize(&ar));
}

void CTradeSignalGNImp::Serialize(CArchive& ar)
{
    CSingleLock lock(&m_Lock, TRUE);
    int version = kGNRecordVersion;
    const TRange<int> accepted(1, kGNRecordVersion);
    if (ar.IsStoring()) {
        SerializeRangedInt(ar, version, accepted, 1, kRecordName);
        ar << m_GenerationsSurvived << m_NumberOfTrades;
        ar << m_BuyLongThreshold << m_CoverShortThreshold << m_LossThreshold << m_SellLongThreshold
           << m_ShortSellThreshold;
        // These three values are read back in the same order below: the entry count, the last
        // decision and the reserved number.
        ar << kGNMaskEntries << m_LastDecision << m_Reserved;
        ar.Write(m_InputMask, sizeof m_InputMask);
        for (TProfitAndLoss& r : m_PnL)
            r.Serialize(ar, 1, 1);
        SerializeNetworks(ar, TRUE);
    } else {
        m_Simulator.Reset(TRUE);
        ResetLastRequests();
        SerializeRangedInt(ar, version, accepted, 1, kRecordName);
        if (version == kGNRecordVersion) {
            ar >> m_GenerationsSurvived >> m_NumberOfTrades;
            ar >> m_BuyLongThreshold >> m_CoverShortThreshold >> m_LossThreshold >> m_SellLongThreshold >>
                m_ShortSellThreshold;
            const int n = ReadInt(ar);
            m_LastDecision = ReadInt(ar);
            ReadInt(ar);
            ReadMask(ar, n, kRecordName);
            // The entries come from the archive unchecked, so this must run before the mask is
            // used.
            ValidateMask();
            FinishLoading();
            for (TProfitAndLoss& r : m_PnL)
                r.Serialize(ar, 1, 1);
            SerializeNetworks(ar, TRUE);
        } else {
            LoadOld(version, ar);
        }
    }
    // Networks of other sizes cannot serve the rule. They are rebuilt and then all genes are drawn
    // anew, because the thresholds and mask belonged to the former networks.
    if (!HasRuleShapes(TRUE)) {
        RebuildNetworks(TRUE);
        Randomize();
    }
}

void CTradeSignalGNImp::LoadOld(int version, CArchive& ar)
{
    CString name = "CTradeSignalGNImpV1-V4";
    // The name serves the error reports: version 7 gives CTradeSignalGNImpV7, while 1 to 4 share
    // one name.
    if (version > 4) name.Format("CTradeSignalGNImpV%i", version);
    RefuseStoring(ar, name);
    if (version <= 8) {
        // Fields no longer used are still stepped over byte for byte, since a wrong size here
        // would shift every later field.
        SkipArchiveBytes(ar, 2 * sizeof(double));
        m_BuyLongThreshold = ReadDoubleAsFloat(ar);
        // Up to version 4 the record has one threshold for both buying and selling.
        m_SellLongThreshold = version <= 4 ? m_BuyLongThreshold : ReadDoubleAsFloat(ar);
        m_LossThreshold = ReadDoubleAsFloat(ar);
        m_NumberOfTrades = ReadInt(ar);
        m_LastDecision = ReadInt(ar);
        ReadInt(ar);
        m_GenerationsSurvived = ReadInt(ar);
        if (version <= 4) SkipArchiveBytes(ar, 2 * sizeof(double) + 3 * sizeof(int));
        if (version >= 6) ReadInt(ar);
        // Of the versions in this branch only 8 stores a mask; the others keep the mask the signal
        // already has.
        if (version == 8) ReadMask(ar, ReadInt(ar), name);
    } else {
        m_BuyLongThreshold = ReadDoubleAsFloat(ar);
        m_SellLongThreshold = ReadDoubleAsFloat(ar);
        if (version == 10) {
            m_ShortSellThreshold = ReadDoubleAsFloat(ar);
            m_CoverShortThreshold = ReadDoubleAsFloat(ar);
        }
        m_LossThreshold = ReadDoubleAsFloat(ar);
        m_NumberOfTrades = ReadInt(ar);
        m_LastDecision = ReadInt(ar);
        m_GenerationsSurvived = ReadInt(ar);
        ReadInt(ar);
        ReadMask(ar, ReadInt(ar), name);
    }
    // A value below the range becomes the highest one, not the nearest: 0.001 turns into 0.33. The
    // clamp after it then acts on values that are too large, such as 0.5.
    if (m_LossThreshold < kLossLow) m_LossThreshold = kLossHigh;
    m_LossThreshold = std::clamp(m_LossThreshold, kLossLow, kLossHigh);
    ValidateMask();
    // Before version 10 there were no short thresholds. Selling short takes the level for selling
    // and covering the level for buying, so this must come after both have been read.
    if (version < 10) {
        m_ShortSellThreshold = m_SellLongThreshold;
        m_CoverShortThreshold = m_BuyLongThreshold;
    }
    FinishLoading();
    m_PnL[0].Serialize(ar, 1, 1);
    m_PnL[1].Serialize(ar, 1, 1);
    // The number of stored profit records grew: two at first, three from version 3 and four from
    // version 4. Reading one that is not there would eat into the network data.
    if (version >= 3) m_PnL[2].Serialize(ar, 1, 1);
    if (version >= 4) m_PnL[3].Serialize(ar, 1, 1);
    // Before version 7 the record holds the decision network alone, and the feature network keeps
    // the weights it has.
    SerializeNetworks(ar, version >= 7);
}
