#include "fetchdesk/FetchdeskDoc.h"

#include <algorithm>
#include <atomic>
#include <functional>

#include "platform/core/Messages.h"
#include "platform/core/WinMessages.h"

namespace {

constexpr LONGLONG kSecondsPerDay = 86400;

CFetchdeskDoc* g_programDocument = nullptr;

// Shared by every column for the whole run; the first sort flips it to ascending.
std::atomic<bool> g_sortAscending{false};

using EntryLess = std::function<bool(const stSymbolEntry&, const stSymbolEntry&)>;

// The key order of a sortable column; empty for the others.
EntryLess SortKeyOf(int column)
{
    switch (column) {
    case 1: return [](const stSymbolEntry& a, const stSymbolEntry& b) { return a.Symbol < b.Symbol; };
    case 2:
        return [](const stSymbolEntry& a, const stSymbolEntry& b) { return a.LastUpdated < b.LastUpdated; };
    case 3:
        return [](const stSymbolEntry& a, const stSymbolEntry& b) { return a.DataFileLoc < b.DataFileLoc; };
    default: return {};
    }
}

} // namespace

IMPLEMENT_DYNCREATE(CFetchdeskDoc, CDocument)

CFetchdeskDoc::CFetchdeskDoc() : m_RangeEnd(CTime::GetCurrentTime())
{
    m_RangeStart = CTime(m_RangeEnd.GetTime() - kRangeDays[kRange5Years] * kSecondsPerDay);
    g_programDocument = this;
}

CFetchdeskDoc::~CFetchdeskDoc()
{
    // The worker hands its results to the entries: it ends before they go.
    m_Controller.StopAndWait();
    if (g_programDocument == this) g_programDocument = nullptr;
}

CFetchdeskDoc* CFetchdeskDoc::GetProgramDocument()
{
    return g_programDocument;
}

// ---- the list ----------------------------------------------------------------------------------

stSymbolEntry* CFetchdeskDoc::GetEntry(int index)
{
    return index >= 0 && index < GetEntryCount() ? &m_Entries[static_cast<size_t>(index)] : nullptr;
}

const stSymbolEntry* CFetchdeskDoc::GetEntry(int index) const
{
    return index >= 0 && index < GetEntryCount() ? &m_Entries[static_cast<size_t>(index)] : nullptr;
}

void CFetchdeskDoc::AddEntry(const stSymbolEntry& entry)
{
    m_Entries.push_back(entry);
}

void CFetchdeskDoc::DeleteEntry(int index)
{
    if (index < 0 || index >= GetEntryCount()) return;
    m_Entries.erase(m_Entries.begin() + index);
    SetModifiedFlag();
}

void CFetchdeskDoc::DeleteAllEntries()
{
    if (m_Entries.empty()) return;
    m_Entries.clear();
    SetModifiedFlag();
}

BOOL CFetchdeskDoc::ContainsDataFile(const stSymbolEntry& entry) const
{
    return std::any_of(m_Entries.begin(), m_Entries.end(),
                       [&](const stSymbolEntry& e) { return e.DataFileLoc == entry.DataFileLoc; })
               ? TRUE
               : FALSE;
}

void CFetchdeskDoc::SortByColumn(int column)
{
    const bool ascending = !g_sortAscending.load();
    g_sortAscending = ascending;
    const EntryLess less = SortKeyOf(column);
    if (!less) return;
    if (ascending)
        std::stable_sort(m_Entries.begin(), m_Entries.end(), less);
    else
        std::stable_sort(m_Entries.begin(), m_Entries.end(),
                         [&](const stSymbolEntry& a, const stSymbolEntry& b) { return less(b, a); });
}

// ---- the date range ----------------------------------------------------------------------------

void CFetchdeskDoc::SetRangeStart(CTime time)
{
    if (time == m_RangeStart) return;
    m_RangeStart = time;
    SetModifiedFlag();
}

void CFetchdeskDoc::SetRangeEnd(CTime time)
{
    if (time == m_RangeEnd) return;
    m_RangeEnd = time;
    SetModifiedFlag();
}

void CFetchdeskDoc::SetUseCurrentDay(int flag)
{
    if (flag == m_UseCurrentDay) return;
    m_UseCurrentDay = flag;
    SetModifiedFlag();
}

void CFetchdeskDoc::SetDateRange(int code)
{
    if (code == m_DateRange) return;
    ApplyDateRange(code);
    SetModifiedFlag();
}

void CFetchdeskDoc::ApplyDateRange(int code)
{
    m_DateRange = code;
    if (code > kRangeCustom && code < kRangeCount)
        m_RangeStart = CTime(m_RangeEnd.GetTime() - kRangeDays[code] * kSecondsPerDay);
}

// ---- the download -----------------------------------------------------------------------------

BOOL CFetchdeskDoc::StartDownload(IDownloadReport* report, CTime rangeStart, CTime rangeEnd)
{
    if (!m_Controller.Start(report, &m_Entries, rangeStart, rangeEnd)) return FALSE;
    SetModifiedFlag();
    return TRUE;
}

// ---- the document ------------------------------------------------------------------------------

BOOL CFetchdeskDoc::OnNewDocument()
{
    if (!CDocument::OnNewDocument()) return FALSE;
    m_Entries.clear();
    PostToView(UM_NEWDOCUMENT);
    return TRUE;
}

void CFetchdeskDoc::PostToView(UINT message) const
{
    if (m_hViewWnd) ::PostMessage(m_hViewWnd, message, 0, 0);
}
