/*
 * Finds the server's file path through the address of a function inside the module, and gives a
 * class meant for aggregation a creator that always fails.
 */
#include "servers/evolvia/Genetics.h"

#include "platform/core/Bstr.h"

STDMETHODIMP CGenetics::get_dllFilePath(BSTR* pVal)
{
    return GetEvolviaFilePath(pVal);
}

HRESULT GetEvolviaFilePath(BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = SysAllocString(GetModulePathOf(reinterpret_cast<const void*>(&GetEvolviaFilePath)));
    return S_OK;
}

HRESULT CreateAggregatedOnly(CComServerModule*, IUnknown* outer, REFIID, void** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    return outer ? CLASS_E_NOAGGREGATION : E_FAIL;
}
