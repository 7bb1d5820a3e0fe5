// The feed-forward network of a prediction candidate: three to five fully connected layers
// (tangent hidden layers, a logistic output layer), trained by back-propagation with a learning
// rate of its own for every weight. T is float (data type 10) or double (11).
//
// A training pass takes the network's object lock once and the data set's data lock once; the
// presentations inside it (gather, forward pass, output error, hidden deltas, weight step) call
// no lock, allocate nothing and make no virtual or interface call.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "foundation/analysis/MathThresholds.h"
#include "foundation/system/COMContainer.h"
#include "interfaces/TSeriesStats.h"
#include "platform/core/Sync.h"
#include "platform/core/Thread.h"
#include "platform/core/Time.h"
#include "servers/synaptor/Layer.h"
#include "servers/synaptor/TrainingData.h"

// The indicator sets a security hands out (their element type is float in both network forms).
template <class T> struct TNNSet;
using TNetworkSet = TNNSet<float>;

// Output flags: which prices the outputs predict.
inline constexpr BYTE kOutputLow = 16;
inline constexpr BYTE kOutputHigh = 8;
inline constexpr BYTE kOutputOpen = 4;
inline constexpr BYTE kOutputVolume = 2;
inline constexpr BYTE kOutputClose = 1;
// Output positions, in the order the outputs are numbered.
enum EOutputPosition { OutputLow, OutputHigh, OutputOpen, OutputVolume, OutputClose, OutputPositionCount };

// The number of inputs the set selects (the second close input marked with the close first).
int CountSelectedInputs(TNetworkSet& set);
// An input code with the parameter bytes the set keeps for it.
int WithParameterBytes(const TNetworkSet& set, int code);

inline constexpr int kMinLayers = 3;
inline constexpr int kMaxLayers = 5;
inline constexpr int kMaxHiddenLayers = kMaxLayers - 2;
inline constexpr int kTargetSlots = 5;

template <class T> class TSynaptorImp {
public:
    // Sleeps between presentations while throttled; tests count the calls instead of sleeping.
    using TSleeper = void (*)(DWORD milliseconds, void* context);

    TSynaptorImp();
    virtual ~TSynaptorImp();
    TSynaptorImp(const TSynaptorImp&) = delete;
    TSynaptorImp& operator=(const TSynaptorImp&) = delete;

    // ---- the model ----------------------------------------------------------------------------
    // Builds or rebuilds the layers; 0 when nothing could be built.
    int Create(int inputNeurons, const int* hiddenSizes, int outputNeurons, int layers);
    void SetHiddenNeurons(int index, int size);
    int GetHiddenNeurons(int index) const;
    BOOL LinkUpNeuronsInput();
    void RandomizeWeights(BOOL setBest);
    void SaveWeightsBest();
    void InitializeNN();
    // Every layer from the first hidden to the output layer; stops at the first failure.
    BOOL ForwardPass(int weightSet);
    int GetLayersNumWeights(int layer) const;
    BOOL GetLayersWeights(int layer, T* buffer, int* count) const;
    TLayer<T>* GetLayerPtr(int layer) const;
    int GetTotConnections() const;
    // Copies another network of the same form (not its data set, ID, cascade or batch settings).
    BOOL SetTo(const TSynaptorImp& other);

    // ---- sequences ----------------------------------------------------------------------------
    // Stores the set and the codes; InputSet becomes the number of inputs the set selects.
    BOOL SetInputSequence(int count, const int* codes, TNetworkSet* inputSet);
    // The codes, those of the indicators with parameters carrying them above the low 16 bits.
    BOOL GetInputSequence(int count, int* codes) const;
    TNetworkSet* GetInputSet() const { return m_pInputSet; }
    TNetworkSet* GetOutputSet() const { return m_pOutputSet; }
    // The target codes and the output set; the prices the set selects are numbered low, high,
    // open, volume, close into the output positions.
    BOOL SetOutputSequence(int count, const int* codes, TNetworkSet* outputSet);
    BOOL GetOutputSequence(int count, int* codes) const;
    int GetOutputPosition(EOutputPosition which) const { return m_OutputPositions[which]; }

    // ---- the data set -------------------------------------------------------------------------
    // The arrays the passes read when no data set is linked (tests and benchmarks).
    void SetTrainingData(TTrainingData<T>* data) { m_pData = data; }
    TTrainingData<T>* GetTrainingData() const { return m_pData; }
    // Takes the data set of the container's data-set slot into the network's own container.
    // Refused when the network created its own data set.
    BOOL LinkSynaptorData(const CCOMContainer* container);
    // Creates a data set of the network's own when none is linked; dataType is 10 or 11.
    BOOL CreateDataMemory(int dataType);
    ISynaptorData* GetDataSet() const { return m_Container.m_pSynaptorData; }

    // ---- training -----------------------------------------------------------------------------
    // One pass: 1 on success, 0 on failure. Under the object lock and the data lock.
    int Train();
    // Starts the training thread unless it runs already; returns at once.
    void PerformTraining(HWND messageWindow, int maxPasses, T cutOut);
    void StopTraining() { m_Training.store(0, std::memory_order_relaxed); }
    void SetTrainingFlag(int flag) { m_Training.store(flag, std::memory_order_relaxed); }
    int GetTrainingFlag() const { return m_Training.load(std::memory_order_relaxed); }
    BOOL IsThreadRunning() const { return m_ThreadRunning.load(std::memory_order_acquire); }
    // Waits for the training thread to end (it ends by itself or after StopTraining).
    void WaitForTrainingThread();
    void SetSleeper(TSleeper sleeper, void* context);

    // One presented entry (under the caller's locks): gather, forward pass, low/high rule, then
    // the output error (error flag or update flag) and the weight step (update flag).
    BOOL PresentEntry(TTrainingData<T>& data, int weightSet, int entry, bool update, bool error);
    // Sums of per-entry errors over a window, presented with the error flag alone.
    BOOL ComputeTestError(int weightSet);
    BOOL ComputeEvalError(int weightSet);
    BOOL ComputeTrainError(int weightSet);
    // The test error with the current weights against the best and worst seen; a new lowest test
    // error saves the best weights and measures the evaluation window.
    BOOL TestForLowError(int* newLowTest, int* newLowEval, int* newHighEval);
    // For each neuron of layer n, the sum of its outgoing weights (weight set 0 current, 1 best;
    // zeros for any other set or a layer without a successor).
    void SumOutputWeights(int weightSet, int layer, T* sums) const;

    // ---- results ------------------------------------------------------------------------------
    // Fills a results request: the history of predictions over the last entries and the future
    // beyond them, unscaled into prices, with their dates. Walk-forward mode (Evaluating = 1)
    // predicts the last part of the history from the network's own outputs and leaves the data
    // set as it found it. 1 on success.
    BOOL GetResults(TPredSysNNResults& request);
    // The evaluation window's predictions (EvalEntries history values and 30 future values into
    // predicted) against the actual values: ValueDeviationAvg, EvalCorrelationCoef and StdDev.
    BOOL EvaluateNet(const T* actual, T* predicted, int weightSet, int walkForward);
    // For each input group of the selected indicators, how much the mean absolute error over the
    // windows of windowFlags (0x1 training, 0x10 test, 0x100 evaluation) grows when the group's
    // inputs are blanked. One value per selected indicator.
    BOOL AdvInputAnalysis(int weightSet, T* results, int windowFlags);
    // After a rebuild: a results storage of fewer arrays than outputs is made again at its size.
    void RefitResults();

    // ---- cascade neurons ----------------------------------------------------------------------
    BOOL SetCascadeNeuron(int n);
    void put_CascadeTraining(int mode);
    int get_CascadeTraining() const { return CascadeTraining; }
    int get_CascadeNeuron() const { return CascadeNeuron; }

    CCriticalSection& GetObjectLock() { return m_ObjectLock; }
    CMathThresholds& GetMathThresholds() { return m_Settings; }
    const T* GetOutputVector() const { return m_pOutputVector; }
    T* GetInputVector() const { return m_pInputVector; }
    const T* GetTargetValues() const { return m_TargetValues; }
    T GetPresentationError() const { return m_PresentationError; }

    // ---- properties ---------------------------------------------------------------------------
    int InputSet = 0;
    int OutputSet = 0;
    LONGLONG LastTrainedDate = 0;
    int ThrottleFactor = 0;
    int ThrottleInterval = 5;
    T MomentumFactor = T(0.5);
    T HighError = 0;
    T LowError = 100;
    T TrainError = 100;
    T TestError = 100;
    T TestErrorMin = 100;
    T TestErrorMax = 0;
    T EvalError = 0;
    T EvalErrorMin = 100;
    T EvalErrorMax = 0;
    double PredCorrelationCoef = 0;
    double PredValueDeviationAvg = 1000.0;
    double EvalCorrelationCoef = 0;
    double ValueDeviationAvg = 1000.0;
    void* TrainingDataPtr = nullptr;
    void* TestingDataPtr = nullptr;
    void* EvaluationDataPtr = nullptr;
    double StdDev = 0;
    int InputNeurons = 0;
    int HiddenNeurons[kMaxHiddenLayers] = {};
    int OutputNeurons = 0;
    int LayerSizes[kMaxLayers] = {};
    int Layers = kMinLayers;
    int Epoch = 3;
    int TrainCount = 0;
    int BestPass = -1;
    int PredictionSpread = 1;
    int ResultsSpread = 2;
    int CascadeNeuron = -1;
    int MaxPasses = 250;
    T TrainingCutOut = 0;
    int CascadeTraining = 0;
    int BatchTraining = 0;
    int Evaluating = 0;
    int OptimizedTraining = 0;
    int ID = 0;
    int ICreatedNNDataPtr = 0;
    int ScalingMethod = 5;
    BYTE OutputFlags = 0;
    // The input group blanked by the input analysis (-1: none) and the number of groups.
    int InputGroup = -1;
    int m_nInputGroups = 1;

private:
    BOOL BuildLayers();
    void FreeLayers();
    void RelinkLayerPointers();
    void RescaleThrottle(int oldConnections);
    // The linked data set's implementation object, asked for once per pass; the injected arrays
    // when no data set is linked.
    TTrainingData<T>* ResolveData();
    // Links the first layer's inputs when needed and answers the data a presentation reads, or
    // null when something a presentation needs is missing.
    TTrainingData<T>* ReadyToPresent();
    BOOL CanPresent() const;
    void ApplyLowHighRule();
    BOOL UpdateWeights();
    BOOL TrainOnline(TTrainingData<T>& data, int presentations);
    BOOL TrainBatch(TTrainingData<T>& data, int presentations);
    void Throttle(int i);
    BOOL ComputeWindowError(TTrainingData<T>& data, int lower, int upper, int weightSet, T* error);
    void RunTrainingThread();
    BOOL RunResults(TPredSysNNResults& request);
    BOOL ReserveResults(int entries);
    BOOL PredictFrom(TTrainingData<T>& data, int entry, int weightSet, bool withTargets);
    void StoreHistoryValue(int k, TSeriesStats<T>* const* scalers);
    BOOL PredictFuture(ISynaptorData& dataSet, int W, int history, int steps, LONGLONG lastDate,
                       CTimeSpan step, int weightSet);
    T AnalysisError(TTrainingData<T>& data, int weightSet, int windowFlags, int group, int selected);
    static UINT TrainingThreadProc(LPVOID self);

    std::vector<std::unique_ptr<TLayer<T>>> m_Layers;
    TLayer<T>* m_pInputLayer = nullptr;
    TLayer<T>* m_pFirstHidden = nullptr;
    TLayer<T>* m_pOutputLayer = nullptr;
    CMathThresholds m_Settings;
    T* m_pInputVector = nullptr;
    T* m_pOutputVector = nullptr;
    std::vector<int> m_InputSequence;
    int m_TargetSequence[kTargetSlots] = {-1, -1, -1, -1, -1};
    TNetworkSet* m_pInputSet = nullptr;
    TNetworkSet* m_pOutputSet = nullptr;
    int m_OutputPositions[OutputPositionCount] = {-1, -1, -1, -1, -1};
    T m_TargetValues[kTargetSlots] = {};
    T m_PresentationError = 1;
    TTrainingData<T>* m_pData = nullptr;
    CCOMContainer m_Container;

    // Results storage: dates and one value array per result series, spare entries included.
    static constexpr int kResultSlots = 10;
    std::vector<LONGLONG> m_ResultDates;
    std::vector<T> m_ResultValues[kResultSlots];
    int m_nResultCapacity = 0;
    int m_nResultArrays = 0;

    HWND m_hMessageWindow = nullptr;
    std::atomic<int> m_Training{0};
    std::atomic<int> m_ThreadRunning{0};
    CWinThread* m_pThread = nullptr;
    TSleeper m_pSleeper;
    void* m_pSleeperContext = nullptr;
    CCriticalSection m_ObjectLock;
};
