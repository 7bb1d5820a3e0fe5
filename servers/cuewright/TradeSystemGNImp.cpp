#include "servers/cuewright/TradeSystemGNImp.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "interfaces/ITradeSystemBase.h"
#include "servers/cuewright/CuewrightModule.h"

namespace {

constexpr double kGNDefaultWeights[kRankWeightCount] = {1.0, 1.0, 1.0, 0, 0.5, 0, 0, 0, 0, 0};
constexpr double kGNMutationRate = 0.02;

// The mutation step of a generation: 1 / max((generations + 1)^0.6, 4), never below 0.00001.
double MutationStep(int generations)
{
    return std::max(1.0 / std::max(std::pow(generations + 1.0, 0.6), 4.0), 0.00001);
}

} // namespace

CString ListMissingPriceFields(const TTradeSysData<float>& data)
{
    const char* names[4];
    int n = 0;
    if (!data.OpenPrices) names[n++] = "Open";
    if (!data.HighPrices) names[n++] = "High";
    if (!data.LowPrices) names[n++] = "Low";
    if (!data.Volumes) names[n++] = "Volume";
    CString list;
    for (int i = 0; i < n; ++i) {
        if (i > 0) list += i == n - 1 ? " and " : ", ";
        list += names[i];
    }
    return list;
}

CString FormatMissingFieldsNotice(const CString& missing)
{
    CString text;
    text.Format(LoadCuewrightString(IDS_CUEWRIGHT_MISSING_FIELDS), static_cast<LPCSTR>(missing));
    if (missing.Find(',') < 0 && missing.Find(" and ") < 0) text.Replace("these values", "this value");
    return text;
}

int PickWindowStart(const TRange<int>& training, std::vector<int>& history, int populationSize,
                    const std::function<int(int, int)>& drawIndex, const std::function<double()>& drawUnit)
{
    const int q = static_cast<int>(populationSize / 1.5);
    const int drop = populationSize / 50;
    for (;;) {
        const int start = training.m_Max > training.m_Min ? drawIndex(training.m_Min, training.m_Max) : training.m_Min;
        if (start < 0 || start >= static_cast<int>(history.size())) return start;
        int& h = history[start];
        if (h < 1) return start;
        if (h < q) {
            if (drawUnit() >= static_cast<double>(h) / q) return start;
        } else {
            // Lowered until it falls below q: the loop ends even when every start is busy.
            h -= std::max(drop, 1);
            if (h < 0) h = -1;
        }
    }
}

int JudgeGNEvaluation(int passes, int someTrades, int beatBuyHold, int populationSize, double& threshold,
                      int& failed)
{
    int success = 0;
    failed = 0;
    if (passes > 2) {
        if (passes > 0.4 * populationSize) threshold += 0.01;
        if (passes < 0.1 * populationSize) threshold -= 0.01;
        success = 1;
    } else if (someTrades) {
        success = beatBuyHold > 2;
        threshold -= beatBuyHold >= 0.1 * populationSize ? 0.05 : 0.01;
    } else {
        failed = 1;
    }
    threshold = std::clamp(threshold, 0.5, 0.95);
    return success;
}

void CParentTable::Resize(int workers)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_InUse.assign(2 * static_cast<size_t>(std::max(workers, 0)), -1);
}

bool CParentTable::Excluded(int r, int slot, bool fallback) const
{
    const int first = slot & ~1;
    if (slot != first && m_InUse[first] == r) return true;
    if (fallback) return false;
    for (int k = 0; k < static_cast<int>(m_InUse.size()); ++k)
        if (k != first && k != first + 1 && m_InUse[k] == r) return true;
    return false;
}

int CParentTable::Pick(int n, int slot, const std::function<LONGLONG()>& draw)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (slot < 0 || slot >= static_cast<int>(m_InUse.size())) return n > 0 ? static_cast<int>(draw() % n) : 0;
    if (n <= 1) return m_InUse[slot] = 0;
    // Any index left besides the excluded ones? Otherwise only the two parents must differ.
    int free = 0;
    for (int r = 0; r < n && !free; ++r)
        free = !Excluded(r, slot, false);
    int r;
    do {
        r = static_cast<int>(draw() % n);
    } while (Excluded(r, slot, !free));
    return m_InUse[slot] = r;
}

CTradeSystemGNImp::CTradeSystemGNImp() : CTradeSystemBaseImp(kTradeSystemTypeGN, kGNPopulationSize)
{
    m_pData = &m_Record;
    m_MutationParams.m_Step = MutationStep(m_nGenerations);
    m_MutationParams.m_Rate = kGNMutationRate;
    m_MutationParams.SetMutationKinds(TRUE, TRUE);
    m_BestProfitParams.MinStartBars = m_TopProfitParams.MinStartBars = kGNStartBars;
    SetDefaultRankWeights();
    CalcMinTradesPerYear(kGNLeastTradesPerYear, kGNMaturity);
    for (int k = 0; k < kPassCriterionCount; ++k)
        m_PassCriteria.Switches[k] = 1;
    m_PassCriteria.SetWeightsFromParams(&m_Params);
}

CTradeSystemGNImp::~CTradeSystemGNImp()
{
    ShutDownEngine();
}

void CTradeSystemGNImp::SetDefaultRankWeights()
{
    SetRankWeights(kGNDefaultWeights);
}

void CTradeSystemGNImp::SetupDataRanges()
{
    const int last = m_Params.TrainingEntries - 1;
    const int w = static_cast<int>(0.2 * last);
    const int first = GetMinStartBars(1) - 1;
    m_nWindowLength = w;
    m_AllRange = TRange<int>(first, last);
    m_TestRange = TRange<int>(last - w, last);
    m_ValidationRange = TRange<int>(last - 2 * w - 1, last - w - 1);
    m_TrainingRange = TRange<int>(first, m_ValidationRange.m_Max);
    m_DataRangeCounts[0] = w;
    m_DataRangeCounts[1] = w;
    m_DataRangeCounts[2] = last - w;
    EnsureGoodSignalHistory(last + 1);
    if (HasUsableData() && m_nLastDataBar >= 0 && last != m_nLastDataBar) ClearGoodSignalHistory();
    m_nLastDataBar = last;
}

void CTradeSystemGNImp::SetEntries(int count, int)
{
    SetEntriesBase(count);
    // The record owns its price arrays (they are not taken from a data object), so they never
    // need to be fetched again here.
    if (HasUsableData() && m_pBestSignal && m_pSpareSignal) InitializeSolutions(m_pData);
    SetupDataRanges();
}

void CTradeSystemGNImp::PrepareInputs()
{
    const int changed = m_Record.InputCountChanged();
    if (m_Record.BarCount > 0) SetupDataRanges();
    m_Record.AllocSeries(kTradeSysDataMaxInputs, -1, TRUE);
    m_Record.BuildInputs(m_InputScalers);
    if (changed) SetEntries(m_Params.TrainingEntries, 1);
}

int CTradeSystemGNImp::PickWindowStart()
{
    return ::PickWindowStart(
        m_TrainingRange, m_GoodSignalHistory, m_nPopulationSize,
        [this](int a, int b) { return static_cast<int>(m_WindowRandom.NextInRange(a, b)); },
        [this] { return m_WindowRandom.NextValue() * m_WindowRandom.GetScale(); });
}
