/*
 * Holds one shared pointer; the release store and acquire load let a reader see what the
 * application object held when it was registered.
 */
#include "platform/core/HostApplication.h"

#include <atomic>

namespace {
std::atomic<void*> g_hostApplication{nullptr};
}

void QxSetHostApplication(void* app)
{
    g_hostApplication.store(app, std::memory_order_release);
}

void* QxGetHostApplication()
{
    return g_hostApplication.load(std::memory_order_acquire);
}
