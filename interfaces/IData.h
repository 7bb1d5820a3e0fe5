// IData: one security's price series (dates, times, prices, volume, open interest), the scaled
// network input and output copies with their scaling records, and the series' properties. All
// callers run in the same process; arrays and records are handed out by address.
#pragma once

#include "platform/core/Dispatch.h"

// Only pointers to the container appear below, so its definition is not needed here.
class CCOMContainer;

// The first id names the interface to ask for, the second the object to create; a class factory is
// registered under the second.
inline constexpr IID IID_IData = QX_GUID("{E96A18A8-B7AD-4F8F-B7CD-4C5AB0BAA7AB}");
inline constexpr CLSID CLSID_Data = QX_GUID("{0AAE13F2-2C78-4869-853F-4BDF5682ED2C}");

// Data-type codes: which holder of the object is in use.
enum : int { DATA_TYPE_FLOAT = 10, DATA_TYPE_DOUBLE = 11 };

// Dispatch ids, in the interface's member order.
enum : DISPID {
    // Only the first id is written out and each later one is one higher, so HasClose is 8 and
    // SetFPos is 85. An id inserted in the middle would renumber all that follow and break clients
    // that stored them. A property's get and put share one id.
    DISPID_DATA_Entries = 1,
    DISPID_DATA_ClearMemory,
    DISPID_DATA_CreateMemory,
    DISPID_DATA_StockSymbol,
    DISPID_DATA_DataPath,
    DISPID_DATA_StripedPath,
    DISPID_DATA_SetDPos,
    DISPID_DATA_HasClose,
    DISPID_DATA_HasOpen,
    DISPID_DATA_HasVolume,
    DISPID_DATA_HasHigh,
    DISPID_DATA_HasLow,
    DISPID_DATA_HasDate,
    DISPID_DATA_HasTime,
    DISPID_DATA_HasOpenInterest,
    DISPID_DATA_ReverseOrder,
    DISPID_DATA_SecurityType,
    DISPID_DATA_SetTo,
    DISPID_DATA_FilePath,
    // This group gives the addresses of the series arrays. They can be read but not replaced, so
    // they have no put.
    DISPID_DATA_ClosePtr,
    DISPID_DATA_OpenPtr,
    DISPID_DATA_HighPtr,
    DISPID_DATA_LowPtr,
    DISPID_DATA_VolumePtr,
    DISPID_DATA_DatesPtr,
    DISPID_DATA_OpenInterestPtr,
    DISPID_DATA_Initialize,
    DISPID_DATA_Initialized,
    // For the array addresses the output group comes before the input group; for the scalers
    // further down it is the other way round. Open interest has no scaled copy in either.
    DISPID_DATA_OutputClosePtr,
    DISPID_DATA_OutputOpenPtr,
    DISPID_DATA_OutputHighPtr,
    DISPID_DATA_OutputLowPtr,
    DISPID_DATA_OutputVolumePtr,
    DISPID_DATA_InputClosePtr,
    DISPID_DATA_InputOpenPtr,
    DISPID_DATA_InputHighPtr,
    DISPID_DATA_InputLowPtr,
    DISPID_DATA_InputVolumePtr,
    DISPID_DATA_CloseInputScaler,
    DISPID_DATA_OpenInputScaler,
    DISPID_DATA_HighInputScaler,
    DISPID_DATA_LowInputScaler,
    DISPID_DATA_VolumeInputScaler,
    DISPID_DATA_CloseOutputScaler,
    DISPID_DATA_OpenOutputScaler,
    DISPID_DATA_HighOutputScaler,
    DISPID_DATA_LowOutputScaler,
    DISPID_DATA_VolumeOutputScaler,
    // There is no id for deleting the close series, and the one for the time series comes much
    // later, as 75.
    DISPID_DATA_DeleteOpen,
    DISPID_DATA_DeleteHigh,
    DISPID_DATA_DeleteLow,
    DISPID_DATA_DeleteVolume,
    DISPID_DATA_DeleteOpenInterest,
    DISPID_DATA_MngdDataEntries,
    DISPID_DATA_CreateDataMemory,
    DISPID_DATA_AssignDataMemory,
    DISPID_DATA_SetInputFlags,
    DISPID_DATA_SetOutputFlags,
    DISPID_DATA_GetInputFlags,
    DISPID_DATA_GetOutputFlags,
    DISPID_DATA_NormalizeDataValues,
    DISPID_DATA_FormatCode,
    DISPID_DATA_Version,
    DISPID_DATA_ResetStandardFlags,
    DISPID_DATA_CleanUp,
    DISPID_DATA_CalculateSecurityType,
    DISPID_DATA_CalculateSecurityTypeFromCode,
    DISPID_DATA_VolumeIsEmpty,
    DISPID_DATA_LoadColumnFormat,
    DISPID_DATA_IsMutualFund,
    DISPID_DATA_LastDate,
    DISPID_DATA_DataProvider,
    // An indexed property: the position of the output is passed along with the call.
    DISPID_DATA_OutputScaler,
    DISPID_DATA_ScalingMethod,
    DISPID_DATA_DeleteTime,
    DISPID_DATA_TimePtr,
    DISPID_DATA_SpecializedData,
    DISPID_DATA_CheckAndCleanVolume,
    DISPID_DATA_UseAdjClose,
    DISPID_DATA_IntervalPeriod,
    DISPID_DATA_IsIntradayData,
    DISPID_DATA_Error,
    DISPID_DATA_IsMetaStockData,
    DISPID_DATA_DataHolder,
    // The float twin of SetDPos, but far from it in number: 85 against 7.
    DISPID_DATA_SetFPos,
};

// The member names of the type library with their dispatch ids.
struct DataDispatchName {
    // Points at a string literal, so it stays valid for the whole run and must not be freed.
    const char* name;
    DISPID id;
};
// Holds one entry per id, in the same order, so entry i has id i + 1: entry 7 is HasClose with id
// 8. A new id needs its own line here, or a lookup by name cannot find it. Names carry no get_ or
// put_, since the kind of call decides between them.
inline constexpr DataDispatchName kDataDispatchNames[] = {
    {"Entries", DISPID_DATA_Entries},
    {"ClearMemory", DISPID_DATA_ClearMemory},
    {"CreateMemory", DISPID_DATA_CreateMemory},
    {"StockSymbol", DISPID_DATA_StockSymbol},
    {"DataPath", DISPID_DATA_DataPath},
    {"StripedPath", DISPID_DATA_StripedPath},
    {"SetDPos", DISPID_DATA_SetDPos},
    {"HasClose", DISPID_DATA_HasClose},
    {"HasOpen", DISPID_DATA_HasOpen},
    {"HasVolume", DISPID_DATA_HasVolume},
    {"HasHigh", DISPID_DATA_HasHigh},
    {"HasLow", DISPID_DATA_HasLow},
    {"HasDate", DISPID_DATA_HasDate},
    {"HasTime", DISPID_DATA_HasTime},
    {"HasOpenInterest", DISPID_DATA_HasOpenInterest},
    {"ReverseOrder", DISPID_DATA_ReverseOrder},
    {"SecurityType", DISPID_DATA_SecurityType},
    {"SetTo", DISPID_DATA_SetTo},
    {"FilePath", DISPID_DATA_FilePath},
    {"ClosePtr", DISPID_DATA_ClosePtr},
    {"OpenPtr", DISPID_DATA_OpenPtr},
    {"HighPtr", DISPID_DATA_HighPtr},
    {"LowPtr", DISPID_DATA_LowPtr},
    {"VolumePtr", DISPID_DATA_VolumePtr},
    {"DatesPtr", DISPID_DATA_DatesPtr},
    {"OpenInterestPtr", DISPID_DATA_OpenInterestPtr},
    {"Initialize", DISPID_DATA_Initialize},
    {"Initialized", DISPID_DATA_Initialized},
    {"OutputClosePtr", DISPID_DATA_OutputClosePtr},
    {"OutputOpenPtr", DISPID_DATA_OutputOpenPtr},
    {"OutputHighPtr", DISPID_DATA_OutputHighPtr},
    {"OutputLowPtr", DISPID_DATA_OutputLowPtr},
    {"OutputVolumePtr", DISPID_DATA_OutputVolumePtr},
    {"InputClosePtr", DISPID_DATA_InputClosePtr},
    {"InputOpenPtr", DISPID_DATA_InputOpenPtr},
    {"InputHighPtr", DISPID_DATA_InputHighPtr},
    {"InputLowPtr", DISPID_DATA_InputLowPtr},
    {"InputVolumePtr", DISPID_DATA_InputVolumePtr},
    {"CloseInputScaler", DISPID_DATA_CloseInputScaler},
    {"OpenInputScaler", DISPID_DATA_OpenInputScaler},
    {"HighInputScaler", DISPID_DATA_HighInputScaler},
    {"LowInputScaler", DISPID_DATA_LowInputScaler},
    {"VolumeInputScaler", DISPID_DATA_VolumeInputScaler},
    {"CloseOutputScaler", DISPID_DATA_CloseOutputScaler},
    {"OpenOutputScaler", DISPID_DATA_OpenOutputScaler},
    {"HighOutputScaler", DISPID_DATA_HighOutputScaler},
    {"LowOutputScaler", DISPID_DATA_LowOutputScaler},
    {"VolumeOutputScaler", DISPID_DATA_VolumeOutputScaler},
    {"DeleteOpen", DISPID_DATA_DeleteOpen},
    {"DeleteHigh", DISPID_DATA_DeleteHigh},
    {"DeleteLow", DISPID_DATA_DeleteLow},
    {"DeleteVolume", DISPID_DATA_DeleteVolume},
    {"DeleteOpenInterest", DISPID_DATA_DeleteOpenInterest},
    {"MngdDataEntries", DISPID_DATA_MngdDataEntries},
    {"CreateDataMemory", DISPID_DATA_CreateDataMemory},
    {"AssignDataMemory", DISPID_DATA_AssignDataMemory},
    {"SetInputFlags", DISPID_DATA_SetInputFlags},
    {"SetOutputFlags", DISPID_DATA_SetOutputFlags},
    {"GetInputFlags", DISPID_DATA_GetInputFlags},
    {"GetOutputFlags", DISPID_DATA_GetOutputFlags},
    {"NormalizeDataValues", DISPID_DATA_NormalizeDataValues},
    {"FormatCode", DISPID_DATA_FormatCode},
    {"Version", DISPID_DATA_Version},
    {"ResetStandardFlags", DISPID_DATA_ResetStandardFlags},
    {"CleanUp", DISPID_DATA_CleanUp},
    {"CalculateSecurityType", DISPID_DATA_CalculateSecurityType},
    {"CalculateSecurityTypeFromCode", DISPID_DATA_CalculateSecurityTypeFromCode},
    {"VolumeIsEmpty", DISPID_DATA_VolumeIsEmpty},
    {"LoadColumnFormat", DISPID_DATA_LoadColumnFormat},
    {"IsMutualFund", DISPID_DATA_IsMutualFund},
    {"LastDate", DISPID_DATA_LastDate},
    {"DataProvider", DISPID_DATA_DataProvider},
    {"OutputScaler", DISPID_DATA_OutputScaler},
    {"ScalingMethod", DISPID_DATA_ScalingMethod},
    {"DeleteTime", DISPID_DATA_DeleteTime},
    {"TimePtr", DISPID_DATA_TimePtr},
    {"SpecializedData", DISPID_DATA_SpecializedData},
    {"CheckAndCleanVolume", DISPID_DATA_CheckAndCleanVolume},
    {"UseAdjClose", DISPID_DATA_UseAdjClose},
    {"IntervalPeriod", DISPID_DATA_IntervalPeriod},
    {"IsIntradayData", DISPID_DATA_IsIntradayData},
    {"Error", DISPID_DATA_Error},
    {"IsMetaStockData", DISPID_DATA_IsMetaStockData},
    {"DataHolder", DISPID_DATA_DataHolder},
    {"SetFPos", DISPID_DATA_SetFPos},
};

// Arrays come out as void**: a float or a double array by the object's data-type code (dates and
// times are always 64-bit seconds since 1970, local time). Scaling records are the holder's
// TSeriesStats<float> or TSeriesStats<double>. A holder comes out as TDataHolder<T>*.
struct IData : IDispatch {
    // The methods from here on are reached by their position in the table, so existing ones must
    // keep their order and signature, and new ones belong at the end.
    QX_INTERFACE_IID(IID_IData)
    STDMETHOD(get_Entries)(int* pVal) PURE;
    // Shares dispatch id 1 with its getter; a late-bound call tells the two apart by its flags.
    STDMETHOD(put_Entries)(int newVal) PURE;
    STDMETHOD(ClearMemory)() PURE;
    STDMETHOD(CreateMemory)(int nEntries) PURE;
    // By COM rules a string handed out belongs to the caller, who frees it with SysFreeString.
    // This holds for the other BSTR getters too.
    STDMETHOD(get_StockSymbol)(BSTR* pVal) PURE;
    // A string passed in remains the caller's to free after the call.
    STDMETHOD(put_StockSymbol)(BSTR newVal) PURE;
    STDMETHOD(get_DataPath)(BSTR* pVal) PURE;
    STDMETHOD(put_DataPath)(BSTR newVal) PURE;
    // Follows both string rules at once: the caller keeps bstrPath and also frees the result.
    STDMETHOD(StripedPath)(BSTR bstrPath, BSTR* pStripedPath) PURE;
    // Writes one entry at nPos. Prices run close, open, high, low, which is not the usual order of
    // open first; as all are doubles, a swapped pair compiles without a warning. Date and time are
    // passed by address as 64-bit seconds, and nExtraEntries gives the length of pExtra.
    STDMETHOD(SetDPos)
    (int nPos, const LONGLONG* pDate, const LONGLONG* pTime, double dClose, double dOpen, double dHigh,
     double dLow, double dVolume, double dOpenInterest, const double* pExtra, int nExtraEntries) PURE;
    // The Has flags are plain int and not BOOL, so a caller needs an int variable to receive one.
    STDMETHOD(get_HasClose)(int* pVal) PURE;
    STDMETHOD(put_HasClose)(int newVal) PURE;
    STDMETHOD(get_HasOpen)(int* pVal) PURE;
    STDMETHOD(put_HasOpen)(int newVal) PURE;
    STDMETHOD(get_HasVolume)(int* pVal) PURE;
    STDMETHOD(put_HasVolume)(int newVal) PURE;
    STDMETHOD(get_HasHigh)(int* pVal) PURE;
    STDMETHOD(put_HasHigh)(int newVal) PURE;
    STDMETHOD(get_HasLow)(int* pVal) PURE;
    STDMETHOD(put_HasLow)(int newVal) PURE;
    STDMETHOD(get_HasDate)(int* pVal) PURE;
    STDMETHOD(put_HasDate)(int newVal) PURE;
    STDMETHOD(get_HasTime)(int* pVal) PURE;
    STDMETHOD(put_HasTime)(int newVal) PURE;
    STDMETHOD(get_HasOpenInterest)(int* pVal) PURE;
    STDMETHOD(put_HasOpenInterest)(int newVal) PURE;
    STDMETHOD(ReverseOrder)() PURE;
    STDMETHOD(get_SecurityType)(int* pVal) PURE;
    STDMETHOD(put_SecurityType)(int newVal) PURE;
    // Takes the container that holds the other object, not that object's IData pointer.
    STDMETHOD(SetTo)(CCOMContainer* pOtherCOMContainer) PURE;
    STDMETHOD(get_FilePath)(BSTR* pVal) PURE;
    STDMETHOD(put_FilePath)(BSTR newVal) PURE;
    // Gives an address inside this process, to be cast by the data-type code: float* for 10,
    // double* for 11. With the wrong cast two neighbouring floats would be read as one double. The
    // array stays the object's, so the caller must not free it.
    STDMETHOD(get_ClosePtr)(void** pVal) PURE;
    STDMETHOD(get_OpenPtr)(void** pVal) PURE;
    STDMETHOD(get_HighPtr)(void** pVal) PURE;
    STDMETHOD(get_LowPtr)(void** pVal) PURE;
    STDMETHOD(get_VolumePtr)(void** pVal) PURE;
    // Typed, unlike the price arrays, because dates are 64-bit whatever the data-type code.
    STDMETHOD(get_DatesPtr)(LONGLONG** pVal) PURE;
    STDMETHOD(get_OpenInterestPtr)(void** pVal) PURE;
    // The data-type code given here decides how every void* array and scaling record is to be
    // read. The interface has no getter for it, so the caller must remember whether it passed 10
    // or 11.
    STDMETHOD(Initialize)
    (int nDataType, int nEntries, int nIntervalPeriod, BOOL bIntradayData, BSTR bstrDataPath,
     BSTR bstrFilePath, BSTR bstrStockSymbol) PURE;
    STDMETHOD(get_Initialized)(int* pVal) PURE;
    // The scaled copies are separate from the series above: a value read here is in network scale
    // and needs the matching output scaler to become a price again.
    STDMETHOD(get_OutputClosePtr)(void** pVal) PURE;
    STDMETHOD(get_OutputOpenPtr)(void** pVal) PURE;
    STDMETHOD(get_OutputHighPtr)(void** pVal) PURE;
    STDMETHOD(get_OutputLowPtr)(void** pVal) PURE;
    STDMETHOD(get_OutputVolumePtr)(void** pVal) PURE;
    STDMETHOD(get_InputClosePtr)(void** pVal) PURE;
    STDMETHOD(get_InputOpenPtr)(void** pVal) PURE;
    STDMETHOD(get_InputHighPtr)(void** pVal) PURE;
    STDMETHOD(get_InputLowPtr)(void** pVal) PURE;
    STDMETHOD(get_InputVolumePtr)(void** pVal) PURE;
    // The record's type follows the data-type code: TSeriesStats<float> for 10,
    // TSeriesStats<double> for 11.
    STDMETHOD(get_CloseInputScaler)(void** pVal) PURE;
    // The compiler cannot check what lies behind the void pointer. A double record given to an
    // object in float form would be read with the wrong layout, so match the data-type code first.
    STDMETHOD(put_CloseInputScaler)(const void* newVal) PURE;
    STDMETHOD(get_OpenInputScaler)(void** pVal) PURE;
    STDMETHOD(put_OpenInputScaler)(const void* newVal) PURE;
    STDMETHOD(get_HighInputScaler)(void** pVal) PURE;
    STDMETHOD(put_HighInputScaler)(const void* newVal) PURE;
    STDMETHOD(get_LowInputScaler)(void** pVal) PURE;
    STDMETHOD(put_LowInputScaler)(const void* newVal) PURE;
    STDMETHOD(get_VolumeInputScaler)(void** pVal) PURE;
    STDMETHOD(put_VolumeInputScaler)(const void* newVal) PURE;
    // Kept apart from the input scaler of the same series, so input and output may be scaled by
    // different records.
    STDMETHOD(get_CloseOutputScaler)(void** pVal) PURE;
    STDMETHOD(put_CloseOutputScaler)(const void* newVal) PURE;
    STDMETHOD(get_OpenOutputScaler)(void** pVal) PURE;
    STDMETHOD(put_OpenOutputScaler)(const void* newVal) PURE;
    STDMETHOD(get_HighOutputScaler)(void** pVal) PURE;
    STDMETHOD(put_HighOutputScaler)(const void* newVal) PURE;
    STDMETHOD(get_LowOutputScaler)(void** pVal) PURE;
    STDMETHOD(put_LowOutputScaler)(const void* newVal) PURE;
    STDMETHOD(get_VolumeOutputScaler)(void** pVal) PURE;
    STDMETHOD(put_VolumeOutputScaler)(const void* newVal) PURE;
    // Array addresses are raw pointers that nothing keeps valid, so one fetched earlier should not
    // be used after its series is deleted. The close series has no such method.
    STDMETHOD(DeleteOpen)() PURE;
    STDMETHOD(DeleteHigh)() PURE;
    STDMETHOD(DeleteLow)() PURE;
    STDMETHOD(DeleteVolume)() PURE;
    STDMETHOD(DeleteOpenInterest)() PURE;
    STDMETHOD(get_MngdDataEntries)(int* pVal) PURE;
    // Takes a count of its own, as CreateMemory does; get_MngdDataEntries reads such a count back
    // but has no put.
    STDMETHOD(CreateDataMemory)(int nDataEntries) PURE;
    STDMETHOD(AssignDataMemory)() PURE;
    // Close comes first, then open, high, low, volume. SetInputFlags(TRUE, FALSE, FALSE, FALSE,
    // TRUE) therefore names close and volume; with five BOOLs in a row a wrong order goes
    // unnoticed by the compiler.
    STDMETHOD(SetInputFlags)(BOOL bClose, BOOL bOpen, BOOL bHigh, BOOL bLow, BOOL bVolume) PURE;
    STDMETHOD(SetOutputFlags)(BOOL bClose, BOOL bOpen, BOOL bHigh, BOOL bLow, BOOL bVolume) PURE;
    // Returns the five flags in the order in which SetInputFlags takes them, each through its own
    // pointer.
    STDMETHOD(GetInputFlags)(BOOL* pClose, BOOL* pOpen, BOOL* pHigh, BOOL* pLow, BOOL* pVolume) PURE;
    STDMETHOD(GetOutputFlags)(BOOL* pClose, BOOL* pOpen, BOOL* pHigh, BOOL* pLow, BOOL* pVolume) PURE;
    STDMETHOD(NormalizeDataValues)() PURE;
    STDMETHOD(get_FormatCode)(BSTR* pVal) PURE;
    STDMETHOD(put_FormatCode)(BSTR newVal) PURE;
    // Read-only: there is no matching put.
    STDMETHOD(get_Version)(double* pVal) PURE;
    STDMETHOD(ResetStandardFlags)() PURE;
    STDMETHOD(CleanUp)() PURE;
    STDMETHOD(CalculateSecurityType)() PURE;
    STDMETHOD(CalculateSecurityTypeFromCode)() PURE;
    // The answer is in *pEmpty. The HRESULT only tells how the call went, so testing it alone
    // would mistake success for an empty volume.
    STDMETHOD(VolumeIsEmpty)(BOOL* pEmpty) PURE;
    // pFieldTypes has room for at least 15 column type codes.
    STDMETHOD(LoadColumnFormat)(int* pFieldTypes) PURE;
    // As with VolumeIsEmpty, the answer is the BOOL and not the return code.
    STDMETHOD(IsMutualFund)(BOOL* pMutualFund) PURE;
    // A single 64-bit time in seconds since 1970, local time: 86400 is midnight on 2 January 1970.
    // Comparing it with a UTC time would be off by the zone's offset.
    STDMETHOD(LastDate)(LONGLONG* pLastDate) PURE;
    STDMETHOD(get_DataProvider)(int* pVal) PURE;
    STDMETHOD(put_DataProvider)(int newVal) PURE;
    // Reaches an output scaler by number instead of by series name. It only reads; records are set
    // through the named put methods. The result needs the same cast by data-type code.
    STDMETHOD(get_OutputScaler)(int nOutputPos, void** pVal) PURE;
    STDMETHOD(get_ScalingMethod)(int* pVal) PURE;
    STDMETHOD(put_ScalingMethod)(int newVal) PURE;
    STDMETHOD(DeleteTime)() PURE;
    // A 64-bit array like the dates, separate from them, so it is fetched by its own call.
    STDMETHOD(get_TimePtr)(LONGLONG** pVal) PURE;
    STDMETHOD(get_SpecializedData)(int* pVal) PURE;
    STDMETHOD(put_SpecializedData)(int newVal) PURE;
    STDMETHOD(CheckAndCleanVolume)() PURE;
    STDMETHOD(get_UseAdjClose)(int* pVal) PURE;
    STDMETHOD(put_UseAdjClose)(int newVal) PURE;
    // The same setting as Initialize's nIntervalPeriod, open to change on its own; the intraday
    // flag below likewise matches bIntradayData.
    STDMETHOD(get_IntervalPeriod)(int* pVal) PURE;
    STDMETHOD(put_IntervalPeriod)(int newVal) PURE;
    STDMETHOD(get_IsIntradayData)(int* pVal) PURE;
    STDMETHOD(put_IsIntradayData)(int newVal) PURE;
    // An error value that belongs to the object and can be read and set, apart from the HRESULT
    // each call returns.
    STDMETHOD(get_Error)(int* pVal) PURE;
    STDMETHOD(put_Error)(int newVal) PURE;
    STDMETHOD(get_IsMetaStockData)(int* pVal) PURE;
    STDMETHOD(put_IsMetaStockData)(int newVal) PURE;
    // Hands out the whole holder and not a single array. Cast it to TDataHolder<float>* or
    // TDataHolder<double>* to suit the type asked for; a wrong cast compiles but reads the wrong
    // layout.
    STDMETHOD(DataHolder)(SHORT sDataHolderType, void** pDataHolder) PURE;
    // The same parameters in the same order as SetDPos, with float values. A float holds about
    // seven digits, so a volume of 16777217 arrives as 16777216; use SetDPos where that matters.
    STDMETHOD(SetFPos)
    (int nPos, const LONGLONG* pDate, const LONGLONG* pTime, float fClose, float fOpen, float fHigh,
     float fLow, float fVolume, float fOpenInterest, const float* pExtra, int nExtraEntries) PURE;
};
