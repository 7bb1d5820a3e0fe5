// The real-time network: two pre-trained base networks that turn each streaming level I update of
// a security into a signal between -1 and 1, one network for updates that carry a trade and one
// for updates that only move the quote. Both are read from "ZEVARTNet.nnt" in the program data
// folder. The main program and Fetchdesk install the factory that gives investments this class.
#pragma once

#include "foundation/market/TFinancialQuote.h"
#include "foundation/system/CoInitializer.h"
#include "foundation/time/TimeEx.h"
#include "interfaces/IBaseNN.h"
#include "portfolio/Investment.h"

class CArchive;

class CRealTimeNet : public IRealTimeNet {
public:
    static constexpr int kQuoteInputs = 8;
    static constexpr int kTradeInputs = 10;
    static constexpr int kOutputs = 2;
    static constexpr int kFileVersion = 2;
    static constexpr const char* kFileName = "ZEVARTNet.nnt";
    enum { kLoaded = 0, kNoFile = 1, kBadFile = 2 };

    // Creates both networks and reads the file; a network that cannot be created raises a COM
    // exception with E_POINTER. A file that does not load leaves the object without networks.
    explicit CRealTimeNet(const CString& filePath = DefaultFilePath());
    // Uses networks made elsewhere (one reference each is taken) as if the file had loaded them.
    CRealTimeNet(IBaseNN* tradeNet, IBaseNN* quoteNet);
    ~CRealTimeNet() override;
    CRealTimeNet(const CRealTimeNet&) = delete;
    CRealTimeNet& operator=(const CRealTimeNet&) = delete;

    static CString DefaultFilePath();

    void Reset();
    BOOL Load();
    float Evaluate(const TFinancialQuote& quote);

    int IsReady() const override { return m_bLoaded; }
    int IsFileNeeded() const override { return m_nLoadStatus == kNoFile ? 1 : 0; }
    float GetOutput(const TFinancialQuote& quote) override { return Evaluate(quote); }
    void Release() override { ReleaseNetworks(); }

    int GetLoadStatus() const { return m_nLoadStatus; }
    int GetFileVersion() const { return m_nFileVersion; }
    bool HasNetworks() const { return m_pTradeNet || m_pQuoteNet; }
    const float* GetQuoteOutputs() const { return m_QuoteOutputs; }
    const float* GetTradeOutputs() const { return m_TradeOutputs; }

    // o → 2o − 1 for both outputs, then the mean of sin(o · π/2).
    static float TransformOutputs(float outputs[kOutputs]);

private:
    void ReleaseNetworks();
    IBaseNN* CreateNetwork(BOOL retryAfterRegistration);
    BOOL ReadBody(CArchive& ar, int version, IBaseNN* trade, IBaseNN* quote);
    // Whether a loaded network takes `inputs` features and gives kOutputs outputs.
    static BOOL HasShape(IBaseNN* net, int inputs);
    static BOOL HasFiniteWeights(IBaseNN* net);
    float EvaluateQuote(const TFinancialQuote& quote);
    float EvaluateTrade(const TFinancialQuote& quote);
    float RunNetwork(IBaseNN* net, float* inputs, int count, float outputs[kOutputs]);

    IBaseNN* m_pTradeNet = nullptr;
    IBaseNN* m_pQuoteNet = nullptr;
    BOOL m_bLoaded = FALSE;
    BOOL m_bTradeStarted = FALSE;
    BOOL m_bQuoteStarted = FALSE;
    int m_nLoadStatus = kNoFile;
    CString m_strFilePath;
    float m_QuoteInputs[kQuoteInputs] = {};
    float m_QuoteOutputs[kOutputs] = {};
    float m_TradeInputs[kTradeInputs] = {};
    float m_TradeOutputs[kOutputs] = {};
    float m_fQuoteSignal = 0.0f;
    float m_fTradeSignal = 0.0f;
    CCoInitializer m_CoInitializer;
    CTimeEx m_QuoteTimes[2];
    float m_QuotePrices[2] = {};
    CTimeEx m_TradeTimes[2];
    float m_TradePrices[2] = {};
    int m_nFileVersion = kFileVersion;
};

// Whether both networks read from the file, with their shapes, into networks made for the trial.
bool IsWholeRealTimeNetFile(const CString& path);
// Gives investments a CRealTimeNet (none when its networks cannot be created), and the check a
// fetched network file must pass.
void InstallRealTimeNetFactory();
