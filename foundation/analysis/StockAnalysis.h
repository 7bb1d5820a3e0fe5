// CStockAnalysis: the fundamental picture of one security read from the finance portal's pages,
// the ratios derived from it and the scores that condense each page into a value between -1
// (unfavourable) and 1 (favourable). The record runs on its caller's thread and has no lock.
//
// Readers in other deliverables reach the record through its address and use its named members;
// the record's memory layout is this build's own.
#pragma once

#include <functional>
#include <vector>

#include "foundation/market/NewsArticle.h"
#include "foundation/market/TFinancialQuote.h"
#include "foundation/net/OnlineChecks.h"
#include "interfaces/TProxySettings.h"
#include "platform/core/Archive.h"
#include "platform/core/String.h"

class CCOMContainer;
class CDataTable;

constexpr int kStockAnalysisVersion = 3;
// The page buffer a retrieval allocates when its caller has none: this many usable bytes, and
// one more for the terminating zero.
constexpr int kStockAnalysisPageBytes = 100000;

// The values the pages give and the scores computed from them, in the order of the record's data
// model. Plain numbers only: clearing is a value reset and copying a plain copy.
struct TStockAnalysisValues {
    // Key statistics. Percentages are fractions (12.5% is 0.125).
    double MarketCap = 0, EnterpriseValue = 0, TrailingPE = 0, PriceToSales = 0, PriceToBook = 0;
    double ProfitMargin = 0, OperatingMargin = 0, ReturnOnAssets = 0, ReturnOnEquity = 0, Revenue = 0;
    double QtrlyRevenueGrowth = 0, GrossProfit = 0, EBITDA = 0, NetIncomeAvlToCommon = 0, DilutedEPS = 0;
    double TotalCash = 0, TotalDebt = 0, TotalDebtToEquity = 0, CurrentRatio = 0, BookValuePerShare = 0;
    double Beta = 0, Week52Change = 0, AvgVol10Day = 0, AvgVol3Month = 0;
    double AvgVol3MonthToFloat = 0; // derived
    double VolumeTrend = 0;         // derived
    double SharesShort = 0, SharesShortPriorMonth = 0;
    double ShortToFloat = 0; // derived
    double SharesOutstanding = 0, FloatShares = 0;
    double InstitutionsToFloat = 0; // derived
    double HeldByInstitutions = 0, HeldByInsiders = 0;
    double InsidersToFloat = 0; // derived
    double DividendYield = 0, LastSplitRatio = 0;
    // Dates as 64-bit times; 0 when unknown. StatsAsOfDate is the short interest's "as of" date.
    __time64_t StatsAsOfDate = 0, DividendPayDate = 0, ExDivDate = 0, LastSplitDate = 0;

    // Key-statistics terms and score.
    double EnterpriseValueTerm = 0, ReturnOnAssetsTerm = 0, ReturnOnEquityTerm = 0, DebtToEquityTerm = 0;
    double BookValueTerm = 0, Week52ChangeTerm = 0, Week52RangeTerm = 0, VolumeTrendTerm = 0;
    double SharesShortTerm = 0, KeyStatisticsScore = 0;

    // Key-statistics flags: the first seven say a value was found, the next nine that a term is
    // valid (MarketCapValid is the enterprise-value term's), the last that the page was analysed.
    int FloatSharesValid = 0, SharesOutstandingValid = 0, BetaValid = 0, ProfitMarginValid = 0;
    int PriceToBookValid = 0, AvgVol10DayValid = 0, AvgVol3MonthValid = 0;
    int MarketCapValid = 0, ReturnOnAssetsValid = 0, ReturnOnEquityValid = 0, DebtToEquityValid = 0;
    int BookValueValid = 0, Week52ChangeValid = 0, Week52RangeValid = 0, AvgVolumesValid = 0;
    int SharesShortValid = 0, KeyStatisticsValid = 0;

    // Industry figures from the competitors page.
    double IndustryMarketCap = 0, IndustryRevenue = 0, IndustryQtrlyRevenueGrowth = 0, GrossMargin = 0;
    double IndustryGrossMargin = 0, IndustryEBITDA = 0, IndustryOperatingMargin = 0, IndustryNetIncome = 0;
    double IndustryPE = 0, IndustryPriceToSales = 0;

    // Competitor terms and score. SizeRatio is the own over the industry market capitalisation,
    // ExpectedValue the last industry figure scaled by it.
    double GrossMarginTerm = 0, RevenueGrowthTerm = 0, OperatingMarginTerm = 0, PriceToSalesTerm = 0;
    double PETerm = 0, SizeRatio = 0, ExpectedValue = 0, RevenueTerm = 0, NetIncomeTerm = 0, EBITDATerm = 0;
    double CompetitorsScore = 0;

    // Competitor flags; the key-statistics page sets several of them.
    int GrossMarginValid = 0, RevenueGrowthValid = 0, OperatingMarginValid = 0, PriceToSalesValid = 0;
    int PEValid = 0, RevenueComparisonValid = 0, NetIncomeComparisonValid = 0, EBITDAComparisonValid = 0;
    int CompetitorsValid = 0;

    // Analyst figures: recommendations from 1 (strong buy) to 5 (sell).
    double MeanRecommendation = 0, RecommendationChange = 0, ReferenceRecommendation1 = 0;
    double ReferenceRecommendation2 = 0, MeanTarget = 0, MedianTarget = 0, HighTarget = 0, LowTarget = 0;
    int BrokerCount = 0;
    // Four months, current first, of five counts each: strong buy, buy, hold, underperform, sell.
    int RecommendationTrends[20] = {};
    // The current month's weighted level and its change against each earlier month.
    double TrendValues[4] = {};

    // Analyst terms and score, and flags.
    double MeanRecommendationTerm = 0, RecommendationChangeTerm = 0, ReferenceTerm1 = 0, ReferenceTerm2 = 0;
    double MeanTargetTerm = 0, HighTargetTerm = 0, LowTargetTerm = 0, TrendTerm = 0, AnalystScore = 0;
    int MeanRecommendationValid = 0, RecommendationChangeValid = 0, Reference1Valid = 0, Reference2Valid = 0;
    int MeanTargetValid = 0, HighTargetValid = 0, LowTargetValid = 0, TrendsValid = 0, AnalystValid = 0;

    // Income statements, latest period first.
    int QuarterlyValid = 0;
    __time64_t QuarterlyDates[4] = {};
    double QtrTotalRevenue[4] = {}, QtrCostOfRevenue[4] = {}, QtrGrossProfit[4] = {};
    double QtrOperatingIncome[4] = {}, QtrNetIncome[4] = {};
    int AnnualValid = 0;
    __time64_t AnnualDates[3] = {};
    double AnnualTotalRevenue[3] = {}, AnnualCostOfRevenue[3] = {}, AnnualGrossProfit[3] = {};
    double AnnualOperatingIncome[3] = {}, AnnualNetIncome[3] = {};
    double QuarterlyTrend = 0, AnnualTrend = 0, IncomeScore = 0;
};

class CStockAnalysis : public TStockAnalysisValues {
public:
    // The wait between retries of a page that came back too short; tests record it instead.
    using RetryWait = std::function<void(DWORD milliseconds)>;
    static RetryWait SetRetryWait(RetryWait wait);

    CStockAnalysis();
    ~CStockAnalysis();
    CStockAnalysis(const CStockAnalysis&) = delete;
    // Every member but the web links and the web request, which stay the target's own.
    CStockAnalysis& operator=(const CStockAnalysis& other);

    // Texts and news emptied, the time stamp now, the quote reset, every value zeroed. The web
    // links, the web request and the proxy settings are kept.
    void ClearValues();
    void SetProxySettings(const TProxySettings& proxy) { ProxySettings = proxy; }

    // The quote from the container's security data object when it holds one, else from a
    // retrieval server object of this thread; 1 when a quote was received.
    int RetrieveQuote(stConnectionParams* connection, CCOMContainer* container);
    // The quote's projected volume for the whole day.
    void EstimateDayVolume();

    // Buffer arguments: the caller's buffer pointer (a buffer of kStockAnalysisPageBytes + 1
    // bytes is made with new[] when it is null; the caller frees it with delete[]), its usable
    // size, and the bytes received. Accumulators: a running sum of terms and their count, either
    // of which may be null. The result is the page's valid flag.
    int RetrieveKeyStatistics(BYTE** buffer, int* capacity, int* received, double* sum, int* count);
    // The reading and analysis of a key statistics page once it is here, in its original case.
    int ReadKeyStatisticsPage(CString page, double* sum, int* count);
    int AnalyzeKeyStatistics(double* sum, int* count);
    // The annual and then the quarterly income statement; 1 only when both were read.
    int RetrieveIncomeStatements(BYTE** buffer, int* capacity, int* received, double* sum, int* count);
    // Net income period by period: weight 6 for the quarters, 2 for the years. 1 when either
    // statement is valid.
    int AnalyzeIncomeStatements(double* sum, int* count);
    // The security against its industry; needs the key statistics read first.
    int RetrieveCompetitors(BYTE** buffer, int* capacity, int* received, double* sum, int* count);
    int AnalyzeCompetitors(double* sum, int* count);
    // The recommendation summary, price targets and recommendation trends.
    int RetrieveAnalystOpinion(BYTE** buffer, int* capacity, int* received, double* sum, int* count);
    int AnalyzeAnalystOpinion(double* sum, int* count);
    // The trend term of the four months' counts; adds 2 to terms when it succeeds. A month
    // without counts invalidates the trends.
    int AnalyzeRecommendationTrends(int* terms);
    // At most 10 headlines of the news list (link type 31); 1 when the list was read as a table.
    int RetrieveNews(BYTE** buffer, int* capacity, int* received);
    // The readers of the pages once they are here: the lower-cased statement, competitors and
    // analyst pages, and the news list as received. The analyst reader answers whether every
    // section was found; the news reader whether the list was read as a table.
    int ReadIncomeStatementPage(const CString& lowerPage, BOOL annual);
    int ReadCompetitorsPage(const CString& lowerPage);
    int ReadAnalystOpinionPage(const CString& lowerPage);
    int ReadNewsList(const CString& text);
    // The page scores combined: -1 .. 1, 0 when no page was valid.
    double GetOverallScore() const;

    // Stores version 3, loads versions 1 to 3; the quote follows in its own archive form.
    void Serialize(CArchive& ar);
    void SerializeV2AndPrior(CArchive& ar, int version);

    // ---- page reading, public for the other pages' readers --------------------------------------
    // Downloads a page into the buffer; page receives it lower-cased. 1 when more than minSize
    // bytes arrived, the page holds the required text and lacks the error text (empty texts are
    // not tested).
    int RetrievePage(BYTE** buffer, int* capacity, int* received, int minSize, const CString& url,
                     const CString& required, const CString& error, CString& page);
    // The table nested in the one that starts at the next marker from position; position becomes
    // that table's start, or -1 when there is none. 1 when the table was loaded.
    static int ReadTableAfter(CDataTable& table, const CString& marker, const CString& page, int& position);
    // count cells of the row whose label matches (exact, or contained in the row's label) into
    // destination, each cell's number times factor; cell n is field columnOffset + n + 1. A cell
    // without a number leaves its destination. The result is that of the last cell.
    static int ReadRowValues(double* destination, int count, const CDataTable& table, const CString& label,
                             double factor, int columnOffset, BOOL exact);
    static int ReadRowFloats(float* destination, int count, const CDataTable& table, const CString& label,
                             double factor, int columnOffset, BOOL exact);
    static int ReadRowTexts(CString* destination, int count, const CDataTable& table, const CString& label,
                            int columnOffset, BOOL exact);
    // The same into ints, truncated toward zero.
    static int ReadRowInts(int* destination, int count, const CDataTable& table, const CString& label,
                           double factor, int columnOffset, BOOL exact);
    // count date cells of the row (exact label); 1 when the row was found and not empty.
    static int ReadRowDates(__time64_t* destination, int count, const CDataTable& table,
                            const CString& label);
    // One month's column of the rows labelled in turn into counts[month * rows + row]; stops at the
    // first missing row or cell without a number. 1 when every row was stored.
    static int ReadTrendColumn(int* counts, int month, int rows, const CDataTable& table,
                               const CString* labels, double factor, int columnOffset, BOOL exact);

    CString Symbol;
    __time64_t TimeStamp = 0;
    TFinancialQuote Quote;
    CWebLinks WebLinks;
    CWebRequest WebRequest;
    std::vector<CNewsArticle> News;
    CString CompanyName;
    TProxySettings ProxySettings;

private:
    // The ratios per float share, the volume trend and the holdings per float.
    void ComputeDerivedValues();
    void ReadKeyStatisticsRows(const CDataTable& table);
    void ReadHoldingsAndDates(const CDataTable& table, const CString& lowerBody);
    int RunPageRequest(CString& page);
    // The address of a link type for the symbol; empty without a symbol or a link.
    CString PageURL(int link, int count = 10);
};

// The weighted level of a month's five recommendation shares (strong buy 2 … sell -2), or of their
// change against an earlier month's when one is given.
double WeightedRecommendation(const double* shares, const double* earlier = nullptr);
// count ints as doubles; always 1.
int CopyIntsToDoubles(double* destination, const int* source, int count);

// Markers that open the portal's data tables.
extern const char* const kModuleTableMarker;
extern const char* const kStatementTableMarker;
