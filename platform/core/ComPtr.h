// ComPtr<T>: owns one reference to a COM interface.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>

#include "platform/core/Com.h"

template <class T> class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    // Takes a new reference to p.
    ComPtr(T* p) : m_p(p)
    {
        if (m_p) m_p->AddRef();
    }
    ComPtr(const ComPtr& o) : ComPtr(o.m_p) {}
    ComPtr(ComPtr&& o) noexcept : m_p(o.Detach()) {}
    ~ComPtr() { Release(); }

    ComPtr& operator=(const ComPtr& o)
    {
        Reset(o.m_p);
        return *this;
    }
    ComPtr& operator=(ComPtr&& o) noexcept
    {
        if (this != std::addressof(o)) Attach(o.Detach());
        return *this;
    }
    ComPtr& operator=(T* p)
    {
        Reset(p);
        return *this;
    }
    ComPtr& operator=(std::nullptr_t)
    {
        Release();
        return *this;
    }

    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    operator T*() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

    // For out-parameters: drops the current reference and hands out the slot.
    T** operator&() { return ReleaseAndGetAddressOf(); }
    T** ReleaseAndGetAddressOf()
    {
        Release();
        return &m_p;
    }
    T** GetAddressOf() { return &m_p; }
    // The slot as the void** that QueryInterface and CoCreateInstance take.
    void** GetVoidAddressOf()
    {
        Release();
        return reinterpret_cast<void**>(&m_p);
    }

    // Takes over a reference the caller owns, without AddRef.
    void Attach(T* p)
    {
        if (T* old = std::exchange(m_p, p)) old->Release();
    }
    // Hands the reference to the caller.
    T* Detach() { return std::exchange(m_p, nullptr); }
    void Release()
    {
        if (T* p = std::exchange(m_p, nullptr)) p->Release();
    }
    void Reset(T* p = nullptr)
    {
        if (p) p->AddRef();
        Attach(p);
    }

    // Another interface of the same object.
    template <class Q> HRESULT As(ComPtr<Q>* out) const
    {
        if (!out) return E_POINTER;
        if (!m_p) return out->Release(), E_POINTER;
        return m_p->QueryInterface(QxIidOf<Q>(), out->GetVoidAddressOf());
    }
    // The same into a slot, typically &otherPtr (which drops what otherPtr held).
    template <class Q> HRESULT As(Q** out) const
    {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!m_p) return E_POINTER;
        return m_p->QueryInterface(QxIidOf<Q>(), reinterpret_cast<void**>(out));
    }
    HRESULT QueryInterface(REFIID iid, void** out) const
    {
        if (!out) return E_POINTER;
        if (!m_p) return *out = nullptr, E_POINTER;
        return m_p->QueryInterface(iid, out);
    }
    template <class Q> HRESULT QueryInterface(Q** out) const
    {
        return QueryInterface(QxIidOf<Q>(), reinterpret_cast<void**>(out));
    }

    // A copy of the reference for an out-parameter.
    HRESULT CopyTo(T** out) const
    {
        if (!out) return E_POINTER;
        *out = m_p;
        if (m_p) m_p->AddRef();
        return S_OK;
    }

    HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer = nullptr, DWORD clsctx = CLSCTX_ALL)
    {
        return ::CoCreateInstance(clsid, outer, clsctx, QxIidOf<T>(), GetVoidAddressOf());
    }

private:
    T* m_p = nullptr;
};

template <class T, class U> bool operator==(const ComPtr<T>& a, const ComPtr<U>& b)
{
    return a.Get() == b.Get();
}
template <class T> bool operator==(const ComPtr<T>& a, std::nullptr_t)
{
    return a.Get() == nullptr;
}
