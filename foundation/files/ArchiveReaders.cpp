/*
 * Reads numbers, counts and raw blocks from a CArchive and stops on data that is too short or
 * cannot be right. Most helpers report this with an archive exception, but ReadDoubleArrayAsFloats
 * returns FALSE. The archive's position is the only shared state, so calls must follow the order
 * of the stored fields.
 */
#include "foundation/files/ArchiveReaders.h"

#include <cstring>

#include "foundation/files/ArchiveTag.h"
#include <vector>

float ReadDoubleAsFloat(CArchive& ar)
{
    double value = 0;
    ar >> value;
    return static_cast<float>(value);
}

int ReadDoubleAsInt(CArchive& ar)
{
    double value = 0;
    ar >> value;
    // Out-of-range doubles would make the conversion undefined; they saturate instead.
    if (!(value > -2147483649.0)) return value != value ? 0 : INT32_MIN;
    // NaN has already left above. 2147483647.9 still truncates to INT32_MAX, so the limit is 2^31
    // itself, which a double holds exactly.
    if (!(value < 2147483648.0)) return INT32_MAX;
    return static_cast<int>(value);
}

void SkipArchiveBytes(CArchive& ar, UINT count)
{
    BYTE chunk[64];
    while (count > 0) {
        // 150 bytes go as 64, 64 and 22.
        const UINT step = count < sizeof(chunk) ? count : static_cast<UINT>(sizeof(chunk));
        if (ar.Read(chunk, step) != step)
            AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
        count -= step;
    }
}

void ReadArchiveBlock(CArchive& ar, void* buffer, ULONGLONG count, ULONGLONG elementSize)
{
    // Checked before anything is written into buffer, which must have room for count * elementSize
    // bytes.
    ar.CheckAvailable(count, elementSize);
    const ULONGLONG bytes = count * elementSize;
    if (bytes == 0) return;
    if (bytes > UINT32_MAX || ar.Read(buffer, static_cast<UINT>(bytes)) != bytes)
        AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
}

void CheckArchiveCount(CArchive& ar, LONGLONG count, ULONGLONG minElementBytes, const CString& recordName)
{
    // The sign is tested first, because -1 cast to unsigned would become a huge count.
    bool fits = count >= 0;
    if (fits) {
        try {
            ar.CheckAvailable(static_cast<ULONGLONG>(count), minElementBytes);
        } catch (CArchiveException&) {
            // The archive's own error is dropped so that the caller gets one kind of error, naming
            // the record, for both causes.
            fits = false;
        }
    }
    if (!fits) AfxThrowArchiveException(CArchiveException::badSchema, recordName);
}

int ReadArchiveCount(CArchive& ar, ULONGLONG minElementBytes, const CString& recordName)
{
    int count = 0;
    ar >> count;
    CheckArchiveCount(ar, count, minElementBytes, recordName);
    return count;
}

BOOL ReadDoubleArrayAsFloats(float* destination, double, int n, CArchive& ar)
{
    // Zero elements succeed even with a null destination.
    if (ar.IsStoring() || n < 0 || (n > 0 && !destination)) return FALSE;
    if (n == 0) return TRUE;
    // The doubles go through a buffer of their own, so destination is written only after the full
    // read has succeeded.
    std::vector<double> buffer;
    try {
        ar.CheckAvailable(static_cast<ULONGLONG>(n), sizeof(double));
        buffer.resize(static_cast<size_t>(n));
    } catch (...) {
        return FALSE;
    }
    const UINT bytes = static_cast<UINT>(buffer.size() * sizeof(double));
    if (ar.Read(buffer.data(), bytes) != bytes) return FALSE;
    for (int i = 0; i < n; ++i)
        destination[i] = static_cast<float>(buffer[static_cast<size_t>(i)]);
    return TRUE;
}

CArchive& ReadArchiveByte(CArchive& ar, BYTE& value)
{
    if (ar.IsStoring()) AfxThrowArchiveException(CArchiveException::writeOnly, ar.m_strFileName);
    return ar >> value;
}

void SerializeSectionHeader(CArchive& ar, int& version, TRange<int> range, const char* marker,
                            int markerLength, const CString& recordName)
{
    // The length is passed explicitly, so the marker needs no terminator and may contain zero
    // bytes.
    std::vector<char> tag(marker, marker + markerLength);
    SerializeTagAndVersion(ar, &version, range, tag.data(), markerLength, 1, recordName);
}
