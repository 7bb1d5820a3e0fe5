// CTradeSignalGNImp: the network rule. A feature network condenses the trade system's input
// series of one bar into three numbers; a decision network reads those numbers for the bar and
// the six before it and votes down, flat or up. The vote, scored into one value per bar, is
// tested against the four thresholds. The genes are both networks' weights, the mask of the
// input series the feature network sees, the four thresholds and the loss threshold.
#pragma once

#include <mutex>
#include <vector>

#include "foundation/analysis/TNNMutationParams.h"
#include "interfaces/IBaseNN.h"
#include "interfaces/ITradeSignalGN.h"
#include "platform/core/Com.h"
#include "servers/cuewright/GNInputs.h"
#include "servers/cuewright/TradeSignalBaseImp.h"

inline constexpr int kGNRecordVersion = 11;
inline constexpr int kGNMaskEntries = kTradeSysDataMaxInputs;
inline constexpr int kGNDecisionInputs = 21;
inline constexpr int kGNDecisionHidden = 14;
inline constexpr int kGNFeatureInputs = kTradeSysDataMaxInputs;
inline constexpr int kGNFeatureHidden = 15;
inline constexpr int kGNOutputs = 3;
inline constexpr int kGNLayers = 3;
// Bars of the decision window: the evaluated bar and the six before it.
inline constexpr int kGNWindowBars = 7;
inline constexpr int kGNMinimumInputs = 3;
// InitState codes of the network signal beyond the base's.
inline constexpr int kInitStateNoInputs = 6;
inline constexpr int kInitStateNoCache = 7;

// A failed call of a network object, with the identity of the interface that failed.
class CInterfaceError : public com_error {
public:
    CInterfaceError(HRESULT hr, REFIID iid) : com_error(hr), m_Interface(iid) {}
    const IID& Interface() const { return m_Interface; }

private:
    IID m_Interface;
};

// Raises CInterfaceError with IID_IBaseNN for a failure code; passes success codes through.
HRESULT CheckNetworkCall(HRESULT hr);

// The feature outputs of one rule evaluation: three floats per bar (on [-1, 1]) and a flag per
// bar set once they are there. Views the data record's cache or a cache of the evaluation's own.
struct TGNCacheView {
    float* Outputs = nullptr;
    int* Filled = nullptr;
    int Capacity = 0;
};

// A network cache of its own for computations that run beside others on one data record (an
// evaluation worker or a request keeps one). It only grows.
class CGNNetworkCache {
public:
    // FALSE when memory ran out.
    BOOL Reserve(int capacity);
    TGNCacheView View();

private:
    std::vector<float> m_Outputs;
    std::vector<int> m_Filled;
};

// The winning output of three as one value: -o0 for a vote down, +o2 for a vote up, 0 for flat;
// a later output wins only when it is greater.
float ScoreVote(const float* outputs);

using TGNRuleState = TRuleState;

// The rule signal of one bar's value v, by the side allowed; updates the state. A short is left
// at v >= the cover-short threshold.
int DecideGN(TGNRuleState& state, float v, int posAllowed, float buyLong, float sellLong, float shortSell,
             float coverShort);

// The draws of the rule's random operations; the signals share one process-wide generator,
// tests may give another.
CRandomGenerator& SharedGNGenerator();

class CTradeSignalGNImp : public CTradeSignalBaseImp {
public:
    // Creates and sets up both networks; CreationResult tells whether that worked.
    explicit CTradeSignalGNImp(CRandomGenerator& generator = SharedGNGenerator());
    ~CTradeSignalGNImp() override;
    CTradeSignalGNImp(const CTradeSignalGNImp&) = delete;
    CTradeSignalGNImp& operator=(const CTradeSignalGNImp&) = delete;

    // S_OK when both networks exist and were set up; otherwise the failure.
    HRESULT CreationResult() const { return m_CreationResult; }

    int GetInitState() const override;
    int Initialize(TTradeSysData<float>* data);
    void Randomize();
    void Reset();
    // 1 when a gene that counts changed. Every draw comes from the record's stream when it has one.
    int Mutate(const TNNMutationParams& m);
    // Every draw, the networks' too, comes from `stream` when one is given (the stream of the
    // member being bred), else from the signal's generator and the network server's.
    void Crossover(CTradeSignalGNImp* parent1, CTradeSignalGNImp* parent2, double rate,
                   CRandomGenerator* stream = nullptr);
    BOOL IsSame(CTradeSignalGNImp& other);
    void SetTo(CTradeSignalGNImp& other);
    void GetDetails(TTradeSignalGNDetails* details) const;
    // 1 when the profit was computed.
    int ComputeProfit(TComputeProfitParams* request);
    void Serialize(CArchive& ar);

    // ---- the rule's own operations ----
    // TRUE when at least one network was built.
    BOOL RebuildNetworks(BOOL resetAge);
    void RandomizeInputMask();
    void EnsureMinimumInputs();
    // 1 when an entry changed.
    int MutateInputMask(double p, BOOL onlyOn);
    int CountInputs() const;
    void FillFeatureInputs(int bar);
    // FALSE when a feature network's evaluation failed.
    BOOL FillDecisionInputs(int bar, const TGNCacheView& cache);
    // Evaluates the bars first .. last whose value is 0 into the per-bar arrays; FALSE when a
    // network evaluation failed or the bars lie outside the arrays.
    BOOL EvaluateRule(int first, int last, const TGNCacheView& cache);
    // TRUE when both networks have the rule's shapes (with the hidden and layer counts too when
    // full is TRUE). A failed query raises CInterfaceError.
    BOOL HasRuleShapes(BOOL full);
    // Any entry other than 0 or 1 draws a new mask; otherwise at least three are switched on.
    void ValidateMask();

    IBaseNN* m_Decision = nullptr;
    IBaseNN* m_Feature = nullptr;
    // The record given to Initialize when it is a network data record; not owned.
    TTradeSysDataGN<float>* m_Data = nullptr;
    int m_InputMask[kGNMaskEntries] = {};
    float m_FeatureInputs[kGNFeatureInputs] = {};
    float m_DecisionInputs[kGNDecisionInputs] = {};
    float m_DecisionOutputs[kGNOutputs] = {};
    int m_Lineage = 1;
    int m_Reserved = 4;
    float (*m_Scorer)(const float*) = &ScoreVote;
    int (*m_Decider)(TGNRuleState&, float, int, float, float, float, float) = &DecideGN;

private:
    double U();
    void DrawThresholds();
    void LoadOld(int version, CArchive& ar);
    void ReadMask(CArchive& ar, int n, const CString& name);
    void FinishLoading();
    void SerializeNetworks(CArchive& ar, BOOL withFeature);
    // The shared steps of a computation once the checks passed, under both locks; the rule
    // evaluation holds cacheLock when one is given (a cache other computations may use).
    int Compute(TComputeProfitParams& request, const TGNCacheView& cache, std::mutex* cacheLock);

    // The stream of the operation under way, or the signal's generator.
    CRandomGenerator& Draws() { return m_pStream ? *m_pStream : m_Generator; }

    CRandomGenerator& m_Generator;
    // Set for the length of a crossover or mutation that was given a stream.
    CRandomGenerator* m_pStream = nullptr;
    HRESULT m_CreationResult = S_OK;
};
