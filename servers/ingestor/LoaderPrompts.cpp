/*
 * Holds the process's current prompts in one atomic pointer, with the cancelling ones as fallback,
 * and opens data files for inspection.
 */
#include "servers/ingestor/LoaderPrompts.h"

#include <sys/stat.h>

#include <atomic>

#include "platform/core/Shell.h"

namespace {
std::atomic<ILoaderPrompts*> g_prompts{nullptr};
} // namespace

void CCancellingLoaderPrompts::OpenDataFile(const CString& path)
{
    struct stat st {};
    if (path.IsEmpty() || stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return;
    constexpr INT kShowNormal = 1;
    ShellExecute(nullptr, "open", path, nullptr, nullptr, kShowNormal);
}

ILoaderPrompts* SetLoaderPrompts(ILoaderPrompts* prompts)
{
    // Only the pointer is kept: the caller still owns the object, which must outlive its use here.
    return g_prompts.exchange(prompts);
}

ILoaderPrompts& GetLoaderPrompts()
{
    static CCancellingLoaderPrompts cancelling;
    ILoaderPrompts* p = g_prompts.load();
    return p ? *p : cancelling;
}
