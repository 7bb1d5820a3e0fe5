/*
 * Fills a fixed table once, file lines first and the built-in symbols right after them, and then
 * answers lookups from it. Filling is serialised by a mutex, while lookups take no lock and rely
 * on the atomic count. That count is stored only after the slots are written, so a lookup never
 * goes past filled slots. Until LoadSpecialSymbols has run, the count is 0 and nothing matches.
 */
#include "foundation/market/SpecialSymbols.h"

#include <strings.h>

#include <algorithm>
#include <atomic>
#include <mutex>

#include "foundation/data/DataTable.h"
#include "foundation/data/GenericDataParser.h"
#include "foundation/files/PathHelpers.h"
#include "platform/core/FileStatus.h"

namespace {

constexpr LPCSTR kSpecialSymbolsFile = "YahooSpecialSymbols.csv";
constexpr LPCSTR kBuiltIn[kBuiltInSpecialSymbols] = {"^ATDOWD", "^DJA", "^DJI", "^DJT", "^DJU", "^NZDOWD"};

CString g_SpecialSymbols[kSpecialSymbolSlots];
std::atomic<int> g_SpecialSymbolCount{0};
std::atomic<int> g_SpecialSymbolsFileStatus{-1};
// The filling is one step: callers that arrive meanwhile wait for it.
std::mutex g_SpecialSymbolsFilling;

int ReadSpecialSymbolsFile(const CString& path)
{
    CDataTable table;
    if (table.LoadFile(path) != CGenericDataParser::kRead) {
        // A file that exists but cannot be read as a table still leaves the built-in symbols
        // usable, and the file status still becomes 1.
        AddBuiltInSpecialSymbols(0);
        return kBuiltInSpecialSymbols;
    }
    // The cap keeps room for the built-in symbols: a file of 60 lines fills slots 0 to 43, the six
    // follow in 44 to 49, and the count is 50. A file of 10 lines gives a count of 16.
    const int lines = std::min(table.m_nLineCount, kSpecialSymbolFileLines);
    for (int i = 0; i < lines; ++i)
        g_SpecialSymbols[i] = table.GetLine(i);
    AddBuiltInSpecialSymbols(lines);
    return lines + kBuiltInSpecialSymbols;
}

} // namespace

void LoadSpecialSymbols()
{
    std::lock_guard filling(g_SpecialSymbolsFilling);
    // Callers that waited for the lock find the status already set and leave the table alone.
    if (g_SpecialSymbolsFileStatus.load() != -1) return;
    const CString path = GetProgramDataFolder() + kSpecialSymbolsFile;
    CFileStatus status;
    const BOOL exists = qx::QueryFileStatus(path, status);
    const int count =
        exists ? ReadSpecialSymbolsFile(path) : (AddBuiltInSpecialSymbols(0), kBuiltInSpecialSymbols);
    g_SpecialSymbolCount.store(count);
    g_SpecialSymbolsFileStatus.store(exists ? 1 : 0);
}

int IsSpecialSymbol(const CString& symbol)
{
    const int count = g_SpecialSymbolCount.load();
    for (int i = 0; i < count; ++i)
        if (strcasecmp(g_SpecialSymbols[i], symbol) == 0) return 1;
    return 0;
}

void AddBuiltInSpecialSymbols(int firstSlot)
{
    for (int i = 0; i < kBuiltInSpecialSymbols; ++i) {
        const int slot = firstSlot + i;
        // Slots outside the table are skipped, so a first slot of 47 writes only three symbols.
        // The count is left to the caller.
        if (slot >= 0 && slot < kSpecialSymbolSlots) g_SpecialSymbols[slot] = kBuiltIn[i];
    }
}

int GetSpecialSymbolCount()
{
    return g_SpecialSymbolCount.load();
}

CString GetSpecialSymbol(int slot)
{
    return slot >= 0 && slot < g_SpecialSymbolCount.load() ? g_SpecialSymbols[slot] : CString();
}

int GetSpecialSymbolsFileStatus()
{
    return g_SpecialSymbolsFileStatus.load();
}

void ResetSpecialSymbolsForTesting()
{
    // The lock holds off only a filling. Lookups do not take it, so none may be running while the
    // strings are emptied.
    std::lock_guard filling(g_SpecialSymbolsFilling);
    g_SpecialSymbolCount.store(0);
    g_SpecialSymbolsFileStatus.store(-1);
    for (CString& s : g_SpecialSymbols)
        s.Empty();
}
