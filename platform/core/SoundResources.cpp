/*
 * Keeps one process-wide map from a module's resource table to its list of sounds, filled by
 * registration and read by lookup under a single mutex. A lookup follows the table's next links,
 * so an earlier table in the chain hides a later one's sound of the same number or name.
 */
#include "platform/core/SoundResources.h"

#include <map>
#include <mutex>
#include <strings.h>

#include "platform/module/Resources.h"

namespace {

struct Registered {
    const QxRcFile* sounds = nullptr;
    UINT count = 0;
};

std::mutex& RegistryLock()
{
    static std::mutex mu;
    return mu;
}
std::map<const QxResourceTable*, Registered>& Registry()
{
    static std::map<const QxResourceTable*, Registered> registry;
    return registry;
}

} // namespace

void QxRegisterSoundResources(const QxResourceTable* table, const QxRcFile* sounds, UINT count)
{
    if (!table) return;
    std::lock_guard lock(RegistryLock());
    // Registering a table again replaces its earlier list. Only the pointer is kept, so the array
    // must outlive every lookup and every record handed out.
    Registry()[table] = Registered{sounds, count};
}

const QxRcFile* QxFindSoundResource(HINSTANCE instance, LPCSTR name)
{
    const bool byId = QxIsIntResource(name);
    const UINT id = static_cast<UINT>(reinterpret_cast<uintptr_t>(name));
    std::lock_guard lock(RegistryLock());
    for (auto* t = reinterpret_cast<const QxResourceTable*>(instance); t; t = t->next) {
        const auto it = Registry().find(t);
        if (it == Registry().end()) continue;
        for (UINT i = 0; i < it->second.count; ++i) {
            const QxRcFile& r = it->second.sounds[i];
            // With a numeric id, name is not a real pointer, so the string compare runs only when
            // byId is false.
            if (byId ? (!r.name && r.id == id) : (r.name && strcasecmp(r.name, name) == 0)) return &r;
        }
    }
    return nullptr;
}
