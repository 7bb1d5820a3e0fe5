// The COM objects of the trade systems: TradeSystemMA and TradeSystemGN forward every method to
// the engine they own, under the object's own lock; TradeSystemBase owns none and answers without
// one.
#pragma once

#include <memory>

#include "interfaces/ITradeSystemBase.h"
#include "platform/core/Sync.h"
#include "servers/cuewright/TradeSignal.h"
#include "servers/cuewright/TradeSystemGNImp.h"
#include "servers/cuewright/TradeSystemMAImp.h"

// The methods of a trade-system object over an engine that may be missing: most create it on
// demand and answer S_FALSE when that fails.
template <class Engine, class Interface, const IID& Iid, const IID& EventsIid, int Type>
class CTradeSystemObject : public CCuewrightObject<Iid, EventsIid, Interface> {
public:
    ~CTradeSystemObject() override
    {
        // The destructor must not let an exception out, since that would end the process.
        try {
            m_Engine.reset();
        } catch (...) {
        }
    }

    STDMETHODIMP get_IsTraining(LONG* p) override
    {
        // Answer has tested the pointer before the lambda writes through it; the other getters
        // that use Answer rely on the same.
        return Answer(p, [&](Engine& e) { *p = e.IsTraining(); });
    }
    STDMETHODIMP get_Generations(INT* p) override
    {
        return Answer(p, [&](Engine& e) { *p = e.m_nGenerations; });
    }
    STDMETHODIMP Reset() override
    {
        return Run([](Engine& e) { e.Reset(); });
    }
    STDMETHODIMP get_ConfidenceLevel(DOUBLE* p) override
    {
        return Answer(p, [&](Engine& e) { *p = e.GetConfidenceLevel(); });
    }
    STDMETHODIMP GetBestSignal(CCOMContainer* c) override
    {
        HRESULT hr = S_FALSE;
        // Two results are kept apart: run tells whether the engine could be reached, hr what it
        // answered. The engine's answer counts only when run is S_OK; otherwise S_FALSE means no
        // engine and E_FAIL an exception.
        const HRESULT run = Run([&](Engine& e) { hr = e.GetBestSignal(c) == 1 ? S_OK : S_FALSE; });
        return run == S_OK ? hr : run;
    }
    STDMETHODIMP Serialize(CArchive* ar) override
    {
        if (!ar) return E_POINTER;
        // The lock is taken here and not through Run, which would turn an archive exception into
        // E_FAIL.
        CSingleLock lock(&m_Lock, TRUE);
        if (!EnsureEngine()) return S_FALSE;
        // Archive errors pass to the caller; the lock is released on the way out.
        m_Engine->Serialize(*ar);
        return m_Engine->m_bSerializeFailed ? S_FALSE : S_OK;
    }
    STDMETHODIMP get_TradeSystemParams(TTradeSysParams** pp) override
    {
        // Hands out the engine's own record, not a copy. It lives as long as the engine, and a
        // change made through it goes past SetTradeSystemParams and the steps taken there.
        return Answer(pp, [&](Engine& e) { *pp = &e.m_Params; });
    }
    STDMETHODIMP put_TradeSystemParams(TTradeSysParams* p) override
    {
        if (!p) return E_POINTER;
        return Run([&](Engine& e) { e.SetTradeSystemParams(*p); });
    }
    STDMETHODIMP Initialize(TTradeSysParams* p) override
    {
        if (!p) return E_POINTER;
        BOOL ok = FALSE;
        const HRESULT run = Run([&](Engine& e) { ok = e.Initialize(*p); });
        return run == S_OK ? (ok ? S_OK : S_FALSE) : run;
    }
    STDMETHODIMP Train() override
    {
        int ok = 0;
        const HRESULT run = Run([&](Engine& e) { ok = e.Train(); });
        return run == S_OK ? (ok ? S_OK : S_FALSE) : run;
    }
    // Unlocked, so that it can wait for the training thread while another call holds the lock.
    STDMETHODIMP StopTraining(LONG wait) override
    {
        {
            // The lock covers only the making of the engine. The pointer stays good after it,
            // because an engine once made is reset only by the destructor.
            CSingleLock lock(&m_Lock, TRUE);
            if (!EnsureEngine()) return S_FALSE;
        }
        m_Engine->StopTraining(wait);
        return S_OK;
    }
    STDMETHODIMP SetTo(CCOMContainer*) override { return E_NOTIMPL; }
    STDMETHODIMP get_StartedTrainingTime(CTime** pp) override
    {
        // This pointer leads into the engine, as do those of the next two methods: the caller must
        // not free it, and a later read through it is no longer under the lock.
        return Answer(pp, [&](Engine& e) { *pp = &e.m_StartedTrainingTime; });
    }
    STDMETHODIMP get_ElapsedTime(CTimeSpan** pp) override
    {
        return Answer(pp, [&](Engine& e) { *pp = &e.m_ElapsedTime; });
    }
    STDMETHODIMP get_TotalTrainTime(CTimeSpan** pp) override
    {
        return Answer(pp, [&](Engine& e) { *pp = e.GetTotalTrainTime(); });
    }
    STDMETHODIMP get_ID(ULONGLONG* p) override
    {
        return Answer(p, [&](Engine& e) { *p = e.m_nID; });
    }
    STDMETHODIMP SetSignalTo(INT, CCOMContainer*) override { return E_NOTIMPL; }
    STDMETHODIMP get_TradeSystemType(INT* p) override
    {
        // The type comes from the template argument, so neither the engine nor the lock is needed.
        if (!p) return E_POINTER;
        *p = Type;
        return S_OK;
    }
    STDMETHODIMP SetParentWnd(HWND* p) override
    {
        // A null pointer and a null handle both reach the engine as no parent window.
        return Run([&](Engine& e) { e.SetParentWnd(p && *p ? CWnd::FromHandle(*p) : nullptr); });
    }
    STDMETHODIMP AttachProgramManager(CBaseProgMgr* pm) override
    {
        return Run([&](Engine& e) { e.AttachProgramManager(pm); });
    }
    STDMETHODIMP get_WasEarlyStop(LONG* p) override
    {
        return Answer(p, [&](Engine& e) { *p = e.m_bWasEarlyStop.load(); });
    }
    // ---- the members that never create an engine ----
    STDMETHODIMP get_CanTrain(LONG* p) override
    {
        // The argument 1 leaves loading out of the question, so a load under way does not by
        // itself make the answer FALSE. Without an engine the answer is FALSE.
        if (!p) return E_POINTER;
        *p = m_Engine ? m_Engine->CanTrain(1) : FALSE;
        return S_OK;
    }
    STDMETHODIMP Clear() override
    {
        // With no engine there is nothing to clear, and going on to Run would create one.
        if (!m_Engine) return S_OK;
        return Run([](Engine& e) { e.Clear(); });
    }
    STDMETHODIMP LoadDataFile(BSTR path, INT* code) override
    {
        if (!code) return E_POINTER;
        // Left before code is written, so the caller's value stays as it was.
        if (!m_Engine) return S_FALSE;
        // A null path becomes an empty string, with which the engine loads the file already named
        // in its parameters.
        const CString file = path ? CString(path) : CString();
        return Run([&](Engine& e) { *code = e.LoadDataFile(file); });
    }
    STDMETHODIMP get_TargetCPUUsagePercent(DOUBLE* p) override
    {
        if (!p) return E_POINTER;
        *p = m_Engine ? m_Engine->m_dTargetCPUUsage : 1.0;
        return S_OK;
    }
    STDMETHODIMP put_TargetCPUUsagePercent(DOUBLE v) override
    {
        // A target set while there is no engine is dropped, not kept for a later one.
        if (m_Engine) m_Engine->SetTargetCPUUsage(v);
        return S_OK;
    }

    // The engine stays owned by this object. The call does not create one, so the result can be
    // null.
    Engine* GetEngine() const { return m_Engine.get(); }

protected:
    // The engine, made when missing; null when it cannot be made.
    virtual std::unique_ptr<Engine> CreateEngine() { return std::make_unique<Engine>(); }
    Engine* EnsureEngine()
    {
        // A failed attempt leaves the slot empty, so the next call tries again. Callers hold
        // m_Lock, except the constructors, which run before any other thread can know the object.
        if (!m_Engine) {
            try {
                m_Engine = CreateEngine();
            } catch (...) {
                m_Engine.reset();
            }
        }
        return m_Engine.get();
    }
    // Under the lock, with the engine made on demand: S_FALSE without one; the engine's errors
    // become E_FAIL.
    template <class F> HRESULT Run(F&& f)
    {
        // Held while f runs, so the calls made through Run go one at a time and a long one keeps
        // the others waiting.
        CSingleLock lock(&m_Lock, TRUE);
        if (!EnsureEngine()) return S_FALSE;
        try {
            f(*m_Engine);
        } catch (...) {
            // An exception must not cross a COM method, whose way to report an error is the
            // HRESULT.
            return E_FAIL;
        }
        return S_OK;
    }
    template <class P, class F> HRESULT Answer(P* out, F&& f)
    {
        if (!out) return E_POINTER;
        return Run(std::forward<F>(f));
    }

    std::unique_ptr<Engine> m_Engine;
    CCriticalSection m_Lock;
};

class CTradeSystemMA : public CTradeSystemObject<CTradeSystemMAImp, ITradeSystemMA, IID_ITradeSystemMA,
                                                 DIID__ITradeSystemMAEvents, kTradeSystemTypeMA> {
public:
    // Made at once, so that the members that never create an engine find one. A virtual call from
    // a constructor does not reach a further derived class, so an override of CreateEngine there
    // would have no effect here.
    CTradeSystemMA() { EnsureEngine(); }

protected:
    void* QueryExtraInterface(REFIID iid) override
    {
        // Lets a client that knows only the common interface ask for it. The cast comes before the
        // conversion to void*, which could no longer adjust the pointer to that base.
        return iid == IID_ITradeSystemBase ? static_cast<ITradeSystemBase*>(this) : nullptr;
    }
};

class CTradeSystemGN : public CTradeSystemObject<CTradeSystemGNImp, ITradeSystemGN, IID_ITradeSystemGN,
                                                 DIID__ITradeSystemGNEvents, kTradeSystemTypeGN> {
public:
    CTradeSystemGN() { EnsureEngine(); }

protected:
    void* QueryExtraInterface(REFIID iid) override
    {
        return iid == IID_ITradeSystemBase ? static_cast<ITradeSystemBase*>(this) : nullptr;
    }
};

// Creatable, with no engine: every method answers S_OK and does nothing.
class CTradeSystemBase
    : public CCuewrightObject<IID_ITradeSystemBase, DIID__ITradeSystemBaseEvents, ITradeSystemBase> {
public:
    // The output pointers of these methods are not written, so a caller must preset its variables
    // and cannot take S_OK as a sign that a value arrived.
    STDMETHODIMP get_IsTraining(LONG*) override { return S_OK; }
    STDMETHODIMP get_Generations(INT*) override { return S_OK; }
    STDMETHODIMP Reset() override { return S_OK; }
    STDMETHODIMP get_ConfidenceLevel(DOUBLE*) override { return S_OK; }
    STDMETHODIMP GetBestSignal(CCOMContainer*) override { return S_OK; }
    STDMETHODIMP Serialize(CArchive*) override { return S_OK; }
    STDMETHODIMP get_TradeSystemParams(TTradeSysParams**) override { return S_OK; }
    STDMETHODIMP put_TradeSystemParams(TTradeSysParams*) override { return S_OK; }
    STDMETHODIMP Initialize(TTradeSysParams*) override { return S_OK; }
    STDMETHODIMP Train() override { return S_OK; }
    STDMETHODIMP StopTraining(LONG) override { return S_OK; }
    STDMETHODIMP SetTo(CCOMContainer*) override { return S_OK; }
    STDMETHODIMP get_StartedTrainingTime(CTime**) override { return S_OK; }
    STDMETHODIMP get_ElapsedTime(CTimeSpan**) override { return S_OK; }
    STDMETHODIMP get_TotalTrainTime(CTimeSpan**) override { return S_OK; }
    STDMETHODIMP get_ID(ULONGLONG*) override { return S_OK; }
    STDMETHODIMP SetSignalTo(INT, CCOMContainer*) override { return S_OK; }
    STDMETHODIMP get_TradeSystemType(INT*) override { return S_OK; }
    STDMETHODIMP SetParentWnd(HWND*) override { return S_OK; }
    STDMETHODIMP AttachProgramManager(CBaseProgMgr*) override { return S_OK; }
    STDMETHODIMP get_WasEarlyStop(LONG*) override { return S_OK; }
    STDMETHODIMP get_CanTrain(LONG*) override { return S_OK; }
    STDMETHODIMP Clear() override { return S_OK; }
    STDMETHODIMP LoadDataFile(BSTR, INT*) override { return S_OK; }
    STDMETHODIMP get_TargetCPUUsagePercent(DOUBLE*) override { return S_OK; }
    STDMETHODIMP put_TargetCPUUsagePercent(DOUBLE) override { return S_OK; }
};
