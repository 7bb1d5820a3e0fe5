// CInvestment: everything the system knows about one followed security apart from its
// prediction and trade-system results — symbol and derived names, price format, contact and
// company profile, the latest quote and the market values taken from it, support and resistance
// levels, transactions, trade-system parameters and price alerts. The portfolio investment
// derives from it; the view servers and the data-retrieval program read it by pointer.
#pragma once

#include <memory>

#include "foundation/market/TFinancialQuote.h"
#include "foundation/net/OnlineChecks.h"
#include "foundation/time/MarketTimeFrame.h"
#include "foundation/time/TimeEx.h"
#include "foundation/trading/TTradeSysParams.h"
#include "foundation/trading/TTransactionsGroup.h"
#include "interfaces/TProxySettings.h"
#include "platform/core/Archive.h"
#include "platform/core/String.h"
#include "platform/core/Sync.h"
#include "portfolio/ContactInst.h"
#include "portfolio/TPriceAlert.h"

class CCOMContainer;
class CWnd;

constexpr int kInvestmentVersion = 11;
constexpr int kChangedFlags = 39;
constexpr int kProviderSlots = 28;

// Indexes of CInvestment::Changed.
enum EInvestmentChanged {
    kChTickDirection = 0,
    kChAlertState = 1,
    kChLastPrice = 2,
    kChLastChange = 3,
    kChQuoteTime = 4,
    kChBidPrice = 5,
    kChAskPrice = 6,
    kChBidSize = 7,
    kChAskSize = 8,
    kChTradeVolume = 9,
    kChNetChange = 10,
    kChLow = 11,
    kChHigh = 12,
    kChOpen = 16,
    kChPriorClose = 17,
    kChVolume = 18,
    kChEstVolume = 19,
    kChRealTimeNet = 20,
    kChBelow3 = 21, // 21 lower level 3 .. 23 lower level 1
    kChAbove1 = 24, // 24 upper level 1 .. 26 upper level 3
    kChAvgVolume = 27,
    kChQuoteCountB = 28,
    kChWeek52Low = 29,
    kChWeek52High = 30,
    kChDividend = 32,
    kChEarnings = 33,
    kChEstEarnings = 34,
    kChPERatio = 35,
    kChMarketCap = 36,
    kChYield = 37,
    kChBeta = 38,
};

// The four support and resistance factors, shared by every investment.
struct TRetracementFactors {
    float Factor[4] = {0.0916f, 0.1833f, 0.275f, 0.55f};
};
static_assert(sizeof(TRetracementFactors) == 4 * sizeof(float), "the program manager's four floats");
// The table read once from the program settings "RetracementPt%i" (factor × 10000); the program
// manager writes its values here, so every investment sees the same four factors.
TRetracementFactors* GetSharedRetracementFactors();

struct TSupportResistance {
    float Above[4] = {};
    float Below[4] = {};
    const TRetracementFactors* Factors = nullptr;

    TSupportResistance() = default;
    TSupportResistance(const TSupportResistance& other) = default;
    TSupportResistance& operator=(const TSupportResistance& other);
    void Clear();
    bool operator!=(const TSupportResistance& other) const;
    bool operator==(const TSupportResistance& other) const { return !(*this != other); }
    // The levels around the quote's last price; TRUE when they changed. Nothing without factors.
    BOOL Compute(const TFinancialQuote& quote);
};

// The investment's real-time network: made by a factory the application core installs.
class IRealTimeNet {
public:
    virtual ~IRealTimeNet() = default;
    virtual int IsReady() const = 0;
    virtual int IsFileNeeded() const = 0;
    virtual float GetOutput(const TFinancialQuote& quote) = 0;
    virtual void Release() = 0;
};
using RealTimeNetFactory = IRealTimeNet* (*)();
// Without a factory no network is ever made.
void SetRealTimeNetFactory(RealTimeNetFactory factory);
// Whether a fetched network file reads whole; without a check no network file is fetched.
using RealTimeNetFileCheck = bool (*)(const CString& path);
void SetRealTimeNetFileCheck(RealTimeNetFileCheck check);

class CInvestment {
public:
    int Kind = 0;
    int IsOtc = 0;
    int QuoteStatusA = 0;
    int QuoteStatusB = 0;
    int QuoteStatusC = 0;
    int Reserved1 = 1;
    int QuoteSource = 2;
    CTimeEx QuoteTime;
    int BarMinutes = 0;
    int SymbolLength = 3;
    CString PriceFormatText;
    CString DataFileName;
    CString DataLocation;
    CString Name;
    CString Summary;
    int FractionMode = 5;
    int PriceDecimals = 2;
    CContactInst Contact;
    float AskPrice = 0;
    int AskSize = 0;
    float Reserved2 = 0;
    float BidPrice = 0;
    int BidSize = 0;
    float Reserved3 = 0;
    signed char TickDirection = 0;
    int AvgVolume = 0;
    int QuoteCountA = 0;
    int Reserved4 = 0;
    int QuoteCountB = 0;
    int TradeVolume = 0;
    float LastPrice = 0;
    float PrevLastPrice = 0;
    float PriorClose = 0;
    float NetChange = 0;
    float PercentChange = 0;
    float LastChange = 0;
    float Open = 0;
    float Low = 0;
    float High = 0;
    float Week52Low = 0;
    float Week52High = 0;
    float Dividend = 0;
    float Earnings = kNoEarnings;
    float EstEarnings = kNoEarnings;
    float PERatio = 0;
    float Yield = 0;
    float Beta = 0;
    float RealTimeNetSignal = 0;
    double MarketCap = 0;
    TSupportResistance Levels;
    int Volume = 0;
    int EstVolume = 0;
    TTransactionsGroup Transactions;
    TTradeSysParams TradeSysParams;
    TPriceAlert* Alerts = nullptr;
    int AlertCount = 0;
    mutable CCriticalSection Lock;
    DWORD (*ProviderSlots)[5] = nullptr;
    int IndexClass = 0;
    int Market = -1;
    int SecurityType = 0;
    int SectorCode = 0;
    int ExtraValue = 0;
    int EmployeeCount = 0;
    CString IndexMembership;
    CString Industry;
    CString PredictionFile;
    CString Symbol;
    CTradingDayInfo TradingDay;
    TFinancialQuote LastQuote;
    CWebLinks Links; // the contact page's address; kept by Reset, not copied
    int Reserved6 = 0;
    int Reserved7 = 0;
    int AlertsTriggered = 0;
    int UseRealTimeNet = 0;
    int RealTimeNetReady = 0;
    int SkipWebQuote = 0;
    int RealTimeNetDownloading = 0;
    IRealTimeNet* RealTimeNet = nullptr;
    int ExportTrades = 0;
    int ExportLastTradeRec = 0;
    int AppendExportFile = 0;
    int SymbolChanged = 0;
    int RowBusy = 0;
    int Changed[kChangedFlags] = {};
    // 1 while the last price is the data file's last close because no quote has come; never stored.
    int PricedFromDataFile = 0;

    static constexpr float kNoEarnings = -3.4028235e38f;

    CInvestment();
    CInvestment(const CInvestment&) = delete;
    ~CInvestment();
    CInvestment& operator=(const CInvestment& other);

    void Reset();
    void Serialize(CArchive& ar);

    void SetSymbol(const CString& symbol);
    CString GetSymbol() const { return Symbol; }
    CString GetName() const { return Name; }
    CString GetDataLocation() const { return DataLocation; }
    CString GetPredictionFile() const { return PredictionFile; }
    void SetDataLocation(const CString& path) { DataLocation = path; }
    // Under Lock: the import workers fill these while the views read them.
    void SetName(CString name);
    void SetNotes(CString notes);
    // A copy of the notes, taken under the lock.
    CString GetNotes() const;
    CString GetPriceFormatText();
    CString FormatPrice(float price, int flag) const;
    // A change in the investment's fraction mode and decimals, "+" in front above 0.
    CString FormatPriceChange(float change) const;
    CString GetQuoteTimeText(int asTime, int withFraction) const;
    float GetPercentChange();
    double GetEstVolumeRatio() const;
    int GetMarket();

    void UpdatePriceFormat();
    int UpdateEstimatedVolume();
    BOOL UpdateSupportResistance();
    CInvestment* UpdateFromQuote(const TFinancialQuote* quote);
    // Without a quote (last price 0) the investment is valued at its data file's last close, dated
    // by the bar it came from, and marked as such; FALSE and nothing changed when it has a price
    // or the close is not a price.
    BOOL TakeDataFileClose(float close, CTime barTime);
    void ApplyQuote(const TFinancialQuote* quote);
    // TRUE when the retrieval server delivered a quote; without a container a temporary one.
    BOOL UpdateQuoteFromWeb(stConnectionParams* params, CCOMContainer* container);
    void LoadTradeExportSettings();

    void SetUseRealTimeNet(int on);
    BOOL FreeRealTimeNet();
    // Once per investment: the network's file from the update server, on a worker thread, when
    // the network is not ready and asks for its file.
    void StartRealTimeNetDownload(CWnd* window);

    // Alerts, all under Lock. GetAlert's pointer stays valid until the array changes.
    TPriceAlert* GetAlert(int i);
    int AppendAlert(const TPriceAlert& alert);
    BOOL RemoveAlert(int i);
    void RemoveAllAlerts();
    BOOL CheckAlerts(int* hits, int* count);
    // The same by the alert's id, which survives every change of the array.
    int FindAlert(int id) const;
    BOOL CopyAlert(int id, TPriceAlert* out) const;
    BOOL UpdateAlert(int id, const TPriceAlert& alert);
    BOOL RemoveAlertById(int id);

    void CleanLoadedValues();

    // The company profile from the portal's profile page (stocks only); TRUE when the page was used.
    BOOL UpdateCompanyProfile(const TProxySettings* proxy, int fetchContact, int useCountryCode);
    // Telephone, e-mail and web site still empty, from the portal's contact page.
    void UpdateContactFromWeb(const TProxySettings* proxy, CString& phone, CString& email, CString& website);
    static void FillContactFromPage(const CString& lowered, const CString& page, CString& phone,
                                    CString& email, CString& website, int tableForm);

private:
    void SetChanged(float& member, float value, int flag);
    void SetChanged(int& member, int value, int flag);
    void SetChanged(double& member, double value, int flag);
    void CopyQuote(const TFinancialQuote& q, bool flags);
    void SetLastChange(float quoteLast);
    void SerializeTransactions(CArchive& ar, int count);
    void LoadAlerts(CArchive& ar, int count);
    void MigrateFirstFormAlerts();
    void MigrateBreadthSymbol();
    void FinishLoading(int version);
    void LoadV9toV11(CArchive& ar, int version);
    void LoadV5toV8(CArchive& ar, int version);
    void LoadV1toV4(CArchive& ar, int version);
    void LoadOldPrices(CArchive& ar);
    void StoreV11(CArchive& ar);
    BOOL ReplaceAlerts(TPriceAlert* alerts, int count);
    void CreateRealTimeNet();
    void LinkTradeSysParams();

    int m_NextAlertId = 1;
};
