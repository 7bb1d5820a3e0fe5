// The reference tables the program reads from its data folder (the first byte picks): the stock
// exchanges ("Exchanges.csv"), the market indexes ("MarketIndexes.dat") and the special index
// symbols ("YahooSpecialSymbols.csv"). Each is read from the input as the program reads it at
// start; every entry it holds can then be asked for, and one outside the table answers empty.
#include <cstdint>
#include <filesystem>
#include <string>

#include "foundation/files/PathHelpers.h"
#include "foundation/market/MarketIndexList.h"
#include "foundation/market/SpecialSymbols.h"
#include "fuzz/FuzzSupport.h"
#include "portfolio/ExchangeList.h"

void zevafuzz::InitializeTarget()
{
    std::filesystem::create_directories(GetProgramDataFolder().GetString());
}

namespace {

std::string InDataFolder(const char* name)
{
    return std::string(GetProgramDataFolder().GetString()) + name;
}

void Exchanges(std::string_view bytes)
{
    static const std::string path = InDataFolder("Exchanges.csv");
    zevafuzz::WriteFile(path, bytes);
    CExchangeList list(path.c_str());
    for (int i = 0; i < list.GetCount(); ++i) {
        const TExchangeItem* item = list.GetItem(i);
        if (!item) __builtin_trap();
        list.GetItemDisplayText(i);
        // The first item with the key is found, at or before this one.
        const CString key = list.GetItemKey(i);
        const int found = list.FindItem(key);
        if (found < 0 || found > i || list.GetItemKey(found) != key) __builtin_trap();
    }
    if (list.GetItem(-1) || list.GetItem(list.GetCount())) __builtin_trap();
}

void MarketIndexes(std::string_view bytes)
{
    static const std::string path = InDataFolder(CMarketIndexList::kFileName);
    zevafuzz::WriteFile(path, bytes);
    CMarketIndexList list;
    for (int i = 0; i < list.GetCount(); ++i)
        if (list.GetSymbolByName(list.GetName(i)).IsEmpty() && !list.GetSymbol(i).IsEmpty()) __builtin_trap();
    if (!list.GetSymbol(-1).IsEmpty() || !list.GetName(list.GetCount()).IsEmpty()) __builtin_trap();
}

void SpecialSymbols(std::string_view bytes)
{
    static const std::string path = InDataFolder("YahooSpecialSymbols.csv");
    zevafuzz::WriteFile(path, bytes);
    ResetSpecialSymbolsForTesting();
    LoadSpecialSymbols();
    for (int slot = 0; slot < GetSpecialSymbolCount(); ++slot) {
        const CString symbol = GetSpecialSymbol(slot);
        if (!symbol.IsEmpty() && !IsSpecialSymbol(symbol)) __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const std::string_view table(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
    case 0: Exchanges(table); break;
    case 1: MarketIndexes(table); break;
    case 2: SpecialSymbols(table); break;
    }
    return 0;
}
