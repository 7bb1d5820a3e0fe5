#include "servers/fetchlink/Fetchlink.h"

#include <new>

#include "foundation/system/DispatchTable.h"
#include "platform/core/Bstr.h"
#include "servers/fetchlink/FetchlinkImp.h"

namespace {

// Every method is an exception boundary; a missing engine answers E_OUTOFMEMORY.
template <class F> HRESULT Forward(CFetchlinkImp* imp, F&& f)
{
    if (!imp) return E_OUTOFMEMORY;
    try {
        return f(*imp);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT Result(BOOL ok)
{
    return ok ? S_OK : S_FALSE;
}

CString FromBstr(BSTR value)
{
    return value ? CString(value, static_cast<int>(SysStringLen(value))) : CString();
}

HRESULT ToBstr(const CString& text, BSTR* out)
{
    if (!out) return E_POINTER;
    *out = SysAllocStringLen(text.GetString(), static_cast<UINT>(text.GetLength()));
    return S_OK;
}

template <class T, class V> HRESULT GetValue(T* out, const V& value)
{
    if (!out) return E_POINTER;
    *out = static_cast<T>(value);
    return S_OK;
}

// Every member of IFetchlink by its dispatch id, in slot order.
#define DISP_ENTRY(member, name, kind)                                                                       \
    DispatchEntry<&IFetchlink::member>(DISPID_FETCHLINK_##name, #name, kind)
#define DISP_GET(name) DISP_ENTRY(get_##name, name, DISPATCH_PROPERTYGET)
#define DISP_PUT(name) DISP_ENTRY(put_##name, name, DISPATCH_PROPERTYPUT)
#define DISP_METHOD(name) DISP_ENTRY(name, name, DISPATCH_METHOD)
// clang-format off
const TDispatchMember<IFetchlink> kFetchlinkDispatch[] = {
    DISP_GET(StockSymbol), DISP_PUT(StockSymbol), DISP_GET(FilePath), DISP_PUT(FilePath),
    DISP_GET(RetrieveEntries), DISP_PUT(RetrieveEntries), DISP_METHOD(Initialize), DISP_METHOD(RetrieveData),
    DISP_GET(Initialized), DISP_GET(MaxThreads), DISP_PUT(MaxThreads), DISP_GET(DataProvider),
    DISP_PUT(DataProvider), DISP_METHOD(RetrieveDataNow), DISP_PUT(UseProgressDlg), DISP_GET(Version),
    DISP_GET(dllFilePath), DISP_METHOD(GetDataProviders), DISP_METHOD(MergeDataFiles),
    DISP_METHOD(GetIntradayData), DISP_METHOD(GetQuote), DISP_GET(InvalidSymbol),
    DISP_METHOD(AttachDataProviderPtr), DISP_METHOD(AutoUpdateDataFile), DISP_METHOD(DoesDataNeedUpdating),
};
// clang-format on
#undef DISP_METHOD
#undef DISP_PUT
#undef DISP_GET
#undef DISP_ENTRY

} // namespace

CFetchlink::CFetchlink() : CComTableDispatchObject(kFetchlinkDispatch)
{
    try {
        m_pImp = std::make_shared<CFetchlinkImp>(0);
    } catch (const std::bad_alloc&) {
        m_pImp.reset();
    }
}

CFetchlink::~CFetchlink() = default;

HRESULT CreateFetchlink(CComServerModule* module, IUnknown* outer, REFIID iid, void** out)
{
    return CreateComObject<CFetchlink>(module, outer, iid, out);
}

// ---- error information ---------------------------------------------------------------------------

STDMETHODIMP CFetchlink::InterfaceSupportsErrorInfo(REFIID iid)
{
    return iid == IID_IFetchlink ? S_OK : S_FALSE;
}

// ---- the request -------------------------------------------------------------------------------

STDMETHODIMP CFetchlink::get_StockSymbol(BSTR* p)
{
    return Forward(GetImp(), [&](CFetchlinkImp& imp) { return ToBstr(imp.GetSymbol(), p); });
}

STDMETHODIMP CFetchlink::put_StockSymbol(BSTR v)
{
    return Forward(GetImp(), [&](CFetchlinkImp& imp) {
        imp.SetSymbol(FromBstr(v));
        return S_OK;
    });
}

STDMETHODIMP CFetchlink::get_FilePath(BSTR* p)
{
    return Forward(GetImp(), [&](CFetchlinkImp& imp) { return ToBstr(imp.GetFilePath(), p); });
}

STDMETHODIMP CFetchlink::put_FilePath(BSTR v)
{
    return Forward(GetImp(), [&](CFetchlinkImp& imp) {
        imp.SetFilePath(FromBstr(v));
        return S_OK;
    });
}

STDMETHODIMP CFetchlink::get_RetrieveEntries(SHORT* p)
{
    // The count crosses the interface in 16 bits.
    return Forward(GetImp(), [&](CFetchlinkImp& imp) {
        return GetValue(p, static_cast<SHORT>(static_cast<unsigned short>(imp.GetRetrieveEntries())));
    });
}

STDMETHODIMP CFetchlink::put_RetrieveEntries(SHORT v)
{
    return Forward(GetImp(), [&](CFetchlinkImp& imp) {
        imp.SetRetrieveEntries(v);
        return S_OK;
    });
}

STDMETHODIMP CFetchlink::Initialize(CWnd* pNotifyWnd, LONG nRetrieveEntries, SHORT eDataProvider,
                                    BSTR bstrFilePath, stFetchlinkUpdateParams* pAutoUpdateParams)
{
    if (!pAutoUpdateParams) return E_POINTER;
    std::lock_guard hold(m_Lock);
    return Forward(GetImp(), [&](CFetchlinkImp& imp) {
        imp.Initialize(pNotifyWnd, nRetrieveEntries, eDataProvider, FromBstr(bstrFilePath),
                       pAutoUpdateParams);
        return S_OK;
    });
}

STDMETHODIMP CFetchlink::RetrieveData()
{
    return Forward(GetImp(), [](CFetchlinkImp& imp) { return Result(imp.RetrieveData()); });
}

STDMETHODIMP CFetchlink::get_Initialized(LONG* p)
{
    return Forward(GetImp(), [&](CFetchlinkImp& imp) { return GetValue(p, imp.IsInitialized()); });
}

// The engine has no thread pool: the count is neither read nor kept.
STDMETHODIMP CFetchlink::get_MaxThreads(SHORT*)
{
    return S_OK;
}

STDMETHODIMP CFetchlink::put_MaxThreads(SHORT)
{
    return S_OK;
}

STDMETHODIMP CFetchlink::get_DataProvider(SHORT* p)
{
    return Forward(GetImp(), [&](CFetchlinkImp& imp) {
        return GetValue(p, static_cast<SHORT>(static_cast<unsigned short>(imp.GetDataProvider())));
    });
}

STDMETHODIMP CFetchlink::put_DataProvider(SHORT v)
{
    return Forward(GetImp(), [&](CFetchlinkImp& imp) {
        imp.SetDataProvider(v);
        return S_OK;
    });
}

STDMETHODIMP CFetchlink::RetrieveDataNow()
{
    return Forward(GetImp(), [](CFetchlinkImp& imp) { return Result(imp.RetrieveDataNow()); });
}

STDMETHODIMP CFetchlink::put_UseProgressDlg(LONG)
{
    return S_OK;
}

STDMETHODIMP CFetchlink::get_Version(double* p)
{
    return GetValue(p, kFetchlinkVersion);
}

STDMETHODIMP CFetchlink::get_dllFilePath(BSTR* p)
{
    return ToBstr(GetModulePathOf(reinterpret_cast<const void*>(&CreateFetchlink)), p);
}

STDMETHODIMP CFetchlink::GetDataProviders(SHORT nProviderCount, CWnd* pProviderCB)
{
    return Forward(GetImp(), [&](CFetchlinkImp& imp) {
        return Result(imp.GetDataProviders(nProviderCount, pProviderCB));
    });
}

STDMETHODIMP CFetchlink::MergeDataFiles(CCOMContainer* pCOMContainer, BSTR bstrMergeFileLoc, LONG* pSuccess)
{
    return Forward(GetImp(), [&](CFetchlinkImp& imp) {
        const BOOL merged = imp.MergeDataFiles(pCOMContainer, FromBstr(bstrMergeFileLoc));
        if (pSuccess) *pSuccess = merged;
        return Result(merged);
    });
}

STDMETHODIMP CFetchlink::GetIntradayData(TFinancialQuote* pQuote)
{
    if (!pQuote) return E_POINTER;
    std::lock_guard hold(m_Lock);
    return Forward(GetImp(), [&](CFetchlinkImp& imp) {
        imp.GetIntradayData(pQuote);
        return S_OK;
    });
}

STDMETHODIMP CFetchlink::GetQuote(SHORT sDataProvider, stConnectionParams* pConnectionParams,
                                  TFinancialQuote* pQuote)
{
    if (!pQuote) return E_POINTER;
    std::lock_guard hold(m_Lock);
    return Forward(GetImp(), [&](CFetchlinkImp& imp) {
        return Result(imp.GetQuote(sDataProvider, pConnectionParams, pQuote));
    });
}

STDMETHODIMP CFetchlink::get_InvalidSymbol(LONG* p)
{
    return Forward(GetImp(), [&](CFetchlinkImp& imp) { return GetValue(p, imp.IsInvalidSymbol()); });
}

STDMETHODIMP CFetchlink::AttachDataProviderPtr(SHORT sDataProvider, CIQFeedData* pDataProviderPtr)
{
    return Forward(GetImp(), [&](CFetchlinkImp& imp) {
        return Result(imp.AttachDataProviderPtr(sDataProvider, pDataProviderPtr));
    });
}

STDMETHODIMP CFetchlink::AutoUpdateDataFile(stFetchlinkUpdateParams* pUpdateParams)
{
    // An inline update releases the record's container, which may hold the last reference to this
    // very object: both live until the call returns.
    AddRef();
    const std::shared_ptr<CFetchlinkImp> keep = m_pImp;
    const HRESULT hr = Forward(
        keep.get(), [&](CFetchlinkImp& imp) { return Result(imp.AutoUpdateDataFile(pUpdateParams)); });
    Release();
    return hr;
}

STDMETHODIMP CFetchlink::DoesDataNeedUpdating(stFetchlinkUpdateParams* pUpdateParams)
{
    return Forward(GetImp(),
                   [&](CFetchlinkImp& imp) { return Result(imp.DoesDataNeedUpdating(pUpdateParams)); });
}
