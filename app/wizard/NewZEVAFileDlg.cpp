/*
 * Drives the new-file wizard from one table, whose rows say where a page sits in the tree, which
 * interfaces show it and which functions make and show it. BuildTree turns the rows into tree
 * items; a mouse click goes through OnTreeSelChanged to ShowPage, which applies the page being
 * left through ValidatePage before it shows the next. The page index is the common key of
 * m_pPages, m_hItems and m_nCurrentPage, so the three must change together. Finish runs
 * ValidatePage over the page slots, optionally stores defaults and closes with IDOK. Switching the
 * interface deletes the pages it lacks and rebuilds the tree.
 */
#include "app/wizard/NewZEVAFileDlg.h"

#include <type_traits>

#include "app/core/ZEVAApp.h"
#include "app/wizard/NewZEVAFileBasicInfoView.h"
#include "app/wizard/NewZEVAFileDataParamsView.h"
#include "app/wizard/NewZEVAFileInstConfigView.h"
#include "app/wizard/NewZEVAFilePSAdvTrainOptionsView.h"
#include "app/wizard/NewZEVAFilePSBaseMAView.h"
#include "app/wizard/NewZEVAFilePSGeneticParamsView.h"
#include "app/wizard/NewZEVAFilePSInputIndsView.h"
#include "app/wizard/NewZEVAFilePSNetsParamsView.h"
#include "app/wizard/NewZEVAFileTSMainView.h"
#include "app/wizard/ProgramDialogKit.h"
#include "app/wizard/WizardResource.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "interfaces/_DQXCheck.h"
#include "interfaces/_DQXRadio.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/HelpOpener.h"
#include "platform/module/App.h"
#include "platform/module/Profile.h"
#include "uilib/QXMessageBox.h"

namespace {

constexpr const char* kPredictionSystemText =
    "\nThe Prediction System's Options are Extensive and are Broken up into Subsets of similiar Options\n\n"
    "Please Choose from one of the Subsets to Change the Prediction System's Options";
constexpr const char* kTemplateDataText =
    "\nData Parameters for\nTemplate ZEVA Files are\nSet in the Investment "
    "Template\nDuring Mass Symbol Import";
constexpr const char* kAdvancedAdvice = "If you are not familiar with the individual\noptions/settings and "
                                        "what affect they have on\nthe system's "
                                        "outputs, it is highly recommended\nyou stay with the Simple "
                                        "interface until you\nbecome more familiar with "
                                        "ZEVA.";
constexpr const char* kMessages = "Messages";
// Both delays are in milliseconds, as SetTimer takes them.
constexpr UINT kFocusDelay = 100;
constexpr UINT kRepaintDelay = 50;
// Magenta marks the transparent pixels of the tree's image strip and is also the key colour
// replaced in the logo, so both bitmaps depend on this value.
constexpr COLORREF kImageMask = RGB(0xFF, 0x00, 0xFF);

// Made through the SafeNew contract: a failed allocation or constructor leaves the slot empty; a
// page whose window cannot be made is deleted again.
template <class T> CNewZEVAFilePageBase* MakePage(CNewZEVAFileDlg& wizard)
{
    // SafeNew fills this pointer through its address, so T needs a constructor without arguments;
    // the wizard, host, program manager and record reach the page afterwards, through CreatePage.
    T* page = nullptr;
    if (!SafeNew(&page)) return nullptr;
    CNewZEVAFileData* data = &wizard.m_Data;
    // The wizard is passed as owner and m_PageHost as the host frame, so the dialog's controls
    // must be bound before a page is made.
    if (!page->CreatePage(&wizard, &wizard.m_PageHost, wizard.m_pProgramManager, data)) {
        delete page;
        return nullptr;
    }
    return page;
}

// Pages with their own ShowPage hand their inner windows the command too.
template <class T> void ShowPageOf(CNewZEVAFilePageBase& page, int command)
{
    // The cast holds because a row takes MakePage and ShowPageOf from the same T, and slot i is
    // filled and shown through row i alone. A row that mixed two types would break it.
    if constexpr (requires(T & t) { t.ShowPage(command); })
        static_cast<T&>(page).ShowPage(command);
    else
        page.ShowWindow(command);
}

// Ties a page class to its table row by storing the two template instances as plain function
// pointers. The index must be below kPageCount, since it is used directly as the slot in m_pPages
// and m_hItems.
template <class T>
constexpr CNewZEVAFileDlg::TPageRow PageRow(int index, UINT templateId, const char* text, int parent,
                                            int interfaces)
{
    return {index, templateId, text, parent, interfaces, &MakePage<T>, &ShowPageOf<T>};
}

using Dlg = CNewZEVAFileDlg;

// The tree in its order; a page is added by one line.
const Dlg::TPageRow kPageTable[] = {
    PageRow<CNewZEVAFileBasicInfoView>(0, 423, "Basic Information", Dlg::kRoot, Dlg::kBoth),
    PageRow<CNewZEVAFileDataParamsView>(1, 424, "Data Parameters", Dlg::kRoot, Dlg::kBoth),
    PageRow<CNewZEVAFileInstConfigView>(2, 426, "Instant Configurations", Dlg::kRoot, Dlg::kSimple),
    {Dlg::kPredictionSystem, 0, "Prediction System", Dlg::kRoot, Dlg::kAdvanced, nullptr, nullptr},
    PageRow<CNewZEVAFilePSAdvTrainOptionsView>(3, 427, "Adv. Training Options", Dlg::kPredictionSystem,
                                               Dlg::kAdvanced),
    PageRow<CNewZEVAFilePSBaseMAView>(4, 428, "Base Smoothing Period", Dlg::kPredictionSystem,
                                      Dlg::kAdvanced),
    PageRow<CNewZEVAFilePSInputIndsView>(5, 430, "Input Indicators", Dlg::kPredictionSystem, Dlg::kAdvanced),
    PageRow<CNewZEVAFilePSNetsParamsView>(6, 431, "Net's Parameters", Dlg::kPredictionSystem, Dlg::kAdvanced),
    PageRow<CNewZEVAFilePSGeneticParamsView>(7, 429, "Genetic Parameters", Dlg::kPredictionSystem,
                                             Dlg::kAdvanced),
    PageRow<CNewZEVAFileTSMainView>(8, 432, "Trade System", Dlg::kRoot, Dlg::kAdvanced),
    PageRow<CNewZEVAFileTSPriceConstraints>(9, 434, "Price Constraints", 8, Dlg::kAdvanced),
    PageRow<CNewZEVAFileTSPositionConstraints>(10, 433, "Position Constraints", 8, Dlg::kAdvanced),
    PageRow<CNewZEVAFileTSSizeConstraints>(11, 435, "Size Constraints", 8, Dlg::kAdvanced),
};

} // namespace

// Searches by the index field and not by position: the node row sits between pages 2 and 3, so
// page 3 is the fifth line of the table. Callers must allow for null.
const CNewZEVAFileDlg::TPageRow* CNewZEVAFileDlg::Row(int index)
{
    for (const TPageRow& row : kPageTable)
        if (row.index == index) return &row;
    return nullptr;
}

// Derived from the table, so a row becomes a parent as soon as another names it. Here that gives
// kPredictionSystem (pages 3 to 7) and page 8 (pages 9 to 11). The current interface plays no part
// in the answer.
BOOL CNewZEVAFileDlg::IsParentRow(int index)
{
    for (const TPageRow& row : kPageTable)
        if (row.parent == index) return TRUE;
    return FALSE;
}

BEGIN_MESSAGE_MAP(CNewZEVAFileDlg, CQXDialog)
ON_MESSAGE(UM_SETTINGCHANGED, &CNewZEVAFileDlg::OnSettingChanged)
ON_NOTIFY(TVN_SELCHANGED, IDC_WIZARD_TREE, &CNewZEVAFileDlg::OnTreeSelChanged)
ON_WM_TIMER()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CNewZEVAFileDlg, CQXDialog)
ON_EVENT(CNewZEVAFileDlg, IDC_WIZARD_ADVANCED, DISPID_CLICK, OnClickInterface, VTS_NONE)
ON_EVENT(CNewZEVAFileDlg, IDC_WIZARD_SIMPLE, DISPID_CLICK, OnClickInterface, VTS_NONE)
ON_EVENT(CNewZEVAFileDlg, IDC_WIZARD_FINISH, DISPID_CLICK, OnClickFinish, VTS_NONE)
ON_EVENT(CNewZEVAFileDlg, IDC_WIZARD_CANCEL, DISPID_CLICK, OnClickCancel, VTS_NONE)
ON_EVENT(CNewZEVAFileDlg, IDC_WIZARD_HELP, DISPID_CLICK, OnClickHelp, VTS_NONE)
END_EVENTSINK_MAP()

CNewZEVAFileDlg::CNewZEVAFileDlg(CZEVAProgMngr* programManager, CNewZEVAFileData& data, CWnd* parent)
    : CQXDialog("CNewZEVAFileDlg", IDD_NEW_FILE_WIZARD, parent, programManager, 0),
      m_pProgramManager(programManager), m_Data(data)
{
    // Without a help path m_strHelpFile stays empty, and OnClickHelp then does nothing.
    if (const CWinApp* app = AfxGetApp(); app && app->m_pszHelpFilePath)
        m_strHelpFile = app->m_pszHelpFilePath;
}

// The pages go in the destructor's body, while m_PageHost and the other members they were created
// against still exist.
CNewZEVAFileDlg::~CNewZEVAFileDlg()
{
    for (int i = 0; i < kPageCount; ++i)
        DeletePage(i);
}

void CNewZEVAFileDlg::DeletePage(int index)
{
    // A reference to the slot, so that the last line clears the array entry itself. Page() then
    // answers null, and ShowPage makes a fresh page if this one is asked for again.
    CNewZEVAFilePageBase*& page = m_pPages[index];
    if (!page) return;
    // The window is destroyed while the page object is still whole, so its handlers can run during
    // the destruction.
    if (page->GetSafeHwnd()) page->DestroyWindow();
    delete page;
    page = nullptr;
}

// Binds the dialog's controls to the members. OnInitDialog colours, fills and shows these members,
// so a control added there needs its line here too.
void CNewZEVAFileDlg::DoDataExchange(CDataExchange* pDX)
{
    CQXDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_WIZARD_CANCEL, m_Cancel);
    DDX_Control(pDX, IDC_WIZARD_FINISH, m_Finish);
    DDX_Control(pDX, IDC_WIZARD_HELP, m_Help);
    DDX_Control(pDX, IDC_WIZARD_SAVE_DEFAULT, m_SaveDefault);
    DDX_Control(pDX, IDC_WIZARD_ADVANCED, m_Advanced);
    DDX_Control(pDX, IDC_WIZARD_SIMPLE, m_Simple);
    DDX_Control(pDX, IDC_WIZARD_DESCRIPTION, m_Description);
    DDX_Control(pDX, IDC_WIZARD_PANEL_TREE, m_PanelTree);
    DDX_Control(pDX, IDC_WIZARD_PANEL_INTERFACE, m_PanelInterface);
    DDX_Control(pDX, IDC_WIZARD_PANEL_BOTTOM, m_PanelBottom);
    DDX_Control(pDX, IDC_WIZARD_HEADER, m_Header);
    DDX_Control(pDX, IDC_WIZARD_HEADER_LEFT, m_HeaderLeft);
    DDX_Control(pDX, IDC_WIZARD_HEADER_RIGHT, m_HeaderRight);
    DDX_Control(pDX, IDC_WIZARD_LINE_LEFT, m_LineLeft);
    DDX_Control(pDX, IDC_WIZARD_LINE_RIGHT, m_LineRight);
    DDX_Control(pDX, IDC_WIZARD_TEXT_PANEL, m_TextPanel);
    DDX_Control(pDX, IDC_WIZARD_PAGE_HOST, m_PageHost);
    DDX_Control(pDX, IDC_WIZARD_LOGO, m_Logo);
    DDX_Control(pDX, IDC_WIZARD_TREE, m_Tree);
}

// The order matters: the lists of controls are filled before ApplyColorScheme, and the interface
// is chosen before BuildTree, which reads m_bSimpleInterface to pick the rows. A failure of the
// base class ends the set-up at once.
BOOL CNewZEVAFileDlg::OnInitDialog()
{
    if (!CQXDialog::OnInitDialog()) return FALSE;
    const CColorScheme& scheme = GetScheme();
    // These lists sort the controls by the background they lie on; ApplyColorScheme comes after
    // them so that it finds them filled.
    for (CQXStaticCtrl* panel : {&m_PanelTree, &m_PanelInterface, &m_PanelBottom})
        m_StaticsOnPanel.push_back(panel);
    for (CQXStaticCtrl* band : {&m_Header, &m_HeaderLeft, &m_HeaderRight})
        m_StaticsOnPanel.push_back(band);
    m_StaticsOnFace.push_back(&m_TextPanel);
    m_RadiosOnPanel.push_back(&m_Advanced);
    m_RadiosOnPanel.push_back(&m_Simple);
    for (CQXButtonCtrl* button : {&m_Finish, &m_Cancel, &m_Help})
        m_Buttons1.push_back(button);
    m_ChecksOnFace.push_back(&m_SaveDefault);
    ApplyColorScheme();
    ApplyQXControlFaces(this);

    m_Tree.SetBkColor(scheme.Lightest);
    m_Tree.SetTextColor(scheme.Darkest);
    m_Tree.SetSelectedBkColor(scheme.Base);
    m_Tree.SetSelectedTextColor(scheme.Lightest);
    m_Tree.SetHotBkColor(scheme.Lighter);
    m_Tree.SetHotTextColor(scheme.Darkest);
    // The images are optional: if creating the list, loading the strip or adding it fails, the
    // tree is left with text alone. In the strip, image 0 is for parents and image 1 for the other
    // items, as BuildTree assigns them.
    auto images = std::make_unique<CImageList>();
    CBitmap strip;
    if (images->Create(17, 16, ILC_COLOR24 | ILC_MASK, 0, 5) &&
        strip.Attach(::LoadBitmap(AfxFindResourceHandle(), MAKEINTRESOURCE(IDB_NEW_FILE_TREE_IMAGES))) &&
        images->Add(&strip, kImageMask) >= 0) {
        // The tree control does not own its normal image list, so the member keeps it alive for as
        // long as the tree draws from it.
        m_pImages = std::move(images);
        m_Tree.SetImageList(m_pImages.get(), TVSIL_NORMAL);
    }
    // The logo takes the dialog's back colour darkened by a fifth; its key colour, the band's.
    if (m_LogoBitmap.Attach(::LoadBitmap(AfxFindResourceHandle(), MAKEINTRESOURCE(IDB_NEW_FILE_LOGO)))) {
        stColorMap tint;
        tint.BaseColor = BlendColors(scheme.Face, RGB(0, 0, 0), 0.2);
        tint.KeyColor = kImageMask;
        tint.KeyReplacement = scheme.Base;
        tint.DarkColor = RGB(0xFF, 0xFF, 0xFF);
        m_LogoBitmap.Colorize(tint);
        ReleaseBitmapDC(&m_LogoBitmap);
        // The static control is given just the handle; m_LogoBitmap is a member so that the bitmap
        // outlasts this method.
        m_Logo.SetBitmap(static_cast<HBITMAP>(m_LogoBitmap.GetSafeHandle()));
    }
    // The header band in the scheme's own colour, its title light on it.
    for (CQXStaticCtrl* band : {&m_HeaderLeft, &m_Header, &m_Description, &m_HeaderRight})
        FillStatic(*band, scheme.Base);
    for (CQXStaticCtrl* text : {&m_Header, &m_Description})
        if (text->GetSafeHwnd()) text->SetProperty(DISPID_FORECOLOR, VT_UI4, scheme.Lightest);
    WrapStaticText(m_Description);
    WrapStaticText(m_TextPanel);
    // The text panel shares the page area and is shown again by ShowTextPanel, for the
    // prediction-system node and for a template's data parameters.
    m_TextPanel.ShowWindow(SW_HIDE);

    // With nothing stored the default 1 opens the simple interface; a stored value other than 1
    // opens the advanced one.
    m_bSimpleInterface = GetProfileInt(wizardpage::kSetupDefaults, "SimpleInterface", 1) == 1;
    wizardpage::SetChecked(m_Simple, m_bSimpleInterface);
    wizardpage::SetChecked(m_Advanced, !m_bSimpleInterface);
    BuildTree();
    // From here on OnTreeSelChanged answers mouse selections; notices sent while the tree was
    // being filled were ignored.
    m_bTreeReady = TRUE;
    // Focusing the symbol field activated the dialog while it was hidden, so no frame was painted:
    // the next activation paints it.
    m_nActiveState = -1;
    return FALSE; // the symbol field has the focus
}

// Rebuilds the whole tree for the current interface and ends on the first page with the focus in
// its symbol field. It runs at start-up and after an interface switch. The pages themselves are
// kept; just the item handles are renewed.
void CNewZEVAFileDlg::BuildTree()
{
    // Filling and selecting must not apply or refuse a page, so validation is held off until the
    // end of the method.
    m_bSuppressValidation = TRUE;
    m_Tree.DeleteAllItems();
    // DeleteAllItems has made the old handles invalid; a row left out of the new tree must answer
    // null from TreeItem, which ValidatePage relies on.
    for (HTREEITEM& item : m_hItems)
        item = nullptr;
    // The node's index is -1, which has no slot in m_hItems, so its handle is held in this local
    // for the length of the build.
    HTREEITEM predictionSystem = nullptr;
    const int shown = m_bSimpleInterface ? kSimple : kAdvanced;
    for (const TPageRow& row : kPageTable) {
        // The interfaces are bits: in the simple interface shown is 1, so kBoth (3) and kSimple
        // (1) pass and kAdvanced (2) is skipped. That leaves pages 0, 1 and 2.
        if (!(row.interfaces & shown)) continue;
        HTREEITEM parent = TVI_ROOT;
        // A parent must come before its children in the table, because its handle is looked up
        // here while the rows are still being inserted. Page 9, for example, needs the item that
        // row 8 has just stored.
        if (row.parent == kPredictionSystem)
            parent = predictionSystem;
        else if (row.parent != kRoot)
            parent = TreeItem(row.parent);
        if (!parent) continue; // its parent is not in this build
        const int image = IsParentRow(row.index) ? 0 : 1;
        HTREEITEM item = m_Tree.InsertItem(row.treeText, image, image, parent);
        // The index goes through LONG_PTR so that -1 for the node is sign-extended and comes back
        // as -1 in OnTreeSelChanged.
        m_Tree.SetItemData(item, static_cast<DWORD_PTR>(static_cast<LONG_PTR>(row.index)));
        if (row.index == kPredictionSystem)
            predictionSystem = item;
        else
            m_hItems[row.index] = item;
    }
    // Parents are open and bold.
    for (const TPageRow& row : kPageTable) {
        HTREEITEM item = row.index == kPredictionSystem ? predictionSystem : TreeItem(row.index);
        if (!item || !IsParentRow(row.index)) continue;
        m_Tree.Expand(item, TVE_EXPAND);
        m_Tree.SetItemBold(item, TRUE);
    }
    if (HTREEITEM first = TreeItem(kBasicInformation)) {
        // This selection is not made by mouse, so OnTreeSelChanged ignores it and the page has to
        // be shown by the explicit call that follows.
        m_Tree.SelectItem(first);
        ShowPage(kBasicInformation, FALSE);
        // Page answers null if the page could not be made; the focus is then left where it was.
        if (auto* basic = static_cast<CNewZEVAFileBasicInfoView*>(Page(kBasicInformation)))
            basic->m_SymbolEdit.SetFocus();
    }
    m_bSuppressValidation = FALSE;
}

// A control with an MFC control site is a hosted ActiveX control and takes its text as a caption
// property; others take it as window text. A control without a window is passed over.
void CNewZEVAFileDlg::SetText(CWnd& control, const CString& text)
{
    if (!control.GetSafeHwnd()) return;
    if (control.m_pCtrlSite)
        SetQXControlCaption(&control, text);
    else
        control.SetWindowText(text);
}

void CNewZEVAFileDlg::ShowTextPanel(const CString& text)
{
    SetText(m_TextPanel, text);
    m_TextPanel.ShowWindow(SW_SHOW);
}

// Leaves the current page, then shows the one asked for. For example, going from page 8 to page 9
// validates 8, keeps its item bold because it is a parent, makes 9 if its slot is empty and shows
// it while the other pages are hidden. Asking for the current page again skips validation and
// merely refreshes the display.
BOOL CNewZEVAFileDlg::ShowPage(int index, BOOL validateCurrent)
{
    // The range test leaves out the prediction-system node (-1): it has no page to validate and
    // its item is not in m_hItems.
    if (m_nCurrentPage >= 0 && m_nCurrentPage < kPageCount && index != m_nCurrentPage) {
        {
            // Leaving the instant configurations never applies them: Finish does.
            if (validateCurrent && !m_bSuppressValidation && m_nCurrentPage != kInstantConfigurations &&
                !ValidatePage(m_nCurrentPage))
                return FALSE;
            if (HTREEITEM item = TreeItem(m_nCurrentPage); item && !IsParentRow(m_nCurrentPage))
                m_Tree.SetItemBold(item, FALSE);
        }
    }
    m_nCurrentPage = index;
    if (HTREEITEM item = TreeItem(index)) m_Tree.SetItemBold(item, TRUE);

    // The node is tested before Row, since its table line has null make and show functions that
    // must not be called.
    if (index == kPredictionSystem) {
        ShowTextPanel(kPredictionSystemText);
        SetText(m_Description, CString());
    } else if (index == kDataParameters && m_Data.CreateTemplate) {
        ShowTextPanel(kTemplateDataText);
    } else if (const TPageRow* row = Row(index)) {
        m_TextPanel.ShowWindow(SW_HIDE);
        // Pages are made on first showing and then reused, which keeps what the user entered. If
        // making one fails the slot stays null, so the next visit tries again.
        if (!m_pPages[index]) m_pPages[index] = row->make(*this);
        if (m_pPages[index]) SetText(m_Description, m_pPages[index]->GetDescription());
    }
    // Goes over all slots so that at most one page is visible in the host area. Slots still empty
    // are skipped.
    for (int i = 0; i < kPageCount; ++i) {
        CNewZEVAFilePageBase* page = m_pPages[i];
        const TPageRow* row = Row(i);
        if (!page || !row) continue;
        const BOOL shown = i == index && !(i == kDataParameters && m_Data.CreateTemplate);
        row->show(*page, shown ? SW_SHOW : SW_HIDE);
    }
    return TRUE;
}

// Asks the page to apply itself and, on refusal, brings the tree back to it. A page that was not
// made counts as valid, so Finish does not force the user through pages left unopened.
BOOL CNewZEVAFileDlg::ValidatePage(int index)
{
    // Drops a target left from an earlier refusal, so that a timer still pending cannot move the
    // focus to an outdated control.
    m_pFocusTarget = nullptr;
    CNewZEVAFilePageBase* page = Page(index);
    if (!page) return TRUE;
    CWnd* focus = nullptr;
    if (page->ApplyPage(&focus)) return TRUE;
    HTREEITEM item = TreeItem(index);
    if (!item) return TRUE; // a page outside the current tree holds nothing the file needs
    // A mouse click has already moved the selection to the new item. If page 0 refuses after a
    // click on page 1, this moves it back to 0, and the notice it causes is ignored because it is
    // not by mouse.
    m_Tree.SelectItem(item);
    if (focus) {
        m_pFocusTarget = focus;
        // The focus is set after a delay, when the tree has finished with the click and Finish has
        // had time to show a page that was hidden.
        SetTimer(kFocusTimer, kFocusDelay, nullptr);
    }
    return FALSE;
}

void CNewZEVAFileDlg::OnTreeSelChanged(NMHDR* header, LRESULT* result)
{
    *result = 0;
    const auto* change = reinterpret_cast<const NMTREEVIEW*>(header);
    // Only mouse selections change the page; selections made by code have TVC_UNKNOWN as their
    // action, which keeps SelectItem in ValidatePage and BuildTree from calling ShowPage again.
    if (!m_bTreeReady || change->action != TVC_BYMOUSE || !change->itemNew.hItem) return;
    m_TextPanel.ShowWindow(SW_HIDE);
    const int index = static_cast<int>(static_cast<LONG_PTR>(m_Tree.GetItemData(change->itemNew.hItem)));
    ShowPage(index, TRUE);
}

// Applies the pages in index order and stops at the first refusal, showing that page without
// validating the current one again. Answering Cancel to the question about defaults skips the
// saving alone: the wizard still ends with IDOK.
void CNewZEVAFileDlg::OnClickFinish()
{
    for (int i = 0; i < kPageCount; ++i) {
        if (!ValidatePage(i)) {
            ShowPage(i, FALSE);
            return;
        }
    }
    if (GetQXControlBool(&m_SaveDefault, DISPID_QXCHECK_Check) &&
        CQXMessageBox::ShowMessage("Saving as Default", CString(), CString(),
                                   MB_OKCANCEL | MB_ICONQUESTION) == IDOK) {
        // The instant page belongs to the simple interface; even there the pointer is null if the
        // user has not opened the page.
        auto* instant = m_bSimpleInterface
                            ? static_cast<CNewZEVAFileInstConfigView*>(Page(kInstantConfigurations))
                            : nullptr;
        // Without the page -1 keeps the meaning the record's loader gives it: no instant configuration.
        WriteProfileInt(wizardpage::kSetupDefaults, "InstantConfiguration",
                        instant ? instant->m_nSpeed : CNewZEVAFileInstConfigView::kNoSpeed);
        // Without the page the stored investor and risk types are left as they were, while the
        // speed has been overwritten above.
        if (instant) {
            WriteProfileInt(wizardpage::kSetupDefaults, "InvestorType", instant->GetInvestorType());
            WriteProfileInt(wizardpage::kSetupDefaults, "RiskType", instant->GetRiskType());
        }
        m_Data.SaveDefaults();
    }
    EndDialog(IDOK);
}

// Adds the template's number to the base: for Data Parameters 0x20000 + 424 = 131496. The
// prediction-system node has template 0 and falls back to the dialog's own number.
UINT CNewZEVAFileDlg::HelpContext() const
{
    const TPageRow* row = Row(m_nCurrentPage);
    return kHelpContextBase + (row && row->templateId ? row->templateId : IDD_NEW_FILE_WIZARD);
}

void CNewZEVAFileDlg::OnClickHelp()
{
    if (!m_strHelpFile.IsEmpty()) ::HtmlHelp(m_hWnd, m_strHelpFile, HH_HELP_CONTEXT, HelpContext());
}

// Both radios lead here, so a click that leaves the choice unchanged returns early and keeps the
// pages and the tree.
void CNewZEVAFileDlg::OnClickInterface()
{
    const BOOL simple = wizardpage::IsChecked(m_Simple);
    if (simple == m_bSimpleInterface) return;
    m_bSimpleInterface = simple;
    // The advice appears on the first switch to the advanced interface; the flag is stored before
    // the box opens, so later switches pass it by.
    if (!simple && GetProfileInt(kMessages, "NewZEVAFileAdvInterface", 0) == 0) {
        WriteProfileInt(kMessages, "NewZEVAFileAdvInterface", 1);
        CQXMessageBox::ShowMessage(kAdvancedAdvice, CString(), CString(), MB_OK | MB_ICONINFORMATION);
    }
    WriteProfileInt(wizardpage::kSetupDefaults, "SimpleInterface", simple ? 1 : 0);
    // The pages the new interface lacks go; what they applied stays in the record.
    const int kept = simple ? kSimple : kAdvanced;
    for (int i = 0; i < kPageCount; ++i)
        if (const TPageRow* row = Row(i); row && !(row->interfaces & kept)) DeletePage(i);
    // The page that was current may just have been deleted. Setting the node's index, which is
    // outside the page range, keeps ShowPage from treating it as a page to leave when BuildTree
    // calls it.
    m_nCurrentPage = kPredictionSystem;
    BuildTree();
}

// Code 3 makes the wizard read the template flag again. For a template the save-as-default check
// is cleared before it is disabled, so Finish cannot find it still set; other codes are ignored.
LRESULT CNewZEVAFileDlg::OnSettingChanged(WPARAM code, LPARAM)
{
    if (code != 3) return 0;
    if (m_Data.CreateTemplate) SetQXControlBool(&m_SaveDefault, DISPID_QXCHECK_Check, FALSE);
    wizardpage::EnableHosted(m_SaveDefault, !m_Data.CreateTemplate);
    return 0;
}

LRESULT CNewZEVAFileDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CQXDialog::WindowProc(message, wParam, lParam);
    // The radios repaint shortly after the dialog did, over whatever it drew.
    if (message == WM_PAINT && m_hWnd) SetTimer(kRepaintTimer, kRepaintDelay, nullptr);
    return result;
}

// Both of the wizard's timers are one-shot: each is stopped before its work is done. Other ids go
// to the base class.
void CNewZEVAFileDlg::OnTimer(UINT_PTR id)
{
    if (id == kRepaintTimer) {
        KillTimer(kRepaintTimer);
        for (CWnd* radio : {static_cast<CWnd*>(&m_Advanced), static_cast<CWnd*>(&m_Simple)})
            if (radio->GetSafeHwnd()) radio->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        return;
    }
    if (id == kFocusTimer) {
        KillTimer(kFocusTimer);
        // The window is tested again because it may have gone during the delay.
        if (m_pFocusTarget && m_pFocusTarget->GetSafeHwnd()) m_pFocusTarget->SetFocus();
        m_pFocusTarget = nullptr;
        return;
    }
    CQXDialog::OnTimer(id);
}

BOOL CNewZEVAFileDlg::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN) {
        if (pMsg->wParam == VK_ESCAPE) return TRUE; // the wizard never closes on Escape
        // While a page is current, key presses go to it and its answer is final, so the dialog's
        // own key handling is not reached. With the prediction-system node current, Page answers
        // null and the dialog handles them.
        if (CNewZEVAFilePageBase* page = Page(m_nCurrentPage)) return page->PreTranslateMessage(pMsg);
    }
    return CQXDialog::PreTranslateMessage(pMsg);
}
