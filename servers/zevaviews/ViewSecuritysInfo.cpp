/*
 * Shows one security's symbol, name, data file path and notes in a form view and writes the edits
 * back to the tickerbook held by the COM container. ShowInfo fills the controls when the view is
 * created with data loaded and again when a file is opened. Edit notifications then store the new
 * text, mark the file modified and, for the name and symbol, announce a changed setting. Two
 * buttons pick another data file and append a summary fetched from the web to the notes. Handlers
 * that reach the tickerbook look it up first and do nothing without one.
 */
#include "servers/zevaviews/ViewSecuritysInfo.h"

#include "foundation/files/PathHelpers.h"
#include "foundation/market/SymbolRules.h"
#include "foundation/net/OnlineChecks.h"
#include "foundation/net/SMTPMessage.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "interfaces/IGeneticNN.h"
#include "interfaces/ITickerbook.h"
#include "platform/core/StockDispIds.h"
#include "platform/core/WinMessages.h"
#include "servers/zevaviews/SecuritysInfoModel.h"
#include "servers/zevaviews/ViewControls.h"
#include "servers/zevaviews/ZEVAViewsModule.h"
#include "servers/zevaviews/ZEVAViewsResource.h"
#include "uilib/DCTextMeasure.h"
#include "uilib/FileDialogExt.h"
#include "uilib/WindowLayout.h"

namespace {

constexpr char InfokDataFileFilter[] =
    "csv Data Files (*.csv)|*.csv|MetaStock Files (*.DAT;*.MWD)|*.DAT; *MWD|Log "
    "Files (*.log)|*.log|Text Files (*.txt)|*.txt|All Files (*.*)|*.*||";
// Compared with the whole notes text, line end included, so it matches only when the notes hold
// nothing else.
constexpr char InfokNoSummary[] = "Summary Not Available\r\n";
constexpr int InfokStreamingProvider = 1;

} // namespace

// An edit sends EN_UPDATE before EN_CHANGE, so for one keystroke the modified mark is posted first
// and the text stored second. The mark is a posted message, so the parent handles it after both
// handlers have run.
BEGIN_MESSAGE_MAP(CViewSecuritysInfo, CViewsBase)
ON_CONTROL(EN_CHANGE, IDC_INFO_NAME, &CViewSecuritysInfo::OnNameChange)
ON_CONTROL(EN_UPDATE, IDC_INFO_NAME, &CViewSecuritysInfo::OnNameUpdate)
ON_CONTROL(EN_CHANGE, IDC_INFO_NOTES, &CViewSecuritysInfo::OnNotesChange)
ON_CONTROL(EN_UPDATE, IDC_INFO_NOTES, &CViewSecuritysInfo::OnNotesUpdate)
ON_CONTROL(EN_KILLFOCUS, IDC_INFO_SYMBOL, &CViewSecuritysInfo::OnSymbolKillFocus)
ON_MESSAGE(UM_FILEINITIALIZED, &CViewSecuritysInfo::OnFileOpened)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CViewSecuritysInfo, CViewsBase)
ON_EVENT(CViewSecuritysInfo, IDC_INFO_BROWSE, DISPID_CLICK, OnBrowse, VTS_NONE)
ON_EVENT(CViewSecuritysInfo, IDC_INFO_RETRIEVE, DISPID_CLICK, OnRetrieve, VTS_NONE)
END_EVENTSINK_MAP()

CViewSecuritysInfo::CViewSecuritysInfo() : CViewsBase("CViewSecuritysInfo", IDD_VIEW_SECURITYS_INFO) {}

CViewSecuritysInfo::~CViewSecuritysInfo()
{
    // The window has to go while the members are still alive, because its controls are attached to
    // them.
    if (GetSafeHwnd()) DestroyWindow();
}

// Returns null when the window cannot be made; the half-built view is then deleted by its
// unique_ptr.
std::unique_ptr<CViewsBase> CViewSecuritysInfo::MakeView(const TViewCreateArgs& args)
{
    auto view = std::make_unique<CViewSecuritysInfo>();
    if (!view->Create(args.parent, args.viewArea, args.container, args.progMngr)) return nullptr;
    return view;
}

// DDX_Control attaches the members to the dialog's controls on the first exchange. Until then
// their window handles are null, which ShowPath and ApplySymbolEdit check.
void CViewSecuritysInfo::DoDataExchange(CDataExchange* pDX)
{
    CViewsBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_INFO_NOTES, m_Notes);
    DDX_Control(pDX, IDC_INFO_NAME, m_Name);
    DDX_Control(pDX, IDC_INFO_SYMBOL, m_Symbol);
    DDX_Control(pDX, IDC_INFO_BROWSE, m_Browse);
    DDX_Control(pDX, IDC_INFO_RETRIEVE, m_Retrieve);
    DDX_Control(pDX, IDC_INFO_PATH, m_Path);
    DDX_Control(pDX, IDC_INFO_PATH_LABEL, m_PathLabel);
    DDX_Control(pDX, IDC_INFO_SUMMARY_LABEL, m_SummaryLabel);
    DDX_Control(pDX, IDC_INFO_NOTES_LABEL, m_NotesLabel);
    DDX_Control(pDX, IDC_INFO_NAME_LABEL, m_NameLabel);
    DDX_Control(pDX, IDC_INFO_SYMBOL_LABEL, m_SymbolLabel);
}

// A second call returns TRUE at once, so the buttons and labels enter their lists only once.
BOOL CViewSecuritysInfo::Create(CWnd* parent, CWnd* viewArea, CCOMContainer* container,
                                CZEVAProgMngr* progMngr)
{
    if (m_bCreated) return TRUE;
    CRect designed;
    if (!CViewsBase::Create(parent, viewArea, container, progMngr, &designed)) return FALSE;
    m_Buttons1.push_back(&m_Browse);
    m_Buttons1.push_back(&m_Retrieve);
    for (CQXStaticCtrl* label : {&m_PathLabel, &m_SummaryLabel, &m_NotesLabel, &m_NameLabel, &m_SymbolLabel})
        m_StaticsOnPanel.push_back(label);
    ApplyColorScheme();
    CRect now;
    GetClientRect(&now);
    // The controls still stand where the dialog template put them. With a designed width of 400
    // and a client width of 500, nXDif is 100: the notes widen by 100 and the buttons move right
    // by 100. FALSE leaves out the base class's resize.
    ResizeView(now.Width() - designed.Width(), now.Height() - designed.Height(), FALSE);
    m_bCreated = TRUE;
    // Stays 0 without an engine, so the fill is then left to OnFileOpened.
    int population = 0;
    if (container && container->m_pGeneticNN) container->m_pGeneticNN->get_Population(&population);
    if (population > 0) ShowInfo();
    return TRUE;
}

ITickerbook* CViewSecuritysInfo::Tickerbook() const
{
    return m_pCOMContainer ? m_pCOMContainer->m_pTickerbook : nullptr;
}

// Shortens the path to the width of its control. The caption may therefore lack parts of the path,
// so callers take the full one from the container or the file dialog, never from the control.
void CViewSecuritysInfo::ShowPath(const CString& path)
{
    if (!m_Path.GetSafeHwnd()) return;
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    // Text has to be measured in the view's own font; a new DC starts with the system font, whose
    // widths would shorten the path at the wrong place.
    if (const auto font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)))
        dc.SelectObject(static_cast<HGDIOBJ>(font));
    CRect outer;
    m_Path.GetWindowRect(&outer);
    m_Path.SetCaption(
        CompactPathForWindow(outer.Width(), MakeTextWidthFunction(&dc), path, outer.Width(), 1.0, FALSE));
}

void CViewSecuritysInfo::ShowInfo()
{
    ITickerbook* book = Tickerbook();
    if (!book) return;
    // Setting the texts below makes the edits send their notifications. While this is FALSE,
    // PostModified and OnNameUpdate stay quiet; it becomes TRUE only after the last control is
    // filled.
    m_bFilled = FALSE;
    SetControlEnabled(m_Browse, TRUE);
    // Starts at a value other than 0, so Retrieve stays disabled if the call leaves the type
    // unset.
    SHORT type = -1;
    book->get_SecurityType(&type);
    SetControlEnabled(m_Retrieve, type == 0);
    CString symbol = m_pCOMContainer->GetSymbol();
    CString path, notes;
    m_pCOMContainer->GetDataFileLoc(path);
    m_pCOMContainer->ReadNotes(notes);
    symbol.MakeUpper();
    m_Symbol.SetWindowText(symbol);
    m_Name.SetWindowText(m_pCOMContainer->GetSecurityName());
    ShowPath(path);
    m_Notes.SetWindowText(notes);
    m_bFilled = TRUE;
}

void CViewSecuritysInfo::PostModified()
{
    if (m_bFilled && GetParent()) GetParent()->PostMessage(UM_SETMODIFIED, 0, 0);
}

// Sends the code to the views by broadcast and posts it to the main view as well. The name uses
// code 1 and the symbol code 0; a new data file posts code 2 to the main view alone, without this
// method.
void CViewSecuritysInfo::AnnounceSetting(WPARAM code)
{
    if (CZEVAProgMngr* progMngr = GetProgMngr()) {
        progMngr->BroadcastMessage(UM_SETTINGCHANGED, code, 0, TRUE);
        progMngr->PostToMainView(UM_SETTINGCHANGED, code, 0);
    }
}

void CViewSecuritysInfo::OnNameChange()
{
    ITickerbook* book = Tickerbook();
    if (!book) return;
    CString name;
    m_Name.GetWindowText(name);
    book->put_SecuritysName(CComBSTR(name.GetString()));
}

void CViewSecuritysInfo::OnNameUpdate()
{
    // The view's own filling of the edit is no change: the main view marks the file modified on
    // the announcement, and a file only looked at must not ask to be saved.
    if (!Tickerbook() || !m_bFilled) return;
    PostModified();
    AnnounceSetting(1);
}

void CViewSecuritysInfo::OnNotesChange()
{
    ITickerbook* book = Tickerbook();
    if (!book) return;
    book->put_Notes(CComBSTR(NotesText().GetString()));
}

// The notes keep their lines ended by CR LF, whichever ends the edit hands back.
CString CViewSecuritysInfo::NotesText() const
{
    CString text;
    m_Notes.GetWindowText(text);
    return ToCRLF(text);
}

void CViewSecuritysInfo::OnNotesUpdate()
{
    // No test of m_bFilled is needed here, since PostModified makes it.
    if (Tickerbook()) PostModified();
}

// The symbol is taken when the focus leaves the edit, not at each keystroke, so a half-typed
// symbol never reaches the tickerbook.
void CViewSecuritysInfo::OnSymbolKillFocus()
{
    ApplySymbolEdit();
}

// Changes the symbol only when the tickerbook has at least one entry, the edit counts as a real
// change and the user agrees. Every earlier return leaves the tickerbook as it was.
void CViewSecuritysInfo::ApplySymbolEdit()
{
    ITickerbook* book = Tickerbook();
    if (!book || !m_Symbol.GetSafeHwnd()) return;
    int entries = 0;
    if (FAILED(book->get_Entries(&entries)) || entries < 1) return;
    CString typed, upper;
    m_Symbol.GetWindowText(typed);
    const CString old = m_pCOMContainer->GetSymbol();
    // A symbol the streaming list cannot take is refused before anything is asked.
    if (ClassifySymbolEdit(typed, old, &upper) != eSymbolEdit::kChange) return;
    if (ShowViewsMessage(LoadViewsString(IDS_CHANGE_SYMBOL_QUESTION), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    m_Symbol.SetWindowText(upper);
    // Both symbols are compared in upper case, so a difference in case alone does not count in the
    // streaming changes.
    CString oldUpper = old;
    oldUpper.MakeUpper();
    const std::vector<CString> changes = StreamingSymbolChanges(oldUpper, upper);
    // The first change goes out before the tickerbook takes the new symbol and the last one after
    // it. With a single change only this call runs, as the size test below keeps it from being
    // sent twice.
    if (!changes.empty())
        book->ChangeStreamingSymbols(InfokStreamingProvider, CComBSTR(changes.front().GetString()));
    book->put_StockSymbol(CComBSTR(upper.GetString()));
    if (changes.size() > 1)
        book->ChangeStreamingSymbols(InfokStreamingProvider, CComBSTR(changes.back().GetString()));
    AnnounceSetting(0);
    PostModified();
}

void CViewSecuritysInfo::OnBrowse()
{
    if (!Tickerbook()) return;
    CString path;
    m_pCOMContainer->GetDataFileLoc(path);
    CFileDialogExt dialog(TRUE, "csv", path, OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY,
                          InfokDataFileFilter, nullptr);
    if (dialog.DoModal() != IDOK) return;
    ApplyDataFile(dialog.GetPathName());
}

// Picking the current file again does nothing. The question comes before anything is written, so
// answering No keeps both the shown path and the stored one.
void CViewSecuritysInfo::ApplyDataFile(const CString& path)
{
    ITickerbook* book = Tickerbook();
    if (!book) return;
    CString current;
    m_pCOMContainer->GetDataFileLoc(current);
    if (IsSameDataFile(path, current)) return;
    const CString symbol = m_pCOMContainer->GetSymbol();
    if (DataFileNeedsConfirmation(path, symbol)) {
        CString question;
        question.Format(LoadViewsString(IDS_WRONG_DATA_FILE_QUESTION).GetString(), symbol.GetString());
        if (ShowViewsMessage(question, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    }
    ShowPath(path);
    book->put_DataFileLoc(CComBSTR(path.GetString()));
    if (CZEVAProgMngr* progMngr = GetProgMngr()) progMngr->PostToMainView(UM_SETTINGCHANGED, 2, 0);
}

void CViewSecuritysInfo::OnRetrieve()
{
    if (Tickerbook()) RetrieveSummary();
}

// Tries the business summary, then the same again under a symbol corrected by the online check,
// then the fund summary. Needs a tickerbook, which OnRetrieve has tested.
void CViewSecuritysInfo::RetrieveSummary()
{
    const HCURSOR previous = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    TProfileRequest request(m_pCOMContainer->GetSymbol());
    if (CZEVAProgMngr* progMngr = GetProgMngr()) request.Proxy = progMngr->m_ProxySettings;
    BOOL found = m_WebInfos.ParseBusinessSummary(request);
    if (!found) {
        // Without a page held the check asks for the quote page itself.
        CString symbol = request.Symbol;
        const char* page = request.Page.IsEmpty() ? nullptr : request.Page.GetString();
        // Only the answer 2 leads to a second try, with the symbol as the check left it. The
        // result is emptied first so that text from the failed try does not end up in the notes.
        if (CheckTickerSymbolOnline(symbol, &request.Proxy, FALSE, page) == 2) {
            request.Symbol = symbol;
            request.Result.Empty();
            found = m_WebInfos.ParseBusinessSummary(request);
        }
    }
    if (!found) {
        request.Fetch = 0;
        m_WebInfos.ParseFundSummary(request);
    }
    CString text = NotesText();
    // Drops an earlier failure text so that repeated tries do not pile it up; other notes are kept
    // and the result follows them. The match relies on NotesText returning CR LF line ends.
    if (text == InfokNoSummary) text.Empty();
    text += request.Result;
    m_Notes.SetWindowText(text);
    // Stored directly, because a multiline edit sends no EN_CHANGE when its text is set by the
    // program.
    Tickerbook()->put_Notes(CComBSTR(text.GetString()));
    PostModified();
    ::SetCursor(previous);
}

LRESULT CViewSecuritysInfo::OnFileOpened(WPARAM, LPARAM)
{
    ShowInfo();
    return 0;
}

// The differences are added to the present positions, so each call must pass only the change since
// the last one. Only the notes grow in height.
BOOL CViewSecuritysInfo::ResizeView(int nXDif, int nYDif, BOOL bRedraw)
{
    if (bRedraw) CViewsBase::Resize(nXDif, nYDif);
    GrowChildWindow(this, &m_Notes, nXDif, nYDif, TRUE, TRUE);
    OffsetChildWindow(this, &m_Browse, nXDif, 0, TRUE, FALSE);
    OffsetChildWindow(this, &m_Retrieve, nXDif, 0, TRUE, FALSE);
    OffsetChildWindow(this, &m_SummaryLabel, nXDif, 0, TRUE, FALSE);
    GrowChildWindow(this, &m_Name, nXDif, 0, TRUE, FALSE);
    GrowChildWindow(this, &m_Path, nXDif, 0, TRUE, FALSE);
    // The path's control has a new width, so the full path is fetched and shortened again.
    if (m_pCOMContainer && m_pCOMContainer->m_pTickerbook) {
        CString path;
        m_pCOMContainer->GetDataFileLoc(path);
        ShowPath(path);
    }
    return TRUE;
}
