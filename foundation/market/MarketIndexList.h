// CMarketIndexList: the market indexes a new prediction file can follow, read from
// "MarketIndexes.dat" in the program data folder (one "symbol,name" line each; the first empty line
// ends the list). A missing file is fetched once from the update server; a file that is not a whole
// list gives no entries.
#pragma once

#include <memory>

#include "platform/core/String.h"
#include "platform/core/wintypes.h"

struct TMarketIndexEntry {
    CString Symbol;
    CString Name;
};

class CMarketIndexList {
public:
    // Loads the list at once.
    CMarketIndexList();
    CMarketIndexList(const CMarketIndexList&) = delete;
    CMarketIndexList& operator=(const CMarketIndexList&) = delete;
    ~CMarketIndexList();

    // TRUE when at least one entry was read. A file that exists but cannot be read leaves the list
    // empty and is not fetched again.
    BOOL Load();
    void Clear();
    // Makes count empty entries when none are held; FALSE for count < 1, a held array or no memory.
    BOOL AllocateEntries(int count);

    int GetCount() const { return m_nCount; }
    // Empty outside 0..count-1.
    CString GetSymbol(int i) const;
    CString GetName(int i) const;
    // The symbol of the first entry named exactly so (case counts); empty when none is.
    CString GetSymbolByName(const CString& name) const;

    static const char* const kFileName;
    // TRUE when the file reads as a table whose every line up to the first empty one is a
    // "symbol,name" pair, and there is at least one. A list that is not whole is never used.
    static BOOL IsWholeList(const CString& path);

private:
    // TRUE when the file was read as a table; its entries are taken only when it is a whole list.
    BOOL ReadFile(const CString& path);
    const TMarketIndexEntry* Entry(int i) const;

    std::unique_ptr<TMarketIndexEntry[]> m_pEntries;
    int m_nCount = 0;
};
