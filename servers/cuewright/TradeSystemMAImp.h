// CTradeSystemMAImp: the engine that evolves 100 moving-average signals. Each generation scores
// every member on a random window of the training range and on the test range, ranks them on
// seven criteria, refills the weakest places with children of the best-ranked members and a few
// fresh signals, and lets the top member challenge the best signal.
#pragma once

#include "servers/cuewright/TradeSystemBaseImp.h"

class CArchive;

inline constexpr int kMAPopulationSize = 100;
inline constexpr int kMAMinDataBars = 662;
inline constexpr int kMAStartBars = 212;
// The seven ranking criteria of the moving-average engine, as rank types.
inline constexpr int kMARankTypes[7] = {1, 2, 3, 4, 5, 6, 10};

class CTradeSystemMAImp : public CTradeSystemBaseImp {
public:
    CTradeSystemMAImp();
    ~CTradeSystemMAImp() override;

    void SetDefaultRankWeights() override;
    void SetupDataRanges() override;
    int GetMinStartBars(int) const override { return kMAStartBars; }
    void SetEntries(int count, int reload) override;
    double CalcConfidenceLevel(CCOMContainer* container) override;
    void CopySignalSettings() override;

    // 1 when training started or will be retried, else 0.
    int Train();
    void Reset();
    // 1 when a signal in the caller's container received the best signal.
    int GetBestSignal(CCOMContainer* container);
    // A loaded file's code, on the data-loaded worker (tests call it directly).
    void HandleDataLoaded(int code) override;
    // Timer 15: the retry of a training start.
    BOOL OnEngineMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    void Serialize(CArchive& ar);
    // The base section; its version, or -1 when a signal's section failed.
    int SerializeBase(CArchive& ar);

    // ---- one generation's steps -----------------------------------------------------------------
    int PickWindowStart();
    int EvaluatePopulation(int update);
    void RankPopulation(int update);
    void RunGeneration();
    int UpdateBestSignal(int force);
    void OfferToSpare(int index);
    void TrainingLoop();

    int m_bSerializeFailed = 0;
    // Keys of rank types 1, 2, 3, 4, 5, 6 and 10, one per member.
    TSorter<double> m_CriterionTables[7];
    CRandomGenerator m_SeedRandom{kMARuleSpaceSize};
    CRandomGenerator m_Random2{CRandomGenerator::kLargestModulus};
    CRandomGenerator m_Random3{CRandomGenerator::kLargestModulus};
    std::vector<int> m_MemberPass;
    int m_nWindowStart = 0;
    int m_nWindowLength = 0;
    int m_nLastWindowBar = 0;
    // Written by the training thread's updates, read by GetBestSignal.
    std::atomic<int> m_nTopIndex{-1};
    int m_nLastGoodCount = -1;
    int m_nLastPassCount = -1;
    int m_nLastDataBar = -1;
    // The pass count of the last evaluation.
    int m_nPassCount = 0;
    TTradeSysData<float> m_Record{kMAMinDataBars, &m_Params};
    TComputeProfitParams m_EvalRequest;

    static constexpr LONGLONG kMARuleSpaceSize = 25375;

private:
    int ComputeMember(int member, int start, int length, int pnlType);
    TProfitAndLoss* MemberPnL(ITradeSignalBase* s, int type) const;
};

// The acceptance threshold after an evaluation: up 0.01 with more than 40 % good members, down
// 0.01 with fewer than 10 %, down 0.05 without any; held within [0.5, 0.95].
double NextAcceptThreshold(double threshold, int anyGood, int goodCount, int populationSize);

// The process-wide generator of the moving-average engines' evaluation windows.
CRandomGenerator& MAWindowGenerator();
