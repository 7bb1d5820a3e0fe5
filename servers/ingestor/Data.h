// CData: the Data object, one security's price series in a float or a double holder.
#pragma once

#include "interfaces/IData.h"
#include "interfaces/TDataHolder.h"
#include "platform/core/ComModule.h"
#include "platform/core/String.h"
#include "platform/core/Sync.h"

// The module's version, answered by IData::Version.
constexpr double kIngestorVersion = 3.4;

// Keeps a float holder and a double holder side by side, with m_nDataType telling which one is in
// use, so callers see one interface whichever element type the series has. The public methods are
// COM entry points. The private templates carry the per-type work, and the Get, Put and Delete
// helpers take a member pointer or a selector so that many near-identical accessors can share
// code.
class CData : public CComEarlyBoundObject<IData, ISupportErrorInfo> {
public:
    CData();
    ~CData() override;

    // IDispatch: names resolve through the type library's table; late-bound calls are not served.
    STDMETHODIMP GetIDsOfNames(REFIID reserved, LPOLESTR* names, UINT count, LCID locale,
                               DISPID* ids) override;
    STDMETHODIMP InterfaceSupportsErrorInfo(REFIID iid) override;

    STDMETHODIMP get_Entries(int* pVal) override;
    // The count has two meanings during a CSV load. After CreateMemory the loader reads it as the
    // room available, and once the bars are in it writes back the number stored, say 250 made and
    // 248 kept. Writing 0 is how the loader empties the series after a failure.
    STDMETHODIMP put_Entries(int newVal) override;
    STDMETHODIMP ClearMemory() override;
    // The CSV loader calls this after ResetStandardFlags with the table's line count, which is
    // enough because a line yields at most one bar.
    STDMETHODIMP CreateMemory(int nEntries) override;
    STDMETHODIMP get_StockSymbol(BSTR* pVal) override;
    STDMETHODIMP put_StockSymbol(BSTR newVal) override;
    STDMETHODIMP get_DataPath(BSTR* pVal) override;
    STDMETHODIMP put_DataPath(BSTR newVal) override;
    STDMETHODIMP StripedPath(BSTR bstrPath, BSTR* pStripedPath) override;
    // Takes one bar as doubles whatever holder is in use, so the caller need not know the element
    // type. The loader passes a null pTime for a bar without a time of day, and null with a count
    // of 0 for the extra values.
    STDMETHODIMP SetDPos(int nPos, const LONGLONG* pDate, const LONGLONG* pTime, double dClose, double dOpen,
                         double dHigh, double dLow, double dVolume, double dOpenInterest,
                         const double* pExtra, int nExtraEntries) override;
    STDMETHODIMP get_HasClose(int* pVal) override;
    // The loader sets the Has flags from the header's columns once the bars are stored; an
    // adjusted close column counts as a close.
    STDMETHODIMP put_HasClose(int newVal) override;
    STDMETHODIMP get_HasOpen(int* pVal) override;
    STDMETHODIMP put_HasOpen(int newVal) override;
    STDMETHODIMP get_HasVolume(int* pVal) override;
    STDMETHODIMP put_HasVolume(int newVal) override;
    STDMETHODIMP get_HasHigh(int* pVal) override;
    STDMETHODIMP put_HasHigh(int newVal) override;
    STDMETHODIMP get_HasLow(int* pVal) override;
    STDMETHODIMP put_HasLow(int newVal) override;
    STDMETHODIMP get_HasDate(int* pVal) override;
    STDMETHODIMP put_HasDate(int newVal) override;
    STDMETHODIMP get_HasTime(int* pVal) override;
    STDMETHODIMP put_HasTime(int newVal) override;
    STDMETHODIMP get_HasOpenInterest(int* pVal) override;
    STDMETHODIMP put_HasOpenInterest(int newVal) override;
    // The CSV loader stores its bars newest first and calls this to get the oldest-first order
    // that its volume differencing needs.
    STDMETHODIMP ReverseOrder() override;
    STDMETHODIMP get_SecurityType(int* pVal) override;
    // The loader treats 3 as a future. A series whose calculated type is 1 loses its open, high,
    // low and volume, and a type above 4 read from the header makes the loader refuse the file.
    STDMETHODIMP put_SecurityType(int newVal) override;
    STDMETHODIMP SetTo(CCOMContainer* pOtherCOMContainer) override;
    STDMETHODIMP get_FilePath(BSTR* pVal) override;
    STDMETHODIMP put_FilePath(BSTR newVal) override;
    // Untyped because the elements are float or double depending on the data type. The caller must
    // cast to the matching type, since the pointer itself does not tell which it is. Dates and
    // times are LONGLONG either way and come typed.
    STDMETHODIMP get_ClosePtr(void** pVal) override;
    STDMETHODIMP get_OpenPtr(void** pVal) override;
    STDMETHODIMP get_HighPtr(void** pVal) override;
    STDMETHODIMP get_LowPtr(void** pVal) override;
    STDMETHODIMP get_VolumePtr(void** pVal) override;
    STDMETHODIMP get_DatesPtr(LONGLONG** pVal) override;
    STDMETHODIMP get_OpenInterestPtr(void** pVal) override;
    STDMETHODIMP Initialize(int nDataType, int nEntries, int nIntervalPeriod, BOOL bIntradayData,
                            BSTR bstrDataPath, BSTR bstrFilePath, BSTR bstrStockSymbol) override;
    // The loader refuses to run until this answers nonzero, so Initialize has to come before a
    // load.
    STDMETHODIMP get_Initialized(int* pVal) override;
    STDMETHODIMP get_OutputClosePtr(void** pVal) override;
    STDMETHODIMP get_OutputOpenPtr(void** pVal) override;
    STDMETHODIMP get_OutputHighPtr(void** pVal) override;
    STDMETHODIMP get_OutputLowPtr(void** pVal) override;
    STDMETHODIMP get_OutputVolumePtr(void** pVal) override;
    STDMETHODIMP get_InputClosePtr(void** pVal) override;
    STDMETHODIMP get_InputOpenPtr(void** pVal) override;
    STDMETHODIMP get_InputHighPtr(void** pVal) override;
    STDMETHODIMP get_InputLowPtr(void** pVal) override;
    STDMETHODIMP get_InputVolumePtr(void** pVal) override;
    STDMETHODIMP get_CloseInputScaler(void** pVal) override;
    STDMETHODIMP put_CloseInputScaler(const void* newVal) override;
    STDMETHODIMP get_OpenInputScaler(void** pVal) override;
    STDMETHODIMP put_OpenInputScaler(const void* newVal) override;
    STDMETHODIMP get_HighInputScaler(void** pVal) override;
    STDMETHODIMP put_HighInputScaler(const void* newVal) override;
    STDMETHODIMP get_LowInputScaler(void** pVal) override;
    STDMETHODIMP put_LowInputScaler(const void* newVal) override;
    STDMETHODIMP get_VolumeInputScaler(void** pVal) override;
    STDMETHODIMP put_VolumeInputScaler(const void* newVal) override;
    STDMETHODIMP get_CloseOutputScaler(void** pVal) override;
    STDMETHODIMP put_CloseOutputScaler(const void* newVal) override;
    STDMETHODIMP get_OpenOutputScaler(void** pVal) override;
    STDMETHODIMP put_OpenOutputScaler(const void* newVal) override;
    STDMETHODIMP get_HighOutputScaler(void** pVal) override;
    STDMETHODIMP put_HighOutputScaler(const void* newVal) override;
    STDMETHODIMP get_LowOutputScaler(void** pVal) override;
    STDMETHODIMP put_LowOutputScaler(const void* newVal) override;
    STDMETHODIMP get_VolumeOutputScaler(void** pVal) override;
    STDMETHODIMP put_VolumeOutputScaler(const void* newVal) override;
    // The loader uses the Delete methods after the bars are stored, to drop series the security
    // type has no use for, and then calls CleanUp and recalculates the type.
    STDMETHODIMP DeleteOpen() override;
    STDMETHODIMP DeleteHigh() override;
    STDMETHODIMP DeleteLow() override;
    STDMETHODIMP DeleteVolume() override;
    STDMETHODIMP DeleteOpenInterest() override;
    STDMETHODIMP get_MngdDataEntries(int* pVal) override;
    STDMETHODIMP CreateDataMemory(int nDataEntries) override;
    STDMETHODIMP AssignDataMemory() override;
    // The flags come in the order close, open, high, low, volume, the same as in a FlagBlock. All
    // four flag methods must keep that order.
    STDMETHODIMP SetInputFlags(BOOL bClose, BOOL bOpen, BOOL bHigh, BOOL bLow, BOOL bVolume) override;
    STDMETHODIMP SetOutputFlags(BOOL bClose, BOOL bOpen, BOOL bHigh, BOOL bLow, BOOL bVolume) override;
    STDMETHODIMP GetInputFlags(BOOL* pClose, BOOL* pOpen, BOOL* pHigh, BOOL* pLow, BOOL* pVolume) override;
    STDMETHODIMP GetOutputFlags(BOOL* pClose, BOOL* pOpen, BOOL* pHigh, BOOL* pLow, BOOL* pVolume) override;
    STDMETHODIMP NormalizeDataValues() override;
    STDMETHODIMP get_FormatCode(BSTR* pVal) override;
    // The loader writes the code built from the column types here before it calls
    // CalculateSecurityTypeFromCode, so a changed header has to reach this property first.
    STDMETHODIMP put_FormatCode(BSTR newVal) override;
    STDMETHODIMP get_Version(double* pVal) override;
    STDMETHODIMP ResetStandardFlags() override;
    STDMETHODIMP CleanUp() override;
    STDMETHODIMP CalculateSecurityType() override;
    STDMETHODIMP CalculateSecurityTypeFromCode() override;
    STDMETHODIMP VolumeIsEmpty(BOOL* pEmpty) override;
    STDMETHODIMP LoadColumnFormat(int* pFieldTypes) override;
    STDMETHODIMP IsMutualFund(BOOL* pMutualFund) override;
    STDMETHODIMP LastDate(LONGLONG* pLastDate) override;
    STDMETHODIMP get_DataProvider(int* pVal) override;
    STDMETHODIMP put_DataProvider(int newVal) override;
    STDMETHODIMP get_OutputScaler(int nOutputPos, void** pVal) override;
    STDMETHODIMP get_ScalingMethod(int* pVal) override;
    STDMETHODIMP put_ScalingMethod(int newVal) override;
    STDMETHODIMP DeleteTime() override;
    STDMETHODIMP get_TimePtr(LONGLONG** pVal) override;
    STDMETHODIMP get_SpecializedData(int* pVal) override;
    // Cleared at the start of a load and from then on only raised by the loader's steps, for
    // example for a read-only file or a series with times.
    STDMETHODIMP put_SpecializedData(int newVal) override;
    STDMETHODIMP CheckAndCleanVolume() override;
    STDMETHODIMP get_UseAdjClose(int* pVal) override;
    STDMETHODIMP put_UseAdjClose(int newVal) override;
    STDMETHODIMP get_IntervalPeriod(int* pVal) override;
    // Minutes per bar. The loader writes 0 for a series without times.
    STDMETHODIMP put_IntervalPeriod(int newVal) override;
    STDMETHODIMP get_IsIntradayData(int* pVal) override;
    STDMETHODIMP put_IsIntradayData(int newVal) override;
    STDMETHODIMP get_Error(int* pVal) override;
    STDMETHODIMP put_Error(int newVal) override;
    STDMETHODIMP get_IsMetaStockData(int* pVal) override;
    STDMETHODIMP put_IsMetaStockData(int newVal) override;
    STDMETHODIMP DataHolder(SHORT sDataHolderType, void** pDataHolder) override;
    STDMETHODIMP SetFPos(int nPos, const LONGLONG* pDate, const LONGLONG* pTime, float fClose, float fOpen,
                         float fHigh, float fLow, float fVolume, float fOpenInterest, const float* pExtra,
                         int nExtraEntries) override;

    // The conversion factor in use for the current symbol and interval.
    double GetConversionFactor() const { return m_dConversionFactor; }
    // Entries the current holder's data arrays were made for (each holds that many plus the spare
    // entries); 0 without arrays.
    int GetAllocatedEntries() const;

private:
    // Picks the holder by element type at compile time, so templated code needs no test of
    // m_nDataType for each access.
    template <class T> TDataHolder<T>& Holder();
    // A reference, so that an allocation can record its size in the member belonging to T and
    // later code can check against it.
    template <class T> int& AllocatedFor();
    template <class T> int& ManagedAllocatedFor();
    // Runs f on the holder named by the data-type code; false for any other code.
    template <class F> bool WithHolder(F&& f);
    // The input or output flag block (close, open, high, low, volume) of the active holder.
    using FlagBlock = int (TDataFlags::*)[kScaledSeries];
    // The reference to an array fixes its length at kScaledSeries; an array of any other length
    // does not compile.
    HRESULT StoreFlags(FlagBlock block, const BOOL (&values)[kScaledSeries]);
    HRESULT LoadFlags(FlagBlock block, BOOL* const (&outs)[kScaledSeries]);

    template <class T> void FreeData(TDataHolder<T>& h);
    template <class T> void FreeScaled(TDataHolder<T>& h);
    template <class T> void FreeAll(TDataHolder<T>& h);
    template <class T> HRESULT DoCreateMemory(int nEntries);
    template <class T> HRESULT DoCreateDataMemory(int nDataEntries);
    template <class T> void DoAssignDataMemory();
    template <class T> void DoNormalize();
    template <class T> void DoCleanUp();
    template <class T> HRESULT DoSetTo(IData* source);
    // V is the type of the incoming values and T that of the holder, kept apart so that doubles
    // can be stored in a float holder and floats in a double one.
    template <class T, class V>
    HRESULT StorePosition(int nPos, const LONGLONG* pDate, const LONGLONG* pTime, V close, V open, V high,
                          V low, V volume, V openInterest, const V* pExtra, int nExtraEntries);

    void LoadConversionFactor();
    int SecurityTypeFromFlags(const TDataFlags& flags) const;
    // A pointer to a TDataFlags member names the flag, so one pair of helpers can serve many Has
    // accessors.
    HRESULT GetFlag(int TDataFlags::*flag, int* pVal);
    HRESULT PutFlag(int TDataFlags::*flag, int newVal);
    template <class T> int UsableEntries();
    template <class Sel> HRESULT GetArrayOf(Sel select, void** pVal);
    template <class Sel> HRESULT GetScalerOf(Sel select, void** pVal);
    template <class Sel> HRESULT PutScalerOf(Sel select, const void* newVal);
    template <class Sel> HRESULT DeleteSeriesOf(Sel select, int TDataFlags::*flag);

    CCriticalSection m_Lock;
    int m_nSecurityType = 0;
    int m_nDataProvider = 0;
    int m_nError = 0;
    // Both holders live as long as the object. Only the one matching m_nDataType is current, and
    // each has its own allocation counts below.
    TDataHolder<float> m_FloatHolder;
    TDataHolder<double> m_DoubleHolder;
    int m_nDataType = DATA_TYPE_DOUBLE;
    // On by default: a loader that reads 1 here replaces the close by the adjusted close, where
    // the file has one, and rescales open, high and low to match.
    int m_bUseAdjClose = 1;
    double m_dConversionFactor = 1.0;
    CString m_strDataPath;
    CString m_strFilePath;
    CString m_strStockSymbol;
    int m_nIntervalPeriod = 0;
    int m_bIntradayData = 0;
    int m_bInitialized = 0;
    int m_nScalingMethod = 5;
    CString m_strFormatCode;
    int m_nColumnCount = 0;

    // What the last allocations were made for, so an entry count or a copy never runs past them.
    int m_nFloatAllocated = 0;
    int m_nDoubleAllocated = 0;
    // Counted apart from the data arrays above, since CreateDataMemory takes an entry count of its
    // own that may differ from the one given to CreateMemory.
    int m_nFloatMngdAllocated = 0;
    int m_nDoubleMngdAllocated = 0;
};
