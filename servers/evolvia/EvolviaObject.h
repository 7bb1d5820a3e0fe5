// What every object of the genetic server shares: no type information (callers bind early),
// error information for its default interface, and, for the solution classes, a connection
// point container whose event interface declares no events.
#pragma once

#include "platform/core/ComConnectionPoint.h"
#include "platform/core/ComModule.h"

template <const IID& ErrorInfoIid, class... Interfaces>
class CEvolviaObject : public CComEarlyBoundObject<Interfaces..., ISupportErrorInfo> {
public:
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
