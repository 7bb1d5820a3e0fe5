/*
 * Keeps one indicator record, one set of coefficients and one COM container in step across the tab
 * pages. Create builds the pages, and ShowPage moves between them: the page being left passes its
 * settings to the record, the derived flags are worked out, then the new page loads from the
 * record, so the summation sees what the other pages changed. SetIndicatorSet has to come before
 * Create, which adds tabs only for a record whose InputMode is 1. Messages about loaded data and
 * automatic selection refresh the same pages.
 */
#include "graphs/IndicatorWndsCtrl.h"

#include "graphs/GraphsResource.h"
#include "platform/core/MessageMap.h"
#include "platform/gui/DC.h"
#include "platform/gui/Gdi.h"
#include "uilib/QXMessageBox.h"
#include "uilib/TabCtrlExt.h"

namespace {

// These must match the factors m_Scheme gets in the class, or the comparison in OnSysColorChange
// would see a difference that no system colour caused.
constexpr double kLightFactor = 0.8, kDarkFactor = 0.6;
// The scheme's text colour stands where a tab has no colour of its own.
constexpr COLORREF kSchemeText = CLR_NONE;

struct TTabFace {
    const char* Inserted;
    const char* Drawn;
    COLORREF Text;
};
// Indexed by page number, so the order has to follow GetPage. DrawText takes a single ampersand as
// an underline prefix, hence the doubled one.
constexpr TTabFace kTabs[kIndicatorPageCount] = {
    {"Summation", "Summation", kSchemeText},
    {"Moving Avg's", "Moving Avg's", RGB(127, 127, 0)},
    {"Momentum ", "Momentum", RGB(30, 110, 30)},
    {"Trend", "Trend", RGB(30, 30, 180)},
    {"Volatility", "Volatility", RGB(240, 30, 30)},
    {"Support && Resistance", "Support && Resistance", RGB(208, 40, 208)},
    {"Raw Data", "Raw Data", RGB(127, 0, 0)},
    {"Analysis", "Analysis", kSchemeText},
};
constexpr int kSelectedDrop = 4;
constexpr LONG kSelectedWeightGain = 500;

} // namespace

BEGIN_MESSAGE_MAP(CIndicatorWndsCtrl, CWnd)
ON_MESSAGE(UM_INDICATORDATALOADED, &CIndicatorWndsCtrl::OnDataLoaded)
ON_MESSAGE(UM_INDICATORAUTOSELECT, &CIndicatorWndsCtrl::OnAutoSelectMessage)
ON_WM_SYSCOLORCHANGE()
END_MESSAGE_MAP()

CIndicatorWndsCtrl::CIndicatorWndsCtrl()
{
    m_Scheme.EnsureBuilt(0, nullptr);
    m_COMScope.Initialize();
    m_Container.ReleaseData();
    // Without the price series the analysis cannot load data and the live coefficients stay.
    CreateServerInstance(CLSID_Data, IID_IData, reinterpret_cast<void**>(&m_Container.m_pData),
                         "Ingestor.dll", "\"Ingestor\"", &m_COMScope);
}

CIndicatorWndsCtrl::~CIndicatorWndsCtrl()
{
    // Members are destroyed in reverse order of declaration, so m_COMScope goes before
    // m_Container. The interfaces are released here, while COM is still initialised.
    m_Container.ReleaseAll();
    if (GetSafeHwnd()) DestroyWindow();
}

void CIndicatorWndsCtrl::SetSymbol(const CString& symbol)
{
    m_strSymbol = symbol;
    m_Analysis.SetSymbol(symbol);
}

// Returns at once only if this window cannot be made. A page that fails turns the result to FALSE,
// but &= does not short-circuit, so the remaining pages are still created.
BOOL CIndicatorWndsCtrl::Create(CWnd* parent, CCOMContainer* hostContainer, CTabCtrlExt* tab,
                                CZEVAProgMngr* programManager, int keepDownloadedFile, int inputMode)
{
    m_pParent = parent;
    if (hostContainer) m_Container.AssignFrom(*hostContainer);
    m_bKeepDownloadedFile = keepDownloadedFile;
    m_pTab = tab;
    if (m_pRecord) m_pRecord->InputMode = inputMode;
    // This window has no size and is not visible; it is there to receive messages. The pages are
    // given the parent instead, so its empty area does not clip them.
    if (!CreateEx(0, nullptr, "CIndicatorWndsCtrl", WS_CHILD, 0, 0, 0, 0,
                  parent ? parent->GetSafeHwnd() : nullptr,
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(IDC_INDICATOR_WNDS))))
        return FALSE;
    InsertTabs();
    m_Analysis.SetSymbol(m_strSymbol);
    // No page has a window yet, so this call reaches just the tab control; the second call below
    // colours the pages.
    ApplyColors();
    BOOL made = m_Summation.Create(tab, &m_Coefs, &m_Container, parent);
    for (int i = 1; i <= 6; ++i)
        made &= SelectionPage(i)->Create(tab, &m_Coefs, &m_Container, parent);
    made &=
        m_Analysis.Create(parent, tab, &m_Container, keepDownloadedFile, m_pRecord, &m_Coefs, programManager);
    m_Analysis.SetOwner(this);
    // Every page edits the record from the start, also those not shown yet.
    m_Summation.m_pRecord = m_pRecord;
    for (int i = 1; i <= 6; ++i)
        SelectionPage(i)->TransferSettings(m_pRecord, 1);
    ApplyColors();
    // Showing page 1 and leaving it reads its periods and kinds into the record before the
    // summation builds its list.
    ShowPage(1);
    ShowPage(0);
    return made;
}

CIndicatorWndsBase* CIndicatorWndsCtrl::SelectionPage(int index)
{
    CIndicatorWndsBase* pages[] = {&m_Page1, &m_Page2, &m_Page3, &m_Page4, &m_Page5, &m_Page6};
    return index >= 1 && index <= 6 ? pages[index - 1] : nullptr;
}

CWnd* CIndicatorWndsCtrl::GetPage(int index)
{
    if (index == 0) return &m_Summation;
    if (index == 7) return &m_Analysis;
    return SelectionPage(index);
}

void CIndicatorWndsCtrl::InsertTabs()
{
    if (!m_pTab || !m_pTab->GetSafeHwnd() || !m_pRecord || m_pRecord->InputMode != 1) return;
    for (int i = 0; i < kIndicatorPageCount; ++i)
        m_pTab->InsertItem(i, kTabs[i].Inserted);
    // SetCurSel sends no selection notification, so Create shows the first page itself.
    m_pTab->SetCurSel(0);
}

void CIndicatorWndsCtrl::ApplyColors()
{
    if (m_pTab && m_pTab->GetSafeHwnd()) {
        m_pTab->SetBkColor(m_Scheme.Lighter);
        m_pTab->SetFaceColor(m_Scheme.Lightest);
    }
    for (int i = 0; i < kIndicatorPageCount; ++i) {
        // The cast holds only while all eight pages derive from CQXDialog; a new page has to do so
        // too.
        auto* page = static_cast<CQXDialog*>(GetPage(i));
        if (!page->GetSafeHwnd()) continue;
        page->ApplyColorScheme();
        page->Invalidate();
    }
    if (m_Summation.m_List.GetSafeHwnd()) m_Summation.m_List.SetBkColor(m_Scheme.Lightest);
}

// Going from page 2 to page 0 hides page 2 with mode 0, sets PageIndex to 0, derives the flags and
// loads the summation with mode 1. Deriving the flags earlier would miss the edits of the page
// being left.
void CIndicatorWndsCtrl::ShowPage(int index)
{
    if (index == m_Coefs.PageIndex || index < 0 || index >= kIndicatorPageCount) return;
    ShowPageWindow(m_Coefs.PageIndex, SW_HIDE, 0);
    m_Coefs.PageIndex = index;
    if (m_pRecord && m_pRecord->InputMode == 1) m_pRecord->UpdateDerivedFlags();
    ShowPageWindow(index, SW_SHOW, 1);
}

// Mode 0 goes with leaving a page and mode 1 with showing it. The transfer runs even if the page
// has no window.
void CIndicatorWndsCtrl::ShowPageWindow(int index, int showCommand, int mode)
{
    if (index == 7) {
        m_Analysis.Show(showCommand);
        return;
    }
    if (index == 0) {
        m_Summation.TransferSettings(m_pRecord, mode);
        if (m_Summation.GetSafeHwnd()) m_Summation.ShowWindow(showCommand);
        return;
    }
    CIndicatorWndsBase* page = SelectionPage(index);
    if (!page) return;
    page->TransferSettings(m_pRecord, mode);
    if (page->GetSafeHwnd()) page->ShowWindow(showCommand);
}

void CIndicatorWndsCtrl::TransferFileSettings(TTupleInfo<float>* record, int mode)
{
    // Mode 1 makes the record the current one. It is held by pointer, so it has to outlive its use
    // here.
    if (mode == 1) m_pRecord = record;
    for (int i = 1; i <= 6; ++i)
        SelectionPage(i)->TransferSettings(record, mode);
    m_Summation.TransferSettings(record, mode);
}

void CIndicatorWndsCtrl::SetOptimizeIndicators(int flag)
{
    m_Summation.SetOptimizedNotice(flag);
}

// Page 1 is left out, and the summation likewise lists the moving averages whatever columns exist.
// The data mask and security type must be set before this runs, since the rebuild reads them.
void CIndicatorWndsCtrl::RefreshAvailability()
{
    for (int i = 2; i <= 6; ++i)
        SelectionPage(i)->EnableByData();
    m_Summation.Rebuild();
}

LRESULT CIndicatorWndsCtrl::OnDataLoaded(WPARAM, LPARAM)
{
    RefreshAvailability();
    return 0;
}

LRESULT CIndicatorWndsCtrl::OnAutoSelectMessage(WPARAM, LPARAM)
{
    OnAutoSelect();
    return 0;
}

void CIndicatorWndsCtrl::OnAutoSelect()
{
    for (int i = 1; i <= 5; ++i)
        SelectionPage(i)->AutoSelect();
    // The record itself is restricted here, not a copy, so its raw columns may change; page 6 and
    // the summation are reloaded to show that.
    if (m_pRecord && m_pRecord->InputMode == 1) RestrictToCatalogue(*m_pRecord);
    m_Page6.TransferSettings(m_pRecord, 1);
    m_Summation.TransferSettings(m_pRecord, 1);
    CQXMessageBox::ShowMessage("Indicators Selected", "ZEVA", "", static_cast<UINT>(-1), 300);
}

void CIndicatorWndsCtrl::DrawTabItem(const DRAWITEMSTRUCT* item)
{
    if (!item || !item->hDC || item->itemID >= static_cast<UINT>(kIndicatorPageCount)) return;
    const TTabFace& face = kTabs[item->itemID];
    const HDC dc = item->hDC;
    CRect rect(item->rcItem);
    HFONT bold = nullptr;
    HGDIOBJ previous = nullptr;
    if (item->itemState == ODS_SELECTED) {
        rect.OffsetRect(0, kSelectedDrop);
        LOGFONT font{};
        // The tab's current font is copied and made heavier, 400 becoming 900. If that fails, the
        // text is drawn in the normal font.
        if (::GetObject(GetCurrentObject(dc, OBJ_FONT), sizeof font, &font)) {
            font.lfWeight += kSelectedWeightGain;
            font.lfUnderline = TRUE;
            bold = CreateFontIndirect(&font);
            if (bold) previous = ::SelectObject(dc, bold);
        }
    }
    const int mode = SetBkMode(dc, TRANSPARENT);
    const COLORREF old = SetTextColor(dc, face.Text == kSchemeText ? m_Scheme.Darkest : face.Text);
    DrawText(dc, face.Drawn, -1, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SetTextColor(dc, old);
    SetBkMode(dc, mode);
    // A font has to be out of the device context before it is deleted.
    if (bold) {
        ::SelectObject(dc, previous);
        DeleteObject(bold);
    }
}

CString CIndicatorWndsCtrl::GetSummaryText() const
{
    CString text;
    if (!m_pRecord) return text;
    for (const auto& e : kIndicatorCatalogue) {
        if (!m_pRecord->IsSelected(e.Number)) continue;
        if (!text.IsEmpty()) text += ", ";
        text += e.SummationName;
    }
    return text;
}

void CIndicatorWndsCtrl::OnSysColorChange()
{
    CColorScheme scheme(kLightFactor, kDarkFactor);
    scheme.EnsureBuilt(0, nullptr);
    // With m_bFixedColors set the present scheme stays, and an unchanged scheme saves the repaint.
    if (!m_bFixedColors && !(scheme == m_Scheme)) {
        m_Scheme = scheme;
        ApplyColors();
    }
    Default();
}
