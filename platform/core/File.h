// CFile: an unbuffered file on a POSIX descriptor with the framework's open flags, share modes
// and errors. It is the base that archives read and write through.
#pragma once

#include "platform/core/FileException.h"
#include "platform/core/FileStatus.h"
#include "platform/core/Object.h"

class QX_EXPORT CFile : public CObject {
    DECLARE_DYNAMIC(CFile)
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    enum Attribute : BYTE {
        normal = 0x00,
        readOnly = 0x01,
        hidden = 0x02,
        system = 0x04,
        volume = 0x08,
        directory = 0x10,
        archive = 0x20,
    };
    enum SeekPosition : UINT { begin = 0x0, current = 0x1, end = 0x2 };

    static constexpr int hFileNull = -1;

    CFile();
    // Attaches an open descriptor, which the object does not close.
    explicit CFile(int hFile);
    // Opens the file; failure raises CFileException.
    CFile(LPCTSTR fileName, UINT openFlags);
    ~CFile() override;

    // Either separator is accepted in the name. FALSE on failure, with the last error set and
    // the error described in *error when given. A share-mode conflict is the sharing violation.
    virtual BOOL Open(LPCTSTR fileName, UINT openFlags, CFileException* error = nullptr);

    virtual UINT Read(void* buffer, UINT count);
    virtual void Write(const void* buffer, UINT count);
    virtual ULONGLONG Seek(LONGLONG offset, UINT from);
    void SeekToBegin() { Seek(0, begin); }
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    virtual ULONGLONG GetLength() const;
    virtual void SetLength(ULONGLONG newLength);
    virtual ULONGLONG GetPosition() const;
    // Writes the file's data through to the disk.
    virtual void Flush();
    virtual void Close();
    // Closes without reporting errors.
    virtual void Abort();

    BOOL GetStatus(CFileStatus& status) const;
    virtual CString GetFilePath() const { return m_strFileName; }
    virtual CString GetFileName() const;
    virtual CString GetFileTitle() const;
    virtual void SetFilePath(LPCTSTR path) { m_strFileName = path; }

    // Fails when the new name exists, as the Windows form did.
    static void Rename(LPCTSTR oldName, LPCTSTR newName);
    // Refuses a read-only file, as the Windows form did.
    static void Remove(LPCTSTR fileName);
    static BOOL GetStatus(LPCTSTR fileName, CFileStatus& status);
    // Applies the modification and access times (0 keeps a time) and the read-only attribute.
    static void SetStatus(LPCTSTR fileName, const CFileStatus& status);

    int m_hFile = hFileNull;
    BOOL m_bCloseOnDelete = FALSE;

protected:
    [[noreturn]] void ThrowLastErrno() const;
    void CheckOpen() const;

    CString m_strFileName;
    UINT m_nOpenFlags = 0;
};
