#include "graphs/LastSaleDlg.h"

#include <cstdlib>
#include <vector>

#include "foundation/base/StringHelpers.h"
#include "foundation/market/SymbolRules.h"
#include "foundation/time/MarketCalendar.h"
#include "graphs/GraphHelpers.h"
#include "graphs/GraphsResource.h"
#include "platform/core/Clock.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/ImageList.h"
#include "platform/module/Profile.h"
#include "portfolio/PortfolioInvestment.h"
#include "uilib/ColorScheme.h"

namespace {

constexpr int kOtherSource = 0;
constexpr int kForexType = 4;
constexpr int kLastSaleMillisecondsCode = 12;
constexpr int kPriceColumnPadding = 3;

// The number a shares cell shows ("12,345" is 12345).
int CellNumber(const CString& text)
{
    CString digits;
    for (int i = 0; i < text.GetLength(); ++i)
        if ((text[i] >= '0' && text[i] <= '9') || text[i] == '-') digits += text[i];
    return std::atoi(digits);
}

} // namespace

bool HasFractionalTime(const TFinancialQuote& quote)
{
    return quote.QuoteTime.Get().GetFraction() != 0.0;
}

BEGIN_MESSAGE_MAP(CLastSaleDlg, CAdvDlgsBase)
ON_WM_CONTEXTMENU()
ON_WM_SIZE()
ON_COMMAND(ID_LASTSALE_ONLYCHANGE, &CLastSaleDlg::OnOnlyShowChange)
ON_COMMAND(ID_RT_SHOWMILLISECONDS, &CLastSaleDlg::OnShowMilliseconds)
END_MESSAGE_MAP()

CLastSaleDlg::CLastSaleDlg(const CString& title, CZEVAProgMngr* programManager,
                           CZEVAPortfolioInvestment* investment, int priceFormat, int placementFlag,
                           int marketTime, CWnd* parent)
    : CAdvDlgsBase(kKind, "CLastSaleDlg", title, IDD_LASTSALE_DLG, UM_LASTSALECLOSED, programManager,
                   investment, parent, marketTime, priceFormat, kMinWidth, -1, 1, 0)
{
    m_nContextMenuId = IDR_LASTSALE_MENU;
    m_LastTime = CTimeEx(CTime(QxNow()));
    if (!Create(IDD_LASTSALE_DLG, parent)) {
        CreationFailed();
        return;
    }
    ApplyRealTimeCaption();
    m_OtherLists.push_back(&m_List);
    ApplyColorScheme();
    if (HICON icon = ::LoadIcon(AfxFindResourceHandle(), MAKEINTRESOURCE(IDI_REALTIME_DLG)))
        SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    SetWindowText(title.IsEmpty() ? CString("Trend Details") : title + " : Last Sale");

    RecordInitialClientSize();
    m_bShowTimeInMilliseconds = static_cast<int>(GetProfileInt(kSection, kShowMillisecondsEntry, 0));
    BuildPositionKey("%s-LS-%i");
    RestoreOrShow(placementFlag);

    m_pImages = MakeMaskedImageList(IDB_LIST_ROWHEIGHT, 17, 17);
    if (m_pImages) m_List.SetImageList(m_pImages.get(), LVSIL_SMALL);
    m_List.SetExtendedStyle(m_List.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    m_List.Invalidate();
    SetupColumns();
    m_bCreated = TRUE;
}

CLastSaleDlg::~CLastSaleDlg()
{
    // The workers must stop before the windows and this class's members go, since their quotes
    // reach m_List through the OnLevel1Quote override.
    StopWorkers(TRUE);
    if (::IsWindow(m_hWnd)) DestroyWindow();
    if (m_List.GetSafeHwnd()) m_List.DestroyWindow();
}

void CLastSaleDlg::DoDataExchange(CDataExchange* pDX)
{
    CAdvDlgsBase::DoDataExchange(pDX);
    BindListControl(m_List, IDC_LASTSALE_LIST);
}

void CLastSaleDlg::SetupColumns()
{
    m_List.DeleteAllColumns();
    CRect client;
    m_List.GetClientRect(&client);
    const int w = client.Width();
    const int type = m_pInvestment ? m_pInvestment->SecurityType : 0;
    // The last column takes what rounding leaves, so the widths add up to the client width: 200
    // pixels give 60, 60 and 80 here, or 70 and 130 without Shares.
    if (!IsFutureOrForexType(type)) {
        const int part = static_cast<int>(0.3 * w);
        m_List.InsertColumn(0, "Time", LVCFMT_CENTER, part);
        m_List.InsertColumn(1, "Shares", LVCFMT_RIGHT, part);
        m_List.InsertColumn(2, "Price", LVCFMT_RIGHT, w - 2 * part);
        return;
    }
    const int part = static_cast<int>(0.35 * w);
    m_List.InsertColumn(0, "Time", LVCFMT_CENTER, part);
    m_List.InsertColumn(1, "Price", LVCFMT_RIGHT, w - part);
    m_bNoVolume = TRUE;
    m_bFiveDecimals = type == kForexType;
}

void CLastSaleDlg::OnLevel1Quote(const TFinancialQuote* quote)
{
    if (!quote || m_bCloseNotified) return;
    // Quotes from the real-time feed must be priced sales; source 0 passes as it is, and other
    // sources are ignored.
    if (quote->QuoteSource == kRealTimeFeedSource) {
        if (IsPricedSale(*quote)) AddSale(*quote);
    } else if (quote->QuoteSource == kOtherSource) {
        AddSale(*quote);
    }
}

void CLastSaleDlg::TrackVolume(const TFinancialQuote& q)
{
    if (q.QuoteStatusC == 0) {
        m_nRunningVolume = q.Volume;
        return;
    }
    if (m_nRunningVolume == 0) {
        m_nRunningVolume = q.Volume;
        m_nBaseVolume = q.Volume - q.TradeVolume;
    }
    // A trade adds its size while the reported total keeps up with the running one; a lower total
    // replaces it. From 1050, a trade of 30 gives 1080 if the quote reports 1080, but 1040 if it
    // reports 1040.
    if (q.Volume >= m_nRunningVolume)
        m_nRunningVolume += q.TradeVolume;
    else
        m_nRunningVolume = q.Volume;
}

CString CLastSaleDlg::FormatSaleTime(const CTimeEx& time) const
{
    const CTimeEx shown = m_bMarketTime == 1 ? ApplyMarketTimeOffsetEx(time) : time;
    if (m_bFraction && m_bShowTimeInMilliseconds == 1) return shown.Format("%H:%M:%S.f");
    return shown.GetTime().Format("%H:%M:%S");
}

CString CLastSaleDlg::FormatSalePrice(float price) const
{
    if (m_bPriceFormat == 1 && m_pInvestment) return m_pInvestment->FormatPrice(price, 0);
    CString text;
    text.Format(m_bFiveDecimals ? "%0.5f" : "%0.4f", price);
    return text;
}

void CLastSaleDlg::RefreshTopRow(const CTimeEx& time)
{
    if (m_List.GetItemCount() < 1) return;
    // In no-volume mode column 1 is the price and must not be overwritten. Otherwise the cell
    // shows the shares since the base: running 5200 and base 4700 show 500.
    if (!m_bNoVolume)
        m_List.SetItemText(0, 1, FormatWithThousands(std::abs(m_nRunningVolume - m_nBaseVolume)));
    m_List.SetItemText(0, 0, FormatSaleTime(time));
}

void CLastSaleDlg::AddSale(const TFinancialQuote& q)
{
    if (m_bCloseNotified || !m_List.GetSafeHwnd()) return;
    CDataLock lock(*this);
    const bool trade = q.QuoteStatusC != 0;
    // A feed quote that repeats the last accepted trade number, or has no trade size, is dropped.
    // The test must come before m_LastQuote is replaced, or the numbers would match for every
    // quote.
    if (q.QuoteSource == kRealTimeFeedSource &&
        !(trade && q.TradeVolume != 0 && q.NumTrades != m_LastQuote.NumTrades))
        return;
    m_LastQuote = q;
    m_bFraction = HasFractionalTime(q);
    TrackVolume(q);
    const CTimeEx time = q.QuoteTime.Get();
    const bool hasLast = m_fLastPrice != -1.0f;
    const auto refreshOnly = [&] {
        if (!trade) return;
        m_LastTime = time;
        RefreshTopRow(m_LastTime);
    };
    // No new row for a fractional-time quote that is no trade, nor for an unchanged price when
    // just changes are wanted; a trade still moves the top row's time and share count on.
    if ((m_bFraction && !trade) || (m_bOnlyShowChange && hasLast && q.Last == m_fLastPrice)) {
        refreshOnly();
        return;
    }
    if (q.Volume < 1 && q.TradeVolume < 1) {
        if (!IsFutureOrForexType(m_pInvestment ? m_pInvestment->SecurityType : 0)) {
            refreshOnly();
            return;
        }
        if (!m_bNoVolume) {
            m_bNoVolume = TRUE;
            m_List.DeleteColumn(1);
        }
    }
    // Trimming from the bottom drops the oldest sales. It comes before the insert, so at a limit
    // of 20 the list goes from 20 to 19 and back to 20.
    while (m_nRows >= m_nMaxRows && m_List.GetItemCount() > 0) {
        m_List.DeleteItem(m_List.GetItemCount() - 1);
        --m_nRows;
    }
    // A new price flips the row shade, so neighbouring sales at one price share a background. The
    // trend colour holds until the next change; until the first change it is the initial row
    // colour.
    if (hasLast && q.Last != m_fLastPrice) {
        m_nDirection = q.Last >= m_fLastPrice ? 1 : -1;
        m_crRow = m_crRow == kRowColorA ? kRowColorB : kRowColorA;
        m_crTrend = m_nDirection > 0 ? kRiseColor : kFallColor;
    }
    m_fLastPrice = q.Last;
    m_LastTime = time;
    m_List.InsertItemWithColors(0, FormatSaleTime(time), m_crText, m_crRow);
    m_List.SetItemTextWithColors(0, m_bNoVolume ? 1 : 2, FormatSalePrice(q.Last), m_crText,
                                 BlendColors(m_crTrend, m_crRow, kTrendBlend));
    // When showing only changes, the base leaves this trade out so that refreshes add to it: total
    // 5000 with a trade of 300 gives base 4700, and 200 more at the same price shows 500.
    m_nBaseVolume = q.Volume - (m_bOnlyShowChange ? q.TradeVolume : 0);
    if (!m_bNoVolume)
        m_List.SetItemTextWithColors(0, 1, FormatWithThousands(q.TradeVolume >= 1 ? q.TradeVolume : q.Volume),
                                     m_crText, m_crRow);
    m_List.RedrawItems(0, 0);
    ++m_nRows;
}

void CLastSaleDlg::FillFromBuffer(const TFinancialQuote* quotes, int count, int maxRows)
{
    CDataLock lock(*this);
    m_nMaxRows = maxRows;
    const int n = std::min(count, maxRows);
    if (!quotes || !m_List.GetSafeHwnd() || m_List.GetItemCount() > 0 || n <= 0) return;
    const TFinancialQuote& newest = quotes[0];
    if (HasFractionalTime(newest) || newest.QuoteSource == kRealTimeFeedSource) {
        if (!IsPricedSale(newest)) return;
        std::vector<const TFinancialQuote*> sales;
        const TFinancialQuote* at = quotes;
        const TFinancialQuote* end = quotes + count;
        // The ten extra sales allow for some that AddSale drops or folds into the top row.
        while (static_cast<int>(sales.size()) < maxRows + 10 && FindNextSale(&at, end)) {
            sales.push_back(at);
            ++at;
        }
        for (auto it = sales.rbegin(); it != sales.rend(); ++it)
            AddSale(**it);
        return;
    }
    // The buffer runs newest first, so going backwards leaves the newest quote on top. AddSale
    // takes the data lock again, which therefore must allow re-entry by the same thread.
    for (int i = n - 1; i >= 0; --i)
        AddSale(quotes[i]);
}

void CLastSaleDlg::Clear()
{
    CDataLock lock(*this);
    if (m_List.GetSafeHwnd()) m_List.DeleteAllItems();
    m_nRows = 0;
}

void CLastSaleDlg::SetMarketTime(int marketTime)
{
    if (marketTime == m_bMarketTime) return;
    SetMarketTimeFlag(marketTime);
    // The cells hold finished text in the old time base, so the rows are dropped rather than
    // converted.
    Clear();
}

void CLastSaleDlg::SetShowTimeInMilliseconds(int on)
{
    m_bShowTimeInMilliseconds = on;
}

void CLastSaleDlg::FitPriceColumn()
{
    if (!m_bNoVolume || !m_List.GetSafeHwnd()) return;
    const int before = m_List.GetColumnWidth(1);
    // Autosizing is the way to learn the contents' width; the wider of old and new then wins. 130
    // before and 90 for the contents end at 133.
    m_List.SetColumnWidth(1, LVSCW_AUTOSIZE);
    m_List.SetColumnWidth(1, std::max(before, m_List.GetColumnWidth(1)) + kPriceColumnPadding);
}

void CLastSaleDlg::ToggleOnlyShowChangeInPrice()
{
    CDataLock lock(*this);
    m_bOnlyShowChange = !m_bOnlyShowChange;
    if (!m_bOnlyShowChange || m_bNoVolume || m_List.GetItemCount() < 1) return;
    // Rebases the counters on the figure in the top row, so that it goes on counting from there:
    // total 5000 with 300 shown gives base 4700.
    m_nRunningVolume = m_LastQuote.Volume;
    m_nBaseVolume = m_LastQuote.Volume - CellNumber(m_List.GetItemText(0, 1));
}

void CLastSaleDlg::ToggleShowTimeInMilliseconds()
{
    m_bShowTimeInMilliseconds = m_bShowTimeInMilliseconds ? 0 : 1;
    // The choice is stored and reported to the parent; rows already listed keep their text.
    WriteProfileInt(kSection, kShowMillisecondsEntry, m_bShowTimeInMilliseconds);
    PostToParent(UM_ADVGRAPHOPTION, kLastSaleMillisecondsCode, m_bShowTimeInMilliseconds);
}

void CLastSaleDlg::OnOnlyShowChange()
{
    ToggleOnlyShowChangeInPrice();
}

void CLastSaleDlg::OnShowMilliseconds()
{
    ToggleShowTimeInMilliseconds();
}

void CLastSaleDlg::OnContextMenu(CWnd* pWnd, CPoint point)
{
    const BOOL tracked = TrackContextMenu(point, [this](CMenuExt& popup) {
        if (m_bOnlyShowChange)
            ::CheckMenuItem(popup.GetSafeHmenu(), ID_LASTSALE_ONLYCHANGE, MF_BYCOMMAND | MF_CHECKED);
        if (m_bShowTimeInMilliseconds)
            ::CheckMenuItem(popup.GetSafeHmenu(), ID_RT_SHOWMILLISECONDS, MF_BYCOMMAND | MF_CHECKED);
        if (OnlineBrokerage() == 0) popup.RemoveMenu(kTradePopupPosition, MF_BYPOSITION);
    });
    if (!tracked && m_bCreated) CAdvDlgsBase::OnContextMenu(pWnd, point);
}

void CLastSaleDlg::OnSize(UINT type, int cx, int cy)
{
    Default();
    (void)type;
    FollowClientSize(m_List, cx, cy);
}
