// The portal's daily history: the CSV download into the data file, its completion from the paged
// CSV download or the HTML history pages, and the merge of a new file into a data file.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "foundation/data/DataTable.h"
#include "foundation/data/PriceDataFile.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/market/SpecialSymbols.h"
#include "foundation/market/SymbolMarkets.h"
#include "foundation/market/SymbolRules.h"
#include "foundation/net/HtmlExtraction.h"
#include "foundation/net/ServiceHosts.h"
#include "foundation/time/DateText.h"
#include "foundation/time/MarketCalendar.h"
#include "foundation/time/MarketTimeFrame.h"
#include "platform/core/Bstr.h"
#include "platform/core/Clock.h"
#include "platform/core/File.h"
#include "platform/core/FileStatus.h"
#include "platform/core/ReplaceFile.h"
#include "platform/core/Time.h"
#include "servers/fetchlink/FetchlinkImp.h"
#include "servers/fetchlink/MergeCsvDataFiles.h"
#include "servers/ingestor/CsvPriceFile.h"

namespace {

constexpr int kHistoryLink = 29;
constexpr int kPagedHistoryLink = 28;
constexpr int kBarsAdded = 5;
// More bars than this asked for, and fewer than kNotFoundPageBytes received, makes an answer
// suspect: it is searched for a not-found text before it is used.
constexpr int kNotFoundCheckWindow = 200;
constexpr int kNotFoundPageBytes = 13000;
// Must agree with the z=66 in kHistoryPageQuery: it is also the step from one page's offset to the
// next.
constexpr int kHistoryPageRows = 66;
constexpr int kHistoryPageBuffer = 250000;
constexpr int kPagedHistoryBuffer = 102400;
// A paged answer with fewer bytes than this ends the paging without counting as a failure.
constexpr int kShortPagedAnswer = 151;
constexpr int kUnfinishedBarMinutes = 90;
constexpr auto kHistoryPagePause = std::chrono::milliseconds(50);
constexpr int kLoadDataType = 10; // float series
constexpr char kHistoryPageQuery[] = "/q/hp?s=%s&a=%i&b=%i&c=%i&d=%i&e=%i&f=%i&g=d&y=%i&z=66";

// The whole file, or FALSE when it cannot be opened.
BOOL ReadWholeFile(const CString& path, std::string& text)
{
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite)) return FALSE;
    try {
        text.assign(static_cast<size_t>(file.GetLength()), '\0');
        // An empty file is not read at all and gives an empty text with TRUE; otherwise the text
        // is cut to the bytes that really arrived.
        const UINT got = text.empty() ? 0 : file.Read(text.data(), static_cast<UINT>(text.size()));
        text.resize(got);
    } catch (const CException&) {
        return FALSE;
    }
    return TRUE;
}

// A new empty file beside the data file, named to end in ".csv" so that the loader takes it.
CString MakeDownloadFile(const CString& dataPath)
{
    const int slash = dataPath.ReverseFind('/');
    std::string pattern = slash >= 0 ? dataPath.Left(slash + 1).GetString() : "";
    pattern += ".fetch-XXXXXX.csv";
    // The 4 is the length of ".csv", which mkstemps leaves alone while it fills in the X's. The
    // file lies in the data file's own directory so that the later rename stays within one file
    // system. The caller has to rename or remove it.
    const int fd = mkstemps(pattern.data(), 4);
    if (fd < 0) return CString();
    // The download takes the data file's place, so it gets the data file's permissions.
    struct stat existing {};
    fchmod(fd, ::stat(dataPath, &existing) == 0 ? existing.st_mode & 07777 : 0644);
    close(fd);
    return pattern.c_str();
}

// 1 January 1970, 00:00 local time; east of Greenwich that lies before the first second of time.
LONGLONG LocalEpoch()
{
    struct tm fields {};
    fields.tm_year = 70;
    fields.tm_mday = 1;
    __time64_t epoch = 0;
    // One hour east of Greenwich the local epoch is -3600 and becomes 0; five hours west it is
    // 18000 and is kept.
    return QxLocalFieldsToTime(fields, -1, &epoch) ? std::max<LONGLONG>(epoch, 0) : 0;
}

void RemoveFile(const CString& path)
{
    if (!path.IsEmpty()) ::unlink(path);
}

CString TwoDigits(int value)
{
    CString text;
    text.Format("%i", value);
    return text.GetLength() < 2 ? "0" + text : text;
}

// A history table line of the HTML pages in the file's form: the date as year-month-day, then
// every further cell without its commas.
CString MakeHistoryLine(const CDataTable& table, int line)
{
    // Cells reading "Mar 5, 2010" and "1,234.50" become 2010-03-05,1234.50. The output has no
    // quotes, so a comma left inside a number would split it into two fields.
    const CTime date = ParseDateText(table.GetField(line, 0, TRUE));
    CString out;
    out.Format("%i-%s-%s,", date.GetYear(), TwoDigits(date.GetMonth()).GetString(),
               TwoDigits(date.GetDay()).GetString());
    for (int field = 1; field < table.m_nColumnCount; ++field) {
        CString cell = table.GetField(line, field, TRUE);
        cell.Remove(',');
        out += cell + ",";
    }
    // Takes off the comma after the last cell, and those of empty cells at the end of the line.
    out.TrimRight(',');
    return out + "\r\n";
}

// Loads a price file into a private pair of loader objects; the entries read, 0 when it did not
// load (*error then holds the Data object's error code).
int LoadEntries(CPriceDataFile& file, stConnectionParams* connection, const CString& path,
                const CString& symbol, int capacity, int* error)
{
    *error = 0;
    if (!file.CreateServers()) return 0;
    file.m_pIngestor->put_ShowMessages(0);
    // DownloadMoreHistory loads a growing file through the same objects again and again, so what
    // the previous load left is cleared first.
    file.m_pData->ClearMemory();
    BOOL loaded = FALSE;
    try {
        loaded = file.Load(connection, kLoadDataType, path, symbol, std::max(capacity, 1));
    } catch (const std::exception&) {
        // An exception from the loader counts as a file that did not load, so callers only have to
        // check for 0 entries.
        loaded = FALSE;
    }
    const int entries = loaded ? file.GetEntries() : 0;
    if (entries == 0) file.m_pData->get_Error(error);
    return entries;
}

} // namespace

CString CFetchlinkImp::WithCsvExtension(const CString& path)
{
    // "a.CSV" stays as it is, "a.txt" becomes "a.txt.csv".
    return path.GetLength() >= 4 && path.Right(4).CompareNoCase(".csv") == 0 ? path : path + ".csv";
}

BOOL CFetchlinkImp::RetrieveLink(CWebRequest& web, TWebLinkQuery& query, int bufferSize,
                                 stConnectionParams* connection)
{
    // The answer stays in the buffer of `web`, so the caller must keep that object while it reads
    // the text. An empty answer counts as a failure.
    web.m_strURL = m_WebLinks.GetLinkURL(query);
    if (web.m_strURL.IsEmpty() || !web.AllocBuffer(bufferSize)) return FALSE;
    if (connection) web.m_Proxy.Set(*connection);
    return m_WebLinks.RetrieveWebRequest(&web) && web.m_nBytesRead > 0;
}

BOOL CFetchlinkImp::HasPortalHistory(const CString& symbol)
{
    CString lower = symbol;
    lower.MakeLower();
    // Only the link is built here and nothing is fetched: a symbol has portal history when a link
    // exists for it.
    TWebLinkQuery query(lower, kHistoryLink, 1, 0, 0);
    return m_WebLinks.GetLinkURL(query).IsEmpty() ? FALSE : TRUE;
}

// Works out the date range, downloads into a temporary file beside the data file, repairs or
// completes that text, and lets FinishPortalDownload check it and move it into place. The request
// is changed on the way: entries, start, end and file path hold the values really used.
BOOL CFetchlinkImp::DownloadPortalHistory(TFetchRequest& request)
{
    if (request.m_nDataType == 1 || GetSecurityTypeFromSymbol(request.m_strSymbol) >= 3) return FALSE;
    request.m_nEntries = std::min(request.m_nEntries, kMaxPortalEntries);
    const int entries = request.m_nEntries;
    const int market = GetMarketFromSymbol(request.m_strSymbol);

    CMarketTimeFrame frame{CTimeEx(CTime(QxNow()))};
    frame.m_MarketID = market;
    if (request.m_tEnd == 0) request.m_tEnd = GetLatestBarTime(&frame).GetTime();
    int bars = entries + kBarsAdded;
    // A start given by the caller only sets the number of bars. The start sent is found by
    // stepping that many bars back from the end, so 100 entries without a start reach 105 bars
    // back.
    if (request.m_tStart != 0) {
        CMarketTimeFrame span{CTimeEx(CTime(request.m_tStart)), CTime(request.m_tEnd), CTimeSpan(86400)};
        span.m_MarketID = market;
        bars = CountBars(&span, -1) + kBarsAdded;
    }
    CMarketTimeFrame back{CTimeEx(CTime(request.m_tEnd))};
    back.m_MarketID = market;
    for (int i = 0; i < bars; ++i)
        back.m_Time = CTimeEx(GetPreviousBarTime(&back));
    // Stepping far back could pass the start of time; the range is cut there.
    request.m_tStart = std::max(back.m_Time.GetTime().GetTime(), LocalEpoch());
    m_nWindowSize.store(bars);

    CString symbol = request.m_strSymbol;
    symbol.MakeLower();
    TWebLinkQuery query(symbol, kHistoryLink, 1, 0, 0);
    query.m_tStart = request.m_tStart;
    query.m_tEnd = request.m_tEnd;
    query.m_nPeriod = 0;
    const CString url = m_WebLinks.GetLinkURL(query);
    {
        // The lock covers only the stored link and is released before the download begins.
        std::lock_guard hold(m_lock);
        m_strLastURL = url;
    }
    if (url.IsEmpty()) return FALSE;

    request.m_strFilePath = WithCsvExtension(request.m_strFilePath);
    SetFilePath(request.m_strFilePath);
    const CString temp = MakeDownloadFile(request.m_strFilePath);
    // The shared ending runs even without a temporary file, so the completion is still posted.
    if (temp.IsEmpty()) return FinishPortalDownload(request, temp, FALSE);

    CWebRequest web;
    web.m_strURL = url;
    web.m_strLocalFile = temp;
    web.m_pNotifyWnd = request.m_pNotifyWnd;
    if (request.m_pConnectionParams) web.m_Proxy.Set(*request.m_pConnectionParams);
    BOOL ok = m_WebLinks.RetrieveWebRequest(&web);
    int size = web.m_nBytesRead;

    if (web.m_dwStatus == 404) {
        // A 404 marks the symbol as invalid, except for special symbols, whose history is then
        // gathered from the HTML pages.
        if (!IsSpecialSymbol(request.m_strSymbol)) {
            m_bInvalidSymbol.store(1);
            RemoveFile(temp);
            return FALSE;
        }
        CFileStatus status;
        if (!DownloadHistoryPages(request, temp) || !CFile::GetStatus(temp, status)) {
            RemoveFile(temp);
            return FALSE;
        }
        ok = TRUE;
        // The size so far was that of the 404 answer; the check below needs the size of the file
        // built from the pages.
        size = static_cast<int>(std::min<ULONGLONG>(status.m_size, INT_MAX));
    }

    // A failed download leaves the data file as it was: the new text is checked first.
    if (ok) {
        // With 1000 entries the window is 1005 bars, so an answer of 9000 bytes goes to
        // CheckNotFoundPage. The same answer to a request for 100 entries is taken as a plain
        // short history.
        if (m_nWindowSize.load() > kNotFoundCheckWindow && size < kNotFoundPageBytes) {
            BOOL result = FALSE;
            ok = CheckNotFoundPage(request, temp, &result) && result;
        } else if (TrimTrailingHtml(temp)) {
            // The result is ignored, because FALSE also means that the newest bar was finished and
            // stays.
            DropUnfinishedBar(request, temp);
        } else {
            ok = FALSE;
        }
    }
    return FinishPortalDownload(request, temp, ok);
}

// The common end of a download: the temporary file must load with at least one entry before it may
// replace the data file. On failure it is removed and the data file keeps its old content.
BOOL CFetchlinkImp::FinishPortalDownload(TFetchRequest& request, const CString& temp, BOOL ok)
{
    if (ok) {
        CPriceDataFile check;
        int error = 0;
        ok = LoadEntries(check, request.m_pConnectionParams, temp, request.m_strSymbol,
                         std::max(request.m_nEntries, kMaxPortalEntries + kBarsAdded), &error) > 0;
        check.ReleaseAll();
        if (!ok) SetLastError(error);
    }
    // The rename swaps the whole file at once and comes before the completion is posted, so
    // whoever is notified finds the new data in place.
    if (ok) ok = std::rename(temp, request.m_strFilePath) == 0;
    if (!ok) RemoveFile(temp);
    PostCompletion(request, ok);
    m_bInitialized.store(0);
    return ok;
}

BOOL CFetchlinkImp::DownloadHistoryPages(TFetchRequest& request, const CString& path)
{
    const CTime start(request.m_tStart);
    const CTime end(request.m_tEnd);
    int entries = request.m_nEntries;
    // Without a number of entries, the days spanned set how many pages are asked for.
    if (entries == 0) entries = CountDaysSpanned(start, end, -1);
    const CString host = GetServiceHost(HOST_PORTAL);
    if (host.IsEmpty()) return FALSE;
    CString symbol = request.m_strSymbol;
    symbol.MakeLower();

    CString collected;
    // The offset runs 0, 66, 132 and so on, so 150 entries take three requests. One failed page
    // ends the whole attempt before anything is written.
    for (int y = 0; y < entries; y += kHistoryPageRows) {
        CWebRequest web;
        CString query; // the host is a setting: it never becomes part of a format
        // The months in the query count from 0, so January is sent as 0.
        query.Format(kHistoryPageQuery, EncodeQueryValue(symbol).GetString(), start.GetMonth() - 1,
                     start.GetDay(), start.GetYear(), end.GetMonth() - 1, end.GetDay(), end.GetYear(), y);
        web.m_strURL = host + query;
        if (!web.AllocBuffer(kHistoryPageBuffer)) return FALSE;
        if (request.m_pConnectionParams) web.m_Proxy.Set(*request.m_pConnectionParams);
        if (!m_WebLinks.RetrieveWebRequest(&web) || web.m_nBytesRead <= 0) return FALSE;
        const CString page(reinterpret_cast<const char*>(web.m_pBuffer), web.m_nBytesRead);
        CStringArray tables;
        SplitHtmlTables(page, tables);
        for (int t = 0; t < tables.GetSize(); ++t) {
            if (tables[t].Find(">Date<") < 0) continue;
            CString csv;
            HtmlTableToCsv(tables[t], csv, nullptr, FALSE, FALSE, y > 0);
            collected += csv;
            // Without a line end here the first row of the next page would be joined to the last
            // row of this one.
            if (!csv.IsEmpty() && csv.Right(1) != "\n") collected += "\r\n";
            break;
        }
        std::this_thread::sleep_for(kHistoryPagePause);
    }
    if (collected.IsEmpty()) return FALSE;

    CDataTable table;
    table.LoadText(collected, collected.GetLength(), FALSE);
    if (table.m_nLineCount <= 1) return FALSE;
    std::string text = table.GetLine(0).GetString();
    text += "\r\n";
    for (int line = 1, written = 0; line < table.m_nLineCount && written < entries; ++line) {
        // Rows with an empty second cell are skipped and do not count towards the entries wanted.
        if (table.GetField(line, 1, TRUE).IsEmpty()) continue;
        text += MakeHistoryLine(table, line).GetString();
        ++written;
    }
    return WriteFileReplacing(path, text.data(), text.size());
}

// The return value only says whether the file could be read; *result says whether it now holds
// usable history. A small answer without the not-found text is taken as the beginning of a history
// and completed by DownloadMoreHistory.
BOOL CFetchlinkImp::CheckNotFoundPage(TFetchRequest& request, const CString& path, BOOL* result)
{
    std::string text;
    if (!ReadWholeFile(path, text)) return FALSE;
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    if (text.find("404 not found") != std::string::npos) m_bInvalidSymbol.store(1);
    if (m_bInvalidSymbol.load()) {
        *result = FALSE;
        DeleteFileRetry(path, 3, 500, FALSE);
    } else {
        *result = DownloadMoreHistory(request, path);
    }
    return TRUE;
}

BOOL CFetchlinkImp::TrimTrailingHtml(const CString& path)
{
    std::string text;
    if (!ReadWholeFile(path, text)) return FALSE;
    // The cut is made at the last '<'. A file without one, or with its only one at the very start,
    // is left alone and still counts as a success.
    const size_t tag = text.rfind('<');
    if (tag == std::string::npos || tag == 0) return TRUE;
    return WriteFileReplacing(path, text.data(), tag);
}

// Extends the file page by page, using the number of entries loaded so far as the offset of the
// next page. If 200 of 300 wanted entries are there, the next page is asked for from 200; if the
// reload then gives 266, the one after starts at 266.
BOOL CFetchlinkImp::DownloadMoreHistory(TFetchRequest& request, const CString& path)
{
    CPriceDataFile file;
    int error = 0;
    const int wanted = request.m_nEntries;
    int entries = LoadEntries(file, request.m_pConnectionParams, path, request.m_strSymbol, wanted, &error);
    if (!file.m_pIngestor || !file.m_pData) return FALSE;
    if (entries == 0) SetLastError(error);

    CString symbol = request.m_strSymbol;
    symbol.MakeLower();
    BOOL result = entries > 0;
    while (entries > 0 && entries < wanted) {
        CWebRequest web;
        TWebLinkQuery query(symbol, kPagedHistoryLink, 1, 0, 0);
        query.m_tStart = request.m_tStart;
        query.m_tEnd = request.m_tEnd;
        query.m_nOffset = entries;
        query.m_nPeriod = 0;
        result = RetrieveLink(web, query, kPagedHistoryBuffer, request.m_pConnectionParams);
        // A failed request makes the result FALSE, while a short answer leaves it TRUE: there is
        // simply no more history.
        if (!result || web.m_nBytesRead < kShortPagedAnswer) break;

        // The page's lines, without its header, go where the file's trailing HTML began.
        std::string text;
        if (!ReadWholeFile(path, text)) return FALSE;
        // Kept so that a page which adds nothing can be undone below.
        const std::string previous = text;
        const size_t tag = text.rfind('<');
        if (tag != std::string::npos && tag != 0) text.resize(tag);
        std::string page(reinterpret_cast<const char*>(web.m_pBuffer), static_cast<size_t>(web.m_nBytesRead));
        const size_t body = page.find('\n');
        // A page without any line end has no body after its header, so nothing of it is added.
        page.erase(0, body == std::string::npos ? page.size() : body + 1);
        const size_t pageTag = page.rfind('<');
        if (pageTag != std::string::npos && pageTag > 1) page.resize(pageTag);
        text += page;
        if (!WriteFileReplacing(path, text.data(), text.size())) return FALSE;

        const int before = entries;
        entries = LoadEntries(file, request.m_pConnectionParams, path, request.m_strSymbol, wanted, &error);
        if (entries == 0) SetLastError(error);
        // The loader, not the size of the page, decides whether there was progress. A reload that
        // fails gives 0 entries and is undone in the same way.
        if (entries <= before) {
            // The portal repeats itself: its page goes out of the file again.
            WriteFileReplacing(path, previous.data(), previous.size());
            break;
        }
    }
    file.ReleaseAll();
    if (result) DropUnfinishedBar(request, path);
    return result;
}

// Removes the newest bar when its day may still be trading. TRUE means that the file was rewritten
// without it; FALSE that it was kept, or that the file could not be read or written.
BOOL CFetchlinkImp::DropUnfinishedBar(TFetchRequest& request, const CString& path)
{
    CDataTable table;
    table.m_bParseHeader = FALSE;
    if (table.LoadFile(path) != CGenericDataParser::kRead || table.m_nLineCount <= 2) return FALSE;
    const LONGLONG newest = ReadDateTimeText(table.GetField(1, 0, TRUE));
    const LONGLONG next = ReadDateTimeText(table.GetField(2, 0, TRUE));
    // Two lines with the same date need no quote: the first of them is dropped at once.
    if (newest != next) {
        TFinancialQuote quote;
        quote.Symbol = request.m_strSymbol;
        const BOOL fetched = GetCsvQuote(&quote, request.m_pConnectionParams);
        SetLastQuote(quote);
        if (fetched) {
            // The quote's time is local time already (GetCsvQuote took the market-time offset off).
            const LONGLONG quoted = quote.QuoteTime.Get().GetTime().GetTime();
            const LONGLONG minutesOld = (QxNow() - quoted) / 60;
            // The bar stays when the quote belongs to another day or is at least 90 minutes old. A
            // quote from 14:00 on the bar's day drops it at 14:20 but keeps it at 15:40. Without a
            // quote the bar is dropped.
            if (GetPeriodBoundary(CTime(quoted), 1, 2).GetTime() != newest ||
                minutesOld >= kUnfinishedBarMinutes)
                return FALSE;
        }
    }
    std::string text;
    for (int line = 0; line < table.m_nLineCount; ++line) {
        if (line == 1) continue;
        text += table.GetLine(line).GetString();
        text += "\r\n";
    }
    return WriteFileReplacing(path, text.data(), text.size());
}

BOOL CFetchlinkImp::MergeDataFiles(CCOMContainer* container, const CString& mergeFilePath)
{
    if (!container || !container->m_pData) return FALSE;
    CComBSTR path;
    int intraday = 0;
    container->m_pData->get_DataPath(&path);
    container->m_pData->get_IsIntradayData(&intraday);
    // A missing path becomes an empty string, and any outcome but MERGE_DONE, including nothing
    // new, gives FALSE.
    return MergeCsvDataFiles(CString(path.m_str ? path.m_str : ""), mergeFilePath, intraday) == MERGE_DONE;
}
