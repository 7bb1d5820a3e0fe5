// CStdioFile: a buffered file with lines. In text mode (the default; typeBinary turns it off)
// a line break is written as CR LF and a CR before LF is dropped on reading, as the Windows
// form's text files had it.
#pragma once

#include <cstdio>

#include "platform/core/File.h"

class QX_EXPORT CStdioFile : public CFile {
    DECLARE_DYNAMIC(CStdioFile)
public:
    CStdioFile() = default;
    CStdioFile(LPCTSTR fileName, UINT openFlags);
    ~CStdioFile() override;

    BOOL Open(LPCTSTR fileName, UINT openFlags, CFileException* error = nullptr) override;

    // One line without its line break; FALSE at the end of the file when nothing was read.
    virtual BOOL ReadString(CString& line);
    // Up to maxChars − 1 characters, ending after a line break, which is kept; null at the end.
    virtual LPTSTR ReadString(LPTSTR buffer, UINT maxChars);
    virtual void WriteString(LPCTSTR text);

    UINT Read(void* buffer, UINT count) override;
    void Write(const void* buffer, UINT count) override;
    ULONGLONG Seek(LONGLONG offset, UINT from) override;
    ULONGLONG GetLength() const override;
    void SetLength(ULONGLONG newLength) override;
    ULONGLONG GetPosition() const override;
    void Flush() override;
    void Close() override;
    void Abort() override;

    FILE* m_pStream = nullptr;

private:
    bool IsText() const { return (m_nOpenFlags & typeBinary) == 0; }
    int GetChar();
    void CheckStream() const;
    [[noreturn]] void ThrowStreamError() const;
};
