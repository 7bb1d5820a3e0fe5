/*
 * Stores and loads one security's section of an archive, with one function for both directions.
 * The input and output sets come first, then the version number, then a body handled under the
 * caller's lock. The fields carry no tags, so both branches must name them in the same order with
 * the same types. Loading clears the object first and hands the format code and the default
 * scaling method on to the server objects.
 */
#include "foundation/files/FileHeader.h"
#include "platform/core/Archive.h"
#include "platform/core/Bstr.h"
#include "platform/core/Path.h"
#include "servers/tickerbook/TickerbookImp.h"

namespace {

constexpr LPCSTR kDefaultFormatCode = "5,4,3,2,1,0";
constexpr int kReservedDoubles = 3;
constexpr int kReservedInts = 5;

void SkipInts(CArchive& ar, int count)
{
    int ignored = 0;
    for (int i = 0; i < count; ++i)
        ar >> ignored;
}

// Texts of a section end at a NUL: a path or symbol holding one would be cut where it is used
// (the data-file name made from the symbol) but stored whole.
void CutAtNul(CString& text)
{
    const int nul = text.Find('\0');
    if (nul >= 0) text = text.Left(nul);
}

} // namespace

template <class T> void TTickerbookImpT<T>::Serialize(CArchive& ar, CCriticalSection& objectLock)
{
    const BOOL storing = ar.IsStoring();
    // The old array pointers and texts go before anything is read, so a read that throws part-way
    // cannot leave them standing.
    if (!storing) {
        Clear(TRUE);
        ClearTexts();
    }
    InputSet.Serialize(ar);
    OutputSet.Serialize(ar);
    int version = kTickerbookSectionVersion;
    SerializeRangedInt(ar, version, TRange<int>(1, kTickerbookSectionVersion), 1, "TTickerbookImp");
    CSingleLock lock(&objectLock, TRUE);
    IData* data = Data();
    if (storing) {
        EnsureDataFileLoc();
        StockSymbol.MakeUpper();
        // SysStringLen gives the length, and a null BSTR becomes an empty string, which the
        // default code then replaces.
        BSTR code = nullptr;
        data->get_FormatCode(&code);
        CString format = code ? CString(code, static_cast<int>(SysStringLen(code))) : CString();
        SysFreeString(code);
        if (format.IsEmpty()) format = kDefaultFormatCode;
        ar << DataFileLoc << StockSymbol << SecuritysName << Notes << format;
        // Through WORD, a SecurityType of -1 is stored as 65535; the SHORT cast on loading brings
        // -1 back.
        ar << InputSet.SmoothingPeriod << RequestedEntries << IntradayInterval << Industry << IsIntradayData
           << static_cast<int>(static_cast<WORD>(SecurityType)) << Sector << 0 << ScalingMethod
           << InputSet.SmoothingType;
        for (int i = 0; i < kReservedDoubles; ++i)
            ar << 0.0;
        for (int i = 0; i < kReservedInts; ++i)
            ar << 0;
        LoadedFileStatus.Serialize(ar);
        return;
    }
    SectionVersion = version;
    CString format;
    ar >> DataFileLoc >> StockSymbol >> SecuritysName >> Notes >> format;
    for (CString* text : {&DataFileLoc, &StockSymbol, &SecuritysName, &Notes, &format})
        CutAtNul(*text);
    DataFileLoc = qx::NormalizePath(DataFileLoc);
    int securityType = 0, storedSmoothingType = 1;
    ar >> InputSet.SmoothingPeriod >> RequestedEntries >> IntradayInterval >> Industry >> IsIntradayData >>
        securityType >> Sector;
    // These are the 0 and the ScalingMethod written after Sector; without the skip the smoothing
    // type would be read from the wrong place.
    SkipInts(ar, 2); // reserved; the stored scaling method is not used
    ar >> storedSmoothingType;
    double ignored = 0;
    for (int i = 0; i < kReservedDoubles; ++i)
        ar >> ignored;
    SkipInts(ar, kReservedInts);

    ExtrapolationScore = -2.0;
    ChaosScore = -2.0;
    ScalingMethod = kDefaultScalingMethod;
    NetworkData()->put_ScalingMethod(ScalingMethod);
    data->put_ScalingMethod(ScalingMethod);
    data->put_FormatCode(CComBSTR(format));
    SecurityType = static_cast<SHORT>(securityType);
    InputSet.SmoothingType = storedSmoothingType;
    UpToDateChecked = UpToDate = 0;
    StockSymbol.MakeUpper();
    // A version 1 section ends here, so reading a file status would eat into whatever follows it
    // in the archive.
    if (version >= 2)
        LoadedFileStatus.Serialize(ar);
    else
        LoadedFileStatus.Empty();
    EnsureDataFileLoc();
}

// The float object that CTickerbook creates, and the double form of the same.
#define TICKERBOOK_INSTANTIATE(E)                                                                            \
    template void TTickerbookImpT<E>::Serialize(CArchive& ar, CCriticalSection& objectLock);
TICKERBOOK_INSTANTIATE(float)
TICKERBOOK_INSTANTIATE(double)
#undef TICKERBOOK_INSTANTIATE
