#include "servers/evolvia/ChromosomeNN.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "foundation/analysis/MathHelpers.h"
#include "foundation/files/FileHeader.h"
#include "foundation/system/COMContainer.h"
#include "platform/core/Archive.h"
#include "platform/core/ArchiveException.h"
#include "servers/evolvia/EvolviaRandom.h"

namespace {

constexpr int kChromosomeVersion = 2;
constexpr const char* kChromosomeTag = "CChromosomeNN";
constexpr int kRandomizedLayers = 3;
constexpr int kMaxInputNeurons = 150;
constexpr double kMaxClampedHidden = 142.0;
constexpr double kMinHidden = 2.0;

// A three-member group of which at most one indicator may be chosen, in its listed order.
constexpr int kExclusiveGroups[][3] = {{1, 55, 76}, {27, 48, 49}, {11, 85, 19}, {13, 81, 89}};
// 44 and 45 may be chosen together, but not with 46.
constexpr int kMAPair[] = {44, 45};
constexpr int kMACombined = 46;

// AvailableSet bit b stands for price field kPriceFields[b].
constexpr int kPriceFields[] = {IND_CLOSE, IND_OPEN, IND_HIGH, IND_LOW, IND_VOLUME};

// Doubles outside the int range (and NaN) saturate instead of overflowing.
int ToInt(double v)
{
    if (!(v == v)) return 0;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

// The integer part, plus one when the fraction cut to four decimals is 0.4999 or more.
int RoundHiddenSize(double v)
{
    const double whole = std::trunc(v);
    const double fourDecimals = std::floor((v - whole) * 10000.0);
    return ToInt(whole) + (fourDecimals >= 4999.0 ? 1 : 0);
}

int DrawInRange(CRandomGenerator& g, const TRange<int>& range)
{
    return static_cast<int>(g.NextInRange(range.m_Min, range.m_Max));
}

template <class T> double DrawBetween(CRandomGenerator& g, const TRange<T>& range)
{
    const double low = static_cast<double>(range.m_Min);
    return low + (static_cast<double>(range.m_Max) - low) * UniformDraw(g);
}

bool Hit(double rate)
{
    return UniformDraw(GetChromosomeGenerators().Decision) < rate;
}

// Parent 1 below one half, else parent 2.
const CChromosomeNN& Choose(const CChromosomeNN& parent1, const CChromosomeNN& parent2)
{
    return UniformDraw(GetChromosomeGenerators().Decision) < 0.5 ? parent1 : parent2;
}

bool SameMask(const TIndicatorMask& a, const TIndicatorMask& b)
{
    return std::equal(std::begin(a.m_Words), std::end(a.m_Words), std::begin(b.m_Words));
}

// The chromosome at slot 4 of a container: the COM error E_POINTER without one, the failing
// result of its GetBaseClass as a COM error, null when it gives no object.
const CChromosomeNN* PeerIn(const CCOMContainer& container)
{
    if (!container.m_pChromosomeNN) _com_issue_error(E_POINTER);
    void* base = nullptr;
    ThrowIfFailed(container.m_pChromosomeNN->GetBaseClass(&base));
    return static_cast<const CChromosomeNN*>(base);
}

[[noreturn]] void ThrowLayerSchema(int version)
{
    CString text;
    text.Format("%s v%i", kChromosomeTag, version);
    AfxThrowArchiveException(CArchiveException::badSchema, text);
}

} // namespace

// ---- the genes -----------------------------------------------------------------------------------

BOOL CChromosomeNN::HasRanges() const
{
    return TupleInfoPtr && EpochsRange && InputPeriodRange && LayersRange && PredictionRange &&
           ComplexityLevelRange && MomentumFactorRange;
}

TIndicatorMask CChromosomeNN::Mask() const
{
    TIndicatorMask mask;
    if (TupleInfoPtr) TupleInfoPtr->GetSelection(mask);
    return mask;
}

int CChromosomeNN::InputCount()
{
    if (!TupleInfoPtr) return 0;
    if (TupleInfoPtr->IsSelected(IND_CLOSE) && !TupleInfoPtr->IsSelected(IND_CLOSE_SECOND))
        TupleInfoPtr->Select(IND_CLOSE_SECOND, TRUE);
    TupleInfoPtr->CountInputs();
    return TupleInfoPtr->InputCount;
}

int CChromosomeNN::OutputCount() const
{
    if (!TupleInfoPtr) return 0;
    int count = 0;
    for (int field : {IND_OPEN, IND_HIGH, IND_LOW, IND_CLOSE, IND_VOLUME})
        count += TupleInfoPtr->IsSelected(field) ? 1 : 0;
    return count;
}

CChromosomeNN::TBounds CChromosomeNN::InputNeuronBounds(int inputCount) const
{
    return {std::min(InputPeriodRange->m_Min * inputCount, kMaxInputNeurons),
            std::min(InputPeriodRange->m_Max * inputCount, kMaxInputNeurons)};
}

void CChromosomeNN::SizeHiddenLayer(int i)
{
    const double inputs = static_cast<double>(InputNeurons);
    // A chromosome without inputs has no ratio to keep.
    const auto ratio = [&](int hidden) { return InputNeurons != 0 ? hidden / inputs : 0.0; };
    const int h = RoundHiddenSize(inputs * ComplexityLevel);
    HiddenNeurons[i] = h;
    ComplexityLevel = ratio(h);
    if (ComplexityLevelRange->IsInRange(ComplexityLevel) && h >= 2) {
        NeuronsPerLayer[i + 1] = h;
        return;
    }
    const int lower = ToInt(std::max(kMinHidden, ComplexityLevelRange->m_Min * inputs));
    const int upper = ToInt(std::min(kMaxClampedHidden, ComplexityLevelRange->m_Max * inputs));
    const int capped = std::min(h, upper);
    HiddenNeurons[i] = lower > capped ? lower : capped;
    ComplexityLevel = ratio(HiddenNeurons[i]);
    NeuronsPerLayer[i + 1] = HiddenNeurons[i];
}

void CChromosomeNN::ResolveExclusiveGroups()
{
    TIndicatorSettings& record = *TupleInfoPtr;
    CRandomGenerator& g = GetChromosomeGenerators().ExclusiveGroup;
    if (record.IsSelected(kMAPair[0]) && record.IsSelected(kMAPair[1]) && record.IsSelected(kMACombined)) {
        if (UniformDraw(g) >= 0.5) {
            record.Select(kMAPair[0], FALSE);
            record.Select(kMAPair[1], FALSE);
        } else {
            record.Select(kMACombined, FALSE);
        }
    }
    for (const auto& group : kExclusiveGroups) {
        int selected[3];
        int count = 0;
        for (int n : group)
            if (record.IsSelected(n)) selected[count++] = n;
        if (count == 3) {
            for (int n : group)
                record.Select(n, FALSE);
            record.Select(group[g.NextValue() % 3], TRUE);
        } else if (count == 2) {
            record.Select(UniformDraw(g) < 0.5 ? selected[1] : selected[0], FALSE);
        }
    }
}

void CChromosomeNN::ApplyIndicatorMask(TIndicatorMask& mask)
{
    TIndicatorSettings& record = *TupleInfoPtr;
    const BOOL open = mask.IsBitSet(IND_OPEN);
    record.SetSelection(mask);
    ResolveExclusiveGroups();
    record.RestrictToGroupedSet();
    record.Select(IND_OPEN, open);

    record.GetSelection(mask);
    BOOL wanted[std::size(kPriceFields)];
    for (size_t b = 0; b < std::size(kPriceFields); ++b) {
        wanted[b] = mask.IsBitSet(kPriceFields[b]);
        if (AvailableSet & (1u << b))
            mask.SetBit(kPriceFields[b]);
        else
            mask.ClearBit(kPriceFields[b]);
    }
    record.SetSelection(mask);

    record.FilterIndicatorsByColumns();
    record.GetSelection(mask);
    for (size_t b = 0; b < std::size(kPriceFields); ++b)
        if (!wanted[b]) mask.ClearBit(kPriceFields[b]);
    record.SetSelection(mask);
}

// ---- IChromosome ---------------------------------------------------------------------------------

STDMETHODIMP CChromosomeNN::Randomize()
{
    CSingleLock lock(&m_Lock, TRUE);
    if (!HasRanges()) return S_FALSE;
    TChromosomeGenerators& g = GetChromosomeGenerators();
    if (OptimizeIndicators == 1) {
        TupleInfoPtr->SetSelection(TIndicatorMask());
        while (AvailableSet != 0 && InputCount() == 0) {
            TIndicatorMask mask;
            for (int n = 0; n < kIndicatorCount; ++n)
                if (UniformDraw(g.MaskBit) < 0.5) mask.SetBit(n);
            ApplyIndicatorMask(mask);
        }
    }
    Epochs = DrawInRange(g.Epochs, *EpochsRange);
    Layers = kRandomizedLayers;
    const int inputs = InputCount();
    if (inputs == 0) return S_FALSE;
    const TBounds bounds = InputNeuronBounds(inputs);
    InputNeurons = static_cast<int>(g.InputNeuron.NextInRange(bounds.lower, bounds.upper));
    NeuronsPerLayer[0] = InputNeurons;
    for (int i = 0; i < Layers - 2; ++i) {
        ComplexityLevel = DrawBetween(g.Complexity, *ComplexityLevelRange);
        SizeHiddenLayer(i);
    }
    OutputNeurons = OutputCount();
    NeuronsPerLayer[Layers - 1] = OutputNeurons;
    MomentumFactor = static_cast<float>(DrawBetween(g.Momentum, *MomentumFactorRange));
    DaysPrediction = DrawInRange(g.Prediction, *PredictionRange);
    return S_OK;
}

void CChromosomeNN::CopyGenes(const CChromosomeNN& other)
{
    if (&other == this) return;
    DaysPrediction = other.DaysPrediction;
    Epochs = other.Epochs;
    InputNeurons = other.InputNeurons;
    Layers = other.Layers;
    OutputNeurons = other.OutputNeurons;
    std::copy(std::begin(other.HiddenNeurons), std::end(other.HiddenNeurons), HiddenNeurons);
    std::copy(std::begin(other.NeuronsPerLayer), std::end(other.NeuronsPerLayer), NeuronsPerLayer);
    EpochsRange = other.EpochsRange;
    InputPeriodRange = other.InputPeriodRange;
    LayersRange = other.LayersRange;
    PredictionRange = other.PredictionRange;
    ComplexityLevelRange = other.ComplexityLevelRange;
    MomentumFactorRange = other.MomentumFactorRange;
    MomentumFactor = other.MomentumFactor;
    ComplexityLevel = other.ComplexityLevel;
    OptimizeIndicators = other.OptimizeIndicators;
    if (TupleInfoPtr && other.TupleInfoPtr && TupleInfoPtr != other.TupleInfoPtr)
        *TupleInfoPtr = *other.TupleInfoPtr;
}

STDMETHODIMP CChromosomeNN::SetTo(CCOMContainer* pOther)
{
    if (!pOther) return S_FALSE;
    CSingleLock lock(&m_Lock, TRUE);
    const CChromosomeNN* other = PeerIn(*pOther);
    if (!other) return S_FALSE;
    CopyGenes(*other);
    return S_OK;
}

void CChromosomeNN::MakeChild(const CChromosomeNN& parent1, const CChromosomeNN& parent2)
{
    if (OptimizeIndicators == 1) {
        const TIndicatorMask masks[] = {parent1.Mask(), parent2.Mask()};
        TIndicatorMask child;
        for (int n = 0; n < kIndicatorCount; ++n) {
            const TIndicatorMask& from = &Choose(parent1, parent2) == &parent1 ? masks[0] : masks[1];
            if (from.IsBitSet(n)) child.SetBit(n);
        }
        ApplyIndicatorMask(child);
    }
    Epochs = Choose(parent1, parent2).Epochs;
    // Only a layer count the record can hold is inherited.
    Layers = std::clamp(Choose(parent1, parent2).Layers, 1, kChromosomeMaxLayers);
    InputNeurons = Choose(parent1, parent2).InputNeurons;
    const TBounds bounds = InputNeuronBounds(InputCount());
    const int capped = std::min(bounds.upper, InputNeurons);
    InputNeurons = bounds.lower > capped ? bounds.lower : capped;
    NeuronsPerLayer[0] = InputNeurons;
    for (int i = 0; i < Layers - 2; ++i) {
        ComplexityLevel = Choose(parent1, parent2).ComplexityLevel;
        SizeHiddenLayer(i);
    }
    OutputNeurons = OutputCount();
    NeuronsPerLayer[Layers - 1] = OutputNeurons;
    MomentumFactor = Choose(parent1, parent2).MomentumFactor;
    DaysPrediction = Choose(parent1, parent2).DaysPrediction;
}

STDMETHODIMP CChromosomeNN::Crossover(CCOMContainer* pParent1, CCOMContainer* pParent2, double dCrossoverRate)
{
    if (!pParent1 || !pParent2) return S_FALSE;
    CSingleLock lock(&m_Lock, TRUE);
    const CChromosomeNN* parent1 = PeerIn(*pParent1);
    const CChromosomeNN* parent2 = PeerIn(*pParent2);
    if (!parent1 || !parent2) return S_FALSE;
    if (!Hit(dCrossoverRate)) {
        CopyGenes(Choose(*parent1, *parent2));
        return S_OK;
    }
    if (!HasRanges()) return S_FALSE;
    MakeChild(*parent1, *parent2);
    return S_OK;
}

STDMETHODIMP CChromosomeNN::Mutate(double dMutationRate)
{
    CSingleLock lock(&m_Lock, TRUE);
    if (!HasRanges()) return S_FALSE;
    TChromosomeGenerators& g = GetChromosomeGenerators();
    bool changed = false;
    const auto replace = [&changed](auto& gene, auto value) {
        changed = changed || gene != value;
        gene = value;
    };
    if (OptimizeIndicators == 1) {
        const TIndicatorMask before = Mask();
        TIndicatorMask mask = before;
        for (int n = 0; n < kIndicatorCount; ++n) {
            if (!Hit(dMutationRate)) continue;
            if (UniformDraw(g.MaskBit) < 0.5)
                mask.SetBit(n);
            else
                mask.ClearBit(n);
        }
        ApplyIndicatorMask(mask);
        changed = !SameMask(mask, before);
    }
    if (Hit(dMutationRate)) replace(Epochs, DrawInRange(g.Epochs, *EpochsRange));
    const int inputs = InputCount();
    if (Hit(dMutationRate)) {
        const TBounds bounds = InputNeuronBounds(inputs);
        replace(InputNeurons, static_cast<int>(g.InputNeuron.NextInRange(bounds.lower, bounds.upper)));
        NeuronsPerLayer[0] = InputNeurons;
    }
    for (int i = 0; i < std::min(Layers - 2, kChromosomeMaxHidden); ++i) {
        if (!Hit(dMutationRate)) continue;
        const double before = ComplexityLevel;
        ComplexityLevel = DrawBetween(g.Complexity, *ComplexityLevelRange);
        SizeHiddenLayer(i);
        changed = changed || ComplexityLevel != before;
    }
    OutputNeurons = OutputCount();
    if (Layers >= 1 && Layers <= kChromosomeMaxLayers) NeuronsPerLayer[Layers - 1] = OutputNeurons;
    if (Hit(dMutationRate))
        replace(MomentumFactor, static_cast<float>(DrawBetween(g.Momentum, *MomentumFactorRange)));
    if (Hit(dMutationRate)) replace(DaysPrediction, DrawInRange(g.Prediction, *PredictionRange));
    return changed ? S_OK : S_FALSE;
}

STDMETHODIMP CChromosomeNN::IsSame(CCOMContainer* pOther, int* pIsSame)
{
    if (!pIsSame) return E_POINTER;
    if (*pIsSame != 0) return S_OK;
    if (!pOther) _com_issue_error(E_POINTER);
    CSingleLock lock(&m_Lock, TRUE);
    const CChromosomeNN* other = PeerIn(*pOther);
    if (!other) return S_OK;
    const int hidden = std::clamp(other->Layers - 2, 0, kChromosomeMaxHidden);
    const bool same = std::equal(HiddenNeurons, HiddenNeurons + hidden, other->HiddenNeurons) &&
                      InputNeurons == other->InputNeurons && Layers == other->Layers &&
                      OutputNeurons == other->OutputNeurons && DaysPrediction == other->DaysPrediction &&
                      MomentumFactor == other->MomentumFactor && SameMask(Mask(), other->Mask());
    *pIsSame = same ? 1 : 0;
    return S_OK;
}

STDMETHODIMP CChromosomeNN::Reset()
{
    return S_OK;
}

// ---- the archive record --------------------------------------------------------------------------

template <class Archive> void CChromosomeNN::LoadVersion(Archive& ar, int version)
{
    if (version == 1) {
        double momentum = 0.0, ignored = 0.0;
        ar >> Epochs >> momentum >> Layers;
        if (Layers > kChromosomeMaxLayers || Layers < 1) ThrowLayerSchema(version);
        ar >> DaysPrediction >> ignored;
        MomentumFactor = static_cast<float>(momentum);
    } else {
        ar >> DaysPrediction >> Epochs >> Layers;
        if (Layers > kChromosomeMaxLayers || Layers < 1) ThrowLayerSchema(version);
        ar >> MomentumFactor;
    }
    std::fill(std::begin(NeuronsPerLayer), std::end(NeuronsPerLayer), 0);
    for (int i = 0; i < Layers; ++i) {
        ar >> NeuronsPerLayer[i];
        // The genome sizes its input and output sequences by these counts.
        if (NeuronsPerLayer[i] < 0 || NeuronsPerLayer[i] > kChromosomeMaxNeurons) ThrowLayerSchema(version);
    }
    InputNeurons = NeuronsPerLayer[0];
    OutputNeurons = NeuronsPerLayer[Layers - 1];
    for (int i = 0; i < Layers - 2; ++i)
        HiddenNeurons[i] = NeuronsPerLayer[i + 1];
    ComplexityLevel = InputNeurons != 0 ? static_cast<double>(HiddenNeurons[0]) / InputNeurons : 0.0;
}

STDMETHODIMP CChromosomeNN::Serialize(CArchive* pArchive)
{
    if (!pArchive) return E_POINTER;
    CArchive& ar = *pArchive;
    {
        CSingleLock lock(&m_Lock, TRUE);
        int version = kChromosomeVersion;
        SerializeRangedInt(ar, version, TRange<int>(1, kChromosomeVersion), 1, kChromosomeTag);
        if (ar.IsStoring()) {
            // A layer count the record cannot hold would make the whole file unreadable.
            if (Layers > kChromosomeMaxLayers || Layers < 1) ThrowLayerSchema(version);
            ar << DaysPrediction << Epochs << Layers << MomentumFactor;
            for (int i = 0; i < Layers; ++i)
                ar << NeuronsPerLayer[i];
        } else {
            LoadVersion(ar, version);
        }
    }
    // A chromosome without a record still reads and writes one, so the file stays whole.
    TIndicatorSettings scratch;
    (TupleInfoPtr ? *TupleInfoPtr : scratch).Serialize(ar);
    return S_OK;
}

// ---- IChromosomeNN -------------------------------------------------------------------------------

STDMETHODIMP CChromosomeNN::GetBaseClass(void** ppBaseClass)
{
    if (!ppBaseClass) return E_POINTER;
    *ppBaseClass = this;
    return S_OK;
}

STDMETHODIMP CChromosomeNN::SetAvailableSet(WORD wAvailableSet)
{
    AvailableSet = wAvailableSet;
    return S_OK;
}

STDMETHODIMP CChromosomeNN::get_HiddenNeurons(int nLayer, int* pVal)
{
    if (!pVal) return E_POINTER;
    if (nLayer < 0 || nLayer >= kChromosomeMaxHidden) return E_INVALIDARG;
    CSingleLock lock(&m_Lock, TRUE);
    *pVal = HiddenNeurons[nLayer];
    return S_OK;
}

STDMETHODIMP CChromosomeNN::put_HiddenNeurons(int nLayer, int newVal)
{
    if (nLayer < 0 || nLayer >= kChromosomeMaxHidden) return E_INVALIDARG;
    CSingleLock lock(&m_Lock, TRUE);
    HiddenNeurons[nLayer] = newVal;
    NeuronsPerLayer[nLayer + 1] = newVal;
    return S_OK;
}

STDMETHODIMP CChromosomeNN::get_MomentumFactor(float* pVal)
{
    if (!pVal) return E_POINTER;
    CSingleLock lock(&m_Lock, TRUE);
    *pVal = MomentumFactor;
    return S_OK;
}

STDMETHODIMP CChromosomeNN::put_MomentumFactor(const float* newVal)
{
    if (!newVal) return E_POINTER;
    CSingleLock lock(&m_Lock, TRUE);
    MomentumFactor = *newVal;
    return S_OK;
}

STDMETHODIMP CChromosomeNN::get_NetsInputPeriod(int* pVal)
{
    if (!pVal) return E_POINTER;
    const int inputs = InputCount();
    *pVal = inputs != 0 ? InputNeurons / inputs : 0;
    return S_OK;
}

STDMETHODIMP CChromosomeNN::get_TupleInfoPtr(TTupleInfo<float>** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = TupleInfoPtr;
    return S_OK;
}

STDMETHODIMP CChromosomeNN::put_TupleInfoPtr(TTupleInfo<float>* newVal)
{
    TupleInfoPtr = newVal;
    return S_OK;
}

// Plain fields: the genes the lock guards, and the pointers and switches that take none.
#define QX_LOCKED_FIELD(Name, Type)                                                                          \
    STDMETHODIMP CChromosomeNN::get_##Name(Type* pVal)                                                       \
    {                                                                                                        \
        if (!pVal) return E_POINTER;                                                                         \
        CSingleLock lock(&m_Lock, TRUE);                                                                     \
        *pVal = Name;                                                                                        \
        return S_OK;                                                                                         \
    }                                                                                                        \
    STDMETHODIMP CChromosomeNN::put_##Name(Type newVal)                                                      \
    {                                                                                                        \
        CSingleLock lock(&m_Lock, TRUE);                                                                     \
        Name = newVal;                                                                                       \
        return S_OK;                                                                                         \
    }
#define QX_FREE_FIELD(Name, Type)                                                                            \
    STDMETHODIMP CChromosomeNN::get_##Name(Type* pVal)                                                       \
    {                                                                                                        \
        if (!pVal) return E_POINTER;                                                                         \
        *pVal = Name;                                                                                        \
        return S_OK;                                                                                         \
    }                                                                                                        \
    STDMETHODIMP CChromosomeNN::put_##Name(Type newVal)                                                      \
    {                                                                                                        \
        Name = newVal;                                                                                       \
        return S_OK;                                                                                         \
    }
#define QX_RANGE_SETTER(Name, Type)                                                                          \
    STDMETHODIMP CChromosomeNN::put_##Name(Type* newVal)                                                     \
    {                                                                                                        \
        Name = newVal;                                                                                       \
        return S_OK;                                                                                         \
    }

QX_LOCKED_FIELD(ComplexityLevel, double)
QX_LOCKED_FIELD(Epochs, int)
QX_LOCKED_FIELD(InputNeurons, int)
QX_LOCKED_FIELD(Layers, int)
QX_LOCKED_FIELD(OutputNeurons, int)
QX_FREE_FIELD(DaysPrediction, int)
QX_FREE_FIELD(OptimizeIndicators, BOOL)
QX_RANGE_SETTER(ComplexityLevelRange, TRange<double>)
QX_RANGE_SETTER(EpochsRange, TRange<int>)
QX_RANGE_SETTER(InputPeriodRange, TRange<int>)
QX_RANGE_SETTER(LayersRange, TRange<int>)
QX_RANGE_SETTER(MomentumFactorRange, TRange<float>)
QX_RANGE_SETTER(PredictionRange, TRange<int>)
