/*
 * Gathers the items of one report into a query string and sends it with a GET. SendFeedbackInfo
 * takes over a record, drops it when proxy, page or connection is lacking, and hands it to
 * RunSender, inline or on a thread. RunSender settles whether this is a first report,
 * BuildFeedbackQuery picks the items by the record's switches, and SendFeedbackQuery puts them
 * behind the page address. One CWebRequest serves as scratch record for the items, so a number
 * left in its fields is still there for the next item.
 */
#include "foundation/net/UsageReport.h"

#include <ctime>
#include <memory>
#include <mutex>

#include "foundation/net/OnlineChecks.h"
#include "foundation/net/ServiceHosts.h"
#include "foundation/net/WebLinks.h"
#include "foundation/system/ExceptionExt.h"
#include "foundation/system/SystemInfo.h"
#include "foundation/system/ThreadPool.h"
#include "platform/module/Profile.h"

namespace {

constexpr int kAnswerBufferSize = 100;
constexpr int kFirstUseLevel = 4;
constexpr const char* kTaskName = "Globals (Feedback Info)";

// Guards g_screenSize. ItemText calls the function with this lock held, so the function must not
// call SetScreenSizeFunction itself: the mutex is not recursive.
std::mutex g_screenMu;
ScreenSizeFunction g_screenSize;

enum eFeedbackItem : int {
    ITEM_CT = 0,
    ITEM_DP = 1,
    ITEM_PROCESSORS = 2,
    ITEM_PF = 3,
    ITEM_PS = 4,
    ITEM_FU = 5,
    ITEM_IM = 6,
    ITEM_QS = 7,
    ITEM_II = 8,
    ITEM_LL = 9,
    ITEM_MS = 10,
    ITEM_OS = 11,
    ITEM_PC = 12,
    ITEM_PV = 13,
    ITEM_RU = 14,
    ITEM_SZ = 15,
    ITEM_SS = 16,
    ITEM_TP = 17,
    ITEM_OR = 18,
    ITEM_TS = 19,
    ITEM_UI = 20,
    ITEM_RAW = 21,
};

// The text items and their keys.
const char* TextKey(int code)
{
    switch (code) {
    case ITEM_QS: return "qs";
    case ITEM_II: return "ii";
    case ITEM_LL: return "ll";
    case ITEM_MS: return "ms";
    case ITEM_PV: return "pv";
    case ITEM_SS: return "ss";
    case ITEM_TP: return "tp";
    case ITEM_OR: return "or";
    case ITEM_TS: return "ts";
    default: return nullptr;
    }
}

CString Number(const char* key, long long value)
{
    CString s;
    s.Format("%s=%lld", key, value);
    return s;
}

// The item text for the record's code, or empty when the item adds nothing.
CString ItemText(const CWebRequest& item, int dataProvider)
{
    const int code = item.m_nQueryKey;
    // Text items are encoded here, and an empty value still gives "key=". ITEM_RAW below is passed
    // on exactly as the caller wrote it.
    if (const char* key = TextKey(code)) return CString(key) + "=" + EncodeQueryValue(item.m_strQueryValue);
    switch (code) {
    case ITEM_CT: {
        DWORD flags = 0;
        return InternetGetConnectedState(&flags, 0) ? Number("ct", flags) : CString("ct=-1");
    }
    case ITEM_DP: return Number("dp", dataProvider);
    case ITEM_PROCESSORS: return Number("pc", GetProcessorCount());
    case ITEM_PF: return Number("pf", GetCpuInfo(0, nullptr));
    // Rounded down to whole hundreds: 2794 is reported as 2700.
    case ITEM_PS: return Number("ps", static_cast<long long>(GetProcessorSpeed(1, 0) / 100) * 100);
    case ITEM_FU: return Number("fu", item.m_nFeedbackA);
    case ITEM_IM: return Number("im", static_cast<long long>(GetTotalPhysicalMemory(1)));
    case ITEM_OS: {
        CString s;
        s.Format("os=%0.2f", GetWindowsVersionNumber());
        return s;
    }
    case ITEM_PC: return item.m_nFeedbackB == -1 ? CString() : Number("pc", item.m_nFeedbackB);
    case ITEM_RU: return Number("ru", item.m_nFeedbackA);
    case ITEM_SZ: {
        int w = 0, h = 0;
        {
            std::lock_guard lk(g_screenMu);
            if (g_screenSize) g_screenSize(w, h);
        }
        // Width and height share one number: 1920 x 1080 becomes 19201080.
        return Number("sz", static_cast<long long>(w) * 10000 + h);
    }
    case ITEM_UI:
        // A user number only; never a leftover text of an earlier item.
        return item.m_nFeedbackA != 0 && item.m_nFeedbackA != -1 ? Number("ui", item.m_nFeedbackA)
                                                                 : CString();
    case ITEM_RAW: return item.m_strQueryValue;
    default: return CString();
    }
}

// Resets the text for each item, so none inherits the previous one's. A first of -1 leaves
// m_nFeedbackA as it was.
void Add(CString& query, CWebRequest& item, int dataProvider, int code, const CString& text = CString(),
         int first = -1)
{
    item.m_nQueryKey = code;
    item.m_strQueryValue = text;
    if (first != -1) item.m_nFeedbackA = first;
    AppendFeedbackItem(query, item, dataProvider);
}

CString IntText(int value)
{
    CString s;
    s.Format("%i", value);
    return s;
}

void RunSender(TFeedbackInfo* raw)
{
    // Owns the record from the first statement on, so it is deleted however the function ends.
    // m_pProxy must be set; SendFeedbackInfo sees to that.
    const std::unique_ptr<TFeedbackInfo> info(raw);
    InstallExceptionTranslator(kTaskName);
    CWebRequest request;
    request.m_Proxy.Set(*info->m_pProxy);
    // Overwrites whatever the caller put into m_bFirstReport: a missing or zero SetupConfig3 makes
    // this a first report.
    info->m_bFirstReport = GetProfileInt("Settings", "SetupConfig3", 0) == 0 ? 1 : 0;
    CString query;
    BuildFeedbackQuery(info.get(), query, nullptr);
    if (!query.IsEmpty()) SendFeedbackQuery(request, info->m_strPage, query);
}

UINT SenderThread(LPVOID param)
{
    RunSender(static_cast<TFeedbackInfo*>(param));
    return 0;
}

} // namespace

TFeedbackInfo::TFeedbackInfo()
{
    const CString host = GetServiceHost(HOST_MAKER);
    if (!host.IsEmpty()) m_strPage = host + QX_FEEDBACK_PAGE_PATH;
}

void SetScreenSizeFunction(ScreenSizeFunction function)
{
    std::lock_guard lk(g_screenMu);
    g_screenSize = std::move(function);
}

void AppendFeedbackItem(CString& query, CWebRequest& item, int dataProvider)
{
    const CString text = ItemText(item, dataProvider);
    if (text.IsEmpty()) return;
    if (!query.IsEmpty()) query += "&";
    query += text;
}

// Appends to the query without clearing it. Without a given request a local one holds the item
// values; a null info leaves the query untouched.
void BuildFeedbackQuery(TFeedbackInfo* info, CString& query, CWebRequest* given)
{
    if (!info) return;
    CWebRequest local;
    CWebRequest& item = given ? *given : local;
    const int dp = info->m_nDataProvider;
    if (info->m_bWithProductCode == 1 && item.m_nFeedbackB != -1) Add(query, item, dp, ITEM_PC);
    if (info->m_bWithProductVersion == 1) {
        CString version = info->m_strVersion;
        if (version.IsEmpty()) version.Format("%0.2f", info->m_dProductVersion);
        Add(query, item, dp, ITEM_PV, version);
    }
    if (!info->m_bFirstReport && info->m_bWithDataProvider == 1) Add(query, item, dp, ITEM_DP);
    if (info->m_bFirstReport) {
        // A first report without a SetupConfig value carries the current time, as "fu" below level
        // 4 (the default -1 included) and as "ru" from 4 on. With a value, that number goes out as
        // "ui".
        const int setup = static_cast<int>(GetProfileInt("Settings", "SetupConfig", 0));
        if (setup == 0)
            Add(query, item, dp, info->m_nLevel < kFirstUseLevel ? ITEM_FU : ITEM_RU, CString(),
                static_cast<int>(time(nullptr)));
        else
            Add(query, item, dp, ITEM_UI, CString(), setup);
        for (const int code :
             {ITEM_OS, ITEM_CT, ITEM_DP, ITEM_SZ, ITEM_PS, ITEM_PROCESSORS, ITEM_PF, ITEM_IM})
            Add(query, item, dp, code);
    } else if (info->m_bWithUserId == 1) {
        Add(query, item, dp, ITEM_UI);
    }
    if (info->m_nLevel >= 0) Add(query, item, dp, ITEM_LL, IntText(info->m_nLevel));
    if (!info->m_strEvent.IsEmpty()) {
        CString event = info->m_strEvent;
        // The comma is looked for before the replacements: "a,b" goes out under "ms", "a/b" as
        // "a-b" under "ss".
        const int code = event.Find(',') >= 0 ? ITEM_MS : ITEM_SS;
        event.Replace("/", "-");
        event.Replace("@", "24H");
        Add(query, item, dp, code, event);
    }
    if (info->m_bIi == 1 && info->m_nIi >= 1) Add(query, item, dp, ITEM_II, IntText(info->m_nIi));
    if (info->m_bWithQs == 1) {
        CString qs = "-1,-1,-1";
        if (info->m_bQs == 1) qs.Format("%i,%i,%i", info->m_nQs1, info->m_nQs2, info->m_nQs3);
        Add(query, item, dp, ITEM_QS, qs);
    }
    if (info->m_bWithTs == 1) Add(query, item, dp, ITEM_TS, IntText(info->m_nTs));
    if (info->m_bWithTp == 1) Add(query, item, dp, ITEM_TP, IntText(info->m_nTp));
    // Sent as whole hundredths with the rest cut off: the default 0.5 gives 50.
    if (info->m_bWithOr == 1) Add(query, item, dp, ITEM_OR, IntText(static_cast<int>(info->m_dOr * 100)));
}

BOOL SendFeedbackQuery(CWebRequest& request, const CString& page, const CString& query)
{
    if (query.IsEmpty()) {
        request.m_strErrorMessage = "FeedbackInfo is empty\n";
        request.m_bSuccess = 0;
        return FALSE;
    }
    if (page.IsEmpty()) return FALSE;
    request.m_strURL.Format("%s?%s", page.GetString(), query.GetString());
    if (request.m_nBufferSize < kAnswerBufferSize && !request.AllocBuffer(kAnswerBufferSize)) return FALSE;
    CWebLinks links;
    links.RetrieveWebRequest(&request);
    // Only the HTTP status decides the result; the answer's text is not looked at.
    return request.m_dwStatus == 200;
}

void SendFeedbackInfo(TFeedbackInfo* raw)
{
    std::unique_ptr<TFeedbackInfo> info(raw);
    if (!info || !info->m_pProxy || info->m_strPage.IsEmpty()) return;
    TOnlineCheck check;
    check.m_bQueryOnly = 1;
    if (!CheckOnlineStatus(&check)) return;
    // The copy has to come before m_pProxy is redirected to it, otherwise the caller's settings
    // would be lost.
    info->m_HandedProxy.Set(*info->m_pProxy);
    info->m_pProxy = &info->m_HandedProxy;
    if (info->m_bInline) {
        RunSender(info.release());
        return;
    }
    TFeedbackInfo* handed = info.release();
    // A started thread owns the record and deletes it in RunSender. If none started, nobody else
    // will, so it is deleted here.
    if (!BeginThreadWithAffinity(&SenderThread, handed, THREAD_PRIORITY_BELOW_NORMAL)) delete handed;
}

CString TrimVersionGroups(CString version)
{
    // The length check keeps a text that is nothing but ".0". "2.10" stays whole because its last
    // two characters are "10".
    while (version.GetLength() > 2 && version.Right(2) == ".0")
        version = version.Left(version.GetLength() - 2);
    return version;
}
