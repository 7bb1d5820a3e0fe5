#include "iqfeed/IQFeedWorkRequest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "foundation/time/MarketCalendar.h"
#include "platform/core/File.h"
#include "platform/core/FileException.h"

namespace {

constexpr std::string_view kEndMarker = ",!ENDMSG!";
constexpr mode_t kNewFileMode = 0644;

// The folder of a path with its final separator, "./" when it has none.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

} // namespace

CIQFeedWorkRequest::~CIQFeedWorkRequest()
{
    Abandon();
}

void CIQFeedWorkRequest::Prepare(UINT requestNumber)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    m_nRequestNumber = requestNumber;
    m_strRequestId.Format("%u", requestNumber);
    m_strPath.Empty();
    m_strSymbol.Empty();
    m_tBegin = m_tEnd = 0;
    m_nInterval = m_nMaxDataPoints = m_nPeriod = m_nSmallestDecimals = 0;
    m_nKind = -1;
    m_bSent = false;
    m_bPad = 1;
    m_pTextReply = nullptr;
    m_pSnapshot = nullptr;
    m_tWaitStart = m_tWaitEnd = 0;
    m_nResult = 0;
    m_bDataArrived = 0;
    m_bBusy = 0;
    m_reply.clear();
    m_replyBytes = 0;
    m_bOverflow = FALSE;
    m_bQuotePartDone = m_nQuotePartResult = m_bFundamentalPartDone = m_nFundamentalPartResult = 0;
    m_bWaiting = 1;
    m_bDone = 0;
}

void CIQFeedWorkRequest::ResetRequestEvent()
{
    std::lock_guard<std::mutex> hold(m_eventLock);
    m_bSignaled = false;
}

BOOL CIQFeedWorkRequest::WaitEvent(int milliseconds)
{
    std::unique_lock<std::mutex> hold(m_eventLock);
    if (!m_eventChanged.wait_for(hold, std::chrono::milliseconds(std::max(milliseconds, 0)),
                                 [this] { return m_bSignaled; }))
        return FALSE;
    m_bSignaled = false;
    return TRUE;
}

void CIQFeedWorkRequest::SignalLocked(int result)
{
    m_nResult = result;
    m_reply.clear();
    m_reply.shrink_to_fit();
    m_replyBytes = 0;
    m_bBusy = 0;
    m_bDone = 1;
    {
        std::lock_guard<std::mutex> hold(m_eventLock);
        m_bSignaled = true;
    }
    m_eventChanged.notify_all();
}

void CIQFeedWorkRequest::SignalRequestDone(int result)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    SignalLocked(result);
}

void CIQFeedWorkRequest::AppendReply(std::string_view line)
{
    std::unique_lock<std::recursive_mutex> hold(m_lock);
    if (m_bDone.load() || m_bBusy.load()) return;
    if (!line.empty()) m_bDataArrived = 1;
    const bool end = line.find(kEndMarker) != std::string_view::npos;
    if (!m_bOverflow) {
        m_replyBytes += line.size() + 1;
        if (m_replyBytes > kMaxReplyBytes) {
            // Kept to the end marker only to answer 0 then.
            m_bOverflow = TRUE;
            m_reply.clear();
            m_reply.shrink_to_fit();
        } else {
            m_reply.emplace_back(line);
        }
    }
    if (end) CompleteRequest();
}

void CIQFeedWorkRequest::CompleteRequest()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (m_bBusy.load() || m_bDone.load()) return;
    m_bBusy = 1;
    int result = 0;
    if (m_bOverflow || m_reply.empty()) {
        result = 0;
    } else if (m_strPath.IsEmpty()) {
        if (m_pTextReply && m_pTextReply->IsEmpty()) {
            CString text;
            for (const std::string& line : m_reply) {
                text.Append(line.data(), static_cast<int>(line.size()));
                if (line.empty() || line.back() != '\r') text += "\r";
            }
            *m_pTextReply = text;
            result = 1;
        }
    } else if (m_reply.size() == 1 && m_reply[0].find(kEndMarker) != std::string::npos) {
        result = 0; // nothing but the end marker: no file
    } else {
        result = WriteReplyFile();
    }
    SignalLocked(result);
}

int CIQFeedWorkRequest::TimeOut()
{
    // A completion under way holds the lock: it is waited for.
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (!m_bDone.load()) SignalLocked(0);
    return m_nResult.load();
}

void CIQFeedWorkRequest::Abandon()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (!m_bDone.load()) SignalLocked(0);
}

void CIQFeedWorkRequest::SetPartLocked(int& done, int& result, int value, int otherDone, int otherResult)
{
    done = 1;
    result = value;
    if (otherDone) SignalLocked(value && otherResult ? 1 : 0);
}

void CIQFeedWorkRequest::SetQuotePart(int result)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (m_bDone.load() || m_bBusy.load()) return;
    SetPartLocked(m_bQuotePartDone, m_nQuotePartResult, result, m_bFundamentalPartDone,
                  m_nFundamentalPartResult);
}

void CIQFeedWorkRequest::SetFundamentalPart(int result)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (m_bDone.load() || m_bBusy.load()) return;
    SetPartLocked(m_bFundamentalPartDone, m_nFundamentalPartResult, result, m_bQuotePartDone,
                  m_nQuotePartResult);
}

std::vector<std::string> CIQFeedWorkRequest::GetReplyLines() const
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return m_reply;
}

CTimeSpan CIQFeedWorkRequest::MarketOffset() const
{
    // The process's market-time offset, which the session and bar-slot rules use too.
    return GetMarketTimeOffset();
}

int CIQFeedWorkRequest::WriteByInterval(CFile* file, CTimeSpan marketOffset)
{
    if (m_nInterval == 0) return WriteDailyFile(m_reply, file, marketOffset);
    if (m_nInterval < 0) return WriteTickFile(m_reply, file, marketOffset);
    return WriteIntradayFile(m_reply, file, marketOffset);
}

int CIQFeedWorkRequest::WriteReplyFile()
{
    const std::string path(m_strPath.GetString(), static_cast<size_t>(m_strPath.GetLength()));
    struct stat existing {};
    const bool exists = ::lstat(path.c_str(), &existing) == 0;
    // A link, a folder or a device is never replaced by a price file.
    if (exists && !S_ISREG(existing.st_mode)) return 0;
    std::string temp = FolderOf(path) + ".iqfeed-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return 0;
    ::fchmod(fd, exists ? (existing.st_mode & 07777) : kNewFileMode);
    int result = 0;
    try {
        CFile file(fd);
        result = WriteByInterval(&file, MarketOffset());
        if (result) file.Flush();
    } catch (const CException&) {
        result = 0; // a full disk or a size limit: the old file stays
    }
    if (::close(fd) != 0) result = 0;
    if (result && ::rename(temp.c_str(), path.c_str()) != 0) result = 0;
    if (!result) ::unlink(temp.c_str());
    return result;
}
