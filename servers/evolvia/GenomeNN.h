// One network solution of the optimiser: its chromosome, the network built from it, the
// indicator selection and the input and output sequences that feed the network, and the
// solution's ranks in the population.
#pragma once

#include "foundation/system/COMContainer.h"
#include "foundation/system/CoInitializer.h"
#include "foundation/trading/TTupleInfo.h"
#include "interfaces/IChromosome.h"
#include "interfaces/IGenome.h"
#include "interfaces/IGenomeNN.h"
#include "interfaces/TRange.h"
#include "platform/core/ComPtr.h"
#include "platform/core/Sync.h"
#include "servers/evolvia/EvolviaObject.h"
#include "servers/evolvia/TNNSequence.h"

// The selection exists three times, in TupleInfo, InputSet and OutputSet, and TupleInfo is the one
// that counts: the other two are overwritten from it. Code that changes TupleInfo directly has to
// see to a rebuild, or the sequences and both sets lag behind.
class CGenomeNN : public CEvolviaEventSource<IID_IGenomeNN, DIID__IGenomeNNEvents, IGenomeNN, IGenome> {
public:
    // Creates the chromosome and an empty float network; the COM error E_POINTER when either
    // cannot be created.
    CGenomeNN();

    // IGenome
    STDMETHODIMP Crossover(CCOMContainer* pParent1, CCOMContainer* pParent2, double dCrossoverRate) override;
    STDMETHODIMP IsSame(CCOMContainer* pOther, int* pIsSame) override;
    STDMETHODIMP Mutate(double dMutationRate) override;
    STDMETHODIMP Randomize() override;
    STDMETHODIMP Reset() override;
    STDMETHODIMP Serialize(CArchive* pArchive) override;
    // Makes this genome a copy in ranks, scaling method, sequences, chromosome and network, but
    // keeps its own ID. S_FALSE when the container holds no genome.
    STDMETHODIMP SetTo(CCOMContainer* pOther) override;
    STDMETHODIMP get_Rank(int* pVal) override;
    STDMETHODIMP put_Rank(int newVal) override;

    // IGenomeNN
    STDMETHODIMP CheckDataSync(int* pInSync) override;
    // Answers the bare object with no AddRef, so the pointer is good only while somebody holds a
    // reference to the genome. SetTo uses it to read another genome's fields directly.
    STDMETHODIMP GetBaseClass(void** ppBaseClass) override;
    STDMETHODIMP LinkNetsData(CCOMContainer* pContainer) override;
    STDMETHODIMP RandomizeNetsWeights() override;
    STDMETHODIMP SetAvailableSet(WORD wAvailableSet) override;
    // Takes over the caller's set except for its selection, which is replaced by the one in
    // TupleInfo.
    STDMETHODIMP SetNNInputSet(TNNSet<float>* pNNInputSet) override;
    STDMETHODIMP SetNNOutputSet(TNNSet<float>* pNNOutputSet) override;
    STDMETHODIMP SetThrottleFactor(int nThrottleFactor, int nThrottleInterval) override;
    // Call it after the chromosome's counts or settings have changed and the existing network
    // should follow; Reset calls it before creating the network anew.
    STDMETHODIMP SyncNetValues() override;
    STDMETHODIMP get_BatchTraining(BOOL* pVal) override;
    STDMETHODIMP put_BatchTraining(BOOL newVal) override;
    STDMETHODIMP get_CascadeNeuron(int* pVal) override;
    // Answers S_FALSE when the network does not report success.
    STDMETHODIMP put_CascadeNeuron(int newVal) override;
    STDMETHODIMP get_CascadeTraining(BOOL* pVal) override;
    STDMETHODIMP put_CascadeTraining(BOOL newVal) override;
    STDMETHODIMP get_ChromosomesInterface(CCOMContainer* pContainer) override;
    // The range setters store the pointer itself and pass the same one to the chromosome, so the
    // range has to outlive its use by both.
    STDMETHODIMP put_ComplexityLevelRange(TRange<double>* newVal) override;
    STDMETHODIMP get_ConnectionsFitness(int* pVal) override;
    STDMETHODIMP put_ConnectionsFitness(int newVal) override;
    STDMETHODIMP get_DiversityFitness(int* pVal) override;
    STDMETHODIMP put_DiversityFitness(int newVal) override;
    STDMETHODIMP put_EpochsRange(TRange<int>* newVal) override;
    STDMETHODIMP get_EvalCorrelationCoefFitness(int* pVal) override;
    STDMETHODIMP put_EvalCorrelationCoefFitness(int newVal) override;
    STDMETHODIMP get_EvalErrorFitness(int* pVal) override;
    STDMETHODIMP put_EvalErrorFitness(int newVal) override;
    STDMETHODIMP get_GenerationsSurvived(int* pVal) override;
    STDMETHODIMP put_GenerationsSurvived(int newVal) override;
    STDMETHODIMP get_ID(int* pVal) override;
    STDMETHODIMP put_ID(int newVal) override;
    STDMETHODIMP put_InputPeriodRange(TRange<int>* newVal) override;
    STDMETHODIMP put_LayersRange(TRange<int>* newVal) override;
    STDMETHODIMP get_MinimizedInputsFitness(int* pVal) override;
    STDMETHODIMP put_MinimizedInputsFitness(int newVal) override;
    STDMETHODIMP put_MomentumFactorRange(TRange<float>* newVal) override;
    // The size of the first hidden layer divided by the number of inputs; further hidden layers do
    // not count.
    STDMETHODIMP get_NetsComplexityLevel(double* pVal) override;
    STDMETHODIMP get_NetsEpochs(int* pVal) override;
    STDMETHODIMP put_NetsEpochs(int newVal) override;
    STDMETHODIMP get_NetsInputPeriod(int* pVal) override;
    STDMETHODIMP get_NetsInterface(CCOMContainer* pContainer) override;
    STDMETHODIMP get_NetsPredictionPeriod(int* pVal) override;
    STDMETHODIMP put_NetsPredictionPeriod(int newVal) override;
    STDMETHODIMP get_OptimizeIndicators(BOOL* pVal) override;
    STDMETHODIMP put_OptimizeIndicators(BOOL newVal) override;
    STDMETHODIMP put_OptimizedTraining(BOOL newVal) override;
    STDMETHODIMP get_PredCorrelationCoefFitness(int* pVal) override;
    STDMETHODIMP put_PredCorrelationCoefFitness(int newVal) override;
    STDMETHODIMP get_PredValueDeviationFitness(int* pVal) override;
    STDMETHODIMP put_PredValueDeviationFitness(int newVal) override;
    STDMETHODIMP put_PredictionRange(TRange<int>* newVal) override;
    STDMETHODIMP get_ScalingMethod(int* pVal) override;
    STDMETHODIMP put_ScalingMethod(int newVal) override;
    STDMETHODIMP get_StdDevFitness(int* pVal) override;
    STDMETHODIMP put_StdDevFitness(int newVal) override;
    STDMETHODIMP get_TestErrorFitness(int* pVal) override;
    STDMETHODIMP put_TestErrorFitness(int newVal) override;
    // Lends the address of the member. A change made through it reaches the sequences at the next
    // rebuild, for instance by giving the same pointer to put_TupleInfo.
    STDMETHODIMP get_TupleInfo(TTupleInfo<float>** pVal) override;
    STDMETHODIMP put_TupleInfo(TTupleInfo<float>* newVal) override;
    STDMETHODIMP get_ValueDeviationFitness(int* pVal) override;
    STDMETHODIMP put_ValueDeviationFitness(int newVal) override;

private:
    // Declared first so it outlives every object the genome created with it.
    CCoInitializer m_CoInitializer{TRUE, COINIT_APARTMENTTHREADED};

public:
    // Read in place by peers of this server.
    BOOL OptimizedTraining = FALSE;
    // Goes back to 0 in Reset and is stored in the archive together with Rank.
    int GenerationsSurvived = 0;
    // Starts at -1, the value that Reset writes again.
    int ConnectionsFitness = -1;
    int MinimizedInputsFitness = -1;
    int EvalCorrelationCoefFitness = -1;
    int ValueDeviationFitness = -1;
    int PredCorrelationCoefFitness = -1;
    int PredValueDeviationFitness = -1;
    int EvalErrorFitness = -1;
    int StdDevFitness = -1;
    int TestErrorFitness = -1;
    int DiversityFitness = -1;
    int Rank = -1;
    // Slot 4 the chromosome, 7 the network, 8 the shared network data set.
    CCOMContainer COMContainer;
    // put_ScalingMethod sets this and the network's value together; a direct write would change
    // just this one.
    int ScalingMethod = 5;
    int ID = 0;
    // The six range pointers are null until their setters run. They are borrowed: this class never
    // deletes them, and a change to the range itself shows here without a new call.
    TRange<int>* EpochsRange = nullptr;
    TRange<int>* InputPeriodRange = nullptr;
    TRange<int>* PredictionRange = nullptr;
    TRange<int>* LayersRange = nullptr;
    TRange<float>* MomentumFactorRange = nullptr;
    TRange<double>* ComplexityLevelRange = nullptr;
    // The chromosome reads and writes this selection.
    TIndicatorSettings TupleInfo;
    // The network is given the addresses of both sets along with the sequences, so they are
    // members and not locals of the rebuild.
    TNNSet<float> InputSet;
    TNNSet<float> OutputSet;
    // Kept here and passed on to the chromosome by SetAvailableSet, so change it through that
    // method.
    WORD AvailableSet = 0;
    // Its Items are what the network receives. They are derived from the neuron count and
    // TupleInfo, so a rebuild overwrites changes made by hand.
    TNNSequence InputSequence;
    TNNSequence OutputSequence;

private:
    IChromosomeNN* Chromosome() const;
    ISynaptor* Net() const;
    // Both sequences rebuilt and handed to the network; S_FALSE when either had no source.
    HRESULT RebuildSequences();
    // S_FALSE leaves the network with the sequence it had before.
    HRESULT RebuildInputSequence();
    HRESULT RebuildOutputSequence();
    void CopySelectionInto(TNNSet<float>& set) const;

    // The generic interface of the same chromosome that COMContainer holds as IChromosomeNN; the
    // genetic operations go through it.
    ComPtr<IChromosome> m_pChromosomeOps;
    // Must let the same thread in again: Reset holds it while SyncNetValues takes it, and the
    // rebuilds below take it once more.
    CCriticalSection m_Lock;
};

// The class table's creator: a genome that cannot make its chromosome or network is not created
// and the reason is answered instead.
HRESULT CreateGenomeNN(CComServerModule* module, IUnknown* outer, REFIID iid, void** out);
