/*
 * Edits the price alert rules of one investment: combo boxes and a value field form a single rule,
 * and a list shows the stored ones, list row i standing for alert i. Edits go straight into the
 * investment's own rules, and SetModified only reports that something changed. CreatePage must
 * succeed before the page is used; after that a list click loads a rule into the form, and
 * m_nSelectedRow ties the form to that rule until ResetForm lets go of it. Quotes take a separate
 * path: OnGetQuote hands a request to a worker thread, whose posted result comes back to
 * OnQuoteRetrieved on the page's own thread.
 */
#include "app/portfolioui/EditInstAlerts.h"

#include <vector>

#include "app/portfolioui/PortfolioUIResource.h"
#include "app/portfolioui/PortfoliosView.h"
#include "foundation/base/NumberFormat.h"
#include "foundation/market/TFinancialQuote.h"
#include "foundation/system/COMContainer.h"
#include "foundation/system/ThreadPool.h"
#include "interfaces/ITickerbook.h"
#include "platform/core/Messages.h"
#include "platform/core/Thread.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/DC.h"
#include "platform/gui/Windows.h"
#include "portfolio/PortfolioInvestment.h"
#include "portfolio/StockAlertMessage.h"
#include "uilib/DCGuards.h"
#include "uilib/Dib.h"
#include "uilib/Guarded.h"
#include "uilib/InterfaceHelpers.h"
#include "uilib/QXMessageBox.h"

namespace {

// UpdateButtons and FillRow treat each variable from this one on as needing no condition and no
// value.
constexpr int kFirstGapVariable = kAlertGappedDown;
constexpr int kOfferedVariables = kAlertGappedUp + 1; // "New News" only shows on a rule carrying it
constexpr int kConditionCount = 5;
constexpr int kActionCount = 4;
constexpr int kCheckColumnWidth = 15;
// FitGapWord tells by this width whether the "is" word is still narrow or has already been grown.
constexpr int kNarrowIsWidth = 15;
constexpr int kQuoteProvider = 1;
// Shown in the disabled value field, and also the marker by which OnVariableChanged knows that the
// field holds no number.
constexpr const char* kLastValueText = "Last Value";
constexpr const char* kGapCaption = "over Prior Close then";
constexpr const char* kOverPriorClose = "over Prior Close";
constexpr const char* kQuoteHintText = "Click \"Get Quote\"";
constexpr const char* kNoSymbolNotice =
    "Stock quotes require a symbol to be typed in first.\nType a symbol in the \"General\" tab to "
    "activate this feature.";
constexpr const char* kNoSymbolMessage =
    "Type a Symbol in the \"Symbol\" field.\nThis is located in the \"General\" tab.     ";
constexpr const char* kDeleteAllQuestion = "Delete All Alerts First?";
constexpr const char* kAlertsPageTask = "ZEVA.exe (Investment Alerts Quote)";

// How far the "is" word grows for the gap rules; measured once, shared by every alerts page.
int g_nIsGrowWidth = 0;

// A range test, so the level variables must stay numbered without a gap from kAlertLow3 to
// kAlertHigh3.
bool IsLevelVariable(int variable)
{
    return variable >= kAlertLow3 && variable <= kAlertHigh3;
}

// An exact match, unlike the tests against kFirstGapVariable, which also take in variables
// numbered after the gap ones.
bool IsGapVariable(int variable)
{
    return variable == kAlertGappedDown || variable == kAlertGappedUp;
}

// Fired is left out on purpose of the comparison: it is state, not something the form can edit.
bool RulesDiffer(const TPriceAlert& a, const TPriceAlert& b)
{
    return a.Variable != b.Variable || a.Condition != b.Condition || a.Action != b.Action || a.Value != b.Value;
}

// What the quote worker gets: its own reference to the security data object and its own copy of
// the symbol; it reaches the page only by posting to its window.
struct TAlertQuoteRequest {
    // May be null. The reference is taken in OnGetQuote and released by the worker, or by
    // OnGetQuote when the thread does not start.
    ITickerbook* Book = nullptr;
    CString Symbol;
    HWND Page = nullptr;
};

struct TAlertQuoteResult : QxMessagePayload {
    // Starts as FALSE so that a request without a data object comes back as a failure.
    BOOL Succeeded = FALSE;
    TFinancialQuote Quote;
};

} // namespace

BEGIN_MESSAGE_MAP(CEditInstAlerts, CEditInstBaseDlg)
ON_WM_PAINT()
ON_WM_SETCURSOR()
ON_WM_TIMER()
ON_WM_DESTROY()
ON_NOTIFY(NM_CLICK, IDC_ALERT_LIST, &CEditInstAlerts::OnListClick)
ON_CONTROL(CBN_SELCHANGE, IDC_ALERT_VARIABLE, &CEditInstAlerts::OnVariableSelChange)
ON_CONTROL(CBN_SELCHANGE, IDC_ALERT_CONDITION, &CEditInstAlerts::OnChoiceSelChange)
ON_CONTROL(CBN_SELCHANGE, IDC_ALERT_ACTION, &CEditInstAlerts::OnChoiceSelChange)
ON_MESSAGE(UM_ALERTPAGEQUOTE, &CEditInstAlerts::OnQuoteRetrieved)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CEditInstAlerts, CEditInstBaseDlg)
ON_EVENT(CEditInstAlerts, IDC_ALERT_ADD, DISPID_CLICK, OnAdd, VTS_NONE)
ON_EVENT(CEditInstAlerts, IDC_ALERT_UPDATE, DISPID_CLICK, OnUpdate, VTS_NONE)
ON_EVENT(CEditInstAlerts, IDC_ALERT_DELETE, DISPID_CLICK, OnDelete, VTS_NONE)
ON_EVENT(CEditInstAlerts, IDC_ALERT_DELETE_ALL, DISPID_CLICK, OnDeleteAll, VTS_NONE)
ON_EVENT(CEditInstAlerts, IDC_ALERT_CALCULATE, DISPID_CLICK, OnCalculate, VTS_NONE)
ON_EVENT(CEditInstAlerts, IDC_ALERT_GET_QUOTE, DISPID_CLICK, OnGetQuote, VTS_NONE)
END_EVENTSINK_MAP()

CEditInstAlerts::CEditInstAlerts(CWnd* parent) : CEditInstBaseDlg(IDD_EDIT_INST_ALERTS, parent)
{
    // A system cursor loaded with a null instance is shared, so nothing has to destroy it.
    m_hWaitCursor = LoadCursor(nullptr, IDC_WAIT);
}

// The window has to go while this object is still whole; in a base destructor the message map
// would no longer be this class's and OnDestroy here would not run.
CEditInstAlerts::~CEditInstAlerts()
{
    if (GetSafeHwnd()) DestroyWindow();
}

// Binds members to controls and moves no values; ReadForm and LoadRuleIntoForm do that.
void CEditInstAlerts::DoDataExchange(CDataExchange* pDX)
{
    CEditInstBaseDlg::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ALERT_VARIABLE, m_VariableBox);
    DDX_Control(pDX, IDC_ALERT_CONDITION, m_ConditionBox);
    DDX_Control(pDX, IDC_ALERT_ACTION, m_ActionBox);
    DDX_Control(pDX, IDC_ALERT_VALUE, m_ValueEdit);
    DDX_Control(pDX, IDC_ALERT_LIST, m_List);
    DDX_Control(pDX, IDC_ALERT_ADD, m_AddButton);
    DDX_Control(pDX, IDC_ALERT_UPDATE, m_UpdateButton);
    DDX_Control(pDX, IDC_ALERT_DELETE, m_DeleteButton);
    DDX_Control(pDX, IDC_ALERT_DELETE_ALL, m_DeleteAllButton);
    DDX_Control(pDX, IDC_ALERT_CALCULATE, m_CalculateButton);
    DDX_Control(pDX, IDC_ALERT_GET_QUOTE, m_GetQuoteButton);
    DDX_Control(pDX, IDC_ALERT_IF, m_IfStatic);
    DDX_Control(pDX, IDC_ALERT_IS, m_IsStatic);
    DDX_Control(pDX, IDC_ALERT_THEN, m_ThenStatic);
    DDX_Control(pDX, IDC_ALERT_TIME_LABEL, m_TimeLabel);
    DDX_Control(pDX, IDC_ALERT_PRICE_LABEL, m_PriceLabel);
    DDX_Control(pDX, IDC_ALERT_PRICE, m_PriceStatic);
    DDX_Control(pDX, IDC_ALERT_TIME, m_TimeStatic);
    DDX_Control(pDX, IDC_ALERT_NO_SYMBOL, m_NoSymbolStatic);
    DDX_Control(pDX, IDC_ALERT_QUOTE_GROUP, m_QuoteGroup);
}

BOOL CEditInstAlerts::CreatePage(CWnd* owner, CTabCtrl* tabControl, CPortfoliosView* portfolioView,
                                 CZEVAPortfolioInvestment* investment, CBaseProgMgr* programManager,
                                 BOOL existing)
{
    // A second call must not run the rest, or the combo entries and list columns would be added
    // twice.
    if (m_bInitialised) return TRUE;
    if (!CEditInstBaseDlg::CreatePage(owner, tabControl, portfolioView, investment, programManager, existing,
                                      nullptr))
        return FALSE;

    RegisterButtons({{&m_AddButton, "Add"},
                     {&m_UpdateButton, "Update"},
                     {&m_DeleteButton, "Delete"},
                     {&m_DeleteAllButton, "Delete All"},
                     {&m_CalculateButton, "Calculate"},
                     {&m_GetQuoteButton, "Get Quote"}});
    RegisterStatics({{&m_IfStatic, "If"},
                     {&m_IsStatic, "is"},
                     {&m_ThenStatic, "then"},
                     {&m_TimeLabel, "Date/Time:"},
                     {&m_PriceLabel, "Last Value:"},
                     {&m_PriceStatic, ""},
                     {&m_TimeStatic, kQuoteHintText},
                     {&m_NoSymbolStatic, kNoSymbolNotice}});
    m_Groups.push_back(&m_QuoteGroup);

    auto loadArrow = [](UINT id) {
        auto bitmap = std::make_unique<CQXBitmap>();
        if (!bitmap->Attach(::LoadBitmap(AfxFindResourceHandle(), MAKEINTRESOURCE(id)))) return bitmap;
        bitmap->m_bUseTransparentBlt = TRUE;
        return bitmap;
    };
    m_pDownArrow = loadArrow(IDB_ALERT_DOWN_ARROW);
    m_pUpArrow = loadArrow(IDB_ALERT_UP_ARROW);
    // The placeholder control only supplies the arrow's position. Its rectangle goes through
    // screen coordinates into those of the group box, because OnPaint draws on the group box.
    if (CWnd* place = GetDlgItem(IDC_ALERT_ARROW)) {
        place->GetClientRect(&m_rcArrow);
        place->ClientToScreen(&m_rcArrow);
        m_QuoteGroup.ScreenToClient(&m_rcArrow);
    }

    // Entries go in by ascending number, so a box's index is the rule's stored number. ReadForm
    // and LoadRuleIntoForm rely on this, which means the three boxes must not sort their entries.
    for (int i = 0; i < kOfferedVariables; ++i)
        m_VariableBox.AddString(GetAlertVariableName(i));
    for (int i = 0; i < kConditionCount; ++i)
        m_ConditionBox.AddString(GetAlertConditionName(i));
    for (int i = 0; i < kActionCount; ++i)
        m_ActionBox.AddString(GetAlertActionName(i));

    CRect client;
    m_List.GetClientRect(&client);
    // Room for the scroll bar is set aside first, so a long list does not push the last column out
    // of view. The Action column takes what rounding leaves: with w = 362 the widths are 82, 62
    // and 72, and Action gets 146.
    const int w = client.Width() - GetScrollBarWidth(TRUE) - kCheckColumnWidth;
    const int variableWidth = static_cast<int>(w * (8.0 / 35.0));
    const int conditionWidth = static_cast<int>(w * (6.0 / 35.0));
    const int valueWidth = static_cast<int>(w * 0.2);
    m_List.InsertColumn(0, "", LVCFMT_LEFT, kCheckColumnWidth);
    m_List.InsertColumn(1, "Variable", LVCFMT_LEFT, variableWidth);
    m_List.InsertColumn(2, "Condition", LVCFMT_LEFT, conditionWidth);
    m_List.InsertColumn(3, "Value", LVCFMT_LEFT, valueWidth);
    m_List.InsertColumn(4, "Action", LVCFMT_LEFT, w - variableWidth - conditionWidth - valueWidth);
    m_List.SetColumnTextSpan(2, TRUE);
    // Full-row selection lets a click in any column select the row, which OnDelete later reads
    // back. Or-ing keeps the styles that are already set.
    m_List.SetExtendedStyle(m_List.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    // The list's header exists once the columns do.
    m_OtherLists.push_back(&m_List);
    ApplyColorScheme();

    if (existing) {
        ExchangeData(TRUE);
    } else {
        FillList();
        UpdateButtons();
        // SetCurSel sends no CBN_SELCHANGE, so the buttons stay as UpdateButtons just left them
        // until a later event runs it again.
        m_ActionBox.SetCurSel(0);
        m_VariableBox.SetCurSel(0);
    }
    m_bInitialised = TRUE;
    return m_bInitialised;
}

BOOL CEditInstAlerts::HasSymbol() const
{
    return Investment() && !Investment()->GetSymbol().IsEmpty();
}

int CEditInstAlerts::RuleCount() const
{
    return Investment() ? Investment()->AlertCount : 0;
}

// Prefers m_pQuoteSource over the container's object. The pointer comes without an added
// reference, and it is null when there is no view or container.
ITickerbook* CEditInstAlerts::QuoteSource() const
{
    if (m_pQuoteSource) return m_pQuoteSource;
    CCOMContainer* container = m_pPortfolioView ? m_pPortfolioView->GetCOMContainer() : nullptr;
    return container ? container->m_pTickerbook : nullptr;
}

void CEditInstAlerts::SetWordCaption(CQXStaticCtrl& word, const CString& caption)
{
    if (word.GetSafeHwnd()) word.SetCaption(caption);
}

// Loading fills the page from the investment. Saving only has to store the rule still open in the
// form, since the other edits were written when they were made.
BOOL CEditInstAlerts::ExchangeData(BOOL load)
{
    ClearModified(0);
    if (!load) {
        OnUpdate();
        // Has to follow OnUpdate, which marks the page as modified whenever it stores a rule.
        SetModified(kAlertsPageCode, FALSE);
        return TRUE;
    }
    CString date = "Unknown";
    // A zero quote time means there is no quote date to show, so the text stays "Unknown".
    if (Investment() && Investment()->QuoteTime.GetTime().GetTime() != 0)
        date = Investment()->QuoteTime.GetTime().Format("%b %d, %Y");
    SetWordCaption(m_TimeStatic, date);
    m_nArrow = kNoArrow;
    const CString price = GetCurrentPriceText();
    SetWordCaption(m_PriceStatic, price);
    m_ValueEdit.SetWindowText(price);
    FillList();
    UpdateButtons();
    m_ActionBox.SetCurSel(0);
    m_VariableBox.SetCurSel(0);
    return TRUE;
}

// Clears what the page shows but leaves the investment's rules alone. The quote area stays hidden
// until ShowPage checks for a symbol again.
void CEditInstAlerts::ResetPage()
{
    ResetForm();
    m_List.DeleteAllItems();
    SetWordCaption(m_PriceStatic, "");
    SetWordCaption(m_TimeStatic, kQuoteHintText);
    ShowQuoteArea(FALSE);
    m_nSelectedRow = -1;
    m_nArrow = kNoArrow;
    Invalidate();
}

// The notice and the quote words replace each other, so exactly one of the two is shown.
void CEditInstAlerts::ShowQuoteArea(BOOL withSymbol)
{
    EnableQXControl(m_GetQuoteButton, withSymbol);
    EnableQXControl(m_CalculateButton, withSymbol);
    const int shown = withSymbol ? SW_SHOW : SW_HIDE;
    m_NoSymbolStatic.ShowWindow(withSymbol ? SW_HIDE : SW_SHOW);
    for (CWnd* control : {static_cast<CWnd*>(&m_TimeLabel), static_cast<CWnd*>(&m_PriceLabel),
                          static_cast<CWnd*>(&m_PriceStatic), static_cast<CWnd*>(&m_TimeStatic)})
        control->ShowWindow(shown);
}

void CEditInstAlerts::ShowPage(int nCmdShow)
{
    // The symbol is typed on another tab and may have changed since, so it is checked at each
    // showing.
    if (nCmdShow == SW_SHOW) ShowQuoteArea(HasSymbol());
    ShowWindow(nCmdShow);
}

CString CEditInstAlerts::GetCurrentPriceText()
{
    CZEVAPortfolioInvestment* inv = Investment();
    const float last = inv ? inv->LastPrice : 0.0f;
    // Written as a negated test so that NaN also gives "0.00", like zero and negative prices. It
    // covers a missing investment too, because last is then 0, and so inv is not null below.
    if (!(last > 0)) return "0.00";
    CString format;
    // These two cases get four decimals whatever the price, so 1.5 reads "1.5000"; the others take
    // their format from GetPriceFormat.
    if (inv->IsOtc == 1 || inv->SecurityType == 4)
        format = "%0.4f";
    else
        GetPriceFormat(inv->SecurityType, inv->GetSymbol(), &format, last);
    CString text;
    text.Format(format.GetString(), static_cast<double>(last));
    return text;
}

// Leaves Fired as it is, so callers writing over a stored rule clear it themselves. A box without
// a selection yields -1, which is normal for the condition of a gap rule.
void CEditInstAlerts::ReadForm(TPriceAlert* rule)
{
    rule->Variable = m_VariableBox.GetCurSel();
    rule->Condition = m_ConditionBox.GetCurSel();
    rule->Action = m_ActionBox.GetCurSel();
    CString text;
    m_ValueEdit.GetWindowText(text);
    rule->Value = CStockAlertMessage::ParseValueText(rule->Variable, text);
}

void CEditInstAlerts::OnVariableChanged()
{
    const int variable = m_VariableBox.GetCurSel();
    if (IsLevelVariable(variable)) {
        // A level variable fixes its own condition: those up to kAlertLow1 take entry 3 of the
        // condition box, the rest up to kAlertHigh3 take entry 1. Condition and value are then
        // locked, as there is nothing left to choose.
        m_ConditionBox.SetCurSel(variable <= kAlertLow1 ? 3 : 1);
        m_ValueEdit.SetWindowText(kLastValueText);
        m_ValueEdit.EnableWindow(FALSE);
        m_ConditionBox.EnableWindow(FALSE);
        return;
    }
    m_ValueEdit.EnableWindow(TRUE);
    m_ConditionBox.EnableWindow(TRUE);
    CString text;
    m_ValueEdit.GetWindowText(text);
    // Only the marker text is replaced, so a number the user typed survives a change from one
    // price variable to another.
    if (text == kLastValueText) m_ValueEdit.SetWindowText(GetCurrentPriceText());
}

// Widens or narrows the "is" word to make room for the gap caption. With "is" 12 wide and ending
// at 112, and "then" ending at 230, the growth is 118: a gap rule gives 130, leaving it gives 12
// again. Repeated calls with the same gap value change nothing, because the width shows which
// state the word is in.
void FitGapWord(CWnd& isWord, CWnd& thenWord, bool gap, int& growWidth)
{
    if (!isWord.GetSafeHwnd() || !thenWord.GetSafeHwnd()) return;
    CRect isRect, thenRect;
    isWord.GetWindowRect(&isRect);
    thenWord.GetWindowRect(&thenRect);
    // Zero stands for not yet measured. The first measurement is kept, since once the word has
    // grown the two right edges no longer give the distance.
    if (growWidth == 0 && thenRect.right > isRect.right) growWidth = thenRect.right - isRect.right;
    int width = isRect.Width();
    if (gap && width < kNarrowIsWidth)
        width += growWidth;
    else if (!gap && width > kNarrowIsWidth)
        width -= growWidth;
    if (width != isRect.Width())
        isWord.SetWindowPos(nullptr, 0, 0, width, isRect.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// For gap rules the condition, value and "then" controls are hidden and the grown "is" word takes
// their place; its longer caption brings its own "then".
void CEditInstAlerts::UpdateGapLayout()
{
    const bool gap = IsGapVariable(m_VariableBox.GetCurSel());
    FitGapWord(m_IsStatic, m_ThenStatic, gap, g_nIsGrowWidth);
    const int shown = gap ? SW_HIDE : SW_SHOW;
    m_ThenStatic.ShowWindow(shown);
    m_ConditionBox.ShowWindow(shown);
    m_ValueEdit.ShowWindow(shown);
    SetWordCaption(m_IsStatic, gap ? kGapCaption : "is");
}

// Returns the form to a blank new rule and gives up the selected row. It does not refresh the
// buttons, so callers run UpdateButtons afterwards.
void CEditInstAlerts::ResetForm()
{
    m_ActionBox.SetCurSel(0);
    // With no condition chosen, UpdateButtons keeps Add disabled for a variable that needs one.
    m_ConditionBox.SetCurSel(-1);
    m_VariableBox.SetCurSel(0);
    m_ValueEdit.SetWindowText(GetCurrentPriceText());
    m_ConditionBox.EnableWindow(TRUE);
    m_ValueEdit.EnableWindow(TRUE);
    // Setting the box from code raises no notification, so the dependent controls are brought in
    // line by hand, here and in LoadRuleIntoForm.
    OnVariableChanged();
    UpdateGapLayout();
    // From here on OnUpdate finds no rule to write to, so a later save cannot overwrite the rule
    // edited before.
    m_nSelectedRow = -1;
}

void CEditInstAlerts::UpdateButtons()
{
    const int variable = m_VariableBox.GetCurSel();
    // A gap rule needs only its variable; the others also need an action and a condition. An empty
    // variable box gives -1 and rules out both.
    const BOOL canAdd = variable >= 0 && (variable >= kFirstGapVariable ||
                                          (m_ActionBox.GetCurSel() >= 0 && m_ConditionBox.GetCurSel() >= 0));
    EnableQXControl(m_AddButton, canAdd);
    EnableQXControl(m_DeleteAllButton, RuleCount() > 0);
    EnableQXControl(m_UpdateButton, m_nSelectedRow >= 0);
    EnableQXControl(m_DeleteButton, m_nSelectedRow >= 0);
}

void CEditInstAlerts::FillRow(const TPriceAlert& rule, int row, BOOL setCheck)
{
    const COLORREF text = rule.Fired ? kTriggeredAlertText : RGB(0, 0, 0);
    const COLORREF back = rule.Fired ? kTriggeredAlertBack : RGB(255, 255, 255);
    const bool gapOrLater = rule.Variable >= kFirstGapVariable;
    const CString cells[] = {
        CString(),
        GetAlertVariableName(rule.Variable),
        gapOrLater ? CString(kOverPriorClose) : CString(GetAlertConditionName(rule.Condition)),
        gapOrLater ? CString() : CStockAlertMessage::FormatValueText(rule.Variable, rule.Value),
        GetAlertActionName(rule.Action),
    };
    for (int column = 0; column < 5; ++column)
        m_List.SetItemTextWithColors(row, column, cells[column].GetString(), text, back);
    m_List.SetCellBkColor(row, 0, back);
    // The tick is the reverse of Fired: a ticked rule has not fired yet. Callers pass FALSE when
    // the list has already changed the tick.
    if (setCheck) m_List.SetCellCheck(row, 0, rule.Fired ? 0 : 1);
    m_List.InvalidateItem(row, -1);
}

void CEditInstAlerts::FillList()
{
    m_List.DeleteAllItems();
    CZEVAPortfolioInvestment* inv = Investment();
    if (!inv) return;
    for (int i = 0; i < inv->AlertCount; ++i) {
        // The row is added even if no rule comes back for i, so later rows keep matching their
        // alert numbers.
        const int row = m_List.InsertItem(i, "");
        if (const TPriceAlert* rule = inv->GetAlert(i)) FillRow(*rule, row, TRUE);
    }
}

void CEditInstAlerts::LoadRuleIntoForm(const TPriceAlert& rule)
{
    m_VariableBox.SetCurSel(rule.Variable);
    m_ConditionBox.SetCurSel(rule.Condition);
    m_ActionBox.SetCurSel(rule.Action);
    m_ValueEdit.SetWindowText(CStockAlertMessage::FormatValueText(rule.Variable, rule.Value));
    // Must come after the boxes are set, because it reads the variable box. For a level variable
    // it also replaces the value text and condition just loaded.
    OnVariableChanged();
    UpdateGapLayout();
}

void CEditInstAlerts::OnAdd()
{
    CZEVAPortfolioInvestment* inv = Investment();
    if (!inv) return;
    TPriceAlert rule;
    ReadForm(&rule);
    // Refuses a zero value for the variables up to kAlertAskPrice. Nothing has been stored yet,
    // and the form keeps its contents for correction.
    if (rule.Variable >= 0 && rule.Variable <= kAlertAskPrice && rule.Value == 0) {
        CQXMessageBox::ShowResourceMessage(IDS_ALERT_INVALID_VALUE, CString(), CString(), MB_OK | MB_ICONWARNING, 0);
        m_ValueEdit.SetFocus();
        return;
    }
    const int index = inv->AppendAlert(rule);
    const int row = m_List.InsertItem(m_List.GetItemCount(), "");
    // The row is filled from the stored rule rather than the form's copy, so it shows what the
    // investment holds.
    if (const TPriceAlert* added = inv->GetAlert(index >= 0 ? index : inv->AlertCount - 1))
        FillRow(*added, row, TRUE);
    ResetForm();
    UpdateButtons();
    SetModified(kAlertsPageCode, TRUE);
}

// Writes the form over the selected rule in place. Without a selected row it does nothing, which
// lets ExchangeData and OnCalculate call it unconditionally.
void CEditInstAlerts::OnUpdate()
{
    CZEVAPortfolioInvestment* inv = Investment();
    TPriceAlert* rule = inv && m_nSelectedRow >= 0 ? inv->GetAlert(m_nSelectedRow) : nullptr;
    if (!rule) return;
    ReadForm(rule);
    // An edited rule counts as new and may fire again.
    rule->Fired = 0;
    FillRow(*rule, m_nSelectedRow, TRUE);
    // Comes after FillRow, because it resets m_nSelectedRow to -1.
    ResetForm();
    UpdateButtons();
    SetModified(kAlertsPageCode, TRUE);
}

void CEditInstAlerts::OnListClick(NMHDR* header, LRESULT* result)
{
    const auto* click = reinterpret_cast<const NMITEMACTIVATE*>(header);
    CZEVAPortfolioInvestment* inv = Investment();
    if (inv && m_nSelectedRow >= 0) {
        // Edits made in the form are kept when the user goes on to another row.
        TPriceAlert form;
        ReadForm(&form);
        // Without the comparison, merely clicking on another row would clear Fired on a triggered
        // rule and mark the page as modified.
        if (TPriceAlert* previous = inv->GetAlert(m_nSelectedRow); previous && RulesDiffer(form, *previous)) {
            previous->Variable = form.Variable;
            previous->Condition = form.Condition;
            previous->Action = form.Action;
            previous->Value = form.Value;
            previous->Fired = 0;
            FillRow(*previous, m_nSelectedRow, TRUE);
            SetModified(kAlertsPageCode, TRUE);
        }
    }
    // A click outside the rows has item -1, which leads to the empty form below.
    TPriceAlert* rule = inv && click->iItem >= 0 ? inv->GetAlert(click->iItem) : nullptr;
    if (rule) {
        m_nSelectedRow = click->iItem;
        if (click->iSubItem == 0) {
            // The list has toggled the check box itself.
            rule->Fired = rule->Fired ? 0 : 1;
            FillRow(*rule, m_nSelectedRow, FALSE);
            SetModified(kAlertsPageCode, TRUE);
        }
        LoadRuleIntoForm(*rule);
    } else {
        ResetForm();
    }
    UpdateButtons();
    if (result) *result = 0;
}

void CEditInstAlerts::OnDelete()
{
    CZEVAPortfolioInvestment* inv = Investment();
    if (!inv) return;
    std::vector<int> selected;
    for (int i = 0; i < m_List.GetItemCount(); ++i)
        if (m_List.IsItemSelected(i)) selected.push_back(i);
    // Works from the bottom up, because each removal moves the later rows up by one. With rows 1
    // and 3 selected, removing 1 first would turn 3 into 2 and the wrong rule would go next.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        inv->RemoveAlert(*it);
        m_List.DeleteItem(*it);
    }
    // Also drops m_nSelectedRow, which could now point at a different rule or past the end.
    ResetForm();
    UpdateButtons();
    SetModified(kAlertsPageCode, TRUE);
}

void CEditInstAlerts::OnDeleteAll()
{
    if (CZEVAPortfolioInvestment* inv = Investment()) inv->RemoveAllAlerts();
    m_List.DeleteAllItems();
    ResetForm();
    UpdateButtons();
    SetModified(kAlertsPageCode, TRUE);
}

void CEditInstAlerts::OnCalculate()
{
    // Stores a pending edit first, so that it is kept if the user answers No.
    OnUpdate();
    const BOOL hasOwner = m_pOwner && m_pOwner->GetSafeHwnd();
    if (RuleCount() > 0 && hasOwner &&
        CQXMessageBox::ShowMessage(kDeleteAllQuestion, CString(), CString(), MB_YESNO | MB_ICONQUESTION) == IDYES)
        OnDeleteAll();
    // The calculator opens whether or not the alerts were deleted. Posting lets this click handler
    // return before the owner acts on the message.
    if (hasOwner) m_pOwner->PostMessage(UM_OPENPLCALCULATOR, 0, 0);
}

void CEditInstAlerts::OnGetQuote()
{
    if (!HasSymbol()) {
        CQXMessageBox::ShowMessage(kNoSymbolMessage, CString(), CString(), MB_OK);
        return;
    }
    // The disabled button is not enough: ShowPage enables it again when the user returns to the
    // tab during a fetch, so this flag is what prevents a second worker.
    if (m_bFetching) return;
    auto request = std::make_unique<TAlertQuoteRequest>();
    request->Book = QuoteSource();
    // The worker may outlive the page, so it needs a reference of its own.
    if (request->Book) request->Book->AddRef();
    request->Symbol = Investment()->GetSymbol();
    request->Page = GetSafeHwnd();
    m_bFetching = TRUE;
    EnableQXControl(m_GetQuoteButton, FALSE);
    SetCursor(m_hWaitCursor);
    // Ownership passes to the worker once the thread starts, so the smart pointer has to let go
    // beforehand. If the start fails, no worker exists, and the reference, the request and the
    // busy state are undone here.
    TAlertQuoteRequest* handed = request.release();
    if (!BeginThreadWithAffinity(&CEditInstAlerts::QuoteWorker, handed)) {
        if (handed->Book) handed->Book->Release();
        delete handed;
        m_bFetching = FALSE;
        EnableQXControl(m_GetQuoteButton, TRUE);
    }
}

// Never touches the page: the page may be gone by the time the quote arrives, and then the post
// fails and the result is dropped with it.
UINT CEditInstAlerts::QuoteWorker(LPVOID param)
{
    SetThreadTaskName(kAlertsPageTask);
    std::unique_ptr<TAlertQuoteRequest> request(static_cast<TAlertQuoteRequest*>(param));
    auto result = std::make_unique<TAlertQuoteResult>();
    if (request->Book) {
        result->Quote.Symbol = CFinancialSymbol(request->Symbol);
        // An exception leaving a thread function would end the process, and it would also skip the
        // release and the post below.
        try {
            // Only S_OK counts; other success codes such as S_FALSE are treated as no quote.
            result->Succeeded = request->Book->GetQuote(kQuoteProvider, nullptr, &result->Quote) == S_OK;
        } catch (...) {
            result->Succeeded = FALSE;
        }
        request->Book->Release();
    }
    // Posted after a failure as well, because the page stays busy, with its button disabled, until
    // this message arrives.
    QxPostMessageWithPayload(request->Page, UM_ALERTPAGEQUOTE, 0, std::move(result));
    return 0;
}

LRESULT CEditInstAlerts::OnQuoteRetrieved(WPARAM, LPARAM lParam)
{
    m_bFetching = FALSE;
    // Once closing has begun, the controls and the timer are left alone.
    if (m_bClosing) return 0;
    const auto* result = reinterpret_cast<const TAlertQuoteResult*>(lParam);
    // After a failure only the arrow is cleared; the price and time captions keep their earlier
    // text.
    if (result && result->Succeeded)
        ApplyQuote(result->Quote);
    else
        m_nArrow = kNoArrow;
    m_QuoteGroup.Invalidate();
    Invalidate();
    EnableQXControl(m_GetQuoteButton, TRUE);
    // Windows asks for a cursor when the mouse moves, so over a resting mouse the wait cursor
    // would stay; the timer puts the arrow cursor back.
    SetTimer(kAlertCursorTimer, kAlertCursorTimerMs, nullptr);
    return 0;
}

void CEditInstAlerts::ApplyQuote(const TFinancialQuote& quote)
{
    CZEVAPortfolioInvestment* inv = Investment();
    CString format = "%0.2f";
    // The format is chosen from the last price and used for all three, so they show the same
    // precision. Without an investment it is two decimals, as in "12.34 (Day's Range 11.90 -
    // 12.50)".
    if (inv) GetPriceFormat(inv->SecurityType, inv->GetSymbol(), &format, quote.Last);
    CString last, low, high;
    last.Format(format.GetString(), static_cast<double>(quote.Last));
    low.Format(format.GetString(), static_cast<double>(quote.Low));
    high.Format(format.GetString(), static_cast<double>(quote.High));
    CString range;
    range.Format("%s (Day's Range %s - %s)", last.GetString(), low.GetString(), high.GetString());
    SetWordCaption(m_PriceStatic, range);
    SetWordCaption(m_TimeStatic, quote.QuoteTime.Get().GetTime().Format("%x at %I:%M:%S %p"));
    m_nArrow = quote.NetChange > 0 ? kUpArrow : quote.NetChange < 0 ? kDownArrow : kNoArrow;
}

void CEditInstAlerts::OnPaint()
{
    m_List.Invalidate();
    if (m_QuoteGroup.GetSafeHwnd()) {
        m_QuoteGroup.InvalidateRect(&m_rcArrow);
        // Makes the group box paint now; if it painted later, it would cover the arrow drawn
        // below.
        m_QuoteGroup.UpdateWindow();
    }
    Default();
    CQXBitmap* arrow = m_nArrow == kUpArrow ? m_pUpArrow.get() : m_nArrow == kDownArrow ? m_pDownArrow.get() : nullptr;
    if (!arrow || !m_QuoteGroup.GetSafeHwnd()) return;
    CSavedDC dc(static_cast<CWnd*>(&m_QuoteGroup));
    if (dc.GetDC()) arrow->DrawTransparent(dc.GetDC(), m_rcArrow.left, m_rcArrow.top, FALSE, 0);
}

BOOL CEditInstAlerts::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (m_bFetching) {
        SetCursor(m_hWaitCursor);
        // TRUE ends the handling here; passing the message on would let the normal cursor replace
        // the wait cursor.
        return TRUE;
    }
    return CQXDialog::OnSetCursor(pWnd, nHitTest, message);
}

void CEditInstAlerts::OnTimer(UINT_PTR id)
{
    if (id != kAlertCursorTimer) {
        Default();
        return;
    }
    // The timer repeats by itself, so it is stopped at its first tick.
    KillTimer(kAlertCursorTimer);
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
}

void CEditInstAlerts::OnDestroy()
{
    // The quote worker never waits on the page, so closing does not wait for it either.
    m_bClosing = TRUE;
    KillTimer(kAlertCursorTimer);
    CQXDialog::OnDestroy();
}

void CEditInstAlerts::OnVariableSelChange()
{
    OnVariableChanged();
    UpdateGapLayout();
    // Runs last, because OnVariableChanged may have set the condition that decides whether Add is
    // enabled.
    UpdateButtons();
}

void CEditInstAlerts::OnChoiceSelChange()
{
    UpdateButtons();
}
