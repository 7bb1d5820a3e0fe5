// Test helper: the IUnknown and IDispatch part of a test double of an engine interface. The
// double counts its references (starting at 1) and never deletes itself; QueryInterface hands
// out the double for any interface asked for.
#pragma once

#include <atomic>

#include "platform/core/Dispatch.h"

template <class Interface> class TestDispatch : public Interface {
public:
    std::atomic<ULONG> Refs{1};

    STDMETHOD(QueryInterface)(REFIID, void** out) override
    {
        *out = static_cast<Interface*>(this);
        this->AddRef();
        return S_OK;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++Refs; }
    STDMETHOD_(ULONG, Release)() override { return --Refs; }
    STDMETHOD(GetTypeInfoCount)(UINT*) override { return E_NOTIMPL; }
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHOD(Invoke)(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
};
