#include "platform/core/MemFile.h"

#include <cstdlib>
#include <cstring>
#include <limits>

IMPLEMENT_DYNAMIC(CMemFile, CFile)

CMemFile::CMemFile(UINT growBytes) : m_nGrowBytes(growBytes) {}

CMemFile::CMemFile(BYTE* buffer, UINT bufferSize, UINT growBytes)
{
    Attach(buffer, bufferSize, growBytes);
}

CMemFile::~CMemFile()
{
    Free();
}

void CMemFile::Free()
{
    if (m_bAutoDelete) std::free(m_lpBuffer);
    m_lpBuffer = nullptr;
    m_nBufferSize = m_nFileSize = m_nPosition = 0;
}

void CMemFile::Attach(BYTE* buffer, UINT bufferSize, UINT growBytes)
{
    Free();
    m_lpBuffer = buffer;
    m_nBufferSize = bufferSize;
    // A block that cannot grow already holds its data; one that can starts empty.
    m_nFileSize = growBytes == 0 ? bufferSize : 0;
    m_nGrowBytes = growBytes;
    m_bAutoDelete = false;
}

BYTE* CMemFile::Detach()
{
    BYTE* block = m_lpBuffer;
    m_lpBuffer = nullptr;
    m_nBufferSize = m_nFileSize = m_nPosition = 0;
    m_bAutoDelete = true;
    return block;
}

BOOL CMemFile::Open(LPCTSTR, UINT, CFileException* error)
{
    // A memory file is open from construction.
    if (error) *error = CFileException(CFileException::genericException, ERROR_NOT_SUPPORTED);
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
}

void CMemFile::Grow(size_t newSize)
{
    if (newSize <= m_nBufferSize) return;
    if (m_nGrowBytes == 0) AfxThrowMemoryException();
    size_t size = m_nBufferSize;
    while (size < newSize) {
        if (size > std::numeric_limits<size_t>::max() - m_nGrowBytes) AfxThrowMemoryException();
        size += m_nGrowBytes;
    }
    // The caller's block is never reallocated: growing moves the data into a block of our own.
    void* block = m_bAutoDelete ? std::realloc(m_lpBuffer, size) : std::malloc(size);
    if (!block) AfxThrowMemoryException();
    if (!m_bAutoDelete && m_nFileSize > 0) std::memcpy(block, m_lpBuffer, m_nFileSize);
    m_lpBuffer = static_cast<BYTE*>(block);
    m_nBufferSize = size;
    m_bAutoDelete = true;
}

UINT CMemFile::Read(void* buffer, UINT count)
{
    if (m_nPosition >= m_nFileSize || count == 0) return 0;
    const size_t n = std::min<size_t>(count, m_nFileSize - m_nPosition);
    std::memcpy(buffer, m_lpBuffer + m_nPosition, n);
    m_nPosition += n;
    return static_cast<UINT>(n);
}

void CMemFile::Write(const void* buffer, UINT count)
{
    if (count == 0) return;
    const size_t endPos = m_nPosition + count;
    Grow(endPos);
    // A write after a seek past the end leaves zero bytes in the gap.
    if (m_nPosition > m_nFileSize) std::memset(m_lpBuffer + m_nFileSize, 0, m_nPosition - m_nFileSize);
    std::memcpy(m_lpBuffer + m_nPosition, buffer, count);
    m_nPosition = endPos;
    if (m_nPosition > m_nFileSize) m_nFileSize = m_nPosition;
}

ULONGLONG CMemFile::Seek(LONGLONG offset, UINT from)
{
    LONGLONG base = 0;
    switch (from) {
    case begin: base = 0; break;
    case current: base = static_cast<LONGLONG>(m_nPosition); break;
    case end: base = static_cast<LONGLONG>(m_nFileSize); break;
    default: CFileException::ThrowOsError(ERROR_INVALID_PARAMETER);
    }
    const LONGLONG pos = base + offset;
    if (pos < 0) throw CFileException(CFileException::badSeek, 131);
    m_nPosition = static_cast<size_t>(pos);
    return static_cast<ULONGLONG>(pos);
}

void CMemFile::SetLength(ULONGLONG newLength)
{
    Grow(static_cast<size_t>(newLength));
    if (newLength > m_nFileSize) std::memset(m_lpBuffer + m_nFileSize, 0, newLength - m_nFileSize);
    m_nFileSize = static_cast<size_t>(newLength);
    if (m_nPosition > m_nFileSize) m_nPosition = m_nFileSize;
}

void CMemFile::Close()
{
    Free();
}

void CMemFile::Abort()
{
    Free();
}
