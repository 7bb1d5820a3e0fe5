/*
 * Puts a C stream on top of the descriptor that CFile opens, and converts line breaks in text
 * mode. Open runs the base open first and then wraps m_hFile; from then on reads, writes and
 * positions go through m_pStream, and calls that use the base's view of the file flush the stream
 * first. Closing the stream also closes the descriptor, so m_hFile is cleared along with it. On a
 * stream open for both, C requires a Flush or Seek between a write and a following read.
 */
#include "platform/core/StdioFile.h"

#include <unistd.h>

#include <cerrno>

IMPLEMENT_DYNAMIC(CStdioFile, CFile)

CStdioFile::CStdioFile(LPCTSTR fileName, UINT openFlags)
{
    CFileException error;
    if (!Open(fileName, openFlags, &error)) throw error;
}

CStdioFile::~CStdioFile()
{
    // Abort is used because Close can throw, which a destructor must not do.
    if (m_pStream) Abort();
}

BOOL CStdioFile::Open(LPCTSTR fileName, UINT openFlags, CFileException* error)
{
    if (m_pStream) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!CFile::Open(fileName, openFlags, error)) return FALSE;
    static constexpr const char* kModes[] = {"rb", "wb", "r+b"};
    // The low two flag bits index the mode table. Unlike fopen, fdopen with "wb" does not
    // truncate, so whether old content survives is settled in CFile::Open.
    m_pStream = fdopen(m_hFile, kModes[openFlags & 0x3]);
    if (!m_pStream) {
        // Taken before Abort, whose own system calls may change errno.
        const DWORD osError = Win32ErrorFromErrno(errno);
        CFile::Abort();
        SetLastError(osError);
        if (error)
            *error = CFileException(CFileException::OsErrorToException(static_cast<LONG>(osError)),
                                    static_cast<LONG>(osError), fileName);
        return FALSE;
    }
    return TRUE;
}

void CStdioFile::CheckStream() const
{
    if (!m_pStream) CFileException::ThrowOsError(ERROR_INVALID_HANDLE, m_strFileName);
}

void CStdioFile::ThrowStreamError() const
{
    // Callers set errno to 0 before their stream calls; if the library left it so, EIO stands in
    // and the failure is never reported as success.
    const int err = errno != 0 ? errno : EIO;
    SetLastError(Win32ErrorFromErrno(err));
    CFileException::ThrowErrno(err, m_strFileName);
}

// Looks one character past a CR and pushes it back unless it is LF. The bytes "a\r\r\nb" are read
// as a, CR, LF, b: the first CR is kept, the second merges with its LF.
int CStdioFile::GetChar()
{
    const int c = getc(m_pStream);
    if (c != '\r' || !IsText()) return c;
    const int next = getc(m_pStream);
    if (next == '\n') return '\n';
    if (next != EOF) ungetc(next, m_pStream);
    return '\r';
}

UINT CStdioFile::Read(void* buffer, UINT count)
{
    CheckStream();
    if ((m_nOpenFlags & 0x3) == modeWrite) CFileException::ThrowOsError(ERROR_ACCESS_DENIED, m_strFileName);
    errno = 0;
    auto* p = static_cast<char*>(buffer);
    UINT n = 0;
    if (!IsText()) {
        n = static_cast<UINT>(fread(p, 1, count, m_pStream));
    } else {
        for (int c; n < count && (c = GetChar()) != EOF;)
            p[n++] = static_cast<char>(c);
    }
    // A short count alone means the end of the file; ferror tells a real read error from it.
    if (n < count && ferror(m_pStream)) ThrowStreamError();
    return n;
}

void CStdioFile::Write(const void* buffer, UINT count)
{
    CheckStream();
    if ((m_nOpenFlags & 0x3) == modeRead) CFileException::ThrowOsError(ERROR_ACCESS_DENIED, m_strFileName);
    errno = 0;
    const auto* p = static_cast<const char*>(buffer);
    if (!IsText()) {
        if (fwrite(p, 1, count, m_pStream) != count) ThrowStreamError();
        return;
    }
    for (UINT i = 0; i < count; ++i) {
        // Each LF grows to two bytes, so "a\nb" puts four bytes in the file. count is in
        // characters before this conversion.
        if (p[i] == '\n' && putc('\r', m_pStream) == EOF) ThrowStreamError();
        if (putc(p[i], m_pStream) == EOF) ThrowStreamError();
    }
}

BOOL CStdioFile::ReadString(CString& line)
{
    CheckStream();
    errno = 0;
    std::string text;
    int c = EOF;
    bool any = false;
    while ((c = GetChar()) != EOF) {
        // Set before the LF test, so an empty line returns TRUE with empty text. A last line
        // without a break also returns TRUE; the call after it returns FALSE.
        any = true;
        if (c == '\n') break;
        text += static_cast<char>(c);
    }
    if (c == EOF && ferror(m_pStream)) ThrowStreamError();
    line = CString(std::move(text));
    return any ? TRUE : FALSE;
}

LPTSTR CStdioFile::ReadString(LPTSTR buffer, UINT maxChars)
{
    CheckStream();
    if (!buffer || maxChars == 0) return nullptr;
    errno = 0;
    UINT n = 0;
    int c = EOF;
    while (n + 1 < maxChars && (c = GetChar()) != EOF) {
        buffer[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    buffer[n] = '\0';
    if (n == 0 && ferror(m_pStream)) ThrowStreamError();
    // With maxChars 1 there is room for the terminator only; that gives an empty string, because
    // null would signal the end of the file.
    return n == 0 && maxChars > 1 ? nullptr : buffer;
}

void CStdioFile::WriteString(LPCTSTR text)
{
    if (!text) AfxThrowInvalidArgException();
    Write(text, static_cast<UINT>(std::char_traits<char>::length(text)));
}

ULONGLONG CStdioFile::Seek(LONGLONG offset, UINT from)
{
    CheckStream();
    static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (from > end) CFileException::ThrowOsError(ERROR_INVALID_PARAMETER, m_strFileName);
    if (fseeko(m_pStream, static_cast<off_t>(offset), kWhence[from]) != 0)
        throw CFileException(CFileException::badSeek, 131, m_strFileName);
    return GetPosition();
}

ULONGLONG CStdioFile::GetLength() const
{
    CheckStream();
    // Bytes still in the stream's buffer are not yet in the file and would be missing from the
    // size.
    if (fflush(m_pStream) != 0) ThrowStreamError();
    return CFile::GetLength();
}

void CStdioFile::SetLength(ULONGLONG newLength)
{
    CheckStream();
    // Pending writes go out first; flushed after the resize, they could lengthen the file again.
    if (fflush(m_pStream) != 0) ThrowStreamError();
    CFile::SetLength(newLength);
}

// Counts bytes in the file, not characters returned: in text mode, reading one CR LF as a single
// LF moves the position by 2.
ULONGLONG CStdioFile::GetPosition() const
{
    CheckStream();
    const off_t pos = ftello(m_pStream);
    if (pos < 0) ThrowStreamError();
    return static_cast<ULONGLONG>(pos);
}

void CStdioFile::Flush()
{
    if (m_pStream && fflush(m_pStream) != 0) ThrowStreamError();
}

void CStdioFile::Close()
{
    FILE* stream = m_pStream;
    // Both members are cleared before fclose, which releases the stream even when it fails. If the
    // error is thrown, the destructor then finds nothing to close a second time.
    m_pStream = nullptr;
    if (!stream) return CFile::Close();
    // The stream owns the descriptor; closing it releases the share lock.
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
    errno = 0;
    if (fclose(stream) != 0) ThrowStreamError();
}

void CStdioFile::Abort()
{
    if (m_pStream) {
        // The result is ignored, so a failed last flush goes unreported here; Close is the call
        // that reports it.
        fclose(m_pStream);
        m_pStream = nullptr;
        m_hFile = hFileNull;
        m_bCloseOnDelete = FALSE;
    }
    CFile::Abort();
}
