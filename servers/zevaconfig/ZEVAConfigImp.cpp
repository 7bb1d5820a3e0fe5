/*
 * Decides which configuration page is shown for the selected tree item and when pages are made and
 * destroyed. The table kPages drives this: it gives the tree items, the headers, the slot numbers
 * and the condition under which a page may be made. HandleTreeViewChanged is the centre: it makes
 * the new page, offers to save and then destroys the old one, and shows the result. Messages about
 * files and training destroy affected pages and run it again through ShowCurrentViewAgain. The
 * tutorials page is held apart from m_pPages and is hidden, not destroyed, on a switch. Create
 * must succeed before views are handled.
 */
#include "servers/zevaconfig/ZEVAConfigImp.h"

#include "foundation/programs/MainViewQuery.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/WinMessages.h"
#include "servers/zevaconfig/EditConfigBase.h"
#include "servers/zevaconfig/ZEVAConfigModule.h"
#include "uilib/StaticExt.h"
#include "uilib/TreeCtrlExt.h"

namespace {

// The group numbers are the low words of the view ids and must agree with the first figure of each
// row in kPages.
constexpr WORD kSecurityGroup = 1;
constexpr WORD kPredictionSystemGroup = 2;
constexpr WORD kPredSysOptionsGroup = 4;
constexpr WORD kTradeSystemGroup = 5;
constexpr WORD kTradeSysOptionsGroup = 6;
constexpr WORD kGlobalOptionsGroup = 8;
constexpr WORD kInstantConfigurationsItem = 5;
constexpr WORD kOnlineTutorialsItem = 10;
constexpr int kOptionsImage = 38;

// Packs a view as the tree stores it: the group in the low word, the item in the high word.
// Example: group 8, item 10 gives 0x000A0008, which LOWORD and HIWORD take apart again.
constexpr DWORD ViewId(WORD group, WORD item)
{
    return static_cast<DWORD>(group) | static_cast<DWORD>(item) << 16;
}

// When a page may be made.
enum eCondition : int {
    kAlways,
    kNoTraining,          // a file open and neither system training
    kNoPredSysTraining,   // a file open and the prediction system not training
    kNoOptimiserTraining, // a file open and the optimiser not training
    kTradeSystemIdle,     // a file open, the trade system not training and one in the container
};

// Which items advanced navigation alone shows.
enum eNavigation : int { kBoth, kAdvancedOnly };

// One page. Its position in kPages is its slot, so a row may not move without the matching kPage
// constant; item also serves as the index into the handle array of its group.
struct TPageRow {
    WORD group;
    WORD item;
    const char* caption;
    int image;
    const char* header;
    eCondition condition;
    eNavigation navigation;
};

// The page table in slot order, then the tutorials page.
constexpr TPageRow kPages[] = {
    {8, 1, "Program Settings", 39, " Edit Program Settings", kAlways, kAdvancedOnly},
    {8, 2, "Graphics", 40, " Edit Graphics", kAlways, kBoth},
    {8, 3, "Display and Formatting", 17, " Edit Display and Formatting", kAlways, kBoth},
    {8, 4, "Startup Options", 41, " Edit Startup Options", kAlways, kAdvancedOnly},
    {8, 5, "Online Settings", 42, " Edit Online Settings", kAlways, kAdvancedOnly},
    {8, 6, "Online Brokerage", 43, " Edit Online Brokerage", kAlways, kBoth},
    {8, 7, "Email Settings", 44, " Edit Email Settings", kAlways, kBoth},
    {8, 8, "Fetchlink", 45, " Edit Fetchlink", kAlways, kBoth},
    {8, 9, "Training Options (Global)", 7, " Edit Training Options (Global)", kAlways, kBoth},
    {1, 5, "Instant Configurations", 31, " Instant Configurations (Optimally Sets All Parameters Instantly)",
     kNoTraining, kBoth},
    {4, 1, "Adv. Training Options", 8, " Edit Advanced Training Options", kNoPredSysTraining, kBoth},
    {4, 2, "Data Processing", 46, " Edit Data Processing", kNoPredSysTraining, kAdvancedOnly},
    {4, 3, "Indicators", 47, " Edit Indicators", kNoOptimiserTraining, kAdvancedOnly},
    {4, 4, "Net's Parameters", 13, " Edit Net's Parameters", kNoOptimiserTraining, kAdvancedOnly},
    {4, 5, "Genetic Parameters", 52, " Edit Genetic Parameters", kNoOptimiserTraining, kAdvancedOnly},
    {6, 1, "General", 7, " Edit General Options", kTradeSystemIdle, kBoth},
    {6, 2, "Trade Constraints", 8, " Edit Price Constraints", kTradeSystemIdle, kBoth},
    {8, 10, "Online Tutorials", 49, " Online Tutorials", kAlways, kBoth},
};
// Catches a row added or removed without the count being changed; it cannot catch rows in the
// wrong order.
static_assert(sizeof kPages / sizeof kPages[0] == kConfigPageCount + 1);

// Null for a view that has no page, such as a group's root, whose item is 0.
const TPageRow* FindPageRow(DWORD view)
{
    for (const TPageRow& row : kPages)
        if (ViewId(row.group, row.item) == view) return &row;
    return nullptr;
}

// The pages that go while the prediction system trains, and the two trade-system pages.
constexpr std::initializer_list<int> kPredictionSystemPages = {
    kPageInstantConfigurations, kPageAdvTrainingOptions, kPageDataProcessing, kPageIndicators,
    kPageSolutionsParams,       kPageGeneticParams,      kPageFetchlink};
// DestroyPages uses these numbers directly as indexes into m_pPages, so the tutorials page cannot
// be listed here.
constexpr std::initializer_list<int> kTradeSystemPages = {kPageTradeSysGeneral,
                                                          kPageTradeSysTradeConstraints};

// The order in which a size change reaches the pages (the tutorials page last).
constexpr int kResizeOrder[] = {
    kPageInstantConfigurations,    kPageAdvTrainingOptions, kPageGeneticParams,   kPageSolutionsParams,
    kPageDataProcessing,           kPageFetchlink,          kPageIndicators,      kPageTradeSysGeneral,
    kPageTradeSysTradeConstraints, kPageProgramSettings,    kPageGraphics,        kPageDisplayAndFormatting,
    kPageStartupOptions,           kPageOnlineSettings,     kPageOnlineBrokerage, kPageEmailSettings,
    kPageTrainingOptions,
};

} // namespace

BEGIN_MESSAGE_MAP(CZEVAConfigImp, CWnd)
ON_WM_DESTROY()
ON_MESSAGE(UM_FILECLOSING, &CZEVAConfigImp::OnFileClosing)
ON_MESSAGE(UM_TRAININGSTARTED, &CZEVAConfigImp::OnTrainingStarted)
ON_MESSAGE(UM_TRADESYSTRAININGSTARTED, &CZEVAConfigImp::OnTradeSysTrainingStarted)
ON_MESSAGE(UM_PREDSYSTRAINING, &CZEVAConfigImp::OnTrainingState)
ON_MESSAGE(UM_TRADESYSTRAINING, &CZEVAConfigImp::OnTrainingState)
ON_MESSAGE(UM_FILEINITIALIZED, &CZEVAConfigImp::OnFileLoaded)
ON_MESSAGE(UM_DATALOADED, &CZEVAConfigImp::OnStateChanged)
ON_MESSAGE(UM_FILECLEARED, &CZEVAConfigImp::OnStateChanged)
ON_MESSAGE(UM_TRADESYSDATALOADED, &CZEVAConfigImp::OnStateChanged)
END_MESSAGE_MAP()

CZEVAConfigImp::CZEVAConfigImp() = default;

// Pages go before the container is released, because Init gave them a pointer to m_COMContainer.
// DestroyWindow comes last; the OnDestroy it triggers finds the pages already gone.
CZEVAConfigImp::~CZEVAConfigImp()
{
    if (m_pProgMngr) m_pProgMngr->UnregisterWindow(this, kZEVAConfigImpName);
    DestroyAllPages();
    ReleaseContainer();
    if (GetSafeHwnd()) DestroyWindow();
}

void CZEVAConfigImp::ReleaseContainer()
{
    m_COMContainer.ReleaseAll();
}

// Returns 1 at once when already created, and 0 when the parent, the program manager or the
// container is missing. The tree and the message control may be null, since their uses are tested.
// A failed window creation leaves m_bCreated at 0, so the call can be repeated.
int CZEVAConfigImp::Create(CWnd* parent, CTreeCtrlExt* tree, CWnd* viewCtrl, CStaticExt* messageCtrl,
                           CZEVAProgMngr* progMngr, CCOMContainer* container)
{
    if (m_bCreated) return m_bCreated;
    if (!parent || !parent->GetSafeHwnd() || !progMngr || !container) return 0;
    m_pParentWnd = parent;
    m_pTreeCtrl = tree;
    m_pViewCtrl = viewCtrl;
    m_pMessageCtrl = messageCtrl;
    m_pProgMngr = progMngr;
    m_COMContainer.AssignFrom(*container);
    if (!CreateEx(0, nullptr, kZEVAConfigImpName, WS_CHILD, 0, 0, 0, 0, parent->m_hWnd, nullptr, nullptr))
        return 0;
    m_bCreated = 1;
    m_pProgMngr->RegisterWindow(this, kZEVAConfigImpName);
    return m_bCreated;
}

// ---- views --------------------------------------------------------------------------------------------

BOOL CZEVAConfigImp::IsMyView(DWORD view)
{
    const TPageRow* row = FindPageRow(view);
    return row ? TRUE : FALSE;
}

CString CZEVAConfigImp::GetHeaderText(DWORD view)
{
    const TPageRow* row = FindPageRow(view);
    return row ? row->header : "";
}

// Searches one row past the numbered pages, so that the tutorials page is found too. Example: view
// 0x00020004, group 4 and item 2, is slot 11.
int CZEVAConfigImp::SlotOf(DWORD view)
{
    for (int i = 0; i <= kConfigPageCount; ++i)
        if (ViewId(kPages[i].group, kPages[i].item) == view) return i;
    return kNoConfigPage;
}

// Gives null both for a slot out of range and for a page that has not been made.
CEditConfigBase* CZEVAConfigImp::GetPage(int slot) const
{
    if (slot == kPageOnlineTutorials) return m_pOnlineTutorials.get();
    return slot >= 0 && slot < kConfigPageCount ? m_pPages[slot].get() : nullptr;
}

CEditConfigBase* CZEVAConfigImp::GetPage(DWORD view) const
{
    return GetPage(SlotOf(view));
}

// ---- the tree -------------------------------------------------------------------------------------------

void CZEVAConfigImp::AddConfigViews(int viewConfiguration)
{
    if (!m_pTreeCtrl) return;
    const bool advanced = viewConfiguration == 1;
    // Handles from an earlier build of the tree are dropped first; items left out this time then
    // stay null, and EnableItem skips them.
    for (HTREEITEM& h : m_hGroup8Items)
        h = nullptr;
    for (HTREEITEM& h : m_hGroup1Items)
        h = nullptr;
    for (HTREEITEM& h : m_hGroup4Items)
        h = nullptr;
    for (HTREEITEM& h : m_hGroup6Items)
        h = nullptr;
    CTreeCtrlExt& tree = *m_pTreeCtrl;
    // Adds a bold Options item with item number 0, the parent for the pages of its group.
    auto options = [&tree](WORD group, HTREEITEM parent) {
        const HTREEITEM item = tree.InsertItemByData(group, 0, "Options", kOptionsImage, parent);
        tree.SetItemBold(item, TRUE);
        return item;
    };
    // A missing parent gives null, so a group whose root is absent from the tree gets no pages.
    auto add = [&](const TPageRow& row, HTREEITEM parent) -> HTREEITEM {
        if (!parent || (row.navigation == kAdvancedOnly && !advanced)) return nullptr;
        return tree.InsertItemByData(row.group, row.item, row.caption, row.image, parent);
    };

    m_hGroup8Items[0] = options(kGlobalOptionsGroup, nullptr);
    // The roots of groups 1, 2 and 5 are looked up, not created, so they must be in the tree
    // before this runs.
    m_hGroup1Items[0] = tree.FindItemByData(kSecurityGroup, 0);
    const HTREEITEM predictionRoot = tree.FindItemByData(kPredictionSystemGroup, 0);
    if (predictionRoot) m_hGroup4Items[0] = options(kPredSysOptionsGroup, predictionRoot);
    m_hGroup5Root = tree.FindItemByData(kTradeSystemGroup, 0);
    if (m_hGroup5Root) m_hGroup6Items[0] = options(kTradeSysOptionsGroup, m_hGroup5Root);
    for (const TPageRow& row : kPages) {
        switch (row.group) {
        // Index 0 of each array is the group's parent item and the pages follow under their item
        // numbers. A new row's item number must therefore fit its array.
        case kGlobalOptionsGroup: m_hGroup8Items[row.item] = add(row, m_hGroup8Items[0]); break;
        case kSecurityGroup: m_hGroup1Items[row.item] = add(row, m_hGroup1Items[0]); break;
        case kPredSysOptionsGroup: m_hGroup4Items[row.item] = add(row, m_hGroup4Items[0]); break;
        case kTradeSysOptionsGroup: m_hGroup6Items[row.item] = add(row, m_hGroup6Items[0]); break;
        default: break;
        }
    }
    UpdateTreeItemStates();
}

void CZEVAConfigImp::EnableItem(HTREEITEM item, BOOL enable)
{
    if (item && m_pTreeCtrl) m_pTreeCtrl->EnableItem(item, enable, FALSE);
}

// Enables the items according to the open file, the ticker data and the trade system. Example:
// with a file open, no entries and a trade system that can train, group 6 and Instant
// Configurations are enabled and group 4 is disabled.
void CZEVAConfigImp::UpdateTreeItemStates()
{
    if (!m_pTreeCtrl) return;
    // The preset 1 makes an unanswered question count as an open file; CanCreatePage presets 0 and
    // so refuses in that case.
    const BOOL fileOpen = AskMainView(kQueryFileOpen, 1) != 0;
    LONG canTrain = 0, isTraining = 0;
    if (ITradeSystemBase* trade = m_COMContainer.m_pTradeSystemBase) {
        // A failed call counts as no, whatever it may have left in the variable.
        if (FAILED(trade->get_CanTrain(&canTrain))) canTrain = 0;
        if (FAILED(trade->get_IsTraining(&isTraining))) isTraining = 0;
    }
    int entries = 0;
    if (ITickerbook* book = m_COMContainer.m_pTickerbook; !book || FAILED(book->get_Entries(&entries)))
        entries = 0;
    const BOOL hasData = fileOpen && entries >= 1;
    const BOOL tradeUsable = fileOpen && (canTrain != 0 || isTraining != 0);
    for (HTREEITEM item : m_hGroup6Items)
        EnableItem(item, tradeUsable);
    for (HTREEITEM item : m_hGroup4Items)
        EnableItem(item, hasData);
    EnableItem(m_hGroup1Items[kInstantConfigurationsItem], tradeUsable || hasData);
    // Stops before the tutorials item, whose state is not changed here. Items that basic
    // navigation left out are null and are skipped.
    for (int i = 0; i < kOnlineTutorialsItem; ++i)
        EnableItem(m_hGroup8Items[i], TRUE);
}

// ---- showing a view -----------------------------------------------------------------------------------

int CZEVAConfigImp::AskMainView(int query, int preset) const
{
    // The main view writes its answer through a pointer to this local, so the message has to be
    // sent and not posted. Without a program manager or an answer, the preset comes back.
    int answer = preset;
    if (m_pProgMngr) m_pProgMngr->SendToMainView(UM_MAINVIEWQUERY, query, reinterpret_cast<LPARAM>(&answer));
    return answer;
}

// Decides from the row's condition whether the page may be made now. Pages marked kAlways are
// allowed without asking the main view; the others need an open file first and then pass their own
// test.
BOOL CZEVAConfigImp::CanCreatePage(DWORD view) const
{
    const TPageRow* row = FindPageRow(view);
    if (!row) return FALSE;
    if (row->condition == kAlways) return TRUE;
    if (AskMainView(kQueryFileOpen, 0) == 0) return FALSE;
    switch (row->condition) {
    case kNoTraining:
        return AskMainView(kQueryPredictionTraining, 0) == 0 && AskMainView(kQueryTradeTraining, 0) == 0;
    case kNoPredSysTraining: return AskMainView(kQueryPredictionTraining, 0) == 0;
    case kNoOptimiserTraining: {
        BOOL training = FALSE;
        IGeneticNN* optimiser = m_COMContainer.m_pGeneticNN;
        // A missing optimiser or a failed call counts as not training, so the page is allowed.
        if (optimiser && FAILED(optimiser->get_IsTraining(&training))) training = FALSE;
        return training == 0;
    }
    case kTradeSystemIdle:
        return AskMainView(kQueryTradeTraining, 0) == 0 && m_COMContainer.m_pTradeSystemBase != nullptr;
    default: return TRUE;
    }
}

// Tells two reasons apart by the ticker entries alone: with entries present the refusal is put
// down to training, without them to a file that is not open.
CString CZEVAConfigImp::RefusalText() const
{
    int entries = 0;
    if (ITickerbook* book = m_COMContainer.m_pTickerbook; !book || FAILED(book->get_Entries(&entries)))
        entries = 0;
    return entries != 0 ? kRefusalTrainingText : kRefusalNoFileText;
}

void CZEVAConfigImp::ShowMessageText(const CString& text)
{
    if (!m_pMessageCtrl || !m_pMessageCtrl->GetSafeHwnd()) return;
    m_pMessageCtrl->ShowWindow(SW_SHOW);
    m_pMessageCtrl->SetText(text);
}

// Returns a page only when the factory made one and its Init returned 1. In other cases, an
// exception included, what was made is destroyed and null is returned, so callers never get a
// half-built page.
std::unique_ptr<CEditConfigBase> CZEVAConfigImp::MakePage(DWORD view)
{
    std::unique_ptr<CEditConfigBase> page;
    try {
        page = m_PageFactory ? m_PageFactory(LOWORD(view), HIWORD(view)) : nullptr;
        if (page && page->Init(m_pParentWnd, m_pViewCtrl, &m_COMContainer, m_pProgMngr) == 1) return page;
    } catch (...) {
        // A page that cannot be made counts as not made; the refusal says so.
    }
    DestroyPage(page);
    return nullptr;
}

// Destroys the window while the page object is still whole, then deletes the object. An exception
// from DestroyWindow is swallowed so that the deletion still follows and loops over several pages
// go on. A null page is accepted.
void CZEVAConfigImp::DestroyPage(std::unique_ptr<CEditConfigBase>& page)
{
    if (!page) return;
    try {
        if (page->GetSafeHwnd()) page->DestroyWindow();
    } catch (...) {
    }
    try {
        page.reset();
    } catch (...) {
        page.release();
    }
}

// Makes the tutorials page once and keeps it. When it cannot be made, its tree item is removed and
// the error text is shown.
void CZEVAConfigImp::ShowOnlineTutorials()
{
    if (m_pOnlineTutorials) return;
    const DWORD view = ViewId(kGlobalOptionsGroup, kOnlineTutorialsItem);
    m_pOnlineTutorials = MakePage(view);
    if (m_pOnlineTutorials) return;
    if (m_pTreeCtrl) {
        m_pTreeCtrl->DeleteItemByData(kGlobalOptionsGroup, kOnlineTutorialsItem, m_CurrentView);
        m_hGroup8Items[kOnlineTutorialsItem] = nullptr;
        // If the removal left another view current, the old item number no longer belongs to it;
        // -1 keeps ShowCurrentViewAgain from joining item 10 to another group.
        if (m_CurrentView != view) m_nCurrentItem = -1;
    }
    ShowMessageText(kTutorialsErrorText);
}

// Switches to a view. A view that belongs to other modules gets no slot, so the pages in m_pPages
// are destroyed and the tutorials page is hidden. Selecting a page that already exists changes
// nothing on screen.
void CZEVAConfigImp::HandleTreeViewChanged(DWORD view)
{
    if (!GetSafeHwnd()) return;
    m_CurrentView = view;
    const WORD group = LOWORD(view), item = HIWORD(view);
    const bool mine = group == kPredSysOptionsGroup || group == kTradeSysOptionsGroup ||
                      group == kGlobalOptionsGroup ||
                      (group == kSecurityGroup && item == kInstantConfigurationsItem);
    // The value -1 marks a view that is not handled here and turns ShowCurrentViewAgain into a
    // no-op.
    m_nCurrentItem = mine ? item : -1;
    const int slot = mine ? SlotOf(view) : kNoConfigPage;

    std::unique_ptr<CEditConfigBase> made;
    if (slot == kPageOnlineTutorials) {
        // Kept across switches; selected again while another page is shown it takes over.
        if (m_pOnlineTutorials && m_pOnlineTutorials->m_nShowCmd != SW_HIDE) return;
        ShowOnlineTutorials();
    } else if (slot != kNoConfigPage) {
        if (m_pPages[slot]) return;
        // The new page is made while the old one still exists and is held in a local, because the
        // loop below destroys whatever m_pPages contains. A refusal still lets the old page go,
        // leaving the message text.
        if (CanCreatePage(view)) made = MakePage(view);
        if (!made) ShowMessageText(RefusalText());
    }

    for (std::unique_ptr<CEditConfigBase>& page : m_pPages) {
        if (!page) continue;
        // Asked before the page is destroyed, since its edits go with it; an answer other than Yes
        // drops them. DestroyPages and DestroyAllPages do not ask.
        if (page->IsModified() == 1 &&
            ShowConfigMessage(m_pParentWnd, kSaveModifiedSettingsText, MB_YESNO | MB_ICONQUESTION) == IDYES)
            page->SaveSettings();
        DestroyPage(page);
    }
    if (made) m_pPages[slot] = std::move(made);
    // Takes m_CurrentView instead of view, because removing a failed tutorials item may have
    // changed the current view.
    ShowOnly(m_CurrentView);
}

// A view without a slot matches no page, so whatever exists is hidden.
void CZEVAConfigImp::ShowOnly(DWORD view)
{
    const int shown = SlotOf(view);
    for (int slot = 0; slot <= kConfigPageCount; ++slot)
        if (CEditConfigBase* page = GetPage(slot)) page->ShowPage(slot == shown ? SW_SHOW : SW_HIDE);
}

// Rebuilds the view id from the stored item and group and handles it as a new selection; item 2 in
// group 4 gives 0x00020004. An existing page is left alone, while a destroyed or refused one is
// put through CanCreatePage again and ends as a new page or a refusal text.
void CZEVAConfigImp::ShowCurrentViewAgain()
{
    if (m_nCurrentItem == -1) return;
    HandleTreeViewChanged(static_cast<DWORD>(m_nCurrentItem) << 16 | LOWORD(m_CurrentView));
}

// Returns TRUE if at least one of the pages existed, which tells the caller whether the view on
// screen may need rebuilding.
BOOL CZEVAConfigImp::DestroyPages(std::initializer_list<int> slots)
{
    BOOL existed = FALSE;
    for (int slot : slots) {
        if (!m_pPages[slot]) continue;
        existed = TRUE;
        DestroyPage(m_pPages[slot]);
    }
    return existed;
}

void CZEVAConfigImp::DestroyAllPages()
{
    for (std::unique_ptr<CEditConfigBase>& page : m_pPages)
        DestroyPage(page);
    DestroyPage(m_pOnlineTutorials);
}

// ---- calls from the main program ------------------------------------------------------------------------

void CZEVAConfigImp::Resize(int dx, int dy)
{
    // Each page gets the caller's pair: a page that fits itself again must not change it for the
    // next one.
    for (int slot : kResizeOrder) {
        int x = dx, y = dy;
        if (m_pPages[slot]) m_pPages[slot]->Resize(x, y);
    }
    int x = dx, y = dy;
    if (m_pOnlineTutorials) m_pOnlineTutorials->Resize(x, y);
}

void CZEVAConfigImp::LinkTradeSystem(CCOMContainer* container)
{
    if (!container) return;
    ITradeSystemBase* fresh = container->m_pTradeSystemBase;
    // The new reference is taken before the old one is released. If both are the same object with
    // a count of 1, it goes to 2 and back to 1 instead of reaching 0. A null trade system in the
    // container unlinks the old one.
    if (fresh) fresh->AddRef();
    ITradeSystemBase* old = m_COMContainer.m_pTradeSystemBase;
    m_COMContainer.m_pTradeSystemBase = fresh;
    if (old) old->Release();
    // The pages hear of the change after the swap, because they reach the trade system through
    // m_COMContainer.
    if (CEditConfigBase* constraints = m_pPages[kPageTradeSysTradeConstraints].get()) constraints->OnCancel();
    if (CEditConfigBase* instant = m_pPages[kPageInstantConfigurations].get()) instant->OnTradeSystemLinked();
}

// ---- messages -------------------------------------------------------------------------------------------

void CZEVAConfigImp::OnDestroy()
{
    if (m_pProgMngr) m_pProgMngr->UnregisterWindow(this, kZEVAConfigImpName);
    // The pages were given m_pParentWnd as their parent, so the end of this window would not take
    // them with it.
    DestroyAllPages();
    CWnd::OnDestroy();
}

LRESULT CZEVAConfigImp::OnFileClosing(WPARAM, LPARAM)
{
    DestroyAllPages();
    return 0;
}

LRESULT CZEVAConfigImp::OnTrainingStarted(WPARAM, LPARAM)
{
    // The Fetchlink page is destroyed too, but its condition is kAlways, so it is made afresh if
    // it is the current view; the other pages depend on their training checks.
    if (DestroyPages(kPredictionSystemPages)) ShowCurrentViewAgain();
    return 0;
}

LRESULT CZEVAConfigImp::OnTradeSysTrainingStarted(WPARAM, LPARAM)
{
    if (DestroyPages(kTradeSystemPages)) ShowCurrentViewAgain();
    return 0;
}

LRESULT CZEVAConfigImp::OnTrainingState(WPARAM, LPARAM)
{
    // Nothing is destroyed here. The call matters when the current page was refused earlier, for
    // example during training that has now ended: it is tried again.
    ShowCurrentViewAgain();
    return 0;
}

LRESULT CZEVAConfigImp::OnFileLoaded(WPARAM, LPARAM)
{
    // Both sets are destroyed whether or not a page existed, and the view is always rebuilt, so a
    // page or refusal text from the previous file does not stay.
    DestroyPages(kPredictionSystemPages);
    DestroyPages(kTradeSystemPages);
    ShowCurrentViewAgain();
    UpdateTreeItemStates();
    return 0;
}

LRESULT CZEVAConfigImp::OnStateChanged(WPARAM, LPARAM)
{
    // Data and trade-system changes affect which items are enabled; existing pages are left as
    // they are.
    UpdateTreeItemStates();
    return 0;
}
