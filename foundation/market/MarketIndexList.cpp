#include "foundation/market/MarketIndexList.h"

#include <new>

#include "foundation/data/DataTable.h"
#include "foundation/data/GenericDataParser.h"
#include "foundation/files/PathHelpers.h"
#include "foundation/net/OnlineChecks.h"
#include "platform/core/File.h"
#include "platform/core/FileStatus.h"

const char* const CMarketIndexList::kFileName = "MarketIndexes.dat";

CMarketIndexList::CMarketIndexList()
{
    Load();
}

CMarketIndexList::~CMarketIndexList() = default;

void CMarketIndexList::Clear()
{
    m_pEntries.reset();
    m_nCount = 0;
}

BOOL CMarketIndexList::AllocateEntries(int count)
{
    if (m_pEntries || count < 1) return FALSE;
    m_pEntries.reset(new (std::nothrow) TMarketIndexEntry[static_cast<size_t>(count)]);
    return m_pEntries ? TRUE : FALSE;
}

namespace {

// The entries of a list file, or none when any line before the ending empty line is not a
// "symbol,name" pair: a damaged or foreign file never gives part of a list.
struct TParsedList {
    std::unique_ptr<TMarketIndexEntry[]> entries;
    int count = 0;
    bool read = false;  // the file was read as a table
    bool whole = false; // and every line of the list is a pair
};

TParsedList ParseList(const CString& path)
{
    TParsedList list;
    CDataTable table;
    table.m_bParseHeader = FALSE;
    // An empty line ends the list, so it must reach us.
    table.m_bKeepEmptyLines = TRUE;
    if (table.LoadFile(path) != CGenericDataParser::kRead) return list;
    list.read = true;
    int lines = 0;
    while (lines < table.m_nLineCount && !table.GetLine(lines).IsEmpty())
        ++lines;
    if (lines < 1) return list;
    list.entries.reset(new (std::nothrow) TMarketIndexEntry[static_cast<size_t>(lines)]);
    if (!list.entries) return list;
    for (int i = 0; i < lines; ++i) {
        TMarketIndexEntry& e = list.entries[i];
        e.Symbol = table.GetField(i, 0, TRUE);
        e.Name = table.GetField(i, 1, TRUE);
        if (e.Symbol.IsEmpty() || e.Name.IsEmpty() || !table.GetField(i, 2, TRUE).IsEmpty()) {
            list.entries.reset();
            return list;
        }
    }
    list.count = lines;
    list.whole = true;
    return list;
}

} // namespace

BOOL CMarketIndexList::IsWholeList(const CString& path)
{
    return ParseList(path).whole ? TRUE : FALSE;
}

BOOL CMarketIndexList::ReadFile(const CString& path)
{
    TParsedList list = ParseList(path);
    if (!list.read) return FALSE;
    Clear();
    m_pEntries = std::move(list.entries);
    m_nCount = list.count;
    return TRUE;
}

BOOL CMarketIndexList::Load()
{
    Clear();
    const CString path = GetProgramDataFolder() + kFileName;
    if (!ReadFile(path)) {
        CFileStatus status;
        // Only a missing file is fetched, and what was fetched is read once.
        if (!CFile::GetStatus(path, status) &&
            CWebLinks().DownloadUpdateServerFile(
                path, FALSE, nullptr, [](const CString& got) { return IsWholeList(got) != FALSE; }))
            ReadFile(path);
    }
    return m_nCount > 0;
}

const TMarketIndexEntry* CMarketIndexList::Entry(int i) const
{
    if (!m_pEntries || i < 0 || i >= m_nCount) return nullptr;
    return &m_pEntries[i];
}

CString CMarketIndexList::GetSymbol(int i) const
{
    const TMarketIndexEntry* e = Entry(i);
    return e ? e->Symbol : CString();
}

CString CMarketIndexList::GetName(int i) const
{
    const TMarketIndexEntry* e = Entry(i);
    return e ? e->Name : CString();
}

CString CMarketIndexList::GetSymbolByName(const CString& name) const
{
    for (int i = 0; i < m_nCount; ++i)
        if (m_pEntries[i].Name == name) return m_pEntries[i].Symbol;
    return CString();
}
