// _IFundamentalDataEvents: the main view's sink of the fundamental-data object's events. The
// object downloads on its own worker thread and fires DataRetrieved there; the sink only posts
// UM_FUNDAMENTALDATARETRIEVED (wParam the success flag) to its owner's window. Invoke dispatches by
// dispatch id through the dispatch type information built from the registered event interface,
// onto the sink's own DataRetrieved (the slot after Invoke).
//
// Lifetime: the connection point holds the sink, and the sink holds its source counted; the
// owner keeps only a plain pointer and breaks that cycle with Disconnect.
#pragma once

#include <atomic>

#include "app/core/DispSinkTypeInfo.h"
#include "platform/core/ComPtr.h"
#include "platform/core/Dispatch.h"

class CWnd;

class _IFundamentalDataEvents : public IDispatch {
public:
    // A new sink with a count of 0: the caller's first AddRef (or Advise) holds it.
    // E_POINTER for a null out pointer, E_OUTOFMEMORY when it could not be made.
    static HRESULT Create(_IFundamentalDataEvents** out);

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* exception, UINT* argError) override;
    // The event, on the source's thread: posts to the owner and returns.
    STDMETHOD(DataRetrieved)(LONG bSuccess);

    // Connects to the source's connection point for the events; the owner's window receives them.
    // Connected already: counts one more connection and takes a reference. The result of the
    // type-library load or of Advise; a failure leaves the sink unconnected.
    HRESULT Connect(IUnknown* source, CWnd* owner);
    // The last of the connections ends the connection (Unadvise), which may release the sink;
    // an earlier one only gives back its reference.
    void Disconnect();

    BOOL IsConnected() const { return m_dwCookie != 0; }
    int GetExtraConnections() const { return m_nExtraConnections; }

protected:
    _IFundamentalDataEvents() = default;
    virtual ~_IFundamentalDataEvents();

private:
    CWnd* m_pOwner = nullptr;
    std::atomic<ULONG> m_nRefs{0};
    CDispSinkTypeInfo m_TypeInfo{CC_STDCALL};
    DWORD m_dwCookie = 0;
    ComPtr<IUnknown> m_pSource;
    int m_nExtraConnections = 0;
};
