/*
 * Builds and tears down the object behind one open security, and runs the threads that carry
 * quotes, book entries and news to the main view. An item enters a ring through QueueNotification,
 * and that ring's posting thread takes it out and posts it to the main view, lending the queue's
 * own records until the handler returns. The rest creates the two server objects, ties the hidden
 * window to the program manager and drops indicators whose price columns are absent. The
 * destructor signals every stop before it joins, since a join waits without limit.
 */
#include "servers/tickerbook/TickerbookImp.h"

#include <memory>

#include "foundation/analysis/MathHelpers.h"
#include "foundation/market/NewsArticle.h"
#include "foundation/market/SpecialSymbols.h"
#include "foundation/market/TLevelIIQuote.h"
#include "foundation/programs/BaseProgMgr.h"
#include "foundation/system/ExceptionExt.h"
#include "foundation/system/MessageBoxAsync.h"
#include "foundation/system/RegistryAccess.h"
#include "foundation/system/ServerCreation.h"
#include "foundation/system/ThreadPool.h"
#include "platform/core/Bstr.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/WinMessages.h"
#include "servers/tickerbook/Tickerbook.h"

namespace {

// Creation, registration and removal of the hidden window all use this one name, so the manager
// finds the same entry again.
constexpr LPCSTR kMsgWndName = "CSecuritysMsgWnd";
constexpr LPCSTR kSettingsBase = "Software\\Quarvex Tech\\";
constexpr double kTinyScaleRange = 1e-10;
constexpr int kBookQueueSize = 5000;
constexpr int kNewsQueueSize = 250;
constexpr int kNotificationWaitMs = 500;

const char kIndicatorRepairText[] = "Indicators were improperly selected\nand had to be modifed to assure\n"
                                    "program stability.  Save file to\nstop this message from coming back.";

// The five raw columns: indicator flag and the original and working arrays that serve it.
template <class Imp> struct RawColumn {
    // Pointers to members rather than addresses: one table serves every object, and the arrays are
    // looked up at the moment of the test.
    int flag;
    typename Imp::Element* Imp::*original;
    typename Imp::Element* Imp::*input;
};
// Both ValidateIndicatorsPass and ClearMissingOutputFlags walk this table, so a row added here
// takes part in both checks.
template <class Imp>
const RawColumn<Imp> kRawColumns[] = {
    {IND_CLOSE, &Imp::OriginalClosePtr, &Imp::InputClose},
    {IND_OPEN, &Imp::OriginalOpenPtr, &Imp::InputOpen},
    {IND_HIGH, &Imp::OriginalHighPtr, &Imp::InputHigh},
    {IND_LOW, &Imp::OriginalLowPtr, &Imp::InputLow},
    {IND_VOLUME, &Imp::OriginalVolumePtr, &Imp::InputVolume},
};

} // namespace

// Items has one slot for each ring index and starts out null; PostingThread passes over a slot
// that is still null.
TNotificationQueue::TNotificationQueue(int capacity, UINT message, LPCSTR taskName,
                                       std::shared_ptr<CLentSlots> records)
    : Queue(capacity, kNotificationWaitMs), Items(static_cast<size_t>(capacity), nullptr), Message(message),
      TaskName(taskName), Records(std::move(records))
{
    // The posting thread wakes as an item arrives rather than at its next look.
    Queue.CreateSignalEvent(nullptr);
}

// Does not wait for Thread. StopPostingThreads must have joined it first, because the thread keeps
// a plain pointer to this queue.
TNotificationQueue::~TNotificationQueue() = default;

// Each queue gets as many records as its ring has slots, 5000 or 250, so that slot i and record i
// belong together; PostingThread depends on that pairing. QuotePool refers into QuoteStore, which
// therefore has to stay declared ahead of it. No server, window or thread is made here:
// CreateServers, AttachProgramManager and StartPostingThread do that later.
template <class T>
TTickerbookImpT<T>::TTickerbookImpT(CTickerbook* owner)
    : MsgWnd(this), Owner(owner),
      Level1Queue(kBookQueueSize, UM_LEVEL1QUOTE, kLevel1Task,
                  std::make_shared<TLentRecords<TFinancialQuote>>(kBookQueueSize)),
      Level2Queue(kBookQueueSize, UM_LEVEL2QUOTE, kLevel2Task,
                  std::make_shared<TLentRecords<TLevelIIQuote>>(kBookQueueSize)),
      NewsQueue(kNewsQueueSize, UM_NEWSITEM, kNewsTask,
                std::make_shared<TLentRecords<CNewsArticle>>(kNewsQueueSize)),
      QuoteStore(std::make_shared<TLentRecords<TFinancialQuote>>(kQuotePoolSize)), QuotePool(*QuoteStore),
      ProviderTexts(kProviderTextCount)
{
    const CRegistrySection settings(kSettingsBase);
    QuoteInterval = settings.GetInt64("Settings", "YahooQuoteInterval", QuoteInterval);
    SupportEmail = settings.ReadSettingString("Settings", "SupportEmail", "");
    SupportEmail.Trim();
    RegionalQuoteHost = settings.ReadSettingString("Settings", "RegionalQuoteHost", "");
    OlderRegionalQuoteHost = settings.ReadSettingString("Settings", "OlderRegionalQuoteHost", "");
    // The reconnect thread's try: the stream again while logged in, else the link itself; -1 when
    // there is no client to bring back.
    ReconnectAttempt = [this] {
        if (!ProviderClient) return -1;
        if (IsProviderConnected(kIQFeedProvider))
            return StreamData(kIQFeedProvider, CString(), StreamProxyUse, StreamProxyPort, StreamProxyServer)
                       ? 1
                       : 0;
        return ReconnectDataProvider(kIQFeedProvider);
    };
    if (InputScaleRange == 0) InputScaleRange = static_cast<Element>(kTinyScaleRange);
    if (OutputScaleRange == 0) OutputScaleRange = static_cast<Element>(kTinyScaleRange);
    LoadSpecialSymbols();
}

// The order matters. Flags and the stop event go out first, so that loops watching them are
// already ending when the joins begin. The window leaves the manager's list before it is
// destroyed. The array pointers are cleared last, after the threads that could still read them
// have been joined.
template <class T> TTickerbookImpT<T>::~TTickerbookImpT()
{
    Stopping = TRUE;
    m_StopEvent.SetEvent();
    WebWorkers.SetStop(TRUE);
    WebWorkers.MarkAllTasks(1);
    if (ProgramManager) ProgramManager->UnregisterWindow(&MsgWnd, kMsgWndName);
    // The window goes while every member its handlers use is still there; its end logs an owned
    // client out (which ends a snapshot waiting on it) and joins the provider's threads.
    MsgWnd.DestroyWindow();
    StopPostingThreads();
    JoinReconnectThread();
    JoinWebWorkers();
    JoinSnapshotThread();
    JoinChaosScoreThreads();
    ReleaseDataProvider();
    Clear(TRUE);
}

// ---- streaming notifications ---------------------------------------------------------------------

template <class T>
CWinThread* TTickerbookImpT<T>::StartJoinableThread(AFX_THREADPROC proc, LPVOID param, int priority)
{
    // The thread is resumed only once m_bAutoDelete is off. Otherwise a short-lived thread could
    // delete its own CWinThread and leave the caller with a dangling pointer to wait on.
    CWinThread* thread = BeginThreadWithAffinity(proc, param, priority, TRUE);
    if (!thread) return nullptr;
    thread->m_bAutoDelete = FALSE;
    ResumeThreadObject(thread);
    return thread;
}

// Waits without limit, so the thread must have ended or been told to end, and it must not be the
// calling thread. The pointer comes in by reference and is emptied, which makes a second call
// harmless.
template <class T> void TTickerbookImpT<T>::JoinThread(CWinThread*& thread)
{
    if (!thread) return;
    WaitForSingleObject(thread->m_hThread, INFINITE);
    delete thread;
    thread = nullptr;
}

// Made by StartPostingThread and deleted by the thread that receives it; the object and queue it
// points to must outlive that thread.
template <class T> struct TTickerbookImpT<T>::PostingThreadParam {
    TTickerbookImpT* self;
    TNotificationQueue* queue;
};

template <class T> BOOL TTickerbookImpT<T>::StartPostingThread(TNotificationQueue& queue)
{
    // Streaming starts from callers' threads and from the reconnect thread.
    std::lock_guard<std::mutex> hold(m_PostingLock);
    if (queue.Thread && queue.Running) return TRUE;
    // One that ended after its queue was deactivated: a new one takes its place.
    JoinThread(queue.Thread);
    queue.Queue.SetActive(TRUE);
    auto* param = new PostingThreadParam{this, &queue};
    // Set before the thread exists. Set afterwards, it could overwrite the FALSE that a quickly
    // ending thread has already written.
    queue.Running = TRUE;
    queue.Thread = StartJoinableThread(&TTickerbookImpT::PostingThread, param);
    // No thread took over param, so it is freed here, and Running goes back so that a later call
    // can try again.
    if (!queue.Thread) {
        queue.Running = FALSE;
        delete param;
        return FALSE;
    }
    return TRUE;
}

// Does no locking of its own, so callers that append to the same queue must take turns; QueueCopy
// holds ProducerLock for this. The pointer is queued as it is, and what it points to must live
// until it has been posted.
template <class T> BOOL TTickerbookImpT<T>::QueueNotification(TNotificationQueue& queue, void* item)
{
    // The slot is filled before the index moves on, so the posting thread finds the item in place
    // when it takes that index.
    queue.Items[static_cast<size_t>(queue.Queue.GetWriteIndex())] = item;
    if (!queue.Queue.AdvanceWriteIndex()) return FALSE;
    queue.Queue.Signal();
    return TRUE;
}

// Returns at once, without waiting for the threads. StartPostingThread makes a queue active again.
template <class T> void TTickerbookImpT<T>::DeactivateQueues()
{
    for (TNotificationQueue* queue : {&Level1Queue, &Level2Queue, &NewsQueue})
        queue->Queue.SetActive(FALSE);
}

// All three queues are deactivated before the first join, so their waits run out side by side
// instead of one after another. The lock stays held through the joins to keep StartPostingThread
// from slipping in a new thread, so a posting thread must not take m_PostingLock itself.
template <class T> void TTickerbookImpT<T>::StopPostingThreads()
{
    std::lock_guard<std::mutex> hold(m_PostingLock);
    DeactivateQueues();
    for (TNotificationQueue* queue : {&Level1Queue, &Level2Queue, &NewsQueue})
        JoinThread(queue->Thread);
}

// Takes ownership of param and runs until the ring answers with a negative index. An item whose
// address equals the record of its own slot belongs to the queue and is lent, staying reserved
// until the handler is done; any other pointer is posted as a plain message with no such hold.
template <class T> UINT TTickerbookImpT<T>::PostingThread(LPVOID param)
{
    std::unique_ptr<PostingThreadParam> p(static_cast<PostingThreadParam*>(param));
    TNotificationQueue& queue = *p->queue;
    InstallExceptionTranslator(queue.TaskName);
    for (;;) {
        const int index = queue.Queue.TakeNextPolling();
        if (index < 0) break;
        void* item = queue.Items[static_cast<size_t>(index)];
        if (!item) continue;
        // The queue's own records are lent until the main view's handler has returned.
        if (queue.Records && queue.Records->RecordAddress(index) == item)
            PostLentRecord(p->self->MainViewWindow(), queue.Message, reinterpret_cast<WPARAM>(item),
                           queue.Records, index);
        else
            p->self->PostToMainView(queue.Message, reinterpret_cast<WPARAM>(item), 0);
    }
    // Tells StartPostingThread that this thread is finished. The CWinThread object remains until
    // JoinThread deletes it.
    queue.Running = FALSE;
    return 0;
}

// Stops at the first failure. If the second creation fails, the Data pointer already obtained
// stays in COMContainer.
template <class T> HRESULT TTickerbookImpT<T>::CreateServers()
{
    HRESULT hr = CreateServerInstance(CLSID_Data, IID_IData, reinterpret_cast<void**>(&COMContainer.m_pData),
                                      "Ingestor.dll", "\"Ingestor\"", &m_CoInitializer);
    if (FAILED(hr)) return hr;
    hr = CreateServerInstance(CLSID_SynaptorData, IID_ISynaptorData,
                              reinterpret_cast<void**>(&COMContainer.m_pSynaptorData), "Synaptor.dll",
                              "\"Synaptor\"", &m_CoInitializer);
    if (FAILED(hr)) return hr;
    ISynaptorData* data = NetworkData();
    // The data type follows Element, so the float object announces DATA_TYPE_FLOAT and the double
    // form DATA_TYPE_DOUBLE.
    data->SetDataType(kDataType);
    // Index 0 is the input set and index 1 the output set; both are passed as addresses of members
    // of this object.
    data->put_IndicatorSet(0, &InputSet);
    data->put_IndicatorSet(1, &OutputSet);
    return S_OK;
}

// Throws a _com_error instead of returning null, so callers use the result untested but must be
// ready for the exception. No reference is added, so the caller must not release the pointer.
template <class T> ISynaptorData* TTickerbookImpT<T>::NetworkData() const
{
    if (!COMContainer.m_pSynaptorData) _com_issue_error(E_POINTER);
    return COMContainer.m_pSynaptorData;
}

// Follows the same rule as NetworkData: it throws without an object and returns a borrowed
// pointer.
template <class T> IData* TTickerbookImpT<T>::Data() const
{
    if (!COMContainer.m_pData) _com_issue_error(E_POINTER);
    return COMContainer.m_pData;
}

// The counts and the chaos score are reset only when counts is exactly 1; the pointers go either
// way. ExtrapolationScore is left alone, which is why Serialize resets it separately.
template <class T> void TTickerbookImpT<T>::Clear(BOOL counts)
{
    if (counts == 1) {
        Entries = 0;
        OriginalEntries = 0;
        ChaosScore = -2.0;
    }
    ClearPointers();
}

// Forgets the addresses and frees nothing. Until they are set again, ValidateIndicatorsPass treats
// all five raw columns as absent.
template <class T> void TTickerbookImpT<T>::ClearPointers()
{
    for (Element** p : {&InputHigh, &OutputHigh, &InputLow, &OutputLow, &InputOpen, &OutputOpen, &InputClose,
                        &OutputClose, &InputVolume, &OutputVolume, &OriginalClosePtr, &OriginalOpenPtr,
                        &OriginalHighPtr, &OriginalLowPtr, &OriginalVolumePtr})
        *p = nullptr;
    DatesPtr = TimePtr = OriginalDatesPtr = OriginalTimePtr = nullptr;
}

template <class T> void TTickerbookImpT<T>::ClearTexts()
{
    for (CString* text : {&StockSymbol, &DataFileLoc, &FilePath, &SecuritysName, &Notes})
        text->Empty();
}

// Null detaches from the present manager but keeps the window for a later attach. A window made
// here belongs to the calling thread, and that thread's message loop has to deliver its timers and
// messages.
template <class T> void TTickerbookImpT<T>::AttachProgramManager(CBaseProgMgr* manager)
{
    if (ProgramManager && ProgramManager != manager) ProgramManager->UnregisterWindow(&MsgWnd, kMsgWndName);
    ProgramManager = manager;
    if (!manager) return;
    if (!MsgWnd.GetSafeHwnd()) MsgWnd.CreateMessageWindow(kMsgWndName);
    manager->RegisterWindow(&MsgWnd, kMsgWndName);
}

// Without a manager the message is dropped and the caller is not told, so wParam must not carry
// memory that only the receiver would free.
template <class T> void TTickerbookImpT<T>::PostToMainView(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (ProgramManager) ProgramManager->PostToMainView(message, wParam, lParam);
}

// Null without a manager, a main view or a window behind that view; PostingThread passes the
// result on untested.
template <class T> HWND TTickerbookImpT<T>::MainViewWindow() const
{
    CWnd* view = ProgramManager ? ProgramManager->GetMainView() : nullptr;
    return view ? view->GetSafeHwnd() : nullptr;
}

// ---- indicator sets ------------------------------------------------------------------------------

template <class T> int TTickerbookImpT<T>::GetIndicatorSetCount(BOOL input)
{
    // Counting also changes the set: a selected close brings IND_CLOSE_SECOND with it, and this
    // has to happen before CountInputs.
    if (input) {
        if (InputSet.IsSelected(IND_CLOSE) && !InputSet.IsSelected(IND_CLOSE_SECOND))
            InputSet.Select(IND_CLOSE_SECOND, TRUE);
        InputSet.CountInputs();
        return InputSet.InputCount;
    }
    // Only the five raw columns count as outputs; close and volume selected, for example, give 2.
    // The result is kept in OutputSet.InputCount as well.
    int outputs = 0;
    for (int flag : {IND_CLOSE, IND_VOLUME, IND_OPEN, IND_HIGH, IND_LOW})
        outputs += OutputSet.IsSelected(flag);
    OutputSet.InputCount = outputs;
    return outputs;
}

// Returns 1 when the number of inputs changed. A raw column needs both its original and its
// working array: with OriginalVolumePtr null, a selected IND_VOLUME is switched off even if
// InputVolume is set.
template <class T> int TTickerbookImpT<T>::ValidateIndicatorsPass()
{
    if (InputSet.IsSelected(IND_CLOSE) && !InputSet.IsSelected(IND_CLOSE_SECOND))
        InputSet.Select(IND_CLOSE_SECOND, TRUE);
    InputSet.CountInputs();
    // Taken after the second close was added, so that addition alone does not count as a repair.
    const int before = InputSet.InputCount;
    for (const RawColumn<TTickerbookImpT>& column : kRawColumns<TTickerbookImpT>)
        if (!(this->*column.original) || !(this->*column.input)) InputSet.Select(column.flag, FALSE);
    InputSet.FilterIndicatorsByColumns();
    // Repeated because the steps above can switch flags off, and a close that remains must still
    // have its companion when the final count is made.
    if (InputSet.IsSelected(IND_CLOSE) && !InputSet.IsSelected(IND_CLOSE_SECOND))
        InputSet.Select(IND_CLOSE_SECOND, TRUE);
    InputSet.CountInputs();
    return InputSet.InputCount != before;
}

// Does nothing more when the first pass changes no count. Otherwise the user is told and the main
// view gets UM_SETMODIFIED, both only with a manager attached; the repair itself does not depend
// on one.
template <class T> void TTickerbookImpT<T>::ValidateIndicators()
{
    if (!ValidateIndicatorsPass()) return;
    if (ProgramManager) {
        ShowMessageBoxAsync(ProgramManager, kIndicatorRepairText, 1, MB_OK, kMessageBoxTask);
        ProgramManager->PostToMainView(UM_SETMODIFIED, 0, 0);
    }
    ValidateIndicatorsPass();
    // Walks the flag values from IND_OPEN to IND_VOLUME in numeric order, so renumbering these
    // constants would change which outputs are made to follow the inputs.
    for (int flag = IND_OPEN; flag <= IND_VOLUME; ++flag)
        OutputSet.Select(flag, InputSet.IsSelected(flag));
}

// Looks at the original arrays alone, unlike ValidateIndicatorsPass, and only switches flags off.
// The stored output count is not updated here; GetIndicatorSetCount does that.
template <class T> void TTickerbookImpT<T>::ClearMissingOutputFlags()
{
    for (const RawColumn<TTickerbookImpT>& column : kRawColumns<TTickerbookImpT>)
        if (!(this->*column.original)) OutputSet.Select(column.flag, FALSE);
}

// The float object that CTickerbook creates, and the double form of the same.
#define TICKERBOOK_INSTANTIATE(E)                                                                            \
    template TTickerbookImpT<E>::TTickerbookImpT(CTickerbook* owner);                                        \
    template TTickerbookImpT<E>::~TTickerbookImpT();                                                         \
    template CWinThread* TTickerbookImpT<E>::StartJoinableThread(AFX_THREADPROC proc, LPVOID param,          \
                                                                 int priority);                              \
    template void TTickerbookImpT<E>::JoinThread(CWinThread*& thread);                                       \
    template BOOL TTickerbookImpT<E>::StartPostingThread(TNotificationQueue& queue);                         \
    template BOOL TTickerbookImpT<E>::QueueNotification(TNotificationQueue& queue, void* item);              \
    template void TTickerbookImpT<E>::DeactivateQueues();                                                    \
    template void TTickerbookImpT<E>::StopPostingThreads();                                                  \
    template UINT TTickerbookImpT<E>::PostingThread(LPVOID param);                                           \
    template HRESULT TTickerbookImpT<E>::CreateServers();                                                    \
    template ISynaptorData* TTickerbookImpT<E>::NetworkData() const;                                         \
    template IData* TTickerbookImpT<E>::Data() const;                                                        \
    template void TTickerbookImpT<E>::Clear(BOOL counts);                                                    \
    template void TTickerbookImpT<E>::ClearPointers();                                                       \
    template void TTickerbookImpT<E>::ClearTexts();                                                          \
    template void TTickerbookImpT<E>::AttachProgramManager(CBaseProgMgr* manager);                           \
    template void TTickerbookImpT<E>::PostToMainView(UINT message, WPARAM wParam, LPARAM lParam);            \
    template HWND TTickerbookImpT<E>::MainViewWindow() const;                                                \
    template int TTickerbookImpT<E>::GetIndicatorSetCount(BOOL input);                                       \
    template int TTickerbookImpT<E>::ValidateIndicatorsPass();                                               \
    template void TTickerbookImpT<E>::ValidateIndicators();                                                  \
    template void TTickerbookImpT<E>::ClearMissingOutputFlags();
// The template bodies are in this .cpp, so other source files can link only to the members listed
// in the macro. A new member defined here and used elsewhere needs its own line there.
TICKERBOOK_INSTANTIATE(float)
TICKERBOOK_INSTANTIATE(double)
#undef TICKERBOOK_INSTANTIATE
