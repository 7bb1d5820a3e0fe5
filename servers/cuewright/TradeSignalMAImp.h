// CTradeSignalMAImp: the moving-average rule. The gap between a fast and a slow average of the
// closing prices, as a fraction of the price, is tested against the four thresholds to give one
// rule signal per bar. Its genes are the two periods, the two averaging methods, the four
// thresholds and the loss threshold.
#pragma once

#include <vector>

#include "foundation/analysis/TNNMutationParams.h"
#include "interfaces/ITradeSignalMA.h"
#include "servers/cuewright/TradeSignalBaseImp.h"

inline constexpr int kMAFastPeriodMin = 1;
inline constexpr int kMAFastPeriodMax = 30;
inline constexpr int kMASlowPeriodMin = 35;
inline constexpr int kMASlowPeriodMax = 70;
inline constexpr int kMARecordVersion = 6;

// The draws of the rule's random operations; the signals use the shared generators, tests
// script them.
class IMARuleDraws {
public:
    virtual ~IMARuleDraws() = default;
    // The index generator's next value.
    virtual LONGLONG Index() = 0;
    // Uniform draws in [0, 1) of the value and the chance generators.
    virtual double Value() = 0;
    virtual double Chance() = 0;
    // A fair coin of the chance generator.
    virtual BOOL Coin() = 0;
    virtual int Kind(const TNNMutationParams& m) = 0;
    // The next value of the mutation record's generator.
    virtual LONGLONG Step(const TNNMutationParams& m) = 0;
};

// The shared generators of the server.
IMARuleDraws& SharedMARuleDraws();

using TMARuleState = TRuleState;

// The rule signal of one bar's value v, by the side allowed; updates the state. A short is left
// at v >= the negated cover-short threshold.
int MARuleSignal(TMARuleState& state, float v, int posAllowed, float buyLong, float sellLong, float shortSell,
                 float coverShort);

class CTradeSignalMAImp : public CTradeSignalBaseImp {
public:
    CTradeSignalMAImp();
    explicit CTradeSignalMAImp(IMARuleDraws& draws);

    int GetInitState() const override;
    int Initialize(TTradeSysData<float>* data);
    void Randomize(IMARuleDraws& draws = SharedMARuleDraws());
    void Reset(IMARuleDraws& draws = SharedMARuleDraws());
    // 1 when a gene that counts changed.
    int Mutate(const TNNMutationParams& m, IMARuleDraws& draws = SharedMARuleDraws());
    // Both parents are required; below a rate of 1 a failed chance draw changes nothing.
    void Crossover(const CTradeSignalMAImp* parent1, const CTradeSignalMAImp* parent2, double rate,
                   IMARuleDraws& draws = SharedMARuleDraws());
    BOOL IsSame(const CTradeSignalMAImp& other) const;
    void SetTo(const CTradeSignalMAImp& other);
    void GetDetails(TTradeSignalMADetails* details) const;
    // 1 when the profit was computed.
    int ComputeProfit(TComputeProfitParams* request);
    void Serialize(CArchive& ar);

    // Evaluates the rule over the last m of the first n prices into the per-bar arrays from
    // index first on; FALSE when there is too little history or an average fails.
    BOOL EvaluateRule(const float* prices, int n, int m, int first);
    void ReserveBuffers(int count, BOOL clear);

    TTradeSysData<float>* m_Data = nullptr;
    int m_WantedCapacity = 0;
    int m_FastPeriod = 1;
    int m_SlowPeriod = kMASlowPeriodMin;
    int m_FastMethod = 0;
    int m_SlowMethod = 0;
    std::vector<float> m_BufferA;
    std::vector<float> m_BufferB;
    int m_BufferCapacity = 0;

    // Lowers an entry threshold by 0.005 when the rule trades too seldom and buying and holding
    // did better on that side.
    void Relax(TProfitAndLoss& r, const TComputeProfitParams& request);

private:
    void LoadOld(int version, CArchive& ar);
};
