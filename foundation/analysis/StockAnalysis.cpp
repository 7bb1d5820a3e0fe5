/*
 * Fetches a security's quote and web pages, reads the figures in them and scores them between -1
 * and 1. For a page, a Retrieve method builds the address, downloads through RetrievePage into a
 * buffer the caller keeps, and hands the text to a Read method that fills values and Valid flags.
 * Analyze methods turn flagged values into clamped terms and a score, and GetOverallScore combines
 * the four scores. The quote has to come before the key statistics, and those before the
 * competitors, whose flags they prepare. The archive holds raw figures and flags; loading computes
 * the key-statistics terms again.
 */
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

// Written in lower case because the page text is lowered before these are searched for.
const char* const kModuleTableMarker = "<table class=\"yfnc_datamodoutline1\"";
const char* const kStatementTableMarker = "<table class=\"yfnc_tabledata1\"";

namespace {

const char* const kRecordName = "CStockAnalysis";
constexpr int kThrow = 1;
// These link numbers choose the page in the query that PageURL builds.
constexpr int kKeyStatisticsLink = 14;
constexpr int kAnalystOpinionLink = 1;
constexpr int kCompetitorsLink = 7;
constexpr int kAnnualIncomeLink = 10;
constexpr int kQuarterlyIncomeLink = 11;
constexpr int kNewsLinksLink = 31;
constexpr int kMostNews = 10;
constexpr int kTrendMonths = 4;
constexpr int kTrendRows = 5;
// One weight for each recommendation row, from strong buy down to sell. The order has to match
// kLabels in ReadAnalystOpinionPage and the rows of RecommendationTrends.
constexpr double kRecommendationWeights[kTrendRows] = {2, 1, 0, -1, -2};
// Statement cells are multiplied by this, so a cell read as 1234 is stored as 1234000.
constexpr double kStatementFactor = 1000;
constexpr double kThinVolume = 200000;
constexpr int kMinimumPageBytes = 1000;
constexpr int kShortPageRetries = 3;
constexpr DWORD kShortPageWaitMs = 500;
constexpr int kQuoteFromTickerbook = 1;
constexpr SHORT kQuoteFromWeb = 2;
constexpr int kStreamingQuoteSource = 1;
constexpr __time64_t kSecondsPerDay = 86400;
constexpr __time64_t kStaleShortInterestDays = 30;
constexpr int kEarlyMinutes = 15;

// The lock and the wait are local statics, so they are made on first use and do not depend on the
// order in which other static objects start.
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
    // The wait is copied under the lock and called after the lock is released. Otherwise
    // SetRetryWait would block for the whole pause, and a wait that calls SetRetryWait itself
    // would deadlock.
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

// An empty part passes this test and also passes Lacks, so RetrievePage treats an empty phrase as
// no condition. RetrieveNews relies on that.
bool Contains(const CString& text, const CString& part)
{
    return part.IsEmpty() || text.Find(part) >= 0;
}

bool Lacks(const CString& text, const CString& part)
{
    return part.IsEmpty() || text.Find(part) < 0;
}

// The length is passed along, so the text needs no terminating zero in the buffer.
CString BufferText(const BYTE* buffer, int bytes)
{
    if (!buffer || bytes <= 0) return CString();
    return CString(reinterpret_cast<const char*>(buffer), bytes);
}

// The cell's number, or false when nothing but letters (or nothing at all) is in it.
bool CellNumber(CString cell, double factor, double& value)
{
    if (cell.IsEmpty()) return false;
    // The letterless copy only decides whether there is a number; the value is parsed from the
    // original cell. On false, value is not touched, so callers keep what they had.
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
    // A marker at 0 has nothing before it, and at - 1 would wrap to the largest size_t.
    if (at == std::string::npos || at == 0) return false;
    const size_t open = page.rfind("<h2>", at - 1);
    if (open == std::string::npos) return false;
    const size_t close = page.find("</h2>", open);
    // A heading that closes before the marker does not contain it. A heading that is never closed
    // is accepted.
    return close == std::string::npos || close >= at;
}

// Whether the short interest's "as of" date lies more than the stale days before the time stamp.
// Both come from files: a difference beyond 64 bits is far beyond the limit in its direction.
bool IsStaleShortInterest(__time64_t stamp, __time64_t asOf)
{
    __time64_t age = 0;
    if (__builtin_sub_overflow(stamp, asOf, &age)) return stamp > asOf;
    // Only whole days count: 30 days and 23 hours are 30 and not stale yet, 31 days are.
    return age / kSecondsPerDay > kStaleShortInterestDays;
}

// Converting NaN or a double outside the int range is undefined, so those cases are settled before
// the cast. NaN is tested first because it fails both comparisons. Other values lose their
// fraction: 2.9 gives 2 and -2.9 gives -2.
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

// Serialize writes and reads by this list, so its order is the file layout. Moving, adding or
// dropping an entry shifts everything after it in files already stored, unless the version changes
// too.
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
// The nine flags that AnalyzeKeyStatistics tests are here, so its score can be computed again
// after loading. AnnualValid, QuarterlyValid, CompetitorsValid and AnalystValid are not stored.
const IntMember kCurrentFlags[] = {
    &V::AvgVol10DayValid,     &V::AvgVol3MonthValid,   &V::BetaValid,         &V::FloatSharesValid,
    &V::OperatingMarginValid, &V::PriceToBookValid,    &V::ProfitMarginValid, &V::SharesOutstandingValid,
    &V::Week52ChangeValid,    &V::Week52RangeValid,    &V::BookValueValid,    &V::DebtToEquityValid,
    &V::ReturnOnAssetsValid,  &V::ReturnOnEquityValid, &V::SharesShortValid,  &V::MarketCapValid,
    &V::AvgVolumesValid,
};

// The older layout holds its figures in another order and without the split ratio, so it needs
// lists of its own.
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
// The old flags are split into two lists because ignored integers lie between them in the file.
const IntMember kOldFoundFlags[] = {
    &V::FloatSharesValid, &V::SharesOutstandingValid, &V::BetaValid,         &V::ProfitMarginValid,
    &V::PriceToBookValid, &V::AvgVol10DayValid,       &V::AvgVol3MonthValid, &V::OperatingMarginValid,
};
const IntMember kOldTermFlags[] = {
    &V::MarketCapValid,    &V::ReturnOnAssetsValid, &V::ReturnOnEquityValid,
    &V::DebtToEquityValid, &V::BookValueValid,      &V::Week52ChangeValid,
    &V::Week52RangeValid,  &V::AvgVolumesValid,     &V::SharesShortValid,
};
// The old layout holds these values, but loading drops them. They still have to be read so that
// the next read starts at the right place.
constexpr int kOldIgnoredDoubles = 4;
constexpr int kOldIgnoredIntsAfterFound = 3;
constexpr int kOldIgnoredIntsAfterTerms = 2;

template <class T> T ReadValue(CArchive& ar)
{
    T value{};
    ar >> value;
    return value;
}

// Dates lie in the archive as CTime, while the members hold plain seconds.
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

// The wait applies to every object, not to one. The former wait is returned so that a caller can
// put it back later, and an empty one restores the built-in wait.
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

// WebLinks and WebRequest are left alone, so the target keeps its own request and buffer state.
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
    // Copies the whole base part at once, so a figure added to TStockAnalysisValues needs no line
    // here.
    static_cast<TStockAnalysisValues&>(*this) = other;
    ProxySettings = other.ProxySettings;
    return *this;
}

// The proxy settings stay, as they do not depend on the symbol. The time stamp becomes now instead
// of zero, because the stale test of the short interest measures from it.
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
    // The tickerbook is asked when the container has one; otherwise a Fetchlink server is created
    // for this one call. The result is 1 only when the source answered S_OK.
    if (container && container->m_pTickerbook) {
        if (container->m_pTickerbook->GetQuote(kQuoteFromTickerbook, connection, &Quote) != S_OK) return 0;
        // -1 marks a missing average, and the second average takes its place before the projection
        // needs it.
        if (Quote.AvgVolume == -1) Quote.AvgVolume = Quote.AvgVolume2;
        EstimateDayVolume();
        return 1;
    }
    // Declared before the pointer so that it is destroyed after it: the interface has to be
    // released while COM is still initialised.
    CCoInitializer com(COINIT_MULTITHREADED);
    ComPtr<IFetchlink> fetchlink;
    if (FAILED(CreateServerInstance(CLSID_Fetchlink, IID_IFetchlink,
                                    reinterpret_cast<void**>(fetchlink.GetAddressOf()), "Fetchlink.dll",
                                    "\"Fetchlink\"", &com)) ||
        !fetchlink)
        return 0;
    return fetchlink->GetQuote(kQuoteFromWeb, connection, &Quote) == S_OK ? 1 : 0;
}

// Scales the volume so far up to a full session. With a session of 390 minutes, 78 minutes elapsed
// and 200000 shares, the projection is 390 / 78 * 200000 = 1000000.
void CStockAnalysis::EstimateDayVolume()
{
    Quote.ProjectedVolume = 0;
    if (Quote.AvgVolume <= 0) return;
    const __time64_t open = GetTradingDayOpen(nullptr).GetTime();
    const __time64_t close = GetTradingDayClose(nullptr).GetTime();
    const __time64_t elapsed = (Quote.QuoteTime.Get().GetTime().GetTime() - open) / 60;
    const int volume = Quote.Volume;
    // In the first 15 minutes, and before the open when elapsed is negative, the ratio would be
    // wild or meaningless, so the average volume stands in. Without any volume the projection
    // stays 0.
    if (elapsed < kEarlyMinutes) {
        if (volume != 0) Quote.ProjectedVolume = Quote.AvgVolume;
        return;
    }
    if (volume == 0) return;
    // From here elapsed is at least 15 and can be a divisor. Once the session is over the volume
    // is taken as it is.
    const __time64_t session = (close - open) / 60;
    Quote.ProjectedVolume =
        elapsed > session
            ? volume
            : ClampToInt(std::trunc(static_cast<double>(session) / static_cast<double>(elapsed) * volume));
}

// ---- pages ---------------------------------------------------------------------------------------

int CStockAnalysis::RunPageRequest(CString& page)
{
    // A failed request lets go of the buffer at once, because the memory is the caller's and may
    // be freed before the next request.
    if (!WebLinks.RetrieveWebRequest(&WebRequest)) {
        WebRequest.m_pBuffer = nullptr;
        WebRequest.m_nBufferSize = 0;
        WebRequest.m_nBytesRead = 0;
        WebRequest.m_dwStatus = 0;
        return 0;
    }
    // Lowered here so that later searches can use lower-case text. Callers that need the original
    // case go back to the buffer.
    page = Lowered(BufferText(WebRequest.m_pBuffer, WebRequest.m_nBytesRead));
    return 1;
}

// Accepts a page only when it is longer than minSize, holds the required phrase and lacks the
// error phrase. page gets the lowered text, while the raw bytes stay in *buffer. A null *buffer is
// allocated here with new[] and belongs to the caller afterwards, who can pass it on to the next
// retrieval.
int CStockAnalysis::RetrievePage(BYTE** buffer, int* capacity, int* received, int minSize, const CString& url,
                                 const CString& required, const CString& error, CString& page)
{
    page.Empty();
    if (received) *received = 0;
    if (!buffer || !capacity) return 0;
    // The array has one byte more than the capacity reports, which leaves room behind a full read.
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
    // A stop left over from an earlier page must not end this one.
    WebRequest.m_bStop = 0;
    WebRequest.ClearBuffer();
    if (!RunPageRequest(page)) return 0;

    // A short answer that looks right may be a page still being built: ask again a few times.
    for (int retries = 0; WebRequest.m_bSuccess && !WebRequest.m_bOffline && !WebRequest.m_bCut &&
                          WebRequest.m_nBytesRead < kMinimumPageBytes && Contains(page, required) &&
                          Lacks(page, error);) {
        // Allows three repeats, so four requests in all. After the last one the short page goes on
        // to the checks below.
        if (++retries > kShortPageRetries) break;
        if (!WaitBeforeRetry(WebRequest)) return 0;
        WebRequest.ClearBuffer();
        if (!RunPageRequest(page)) return 0;
    }

    // The count is taken before the request is detached, which leaves it without a pointer into
    // the caller's memory.
    const int bytes = WebRequest.m_nBytesRead;
    WebRequest.m_pBuffer = nullptr;
    WebRequest.m_nBufferSize = 0;
    if (received) *received = bytes;
    const int result =
        bytes > minSize && Contains(page, required) && Lacks(page, error) && !WebRequest.IsStopped() ? 1 : 0;
    // From here the status field holds the verdict, 1 or 0, in place of whatever the request had
    // put there.
    WebRequest.m_dwStatus = static_cast<DWORD>(result);
    return result;
}

// position is both start and result: the index of the table found, or -1 when there is none, which
// ends a caller's loop. It is set before the table is parsed, so an empty table answers 0 and the
// search can still go on behind it.
int CStockAnalysis::ReadTableAfter(CDataTable& table, const CString& marker, const CString& page,
                                   int& position)
{
    const int c = position < 0 ? -1 : page.Find(marker, position);
    position = -1;
    if (c < 0) return 0;
    // Starting at c + 1 skips the marker's own tag when the marker is itself a table tag, so the
    // table inside or after it is taken.
    const int d = page.Find("<table", c + 1);
    int e = page.Find("/table>", c);
    // The first end tag may come before that table opens; then the end has to be looked for after
    // its start.
    if (e >= 0 && d >= 0 && e < d) e = page.Find("/table>", d);
    if (d < 0 || e <= d) return 0;
    position = d;
    CString csv;
    HtmlTableToCsv(page.Mid(d, e - d), csv, nullptr, FALSE, FALSE, FALSE);
    if (csv.IsEmpty()) return 0;
    return table.LoadText(csv.GetString(), csv.GetLength(), FALSE) == CGenericDataParser::kRead ? 1 : 0;
}

// Field 0 is the label, so the first value is field columnOffset + 1: an offset of 4 starts at
// field 5. A cell without a number leaves its destination unchanged. The result tells only whether
// the last cell was read, so for a single value it is a plain found flag.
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
    // Filled from the destination so that cells without a number write back the old value.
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
        // An N/A cell counts as missing and leaves the text as it was. As in ReadRowValues, the
        // last cell decides the result.
        result = !cell.IsEmpty() && cell.CompareNoCase("N/A") != 0 ? 1 : 0;
        if (result) destination[n] = cell;
    }
    return result;
}

CString CStockAnalysis::PageURL(int link, int count)
{
    // Without a symbol there is no address, and the retrieving methods take the empty text as a
    // reason to stop.
    if (Symbol.IsEmpty()) return CString();
    TWebLinkQuery query(Symbol, link, 1, 0, 0);
    query.m_nCount = count;
    return WebLinks.GetLinkURL(query);
}

// ---- key statistics ------------------------------------------------------------------------------

int CStockAnalysis::RetrieveKeyStatistics(BYTE** buffer, int* capacity, int* received, double* sum,
                                          int* count)
{
    // Cleared before anything can fail, so the flag of an older page does not survive a failed
    // download.
    KeyStatisticsValid = 0;
    const CString url = PageURL(kKeyStatisticsLink);
    if (url.IsEmpty()) return 0;
    CString page;
    int got = 0;
    const int retrieved =
        RetrievePage(buffer, capacity, &got, kMinimumPageBytes, url, "key statistics", "there is no", page);
    if (received) *received = got;
    if (!retrieved) return 0;
    // The raw buffer goes on instead of the lowered page, because the company name is wanted in
    // its original case.
    return ReadKeyStatisticsPage(BufferText(*buffer, got), sum, count);
}

int CStockAnalysis::ReadKeyStatisticsPage(CString body, double* sum, int* count)
{
    KeyStatisticsValid = 0;
    body.Replace("\n", " ");
    ExtractHtmlBody(body);
    // Made after the body was cut, so that positions in both texts agree: one is searched and the
    // other supplies the name.
    const CString lowerBody = Lowered(body);

    // For the symbol ABC the marker is " (abc)<", the end of a heading such as "Name (ABC)"
    // together with the start of its closing tag.
    CString marker;
    marker.Format(" (%s)<", Symbol.GetString());
    marker.MakeLower();
    CString heading;
    if (IsInHeading(lowerBody, marker) &&
        ExtractTaggedText(heading, lowerBody, body, marker, "h2", 1, 1, 0, 1)) {
        heading.Trim();
        if (!heading.IsEmpty()) CompanyName = heading;
    }

    // The figures are spread over several tables. Their lines are joined into one text so that
    // each label can be looked up in a single table.
    CString joined;
    for (int position = 0; position >= 0;) {
        CDataTable part;
        if (ReadTableAfter(part, kModuleTableMarker, lowerBody, position))
            for (int i = 0; i < part.m_nLineCount; ++i) {
                joined += part.GetLine(i);
                joined += "\r\n";
            }
        // Steps past the start of the table just found. -1 is left alone so that the loop ends.
        if (position >= 0) ++position;
    }
    if (joined.IsEmpty()) return 0;
    CDataTable table;
    if (table.LoadText(joined.GetString(), joined.GetLength(), FALSE) != CGenericDataParser::kRead) return 0;

    // The order matters: the rows supply the share counts for the derived values, the debt ratio
    // is rescaled before it is scored, and the analysis uses both.
    ReadKeyStatisticsRows(table);
    ReadHoldingsAndDates(table, lowerBody);
    ComputeDerivedValues();
    // A quote without an average volume borrows the ten-day figure, and the day's projection can
    // then be made.
    if (Quote.AvgVolume < 1 && AvgVol10Day > 0) {
        Quote.AvgVolume = ClampToInt(AvgVol10Day);
        EstimateDayVolume();
    }
    return AnalyzeKeyStatistics(sum, count);
}

void CStockAnalysis::ReadKeyStatisticsRows(const CDataTable& table)
{
    // Reads one figure and returns 1 when it was found; otherwise the destination keeps its value.
    const auto row = [&](const char* label, BOOL exact, double& destination) {
        return ReadRowValues(&destination, 1, table, label, 1.0, 0, exact);
    };
    constexpr BOOL kExact = TRUE;
    constexpr BOOL kContains = FALSE;

    int found = row("market cap (intraday)", kContains, MarketCap);
    // Four flags start from the market cap. The three comparison flags are narrowed later, mostly
    // in ReadCompetitorsPage, since they also need the industry's figures.
    MarketCapValid = RevenueComparisonValid = NetIncomeComparisonValid = EBITDAComparisonValid = found;
    found = row("enterprise value", kContains, EnterpriseValue);
    // The enterprise value divides the market-cap term, so 0 makes the term invalid.
    MarketCapValid &= found && EnterpriseValue != 0;
    DebtToEquityValid = found;
    ReturnOnAssetsValid = row("return on assets (ttm):", kExact, ReturnOnAssets);
    ReturnOnEquityValid = row("return on equity (ttm):", kExact, ReturnOnEquity);
    found = row("total debt/equity (mrq):", kExact, TotalDebtToEquity);
    DebtToEquityValid &= found && EnterpriseValue != 0;
    found = row("book value per share (mrq):", kExact, BookValuePerShare);
    // The term compares the book value with the last price, so the quote has to be there before
    // this page is read.
    BookValueValid = found && BookValuePerShare != 0 && Quote.Last != 0;
    found = row("52-week change", kContains, Week52Change);
    Week52ChangeValid = found && Week52Change != 0;
    AvgVol10DayValid = AvgVolumesValid = row("avg vol (10 day)", kContains, AvgVol10Day);
    AvgVol3MonthValid = row("avg vol (3 month)", kContains, AvgVol3Month);
    AvgVolumesValid &= AvgVol3MonthValid;
    SharesShortValid = row("shares short", kContains, SharesShort);
    found = row("shares short (prior month)", kContains, SharesShortPriorMonth);
    // The earlier month is the divisor of the short-interest term.
    SharesShortValid &= found && SharesShortPriorMonth != 0;
    RevenueGrowthValid = row("qtrly revenue growth (yoy):", kExact, QtrlyRevenueGrowth);
    OperatingMarginValid = row("operating margin (ttm):", kExact, OperatingMargin);
    PriceToSalesValid = row("price/sales (ttm):", kExact, PriceToSales);
    PEValid = row("trailing p/e (ttm, intraday):", kExact, TrailingPE);
    RevenueComparisonValid &= row("revenue (ttm):", kExact, Revenue);
    ProfitMarginValid = row("profit margin (ttm):", kExact, ProfitMargin);
    PriceToBookValid = row("price/book (mrq):", kExact, PriceToBook);
    BetaValid = row("beta:", kExact, Beta);
    // The results of these rows are not kept, so a missing row shows only in that the former
    // figure stays.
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
        // The local copies start with the quote's range, so a missing row leaves that bound as it
        // was, though the range then counts as invalid.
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
    // Without a float figure all outstanding shares are taken as the float, so the ratios to float
    // can still be made. This is why the outstanding shares are read first.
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
    // The extracted text can run on behind the date, so everything from the closing bracket is cut
    // away before parsing.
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
    // "2:1" gives 2 and "1:10" gives 0.1. With nothing on the left or 0 on the right the ratio
    // stays 0.
    if (colon > 0) {
        const int after = std::atoi(splitFactor.Mid(colon + 1).GetString());
        if (after != 0)
            LastSplitRatio = static_cast<double>(std::atoi(splitFactor.Left(colon).GetString())) / after;
    }

    // The page writes debt/equity as a percentage, with or without its sign.
    if (DebtToEquityValid) {
        CString ratio;
        ReadRowTexts(&ratio, 1, table, "total debt/equity (mrq):", 0, FALSE);
        // A cell of 85.2 without the sign becomes 0.852, the scale on which the debt term 1 -
        // ratio works.
        if (!ratio.IsEmpty() && ratio.Find('%') < 0) TotalDebtToEquity /= 100.0;
    }

    StatsAsOfDate = ParseDateText(asOf).GetTime();
    DividendPayDate = ParseDateText(dividendDate).GetTime();
    ExDivDate = ParseDateText(exDividendDate).GetTime();
    LastSplitDate = ParseDateText(splitDate).GetTime();
}

// Runs after a page is read and after loading, because these ratios are not stored. A zero divisor
// gives 0, except that the two holder ratios fall back on the unscaled share.
void CStockAnalysis::ComputeDerivedValues()
{
    const double f = FloatShares;
    ShortToFloat = f != 0 ? SharesShort / f : 0;
    AvgVol3MonthToFloat = f != 0 ? AvgVol3Month / f : 0;
    // An average of 1200000 over ten days against 900000 over three months gives 0.25; a shrinking
    // volume gives a negative trend.
    VolumeTrend = AvgVol10Day != 0 ? (AvgVol10Day - AvgVol3Month) / AvgVol10Day : 0;
    // The holding is a share of all outstanding stock and is restated against the float: 0.6 of
    // 100 million shares with a float of 80 million gives 0.75.
    InstitutionsToFloat = f != 0 ? HeldByInstitutions * SharesOutstanding / f : HeldByInstitutions;
    InsidersToFloat = f != 0 ? SharesOutstanding * HeldByInsiders / f : HeldByInsiders;
}

// Needs ComputeDerivedValues to have run, as VolumeTrend and InstitutionsToFloat come from there.
// Without one valid term the score is 0 and the caller's sums stay as they are.
int CStockAnalysis::AnalyzeKeyStatistics(double* sum, int* count)
{
    KeyStatisticsScore = 0;
    // Within the 52-week range the term runs from 1 at the low to -1 at the high: low 20, high 40
    // and last 25 give 1 - 2 * 5 / 20 = 0.5. Equal bounds give 1 instead of a division by zero.
    const double last = Quote.Last;
    const double high = Quote.Week52High;
    const double low = Quote.Week52Low;
    // term is a reference to the member, so writing through the table changes the object itself,
    // even though the entries are const.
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

    // Old short-interest figures count half. This comes before the clamp, so a raw term of 3 still
    // ends at 1.
    if (IsStaleShortInterest(TimeStamp, StatsAsOfDate)) SharesShortTerm *= 0.5;
    double total = 0;
    for (const Term& t : terms) {
        t.term = Clamp(t.term, -1, 1);
        total += t.term;
    }
    // The caller gets the plain total and the number of terms, so several pages can be averaged
    // together by term.
    if (sum) *sum += total;
    if (count) *count += n;
    double score = total / n;
    // Strong institutional holding raises the score: 0.65 of the float adds 0.35 / 0.7 * 0.4 =
    // 0.2. The addition starts with a step of about 0.17 just above 0.6.
    if (InstitutionsToFloat > 0.6) score += (InstitutionsToFloat - 0.3) / 0.7 * 0.4;
    // This addition grows from nothing at 0.3, and it uses the insiders' share of all stock, not
    // of the float.
    if (HeldByInsiders > 0.3) score += (HeldByInsiders - 0.3) / 0.7 * 0.35;
    KeyStatisticsScore = Clamp(score, -1, 1);
    return KeyStatisticsValid;
}

// ---- more row readers -----------------------------------------------------------------------------

int CStockAnalysis::ReadRowInts(int* destination, int count, const CDataTable& table, const CString& label,
                                double factor, int columnOffset, BOOL exact)
{
    if (!destination || count <= 0) return 0;
    std::vector<double> values(destination, destination + count);
    const int result = ReadRowValues(values.data(), count, table, label, factor, columnOffset, exact);
    // Fractions are cut off, and values beyond the int range are pinned to its ends.
    for (int n = 0; n < count; ++n)
        destination[n] = ClampToInt(values[static_cast<size_t>(n)]);
    return result;
}

int CStockAnalysis::ReadRowDates(__time64_t* destination, int count, const CDataTable& table,
                                 const CString& label)
{
    const int line = table.FindLine(label, TRUE);
    if (!destination || line < 0 || table.GetLine(line).IsEmpty()) return 0;
    for (int n = 0; n < count; ++n)
        destination[n] = ParseDateText(table.GetField(line, n + 1, TRUE)).GetTime();
    // 1 says only that the row is there; the dates themselves are not checked.
    return 1;
}

// Fills one month of an array kept month after month: with 5 rows, month 2 and row 3 go to index 2
// * 5 + 3 = 13. The first missing cell ends the read with 0, and the rows before it stay written.
int CStockAnalysis::ReadTrendColumn(int* counts, int month, int rows, const CDataTable& table,
                                    const CString* labels, double factor, int columnOffset, BOOL exact)
{
    if (!counts || !labels || month < 0 || rows <= 0) return 0;
    for (int row = 0; row < rows; ++row) {
        const int line = table.FindLine(labels[row], exact);
        if (line < 0 || table.GetLine(line).IsEmpty()) return 0;
        double value = 0;
        if (!CellNumber(table.GetField(line, columnOffset + month + 1, TRUE), factor, value)) return 0;
        counts[month * rows + row] = ClampToInt(value);
    }
    return 1;
}

// Without earlier it weighs one month's shares: {0.4, 0.3, 0.2, 0.1, 0} gives 0.8 + 0.3 - 0.1 = 1.
// With earlier it weighs the change between two months, which is positive when opinion moved
// toward buying.
double WeightedRecommendation(const double* shares, const double* earlier)
{
    if (!shares) return 0;
    double sum = 0;
    for (int k = 0; k < kTrendRows; ++k)
        sum += kRecommendationWeights[k] * (earlier ? shares[k] - earlier[k] : shares[k]);
    return sum;
}

// The result is 1 even when a null pointer means that nothing was copied.
int CopyIntsToDoubles(double* destination, const int* source, int count)
{
    for (int i = 0; destination && source && i < count; ++i)
        destination[i] = source[i];
    return 1;
}

// ---- income statements -------------------------------------------------------------------------------

namespace {

// The income trend goes by the direction of a change, not by its size.
int Sign(double x)
{
    return x > 0 ? 1 : (x < 0 ? -1 : 0);
}

} // namespace

namespace {

// The rows of one statement, latest period first.
struct TStatementRows {
    // Each array here holds this many values. The reference and the pointers lead into a
    // TStockAnalysisValues object, which has to outlive this view, and even a const view writes to
    // it.
    int periods;
    int& valid;
    __time64_t* dates;
    double *revenue, *cost, *gross, *operating, *net;
};

// Lets one reader serve both statements: three annual columns or four quarterly ones.
TStatementRows StatementOf(TStockAnalysisValues& v, BOOL annual)
{
    if (annual)
        return {3,
                v.AnnualValid,
                v.AnnualDates,
                v.AnnualTotalRevenue,
                v.AnnualCostOfRevenue,
                v.AnnualGrossProfit,
                v.AnnualOperatingIncome,
                v.AnnualNetIncome};
    return {4,
            v.QuarterlyValid,
            v.QuarterlyDates,
            v.QtrTotalRevenue,
            v.QtrCostOfRevenue,
            v.QtrGrossProfit,
            v.QtrOperatingIncome,
            v.QtrNetIncome};
}

} // namespace

int CStockAnalysis::ReadIncomeStatementPage(const CString& lowerPage, BOOL annual)
{
    const TStatementRows st = StatementOf(*this, annual);
    // Cleared first, so a page without the table leaves the statement invalid.
    st.valid = 0;
    CDataTable table;
    int position = 0;
    if (!ReadTableAfter(table, kStatementTableMarker, lowerPage, position)) return 0;
    // Each row only after the one before it was read; the flag is the last read's result.
    int read = ReadRowDates(st.dates, st.periods, table, "period ending");
    const std::pair<const char*, double*> rows[] = {{"total revenue", st.revenue},
                                                    {"cost of revenue", st.cost},
                                                    {"gross profit", st.gross},
                                                    {"operating income or loss", st.operating},
                                                    {"net income", st.net}};
    for (const auto& [label, values] : rows)
        if (read) read = ReadRowValues(values, st.periods, table, label, kStatementFactor, 0, TRUE);
    st.valid = read;
    return read;
}

int CStockAnalysis::RetrieveIncomeStatements(BYTE** buffer, int* capacity, int* received, double* sum,
                                             int* count)
{
    AnnualValid = 0;
    QuarterlyValid = 0;
    if (Symbol.IsEmpty()) return 0;
    // Both pages share one buffer, so the annual one is parsed before the quarterly one overwrites
    // it.
    for (const BOOL annual : {TRUE, FALSE}) {
        const CString url = PageURL(annual ? kAnnualIncomeLink : kQuarterlyIncomeLink);
        if (url.IsEmpty()) continue;
        CString page;
        if (RetrievePage(buffer, capacity, received, kMinimumPageBytes, url, "income statement",
                         "there is no", page))
            ReadIncomeStatementPage(page, annual);
    }
    // One statement is enough for a score, while the result is 1 only when both were read.
    if (AnnualValid || QuarterlyValid) {
        AnalyzeIncomeStatements(sum, count);
    } else {
        QuarterlyTrend = 0;
        AnnualTrend = 0;
        IncomeScore = 0;
    }
    return AnnualValid && QuarterlyValid ? 1 : 0;
}

// Sets rises of the net income against falls, latest period first. Three quarterly steps weigh 2
// each and two annual steps 1 each. Quarterly incomes {9, 7, 7, 5} give q = 2 * (1 + 0 + 1) = 4;
// with two annual rises the score is (4 + 2) / 8 = 0.75.
int CStockAnalysis::AnalyzeIncomeStatements(double* sum, int* count)
{
    QuarterlyTrend = 0;
    AnnualTrend = 0;
    // IncomeScore is not touched here; RetrieveIncomeStatements clears it in this case.
    if (!QuarterlyValid && !AnnualValid) return 0;
    double q = 0, a = 0;
    if (QuarterlyValid)
        q = 2.0 * (Sign(QtrNetIncome[0] - QtrNetIncome[1]) + Sign(QtrNetIncome[1] - QtrNetIncome[2]) +
                   Sign(QtrNetIncome[2] - QtrNetIncome[3]));
    if (AnnualValid)
        a = Sign(AnnualNetIncome[0] - AnnualNetIncome[1]) + Sign(AnnualNetIncome[1] - AnnualNetIncome[2]);
    QuarterlyTrend = q / 6;
    AnnualTrend = a * 0.5;
    // Only statements that were read add weight, and the test above makes sure that it is not 0.
    const int weight = (QuarterlyValid ? 6 : 0) + (AnnualValid ? 2 : 0);
    const double total = Clamp(q + a, -weight, weight);
    if (sum) *sum += total;
    if (count) *count += weight;
    IncomeScore = total / weight;
    return 1;
}

// ---- competitors -----------------------------------------------------------------------------------

int CStockAnalysis::RetrieveCompetitors(BYTE** buffer, int* capacity, int* received, double* sum, int* count)
{
    CompetitorsValid = 0;
    const CString url = PageURL(kCompetitorsLink);
    if (url.IsEmpty()) return 0;
    CString page;
    if (!RetrievePage(buffer, capacity, received, kMinimumPageBytes, url, "competitors", "there is no", page))
        return 0;
    // The result is not needed, because each comparison has a flag of its own. All of these but
    // the gross margin's start on the key statistics page, which therefore has to be read first.
    ReadCompetitorsPage(page);
    AnalyzeCompetitors(sum, count);
    return CompetitorsValid;
}

int CStockAnalysis::ReadCompetitorsPage(const CString& lowerPage)
{
    CDataTable table;
    int position = 0;
    if (ReadTableAfter(table, kModuleTableMarker, lowerPage, position)) {
        // Column offsets: 0 is the security itself, 1 to 3 are its competitors and 4 is the
        // industry.
        constexpr int kOwn = 0, kIndustry = 4;
        const auto read = [&](double& value, const char* label, int column) {
            return ReadRowValues(&value, 1, table, label, 1, column, TRUE);
        };
        int found = read(GrossMargin, "gross margin (ttm):", kOwn);
        GrossMarginValid = found && GrossMargin != 0;
        GrossMarginValid &= read(IndustryGrossMargin, "gross margin (ttm):", kIndustry);
        found = read(IndustryQtrlyRevenueGrowth, "qtrly rev growth (yoy):", kIndustry);
        // &= can only narrow the flag set by ReadKeyStatisticsRows, so a figure missing on either
        // page drops the comparison. The extra test is on the value that AnalyzeCompetitors
        // divides by.
        RevenueGrowthValid &= found && QtrlyRevenueGrowth != 0;
        found = read(IndustryOperatingMargin, "operating margin (ttm):", kIndustry);
        OperatingMarginValid &= found && OperatingMargin != 0;
        found = read(IndustryPriceToSales, "p/s (ttm):", kIndustry);
        // For the price ratios the industry's figure is the divisor, so it is the one that must
        // not be 0.
        PriceToSalesValid &= found && IndustryPriceToSales != 0;
        found = read(IndustryPE, "p/e (ttm):", kIndustry);
        PEValid &= found && IndustryPE != 0;
        found = read(IndustryMarketCap, "market cap:", kIndustry);
        // The three size comparisons scale the industry's figures by the ratio of the market caps
        // and are lost without this row.
        RevenueComparisonValid &= found;
        NetIncomeComparisonValid &= found;
        EBITDAComparisonValid &= found;
        found = read(IndustryRevenue, "revenue (ttm):", kIndustry);
        RevenueComparisonValid &= found;
        NetIncomeComparisonValid &= found;
        NetIncomeComparisonValid &= read(IndustryNetIncome, "net income (ttm):", kIndustry);
        found = read(IndustryEBITDA, "ebitda (ttm):", kIndustry);
        EBITDAComparisonValid &= found && EBITDA != 0;
        // No industry figure: the mean of the security and its three competitors.
        if (IndustryNetIncome == 0 && NetIncomeComparisonValid) {
            double incomes[4] = {};
            int columns = 0;
            // Stops at the first column without a number, and only a full set of four makes a
            // mean: {8, 4, 2, 2} gives 4.
            while (columns < 4 && read(incomes[columns], "net income (ttm):", columns))
                ++columns;
            if (columns == 4) {
                IndustryNetIncome = (incomes[0] + incomes[1] + incomes[2] + incomes[3]) * 0.25;
            } else {
                NetIncomeComparisonValid = 0;
                IndustryNetIncome = 0;
            }
        }
        return 1;
    }
    return 0;
}

// Turns each valid comparison into a term and averages the clamped terms. Margins are measured
// against the security's own figure: 0.5 against an industry's 0.4 gives 0.1 / 0.5 = 0.2.
int CStockAnalysis::AnalyzeCompetitors(double* sum, int* count)
{
    CompetitorsScore = 0;
    int n = 0;
    if (GrossMarginValid) {
        GrossMarginTerm = (GrossMargin - IndustryGrossMargin) / GrossMargin;
        ++n;
    }
    if (RevenueGrowthValid) {
        double g = (QtrlyRevenueGrowth - IndustryQtrlyRevenueGrowth) / QtrlyRevenueGrowth;
        // Dividing by a negative growth turns the sign: -0.1 against an industry's 0.1 gives 2. It
        // is turned back to -2, as shrinking in a growing industry should count against the
        // security, and the clamp makes it -1.
        if (QtrlyRevenueGrowth < 0 && IndustryQtrlyRevenueGrowth > 0) g = -g;
        RevenueGrowthTerm = g;
        ++n;
    }
    if (OperatingMarginValid) {
        OperatingMarginTerm = (OperatingMargin - IndustryOperatingMargin) / OperatingMargin;
        ++n;
    }
    if (PriceToSalesValid) {
        // Here the lower ratio earns the higher term: 3 against an industry's 4 gives 0.25.
        PriceToSalesTerm = (IndustryPriceToSales - PriceToSales) / IndustryPriceToSales;
        ++n;
    }
    if (PEValid) {
        PETerm = (IndustryPE - TrailingPE) / IndustryPE;
        ++n;
    }
    SizeRatio = 0;
    if (IndustryMarketCap == 0) {
        RevenueComparisonValid = NetIncomeComparisonValid = EBITDAComparisonValid = 0;
    } else {
        SizeRatio = MarketCap / IndustryMarketCap;
    }
    if (RevenueComparisonValid) {
        // The industry's revenue scaled to this security's size: with twice the market cap, twice
        // the revenue is expected. ExpectedValue is reused by the next two comparisons and ends
        // with the last one made.
        ExpectedValue = SizeRatio * IndustryRevenue;
        if (ExpectedValue == 0) {
            RevenueComparisonValid = 0;
        } else {
            RevenueTerm = (Revenue - ExpectedValue) / ExpectedValue;
            ++n;
        }
    }
    if (NetIncomeComparisonValid) {
        ExpectedValue = SizeRatio * IndustryNetIncome;
        if (ExpectedValue == 0) {
            NetIncomeComparisonValid = 0;
        } else {
            NetIncomeTerm = (ExpectedValue - NetIncomeAvlToCommon) / ExpectedValue;
            ++n;
        }
    }
    if (EBITDAComparisonValid) {
        // EBITDA is the divisor here, and ReadCompetitorsPage has already ruled out 0.
        ExpectedValue = SizeRatio * IndustryEBITDA;
        EBITDATerm = (EBITDA - ExpectedValue) / EBITDA;
        ++n;
    }
    CompetitorsValid = n > 0;
    if (n == 0) return 0;
    double* const terms[] = {&GrossMarginTerm, &RevenueGrowthTerm, &OperatingMarginTerm, &PriceToSalesTerm,
                             &PETerm,          &RevenueTerm,       &NetIncomeTerm,       &EBITDATerm};
    double total = 0;
    // The clamp writes back into the members, so the stored terms are the clamped ones.
    for (double* term : terms) {
        *term = Clamp(*term, -1, 1);
        total += *term;
    }
    if (sum) *sum += total;
    if (count) *count += n;
    CompetitorsScore = Clamp(total / n, -1, 1);
    return CompetitorsValid;
}

// ---- analyst opinion -------------------------------------------------------------------------------

int CStockAnalysis::RetrieveAnalystOpinion(BYTE** buffer, int* capacity, int* received, double* sum,
                                           int* count)
{
    AnalystValid = 0;
    const CString url = PageURL(kAnalystOpinionLink);
    if (url.IsEmpty()) return 0;
    CString page;
    if (!RetrievePage(buffer, capacity, received, kMinimumPageBytes, url, "analyst opinion",
                      "no recommendation summary data available for", page))
        return 0;
    // The flags decide what is scored, so the result of the read is not used.
    ReadAnalystOpinionPage(page);
    AnalyzeAnalystOpinion(sum, count);
    return AnalystValid;
}

// Walks through four sections in page order. Each search starts at the table the last one found,
// and a missing section sets position to -1, which skips the rest and makes the result 0. Figures
// from earlier sections are kept with their flags.
int CStockAnalysis::ReadAnalystOpinionPage(const CString& page)
{
    int position = 0;
    {
        CDataTable summary;
        if (ReadTableAfter(summary, "recommendation summary*", page, position)) {
            MeanRecommendationValid = ReadRowValues(&MeanRecommendation, 1, summary,
                                                    "mean recommendation (this week):", 1, 0, TRUE);
            RecommendationChangeValid =
                ReadRowValues(&RecommendationChange, 1, summary, "change:", 1, 0, TRUE);
        }
    }
    if (position != -1) {
        CDataTable targets;
        if (ReadTableAfter(targets, "price target summary", page, position)) {
            // A target of 0 counts as missing, since the target is the divisor of its term.
            MeanTargetValid =
                ReadRowValues(&MeanTarget, 1, targets, "mean target:", 1, 0, TRUE) && MeanTarget != 0;
            HighTargetValid =
                ReadRowValues(&HighTarget, 1, targets, "high target:", 1, 0, TRUE) && HighTarget != 0;
            LowTargetValid =
                ReadRowValues(&LowTarget, 1, targets, "low target:", 1, 0, TRUE) && LowTarget != 0;
            ReadRowValues(&MedianTarget, 1, targets, "median target:", 1, 0, TRUE);
            ReadRowInts(&BrokerCount, 1, targets, "no. of brokers:", 1, 0, TRUE);
        }
    }
    if (position != -1) {
        CDataTable downgrades; // read only to move past it
        ReadTableAfter(downgrades, "downgrades history", page, position);
    }
    if (position != -1) {
        CDataTable trends;
        if (ReadTableAfter(trends, "recommendation trends", page, position)) {
            static const CString kLabels[kTrendRows] = {"strong buy", "buy", "hold", "underperform", "sell"};
            int read = 1;
            // One incomplete month makes the whole trend invalid, because the analysis uses all
            // four.
            for (int month = 0; month < kTrendMonths && read; ++month)
                read = ReadTrendColumn(RecommendationTrends, month, kTrendRows, trends, kLabels, 1, 0, TRUE);
            TrendsValid = read;
        }
    }
    return position != -1 ? 1 : 0;
}

// Turns each month's counts into shares, so that months with different numbers of recommendations
// can be compared, then adds the latest month's view to its changes against the three others.
int CStockAnalysis::AnalyzeRecommendationTrends(int* terms)
{
    double shares[kTrendMonths * kTrendRows] = {};
    CopyIntsToDoubles(shares, RecommendationTrends, kTrendMonths * kTrendRows);
    // Starts at 1 only to let the loop begin. A month without a single recommendation leaves it at
    // 0, which ends the loop and drops the trend instead of dividing by 0.
    double total = 1;
    for (int month = 0; month < kTrendMonths && total > 0; ++month) {
        double* row = shares + month * kTrendRows;
        total = 0;
        for (int k = 0; k < kTrendRows; ++k)
            total += row[k];
        for (int k = 0; total > 0 && k < kTrendRows; ++k)
            row[k] /= total;
    }
    if (total <= 0) {
        TrendsValid = 0;
        return 0;
    }
    TrendValues[0] = WeightedRecommendation(shares);
    for (int month = 1; month < kTrendMonths; ++month)
        TrendValues[month] = WeightedRecommendation(shares, shares + month * kTrendRows);
    TrendTerm = 4 * (TrendValues[0] + TrendValues[1] + TrendValues[2] + TrendValues[3]);
    // The trend counts as two terms, in line with its range of -2 to 2 after the clamp in
    // AnalyzeAnalystOpinion.
    if (terms) *terms += 2;
    return 1;
}

int CStockAnalysis::AnalyzeAnalystOpinion(double* sum, int* count)
{
    AnalystScore = 0;
    // Without brokers there is no opinion: trends and flags are cleared, and the caller's sums
    // stay as they are.
    if (BrokerCount == 0) {
        std::fill(std::begin(RecommendationTrends), std::end(RecommendationTrends), 0);
        std::fill(std::begin(TrendValues), std::end(TrendValues), 0.0);
        for (int* flag :
             {&MeanRecommendationValid, &RecommendationChangeValid, &Reference1Valid, &Reference2Valid,
              &MeanTargetValid, &HighTargetValid, &LowTargetValid, &TrendsValid, &AnalystValid})
            *flag = 0;
        return 0;
    }
    const double last = Quote.Last;
    int n = 0;
    // Stores and counts only valid terms. The value is worked out before the call, even for an
    // invalid term, so the tests for a zero divisor stand outside, at the calls.
    const auto term = [&n](int valid, double& stored, double value) {
        if (!valid) return;
        stored = value;
        ++n;
    };
    // Maps the recommendation scale to the term: 1 gives 1, 3 gives 0 and 5 gives -1.
    term(MeanRecommendationValid, MeanRecommendationTerm, 1 - (MeanRecommendation - 1) / 2);
    // A falling number is an upgrade on this scale, so the sign is turned.
    term(RecommendationChangeValid, RecommendationChangeTerm, -RecommendationChange);
    if (ReferenceRecommendation1 != 0)
        term(Reference1Valid, ReferenceTerm1,
             (ReferenceRecommendation1 - MeanRecommendation) / ReferenceRecommendation1);
    if (ReferenceRecommendation2 != 0)
        term(Reference2Valid, ReferenceTerm2,
             (ReferenceRecommendation2 - MeanRecommendation) / ReferenceRecommendation2);
    // A mean target of 50 with a last price of 40 gives 10 / 50 = 0.2.
    if (MeanTarget != 0) term(MeanTargetValid, MeanTargetTerm, (MeanTarget - last) / MeanTarget);
    if (HighTarget != 0) term(HighTargetValid, HighTargetTerm, (HighTarget - last) / HighTarget);
    if (LowTarget != 0) term(LowTargetValid, LowTargetTerm, (LowTarget - last) / LowTarget);
    if (TrendsValid) AnalyzeRecommendationTrends(&n);
    double* const terms[] = {&MeanRecommendationTerm, &RecommendationChangeTerm, &ReferenceTerm1,
                             &ReferenceTerm2,         &MeanTargetTerm,           &HighTargetTerm,
                             &LowTargetTerm};
    for (double* t : terms)
        *t = Clamp(*t, -1, 1);
    TrendTerm = Clamp(TrendTerm, -2, 2);
    AnalystValid = n > 0;
    if (n == 0) return 0;
    double total = TrendTerm;
    for (double* t : terms)
        total += *t;
    // Few brokers weaken the opinion: one keeps a quarter of the total, five about 0.58 and ten or
    // more all of it. The caller's sum gets the weakened total too.
    total *= Clamp((BrokerCount - 1) / 9.0 * 0.75 + 0.25, 0.25, 1);
    if (sum) *sum += total;
    if (count) *count += n;
    AnalystScore = Clamp(total / n, -1, 1);
    return AnalystValid;
}

// ---- news and the overall score ---------------------------------------------------------------------

int CStockAnalysis::RetrieveNews(BYTE** buffer, int* capacity, int* received)
{
    if (Symbol.IsEmpty()) return 0;
    News.clear();
    const CString url = PageURL(kNewsLinksLink, kMostNews);
    if (url.IsEmpty()) return 0;
    CString page;
    int got = 0;
    // A minimum of 0 and empty phrases accept any answer of at least one byte, as even a short
    // list can be complete.
    if (!RetrievePage(buffer, capacity, &got, 0, url, CString(), CString(), page)) return 0;
    if (received) *received = got;
    // Reads the raw bytes instead of the lowered page, so the articles keep their case.
    return ReadNewsList(BufferText(*buffer, got));
}

int CStockAnalysis::ReadNewsList(const CString& text)
{
    News.clear();
    CDataTable table;
    table.SetDelimiter("\t");
    if (table.LoadText(text.GetString(), text.GetLength(), FALSE) != CGenericDataParser::kRead) return 0;
    const int lines = table.m_nLineCount;
    // A list without entries is an answer, not a failure.
    if (lines <= 0 || table.m_nColumnCount <= 0) return 1;
    // A line that does not parse lets one more line be looked at.
    int limit = std::min(lines, kMostNews);
    // With 12 lines and one bad line among the first ten, the limit becomes 11 and ten articles
    // can still be kept.
    for (int i = 0; i < limit; ++i) {
        const CString line = table.GetLine(i);
        // A blank line ends the list even when more lines follow.
        if (line.IsEmpty()) break;
        CNewsArticle article;
        if (article.ParseText(line, FALSE))
            News.push_back(article);
        else
            limit = std::min(limit + 1, lines);
    }
    return 1;
}

double CStockAnalysis::GetOverallScore() const
{
    if (!AnnualValid && !QuarterlyValid && !AnalystValid && !CompetitorsValid && !KeyStatisticsValid)
        return 0;
    const double scores[] = {KeyStatisticsScore, CompetitorsScore, AnalystScore, IncomeScore};
    double s = 0;
    // A score of exactly 0 counts as no opinion and does not pull down the mean: 0.6, 0, 0.2 and 0
    // give 0.8 / 2 = 0.4, before the adjustments below.
    int nonzero = 0;
    for (double score : scores) {
        s += score;
        nonzero += score != 0 ? 1 : 0;
    }
    // Strong institutional holding lifts a good sum by a tenth and softens a bad one, from 0.9 of
    // it at 0.6 of the float to 0.65 of it at 1.
    if (InstitutionsToFloat > 0.6) s *= s >= 0 ? 1.1 : 0.9 - (InstitutionsToFloat - 0.6) / 0.4 * 0.25;
    if (InsidersToFloat > 0.6 && s > 0) s *= 1.1;
    // Thin trading shrinks the sum in proportion: an average of 50000 shares keeps a quarter of
    // it, and an average of 0 leaves 0.
    if (AvgVol3Month < kThinVolume) s *= AvgVol3Month / kThinVolume;
    if (nonzero == 0) return 0;
    return Clamp(s / nonzero, -1, 1);
}

// ---- archive -------------------------------------------------------------------------------------

void CStockAnalysis::Serialize(CArchive& ar)
{
    int version = kStockAnalysisVersion;
    // The version comes first because the rest of the layout depends on it, and it has to lie
    // between 1 and the current version.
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
    // The quote has to be loaded before the analysis, which uses its last price and 52-week range.
    Quote.Serialize(ar);
    ComputeDerivedValues();
    // The sums serve callers that combine pages; here they are dropped, and the call only restores
    // the terms and the score.
    double sum = 0;
    int count = 0;
    AnalyzeKeyStatistics(&sum, &count);
}

// Reads the old layouts, where the figures come in another order and the symbol near the end. Each
// step has to consume exactly what the file holds, ignored values included, or all later reads are
// shifted.
void CStockAnalysis::SerializeV2AndPrior(CArchive& ar, int version)
{
    // Storing is refused because Serialize writes only the current layout.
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
    // Version 1 holds no symbol and no quote, so both keep what the object had.
    if (version >= 2) {
        ar >> Symbol;
        Quote.Serialize(ar);
    }
    // The old layouts carry no split data, and values left from earlier use must not pass for
    // loaded ones.
    LastSplitRatio = 0;
    LastSplitDate = 0;
    ComputeDerivedValues();
    double sum = 0;
    int count = 0;
    AnalyzeKeyStatistics(&sum, &count);
}
