/*
 * Manages a fixed set of view slots, from tree item to window. SelectView records the chosen id,
 * clears away docked views that were left, and lets CreateSlotView build the wanted one through
 * its factory if its slot is empty. The table kAdvViews ties each slot to its tree group, index,
 * image, creation rule and failure text, so ids, tree items and views meet through the slot
 * number. Window messages from the views and the program drive the rest: they re-select the
 * current view or refresh which tree items are enabled. The views are handed a pointer to the
 * manager's engine container, so they must be gone before it is released.
 */
#include "servers/zevaadvviews/ZEVAAdvViewsImp.h"

#include "foundation/programs/MainViewQuery.h"
#include "foundation/programs/TViewRequest.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "interfaces/IGeneticNN.h"
#include "interfaces/ITickerbook.h"
#include "interfaces/ITradeSystemBase.h"
#include "platform/core/WinMessages.h"
#include "servers/zevaadvviews/AdvViewsBase.h"
#include "servers/zevaadvviews/HistogramDlg.h"
#include "servers/zevaadvviews/View2DNetsWeights.h"
#include "servers/zevaadvviews/View3DNetsWeights.h"
#include "servers/zevaadvviews/ViewErrorCorrelation.h"
#include "servers/zevaadvviews/ViewEvaluateInputs.h"
#include "servers/zevaadvviews/ViewNetsWeightsHistogram.h"
#include "servers/zevaadvviews/ViewPredictionGraph.h"
#include "servers/zevaadvviews/ViewSolutionExporter.h"
#include "servers/zevaadvviews/ViewTradeSysGraph.h"
#include "servers/zevaadvviews/ViewVisualNet.h"
#include "servers/zevaadvviews/ZEVAAdvViewsModule.h"
#include "servers/zevaadvviews/ZEVAAdvViewsResource.h"
#include "uilib/OwnedWindow.h"
#include "uilib/StaticExt.h"
#include "uilib/TreeCtrlExt.h"

namespace {

constexpr int kFolderImage = 21;

// The views in slot order. The views' own classes fill the factories; a slot without one fails as
// a failed creation does.
constexpr TAdvViewRow kAdvViews[kAdvViewSlotCount] = {
    {3, 1, "Prediction Graph", 22, kAdvAlways, IDS_ERR_INIT_PREDICTION_GRAPH},
    {5, 3, "Trade System Graph", 22, kAdvAlways, IDS_ERR_INIT_TRADESYS_GRAPH},
    {3, 2, "Error Correlation Chart", 24, kAdvAlways, 0},
    {3, 3, "Visual Net", 25, kAdvWithEntries, 0},
    {3, 4, "Evaluate Inputs", 26, kAdvAlways, 0},
    {3, 5, "Input Period", 3, kAdvAlways, 0},
    {3, 6, "Prediction Range", 3, kAdvAlways, 0},
    {3, 7, "Epochs Range", 3, kAdvWithBatchTraining, 0},
    {3, 8, "Net's Weights", 3, kAdvAlways, 0},
    {3, 9, "2D Net's Weights", 6, kAdvAlways, 0},
    {3, 10, "3D Net's Weights", 27, kAdvAlways, 0},
    {3, 11, "Export Solution's Results", 12, kAdvAlways, 0},
};

// The order in which views are dropped.
constexpr int kDropOrder[] = {kAdvSlotPredictionGraph, kAdvSlotErrorCorrelation, kAdvSlotVisualNet,
                              kAdvSlotEvaluateInputs,  kAdvSlotInputPeriod,      kAdvSlotPredictionRange,
                              kAdvSlotEpochsRange,     kAdvSlotNetsWeights,      kAdvSlotNetsWeights2D,
                              kAdvSlotNetsWeights3D,   kAdvSlotSolutionExporter, kAdvSlotTradeSysGraph};

// Which analysis items follow which state, in the order they are enabled or greyed.
enum eAdvItemCondition : int { kEnabled, kEnabledWithBatch, kEnabledWithGenerations };
// The trade system graph has no row here, because UpdateTreeItems decides its state from the trade
// system instead of the prediction file.
constexpr struct {
    int slot;
    eAdvItemCondition condition;
} kAdvItemStates[] = {
    {kAdvSlotSolutionExporter, kEnabled},
    {kAdvSlotNetsWeights3D, kEnabled},
    {kAdvSlotNetsWeights2D, kEnabled},
    {kAdvSlotNetsWeights, kEnabled},
    {kAdvSlotEpochsRange, kEnabledWithBatch},
    {kAdvSlotPredictionRange, kEnabled},
    {kAdvSlotInputPeriod, kEnabled},
    {kAdvSlotEvaluateInputs, kEnabledWithGenerations},
    {kAdvSlotVisualNet, kEnabled},
    {kAdvSlotErrorCorrelation, kEnabled},
    {kAdvSlotPredictionGraph, kEnabled},
};

// The titles of the analysis views with their own string.
constexpr struct {
    // Item index within the analysis group. Indexes 1 to 3 have no row: GetHeaderText composes the
    // title of 1 and takes the selected tree item's text for 2 and 3.
    WORD index;
    UINT string;
} kHeaderStrings[] = {
    {4, IDS_EVALUATED_INPUTS}, {5, IDS_INPUT_PERIOD_HISTOGRAM},    {6, IDS_PREDICTION_RANGE_HISTOGRAM},
    {7, IDS_EPOCH_HISTOGRAM},  {8, IDS_NETS_WEIGHTS_HISTOGRAM},    {9, IDS_NETS_WEIGHTS_2D},
    {10, IDS_NETS_WEIGHTS_3D}, {11, IDS_EXPORT_SOLUTIONS_RESULTS},
};

// Graph slots are asked through CanDrop before DropView removes them; the other slots are dropped
// without a question.
bool IsGraphSlot(int slot)
{
    return slot == kAdvSlotPredictionGraph || slot == kAdvSlotTradeSysGraph;
}

} // namespace

// The slot indexes the table directly with no range check, so a result of AdvViewSlotOf has to be
// tested against kNoAdvViewSlot first. The rows must stay in the order of eAdvViewSlot.
const TAdvViewRow& GetAdvViewRow(int slot)
{
    return kAdvViews[slot];
}

// Compares the whole id, group in the low word and index in the high word. For example (5,3) is
// 0x00030005 and gives slot 1, while (3,3) is 0x00030003 and gives slot 3.
int AdvViewSlotOf(DWORD view)
{
    for (int slot = 0; slot < kAdvViewSlotCount; ++slot)
        if (AdvViewId(kAdvViews[slot].group, kAdvViews[slot].index) == view) return slot;
    return kNoAdvViewSlot;
}

// UM_DATALOADED and UM_TRADESYSDATALOADED share one handler, since both just call for the tree
// items to be worked out again.
BEGIN_MESSAGE_MAP(CZEVAAdvViewsImp, CWnd)
ON_MESSAGE(UM_ADVVIEWCLOSED, &CZEVAAdvViewsImp::OnViewClosed)
ON_MESSAGE(UM_FILEINITIALIZED, &CZEVAAdvViewsImp::OnFileInitialized)
ON_MESSAGE(UM_DATALOADED, &CZEVAAdvViewsImp::OnStateChanged)
ON_MESSAGE(UM_TRADESYSDATALOADED, &CZEVAAdvViewsImp::OnStateChanged)
ON_MESSAGE(UM_RELOADREQUEST, &CZEVAAdvViewsImp::OnReloadRequest)
ON_MESSAGE(UM_GENERATIONDONE, &CZEVAAdvViewsImp::OnGenerationDone)
ON_MESSAGE(UM_FILECLEARED, &CZEVAAdvViewsImp::OnFileCleared)
ON_MESSAGE(UM_SHOWVIEWREQUEST, &CZEVAAdvViewsImp::OnShowViewRequest)
ON_MESSAGE(UM_SOLUTIONSRESET, &CZEVAAdvViewsImp::OnSolutionsReset)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CZEVAAdvViewsImp::CZEVAAdvViewsImp()
{
    // The factories only make the view objects, and nothing is built until CreateSlotView calls
    // one. The slots are named one by one, so the order of these lines does not matter.
    m_Factories[kAdvSlotPredictionGraph] = [] { return std::make_unique<CViewPredictionGraph>(); };
    m_Factories[kAdvSlotErrorCorrelation] = [] { return std::make_unique<CViewErrorCorrelation>(); };
    m_Factories[kAdvSlotVisualNet] = [] { return std::make_unique<CViewVisualNet>(); };
    m_Factories[kAdvSlotEvaluateInputs] = [] { return std::make_unique<CViewEvaluateInputs>(); };
    m_Factories[kAdvSlotNetsWeights] = [] { return std::make_unique<CViewNetsWeightsHistogram>(); };
    m_Factories[kAdvSlotNetsWeights2D] = [] { return std::make_unique<CView2DNetsWeights>(); };
    m_Factories[kAdvSlotNetsWeights3D] = [] { return std::make_unique<CView3DNetsWeights>(); };
    m_Factories[kAdvSlotInputPeriod] = [] { return std::make_unique<CViewInputPeriodHistogram>(); };
    m_Factories[kAdvSlotPredictionRange] = [] { return std::make_unique<CViewPredictionPeriodHistogram>(); };
    m_Factories[kAdvSlotEpochsRange] = [] { return std::make_unique<CViewEpochsHistogram>(); };
    m_Factories[kAdvSlotSolutionExporter] = [] { return std::make_unique<CViewSolutionExporter>(); };
    m_Factories[kAdvSlotTradeSysGraph] = [] { return std::make_unique<CViewTradeSysGraph>(); };
}

CZEVAAdvViewsImp::~CZEVAAdvViewsImp()
{
    if (m_pProgMngr && m_bCreated) m_pProgMngr->UnregisterWindow(this, kZEVAAdvViewsImpName);
    // Clearing the current id before the views go keeps OnViewClosed from taking a closing view
    // for the current one and selecting it again during destruction.
    m_dwCurrentView = 0;
    DestroyAllViews();
    // Comes after the views are destroyed, because each was given a pointer to this container when
    // it was created.
    m_COMContainer.ReleaseAll();
    if (GetSafeHwnd()) DestroyWindow();
}

BOOL CZEVAAdvViewsImp::Initialize(CWnd* parent, CTreeCtrlExt* tree, CWnd* viewArea, CStaticExt* messageCtrl,
                                  CPortfolio* portfolio, CZEVAProgMngr* progMngr, CCOMContainer* container)
{
    // A repeated call with a live window succeeds and ignores its arguments. The handle is tested
    // as well as the flag, because the flag stays set after the window is destroyed.
    if (m_bCreated && GetSafeHwnd()) return TRUE;
    m_pParentWnd = parent;
    m_pTreeCtrl = tree;
    m_pViewArea = viewArea;
    m_pMessageCtrl = messageCtrl;
    m_pPortfolio = portfolio;
    m_pProgMngr = progMngr;
    // The pointers and the container are taken over before the parent is checked, so they are set
    // even when the call then answers FALSE.
    if (container) m_COMContainer.AssignFrom(*container);
    if (!parent || !parent->GetSafeHwnd()) return FALSE;
    // The window has no size and no WS_VISIBLE style: it serves as a message target and as the
    // parent of floating views. For a child window the menu argument carries the child id.
    m_bCreated = CreateEx(0, nullptr, kZEVAAdvViewsImpName, WS_CHILD, 0, 0, 0, 0, parent->m_hWnd,
                          reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kAdvViewsManagerId)))
                     ? TRUE
                     : FALSE;
    // Registration needs the window, so it follows a successful creation; OnDestroy and the
    // destructor undo it under the same name.
    if (m_bCreated && m_pProgMngr) m_pProgMngr->RegisterWindow(this, kZEVAAdvViewsImpName);
    return m_bCreated;
}

void CZEVAAdvViewsImp::SetViewFactory(int slot, TAdvViewFactory factory)
{
    // An out-of-range slot is ignored. A view already in the slot stays; the new factory counts
    // from the next creation on. An empty factory makes creation fail.
    if (slot >= 0 && slot < kAdvViewSlotCount) m_Factories[slot] = std::move(factory);
}

CAdvViewsBase* CZEVAAdvViewsImp::GetView(int slot) const
{
    return slot >= 0 && slot < kAdvViewSlotCount ? m_pViews[slot].get() : nullptr;
}

BOOL CZEVAAdvViewsImp::IsMyView(DWORD view) const
{
    return IsAdvViewsServerId(view);
}

// ---- the engines ----------------------------------------------------------------------------------------

BOOL CZEVAAdvViewsImp::HasAnalysisEngines() const
{
    // Both engines are needed. UpdateTreeItems relies on this test when it uses m_pGeneticNN
    // without checking the pointer again.
    return m_COMContainer.m_pTickerbook && m_COMContainer.m_pGeneticNN;
}

int CZEVAAdvViewsImp::Entries() const
{
    int entries = 0;
    // No tickerbook and a failed call both count as zero entries, whatever the call may have left
    // in the variable.
    if (ITickerbook* book = m_COMContainer.m_pTickerbook; !book || FAILED(book->get_Entries(&entries)))
        entries = 0;
    return entries;
}

BOOL CZEVAAdvViewsImp::BatchTraining() const
{
    BOOL batch = FALSE;
    if (IGeneticNN* genetic = m_COMContainer.m_pGeneticNN;
        !genetic || FAILED(genetic->get_BatchTraining(&batch)))
        batch = FALSE;
    // Just the value 1 counts as on; a missing engine or a failed call reads as off.
    return batch == 1;
}

// ---- the tree ---------------------------------------------------------------------------------------

void CZEVAAdvViewsImp::AddViews()
{
    if (!m_bCreated || !m_pTreeCtrl) return;
    CTreeCtrlExt& tree = *m_pTreeCtrl;
    // Old handles are forgotten first, so an item that is not inserted this time leaves a null
    // handle, which EnableItem skips.
    for (HTREEITEM& item : m_hItems)
        item = nullptr;
    m_hFolder = nullptr;
    m_hPredictionGroup = tree.FindItemByData(kPredictionSystemGroup, 0);
    if (m_hPredictionGroup) {
        // The folder carries index 0 of the analysis group, an id that belongs to no view slot.
        // Without the prediction system root there is no folder, and the analysis items are not
        // added either.
        m_hFolder =
            tree.InsertItemByData(kAnalysisGroup, 0, kAnalysisViewsFolder, kFolderImage, m_hPredictionGroup);
        if (m_hFolder) tree.SetItemBold(m_hFolder, TRUE);
    }
    if (m_hFolder)
        for (int slot = 0; slot < kAdvViewSlotCount; ++slot)
            if (kAdvViews[slot].group == kAnalysisGroup)
                m_hItems[slot] =
                    tree.InsertItemByData(kAnalysisGroup, kAdvViews[slot].index, kAdvViews[slot].text,
                                          kAdvViews[slot].image, m_hFolder);
    // The host selects the trade system graph by its item, which this server adds after the branch.
    if (const HTREEITEM tradeRoot = tree.FindItemByData(kTradeSystemGroup, 0)) {
        const TAdvViewRow& row = kAdvViews[kAdvSlotTradeSysGraph];
        m_hItems[kAdvSlotTradeSysGraph] =
            tree.InsertItemByData(row.group, row.index, row.text, row.image, tradeRoot);
    }
    // New items get their enabled or greyed state at once rather than at the next message.
    UpdateTreeItems();
}

void CZEVAAdvViewsImp::EnableItem(HTREEITEM item, BOOL enable)
{
    if (m_pTreeCtrl && item) m_pTreeCtrl->EnableItem(item, enable, FALSE);
}

void CZEVAAdvViewsImp::UpdateTreeItems()
{
    if (!m_pTreeCtrl) return;
    // Starts as open, so that without a program manager, or when nobody fills in the answer, the
    // engines alone decide.
    int fileOpen = 1;
    if (m_pProgMngr)
        m_pProgMngr->SendToMainView(UM_MAINVIEWQUERY, kQueryFileOpen, reinterpret_cast<LPARAM>(&fileOpen));
    // The analysis items need an answer of exactly 1, while the trade system graph below accepts
    // any value but 0.
    const BOOL enabled = HasAnalysisEngines() && fileOpen == 1 && Entries() > 0;
    BOOL batch = FALSE;
    int generations = 0;
    if (enabled) {
        batch = BatchTraining();
        // A failed call counts as no generations. The evaluation item needs at least two, so with
        // 1 it stays greyed while the others are enabled.
        if (FAILED(m_COMContainer.m_pGeneticNN->get_Generations(&generations))) generations = 0;
    }
    for (const auto& item : kAdvItemStates) {
        switch (item.condition) {
        case kEnabled: EnableItem(m_hItems[item.slot], enabled); break;
        case kEnabledWithBatch: EnableItem(m_hItems[item.slot], enabled && batch); break;
        case kEnabledWithGenerations: EnableItem(m_hItems[item.slot], enabled && generations >= 2); break;
        }
    }
    EnableItem(m_hFolder, enabled);
    LONG canTrain = 0, isTraining = 0;
    ITradeSystemBase* trade = m_COMContainer.m_pTradeSystemBase;
    // Each failed call resets its own value, so the other one can still enable the graph. Being
    // able to train or being in training is enough; without a trade system the item is greyed.
    if (trade && FAILED(trade->get_CanTrain(&canTrain))) canTrain = 0;
    if (trade && FAILED(trade->get_IsTraining(&isTraining))) isTraining = 0;
    EnableItem(m_hItems[kAdvSlotTradeSysGraph], fileOpen != 0 && trade && (canTrain != 0 || isTraining != 0));
}

// ---- selecting ------------------------------------------------------------------------------------------

void CZEVAAdvViewsImp::SelectView(DWORD view, BOOL docked)
{
    if (!m_bCreated) return;
    // Set before anything else, because both ShowCurrentView and DropViews judge the views by this
    // id.
    m_dwCurrentView = view;
    const WORD group = LOWORD(view), index = HIWORD(view);
    // Hides the docked views being left before they are dropped. A graph that refuses to be
    // dropped therefore stays in its slot, but hidden.
    ShowCurrentView();
    DropViews(FALSE);
    // At most one of the three indexes is set, the rest are -1. SetAttached and OnFileInitialized
    // use the group 3 and group 5 ones to select the same view again. Selecting (3,4) leaves 4, -1
    // and -1.
    m_nGroup3Index = group == kAnalysisGroup ? index : -1;
    m_nGroup2Index = group == kPredictionSystemGroup ? index : -1;
    m_nGroup5Index = group == kTradeSystemGroup ? index : -1;
    if (group == kAnalysisGroup)
        SelectAnalysisView(index, docked);
    else if (group == kTradeSystemGroup)
        SelectTradeSystemView(index, docked);
    // A second pass is needed for a view created just now, which did not exist at the first one.
    ShowCurrentView();
}

void CZEVAAdvViewsImp::SelectAnalysisView(WORD index, BOOL docked)
{
    const int slot = AdvViewSlotOf(AdvViewId(kAnalysisGroup, index));
    // Selecting the folder itself, index 0, ends here: no view and no message.
    if (slot == kNoAdvViewSlot) return;
    if (!HasAnalysisEngines()) {
        ShowUnavailableMessage(LoadAdvViewsString(IDS_UNAVAILABLE_NO_FILE));
        return;
    }
    switch (kAdvViews[slot].rule) {
    case kAdvAlways:
        if (!m_pViews[slot]) CreateSlotView(slot, docked);
        // Set on each selection, also for a view that already existed.
        if (slot == kAdvSlotErrorCorrelation && m_pViews[slot]) m_pViews[slot]->m_bNewlyCreated = TRUE;
        break;
    case kAdvWithEntries:
        if (Entries() > 0) {
            if (!m_pViews[slot]) CreateSlotView(slot, docked);
        } else {
            // A view made while there were entries must not outlive them, so it is destroyed and
            // the message takes its place.
            DestroyView(slot);
        }
        // The empty text lets ShowUnavailableMessage pick the reason from the number of entries.
        if (!m_pViews[slot]) ShowUnavailableMessage(CString());
        break;
    case kAdvWithBatchTraining: {
        const BOOL batch = BatchTraining();
        if (!m_pViews[slot] && batch) CreateSlotView(slot, docked);
        // Names inactive batch training when that is the cause. If batch training is on and
        // creation failed, the general text is used.
        if (!m_pViews[slot]) ShowUnavailableMessage(batch ? CString() : CString(kBatchTrainingInactive));
        break;
    }
    }
}

void CZEVAAdvViewsImp::SelectTradeSystemView(WORD index, BOOL docked)
{
    if (index != kTradeSystemGraphItem) {
        // Other items of this group have no view here, so nothing is remembered to be selected
        // again later.
        m_nGroup5Index = -1;
        return;
    }
    if (!m_pViews[kAdvSlotTradeSysGraph]) CreateSlotView(kAdvSlotTradeSysGraph, docked);
}

void CZEVAAdvViewsImp::CreateSlotView(int slot, BOOL docked)
{
    std::unique_ptr<CAdvViewsBase> view;
    try {
        if (m_Factories[slot]) view = m_Factories[slot]();
        if (view) {
            // Has to precede CreateView, which makes the window. A floating view gets this manager
            // as parent, a docked one the host's parent window.
            if (!docked) view->MakeFloating();
            const TAdvViewArgs args{docked ? m_pParentWnd : this, this, m_pViewArea, &m_COMContainer,
                                    m_pProgMngr};
            if (view->CreateView(args)) {
                if (!docked) view->ShowViewWindow(SW_SHOW);
                // The slot is filled only after CreateView succeeded. Until then GetView answers
                // null for it, and a failed view is freed without ever having been in the slot.
                m_pViews[slot] = std::move(view);
                return;
            }
        }
    } catch (...) {
        // A view that cannot be made does not appear; the tree or the message says so below.
    }
    view.reset();
    const TAdvViewRow& row = kAdvViews[slot];
    if (row.failureString != 0) {
        ShowUnavailableMessage(LoadAdvViewsSupportString(row.failureString));
        return;
    }
    // A view without a failure text loses its tree item instead. Its handle is cleared too, so
    // UpdateTreeItems does not touch a deleted item; AddViews can insert it again.
    if (m_pTreeCtrl) m_pTreeCtrl->DeleteItemByData(row.group, row.index, m_dwCurrentView);
    m_hItems[slot] = nullptr;
}

void CZEVAAdvViewsImp::ShowCurrentView()
{
    // Floating views are left alone here, whichever id is current. If the current id belongs to
    // another server, the docked views are all hidden.
    for (const auto& view : m_pViews)
        if (view && view->IsDocked())
            view->ShowViewWindow(view->GetViewId() == m_dwCurrentView ? SW_SHOW : SW_HIDE);
}

void CZEVAAdvViewsImp::DropView(int slot)
{
    // The question is put even in a forced drop, so a graph can survive DropViews(TRUE).
    // DestroyView skips it. The slot must hold a view when this is called.
    if (IsGraphSlot(slot) && !m_pViews[slot]->CanDrop()) return;
    DestroyView(slot);
}

void CZEVAAdvViewsImp::DropViews(BOOL force)
{
    const int current = AdvViewSlotOf(m_dwCurrentView);
    // False for the ids of other servers and also for the folder (3,0), which then follows the
    // second branch below.
    const BOOL ours = IsAdvViewsServerId(m_dwCurrentView);
    for (int slot : kDropOrder) {
        CAdvViewsBase* view = m_pViews[slot].get();
        if (!view) continue;
        if (ours) {
            if (slot == current && !force) continue;
            // Forcing removes the current view even when it floats, but other floating views stay.
            // With (3,2) current and floating, and (3,9) floating, a forced drop removes just
            // (3,2).
            if ((force && slot == current) || view->IsDocked()) DropView(slot);
        } else {
            // The input evaluation keeps its results while another server's view is shown.
            if (slot == kAdvSlotEvaluateInputs) continue;
            // With no view of this server current, forcing takes the floating views as well.
            if (force || view->IsDocked()) DropView(slot);
        }
    }
}

void CZEVAAdvViewsImp::DestroyView(int slot)
{
    // Called for empty slots too, as DestroyAllViews and OnFileInitialized do not test them first.
    DestroyOwnedWindow(m_pViews[slot]);
}

void CZEVAAdvViewsImp::DestroyAllViews()
{
    for (int slot = 0; slot < kAdvViewSlotCount; ++slot)
        DestroyView(slot);
}

void CZEVAAdvViewsImp::ShowUnavailableMessage(const CString& text)
{
    if (!m_pMessageCtrl || !m_pMessageCtrl->GetSafeHwnd()) return;
    m_pMessageCtrl->ShowWindow(SW_SHOW);
    CString shown = text;
    // An empty text asks for a default: the no-file text when there are no entries, else the
    // training one. A missing support address can also leave the text empty.
    if (shown.IsEmpty())
        shown = LoadAdvViewsString(Entries() == 0 ? IDS_UNAVAILABLE_NO_FILE : IDS_UNAVAILABLE_TRAINING);
    m_pMessageCtrl->SetText(shown);
}

// ---- header, sizes, attachment ------------------------------------------------------------------------

CString CZEVAAdvViewsImp::GetHeaderText(DWORD view) const
{
    const CString symbol = m_COMContainer.GetSymbol();
    // Left empty without a symbol, so the title starts with the plain name. With symbol ABC, item
    // (3,1) gives " ABC's Prediction System Graph", including the leading space added at the end.
    const CString prefix = symbol.IsEmpty() ? CString() : symbol + "'s ";
    const WORD group = LOWORD(view), index = HIWORD(view);
    const auto selectedText = [this]() -> CString {
        const HTREEITEM selected = m_pTreeCtrl ? m_pTreeCtrl->GetSelectedItem() : nullptr;
        return selected ? m_pTreeCtrl->GetItemText(selected) : CString();
    };
    CString title;
    if (group == kAnalysisGroup) {
        if (index == 1) {
            title = prefix + "Prediction System Graph";
        } else {
            title = selectedText();
            // The selected item's text is the fallback for indexes without their own string.
            for (const auto& header : kHeaderStrings)
                if (header.index == index) title = LoadAdvViewsString(header.string);
        }
    } else if (group == kTradeSystemGroup) {
        title = index == kTradeSystemGraphItem ? prefix + "Trade System Graph" : selectedText();
    } else {
        // Ids of other groups get an empty header without the leading space.
        return CString();
    }
    return " " + title;
}

void CZEVAAdvViewsImp::ResizeViews(int dx, int dy)
{
    // Floating views keep their own size; the deltas go to each docked view, hidden or not.
    for (const auto& view : m_pViews)
        if (view && view->IsDocked()) view->OnViewAreaResized(dx, dy, 1);
}

LONG CZEVAAdvViewsImp::GetAttached() const
{
    const int slot = AdvViewSlotOf(m_dwCurrentView);
    // Answers 0 for a floating view and also when no view exists for the current id.
    return slot != kNoAdvViewSlot && m_pViews[slot] && m_pViews[slot]->IsDocked() ? 1 : 0;
}

void CZEVAAdvViewsImp::SetAttached(LONG value)
{
    if (value == GetAttached()) return;
    // The current view must leave its slot first, because SelectView creates one only in an empty
    // slot. The remembered indexes are not touched by the drop and tell what to make again. If
    // both are -1, nothing is selected.
    DropViews(TRUE);
    if (m_nGroup3Index >= 0)
        SelectView(AdvViewId(kAnalysisGroup, static_cast<WORD>(m_nGroup3Index)), value);
    else if (m_nGroup5Index >= 0)
        SelectView(AdvViewId(kTradeSystemGroup, static_cast<WORD>(m_nGroup5Index)), value);
}

void CZEVAAdvViewsImp::LinkTradeSystem(CCOMContainer* other)
{
    ITradeSystemBase* incoming = other ? other->m_pTradeSystemBase : nullptr;
    if (incoming != m_COMContainer.m_pTradeSystemBase) {
        // The new reference is taken before the old one is released, so the incoming object stays
        // alive even if the old one held the last reference to it.
        if (incoming) incoming->AddRef();
        if (ITradeSystemBase* old = m_COMContainer.m_pTradeSystemBase) old->Release();
        m_COMContainer.m_pTradeSystemBase = incoming;
    }
    // The two graphs are told even when the pointer did not change. They read the container, so
    // the exchange has to be finished first.
    for (int slot : {kAdvSlotPredictionGraph, kAdvSlotTradeSysGraph})
        if (m_pViews[slot]) m_pViews[slot]->LinkTradeSystem();
}

void CZEVAAdvViewsImp::ShowViewInfo(const TViewRequest* info)
{
    // The request goes to the input evaluation only while that item is the selected one and its
    // view exists; otherwise it is ignored.
    if (!info || m_nGroup3Index != kAdvViews[kAdvSlotEvaluateInputs].index) return;
    if (CAdvViewsBase* view = m_pViews[kAdvSlotEvaluateInputs].get()) view->ShowViewInfo(*info);
}

void CZEVAAdvViewsImp::PostShownSolution(int position)
{
    // Turns the 1-based position into a 0-based solution: position 3 posts 2.
    if (GetSafeHwnd()) PostMessage(UM_SOLUTIONSELECTED, static_cast<WPARAM>(position - 1), 0);
}

// ---- messages -------------------------------------------------------------------------------------------

LRESULT CZEVAAdvViewsImp::OnViewClosed(WPARAM wParam, LPARAM lParam)
{
    // The closing view sends its group in wParam and its index in lParam. Ids without a slot are
    // ignored.
    const DWORD closed = AdvViewId(static_cast<WORD>(wParam), static_cast<WORD>(lParam));
    const int slot = AdvViewSlotOf(closed);
    if (slot == kNoAdvViewSlot) return 0;
    DestroyView(slot);
    if (closed == m_dwCurrentView) {
        if (m_pProgMngr) m_pProgMngr->PostToMainView(UM_PUSHPINCLICKED, static_cast<WPARAM>(-1), 1);
        // The closed view was the current one, so it comes back docked. This works because its
        // slot was emptied above.
        SelectView(closed, TRUE);
    }
    return 0;
}

LRESULT CZEVAAdvViewsImp::OnFileInitialized(WPARAM, LPARAM)
{
    // Done before the re-selection, so an exporter that is the current view is made afresh for the
    // new file.
    DestroyView(kAdvSlotSolutionExporter);
    if (m_nGroup3Index >= 0)
        SelectView(AdvViewId(kAnalysisGroup, static_cast<WORD>(m_nGroup3Index)), TRUE);
    else if (m_nGroup5Index >= 0)
        SelectView(AdvViewId(kTradeSystemGroup, static_cast<WORD>(m_nGroup5Index)), TRUE);
    UpdateTreeItems();
    return 0;
}

LRESULT CZEVAAdvViewsImp::OnStateChanged(WPARAM, LPARAM)
{
    UpdateTreeItems();
    return 0;
}

LRESULT CZEVAAdvViewsImp::OnReloadRequest(WPARAM wParam, LPARAM)
{
    // Other values of wParam are not for the tree and are ignored.
    if (wParam != 0) return 0;
    UpdateTreeItems();
    if (m_pTreeCtrl && m_pTreeCtrl->GetSafeHwnd()) {
        m_pTreeCtrl->InvalidateRect(nullptr, TRUE);
        m_pTreeCtrl->UpdateWindow();
    }
    return 0;
}

LRESULT CZEVAAdvViewsImp::OnGenerationDone(WPARAM wParam, LPARAM)
{
    ULONGLONG id = 0;
    IGeneticNN* genetic = m_COMContainer.m_pGeneticNN;
    // Reacts to the generations of this container's own optimiser, known by its id. The second one
    // is what enables the input evaluation item.
    if (genetic && SUCCEEDED(genetic->get_ID(&id)) && static_cast<ULONGLONG>(wParam) == id) UpdateTreeItems();
    return 0;
}

LRESULT CZEVAAdvViewsImp::OnFileCleared(WPARAM, LPARAM)
{
    // Greys the folder alone; the items beneath keep their state until the next UpdateTreeItems.
    EnableItem(m_hFolder, FALSE);
    return 0;
}

// wParam carries a TViewRequest made with new, and this handler owns it until the post succeeds.
LRESULT CZEVAAdvViewsImp::OnShowViewRequest(WPARAM wParam, LPARAM lParam)
{
    // The host takes the record over; one that cannot reach it is freed here.
    if (m_pParentWnd && m_pParentWnd->GetSafeHwnd() &&
        ::PostMessage(m_pParentWnd->m_hWnd, UM_SHOWVIEWREQUEST, wParam, lParam))
        return 0;
    delete reinterpret_cast<TViewRequest*>(wParam);
    return 0;
}

LRESULT CZEVAAdvViewsImp::OnSolutionsReset(WPARAM, LPARAM)
{
    // Solution 0 is the first one, so a reset goes back to the start.
    PostMessage(UM_SOLUTIONSELECTED, 0, 0);
    return 0;
}

void CZEVAAdvViewsImp::OnDestroy()
{
    if (m_pProgMngr && m_bCreated) m_pProgMngr->UnregisterWindow(this, kZEVAAdvViewsImpName);
    // Done while this window still exists, as it is the parent of the floating views; the base
    // class follows last.
    DestroyAllViews();
    CWnd::OnDestroy();
}
