/*
 * Loads a price file into the Data object, cuts the window of entries used for training and hands
 * it to the network data set. LoadData decides whether a load is needed, locks the data set and
 * reports the result to the main view; LoadFromFile reads the file and settles the counts;
 * PrepareWindow then creates the working arrays. The array pointers kept in the object are taken
 * from the Data object, so they are fetched again after its memory changes. SetTo reaches the same
 * state by copying another object instead of reading a file. The remaining methods work from the
 * loaded series or fill in a missing file path, symbol or connection settings.
 */
#include <algorithm>
#include <cstring>

#include "foundation/files/PathHelpers.h"
#include "foundation/market/SymbolMarkets.h"
#include "foundation/market/SymbolRules.h"
#include "foundation/programs/BaseProgMgr.h"
#include "foundation/system/COMContainer.h"
#include "foundation/system/MessageBoxAsync.h"
#include "foundation/time/MarketTimeFrame.h"
#include "foundation/time/TimeEx.h"
#include "platform/core/Bstr.h"
#include "platform/core/Clock.h"
#include "platform/core/File.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/Path.h"
#include "platform/core/WinMessages.h"
#include "servers/tickerbook/Tickerbook.h"
#include "servers/tickerbook/TickerbookImp.h"

namespace {

constexpr WPARAM kQueryConnectionParams = 5;
// Travels as the detail of UM_DATALOADED and tells the receiver that a message box about the
// failure is already on its way.
constexpr int kDetailMessageQueued = 1;

// The placeholders must keep the order used by QueueTooFewEntriesMessage: minimum, counted,
// missing, then the date as text.
const char kTooFewEntriesText[] =
    "Insufficient entries to create an accurate Prediction System.\r\nMinimum %i total entries required. "
    "Counted only %i entries.\r\n%i more entries are required before training can start.\r\nTry "
    "downloading data after %s to acquire the minimum entries.\r\nReleasing data until minimum is reached "
    "to prevent inaccuracies.";

// Takes over the string and frees it, so the caller must not use the pointer again. Null gives an
// empty string. The length comes from the BSTR itself, not from a search for a terminator.
CString TakeText(BSTR text)
{
    CString out;
    if (text) {
        out = CString(text, static_cast<int>(SysStringLen(text)));
        SysFreeString(text);
    }
    return out;
}

// An unchecked cast: the Data object must really hold elements of type T, which is why it is
// initialized with kDataType before its arrays are read.
template <class T> T* Array(void* p)
{
    return static_cast<T*>(p);
}

// Locks a network data set or genetic optimiser for the time of a file load.
class CScopedPutLock {
public:
    // The interface type is hidden inside the stored function, so one plain class serves unrelated
    // interfaces. It takes no reference of its own, so the object must outlive the lock.
    template <class I> CScopedPutLock(I* object) : m_unlock([object] { object->put_Lock(0); })
    {
        object->put_Lock(1);
    }
    ~CScopedPutLock() { m_unlock(); }
    // A copy would unlock the same object a second time.
    CScopedPutLock(const CScopedPutLock&) = delete;
    CScopedPutLock& operator=(const CScopedPutLock&) = delete;

private:
    std::function<void()> m_unlock;
};

} // namespace

// ---- the load ------------------------------------------------------------------------------------

template <class T> int TTickerbookImpT<T>::LoadData(CCOMContainer* container)
{
    if (LoadingData) return TICKERBOOK_ALREADY_LOADING;
    CFileStatusExt status;
    if (!CFile::GetStatus(DataFileLoc, status)) {
        PostToMainView(UM_DATALOADED, TICKERBOOK_NO_FILE, 0);
        return TICKERBOOK_NO_FILE;
    }
    // A repeated request is skipped only if the count asked for and the file status are the same
    // and closing prices are actually in memory.
    if (CheckedRequestedEntries == RequestedEntries && CheckedFileStatus == status && OriginalClosePtr) {
        PostToMainView(UM_DATALOADED, TICKERBOOK_UNCHANGED, 0);
        return TICKERBOOK_UNCHANGED;
    }
    LoadingData = 1;
    LoadedRequestedEntries = RequestedEntries;
    LoadedFileStatus = status;
    CheckedRequestedEntries = LoadedRequestedEntries;
    CheckedFileStatus = LoadedFileStatus;

    int detail = 0;
    int result = TICKERBOOK_LOAD_ERROR;
    try {
        // Held until the try block is left, so the network data set stays locked during the
        // optimiser's reset as well.
        CScopedPutLock dataSetLock(NetworkData());
        IGeneticNN* optimiser = container ? container->m_pGeneticNN : nullptr;
        if (optimiser) {
            {
                CScopedPutLock optimiserLock(optimiser);
                result = LoadFromFile(detail);
            }
            // The inner scope has ended by now, so the optimiser is unlocked before its sets are
            // reset. A load that failed or was refused does not reset them.
            if (result == TICKERBOOK_LOADED) optimiser->ResetGenomesNNSets();
        } else {
            result = LoadFromFile(detail);
        }
    } catch (...) {
        // Without this reset, each later call would be turned away as already loading. The
        // exception goes on to the caller and no message is posted.
        LoadingData = 0;
        throw;
    }
    // Cleared before the message goes out, so a receiver that asks for another load is not
    // refused.
    LoadingData = 0;
    PostToMainView(UM_DATALOADED, static_cast<WPARAM>(result), detail);
    return result;
}

// Runs under DataLock from start to end. A failure after Clear leaves the counts at zero, so that
// nobody works with a half-loaded series.
template <class T> int TTickerbookImpT<T>::LoadFromFile(int& detail)
{
    CSingleLock dataLock(&DataLock, TRUE);
    detail = 0;
    ChaosScore = -2.0;
    ExtrapolationScore = -2.0;
    // The main view is asked before Clear, so a busy answer returns with the series not yet
    // cleared.
    if (ProgramManager &&
        static_cast<DWORD>(ProgramManager->SendToMainView(UM_DATARELOADQUERY, 0, 0)) == UM_ANSWER_BUSY)
        return TICKERBOOK_BUSY;
    Clear(TRUE);

    IData* data = Data();
    data->Initialize(kDataType, kLoadCapacity, IntradayInterval, IsIntradayData, CComBSTR(DataFileLoc),
                     CComBSTR(FilePath), CComBSTR(StockSymbol));
    data->put_SecurityType(SecurityType);
    data->put_UseAdjClose(UseAdjClose);

    CCOMContainer loader;
    if (FAILED(CreateServerInstance(CLSID_Ingestor, IID_IIngestor,
                                    reinterpret_cast<void**>(&loader.m_pIngestor), "Ingestor.dll",
                                    "\"Ingestor\"", nullptr))) {
        ChaosScore = -2.0;
        Entries = OriginalEntries = 0;
        return TICKERBOOK_NO_LOADER;
    }
    if (ProgramManager) RefreshConnectionParams();
    // The provider stays offline in this build: the loader reads the file alone.
    if (loader.m_pIngestor->GetFinancialData(kDataType, &COMContainer, &ConnectionParams, nullptr, 0) !=
        S_OK) {
        Entries = 0;
        ChaosScore = -2.0;
        OriginalEntries = 0;
        return TICKERBOOK_LOAD_ERROR;
    }
    LONG flag = 0;
    loader.m_pIngestor->get_IsMetaStockData(&flag);
    IsMetaStockData = flag;
    loader.m_pIngestor->get_UsingAdjClose(&flag);
    UsingAdjClose = flag;
    // The two flags above must be read before the loader is let go; the series itself is in the
    // Data object by then.
    loader.ReleaseIngestor();

    // The file may differ from what was asked for, so the kind of data, interval, path and symbol
    // are read back from the Data object.
    data->get_IsIntradayData(&IsIntradayData);
    data->get_IntervalPeriod(&IntradayInterval);
    // The interval is in minutes and the time span in seconds: 5 becomes 300.
    BarInterval = CTimeSpan(static_cast<LONGLONG>(IntradayInterval) * 60);
    BSTR text = nullptr;
    data->get_DataPath(&text);
    const CString path = TakeText(text);
    // The document is marked as modified only when the path really differs, so a plain reload does
    // not raise the question of saving.
    if (path != DataFileLoc) {
        PostToMainView(UM_SETMODIFIED, 0, 0);
        DataFileLoc = path;
    }
    // TakeText has freed the string, so the pointer is reset in case the next getter leaves it
    // untouched.
    text = nullptr;
    data->get_StockSymbol(&text);
    const CString symbol = TakeText(text);
    if (symbol != StockSymbol) {
        PostToMainView(UM_SETMODIFIED, 0, 0);
        StockSymbol = symbol;
    }
    data->get_Entries(&OriginalEntries);
    int securityType = 0;
    data->get_SecurityType(&securityType);
    SecurityType = static_cast<SHORT>(securityType);
    // The requested count comes from a file and may be anything: the difference is taken in 64 bits.
    const LONGLONG spare = static_cast<LONGLONG>(OriginalEntries) - RequestedEntries;
    // The reserve is always kept out of the window. With a reserve of 10 and 500 entries loaded, a
    // request for 300 leaves 200 spare and is granted, while 495 leaves 5 and is cut to 490. A
    // negative request passes here but is caught by the minimum check that follows.
    Entries = spare >= kReservedEntries + 1 ? RequestedEntries : OriginalEntries - kReservedEntries;
    if (Entries < kMinimumEntries || OriginalEntries < kMinimumOriginalEntries)
        return RefuseTooFewEntries(detail);
    // Comes after the refusal check because the working memory is sized from Entries.
    PrepareWindow();
    return TICKERBOOK_LOADED;
}

// The message must be queued first: it reads the time stamps and OriginalEntries, which the lines
// below wipe out. Without a program manager there is no message and detail stays 0.
template <class T> int TTickerbookImpT<T>::RefuseTooFewEntries(int& detail)
{
    if (ProgramManager) {
        QueueTooFewEntriesMessage();
        detail = kDetailMessageQueued;
    }
    OriginalEntries = 0;
    ChaosScore = -2.0;
    Entries = 0;
    Data()->ClearMemory();
    Data()->put_Entries(0);
    return TICKERBOOK_TOO_FEW_ENTRIES;
}

// Works out when enough entries should be available by stepping forward from the last bar, one bar
// time after another.
template <class T> void TTickerbookImpT<T>::QueueTooFewEntriesMessage()
{
    IData* data = Data();
    // Zero when the file met its own minimum and only the window was too short.
    const int missing = std::max(kMinimumOriginalEntries - OriginalEntries, 0);
    // Stretches the count by seven fifths and rounds down: 10 missing entries give 14 steps, 3
    // give 4.
    const int steps = static_cast<int>(missing / 5.0 * 7.0);
    LONGLONG* times = nullptr;
    LONGLONG* dates = nullptr;
    data->get_TimePtr(&times);
    data->get_DatesPtr(&dates);
    // Time stamps win over dates when both exist. With neither, the walk starts at zero and the
    // check against the clock below moves the result up to now.
    const LONGLONG* stamps = times ? times : dates;
    const LONGLONG last = stamps && OriginalEntries > 0 ? stamps[OriginalEntries - 1] : 0;

    int intraday = 0, interval = 0;
    data->get_IsIntradayData(&intraday);
    data->get_IntervalPeriod(&interval);
    CMarketTimeFrame frame(CTimeEx(CTime(last)), CTimeSpan(intraday ? static_cast<LONGLONG>(interval) * 60
                                                                    : CMarketTimeFrame::kDailyInterval));
    const BOOL futuresForex = IsFutureOrForexType(SecurityType);
    frame.m_bFuturesForex = futuresForex;
    CTime next(last);
    for (int i = 0; i < steps; ++i) {
        next = futuresForex ? StepToNextBarTime(&frame) : GetNextBarTime(&frame);
        // The frame has to advance with each step, or every pass would compute the same bar again.
        frame.m_Time = CTimeEx(next);
    }
    // Bars that lie in the past can be downloaded now: the advice never names a day gone by.
    const CTime now(QxNow());
    if (next < now) next = now;
    const CString when = intraday ? FormatDateTime(next, 0) : FormatDate(next, 0);
    CString message;
    message.Format(kTooFewEntriesText, kMinimumOriginalEntries, OriginalEntries, missing, when.GetString());
    ShowMessageBoxAsync(ProgramManager, message, 1, MB_OK, kMessageBoxTask);
}

// Volume is not fetched here; PrepareWindow and SetTo do that themselves.
template <class T> void TTickerbookImpT<T>::FetchOriginalPointers()
{
    IData* data = Data();
    void* p = nullptr;
    data->get_ClosePtr(&p);
    OriginalClosePtr = Array<Element>(p);
    data->get_DatesPtr(&OriginalDatesPtr);
    data->get_TimePtr(&OriginalTimePtr);
    for (auto [get, member] : {std::pair{&IData::get_OpenPtr, &TTickerbookImpT::OriginalOpenPtr},
                               std::pair{&IData::get_HighPtr, &TTickerbookImpT::OriginalHighPtr},
                               std::pair{&IData::get_LowPtr, &TTickerbookImpT::OriginalLowPtr}}) {
        // Cleared each time, so a getter that sets nothing yields null and not the array of the
        // column before.
        p = nullptr;
        (data->*get)(&p);
        this->*member = Array<Element>(p);
    }
    // The window starts this many entries into the full series. Null pointers stay null, since
    // adding an offset to them would make them look valid.
    const int offset = GetOriginalDataOffset();
    DatesPtr = OriginalDatesPtr ? OriginalDatesPtr + offset : nullptr;
    TimePtr = OriginalTimePtr ? OriginalTimePtr + offset : nullptr;
}

// The order matters: find the columns present, set the flags, create the memory, fetch the working
// pointers, then compute statistics and build the network data.
template <class T> void TTickerbookImpT<T>::PrepareWindow()
{
    IData* data = Data();
    ClearPointers();
    FetchOriginalPointers();
    // A series counts as intraday exactly when it has time stamps, whatever was set before.
    IsIntradayData = OriginalTimePtr ? 1 : 0;
    void* p = nullptr;
    data->get_VolumePtr(&p);
    OriginalVolumePtr = Array<Element>(p);

    const std::pair<int, Element*> columns[] = {{IND_OPEN, OriginalOpenPtr},
                                                {IND_HIGH, OriginalHighPtr},
                                                {IND_LOW, OriginalLowPtr},
                                                {IND_CLOSE, OriginalClosePtr},
                                                {IND_VOLUME, OriginalVolumePtr}};
    // A column absent from the file is deselected as input. The output selection is then made
    // equal to the input selection for all five columns.
    for (const auto& [flag, array] : columns) {
        if (!array) InputSet.Select(flag, FALSE);
        OutputSet.Select(flag, InputSet.IsSelected(flag));
    }
    const BOOL close = OriginalClosePtr != nullptr, open = OriginalOpenPtr != nullptr,
               high = OriginalHighPtr != nullptr, low = OriginalLowPtr != nullptr,
               volume = OriginalVolumePtr != nullptr;
    data->SetInputFlags(close, open, high, low, volume);
    data->SetOutputFlags(close, open, high, low, volume);
    // The input and output flags are set before this call, so the Data object knows the columns
    // when it creates memory for Entries values.
    data->CreateDataMemory(Entries);
    data->AssignDataMemory();

    const std::pair<HRESULT (IData::*)(void**), Element * TTickerbookImpT::*> working[] = {
        {&IData::get_InputClosePtr, &TTickerbookImpT::InputClose},
        {&IData::get_InputOpenPtr, &TTickerbookImpT::InputOpen},
        {&IData::get_InputHighPtr, &TTickerbookImpT::InputHigh},
        {&IData::get_InputLowPtr, &TTickerbookImpT::InputLow},
        {&IData::get_InputVolumePtr, &TTickerbookImpT::InputVolume},
        {&IData::get_OutputClosePtr, &TTickerbookImpT::OutputClose},
        {&IData::get_OutputOpenPtr, &TTickerbookImpT::OutputOpen},
        {&IData::get_OutputHighPtr, &TTickerbookImpT::OutputHigh},
        {&IData::get_OutputLowPtr, &TTickerbookImpT::OutputLow},
        {&IData::get_OutputVolumePtr, &TTickerbookImpT::OutputVolume},
    };
    // These pointers can be fetched only after the memory has been created and assigned. Each
    // table row ties one getter to the member that receives its array.
    for (const auto& [get, member] : working) {
        p = nullptr;
        (data->*get)(&p);
        this->*member = Array<Element>(p);
    }
    // Old minimum and maximum ranges are dropped before the statistics, or values from the former
    // series could widen the new ones.
    InputSet.m_TupleStats.ResetRanges();
    OutputSet.m_TupleStats.ResetRanges();
    ComputeStatistics();
    CopyScalers();
    ValidateIndicators();
    ClearMissingOutputFlags();
    PushNetworkDataSettings();
    BuildNetworkData();
}

// Must run before BuildNetworkData, so that InitializeData finds the entry count, ranges and
// scalers in place.
template <class T> void TTickerbookImpT<T>::PushNetworkDataSettings()
{
    ISynaptorData* set = NetworkData();
    set->put_TrainingEntries(Entries);
    set->put_InputScaleRange(&InputScaleRange);
    set->put_OutputScaleRange(&OutputScaleRange);
    for (int position = 0; position < 5; ++position) {
        void* scaler = nullptr;
        Data()->get_OutputScaler(position, &scaler);
        set->put_OutputScaler(position, scaler);
    }
}

// The data set reads this object through its ITickerbook interface, which is asked of Owner
// because this class is only the implementation behind it. FALSE means the interface was not
// available or the data set did not answer S_OK.
template <class T> BOOL TTickerbookImpT<T>::BuildNetworkData()
{
    CCOMContainer self;
    if (FAILED(Owner->QueryInterface(IID_ITickerbook, reinterpret_cast<void**>(&self.m_pTickerbook))))
        return FALSE;
    return NetworkData()->InitializeData(&self) == S_OK;
}

template <class T> BOOL TTickerbookImpT<T>::SetTo(TTickerbookImpT& other)
{
    CScopedPutLock dataSetLock(NetworkData());
    Clear(TRUE);
    IsIntradayData = other.IsIntradayData;
    IntradayInterval = other.IntradayInterval;
    ScalingMethod = other.ScalingMethod;
    OriginalEntries = other.OriginalEntries;
    Entries = other.Entries;
    RequestedEntries = other.RequestedEntries;
    UseAdjClose = other.UseAdjClose;
    // An atomic cannot be assigned from another atomic, so the value is loaded first.
    ChaosScore = other.ChaosScore.load();
    WindowFlag = other.WindowFlag;
    StockSymbol = other.StockSymbol;
    SecuritysName = other.SecuritysName;
    DataFileLoc = other.DataFileLoc;
    Notes = other.Notes;
    SecurityType = other.SecurityType;
    Sector = other.Sector;
    Industry = other.Industry;
    AvgKurtosis = other.AvgKurtosis;
    AvgSkewness = other.AvgSkewness;
    AvgStdDev = other.AvgStdDev;
    LargestRise = other.LargestRise;
    LargestFall = other.LargestFall;
    InputSet = other.InputSet;
    OutputSet = other.OutputSet;
    // The Data object copies into a series of its own type, which a fresh object has not chosen yet.
    Data()->Initialize(kDataType, kLoadCapacity, IntradayInterval, IsIntradayData, CComBSTR(DataFileLoc),
                       CComBSTR(FilePath), CComBSTR(StockSymbol));
    Data()->SetTo(&other.COMContainer);
    NetworkData()->SetTo(&other.COMContainer);
    // An empty source leaves nothing to point at, so no network data is built.
    if (Entries > 0) {
        ClearPointers();
        // Pointers are fetched from this object's own Data, never copied from the other object,
        // whose arrays it does not own.
        FetchOriginalPointers();
        InputSet = other.InputSet;
        OutputSet = other.OutputSet;
        if (SecurityType != 1 && other.InputVolume) {
            if (InputVolume) std::memcpy(InputVolume, other.InputVolume, sizeof(Element) * Entries);
            if (OutputVolume && other.OutputVolume)
                std::memcpy(OutputVolume, other.OutputVolume, sizeof(Element) * Entries);
            void* p = nullptr;
            Data()->get_VolumePtr(&p);
            OriginalVolumePtr = Array<Element>(p);
        }
        PushNetworkDataSettings();
        BuildNetworkData();
    }
    return TRUE;
}

// Gives the stamp of the last entry in the full series, not of the training window, preferring
// times to dates. Zero means that no data is loaded.
template <class T> LONGLONG TTickerbookImpT<T>::GetLastDate() const
{
    if (OriginalEntries < 1) return 0;
    const LONGLONG* stamps = OriginalTimePtr ? OriginalTimePtr : OriginalDatesPtr;
    return stamps ? stamps[OriginalEntries - 1] : 0;
}

template <class T> BOOL TTickerbookImpT<T>::IsUpToDate()
{
    // The answer is computed once and then reused for as long as UpToDateChecked stays set.
    // Without data the method returns FALSE and stores nothing, so a later load still gets a real
    // check.
    if (UpToDateChecked) return UpToDate;
    if (!OriginalDatesPtr || OriginalEntries < 1) return FALSE;
    CMarketTimeFrame frame;
    frame.m_MarketID = GetMarketFromSymbol(StockSymbol);
    // An intraday series without a positive interval is treated as daily, since a zero bar length
    // gives no next bar.
    frame.m_BarInterval = IsIntradayData && BarInterval.GetTotalSeconds() > 0
                              ? BarInterval
                              : CTimeSpan(CMarketTimeFrame::kDailyInterval);
    const CTime latest = GetLatestBarTime(&frame);
    UpToDate = OriginalDatesPtr[OriginalEntries - 1] >= latest.GetTime() ? 1 : 0;
    UpToDateChecked = 1;
    return UpToDate;
}

// Fills in a missing path from the last loaded file, takes a missing symbol from that file's name,
// and falls back to the program's data folder. A path that is already set is left alone.
template <class T> void TTickerbookImpT<T>::EnsureDataFileLoc()
{
    if (!DataFileLoc.IsEmpty()) return;
    DataFileLoc = qx::NormalizePath(LoadedFileStatus.m_strFullName);
    if (StockSymbol.IsEmpty() && !DataFileLoc.IsEmpty()) {
        CString folder, symbol;
        int interval = IntradayInterval;
        // Only a title containing '~' carries an interval; for others the parser gets null and
        // interval keeps the object's own value.
        const BOOL hasInterval = qx::PathFileTitle(DataFileLoc).Find('~') >= 0;
        if (ParseDataFileName(DataFileLoc, &folder, &symbol, hasInterval ? &interval : nullptr)) {
            symbol.MakeUpper();
            StockSymbol = symbol;
            // The name's interval must match the object's. If the name says 5 and the object uses
            // 15, the path is rebuilt for 15 in the same folder.
            if (interval != IntradayInterval)
                DataFileLoc = MakeDataFilePath(StockSymbol, IntradayInterval, folder);
        }
    }
    // No path can be made without a symbol, so the entry count is set to zero instead.
    if (StockSymbol.IsEmpty()) {
        Entries = 0;
        return;
    }
    if (DataFileLoc.IsEmpty())
        DataFileLoc = MakeDataFilePath(StockSymbol, IsIntradayData ? IntradayInterval : 0,
                                       GetProgramDataFolder() + "Data/");
}

// The main view writes straight into ConnectionParams through the address passed. FALSE means that
// there is no program manager or the view answered zero; GetQuote then passes no proxy settings.
template <class T> BOOL TTickerbookImpT<T>::RefreshConnectionParams()
{
    if (!ProgramManager) return FALSE;
    return ProgramManager->SendToMainView(UM_MAINVIEWQUERY, kQueryConnectionParams,
                                          reinterpret_cast<LPARAM>(&ConnectionParams)) != 0;
}

// The float object that CTickerbook creates, and the double form of the same.
#define TICKERBOOK_INSTANTIATE(E)                                                                            \
    template int TTickerbookImpT<E>::LoadData(CCOMContainer* container);                                     \
    template int TTickerbookImpT<E>::LoadFromFile(int& detail);                                              \
    template int TTickerbookImpT<E>::RefuseTooFewEntries(int& detail);                                       \
    template void TTickerbookImpT<E>::QueueTooFewEntriesMessage();                                           \
    template void TTickerbookImpT<E>::FetchOriginalPointers();                                               \
    template void TTickerbookImpT<E>::PrepareWindow();                                                       \
    template void TTickerbookImpT<E>::PushNetworkDataSettings();                                             \
    template BOOL TTickerbookImpT<E>::BuildNetworkData();                                                    \
    template BOOL TTickerbookImpT<E>::SetTo(TTickerbookImpT<E>& other);                                      \
    template LONGLONG TTickerbookImpT<E>::GetLastDate() const;                                               \
    template BOOL TTickerbookImpT<E>::IsUpToDate();                                                          \
    template void TTickerbookImpT<E>::EnsureDataFileLoc();                                                   \
    template BOOL TTickerbookImpT<E>::RefreshConnectionParams();
// Only these two element types can be linked from other sources.
TICKERBOOK_INSTANTIATE(float)
TICKERBOOK_INSTANTIATE(double)
#undef TICKERBOOK_INSTANTIATE
