// CArchive: the framework's binary archive over a CFile. Values are little-endian in the
// framework's sizes (int, LONG, DWORD, UINT and BOOL 4 bytes, LONGLONG 8, bool 1); a text is a
// length prefix and its bytes. Only the typed operators raise end of file; raw Read returns
// what it found. A length or count read from the data is checked against the bytes that are
// left before anything is allocated.
#pragma once

#include <vector>

#include "platform/core/ArchiveException.h"
#include "platform/core/File.h"

class QX_EXPORT CArchive {
public:
    enum Mode : UINT { store = 0, load = 1, bNoFlushOnDelete = 2, bNoByteSwap = 4 };

    // The archive uses the caller's buffer when one is given (bufferSize bytes).
    CArchive(CFile* file, UINT mode, int bufferSize = 4096, void* buffer = nullptr);
    // A storing archive that was not closed is flushed here, errors ignored.
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    BOOL IsLoading() const { return (m_nMode & load) != 0 ? TRUE : FALSE; }
    BOOL IsStoring() const { return (m_nMode & load) == 0 ? TRUE : FALSE; }
    BOOL IsBufferEmpty() const { return m_cur == m_max ? TRUE : FALSE; }
    CFile* GetFile() const { return m_pFile; }

    // Storing: writes the buffer to the file. Loading: gives the unread buffered bytes back
    // to the file, so its position is where the reading stopped.
    void Flush();
    // Flushes and lets go of the file (which stays open).
    void Close();
    // Lets go of the file without writing what is buffered.
    void Abort();

    // Up to count bytes; fewer only at the end of the data.
    UINT Read(void* buffer, UINT count);
    void Write(const void* buffer, UINT count);

    // Raises the end-of-file error unless count values of elementSize bytes can still be read.
    void CheckAvailable(ULONGLONG count, ULONGLONG elementSize = 1);

    CArchive& operator<<(BYTE v) { return Put(v); }
    CArchive& operator<<(char v) { return Put(static_cast<BYTE>(v)); }
    CArchive& operator<<(bool v) { return Put(static_cast<BYTE>(v ? 1 : 0)); }
    CArchive& operator<<(WORD v) { return Put(v); }
    CArchive& operator<<(SHORT v) { return Put(v); }
    CArchive& operator<<(WCHAR v) { return Put(static_cast<WORD>(v)); }
    CArchive& operator<<(int v) { return Put(v); }
    CArchive& operator<<(DWORD v) { return Put(v); }
    CArchive& operator<<(LONGLONG v) { return Put(v); }
    CArchive& operator<<(ULONGLONG v) { return Put(v); }
    CArchive& operator<<(float v) { return Put(v); }
    CArchive& operator<<(double v) { return Put(v); }
    CArchive& operator<<(const CString& s);
    CArchive& operator<<(const char* s) { return *this << CString(s); }
    // A pointer would otherwise be stored as a bool.
    template <class T> CArchive& operator<<(const T*) = delete;

    CArchive& operator>>(BYTE& v) { return Get(v); }
    CArchive& operator>>(char& v) { return GetAs<BYTE>(v); }
    CArchive& operator>>(bool& v);
    CArchive& operator>>(WORD& v) { return Get(v); }
    CArchive& operator>>(SHORT& v) { return Get(v); }
    CArchive& operator>>(WCHAR& v) { return GetAs<WORD>(v); }
    CArchive& operator>>(int& v) { return Get(v); }
    CArchive& operator>>(DWORD& v) { return Get(v); }
    CArchive& operator>>(LONGLONG& v) { return Get(v); }
    CArchive& operator>>(ULONGLONG& v) { return Get(v); }
    CArchive& operator>>(float& v) { return Get(v); }
    CArchive& operator>>(double& v) { return Get(v); }
    // Also reads the 16-bit-character form, converted to UTF-8.
    CArchive& operator>>(CString& s);

    // The name the archive's errors carry.
    CString m_strFileName;

private:
    template <class T> CArchive& Put(T v);
    template <class T> CArchive& Get(T& v);
    template <class Raw, class T> CArchive& GetAs(T& v)
    {
        Raw raw{};
        Get(raw);
        v = static_cast<T>(raw);
        return *this;
    }
    void ReadExact(void* buffer, size_t count);
    void CheckLoading() const;
    void CheckStoring() const;
    size_t Buffered() const { return static_cast<size_t>(m_max - m_cur); }
    void FillBuffer();
    void WriteBuffer();
    // Bytes left in the buffer and the file; −1 when the file cannot tell.
    LONGLONG BytesLeft() const;
    // Reads count bytes into a string, allocating only as far as the data goes.
    void ReadBytes(std::string& out, ULONGLONG count);
    ULONGLONG ReadStringLength(bool& wide);

    CFile* m_pFile;
    UINT m_nMode;
    std::vector<BYTE> m_ownBuffer;
    BYTE* m_start;
    size_t m_size;
    BYTE* m_cur;
    BYTE* m_max;
};
