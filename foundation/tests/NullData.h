// An IData whose members all answer E_NOTIMPL, for fakes that need only a few of them.
#pragma once

#include "interfaces/IData.h"

// A fake derives from this and overrides the members its code under test calls; the rest report
// failure, so FAILED() holds for them. The struct has no state, and override on each member makes
// a changed signature in IData a build error here instead of a silently hidden function.
struct CNullData : IData {
    // The pointer is not written through, here or in the other getters. The caller's variable
    // keeps its earlier value, so a test that ignores the result sees whatever it put there.
    STDMETHODIMP get_Entries(int*) override { return E_NOTIMPL; }
    // Nothing is remembered: after this call the matching getter still fails. A fake that needs a
    // round trip must override both and hold the value itself.
    STDMETHODIMP put_Entries(int) override { return E_NOTIMPL; }
    STDMETHODIMP ClearMemory() override { return E_NOTIMPL; }
    // Allocates nothing, so the pointer getters further down have no arrays to offer afterwards.
    STDMETHODIMP CreateMemory(int) override { return E_NOTIMPL; }
    // No string is allocated. A caller that frees the result regardless must have set its BSTR to
    // null beforehand.
    STDMETHODIMP get_StockSymbol(BSTR*) override { return E_NOTIMPL; }
    // The string is neither read nor freed, so it remains the caller's to release.
    STDMETHODIMP put_StockSymbol(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP get_DataPath(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP put_DataPath(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP StripedPath(BSTR, BSTR*) override { return E_NOTIMPL; }
    // The bar is dropped. The parameters are left unnamed because nothing uses them, which also
    // avoids unused parameter warnings.
    STDMETHODIMP SetDPos(int, const LONGLONG*, const LONGLONG*, double, double, double, double, double,
                         double, const double*, int) override
    {
        return E_NOTIMPL;
    }
    // A failure is not the same as an answer of 0. Code that treats a missing column and a failed
    // query differently needs a fake that overrides this getter.
    STDMETHODIMP get_HasClose(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_HasClose(int) override { return E_NOTIMPL; }
    STDMETHODIMP get_HasOpen(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_HasOpen(int) override { return E_NOTIMPL; }
    STDMETHODIMP get_HasVolume(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_HasVolume(int) override { return E_NOTIMPL; }
    STDMETHODIMP get_HasHigh(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_HasHigh(int) override { return E_NOTIMPL; }
    STDMETHODIMP get_HasLow(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_HasLow(int) override { return E_NOTIMPL; }
    STDMETHODIMP get_HasDate(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_HasDate(int) override { return E_NOTIMPL; }
    STDMETHODIMP get_HasTime(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_HasTime(int) override { return E_NOTIMPL; }
    STDMETHODIMP get_HasOpenInterest(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_HasOpenInterest(int) override { return E_NOTIMPL; }
    STDMETHODIMP ReverseOrder() override { return E_NOTIMPL; }
    STDMETHODIMP get_SecurityType(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_SecurityType(int) override { return E_NOTIMPL; }
    // The container is not touched or kept, so its lifetime does not matter to this object.
    STDMETHODIMP SetTo(CCOMContainer*) override { return E_NOTIMPL; }
    STDMETHODIMP get_FilePath(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP put_FilePath(BSTR) override { return E_NOTIMPL; }
    // The void pointer hides the element type, so a fake that hands out an array must use the type
    // its reader casts to; the compiler cannot check it.
    STDMETHODIMP get_ClosePtr(void**) override { return E_NOTIMPL; }
    STDMETHODIMP get_OpenPtr(void**) override { return E_NOTIMPL; }
    STDMETHODIMP get_HighPtr(void**) override { return E_NOTIMPL; }
    STDMETHODIMP get_LowPtr(void**) override { return E_NOTIMPL; }
    STDMETHODIMP get_VolumePtr(void**) override { return E_NOTIMPL; }
    // Unlike the price columns, dates have a typed pointer, and an override with void** would not
    // compile.
    STDMETHODIMP get_DatesPtr(LONGLONG**) override { return E_NOTIMPL; }
    STDMETHODIMP get_OpenInterestPtr(void**) override { return E_NOTIMPL; }
    // Code that gives up when initialization fails gets no further than this, so a fake for such
    // code has to override it even if the arguments are of no interest.
    STDMETHODIMP Initialize(int, int, int, BOOL, BSTR, BSTR, BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP get_Initialized(int*) override { return E_NOTIMPL; }
    // The output and input pointers are separate members from the plain ones above. Overriding
    // get_ClosePtr does not make these succeed.
    STDMETHODIMP get_OutputClosePtr(void**) override { return E_NOTIMPL; }
    STDMETHODIMP get_OutputOpenPtr(void**) override { return E_NOTIMPL; }
    STDMETHODIMP get_OutputHighPtr(void**) override { return E_NOTIMPL; }
    STDMETHODIMP get_OutputLowPtr(void**) override { return E_NOTIMPL; }
    STDMETHODIMP get_OutputVolumePtr(void**) override { return E_NOTIMPL; }
    STDMETHODIMP get_InputClosePtr(void**) override { return E_NOTIMPL; }
    STDMETHODIMP get_InputOpenPtr(void**) override { return E_NOTIMPL; }
    STDMETHODIMP get_InputHighPtr(void**) override { return E_NOTIMPL; }
    STDMETHODIMP get_InputLowPtr(void**) override { return E_NOTIMPL; }
    STDMETHODIMP get_InputVolumePtr(void**) override { return E_NOTIMPL; }
    // The getter fills a void**, while the setter takes a const void*. Neither does anything here,
    // so a scaler passed in is not copied, kept or freed.
    STDMETHODIMP get_CloseInputScaler(void**) override { return E_NOTIMPL; }
    STDMETHODIMP put_CloseInputScaler(const void*) override { return E_NOTIMPL; }
    STDMETHODIMP get_OpenInputScaler(void**) override { return E_NOTIMPL; }
    STDMETHODIMP put_OpenInputScaler(const void*) override { return E_NOTIMPL; }
    STDMETHODIMP get_HighInputScaler(void**) override { return E_NOTIMPL; }
    STDMETHODIMP put_HighInputScaler(const void*) override { return E_NOTIMPL; }
    STDMETHODIMP get_LowInputScaler(void**) override { return E_NOTIMPL; }
    STDMETHODIMP put_LowInputScaler(const void*) override { return E_NOTIMPL; }
    STDMETHODIMP get_VolumeInputScaler(void**) override { return E_NOTIMPL; }
    STDMETHODIMP put_VolumeInputScaler(const void*) override { return E_NOTIMPL; }
    STDMETHODIMP get_CloseOutputScaler(void**) override { return E_NOTIMPL; }
    STDMETHODIMP put_CloseOutputScaler(const void*) override { return E_NOTIMPL; }
    STDMETHODIMP get_OpenOutputScaler(void**) override { return E_NOTIMPL; }
    STDMETHODIMP put_OpenOutputScaler(const void*) override { return E_NOTIMPL; }
    STDMETHODIMP get_HighOutputScaler(void**) override { return E_NOTIMPL; }
    STDMETHODIMP put_HighOutputScaler(const void*) override { return E_NOTIMPL; }
    STDMETHODIMP get_LowOutputScaler(void**) override { return E_NOTIMPL; }
    STDMETHODIMP put_LowOutputScaler(const void*) override { return E_NOTIMPL; }
    STDMETHODIMP get_VolumeOutputScaler(void**) override { return E_NOTIMPL; }
    STDMETHODIMP put_VolumeOutputScaler(const void*) override { return E_NOTIMPL; }
    // There is no buffer to release, and repeated calls give the same answer.
    STDMETHODIMP DeleteOpen() override { return E_NOTIMPL; }
    STDMETHODIMP DeleteHigh() override { return E_NOTIMPL; }
    STDMETHODIMP DeleteLow() override { return E_NOTIMPL; }
    STDMETHODIMP DeleteVolume() override { return E_NOTIMPL; }
    STDMETHODIMP DeleteOpenInterest() override { return E_NOTIMPL; }
    STDMETHODIMP get_MngdDataEntries(int*) override { return E_NOTIMPL; }
    STDMETHODIMP CreateDataMemory(int) override { return E_NOTIMPL; }
    STDMETHODIMP AssignDataMemory() override { return E_NOTIMPL; }
    // All five parameters share a type, so the compiler cannot notice swapped flags. An override
    // should take their order from IData.
    STDMETHODIMP SetInputFlags(BOOL, BOOL, BOOL, BOOL, BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP SetOutputFlags(BOOL, BOOL, BOOL, BOOL, BOOL) override { return E_NOTIMPL; }
    // None of the five targets is written, so they cannot be left partly filled.
    STDMETHODIMP GetInputFlags(BOOL*, BOOL*, BOOL*, BOOL*, BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP GetOutputFlags(BOOL*, BOOL*, BOOL*, BOOL*, BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP NormalizeDataValues() override { return E_NOTIMPL; }
    STDMETHODIMP get_FormatCode(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP put_FormatCode(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP get_Version(double*) override { return E_NOTIMPL; }
    STDMETHODIMP ResetStandardFlags() override { return E_NOTIMPL; }
    STDMETHODIMP CleanUp() override { return E_NOTIMPL; }
    STDMETHODIMP CalculateSecurityType() override { return E_NOTIMPL; }
    STDMETHODIMP CalculateSecurityTypeFromCode() override { return E_NOTIMPL; }
    // Two answers are involved, the HRESULT and the BOOL. E_NOTIMPL is nonzero, so a test of the
    // return value as a truth value would read as yes.
    STDMETHODIMP VolumeIsEmpty(BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP LoadColumnFormat(int*) override { return E_NOTIMPL; }
    STDMETHODIMP IsMutualFund(BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP LastDate(LONGLONG*) override { return E_NOTIMPL; }
    STDMETHODIMP get_DataProvider(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_DataProvider(int) override { return E_NOTIMPL; }
    // The index is not looked at: valid or not, it gets the same failure.
    STDMETHODIMP get_OutputScaler(int, void**) override { return E_NOTIMPL; }
    STDMETHODIMP get_ScalingMethod(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_ScalingMethod(int) override { return E_NOTIMPL; }
    STDMETHODIMP DeleteTime() override { return E_NOTIMPL; }
    // Typed as LONGLONG like the dates, not as void like the prices.
    STDMETHODIMP get_TimePtr(LONGLONG**) override { return E_NOTIMPL; }
    STDMETHODIMP get_SpecializedData(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_SpecializedData(int) override { return E_NOTIMPL; }
    STDMETHODIMP CheckAndCleanVolume() override { return E_NOTIMPL; }
    STDMETHODIMP get_UseAdjClose(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_UseAdjClose(int) override { return E_NOTIMPL; }
    STDMETHODIMP get_IntervalPeriod(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_IntervalPeriod(int) override { return E_NOTIMPL; }
    STDMETHODIMP get_IsIntradayData(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_IsIntradayData(int) override { return E_NOTIMPL; }
    // The stored error number and the HRESULT are separate: a failure here says nothing about the
    // number.
    STDMETHODIMP get_Error(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Error(int) override { return E_NOTIMPL; }
    STDMETHODIMP get_IsMetaStockData(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_IsMetaStockData(int) override { return E_NOTIMPL; }
    // The first parameter is a SHORT. A fake that declares it as int declares another function,
    // which its own override keyword will catch.
    STDMETHODIMP DataHolder(SHORT, void**) override { return E_NOTIMPL; }
    // Does not forward to SetDPos or the other way round, so a fake that records bars must
    // override whichever form its caller uses, or both.
    STDMETHODIMP SetFPos(int, const LONGLONG*, const LONGLONG*, float, float, float, float, float, float,
                         const float*, int) override
    {
        return E_NOTIMPL;
    }
};
