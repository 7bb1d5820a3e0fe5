// CExchangeList: the stock exchanges a security may trade on — country, name, symbol suffix,
// quote delay — read from a cache file, downloaded once from the finance portal's exchanges
// page when the cache is missing or too small.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/String.h"
#include "platform/core/wintypes.h"

struct TExchangeItem {
    CString Country;
    CString ExchangeName;
    CString Suffix;
    CString Info;
    int64_t Delay = 1200; // seconds
};

class CExchangeList {
public:
    // A cache file of an existing layout at least this long is never replaced.
    static constexpr ULONGLONG kKeepCacheBytes = 1000;
    static constexpr int kPageBufferBytes = 250000;

    // Loads at once; an empty path is the shared data folder's "Exchanges.csv".
    explicit CExchangeList(const CString& cacheFile = CString());

    void Load();
    // TRUE when the page gave a CSV table and it was written to the cache.
    BOOL Download();
    BOOL Free();

    int GetCount() const { return static_cast<int>(m_Items.size()); }
    const TExchangeItem* GetItem(int i) const;
    CString GetItemKey(int i) const;
    CString GetItemDisplayText(int i) const;
    int FindItem(const CString& suffix) const;

    static TExchangeItem MakeItem(const CString& country, const CString& name, const CString& suffix,
                                  const CString& info, int minutes);
    const CString& GetCacheFile() const { return m_CacheFile; }

private:
    BOOL ParseCache();

    CString m_CacheFile;
    std::vector<TExchangeItem> m_Items;
};
