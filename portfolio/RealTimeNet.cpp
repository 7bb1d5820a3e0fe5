/*
 * Scales each streaming update into inputs between -1 and 1 and runs them through one of two
 * networks read from a single file. Evaluate chooses the trade or the quote path, and each path
 * keeps its own last two times and prices. The latest outputs of both networks are inputs to the
 * next run of either, so results depend on the order of updates, and one object should follow one
 * stream. Load can replace the networks while they are in use and then clears this history.
 */
#include "portfolio/RealTimeNet.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/files/ArchiveTag.h"
#include "foundation/files/PathHelpers.h"
#include "foundation/system/ServerCreation.h"
#include "platform/core/Archive.h"
#include "platform/core/Exception.h"
#include "platform/core/File.h"

namespace {

constexpr int kTagLength = 8;
constexpr char kTag[kTagLength] = {'Z', 'V', 'R', 'T', 'N', 'e', 't', '\0'};
// Load accepts files with this tag as well; without it they would be reported as bad.
constexpr char kOlderTag[kTagLength] = {'Q', 'X', 'R', 'T', 'N', 'e', 't', '\0'};
constexpr const char* kServerFile = "Cognitor.dll";
constexpr int kBestWeights = 1;
constexpr float kHalfPi = 1.57079632679489661923f;
constexpr double kQuoteTimeScale = 120.0;
constexpr double kTradeTimeScale = 180.0;

float Clamp(float v)
{
    // NaN comes from r with no volume and no trades; it would turn output and signal NaN.
    if (std::isnan(v)) return 0.0f;
    return std::clamp(v, -1.0f, 1.0f);
}

float Position(float value, float low, float high)
{
    return high == low ? 0.0f : 2.0f * (value - low) / (high - low) - 1.0f;
}

float SizeImbalance(int bidSize, int askSize)
{
    // Each size becomes a float before the addition, so two large sizes cannot overflow an int.
    const float sum = static_cast<float>(bidSize) + static_cast<float>(askSize);
    return sum == 0.0f ? 0.0f
                       : 2.0f * (static_cast<float>(bidSize) - static_cast<float>(askSize)) / sum - 1.0f;
}

// Scales the seconds since the previous update: with a scale of 120, no gap gives -1, 60 seconds 0
// and 120 seconds 1. A previous time of 0 means there is nothing to measure from and gives 0.
float TimeInput(const CTimeEx times[2], double scale)
{
    const int64_t previous = times[1].GetTime().GetTime();
    if (previous == 0) return 0.0f;
    const double seconds = static_cast<double>(times[0].GetTime().GetTime() - previous);
    return static_cast<float>(2.0 * seconds / scale - 1.0);
}

// Moves the path on: the current time and price become the previous ones.
void Shift(const TFinancialQuote& quote, CTimeEx times[2], float prices[2])
{
    // The older slot has to be written first, or the previous time and price would be lost.
    times[1] = times[0];
    times[0] = quote.QuoteTime.Get();
    prices[1] = prices[0];
    prices[0] = quote.Last;
}

} // namespace

CString CRealTimeNet::DefaultFilePath()
{
    return GetProgramDataFolder() + kFileName;
}

CRealTimeNet::CRealTimeNet(const CString& filePath)
    : m_strFilePath(filePath), m_CoInitializer(COINIT_APARTMENTTHREADED)
{
    // Only the first creation may try again after a failure; once it has worked, the second
    // network's class is known to be available.
    m_pTradeNet = CreateNetwork(TRUE);
    m_pQuoteNet = CreateNetwork(FALSE);
    if (!m_pTradeNet || !m_pQuoteNet) {
        // A constructor that throws does not run the destructor, so a network that was created
        // must be released here.
        ReleaseNetworks();
        AfxThrowOleException(E_POINTER);
    }
    Reset();
    // Releasing the networks leaves the load status alone, so IsFileNeeded can still tell a
    // missing file from a bad one.
    if (!Load()) ReleaseNetworks();
}

CRealTimeNet::CRealTimeNet(IBaseNN* tradeNet, IBaseNN* quoteNet)
    : m_pTradeNet(tradeNet), m_pQuoteNet(quoteNet), m_CoInitializer(COINIT_APARTMENTTHREADED)
{
    if (m_pTradeNet) m_pTradeNet->AddRef();
    if (m_pQuoteNet) m_pQuoteNet->AddRef();
    m_bLoaded = m_pTradeNet && m_pQuoteNet ? TRUE : FALSE;
    m_nLoadStatus = m_bLoaded ? kLoaded : kNoFile;
    Reset();
}

CRealTimeNet::~CRealTimeNet()
{
    // The body runs before the members are destroyed, so the networks are released ahead of
    // m_CoInitializer.
    ReleaseNetworks();
}

// Makes at most two attempts, the second only if it is allowed and the error handler returns 1.
// The caller owns the one reference that comes with the result.
IBaseNN* CRealTimeNet::CreateNetwork(BOOL retryAfterRegistration)
{
    for (int attempt = 0;; ++attempt) {
        IUnknown* unknown = nullptr;
        HRESULT hr = CoCreateInstance(CLSID_BaseNN, nullptr, CLSCTX_ALL, IID_IUnknown,
                                      reinterpret_cast<void**>(&unknown));
        IBaseNN* net = nullptr;
        if (SUCCEEDED(hr)) {
            hr = OleRun(unknown);
            if (SUCCEEDED(hr)) hr = unknown->QueryInterface(IID_IBaseNN, reinterpret_cast<void**>(&net));
            // QueryInterface took a reference of its own, so this one is given back whether or not
            // it succeeded.
            unknown->Release();
        }
        if (SUCCEEDED(hr) && net) {
            int success = 0;
            net->CreateType(kBaseNNFloat, &success);
            return net;
        }
        if (!retryAfterRegistration || attempt > 0 ||
            HandleCreateInstanceError(hr, kServerFile, &m_CoInitializer, FALSE, "Cognitor") != 1)
            return nullptr;
    }
}

void CRealTimeNet::ReleaseNetworks()
{
    m_bLoaded = FALSE;
    if (m_pTradeNet) m_pTradeNet->Release();
    if (m_pQuoteNet) m_pQuoteNet->Release();
    // Cleared pointers let this run again without effect, as when Release is followed by the
    // destructor.
    m_pTradeNet = nullptr;
    m_pQuoteNet = nullptr;
}

// Forgets the stream but keeps the networks. With the started flags down, the next quote and the
// next trade only fill the history and give 0.
void CRealTimeNet::Reset()
{
    std::fill(std::begin(m_QuoteOutputs), std::end(m_QuoteOutputs), 0.0f);
    std::fill(std::begin(m_TradeOutputs), std::end(m_TradeOutputs), 0.0f);
    m_fQuoteSignal = m_fTradeSignal = 0.0f;
    m_QuoteTimes[0] = m_QuoteTimes[1] = m_TradeTimes[0] = m_TradeTimes[1] = CTimeEx();
    m_QuotePrices[0] = m_QuotePrices[1] = m_TradePrices[0] = m_TradePrices[1] = 0.0f;
    m_bQuoteStarted = m_bTradeStarted = FALSE;
}

BOOL CRealTimeNet::Load()
{
    // A network in use stays until a whole new file has proved good; without one the file is read
    // straight into the networks that wait for it.
    const BOOL replacing = m_bLoaded && m_pTradeNet && m_pQuoteNet;
    // If a replacement cannot be created it is null, ReadBody fails and the networks in use stay.
    IBaseNN* trade = replacing ? CreateNetwork(FALSE) : m_pTradeNet;
    IBaseNN* quote = replacing ? CreateNetwork(FALSE) : m_pQuoteNet;
    const auto releaseNew = [&] {
        // When nothing is being replaced, trade and quote are the object's own networks and must
        // not be released here.
        if (!replacing) return;
        if (trade) trade->Release();
        if (quote) quote->Release();
    };
    CFile file;
    // Other writers are shut out while the file is read, so it cannot change halfway through.
    if (!file.Open(m_strFilePath, CFile::modeRead | CFile::shareDenyWrite)) {
        releaseNew();
        if (replacing) return FALSE;
        m_bLoaded = FALSE;
        m_nLoadStatus = kNoFile;
        return FALSE;
    }
    BOOL ok = FALSE;
    int version = m_nFileVersion;
    try {
        CArchive ar(&file, CArchive::load);
        char tag[kTagLength];
        std::memcpy(tag, kTag, kTagLength);
        const int check = SerializeTagAndVersion(ar, &version, TRange<int>(1, kFileVersion), tag, kTagLength,
                                                 0, "CRealTimeNet");
        if (check == 0) {
            if (!replacing) m_nFileVersion = version;
            ok = ReadBody(ar, version, trade, quote);
        } else if (check == 2 && std::memcmp(tag, kOlderTag, kTagLength) == 0) {
            // A file with the older tag is read under the object's own version, not under whatever
            // the tag check left in the variable.
            version = m_nFileVersion;
            ok = ReadBody(ar, version, trade, quote);
        }
    } catch (const CException&) {
        ok = FALSE;
    }
    // Returns before the status fields are touched, so a failed replacement leaves the object
    // ready with its old networks.
    if (!ok && replacing) {
        releaseNew();
        return FALSE;
    }
    if (ok) {
        m_nFileVersion = version;
        if (replacing) {
            m_pTradeNet->Release();
            m_pQuoteNet->Release();
            m_pTradeNet = trade;
            m_pQuoteNet = quote;
            // The stored outputs came from the old networks and would otherwise be fed into the
            // new ones.
            Reset();
        }
    }
    m_nLoadStatus = ok ? kLoaded : kBadFile;
    m_bLoaded = ok && m_pTradeNet && m_pQuoteNet;
    return ok;
}

BOOL CRealTimeNet::HasShape(IBaseNN* net, int inputs)
{
    int in = 0;
    int out = 0;
    return SUCCEEDED(net->get_InputNeurons(&in)) && SUCCEEDED(net->get_OutputNeurons(&out)) && in == inputs &&
           out == kOutputs;
}

// A non-finite weight makes every signal of the network NaN.
BOOL CRealTimeNet::HasFiniteWeights(IBaseNN* net)
{
    void* network = nullptr;
    return net->GetBaseNN(&network) == S_OK && network &&
           static_cast<const CBaseNNImp*>(network)->HasFiniteWeights();
}

BOOL CRealTimeNet::ReadBody(CArchive& ar, int version, IBaseNN* trade, IBaseNN* quote)
{
    if (!trade || !quote) return FALSE;
    if (version >= 1) {
        double scale = 0;
        // The values are not used, but they must be read to bring the archive to the first
        // network.
        ar >> scale >> scale; // written as 1.0 and 1.0
    }
    // The order is part of the file format: the trade network comes first, then the quote network.
    if (FAILED(trade->Serialize(&ar)) || FAILED(quote->Serialize(&ar))) return FALSE;
    // The networks read and write the feature and output arrays by their own sizes.
    return HasShape(trade, kTradeInputs) && HasShape(quote, kQuoteInputs) && HasFiniteWeights(trade) &&
           HasFiniteWeights(quote);
}

// Changes the outputs in place, so the rescaled values are what the next run receives as inputs.
// Outputs of 1 and 0.5 become 1 and 0, and the signal is (1 + 0) / 2 = 0.5.
float CRealTimeNet::TransformOutputs(float outputs[kOutputs])
{
    outputs[0] = 2.0f * outputs[0] - 1.0f;
    outputs[1] = 2.0f * outputs[1] - 1.0f;
    return (std::sin(outputs[0] * kHalfPi) + std::sin(outputs[1] * kHalfPi)) / 2.0f;
}

float CRealTimeNet::RunNetwork(IBaseNN* net, float* inputs, int count, float outputs[kOutputs])
{
    for (int i = 0; i < count; ++i)
        inputs[i] = Clamp(inputs[i]);
    // A failed run gives a neutral signal of 0, and the outputs are not rescaled.
    if (!net || FAILED(net->AnalyzeF(kBestWeights, 0, inputs, outputs, nullptr))) return 0.0f;
    return TransformOutputs(outputs);
}

float CRealTimeNet::Evaluate(const TFinancialQuote& quote)
{
    // Turned away before either path shifts its history, so such an update leaves no trace.
    if (!m_bLoaded || quote.QuoteStatusA == 0) return 0.0f;
    return quote.QuoteStatusC != 0 ? EvaluateTrade(quote) : EvaluateQuote(quote);
}

float CRealTimeNet::EvaluateQuote(const TFinancialQuote& q)
{
    Shift(q, m_QuoteTimes, m_QuotePrices);
    // The first update has no predecessor to measure time from, so it is only remembered.
    if (!m_bQuoteStarted) {
        m_bQuoteStarted = TRUE;
        m_fQuoteSignal = 0.0f;
        return 0.0f;
    }
    float* in = m_QuoteInputs;
    // The outputs are copied before RunNetwork overwrites them, so these are the results of
    // earlier updates.
    in[0] = m_QuoteOutputs[0];
    in[1] = m_QuoteOutputs[1];
    in[2] = m_TradeOutputs[0];
    in[3] = m_TradeOutputs[1];
    in[4] = Position(q.Last, q.Bid, q.Ask);
    in[5] = SizeImbalance(q.BidSize, q.AskSize);
    in[6] = Position(q.Last, q.Low, q.High);
    in[7] = TimeInput(m_QuoteTimes, kQuoteTimeScale);
    m_fQuoteSignal = RunNetwork(m_pQuoteNet, in, kQuoteInputs, m_QuoteOutputs);
    return m_fQuoteSignal;
}

float CRealTimeNet::EvaluateTrade(const TFinancialQuote& q)
{
    Shift(q, m_TradeTimes, m_TradePrices);
    if (!m_bTradeStarted) {
        m_bTradeStarted = TRUE;
        m_fTradeSignal = 0.0f;
        return 0.0f;
    }
    float* in = m_TradeInputs;
    in[0] = m_QuoteOutputs[0];
    in[1] = m_QuoteOutputs[1];
    in[2] = m_TradeOutputs[0];
    in[3] = m_TradeOutputs[1];
    // The price change in percent: from 50.00 to 50.25 gives 0.5. Moves beyond one percent either
    // way are clamped to 1 or -1.
    in[4] =
        m_TradePrices[1] == 0.0f ? 0.0f : (m_TradePrices[0] - m_TradePrices[1]) / m_TradePrices[1] * 100.0f;
    in[5] = Position(q.Last, q.Bid, q.Ask);
    in[6] = SizeImbalance(q.BidSize, q.AskSize);
    in[7] = Position(q.Last, q.Low, q.High);
    // r: the last trade against the mean trade; the division and the product by 1.9 both happen.
    const float meanTrade = static_cast<float>(q.Volume) / static_cast<float>(q.NumTrades);
    // A zero volume with trades counted makes the mean 0 and r infinite for a nonzero trade; the
    // clamp in RunNetwork turns that into 1.
    const float r = static_cast<float>(q.TradeVolume) / meanTrade;
    // Centres r on 1.05: r = 0.1 gives -0.95, 1.05 gives 0 and 2 gives 0.95.
    in[8] = (r - 0.1f) / 1.9f * 1.9f - 0.95f;
    in[9] = TimeInput(m_TradeTimes, kTradeTimeScale);
    m_fTradeSignal = RunNetwork(m_pTradeNet, in, kTradeInputs, m_TradeOutputs);
    return m_fTradeSignal;
}

namespace {

// Gives null only when construction throws. An object whose file did not load is still returned;
// it reports not ready and gives 0 for each update.
IRealTimeNet* MakeRealTimeNet()
{
    try {
        return new CRealTimeNet();
    } catch (...) {
        return nullptr;
    }
}

} // namespace

bool IsWholeRealTimeNetFile(const CString& path)
{
    try {
        // Networks of its own: the ones in use are never touched by a file on trial.
        const CRealTimeNet net(path);
        return net.GetLoadStatus() == CRealTimeNet::kLoaded && net.IsReady();
    } catch (...) {
        // Also reached when the trial networks cannot be created, so the file is then refused
        // although it was not read.
        return false;
    }
}

void InstallRealTimeNetFactory()
{
    SetRealTimeNetFactory(&MakeRealTimeNet);
    SetRealTimeNetFileCheck(&IsWholeRealTimeNetFile);
}
