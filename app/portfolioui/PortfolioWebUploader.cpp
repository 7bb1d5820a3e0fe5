/*
 * Sends the exported portfolio page to the web service when it differs from the page last
 * accepted. UploadPage reads the buffer file and compares it, SendPage finds the server, stamps
 * and compresses the text, and a CPortfolioUploadSocket made for that one upload carries
 * RunUploadProtocol over TLS. The resulting status travels back through the socket to
 * m_nLastStatus, which decides whether UploadPage records the page as sent. An atomic flag keeps
 * uploads of one uploader from overlapping.
 */
#include "app/portfolioui/PortfolioWebUploader.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "app/core/ZEVAApp.h"
#include "foundation/base/ErrorTexts.h"
#include "foundation/base/LZRW1Codec.h"
#include "foundation/base/Scrambler.h"
#include "foundation/files/PathHelpers.h"
#include "foundation/net/ServiceHosts.h"
#include "foundation/net/SupportAddress.h"
#include "foundation/net/WebFetchlink.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/DebugTracer.h"
#include "foundation/time/TimeEx.h"
#include "platform/core/Exception.h"
#include "platform/core/File.h"
#include "platform/core/ReplaceFile.h"
#include "platform/gui/DC.h"

namespace portfolioweb {

namespace {

constexpr LPCSTR kDownloadPath = "/Download.aspx?REF=ZEVA";

// The step's answer; anything but `expected` ends the exchange.
int Step(CArchive& out, CArchive& in)
{
    // The values wait in the archive's buffer until they are flushed. Without this the service
    // would have nothing to answer and the read below would wait in vain.
    out.Flush();
    int answer = 0;
    in >> answer;
    return answer;
}

CString SocketErrorText()
{
    CString text;
    GetSystemErrorText(static_cast<DWORD>(WSAGetLastError()), text);
    return text;
}

} // namespace

// Each answer decides whether the next step is sent: marker, check number, version, login, the two
// lengths, then the data. Archives carry no field names or types, so the order and the C++ types
// of the values written here are the wire format; changing an int to a wider type would shift all
// that follows.
int RunUploadProtocol(CArchive& out, CArchive& in, const TUploadLogin& login, const BYTE* data,
                      int dataLength, int uncompressedLength, CString& message)
{
    message.Empty();
    // Writing to an archive opened for loading cannot work, so nothing is exchanged and the result
    // is 0.
    if (!out.IsStoring()) return 0;
    int status = 0;
    try {
        out << kProtocolMarker;
        status = Step(out, in);
        if (status != kAccepted) {
            CString text;
            if (status == kOutOfDate) {
                const CString host = GetServiceHost(HOST_MAKER);
                // The temporary string lives until Format returns, which is long enough for its
                // GetString pointer. Without a host the address part of the text is empty.
                text.Format(kOutOfDateText, (host.IsEmpty() ? CString() : host + kDownloadPath).GetString());
            } else {
                text.Format(kUnknownErrorText, GetSupportContact().GetString());
            }
            message = text;
            return status;
        }
        out << kCheckNumber;
        status = Step(out, in);
        if (status != kCheckNumber) return status;
        out << kProgramVersion;
        if ((status = Step(out, in)) != kAccepted) return status;
        out << login.Installation << ScrambleString(login.User) << ScrambleString(login.Password);
        if ((status = Step(out, in)) != kAccepted) return status;
        out << dataLength << uncompressedLength;
        if ((status = Step(out, in)) != kAccepted) return status;
        out.Write(data, static_cast<UINT>(dataLength));
        status = Step(out, in);
    } catch (const CException& e) {
        // A broken exchange is no answer at all, whatever the last step's was.
        status = 0;
        CString text;
        // An exception without a text of its own is described by the last socket error instead.
        if (!GetExceptionText(&e, text)) text = SocketErrorText();
        message.Format(kErrorText, text.GetString());
    } catch (const std::exception&) {
        status = 0;
        message.Format(kErrorText, SocketErrorText().GetString());
    }
    return status;
}

} // namespace portfolioweb

// ---- CPortfolioUploadSocket -----------------------------------------------------------------------

namespace {

// Limits the connecting, the TLS start and each later blocking send or receive, not the upload as
// a whole.
constexpr DWORD kUploadTimeoutMs = 30'000;
constexpr int kMinInstallation = 1;
constexpr int kMaxInstallation = 10;
// The file server list's entry for the web portfolio uploads.
constexpr int kFileServerKind = 4;
constexpr int kStampedWidthFrom = 980;
constexpr LPCSTR kBufferFileName = "PVBuf.dat";
constexpr LPCSTR kSentFileName = "PVSent.dat";
constexpr LPCSTR kDateMarker = "[DATE]";
constexpr LPCSTR kWidthMarker = "100%";

void Wipe(CString& text)
{
    if (text.IsEmpty()) return;
    char* buffer = text.GetBuffer(text.GetLength());
    std::fill(buffer, buffer + text.GetLength(), '\0');
    text.ReleaseBuffer(0);
}

// The host name of a "scheme://host[:port][/...]" setting.
CString HostOf(const CString& service)
{
    const int scheme = service.Find("://");
    CString host = scheme < 0 ? service : service.Mid(scheme + 3);
    const int end = host.FindOneOf(":/");
    return end < 0 ? host : host.Left(end);
}

BOOL LookUpFileServer(const TProxySettings* proxy, CString& host, UINT& port)
{
    CWebRequest request;
    request.m_nFileServerIndex = kFileServerKind;
    if (proxy) request.m_Proxy = *proxy;
    if (!CWebFetchlinkImp().GetFileServerAddress(&request)) return FALSE;
    host = request.m_strServerHost;
    // A missing or negative port becomes 0, which the return line turns into FALSE.
    port = request.m_nPort > 0 ? static_cast<UINT>(request.m_nPort) : 0;
    return !host.IsEmpty() && port > 0;
}

// The whole file, or nothing when it cannot be read or is too large to send.
BOOL ReadWholeFile(const CString& path, std::vector<BYTE>& bytes)
{
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary)) return FALSE;
    try {
        const ULONGLONG length = file.GetLength();
        // The page later becomes a CString and its size is passed on as an int, so longer files
        // are refused before memory is taken for them.
        if (length > static_cast<ULONGLONG>(INT_MAX)) return FALSE;
        bytes.assign(static_cast<size_t>(length), 0);
        UINT done = 0;
        // Read may deliver less than asked for, so it is repeated until the buffer is full. A 0
        // before that means the file ended early; bytes is then only partly filled, and callers
        // must go by the result.
        while (done < bytes.size()) {
            const UINT n = file.Read(bytes.data() + done, static_cast<UINT>(bytes.size()) - done);
            if (n == 0) return FALSE;
            done += n;
        }
    } catch (const CException&) {
        return FALSE;
    }
    return TRUE;
}

} // namespace

CPortfolioUploadSocket::CPortfolioUploadSocket(int installation, const CString& user, const CString& password)
{
    m_Login.Installation = installation;
    m_Login.User = user;
    m_Login.Password = password;
}

CPortfolioUploadSocket::~CPortfolioUploadSocket()
{
    // Frees archives left open when CloseUpload was not called. The password copy made in the
    // constructor is wiped last.
    CPortfolioUploadSocket::Close();
    Wipe(m_Login.Password);
}

BOOL CPortfolioUploadSocket::ConnectSecure(const CString& host, UINT port, const CString& verifyHost,
                                           const CString& caFile)
{
    SetTimeOut(kUploadTimeoutMs);
    // An empty verifyHost ends the attempt before a socket is made, as there would be no name to
    // check the certificate against.
    if (verifyHost.IsEmpty() || !Create() || !Connect(host, port)) return FALSE;
    // TLS reads and writes the descriptor itself: blocking, with the upload's time-out.
    DWORD blocking = 0;
    if (!IOCtl(static_cast<long>(FIONBIO), &blocking)) return FALSE;
    m_Tls.SetCAFile(caFile);
    if (!m_Tls.Start(m_hSocket, verifyHost, kUploadTimeoutMs)) return FALSE;
    // 30,000 ms become 30 s. A silent peer then makes a blocking call fail instead of holding the
    // upload forever.
    const timeval limit{static_cast<time_t>(kUploadTimeoutMs / 1000), 0};
    setsockopt(m_hSocket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(m_hSocket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    return TRUE;
}

// Needs a successful ConnectSecure first; otherwise it returns and the status stays 0. The bytes
// are not copied, so the caller's buffer must stay in place while the exchange runs.
void CPortfolioUploadSocket::Upload(const BYTE* data, int dataLength, int uncompressedLength)
{
    if (!data || dataLength < portfolioweb::kMinimumDataBytes ||
        uncompressedLength < portfolioweb::kMinimumDataBytes || !m_Tls.IsStarted())
        return;
    m_pData = data;
    m_nDataLength = dataLength;
    m_nUncompressedLength = uncompressedLength;
    // Both archives work on this one stream file. All three objects belong to the socket and are
    // freed in CloseUpload.
    m_pFile = new CTlsStreamFile(&m_Tls);
    m_pInput = new CArchive(m_pFile, CArchive::load, portfolioweb::kArchiveBufferBytes);
    m_pOutput = new CArchive(m_pFile, CArchive::store, portfolioweb::kArchiveBufferBytes);
    RunProtocol(m_pOutput, m_pInput);
}

void CPortfolioUploadSocket::RunProtocol(CArchive* out, CArchive* in)
{
    if (!out || !in || !out->IsStoring()) return;
    m_nStatus = portfolioweb::RunUploadProtocol(*out, *in, m_Login, m_pData, m_nDataLength,
                                                m_nUncompressedLength, m_strMessage);
}

BOOL CPortfolioUploadSocket::CloseUpload()
{
    if (!m_pInput) return FALSE;
    BOOL closed = TRUE;
    try {
        // The archives are closed before the file they use. The output is aborted, not closed,
        // because closing would flush what a broken exchange left in its buffer.
        m_pInput->Close();
        m_pOutput->Abort();
        m_pFile->Close();
    } catch (const CException&) {
        closed = FALSE;
    }
    delete m_pInput;
    delete m_pOutput;
    delete m_pFile;
    m_pInput = nullptr;
    m_pOutput = nullptr;
    m_pFile = nullptr;
    // TLS works on the socket's descriptor, so it ends before the socket does. The base class's
    // Close is named in full: a plain Close() would enter the override below, which calls this
    // method again.
    m_Tls.Close();
    CSocket::Close();
    return closed;
}

// CloseUpload returns FALSE before doing anything when there are no archives, as after a failed
// connection. TLS and socket are then closed here.
void CPortfolioUploadSocket::Close()
{
    if (!CloseUpload()) {
        m_Tls.Close();
        CSocket::Close();
    }
}

// ---- CPortfolioWebUploader ------------------------------------------------------------------------

CPortfolioWebUploader::CPortfolioWebUploader(const CString& folder)
{
    CString base = folder.IsEmpty() ? GetProgramDataFolder() : folder;
    // The separator is added once: "/data" and "/data/" both give "/data/PVBuf.dat".
    if (!base.IsEmpty() && base.Right(1) != "/") base += "/";
    m_strBufferFile = base + kBufferFileName;
    m_strSentFile = base + kSentFileName;
}

CPortfolioWebUploader::~CPortfolioWebUploader() = default;

void CPortfolioWebUploader::SetProgramManager(CZEVAProgMngr* programManager)
{
    // The manager is not owned; it has to outlive the uploads, which ask it for the proxy
    // settings.
    m_pProgMngr = programManager;
    LoadLastPage();
}

void CPortfolioWebUploader::LoadLastPage()
{
    std::vector<BYTE> page;
    // Reads into a local buffer, so a failed read leaves m_LastPage as it was.
    if (ReadWholeFile(m_strSentFile, page)) m_LastPage = std::move(page);
}

void CPortfolioWebUploader::Upload(int installation, const CString& widthText, CDC* dc)
{
    // An installation of 0 becomes 1 and 12 becomes 10.
    m_nInstallation = std::clamp(installation, kMinInstallation, kMaxInstallation);
    m_strWidthText = widthText;
    m_pDC = dc;
    UploadPage();
}

CTime CPortfolioWebUploader::Now() const
{
    return m_Now ? m_Now() : CTime::GetCurrentTime();
}

void CPortfolioWebUploader::UploadPage()
{
    // Exports overlap when the timer fires during a slow upload: the later one gives way.
    bool idle = false;
    if (!m_bUploading.compare_exchange_strong(idle, true)) return;
    // Clears the flag on each way out of the function, the early returns included; a flag left set
    // would block all later uploads.
    struct Done {
        std::atomic<bool>& flag;
        ~Done() { flag.store(false); }
    } done{m_bUploading};

    std::vector<BYTE> page;
    // Compares the page as exported, before StampPage. The stamped text contains the time, so it
    // would differ on each run and an unchanged page would be sent again.
    if (!ReadWholeFile(m_strBufferFile, page) || page == m_LastPage) return;
    SendPage(page);
    if (m_nLastStatus != portfolioweb::kAccepted) return;
    // Only a page the service took is remembered, so a failed one goes out again after a restart.
    WriteFileReplacing(m_strSentFile, page.data(), page.size());
    m_LastPage = std::move(page);
}

void CPortfolioWebUploader::SendPage(const std::vector<BYTE>& page)
{
    // Reset first, so that each early return below leaves the status at 0 and UploadPage does not
    // record the page.
    m_nLastStatus = 0;
    m_strLastMessage.Empty();
    // The name to check comes from the service setting, while the address to connect to comes from
    // the lookup. A looked-up server must therefore hold a certificate for the configured service.
    const CString verifyHost = HostOf(GetServiceHost(HOST_WEB_PORTFOLIO));
    if (verifyHost.IsEmpty()) return;
    const TProxySettings proxy = m_pProgMngr ? m_pProgMngr->GetProxySettings() : TProxySettings();
    CString host;
    UINT port = 0;
    const BOOL found = m_AddressLookup ? m_AddressLookup(m_pProgMngr ? &proxy : nullptr, host, port)
                                       : LookUpFileServer(m_pProgMngr ? &proxy : nullptr, host, port);
    if (!found) return;

    CString text(reinterpret_cast<const char*>(page.data()), static_cast<int>(page.size()));
    StampPage(text, Now(), MeasurePageWidth(m_strWidthText, m_pDC));
    // Taken after stamping, which changes the length; the service is told this value as the
    // uncompressed length.
    const UINT length = static_cast<UINT>(text.GetLength());
    if (length < static_cast<UINT>(portfolioweb::kMinimumDataBytes)) return;
    std::vector<BYTE> packed(CLZRW1Codec::CompressDestinationSize(length, length));
    UINT packedLength = length;
    if (!CLZRW1Codec::CompressBuffer(reinterpret_cast<const BYTE*>(text.GetString()), length, packed.data(),
                                     packedLength, FALSE) ||
        packedLength > static_cast<UINT>(INT_MAX))
        return;

    // Runs inside the account callback, so user name and password are used only while that
    // callback lends them. Leaving the lambda destroys the socket, which wipes its own copy of the
    // password.
    auto send = [&](const CString& user, const CString& password) {
        if (user.IsEmpty() || password.IsEmpty()) return;
        CPortfolioUploadSocket socket(m_nInstallation, user, password);
        if (!socket.ConnectSecure(host, port, verifyHost, m_strCAFile)) {
            AppendTracerLine("Portfolio upload: no secure connection to the file server: " +
                             socket.GetTlsErrorText());
            return;
        }
        socket.Upload(packed.data(), static_cast<int>(packedLength), static_cast<int>(length));
        socket.CloseUpload();
        m_nLastStatus = socket.GetStatus();
        m_strLastMessage = socket.GetMessage();
    };
    // An account set by the caller comes before the application's. With neither, send never runs
    // and status 0 is logged.
    if (m_Account) {
        m_Account(send);
    } else if (const CZEVAApp* app = GetZEVAApp()) {
        app->UseWebPortfolioAccount(send);
    }
    CString line;
    line.Format("Portfolio upload: status %i", m_nLastStatus);
    if (!m_strLastMessage.IsEmpty()) line += "\n" + m_strLastMessage;
    AppendTracerLine(line);
}

// With a DC, a measured width of 400 and three commas gives 400 * 2.5 + 9 + 3 = 1012. Without one,
// "1,234,567" loses its commas and counts 7 characters of 8 pixels, 56. If the memory DC cannot be
// made, measured stays 0 and only the comma part and the 3 remain.
int CPortfolioWebUploader::MeasurePageWidth(const CString& widthText, CDC* dc)
{
    CString text = widthText;
    const int commas = text.Remove(',');
    if (!dc) return text.GetLength() * 8;
    CDC memory;
    int measured = 0;
    if (memory.CreateCompatibleDC(dc)) {
        CFont font;
        font.CreateFont(10, 0, 0, 0, 400, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 2, 1, DEFAULT_QUALITY, 1,
                        "Arial");
        CFont* previous = memory.SelectObject(&font);
        measured = memory.GetTextExtent(text).cx;
        // The old font goes back in before font is destroyed at the end of this block, as GDI does
        // not allow deleting a selected font.
        memory.SelectObject(previous);
    }
    return static_cast<int>(measured * 2.5 + 3 * commas + 3);
}

void CPortfolioWebUploader::StampPage(CString& page, CTime now, int width)
{
    CString date;
    date.Format("Portfolio Details on %s @ %s", FormatDate(now, 0).GetString(),
                FormatTimeOfDay(now, 0, 1).GetString());
    page.Replace(kDateMarker, date);
    // A width of 979 leaves the page at "100%", while 1012 turns each "100%" in the text into
    // "1012", wherever it stands. Text added to the page must not contain that string for another
    // purpose.
    if (width >= kStampedWidthFrom) {
        CString pixels;
        pixels.Format("%i", width);
        page.Replace(kWidthMarker, pixels);
    }
}
