/*
 * Runs the editor page that edits one investment's symbol, name, type, exchange, bar interval,
 * cash value and file paths, and starts a background download of its data file. CreatePage must
 * run first: it fills the lists and raises m_bInitialised, without which symbol edits and commits
 * are ignored. Control handlers write many edits straight into the investment returned by Inv(),
 * while ExchangeData loads the whole page or validates and stores it. A symbol is cleaned, may
 * switch the type, gains or selects an exchange suffix, and finally decides the data file path.
 * The download runs on its own thread from copied values and hands its result to a window by a
 * posted message.
 */
#include "app/portfolioui/EditInstGeneral.h"

#include <algorithm>
#include <cstdlib>

#include "app/core/PredictionFile.h"
#include "app/portfolioui/PortfolioUIResource.h"
#include "app/portfolioui/PortfoliosView.h"
#include "foundation/base/EnumNames.h"
#include "foundation/base/NumberFormat.h"
#include "foundation/base/StringHelpers.h"
#include "foundation/data/MetaStock.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/files/FileTypes.h"
#include "foundation/files/PathHelpers.h"
#include "foundation/market/SymbolRules.h"
#include "foundation/net/FetchlinkUpdateParams.h"
#include "foundation/net/OnlineChecks.h"
#include "foundation/net/WebLinks.h"
#include "foundation/programs/BaseProgMgr.h"
#include "foundation/system/COMContainer.h"
#include "foundation/system/CoInitializer.h"
#include "foundation/system/ExceptionExt.h"
#include "foundation/system/ServerCreation.h"
#include "foundation/system/ThreadPool.h"
#include "interfaces/IFetchlink.h"
#include "interfaces/ITickerbook.h"
#include "interfaces/_DQXCheck.h"
#include "interfaces/_DQXStatic.h"
#include "platform/core/ComPtr.h"
#include "platform/core/Messages.h"
#include "platform/core/Shell.h"
#include "platform/core/Thread.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/Windows.h"
#include "platform/module/Profile.h"
#include "portfolio/PortfolioInvestment.h"
#include "uilib/ColorScheme.h"
#include "uilib/DCGuards.h"
#include "uilib/FileDialogExt.h"
#include "uilib/Guarded.h"
#include "uilib/InterfaceHelpers.h"
#include "uilib/QXMessageBox.h"

namespace {

constexpr const char* kEditorSection = "InvestmentEditor";
constexpr const char* kSetupDefaults = "SetupDefaults";
constexpr const char* kSettings = "Settings";
constexpr const char* kDefaultGroupName = "Portfolio Group 1";
constexpr const char* kNyseText = "New York Stock Exchange";
constexpr const char* kImportNote = "  Important! Symbols Must Use Full Extensions in Import File";
constexpr const char* kCustomFormat = " %0.0f min.";
constexpr int kSymbolLookUpLink = 27;
constexpr int kIQFeedProvider = 1;
constexpr int kMetaStockFileType = 10;
// The order matters because bar lengths are computed from positions. With these 13 names, entry k
// above 0 stands for (13 - k) * 5 minutes: "Hourly" at 1 gives 60 and "5 min." at 12 gives 5.
// Entry 0 is daily and is stored as 0 minutes.
constexpr const char* kIntervalNames[kOrdinaryIntervalCount] = {
    "Daily",   "Hourly",  "55 min.", "50 min.", "45 min.", "40 min.", "35 min.",
    "30 min.", "25 min.", "20 min.", "15 min.", "10 min.", "5 min."};
constexpr const char* kNoSymbolText = "Please Enter Symbol";
constexpr const char* kNoSymbolOrNameText = "Please Enter Symbol or Name";
constexpr const char* kAutoFillNoSymbol = "Please Type in a Symbol\nin the General Tab";
constexpr const char* kNotTemplateText =
    "This is not a Template ZEVA File\nPlease select a Template ZEVA File "
    "or\nCreate a new one in the New ZEVA File\nInterface and try again";
constexpr const char* kInvalidPathText =
    "%s\nfile contains an invalid path\nplease verify the path and try again";
constexpr const char* kForeignIntradayQuestion =
    "Intraday History Data is not available\nthrough IQFeed for foreign stocks.    \nThis requires another "
    "data source.\nDo you wish to continue with\nthis selection?";
// Each filter string is a list of label and pattern pairs split by "|", and the dialog needs the
// closing "||" to find the end of the list.
constexpr const char* kPredictionFilter = "ZEVA Files (*.zvn)|*.zvn|All Files (*.*)|*.*||";
constexpr const char* kTemplateFilter = "Template ZEVA Files (*.nnt)|*.nnt|All Files (*.*)|*.*||";
constexpr const char* kQuotesFilter = "Data Files (*.csv)|*.csv|All Files (*.*)|*.*||";
constexpr const char* kDataUpdateTask = "ZEVA.exe (Investment Data Update)";

// A control that has no window yet reads as empty text, so callers can compare texts without
// testing the handle themselves.
CString TextOf(const CWnd& control)
{
    CString text;
    if (control.GetSafeHwnd()) control.GetWindowText(text);
    return text;
}

// Strips every trailing slash of either kind, so "C:\" becomes "C:" and a path made only of
// separators becomes empty. Callers then append "/" and a name themselves without doubling the
// separator.
CString WithoutTrailingSeparators(CString path)
{
    while (!path.IsEmpty() && (path.Right(1) == "/" || path.Right(1) == "\\"))
        path = path.Left(path.GetLength() - 1);
    return path;
}

CString FolderOf(const CString& path)
{
    return WithoutTrailingSeparators(GetFolderFromPath(path));
}

// An empty path counts as missing. MFC's GetStatus also succeeds for a folder, which ShowPath
// needs when it displays m_strDataFolder instead of a file.
bool FileExists(const CString& path)
{
    CFileStatus status;
    return !path.IsEmpty() && CFile::GetStatus(path, status);
}

// Cuts at the last dot only, so "AB.C.csv" gives "AB.C". A name whose only dot comes first, such
// as ".csv", is kept whole rather than reduced to nothing.
CString DataFileTitle(const CString& path)
{
    CString name = GetFileNameFromPath(path);
    const int dot = name.ReverseFind('.');
    return dot > 0 ? name.Left(dot) : name;
}

// A path display is filled with its colour rather than showing the page through.
void SetPathBackground(CQXStaticCtrl& display, COLORREF colour)
{
    // m_pCtrlSite is MFC's link to the hosted ActiveX control. Property calls travel through it,
    // so a window handle alone is not enough.
    if (!display.GetSafeHwnd() || !display.m_pCtrlSite) return;
    RunGuarded([&] {
        display.SetProperty(DISPID_QXSTATIC_Transparent, VT_BOOL, FALSE);
        display.SetProperty(DISPID_QXSTATIC_TransparentCenter, VT_BOOL, FALSE);
        display.SetProperty(DISPID_QXSTATIC_ColorInterior, VT_UI4, static_cast<ULONG>(colour));
        display.SetProperty(DISPID_BACKCOLOR, VT_UI4, static_cast<ULONG>(colour));
    });
}

} // namespace

// An edit control raises EN_CHANGE for SetWindowText as well as for typing, so the edit handlers
// must cope with the page's own writes. A combo box sends no CBN_SELCHANGE for SetCurSel, so code
// that selects a type calls OnTypeChange itself where the consequences are wanted.
BEGIN_MESSAGE_MAP(CEditInstGeneral, CEditInstBaseDlg)
ON_CONTROL(EN_CHANGE, IDC_GEN_SYMBOL, &CEditInstGeneral::OnSymbolEditChange)
ON_CONTROL(EN_KILLFOCUS, IDC_GEN_SYMBOL, &CEditInstGeneral::OnSymbolKillFocus)
ON_CONTROL(CBN_EDITCHANGE, IDC_GEN_INDEX_LIST, &CEditInstGeneral::OnIndexEditChange)
ON_CONTROL(CBN_SELCHANGE, IDC_GEN_INDEX_LIST, &CEditInstGeneral::OnIndexSelChange)
ON_CONTROL(EN_CHANGE, IDC_GEN_NAME, &CEditInstGeneral::OnNameChange)
ON_CONTROL(CBN_SELCHANGE, IDC_GEN_TYPE, &CEditInstGeneral::OnTypeChange)
ON_CONTROL(CBN_SELCHANGE, IDC_GEN_EXCHANGE, &CEditInstGeneral::OnExchangeChange)
ON_CONTROL(CBN_SELCHANGE, IDC_GEN_INTERVAL, &CEditInstGeneral::OnIntervalChange)
ON_CONTROL(CBN_SELCHANGE, IDC_GEN_GROUP, &CEditInstGeneral::OnModifyingControl)
ON_CONTROL(EN_CHANGE, IDC_GEN_CASH, &CEditInstGeneral::OnModifyingControl)
ON_WM_TIMER()
ON_MESSAGE(UM_INSTDATACHANGED, &CEditInstGeneral::OnInstDataChanged)
ON_MESSAGE(UM_EXPORTQUOTES, &CEditInstGeneral::OnExportQuotes)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CEditInstGeneral, CEditInstBaseDlg)
ON_EVENT(CEditInstGeneral, IDC_GEN_REMEMBER_QUOTES, DISPID_CLICK, OnRememberQuotesClick, VTS_NONE)
ON_EVENT(CEditInstGeneral, IDC_GEN_REAL_TIME, DISPID_CLICK, OnRealTimeCheck, VTS_NONE)
ON_EVENT(CEditInstGeneral, IDC_GEN_TRAIN_PREDSYS, DISPID_CLICK, OnTrainPredSysCheck, VTS_NONE)
ON_EVENT(CEditInstGeneral, IDC_GEN_TRAIN_TRADESYS, DISPID_CLICK, OnTrainTradeSysCheck, VTS_NONE)
ON_EVENT(CEditInstGeneral, IDC_GEN_AUTO_FILL, DISPID_CLICK, OnAutoFill, VTS_NONE)
ON_EVENT(CEditInstGeneral, IDC_GEN_PREDICTION_BROWSE, DISPID_CLICK, OnBrowsePredictionFile, VTS_NONE)
ON_EVENT(CEditInstGeneral, IDC_GEN_DATA_BROWSE, DISPID_CLICK, OnBrowseDataFolder, VTS_NONE)
ON_EVENT(CEditInstGeneral, IDC_GEN_CREATE, DISPID_CLICK, OnCreate, VTS_NONE)
END_EVENTSINK_MAP()

CEditInstGeneral::CEditInstGeneral(CWnd* parent) : CEditInstBaseDlg(IDD_EDIT_INST_GENERAL, parent) {}

// The window is destroyed here, while this class's members and message map are still alive. Left
// to a base destructor, messages sent during destruction would no longer reach these handlers.
CEditInstGeneral::~CEditInstGeneral()
{
    if (GetSafeHwnd()) DestroyWindow();
}

// Only binds the member objects to the dialog's controls. Values are moved by ExchangeData, not by
// this function.
void CEditInstGeneral::DoDataExchange(CDataExchange* pDX)
{
    CEditInstBaseDlg::DoDataExchange(pDX);
    const std::pair<int, CQXStaticCtrl*> labels[] = {
        {IDC_GEN_SYMBOL_LABEL, &m_SymbolLabel},       {IDC_GEN_NAME_LABEL, &m_NameLabel},
        {IDC_GEN_TYPE_LABEL, &m_TypeLabel},           {IDC_GEN_EXCHANGE_LABEL, &m_ExchangeLabel},
        {IDC_GEN_GROUP_LABEL, &m_GroupLabel},         {IDC_GEN_CASH_LABEL, &m_CashLabel},
        {IDC_GEN_DATA_LABEL, &m_DataLabel},           {IDC_GEN_DATA_PATH, &m_DataPath},
        {IDC_GEN_INTERVAL_LABEL, &m_IntervalLabel},   {IDC_GEN_PREDICTION_LABEL, &m_PredictionLabel},
        {IDC_GEN_PREDICTION_PATH, &m_PredictionPath}, {IDC_GEN_TRAIN_LABEL, &m_TrainLabel},
    };
    for (const auto& [id, label] : labels)
        DDX_Control(pDX, id, *label);
    DDX_Control(pDX, IDC_GEN_SYMBOL, m_SymbolEdit);
    DDX_Control(pDX, IDC_GEN_NAME, m_NameEdit);
    DDX_Control(pDX, IDC_GEN_CASH, m_CashEdit);
    DDX_Control(pDX, IDC_GEN_INDEX_LIST, m_IndexList);
    DDX_Control(pDX, IDC_GEN_TYPE, m_TypeList);
    DDX_Control(pDX, IDC_GEN_EXCHANGE, m_ExchangeList);
    DDX_Control(pDX, IDC_GEN_GROUP, m_GroupList);
    DDX_Control(pDX, IDC_GEN_INTERVAL, m_IntervalList);
    DDX_Control(pDX, IDC_GEN_REMEMBER_QUOTES, m_RememberQuotesCheck);
    DDX_Control(pDX, IDC_GEN_REAL_TIME, m_RealTimeCheck);
    DDX_Control(pDX, IDC_GEN_TRAIN_PREDSYS, m_TrainPredSysCheck);
    DDX_Control(pDX, IDC_GEN_TRAIN_TRADESYS, m_TrainTradeSysCheck);
    DDX_Control(pDX, IDC_GEN_DATA_BROWSE, m_DataBrowse);
    DDX_Control(pDX, IDC_GEN_PREDICTION_BROWSE, m_PredictionBrowse);
    DDX_Control(pDX, IDC_GEN_CREATE, m_CreateButton);
    DDX_Control(pDX, IDC_GEN_AUTO_FILL, m_AutoFillButton);
    DDX_Control(pDX, IDC_GEN_CUSTOM_TEXT, m_CustomIntervalText);
    DDX_Control(pDX, IDC_GEN_CUSTOM_SPIN, m_CustomIntervalSpin);
}

// ---- small control helpers --------------------------------------------------------------------------

void CEditInstGeneral::SetCheck(CQXCheckCtrl& check, BOOL on)
{
    // Without a window and a control site there is nothing to receive the property, so the call is
    // dropped quietly.
    if (!check.GetSafeHwnd() || !check.m_pCtrlSite) return;
    RunGuarded([&] { check.SetProperty(DISPID_QXCHECK_Check, VT_BOOL, on ? TRUE : FALSE); });
}

BOOL CEditInstGeneral::IsChecked(CQXCheckCtrl& check)
{
    // The local must be a full BOOL, since MFC's GetProperty writes a BOOL for VT_BOOL. It stays
    // FALSE when the control does not exist, so an absent check box reads as unchecked.
    BOOL on = FALSE;
    if (check.GetSafeHwnd() && check.m_pCtrlSite)
        RunGuarded([&] { check.GetProperty(DISPID_QXCHECK_Check, VT_BOOL, &on); });
    return on ? TRUE : FALSE;
}

void CEditInstGeneral::SetLabel(CQXStaticCtrl& label, const CString& caption)
{
    if (label.GetSafeHwnd() && label.m_pCtrlSite) RunGuarded([&] { label.SetCaption(caption); });
}

void CEditInstGeneral::SetSymbolText(const CString& text)
{
    // Only a write that changes the text comes back as a change notice to skip.
    if (TextOf(m_SymbolEdit) != text) {
        // The flag has to be set before the write, because the edit control sends EN_CHANGE from
        // inside SetWindowText. On an initialised page OnSymbolEditChange then clears the flag and
        // returns, so this function never stores the symbol in the investment; callers do that
        // themselves.
        m_bSymbolEchoGuard = TRUE;
        m_SymbolEdit.SetWindowText(text);
    }
    // SetWindowText leaves the caret at the start. Since the text is rewritten while the user
    // types, the next character would land in front of the symbol without this.
    m_SymbolEdit.SetSel(text.GetLength(), text.GetLength());
}

CString CEditInstGeneral::CleanSymbol(const CString& text) const
{
    // Trims and upper-cases first, so " ttrc " reaches NormalizeSymbol as "TTRC".
    CString symbol = text;
    symbol.Trim();
    symbol.MakeUpper();
    const int length = symbol.GetLength();
    // Blank input ends here as an empty string, so NormalizeSymbol sees at least one character.
    if (length < 1) return symbol;
    char* bytes = symbol.GetBuffer(length);
    // The characters are edited in place and the return value is the number kept. ReleaseBuffer
    // needs that count to set the new length, which must not exceed the original one.
    const int kept = NormalizeSymbol(bytes, length);
    symbol.ReleaseBuffer(kept);
    return symbol;
}

// The documents folder's "Data", or the common documents folder's when the documents folder is a
// bare drive.
CString CEditInstGeneral::DefaultDataFolder() const
{
    CString folder = WithoutTrailingSeparators(GetMyDocumentsFolder());
    // The separators are already stripped, so a documents folder of "C:\" also matches this
    // comparison.
    if (folder.IsEmpty() || folder.CompareNoCase("C:") == 0) {
        folder = WithoutTrailingSeparators(GetCommonDocumentsFolder());
        if (folder.IsEmpty()) folder = "C:";
    }
    return folder + "/Data";
}

// ---- creation -------------------------------------------------------------------------------------------

BOOL CEditInstGeneral::CreatePage(CWnd* owner, CTabCtrl* tabControl, CPortfoliosView* portfolioView,
                                  CZEVAPortfolioInvestment* investment, CBaseProgMgr* programManager,
                                  BOOL existing, BOOL importTemplate, CCOMContainer* comContainer)
{
    // A repeated call returns without building anything twice. Until m_bInitialised is raised at
    // the end, OnSymbolEditChange and CommitSymbol ignore what the page does to its own controls.
    if (m_bInitialised) return TRUE;
    // OnTypeChange, SyncExchangeSuffix and the path display branch on this flag, so it must be set
    // before any of them runs below.
    m_bImportTemplate = importTemplate;
    if (!CEditInstBaseDlg::CreatePage(owner, tabControl, portfolioView, investment, programManager, existing,
                                      comContainer))
        return FALSE;

    const std::pair<CQXButtonCtrl*, const char*> buttons[] = {{&m_DataBrowse, "Browse"},
                                                              {&m_PredictionBrowse, "Browse"},
                                                              {&m_CreateButton, "Create"},
                                                              {&m_AutoFillButton, "Auto Fill"}};
    for (const auto& [button, caption] : buttons) {
        SetQXControlCaption(button, caption);
        // The collected pointers refer to members of this page, so the lists stay valid as long as
        // the page does.
        m_Buttons1.push_back(button);
    }
    const std::pair<CQXCheckCtrl*, const char*> checks[] = {
        {&m_RememberQuotesCheck, "Remember Quotes (Caution: Increases file size)"},
        {&m_RealTimeCheck, "Use Real-Time Predictor (Requires an IQFeed Real Time Subscription)"},
        {&m_TrainPredSysCheck, "Prediction System"},
        {&m_TrainTradeSysCheck, "Trade System"}};
    for (const auto& [check, caption] : checks) {
        SetQXControlCaption(check, caption);
        m_ChecksOnFace.push_back(check);
    }
    const std::pair<CQXStaticCtrl*, const char*> labels[] = {{&m_SymbolLabel, "Symbol:"},
                                                             {&m_NameLabel, "Name:"},
                                                             {&m_TypeLabel, "Type:"},
                                                             {&m_ExchangeLabel, "Exchange:"},
                                                             {&m_GroupLabel, "Place In:"},
                                                             {&m_CashLabel, "Cash Value:"},
                                                             {&m_DataLabel, "Data File Location"},
                                                             {&m_DataPath, ""},
                                                             {&m_IntervalLabel, "Interval"},
                                                             {&m_PredictionLabel, "ZEVA File Location"},
                                                             {&m_PredictionPath, ""},
                                                             {&m_TrainLabel, "Train:"}};
    for (const auto& [label, caption] : labels) {
        SetQXControlCaption(label, caption);
        m_StaticsOnFace.push_back(label);
    }
    ApplyColorScheme();
    // Done after ApplyColorScheme, because both path displays are also in m_StaticsOnFace and
    // should end up with their own background.
    for (CQXStaticCtrl* display : {&m_DataPath, &m_PredictionPath})
        SetPathBackground(*display, kPathShownColor);

    if (m_SymbolLabel.m_pCtrlSite)
        RunGuarded([&] {
            m_SymbolLabel.SetWebAddress(CWebLinksImp().GetPattern(kSymbolLookUpLink));
            m_SymbolLabel.SetToolTipText("Look Up Symbol Online");
        });
    if (m_PredictionPath.m_pCtrlSite)
        RunGuarded([&] { m_PredictionPath.SetToolTipText("Type \"-\" when browsing to remove the link"); });

    // The top of the range doubles as the daily setting: ExchangeData stores any position at or
    // above kCustomIntervalMax as 0 minutes, and a daily investment is shown at that top position.
    m_CustomIntervalSpin.Setup(&m_CustomIntervalText, kCustomFormat, 1.0, 2, 1.0);
    m_CustomIntervalSpin.SetRange(1, kCustomIntervalMax);

    // With no view, or a view that offers no groups, one default entry is added so that the list
    // has something to select.
    if (!m_pPortfolioView || !m_pPortfolioView->FillGroupList(&m_GroupList) || m_GroupList.GetCount() == 0) {
        m_GroupList.ResetContent();
        m_GroupList.AddString(kDefaultGroupName);
        m_GroupList.SetCurSel(0);
    }
    // The selected row is used directly as the type code throughout the page. Entries therefore
    // have to be added in code order, starting with kTypeStock at row 0, and the list must not
    // sort them.
    for (int type = kTypeStock; type <= kTypeCash; ++type)
        m_TypeList.AddString(GetSecurityTypeName(type));

    // -1 stands for no remembered exchange. It is replaced further down by the New York entry,
    // which can only be looked up once the loop has run.
    m_nLastExchange = static_cast<int>(GetProfileInt(kSetupDefaults, "LastExchange", -1));
    for (int i = 0; i < m_Exchanges.GetCount(); ++i) {
        const CString text = m_Exchanges.GetItemDisplayText(i);
        // Rows are added in the order of m_Exchanges so that a row number is also an index into
        // it. ShowExchangeBlank breaks this match for a while by putting an empty row on top.
        m_ExchangeList.AddString(text);
        if (m_nNyseIndex < 0 && text.Find(kNyseText) >= 0) m_nNyseIndex = i;
    }
    if (m_nLastExchange == -1) m_nLastExchange = m_nNyseIndex;
    m_ExchangeList.SetCurSel(m_nLastExchange >= 0 ? m_nLastExchange : 0);
    // OnIndexSelChange uses the selected row as an index into m_MarketIndexes, so this order must
    // be kept too.
    for (int i = 0; i < m_MarketIndexes.GetCount(); ++i)
        m_IndexList.AddString(m_MarketIndexes.GetName(i));

    // Must come before any interval is selected, since it sets m_nIntervalCount, from which rows
    // and minutes are converted.
    FillIntervalList();
    UpdateTypeControls();
    EnableQXControl(m_CreateButton, Inv() && Inv()->PredictionFile.IsEmpty());

    if (existing) {
        // An existing investment brings all its own values, so the defaults below are for new ones
        // only. Its group is shown but cannot be changed here.
        ExchangeData(TRUE);
        m_GroupList.EnableWindow(FALSE);
        EnableQXControl(m_GroupLabel, FALSE);
        m_bInitialised = TRUE;
        return TRUE;
    }

    if (Inv()) SetSymbolText(Inv()->GetSymbol());
    m_TypeList.SetCurSel(kTypeStock);
    // SetCurSel sends no notice, so the handler is called by hand to set up the controls. It may
    // move on to another type if the symbol points to one.
    OnTypeChange();
    int selection = 0;
    LONG loggedIn = 0;
    ITickerbook* book = m_pCOMContainer ? m_pCOMContainer->m_pTickerbook : nullptr;
    // The remembered interval is used only while the IQFeed provider reports a login. In every
    // other case, including a failed query or no Tickerbook, the first entry is taken.
    if (book && SUCCEEDED(book->get_IsDataProviderLoggedIn(kIQFeedProvider, &loggedIn)) && loggedIn == 1)
        selection = static_cast<int>(GetProfileInt(kSettings, "DataInterval", 0));
    // The remembered row may come from a longer list: row 12 exists among 13 ordinary entries but
    // not among 12 futures entries, and falls back to 0.
    if (selection < 0 || selection >= m_IntervalList.GetCount()) selection = 0;
    m_IntervalList.SetCurSel(selection);
    // Row 3 of 13 gives (13 - 3) * 5 = 50 minutes. Row 0 means daily only in the ordinary list; in
    // the futures list it is "Hourly" and goes through the formula as well.
    const int minutes = selection == 0 && !m_bFuturesList ? 0 : (m_nIntervalCount - selection) * 5;
    if (Inv()) {
        Inv()->BarMinutes = minutes;
        Inv()->UpdatePriceFormat();
    }
    m_CustomIntervalSpin.SetPos(minutes > 0 ? minutes : kCustomIntervalMax);

    CString folder = GetMyDocumentsFolder();
    folder = folder.IsEmpty() ? CString("/Data") : WithoutTrailingSeparators(folder) + "/Data";
    m_strDataFolder = GetProfileString(kSettings, "LastDataDir", folder);
    // A file path cannot be built without a symbol, so only the folder is shown.
    if (!Inv() || Inv()->GetSymbol().IsEmpty()) {
        ShowPath(m_DataPath, m_strDataFolder);
    } else {
        if (Inv()->GetDataLocation().IsEmpty()) {
            MakeDefaultDataLocation();
        } else {
            m_strDataLocation = Inv()->GetDataLocation();
            m_strDataFolder = FolderOf(m_strDataLocation);
        }
        // In a template import the folder is shown even though a file path may be set.
        ShowPath(m_DataPath, m_strDataLocation.IsEmpty() ? CString()
                             : m_bImportTemplate         ? m_strDataFolder
                                                         : m_strDataLocation);
    }

    if (m_bImportTemplate) {
        EnableQXControl(m_AutoFillButton, TRUE);
        EnableQXControl(m_CreateButton, FALSE);
        SetLabel(m_PredictionLabel, "Template ZEVA File Location");
        // The controls have different classes, so each is cast to CWnd* to give the braced list
        // one element type.
        for (CWnd* label : {static_cast<CWnd*>(&m_SymbolLabel), static_cast<CWnd*>(&m_NameLabel),
                            static_cast<CWnd*>(&m_TypeLabel), static_cast<CWnd*>(&m_ExchangeLabel)})
            EnableQXControl(*label, FALSE);
        for (CWnd* control : {static_cast<CWnd*>(&m_SymbolEdit), static_cast<CWnd*>(&m_NameEdit),
                              static_cast<CWnd*>(&m_CashEdit), static_cast<CWnd*>(&m_TypeList),
                              static_cast<CWnd*>(&m_ExchangeList)})
            control->EnableWindow(FALSE);
        m_TypeList.SetCurSel(-1);
        // The note shifts every exchange down by one row, so row numbers no longer match
        // m_Exchanges. The list stays disabled in this mode, and SyncExchangeSuffix returns before
        // it uses a row.
        m_ExchangeList.InsertString(0, kImportNote);
        m_ExchangeList.SetCurSel(0);
    }
    const BOOL trainable = !m_strPredictionFile.IsEmpty() || m_bImportTemplate;
    EnableQXControl(m_TrainPredSysCheck, trainable);
    EnableQXControl(m_TrainTradeSysCheck, trainable);
    EnableQXControl(m_TrainLabel, trainable);
    SetCheck(m_TrainPredSysCheck, TRUE);
    SetCheck(m_TrainTradeSysCheck, TRUE);
    // The remembered choice, written by OnRealTimeCheck, wins over the investment's own setting.
    // The latter is only the default when nothing has been remembered.
    SetCheck(m_RealTimeCheck,
             GetProfileInt(kEditorSection, "UseRealTimeNet", Inv() ? Inv()->UseRealTimeNet : 0) != 0);
    m_bInitialised = TRUE;
    return TRUE;
}

// ---- loading and saving -------------------------------------------------------------------------------

BOOL CEditInstGeneral::ExchangeData(BOOL load)
{
    // Loading fills the controls from the investment. Saving goes the other way and returns FALSE,
    // with the focus moved to the field, when a required text is missing; the symbol, name, type
    // and data location are then not stored.
    ClearModified(0);
    CZEVAPortfolioInvestment* inv = Inv();
    // With no investment a load counts as done and a save as failed.
    if (!inv) return load;
    if (load) {
        m_bDataUpdateStarted = FALSE;
        m_TypeList.SetCurSel(inv->SecurityType);
        OnTypeChange();
        const int m = inv->BarMinutes;
        m_CustomIntervalSpin.SetPos(m > 0 ? m : kCustomIntervalMax);
        // An interval the list has no entry for is shown by the custom spin.
        const bool listed = m == 0 || (m >= 5 && m <= 60 && m % 5 == 0);
        if (m < 0) {
            m_IntervalList.SetCurSel(-1);
        } else if (!listed) {
            // Toggling copies the list's selection into the spin, so the real length has to be set
            // again afterwards. An investment with 7-minute bars arrives here, because 7 is not a
            // multiple of 5.
            if (!m_bCustomInterval) ToggleCustomInterval();
            m_CustomIntervalSpin.SetPos(m);
        } else if (m == 0) {
            m_IntervalList.SetCurSel(0);
        } else {
            // The reverse of IntervalMinutesOfSelection: 35 minutes is row 13 - 7 = 6 in the
            // ordinary list and row 12 - 7 = 5 in the futures list, "35 min." in both.
            m_IntervalList.SetCurSel(m_nIntervalCount - m / 5);
        }
        SetCheck(m_RememberQuotesCheck, inv->RememberQuotes);
        SetCheck(m_RealTimeCheck, inv->UseRealTimeNet);
        SetCheck(m_TrainPredSysCheck, inv->TrainPredictionSystem);
        SetCheck(m_TrainTradeSysCheck, inv->TrainTradeSystem);
        // Has to be read before the two update calls below, since UpdateTrainChecks enables the
        // training boxes only when this path is set or a template is being imported.
        m_strPredictionFile = inv->GetPredictionFile();
        ShowPath(m_PredictionPath, m_strPredictionFile);
        UpdateTypeControls();
        UpdateTrainChecks();
        m_strDataLocation = inv->GetDataLocation();
        ShowDataLocation();
        // The folder follows the stored file. Without a file, a new investment starts in the last
        // used folder, while an existing one leaves the folder member as it was.
        if (!m_strDataLocation.IsEmpty()) {
            m_strDataFolder = FolderOf(m_strDataLocation);
        } else if (!IsExisting()) {
            m_strDataFolder = GetProfileString(kSettings, "LastDataDir", DefaultDataFolder());
            ShowPath(m_DataPath, m_strDataFolder);
        }
        m_NameEdit.SetWindowText(inv->GetName());
        m_CashEdit.SetWindowText(FormatFloatWithCommas(inv->LastPrice, 2, FALSE));
        SetSymbolText(inv->GetSymbol());
        EnableQXControl(m_CreateButton, inv->PredictionFile.IsEmpty());
        // A negative group index leaves the current selection alone.
        if (inv->GroupIndex >= 0) m_GroupList.SetCurSel(inv->GroupIndex);
        // Needs the type list and the symbol in place. It normally just selects the exchange that
        // matches the suffix, but a new symbol without a suffix can gain one here.
        SyncExchangeSuffix(TRUE);
        return TRUE;
    }

    const int type = m_TypeList.GetCurSel();
    // Whichever interval control is active supplies the value. ToggleCustomInterval does not write
    // to the investment, so this is where a custom length gets stored.
    int minutes =
        m_bCustomInterval ? static_cast<int>(m_CustomIntervalSpin.GetPos()) : IntervalMinutesOfSelection();
    if (minutes >= kCustomIntervalMax) minutes = 0;
    // UpdatePriceFormat follows every write of BarMinutes on this page, and a new place that
    // changes the bar length should keep to that.
    inv->BarMinutes = minutes;
    inv->UpdatePriceFormat();
    inv->RememberQuotes = IsChecked(m_RememberQuotesCheck);
    inv->TrainPredictionSystem = IsChecked(m_TrainPredSysCheck);
    inv->TrainTradeSystem = IsChecked(m_TrainTradeSysCheck);
    inv->SetUseRealTimeNet(IsChecked(m_RealTimeCheck));

    CString symbol = TextOf(m_SymbolEdit);
    const CString name = TextOf(m_NameEdit);
    // Cash may be saved by name alone, so an empty symbol is refused here for the other types and
    // the cash case gets its own test below. A template import skips both tests.
    if (symbol.IsEmpty() && type != kTypeCash && !m_bImportTemplate) {
        CQXMessageBox::ShowMessage(kNoSymbolText, CString(), CString(), MB_OK | MB_ICONWARNING);
        m_SymbolEdit.SetFocus();
        return FALSE;
    }
    if (type == kTypeCash && symbol.IsEmpty() && name.IsEmpty() && !m_bImportTemplate) {
        CQXMessageBox::ShowMessage(kNoSymbolOrNameText, CString(), CString(), MB_OK | MB_ICONWARNING);
        m_NameEdit.SetFocus();
        return FALSE;
    }
    symbol.MakeUpper();
    inv->SetSymbol(symbol);
    inv->SetName(name);
    inv->PredictionFile = m_strPredictionFile;
    if (HasPriceData(type)) {
        // MakeDefaultDataLocation reads the symbol and bar length from the investment, so both
        // must have been stored before this point.
        if (m_strDataLocation.IsEmpty() && !m_strDataFolder.IsEmpty()) MakeDefaultDataLocation();
        // This only warns. The save goes on with an empty location.
        if (m_strDataLocation.IsEmpty() && m_strDataFolder.IsEmpty() && !IsExisting())
            CQXMessageBox::ShowResourceMessage(IDS_GEN_NO_DATA_LOCATION, CString(), CString(),
                                               static_cast<UINT>(-1), 300);
    } else if (type == kTypeCash) {
        m_strDataLocation.Empty();
    }
    inv->SecurityType = type;
    // Must come before StartDataUpdate, which copies the location out of the investment into its
    // request.
    inv->SetDataLocation(m_strDataLocation);
    m_bDataMissing = FALSE;
    if (HasPriceData(type)) StartDataUpdate();
    if (type == kTypeCash) {
        CString cash = TextOf(m_CashEdit);
        // The edit shows thousands separators, and atof stops at the first comma, so "1,234.50"
        // would be read as 1 if they were left in.
        KeepNumericChars(cash);
        inv->LastPrice = static_cast<float>(std::atof(cash.GetString()));
    }
    SyncExchangeSuffix(FALSE);
    return TRUE;
}

void CEditInstGeneral::ResetPage()
{
    // Clears the page but keeps m_strDataFolder, so the next entry starts in the same folder.
    // Emptying the name edit raises EN_CHANGE, and OnNameChange then clears the investment's name
    // too. SetCurSel raises nothing, so OnTypeChange does not run.
    SetSymbolText(CString());
    m_NameEdit.SetWindowText("");
    m_CashEdit.SetWindowText("");
    m_TypeList.SetCurSel(kTypeStock);
    ShowPath(m_DataPath, m_strDataFolder);
    m_strPredictionFile.Empty();
    m_strDataLocation.Empty();
    ShowPath(m_PredictionPath, CString());
}

void CEditInstGeneral::ShowPage(int nCmdShow)
{
    // Commits only on the change from shown to hidden, and while the window is still visible. The
    // earlier state must be compared before it is overwritten on the next line.
    if (nCmdShow == SW_HIDE && m_nShowState != SW_HIDE) CommitSymbol();
    m_nShowState = nCmdShow;
    ShowWindow(nCmdShow);
}

// ---- the symbol -----------------------------------------------------------------------------------------

void CEditInstGeneral::OnSymbolEditChange()
{
    if (!m_bInitialised) return;
    if (m_bSymbolEchoGuard) {
        m_bSymbolEchoGuard = FALSE;
        return;
    }
    const CString text = CleanSymbol(TextOf(m_SymbolEdit));
    // Puts the cleaned text back while the user types, so "ttrc" turns into "TTRC" in the edit
    // itself.
    SetSymbolText(text);
    const int type = m_TypeList.GetCurSel();
    // Only a non-empty, changed symbol of a type with price data is copied at once. Emptied text
    // and cash abbreviations reach the investment later, through CommitSymbol or a save.
    if (Inv() && HasPriceData(type) && !text.IsEmpty() && text != Inv()->GetSymbol()) {
        Inv()->SetSymbol(text);
        SetModified(kGeneralPageCode, TRUE);
    }
    if (!m_bImportTemplate) EnableQXControl(m_AutoFillButton, !text.IsEmpty() && HasPriceData(type));
}

void CEditInstGeneral::OnSymbolKillFocus()
{
    // A hidden page has committed already (ShowPage); a page being destroyed loses the focus too,
    // and its edit must not overwrite the working copy then.
    if (IsWindowVisible()) CommitSymbol();
}

void CEditInstGeneral::OnIndexEditChange()
{
    CString typed;
    m_IndexList.GetWindowText(typed);
    const CString text = CleanSymbol(typed);
    // The symbol edit is hidden for indexes but still mirrored, because CommitSymbol and
    // ExchangeData read the symbol from it.
    SetSymbolText(text);
    m_IndexList.SetWindowText(text);
    m_IndexList.SetEditSel(text.GetLength(), text.GetLength());
    if (Inv() && !text.IsEmpty() && text != Inv()->GetSymbol()) {
        Inv()->SetSymbol(text);
        SetModified(kGeneralPageCode, TRUE);
    }
}

void CEditInstGeneral::OnIndexSelChange()
{
    const int i = m_IndexList.GetCurSel();
    if (i < 0 || !Inv()) return;
    // Raises EN_CHANGE, so OnNameChange stores the name and notifies the owner without further
    // code here.
    m_NameEdit.SetWindowText(m_MarketIndexes.GetName(i));
    CString symbol = m_MarketIndexes.GetSymbol(i);
    symbol.MakeUpper();
    // Stored explicitly, because the guarded write by SetSymbolText does not pass the symbol on.
    Inv()->SetSymbol(symbol);
    SetSymbolText(symbol);
    SetModified(kGeneralPageCode, TRUE);
}

void CEditInstGeneral::OnNameChange()
{
    if (!Inv()) return;
    const CString name = TextOf(m_NameEdit);
    // Loading writes the investment's own name into the edit, which also lands here. Equal text
    // stops at this test, so a plain load neither marks the page nor notifies the owner.
    if (name == Inv()->GetName()) return;
    Inv()->SetName(name);
    SetModified(kGeneralPageCode, TRUE);
    // Posted rather than sent, so the owner reacts only after this change notice has been handled.
    if (m_bInitialised && m_pOwner && m_pOwner->GetSafeHwnd())
        m_pOwner->PostMessage(UM_INSTDATACHANGED, static_cast<WPARAM>(Inv()->GetHandle()), 0);
}

void CEditInstGeneral::CommitSymbol()
{
    // A template import has no symbol of its own to commit, and before initialisation the controls
    // do not yet reflect the investment.
    if (m_bImportTemplate || !m_bInitialised || !Inv()) return;
    const CString symbol = CleanSymbol(TextOf(m_SymbolEdit));
    SetSymbolText(symbol);
    Inv()->SetSymbol(symbol);
    // Reads the symbol from the investment, so it must follow SetSymbol. The exchange comes after
    // it, since SyncExchangeSuffix acts only on stocks.
    AutoTypeFromSymbol();
    SyncExchangeSuffix(TRUE);
    // A file title that differs from the current symbol's file name usually means the path was
    // made for the previous symbol. It is rebuilt in the current folder, or dropped when no folder
    // is known.
    if (!m_strDataLocation.IsEmpty() &&
        DataFileTitle(m_strDataLocation).CompareNoCase(MakeSymbolFileName(Inv()->GetSymbol())) != 0) {
        if (!m_strDataFolder.IsEmpty())
            MakeDefaultDataLocation();
        else
            m_strDataLocation.Empty();
        ShowDataLocation();
    } else if (m_strDataLocation.IsEmpty() && FindMetaStockLocation()) {
        ShowDataLocation();
    }
}

void CEditInstGeneral::AutoTypeFromSymbol()
{
    if (!Inv()) return;
    const int type = GetSecurityTypeFromSymbol(Inv()->GetSymbol());
    // The guess is applied only within this range; other results leave the user's choice alone.
    // The comparison with the list also ends the recursion: OnTypeChange calls back into this
    // function, finds the type already selected and goes on.
    if (type >= kTypeFund && type <= kTypeForex && m_TypeList.GetCurSel() != type) {
        m_TypeList.SetCurSel(type);
        OnTypeChange();
    }
}

// ---- the type ---------------------------------------------------------------------------------------------

void CEditInstGeneral::ShowExchangeBlank(BOOL blank)
{
    // A second call with the same state would insert another empty row, or delete a real exchange.
    if (blank == m_bExchangeBlank) return;
    if (blank) {
        // Saved before the insertion and restored after the deletion, so the number always refers
        // to the list without its empty row.
        m_nSavedExchange = m_ExchangeList.GetCurSel();
        m_ExchangeList.InsertString(0, "");
        m_ExchangeList.SetCurSel(0);
    } else {
        m_ExchangeList.DeleteString(0);
        m_ExchangeList.SetCurSel(m_nSavedExchange);
    }
    m_ExchangeList.EnableWindow(!blank);
    EnableQXControl(m_ExchangeLabel, !blank);
    m_bExchangeBlank = blank;
}

void CEditInstGeneral::OnTypeChange()
{
    CZEVAPortfolioInvestment* inv = Inv();
    if (!inv) return;
    const int selected = m_TypeList.GetCurSel();
    // SecurityType still holds the previous type here, so this test has to precede the assignment
    // below. The index symbol must be cleared before AutoTypeFromSymbol, which could otherwise
    // recognise it and switch the list straight back.
    if (inv->SecurityType == kTypeIndex && selected != kTypeIndex) {
        inv->SetSymbol(CString());
        m_NameEdit.SetWindowText("");
        SetSymbolText(CString());
    }
    AutoTypeFromSymbol();
    // Read again, because AutoTypeFromSymbol may have selected another type.
    const int type = m_TypeList.GetCurSel();
    inv->SecurityType = type;
    // Only stocks have an exchange to choose. In a template import row 0 is reserved for the note
    // that CreatePage adds.
    if (!m_bImportTemplate) ShowExchangeBlank(type != kTypeStock);

    const bool cash = type == kTypeCash;
    SetLabel(m_SymbolLabel, cash ? "Abbreviation:" : "Symbol:");
    if (m_SymbolLabel.m_pCtrlSite)
        RunGuarded([&] {
            m_SymbolLabel.SetWebAddress(cash ? CString() : CWebLinksImp().GetPattern(kSymbolLookUpLink));
        });
    m_RememberQuotesCheck.ShowWindow(cash ? SW_HIDE : SW_SHOW);
    m_RealTimeCheck.ShowWindow(cash ? SW_HIDE : SW_SHOW);
    m_CashLabel.ShowWindow(cash ? SW_SHOW : SW_HIDE);
    m_CashEdit.ShowWindow(cash ? SW_SHOW : SW_HIDE);
    for (CWnd* control : {static_cast<CWnd*>(&m_PredictionPath), static_cast<CWnd*>(&m_PredictionLabel),
                          static_cast<CWnd*>(&m_PredictionBrowse), static_cast<CWnd*>(&m_DataPath),
                          static_cast<CWnd*>(&m_DataLabel)})
        EnableQXControl(*control, !cash);
    EnableQXControl(m_CreateButton, !cash && m_strPredictionFile.IsEmpty());
    inv->Kind = cash ? 1 : 0;

    if (type == kTypeIndex) {
        m_SymbolEdit.ShowWindow(SW_HIDE);
        m_IndexList.ShowWindow(SW_SHOW);
        // An index known only by name gets its symbol from the index table.
        if (inv->GetSymbol().IsEmpty() && !inv->GetName().IsEmpty()) {
            const CString symbol = m_MarketIndexes.GetSymbolByName(inv->GetName());
            if (!symbol.IsEmpty()) inv->SetSymbol(symbol);
        }
        CString symbol = inv->GetSymbol();
        if (symbol.Find('^') >= 0 || symbol.Find('$') >= 0) {
            // Both prefixes are accepted but the table is searched with "^", so "$ABC" is looked
            // up as "^ABC". A symbol the table lacks is shown as plain text in the list's edit
            // field.
            symbol.Replace("$", "^");
            int found = -1;
            for (int i = 0; i < m_MarketIndexes.GetCount() && found < 0; ++i)
                if (m_MarketIndexes.GetSymbol(i).CompareNoCase(symbol) == 0) found = i;
            if (found >= 0) {
                m_IndexList.SetCurSel(found);
                SetSymbolText(symbol);
                m_NameEdit.SetWindowText(m_MarketIndexes.GetName(found));
            } else {
                m_IndexList.SetWindowText(symbol);
            }
        }
    } else {
        m_IndexList.ShowWindow(SW_HIDE);
        m_SymbolEdit.ShowWindow(SW_SHOW);
    }

    // The futures list has no "Daily" entry, so a change of length shows that the list must be
    // rebuilt for the new type.
    const int wanted = type == kTypeFuture ? kFuturesIntervalCount : kOrdinaryIntervalCount;
    if (m_IntervalList.GetCount() != wanted) {
        const int s = m_IntervalList.GetCurSel();
        FillIntervalList();
        // Shifts the row so the same interval stays selected: "30 min." is row 7 of the ordinary
        // list and row 6 of the futures list. "Daily" has no counterpart in futures and becomes
        // row 0, "Hourly".
        const int next = type == kTypeFuture ? std::max(0, s - 1) : s + 1;
        m_IntervalList.SetCurSel(next);
        if (type != kTypeFuture || next == 0) {
            // The flag keeps this forced change from being remembered as the user's preferred
            // interval. On the way to futures the handler runs only for row 0, where the bar
            // length may really have changed; other rows keep theirs.
            m_bProgrammaticInterval = TRUE;
            OnIntervalChange();
            m_bProgrammaticInterval = FALSE;
        }
    }
    UpdateTypeControls();
    if (m_AutoFillButton.m_pCtrlSite)
        RunGuarded([&] {
            m_AutoFillButton.InvokeHelper(DISPID_QXBUTTON_ShowWindow, DISPATCH_METHOD, VT_BOOL, nullptr,
                                          VTS_I4,
                                          (type == kTypeStock || type == kTypeFund) ? SW_SHOW : SW_HIDE);
        });
    // Posted only once the page is initialised, so the calls made while CreatePage builds the page
    // do not reach the owner.
    if (m_bInitialised && m_pOwner && m_pOwner->GetSafeHwnd()) m_pOwner->PostMessage(UM_SETTINGCHANGED, 3, 0);
    SetModified(kGeneralPageCode, TRUE);
}

void CEditInstGeneral::UpdateTypeControls()
{
    const BOOL data = m_TypeList.GetCurSel() != kTypeCash;
    EnableQXControl(m_DataBrowse, data);
    m_IntervalList.EnableWindow(data);
    EnableQXControl(m_IntervalLabel, data);
}

void CEditInstGeneral::UpdateTrainChecks()
{
    const BOOL trainable = !m_strPredictionFile.IsEmpty() || m_bImportTemplate;
    EnableQXControl(m_TrainPredSysCheck, trainable);
    EnableQXControl(m_TrainTradeSysCheck, trainable);
    EnableQXControl(m_TrainLabel, trainable);
}

// ---- the exchange ---------------------------------------------------------------------------------------

void CEditInstGeneral::OnExchangeChange()
{
    m_nLastExchange = m_ExchangeList.GetCurSel();
    // Becomes the starting exchange the next time a page is created.
    WriteProfileInt(kSetupDefaults, "LastExchange", m_nLastExchange);
    // FALSE makes the choice win over the symbol, so the suffix is rewritten to match the list.
    SyncExchangeSuffix(FALSE);
    SetModified(kGeneralPageCode, TRUE);
}

// Keeps the stock's symbol suffix and the exchange list in agreement. With load TRUE the list
// normally follows the symbol; with FALSE the symbol follows the list.
void CEditInstGeneral::SyncExchangeSuffix(BOOL load)
{
    CZEVAPortfolioInvestment* inv = Inv();
    if (!inv || m_TypeList.GetCurSel() != kTypeStock || m_bImportTemplate) return;
    CString symbol = inv->GetSymbol();
    if (symbol.IsEmpty()) return;
    const CString key = m_Exchanges.GetItemKey(m_nLastExchange);
    const int dot = symbol.ReverseFind('.');
    const CString suffix = dot >= 0 ? symbol.Mid(dot + 1) : CString();
    // Also returns when both are empty, so the code below never has to add an empty suffix to a
    // symbol without a dot.
    if (key.CompareNoCase(suffix) == 0) return;
    if (load && !IsExisting() && suffix.IsEmpty() && !key.IsEmpty()) {
        load = FALSE; // a new bare symbol takes the chosen exchange's suffix
    } else if (load) {
        // A symbol without a suffix selects the New York entry or, failing that, the exchange with
        // an empty key. An unknown suffix finds no row and leaves the selection as it is.
        int index = suffix.IsEmpty() ? (m_nNyseIndex >= 0 ? m_nNyseIndex : m_Exchanges.FindItem(CString()))
                                     : m_Exchanges.FindItem(suffix);
        if (index >= 0) {
            m_nLastExchange = index;
            m_ExchangeList.SetCurSel(index);
        }
        return;
    }
    // For an exchange key of "X", "ABCD" becomes "ABCD.X" and "ABCD.Y" becomes "ABCD.X" too.
    if (dot < 0)
        symbol += "." + key;
    else
        symbol = symbol.Left(dot + 1) + key;
    // An exchange with an empty key leaves a bare dot behind: "ABCD.Y" is first cut to "ABCD." and
    // ends here as "ABCD".
    while (!symbol.IsEmpty() && symbol.Right(1) == ".")
        symbol = symbol.Left(symbol.GetLength() - 1);
    SetSymbolText(symbol);
    inv->SetSymbol(symbol);
}

// ---- the interval -----------------------------------------------------------------------------------------

void CEditInstGeneral::FillIntervalList()
{
    const CString symbol = Inv() ? Inv()->GetSymbol() : CString();
    // The symbol decides when there is one, otherwise the type list does. The next test lets a
    // type list set to futures win over the symbol.
    m_bFuturesList = symbol.IsEmpty() ? m_TypeList.GetCurSel() == kTypeFuture
                                      : GetSecurityTypeFromSymbol(symbol) == kTypeFuture;
    if (!symbol.IsEmpty() && m_TypeList.GetCurSel() == kTypeFuture) m_bFuturesList = TRUE;
    // This also drops the selection, so the caller has to select a row again.
    m_IntervalList.ResetContent();
    for (int k = m_bFuturesList ? 1 : 0; k < kOrdinaryIntervalCount; ++k)
        m_IntervalList.AddString(CString("  ") + kIntervalNames[k]);
    m_nIntervalCount = m_bFuturesList ? kFuturesIntervalCount : kOrdinaryIntervalCount;
}

int CEditInstGeneral::IntervalMinutesOfSelection() const
{
    int s = m_IntervalList.GetCurSel();
    if (m_IntervalList.GetCount() != m_nIntervalCount) s += 1;
    // Row 4 of 13 gives (13 - 4) * 5 = 45. Row 0 is daily, 0 minutes, in the ordinary list but
    // "Hourly" in the futures list, where 12 * 5 = 60. No selection (-1) also gives 0 in the
    // ordinary list.
    return s > 0 || m_bFuturesList ? (m_nIntervalCount - s) * 5 : 0;
}

void CEditInstGeneral::OnIntervalChange()
{
    CZEVAPortfolioInvestment* inv = Inv();
    if (!inv) return;
    int s = m_IntervalList.GetCurSel();
    if (m_IntervalList.GetCount() != m_nIntervalCount) s += 1;
    // Stores the row, not the minutes; CreatePage reads it back for new investments. Forced
    // changes and edits of existing investments do not touch the preference.
    if (!m_bProgrammaticInterval && !IsExisting()) WriteProfileInt(kSettings, "DataInterval", s);
    int minutes = 0;
    if (s > 0 || m_bFuturesList) {
        minutes = (m_nIntervalCount - s) * 5;
        // Daily bars never raise this question, and it needs a symbol whose market code is not 0.
        // Answering No resets both the row and the bar length to 0.
        if (!inv->GetSymbol().IsEmpty() && inv->GetMarket() != 0 &&
            CQXMessageBox::ShowMessage(kForeignIntradayQuestion, CString(), CString(),
                                       MB_YESNO | MB_ICONQUESTION) == IDNO) {
            m_IntervalList.SetCurSel(0);
            minutes = 0;
        }
    }
    // Choosing the same length again must not rebuild the data path or mark the page as changed.
    if (minutes == inv->BarMinutes) return;
    inv->BarMinutes = minutes;
    inv->UpdatePriceFormat();
    if (!inv->GetSymbol().IsEmpty()) {
        // The path is built from BarMinutes, so it can be renewed only after the assignment above.
        MakeDefaultDataLocation();
        ShowDataLocation();
    }
    SetModified(kGeneralPageCode, TRUE);
}

void CEditInstGeneral::ToggleCustomInterval()
{
    m_bCustomInterval = !m_bCustomInterval;
    if (m_bCustomInterval) {
        int minutes = IntervalMinutesOfSelection();
        // Lengths outside 1 to 60, daily included, are shown as the top position. No selection in
        // a futures list computes to 65 and is caught here as well.
        if (minutes > 60 || minutes <= 0) minutes = kCustomIntervalMax;
        m_CustomIntervalSpin.SetPos(minutes);
        m_IntervalList.ShowWindow(SW_HIDE);
        m_CustomIntervalSpin.ShowWindow(SW_SHOW);
        m_CustomIntervalText.ShowWindow(SW_SHOW);
        return;
    }
    int minutes = static_cast<int>(m_CustomIntervalSpin.GetPos());
    if (minutes >= kCustomIntervalMax) {
        m_IntervalList.SetCurSel(0);
    } else {
        // The list holds multiples of 5, so a custom length is rounded down: 17 / 5 = 3 selects
        // row 13 - 3 = 10, "15 min.". Lengths below 5 are raised to 5, and 65 or more end at row
        // 0.
        minutes = std::max(minutes, 5);
        m_IntervalList.SetCurSel(std::max(0, m_nIntervalCount - minutes / 5));
    }
    m_IntervalList.ShowWindow(SW_SHOW);
    m_CustomIntervalSpin.ShowWindow(SW_HIDE);
    m_CustomIntervalText.ShowWindow(SW_HIDE);
}

// ---- data files
// ----------------------------------------------------------------------------------------------

void CEditInstGeneral::MakeDefaultDataLocation()
{
    CZEVAPortfolioInvestment* inv = Inv();
    // Without both a folder and a symbol, the existing location is left untouched.
    if (!inv || m_strDataFolder.IsEmpty() || inv->GetSymbol().IsEmpty()) return;
    // Comes before the path is built, because a corrected type can change the bar length through
    // OnIntervalChange. MetaStock data in the folder is then preferred to a generated file name.
    AutoTypeFromSymbol();
    if (FindMetaStockLocation()) return;
    // The file as the folder spells it: a symbol typed "TTRC" finds the user's "ttrc.csv".
    m_strDataLocation =
        MatchFileNameCase(MakeDataFilePath(inv->GetSymbol(), inv->BarMinutes, m_strDataFolder));
}

BOOL CEditInstGeneral::FindMetaStockLocation()
{
    if (m_strDataLocation.IsEmpty() && m_strDataFolder.IsEmpty()) return FALSE;
    // A location that names a file of another type is the user's choice and is not replaced. An
    // empty location, or one that already is MetaStock data, may be looked up.
    if (!GetFileNameFromPath(m_strDataLocation).IsEmpty() &&
        GetFileTypeFromExtension(m_strDataLocation, TRUE) != kMetaStockFileType)
        return FALSE;
    CMetaStockReader reader;
    if (!reader.LoadMasterFiles(m_strDataFolder)) return FALSE;
    const CString symbol = Inv() ? Inv()->GetSymbol() : CString();
    TMetaStockRecord* record = reader.FindSymbolRecord(0, symbol, -1);
    // The symbol is tried first, then the file already chosen. That second search can return the
    // record of a different symbol, which is why the symbols are compared again below.
    if (!record && !m_strDataLocation.IsEmpty()) record = reader.FindRecordByFilePath(m_strDataLocation);
    if (!record) return FALSE;
    CString recordSymbol = record->GetSymbol();
    recordSymbol.Trim();
    if (recordSymbol.CompareNoCase(symbol) != 0) return FALSE;
    m_strDataLocation = reader.GetDataFilePath(record->GetFileNumber());
    return TRUE;
}

void CEditInstGeneral::ShowDataLocation(const CString& text)
{
    // An explicit text wins, then the data file, then the folder. A template import skips the
    // file.
    if (!text.IsEmpty())
        ShowPath(m_DataPath, text);
    else if (!m_strDataLocation.IsEmpty() && !m_bImportTemplate)
        ShowPath(m_DataPath, m_strDataLocation);
    else
        ShowPath(m_DataPath, m_strDataFolder);
}

void CEditInstGeneral::ShowPath(CQXStaticCtrl& display, const CString& path)
{
    if (!display.GetSafeHwnd()) return;
    CString shown = path;
    // Windows captions take a single "&" as the marker of an access key, so "R&D" must be passed
    // as "R&&D" to show correctly.
    shown.Replace("&", "&&");
    CRect rect;
    display.GetWindowRect(&rect);
    {
        // The block ends the use of the device context before the control is updated. The context
        // only measures text, so that the path can be shortened to the display's width.
        CSavedDC dc(static_cast<CWnd*>(this));
        if (CDC* measureDC = dc.GetDC()) {
            const TextWidthFunction measure = [measureDC](const char* text, int length) {
                return measureDC->GetTextExtent(CString(text, length)).cx;
            };
            shown = CompactPathForWindow(rect.Width(), measure, shown, rect.Width(), 1.0, FALSE);
        }
    }
    // Tests the real path, not the shortened text. An empty path is not an error and keeps the
    // normal colour.
    const COLORREF back = path.IsEmpty() || FileExists(path) ? kPathShownColor : kPathMissingColor;
    if (!display.m_pCtrlSite) return;
    RunGuarded([&] { display.SetCaption(shown); });
    SetPathBackground(display, back);
}

void CEditInstGeneral::OnBrowsePredictionFile()
{
    // The flags do not require the file to exist, which is what lets the user type "-" to remove
    // the link.
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY,
                       m_bImportTemplate ? kTemplateFilter : kPredictionFilter, this);
    if (dialog.DoModal() != IDOK) return;
    const CString path = dialog.GetPathName();
    if (path == m_strPredictionFile) return;
    if (FileExists(path)) {
        // In a template import only a file that IsTemplateFile confirms with exactly 1 is
        // accepted; otherwise the previous choice stays.
        if (m_bImportTemplate && IsTemplateFile(path) != 1) {
            CQXMessageBox::ShowMessage(kNotTemplateText, CString(), CString(), MB_OK | MB_ICONWARNING);
        } else {
            m_strPredictionFile = path;
            ShowPath(m_PredictionPath, m_strPredictionFile);
            UpdateTypeControls();
            if (!m_bImportTemplate) {
                // A newly linked file clears the data folder and location, so the data file has to
                // be chosen or derived again.
                m_strDataFolder.Empty();
                m_strDataLocation.Empty();
                ShowPath(m_DataPath, CString());
            }
            SetModified(kGeneralPageCode, TRUE);
        }
    } else if (!m_bImportTemplate && GetFileNameFromPath(path) == "-") {
        // GetPathName returns a full path, so the "-" is recognised by its file name part. The
        // data location is kept in this case.
        m_strPredictionFile.Empty();
        ShowPath(m_PredictionPath, CString());
        SetModified(kGeneralPageCode, TRUE);
    } else {
        CString text;
        text.Format(kInvalidPathText, path.GetString());
        CQXMessageBox::ShowMessage(text, CString(), CString(), MB_OK | MB_ICONWARNING);
    }
    UpdateTrainChecks();
    // Requests one delayed repaint; OnTimer stops the timer again on its first tick.
    SetTimer(kGeneralRepaintTimer, 10, nullptr);
}

void CEditInstGeneral::OnBrowseDataFolder()
{
    CString start = GetProfileString(kSettings, "LastDataDir", m_strDataFolder);
    // The folder of the current file takes precedence over the last used one.
    if (!m_strDataLocation.IsEmpty()) start = FolderOf(m_strDataLocation);
    int status = 0;
    const CString chosen =
        WithoutTrailingSeparators(BrowseForFolder(&status, this, "Data File Location", start, 0));
    if (!chosen.IsEmpty()) {
        if (chosen != m_strDataFolder) {
            SetModified(kGeneralPageCode, TRUE);
            m_strDataFolder = chosen;
        }
        WriteProfileString(kSettings, "LastDataDir", chosen);
        // A known file keeps its name and moves to the chosen folder. Without one, the path is
        // derived from the symbol.
        if (!m_strDataLocation.IsEmpty())
            m_strDataLocation = chosen + "/" + GetFileNameFromPath(m_strDataLocation);
        else
            MakeDefaultDataLocation();
    }
    // Evaluated even when no folder was chosen. An empty location counts as missing too.
    m_bDataMissing = !FileExists(m_strDataLocation);
    ShowDataLocation();
    if (m_bDataMissing) SetModified(kGeneralPageCode, TRUE);
    SetTimer(kGeneralRepaintTimer, 10, nullptr);
}

// ---- buttons and checks
// ------------------------------------------------------------------------------------

void CEditInstGeneral::OnCreate()
{
    if (m_pOwner && m_pOwner->GetSafeHwnd()) m_pOwner->PostMessage(UM_CREATEPREDICTIONFILE, 0, 0);
}

void CEditInstGeneral::OnAutoFill()
{
    if (m_bImportTemplate) {
        // In a template import the button is only an on/off switch, shown by inverting its face
        // colour. Nothing is fetched here.
        m_bAutoFillToggle = !m_bAutoFillToggle;
        const COLORREF face = GetScheme().Face;
        if (m_AutoFillButton.m_pCtrlSite)
            RunGuarded([&] {
                m_AutoFillButton.SetProperty(
                    DISPID_BACKCOLOR, VT_UI4,
                    static_cast<ULONG>(m_bAutoFillToggle ? InvertColor(face) : face));
            });
        return;
    }
    CZEVAPortfolioInvestment* inv = Inv();
    if (!inv) return;
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    // Kept as a copy, because UpdateCompanyProfile may replace the investment's symbol and the two
    // are compared afterwards.
    const CString typed = inv->GetSymbol();
    if (typed.IsEmpty()) {
        CQXMessageBox::ShowMessage(kAutoFillNoSymbol, CString(), CString(), MB_OK);
        return;
    }
    // Switched off for the length of the request and restored below. Create comes back only when
    // no prediction file is linked.
    for (CWnd* control : {static_cast<CWnd*>(&m_AutoFillButton), static_cast<CWnd*>(&m_DataBrowse),
                          static_cast<CWnd*>(&m_PredictionBrowse), static_cast<CWnd*>(&m_CreateButton)})
        EnableQXControl(*control, FALSE);
    const BOOL hasOwner = m_pOwner && m_pOwner->GetSafeHwnd();
    // Sent, not posted, so the owner has reacted before the request starts. The first parameter is
    // 0 at the start and 1 at the end, and the two calls must stay paired.
    if (hasOwner) m_pOwner->SendMessage(UM_PAGEBUSY, 0, 0);
    const TProxySettings* proxy = m_pBroker ? &m_pBroker->m_ProxySettings : nullptr;
    if (inv->UpdateCompanyProfile(proxy, 1, 1)) {
        if (inv->GetSymbol() != typed) {
            if (const char* format = QxFindStringResource(AfxFindResourceHandle(), IDS_GEN_SYMBOL_REPLACED)) {
                CString text;
                text.Format(format, typed.GetString(), inv->GetSymbol().GetString());
                CQXMessageBox::ShowMessage(text, CString(), CString(), MB_OK | MB_ICONINFORMATION);
            }
            SetSymbolText(inv->GetSymbol());
        }
        SetModified(kGeneralPageCode, TRUE);
        // With an owner, the edits are refreshed through the change message. Without one, nobody
        // would send it, so the name is written directly.
        if (hasOwner)
            m_pOwner->PostMessage(UM_INSTDATACHANGED, static_cast<WPARAM>(inv->GetHandle()), 0);
        else
            m_NameEdit.SetWindowText(inv->GetName());
    } else {
        CQXMessageBox::ShowResourceMessage(IDS_GEN_PROFILE_FAILED, CString(), CString(),
                                           static_cast<UINT>(-1), 0);
    }
    EnableQXControl(m_DataBrowse, TRUE);
    EnableQXControl(m_PredictionBrowse, TRUE);
    EnableQXControl(m_AutoFillButton, TRUE);
    EnableQXControl(m_CreateButton, m_strPredictionFile.IsEmpty());
    if (hasOwner) m_pOwner->SendMessage(UM_PAGEBUSY, 1, 0);
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
}

void CEditInstGeneral::OnModifyingControl()
{
    SetModified(kGeneralPageCode, TRUE);
}

void CEditInstGeneral::OnRememberQuotesClick()
{
    SetModified(kGeneralPageCode, TRUE);
}

void CEditInstGeneral::OnRealTimeCheck()
{
    // Only choices made for a new investment become the default that CreatePage reads; editing an
    // existing one leaves it alone.
    if (m_bInitialised && !IsExisting())
        WriteProfileInt(kEditorSection, "UseRealTimeNet", IsChecked(m_RealTimeCheck));
    SetModified(kGeneralPageCode, TRUE);
}

void CEditInstGeneral::OnTrainPredSysCheck()
{
    if (m_bInitialised && !IsExisting())
        WriteProfileInt(kEditorSection, "TrainPredSys", IsChecked(m_TrainPredSysCheck));
    SetModified(kGeneralPageCode, TRUE);
}

void CEditInstGeneral::OnTrainTradeSysCheck()
{
    if (m_bInitialised && !IsExisting())
        WriteProfileInt(kEditorSection, "TrainTradeSys", IsChecked(m_TrainTradeSysCheck));
    SetModified(kGeneralPageCode, TRUE);
}

// ---- messages and keys ------------------------------------------------------------------------------------

BOOL CEditInstGeneral::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN) {
        // Swallowed, because the dialog's default handling would turn Escape into a cancel
        // command.
        if (pMsg->wParam == VK_ESCAPE) return TRUE;
        if (pMsg->wParam == VK_F8) {
            ToggleCustomInterval();
            return TRUE;
        }
        if (pMsg->wParam == VK_F2 && IsExisting()) {
            // Posted so that the key message is finished before the export opens its modal dialog.
            PostMessage(UM_EXPORTQUOTES, 0, 0);
            return TRUE;
        }
    }
    return CQXDialog::PreTranslateMessage(pMsg);
}

void CEditInstGeneral::OnTimer(UINT_PTR id)
{
    if (id != kGeneralRepaintTimer) {
        Default();
        return;
    }
    // A window timer repeats until it is stopped, so without this the page would be repainted
    // every 10 ms.
    KillTimer(kGeneralRepaintTimer);
    Invalidate();
}

LRESULT CEditInstGeneral::OnInstDataChanged(WPARAM, LPARAM)
{
    if (!Inv()) return 0;
    // Only differing texts are written, which avoids needless change notices and keeps the caret
    // in place.
    if (TextOf(m_NameEdit) != Inv()->GetName()) m_NameEdit.SetWindowText(Inv()->GetName());
    if (TextOf(m_SymbolEdit) != Inv()->GetSymbol()) SetSymbolText(Inv()->GetSymbol());
    return 0;
}

LRESULT CEditInstGeneral::OnExportQuotes(WPARAM, LPARAM)
{
    CZEVAPortfolioInvestment* inv = Inv();
    if (!inv) return 0;
    CString proposed, folder;
    if (!inv->GetSymbol().IsEmpty()) {
        proposed.Format("%s Quotes.csv", inv->GetSymbol().GetString());
        // Starts the dialog next to the data file and proposes a name such as "TTRC Quotes.csv".
        // Without a symbol the dialog opens with neither.
        folder = FolderOf(m_strDataLocation);
    }
    CFileDialogExt dialog(FALSE, "csv", proposed, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, kQuotesFilter,
                          this);
    // The dialog keeps only a pointer to these characters, so folder must stay alive and unchanged
    // until DoModal returns.
    if (!folder.IsEmpty()) dialog.m_ofn.lpstrInitialDir = folder.GetString();
    if (dialog.DoModal() != IDOK) return 0;
    const CString path = dialog.GetPathName();
    // Written whole or not at all; the file is then only opened, never run.
    if (inv->SaveQuoteHistory(path))
        ShellExecute(GetSafeHwnd(), "open", path, nullptr, nullptr, SW_SHOWNORMAL);
    return 0;
}

// ---- the data update
// ------------------------------------------------------------------------------------------

CWnd* CEditInstGeneral::DataUpdateTarget() const
{
    return m_pDataUpdateWnd ? m_pDataUpdateWnd : static_cast<CWnd*>(m_pPortfolioView);
}

void CEditInstGeneral::StartDataUpdate()
{
    TOnlineCheck check;
    check.m_bQueryOnly = 1;
    // No request is made when the status check fails or reports offline, and the location is then
    // not recorded as requested either.
    if (!CheckOnlineStatus(&check) || check.m_bOffline) return;
    CZEVAPortfolioInvestment* inv = Inv();
    if (!inv || m_strDataLocation.IsEmpty() || inv->GetSymbol().IsEmpty()) return;
    // Each location is requested at most once per page, so saving repeatedly does not start the
    // same download again.
    if (std::find(m_RequestedLocations.begin(), m_RequestedLocations.end(), m_strDataLocation) !=
        m_RequestedLocations.end())
        return;
    m_RequestedLocations.push_back(m_strDataLocation);
    // The texts and the interval are copied so that the worker does not read the investment while
    // the user edits it. The manager, view and container are passed as plain pointers and must
    // outlive the worker.
    auto request = std::make_unique<TDataUpdateRequest>();
    request->DataLocation = inv->GetDataLocation();
    request->Symbol = inv->GetSymbol();
    request->IntervalMinutes = inv->BarMinutes;
    request->ProgramManager = m_pBroker;
    request->PortfolioView = DataUpdateTarget();
    request->COMContainer = m_pCOMContainer;
    m_bDataUpdateStarted = TRUE;
    // Ownership passes to the worker with the pointer. If the thread cannot be started nobody else
    // will free the request, so it is deleted here.
    TDataUpdateRequest* handed = request.release();
    if (!BeginThreadWithAffinity(&CEditInstGeneral::DataUpdateWorker, handed)) delete handed;
}

UINT CEditInstGeneral::DataUpdateWorker(LPVOID param)
{
    SetThreadTaskName(kDataUpdateTask);
    InstallExceptionTranslator(kDataUpdateTask);
    // Taken over before any work starts, so the request is freed on every way out of the thread.
    std::unique_ptr<TDataUpdateRequest> request(static_cast<TDataUpdateRequest*>(param));
    // An exception that left the thread function would end the whole process, so everything is
    // caught here.
    try {
        RunDataUpdate(request.get());
    } catch (...) {
        // A failed update leaves the data file to its next update.
    }
    return 0;
}

BOOL CEditInstGeneral::RunDataUpdate(TDataUpdateRequest* request)
{
    if (!request || request->DataLocation.IsEmpty() || request->Symbol.IsEmpty()) return FALSE;
    auto job = std::make_unique<TDownloadJob>();
    // Points into the job's own container, so both attempts fill the same place and the job owns
    // the result.
    IFetchlink** slot = &job->m_COMContainer.m_pFetchlink;
    HRESULT hr = CreateRunningObject(CLSID_Fetchlink, IID_IFetchlink, reinterpret_cast<void**>(slot));
    // A second attempt is made only when the error handler returns 1.
    if (FAILED(hr) && HandleCreateInstanceError(hr, "Fetchlink.dll", &job->m_COMScope, TRUE, CString()) == 1)
        hr = CreateRunningObject(CLSID_Fetchlink, IID_IFetchlink, reinterpret_cast<void**>(slot));
    if (FAILED(hr) || !*slot) {
        *slot = nullptr;
        return FALSE;
    }
    if (ITickerbook* book = request->COMContainer ? request->COMContainer->m_pTickerbook : nullptr)
        book->LinkDataProvider(kIQFeedProvider, 0, &job->m_COMContainer);
    job->m_bRunInline = 1;
    job->m_pConnectionParams = request->ProgramManager ? &request->ProgramManager->m_ProxySettings : nullptr;
    job->m_strDataFilePath = request->DataLocation;
    job->m_strSymbol = request->Symbol;
    // Any non-zero length marks intraday data, but only a positive one sets a bar length.
    // CTimeSpan counts seconds, so 15 minutes becomes 900.
    job->m_bIntraday = request->IntervalMinutes != 0;
    if (request->IntervalMinutes > 0)
        job->m_BarInterval = CTimeSpan(static_cast<LONGLONG>(request->IntervalMinutes) * 60);
    // Holds a reference of its own during the update. It is reset explicitly afterwards, because
    // no COM pointer may remain when the job's COM scope is closed below.
    ComPtr<IFetchlink> fetchlink(job->m_COMContainer.m_pFetchlink);
    const HRESULT result = fetchlink->AutoUpdateDataFile(job.get());
    fetchlink.Reset();
    CWnd* view = request->PortfolioView;
    // With no window to notify, the update still counts as done and the job is freed here.
    if (!view || !view->GetSafeHwnd()) return TRUE;
    // The interfaces are released first, then COM is closed, both on this thread, which used them.
    // The job that travels to the window therefore carries no COM state of this thread.
    job->m_COMContainer.ReleaseAll();
    job->m_COMScope.Uninitialize();
    // Only S_OK is reported as 1; other success codes count as 0. Once the message is posted, the
    // receiver owns the job and must delete it. If posting fails, the job is not released and is
    // freed here.
    if (::PostMessage(view->GetSafeHwnd(), UM_FETCHDONE, result == S_OK ? 1 : 0,
                      reinterpret_cast<LPARAM>(job.get())))
        job.release();
    return TRUE;
}
