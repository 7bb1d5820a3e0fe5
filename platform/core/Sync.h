// Synchronisation of the Windows form on POSIX: recursive critical sections, events and mutexes
// that can be waited on through handles, the wait functions, ticks and interlocked operations.
//
// HANDLEs are validated ids in one process-wide table; a closed or never-issued handle fails with
// ERROR_INVALID_HANDLE. Every waitable object shares one wait lock; each waiting thread has its own
// condition variable and is woken only by a change of an object it waits on.
#pragma once

#include <pthread.h>
#include <sys/types.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/core/wintypes.h"

#define SYNCHRONIZE 0x00100000u
#define EVENT_MODIFY_STATE 0x0002u
#define EVENT_ALL_ACCESS 0x001F0003u
#define MUTEX_ALL_ACCESS 0x001F0001u

// ---- handle table ------------------------------------------------------------------------------

struct QxWaiter;

// An object that a HANDLE stands for. Waitable kinds answer IsSignalled; the wait functions take
// the shared wait lock around every call of IsSignalled and Acquire.
class CKernelObject {
public:
    virtual ~CKernelObject();
    virtual bool IsWaitable() const { return true; }
    // Would a wait by `waiter` be satisfied now?
    virtual bool IsSignalled(const QxWaiter& waiter) const = 0;
    // Takes what the satisfied wait consumes (an auto-reset event's state, a mutex's ownership).
    // Returns WAIT_OBJECT_0, or WAIT_ABANDONED_0 for a mutex whose owner ended holding it.
    virtual DWORD Acquire(QxWaiter& waiter);

    // The lock that guards the state of every waitable object.
    static std::mutex& WaitLock();
    // Wakes the waits that this object's new state can satisfy; call with WaitLock held after
    // every change that may signal the object.
    void StateChanged();

private:
    friend struct QxWaitEngine;
    std::vector<QxWaiter*> m_waiters; // FIFO, guarded by WaitLock
};

// Registers an object and returns its new handle (NULL when the table is full).
HANDLE QxRegisterHandle(std::shared_ptr<CKernelObject> object);
// The object behind a handle, or null with ERROR_INVALID_HANDLE.
std::shared_ptr<CKernelObject> QxLookupHandle(HANDLE h);
template <class T> std::shared_ptr<T> QxLookupHandleAs(HANDLE h)
{
    auto p = std::dynamic_pointer_cast<T>(QxLookupHandle(h));
    if (!p) SetLastError(ERROR_INVALID_HANDLE);
    return p;
}

extern "C" {
BOOL CloseHandle(HANDLE h);

// ---- waits -------------------------------------------------------------------------------------
DWORD WaitForSingleObject(HANDLE h, DWORD milliseconds);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);

// ---- events and mutexes (names are known inside this process only) -----------------------------
HANDLE CreateEvent(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCSTR name);
HANDLE OpenEvent(DWORD desiredAccess, BOOL inheritHandle, LPCSTR name);
BOOL SetEvent(HANDLE h);
BOOL ResetEvent(HANDLE h);
BOOL PulseEvent(HANDLE h);
HANDLE CreateMutex(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCSTR name);
HANDLE OpenMutex(DWORD desiredAccess, BOOL inheritHandle, LPCSTR name);
BOOL ReleaseMutex(HANDLE h);

// ---- time --------------------------------------------------------------------------------------
void Sleep(DWORD milliseconds);
DWORD GetTickCount();
ULONGLONG GetTickCount64();
}

// ---- critical sections (recursive) -------------------------------------------------------------
struct CRITICAL_SECTION {
    pthread_mutex_t mutex;
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;

extern "C" {
void InitializeCriticalSection(LPCRITICAL_SECTION cs);
BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION cs, DWORD spinCount);
void DeleteCriticalSection(LPCRITICAL_SECTION cs);
void EnterCriticalSection(LPCRITICAL_SECTION cs);
void LeaveCriticalSection(LPCRITICAL_SECTION cs);
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs);
}

// ---- interlocked operations (sequentially consistent) ------------------------------------------
inline LONG InterlockedIncrement(LONG volatile* p)
{
    return __atomic_add_fetch(p, 1, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedDecrement(LONG volatile* p)
{
    return __atomic_sub_fetch(p, 1, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedExchange(LONG volatile* p, LONG v)
{
    return __atomic_exchange_n(p, v, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedExchangeAdd(LONG volatile* p, LONG v)
{
    return __atomic_fetch_add(p, v, __ATOMIC_SEQ_CST);
}
// Stores `exchange` when *p equals `comparand`; returns the value *p held before.
inline LONG InterlockedCompareExchange(LONG volatile* p, LONG exchange, LONG comparand)
{
    __atomic_compare_exchange_n(p, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;
}
inline LONGLONG InterlockedIncrement64(LONGLONG volatile* p)
{
    return __atomic_add_fetch(p, 1, __ATOMIC_SEQ_CST);
}
inline LONGLONG InterlockedDecrement64(LONGLONG volatile* p)
{
    return __atomic_sub_fetch(p, 1, __ATOMIC_SEQ_CST);
}
inline LONGLONG InterlockedExchange64(LONGLONG volatile* p, LONGLONG v)
{
    return __atomic_exchange_n(p, v, __ATOMIC_SEQ_CST);
}
inline LONGLONG InterlockedExchangeAdd64(LONGLONG volatile* p, LONGLONG v)
{
    return __atomic_fetch_add(p, v, __ATOMIC_SEQ_CST);
}
inline LONGLONG InterlockedCompareExchange64(LONGLONG volatile* p, LONGLONG exchange, LONGLONG comparand)
{
    __atomic_compare_exchange_n(p, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;
}

// ---- MFC synchronisation classes ---------------------------------------------------------------

class CSyncObject {
public:
    explicit CSyncObject(LPCSTR name = nullptr);
    virtual ~CSyncObject();
    CSyncObject(const CSyncObject&) = delete;
    CSyncObject& operator=(const CSyncObject&) = delete;

    virtual BOOL Lock(DWORD timeout = INFINITE);
    virtual BOOL Unlock() = 0;
    operator HANDLE() const { return m_hObject; }

    HANDLE m_hObject = nullptr;
};

class CCriticalSection : public CSyncObject {
public:
    CCriticalSection();
    ~CCriticalSection() override;
    BOOL Lock() { return Lock(INFINITE); }
    BOOL Lock(DWORD timeout) override;
    BOOL Unlock() override;
    operator CRITICAL_SECTION*() { return &m_sect; }

    CRITICAL_SECTION m_sect;
};

// A recursive mutex that can also be waited on through m_hObject.
class CMutex : public CSyncObject {
public:
    explicit CMutex(BOOL initiallyOwn = FALSE, LPCSTR name = nullptr,
                    LPSECURITY_ATTRIBUTES attributes = nullptr);
    BOOL Unlock() override;
};

class CEvent : public CSyncObject {
public:
    explicit CEvent(BOOL initiallyOwn = FALSE, BOOL manualReset = FALSE, LPCSTR name = nullptr,
                    LPSECURITY_ATTRIBUTES attributes = nullptr);
    BOOL SetEvent();
    BOOL ResetEvent();
    BOOL PulseEvent();
    BOOL Unlock() override { return TRUE; }
};

class CSingleLock {
public:
    explicit CSingleLock(CSyncObject* object, BOOL initialLock = FALSE);
    ~CSingleLock();
    CSingleLock(const CSingleLock&) = delete;
    CSingleLock& operator=(const CSingleLock&) = delete;

    BOOL Lock(DWORD timeout = INFINITE);
    BOOL Unlock();
    BOOL IsLocked() const { return m_bAcquired; }

private:
    CSyncObject* m_pObject;
    BOOL m_bAcquired = FALSE;
};

// ---- the waiting side, for other kinds of waitable objects ---------------------------------------
struct QxOwnedMutexes;
struct QxWaiter {
    std::vector<std::shared_ptr<CKernelObject>> objects;
    bool waitAll = false;
    pid_t tid = 0;                   // the waiting thread
    QxOwnedMutexes* owned = nullptr; // the waiting thread's owned-mutex list
    DWORD result = WAIT_TIMEOUT;     // set when satisfied
    bool satisfied = false;
    std::condition_variable* wake = nullptr;
};
