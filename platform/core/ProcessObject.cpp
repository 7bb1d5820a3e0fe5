#include "platform/core/ProcessObject.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

namespace qx {
namespace {

struct Slot {
    void* object;
    std::size_t size;
    std::size_t alignment;
};

struct Store {
    std::recursive_mutex lock; // a constructor may ask for another object
    std::map<std::string, Slot, std::less<>> slots;
};

// Never destroyed: modules still running at exit reach their objects through it.
Store& TheStore()
{
    static Store* const store = new Store;
    return *store;
}

} // namespace

void* ProcessObjectSlot(const char* name, std::size_t size, std::size_t alignment, void* (*make)())
{
    Store& store = TheStore();
    std::lock_guard guard(store.lock);
    const auto found = store.slots.find(name);
    if (found != store.slots.end()) {
        if (found->second.size != size || found->second.alignment != alignment) {
            std::fprintf(stderr, "process object \"%s\" asked for with size %zu, made with size %zu\n", name,
                         size, found->second.size);
            std::abort();
        }
        return found->second.object;
    }
    // Made under the lock, so two modules asking at once still get one object.
    void* object = make();
    store.slots.emplace(name, Slot{object, size, alignment});
    return object;
}

} // namespace qx
