#include "foundation/analysis/StockAnalysis.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <new>
#include <string>
#include <utility>

#include "foundation/base/StringHelpers.h"
#include "foundation/data/DataTable.h"
#include "foundation/files/FileHeader.h"
#include "foundation/net/HtmlExtraction.h"
#include "foundation/system/COMContainer.h"
#include "foundation/system/CoInitializer.h"
#include "foundation/system/ServerCreation.h"
#include "foundation/time/DateText.h"
#include "foundation/time/MarketTimeFrame.h"
#include "platform/core/ArchiveException.h"
#include "platform/core/Clock.h"
#include "platform/core/ComPtr.h"
#include "platform/core/Sync.h"

const char* const kModuleTableMarker = "<table class=\"yfnc_datamodoutline1\"";
const char* const kStatementTableMarker = "<table class=\"yfnc_tabledata1\"";

namespace {

const char* const kRecordName = "CStockAnalysis";
constexpr int kThrow = 1;
constexpr int kKeyStatisticsLink = 14;
constexpr int kMinimumPageBytes = 1000;
constexpr int kShortPageRetries = 3;
constexpr DWORD kShortPageWaitMs = 500;
constexpr int kQuoteFromTickerbook = 1;
constexpr SHORT kQuoteFromWeb = 2;
constexpr int kStreamingQuoteSource = 1;
constexpr __time64_t kSecondsPerDay = 86400;
constexpr __time64_t kStaleShortInterestDays = 30;
constexpr int kEarlyMinutes = 15;

std::mutex& RetryWaitLock()
{
    static std::mutex lock;
    return lock;
}

CStockAnalysis::RetryWait& CurrentRetryWait()
{
    static CStockAnalysis::RetryWait wait;
    return wait;
}

// The wait before asking again; FALSE when the request was stopped before or during it. Without
// a wait of the caller's the web layer's wait ends as soon as the request is stopped.
BOOL WaitBeforeRetry(const CWebRequest& request)
{
    CStockAnalysis::RetryWait wait;
    {
        std::lock_guard lock(RetryWaitLock());
        wait = CurrentRetryWait();
    }
    if (!wait) return WaitUnlessStopped(&request, kShortPageWaitMs);
    wait(kShortPageWaitMs);
    return request.IsStopped() ? FALSE : TRUE;
}

double Clamp(double value, double low, double high)
{
    return std::min(std::max(value, low), high);
}

CString Lowered(CString text)
{
    text.MakeLower();
    return text;
}

bool Contains(const CString& text, const CString& part)
{
    return part.IsEmpty() || text.Find(part) >= 0;
}

bool Lacks(const CString& text, const CString& part)
{
    return part.IsEmpty() || text.Find(part) < 0;
}

CString BufferText(const BYTE* buffer, int bytes)
{
    if (!buffer || bytes <= 0) return CString();
    return CString(reinterpret_cast<const char*>(buffer), bytes);
}

// The cell's number, or false when nothing but letters (or nothing at all) is in it.
bool CellNumber(CString cell, double factor, double& value)
{
    if (cell.IsEmpty()) return false;
    CString digits = cell;
    RemoveLetters(digits);
    if (digits.IsEmpty()) return false;
    value = ParseScaledNumber(cell) * factor;
    return true;
}

// Whether the first place of the marker closes an open "<h2>" heading: the name is read back to
// the heading's start, and without one it would be the whole page before the marker.
bool IsInHeading(const CString& lowerPage, const CString& marker)
{
    const std::string page = lowerPage.GetString();
    const size_t at = page.find(marker.GetString());
    if (at == std::string::npos || at == 0) return false;
    const size_t open = page.rfind("<h2>", at - 1);
    if (open == std::string::npos) return false;
    const size_t close = page.find("</h2>", open);
    return close == std::string::npos || close >= at;
}

// Whether the short interest's "as of" date lies more than the stale days before the time stamp.
// Both come from files: a difference beyond 64 bits is far beyond the limit in its direction.
bool IsStaleShortInterest(__time64_t stamp, __time64_t asOf)
{
    __time64_t age = 0;
    if (__builtin_sub_overflow(stamp, asOf, &age)) return stamp > asOf;
    return age / kSecondsPerDay > kStaleShortInterestDays;
}

int ClampToInt(double value)
{
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(value);
}

// Member lists of the stored forms, in their stored order.
using DoubleMember = double TStockAnalysisValues::*;
using IntMember = int TStockAnalysisValues::*;
using DateMember = __time64_t TStockAnalysisValues::*;
using V = TStockAnalysisValues;

const DoubleMember kCurrentDoubles[] = {
    &V::AvgVol3Month,
    &V::SharesShort,
    &V::Week52Change,
    &V::DividendYield,
    &V::AvgVol10Day,
    &V::Beta,
    &V::BookValuePerShare,
    &V::CurrentRatio,
    &V::TotalDebtToEquity,
    &V::EBITDA,
    &V::EnterpriseValue,
    &V::DilutedEPS,
    &V::FloatShares,
    &V::GrossProfit,
    &V::LastSplitRatio,
    &V::MarketCap,
    &V::NetIncomeAvlToCommon,
    &V::OperatingMargin,
    &V::HeldByInsiders,
    &V::HeldByInstitutions,
    &V::PriceToBook,
    &V::TrailingPE,
    &V::PriceToSales,
    &V::SharesShortPriorMonth,
    &V::ProfitMargin,
    &V::ReturnOnAssets,
    &V::ReturnOnEquity,
    &V::Revenue,
    &V::QtrlyRevenueGrowth,
    &V::SharesOutstanding,
    &V::TotalCash,
    &V::TotalDebt,
};
const DateMember kCurrentDates[] = {&V::DividendPayDate, &V::ExDivDate, &V::LastSplitDate, &V::StatsAsOfDate};
const IntMember kCurrentFlags[] = {
    &V::AvgVol10DayValid,     &V::AvgVol3MonthValid,   &V::BetaValid,         &V::FloatSharesValid,
    &V::OperatingMarginValid, &V::PriceToBookValid,    &V::ProfitMarginValid, &V::SharesOutstandingValid,
    &V::Week52ChangeValid,    &V::Week52RangeValid,    &V::BookValueValid,    &V::DebtToEquityValid,
    &V::ReturnOnAssetsValid,  &V::ReturnOnEquityValid, &V::SharesShortValid,  &V::MarketCapValid,
    &V::AvgVolumesValid,
};

const DoubleMember kOldDoubles[] = {
    &V::MarketCap,
    &V::EnterpriseValue,
    &V::TrailingPE,
    &V::PriceToSales,
    &V::PriceToBook,
    &V::ProfitMargin,
    &V::OperatingMargin,
    &V::ReturnOnAssets,
    &V::ReturnOnEquity,
    &V::Revenue,
    &V::QtrlyRevenueGrowth,
    &V::GrossProfit,
    &V::EBITDA,
    &V::NetIncomeAvlToCommon,
    &V::DilutedEPS,
    &V::TotalCash,
    &V::TotalDebt,
    &V::TotalDebtToEquity,
    &V::CurrentRatio,
    &V::BookValuePerShare,
    &V::Beta,
    &V::Week52Change,
    &V::AvgVol10Day,
    &V::AvgVol3Month,
    &V::SharesShort,
    &V::SharesShortPriorMonth,
    &V::SharesOutstanding,
    &V::FloatShares,
    &V::HeldByInstitutions,
    &V::HeldByInsiders,
    &V::DividendYield,
};
const DateMember kOldDates[] = {&V::StatsAsOfDate, &V::DividendPayDate, &V::ExDivDate};
const IntMember kOldFoundFlags[] = {
    &V::FloatSharesValid, &V::SharesOutstandingValid, &V::BetaValid,         &V::ProfitMarginValid,
    &V::PriceToBookValid, &V::AvgVol10DayValid,       &V::AvgVol3MonthValid, &V::OperatingMarginValid,
};
const IntMember kOldTermFlags[] = {
    &V::MarketCapValid,    &V::ReturnOnAssetsValid, &V::ReturnOnEquityValid,
    &V::DebtToEquityValid, &V::BookValueValid,      &V::Week52ChangeValid,
    &V::Week52RangeValid,  &V::AvgVolumesValid,     &V::SharesShortValid,
};
constexpr int kOldIgnoredDoubles = 4;
constexpr int kOldIgnoredIntsAfterFound = 3;
constexpr int kOldIgnoredIntsAfterTerms = 2;

template <class T> T ReadValue(CArchive& ar)
{
    T value{};
    ar >> value;
    return value;
}

__time64_t ReadDate(CArchive& ar)
{
    return ReadValue<CTime>(ar).GetTime();
}

void SkipDoubles(CArchive& ar, int n)
{
    for (int i = 0; i < n; ++i)
        ReadValue<double>(ar);
}

void SkipInts(CArchive& ar, int n)
{
    for (int i = 0; i < n; ++i)
        ReadValue<int>(ar);
}

} // namespace

CStockAnalysis::RetryWait CStockAnalysis::SetRetryWait(RetryWait wait)
{
    std::lock_guard lock(RetryWaitLock());
    return std::exchange(CurrentRetryWait(), std::move(wait));
}

CStockAnalysis::CStockAnalysis()
{
    ClearValues();
}

CStockAnalysis::~CStockAnalysis() = default;

CStockAnalysis& CStockAnalysis::operator=(const CStockAnalysis& other)
{
    if (this == &other) return *this;
    Symbol = other.Symbol;
    TimeStamp = other.TimeStamp;
    Quote = other.Quote;
    News.resize(other.News.size());
    for (size_t i = 0; i < other.News.size(); ++i)
        News[i] = other.News[i];
    CompanyName = other.CompanyName;
    static_cast<TStockAnalysisValues&>(*this) = other;
    ProxySettings = other.ProxySettings;
    return *this;
}

void CStockAnalysis::ClearValues()
{
    Symbol.Empty();
    CompanyName.Empty();
    TimeStamp = QxNow();
    Quote.Reset();
    News.clear();
    static_cast<TStockAnalysisValues&>(*this) = TStockAnalysisValues();
}

// ---- quote ---------------------------------------------------------------------------------------

int CStockAnalysis::RetrieveQuote(stConnectionParams* connection, CCOMContainer* container)
{
    if (Symbol.IsEmpty()) return 0;
    TimeStamp = QxNow();
    Quote.Symbol = Symbol;
    if (container && container->m_pTickerbook) {
        if (container->m_pTickerbook->GetQuote(kQuoteFromTickerbook, connection, &Quote) != S_OK) return 0;
        if (Quote.AvgVolume == -1) Quote.AvgVolume = Quote.AvgVolume2;
        EstimateDayVolume();
        return 1;
    }
    CCoInitializer com(COINIT_MULTITHREADED);
    ComPtr<IFetchlink> fetchlink;
    if (FAILED(CreateServerInstance(CLSID_Fetchlink, IID_IFetchlink,
                                    reinterpret_cast<void**>(fetchlink.GetAddressOf()), "Fetchlink.dll",
                                    "\"Fetchlink\"", &com)) ||
        !fetchlink)
        return 0;
    return fetchlink->GetQuote(kQuoteFromWeb, connection, &Quote) == S_OK ? 1 : 0;
}

void CStockAnalysis::EstimateDayVolume()
{
    Quote.ProjectedVolume = 0;
    if (Quote.AvgVolume <= 0) return;
    const __time64_t open = GetTradingDayOpen(nullptr).GetTime();
    const __time64_t close = GetTradingDayClose(nullptr).GetTime();
    const __time64_t elapsed = (Quote.QuoteTime.Get().GetTime().GetTime() - open) / 60;
    const int volume = Quote.Volume;
    if (elapsed < kEarlyMinutes) {
        if (volume != 0) Quote.ProjectedVolume = Quote.AvgVolume;
        return;
    }
    if (volume == 0) return;
    const __time64_t session = (close - open) / 60;
    Quote.ProjectedVolume =
        elapsed > session
            ? volume
            : ClampToInt(std::trunc(static_cast<double>(session) / static_cast<double>(elapsed) * volume));
}

// ---- pages ---------------------------------------------------------------------------------------

int CStockAnalysis::RunPageRequest(CString& page)
{
    if (!WebLinks.RetrieveWebRequest(&WebRequest)) {
        WebRequest.m_pBuffer = nullptr;
        WebRequest.m_nBufferSize = 0;
        WebRequest.m_nBytesRead = 0;
        WebRequest.m_dwStatus = 0;
        return 0;
    }
    page = Lowered(BufferText(WebRequest.m_pBuffer, WebRequest.m_nBytesRead));
    return 1;
}

int CStockAnalysis::RetrievePage(BYTE** buffer, int* capacity, int* received, int minSize, const CString& url,
                                 const CString& required, const CString& error, CString& page)
{
    page.Empty();
    if (received) *received = 0;
    if (!buffer || !capacity) return 0;
    if (!*buffer) {
        *buffer = new (std::nothrow) BYTE[kStockAnalysisPageBytes + 1]();
        if (!*buffer) return 0;
        *capacity = kStockAnalysisPageBytes;
    }
    minSize = std::min(minSize, *capacity);

    // The request borrows the caller's buffer for the call; a buffer it owned goes first.
    if (WebRequest.m_bBufferOwned) delete[] WebRequest.m_pBuffer;
    WebRequest.m_bBufferOwned = 0;
    WebRequest.m_strURL = url;
    WebRequest.m_pBuffer = *buffer;
    WebRequest.m_nBufferSize = *capacity;
    WebRequest.m_Proxy = ProxySettings;
    WebRequest.ClearBuffer();
    if (!RunPageRequest(page)) return 0;

    // A short answer that looks right may be a page still being built: ask again a few times.
    for (int retries = 0; WebRequest.m_bSuccess && !WebRequest.m_bOffline && !WebRequest.m_bCut &&
                          WebRequest.m_nBytesRead < kMinimumPageBytes && Contains(page, required) &&
                          Lacks(page, error);) {
        if (++retries > kShortPageRetries) break;
        if (!WaitBeforeRetry(WebRequest)) return 0;
        WebRequest.ClearBuffer();
        if (!RunPageRequest(page)) return 0;
    }

    const int bytes = WebRequest.m_nBytesRead;
    WebRequest.m_pBuffer = nullptr;
    WebRequest.m_nBufferSize = 0;
    if (received) *received = bytes;
    const int result = bytes > minSize && Contains(page, required) && Lacks(page, error) ? 1 : 0;
    WebRequest.m_dwStatus = static_cast<DWORD>(result);
    return result;
}

int CStockAnalysis::ReadTableAfter(CDataTable& table, const CString& marker, const CString& page,
                                   int& position)
{
    const int c = position < 0 ? -1 : page.Find(marker, position);
    position = -1;
    if (c < 0) return 0;
    const int d = page.Find("<table", c + 1);
    int e = page.Find("/table>", c);
    if (e >= 0 && d >= 0 && e < d) e = page.Find("/table>", d);
    if (d < 0 || e <= d) return 0;
    position = d;
    CString csv;
    HtmlTableToCsv(page.Mid(d, e - d), csv, nullptr, FALSE, FALSE, FALSE);
    if (csv.IsEmpty()) return 0;
    return table.LoadText(csv.GetString(), csv.GetLength(), FALSE) == CGenericDataParser::kRead ? 1 : 0;
}

int CStockAnalysis::ReadRowValues(double* destination, int count, const CDataTable& table,
                                  const CString& label, double factor, int columnOffset, BOOL exact)
{
    const int line = table.FindLine(label, exact);
    if (!destination || line < 0 || table.GetLine(line).IsEmpty()) return 0;
    int result = 0;
    for (int n = 0; n < count; ++n) {
        double value = 0;
        result = CellNumber(table.GetField(line, columnOffset + n + 1, TRUE), factor, value) ? 1 : 0;
        if (result) destination[n] = value;
    }
    return result;
}

int CStockAnalysis::ReadRowFloats(float* destination, int count, const CDataTable& table,
                                  const CString& label, double factor, int columnOffset, BOOL exact)
{
    if (!destination || count <= 0) return 0;
    std::vector<double> values(destination, destination + count);
    const int result = ReadRowValues(values.data(), count, table, label, factor, columnOffset, exact);
    for (int n = 0; n < count; ++n)
        destination[n] = static_cast<float>(values[static_cast<size_t>(n)]);
    return result;
}

int CStockAnalysis::ReadRowTexts(CString* destination, int count, const CDataTable& table,
                                 const CString& label, int columnOffset, BOOL exact)
{
    const int line = table.FindLine(label, exact);
    if (!destination || line < 0 || table.GetLine(line).IsEmpty()) return 0;
    int result = 0;
    for (int n = 0; n < count; ++n) {
        const CString cell = table.GetField(line, columnOffset + n + 1, TRUE);
        result = !cell.IsEmpty() && cell.CompareNoCase("N/A") != 0 ? 1 : 0;
        if (result) destination[n] = cell;
    }
    return result;
}

// ---- key statistics ------------------------------------------------------------------------------

int CStockAnalysis::RetrieveKeyStatistics(BYTE** buffer, int* capacity, int* received, double* sum,
                                          int* count)
{
    KeyStatisticsValid = 0;
    if (Symbol.IsEmpty()) return 0;
    TWebLinkQuery query(Symbol, kKeyStatisticsLink, 1, 0, 0);
    const CString url = WebLinks.GetLinkURL(query);
    if (url.IsEmpty()) return 0;
    CString page;
    int got = 0;
    const int retrieved =
        RetrievePage(buffer, capacity, &got, kMinimumPageBytes, url, "key statistics", "there is no", page);
    if (received) *received = got;
    if (!retrieved) return 0;
    return ReadKeyStatisticsPage(BufferText(*buffer, got), sum, count);
}

int CStockAnalysis::ReadKeyStatisticsPage(CString body, double* sum, int* count)
{
    KeyStatisticsValid = 0;
    body.Replace("\n", " ");
    ExtractHtmlBody(body);
    const CString lowerBody = Lowered(body);

    CString marker;
    marker.Format(" (%s)<", Symbol.GetString());
    marker.MakeLower();
    CString heading;
    if (IsInHeading(lowerBody, marker) &&
        ExtractTaggedText(heading, lowerBody, body, marker, "h2", 1, 1, 0, 1)) {
        heading.Trim();
        if (!heading.IsEmpty()) CompanyName = heading;
    }

    CString joined;
    for (int position = 0; position >= 0;) {
        CDataTable part;
        if (ReadTableAfter(part, kModuleTableMarker, lowerBody, position))
            for (int i = 0; i < part.m_nLineCount; ++i) {
                joined += part.GetLine(i);
                joined += "\r\n";
            }
        if (position >= 0) ++position;
    }
    if (joined.IsEmpty()) return 0;
    CDataTable table;
    if (table.LoadText(joined.GetString(), joined.GetLength(), FALSE) != CGenericDataParser::kRead) return 0;

    ReadKeyStatisticsRows(table);
    ReadHoldingsAndDates(table, lowerBody);
    ComputeDerivedValues();
    if (Quote.AvgVolume < 1 && AvgVol10Day > 0) {
        Quote.AvgVolume = ClampToInt(AvgVol10Day);
        EstimateDayVolume();
    }
    return AnalyzeKeyStatistics(sum, count);
}

void CStockAnalysis::ReadKeyStatisticsRows(const CDataTable& table)
{
    const auto row = [&](const char* label, BOOL exact, double& destination) {
        return ReadRowValues(&destination, 1, table, label, 1.0, 0, exact);
    };
    constexpr BOOL kExact = TRUE;
    constexpr BOOL kContains = FALSE;

    int found = row("market cap (intraday)", kContains, MarketCap);
    MarketCapValid = RevenueComparisonValid = NetIncomeComparisonValid = EBITDAComparisonValid = found;
    found = row("enterprise value", kContains, EnterpriseValue);
    MarketCapValid &= found && EnterpriseValue != 0;
    DebtToEquityValid = found;
    ReturnOnAssetsValid = row("return on assets (ttm):", kExact, ReturnOnAssets);
    ReturnOnEquityValid = row("return on equity (ttm):", kExact, ReturnOnEquity);
    found = row("total debt/equity (mrq):", kExact, TotalDebtToEquity);
    DebtToEquityValid &= found && EnterpriseValue != 0;
    found = row("book value per share (mrq):", kExact, BookValuePerShare);
    BookValueValid = found && BookValuePerShare != 0 && Quote.Last != 0;
    found = row("52-week change", kContains, Week52Change);
    Week52ChangeValid = found && Week52Change != 0;
    AvgVol10DayValid = AvgVolumesValid = row("avg vol (10 day)", kContains, AvgVol10Day);
    AvgVol3MonthValid = row("avg vol (3 month)", kContains, AvgVol3Month);
    AvgVolumesValid &= AvgVol3MonthValid;
    SharesShortValid = row("shares short", kContains, SharesShort);
    found = row("shares short (prior month)", kContains, SharesShortPriorMonth);
    SharesShortValid &= found && SharesShortPriorMonth != 0;
    RevenueGrowthValid = row("qtrly revenue growth (yoy):", kExact, QtrlyRevenueGrowth);
    OperatingMarginValid = row("operating margin (ttm):", kExact, OperatingMargin);
    PriceToSalesValid = row("price/sales (ttm):", kExact, PriceToSales);
    PEValid = row("trailing p/e (ttm, intraday):", kExact, TrailingPE);
    RevenueComparisonValid &= row("revenue (ttm):", kExact, Revenue);
    ProfitMarginValid = row("profit margin (ttm):", kExact, ProfitMargin);
    PriceToBookValid = row("price/book (mrq):", kExact, PriceToBook);
    BetaValid = row("beta:", kExact, Beta);
    row("gross profit (ttm):", kExact, GrossProfit);
    row("ebitda (ttm)  6  :", kExact, EBITDA);
    row("net income avl to common (ttm):", kExact, NetIncomeAvlToCommon);
    row("diluted eps (ttm):", kExact, DilutedEPS);
    row("total cash (mrq):", kExact, TotalCash);
    row("total debt (mrq):", kExact, TotalDebt);
    row("current ratio (mrq):", kExact, CurrentRatio);

    // A streamed quote's own 52-week range is the better one.
    if (Quote.QuoteSource == kStreamingQuoteSource && Quote.Week52High != 0 && Quote.Week52Low != 0) {
        Week52RangeValid = 1;
    } else {
        float high = Quote.Week52High;
        float low = Quote.Week52Low;
        const int highFound = ReadRowFloats(&high, 1, table, "52-week high", 1.0, 0, kContains);
        const int lowFound = ReadRowFloats(&low, 1, table, "52-week low", 1.0, 0, kContains);
        Quote.Week52High = high;
        Quote.Week52Low = low;
        Week52RangeValid = highFound && lowFound && high != 0 && low != 0;
    }

    SharesOutstandingValid = row("shares outstanding", kContains, SharesOutstanding);
    FloatSharesValid = row("float:", kExact, FloatShares);
    if (!FloatSharesValid && SharesOutstandingValid) {
        FloatShares = SharesOutstanding;
        FloatSharesValid = 1;
    }
    row("held by institutions", kContains, HeldByInstitutions);
    row("held by insiders", kContains, HeldByInsiders);
    row("trailing annual dividend yield", kContains, DividendYield);
}

void CStockAnalysis::ReadHoldingsAndDates(const CDataTable& table, const CString& lowerBody)
{
    CString asOf;
    ExtractTaggedText(asOf, lowerBody, CString(), "(as of ", "/td", 1, 0, 0, 1);
    const int close = asOf.Find(')');
    if (close >= 0) asOf = asOf.Left(close);

    CString dividendDate, exDividendDate, splitFactor, splitDate;
    ReadRowTexts(&dividendDate, 1, table, "dividend date", 0, FALSE);
    ReadRowTexts(&exDividendDate, 1, table, "ex-dividend date", 0, FALSE);
    ReadRowTexts(&splitFactor, 1, table, "last split factor", 0, FALSE);
    ReadRowTexts(&splitDate, 1, table, "last split date", 0, FALSE);
    for (CString* text : {&asOf, &dividendDate, &exDividendDate, &splitFactor, &splitDate})
        text->Trim();

    LastSplitRatio = 0;
    const int colon = splitFactor.Find(':');
    if (colon > 0) {
        const int after = std::atoi(splitFactor.Mid(colon + 1).GetString());
        if (after != 0)
            LastSplitRatio = static_cast<double>(std::atoi(splitFactor.Left(colon).GetString())) / after;
    }

    // The page writes debt/equity as a percentage, with or without its sign.
    if (DebtToEquityValid) {
        CString ratio;
        ReadRowTexts(&ratio, 1, table, "total debt/equity (mrq):", 0, FALSE);
        if (!ratio.IsEmpty() && ratio.Find('%') < 0) TotalDebtToEquity /= 100.0;
    }

    StatsAsOfDate = ParseDateText(asOf).GetTime();
    DividendPayDate = ParseDateText(dividendDate).GetTime();
    ExDivDate = ParseDateText(exDividendDate).GetTime();
    LastSplitDate = ParseDateText(splitDate).GetTime();
}

void CStockAnalysis::ComputeDerivedValues()
{
    const double f = FloatShares;
    ShortToFloat = f != 0 ? SharesShort / f : 0;
    AvgVol3MonthToFloat = f != 0 ? AvgVol3Month / f : 0;
    VolumeTrend = AvgVol10Day != 0 ? (AvgVol10Day - AvgVol3Month) / AvgVol10Day : 0;
    InstitutionsToFloat = f != 0 ? HeldByInstitutions * SharesOutstanding / f : HeldByInstitutions;
    InsidersToFloat = f != 0 ? SharesOutstanding * HeldByInsiders / f : HeldByInsiders;
}

int CStockAnalysis::AnalyzeKeyStatistics(double* sum, int* count)
{
    KeyStatisticsScore = 0;
    const double last = Quote.Last;
    const double high = Quote.Week52High;
    const double low = Quote.Week52Low;
    struct Term {
        int valid;
        double& term;
        double value;
    };
    // Values are computed only for valid terms: the divisors are guarded by the flags.
    const Term terms[] = {
        {MarketCapValid, EnterpriseValueTerm,
         MarketCapValid ? (EnterpriseValue - MarketCap) / EnterpriseValue : 0},
        {ReturnOnAssetsValid, ReturnOnAssetsTerm, 5 * ReturnOnAssets},
        {ReturnOnEquityValid, ReturnOnEquityTerm, 5 * ReturnOnEquity},
        {DebtToEquityValid, DebtToEquityTerm, 1 - TotalDebtToEquity},
        {BookValueValid, BookValueTerm, BookValueValid ? (BookValuePerShare - last) / BookValuePerShare : 0},
        {Week52ChangeValid, Week52ChangeTerm, -Week52Change},
        {Week52RangeValid, Week52RangeTerm, high == low ? 1.0 : 1 - 2 * (last - low) / (high - low)},
        {AvgVolumesValid, VolumeTrendTerm, VolumeTrend},
        {SharesShortValid, SharesShortTerm,
         SharesShortValid ? (SharesShortPriorMonth - SharesShort) / SharesShortPriorMonth : 0},
    };
    int n = 0;
    for (const Term& t : terms)
        if (t.valid) {
            t.term = t.value;
            ++n;
        }
    KeyStatisticsValid = n > 0;
    if (n == 0) return 0;

    if (IsStaleShortInterest(TimeStamp, StatsAsOfDate)) SharesShortTerm *= 0.5;
    double total = 0;
    for (const Term& t : terms) {
        t.term = Clamp(t.term, -1, 1);
        total += t.term;
    }
    if (sum) *sum += total;
    if (count) *count += n;
    double score = total / n;
    if (InstitutionsToFloat > 0.6) score += (InstitutionsToFloat - 0.3) / 0.7 * 0.4;
    if (HeldByInsiders > 0.3) score += (HeldByInsiders - 0.3) / 0.7 * 0.35;
    KeyStatisticsScore = Clamp(score, -1, 1);
    return KeyStatisticsValid;
}

// ---- archive -------------------------------------------------------------------------------------

void CStockAnalysis::Serialize(CArchive& ar)
{
    int version = kStockAnalysisVersion;
    SerializeRangedInt(ar, version, TRange<int>(1, kStockAnalysisVersion), kThrow, kRecordName);
    if (ar.IsStoring()) {
        ar << CompanyName << Symbol;
        for (DoubleMember m : kCurrentDoubles)
            ar << this->*m;
        for (DateMember m : kCurrentDates)
            ar << CTime(this->*m);
        for (IntMember m : kCurrentFlags)
            ar << this->*m;
        Quote.Serialize(ar);
        return;
    }
    if (version < kStockAnalysisVersion) {
        SerializeV2AndPrior(ar, version);
        return;
    }
    ar >> CompanyName >> Symbol;
    for (DoubleMember m : kCurrentDoubles)
        ar >> this->*m;
    for (DateMember m : kCurrentDates)
        this->*m = ReadDate(ar);
    for (IntMember m : kCurrentFlags)
        ar >> this->*m;
    Quote.Serialize(ar);
    ComputeDerivedValues();
    double sum = 0;
    int count = 0;
    AnalyzeKeyStatistics(&sum, &count);
}

void CStockAnalysis::SerializeV2AndPrior(CArchive& ar, int version)
{
    if (ar.IsStoring()) AfxThrowArchiveException(CArchiveException::badClass, "CStockAnalysis V2 and Prior");
    ar >> CompanyName;
    for (DoubleMember m : kOldDoubles)
        ar >> this->*m;
    SkipDoubles(ar, kOldIgnoredDoubles);
    for (DateMember m : kOldDates)
        this->*m = ReadDate(ar);
    for (IntMember m : kOldFoundFlags)
        ar >> this->*m;
    SkipInts(ar, kOldIgnoredIntsAfterFound);
    for (IntMember m : kOldTermFlags)
        ar >> this->*m;
    SkipInts(ar, kOldIgnoredIntsAfterTerms);
    if (version >= 2) {
        ar >> Symbol;
        Quote.Serialize(ar);
    }
    LastSplitRatio = 0;
    LastSplitDate = 0;
    ComputeDerivedValues();
    double sum = 0;
    int count = 0;
    AnalyzeKeyStatistics(&sum, &count);
}
