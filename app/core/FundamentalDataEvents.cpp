#include "app/core/FundamentalDataEvents.h"

#include <new>

#include "interfaces/TickerbookTypeLib.h"
#include "platform/core/WinMessages.h"
#include "platform/core/Wnd.h"

HRESULT _IFundamentalDataEvents::Create(_IFundamentalDataEvents** out)
{
    if (!out) return E_POINTER;
    *out = new (std::nothrow) _IFundamentalDataEvents;
    return *out ? S_OK : E_OUTOFMEMORY;
}

_IFundamentalDataEvents::~_IFundamentalDataEvents() = default;

STDMETHODIMP _IFundamentalDataEvents::QueryInterface(REFIID iid, void** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IDispatch && iid != DIID__IFundamentalDataEvents)
        return E_NOINTERFACE;
    *out = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) _IFundamentalDataEvents::AddRef()
{
    return ++m_nRefs;
}

STDMETHODIMP_(ULONG) _IFundamentalDataEvents::Release()
{
    const ULONG left = --m_nRefs;
    if (left == 0) delete this;
    return left;
}

STDMETHODIMP _IFundamentalDataEvents::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                             VARIANT* result, EXCEPINFO* exception, UINT* argError)
{
    ITypeInfo* info = m_TypeInfo.GetTypeInfo();
    if (!info) return E_UNEXPECTED;
    return info->Invoke(this, id, flags, params, result, exception, argError);
}

STDMETHODIMP _IFundamentalDataEvents::DataRetrieved(LONG bSuccess)
{
    if (m_pOwner)
        ::PostMessage(m_pOwner->GetSafeHwnd(), UM_FUNDAMENTALDATARETRIEVED, static_cast<WPARAM>(bSuccess), 0);
    return S_OK;
}

HRESULT _IFundamentalDataEvents::Connect(IUnknown* source, CWnd* owner)
{
    if (m_dwCookie != 0) {
        ++m_nExtraConnections;
        AddRef();
        return S_OK;
    }
    if (!source) return E_POINTER;
    m_pOwner = owner;
    if (!m_TypeInfo.GetTypeInfo()) {
        ComPtr<ITypeLib> library;
        HRESULT hr = LoadRegTypeLib(LIBID_TICKERBOOKCOMLib, kTickerbookTypeLibMajor, kTickerbookTypeLibMinor,
                                    0, library.GetAddressOf());
        ComPtr<ITypeInfo> events;
        if (SUCCEEDED(hr))
            hr = library->GetTypeInfoOfGuid(DIID__IFundamentalDataEvents, events.GetAddressOf());
        if (SUCCEEDED(hr)) hr = m_TypeInfo.Attach(events.Get());
        if (FAILED(hr)) return hr;
    }
    m_pSource = source;
    m_nExtraConnections = 0;
    ComPtr<IConnectionPointContainer> points;
    HRESULT hr = source->QueryInterface(IID_IConnectionPointContainer, points.GetVoidAddressOf());
    ComPtr<IConnectionPoint> point;
    if (SUCCEEDED(hr)) hr = points->FindConnectionPoint(DIID__IFundamentalDataEvents, point.GetAddressOf());
    DWORD cookie = 0;
    if (SUCCEEDED(hr)) hr = point->Advise(static_cast<IDispatch*>(this), &cookie);
    if (FAILED(hr)) {
        m_pSource.Reset();
        return hr;
    }
    m_dwCookie = cookie;
    return hr;
}

void _IFundamentalDataEvents::Disconnect()
{
    if (m_dwCookie != 0 && m_nExtraConnections == 0) {
        // Unadvise may give back the last reference to this sink: the call runs on locals, and
        // the source goes before that reference does.
        ComPtr<IUnknown> source = std::move(m_pSource);
        const DWORD cookie = m_dwCookie;
        m_dwCookie = 0;
        m_pOwner = nullptr;
        AddRef();
        ComPtr<IConnectionPointContainer> points;
        ComPtr<IConnectionPoint> point;
        if (source &&
            SUCCEEDED(source->QueryInterface(IID_IConnectionPointContainer, points.GetVoidAddressOf())) &&
            SUCCEEDED(points->FindConnectionPoint(DIID__IFundamentalDataEvents, point.GetAddressOf())))
            point->Unadvise(cookie);
        point.Reset();
        points.Reset();
        source.Reset();
        Release();
        return;
    }
    if (m_nExtraConnections > 0) {
        --m_nExtraConnections;
        Release();
    }
}
