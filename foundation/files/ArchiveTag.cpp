/*
 * Checks the marker bytes and version that open a record when an archive loads, and writes them
 * when it stores. SerializeTagAndVersion loads through LoadArchiveTag first and reads the version
 * only after the tag has matched. A mismatch ends in a status code or, with throwFlag 1, in one of
 * the throwing functions, which build the user's text and raise the exception. The tag comes
 * before the version in both directions, so the two branches must keep the same order.
 */
#include "foundation/files/ArchiveTag.h"

#include <cstring>
#include <new>

namespace {

// Only the value 1 raises; any other flag, 2 included, gets a status code.
constexpr int kThrow = 1;

// The framework's report puts its words for the cause after this text, so it ends mid-sentence.
constexpr const char* kBadTagText =
    "\n\nExpecting %s's file tag during file loading\nFound \"%s\" tag instead\n"
    "Try restarting ZEVA and reopen the file to correct\n"
    "If it still fails, you will need to recreate the file.\n\nError: The file";
constexpr const char* kBadVersionText =
    "\n\nExpecting %s %s during file loading\nFound v%i instead\n"
    "Try restarting ZEVA and reopen the file to correct\n"
    "If it still fails, you will need to recreate the file.\n\nError: The file";
constexpr const char* kBadVersionDoubleText =
    "\n\nExpecting %s %s during file loading\nFound v%0.2f instead\n"
    "Try restarting ZEVA and reopen the file to correct\n"
    "If it still fails, you will need to recreate the file.\n\nError: The file";

} // namespace

CCharBuffer::CCharBuffer(int n)
{
    // A negative length leaves the pointer null, which LoadArchiveTag sees through IsValid and
    // reports as a short read.
    if (n < 0) return;
    // The closing () zeroes the block, and the byte past n stays zero as the terminator: n = 4
    // allocates 5 bytes.
    m_pData.reset(new (std::nothrow) char[static_cast<size_t>(n) + 1]());
}

int LoadArchiveTag(CArchive& ar, char* pTag, int tagLength, int throwFlag, const CString& recordName)
{
    CCharBuffer found(tagLength);
    const bool usable = found.IsValid() && (pTag != nullptr || tagLength == 0);
    const UINT wanted = usable ? static_cast<UINT>(tagLength) : 0;
    // An unusable buffer skips the read, so the archive position does not move.
    if (!usable || ar.Read(found.Get(), wanted) < wanted) {
        if (throwFlag == kThrow) AfxThrowArchiveException(CArchiveException::endOfFile, recordName);
        return kArchiveTagShortRead;
    }
    if (wanted > 0 && std::memcmp(found.Get(), pTag, wanted) != 0) {
        // Raised before the copy below, so a throwing call leaves the caller's tag as it was.
        if (throwFlag == kThrow) ThrowBadArchiveTag(recordName, CString(found.Get()));
        std::memcpy(pTag, found.Get(), wanted);
        return kArchiveTagWrongTag;
    }
    return kArchiveTagOk;
}

int SerializeTagAndVersion(CArchive& ar, int* pVersion, TRange<int> range, char* pTag, int tagLength,
                           int throwFlag, CString recordName)
{
    if (ar.IsStoring()) {
        if (tagLength < 0 || (tagLength > 0 && !pTag) || !pVersion) AfxThrowInvalidArgException();
        ar.Write(pTag, static_cast<UINT>(tagLength));
        ar << *pVersion;
        return kArchiveTagOk;
    }
    const int status = LoadArchiveTag(ar, pTag, tagLength, throwFlag, recordName);
    if (status != kArchiveTagOk) return status;
    int version = 0;
    ar >> version;
    // Loading accepts a null pVersion, which storing rejects; the range check works on the local
    // value.
    if (pVersion) *pVersion = version;
    if (range.IsInRange(version)) return kArchiveTagOk;
    if (throwFlag == kThrow) ThrowBadArchiveVersion(recordName, range, version);
    return kArchiveTagBadVersion;
}

void ThrowBadArchiveTag(CString recordName, CString found)
{
    found.Remove('\n');
    found.Remove('\r');
    CString text;
    text.Format(kBadTagText, recordName.GetString(), found.GetString());
    AfxThrowArchiveException(CArchiveException::badClass, text);
}

void ThrowBadArchiveVersion(CString recordName, TRange<int> range, int found)
{
    CString rangeText;
    // Equal limits name one version, "v4"; limits 3 and 5 give "v3 thru v5".
    if (range.m_Min == range.m_Max)
        rangeText.Format("v%i", range.m_Max);
    else
        rangeText.Format("v%i thru v%i", range.m_Min, range.m_Max);
    CString text;
    text.Format(kBadVersionText, recordName.GetString(), rangeText.GetString(), found);
    AfxThrowArchiveException(CArchiveException::badSchema, text);
}

void ThrowBadArchiveVersionDouble(CString recordName, TRange<double> range, double found)
{
    CString rangeText;
    // Two decimals are printed: limits 1.0 and 1.25 give "v1.00 thru v1.25".
    if (range.m_Min == range.m_Max)
        rangeText.Format("v%0.2f", range.m_Max);
    else
        rangeText.Format("v%0.2f thru v%0.2f", range.m_Min, range.m_Max);
    CString text;
    text.Format(kBadVersionDoubleText, recordName.GetString(), rangeText.GetString(), found);
    AfxThrowArchiveException(CArchiveException::badSchema, text);
}
