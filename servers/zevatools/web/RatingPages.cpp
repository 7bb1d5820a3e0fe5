/*
 * Fetches the ratings site's pages, finds out how recent they are, and turns their tables into
 * rating records. A retrieval gets the page through FetchCheckedPage, stops if its time is not
 * later than LastUpdate, and leaves the cut-out tables in the state. ParseSectionRows or
 * ParseEarningsRows then makes records of them, and MergeRecords brings those into the state's
 * list. The subscription level in the state picks the address, the login and the page layout, and
 * it can drop on the way, which runs the retrieval again. CRatingScales stands apart and loads a
 * table of rating names from a local file, downloaded when needed.
 */
#include "servers/zevatools/web/RatingPages.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>

#include "foundation/data/DataTable.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/files/PathHelpers.h"
#include "foundation/net/HtmlExtraction.h"
#include "foundation/net/OnlineChecks.h"
#include "foundation/net/ServiceHosts.h"
#include "foundation/net/SupportAddress.h"
#include "foundation/time/DateText.h"
#include "foundation/time/MarketCalendar.h"
#include "foundation/time/TimeEx.h"
#include "platform/gui/Dialogs.h"
#include "servers/zevatools/ZEVAToolsResource.h"
#include "servers/zevatools/host/ToolFactories.h"
#include "servers/zevatools/host/ToolsBase.h"
#include "servers/zevatools/web/RatingList.h"
#include "uilib/QXMessageBox.h"

namespace {

// Indexed by rating type, so the order must follow the type numbers. The > and < tie a match to
// the text directly between two tags, so the same words within a sentence are not taken for a
// section.
constexpr const char* kSectionMarkers[RATING_TYPE_COUNT] = {">Upgrades<", ">Downgrades<",
                                                            ">Coverage Initiated<", ">Coverage Dropped<",
                                                            ">Coverage Reit/Price Tgt Changed*<"};
constexpr const char* kNoData = "Failed to retrieve data";
constexpr const char* kNoRatings = "No ratings currently available";
constexpr const char* kUpdated = "Updated: ";
constexpr const char* kLastUpdate = "Last Update: ";
constexpr const char* kSectionTitleCell = "<td class=\"sectionTitle";
constexpr const char* kFlLeftDiv = "<div class=\"flleft\">";
constexpr const char* kEarningsMarkers[] = {">Positive Surprise<", ">In-Line<", ">Negative Surprise<"};
constexpr int kTableEndLength = 7; // "/table>"
constexpr int kShortestRow = 10;
constexpr DWORD kStatusDenied = 401;
constexpr DWORD kFirstSecurityError = 12037;
constexpr DWORD kLastSecurityError = 12041;

// Shared by both retrievals: the first to meet a shared login shows the warning, and later ones
// stay silent until ResetSharedLoginWarning clears the flag.
std::atomic<bool> g_SharedLoginShown{false};

// The module's string, or the same text when the resources are not at hand.
CString ModuleText(UINT id, const char* fallback)
{
    const char* text = QxFindStringResource(AfxFindResourceHandle(), id);
    return text ? CString(text) : CString(fallback);
}

// A string whose %s is the support contact, put in as a value.
CString SupportText(UINT id, const char* fallback)
{
    CString text = ModuleText(id, fallback);
    text.Replace("%s", GetSupportContact());
    return text;
}

// The text between the markers with its markup removed; false when either is missing.
bool TextBetween(const CString& page, const CString& start, const CString& end, CString& out)
{
    // Cleared first, so a missing marker leaves an empty text, which the page time functions test
    // for.
    out.Empty();
    const int s = page.Find(start);
    if (s < 0) return false;
    const int from = s + start.GetLength();
    const int e = page.Find(end, from);
    if (e < 0) return false;
    CString text = page.Mid(from, e - from);
    // An end marker such as "/td" leaves the "<" of its tag behind.
    if (text.Right(1) == "<") text.Truncate(text.GetLength() - 1);
    HtmlToPlainText(text);
    text.Trim();
    out = text;
    return true;
}

// The blank-separated words of a text.
std::vector<CString> Words(const CString& text)
{
    std::vector<CString> words;
    int pos = 0;
    for (CString w = text.Tokenize(" \t\r\n", pos); pos >= 0; w = text.Tokenize(" \t\r\n", pos))
        words.push_back(w);
    return words;
}

// The time of the day of `date` replaced by that of `clock`.
__time64_t WithTimeOfDay(__time64_t date, __time64_t clock)
{
    const CTime d(date), c(clock);
    return MakeCheckedTime(d.GetYear(), d.GetMonth(), d.GetDay(), c.GetHour(), c.GetMinute(), c.GetSecond(),
                           -1)
        .GetTime();
}

__time64_t MarketToLocal(__time64_t t)
{
    return RemoveMarketTimeOffset(CTimeEx(t)).GetTime().GetTime();
}

// A time of day read from a word, 3 hours on and out of market time, onto the date of `date`.
__time64_t ShiftedTimeOfDay(__time64_t date, const CString& word)
{
    const CTime clock = ParseDateTimeText(word, CTime(date), -1, 0);
    if (clock.GetTime() <= 0) return date;
    // Only the hour, minute and second of the shifted clock are used, so passing midnight does not
    // move the date: 22:30 plus 3 hours is 01:30, still on the date given, before the market
    // offset is taken into account.
    return WithTimeOfDay(date, MarketToLocal(clock.GetTime() + 3 * 3600));
}

// An update text read as a date and time; " et" marks market time.
__time64_t ReadUpdateText(CString text)
{
    text.MakeLower();
    const bool market = text.Find(" et") >= 0;
    text.Replace(" et", "");
    const __time64_t t = ParseDateTimeText(text, CTime(0), -1, 0).GetTime();
    return market ? MarketToLocal(t) : t;
}

// Seconds cut and `hours` back, then out of market time; 0 or less stays.
__time64_t ModifiedCandidate(__time64_t lastModified, int hours)
{
    if (lastModified <= 0) return lastModified;
    // A value of 100000 with 4 hours loses 40 seconds to become 99960, then 14400 more to become
    // 85560, and is converted last.
    return MarketToLocal(lastModified - lastModified % 60 - hours * 3600);
}

// A later page time than the candidate is not believed; a candidate of none takes the page's.
__time64_t ChoosePageTime(__time64_t fromText, __time64_t candidate)
{
    // With a candidate of 10:15, a text time of 10:05 wins and one of 10:20 loses.
    if (fromText > 0 && (candidate <= 0 || fromText < candidate)) return fromText;
    return candidate;
}

// Takes everything from the last "<" to the end of the page. For an ending like "<!-- D T -->" the
// callers split it into words and read word 1, D, as the date and word 2, T, as the time.
CString LastTag(const CString& page)
{
    const int lt = page.ReverseFind('<');
    return lt < 0 ? CString() : page.Mid(lt);
}

struct PageResult {
    int ok = 0;
    CString page;
    __time64_t lastModified = 0;
    DWORD status = 0;
    CString error;
};

PageResult FetchPage(const TRatingToolState& state, const CString& url, bool resendUnlessCancelled)
{
    PageResult result;
    // An empty address gives the default result: not ok, status 0 and no error text.
    // FetchCheckedPage then reports its general failure message.
    if (url.IsEmpty()) return result;
    for (int attempt = 0; attempt < 2; ++attempt) {
        CWebRequest request;
        request.AllocBuffer(kRatingsResponseBytes);
        request.m_strURL = url;
        request.m_Proxy = state.Proxy;
        // Starts as a value the time functions treat as no time at all, since they accept only
        // times above 0.
        request.m_tLastModified = -1;
        if (state.SubscriptionLevel > 0) {
            request.m_strUserName = state.LoginUser;
            request.m_strPassword = state.LoginPassword;
        }
        result.ok = CWebLinks().RetrieveWebRequest(&request) ? 1 : 0;
        result.status = request.m_dwStatus;
        result.error = request.m_strErrorMessage;
        result.lastModified = request.m_tLastModified;
        if (result.ok)
            result.page = CString(reinterpret_cast<const char*>(request.m_pBuffer), request.m_nBytesRead);
        // A second try is made only after a 401 answer, and with a new request. With the flag set,
        // a cancel prevents that try; without it the try goes ahead, and FetchCheckedPage looks
        // for the cancel afterwards.
        if (result.ok || result.status != kStatusDenied) break;
        if (resendUnlessCancelled && state.Cancelled()) break;
    }
    return result;
}

// Lowers the level for good: it is stored in the settings and announced through the callback.
// Callers check that the level is above 0 first, so it does not become negative here.
void DropLevel(TRatingToolState& state)
{
    --state.SubscriptionLevel;
    CToolsBase::WriteToolSetting(state.SettingsSection, "SubscriptionLevel", state.SubscriptionLevel);
    if (state.LevelChanged) state.LevelChanged(state.SubscriptionLevel);
}

// A message that stops the automatic updates.
void StopWithText(TRatingToolState& state, const CString& text)
{
    state.ReportText(text);
    state.AutoUpdatesStopped = true;
    if (state.StopAutoUpdates) state.StopAutoUpdates();
}

CString SharedLoginText()
{
    return ModuleText(
        IDS_BR_PASSWORD_SHARED,
        "The user name and password of your ratings site subscription\nare already in use. The site does not "
        "allow simultaneous logins.\nSomeone may be sharing your password, or a session may still\nbe open "
        "in a web browser.\nTemporarily falling back on free service.");
}

// The common start of both page retrievals: the page, or 0 with the messages and level changes
// done. `again` runs the whole retrieval once more.
template <class Again>
int FetchCheckedPage(TRatingToolState& state, const CString& url, bool resendUnlessCancelled, PageResult& out,
                     Again again, bool& handled)
{
    // Set at the start so that each early return counts as finished; only a usable page clears it,
    // and the caller goes on with that page. Otherwise the caller must return the result as it is,
    // since it may come from a complete second run. The runs cannot repeat without end, because
    // the level is lowered before each one and level 0 is not retried.
    handled = true;
    out = FetchPage(state, url, resendUnlessCancelled);
    if (state.Cancelled()) return 0;
    if (!out.ok) {
        state.ReportText(out.error.IsEmpty() ? CString(kNoData) : out.error);
        if (out.status >= kFirstSecurityError && out.status <= kLastSecurityError &&
            state.SubscriptionLevel > 0) {
            DropLevel(state);
            return again();
        }
        return 0;
    }
    // A refusal can arrive as an ordinary page with a successful request, so the text of the page
    // has to be checked as well.
    if (IsAccessDenied(out.page)) {
        if (state.SubscriptionLevel > 0) {
            DropLevel(state);
            return again();
        }
        StopWithText(state, GetAccessDeniedText());
        return 0;
    }
    if (IsPasswordShared(out.page)) {
        if (state.SubscriptionLevel <= 0) {
            StopWithText(state, GetAccessDeniedText());
            return 0;
        }
        if (!g_SharedLoginShown.exchange(true)) {
            if (state.ShowMessage) {
                state.ShowMessage(SharedLoginText());
            } else {
                CQXMessageBox::ShowMessage(SharedLoginText(), "ZEVA Tools", CString(), MB_OK | MB_ICONWARNING,
                                           0);
            }
        }
        // Unlike DropLevel, this lowers the level for one run only: at level 2 the retrieval runs
        // again at 1, and 2 is put back afterwards. This step itself neither stores nor announces
        // the lower level. The inner run takes its address and page layout from the lowered value.
        const int level = state.SubscriptionLevel;
        state.SubscriptionLevel = level - 1;
        const int result = again();
        state.SubscriptionLevel = level;
        return result;
    }
    handled = false;
    return 0;
}

void ForgetAlertsOnNewDay(TRatingToolState& state, __time64_t pageTime)
{
    // Must run before LastUpdate receives the new page time, or both times would be the same and
    // no day change would be seen.
    if (!IsSameCalendarDay(state.LastUpdate, pageTime)) state.AlertedSymbols.clear();
}

void PrepareRecord(const TRatingToolState& state, CStockRatingInfo& record)
{
    record.SetScoreThresholds();
    record.SetContainerAndProxy(state.Container, state.Proxy);
}

bool FileExists(const CString& path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(path.GetString(), ec);
}

double ReadNumber(CString text)
{
    text.Remove('$');
    text.Trim();
    return std::atof(text);
}

} // namespace

CString GetSitePageURL(int level, int kind)
{
    const CString host = GetServiceHost(HOST_RATINGS);
    if (host.IsEmpty()) return CString();
    if (level > 0)
        return host + (kind == SITE_CALENDAR_PAGE ? "/Platinum/Calendars/UpgradesDowngrades.htm"
                                                  : "/PlatinumIndex.htm");
    return host + (kind == SITE_CALENDAR_PAGE ? "/investor/calendars/upgrades-downgrades/default.htm"
                                              : "/Investor/");
}

CString GetEarningsPageURL(int level, int kind, const CString& freePageURL)
{
    // The free address serves both kinds of page and is returned before the host is looked up, so
    // it does not depend on the host being known.
    if (level <= 0) return freePageURL;
    const CString host = GetServiceHost(HOST_RATINGS);
    if (host.IsEmpty()) return CString();
    return host +
           (kind == SITE_CALENDAR_PAGE ? "/Platinum/Calendars/EarningsSurprises.htm" : "/PlatinumIndex.htm");
}

CString GetSectionMarker(int type)
{
    return type >= 0 && type < RATING_TYPE_COUNT ? CString(kSectionMarkers[type]) : CString("~~~~");
}

bool IsAccessDenied(const CString& page)
{
    for (const char* marker :
         {"Access Denied", "AccessDenied", "enter your current username and password", "AspxLogin.dwt"})
        if (page.Find(marker) >= 0) return true;
    return false;
}

bool IsPasswordShared(const CString& page)
{
    return page.Find("Someone may be sharing your password") >= 0;
}

int SplitAtComma(const CString& text, CString& first, CString& second)
{
    first.Empty();
    second.Empty();
    if (text.IsEmpty()) return 0;
    // "Hold, Buy" gives both parts and 2, "Buy" fills only the first and gives 1, and ", Buy"
    // fills only the second and also gives 1. A text whose first comma is its last character gives
    // 0 with both parts empty.
    const int comma = text.Find(',');
    if (comma < 0) {
        first = text;
        first.Trim();
        return first.IsEmpty() ? 0 : 1;
    }
    if (comma == text.GetLength() - 1) return 0;
    first = text.Left(comma);
    second = text.Mid(comma + 1);
    first.Trim();
    second.Trim();
    return (first.IsEmpty() ? 0 : 1) + (second.IsEmpty() ? 0 : 1);
}

CString GetAccessDeniedText()
{
    return SupportText(IDS_BR_ACCESS_DENIED,
                       "Access to website was denied\nPlease contact Quarvex Technologies "
                       "at\n%s\nfor further assistance.");
}

CString GetExtractFailedText()
{
    return SupportText(
        IDS_BR_EXTRACT_FAILED,
        "Failed to extract data\nPlease contact Quarvex Technologies at\n%s\nfor further assistance.");
}

CString GetPageProblemText()
{
    return SupportText(IDS_BR_PAGE_PROBLEM, "There appears to be a problem with the webpage.\nPlease contact "
                                            "Quarvex Technologies at\n%s\nfor further assistance.");
}

void ResetSharedLoginWarning()
{
    g_SharedLoginShown = false;
}

__time64_t GetRatingsPageTime(const CString& page, __time64_t lastModified)
{
    // The text is looked for in three places in turn: the "Updated: " cell, the "Last Update: "
    // block and the second word of the last tag. In the last two cases the time of day is then
    // replaced by the third word of the last tag, if there is one.
    const __time64_t candidate = ModifiedCandidate(lastModified, 4);
    CString text;
    bool fromLastTag = false;
    if (!TextBetween(page, kUpdated, "/td", text)) {
        if (TextBetween(page, kLastUpdate, "/div", text)) {
            fromLastTag = true;
        } else {
            const std::vector<CString> words = Words(LastTag(page));
            if (words.size() > 1) text = words[1];
            fromLastTag = true;
        }
    }
    __time64_t fromText = 0;
    if (!text.IsEmpty()) {
        fromText = ReadUpdateText(text);
        if (fromText > 0 && fromLastTag) {
            const std::vector<CString> words = Words(LastTag(page));
            if (words.size() > 2) fromText = ShiftedTimeOfDay(fromText, words[2]);
        }
    }
    return ChoosePageTime(fromText, candidate);
}

__time64_t GetEarningsPageTime(const CString& page, __time64_t lastModified, int level)
{
    __time64_t candidate = ModifiedCandidate(lastModified, level > 0 ? 4 : 1);
    // Without a time from the server, a free page falls back to the current time, but a
    // last-modified meta tag in the page takes precedence. Once the tag is found the candidate is
    // 0 until its parts have been read, so a tag with too few words gives no time.
    if (lastModified <= 0 && level <= 0) {
        candidate = CTime::GetCurrentTime().GetTime();
        const CString meta = "last-modified\" content=\"";
        const int at = page.Find(meta);
        if (at >= 0) {
            const int from = at + meta.GetLength();
            const int quote = page.Find('"', from);
            CString content = page.Mid(from, quote < 0 ? -1 : quote - from);
            const int blank = content.Find(' ');
            const std::vector<CString> words = Words(blank < 0 ? CString() : content.Mid(blank + 1));
            candidate = 0;
            if (words.size() >= 4) {
                CString clock = words.back();
                clock.Trim();
                clock.TrimRight(';');
                const CTime t = ParseDateTimeText(clock, CTime(0), -1, 0);
                // The parts are counted from the end, in the order day, month, year, clock, so
                // extra words in front do not matter. The weekday before the first blank has
                // already been cut off.
                const size_t n = words.size();
                candidate =
                    MakeCheckedTime(std::atoi(words[n - 2]), MonthFromName(words[n - 3]),
                                    std::atoi(words[n - 4]), t.GetHour(), t.GetMinute(), t.GetSecond(), -1)
                        .GetTime();
            }
        }
    }
    CString text;
    bool asOf = false;
    if (!TextBetween(page, kUpdated, "/td", text)) {
        asOf = TextBetween(page, "As\r\nof", "/font", text) || TextBetween(page, "As\nof", "/font", text);
    }
    __time64_t fromText = 0;
    if (!text.IsEmpty()) {
        fromText = ReadUpdateText(text);
        const int colon = page.ReverseFind(':');
        if (fromText > 0 && asOf && colon >= 0) {
            // Widens from the last colon of the page to the whole word around it, so "at 4:05pm<"
            // gives "4:05pm". That word supplies the time of day for the date found in the "As of"
            // text.
            int from = colon;
            while (from > 0 && page[from - 1] != ' ' && page[from - 1] != '\n')
                --from;
            int to = colon;
            while (to < page.GetLength() && page[to] != ' ' && page[to] != '<' && page[to] != '\r' &&
                   page[to] != '\n')
                ++to;
            fromText = ShiftedTimeOfDay(fromText, page.Mid(from, to - from));
        }
    }
    return ChoosePageTime(fromText, candidate);
}

// Fills state.Sections from the page for the types whose TypeFlags are set and empties the others,
// so no section of an earlier page remains. RetrieveRatingsPage has to set the flags first. One
// section found is enough for a result of 1.
int ExtractRatingSections(TRatingToolState& state, CString page)
{
    // The content begins at the first section title after the update line.
    int start = page.Find(kLastUpdate);
    if (start < 0) start = page.Find(kUpdated);
    int cut = -1;
    if (start >= 0) {
        cut = page.Find(kSectionTitleCell, start);
        if (cut < 0) cut = page.Find(kFlLeftDiv, start);
    }
    // With neither kind of title the page is cut at the update line, and without an update line it
    // stays whole.
    if (cut < 0) cut = start;
    if (cut > 0) page = page.Mid(cut);

    int found = 0;
    for (int type = 0; type < RATING_TYPE_COUNT; ++type) {
        CString& section = state.Sections[type];
        section.Empty();
        if (!state.TypeFlags[type]) continue;
        const int marker = page.Find(GetSectionMarker(type));
        if (marker < 0) continue;
        // On a subscriber page the piece starts at the first row after the marker, without the
        // opening table tag; on a free page it starts at the table itself.
        const int table = page.Find(state.SubscriptionLevel > 0 ? "<tr" : "<table", marker);
        if (table < 0) continue;
        const int end = page.Find("/table>", table);
        if (end < 0 || end + kTableEndLength >= page.GetLength()) continue;
        section = page.Mid(table, end + kTableEndLength - table);
        section.Trim();
        found += section.IsEmpty() ? 0 : 1;
    }
    return found > 0 ? 1 : 0;
}

// Returns 1 only when new sections have been stored in the state. A page that is not newer gives 0
// without a message, and so does a cancel. Problems that need the user's attention also stop the
// automatic updates.
int RetrieveRatingsPage(TRatingToolState& state)
{
    if (state.SubscriptionLevel < 0) return 0;
    PageResult fetched;
    bool handled = false;
    const int early = FetchCheckedPage(
        state, GetSitePageURL(state.SubscriptionLevel, SITE_CALENDAR_PAGE), false, fetched,
        [&state] { return RetrieveRatingsPage(state); }, handled);
    if (handled) return early;

    state.IndexPageURL = GetSitePageURL(state.SubscriptionLevel, SITE_INDEX_PAGE);
    CString page = fetched.page;
    // The arrow character between an old and a new rating becomes a comma, which is what
    // SplitAtComma later divides at: "Hold &#187; Buy" ends up as Hold and Buy.
    page.Replace("&#187;", ",");
    page.Replace("&amp;", "&");
    const __time64_t pageTime = GetRatingsPageTime(page, fetched.lastModified);
    if (pageTime <= 0) {
        StopWithText(state, GetPageProblemText());
        return 0;
    }
    if (state.LastUpdate >= pageTime) return 0;
    ForgetAlertsOnNewDay(state, pageTime);

    bool any = false;
    for (int type = 0; type < RATING_TYPE_COUNT; ++type) {
        state.TypeFlags[type] = state.TypeEnabled[type] && page.Find(GetSectionMarker(type)) >= 0 ? 1 : 0;
        any = any || state.TypeFlags[type];
    }
    if (state.Cancelled()) return 0;
    if (!any) {
        state.ReportText(kNoRatings);
        return 0;
    }
    const int extracted = ExtractRatingSections(state, page);
    if (state.Cancelled()) return 0;
    if (!extracted) {
        StopWithText(state, GetExtractFailedText());
        return 0;
    }
    // Set only after the sections were extracted, so a page that failed is not taken for one
    // already seen at the next attempt.
    state.LastUpdate = pageTime;
    state.StatusText = CTime(pageTime).Format("%x %#I:%M %p");
    return 1;
}

// Gives two different formats: table rows in HTML for a subscriber page, and CSV text for a free
// one. ParseEarningsRows must therefore be called with the level used here. For subscribers the
// section starts at the first row after whichever of the three markers comes earliest, so a
// missing group or another order does no harm.
void ExtractEarningsSection(int level, const CString& page, CString& out)
{
    out.Empty();
    if (level > 0) {
        int first = -1;
        for (const char* marker : kEarningsMarkers) {
            const int at = page.Find(marker);
            if (at >= 0 && (first < 0 || at < first)) first = at;
        }
        if (first < 0) return;
        const int row = page.Find("<tr", first);
        if (row < 1) return;
        const int end = page.Find("/table>", row);
        if (end < 0 || end + kTableEndLength >= page.GetLength()) return;
        out = page.Mid(row, end + kTableEndLength - row);
        return;
    }
    CString flat = page;
    CString lower = page;
    lower.MakeLower();
    FlattenNestedTables(flat, lower);
    CStringArray tables;
    SplitHtmlTables(flat, tables);
    int taken = 0;
    // Takes at most two tables, recognised by "Reported,Surprise" in their CSV form and by having
    // exactly five columns. Layout tables on the same page fail one of these tests.
    for (int i = 0; i < tables.GetSize() && taken < 2; ++i) {
        CString csv;
        if (!HtmlTableToCsv(tables[i], csv, nullptr, FALSE, FALSE, FALSE) ||
            csv.Find("Reported,Surprise") < 0)
            continue;
        CDataTable table;
        if (table.LoadText(csv.GetString(), csv.GetLength(), TRUE) != CGenericDataParser::kRead ||
            table.m_nColumnCount != 5)
            continue;
        // Keeps the first line of the second table from running on from the last line of the
        // first.
        if (!out.IsEmpty() && out.Right(1) != "\n") out += "\r\n";
        out += csv;
        ++taken;
    }
}

int RetrieveEarningsPage(TRatingToolState& state)
{
    if (state.SubscriptionLevel < 0) return 0;
    const int level = state.SubscriptionLevel;
    PageResult fetched;
    bool handled = false;
    const int early = FetchCheckedPage(
        state, GetEarningsPageURL(level, SITE_CALENDAR_PAGE, state.FreeEarningsURL), true, fetched,
        [&state] { return RetrieveEarningsPage(state); }, handled);
    if (handled) return early;

    state.IndexPageURL = GetEarningsPageURL(level, SITE_INDEX_PAGE, state.FreeEarningsURL);
    CString page = fetched.page;
    page.Replace("&#187;", ",");
    page.Replace("&amp;", "&");
    const __time64_t pageTime = GetEarningsPageTime(page, fetched.lastModified, level);
    if (pageTime <= 0) {
        StopWithText(state, GetPageProblemText());
        return 0;
    }
    if (state.LastUpdate >= pageTime) return 0;
    ForgetAlertsOnNewDay(state, pageTime);
    ExtractEarningsSection(level, page, state.EarningsSection);
    if (state.EarningsSection.IsEmpty()) {
        StopWithText(state, GetExtractFailedText());
        return 0;
    }
    __time64_t update = pageTime;
    if (level <= 0) {
        struct tm local {};
        CTime(update).GetLocalTm(&local);
        update += local.tm_gmtoff;
    }
    state.LastUpdate = update;
    state.StatusText = CTime(update).Format("%x %#I:%M %p");
    return state.Cancelled() ? 0 : 1;
}

// Adds one record for each line that is long enough and leaves the analysis scores to later steps.
// The result is the number of lines in the table, including skipped ones, so it can be larger than
// the number of records added.
int ParseSectionRows(const TRatingToolState& state, const CString& section, RatingRecords& records, int type)
{
    if (section.IsEmpty()) return 0;
    CString csv;
    if (!HtmlTableToCsv(section, csv, nullptr, FALSE, FALSE, FALSE) || csv.IsEmpty()) return 0;
    CDataTable table;
    if (table.LoadText(csv.GetString(), csv.GetLength(), FALSE) != CGenericDataParser::kRead) return 0;
    for (int i = 0; i < table.m_nLineCount; ++i) {
        if (table.GetLine(i).GetLength() <= kShortestRow) continue;
        CStockRatingInfo* made = nullptr;
        if (!CreateStockRatingInfoObject(&made)) break;
        std::unique_ptr<CStockRatingInfo> record(made);
        PrepareRecord(state, *record);
        record->Type = type;
        record->Company = table.GetField(i, 0, TRUE);
        record->Symbol = table.GetField(i, 1, TRUE);
        record->Broker = table.GetField(i, 2, TRUE);
        CString first, second;
        SplitAtComma(table.GetField(i, 3, TRUE), first, second);
        // A single rating is the new one: "Buy" arrives as the first part and is swapped over,
        // leaving the old rating empty.
        if (second.IsEmpty()) std::swap(first, second);
        record->OldRating = first;
        record->NewRating = second;
        SplitAtComma(table.GetField(i, 4, TRUE), first, second);
        const double low = ReadNumber(first);
        double high = ReadNumber(second);
        // A single target serves as both ends: "$45" gives 45 to 45, while "$40, $45" gives 40 to
        // 45.
        if (high == 0) high = low;
        record->PriceTarget.SetRange(low, high);
        records.push_back(std::move(record));
    }
    return table.m_nLineCount;
}

// The two levels differ in their columns: a subscriber row has company, symbol, reported, expected
// and surprise, while a free row has symbol, date, expected and reported, with the surprise
// computed. Headings and short lines are subtracted from the result, unlike in ParseSectionRows.
int ParseEarningsRows(const TRatingToolState& state, int level, const CString& section,
                      RatingRecords& records)
{
    if (section.IsEmpty()) return 0;
    CString csv = section;
    if (level > 0 && (!HtmlTableToCsv(section, csv, nullptr, FALSE, FALSE, FALSE) || csv.IsEmpty())) return 0;
    CDataTable table;
    if (table.LoadText(csv.GetString(), csv.GetLength(), FALSE) != CGenericDataParser::kRead) return 0;
    int skipped = 0;
    for (int i = 0; i < table.m_nLineCount; ++i) {
        const CString first = table.GetField(i, 0, TRUE);
        const bool heading = level > 0
                                 ? (first == "Company" || first == "None Reported")
                                 : (first.CompareNoCase("Ticker") == 0 || first.CompareNoCase("Symbol") == 0);
        if (heading || table.GetLine(i).GetLength() <= kShortestRow) {
            ++skipped;
            continue;
        }
        CStockRatingInfo* made = nullptr;
        if (!CreateStockRatingInfoObject(&made)) break;
        std::unique_ptr<CStockRatingInfo> record(made);
        PrepareRecord(state, *record);
        if (level > 0) {
            record->Company = first;
            record->Symbol = table.GetField(i, 1, TRUE);
            record->ReportedEPS = ReadNumber(table.GetField(i, 2, TRUE));
            record->ConsensusEstimate = ReadNumber(table.GetField(i, 3, TRUE));
            record->Surprise = ReadNumber(table.GetField(i, 4, TRUE));
        } else {
            record->Symbol = first;
            record->ReportDate = ParseDateTimeText(table.GetField(i, 1, TRUE), CTime(0), -1, 0).GetTime();
            record->ConsensusEstimate = ReadNumber(table.GetField(i, 2, TRUE));
            record->ReportedEPS = ReadNumber(table.GetField(i, 3, TRUE));
            record->Surprise = record->ReportedEPS - record->ConsensusEstimate;
        }
        // Comes after both branches because it takes no arguments and can judge only the figures
        // already in the record.
        record->ClassifySurprise();
        records.push_back(std::move(record));
    }
    return table.m_nLineCount - skipped;
}

// Makes the state's records match the fresh ones while keeping the objects that already exist, and
// with them what was worked out for them. Old records A and B with fresh B and C leave the old B,
// drop A, add C and return 1. An unchanged set returns 0. The fresh list is empty afterwards.
int MergeRecords(TRatingToolState& state, RatingRecords& fresh)
{
    const int column = state.SortColumn;
    const int ascending = state.SortAscending;
    // Borrows the state's sort settings to order both lists by symbol from A to Z, then puts the
    // user's settings back. The records stay in symbol order with new ones at the end, so the
    // user's order needs another sort.
    state.SortColumn = 0;
    state.SortAscending = 0;
    SortRatingRecords(state, state.Records);
    SortRatingRecords(state, fresh);
    state.SortColumn = column;
    state.SortAscending = ascending;

    int changed = 0;
    for (auto it = state.Records.begin(); it != state.Records.end();) {
        const auto same =
            std::find_if(fresh.begin(), fresh.end(), [&](const auto& f) { return (*it)->IsSameRating(*f); });
        if (same != fresh.end()) {
            // Each fresh record can match once only, so a rating listed twice needs two old
            // records to count as unchanged.
            fresh.erase(same);
            ++it;
        } else {
            it = state.Records.erase(it);
            changed = 1;
        }
    }
    for (auto& record : fresh) {
        state.Records.push_back(std::move(record));
        changed = 1;
    }
    fresh.clear();
    return changed;
}

bool CRatingScales::Fetch(const CString& path)
{
    // The callback tells the download whether the fetched file can be read as a data table.
    return CWebLinks().DownloadUpdateServerFile(path, TRUE, &Proxy, [](const CString& fetched) {
        CDataTable table;
        return table.LoadFile(fetched) == CGenericDataParser::kRead;
    }) != FALSE;
}

CString CRatingScales::GetRatingScalesPath()
{
    // Downloads only when there is no local file, and then looks at the disk again instead of
    // trusting the download's result. An empty Path means there is no file, and LoadRatingScales
    // then does nothing, so this has to be called first.
    const CString path = GetProgramDataFolder() + "DRS.csv";
    if (!FileExists(path)) Fetch(path);
    Path = FileExists(path) ? path : CString();
    return Path;
}

void CRatingScales::LoadRatingScales()
{
    if (Path.IsEmpty()) return;
    CDataTable table;
    table.m_bParseHeader = FALSE;
    if (table.LoadFile(Path) == CGenericDataParser::kRead && table.m_nColumnCount > 0 &&
        table.m_nLineCount > 0) {
        // Replaces all earlier entries, one per line. The first cell is the name and the following
        // ones are its ratings up to the first empty cell, so a gap in a line hides what comes
        // after it. The loop has no other end and relies on GetField giving empty text past the
        // last column.
        Entries.assign(table.m_nLineCount, TRatingScale());
        for (int i = 0; i < table.m_nLineCount; ++i) {
            TRatingScale& scale = Entries[i];
            scale.Name = table.GetField(i, 0, TRUE);
            for (int f = 1;; ++f) {
                const CString word = table.GetField(i, f, TRUE);
                if (word.IsEmpty()) break;
                scale.Ratings.push_back(word);
            }
        }
        return;
    }
    // An unreadable file is deleted and fetched again, once per object. The flag is set before the
    // download, so if the new file fails as well, the nested call deletes it, skips the download
    // and empties Path, and the recursion ends there.
    DeleteFileRetry(Path, 3, 500, FALSE);
    if (!FetchTried) {
        FetchTried = true;
        if (Fetch(Path)) {
            LoadRatingScales();
            return;
        }
    }
    Path.Empty();
}
