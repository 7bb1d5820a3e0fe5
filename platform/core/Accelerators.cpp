// Accelerator tables behind validated handles, and the tables of the modules' resources.
#include "platform/core/Accelerators.h"

#include <cstring>
#include <map>
#include <mutex>
#include <strings.h>
#include <vector>

#include "platform/core/HandleTable.h"
#include "platform/core/WndStyles.h"
#include "platform/module/Resources.h"

namespace {

struct AccelTable {
    std::vector<ACCEL> entries;
};

THandleTable<AccelTable>& Tables()
{
    static auto* tables = new THandleTable<AccelTable>; // never destroyed: frames may free theirs at exit
    return *tables;
}

struct Registered {
    const QxRcAccelTable* tables;
    UINT count;
};

std::mutex& RegistryLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

std::map<const QxResourceTable*, Registered>& Registry()
{
    static auto* registry = new std::map<const QxResourceTable*, Registered>;
    return *registry;
}

std::shared_ptr<AccelTable> Find(HACCEL table)
{
    return Tables().Find(reinterpret_cast<uintptr_t>(table));
}

bool Down(int vk)
{
    return (GetKeyState(vk) & 0x8000) != 0;
}

} // namespace

void QxRegisterAcceleratorResources(const QxResourceTable* table, const QxRcAccelTable* tables, UINT count)
{
    if (!table) return;
    std::lock_guard<std::mutex> lock(RegistryLock());
    Registry()[table] = Registered{tables, count};
}

const QxRcAccelTable* QxFindAcceleratorResource(HINSTANCE instance, LPCSTR name)
{
    const bool byId = QxIsIntResource(name);
    const UINT id = static_cast<UINT>(reinterpret_cast<uintptr_t>(name));
    std::lock_guard<std::mutex> lock(RegistryLock());
    for (auto* t = reinterpret_cast<const QxResourceTable*>(instance); t; t = t->next) {
        const auto it = Registry().find(t);
        if (it == Registry().end()) continue;
        for (UINT i = 0; i < it->second.count; ++i) {
            const QxRcAccelTable& r = it->second.tables[i];
            if (byId ? (!r.name && r.id == id) : (r.name && strcasecmp(r.name, name) == 0)) return &r;
        }
    }
    return nullptr;
}

HACCEL CreateAcceleratorTable(const ACCEL* entries, int count)
{
    if (!entries || count <= 0) return nullptr;
    auto table = std::make_shared<AccelTable>();
    table->entries.assign(entries, entries + count);
    return reinterpret_cast<HACCEL>(Tables().Add(std::move(table)));
}

HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name)
{
    const QxRcAccelTable* r = QxFindAcceleratorResource(instance, name);
    return r ? CreateAcceleratorTable(r->entries, static_cast<int>(r->count)) : nullptr;
}

BOOL DestroyAcceleratorTable(HACCEL table)
{
    return Tables().Remove(reinterpret_cast<uintptr_t>(table)) != nullptr;
}

int CopyAcceleratorTable(HACCEL table, ACCEL* destination, int count)
{
    const auto t = Find(table);
    if (!t) return 0;
    const int size = static_cast<int>(t->entries.size());
    if (!destination) return size;
    const int n = std::min(size, std::max(count, 0));
    std::memcpy(destination, t->entries.data(), sizeof(ACCEL) * static_cast<size_t>(n));
    return n;
}

WORD QxAcceleratorCommand(HACCEL table, const MSG* msg)
{
    if (!msg) return 0;
    const bool keyDown = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    const bool character = msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
    if (!keyDown && !character) return 0;
    const auto t = Find(table);
    if (!t) return 0;
    // The Alt key of a system key message is in the message itself (bit 29, the context code).
    const bool alt = Down(VK_MENU) || ((msg->lParam >> 29) & 1) != 0;
    const bool shift = Down(VK_SHIFT), control = Down(VK_CONTROL);
    for (const ACCEL& a : t->entries) {
        if (keyDown) {
            if (!(a.fVirt & FVIRTKEY) || a.key != static_cast<WORD>(msg->wParam)) continue;
            if (((a.fVirt & FSHIFT) != 0) != shift || ((a.fVirt & FCONTROL) != 0) != control) continue;
        } else {
            if ((a.fVirt & FVIRTKEY) || a.key != static_cast<WORD>(msg->wParam)) continue;
        }
        if (((a.fVirt & FALT) != 0) != alt) continue;
        return a.cmd;
    }
    return 0;
}

int TranslateAccelerator(HWND hwnd, HACCEL table, LPMSG msg)
{
    const WORD command = QxAcceleratorCommand(table, msg);
    if (!command || !IsWindow(hwnd)) return 0;
    SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(command, 1), 0);
    return 1;
}
