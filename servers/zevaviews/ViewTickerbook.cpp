/*
 * Shows the open security's price bars in one list that fills the view and follows the view's
 * size, colours and file events. Creation attaches the controls, colours and sizes the list, links
 * it to the program's data and then to the investment, and loads it when the data has entries. The
 * investment handle passes from the view to the list in LinkListInvestment, which must therefore
 * run after the base class has linked the view. Clearing a file detaches the list again, and a
 * change of display settings only recomputes its decimals.
 */
#include "servers/zevaviews/ViewTickerbook.h"

#include <algorithm>

#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "interfaces/ITickerbook.h"
#include "platform/core/WinMessages.h"
#include "portfolio/PortfolioInvestment.h"
#include "servers/zevaviews/ZEVAViewsResource.h"
#include "uilib/MenuExt.h"

namespace {

// Pixels from the view's top left corner at which a context menu opened from the keyboard appears.
constexpr int kDataMenuOffset = 5;

} // namespace

BEGIN_MESSAGE_MAP(CViewTickerbook, CViewsBase)
ON_WM_CONTEXTMENU()
ON_WM_SHOWWINDOW()
ON_WM_SYSCOLORCHANGE()
ON_COMMAND(ID_TICKERBOOK_CUSTOMIZE, &CViewTickerbook::OnCustomize)
ON_MESSAGE(UM_FILECLEARED, &CViewTickerbook::OnFileCleared)
ON_MESSAGE(UM_FILEINITIALIZED, &CViewTickerbook::OnFileOpened)
ON_MESSAGE(UM_DISPLAYSETTINGSCHANGED, &CViewTickerbook::OnDisplaySettingsChanged)
END_MESSAGE_MAP()

CViewTickerbook::CViewTickerbook() : CViewsBase("CViewTickerbook", IDD_VIEW_TICKERBOOK)
{
    // m_List already holds a pointer to these settings, so they get their defaults here, before
    // any window exists that could draw from them.
    m_Settings.ResetToDefaults();
    m_ListFont.CreateFont(15, 0, 0, 0, 550, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "Arial");
}

CViewTickerbook::~CViewTickerbook()
{
    // The window goes while the derived members still exist. Left to the base destructor, it would
    // outlive m_List, which is attached to one of its child controls.
    if (GetSafeHwnd()) DestroyWindow();
}

std::unique_ptr<CViewsBase> CViewTickerbook::MakeView(const TViewCreateArgs& args)
{
    auto view = std::make_unique<CViewTickerbook>();
    if (!view->Create(args.parent, args.viewArea, args.container, args.progMngr)) return nullptr;
    return view;
}

void CViewTickerbook::DoDataExchange(CDataExchange* pDX)
{
    CViewsBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TICKERBOOK_LIST, m_List);
}

int CViewTickerbook::ListDecimals() const
{
    CZEVAProgMngr* progMngr = GetProgMngr();
    // The larger count wins: a program precision of 2 and an investment with 4 decimals give 4,
    // while 4 and 2 also give 4. Without an investment the program's value stands, and without a
    // program manager it is 4.
    int decimals = progMngr ? progMngr->m_nDecimalPrecision : 4;
    CZEVAPortfolioInvestment::WithInvestment(m_hInvestment, [&](CZEVAPortfolioInvestment& investment) {
        // The quote record is packed: its field is read by value.
        const int own = investment.CurrentQuote.PriceFormat.Decimals;
        decimals = std::max(decimals, own);
    });
    return decimals;
}

void CViewTickerbook::LinkListInvestment()
{
    m_List.m_hInvestment = m_hInvestment;
    // The fraction flag counts only with a linked investment, so a flag left over from an earlier
    // one cannot reach the list.
    m_List.m_bFraction = m_hInvestment ? m_bInvestmentFraction : FALSE;
    m_List.SetDecimals(ListDecimals());
}

BOOL CViewTickerbook::Create(CWnd* parent, CWnd* viewArea, CCOMContainer* container, CZEVAProgMngr* progMngr)
{
    // A second call returns early, so the list is not added to m_OtherLists twice.
    if (m_bCreated) return TRUE;
    CRect designed;
    if (!CViewsBase::Create(parent, viewArea, container, progMngr, &designed)) return FALSE;
    m_List.SetListFont(&m_ListFont);
    m_List.m_crOddRow = GetRowColor(1);
    m_List.SetDecimals(ListDecimals());
    m_List.Invalidate();
    // The list must be registered before ApplyColorScheme runs, or that pass would not find it
    // among the view's lists.
    m_OtherLists.push_back(&m_List);
    ApplyColorScheme();
    m_List.LinkData(progMngr, container);
    CRect now;
    GetClientRect(&now);
    // The list is grown by the difference between the actual client area and the designed one:
    // designed 400 by 300 and now 640 by 420 adds 240 and 120.
    ResizeList(now.Width() - designed.Width(), now.Height() - designed.Height());
    m_bCreated = TRUE;
    // This order is needed: LinkListInvestment copies the handle and the fraction flag that
    // LinkInvestment sets on the view.
    LinkInvestment();
    LinkListInvestment();
    int entries = 0;
    if (container && container->m_pTickerbook && SUCCEEDED(container->m_pTickerbook->get_Entries(&entries)) &&
        entries > 0)
        m_List.Reload();
    return TRUE;
}

void CViewTickerbook::ResizeList(int nXDif, int nYDif)
{
    if (!m_List.GetSafeHwnd() || (nXDif == 0 && nYDif == 0)) return;
    CRect r;
    m_List.GetWindowRect(&r);
    ScreenToClient(&r);
    // The clamp keeps a strong shrink from giving a negative size: a width of 100 with a change of
    // -130 becomes 0.
    m_List.MoveWindow(r.left, r.top, std::max(r.Width() + nXDif, 0), std::max(r.Height() + nYDif, 0), TRUE);
}

BOOL CViewTickerbook::ResizeView(int nXDif, int nYDif, BOOL bRedraw)
{
    if (bRedraw) CViewsBase::Resize(nXDif, nYDif);
    ResizeList(nXDif, nYDif);
    return TRUE;
}

BOOL CViewTickerbook::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    CHeaderCtrl* listHeader = m_List.GetSafeHwnd() ? m_List.GetHeaderCtrl() : nullptr;
    if (header && listHeader && header->hwndFrom == listHeader->GetSafeHwnd() &&
        header->code == HDN_ENDTRACK) {
        // The width is saved only when the drag has ended and the mask says that cxy is filled in;
        // without HDI_WIDTH that field has no meaning. The message still goes on to the base
        // class.
        const auto* track = reinterpret_cast<const NMHEADER*>(lParam);
        if (track->pitem && (track->pitem->mask & HDI_WIDTH))
            m_List.SaveColumnWidth(track->iItem, track->pitem->cxy);
    }
    return CViewsBase::OnNotify(wParam, lParam, pResult);
}

void CViewTickerbook::OnContextMenu(CWnd*, CPoint point)
{
    // A context menu opened from the keyboard arrives with the point (-1, -1), so a place inside
    // the view is used instead.
    if (point.x == -1 && point.y == -1) {
        point = CPoint(0, 0);
        ClientToScreen(&point);
        point.Offset(kDataMenuOffset, kDataMenuOffset);
    }
    InitMenuStyle(&m_MenuStyle);
    CMenuExt menu(&m_MenuStyle, FALSE);
    if (!menu.LoadMenu(IDR_TICKERBOOK_MENU)) return;
    CMenuExt* popup = menu.GetSubMenu(0);
    if (!popup) return;
    // TPM_RETURNCMD makes the call return the chosen command, or 0 when the menu is dismissed. The
    // command is posted rather than sent, so it runs after this function has returned and its menu
    // objects are gone.
    const UINT command = static_cast<UINT>(::TrackPopupMenu(
        popup->GetSafeHmenu(), TPM_RIGHTBUTTON | TPM_RETURNCMD, point.x, point.y, 0, m_hWnd, nullptr));
    if (command) PostMessage(WM_COMMAND, MAKEWPARAM(command, 0), 0);
}

void CViewTickerbook::OnCustomize()
{
    try {
        m_List.Customize();
    } catch (const _com_error&) {
        // Without the security data the list stays as it is.
    }
}

void CViewTickerbook::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CViewsBase::OnShowWindow(bShow, nStatus);
    if (bShow && m_List.GetSafeHwnd()) m_List.Invalidate();
}

void CViewTickerbook::OnSysColorChange()
{
    CViewsBase::OnSysColorChange();
    if (m_List.GetSafeHwnd())
        if (CHeaderCtrlExt* header = m_List.GetHeaderCtrlExt()) ApplyColorsToControl(header, FALSE);
}

LRESULT CViewTickerbook::OnFileCleared(WPARAM wParam, LPARAM lParam)
{
    CViewsBase::OnFileCleared(wParam, lParam);
    // The list has its own copy of the handle, which the base class's clearing does not touch, so
    // it is reset here.
    m_List.m_hInvestment = 0;
    m_List.m_bFraction = FALSE;
    return 0;
}

LRESULT CViewTickerbook::OnFileOpened(WPARAM wParam, LPARAM lParam)
{
    // The base class goes first because LinkListInvestment passes on the view's investment
    // members.
    CViewsBase::OnFileInitialized(wParam, lParam);
    LinkListInvestment();
    m_List.Invalidate();
    return 0;
}

LRESULT CViewTickerbook::OnDisplaySettingsChanged(WPARAM, LPARAM)
{
    m_List.SetDecimals(ListDecimals());
    m_List.Invalidate();
    return 0;
}
