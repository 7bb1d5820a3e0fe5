// The portfolio page published on the web portfolio service: the export job writes it into
// "PVBuf.dat", the uploader stamps date and width into it, compresses it and sends it in a short
// request-and-answer exchange of archive values, always inside TLS to a peer whose certificate
// names the service's host. A page equal to the one last accepted is not sent again.
#pragma once

#include <atomic>
#include <functional>
#include <vector>

#include "app/portfolioui/PortfolioExport.h"
#include "interfaces/TProxySettings.h"
#include "platform/core/Archive.h"
#include "platform/core/String.h"
#include "platform/core/Time.h"
#include "platform/net/Socket.h"
#include "platform/net/TlsStream.h"

class CDC;
class CZEVAProgMngr;

// The exchange's values and answers.
namespace portfolioweb {
constexpr double kProtocolMarker = -1000.0;
// Agreed with the service, which echoes it.
constexpr int kCheckNumber = 0x5A564131;
constexpr double kProgramVersion = 3.71;
constexpr int kAccepted = 1;
constexpr int kOutOfDate = 2;
// A page or its compressed form shorter than this is never sent.
constexpr int kMinimumDataBytes = 5;
constexpr int kArchiveBufferBytes = 4096;
constexpr LPCSTR kOutOfDateText = "This version of ZEVA is out dated.  Please update\nat %s\nthen try again";
constexpr LPCSTR kUnknownErrorText =
    "Unknown error occurred.  Please try again\nlater or contact %s\nfor further assistance.";
constexpr LPCSTR kErrorText = "Portfolio View Upload Encountered Error:\n%s";

// What the exchange sends after its three opening steps.
struct TUploadLogin {
    int Installation = 1;
    CString User;
    CString Password;
};

// The six steps over the archives (output in store mode). The answer of the last step read is
// the result (kAccepted after all six); message holds the text for the user, empty on success
// and for the steps after the first. Archive and socket failures are caught into the message.
int RunUploadProtocol(CArchive& out, CArchive& in, const TUploadLogin& login, const BYTE* data,
                      int dataLength, int uncompressedLength, CString& message);
} // namespace portfolioweb

// One upload's connection: a blocking socket that switches to TLS as soon as it is connected,
// and the two archives over the encrypted stream. Lives for one upload.
class CPortfolioUploadSocket : public CSocket {
public:
    CPortfolioUploadSocket(int installation, const CString& user, const CString& password);
    ~CPortfolioUploadSocket() override;

    // Creates and connects the socket, then starts TLS checking the certificate against
    // verifyHost (authorities from caFile, the system's when empty). FALSE, with nothing sent
    // but the handshake, when any step fails; the reason is in GetTlsErrorText.
    BOOL ConnectSecure(const CString& host, UINT port, const CString& verifyHost, const CString& caFile);
    // Runs the exchange unless the data is null or either length is below kMinimumDataBytes.
    void Upload(const BYTE* data, int dataLength, int uncompressedLength);
    // The exchange over archives of the caller's (output in store mode).
    void RunProtocol(CArchive* out, CArchive* in);
    // Closes the archives, the stream file and the socket; FALSE without archives or when
    // closing them failed.
    BOOL CloseUpload();
    void Close() override;

    int GetStatus() const { return m_nStatus; }
    const CString& GetMessage() const { return m_strMessage; }
    const CString& GetTlsErrorText() const { return m_Tls.GetErrorText(); }

private:
    portfolioweb::TUploadLogin m_Login;
    const BYTE* m_pData = nullptr;
    int m_nDataLength = 0;
    int m_nUncompressedLength = 0;
    int m_nStatus = 0;
    CString m_strMessage;
    CTlsStream m_Tls;
    CTlsStreamFile* m_pFile = nullptr;
    CArchive* m_pInput = nullptr;
    CArchive* m_pOutput = nullptr;
};

class CPortfolioWebUploader : public IPortfolioPageUpload {
public:
    // Where the uploads connect: FALSE when there is no address (offline, for example).
    using AddressLookup = std::function<BOOL(const TProxySettings* proxy, CString& host, UINT& port)>;
    // Hands the account's user name and password to the callback, for as long as it runs.
    using AccountUse =
        std::function<void(const std::function<void(const CString& user, const CString& password)>& use)>;

    // The buffer and the last accepted page live in the folder (the program's common data folder
    // when empty).
    explicit CPortfolioWebUploader(const CString& folder = CString());
    ~CPortfolioWebUploader() override;
    CPortfolioWebUploader(const CPortfolioWebUploader&) = delete;
    CPortfolioWebUploader& operator=(const CPortfolioWebUploader&) = delete;

    // Keeps the program manager (its proxy settings) and loads the last accepted page.
    void SetProgramManager(CZEVAProgMngr* programManager);
    // The page last accepted, from "PVSent.dat"; a missing or unreadable file keeps what is held.
    void LoadLastPage();
    // Stores the installation (kept within 1..10), the width text and the DC, and uploads.
    void Upload(int installation, const CString& widthText, CDC* dc);
    // One upload of the buffer file, unless one runs already.
    void UploadPage();

    // ---- IPortfolioPageUpload
    CString GetExportPath() override { return m_strBufferFile; }
    void UploadPage(int installation, const CString& widthText, CDC* dc) override
    {
        Upload(installation, widthText, dc);
    }

    // The file server lookup, the application's account, the clock and the trusted authorities
    // unless a caller puts its own in.
    void SetAddressLookup(AddressLookup lookup) { m_AddressLookup = std::move(lookup); }
    void SetAccount(AccountUse account) { m_Account = std::move(account); }
    void SetClock(std::function<CTime()> clock) { m_Now = std::move(clock); }
    void SetCAFile(const CString& path) { m_strCAFile = path; }

    int GetInstallation() const { return m_nInstallation; }
    const CString& GetBufferFile() const { return m_strBufferFile; }
    const CString& GetSentFile() const { return m_strSentFile; }
    const std::vector<BYTE>& GetLastPage() const { return m_LastPage; }
    // The last upload's answer (0 when it did not reach the service) and message.
    int GetLastStatus() const { return m_nLastStatus; }
    const CString& GetLastMessage() const { return m_strLastMessage; }

    // The page width in pixels for the width text (its commas removed and counted).
    static int MeasurePageWidth(const CString& widthText, CDC* dc);
    // "[DATE]" becomes the date line; "100%" the width when it is 980 or more.
    static void StampPage(CString& page, CTime now, int width);

private:
    void SendPage(const std::vector<BYTE>& page);
    CTime Now() const;

    int m_nInstallation = 1;
    CZEVAProgMngr* m_pProgMngr = nullptr;
    CDC* m_pDC = nullptr;
    CString m_strBufferFile;
    CString m_strSentFile;
    CString m_strWidthText;
    CString m_strCAFile;
    std::vector<BYTE> m_LastPage;
    int m_nLastStatus = 0;
    CString m_strLastMessage;
    std::atomic<bool> m_bUploading{false};
    AddressLookup m_AddressLookup;
    AccountUse m_Account;
    std::function<CTime()> m_Now;
};
