#include "foundation/base/StringTable.h"

#include <mutex>
#include <vector>

namespace {

struct Table {
    const TStringTableEntry* entries;
    size_t count;
};

std::mutex g_Lock;

std::vector<Table>& Tables()
{
    static std::vector<Table> tables;
    return tables;
}

} // namespace

void AddStringTable(const TStringTableEntry* entries, size_t count)
{
    if (!entries || !count) return;
    std::lock_guard lock(g_Lock);
    Tables().push_back({entries, count});
}

BOOL LoadStringResource(UINT id, CString& text)
{
    std::lock_guard lock(g_Lock);
    const std::vector<Table>& tables = Tables();
    for (auto table = tables.rbegin(); table != tables.rend(); ++table)
        for (size_t i = 0; i < table->count; ++i)
            if (table->entries[i].Id == id) {
                text = table->entries[i].Text;
                return TRUE;
            }
    text.Empty();
    return FALSE;
}
