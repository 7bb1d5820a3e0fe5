// The module's string table: texts by their numeric identifier, as the module's resources hold
// them. Each module links its own copy of the foundation, so each has its own table.
#pragma once

#include <cstddef>

#include "platform/core/String.h"
#include "platform/core/wintypes.h"

struct TStringTableEntry {
    UINT Id;
    LPCSTR Text;
};

// Adds a table that lives as long as the module (kept by address). A later table wins for an
// identifier given twice.
void AddStringTable(const TStringTableEntry* entries, size_t count);
template <size_t N> void AddStringTable(const TStringTableEntry (&entries)[N])
{
    AddStringTable(entries, N);
}
// The text of the identifier; FALSE, with the text emptied, when no table holds it.
BOOL LoadStringResource(UINT id, CString& text);
