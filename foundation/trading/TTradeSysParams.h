// TTradeSysParams: the parameters of one trade system. The main program keeps one per document
// and per investment, the trade-system server a copy of its own, and the signals and the
// simulation read it through a pointer.
#pragma once

#include "platform/core/Archive.h"
#include "platform/core/String.h"

constexpr int kTradeSysParamsVersion = 4;
constexpr int kRankWeightCount = 10;

struct TTradeSysParams {
    CString DataFileLoc;
    CString Symbol;
    int SecurityType = 0; // not archived
    int OptimizeIndicators = 0;
    int TrainingEntries = 850;
    int ReservedInt = 0;
    float StartingValue = 10000.0f;
    float CostPerTrade = 9.99f;
    double ReservedValue1 = 0.0;
    double ReservedValue2 = 0.0;
    double OptimizationRatio = 0.5;
    // Always normalised to sum 1.
    double RankWeights[kRankWeightCount];
    int BuyPoint = 0;
    int SellPoint = 0;
    int ShortPoint = 0;
    int CoverPoint = 0;
    int PosAllowed = 0;
    int MaxOpenPos = 1;
    double LongVolThresh = 0.125;
    double ShortVolThresh = 0.085;
    int AvgVolInterval = 5;
    int UnlimitedVol = 0;
    int UseMaxTradeValue = 1;
    float MaxTradeValue = 10000.0f;

    TTradeSysParams();
    TTradeSysParams(const TTradeSysParams&) = default;
    TTradeSysParams& operator=(const TTradeSysParams&) = default;

    // A sum of 0 or one that is not finite gives every weight 0.1.
    void NormalizeWeights();
    void SetRankWeightsFrom(const TTradeSysParams& other);
    // The default trade point of a buy, sale, short sale or cover; -1 for other actions.
    int GetDefaultTradePoint(int action) const;

    // Stores version 4, loads 1 to 4; 1 on success.
    int Serialize(CArchive& ar);

private:
    void LoadOld(int version, CArchive& ar);
    void ReadOldWeights(CArchive& ar);
};

// Every archived field exactly, the texts with case; the security type does not count.
bool operator==(const TTradeSysParams& a, const TTradeSysParams& b);

// The trade settings of a new file's wizard (any record with fields of the same names) into the
// parameters; weights, texts and security type stay.
template <class Settings>
void CopyWizardTradeSettings(TTradeSysParams& params, const Settings& wizard, int entries)
{
    params.TrainingEntries = entries;
    params.StartingValue = wizard.StartingValue;
    params.CostPerTrade = wizard.CostPerTrade;
    params.OptimizationRatio = wizard.OptimizationRatio;
    params.OptimizeIndicators = wizard.OptimizeIndicators;
    params.BuyPoint = wizard.BuyPoint;
    params.SellPoint = wizard.SellPoint;
    params.ShortPoint = wizard.ShortPoint;
    params.CoverPoint = wizard.CoverPoint;
    params.PosAllowed = wizard.PosAllowed;
    params.MaxOpenPos = wizard.MaxOpenPos;
    params.LongVolThresh = wizard.LongVolThresh;
    params.ShortVolThresh = wizard.ShortVolThresh;
    params.AvgVolInterval = wizard.AvgVolInterval;
    params.UnlimitedVol = wizard.UnlimitedVol;
    params.UseMaxTradeValue = wizard.UseMaxTradeValue;
    params.MaxTradeValue = wizard.MaxTradeValue;
}
