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

BOOL CMarketIndexList::ReadFile(const CString& path)
{
    CDataTable table;
    table.m_bParseHeader = FALSE;
    // An empty line ends the list, so it must reach us.
    table.m_bKeepEmptyLines = TRUE;
    if (table.LoadFile(path) != CGenericDataParser::kRead) return FALSE;
    Clear();
    const int lines = table.m_nLineCount;
    if (!AllocateEntries(lines)) return TRUE;
    m_nCount = lines;
    for (int i = 0; i < lines; ++i) {
        if (table.GetLine(i).IsEmpty()) {
            m_nCount = i;
            break;
        }
        m_pEntries[i].Symbol = table.GetField(i, 0, TRUE);
        m_pEntries[i].Name = table.GetField(i, 1, TRUE);
    }
    return TRUE;
}

BOOL CMarketIndexList::Load()
{
    Clear();
    const CString path = GetProgramDataFolder() + kFileName;
    if (!ReadFile(path)) {
        CFileStatus status;
        // Only a missing file is fetched, and what was fetched is read once.
        if (!CFile::GetStatus(path, status) && CWebLinks().DownloadUpdateServerFile(path, FALSE, nullptr))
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
