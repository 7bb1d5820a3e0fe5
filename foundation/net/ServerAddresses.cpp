/*
 * Finds out which server to fetch from and downloads update files. An address query asks a list
 * page on the maker's host, may follow one frame page, and leaves its result in the same
 * CWebRequest that carried the query: SplitServerAnswer fills in host, port and path, while a
 * tutorial query ends with a full URL. DownloadUpdateServerFile runs a file-server query, reuses
 * the request and its buffer for the file itself, and puts the bytes in place only after the
 * caller's check has accepted them.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <string>

#include "foundation/files/FileHelpers.h"
#include "foundation/files/PathHelpers.h"
#include "foundation/net/HtmlExtraction.h"
#include "foundation/net/OnlineChecks.h"
#include "foundation/net/ServiceHosts.h"
#include "foundation/net/UsageReport.h"
#include "platform/core/File.h"
#include "platform/core/FileStatus.h"
#include "platform/core/ReplaceFile.h"
#include "platform/module/Profile.h"

namespace {

constexpr const char* kFileListPath = "/IPAddresses/FileIPs.aspx";
constexpr const char* kFileListSecondPath = "/IPAddresses/FileIPs.asp";
constexpr const char* kTutorialListPath = "/IPAddresses/TutorialIPs.aspx";
constexpr const char* kUpdateFolder = "/PatchpilotFiles/Uncompressed/";
constexpr const char* kFrameMarker = "frame src";
constexpr int kListAnswerSize = 256;
constexpr int kUpdateBufferSize = 2'000'000;
constexpr int kTutorialLink = 40;

bool PrepareListBuffer(CWebRequest& r)
{
    return r.m_nBufferSize < kListAnswerSize ? r.AllocBuffer(kListAnswerSize) != FALSE
                                             : r.ClearBuffer() != FALSE;
}

CString Answer(const CWebRequest& r)
{
    // The count bounds the copy, so the buffer needs no terminator; c_str() then ends the text at
    // the first zero byte, if one was read.
    return std::string(reinterpret_cast<const char*>(r.m_pBuffer), static_cast<size_t>(r.m_nBytesRead))
        .c_str();
}

// The maker's host as its setting names it, over https: what decides where an update comes
// from is never read over plain http.
CString SecureMakerHost()
{
    CString host = GetServiceHost(HOST_MAKER);
    if (host.Left(7).CompareNoCase("http://") == 0) host = "https://" + host.Mid(7);
    return host;
}

CString ListUrl(const CString& host, const char* path, int index)
{
    if (host.IsEmpty()) return CString();
    CString url;
    url.Format("%s?ip=%i", (host + path).GetString(), index);
    return url;
}

// An answer may only name a server: host[:port][/path], printable, no user information.
bool IsServerAnswer(const CString& answer)
{
    if (answer.IsEmpty()) return false;
    for (int i = 0; i < answer.GetLength(); ++i) {
        const auto c = static_cast<unsigned char>(answer[i]);
        // The space (0x20) is refused too, so an HTML error page with a blank or line break in it
        // does not pass for a server name.
        if (c <= 0x20 || c > 0x7E || c == '@') return false;
    }
    return true;
}

// The origin ("http://host[:port]") of a URL.
CString OriginOf(const CString& url)
{
    const int scheme = url.Find("://");
    if (scheme < 0) return CString();
    const int slash = url.Find('/', scheme + 3);
    return slash < 0 ? url : url.Left(slash);
}

// Follows a frame page once, only to the list's own host. FALSE when the page names no frame or
// one elsewhere.
bool FollowFrame(CWebFetchlinkImp& engine, CWebRequest& r, CString& answer)
{
    if (answer.Find(kFrameMarker) < 0) return true;
    CString target;
    ExtractTaggedTextFromBuffer(target, answer.GetString(), "frame src=\"", "\" name=", 0, 0, 0);
    target.Trim();
    if (target.IsEmpty()) return false;
    const CString origin = OriginOf(r.m_strURL);
    // A target with a leading slash is on the list's host by construction. One with neither slash
    // nor scheme has an empty origin and fails the comparison below.
    if (target.Left(1) == "/") target = origin + target;
    if (OriginOf(target).CompareNoCase(origin) != 0) return false;
    r.ClearBuffer();
    r.m_strURL = target;
    engine.Retrieve(&r);
    // A fetch that brings nothing still returns true, with an empty answer; both callers then
    // report failure.
    answer = r.m_nBytesRead > 0 ? Answer(r) : CString();
    return true;
}

// The usage items a file-server query carries, while feedback is allowed and its page is set.
CString FeedbackItems(const CWebRequest& r)
{
    if (!AllowFeedback()) return CString();
    TFeedbackInfo info;
    if (info.m_strPage.IsEmpty()) return CString();
    info.m_bFirstReport = GetProfileInt("Settings", "SetupConfig3", 0) == 0 ? 1 : 0;
    info.m_bWithOr = r.m_dFeedbackValue > 0.0;
    info.m_dOr = r.m_dFeedbackValue;
    // -1 marks an absent value, so 0 is still reported; of m_nFeedbackA only its presence goes
    // into the info.
    info.m_bIi = r.m_nFeedbackB != -1;
    info.m_nIi = r.m_nFeedbackB;
    info.m_bWithQs = r.m_nFeedbackA != -1;
    CString query;
    BuildFeedbackQuery(&info, query, nullptr);
    return query;
}

// The port after a colon: its digits up to the path, 1 … 65535; 0 when there is none such.
int ReadPort(const CString& digits)
{
    long port = 0;
    for (int i = 0; i < digits.GetLength() && std::isdigit(static_cast<unsigned char>(digits[i])); ++i) {
        port = port * 10 + (digits[i] - '0');
        // Tested after each digit, so port stays far from overflow however many digits follow. The
        // 0 makes SplitServerAnswer drop the whole answer.
        if (port > 65535) return 0;
    }
    return static_cast<int>(port);
}

} // namespace

// For "files:8080/pub/a" the URL keeps the whole text, the host becomes "files", the port 8080 and
// the path "pub/a". m_strServerPath is written only when the answer has a separator, so
// GetFileServerAddress empties it beforehand. An answer that is not accepted leaves URL and host
// empty and the port at its HTTP default.
void SplitServerAnswer(CWebRequest& r, CString answer)
{
    answer.Trim();
    if (!IsServerAnswer(answer)) answer.Empty();
    r.m_strURL = answer;
    r.m_nPort = INTERNET_DEFAULT_HTTP_PORT;
    r.m_strServerHost = answer;
    if (answer.IsEmpty() || answer.Find("http://") >= 0) return;
    // The path starts at the first separator; a colon before it gives the port.
    const int at = answer.FindOneOf("/\\");
    const CString server = at < 0 ? answer : answer.Left(at);
    r.m_strServerHost = server;
    const int colon = server.Find(':');
    if (colon >= 0) {
        r.m_strServerHost = server.Left(colon);
        r.m_nPort = ReadPort(server.Mid(colon + 1));
    }
    if (r.m_nPort == 0 || r.m_strServerHost.IsEmpty()) {
        r.m_strURL.Empty();
        r.m_strServerHost.Empty();
        r.m_nPort = INTERNET_DEFAULT_HTTP_PORT;
        return;
    }
    if (at >= 0) {
        CString path = answer.Mid(at);
        path.TrimLeft("/\\");
        r.m_strServerPath = path;
    }
}

namespace {

// Puts the fetched bytes in place of the file only when the caller's reader takes them whole: they
// are read from a private file beside the target, which is then renamed over it. The file is data,
// never a program: it carries no execute permission.
BOOL ReplaceWithWholeFile(const CString& localPath, const BYTE* data, size_t size,
                          const std::function<bool(const CString&)>& isWhole)
{
    // The private file sits in the target's folder so that rename stays within one file system,
    // where it swaps the files in a single step; mkostemp overwrites the X's in place.
    std::string temp = std::string(localPath.GetString()) + ".download-XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC); // mode 0600
    if (fd < 0) return FALSE;
    size_t written = 0;
    while (written < size) {
        const ssize_t n = ::write(fd, data + written, size - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    // The data reaches the disk before the rename makes it visible; otherwise a crash could leave
    // the new name on incomplete contents. The mode goes from 0600 to 0644 so that other users can
    // read the file.
    const bool complete = written == size && ::fsync(fd) == 0 && ::fchmod(fd, 0644) == 0;
    ::close(fd);
    // The order matters: the reader sees only a complete, closed file, and the target stays
    // untouched unless the reader accepts it.
    const bool placed =
        complete && isWhole(CString(temp.c_str())) && ::rename(temp.c_str(), localPath.GetString()) == 0;
    if (!placed) ::unlink(temp.c_str());
    return placed ? TRUE : FALSE;
}

} // namespace

BOOL AllowFeedback()
{
    return GetProfileInt("Settings", "AllowFeedback", 1) != 0;
}

BOOL CWebFetchlinkImp::GetFileServerAddress(CWebRequest* r)
{
    RefreshOfflineMode();
    if (!r) return FALSE;
    if (r->m_strURL.IsEmpty()) r->m_strURL = " ";
    if (!PrepareRequest(r, FALSE, FALSE) || r->m_bOffline) return FALSE;
    r->m_strServerPath.Empty();
    if (!PrepareListBuffer(*r)) return FALSE;
    r->m_strURL = ListUrl(SecureMakerHost(), kFileListPath, r->m_nFileServerIndex);
    if (r->m_strURL.IsEmpty()) return FALSE;
    const CString items = FeedbackItems(*r);
    if (!items.IsEmpty()) r->m_strURL += "&" + items;
    // The second try rebuilds the URL without the usage items. Its return value is not tested, as
    // the number of bytes read decides below.
    if (!Retrieve(r)) {
        r->ClearBuffer();
        r->m_strURL = ListUrl(SecureMakerHost(), kFileListSecondPath, r->m_nFileServerIndex);
        Retrieve(r);
    }
    CString answer = r->m_nBytesRead > 0 ? Answer(*r) : CString();
    r->m_strServerHost = answer;
    if (!FollowFrame(*this, *r, answer)) return FALSE;
    SplitServerAnswer(*r, answer);
    r->m_bSuccess = !r->m_strServerHost.IsEmpty() && r->m_strServerHost.Find(kFrameMarker) < 0;
    return r->m_bSuccess;
}

BOOL CWebFetchlinkImp::GetTutorialServerAddress(CWebRequest* r, BOOL useStoredLinks)
{
    RefreshOfflineMode();
    if (!r) return FALSE;
    if (r->m_strURL.IsEmpty()) r->m_strURL = " ";
    if (!PrepareRequest(r, FALSE, TRUE) || r->m_bOffline) return FALSE;
    CString base;
    if (useStoredLinks == 1) {
        TWebLinkQuery query(kTutorialLink);
        CWebLinks links(&query);
        SetWebLinkQueryLink(&query, kTutorialLink, 0);
        base = links.GetLinkURL(query);
    } else {
        const CString pattern = CWebLinksImp().GetPattern(kTutorialLink);
        // Keeps the pattern up to and including its last slash. With no slash ReverseFind gives
        // -1, so Left(0) makes the base empty.
        base = pattern.Left(pattern.ReverseFind('/') + 1);
    }
    r->m_strServerPath.Empty();
    if (!PrepareListBuffer(*r)) return FALSE;
    r->m_strURL = ListUrl(GetServiceHost(HOST_MAKER), kTutorialListPath, r->m_nTutorialServerIndex);
    if (r->m_strURL.IsEmpty() || !Retrieve(r)) {
        r->m_bSuccess = 0;
        return FALSE;
    }
    CString answer = Answer(*r);
    if (!FollowFrame(*this, *r, answer)) return FALSE;
    answer.Trim();
    // Here the answer is a name to append to the base, not a server, so SplitServerAnswer has no
    // part in it.
    r->m_strURL = answer.IsEmpty() ? CString() : base + answer;
    r->m_bSuccess = !answer.IsEmpty() && answer.Find(kFrameMarker) < 0;
    return r->m_bSuccess;
}

int CWebLinks::GetFileServerAddress(CWebRequest* request)
{
    return CWebFetchlinkImp().GetFileServerAddress(request) ? 1 : 0;
}

BOOL CWebLinks::DownloadUpdateServerFile(const CString& localPath, BOOL overwrite,
                                         const TProxySettings* proxy,
                                         const std::function<bool(const CString&)>& isWhole)
{
    if (!isWhole || !CWebFetchlinkImp().CheckOnlineStatus(nullptr)) return FALSE;
    CFileStatus status;
    // An existing file counts as success without a fetch and without asking isWhole, but only once
    // the online check above has passed.
    if (CFile::GetStatus(localPath, status) && !overwrite) return TRUE;
    const CString fileName = GetFileNameFromPath(localPath);
    CWebRequest request;
    if (!request.AllocBuffer(kUpdateBufferSize)) return FALSE;
    request.m_nFileServerIndex = 0;
    const CString answer = CWebFetchlinkImp().GetFileServerAddress(&request) ? request.m_strURL : CString();
    // Updates come over https only, from a peer whose certificate verifies.
    if (!answer.IsEmpty() && request.m_nPort == INTERNET_DEFAULT_HTTP_PORT) {
        // With the default port only the host is used: port 80 must not be carried into an https
        // address, and a path in the answer is dropped. Any other port keeps the whole answer, so
        // "files:8443" stays as it is.
        request.m_strURL = "https://" + request.m_strServerHost + kUpdateFolder + fileName;
    } else if (!answer.IsEmpty()) {
        request.m_strURL = "https://" + answer + kUpdateFolder + fileName;
    } else {
        const CString host = SecureMakerHost();
        if (host.IsEmpty()) return FALSE;
        request.m_strURL = host + kUpdateFolder + fileName;
    }
    if (request.m_strURL.Left(8).CompareNoCase("https://") != 0) return FALSE;
    request.m_nPort = INTERNET_DEFAULT_HTTPS_PORT;
    if (proxy) request.m_Proxy.Set(*proxy);
    // The buffer still holds the list's answer. The proxy set just above serves this fetch only,
    // as the address query has already run without it.
    request.ClearBuffer();
    // A cut answer is not the file.
    if (!CWebFetchlinkImp().Retrieve(&request) || request.m_nBytesRead <= 0 || request.m_bCut) return FALSE;
    if (!CreateFolderPath(GetFolderFromPath(localPath))) return FALSE;
    return ReplaceWithWholeFile(localPath, request.m_pBuffer, static_cast<size_t>(request.m_nBytesRead),
                                isWhole);
}
