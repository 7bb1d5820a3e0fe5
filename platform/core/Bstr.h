// BSTR: an 8-bit, length-prefixed, NUL-terminated string owned by this library's allocator,
// so that any module may free what another allocated.
#pragma once

#include <memory>

#include "platform/core/wintypes.h"

extern "C" {
BSTR SysAllocString(const OLECHAR* s);
BSTR SysAllocStringLen(const OLECHAR* s, UINT length);
BSTR SysAllocStringByteLen(const char* s, UINT length);
INT SysReAllocString(BSTR* target, const OLECHAR* s);
INT SysReAllocStringLen(BSTR* target, const OLECHAR* s, UINT length);
void SysFreeString(BSTR s);
UINT SysStringLen(BSTR s);
UINT SysStringByteLen(BSTR s);
}

// Owns one BSTR.
class CComBSTR {
public:
    CComBSTR() = default;
    CComBSTR(const char* s) : m_str(s ? SysAllocString(s) : nullptr) {}
    CComBSTR(const char* s, UINT length) : m_str(SysAllocStringLen(s, length)) {}
    CComBSTR(const CComBSTR& o) : m_str(o.Copy()) {}
    CComBSTR(CComBSTR&& o) noexcept : m_str(o.Detach()) {}
    ~CComBSTR() { Empty(); }
    CComBSTR& operator=(const CComBSTR& o)
    {
        if (this != std::addressof(o)) Attach(o.Copy());
        return *this;
    }
    CComBSTR& operator=(CComBSTR&& o) noexcept
    {
        if (this != std::addressof(o)) Attach(o.Detach());
        return *this;
    }
    CComBSTR& operator=(const char* s)
    {
        Attach(s ? SysAllocString(s) : nullptr);
        return *this;
    }

    operator BSTR() const { return m_str; }
    BSTR* operator&() { return &m_str; }
    UINT Length() const { return SysStringLen(m_str); }
    bool IsEmpty() const { return Length() == 0; }
    BSTR Copy() const { return m_str ? SysAllocStringLen(m_str, SysStringLen(m_str)) : nullptr; }
    void Attach(BSTR s)
    {
        if (s != m_str) Empty();
        m_str = s;
    }
    BSTR Detach()
    {
        BSTR s = m_str;
        m_str = nullptr;
        return s;
    }
    void Empty()
    {
        SysFreeString(m_str);
        m_str = nullptr;
    }
    HRESULT CopyTo(BSTR* out) const
    {
        if (!out) return E_POINTER;
        *out = Copy();
        return (m_str && !*out) ? E_OUTOFMEMORY : S_OK;
    }

    BSTR m_str = nullptr;
};
