/*
 * Keeps one genome's chromosome, network and sequences in step. Counts and settings flow from the
 * chromosome to the network through SyncNetValues and Reset, while TupleInfo, the selection shared
 * with the chromosome, shapes both sequences and is copied into InputSet and OutputSet. Crossover,
 * Mutate, a successful Randomize, Reset, loading and an accepted put_TupleInfo rebuild the
 * sequences and hand them to the network; SetTo copies finished ones instead. Rebuilding happens
 * under one lock that nested calls take again, and a missing chromosome or network surfaces as a
 * thrown COM error.
 */
#include "servers/evolvia/GenomeNN.h"

#include <algorithm>

#include "foundation/files/FileHeader.h"
#include "foundation/system/ServerCreation.h"
#include "interfaces/IChromosomeNN.h"
#include "interfaces/ISynaptor.h"
#include "platform/core/Archive.h"
#include "platform/core/ArchiveException.h"
#include "servers/evolvia/ChromosomeNN.h"

namespace {

// Serialize passes a range with this value at both ends, so 1 is the sole version inside it.
constexpr int kGenomeVersion = 1;
constexpr const char* kGenomeTag = "CGenomeNN";
// These texts go into the archive exception and tell whether the chromosome's or the network's
// part of the record failed.
constexpr const char* kChromosomeRecordFailed = "CChromosomeNN Base";
constexpr const char* kNetworkRecordFailed = "CNNet Base";

// Puts object into a container slot: a reference for the new pointer, the old one released.
template <class T> void PutInSlot(T*& slot, T* object)
{
    // With the same pointer on both sides the slot already owns its reference, so the count stays
    // untouched.
    if (slot == object) return;
    // The new reference is taken before the old one is dropped, because releasing the old object
    // could otherwise destroy the new one if it held the last reference. A null on either side
    // skips that half.
    if (object) object->AddRef();
    if (T* old = std::exchange(slot, object)) old->Release();
}

// The interface ID is derived from the slot's own type, so the two cannot drift apart. A failed
// creation and a success that leaves the slot null both end in the same E_POINTER error; the first
// HRESULT is not passed on.
template <class T>
HRESULT CreateOrThrow(REFCLSID clsid, T*& slot, const char* serverFile, CCoInitializer* init)
{
    if (FAILED(CreateServerInstance(clsid, QxIidOf<T>(), reinterpret_cast<void**>(&slot), serverFile, "",
                                    init)) ||
        !slot)
        _com_issue_error(E_POINTER);
    return S_OK;
}

} // namespace

CGenomeNN::CGenomeNN()
{
    CreateOrThrow(CLSID_ChromosomeNN, COMContainer.m_pChromosomeNN, "Evolvia.dll", &m_CoInitializer);
    // A second interface of the chromosome just created, so this line cannot move above the
    // creation.
    ThrowIfFailed(
        COMContainer.m_pChromosomeNN->QueryInterface(IID_IChromosome, m_pChromosomeOps.GetVoidAddressOf()));
    // The chromosome receives the address of the member, so TupleInfo has to stay where it is.
    // put_TupleInfo fits this by assigning into it.
    COMContainer.m_pChromosomeNN->put_TupleInfoPtr(&TupleInfo);
    CreateOrThrow(CLSID_Synaptor, COMContainer.m_pSynaptor, "Synaptor.dll", &m_CoInitializer);
    COMContainer.m_pSynaptor->CreateNet(kSynaptorFloat, 0, nullptr, 0, 0);
}

HRESULT CreateGenomeNN(CComServerModule* module, IUnknown* outer, REFIID iid, void** out)
{
    // The constructor reports failure by throwing, while a COM caller expects an HRESULT, so the
    // error's code is taken out here.
    try {
        return CreateComObject<CGenomeNN>(module, outer, iid, out);
    } catch (const com_error& e) {
        return e.Error();
    }
}

// Answers a borrowed pointer with no AddRef, so callers must not release it. It throws instead of
// returning null, which is why callers, here and with Net, chain calls without a check.
IChromosomeNN* CGenomeNN::Chromosome() const
{
    if (!COMContainer.m_pChromosomeNN) _com_issue_error(E_POINTER);
    return COMContainer.m_pChromosomeNN;
}

ISynaptor* CGenomeNN::Net() const
{
    if (!COMContainer.m_pSynaptor) _com_issue_error(E_POINTER);
    return COMContainer.m_pSynaptor;
}

// Brings a set back in line with TupleInfo. A rebuild may have changed TupleInfo, and assigning a
// whole set brings in the selection of its source.
void CGenomeNN::CopySelectionInto(TNNSet<float>& set) const
{
    TIndicatorMask mask;
    set.SetSelection(TupleInfo.GetSelection(mask));
}

// ---- sequences -----------------------------------------------------------------------------------

HRESULT CGenomeNN::RebuildInputSequence()
{
    CSingleLock lock(&m_Lock, TRUE);
    int n = 0;
    Chromosome()->get_InputNeurons(&n);
    // Without neurons nothing is built and the network keeps what it had. The S_OK makes this case
    // look like a finished build to RebuildSequences.
    if (n < 1) return S_OK;
    // IND_CLOSE brings IND_CLOSE_SECOND with it, and this has to happen before Build reads the
    // selection. The change is made in TupleInfo itself, so it outlasts this call.
    if (TupleInfo.IsSelected(IND_CLOSE) && !TupleInfo.IsSelected(IND_CLOSE_SECOND))
        TupleInfo.Select(IND_CLOSE_SECOND, TRUE);
    const BOOL built = InputSequence.Build(n, NNSEQUENCE_INPUTS, TupleInfo);
    // Runs before the result is tested, so InputSet carries the current selection even when Build
    // finds no source.
    CopySelectionInto(InputSet);
    if (!built) return S_FALSE;
    // data() is read after Build, since an address taken earlier would be stale if Build had
    // resized Items.
    Net()->SetInputSequence(n, InputSequence.Items.data(), &InputSet);
    return S_OK;
}

HRESULT CGenomeNN::RebuildOutputSequence()
{
    CSingleLock lock(&m_Lock, TRUE);
    int n = 0;
    Chromosome()->get_OutputNeurons(&n);
    if (n < 1) return S_OK;
    // This side leaves TupleInfo unchanged and builds from the selection as the input side left
    // it.
    const BOOL built = OutputSequence.Build(n, NNSEQUENCE_OUTPUTS, TupleInfo);
    CopySelectionInto(OutputSet);
    if (!built) return S_FALSE;
    Net()->SetOutputSequence(n, OutputSequence.Items.data(), &OutputSet);
    return S_OK;
}

HRESULT CGenomeNN::RebuildSequences()
{
    // Two locals instead of one && chain, which would skip the outputs whenever the inputs answer
    // S_FALSE. The inputs go first because they may add IND_CLOSE_SECOND to the selection that the
    // outputs are built from.
    const HRESULT inputs = RebuildInputSequence();
    const HRESULT outputs = RebuildOutputSequence();
    return inputs == S_OK && outputs == S_OK ? S_OK : S_FALSE;
}

// ---- IGenome -------------------------------------------------------------------------------------

STDMETHODIMP CGenomeNN::Crossover(CCOMContainer* pParent1, CCOMContainer* pParent2, double dCrossoverRate)
{
    CSingleLock lock(&m_Lock, TRUE);
    const HRESULT hr = m_pChromosomeOps->Crossover(pParent1, pParent2, dCrossoverRate);
    // Rebuilds whatever the chromosome answered and drops its own result, so the caller sees the
    // crossover's. Hidden layer sizes do not reach the network here; SyncNetValues and Reset pass
    // them on.
    RebuildSequences();
    return hr;
}

STDMETHODIMP CGenomeNN::IsSame(CCOMContainer* pOther, int* pIsSame)
{
    // S_FALSE means there was no genome to compare with and *pIsSame was not written, so test for
    // S_OK before reading it.
    if (!pOther || !pOther->m_pGenomeNN) return S_FALSE;
    if (!pIsSame) return E_POINTER;
    CSingleLock lock(&m_Lock, TRUE);
    // This also changes the caller's container: its chromosome slot now holds a reference to the
    // other genome's chromosome.
    if (pOther->m_pGenomeNN->get_ChromosomesInterface(pOther) == S_OK)
        m_pChromosomeOps->IsSame(pOther, pIsSame);
    else
        *pIsSame = 0;
    return S_OK;
}

STDMETHODIMP CGenomeNN::Mutate(double dMutationRate)
{
    CSingleLock lock(&m_Lock, TRUE);
    const HRESULT hr = m_pChromosomeOps->Mutate(dMutationRate);
    RebuildSequences();
    return hr;
}

STDMETHODIMP CGenomeNN::Randomize()
{
    CSingleLock lock(&m_Lock, TRUE);
    const HRESULT hr = m_pChromosomeOps->Randomize();
    // Stricter than Crossover and Mutate: after any answer but S_OK, S_FALSE included, the
    // sequences stay as they were.
    if (hr == S_OK) RebuildSequences();
    return hr;
}

STDMETHODIMP CGenomeNN::Reset()
{
    CSingleLock lock(&m_Lock, TRUE);
    for (int* rank : {&Rank, &ConnectionsFitness, &EvalCorrelationCoefFitness, &ValueDeviationFitness,
                      &PredCorrelationCoefFitness, &PredValueDeviationFitness, &EvalErrorFitness,
                      &StdDevFitness, &TestErrorFitness})
        *rank = -1;
    GenerationsSurvived = 0;
    // Hands over prediction days, epochs and momentum, which are not among the arguments of
    // CreateNet below.
    SyncNetValues();

    IChromosomeNN* chromosome = Chromosome();
    int layers = 0, inputs = 0, outputs = 0;
    int hidden[kChromosomeMaxHidden] = {};
    chromosome->get_Layers(&layers);
    // The layer count includes input and output, so 4 layers mean two hidden ones, i = 0 and 1, if
    // the cap allows them. Fewer than 3 layers run no pass, and entries not filled stay 0.
    for (int i = 0; i < std::min(layers - 2, kChromosomeMaxHidden); ++i)
        chromosome->get_HiddenNeurons(i, &hidden[i]);
    chromosome->get_InputNeurons(&inputs);
    chromosome->get_OutputNeurons(&outputs);
    ISynaptor* net = Net();
    net->CreateNet(kSynaptorFloat, inputs, hidden, outputs, layers);
    // Links through the genome's own container, whose data slot LinkNetsData fills.
    net->LinkSynaptorData(&COMContainer);
    net->InitializeNN();
    net->LinkUpNeuronsInput();

    m_pChromosomeOps->Reset();
    // SyncNetValues has already rebuilt once, but since then the network was created anew and the
    // chromosome reset, so both sequences are made and handed over again.
    RebuildSequences();
    return S_OK;
}

STDMETHODIMP CGenomeNN::Serialize(CArchive* pArchive)
{
    if (!pArchive) return E_POINTER;
    CArchive& ar = *pArchive;
    {
        CSingleLock lock(&m_Lock, TRUE);
        int version = kGenomeVersion;
        SerializeRangedInt(ar, version, TRange<int>(kGenomeVersion, kGenomeVersion), 1, kGenomeTag);
        if (ar.IsStoring()) {
            // The record runs: version, GenerationsSurvived, Rank, two zero doubles, two zero
            // ints, then the chromosome and the network. The separate fitness values are not in
            // the genome's own part.
            ar << GenerationsSurvived << Rank << 0.0 << 0.0 << 0 << 0;
        } else {
            // The reserved values are read just to get past them. A different type or number of
            // reads would start the chromosome's record at the wrong place.
            double reservedReal = 0.0;
            int reservedInt = 0;
            ar >> GenerationsSurvived >> Rank >> reservedReal >> reservedReal >> reservedInt >> reservedInt;
        }
    }
    // Any answer but S_OK, S_FALSE included, becomes an exception, since after a partial record
    // the position in the stream can no longer be relied on.
    if (m_pChromosomeOps->Serialize(&ar) != S_OK)
        AfxThrowArchiveException(CArchiveException::genericException, kChromosomeRecordFailed);
    ISynaptor* net = Net();
    net->LinkSynaptorData(&COMContainer);
    if (net->Serialize(&ar) != S_OK)
        AfxThrowArchiveException(CArchiveException::genericException, kNetworkRecordFailed);
    // Loading may have brought other neuron counts, and the genome's own part holds no sequences,
    // so they are derived again.
    if (ar.IsLoading()) {
        CSingleLock lock(&m_Lock, TRUE);
        RebuildSequences();
    }
    return S_OK;
}

STDMETHODIMP CGenomeNN::SetTo(CCOMContainer* pOther)
{
    if (!pOther || !pOther->m_pGenomeNN) return S_FALSE;
    void* base = nullptr;
    // GetBaseClass stores a CGenomeNN*, which makes the cast back from void* exact. Another class
    // behind the same interface would break this.
    ThrowIfFailed(pOther->m_pGenomeNN->GetBaseClass(&base));
    const auto* other = static_cast<const CGenomeNN*>(base);
    if (!other) return S_FALSE;
    CSingleLock lock(&m_Lock, TRUE);
    if (other == this) return S_OK;
    PredCorrelationCoefFitness = other->PredCorrelationCoefFitness;
    PredValueDeviationFitness = other->PredValueDeviationFitness;
    ConnectionsFitness = other->ConnectionsFitness;
    EvalCorrelationCoefFitness = other->EvalCorrelationCoefFitness;
    EvalErrorFitness = other->EvalErrorFitness;
    Rank = other->Rank;
    StdDevFitness = other->StdDevFitness;
    TestErrorFitness = other->TestErrorFitness;
    GenerationsSurvived = other->GenerationsSurvived;
    ValueDeviationFitness = other->ValueDeviationFitness;
    ScalingMethod = other->ScalingMethod;
    // The sequences are taken over ready built, which is why no rebuild follows.
    InputSequence.CopyFrom(other->InputSequence);
    OutputSequence.CopyFrom(other->OutputSequence);
    CCOMContainer& source = const_cast<CCOMContainer&>(other->COMContainer);
    m_pChromosomeOps->SetTo(&source);
    // If the source has no network, this genome keeps its own unchanged.
    if (source.m_pSynaptor) Net()->SetTo(&source);
    return S_OK;
}

// ---- IGenomeNN: the network ----------------------------------------------------------------------

STDMETHODIMP CGenomeNN::CheckDataSync(int* pInSync)
{
    if (!pInSync) return E_POINTER;
    // Only exact equality counts: 3 and 3 give 1, 3 and 4 give 0.
    int outputSet = 0, outputNeurons = 0;
    Net()->get_OutputSet(&outputSet);
    Net()->get_OutputNeurons(&outputNeurons);
    *pInSync = outputSet == outputNeurons ? 1 : 0;
    return S_OK;
}

STDMETHODIMP CGenomeNN::GetBaseClass(void** ppBaseClass)
{
    if (!ppBaseClass) return E_POINTER;
    *ppBaseClass = this;
    return S_OK;
}

STDMETHODIMP CGenomeNN::LinkNetsData(CCOMContainer* pContainer)
{
    if (!pContainer) return S_FALSE;
    CSingleLock lock(&m_Lock, TRUE);
    // The reference kept here lets Reset and Serialize link the network again without the caller's
    // container. A null data slot in pContainer empties this one.
    PutInSlot(COMContainer.m_pSynaptorData, pContainer->m_pSynaptorData);
    Net()->LinkSynaptorData(pContainer);
    return S_OK;
}

STDMETHODIMP CGenomeNN::RandomizeNetsWeights()
{
    Net()->RandomizeWeights(TRUE);
    // Follows the randomising, so the weights saved are the new random ones.
    Net()->SaveWeightsBest();
    return S_OK;
}

STDMETHODIMP CGenomeNN::SetAvailableSet(WORD wAvailableSet)
{
    AvailableSet = wAvailableSet;
    return Chromosome()->SetAvailableSet(wAvailableSet);
}

STDMETHODIMP CGenomeNN::SetNNInputSet(TNNSet<float>* pNNInputSet)
{
    if (!pNNInputSet) return E_POINTER;
    InputSet = *pNNInputSet;
    CopySelectionInto(InputSet);
    return S_OK;
}

STDMETHODIMP CGenomeNN::SetNNOutputSet(TNNSet<float>* pNNOutputSet)
{
    if (!pNNOutputSet) return E_POINTER;
    OutputSet = *pNNOutputSet;
    CopySelectionInto(OutputSet);
    return S_OK;
}

STDMETHODIMP CGenomeNN::SetThrottleFactor(int nThrottleFactor, int nThrottleInterval)
{
    return Net()->SetThrottleFactor(nThrottleFactor, nThrottleInterval);
}

// Copies one way, from chromosome to network, where DaysPrediction becomes PredictionSpread.
// S_FALSE tells that a sequence had no source; the values have been handed over all the same.
STDMETHODIMP CGenomeNN::SyncNetValues()
{
    CSingleLock lock(&m_Lock, TRUE);
    IChromosomeNN* chromosome = Chromosome();
    ISynaptor* net = Net();
    int value = 0;
    chromosome->get_DaysPrediction(&value);
    net->put_PredictionSpread(value);
    chromosome->get_Epochs(&value);
    net->put_Epoch(value);
    chromosome->get_InputNeurons(&value);
    net->put_InputNeurons(value);
    chromosome->get_OutputNeurons(&value);
    net->put_OutputNeurons(value);
    int layers = 0;
    chromosome->get_Layers(&layers);
    net->put_Layers(layers);
    for (int i = 0; i < std::min(layers - 2, kChromosomeMaxHidden); ++i) {
        chromosome->get_HiddenNeurons(i, &value);
        net->SetHiddenNeurons(i, value);
    }
    float momentum = 0.0f;
    chromosome->get_MomentumFactor(&momentum);
    net->put_MomentumFactor(&momentum);
    return RebuildSequences();
}

STDMETHODIMP CGenomeNN::get_CascadeNeuron(int* pVal)
{
    return Net()->get_CascadeNeuron(pVal);
}

STDMETHODIMP CGenomeNN::put_CascadeNeuron(int newVal)
{
    int success = 0;
    Net()->SetCascadeNeuron(newVal, &success);
    // S_FALSE still passes SUCCEEDED, so a caller has to compare with S_OK to notice a refusal.
    return success ? S_OK : S_FALSE;
}

STDMETHODIMP CGenomeNN::get_NetsComplexityLevel(double* pVal)
{
    if (!pVal) return E_POINTER;
    int hidden = 0, inputs = 0;
    Net()->GetHiddenNeurons(0, &hidden);
    // 15 hidden neurons over 10 inputs give 1.5; without the cast, integer division would give 1.
    // No inputs answers 0.0 and avoids the division.
    Net()->get_InputNeurons(&inputs);
    *pVal = inputs != 0 ? static_cast<double>(hidden) / inputs : 0.0;
    return S_OK;
}

STDMETHODIMP CGenomeNN::get_ChromosomesInterface(CCOMContainer* pContainer)
{
    if (!pContainer) return S_FALSE;
    PutInSlot(pContainer->m_pChromosomeNN, Chromosome());
    return S_OK;
}

STDMETHODIMP CGenomeNN::get_NetsInterface(CCOMContainer* pContainer)
{
    if (!pContainer) return S_FALSE;
    PutInSlot(pContainer->m_pSynaptor, Net());
    return S_OK;
}

// ---- IGenomeNN: fields handed on -----------------------------------------------------------------

STDMETHODIMP CGenomeNN::get_ID(int* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = ID;
    return S_OK;
}

STDMETHODIMP CGenomeNN::put_ID(int newVal)
{
    ID = newVal;
    return Net()->put_ID(newVal);
}

STDMETHODIMP CGenomeNN::get_ScalingMethod(int* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = ScalingMethod;
    return S_OK;
}

STDMETHODIMP CGenomeNN::put_ScalingMethod(int newVal)
{
    ScalingMethod = newVal;
    return Net()->put_ScalingMethod(newVal);
}

STDMETHODIMP CGenomeNN::put_OptimizedTraining(BOOL newVal)
{
    OptimizedTraining = newVal;
    return Net()->put_OptimizedTraining(newVal);
}

STDMETHODIMP CGenomeNN::get_NetsInputPeriod(int* pVal)
{
    return Chromosome()->get_NetsInputPeriod(pVal);
}

STDMETHODIMP CGenomeNN::get_TupleInfo(TTupleInfo<float>** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = &TupleInfo;
    return S_OK;
}

STDMETHODIMP CGenomeNN::put_TupleInfo(TTupleInfo<float>* newVal)
{
    if (!newVal) return E_POINTER;
    BOOL optimized = FALSE;
    Chromosome()->get_OptimizeIndicators(&optimized);
    // While the chromosome optimises the indicators, the offered selection is ignored, and the
    // S_OK gives no sign of it.
    if (optimized) return S_OK;
    CSingleLock lock(&m_Lock, TRUE);
    // Passing the genome's own TupleInfo skips the copy but still rebuilds, so a caller can edit
    // the selection in place and then apply it.
    if (newVal != &TupleInfo) TupleInfo = *newVal;
    RebuildSequences();
    return S_OK;
}

// Properties that are the network's or the chromosome's own.
#define QX_GENOME_FORWARD(Name, Target, TargetName, Type)                                                    \
    STDMETHODIMP CGenomeNN::get_##Name(Type* pVal)                                                           \
    {                                                                                                        \
        return Target()->get_##TargetName(pVal);                                                             \
    }                                                                                                        \
    STDMETHODIMP CGenomeNN::put_##Name(Type newVal)                                                          \
    {                                                                                                        \
        return Target()->put_##TargetName(newVal);                                                           \
    }
// A null pointer is not checked here but goes on to the target, whose HRESULT is returned. Some
// names change on the way: NetsEpochs is the network's Epoch, NetsPredictionPeriod its
// PredictionSpread.
QX_GENOME_FORWARD(BatchTraining, Net, BatchTraining, BOOL)
QX_GENOME_FORWARD(CascadeTraining, Net, CascadeTraining, BOOL)
QX_GENOME_FORWARD(NetsEpochs, Net, Epoch, int)
QX_GENOME_FORWARD(NetsPredictionPeriod, Net, PredictionSpread, int)
QX_GENOME_FORWARD(OptimizeIndicators, Chromosome, OptimizeIndicators, BOOL)

#define QX_GENOME_RANGE(Name, Type)                                                                          \
    STDMETHODIMP CGenomeNN::put_##Name(Type* newVal)                                                         \
    {                                                                                                        \
        Name = newVal;                                                                                       \
        return Chromosome()->put_##Name(newVal);                                                             \
    }
QX_GENOME_RANGE(ComplexityLevelRange, TRange<double>)
QX_GENOME_RANGE(EpochsRange, TRange<int>)
QX_GENOME_RANGE(InputPeriodRange, TRange<int>)
QX_GENOME_RANGE(LayersRange, TRange<int>)
QX_GENOME_RANGE(MomentumFactorRange, TRange<float>)
QX_GENOME_RANGE(PredictionRange, TRange<int>)

#define QX_GENOME_FIELD(Name)                                                                                \
    STDMETHODIMP CGenomeNN::get_##Name(int* pVal)                                                            \
    {                                                                                                        \
        if (!pVal) return E_POINTER;                                                                         \
        *pVal = Name;                                                                                        \
        return S_OK;                                                                                         \
    }                                                                                                        \
    STDMETHODIMP CGenomeNN::put_##Name(int newVal)                                                           \
    {                                                                                                        \
        Name = newVal;                                                                                       \
        return S_OK;                                                                                         \
    }
QX_GENOME_FIELD(Rank)
QX_GENOME_FIELD(ConnectionsFitness)
QX_GENOME_FIELD(DiversityFitness)
QX_GENOME_FIELD(EvalCorrelationCoefFitness)
QX_GENOME_FIELD(EvalErrorFitness)
QX_GENOME_FIELD(GenerationsSurvived)
QX_GENOME_FIELD(MinimizedInputsFitness)
QX_GENOME_FIELD(PredCorrelationCoefFitness)
QX_GENOME_FIELD(PredValueDeviationFitness)
QX_GENOME_FIELD(StdDevFitness)
QX_GENOME_FIELD(TestErrorFitness)
QX_GENOME_FIELD(ValueDeviationFitness)
