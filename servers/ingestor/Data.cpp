/*
 * Keeps one price series in float or double precision and turns it into scaled input and output
 * arrays. m_nDataType picks one of two holders, and WithHolder hands the chosen one to nearly
 * every method, so an unknown type makes most calls do nothing. A load sets the entry limit and
 * security type, then CreateMemory makes the raw arrays, SetDPos or SetFPos fill them, and CleanUp
 * drops the series whose flags are off. CreateDataMemory, AssignDataMemory and NormalizeDataValues
 * follow in that order: size the managed arrays, copy the newest bars into them, scale them in
 * place. The allocated counts, kept apart from the entry counts, bound the loops over the arrays.
 */
#include "servers/ingestor/Data.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>

#include "foundation/analysis/MathHelpers.h"
#include "foundation/base/NumberFormat.h"
#include "foundation/base/SafeArray.h"
#include "foundation/market/SymbolRules.h"
#include "foundation/system/COMContainer.h"
#include "foundation/system/LargeMemory.h"
#include "foundation/system/RegistryAccess.h"
#include "platform/core/Exception.h"

namespace {

// Read under HKEY_CURRENT_USER; LoadConversionFactor builds the value name from the symbol and
// interval.
constexpr const char* kConversionFactorKey = "Software\\Quarvex Tech\\ZEVA\\Data";
// Caps both readers of the format code, so the buffer a caller gives LoadColumnFormat needs room
// for 15 ints.
constexpr int kMaxFormatColumns = 15;
// How many bars, from the first one, IsMutualFund compares before it settles for an answer.
constexpr int kMutualFundProbe = 30;
constexpr double kInputLow = -0.9, kInputHigh = 0.9;
constexpr double kOutputLow = 0.1, kOutputHigh = 0.9;
// Recorded in the volume output scaler whatever m_nScalingMethod says, because DoNormalize scales
// that series by its own steps.
constexpr int kVolumeOutputMethod = 4;

// Zero-filled storage into an empty pointer; an array that exists is left as it is.
// The series' own storage, zeroed as it is allocated: a long series' fresh pages are zero already
// and take memory only as they are written (every series array is made and freed only here).
template <class T> void AllocZeroed(T*& p, int count)
{
    // calloc runs no constructor and free no destructor, so the element type must need neither.
    static_assert(std::is_trivially_copyable_v<T>, "zeroed storage needs a trivially copyable type");
    // The size of an existing array is not compared with count. Callers that need another size
    // free first: CreateMemory through ClearMemory, DoCreateDataMemory through FreeScaled.
    if (p || count < 1) return;
    p = static_cast<T*>(std::calloc(static_cast<size_t>(count), sizeof(T)));
    if (p) AdviseHugePages(p, static_cast<size_t>(count) * sizeof(T));
}

template <class T> void FreeArray(T*& p)
{
    // The pointer is null before the memory goes, so freeing the same series twice is harmless,
    // and a null array can stand for an absent series everywhere else.
    std::free(std::exchange(p, nullptr));
}

template <class T> void CopyArray(T* dst, const T* src, int count)
{
    SafeCopyArray(dst, src, count);
}

template <class T> void ZeroArray(T* p, int count)
{
    SafeZeroArray(p, count);
}

bool HasPriceSeries(int securityType)
{
    // The types with open, high, low and volume arrays. Others, such as 1 (close alone) and 7 (no
    // close), get only dates, times and close; type 3 adds open interest in DoCreateMemory.
    return securityType == 0 || securityType == 2 || securityType == 3 || securityType == 4;
}

template <class T> void ResetValueRange(TSeriesStats<T>& s)
{
    s.m_ValueRange.m_Min = T(0);
    s.m_ValueRange.m_Max = T(0);
}

template <class H> auto* ScalerAt(H& h, int index)
{
    // Index 0 to 4 are the input scalers and 5 to 9 the output scalers, both as close, open, high,
    // low, volume: index 7 is the high output. The index is not checked, so callers stay below 2 *
    // kScaledSeries. Taking the element type from h gives pointers to const for a const holder,
    // which DoSetTo uses for its source.
    decltype(&h.m_CloseInputScaler) all[] = {
        &h.m_CloseInputScaler,  &h.m_OpenInputScaler,   &h.m_HighInputScaler,  &h.m_LowInputScaler,
        &h.m_VolumeInputScaler, &h.m_CloseOutputScaler, &h.m_OpenOutputScaler, &h.m_HighOutputScaler,
        &h.m_LowOutputScaler,   &h.m_VolumeOutputScaler};
    return all[index];
}

HRESULT CopyOut(const CString& s, BSTR* pVal)
{
    // The caller owns the BSTR that comes back. Allocating it can throw, which is why the text
    // getters call this inside Guarded.
    if (!pVal) return E_POINTER;
    *pVal = s.AllocSysString();
    return S_OK;
}

// Methods that allocate or read the settings are exception boundaries: a failure is an error code.
template <class F> HRESULT Guarded(F&& body) noexcept
{
    // The function is noexcept, so a body may let out only the exception types caught here; any
    // other would end the process. CMemoryException derives from CException and has to be caught
    // before it to be reported as out of memory.
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (const CMemoryException&) {
        return E_OUTOFMEMORY;
    } catch (const CException&) {
        return E_FAIL;
    }
}

} // namespace

// ---- construction ------------------------------------------------------------------------------

CData::CData()
{
    // With nothrow a failed allocation leaves a null table, so users of it test the pointer first.
    // Both tables live as long as the object: ClearMemory does not free them.
    m_FloatHolder.m_pOutputScalers = new (std::nothrow) TSeriesStats<float>[kScaledSeries];
    m_DoubleHolder.m_pOutputScalers = new (std::nothrow) TSeriesStats<double>[kScaledSeries];
}

CData::~CData()
{
    // Both holders are freed, whichever type is current. The lock object is destroyed at the end
    // of the body, before the members, so m_Lock still exists when it is released.
    CSingleLock lock(&m_Lock, TRUE);
    FreeAll(m_FloatHolder);
    FreeAll(m_DoubleHolder);
    delete[] m_FloatHolder.m_pOutputScalers;
    delete[] m_DoubleHolder.m_pOutputScalers;
    m_FloatHolder.m_pOutputScalers = nullptr;
    m_DoubleHolder.m_pOutputScalers = nullptr;
}

// These specializations map an element type to its holder and its two counts, so that the
// templated Do methods need only T to reach everything of one precision.
template <> TDataHolder<float>& CData::Holder<float>()
{
    return m_FloatHolder;
}
template <> TDataHolder<double>& CData::Holder<double>()
{
    return m_DoubleHolder;
}
// Bars the raw arrays were made for, without the spare entries; 0 when there are none.
template <> int& CData::AllocatedFor<float>()
{
    return m_nFloatAllocated;
}
template <> int& CData::AllocatedFor<double>()
{
    return m_nDoubleAllocated;
}
// The same count for the scaled input and output arrays, which are made and freed separately from
// the raw ones.
template <> int& CData::ManagedAllocatedFor<float>()
{
    return m_nFloatMngdAllocated;
}
template <> int& CData::ManagedAllocatedFor<double>()
{
    return m_nDoubleMngdAllocated;
}

template <class F> bool CData::WithHolder(F&& f)
{
    // f is compiled for both holders but runs for one at most. With any other type code it does
    // not run and the result is false, so callers set their default answer before the call.
    if (m_nDataType == DATA_TYPE_FLOAT) {
        f(m_FloatHolder);
        return true;
    }
    if (m_nDataType == DATA_TYPE_DOUBLE) {
        f(m_DoubleHolder);
        return true;
    }
    return false;
}

// Entries that the arrays really hold: never more than they were made for.
template <class T> int CData::UsableEntries()
{
    // m_nEntries can be set before any array exists, for example 500 with nothing allocated; the
    // result is then 0 and loops over the series do nothing. A negative count also becomes 0.
    return std::max(0, std::min(Holder<T>().m_nEntries, AllocatedFor<T>()));
}

int CData::GetAllocatedEntries() const
{
    // WithHolder is not const, so this const method tests the type itself.
    if (m_nDataType == DATA_TYPE_FLOAT) return m_nFloatAllocated;
    if (m_nDataType == DATA_TYPE_DOUBLE) return m_nDoubleAllocated;
    return 0;
}

template <class T> void CData::FreeData(TDataHolder<T>& h)
{
    // m_nEntries is left standing, since DoCreateMemory later reads it as the upper limit.
    FreeArray(h.m_pDates);
    FreeArray(h.m_pTimes);
    FreeArray(h.m_pClose);
    FreeArray(h.m_pOpen);
    FreeArray(h.m_pHigh);
    FreeArray(h.m_pLow);
    FreeArray(h.m_pVolume);
    FreeArray(h.m_pOpenInterest);
    for (T*& extra : h.m_pExtra)
        FreeArray(extra);
    // Resetting the count together with the arrays makes UsableEntries return 0 from here on.
    AllocatedFor<T>() = 0;
}

template <class T> void CData::FreeScaled(TDataHolder<T>& h)
{
    for (T** p : {&h.m_pInputClose, &h.m_pInputOpen, &h.m_pInputHigh, &h.m_pInputLow, &h.m_pInputVolume,
                  &h.m_pOutputClose, &h.m_pOutputOpen, &h.m_pOutputHigh, &h.m_pOutputLow, &h.m_pOutputVolume})
        FreeArray(*p);
    // A count of 0 differs from every positive request, so the next DoCreateDataMemory starts from
    // empty pointers. m_nMngdEntries itself is not touched.
    ManagedAllocatedFor<T>() = 0;
}

template <class T> void CData::FreeAll(TDataHolder<T>& h)
{
    FreeData(h);
    FreeScaled(h);
}

// ---- IDispatch, ISupportErrorInfo --------------------------------------------------------------

STDMETHODIMP CData::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids)
{
    return DispatchIdsOfNamesIn(kDataDispatchNames, names, count, ids);
}

STDMETHODIMP CData::InterfaceSupportsErrorInfo(REFIID iid)
{
    return iid == IID_IData ? S_OK : S_FALSE;
}

// ---- object properties -------------------------------------------------------------------------

void CData::LoadConversionFactor()
{
    CString name;
    // Symbol ABC with interval 0 reads "ABC:ConversionFactor"; with interval 5 it reads
    // "ABC~5:ConversionFactor", so each interval can have its own factor.
    if (m_nIntervalPeriod <= 0)
        name.Format("%s:ConversionFactor", m_strStockSymbol.GetString());
    else
        name.Format("%s~%i:ConversionFactor", m_strStockSymbol.GetString(), m_nIntervalPeriod);
    const CString text = CRegKeyExt(HKEY_CURRENT_USER).ReadString(kConversionFactorKey, name, "");
    const double factor = text.IsEmpty() ? 0.0 : std::atof(text);
    // Missing text, text without a number, zero and negative values all end as 1.0, the value
    // StorePosition takes to mean that prices are stored unchanged.
    m_dConversionFactor = factor > 0.0 ? factor : 1.0;
}

#define QX_SIMPLE_PROPERTY(Name, member)                                                                     \
    STDMETHODIMP CData::get_##Name(int* pVal)                                                                \
    {                                                                                                        \
        if (!pVal) return E_POINTER;                                                                         \
        *pVal = member;                                                                                      \
        return S_OK;                                                                                         \
    }                                                                                                        \
    STDMETHODIMP CData::put_##Name(int newVal)                                                               \
    {                                                                                                        \
        member = newVal;                                                                                     \
        return S_OK;                                                                                         \
    }

// These belong to the object and not to a holder, so they stay when the data type changes. The
// setters only store the value; nothing is allocated, freed or recalculated.
QX_SIMPLE_PROPERTY(SecurityType, m_nSecurityType)
QX_SIMPLE_PROPERTY(DataProvider, m_nDataProvider)
QX_SIMPLE_PROPERTY(Error, m_nError)
QX_SIMPLE_PROPERTY(UseAdjClose, m_bUseAdjClose)
QX_SIMPLE_PROPERTY(IntervalPeriod, m_nIntervalPeriod)
QX_SIMPLE_PROPERTY(IsIntradayData, m_bIntradayData)
QX_SIMPLE_PROPERTY(ScalingMethod, m_nScalingMethod)
#undef QX_SIMPLE_PROPERTY

#define QX_TEXT_PROPERTY(Name, member)                                                                       \
    STDMETHODIMP CData::get_##Name(BSTR* pVal)                                                               \
    {                                                                                                        \
        return Guarded([&] { return CopyOut(member, pVal); });                                               \
    }                                                                                                        \
    STDMETHODIMP CData::put_##Name(BSTR newVal)                                                              \
    {                                                                                                        \
        return Guarded([&] {                                                                                 \
            member = newVal;                                                                                 \
            return S_OK;                                                                                     \
        });                                                                                                  \
    }

QX_TEXT_PROPERTY(DataPath, m_strDataPath)
QX_TEXT_PROPERTY(FilePath, m_strFilePath)
QX_TEXT_PROPERTY(FormatCode, m_strFormatCode)
#undef QX_TEXT_PROPERTY

STDMETHODIMP CData::get_StockSymbol(BSTR* pVal)
{
    return Guarded([&]() -> HRESULT { return CopyOut(m_strStockSymbol, pVal); });
}
STDMETHODIMP CData::put_StockSymbol(BSTR newVal)
{
    return Guarded([&]() -> HRESULT {
        m_strStockSymbol = newVal;
        // The factor's name depends on the interval as well, and the interval setter does not
        // reload it, so the interval should be set before the symbol.
        LoadConversionFactor();
        return S_OK;
    });
}

STDMETHODIMP CData::get_Initialized(int* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_bInitialized;
    return S_OK;
}

STDMETHODIMP CData::get_Version(double* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = kIngestorVersion;
    return S_OK;
}

STDMETHODIMP CData::StripedPath(BSTR bstrPath, BSTR* pStripedPath)
{
    return Guarded([&]() -> HRESULT {
        if (!pStripedPath) return E_POINTER;
        const CString path(bstrPath);
        // An empty path returns S_FALSE and leaves the out-value unwritten.
        if (path.IsEmpty()) return S_FALSE;
        // A slash counts only when there is no backslash: "a/b\\c/d" gives "c/d". With neither,
        // cut stays -1 and Mid(0) returns the whole text.
        int cut = path.ReverseFind('\\');
        if (cut < 0) cut = path.ReverseFind('/');
        *pStripedPath = path.Mid(cut + 1).AllocSysString();
        return S_OK;
    });
}

// ---- holder properties -------------------------------------------------------------------------

STDMETHODIMP CData::get_Entries(int* pVal)
{
    if (!pVal) return E_POINTER;
    // With an unusable type code the caller's value stays as it was, so callers should initialize
    // it.
    WithHolder([&](auto& h) { *pVal = h.m_nEntries; });
    return S_OK;
}

STDMETHODIMP CData::put_Entries(int newVal)
{
    HRESULT hr = S_OK;
    WithHolder([&]<class T>(TDataHolder<T>& h) {
        // Arrays exist: the count can never promise more than they hold.
        const int allocated = AllocatedFor<T>();
        // While nothing is allocated any count is accepted, because it then serves as the limit
        // for CreateMemory. Afterwards it may shrink but not pass the arrays: with 800 allocated,
        // 900 returns S_FALSE and the old count stays.
        if (allocated > 0 && newVal > allocated)
            hr = S_FALSE;
        else
            h.m_nEntries = newVal;
    });
    return hr;
}

STDMETHODIMP CData::get_MngdDataEntries(int* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0;
    WithHolder([&](auto& h) { *pVal = h.m_nMngdEntries; });
    return S_OK;
}

HRESULT CData::GetFlag(int TDataFlags::*flag, int* pVal)
{
    if (!pVal) return E_POINTER;
    // An unusable type code leaves HasTime's out-value alone and zeroes the others.
    if (flag != &TDataFlags::m_bHasTime) *pVal = 0;
    WithHolder([&](auto& h) { *pVal = h.m_Flags.*flag; });
    return S_OK;
}

HRESULT CData::PutFlag(int TDataFlags::*flag, int newVal)
{
    // The flag only states that a series is present. No array is made or freed here; DoCleanUp
    // later frees the raw arrays whose flags are still 0.
    WithHolder([&](auto& h) { h.m_Flags.*flag = newVal; });
    return S_OK;
}

#define QX_FLAG_PROPERTY(Name, member)                                                                       \
    STDMETHODIMP CData::get_##Name(int* pVal)                                                                \
    {                                                                                                        \
        return GetFlag(&TDataFlags::member, pVal);                                                           \
    }                                                                                                        \
    STDMETHODIMP CData::put_##Name(int newVal)                                                               \
    {                                                                                                        \
        return PutFlag(&TDataFlags::member, newVal);                                                         \
    }

QX_FLAG_PROPERTY(HasClose, m_bHasClose)
QX_FLAG_PROPERTY(HasOpen, m_bHasOpen)
QX_FLAG_PROPERTY(HasVolume, m_bHasVolume)
QX_FLAG_PROPERTY(HasHigh, m_bHasHigh)
QX_FLAG_PROPERTY(HasLow, m_bHasLow)
QX_FLAG_PROPERTY(HasDate, m_bHasDate)
QX_FLAG_PROPERTY(HasTime, m_bHasTime)
QX_FLAG_PROPERTY(HasOpenInterest, m_bHasOpenInterest)
#undef QX_FLAG_PROPERTY

STDMETHODIMP CData::get_SpecializedData(int* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0;
    WithHolder([&](auto& h) { *pVal = h.m_bSpecializedData; });
    return S_OK;
}
STDMETHODIMP CData::put_SpecializedData(int newVal)
{
    WithHolder([&](auto& h) { h.m_bSpecializedData = newVal; });
    return S_OK;
}
STDMETHODIMP CData::get_IsMetaStockData(int* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0;
    WithHolder([&](auto& h) { *pVal = h.m_bMetaStock; });
    return S_OK;
}
STDMETHODIMP CData::put_IsMetaStockData(int newVal)
{
    WithHolder([&](auto& h) { h.m_bMetaStock = newVal; });
    return S_OK;
}

// ---- arrays and scalers ------------------------------------------------------------------------

template <class Sel> HRESULT CData::GetArrayOf(Sel select, void** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    // The caller gets the holder's own storage, not a copy. It must not free it, and must drop the
    // pointer once the series is deleted, cleaned up or allocated again. A null result with S_OK
    // means that the series is absent.
    WithHolder([&](auto& h) { *pVal = static_cast<void*>(select(h)); });
    return S_OK;
}

#define QX_ARRAY_GETTER(Name, member)                                                                        \
    STDMETHODIMP CData::get_##Name(void** pVal)                                                              \
    {                                                                                                        \
        return GetArrayOf([](auto& h) { return h.member; }, pVal);                                           \
    }

QX_ARRAY_GETTER(ClosePtr, m_pClose)
QX_ARRAY_GETTER(OpenPtr, m_pOpen)
QX_ARRAY_GETTER(HighPtr, m_pHigh)
QX_ARRAY_GETTER(LowPtr, m_pLow)
QX_ARRAY_GETTER(VolumePtr, m_pVolume)
QX_ARRAY_GETTER(OpenInterestPtr, m_pOpenInterest)
QX_ARRAY_GETTER(InputClosePtr, m_pInputClose)
QX_ARRAY_GETTER(InputOpenPtr, m_pInputOpen)
QX_ARRAY_GETTER(InputHighPtr, m_pInputHigh)
QX_ARRAY_GETTER(InputLowPtr, m_pInputLow)
QX_ARRAY_GETTER(InputVolumePtr, m_pInputVolume)
QX_ARRAY_GETTER(OutputClosePtr, m_pOutputClose)
QX_ARRAY_GETTER(OutputOpenPtr, m_pOutputOpen)
QX_ARRAY_GETTER(OutputHighPtr, m_pOutputHigh)
QX_ARRAY_GETTER(OutputLowPtr, m_pOutputLow)
QX_ARRAY_GETTER(OutputVolumePtr, m_pOutputVolume)
#undef QX_ARRAY_GETTER

STDMETHODIMP CData::get_DatesPtr(LONGLONG** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    WithHolder([&](auto& h) { *pVal = h.m_pDates; });
    return S_OK;
}

STDMETHODIMP CData::get_TimePtr(LONGLONG** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    WithHolder([&](auto& h) { *pVal = h.m_pTimes; });
    return S_OK;
}

template <class Sel> HRESULT CData::GetScalerOf(Sel select, void** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    // This is the address of a member of the holder, so writes through it change the scaler that
    // DoNormalize uses, and it stays valid as long as the object.
    WithHolder([&](auto& h) { *pVal = static_cast<void*>(select(h)); });
    return S_OK;
}

template <class Sel> HRESULT CData::PutScalerOf(Sel select, const void* newVal)
{
    if (!newVal) return E_POINTER;
    // The void pointer hides the precision: newVal must point to a TSeriesStats of the current
    // data type, because it is cast to that type without a check.
    WithHolder(
        [&]<class T>(TDataHolder<T>& h) { *select(h) = *static_cast<const TSeriesStats<T>*>(newVal); });
    return S_OK;
}

#define QX_SCALER_PROPERTY(Name, member)                                                                     \
    STDMETHODIMP CData::get_##Name(void** pVal)                                                              \
    {                                                                                                        \
        return GetScalerOf([](auto& h) { return &h.member; }, pVal);                                         \
    }                                                                                                        \
    STDMETHODIMP CData::put_##Name(const void* newVal)                                                       \
    {                                                                                                        \
        return PutScalerOf([](auto& h) { return &h.member; }, newVal);                                       \
    }

QX_SCALER_PROPERTY(CloseInputScaler, m_CloseInputScaler)
QX_SCALER_PROPERTY(OpenInputScaler, m_OpenInputScaler)
QX_SCALER_PROPERTY(HighInputScaler, m_HighInputScaler)
QX_SCALER_PROPERTY(LowInputScaler, m_LowInputScaler)
QX_SCALER_PROPERTY(VolumeInputScaler, m_VolumeInputScaler)
QX_SCALER_PROPERTY(CloseOutputScaler, m_CloseOutputScaler)
QX_SCALER_PROPERTY(OpenOutputScaler, m_OpenOutputScaler)
QX_SCALER_PROPERTY(HighOutputScaler, m_HighOutputScaler)
QX_SCALER_PROPERTY(LowOutputScaler, m_LowOutputScaler)
QX_SCALER_PROPERTY(VolumeOutputScaler, m_VolumeOutputScaler)
#undef QX_SCALER_PROPERTY

STDMETHODIMP CData::get_OutputScaler(int nOutputPos, void** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    // Positions follow the packed order DoNormalize writes, not a fixed series: with close and
    // open outputs but no volume, position 1 is the open.
    if (nOutputPos < 0 || nOutputPos >= kScaledSeries) return E_INVALIDARG;
    WithHolder([&](auto& h) {
        if (h.m_pOutputScalers) *pVal = static_cast<void*>(&h.m_pOutputScalers[nOutputPos]);
    });
    return S_OK;
}

STDMETHODIMP CData::DataHolder(SHORT sDataHolderType, void** pDataHolder)
{
    if (!pDataHolder) return E_POINTER;
    *pDataHolder = nullptr;
    // While the type is -1, the first request decides it for the whole object.
    if (m_nDataType == -1) m_nDataType = sDataHolderType;
    // A request for the other precision succeeds with a null holder, so callers have to test the
    // pointer as well as the result; DoSetTo does.
    if (sDataHolderType != m_nDataType) return S_OK;
    WithHolder([&](auto& h) { *pDataHolder = static_cast<void*>(&h); });
    return S_OK;
}

// ---- memory ------------------------------------------------------------------------------------

STDMETHODIMP CData::Initialize(int nDataType, int nEntries, int nIntervalPeriod, BOOL bIntradayData,
                               BSTR bstrDataPath, BSTR bstrFilePath, BSTR bstrStockSymbol)
{
    return Guarded([&]() -> HRESULT {
        // ClearMemory takes the same lock again on this thread, so m_Lock must be a lock that its
        // owner can enter more than once.
        CSingleLock lock(&m_Lock, TRUE);
        // This first call works on the type in force until now and has to come before m_nDataType
        // changes.
        ClearMemory();
        m_nDataType = nDataType;
        // The other holder may still carry arrays from an earlier type.
        ClearMemory();
        // Nothing is allocated yet. The count is the ceiling that CreateMemory applies to its own
        // argument.
        WithHolder([&](auto& h) { h.m_nEntries = nEntries; });
        m_nIntervalPeriod = nIntervalPeriod;
        m_bIntradayData = bIntradayData;
        m_strDataPath = bstrDataPath;
        m_strFilePath = bstrFilePath;
        m_strStockSymbol = bstrStockSymbol;
        // Has to follow the interval and the symbol, which together name the value to read.
        LoadConversionFactor();
        m_strFormatCode.Empty();
        m_bInitialized = 1;
        return S_OK;
    });
}

STDMETHODIMP CData::ClearMemory()
{
    CSingleLock lock(&m_Lock, TRUE);
    // Only the current type's holder is cleared. Entry counts and flags stay, because CreateMemory
    // calls this first and then still needs the entry limit.
    WithHolder([&]<class T>(TDataHolder<T>& h) {
        FreeAll(h);
        for (int i = 0; i < 2 * kScaledSeries; ++i)
            ResetValueRange(*ScalerAt(h, i));
    });
    return S_OK;
}

template <class T> HRESULT CData::DoCreateMemory(int nEntries)
{
    TDataHolder<T>& h = Holder<T>();
    // The limit can only fall here: a limit of 1000 and a request for 800 give 800, while a
    // request for 1200 gives 1000. A limit of 0 ends in S_FALSE below, so Initialize or
    // put_Entries has to come first.
    h.m_nEntries = std::min(h.m_nEntries, nEntries);
    const int n = h.m_nEntries;
    // The upper test keeps the addition of the spare entries from overflowing an int.
    if (n <= 0 || n > INT_MAX - kDataSpareEntries) return S_FALSE;
    const int size = n + kDataSpareEntries;
    AllocZeroed(h.m_pDates, size);
    AllocZeroed(h.m_pTimes, size);
    AllocZeroed(h.m_pClose, size);
    // The security type decides which arrays exist, so it must be known before memory is made.
    // StorePosition silently skips a value whose array was not made.
    if (HasPriceSeries(m_nSecurityType)) {
        AllocZeroed(h.m_pOpen, size);
        AllocZeroed(h.m_pHigh, size);
        AllocZeroed(h.m_pLow, size);
        AllocZeroed(h.m_pVolume, size);
    }
    if (m_nSecurityType == 3) AllocZeroed(h.m_pOpenInterest, size);
    // The spare entries are left out of the count, so loops bounded by it never treat them as
    // bars.
    AllocatedFor<T>() = n;
    return S_OK;
}

STDMETHODIMP CData::CreateMemory(int nEntries)
{
    return Guarded([&]() -> HRESULT {
        CSingleLock lock(&m_Lock, TRUE);
        ClearMemory();
        // This answer stands when the type code selects no holder.
        HRESULT hr = S_FALSE;
        WithHolder([&]<class T>(TDataHolder<T>&) { hr = DoCreateMemory<T>(nEntries); });
        return hr;
    });
}

template <class T> HRESULT CData::DoCreateDataMemory(int nDataEntries)
{
    TDataHolder<T>& h = Holder<T>();
    // Never more managed bars than entries: with 1000 entries, a request for 1200 gives 1000. The
    // inner max keeps the upper bound from falling below 0, which std::clamp requires.
    const int managed = std::clamp(nDataEntries, 0, std::max(0, h.m_nEntries));
    h.m_nMngdEntries = managed;
    // Arrays made for another count would be too short or too long for the copies that follow.
    if (managed != ManagedAllocatedFor<T>()) FreeScaled(h);
    // Asking for no managed bars is a success. The scaled arrays are already gone by now, and
    // their count is 0.
    if (managed <= 0 || managed > INT_MAX - kDataSpareEntries) return S_OK;
    // With an unchanged count the existing arrays stay and only missing ones are added. Only the
    // two close arrays have spare entries; the others hold exactly managed values, and DoSetTo
    // clears them by these same sizes.
    AllocZeroed(h.m_pInputClose, managed + kDataSpareEntries);
    AllocZeroed(h.m_pOutputClose, managed + kDataSpareEntries);
    if (HasPriceSeries(m_nSecurityType)) {
        // Both lists follow the flag order open, high, low, volume. Close is flag 0 and its arrays
        // are made regardless of the flag, hence i + 1 below.
        T** inputs[] = {&h.m_pInputOpen, &h.m_pInputHigh, &h.m_pInputLow, &h.m_pInputVolume};
        T** outputs[] = {&h.m_pOutputOpen, &h.m_pOutputHigh, &h.m_pOutputLow, &h.m_pOutputVolume};
        for (int i = 0; i < 4; ++i) {
            // Only a flag of exactly 1 makes an array, so SetInputFlags and SetOutputFlags have to
            // be called before this.
            if (h.m_Flags.m_InputFlags[i + 1] == 1) AllocZeroed(*inputs[i], managed);
            if (h.m_Flags.m_OutputFlags[i + 1] == 1) AllocZeroed(*outputs[i], managed);
        }
    }
    ManagedAllocatedFor<T>() = managed;
    return S_OK;
}

STDMETHODIMP CData::CreateDataMemory(int nDataEntries)
{
    return Guarded([&]() -> HRESULT {
        HRESULT hr = S_FALSE;
        WithHolder([&]<class T>(TDataHolder<T>&) { hr = DoCreateDataMemory<T>(nDataEntries); });
        return hr;
    });
}

template <class T> void CData::DoAssignDataMemory()
{
    TDataHolder<T>& h = Holder<T>();
    // Raw volume may have been dropped as empty. Its scaled copies go too, so that DoNormalize
    // neither scales them nor gives volume a place among the output scalers.
    if (!h.m_pVolume) {
        FreeArray(h.m_pInputVolume);
        FreeArray(h.m_pOutputVolume);
    }
    // The last n entries, never starting before the first one.
    const int entries = UsableEntries<T>();
    const int n = std::min({h.m_nMngdEntries, entries, ManagedAllocatedFor<T>()});
    if (n > 0) {
        // With 1000 entries and 200 managed bars d is 800, so raw bars 800 to 999 become scaled
        // positions 0 to 199. This expects the newest bars at the end; see ReverseOrder.
        const int d = entries - n;
        auto copy = [&](const T* src, T* in, T* out) {
            if (!src) return;
            // Input and output both start from the raw values, because DoNormalize scales each in
            // place to a different range.
            CopyArray(in, src + d, n);
            CopyArray(out, src + d, n);
        };
        copy(h.m_pClose, h.m_pInputClose, h.m_pOutputClose);
        if (HasPriceSeries(m_nSecurityType)) {
            copy(h.m_pOpen, h.m_pInputOpen, h.m_pOutputOpen);
            copy(h.m_pHigh, h.m_pInputHigh, h.m_pOutputHigh);
            copy(h.m_pLow, h.m_pInputLow, h.m_pOutputLow);
            copy(h.m_pVolume, h.m_pInputVolume, h.m_pOutputVolume);
        }
    }
    h.m_Flags.m_bHasVolume = h.m_pVolume ? 1 : 0;
}

STDMETHODIMP CData::AssignDataMemory()
{
    WithHolder([&]<class T>(TDataHolder<T>&) { DoAssignDataMemory<T>(); });
    return S_OK;
}

// ---- storing -----------------------------------------------------------------------------------

template <class T, class V>
HRESULT CData::StorePosition(int nPos, const LONGLONG* pDate, const LONGLONG* pTime, V close, V open, V high,
                             V low, V volume, V openInterest, const V* pExtra, int nExtraEntries)
{
    TDataHolder<T>& h = Holder<T>();
    // Only the four prices are converted; volume, open interest and extras are stored as given.
    // With a factor of 0.5, a close of 40 and a volume of 1000 are stored as 20 and 1000.
    if (m_dConversionFactor != 1.0) {
        close = static_cast<V>(close * m_dConversionFactor);
        open = static_cast<V>(open * m_dConversionFactor);
        high = static_cast<V>(high * m_dConversionFactor);
        low = static_cast<V>(low * m_dConversionFactor);
    }
    if (nPos < 0 || nPos >= h.m_nEntries) return S_FALSE;
    const int allocated = AllocatedFor<T>();
    // allocated is 0 while no arrays were made. The call then goes on, and the null tests below
    // keep it from writing.
    if (allocated > 0 && nPos >= allocated) return S_FALSE;

    // A null date or time leaves the slot's present value, which is 0 in new memory.
    if (pDate && h.m_pDates) h.m_pDates[nPos] = *pDate;
    if (pTime && h.m_pTimes) h.m_pTimes[nPos] = *pTime;
    const std::pair<T*, V> values[] = {{h.m_pClose, close},   {h.m_pOpen, open},
                                       {h.m_pHigh, high},     {h.m_pLow, low},
                                       {h.m_pVolume, volume}, {h.m_pOpenInterest, openInterest}};
    // Values are cast to the holder's precision, so either setter works with either holder;
    // doubles stored in a float holder lose digits.
    for (const auto& [array, value] : values)
        if (array) array[nPos] = static_cast<T>(value);

    // Extras go only to a holder of their own precision.
    if constexpr (std::is_same_v<T, V>) {
        if (pExtra) {
            // The caller's count, the holder's count and the size of the pointer table all limit
            // the copy.
            const int n = std::min({nExtraEntries, h.m_nExtraCount, kMaxExtraSeries});
            for (int i = 0; i < n; ++i)
                if (h.m_pExtra[i]) h.m_pExtra[i][nPos] = pExtra[i];
        }
    }
    return S_OK;
}

STDMETHODIMP CData::SetDPos(int nPos, const LONGLONG* pDate, const LONGLONG* pTime, double dClose,
                            double dOpen, double dHigh, double dLow, double dVolume, double dOpenInterest,
                            const double* pExtra, int nExtraEntries)
{
    // ClearMemory frees the arrays under this same lock, so they cannot vanish between the null
    // test and the write.
    CSingleLock lock(&m_Lock, TRUE);
    HRESULT hr = S_FALSE;
    WithHolder([&]<class T>(TDataHolder<T>&) {
        hr = StorePosition<T, double>(nPos, pDate, pTime, dClose, dOpen, dHigh, dLow, dVolume, dOpenInterest,
                                      pExtra, nExtraEntries);
    });
    return hr;
}

STDMETHODIMP CData::SetFPos(int nPos, const LONGLONG* pDate, const LONGLONG* pTime, float fClose, float fOpen,
                            float fHigh, float fLow, float fVolume, float fOpenInterest, const float* pExtra,
                            int nExtraEntries)
{
    CSingleLock lock(&m_Lock, TRUE);
    HRESULT hr = S_FALSE;
    WithHolder([&]<class T>(TDataHolder<T>&) {
        hr = StorePosition<T, float>(nPos, pDate, pTime, fClose, fOpen, fHigh, fLow, fVolume, fOpenInterest,
                                     pExtra, nExtraEntries);
    });
    return hr;
}

STDMETHODIMP CData::ReverseOrder()
{
    CSingleLock lock(&m_Lock, TRUE);
    WithHolder([&]<class T>(TDataHolder<T>& h) {
        // Every array is turned over the same n, so one position still means one bar, and the
        // spare entries stay at the end. The scaled arrays are not turned: AssignDataMemory has to
        // come after this to copy the right end.
        const int n = UsableEntries<T>();
        auto flip = [n](auto* p) {
            if (p) std::reverse(p, p + n);
        };
        flip(h.m_pDates);
        flip(h.m_pTimes);
        for (T* p : {h.m_pClose, h.m_pOpen, h.m_pHigh, h.m_pLow, h.m_pVolume, h.m_pOpenInterest})
            flip(p);
    });
    return S_OK;
}

// ---- flags and series --------------------------------------------------------------------------

template <class Sel> HRESULT CData::DeleteSeriesOf(Sel select, int TDataFlags::*flag)
{
    WithHolder([&](auto& h) {
        // select returns the address of the pointer, so that FreeArray can also set it to null.
        // Clearing the flag with it keeps flag and array in agreement.
        FreeArray(*select(h));
        h.m_Flags.*flag = 0;
    });
    return S_OK;
}

STDMETHODIMP CData::DeleteOpen()
{
    return DeleteSeriesOf([](auto& h) { return &h.m_pOpen; }, &TDataFlags::m_bHasOpen);
}
STDMETHODIMP CData::DeleteHigh()
{
    return DeleteSeriesOf([](auto& h) { return &h.m_pHigh; }, &TDataFlags::m_bHasHigh);
}
STDMETHODIMP CData::DeleteLow()
{
    return DeleteSeriesOf([](auto& h) { return &h.m_pLow; }, &TDataFlags::m_bHasLow);
}
STDMETHODIMP CData::DeleteVolume()
{
    return DeleteSeriesOf([](auto& h) { return &h.m_pVolume; }, &TDataFlags::m_bHasVolume);
}
STDMETHODIMP CData::DeleteOpenInterest()
{
    return DeleteSeriesOf([](auto& h) { return &h.m_pOpenInterest; }, &TDataFlags::m_bHasOpenInterest);
}
STDMETHODIMP CData::DeleteTime()
{
    return DeleteSeriesOf([](auto& h) { return &h.m_pTimes; }, &TDataFlags::m_bHasTime);
}

STDMETHODIMP CData::ResetStandardFlags()
{
    WithHolder([](auto& h) {
        TDataFlags& f = h.m_Flags;
        // The arrays stay. A CleanUp before the flags are set again would free them, apart from
        // times that it finds filled.
        f.m_bHasTime = f.m_bHasDate = f.m_bHasClose = f.m_bHasOpen = 0;
        f.m_bHasHigh = f.m_bHasLow = f.m_bHasVolume = f.m_bHasOpenInterest = 0;
    });
    return S_OK;
}

HRESULT CData::StoreFlags(FlagBlock block, const BOOL (&values)[kScaledSeries])
{
    // The order is close, open, high, low, volume for both blocks. DoCreateDataMemory relies on it
    // when it reads flags 1 to 4.
    WithHolder([&](auto& h) {
        for (int i = 0; i < kScaledSeries; ++i)
            (h.m_Flags.*block)[i] = values[i];
    });
    return S_OK;
}

HRESULT CData::LoadFlags(FlagBlock block, BOOL* const (&outs)[kScaledSeries])
{
    // All pointers are tested before the first write, so a failed call changes none of the
    // caller's values.
    for (BOOL* p : outs)
        if (!p) return E_POINTER;
    for (BOOL* p : outs)
        *p = 0;
    WithHolder([&](auto& h) {
        for (int i = 0; i < kScaledSeries; ++i)
            *outs[i] = (h.m_Flags.*block)[i];
    });
    return S_OK;
}

STDMETHODIMP CData::SetInputFlags(BOOL bClose, BOOL bOpen, BOOL bHigh, BOOL bLow, BOOL bVolume)
{
    return StoreFlags(&TDataFlags::m_InputFlags, {bClose, bOpen, bHigh, bLow, bVolume});
}

STDMETHODIMP CData::SetOutputFlags(BOOL bClose, BOOL bOpen, BOOL bHigh, BOOL bLow, BOOL bVolume)
{
    return StoreFlags(&TDataFlags::m_OutputFlags, {bClose, bOpen, bHigh, bLow, bVolume});
}

STDMETHODIMP CData::GetInputFlags(BOOL* pClose, BOOL* pOpen, BOOL* pHigh, BOOL* pLow, BOOL* pVolume)
{
    return LoadFlags(&TDataFlags::m_InputFlags, {pClose, pOpen, pHigh, pLow, pVolume});
}

STDMETHODIMP CData::GetOutputFlags(BOOL* pClose, BOOL* pOpen, BOOL* pHigh, BOOL* pLow, BOOL* pVolume)
{
    return LoadFlags(&TDataFlags::m_OutputFlags, {pClose, pOpen, pHigh, pLow, pVolume});
}

template <class T> void CData::DoCleanUp()
{
    TDataHolder<T>& h = Holder<T>();
    TDataFlags& f = h.m_Flags;
    const int n = UsableEntries<T>();
    // A time series that was filled without its flag being set is recognized here. This must run
    // before the frees below, which would otherwise drop it.
    if (f.m_bHasTime == 0 && h.m_pTimes && n > 0) {
        // About five probes for a long series: 1000 bars give step 200 and bars 0, 200, 400, 600
        // and 800. Below 10 bars the step is 1 and each bar is tested. A single zero time leaves
        // the flag off.
        const int step = std::max(1, n / 5);
        bool allSet = true;
        for (int i = 0; i < n && allSet; i += step)
            allSet = h.m_pTimes[i] != 0;
        if (allSet) f.m_bHasTime = 1;
    }
    // From here the flags alone decide, so the loader must have set them for every series it wants
    // to keep. The allocated count does not change, since the remaining arrays keep their length.
    if (!f.m_bHasDate) FreeArray(h.m_pDates);
    if (!f.m_bHasTime) FreeArray(h.m_pTimes);
    if (!f.m_bHasClose) FreeArray(h.m_pClose);
    if (!f.m_bHasOpen) FreeArray(h.m_pOpen);
    if (!f.m_bHasHigh) FreeArray(h.m_pHigh);
    if (!f.m_bHasLow) FreeArray(h.m_pLow);
    if (!f.m_bHasVolume) FreeArray(h.m_pVolume);
    if (!f.m_bHasOpenInterest) FreeArray(h.m_pOpenInterest);
}

STDMETHODIMP CData::CleanUp()
{
    WithHolder([&]<class T>(TDataHolder<T>&) { DoCleanUp<T>(); });
    return S_OK;
}

STDMETHODIMP CData::VolumeIsEmpty(BOOL* pEmpty)
{
    if (!pEmpty) return E_POINTER;
    *pEmpty = TRUE;
    WithHolder([&]<class T>(TDataHolder<T>& h) {
        const int n = UsableEntries<T>();
        // No volume array, no entries or an unusable type code all leave the answer at TRUE.
        if (!h.m_pVolume || h.m_nEntries <= 0 || n <= 0) return;
        const int nonZero =
            static_cast<int>(std::count_if(h.m_pVolume, h.m_pVolume + n, [](T v) { return v != 0; }));
        // At least one percent of the bars must have volume: 1000 entries need 10, so 9 count as
        // empty. For 50 entries the floor gives 0 and the minimum of 1 applies.
        const int needed = std::max(1, static_cast<int>(std::floor(h.m_nEntries * 0.01)));
        *pEmpty = nonZero < needed ? TRUE : FALSE;
    });
    return S_OK;
}

STDMETHODIMP CData::CheckAndCleanVolume()
{
    CSingleLock lock(&m_Lock, TRUE);
    BOOL empty = FALSE;
    VolumeIsEmpty(&empty);
    if (empty)
        WithHolder([](auto& h) {
            // Only the raw series goes here; DoAssignDataMemory drops the scaled copies when it
            // finds no raw volume.
            FreeArray(h.m_pVolume);
            h.m_Flags.m_bHasVolume = 0;
        });
    return S_OK;
}

STDMETHODIMP CData::IsMutualFund(BOOL* pMutualFund)
{
    if (!pMutualFund) return E_POINTER;
    *pMutualFund = FALSE;
    WithHolder([&]<class T>(TDataHolder<T>& h) {
        // The answer rests on which arrays exist, not on flags, so it is meaningful after CleanUp
        // and CheckAndCleanVolume have removed unused ones.
        if (h.m_pVolume || h.m_pOpenInterest) return;
        // With neither open, high nor low there is just one price per bar, which is enough for
        // TRUE.
        if (!h.m_pOpen && !h.m_pHigh && !h.m_pLow) {
            *pMutualFund = TRUE;
            return;
        }
        if (!h.m_pClose) return;
        const int n = std::min(UsableEntries<T>(), kMutualFundProbe);
        // One open, high or low that differs from the close within the first 30 bars gives FALSE.
        // With no usable bars nothing differs and the answer is TRUE.
        for (int i = 0; i < n; ++i)
            for (const T* p : {h.m_pOpen, h.m_pHigh, h.m_pLow})
                if (p && p[i] != h.m_pClose[i]) return;
        *pMutualFund = TRUE;
    });
    return S_OK;
}

STDMETHODIMP CData::LastDate(LONGLONG* pLastDate)
{
    if (!pLastDate) return E_POINTER;
    CSingleLock lock(&m_Lock, TRUE);
    HRESULT hr = S_FALSE;
    WithHolder([&]<class T>(TDataHolder<T>& h) {
        hr = S_OK;
        *pLastDate = 0;
        // Times are preferred because they can also tell apart bars of one day; dates serve when
        // there are no times.
        const LONGLONG* times = h.m_pTimes ? h.m_pTimes : h.m_pDates;
        const int n = UsableEntries<T>();
        // No usable bars give 0 with S_OK, whereas an unusable type code gives S_FALSE and leaves
        // the caller's value alone.
        if (!times || n <= 0) return;
        // Either order: the later of the two ends.
        *pLastDate = times[0] < times[n - 1] ? times[n - 1] : times[0];
    });
    return hr;
}

// ---- security type and column format -----------------------------------------------------------

int CData::SecurityTypeFromFlags(const TDataFlags& f) const
{
    // Without a close the type is 7, whatever else is present.
    if (!f.m_bHasClose) return 7;
    if (f.m_bHasOpen && f.m_bHasHigh && f.m_bHasLow) {
        if (f.m_bHasOpenInterest) return 3;
        // The flags cannot tell type 2 from type 0, so a 2 set earlier is kept and everything else
        // becomes 0.
        return m_nSecurityType == 2 ? 2 : 0;
    }
    // A close with no other value series is type 1. Mixed sets, such as close with volume only,
    // fall through to 0.
    if (!f.m_bHasOpen && !f.m_bHasHigh && !f.m_bHasLow && !f.m_bHasVolume && !f.m_bHasOpenInterest) return 1;
    return 0;
}

STDMETHODIMP CData::CalculateSecurityType()
{
    return Guarded([&]() -> HRESULT {
        // A type derived from the symbol wins over the columns; 0 means that the flags have to
        // decide.
        const int fromSymbol = GetSecurityTypeFromSymbol(m_strStockSymbol);
        if (fromSymbol != 0) {
            m_nSecurityType = fromSymbol;
            return S_OK;
        }
        if (!WithHolder([&](auto& h) { m_nSecurityType = SecurityTypeFromFlags(h.m_Flags); })) return S_FALSE;
        return S_OK;
    });
}

STDMETHODIMP CData::CalculateSecurityTypeFromCode()
{
    return Guarded([&]() -> HRESULT {
        HRESULT hr = S_FALSE;
        WithHolder([&](auto& h) {
            hr = S_OK;
            TDataFlags& f = h.m_Flags;
            // Cleared first, so that columns of an earlier format code leave no flag behind.
            f.m_bHasTime = f.m_bHasDate = f.m_bHasClose = f.m_bHasOpen = 0;
            f.m_bHasHigh = f.m_bHasLow = f.m_bHasVolume = f.m_bHasOpenInterest = 0;
            int tokens = 0;
            int start = 0;
            for (; tokens < kMaxFormatColumns; ++tokens) {
                // Blanks and tabs separate columns here as well as commas. Tokenize sets start
                // negative once no token is left, which ends the loop before the count goes up.
                const CString token = m_strFormatCode.Tokenize(" ,\t", start);
                if (start < 0) break;
                // atoi stops at the first letter, so "4Col" gives 4, a code of eDataColumnType.
                // "0Col,1Col,2Col,3Col,4Col,5Col" sets date, open, high, low, close and volume,
                // counts 6 columns, and gives type 0, or 2 if it was 2 before.
                switch (std::atoi(token)) {
                case 0: f.m_bHasDate = 1; break;
                case 1: f.m_bHasOpen = 1; break;
                case 2: f.m_bHasHigh = 1; break;
                case 3: f.m_bHasLow = 1; break;
                // A plain and an adjusted close both count as the close.
                case 4:
                case 8: f.m_bHasClose = 1; break;
                case 5: f.m_bHasVolume = 1; break;
                // A time or ticker column also marks the data as specialized.
                case 6:
                    f.m_bHasTime = 1;
                    h.m_bSpecializedData = 1;
                    break;
                case 7: h.m_bSpecializedData = 1; break;
                case 9: f.m_bHasOpenInterest = 1; break;
                // Contract and unknown columns set no flag but are still counted as columns.
                default: break;
                }
            }
            m_nColumnCount = tokens;
            // CreateMemory picks its arrays by this type, so the format code has to be read before
            // it.
            m_nSecurityType = SecurityTypeFromFlags(f);
        });
        return hr;
    });
}

STDMETHODIMP CData::LoadColumnFormat(int* pFieldTypes)
{
    return Guarded([&]() -> HRESULT {
        if (!pFieldTypes) return E_POINTER;
        CString rest = m_strFormatCode;
        int count = 0;
        while (count < kMaxFormatColumns) {
            const int comma = rest.Find(',');
            const CString token = comma < 0 ? rest : rest.Left(comma);
            // An empty code or a leading comma ends the reading at once. Entries of pFieldTypes
            // past the count are not written, so m_nColumnCount tells how many are valid.
            if (token.IsEmpty()) break;
            rest = comma < 0 ? CString() : rest.Mid(comma + 1);
            // Commas in a row count as one separator: "0Col,,4Col" leaves ",4Col" after the first
            // column, is trimmed to "4Col", and gives 0 and 4 with a count of 2.
            rest.TrimLeft(',');
            pFieldTypes[count++] = std::atoi(token);
        }
        m_nColumnCount = count;
        return S_OK;
    });
}

// ---- scaling -----------------------------------------------------------------------------------

template <class T> void CData::DoNormalize()
{
    TDataHolder<T>& h = Holder<T>();
    // The arrays are overwritten with scaled values, so AssignDataMemory has to restore raw prices
    // before this runs again.
    const int n = std::min(h.m_nMngdEntries, ManagedAllocatedFor<T>());
    const int m = m_nScalingMethod;

    // One price range for close, high and low (and open when the opens lie inside it), so the
    // scaled bars keep their shape.
    bool haveRange = h.m_pInputClose && h.m_pInputLow && h.m_pInputHigh && n > 0;
    bool opensConsistent = h.m_pInputOpen != nullptr;
    T lo = 0, hi = 0;
    for (int i = 0; haveRange && i < n; ++i) {
        const T c = h.m_pInputClose[i], l = h.m_pInputLow[i], u = h.m_pInputHigh[i];
        // One bar whose close lies outside its low and high, or whose low is above its high, ends
        // the shared range for the whole series.
        if (c < l || c > u || l > u) {
            haveRange = false;
            break;
        }
        // An open outside its bar does not end the range; it only keeps the open scalers from
        // sharing it.
        if (opensConsistent && (h.m_pInputOpen[i] < l || h.m_pInputOpen[i] > u)) opensConsistent = false;
        // The first bar seeds both bounds, because starting from 0 would pull lo down to 0. Bars
        // of 9 to 11 and 8 to 10 give 8 to 11.
        lo = i == 0 ? l : std::min(lo, l);
        hi = i == 0 ? u : std::max(hi, u);
    }
    if (haveRange && m == 5) {
        // A bound of 0 (a missing low) has no logarithm; the safe one keeps every scaled value finite.
        lo = SafeLog(lo, FALSE);
        hi = SafeLog(hi, FALSE);
    }
    // The loop may have stopped halfway, so partial bounds are discarded before they reach the
    // scalers.
    if (!haveRange) lo = hi = 0;
    for (TSeriesStats<T>* s : {&h.m_CloseInputScaler, &h.m_HighInputScaler, &h.m_LowInputScaler,
                               &h.m_CloseOutputScaler, &h.m_HighOutputScaler, &h.m_LowOutputScaler})
        s->SetSourceRange(lo, hi);
    // When the range is shared but an open lies outside it, the open scalers keep the source range
    // they already have.
    if (!haveRange || opensConsistent) {
        h.m_OpenInputScaler.SetSourceRange(lo, hi);
        h.m_OpenOutputScaler.SetSourceRange(lo, hi);
    }

    if (n > 0) {
        const std::pair<T*, TSeriesStats<T>*> inputs[] = {{h.m_pInputClose, &h.m_CloseInputScaler},
                                                          {h.m_pInputOpen, &h.m_OpenInputScaler},
                                                          {h.m_pInputHigh, &h.m_HighInputScaler},
                                                          {h.m_pInputLow, &h.m_LowInputScaler},
                                                          {h.m_pInputVolume, &h.m_VolumeInputScaler}};
        // Absent series are skipped. Volume goes through its own scaler, which got no price range
        // above.
        for (const auto& [data, stats] : inputs)
            if (data) stats->ScaleData(data, n, m, kInputLow, kInputHigh);
        // Volume is missing from this list because the block below scales it.
        const std::pair<T*, TSeriesStats<T>*> outputs[] = {{h.m_pOutputClose, &h.m_CloseOutputScaler},
                                                           {h.m_pOutputOpen, &h.m_OpenOutputScaler},
                                                           {h.m_pOutputHigh, &h.m_HighOutputScaler},
                                                           {h.m_pOutputLow, &h.m_LowOutputScaler}};
        for (const auto& [data, stats] : outputs)
            if (data) stats->ScaleData(data, n, m, kOutputLow, kOutputHigh);
    }

    if (h.m_pOutputVolume && n > 0) {
        TSeriesStats<T>& s = h.m_VolumeOutputScaler;
        s.m_TargetRange.SetRange(kOutputLow, kOutputHigh);
        s.m_TargetA = kOutputLow;
        s.m_TargetB = kOutputHigh;
        s.m_Method = kVolumeOutputMethod;
        // The same base must serve the data and the range bounds, or they would not be on one
        // scale.
        const BOOL base10 = s.m_LogBase ? TRUE : FALSE;
        SafeLogValues(h.m_pOutputVolume, n, base10);
        // A range already present is taken as raw volumes and turned into logarithms like the
        // data: 10 to 1000 becomes 1 to 3 in base 10. Otherwise the range is measured, which must
        // come after the data was logged.
        if (!s.m_ValueRange.IsUnset()) {
            s.m_ValueRange.m_Min = static_cast<T>(SafeLog(s.m_ValueRange.m_Min, base10));
            s.m_ValueRange.m_Max = static_cast<T>(SafeLog(s.m_ValueRange.m_Max, base10));
        } else {
            CalcDataRange(h.m_pOutputVolume, n, &s.m_ValueRange, FALSE);
        }
        s.m_SourceMin = s.m_ValueRange.m_Min;
        s.m_SourceMax = s.m_ValueRange.m_Max;
        ScaleArrayToRange(h.m_pOutputVolume, n, kOutputLow, kOutputHigh, s.m_SourceMin, s.m_SourceMax, TRUE,
                          TRUE);
        // Widths and reciprocals are filled in by hand because ScaleData is not called for this
        // series. The target width is 0.8 and its reciprocal 1.25.
        s.m_TargetWidth = kOutputHigh - kOutputLow;
        s.m_TargetRecip = s.m_TargetWidth != 0 ? 1.0 / s.m_TargetWidth : 0.0;
        s.m_SourceWidth = static_cast<double>(s.m_SourceMax) - static_cast<double>(s.m_SourceMin);
        // When all volumes are equal the source width is 0; the reciprocal is then 0 instead of a
        // division by zero.
        s.m_SourceRecip = s.m_SourceWidth != 0 ? 1.0 / s.m_SourceWidth : 0.0;
    }

    // Position 0 is the close output whenever there is one.
    if (h.m_pOutputScalers) {
        int pos = 0;
        const std::pair<const T*, const TSeriesStats<T>*> order[] = {
            {h.m_pOutputClose, &h.m_CloseOutputScaler},
            {h.m_pOutputVolume, &h.m_VolumeOutputScaler},
            {h.m_pOutputOpen, &h.m_OpenOutputScaler},
            {h.m_pOutputHigh, &h.m_HighOutputScaler},
            {h.m_pOutputLow, &h.m_LowOutputScaler}};
        // Existing outputs are packed without gaps: close, open and low alone take positions 0, 1
        // and 2. The table holds copies, so a later change to a named scaler does not reach it.
        for (const auto& [data, stats] : order)
            if (data) h.m_pOutputScalers[pos++] = *stats;
    }
}

STDMETHODIMP CData::NormalizeDataValues()
{
    return Guarded([&]() -> HRESULT {
        WithHolder([&]<class T>(TDataHolder<T>&) { DoNormalize<T>(); });
        return S_OK;
    });
}

// ---- copying another object --------------------------------------------------------------------

template <class T> HRESULT CData::DoSetTo(IData* source)
{
    TDataHolder<T>& h = Holder<T>();
    void* raw = nullptr;
    // Asks for this object's own precision, since the arrays are copied element by element without
    // conversion. A source of the other precision gives null, and then only the properties are
    // taken over.
    source->DataHolder(static_cast<SHORT>(m_nDataType), &raw);
    const TDataHolder<T>* src = static_cast<const TDataHolder<T>*>(raw);
    if (src) {
        // Counts and flags come first because the allocations below depend on them: the entry
        // count is the limit, and the input and output flags choose the scaled arrays.
        h.m_nEntries = src->m_nEntries;
        h.m_nMngdEntries = src->m_nMngdEntries;
        h.m_Flags = src->m_Flags;
    }

    // Starts from the present value, so a getter that writes nothing leaves the setting unchanged.
    // The security type below is handled alike.
    int method = m_nScalingMethod;
    source->get_ScalingMethod(&method);
    m_nScalingMethod = method;
    CComBSTR dataPath, filePath, symbol;
    source->get_DataPath(&dataPath);
    source->get_FilePath(&filePath);
    source->get_StockSymbol(&symbol);
    m_strDataPath = dataPath.m_str;
    m_strFilePath = filePath.m_str;
    m_strStockSymbol = symbol.m_str;
    // The factor applies to bars stored from now on. The arrays copied below were converted when
    // the source stored them and are not multiplied again.
    LoadConversionFactor();
    int securityType = m_nSecurityType;
    source->get_SecurityType(&securityType);
    // Has to be set before the allocations, which choose the arrays by it.
    m_nSecurityType = securityType;

    const int entries = h.m_nEntries;
    const int managed = h.m_nMngdEntries;
    // The raw arrays come first because DoCreateDataMemory limits its count to m_nEntries, which
    // this call may lower.
    DoCreateMemory<T>(entries);
    DoCreateDataMemory<T>(managed);
    if (!src) return S_OK;

    // Only what both sides really hold is copied.
    const int n = std::min(UsableEntries<T>(), src->m_nEntries);
    // If the allocation was refused, n is 0 and the object reports no entries.
    h.m_nEntries = std::max(0, n);
    CopyArray(h.m_pDates, src->m_pDates, n);
    CopyArray(h.m_pTimes, src->m_pTimes, n);
    const std::pair<T*, const T*> data[] = {
        {h.m_pClose, src->m_pClose},   {h.m_pOpen, src->m_pOpen},
        {h.m_pHigh, src->m_pHigh},     {h.m_pLow, src->m_pLow},
        {h.m_pVolume, src->m_pVolume}, {h.m_pOpenInterest, src->m_pOpenInterest}};
    for (const auto& [dst, from] : data)
        CopyArray(dst, from, n);

    int extras = 0;
    // The first array missing on either side ends the run, so m_nExtraCount describes an unbroken
    // row from index 0.
    while (extras < kMaxExtraSeries && h.m_pExtra[extras] && src->m_pExtra[extras]) {
        CopyArray(h.m_pExtra[extras], src->m_pExtra[extras], n);
        ++extras;
    }
    h.m_nExtraCount = extras;

    const int mn = std::min({ManagedAllocatedFor<T>(), src->m_nMngdEntries, h.m_nMngdEntries});
    // The counts differ when the request was cut to the entries: a source with 300 managed bars
    // but 200 entries gives 200 here.
    if (h.m_nMngdEntries != src->m_nMngdEntries) {
        for (T* p : {h.m_pInputClose, h.m_pOutputClose})
            ZeroArray(p, ManagedAllocatedFor<T>() + kDataSpareEntries);
        for (T* p : {h.m_pInputOpen, h.m_pInputHigh, h.m_pInputLow, h.m_pInputVolume, h.m_pOutputOpen,
                     h.m_pOutputHigh, h.m_pOutputLow, h.m_pOutputVolume})
            ZeroArray(p, ManagedAllocatedFor<T>());
    }
    const std::pair<T*, const T*> scaled[] = {
        {h.m_pInputClose, src->m_pInputClose},   {h.m_pInputOpen, src->m_pInputOpen},
        {h.m_pInputHigh, src->m_pInputHigh},     {h.m_pInputLow, src->m_pInputLow},
        {h.m_pInputVolume, src->m_pInputVolume}, {h.m_pOutputClose, src->m_pOutputClose},
        {h.m_pOutputOpen, src->m_pOutputOpen},   {h.m_pOutputHigh, src->m_pOutputHigh},
        {h.m_pOutputLow, src->m_pOutputLow},     {h.m_pOutputVolume, src->m_pOutputVolume}};
    // These values are already scaled. The scalers that belong to them are copied next, so the
    // copy needs no normalizing of its own.
    for (const auto& [dst, from] : scaled)
        CopyArray(dst, from, mn);

    for (int i = 0; i < 2 * kScaledSeries; ++i)
        *ScalerAt(h, i) = *ScalerAt(*src, i);
    // The elements are copied, not the pointer: each object owns its table and deletes it in its
    // destructor.
    if (h.m_pOutputScalers && src->m_pOutputScalers)
        for (int i = 0; i < kScaledSeries; ++i)
            h.m_pOutputScalers[i] = src->m_pOutputScalers[i];
    h.m_Flags = src->m_Flags;
    return S_OK;
}

STDMETHODIMP CData::SetTo(CCOMContainer* pOtherCOMContainer)
{
    return Guarded([&]() -> HRESULT {
        IData* source = pOtherCOMContainer ? pOtherCOMContainer->m_pData : nullptr;
        if (!source) return S_FALSE;
        // Copying onto itself would free what it copies.
        if (source == static_cast<IData*>(this)) return S_OK;
        CSingleLock lock(&m_Lock, TRUE);
        ClearMemory();
        int initialized = 0;
        source->get_Initialized(&initialized);
        m_bInitialized = initialized;
        // Stays when this object has no data type yet, so Initialize or DataHolder must have
        // chosen one before SetTo can copy bars.
        HRESULT hr = S_FALSE;
        WithHolder([&]<class T>(TDataHolder<T>&) { hr = DoSetTo<T>(source); });
        return hr;
    });
}
