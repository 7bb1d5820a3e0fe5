// TPredSysResults: the latest output of a prediction system, three series of values with their
// times and the system's statistics. The investment keeps one, the genetic optimiser fills it, the
// portfolio list and the mini charts read it.
#pragma once

#include "platform/core/Archive.h"
#include "platform/core/String.h"
#include "platform/core/Time.h"

constexpr int kPredSysSections = 3;
constexpr int kPredSysResultsVersion = 3;

// One output series: pointers into the record's storage and the entry count.
struct TPredSysSection {
    float* Values = nullptr;
    CTime* Times = nullptr;
    int Count = 0;
};

class TPredSysResults {
public:
    CString Name;
    CString Description;
    // Section 3 is the forecast.
    TPredSysSection Sections[kPredSysSections];
    double Stat1 = 0;
    double Stat2 = 0;
    double Stat3 = 0;
    float BasePrice = 0;
    CTimeSpan SpanA;
    CTime ResultTime;
    float* Values = nullptr;
    CTime* Times = nullptr;
    CTimeSpan SpanB;
    int Capacity = 0;
    int StatInt = 0;

    TPredSysResults() = default;
    TPredSysResults(const TPredSysResults& other);
    ~TPredSysResults();
    TPredSysResults& operator=(const TPredSysResults& other);

    // A negative span leaves SpanB as it is. FALSE, with the storage freed, for no entries.
    BOOL Allocate(int count1, int count2, int count3, CTimeSpan span = CTimeSpan(-1));
    void UpdateSectionPointers();
    void Reset();
    BOOL IsSame(const TPredSysResults& other) const;
    int GetTotalCount() const;
    // Bars of the interval from the result time to now, at most kMaxBarsSince; 0 for an
    // unset or future result time.
    int GetBarsSinceTraining(CTimeSpan barInterval) const;
    // The stored confidence less one point for every bar beyond the grace since the training,
    // never below 0.
    int GetConfidence(int grace, CTimeSpan barInterval) const;

    // The "\nPSO\n" section: stores version 3, loads 1 to 3.
    void Serialize(CArchive& ar);
    void LoadV1V2(CArchive& ar, int version);

private:
    void Free();
    void AllocateAndTakeFigures(const int counts[kPredSysSections], const TPredSysResults& read);
    void ReadCounts(CArchive& ar, int counts[kPredSysSections], ULONGLONG bytesPerEntry);
};
