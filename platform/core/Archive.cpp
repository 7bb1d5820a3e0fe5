#include "platform/core/Archive.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <type_traits>

namespace {

constexpr size_t kMinBuffer = 16;
// Reading from a file that cannot tell its length grows a text this much at a time.
constexpr size_t kUnknownLengthChunk = 64 * 1024;

// The unsigned integer of a value's size: the bytes of every primitive are moved through it.
template <class T>
using UnsignedOf = std::conditional_t<
    sizeof(T) == 1, uint8_t,
    std::conditional_t<sizeof(T) == 2, uint16_t, std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>>;

void AppendUtf8(std::string& out, uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// UTF-16LE code units to UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf16LeToUtf8(const std::string& bytes)
{
    std::string out;
    out.reserve(bytes.size());
    const size_t units = bytes.size() / 2;
    const auto unit = [&](size_t i) {
        return static_cast<uint32_t>(static_cast<BYTE>(bytes[2 * i])) |
               (static_cast<uint32_t>(static_cast<BYTE>(bytes[2 * i + 1])) << 8);
    };
    for (size_t i = 0; i < units; ++i) {
        const uint32_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (unit(i + 1) - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            AppendUtf8(out, 0xFFFD);
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

} // namespace

CArchive::CArchive(CFile* file, UINT mode, int bufferSize, void* buffer) : m_pFile(file), m_nMode(mode)
{
    if (!file) AfxThrowInvalidArgException();
    m_strFileName = file->GetFilePath();
    if (buffer && bufferSize > 0) {
        m_start = static_cast<BYTE*>(buffer);
        m_size = static_cast<size_t>(bufferSize);
    } else {
        m_ownBuffer.resize(std::max(kMinBuffer, static_cast<size_t>(std::max(bufferSize, 0))));
        m_start = m_ownBuffer.data();
        m_size = m_ownBuffer.size();
    }
    m_cur = m_start;
    // Loading starts with an empty buffer; storing with the whole buffer free.
    m_max = IsLoading() ? m_start : m_start + m_size;
}

CArchive::~CArchive()
{
    if (m_pFile && !(m_nMode & bNoFlushOnDelete)) {
        try {
            Close();
        } catch (...) {
            m_pFile = nullptr;
        }
    }
}

void CArchive::CheckLoading() const
{
    if (!IsLoading()) AfxThrowArchiveException(CArchiveException::writeOnly, m_strFileName);
    if (!m_pFile) AfxThrowArchiveException(CArchiveException::genericException, m_strFileName);
}

void CArchive::CheckStoring() const
{
    if (!IsStoring()) AfxThrowArchiveException(CArchiveException::readOnly, m_strFileName);
    if (!m_pFile) AfxThrowArchiveException(CArchiveException::genericException, m_strFileName);
}

void CArchive::WriteBuffer()
{
    if (m_cur != m_start) {
        const auto n = static_cast<UINT>(m_cur - m_start);
        m_cur = m_start;
        m_pFile->Write(m_start, n);
    }
}

void CArchive::FillBuffer()
{
    const size_t keep = Buffered();
    if (keep > 0 && m_cur != m_start) std::memmove(m_start, m_cur, keep);
    m_cur = m_start;
    m_max = m_start + keep;
    m_max += m_pFile->Read(m_max, static_cast<UINT>(m_size - keep));
}

void CArchive::Flush()
{
    if (!m_pFile) return;
    if (IsStoring()) {
        WriteBuffer();
        return;
    }
    if (m_cur != m_max) {
        try {
            m_pFile->Seek(-static_cast<LONGLONG>(Buffered()), CFile::current);
        } catch (const CNotSupportedException&) {
            // A stream cannot take bytes back; they are dropped.
        }
    }
    m_cur = m_max = m_start;
}

void CArchive::Close()
{
    Flush();
    m_pFile = nullptr;
}

void CArchive::Abort()
{
    m_cur = m_start;
    m_max = IsLoading() ? m_start : m_start + m_size;
    m_pFile = nullptr;
}

UINT CArchive::Read(void* buffer, UINT count)
{
    CheckLoading();
    auto* out = static_cast<BYTE*>(buffer);
    size_t done = 0;
    while (done < count) {
        if (Buffered() == 0) {
            const size_t want = count - done;
            if (want >= m_size) {
                // Large reads go straight to the file.
                const UINT n = m_pFile->Read(out + done, static_cast<UINT>(want));
                done += n;
                if (n == 0) break;
                continue;
            }
            FillBuffer();
            if (Buffered() == 0) break;
        }
        const size_t n = std::min(Buffered(), count - done);
        std::memcpy(out + done, m_cur, n);
        m_cur += n;
        done += n;
    }
    return static_cast<UINT>(done);
}

void CArchive::Write(const void* buffer, UINT count)
{
    CheckStoring();
    const auto* in = static_cast<const BYTE*>(buffer);
    const size_t room = m_size - static_cast<size_t>(m_cur - m_start);
    if (count <= room) {
        std::memcpy(m_cur, in, count);
        m_cur += count;
        return;
    }
    WriteBuffer();
    if (count >= m_size) {
        m_pFile->Write(in, count);
        return;
    }
    std::memcpy(m_cur, in, count);
    m_cur += count;
}

void CArchive::ReadExact(void* buffer, size_t count)
{
    if (Read(buffer, static_cast<UINT>(count)) != count)
        AfxThrowArchiveException(CArchiveException::endOfFile, m_strFileName);
}

template <class T> CArchive& CArchive::Put(T v)
{
    using U = UnsignedOf<T>;
    const U bits = std::bit_cast<U>(v);
    BYTE bytes[sizeof(U)];
    for (size_t i = 0; i < sizeof(U); ++i)
        bytes[i] = static_cast<BYTE>(bits >> (8 * i));
    Write(bytes, sizeof(U));
    return *this;
}

template <class T> CArchive& CArchive::Get(T& v)
{
    using U = UnsignedOf<T>;
    CheckLoading();
    BYTE bytes[sizeof(U)];
    ReadExact(bytes, sizeof(U));
    U bits = 0;
    for (size_t i = 0; i < sizeof(U); ++i)
        bits = static_cast<U>(bits | (static_cast<U>(bytes[i]) << (8 * i)));
    v = std::bit_cast<T>(bits);
    return *this;
}

CArchive& CArchive::operator>>(bool& v)
{
    BYTE b = 0;
    Get(b);
    v = b != 0;
    return *this;
}

LONGLONG CArchive::BytesLeft() const
{
    try {
        const ULONGLONG length = m_pFile->GetLength();
        const ULONGLONG position = m_pFile->GetPosition();
        const ULONGLONG inFile = length > position ? length - position : 0;
        return static_cast<LONGLONG>(std::min<ULONGLONG>(inFile, std::numeric_limits<LONGLONG>::max() / 2)) +
               static_cast<LONGLONG>(Buffered());
    } catch (const CNotSupportedException&) {
        return -1;
    } catch (const CFileException&) {
        return -1;
    }
}

void CArchive::CheckAvailable(ULONGLONG count, ULONGLONG elementSize)
{
    CheckLoading();
    if (elementSize != 0 && count > std::numeric_limits<ULONGLONG>::max() / elementSize)
        AfxThrowArchiveException(CArchiveException::endOfFile, m_strFileName);
    const ULONGLONG bytes = count * elementSize;
    if (bytes <= Buffered()) return;
    const LONGLONG left = BytesLeft();
    if (left >= 0 && bytes > static_cast<ULONGLONG>(left))
        AfxThrowArchiveException(CArchiveException::endOfFile, m_strFileName);
}

void CArchive::ReadBytes(std::string& out, ULONGLONG count)
{
    out.clear();
    if (count == 0) return;
    if (count > Buffered() && BytesLeft() < 0) {
        // The file cannot say what is left: grow only as far as bytes arrive.
        while (out.size() < count) {
            const size_t chunk =
                static_cast<size_t>(std::min<ULONGLONG>(count - out.size(), kUnknownLengthChunk));
            const size_t at = out.size();
            out.resize(at + chunk);
            ReadExact(out.data() + at, chunk);
        }
        return;
    }
    CheckAvailable(count);
    if (count > static_cast<ULONGLONG>(std::numeric_limits<UINT>::max()))
        AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
    out.resize(static_cast<size_t>(count));
    ReadExact(out.data(), out.size());
}

ULONGLONG CArchive::ReadStringLength(bool& wide)
{
    wide = false;
    BYTE b = 0;
    *this >> b;
    if (b < 0xFF) return b;
    WORD w = 0;
    *this >> w;
    if (w == 0xFFFE) {
        // The 16-bit-character marker; the length follows in the same form.
        wide = true;
        *this >> b;
        if (b < 0xFF) return b;
        *this >> w;
    }
    if (w < 0xFFFF) return w;
    DWORD dw = 0;
    *this >> dw;
    if (dw < 0xFFFFFFFFu) return dw;
    ULONGLONG qw = 0;
    *this >> qw;
    return qw;
}

CArchive& CArchive::operator<<(const CString& s)
{
    const auto length = static_cast<DWORD>(s.GetLength());
    if (length < 0xFF) {
        *this << static_cast<BYTE>(length);
    } else if (length < 0xFFFE) {
        *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(length);
    } else {
        *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFF) << length;
    }
    Write(s.GetString(), length);
    return *this;
}

CArchive& CArchive::operator>>(CString& s)
{
    CheckLoading();
    bool wide = false;
    const ULONGLONG length = ReadStringLength(wide);
    std::string bytes;
    if (wide) {
        if (length > std::numeric_limits<ULONGLONG>::max() / 2)
            AfxThrowArchiveException(CArchiveException::endOfFile, m_strFileName);
        ReadBytes(bytes, length * 2);
        s = CString(Utf16LeToUtf8(bytes));
    } else {
        ReadBytes(bytes, length);
        s = CString(std::move(bytes));
    }
    return *this;
}

// The typed operators in the header use these.
#define QX_ARCHIVE_TYPE(T)                                                                                   \
    template CArchive& CArchive::Put<T>(T);                                                                  \
    template CArchive& CArchive::Get<T>(T&);
QX_ARCHIVE_TYPE(BYTE)
QX_ARCHIVE_TYPE(WORD)
QX_ARCHIVE_TYPE(SHORT)
QX_ARCHIVE_TYPE(int)
QX_ARCHIVE_TYPE(DWORD)
QX_ARCHIVE_TYPE(float)
QX_ARCHIVE_TYPE(LONGLONG)
QX_ARCHIVE_TYPE(ULONGLONG)
QX_ARCHIVE_TYPE(double)
#undef QX_ARCHIVE_TYPE
