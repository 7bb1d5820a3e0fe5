/*
 * Keeps one state object for the module and, for each thread, a pointer to the state in effect
 * there. A request for the current state follows that pointer, or falls back to the module's own
 * object when it is null. A scope object makes the switch and moves the thread's message-box route
 * along with it. Resource tables join the chain of the module's own state, whatever state is in
 * effect.
 */
#include "platform/module/ModuleState.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace {

thread_local AFX_MODULE_STATE* t_current = nullptr;

// The file this copy of the library was linked into: dladdr of one of its own functions names
// the shared module, or the program itself.
std::string OwnModulePath()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&OwnModulePath), &info) && info.dli_fname && *info.dli_fname) {
        char resolved[PATH_MAX];
        if (realpath(info.dli_fname, resolved)) return resolved;
    }
    char exe[PATH_MAX];
    // readlink writes no terminating NUL, so the text is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    return n > 0 ? std::string(exe, static_cast<size_t>(n)) : std::string();
}

AFX_MODULE_STATE MakeOwnState()
{
    AFX_MODULE_STATE s;
    s.m_strModulePath = OwnModulePath();
    std::string name = s.m_strModulePath.str();
    if (const size_t slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
    // Cuts at the first dot, so Tickerbook.so.1 gives Tickerbook; a name that begins with a dot
    // stays whole.
    if (const size_t dot = name.find('.'); dot != std::string::npos && dot > 0) name.erase(dot);
    s.m_strModuleName = name;
    s.m_strAppName = name;
    s.m_strProfileName = name;
    s.m_strDisplayName = name;
    return s;
}

} // namespace

AFX_MODULE_STATE* AfxGetStaticModuleState()
{
    static AFX_MODULE_STATE state = MakeOwnState();
    return &state;
}

AFX_MODULE_STATE* AfxGetModuleState()
{
    return t_current ? t_current : AfxGetStaticModuleState();
}

// CWinApp's DoMessageBox for the message-box route (App.cpp).
QX_MODULE_LOCAL int QxApplicationMessageBox(void* app, LPCSTR text, UINT type, UINT helpId);

// Scopes nest because each object keeps the pointer and the route it replaced, so they must end in
// reverse order on the thread that began them. A null state selects the module's own state, but a
// route without an application.
AFX_MAINTAIN_STATE2::AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* state) : m_previous(t_current)
{
    t_current = state;
    m_previousRoute =
        QxSetThreadMessageBoxRoute({state ? state->m_pCurrentWinApp : nullptr, &QxApplicationMessageBox});
}

AFX_MAINTAIN_STATE2::~AFX_MAINTAIN_STATE2()
{
    QxSetThreadMessageBoxRoute(m_previousRoute);
    t_current = m_previous;
}

namespace {

bool Chained(const QxResourceTable* head, const QxResourceTable* table)
{
    for (const QxResourceTable* t = head; t; t = t->next)
        if (t == table) return true;
    return false;
}

} // namespace

void AfxRegisterModuleResources(QxResourceTable* table)
{
    AFX_MODULE_STATE* state = AfxGetStaticModuleState();
    // Inserting a table twice would make next run in a circle, and a walk along the chain would
    // not end.
    if (!table || Chained(state->m_pResources, table)) return;
    table->next = state->m_pResources;
    state->m_pResources = table;
}

void AfxRegisterLibraryResources(QxResourceTable* table)
{
    AFX_MODULE_STATE* state = AfxGetStaticModuleState();
    if (!table || Chained(state->m_pResources, table)) return;
    table->next = nullptr;
    QxResourceTable** tail = &state->m_pResources;
    while (*tail)
        tail = const_cast<QxResourceTable**>(&(*tail)->next);
    *tail = table;
}

HINSTANCE AfxGetResourceHandle()
{
    // The handle is the head of the chain at this moment. A module table registered later goes in
    // front and is not reached from it.
    return reinterpret_cast<HINSTANCE>(AfxGetModuleState()->m_pResources);
}

HINSTANCE AfxFindResourceHandle()
{
    return AfxGetResourceHandle();
}
