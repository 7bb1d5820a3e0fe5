// TLS on a connected blocking socket, for protocols that switch to it mid-conversation
// (STARTTLS). The server's certificate must chain to a trusted authority (the system's, or a
// CA file when one is set) and name the host that was dialled.
#pragma once

#include <memory>

#include "platform/core/File.h"
#include "platform/core/String.h"
#include "platform/net/Socket.h"

class QX_EXPORT CTlsStream {
public:
    CTlsStream();
    ~CTlsStream();
    CTlsStream(const CTlsStream&) = delete;
    CTlsStream& operator=(const CTlsStream&) = delete;

    // Authorities to trust instead of the system's (a PEM file); empty for the system's.
    void SetCAFile(const CString& path) { m_strCAFile = path; }

    // The handshake over the socket, waiting at most timeoutMs for the peer at each step. FALSE
    // with a reason in GetErrorText when it fails or the certificate does not check out.
    BOOL Start(SOCKET socket, const CString& host, DWORD timeoutMs);
    BOOL IsStarted() const;

    // The whole buffer, or SOCKET_ERROR.
    int Send(const void* buffer, int length);
    // What has arrived (at least one byte), 0 at the peer's close, SOCKET_ERROR on failure.
    int Receive(void* buffer, int length);
    // Decrypted bytes waiting to be read, which polling the socket cannot see.
    bool HasPending() const;
    // Ends the session (without waiting for the peer's answer) and forgets the socket.
    void Close();

    const CString& GetErrorText() const { return m_strError; }

private:
    struct Impl;
    std::unique_ptr<Impl> m_p;
    CString m_strCAFile;
    CString m_strError;
};

// Lets a CArchive read and write a started CTlsStream, as CSocketFile does a CSocket. Read answers
// what has arrived (at least one byte, 0 at the peer's close); a failure raises CFileException.
class QX_EXPORT CTlsStreamFile : public CFile {
public:
    explicit CTlsStreamFile(CTlsStream* stream);
    ~CTlsStreamFile() override;

    UINT Read(void* buffer, UINT count) override;
    void Write(const void* buffer, UINT count) override;
    void Close() override;
    void Abort() override;
    void Flush() override {}
    ULONGLONG Seek(LONGLONG offset, UINT from) override;
    ULONGLONG GetLength() const override;
    void SetLength(ULONGLONG newLength) override;
    ULONGLONG GetPosition() const override;

private:
    CTlsStream* m_pStream;
};
