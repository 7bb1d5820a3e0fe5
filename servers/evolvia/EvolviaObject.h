// What every object of the genetic server shares: no type information (callers bind early),
// error information for its default interface, and, for the solution classes, a connection
// point container whose event interface declares no events.
#pragma once

#include "platform/core/ComConnectionPoint.h"
#include "platform/core/ComModule.h"

template <const IID& ErrorInfoIid, class... Interfaces>
class CEvolviaObject : public CComObjectBase<Interfaces..., ISupportErrorInfo> {
public:
    STDMETHODIMP GetTypeInfoCount(UINT* count) override
    {
        if (!count) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** out) override
    {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return DISP_E_MEMBERNOTFOUND;
    }
    STDMETHODIMP InterfaceSupportsErrorInfo(REFIID iid) override
    {
        return iid == ErrorInfoIid ? S_OK : S_FALSE;
    }
};

template <const IID& ErrorInfoIid, const IID& EventsIid, class... Interfaces>
class CEvolviaEventSource : public CEvolviaObject<ErrorInfoIid, Interfaces..., IConnectionPointContainer> {
public:
    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** out) override
    {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** out) override
    {
        CConnectionPoint* points[] = {&m_Events};
        return FindConnectionPointIn(points, 1, iid, out);
    }

private:
    CConnectionPoint m_Events{this, EventsIid};
};
