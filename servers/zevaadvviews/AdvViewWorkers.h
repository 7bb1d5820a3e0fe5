// What the analysis views share for their engines and workers: an engine value read with a
// fallback for a failed call, and the list of a view's worker threads, kept until they have ended
// so that the view can wait for them.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "platform/core/Thread.h"

// The property's value, or the fallback when there is no object or the call fails.
template <class I, class T>
T ReadEngineValue(I* object, HRESULT (STDMETHODCALLTYPE I::*get)(T*), T fallback = T{})
{
    T value = fallback;
    if (!object || FAILED((object->*get)(&value))) return fallback;
    return value;
}

class CAdvViewWorkers {
public:
    CAdvViewWorkers() = default;
    ~CAdvViewWorkers() { Join(); }
    CAdvViewWorkers(const CAdvViewWorkers&) = delete;
    CAdvViewWorkers& operator=(const CAdvViewWorkers&) = delete;

    // Starts proc(param); a priority the process may not grant leaves the thread at normal.
    BOOL Start(AFX_THREADPROC proc, LPVOID param, int priority);
    BOOL AnyRunning() const;
    // Waits, serving sent messages, until every worker has ended.
    void Join();

private:
    mutable std::mutex m_Lock;
    std::vector<std::unique_ptr<CWinThread>> m_Threads;
};
