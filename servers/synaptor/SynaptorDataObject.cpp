/*
 * Each COM call here is turned into one call on a data set held either as float or as double. A
 * method passes a generic lambda to WithData, Read or WithDataHeld; these pick the live data set
 * from the recorded type and answer S_FALSE when there is none, so SetDataType has to succeed
 * before data can flow. Two locks are involved: the object's own section, which a client can also
 * enter and leave through put_Lock, and the data set's data lock, taken inside it by the gathering
 * calls. Untyped pointers from the client are cast to the element type of the current form, so the
 * client must pass buffers of that type.
 */
#include "servers/synaptor/SynaptorDataObject.h"

#include <new>
#include <type_traits>

#include "foundation/system/COMContainer.h"
#include "interfaces/IData.h"
#include "platform/core/Bstr.h"
#include "platform/core/Exception.h"

namespace {

// The element type of a data set reached through a generic lambda.
template <class D> using ElementOf = std::remove_reference_t<decltype(std::declval<D&>().InputScaleRange)>;

// S_FALSE passes the SUCCEEDED test, so a caller that needs to know whether the work was done must
// compare with S_OK.
HRESULT Result(BOOL ok)
{
    return ok ? S_OK : S_FALSE;
}

// T comes from the data set's field, not from the caller: in the float form four bytes are read
// from value, in the double form eight.
template <class T> HRESULT PutValue(T& field, const void* value)
{
    if (!value) return E_POINTER;
    field = *static_cast<const T*>(value);
    return S_OK;
}

template <class T> HRESULT GetValue(const T& field, void* value)
{
    if (!value) return E_POINTER;
    *static_cast<T*>(value) = field;
    return S_OK;
}

// Holds the object's section for a scope.
class CHeld {
public:
    explicit CHeld(CHeldSection& section) : m_section(section) { m_section.Enter(); }
    ~CHeld() { m_section.Leave(); }
    // A copy would leave the section a second time for a single enter.
    CHeld(const CHeld&) = delete;
    CHeld& operator=(const CHeld&) = delete;

private:
    CHeldSection& m_section;
};

// The length is passed explicitly, so the string is copied whole even if it contains a null
// character. The new BSTR belongs to the caller, who frees it.
HRESULT GetText(const CString& field, BSTR* out)
{
    if (!out) return E_POINTER;
    *out = SysAllocStringLen(field.GetString(), static_cast<UINT>(field.GetLength()));
    return S_OK;
}

} // namespace

// ---- the object's critical section ---------------------------------------------------------------

void CHeldSection::Enter()
{
    // The lock comes first because m_Depth is a plain int that only the holder may touch. The
    // holder is recorded at the outermost enter alone: two enters by one thread give a depth of 2
    // and need two leaves.
    m_Section.Lock();
    if (m_Depth++ == 0) m_Holder.store(std::this_thread::get_id());
}

BOOL CHeldSection::Leave()
{
    // This test runs without the lock, which is why m_Holder is atomic. A thread can find its own
    // id here only if it stored it itself, so a match proves that it holds the section.
    if (m_Holder.load() != std::this_thread::get_id()) return FALSE;
    // The holder is cleared before the unlock. After it, another thread could already have stored
    // its id, and clearing then would wipe that out.
    if (--m_Depth == 0) m_Holder.store(std::thread::id());
    m_Section.Unlock();
    return TRUE;
}

// The lambda is instantiated for both forms, so its body must compile for float and for double,
// and must yield an HRESULT in each.
template <class F> HRESULT CSynaptorData::WithData(F f)
{
    return ComBoundary([&]() -> HRESULT {
        // The type alone is not enough: SetDataType records it even when the allocation failed, so
        // the pointer is tested as well.
        if (m_nDataType == DATA_TYPE_FLOAT && m_pFloat) return f(*m_pFloat);
        if (m_nDataType == DATA_TYPE_DOUBLE && m_pDouble) return f(*m_pDouble);
        return S_FALSE;
    });
}

template <class F> HRESULT CSynaptorData::WithDataHeld(F f)
{
    // The section is held until f has returned. As it is recursive, a thread that already entered
    // it through put_Lock can still call the methods that use this.
    CHeld held(m_Section);
    return WithData(f);
}

// The null test comes before the search for a data set, so a null out gives E_POINTER in either
// state. On S_FALSE *out keeps whatever the caller had in it.
template <class V, class G> HRESULT CSynaptorData::Read(V* out, G get)
{
    if (!out) return E_POINTER;
    return WithData([&](auto& d) {
        *out = get(d);
        return S_OK;
    });
}

// The pointer handed out is an ISynaptorData*, and SetTo casts back through that same type; the
// two places must change together.
void* CSynaptorData::QueryExtraInterface(REFIID iid)
{
    return iid == IID_CSynaptorDataObject ? static_cast<ISynaptorData*>(this) : nullptr;
}

// ---- form, copy and the locks ----------------------------------------------------------------------

STDMETHODIMP CSynaptorData::SetDataType(int nDataType)
{
    CHeld held(m_Section);
    // Changing the form discards the data set and its contents, while asking for the current form
    // keeps them. Going from float to double and back therefore ends with an empty float data set.
    if (nDataType != m_nDataType) {
        m_pFloat.reset();
        m_pDouble.reset();
    }
    // Recorded even for an unknown type, which leaves the object without a data set, so that later
    // data calls answer S_FALSE.
    m_nDataType = nDataType;
    if (nDataType == DATA_TYPE_FLOAT) {
        if (!m_pFloat) m_pFloat.reset(new (std::nothrow) TSynaptorDataImp<float>());
        return Result(m_pFloat != nullptr);
    }
    if (nDataType == DATA_TYPE_DOUBLE) {
        if (!m_pDouble) m_pDouble.reset(new (std::nothrow) TSynaptorDataImp<double>());
        return Result(m_pDouble != nullptr);
    }
    return S_FALSE;
}

STDMETHODIMP CSynaptorData::GetBaseClass(void** pDataSet)
{
    if (!pDataSet) return E_POINTER;
    *pDataSet = nullptr;
    // The result was cleared beforehand because Read leaves it alone on S_FALSE. The address given
    // out is borrowed: this object still owns the data set, and a SetDataType to another form
    // destroys it.
    return Read(pDataSet, [](auto& d) -> void* { return &d; });
}

// Copies into the data set this object already has; it neither creates one nor changes the form,
// so SetDataType must come first.
STDMETHODIMP CSynaptorData::SetTo(CCOMContainer* pOtherCOMContainer)
{
    if (!pOtherCOMContainer || !pOtherCOMContainer->m_pSynaptorData) return S_FALSE;
    // Only a data set of this class and of the same form can be copied: the base object of any
    // other is of a layout this one cannot know.
    void* found = nullptr;
    if (FAILED(pOtherCOMContainer->m_pSynaptorData->QueryInterface(IID_CSynaptorDataObject, &found)) ||
        !found)
        return S_FALSE;
    // A void pointer carries no type, so it must first become the ISynaptorData* it was made from.
    // Only then can the second cast adjust it to the whole object.
    CSynaptorData* other = static_cast<CSynaptorData*>(static_cast<ISynaptorData*>(found));
    const int otherType = other->GetDataType();
    void* base = nullptr;
    other->GetBaseClass(&base);
    other->Release();
    // GetBaseClass reports a missing data set by a null base, so its result code is not needed.
    // Equal types are what make the cast of base below valid, because it assumes this object's own
    // form.
    if (otherType != m_nDataType || !base) return S_FALSE;
    return WithData([&](auto& d) {
        d.SetTo(*static_cast<std::remove_reference_t<decltype(d)>*>(base));
        return S_OK;
    });
}

// Enter keeps the section held after the call returns, so the same thread must send a matching
// leave later, once for each enter.
STDMETHODIMP CSynaptorData::put_Lock(int nCode)
{
    switch (nCode) {
    case SYNAPTORDATA_ENTER: m_Section.Enter(); return S_OK;
    case SYNAPTORDATA_MARK_IN_USE:
    case SYNAPTORDATA_WAIT_IN_USE:
    case SYNAPTORDATA_RELEASE:
        // Without a data set there is nothing to mark.
        if (!m_pFloat && !m_pDouble) return S_OK;
        // These codes go to the data set's own Lock and do not enter the object's section.
        return WithData([&](auto& d) { return d.Lock(nCode); });
    // Every code not named above counts as a leave. S_FALSE tells a thread that does not hold the
    // section that nothing was released.
    default: return Result(m_Section.Leave());
    }
}

// ---- data set operations --------------------------------------------------------------------------

STDMETHODIMP CSynaptorData::CalculatePosition(int nEntry, int nTuples, int nNeurons, int* pPosition)
{
    return Read(pPosition, [&](auto& d) { return d.CalculatePosition(nEntry, nTuples, nNeurons); });
}

STDMETHODIMP CSynaptorData::GetAccumDistValue(void* pInputSet, int nPosition, void* pValue)
{
    // The indicator set is a float set in both forms; only the value written to pValue follows the
    // form of the data.
    return WithData([&](auto& d) {
        return GetValue(d.GetAccumDistValue(static_cast<const TNNSet<float>*>(pInputSet), nPosition), pValue);
    });
}

STDMETHODIMP CSynaptorData::GetPVTValue(void* pInputSet, int nPosition, void* pValue)
{
    return WithData([&](auto& d) {
        return GetValue(d.GetPVTValue(static_cast<const TNNSet<float>*>(pInputSet), nPosition), pValue);
    });
}

STDMETHODIMP CSynaptorData::GetInputData(int nPosition, int nCount, const int* pInputSequence, void* pValues,
                                         void* pInputSet)
{
    // The object's section is taken first and the data lock second, as in GetTargetData. Reversing
    // the order in one of them could leave two threads waiting for each other.
    return WithDataHeld([&](auto& d) {
        // The set is required but not read here; the gathering works from the sequence of codes.
        if (!pInputSet) return S_FALSE;
        CSingleLock data(&d.GetDataLock(), TRUE);
        return Result(
            d.GatherInputs(nPosition, nCount, pInputSequence, static_cast<ElementOf<decltype(d)>*>(pValues)));
    });
}

STDMETHODIMP CSynaptorData::GetTargetData(int nPosition, int nCount, const int* pTargetSequence,
                                          void* pValues)
{
    // Runs under the same section as GetInputData, SaveData and RestoreData, so targets are not
    // gathered while one of those is at work through this object.
    return WithDataHeld([&](auto& d) {
        CSingleLock data(&d.GetDataLock(), TRUE);
        return Result(d.GatherTargets(nPosition, nCount, pTargetSequence,
                                      static_cast<ElementOf<decltype(d)>*>(pValues)));
    });
}

STDMETHODIMP CSynaptorData::GetOriginalData(int nPosition, void* pClose, void* pVolume, void* pOpen,
                                            void* pHigh, void* pLow)
{
    return WithData([&](auto& d) {
        using T = ElementOf<decltype(d)>;
        // All five buffers are taken to have the element type of the current form.
        return Result(d.GetOriginalData(nPosition, static_cast<T*>(pClose), static_cast<T*>(pVolume),
                                        static_cast<T*>(pOpen), static_cast<T*>(pHigh),
                                        static_cast<T*>(pLow)));
    });
}

STDMETHODIMP CSynaptorData::InitializeData(CCOMContainer* pCOMContainer)
{
    return WithData([&](auto& d) { return d.InitializeData(pCOMContainer); });
}

STDMETHODIMP CSynaptorData::RandomTrainEntry(int* pPosition)
{
    return Read(pPosition, [](auto& d) {
        // The generator is shared by every caller of the data set.
        CSingleLock data(&d.GetDataLock(), TRUE);
        return d.RandomTrainEntry();
    });
}

STDMETHODIMP CSynaptorData::RebuildInput(void* pInputSet, void* pOutputSet, const void* pNetworkOutputs)
{
    return WithData([&](auto& d) {
        // Both sets stay float whatever the form, while the network outputs are read as the data
        // set's element type.
        d.RebuildInput(static_cast<TNNSet<float>*>(pInputSet), static_cast<TNNSet<float>*>(pOutputSet),
                       static_cast<const ElementOf<decltype(d)>*>(pNetworkOutputs));
        return S_OK;
    });
}

STDMETHODIMP CSynaptorData::RestoreData(LONG bEvaluation)
{
    // The whole restore runs inside the section, so gathers through this object wait until it has
    // finished.
    return WithDataHeld([&](auto& d) {
        d.RestoreData(static_cast<int>(bEvaluation));
        return S_OK;
    });
}

STDMETHODIMP CSynaptorData::SaveData(LONG bEvaluation)
{
    return WithDataHeld([&](auto& d) {
        d.SaveData(static_cast<int>(bEvaluation));
        return S_OK;
    });
}

// ---- properties ------------------------------------------------------------------------------------

#define QX_SYNAPTORDATA_INT_GET(Name, Field)                                                                 \
    STDMETHODIMP CSynaptorData::get_##Name(int* pVal)                                                        \
    {                                                                                                        \
        return Read(pVal, [](auto& d) -> int { return d.Field; });                                           \
    }
// The value is stored as given, without a range check, and no related field is recomputed: putting
// a new lower bound leaves the entry count as it was.
#define QX_SYNAPTORDATA_INT_PUT(Name, Field)                                                                 \
    STDMETHODIMP CSynaptorData::put_##Name(int newVal)                                                       \
    {                                                                                                        \
        return WithData([&](auto& d) {                                                                       \
            d.Field = newVal;                                                                                \
            return S_OK;                                                                                     \
        });                                                                                                  \
    }
#define QX_SYNAPTORDATA_INT(Name, Field)                                                                     \
    QX_SYNAPTORDATA_INT_GET(Name, Field)                                                                     \
    QX_SYNAPTORDATA_INT_PUT(Name, Field)
// These values travel by untyped pointer because their type depends on the form. Without a data
// set the answer is S_FALSE even for a null pointer, since the pointer is tested only inside the
// lambda.
#define QX_SYNAPTORDATA_VALUE(Name)                                                                          \
    STDMETHODIMP CSynaptorData::get_##Name(void* pValue)                                                     \
    {                                                                                                        \
        return WithData([&](auto& d) { return GetValue(d.Name, pValue); });                                  \
    }                                                                                                        \
    STDMETHODIMP CSynaptorData::put_##Name(const void* pValue)                                               \
    {                                                                                                        \
        return WithData([&](auto& d) { return PutValue(d.Name, pValue); });                                  \
    }
// Returned as void* because the element type of the prices follows the form; the caller must know
// the form to read them.
#define QX_SYNAPTORDATA_PRICES(Name, Column)                                                                 \
    STDMETHODIMP CSynaptorData::get_##Name(void** pVal)                                                      \
    {                                                                                                        \
        return Read(pVal, [](auto& d) -> void* { return d.GetFullPrices(Column); });                         \
    }

// The second argument is pasted after "d.", so it can be a field or, for a getter only, a call
// such as GetOriginalEntries(). Entries listed with the GET macro alone are read-only to clients.
QX_SYNAPTORDATA_INT(EvalLWB, EvalLWB)
QX_SYNAPTORDATA_INT(EvalUPB, EvalUPB)
QX_SYNAPTORDATA_INT_GET(EvalEntries, EvalEntries)
QX_SYNAPTORDATA_INT(TestEntries, TestEntries)
QX_SYNAPTORDATA_INT(TestLWB, TestLWB)
QX_SYNAPTORDATA_INT(TestUPB, TestUPB)
QX_SYNAPTORDATA_INT(TrainEntries, TrainEntries)
QX_SYNAPTORDATA_INT(TrainLWB, TrainLWB)
QX_SYNAPTORDATA_INT(TrainUPB, TrainUPB)
QX_SYNAPTORDATA_INT(TrainingEntries, TrainingEntries)
QX_SYNAPTORDATA_INT(ScalingMethod, ScalingMethod)
QX_SYNAPTORDATA_INT_GET(PredictionOffset, PredictionOffset)
QX_SYNAPTORDATA_INT_GET(OriginalEntries, GetOriginalEntries())
QX_SYNAPTORDATA_VALUE(InputDataMean)
QX_SYNAPTORDATA_VALUE(InputScaleRange)
QX_SYNAPTORDATA_VALUE(OutputScaleRange)
QX_SYNAPTORDATA_VALUE(LastAccumDistValue)
QX_SYNAPTORDATA_VALUE(LastPVTValue)
QX_SYNAPTORDATA_PRICES(OriginalClosePtr, kPriceClose)
QX_SYNAPTORDATA_PRICES(OriginalOpenPtr, kPriceOpen)
QX_SYNAPTORDATA_PRICES(OriginalHighPtr, kPriceHigh)
QX_SYNAPTORDATA_PRICES(OriginalLowPtr, kPriceLow)
QX_SYNAPTORDATA_PRICES(OriginalVolumePtr, kPriceVolume)

#undef QX_SYNAPTORDATA_INT_GET
#undef QX_SYNAPTORDATA_INT_PUT
#undef QX_SYNAPTORDATA_INT
#undef QX_SYNAPTORDATA_VALUE
#undef QX_SYNAPTORDATA_PRICES

STDMETHODIMP CSynaptorData::get_DataEntries(LONG* pEntries)
{
    return Read(pEntries, [](auto& d) -> LONG { return d.m_nDataEntries; });
}

STDMETHODIMP CSynaptorData::get_DataFileLoc(BSTR* pDataFileLoc)
{
    // The null test is in GetText, so it is reached only when a data set exists.
    return WithData([&](auto& d) { return GetText(d.DataFileLoc, pDataFileLoc); });
}

STDMETHODIMP CSynaptorData::put_DataFileLoc(BSTR newVal)
{
    return WithData([&](auto& d) {
        // A null BSTR stands for an empty string by COM convention. Using the stored length keeps
        // characters after an embedded null.
        d.DataFileLoc = newVal ? CString(newVal, static_cast<int>(SysStringLen(newVal))) : CString();
        return S_OK;
    });
}

STDMETHODIMP CSynaptorData::get_Symbol(BSTR* pSymbol)
{
    return WithData([&](auto& d) { return GetText(d.Symbol, pSymbol); });
}

STDMETHODIMP CSynaptorData::get_DatesPtr(LONGLONG** pDates)
{
    return Read(pDates, [](auto& d) { return d.GetDates(); });
}

STDMETHODIMP CSynaptorData::get_TimePtr(LONGLONG** pTimes)
{
    return Read(pTimes, [](auto& d) { return d.GetTimes(); });
}

STDMETHODIMP CSynaptorData::get_LastDate(LONGLONG* pLastDate)
{
    return Read(pLastDate, [](auto& d) { return d.LastDate(); });
}

STDMETHODIMP CSynaptorData::get_IndicatorSet(int nSetType, void** pIndicatorSet)
{
    // Type 0 gives the input set and 1 the output set; any other type gives null, still with S_OK.
    return Read(pIndicatorSet, [&](auto& d) -> void* {
        return nSetType == 0 ? d.m_pInputSet : nSetType == 1 ? d.m_pOutputSet : nullptr;
    });
}

STDMETHODIMP CSynaptorData::put_IndicatorSet(int nSetType, void* pIndicatorSet)
{
    // Only the pointer is stored, so the set must outlive its use here and must really be a
    // TNNSet<float>. A type other than 0 or 1 changes nothing and still answers S_OK.
    return WithData([&](auto& d) {
        if (nSetType == 0) d.m_pInputSet = static_cast<TNNSet<float>*>(pIndicatorSet);
        if (nSetType == 1) d.m_pOutputSet = static_cast<TNNSet<float>*>(pIndicatorSet);
        return S_OK;
    });
}

STDMETHODIMP CSynaptorData::get_OutputScaler(int nOutputPos, void** pScaler)
{
    // A position out of range answers S_OK with a null scaler, so the caller must test the pointer
    // and not only the result.
    return Read(pScaler, [&](auto& d) {
        const bool known = nOutputPos >= 0 && nOutputPos < kTrainingTargetCount;
        return known ? d.m_pOutputScalers[nOutputPos] : nullptr;
    });
}

STDMETHODIMP CSynaptorData::put_OutputScaler(int nOutputPos, const void* pScaler)
{
    // A position out of range is ignored with S_OK. The scaler is kept by address and not copied.
    return WithData([&](auto& d) {
        if (nOutputPos >= 0 && nOutputPos < kTrainingTargetCount)
            d.m_pOutputScalers[nOutputPos] = const_cast<void*>(pScaler);
        return S_OK;
    });
}
