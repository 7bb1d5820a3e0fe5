/*
 * Builds the list of exchanges from a five-column CSV cache and fills that cache from a web page
 * when needed. Load empties the list and parses the cache; if that fails and the file is small or
 * absent, it downloads and parses once more. Downloaded data reaches the list only by way of the
 * cache file, so both routes share the same parsing and clean-up. Pointers from GetItem point into
 * the list and end with the next Load or Free.
 */
#include "portfolio/ExchangeList.h"

#include <cstdlib>

#include "foundation/data/GenericDataParser.h"
#include "foundation/files/PathHelpers.h"
#include "foundation/net/HtmlExtraction.h"
#include "foundation/net/ServiceHosts.h"
#include "foundation/net/WebFetchlink.h"
#include "platform/core/File.h"
#include "platform/core/FileStatus.h"
#include "platform/core/ReplaceFile.h"

CExchangeList::CExchangeList(const CString& cacheFile) : m_CacheFile(cacheFile)
{
    if (m_CacheFile.IsEmpty()) m_CacheFile.Format("%sExchanges.csv", GetProgramDataFolder().GetString());
    Load();
}

TExchangeItem CExchangeList::MakeItem(const CString& country, const CString& name, const CString& suffix,
                                      const CString& info, int minutes)
{
    TExchangeItem item;
    item.Country = country;
    if (item.Country == "United States of America")
        item.Country = "US";
    else if (item.Country == "United Kingdom")
        item.Country = "UK";
    // "N/A" and an empty text both mean no suffix, and outer dots are stripped, so ".L" is stored
    // as "L".
    item.Suffix = suffix == "N/A" ? CString() : suffix;
    item.Suffix.Trim('.');
    item.ExchangeName = name;
    item.Info = info;
    // Minutes become seconds: 15 gives 900, while 0, a negative or an unreadable number counts as
    // 20 minutes and gives 1200.
    item.Delay = static_cast<int64_t>(minutes < 1 ? 20 : minutes) * 60;
    return item;
}

BOOL CExchangeList::ParseCache()
{
    CGenericDataParser parser;
    if (parser.LoadFile(m_CacheFile, FALSE) != CGenericDataParser::kRead || parser.m_nFieldCount != 5) return FALSE;
    std::vector<TExchangeItem> items;
    for (CString line = parser.GetNextLine(); !line.IsEmpty() || !parser.AtEnd(); line = parser.GetNextLine()) {
        // A blank line inside the file is skipped; only a blank one at the end of the data stops
        // the loop.
        if (line.IsEmpty()) continue;
        parser.SplitLine(line);
        items.push_back(MakeItem(parser.GetField(0), parser.GetField(1), parser.GetField(2), parser.GetField(4),
                                 std::atoi(parser.GetField(3))));
    }
    if (items.empty()) return FALSE;
    // The list is replaced only after at least one row was read, so a failed parse leaves it as it
    // was.
    m_Items = std::move(items);
    return TRUE;
}

void CExchangeList::Load()
{
    Free();
    if (ParseCache()) return;
    CFileStatus status;
    // A file this long that could not be parsed is kept, and the list then stays empty.
    if (CFile::GetStatus(m_CacheFile, status) && static_cast<ULONGLONG>(status.m_size) >= kKeepCacheBytes) return;
    if (Download()) ParseCache();
}

BOOL CExchangeList::Download()
{
    const CString host = GetServiceHost(HOST_PORTAL);
    if (host.IsEmpty()) return FALSE;
    CWebRequest request;
    if (!request.AllocBuffer(kPageBufferBytes)) return FALSE;
    request.m_strURL = host + "/exchanges";
    // A page that was cut off counts as a failure, so a partial table never overwrites the cache.
    if (!CWebFetchlinkImp().Retrieve(&request) || request.m_nBytesRead <= 0 || request.m_bCut) return FALSE;
    const CString page(std::string(reinterpret_cast<const char*>(request.m_pBuffer),
                                   static_cast<size_t>(request.m_nBytesRead))
                           .c_str());
    CStringArray tables;
    SplitHtmlTables(page, tables);
    for (int i = 0; i < tables.GetSize(); ++i) {
        if (tables[i].Find("Country") < 0) continue;
        CString csv;
        if (!HtmlTableToCsv(tables[i], csv, nullptr, FALSE, FALSE, TRUE)) return FALSE;
        // The heading row names the columns, it is no exchange. The cache is replaced whole or not
        // at all, and the answer is the write's.
        return WriteFileReplacing(m_CacheFile, csv.GetString(), static_cast<size_t>(csv.GetLength()));
    }
    return FALSE;
}

BOOL CExchangeList::Free()
{
    m_Items.clear();
    return TRUE;
}

const TExchangeItem* CExchangeList::GetItem(int i) const
{
    return i >= 0 && i < GetCount() ? &m_Items[static_cast<size_t>(i)] : nullptr;
}

CString CExchangeList::GetItemKey(int i) const
{
    const TExchangeItem* item = GetItem(i);
    return item ? item->Suffix : CString();
}

CString CExchangeList::GetItemDisplayText(int i) const
{
    const TExchangeItem* item = GetItem(i);
    if (!item) return CString();
    CString name = item->ExchangeName;
    name.Replace(item->Country + " ", " ");
    return item->Country + " " + name;
}

// The comparison is exact and the first match wins. Pass the suffix without its dot; an empty text
// finds the first exchange that has no suffix.
int CExchangeList::FindItem(const CString& suffix) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_Items[static_cast<size_t>(i)].Suffix == suffix) return i;
    return -1;
}
