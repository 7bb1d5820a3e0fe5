/*
 * Keeps three series of values and their times end to end in two shared buffers, along with the
 * figures of the run that produced them. Allocate sizes the buffers and UpdateSectionPointers then
 * hands the sections their slices, so the sections own nothing and go stale whenever the buffers
 * change. Copying and loading call Allocate first and set the figures afterwards, because reusing
 * a buffer clears them through Reset. An archive holds the counts, the figures and then the raw
 * entries section by section; older layouts are converted while they are read.
 */
#include "foundation/trading/TPredSysResults.h"

#include <algorithm>
#include <cstring>

#include "foundation/base/SafeArray.h"
#include "foundation/files/ArchiveReaders.h"
#include "foundation/files/ArchiveTag.h"
#include "foundation/time/MarketTimeFrame.h"

namespace {

// Spare entries made with every allocation.
constexpr int kSpareEntries = 10;
const char* const kPredName = "TPredSysResults";
constexpr char kPredTag[] = "\nPSO\n";
// The five characters of the tag and its terminating null.
constexpr int kPredTagLength = 6;
constexpr ULONGLONG kStoredEntryBytes = sizeof(float) + sizeof(__time64_t);
// Versions 1 and 2 kept the values as doubles, so an entry took 16 bytes instead of 12.
constexpr ULONGLONG kOldStoredEntryBytes = sizeof(double) + sizeof(__time64_t);

template <class T> bool SameBytes(const T* a, const T* b, int n)
{
    // Two absent arrays match; an absent and a present one differ, whatever n is.
    if (!a || !b) return a == b;
    return n <= 0 || std::memcmp(a, b, static_cast<size_t>(n) * sizeof(T)) == 0;
}

} // namespace

TPredSysResults::TPredSysResults(const TPredSysResults& other)
{
    *this = other;
}

TPredSysResults::~TPredSysResults()
{
    for (TPredSysSection& s : Sections)
        s = TPredSysSection();
    Free();
}

// Leaves the section pointers dangling, so a record that lives on must run UpdateSectionPointers
// next, as both ways through Allocate do.
void TPredSysResults::Free()
{
    SafeDeleteArray(Values);
    SafeDeleteArray(Times);
    Capacity = 0;
}

int TPredSysResults::GetTotalCount() const
{
    int total = 0;
    for (const TPredSysSection& s : Sections)
        total += s.Count;
    return total;
}

BOOL TPredSysResults::Allocate(int count1, int count2, int count3, CTimeSpan span)
{
    const int counts[kPredSysSections] = {count1, count2, count3};
    // Summed in 64 bits, since three valid counts can add up to more than an int holds.
    LONGLONG total = 0;
    bool valid = true;
    for (int c : counts) {
        valid = valid && c >= 0;
        total += c;
    }
    if (!valid || total <= 0 || total > INT32_MAX - kSpareEntries) {
        Free();
        // An oversized request keeps its counts with null slices, while a single negative count
        // sets all three to 0.
        for (int i = 0; i < kPredSysSections; ++i)
            Sections[i] = TPredSysSection{nullptr, nullptr, valid ? counts[i] : 0};
        UpdateSectionPointers();
        return FALSE;
    }
    // After a request for 100 entries the capacity is 110: a later one for 105 clears and reuses
    // the buffers, one for 111 replaces them.
    if (Capacity >= total && Values && Times) {
        Reset();
    } else {
        Free();
        const int capacity = static_cast<int>(total) + kSpareEntries;
        if (!SafeAllocArray(Values, capacity) || !SafeNewArray(Times, capacity)) {
            Free();
        } else {
            Capacity = capacity;
        }
    }
    // The counts are set even if the allocation failed. A positive total without Values is how
    // AllocateAndTakeFigures recognises that failure.
    for (int i = 0; i < kPredSysSections; ++i)
        Sections[i].Count = counts[i];
    UpdateSectionPointers();
    if (span.GetTotalSeconds() >= 0) SpanB = span;
    return Values && Times ? TRUE : FALSE;
}

void TPredSysResults::UpdateSectionPointers()
{
    int offset = 0;
    for (TPredSysSection& s : Sections) {
        // Counts of 50, 0 and 20 give offsets 0 and 50 to the first and third section; the empty
        // one gets null pointers and takes no room.
        const bool present = s.Count > 0 && Values && Times && offset + s.Count <= Capacity;
        s.Values = present ? Values + offset : nullptr;
        s.Times = present ? Times + offset : nullptr;
        offset += std::max(s.Count, 0);
    }
}

// Clears the whole capacity, spare entries included, but leaves the names and the section counts
// alone.
void TPredSysResults::Reset()
{
    if (Values) SafeZeroArray(Values, Capacity);
    if (Times) std::fill(Times, Times + Capacity, CTime());
    Stat1 = Stat2 = Stat3 = 0;
    BasePrice = 0;
    SpanA = CTimeSpan();
    ResultTime = CTime();
    SpanB = CTimeSpan();
    StatInt = 0;
}

TPredSysResults& TPredSysResults::operator=(const TPredSysResults& o)
{
    if (this == &o) return *this;
    // Allocating may clear the record; an unset result time of the source keeps this one's.
    const CTime ownTime = ResultTime;
    Allocate(o.Sections[0].Count, o.Sections[1].Count, o.Sections[2].Count);
    // Bounded by both capacities, because a record whose allocation failed has counts without
    // storage.
    const int total = std::min(GetTotalCount(), std::min(Capacity, o.Capacity));
    if (total > 0 && o.Values && o.Times && Values && Times) {
        std::copy(o.Values, o.Values + total, Values);
        std::copy(o.Times, o.Times + total, Times);
    }
    SpanB = o.SpanB;
    StatInt = o.StatInt;
    Stat1 = o.Stat1;
    Stat2 = o.Stat2;
    Stat3 = o.Stat3;
    BasePrice = o.BasePrice;
    SpanA = o.SpanA;
    ResultTime = o.ResultTime.GetTime() != 0 ? o.ResultTime : ownTime;
    Name = o.Name;
    Description = o.Description;
    return *this;
}

// Name and Description take no part. The entries are compared byte for byte, so 0.0 and -0.0 count
// as different.
BOOL TPredSysResults::IsSame(const TPredSysResults& o) const
{
    if (Stat1 != o.Stat1 || Stat2 != o.Stat2 || Stat3 != o.Stat3 || StatInt != o.StatInt) return FALSE;
    for (int i = 0; i < kPredSysSections; ++i)
        if (Sections[i].Count != o.Sections[i].Count) return FALSE;
    if (ResultTime != o.ResultTime || BasePrice != o.BasePrice || SpanB != o.SpanB || SpanA != o.SpanA)
        return FALSE;
    const int total = GetTotalCount();
    return SameBytes(Values, o.Values, total) && SameBytes(Times, o.Times, total) ? TRUE : FALSE;
}

void TPredSysResults::ReadCounts(CArchive& ar, int counts[kPredSysSections], ULONGLONG bytesPerEntry)
{
    LONGLONG total = 0;
    for (int i = 0; i < kPredSysSections; ++i) {
        ar >> counts[i];
        CheckArchiveCount(ar, counts[i], 0, kPredName);
        total += counts[i];
    }
    // The counts are measured against the bytes left as a sum, since each could fit alone while
    // the three together do not.
    CheckArchiveCount(ar, total, bytesPerEntry, kPredName);
}

void TPredSysResults::Serialize(CArchive& ar)
{
    int version = kPredSysResultsVersion;
    SerializeSectionHeader(ar, version, TRange<int>(1, kPredSysResultsVersion), kPredTag, kPredTagLength,
                           kPredName);
    if (ar.IsStoring()) {
        // A section without storage is stored as empty, or a load would look for entries that were
        // not written.
        for (const TPredSysSection& s : Sections)
            ar << (s.Values ? s.Count : 0);
        ar << Stat1 << Stat2 << Stat3 << BasePrice << StatInt << ResultTime << SpanB << SpanA;
        for (const TPredSysSection& s : Sections) {
            if (!s.Values || s.Count <= 0) continue;
            ar.Write(s.Values, static_cast<UINT>(s.Count) * sizeof(float));
            ar.Write(s.Times, static_cast<UINT>(s.Count) * sizeof(CTime));
        }
        return;
    }
    if (version < kPredSysResultsVersion) {
        LoadV1V2(ar, version);
        return;
    }
    int counts[kPredSysSections];
    ReadCounts(ar, counts, kStoredEntryBytes);
    // The figures come before the entries in the archive, so they wait in a temporary until the
    // buffers have been sized.
    TPredSysResults read;
    float basePrice = 0;
    ar >> read.Stat1 >> read.Stat2 >> read.Stat3 >> basePrice >> read.StatInt >> read.ResultTime >>
        read.SpanB >> read.SpanA;
    read.BasePrice = basePrice;
    AllocateAndTakeFigures(counts, read);
    for (TPredSysSection& s : Sections) {
        if (s.Count <= 0) continue;
        ReadArchiveBlock(ar, s.Values, static_cast<ULONGLONG>(s.Count), sizeof(float));
        ReadArchiveBlock(ar, s.Times, static_cast<ULONGLONG>(s.Count), sizeof(CTime));
    }
}

// Allocating may clear the figures, so the ones read are set afterwards.
void TPredSysResults::AllocateAndTakeFigures(const int counts[kPredSysSections], const TPredSysResults& read)
{
    Allocate(counts[0], counts[1], counts[2]);
    if (GetTotalCount() > 0 && !Values)
        AfxThrowArchiveException(CArchiveException::genericException, kPredName);
    Stat1 = read.Stat1;
    Stat2 = read.Stat2;
    Stat3 = read.Stat3;
    BasePrice = read.BasePrice;
    StatInt = read.StatInt;
    ResultTime = read.ResultTime;
    SpanB = read.SpanB;
    SpanA = read.SpanA;
}

void TPredSysResults::LoadV1V2(CArchive& ar, int version)
{
    if (ar.IsStoring()) AfxThrowArchiveException(CArchiveException::badClass, "TPredSysResults v1 and v2");
    int counts[kPredSysSections];
    ReadCounts(ar, counts, kOldStoredEntryBytes);
    TPredSysResults read;
    // Version 1 stores no SpanA; starting from this record's own value carries it through
    // AllocateAndTakeFigures.
    read.SpanA = SpanA;
    ar >> read.Stat1 >> read.Stat2 >> read.Stat3;
    read.BasePrice = ReadDoubleAsFloat(ar);
    ar >> read.StatInt >> read.ResultTime >> read.SpanB;
    if (version >= 2) ar >> read.SpanA;
    AllocateAndTakeFigures(counts, read);
    for (TPredSysSection& s : Sections) {
        if (s.Count <= 0) continue;
        if (!ReadDoubleArrayAsFloats(s.Values, 0, s.Count, ar))
            AfxThrowArchiveException(CArchiveException::endOfFile, kPredName);
        ReadArchiveBlock(ar, s.Times, static_cast<ULONGLONG>(s.Count), sizeof(CTime));
    }
}

int TPredSysResults::GetBarsSinceTraining(CTimeSpan barInterval) const
{
    return CountBarsSince(ResultTime, barInterval);
}

int TPredSysResults::GetConfidence(int grace, CTimeSpan barInterval) const
{
    const int bars = GetBarsSinceTraining(barInterval);
    // With StatInt 80 and a grace of 5, 8 bars give 80 - 3 = 77, and exactly 5 bars still give 80.
    const int confidence = bars >= grace ? StatInt - (bars - grace) : StatInt;
    return confidence < 0 ? 0 : confidence;
}
