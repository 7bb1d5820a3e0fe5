// Reading helpers of the trading records' archive forms: old forms that hold doubles where the
// records now hold floats, skipped fields, counts that come from the file, and times stored as two
// int32 halves.
#pragma once

#include <cstdint>

#include "interfaces/TRange.h"
#include "platform/core/Archive.h"
#include "platform/core/String.h"
#include "platform/core/Time.h"

// Reads one double and narrows it to a float.
float ReadDoubleAsFloat(CArchive& ar);
// Reads one double and truncates it toward zero.
int ReadDoubleAsInt(CArchive& ar);
// Reads and drops count bytes; a short read raises end of file.
void SkipArchiveBytes(CArchive& ar, UINT count);
// count × elementSize raw bytes into buffer; a short read raises end of file.
void ReadArchiveBlock(CArchive& ar, void* buffer, ULONGLONG count, ULONGLONG elementSize);
// Reads a count and refuses it, with the bad-schema error naming the record, when it is negative
// or when count elements of at least minElementBytes each cannot be left in the data.
int ReadArchiveCount(CArchive& ar, ULONGLONG minElementBytes, const CString& recordName);
// The same check for a count that was read already.
void CheckArchiveCount(CArchive& ar, LONGLONG count, ULONGLONG minElementBytes, const CString& recordName);

// n doubles narrowed into destination; FALSE on a storing archive or a short read (destination
// unchanged then).
BOOL ReadDoubleArrayAsFloats(float* destination, double unused, int n, CArchive& ar);
// One byte; a storing archive raises the write-only error.
CArchive& ReadArchiveByte(CArchive& ar, BYTE& value);

// The marker bytes and version of a section, stopping on every error; the marker is never
// written over.
void SerializeSectionHeader(CArchive& ar, int& version, TRange<int> range, const char* marker,
                            int markerLength, const CString& recordName);

// Two int32 halves stored as one 8-byte time, the low half first.
inline int64_t JoinHalves(int32_t low, int32_t high)
{
    return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) |
                                static_cast<uint32_t>(low));
}
inline void SplitHalves(int64_t value, int32_t& low, int32_t& high)
{
    low = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value) & 0xFFFFFFFFu));
    high = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value) >> 32));
}
