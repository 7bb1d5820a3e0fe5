/*
 * Provides Windows-style handles, waits, events, mutexes, critical sections and the MFC lock
 * classes on top of pthreads and the C++ library. A handle names a slot in a process-wide table
 * that holds a shared reference to an object. A wait first turns its handles into references, then
 * works under one lock shared by all objects; if it cannot be satisfied at once, it joins the
 * waiter list of each object. Whoever later signals an object acquires it on the waiter's behalf
 * and only then wakes that thread. Names live in a second table of weak references, and critical
 * sections bypass all of this by using a pthread mutex directly.
 */
#include "platform/core/Sync.h"

#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <map>
#include <string>

#include "platform/core/Thread.h"

// ---- handle table ------------------------------------------------------------------------------
namespace {

// object is null while the slot is free. generation must match the one in a handle for that handle
// to be valid.
struct Slot {
    std::shared_ptr<CKernelObject> object;
    uint32_t generation = 1;
};

// mutex guards both vectors. slots never shrinks, so an index stays valid, and free lists the
// closed slots, reused last in, first out.
struct HandleTable {
    std::mutex mutex;
    std::vector<Slot> slots;
    std::vector<uint32_t> free;
};

// Never destroyed: threads may close handles while the process exits.
HandleTable& Table()
{
    static auto* table = new HandleTable;
    return *table;
}

// Handles look like the Windows ones (multiples of 4) and carry the slot's generation, so a closed
// handle stays invalid after its slot is reused.
constexpr unsigned kIndexShift = 2;
constexpr uintptr_t kIndexMask = 0xFFFFFF;
constexpr unsigned kGenerationShift = 32;

// Index 2 with generation 3 gives 0x30000000C: 3 in the upper half and (2 + 1) * 4 in the lower.
// Storing index + 1 keeps the lower half nonzero, so no valid handle is null. The shift by 32
// needs a 64-bit uintptr_t.
HANDLE MakeHandle(uint32_t index, uint32_t generation)
{
    const uintptr_t v = (static_cast<uintptr_t>(generation) << kGenerationShift) |
                        (static_cast<uintptr_t>(index + 1) << kIndexShift);
    return reinterpret_cast<HANDLE>(v);
}

// Undoes MakeHandle and checks by rebuilding: 0x100000005 splits into index 0 and generation 1,
// but these rebuild to 0x100000004, so it is refused. Whether the slot exists is left to the
// caller.
bool SplitHandle(HANDLE h, uint32_t& index, uint32_t& generation)
{
    const auto v = reinterpret_cast<uintptr_t>(h);
    const uintptr_t i = (v >> kIndexShift) & kIndexMask;
    if (i == 0) return false;
    index = static_cast<uint32_t>(i - 1);
    generation = static_cast<uint32_t>(v >> kGenerationShift);
    return MakeHandle(index, generation) == h; // no stray bits
}

} // namespace

CKernelObject::~CKernelObject() = default;

// The default takes nothing, which suits objects whose signalled state is not used up by a wait.
DWORD CKernelObject::Acquire(QxWaiter&)
{
    return WAIT_OBJECT_0;
}

// A single lock for all objects lets a wait on several of them test and acquire as one step, with
// no lock order to keep. It is never destroyed because thread-exit destructors still lock it.
std::mutex& CKernelObject::WaitLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

HANDLE QxRegisterHandle(std::shared_ptr<CKernelObject> object)
{
    if (!object) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto& t = Table();
    std::lock_guard lk(t.mutex);
    uint32_t index;
    if (!t.free.empty()) {
        index = t.free.back();
        t.free.pop_back();
    } else {
        // The highest index is kIndexMask - 1, which is stored as kIndexMask and just fits the
        // field.
        if (t.slots.size() >= kIndexMask) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        index = static_cast<uint32_t>(t.slots.size());
        t.slots.emplace_back();
    }
    t.slots[index].object = std::move(object);
    return MakeHandle(index, t.slots[index].generation);
}

// Returns a reference of its own, so the object stays alive for the caller even if another thread
// closes the handle meanwhile.
std::shared_ptr<CKernelObject> QxLookupHandle(HANDLE h)
{
    uint32_t index, generation;
    if (SplitHandle(h, index, generation)) {
        auto& t = Table();
        std::lock_guard lk(t.mutex);
        if (index < t.slots.size() && t.slots[index].generation == generation && t.slots[index].object)
            return t.slots[index].object;
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

BOOL CloseHandle(HANDLE h)
{
    uint32_t index, generation;
    // Dropping the last reference can run ~MutexObject and ~NamedObject, which take WaitLock and
    // the name table's mutex; those must not nest inside the table lock.
    std::shared_ptr<CKernelObject> released; // dropped outside the table lock
    if (SplitHandle(h, index, generation)) {
        auto& t = Table();
        std::lock_guard lk(t.mutex);
        if (index < t.slots.size() && t.slots[index].generation == generation && t.slots[index].object) {
            released = std::move(t.slots[index].object);
            Slot& s = t.slots[index];
            // Handles to the closed object stop matching from here on. Zero is skipped on wrap:
            // 0xFFFFFFFF is followed by 1.
            s.generation = s.generation + 1 == 0 ? 1 : s.generation + 1;
            t.free.push_back(index);
        }
    }
    if (!released) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

// ---- waiting -----------------------------------------------------------------------------------

// Mutexes a thread owns; when the thread ends they become abandoned.
struct QxOwnedMutexes {
    // Raw pointers that own nothing; ~MutexObject removes itself through Forget, so none is left
    // dangling. Guarded by WaitLock.
    std::vector<class MutexObject*> list;
    ~QxOwnedMutexes();
};

namespace {
thread_local QxOwnedMutexes t_ownedMutexes;
}

struct QxWaitEngine {
    // All under WaitLock.
    static bool TrySatisfy(QxWaiter& w)
    {
        // Every object is tested before the first is acquired, so a wait for all never holds part
        // of its set. The second loop must not stop early at an abandoned mutex, as each object
        // has to be acquired.
        if (w.waitAll) {
            for (auto& o : w.objects)
                if (!o->IsSignalled(w)) return false;
            bool abandoned = false;
            for (auto& o : w.objects)
                abandoned |= o->Acquire(w) == WAIT_ABANDONED_0;
            w.result = abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0;
        } else {
            // The lowest signalled index wins and only that object is acquired. A plain success at
            // index 2 returns WAIT_OBJECT_0 + 2, an abandoned mutex there WAIT_ABANDONED_0 + 2.
            size_t i = 0;
            while (i < w.objects.size() && !w.objects[i]->IsSignalled(w))
                ++i;
            if (i == w.objects.size()) return false;
            const DWORD base =
                w.objects[i]->Acquire(w) == WAIT_ABANDONED_0 ? WAIT_ABANDONED_0 : WAIT_OBJECT_0;
            w.result = base + static_cast<DWORD>(i);
        }
        w.satisfied = true;
        return true;
    }
    static void Attach(QxWaiter& w)
    {
        for (auto& o : w.objects)
            o->m_waiters.push_back(&w);
    }
    // A wait for any may list one object twice and is then attached twice; remove-erase takes out
    // both entries.
    static void Detach(QxWaiter& w)
    {
        for (auto& o : w.objects) {
            auto& v = o->m_waiters;
            v.erase(std::remove(v.begin(), v.end(), &w), v.end());
        }
    }
};

// Call with WaitLock held, after the new state is stored. Satisfying a waiter may use up the
// signal: with two threads waiting on an auto-reset event, the first gets it and the second stays
// listed.
void CKernelObject::StateChanged()
{
    // Earliest waiter first; a satisfied waiter leaves this list, so the index stays.
    size_t i = 0;
    while (i < m_waiters.size()) {
        QxWaiter* w = m_waiters[i];
        if (QxWaitEngine::TrySatisfy(*w)) {
            QxWaitEngine::Detach(*w);
            // wake lives on the waiting thread's stack; that thread cannot return before it gets
            // WaitLock back, so the pointer still holds here.
            w->wake->notify_one();
        } else {
            ++i;
        }
    }
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds)
{
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    QxWaiter w;
    w.waitAll = waitAll != FALSE;
    w.objects.reserve(count);
    for (DWORD i = 0; i < count; ++i) {
        auto o = QxLookupHandle(handles[i]);
        if (!o || !o->IsWaitable()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        // Two handles to one object also count as duplicates, since the objects are compared.
        // Otherwise a single auto-reset signal could pass the test twice.
        if (w.waitAll && std::find(w.objects.begin(), w.objects.end(), o) != w.objects.end()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return WAIT_FAILED;
        }
        w.objects.push_back(std::move(o));
    }
    std::condition_variable wake;
    // Acquire may run on the signalling thread, so the waiter carries its own thread id and
    // owned-mutex list along.
    w.tid = static_cast<pid_t>(GetCurrentThreadId());
    w.owned = &t_ownedMutexes;
    w.wake = &wake;
    // An absolute deadline keeps repeated wakeups from extending the wait. It is unused for
    // INFINITE.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    {
        std::unique_lock lk(CKernelObject::WaitLock());
        // A timeout of zero only polls: the waiter is never attached.
        if (!QxWaitEngine::TrySatisfy(w) && milliseconds != 0) {
            QxWaitEngine::Attach(w);
            while (!w.satisfied) {
                if (milliseconds == INFINITE)
                    wake.wait(lk);
                else if (wake.wait_until(lk, deadline) == std::cv_status::timeout)
                    break;
            }
            // A signaller may satisfy the wait between the timeout and the relocking. Testing
            // satisfied, not the timeout, keeps that acquisition from being lost.
            if (!w.satisfied) QxWaitEngine::Detach(w);
        }
    }
    return w.satisfied ? w.result : WAIT_TIMEOUT;
}

DWORD WaitForSingleObject(HANDLE h, DWORD milliseconds)
{
    return WaitForMultipleObjects(1, &h, FALSE, milliseconds);
}

// ---- named objects -----------------------------------------------------------------------------
namespace {

// Weak references let an object die with its last handle or wait, even though its name is still
// listed.
struct NameTable {
    std::mutex mutex;
    std::map<std::string, std::weak_ptr<CKernelObject>> names;
};

NameTable& Names()
{
    static auto* names = new NameTable;
    return *names;
}

class NamedObject : public CKernelObject {
public:
    ~NamedObject() override
    {
        if (m_name.empty()) return;
        auto& n = Names();
        std::lock_guard lk(n.mutex);
        // The strong count is already zero in this destructor, so the object's own entry reads as
        // expired.
        auto it = n.names.find(m_name);
        // A new object of the same name may have taken the entry already.
        if (it != n.names.end() && it->second.expired()) n.names.erase(it);
    }
    std::string m_name;
};

// Finds the object of that name or makes a new one with `make`; sets ERROR_ALREADY_EXISTS or 0.
template <class T, class Make> HANDLE CreateNamed(LPCSTR name, Make make)
{
    std::shared_ptr<T> object;
    bool existed = false;
    if (name && *name) {
        auto& n = Names();
        std::lock_guard lk(n.mutex);
        // Inserts an empty entry for an unknown name; it locks to null just like an expired one,
        // so both cases create the object. Holding the mutex until the entry is stored gives
        // racing creators the same object.
        auto& entry = n.names[name];
        if (auto old = entry.lock()) {
            object = std::dynamic_pointer_cast<T>(old);
            if (!object) { // the name belongs to another kind of object
                SetLastError(ERROR_INVALID_HANDLE);
                return nullptr;
            }
            existed = true;
        } else {
            object = make();
            object->m_name = name;
            entry = object;
        }
    } else {
        object = make();
    }
    HANDLE h = QxRegisterHandle(object);
    if (h) SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

template <class T> HANDLE OpenNamed(LPCSTR name)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::shared_ptr<CKernelObject> found;
    {
        auto& n = Names();
        std::lock_guard lk(n.mutex);
        // find, unlike operator[], leaves no entry behind for an unknown name.
        auto it = n.names.find(name);
        if (it != n.names.end()) found = it->second.lock();
    }
    if (!found) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    if (!std::dynamic_pointer_cast<T>(found)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return QxRegisterHandle(std::move(found));
}

class EventObject : public NamedObject {
public:
    EventObject(bool manual, bool signalled) : m_manual(manual), m_signalled(signalled) {}
    bool IsSignalled(const QxWaiter&) const override { return m_signalled; }
    DWORD Acquire(QxWaiter&) override
    {
        // An auto-reset event is used up by the wait it satisfies; a manual one stays signalled
        // until reset.
        if (!m_manual) m_signalled = false;
        return WAIT_OBJECT_0;
    }
    bool m_manual;
    bool m_signalled;
};

} // namespace

// Owned by one thread at a time, recursively; a thread that ends owning it abandons it and the next
// owner is told so once.
class MutexObject : public NamedObject {
public:
    // WaitLock is released at the end of this body, before the base destructor takes the name
    // table's mutex.
    ~MutexObject() override
    {
        std::lock_guard lk(WaitLock());
        Forget();
    }
    // The owner sees its own mutex as signalled, which is what makes recursive waits succeed.
    bool IsSignalled(const QxWaiter& w) const override { return m_owner == 0 || m_owner == w.tid; }
    DWORD Acquire(QxWaiter& w) override
    {
        if (m_owner == w.tid) {
            ++m_count;
            return WAIT_OBJECT_0;
        }
        // Uses the waiter's list, not t_ownedMutexes, because the running thread may be the one
        // that released the mutex.
        Own(w.tid, w.owned);
        if (m_abandoned) {
            m_abandoned = false;
            return WAIT_ABANDONED_0;
        }
        return WAIT_OBJECT_0;
    }
    void Own(pid_t tid, QxOwnedMutexes* list)
    {
        m_owner = tid;
        m_count = 1;
        m_list = list;
        list->list.push_back(this);
    }
    // Drops ownership entirely; with WaitLock held.
    void Forget()
    {
        if (m_list) {
            auto& v = m_list->list;
            v.erase(std::remove(v.begin(), v.end(), this), v.end());
        }
        m_list = nullptr;
        m_owner = 0;
        m_count = 0;
    }

    // Zero means unowned; m_count and m_list are then zero and null as well.
    pid_t m_owner = 0;
    uint32_t m_count = 0;
    bool m_abandoned = false;
    QxOwnedMutexes* m_list = nullptr;
};

QxOwnedMutexes::~QxOwnedMutexes()
{
    std::lock_guard lk(CKernelObject::WaitLock());
    // Forget takes the mutex off the list, so the loop ends. The abandoned mark must precede
    // StateChanged, which may hand the mutex to a waiter whose Acquire reads that mark.
    while (!list.empty()) {
        MutexObject* m = list.back();
        m->Forget();
        m->m_abandoned = true;
        m->StateChanged();
    }
}

// ---- events ------------------------------------------------------------------------------------

HANDLE CreateEvent(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR name)
{
    // If the name already exists the lambda does not run, so the existing event keeps its reset
    // mode and state.
    return CreateNamed<EventObject>(
        name, [&] { return std::make_shared<EventObject>(manualReset != FALSE, initialState != FALSE); });
}

HANDLE OpenEvent(DWORD, BOOL, LPCSTR name)
{
    return OpenNamed<EventObject>(name);
}

namespace {
enum class EventOp { set, reset, pulse };

BOOL ChangeEvent(HANDLE h, EventOp op)
{
    // Declared before the lock and so released after it: a destructor that needs WaitLock must not
    // run while this thread holds it.
    auto e = QxLookupHandleAs<EventObject>(h);
    if (!e) return FALSE;
    std::lock_guard lk(CKernelObject::WaitLock());
    switch (op) {
    case EventOp::set:
        e->m_signalled = true;
        e->StateChanged();
        break;
    case EventOp::reset: e->m_signalled = false; break;
    case EventOp::pulse:
        // Releases the waits present now (one of them for an auto-reset event), then resets.
        e->m_signalled = true;
        e->StateChanged();
        // Clears a signal that no waiter used up, so later waits do not see the pulse.
        e->m_signalled = false;
        break;
    }
    return TRUE;
}
} // namespace

BOOL SetEvent(HANDLE h)
{
    return ChangeEvent(h, EventOp::set);
}
BOOL ResetEvent(HANDLE h)
{
    return ChangeEvent(h, EventOp::reset);
}
BOOL PulseEvent(HANDLE h)
{
    return ChangeEvent(h, EventOp::pulse);
}

// ---- mutexes -----------------------------------------------------------------------------------

HANDLE CreateMutex(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCSTR name)
{
    // Stays false when an existing mutex is opened, in which case initialOwner is ignored.
    bool created = false;
    HANDLE h = CreateNamed<MutexObject>(name, [&] {
        created = true;
        return std::make_shared<MutexObject>();
    });
    if (h && created && initialOwner) {
        // Keeps the creation status for the caller across the calls below.
        const DWORD error = GetLastError();
        auto m = QxLookupHandleAs<MutexObject>(h);
        std::lock_guard lk(CKernelObject::WaitLock());
        if (m->m_owner == 0) m->Own(static_cast<pid_t>(GetCurrentThreadId()), &t_ownedMutexes);
        SetLastError(error);
    }
    return h;
}

HANDLE OpenMutex(DWORD, BOOL, LPCSTR name)
{
    return OpenNamed<MutexObject>(name);
}

BOOL ReleaseMutex(HANDLE h)
{
    auto m = QxLookupHandleAs<MutexObject>(h);
    if (!m) return FALSE;
    std::lock_guard lk(CKernelObject::WaitLock());
    if (m->m_owner != static_cast<pid_t>(GetCurrentThreadId())) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    // Three nested waits need three releases; only the last gives up ownership and lets waiters
    // try.
    if (--m->m_count == 0) {
        m->Forget();
        m->StateChanged();
    }
    return TRUE;
}

// ---- time --------------------------------------------------------------------------------------

void Sleep(DWORD milliseconds)
{
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    if (milliseconds == INFINITE) {
        // pause returns after each handled signal, so an endless sleep needs the loop.
        for (;;)
            pause();
    }
    // 1500 ms becomes 1 s and 500000000 ns. On a signal nanosleep writes the remaining time back
    // into ts, so the loop continues the sleep instead of restarting it.
    timespec ts{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

ULONGLONG GetTickCount64()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<ULONGLONG>(ts.tv_sec) * 1000u + static_cast<ULONGLONG>(ts.tv_nsec) / 1000000u;
}

DWORD GetTickCount()
{
    // Keeps the low 32 bits, so the value wraps after about 49.7 days; elapsed time should be
    // taken as an unsigned difference.
    return static_cast<DWORD>(GetTickCount64());
}

// ---- critical sections -------------------------------------------------------------------------

void InitializeCriticalSection(LPCRITICAL_SECTION cs)
{
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    // The owning thread may enter again, and must leave once per entry; a default pthread mutex
    // could deadlock there.
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&cs->mutex, &attr);
    pthread_mutexattr_destroy(&attr);
}

// The spin count is ignored.
BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION cs, DWORD)
{
    InitializeCriticalSection(cs);
    return TRUE;
}

void DeleteCriticalSection(LPCRITICAL_SECTION cs)
{
    pthread_mutex_destroy(&cs->mutex);
}
void EnterCriticalSection(LPCRITICAL_SECTION cs)
{
    pthread_mutex_lock(&cs->mutex);
}
void LeaveCriticalSection(LPCRITICAL_SECTION cs)
{
    pthread_mutex_unlock(&cs->mutex);
}
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs)
{
    return pthread_mutex_trylock(&cs->mutex) == 0;
}

// ---- MFC classes -------------------------------------------------------------------------------

CSyncObject::CSyncObject(LPCSTR) {}

CSyncObject::~CSyncObject()
{
    if (m_hObject) CloseHandle(m_hObject);
}

BOOL CSyncObject::Lock(DWORD timeout)
{
    // An abandoned mutex is owned by the caller now, so the lock counts as taken.
    const DWORD r = WaitForSingleObject(m_hObject, timeout);
    return r == WAIT_OBJECT_0 || r == WAIT_ABANDONED_0;
}

CCriticalSection::CCriticalSection()
{
    InitializeCriticalSection(&m_sect);
}
CCriticalSection::~CCriticalSection()
{
    DeleteCriticalSection(&m_sect);
}

BOOL CCriticalSection::Lock(DWORD timeout)
{
    if (timeout == INFINITE) {
        EnterCriticalSection(&m_sect);
        return TRUE;
    }
    // A try needs no clock (and race checkers see it as a lock).
    if (timeout == 0) return TryEnterCriticalSection(&m_sect);
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    ts.tv_sec += static_cast<time_t>(timeout / 1000);
    ts.tv_nsec += static_cast<long>(timeout % 1000) * 1000000L;
    // Carries into seconds, as tv_nsec must stay below one billion: 700000000 plus 600 ms gives
    // 1300000000, hence one more second and 300000000 ns. Both parts are below a billion, so one
    // carry is enough.
    if (ts.tv_nsec >= 1000000000L) ts.tv_sec += 1, ts.tv_nsec -= 1000000000L;
    return pthread_mutex_clocklock(&m_sect.mutex, CLOCK_MONOTONIC, &ts) == 0;
}

BOOL CCriticalSection::Unlock()
{
    LeaveCriticalSection(&m_sect);
    return TRUE;
}

CMutex::CMutex(BOOL initiallyOwn, LPCSTR name, LPSECURITY_ATTRIBUTES attributes) : CSyncObject(name)
{
    m_hObject = CreateMutex(attributes, initiallyOwn, name);
}

BOOL CMutex::Unlock()
{
    return ReleaseMutex(m_hObject);
}

// For an event, initiallyOwn means initially signalled; it is passed to CreateEvent as the initial
// state, after manualReset.
CEvent::CEvent(BOOL initiallyOwn, BOOL manualReset, LPCSTR name, LPSECURITY_ATTRIBUTES attributes)
    : CSyncObject(name)
{
    m_hObject = CreateEvent(attributes, manualReset, initiallyOwn, name);
}

BOOL CEvent::SetEvent()
{
    // The :: is required because the member hides the free function of the same name.
    return ::SetEvent(m_hObject);
}
BOOL CEvent::ResetEvent()
{
    return ::ResetEvent(m_hObject);
}
BOOL CEvent::PulseEvent()
{
    return ::PulseEvent(m_hObject);
}

// The object is borrowed and must outlive this lock, whose destructor still calls it if acquired.
CSingleLock::CSingleLock(CSyncObject* object, BOOL initialLock) : m_pObject(object)
{
    if (initialLock) Lock();
}

CSingleLock::~CSingleLock()
{
    Unlock();
}

BOOL CSingleLock::Lock(DWORD timeout)
{
    if (!m_pObject) return FALSE;
    // Locking again while acquired does not lock the object a second time, so one Unlock is
    // enough.
    if (!m_bAcquired) m_bAcquired = m_pObject->Lock(timeout);
    return m_bAcquired;
}

BOOL CSingleLock::Unlock()
{
    // If the object refuses to unlock, the lock still counts as acquired and the result is FALSE.
    // With nothing acquired it returns TRUE without touching the object.
    if (m_pObject && m_bAcquired) m_bAcquired = !m_pObject->Unlock();
    return !m_bAcquired;
}
