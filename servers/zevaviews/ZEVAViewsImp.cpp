/*
 * Keeps the tree items and the view windows in step, with one table row and one array element per
 * slot. A tree selection arrives in HandleTreeViewChanged, which creates the view on demand, shows
 * it and drops the others, some at once and some after a timer. Broadcasts enable or grey the
 * items and store the latest prediction system results for a view that is created later. When the
 * engines are to be released, the views go first, since they work on the manager's own container.
 * Selections have no effect until Create has succeeded.
 */
#include "servers/zevaviews/ZEVAViewsImp.h"

#include "foundation/net/SupportAddress.h"
#include "foundation/programs/MainViewQuery.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/ExceptionExt.h"
#include "foundation/system/ThreadPool.h"
#include "interfaces/ITickerbook.h"
#include "interfaces/ITradeSystemBase.h"
#include "platform/core/WinMessages.h"
#include "servers/zevaviews/ViewAllSolutionsInfo.h"
#include "servers/zevaviews/ViewFundamentals.h"
#include "servers/zevaviews/ViewPredSysDetails.h"
#include "servers/zevaviews/ViewPredSysOutput.h"
#include "servers/zevaviews/ViewSecuritysInfo.h"
#include "servers/zevaviews/ViewSolutionsDetails.h"
#include "servers/zevaviews/ViewSummation.h"
#include "servers/zevaviews/ViewTickerbook.h"
#include "servers/zevaviews/ViewTradeSysDetails.h"
#include "servers/zevaviews/ViewTradeSysOutput.h"
#include "servers/zevaviews/ViewsBase.h"
#include "servers/zevaviews/ZEVAViewsModule.h"
#include "servers/zevaviews/ZEVAViewsResource.h"
#include "uilib/OwnedWindow.h"
#include "uilib/TreeCtrlExt.h"

namespace {

// The group numbers are also the data by which the tree's root items are found, together with
// index 0.
constexpr WORD kSecurityGroup = 1;
constexpr WORD kPredictionSystemGroup = 2;
constexpr WORD kTradeSystemGroup = 5;
constexpr int kFullConfiguration = 1;

// The group goes into the low word and the index into the high word: group 5, index 1 gives 65536
// + 5 = 65541. GetHeaderText takes the id apart again with LOWORD and HIWORD.
constexpr DWORD ViewId(WORD group, WORD index)
{
    return static_cast<DWORD>(group) | static_cast<DWORD>(index) << 16;
}

// The views in slot order. The views' own classes fill their rows' creation; a row without one
// fails as a failed creation does.
constexpr TViewRow kViews[kViewSlotCount] = {
    {1, 1, "Summation", 5, false, &CViewSummation::MakeView, 56, IDS_ERR_CREATING_SUMMATION},
    {2, 1, "System Output", 16, false, &CViewPredSysOutput::MakeView, 53, IDS_ERR_CREATING_PREDSYS_OUTPUT},
    {2, 2, "System Details", 14, false, &CViewPredSysDetails::MakeView, 52, IDS_ERR_CREATING_PREDSYS_DETAILS},
    {2, 3, "All Solution's Details", 17, true, &CViewAllSolutionsInfo::MakeView, 51,
     IDS_ERR_CREATING_ALL_SOLUTIONS},
    {2, 4, "Current Solution's Details", 15, true, &CViewSolutionsDetails::MakeView, 54,
     IDS_ERR_CREATING_SOLUTION_DETAILS},
    {1, 2, "Fundamental Information", 17, false, &CViewFundamentals::MakeView, 0,
     IDS_ERR_CREATING_FUNDAMENTALS},
    {1, 3, "Data Details", 17, true, &CViewTickerbook::MakeView, 0, IDS_ERR_CREATING_DATA},
    {1, 4, "Basic Information", 19, true, &CViewSecuritysInfo::MakeView, 0, IDS_ERR_CREATING_BASICS},
    {5, 1, "System Output", 16, false, &CViewTradeSysOutput::MakeView, 58, IDS_ERR_CREATING_TRADESYS_OUTPUT},
    {5, 2, "System Details", 18, false, &CViewTradeSysDetails::MakeView, 57,
     IDS_ERR_CREATING_TRADESYS_DETAILS},
};

// The order in which the items go into the tree.
constexpr int kInsertOrder[] = {
    kSlotSummation,      kSlotFundamentals, kSlotTickerbook,      kSlotSecuritysInfo,  kSlotPredSysOutput,
    kSlotPredSysDetails, kSlotAllSolutions, kSlotSolutionDetails, kSlotTradeSysOutput, kSlotTradeSysDetails};

// Which items follow which state, in the order they are enabled or greyed.
enum eItemCondition : int { kTradeSystemReady, kDataOrTradeSystem, kFileWithData };
// UpdateItemStates walks this table from top to bottom; a slot without a row here would keep
// whatever state its item was inserted with.
constexpr struct {
    int slot;
    eItemCondition condition;
} kItemStates[] = {
    {kSlotTradeSysDetails, kTradeSystemReady}, {kSlotTradeSysOutput, kTradeSystemReady},
    {kSlotSecuritysInfo, kDataOrTradeSystem},  {kSlotTickerbook, kFileWithData},
    {kSlotFundamentals, kDataOrTradeSystem},   {kSlotSummation, kDataOrTradeSystem},
    {kSlotSolutionDetails, kFileWithData},     {kSlotAllSolutions, kFileWithData},
    {kSlotPredSysDetails, kFileWithData},      {kSlotPredSysOutput, kFileWithData},
};

// Texts with the support contact in the place of %s.
constexpr UINT kContactStrings[] = {IDS_ERR_CREATING_PREDSYS_OUTPUT, IDS_ERR_CREATING_SOLUTION_DETAILS};

// AddViews uses the result as a subscript without a check, so each group named in kViews needs a
// case here and a root looked up in AddViews.
int GroupRootIndex(WORD group)
{
    switch (group) {
    case kSecurityGroup: return 0;
    case kPredictionSystemGroup: return 1;
    case kTradeSystemGroup: return 2;
    default: return -1;
    }
}

void ShowAsyncMessageNow(const TAsyncMessage& message)
{
    if (!message.progMngr) {
        ShowViewsMessage(message.text, message.type);
        return;
    }
    if (message.queryFlag == 1) {
        // Starts at 0, so a query that nobody answers lets the message through; it is held back
        // only when some training is reported.
        int training = 0;
        message.progMngr->SendToMainView(UM_MAINVIEWQUERY, kQueryAnyTraining,
                                         reinterpret_cast<LPARAM>(&training));
        if (training != 0) return;
    }
    message.progMngr->SendToMainView(UM_SHOWMESSAGEONCE, reinterpret_cast<WPARAM>(message.text.GetString()),
                                     static_cast<LPARAM>(message.type));
}

UINT ShowMessageThreadProc(LPVOID param)
{
    // The thread owns the record from here on, so it is freed however the function ends.
    std::unique_ptr<TAsyncMessage> message(static_cast<TAsyncMessage*>(param));
    InstallExceptionTranslator("ZEVAViews.dll (Show Message)");
    try {
        ShowAsyncMessageNow(*message);
    } catch (...) {
        // A message that cannot be shown is dropped; the tree change it belongs to went on.
    }
    return 0;
}

} // namespace

const TViewRow& GetViewRow(int slot)
{
    // The slot is not checked; it must lie between 0 and kViewSlotCount - 1.
    return kViews[slot];
}

int ViewSlotOf(DWORD view)
{
    // The id 65541 is group 5, index 1 and matches the table's ninth row, so the result is 8. An
    // id that no row has gives kNoViewSlot.
    for (int slot = 0; slot < kViewSlotCount; ++slot)
        if (ViewId(kViews[slot].group, kViews[slot].index) == view) return slot;
    return kNoViewSlot;
}

BEGIN_MESSAGE_MAP(CZEVAViewsImp, CWnd)
ON_WM_TIMER()
ON_MESSAGE(UM_DATALOADED, &CZEVAViewsImp::OnStateChanged)
ON_MESSAGE(UM_FILEINITIALIZED, &CZEVAViewsImp::OnStateChanged)
ON_MESSAGE(UM_TRADESYSDATALOADED, &CZEVAViewsImp::OnStateChanged)
ON_MESSAGE(UM_FILECLEARED, &CZEVAViewsImp::OnFileCleared)
ON_MESSAGE(UM_APPCLOSING, &CZEVAViewsImp::OnReleaseEngines)
ON_MESSAGE(UM_PREDSYSRESULTS, &CZEVAViewsImp::OnPredSysResults)
END_MESSAGE_MAP()

CZEVAViewsImp::CZEVAViewsImp()
{
    // The creators are copied into members so that SetViewCreator can replace one for this manager
    // while the table stays constant. A row without one leaves its member empty, which CreateView
    // checks.
    for (int slot = 0; slot < kViewSlotCount; ++slot)
        if (kViews[slot].create) m_Creators[slot] = kViews[slot].create;
}

CZEVAViewsImp::~CZEVAViewsImp()
{
    // Unregistering comes first, so that the program manager no longer holds this window while it
    // is taken down. The views follow before the engines, because they were given a pointer to
    // m_COMContainer.
    if (m_pProgMngr) m_pProgMngr->UnregisterWindow(this, kZEVAViewsImpName);
    if (HasAnyView()) DropAllViews();
    m_COMContainer.ReleaseAll();
    if (GetSafeHwnd()) DestroyWindow();
}

BOOL CZEVAViewsImp::Create(CWnd* parent, CTreeCtrlExt* tree, CWnd* viewArea, CChartCtrl* chartCtrl,
                           CStaticExt* messageCtrl, CPortfolio* portfolio, CZEVAProgMngr* progMngr,
                           CCOMContainer* container)
{
    if (m_bCreated) return TRUE;
    m_pParentWnd = parent;
    m_pTreeCtrl = tree;
    m_pViewArea = viewArea;
    m_pChartCtrl = chartCtrl;
    m_pMessageCtrl = messageCtrl;
    m_pPortfolio = portfolio;
    m_pProgMngr = progMngr;
    if (container) m_COMContainer.AssignFrom(*container);
    if (!parent || !parent->GetSafeHwnd()) return FALSE;
    // A child of zero size without WS_VISIBLE: it never appears and exists to receive the
    // broadcasts and the drop timers.
    m_bCreated =
        CreateEx(0, nullptr, kZEVAViewsImpName, WS_CHILD, 0, 0, 0, 0, parent->m_hWnd, nullptr, nullptr)
            ? TRUE
            : FALSE;
    if (m_bCreated && m_pProgMngr) m_pProgMngr->RegisterWindow(this, kZEVAViewsImpName);
    return m_bCreated;
}

void CZEVAViewsImp::SetViewCreator(int slot, TViewCreateFunction create)
{
    // A new creator matters only the next time the slot's view is created; an existing view stays,
    // and a slot out of range is ignored.
    if (slot >= 0 && slot < kViewSlotCount) m_Creators[slot] = std::move(create);
}

CViewsBase* CZEVAViewsImp::GetView(int slot) const
{
    return slot >= 0 && slot < kViewSlotCount ? m_pViews[slot].get() : nullptr;
}

BOOL CZEVAViewsImp::HasAnyView() const
{
    for (const auto& view : m_pViews)
        if (view) return TRUE;
    return FALSE;
}

// ---- the tree ---------------------------------------------------------------------------------------

void CZEVAViewsImp::AddViews(int nViewConfiguration)
{
    // Cleared first, so that a missing tree, a skipped row or a missing root leaves a null handle,
    // which EnableItem passes over.
    for (HTREEITEM& item : m_hItems)
        item = nullptr;
    if (!m_pTreeCtrl) return;
    CTreeCtrlExt& tree = *m_pTreeCtrl;
    m_hGroupRoots[0] = tree.FindItemByData(kSecurityGroup, 0);
    m_hGroupRoots[1] = tree.FindItemByData(kPredictionSystemGroup, 0);
    m_hGroupRoots[2] = tree.FindItemByData(kTradeSystemGroup, 0);
    for (int slot : kInsertOrder) {
        const TViewRow& row = kViews[slot];
        // Rows marked for the full configuration, such as "Data Details", are left out for any
        // value but 1.
        if (row.fullConfigurationOnly && nViewConfiguration != kFullConfiguration) continue;
        const HTREEITEM root = m_hGroupRoots[GroupRootIndex(row.group)];
        if (!root) continue;
        m_hItems[slot] = tree.InsertItemByData(row.group, row.index, row.text, row.image, root);
    }
    UpdateItemStates();
}

void CZEVAViewsImp::EnableItem(int slot, BOOL enable)
{
    if (m_pTreeCtrl && m_hItems[slot]) m_pTreeCtrl->EnableItem(m_hItems[slot], enable, FALSE);
}

void CZEVAViewsImp::UpdateItemStates()
{
    // Starts at 1, so without a program manager a file counts as open.
    int answer = 1;
    if (m_pProgMngr)
        m_pProgMngr->SendToMainView(UM_MAINVIEWQUERY, kQueryFileOpen, reinterpret_cast<LPARAM>(&answer));
    int entries = 0;
    // A missing tickerbook or a failed call counts as no data.
    if (ITickerbook* book = m_COMContainer.m_pTickerbook; !book || FAILED(book->get_Entries(&entries)))
        entries = 0;
    LONG canTrain = 0, isTraining = 0;
    ITradeSystemBase* trade = m_COMContainer.m_pTradeSystemBase;
    if (trade && FAILED(trade->get_CanTrain(&canTrain))) canTrain = 0;
    if (trade && FAILED(trade->get_IsTraining(&isTraining))) isTraining = 0;
    // The two states read the answer differently: data items need exactly 1, while trade system
    // items accept any value but 0. With the answer 1, no entries and a trade system that can
    // train, the trade system items and the kDataOrTradeSystem items are enabled and the
    // kFileWithData items are greyed.
    const BOOL fileWithData = answer == 1 && entries > 0;
    const BOOL tradeSystemReady = answer != 0 && trade && (canTrain != 0 || isTraining != 0);
    for (const auto& item : kItemStates) {
        switch (item.condition) {
        case kTradeSystemReady: EnableItem(item.slot, tradeSystemReady); break;
        case kDataOrTradeSystem: EnableItem(item.slot, fileWithData || tradeSystemReady); break;
        case kFileWithData: EnableItem(item.slot, fileWithData); break;
        }
    }
}

// ---- showing the views ------------------------------------------------------------------------------

void CZEVAViewsImp::HandleTreeViewChanged(DWORD view)
{
    if (!m_bCreated) return;
    // Has to be set before DropOtherViews, which spares the slot of the current view.
    m_dwCurrentView = view;
    DropOtherViews();
    const int slot = ViewSlotOf(view);
    if (slot != kNoViewSlot) {
        // A view chosen again within the delay still has its drop timer running; unless it is
        // stopped, the timer would destroy the view while it is on screen.
        if (kViews[slot].timerId) KillTimer(kViews[slot].timerId);
        if (!m_pViews[slot]) {
            CreateView(slot);
            // The view takes them as it takes new results: only its open file's.
            if (m_pViews[slot] && m_bHasPredSysResults && m_pViews[slot]->GetSafeHwnd())
                m_pViews[slot]->SendMessage(UM_PREDSYSRESULTS, m_LatestPredSysId,
                                            reinterpret_cast<LPARAM>(&m_LatestPredSysResults));
        }
        // Reached with an empty slot when the creator is missing, returned null or threw. The user
        // gets the row's error text and the item leaves the tree.
        if (!m_pViews[slot]) {
            ShowMessageAsync(kViews[slot].failureString, 0, MB_OK);
            if (m_pTreeCtrl)
                m_pTreeCtrl->DeleteItemByData(kViews[slot].group, kViews[slot].index, m_dwCurrentView);
            // The tree item is gone, so its handle must not be used by a later UpdateItemStates.
            m_hItems[slot] = nullptr;
        }
    }
    // Views still waiting for their drop timer exist but are hidden here. An id outside the table
    // hides them all.
    for (int i = 0; i < kViewSlotCount; ++i)
        if (m_pViews[i]) m_pViews[i]->ShowViewWindow(i == ViewSlotOf(m_dwCurrentView) ? SW_SHOW : SW_HIDE);
}

void CZEVAViewsImp::CreateView(int slot)
{
    if (!m_Creators[slot]) return;
    // The chart control is handed to the prediction system details alone; the other views get null
    // in its place. The container is passed by address, so the views see later changes to it, such
    // as a new trade system.
    const TViewCreateArgs args{m_pParentWnd, m_pViewArea,
                               slot == kSlotPredSysDetails ? m_pChartCtrl : nullptr, &m_COMContainer,
                               m_pProgMngr};
    try {
        m_pViews[slot] = m_Creators[slot](args);
    } catch (...) {
        // An exception ends as an empty slot, the same result as a creator that returns null, so
        // the caller has one failure to check.
        m_pViews[slot].reset();
    }
}

void CZEVAViewsImp::DropOtherViews()
{
    // For an id that belongs to no slot, no view is spared.
    const int current = ViewSlotOf(m_dwCurrentView);
    for (int slot = 0; slot < kViewSlotCount; ++slot) {
        if (!m_pViews[slot] || slot == current) continue;
        const UINT timer = kViews[slot].timerId;
        // A view without a timer id goes at once, and so does one whose timer could not be set, as
        // nothing would remove it later.
        if (timer == 0 || SetDropTimer(timer, kViewDropDelayMs) == 0) DestroyView(slot);
    }
}

void CZEVAViewsImp::DestroyView(int slot)
{
    DestroyOwnedWindow(m_pViews[slot]);
}

void CZEVAViewsImp::DropAllViews()
{
    for (int slot = 0; slot < kViewSlotCount; ++slot)
        DestroyView(slot);
}

void CZEVAViewsImp::OnTimer(UINT_PTR nIDEvent)
{
    for (int slot = 0; slot < kViewSlotCount; ++slot) {
        // Rows with the id 0 have no timer and must not match.
        if (kViews[slot].timerId == 0 || kViews[slot].timerId != nIDEvent) continue;
        // A window timer repeats until it is killed, and one firing is enough to drop the view.
        KillTimer(nIDEvent);
        DestroyView(slot);
        return;
    }
    CWnd::OnTimer(nIDEvent);
}

CString CZEVAViewsImp::GetHeaderText(DWORD view) const
{
    const CString symbol = m_COMContainer.GetSymbol();
    // With the symbol ABC the prefix is "ABC's " and the summation header reads " ABC's
    // Summation"; without a symbol it reads " Summation".
    const CString prefix = symbol.IsEmpty() ? CString() : symbol + "'s ";
    const WORD group = LOWORD(view), index = HIWORD(view);
    const char* pattern = "";
    switch (group) {
    case kSecurityGroup:
        pattern = index == 1   ? " %sSummation"
                  : index == 2 ? " %sFundamental Information"
                  : index == 3 ? " %sData Details"
                  : index == 4 ? " %sBasic Information"
                               : " ZEVA View";
        break;
    case kPredictionSystemGroup:
        pattern = index == 1   ? " %sPrediction System Output"
                  : index == 2 ? " %sPrediction System Details"
                  : index == 3 ? " All %sSolution's Details"
                  : index == 4 ? " %sCurrent Solution's Details"
                               : " Prediction System View";
        break;
    case kTradeSystemGroup:
        pattern = index == 1   ? " %sTrade System Output"
                  : index == 2 ? " %sTrade System Details"
                               : " Trade System View";
        break;
    default: return CString();
    }
    CString text = pattern;
    // Replaced as plain text and not run through a format call, so a percent sign in the symbol
    // does no harm. The fallback texts have no placeholder and stay as they are.
    text.Replace("%s", prefix);
    return text;
}

void CZEVAViewsImp::Resize(int nXDif, int nYDif)
{
    // TRUE makes the base class move the window itself; hidden views are resized too, so they fit
    // when shown again.
    for (const auto& view : m_pViews)
        if (view) view->ResizeView(nXDif, nYDif, TRUE);
}

void CZEVAViewsImp::SetOptimizedTraining(BOOL value)
{
    for (int slot : {kSlotAllSolutions, kSlotSolutionDetails, kSlotPredSysOutput})
        if (m_pViews[slot]) m_pViews[slot]->SetOptimizedTraining(value);
}

void CZEVAViewsImp::LinkTradeSystem(CCOMContainer* other)
{
    ITradeSystemBase* incoming = other ? other->m_pTradeSystemBase : nullptr;
    if (incoming != m_COMContainer.m_pTradeSystemBase) {
        // The new reference is taken before the old one is given up, so the incoming object stays
        // alive even if releasing the old one lets go of it.
        if (incoming) incoming->AddRef();
        if (ITradeSystemBase* old = m_COMContainer.m_pTradeSystemBase) old->Release();
        m_COMContainer.m_pTradeSystemBase = incoming;
    }
    // The views are told after the swap, so they find the new pointer in the container. They are
    // told even when the pointer is the same as before.
    for (int slot : {kSlotSummation, kSlotTradeSysOutput})
        if (m_pViews[slot]) m_pViews[slot]->LinkTradeSystem();
}

void CZEVAViewsImp::ShowMessageAsync(UINT stringId, int queryFlag, UINT type)
{
    auto message = std::make_unique<TAsyncMessage>();
    message->progMngr = m_pProgMngr;
    message->text = LoadViewsString(stringId);
    // The contact is filled in just for the listed strings; a new text with a %s for it must be
    // added to kContactStrings.
    for (UINT id : kContactStrings)
        if (id == stringId) message->text.Replace("%s", GetSupportContact());
    message->type = type;
    message->queryFlag = queryFlag;
    // Without a program manager there is no main view to show it, so it is shown here.
    if (!m_pProgMngr) {
        ShowAsyncMessageNow(*message);
        return;
    }
    TAsyncMessage* record = message.get();
    // The thread frees the record, so ownership is let go only once it has started. If it cannot
    // start, the message is shown on this thread instead, which then waits for it.
    if (BeginThreadWithAffinity(&ShowMessageThreadProc, record)) {
        (void)message.release();
        return;
    }
    ShowAsyncMessageNow(*message);
}

// ---- broadcasts -----------------------------------------------------------------------------------------

LRESULT CZEVAViewsImp::OnStateChanged(WPARAM, LPARAM)
{
    // Which event came in does not matter: the item states are worked out afresh from the engines
    // and the main view.
    UpdateItemStates();
    return 0;
}

LRESULT CZEVAViewsImp::OnFileCleared(WPARAM, LPARAM)
{
    // Results of a file that is now closed must not be handed to a view created afterwards.
    m_bHasPredSysResults = FALSE;
    return 0;
}

LRESULT CZEVAViewsImp::OnPredSysResults(WPARAM wParam, LPARAM lParam)
{
    // The broadcast record is this window's own copy only while the message is handled.
    if (const auto* results = reinterpret_cast<const TPredSysResults*>(lParam)) {
        m_LatestPredSysResults = *results;
        // The message's wParam is stored beside the record because both are sent again, unchanged,
        // to a view that is created later.
        m_LatestPredSysId = wParam;
        m_bHasPredSysResults = TRUE;
    }
    return 0;
}

LRESULT CZEVAViewsImp::OnReleaseEngines(WPARAM, LPARAM)
{
    LRESULT answer = 0;
    // The answers are combined with OR, so one busy view is enough to refuse the release.
    for (int slot : {kSlotPredSysOutput, kSlotTradeSysOutput})
        if (m_pViews[slot]) answer |= m_pViews[slot]->ReleaseEngines();
    // All or nothing: after a busy answer the views and engines stay untouched, and the question
    // can be put again. Otherwise the views are destroyed before the engines they use are
    // released.
    if (answer == 0) {
        DropAllViews();
        m_COMContainer.ReleaseAll();
    }
    return answer;
}
