// The marker-and-version pair that opens every versioned record in an archive, and the archive
// errors with the texts the user sees when a file does not match what the reader expects.
#pragma once

#include <memory>

#include "interfaces/TRange.h"
#include "platform/core/Archive.h"
#include "platform/core/String.h"

// Results of the tag and header readers.
enum eArchiveTagStatus {
    kArchiveTagOk = 0,
    kArchiveTagShortRead = 1,
    kArchiveTagWrongTag = 2,
    kArchiveTagBadVersion = 3,
};

// An owned zero-filled block of n + 1 bytes, so that the bytes read can be used as a text.
class CCharBuffer {
public:
    explicit CCharBuffer(int n);
    CCharBuffer(const CCharBuffer&) = delete;
    CCharBuffer& operator=(const CCharBuffer&) = delete;

    // Null when the block could not be made.
    char* Get() const { return m_pData.get(); }
    bool IsValid() const { return m_pData != nullptr; }

private:
    std::unique_ptr<char[]> m_pData;
};

// Storing writes the tagLength tag bytes, then the version. Loading checks the tag and reads
// the version: 0 accepted, 1 fewer than tagLength bytes left, 2 other bytes (copied over the
// caller's tag buffer so that the caller sees what was found), 3 version outside the range
// (left in *pVersion). With throwFlag 1 the load failures raise CArchiveException instead.
int SerializeTagAndVersion(CArchive& ar, int* pVersion, TRange<int> range, char* pTag, int tagLength,
                           int throwFlag, CString recordName);

// Reads tagLength bytes and compares them with the caller's tag, as above: 0, 1 or 2. The tag
// check shared by the record and file-header readers.
int LoadArchiveTag(CArchive& ar, char* pTag, int tagLength, int throwFlag, const CString& recordName);

[[noreturn]] void ThrowBadArchiveTag(CString recordName, CString found);
[[noreturn]] void ThrowBadArchiveVersion(CString recordName, TRange<int> range, int found);
[[noreturn]] void ThrowBadArchiveVersionDouble(CString recordName, TRange<double> range, double found);
