#include "servers/tickerbook/TickerbookImp.h"

#include <memory>

#include "foundation/BaseProgMgr.h"
#include "foundation/ExceptionExt.h"
#include "foundation/MathHelpers.h"
#include "foundation/MessageBoxAsync.h"
#include "foundation/RegistryAccess.h"
#include "foundation/ServerCreation.h"
#include "foundation/ThreadPool.h"
#include "platform/core/Bstr.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/WinMessages.h"
#include "foundation/SpecialSymbols.h"
#include "servers/tickerbook/Tickerbook.h"

namespace {

constexpr LPCSTR kMsgWndName = "CSecuritysMsgWnd";
constexpr LPCSTR kSettingsBase = "Software\\Quarvex Tech\\";
constexpr float kTinyScaleRange = 1e-10f;
constexpr int kBookQueueSize = 5000;
constexpr int kNewsQueueSize = 250;
constexpr int kNotificationWaitMs = 500;

const char kIndicatorRepairText[] = "Indicators were improperly selected\nand had to be modifed to assure\n"
                                    "program stability.  Save file to\nstop this message from coming back.";

// The five raw columns: indicator flag and the original and working arrays that serve it.
struct RawColumn {
    int flag;
    TTickerbookImp::Element* TTickerbookImp::*original;
    TTickerbookImp::Element* TTickerbookImp::*input;
};
const RawColumn kRawColumns[] = {
    {IND_CLOSE, &TTickerbookImp::OriginalClosePtr, &TTickerbookImp::InputClose},
    {IND_OPEN, &TTickerbookImp::OriginalOpenPtr, &TTickerbookImp::InputOpen},
    {IND_HIGH, &TTickerbookImp::OriginalHighPtr, &TTickerbookImp::InputHigh},
    {IND_LOW, &TTickerbookImp::OriginalLowPtr, &TTickerbookImp::InputLow},
    {IND_VOLUME, &TTickerbookImp::OriginalVolumePtr, &TTickerbookImp::InputVolume},
};

} // namespace

TNotificationQueue::TNotificationQueue(int capacity, UINT message, LPCSTR taskName)
    : Queue(capacity, kNotificationWaitMs), Items(static_cast<size_t>(capacity), nullptr), Message(message),
      TaskName(taskName)
{}

TNotificationQueue::~TNotificationQueue() = default;

TTickerbookImp::TTickerbookImp(CTickerbook* owner)
    : MsgWnd(this), Owner(owner), Level1Queue(kBookQueueSize, UM_LEVEL1QUOTE, kLevel1Task),
      Level2Queue(kBookQueueSize, UM_LEVEL2QUOTE, kLevel2Task),
      NewsQueue(kNewsQueueSize, UM_NEWSITEM, kNewsTask)
{
    QuoteInterval = CRegistrySection(kSettingsBase).GetInt64("Settings", "YahooQuoteInterval", QuoteInterval);
    if (InputScaleRange == 0) InputScaleRange = kTinyScaleRange;
    if (OutputScaleRange == 0) OutputScaleRange = kTinyScaleRange;
    LoadSpecialSymbols();
}

TTickerbookImp::~TTickerbookImp()
{
    JoinChaosScoreThreads();
    if (ProgramManager) ProgramManager->UnregisterWindow(&MsgWnd, kMsgWndName);
    StopPostingThreads();
    Clear(TRUE);
}

// ---- streaming notifications ---------------------------------------------------------------------

struct TTickerbookImp::PostingThreadParam {
    TTickerbookImp* self;
    TNotificationQueue* queue;
};

BOOL TTickerbookImp::StartPostingThread(TNotificationQueue& queue)
{
    if (queue.Thread) return TRUE;
    queue.Queue.SetActive(TRUE);
    auto* param = new PostingThreadParam{this, &queue};
    queue.Running = TRUE;
    queue.Thread =
        BeginThreadWithAffinity(&TTickerbookImp::PostingThread, param, THREAD_PRIORITY_NORMAL, TRUE);
    if (!queue.Thread) {
        queue.Running = FALSE;
        delete param;
        return FALSE;
    }
    queue.Thread->m_bAutoDelete = FALSE;
    ResumeThreadObject(queue.Thread);
    return TRUE;
}

BOOL TTickerbookImp::QueueNotification(TNotificationQueue& queue, void* item)
{
    queue.Items[static_cast<size_t>(queue.Queue.GetWriteIndex())] = item;
    return queue.Queue.AdvanceWriteIndex();
}

void TTickerbookImp::StopPostingThreads()
{
    for (TNotificationQueue* queue : {&Level1Queue, &Level2Queue, &NewsQueue})
        queue->Queue.SetActive(FALSE);
    for (TNotificationQueue* queue : {&Level1Queue, &Level2Queue, &NewsQueue}) {
        if (!queue->Thread) continue;
        WaitForSingleObject(queue->Thread->m_hThread, INFINITE);
        delete queue->Thread;
        queue->Thread = nullptr;
    }
}

UINT TTickerbookImp::PostingThread(LPVOID param)
{
    std::unique_ptr<PostingThreadParam> p(static_cast<PostingThreadParam*>(param));
    TNotificationQueue& queue = *p->queue;
    InstallExceptionTranslator(queue.TaskName);
    for (;;) {
        const int index = queue.Queue.TakeNextPolling();
        if (index < 0) break;
        void* item = queue.Items[static_cast<size_t>(index)];
        if (item) p->self->PostToMainView(queue.Message, reinterpret_cast<WPARAM>(item), 0);
    }
    queue.Running = FALSE;
    return 0;
}

HRESULT TTickerbookImp::CreateServers()
{
    HRESULT hr = CreateServerInstance(CLSID_Data, IID_IData, reinterpret_cast<void**>(&COMContainer.m_pData),
                                      "Ingestor.dll", "\"Ingestor\"", &m_CoInitializer);
    if (FAILED(hr)) return hr;
    hr = CreateServerInstance(CLSID_SynaptorData, IID_ISynaptorData,
                              reinterpret_cast<void**>(&COMContainer.m_pSynaptorData), "Synaptor.dll",
                              "\"Synaptor\"", &m_CoInitializer);
    if (FAILED(hr)) return hr;
    ISynaptorData* data = NetworkData();
    data->SetDataType(DATA_TYPE_FLOAT);
    data->put_IndicatorSet(0, &InputSet);
    data->put_IndicatorSet(1, &OutputSet);
    return S_OK;
}

ISynaptorData* TTickerbookImp::NetworkData() const
{
    if (!COMContainer.m_pSynaptorData) _com_issue_error(E_POINTER);
    return COMContainer.m_pSynaptorData;
}

IData* TTickerbookImp::Data() const
{
    if (!COMContainer.m_pData) _com_issue_error(E_POINTER);
    return COMContainer.m_pData;
}

void TTickerbookImp::Clear(BOOL counts)
{
    if (counts == 1) {
        Entries = 0;
        OriginalEntries = 0;
        ChaosScore = -2.0;
    }
    ClearPointers();
}

void TTickerbookImp::ClearPointers()
{
    for (Element** p : {&InputHigh, &OutputHigh, &InputLow, &OutputLow, &InputOpen, &OutputOpen, &InputClose,
                        &OutputClose, &InputVolume, &OutputVolume, &OriginalClosePtr, &OriginalOpenPtr,
                        &OriginalHighPtr, &OriginalLowPtr, &OriginalVolumePtr})
        *p = nullptr;
    DatesPtr = TimePtr = OriginalDatesPtr = OriginalTimePtr = nullptr;
}

void TTickerbookImp::ClearTexts()
{
    for (CString* text : {&StockSymbol, &DataFileLoc, &FilePath, &SecuritysName, &Notes})
        text->Empty();
}

void TTickerbookImp::AttachProgramManager(CBaseProgMgr* manager)
{
    if (ProgramManager && ProgramManager != manager) ProgramManager->UnregisterWindow(&MsgWnd, kMsgWndName);
    ProgramManager = manager;
    if (!manager) return;
    if (!MsgWnd.GetSafeHwnd()) MsgWnd.CreateMessageWindow(kMsgWndName);
    manager->RegisterWindow(&MsgWnd, kMsgWndName);
}

void TTickerbookImp::PostToMainView(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (ProgramManager) ProgramManager->PostToMainView(message, wParam, lParam);
}

// ---- indicator sets ------------------------------------------------------------------------------

int TTickerbookImp::GetIndicatorSetCount(BOOL input)
{
    if (input) {
        if (InputSet.IsSelected(IND_CLOSE) && !InputSet.IsSelected(IND_CLOSE_SECOND))
            InputSet.Select(IND_CLOSE_SECOND, TRUE);
        InputSet.CountInputs();
        return InputSet.InputCount;
    }
    int outputs = 0;
    for (int flag : {IND_CLOSE, IND_VOLUME, IND_OPEN, IND_HIGH, IND_LOW})
        outputs += OutputSet.IsSelected(flag);
    OutputSet.InputCount = outputs;
    return outputs;
}

void TTickerbookImp::FilterIndicatorsByColumns(TNNSet<Element>& set)
{
    const WORD available =
        (set.IsSelected(IND_CLOSE) ? AVAILABLE_CLOSE : 0) | (set.IsSelected(IND_OPEN) ? AVAILABLE_OPEN : 0) |
        (set.IsSelected(IND_HIGH) ? AVAILABLE_HIGH : 0) | (set.IsSelected(IND_LOW) ? AVAILABLE_LOW : 0) |
        (set.IsSelected(IND_VOLUME) ? AVAILABLE_VOLUME : 0);
    TIndicatorMask mask;
    set.GetSelection(mask);
    for (int n = 0; n < kIndicatorCount; ++n) {
        const WORD need = GetIndicatorDataMask(n);
        if (set.IsSelected(n) && (need & available) != need) mask.ClearBit(n);
    }
    set.SetSelection(mask);
}

int TTickerbookImp::ValidateIndicatorsPass()
{
    if (InputSet.IsSelected(IND_CLOSE) && !InputSet.IsSelected(IND_CLOSE_SECOND))
        InputSet.Select(IND_CLOSE_SECOND, TRUE);
    InputSet.CountInputs();
    const int before = InputSet.InputCount;
    for (const RawColumn& column : kRawColumns)
        if (!(this->*column.original) || !(this->*column.input)) InputSet.Select(column.flag, FALSE);
    FilterIndicatorsByColumns(InputSet);
    if (InputSet.IsSelected(IND_CLOSE) && !InputSet.IsSelected(IND_CLOSE_SECOND))
        InputSet.Select(IND_CLOSE_SECOND, TRUE);
    InputSet.CountInputs();
    return InputSet.InputCount != before;
}

void TTickerbookImp::ValidateIndicators()
{
    if (!ValidateIndicatorsPass()) return;
    if (ProgramManager) {
        ShowMessageBoxAsync(ProgramManager, kIndicatorRepairText, 1, MB_OK, kMessageBoxTask);
        ProgramManager->PostToMainView(UM_SETMODIFIED, 0, 0);
    }
    ValidateIndicatorsPass();
    for (int flag = IND_OPEN; flag <= IND_VOLUME; ++flag)
        OutputSet.Select(flag, InputSet.IsSelected(flag));
}

void TTickerbookImp::ClearMissingOutputFlags()
{
    for (const RawColumn& column : kRawColumns)
        if (!(this->*column.original)) OutputSet.Select(column.flag, FALSE);
}
