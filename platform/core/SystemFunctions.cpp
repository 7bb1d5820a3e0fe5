/*
 * Maps a module name, folded to lower case, and an exact function name to a pointer, with lookup
 * and replacement serialised by one mutex.
 */
#include "platform/core/SystemFunctions.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace {

std::mutex& TableLock()
{
    // Built on first use, so static initialisers in other files can already call in.
    static std::mutex lock;
    return lock;
}

std::map<std::pair<std::string, std::string>, void*>& Table()
{
    static std::map<std::pair<std::string, std::string>, void*> table;
    return table;
}

std::string Lower(LPCSTR text)
{
    std::string s = text ? text : "";
    // Only ASCII letters fold, whatever the locale: "USER32.dll" and "user32.DLL" share one key.
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

} // namespace

void* QxFindSystemFunction(LPCSTR module, LPCSTR name)
{
    if (!module || !name) return nullptr;
    std::lock_guard lock(TableLock());
    const auto it = Table().find({Lower(module), name});
    return it == Table().end() ? nullptr : it->second;
}

void* QxSetSystemFunction(LPCSTR module, LPCSTR name, void* function)
{
    if (!module || !name) return nullptr;
    std::lock_guard lock(TableLock());
    auto& table = Table();
    const std::pair<std::string, std::string> key{Lower(module), name};
    void* previous = nullptr;
    if (const auto it = table.find(key); it != table.end()) {
        previous = it->second;
        // Erased first, so a null function simply leaves the entry removed.
        table.erase(it);
    }
    if (function) table[key] = function;
    return previous;
}
