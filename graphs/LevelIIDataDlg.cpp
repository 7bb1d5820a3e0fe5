#include "graphs/LevelIIDataDlg.h"

#include <algorithm>
#include <cstring>

#include "foundation/base/NumberFormat.h"
#include "foundation/market/SymbolRules.h"
#include "foundation/system/COMContainer.h"
#include "foundation/time/MarketCalendar.h"
#include "foundation/time/MarketTimeFrame.h"
#include "graphs/GraphsResource.h"
#include "platform/core/Clock.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/ImageList.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/module/Profile.h"
#include "portfolio/PortfolioInvestment.h"
#include "uilib/WindowLayout.h"

namespace {

constexpr int kIQFeedProvider = 1;
constexpr int kBookColumns = 3;
constexpr int kScrollBarControlWidth = 15;
// FillBook lists bids above the first bound and asks below the second; a price outside them ends
// its list.
constexpr float kLowestBid = 0.0001f;
constexpr float kHighestAsk = 199999.98f;
constexpr int kLevelIIMillisecondsCode = 13;
constexpr int kHeaderRows = 7;
constexpr int kHeaderSpacer = 5;
constexpr LPCSTR kNoAccountText = "Level II Data\nRequires Streaming\nData Account";
constexpr LPCSTR kClosedText = "Level II Data\nCurrently Not Available\nfor this Symbol";
constexpr LPCSTR kNotAvailableText = "Level II Data\nNot Available\nfor this Symbol";

// The header's labels, columns 0 and 3 of each row.
constexpr LPCSTR kHeaderLabels[kHeaderRows][2] = {
    {"Last:", "Time:"}, {"Change:", "Change%:"},    {"High:", "Low:"},        {"Open:", "Volume:"},
    {"Bid:", "Ask:"},   {"Bid Size:", "Ask Size:"}, {"Spread:", "Last Vol:"},
};

COLORREF ChangeColor(double value)
{
    return value > 0 ? CLevelIIDataDlg::kGain : value < 0 ? CLevelIIDataDlg::kLoss : RGB(0, 0, 0);
}

CString IntText(int value)
{
    CString text;
    text.Format("%i", value);
    return text;
}

bool SameMarketMaker(const TLevelIIQuote& a, const TLevelIIQuote& b)
{
    // All four bytes count, including any zero padding after a shorter id, so ids must be padded
    // alike to match.
    return std::memcmp(a.MMID, b.MMID, 4) == 0;
}

CString MarketMakerText(const TLevelIIQuote& record)
{
    // An id that fills all four bytes needs no terminating zero, because the length is capped at
    // four.
    return CString(record.MMID, static_cast<int>(strnlen(record.MMID, 4)));
}

} // namespace

// Lowest ask first, the earlier time first among equals, and zero, meaning no ask, after every
// real price: 10.05, 0 and 10.02 become 10.02, 10.05 and 0. Without the zero rule FillBook would
// stop at its first record.
bool CompareAsks(const TLevelIIQuote& a, const TLevelIIQuote& b)
{
    if (a.Ask == b.Ask) return a.AskTime < b.AskTime;
    if (a.Ask == 0.0f) return false;
    if (b.Ask == 0.0f) return true;
    return a.Ask < b.Ask;
}

// Highest bid first, with the same tie rule and zeros at the end: 9.98, 0 and 10.00 become 10.00,
// 9.98 and 0.
bool CompareBids(const TLevelIIQuote& a, const TLevelIIQuote& b)
{
    if (a.Bid == b.Bid) return a.BidTime < b.BidTime;
    if (a.Bid == 0.0f) return false;
    if (b.Bid == 0.0f) return true;
    return a.Bid > b.Bid;
}

BEGIN_MESSAGE_MAP(CLevelIIDataDlg, CAdvDlgsBase)
ON_COMMAND(ID_RT_SHOWMILLISECONDS, &CLevelIIDataDlg::OnShowTimeInMilliseconds)
ON_WM_CONTEXTMENU()
ON_WM_DESTROY()
ON_WM_SIZE()
END_MESSAGE_MAP()

CLevelIIDataDlg::CLevelIIDataDlg(const CString& symbol, CZEVAProgMngr* programManager,
                                 CZEVAPortfolioInvestment* investment, CCOMContainer* container,
                                 int restoreFlag, int marketTime, int priceFraction, CWnd* parent)
    : CAdvDlgsBase(kKind, "CLevelIIDataDlg", symbol, IDD_LEVELII_DLG, UM_LEVELIIDLGCLOSED, programManager,
                   investment, parent, marketTime, priceFraction, kMinWidth, kMinHeight, 1, 1),
      m_pContainer(container)
{
    m_MessageFont.CreateFont(16, 0, 0, 0, 600, 0, 0, 0, 0, 0, 0, 0, 16, "Arial");
    m_nContextMenuId = IDR_LEVELII_MENU;
    if (!Create(IDD_LEVELII_DLG, parent)) {
        CreationFailed();
        return;
    }
    ApplyRealTimeCaption();
    SetCaptionButtonOffset(-2, 0);
    if (HICON icon = ::LoadIcon(AfxFindResourceHandle(), MAKEINTRESOURCE(IDI_REALTIME_DLG)))
        SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));

    const CString shown = symbol.IsEmpty() ? m_strSymbol : symbol;
    // The price pattern must be ready before InitHeaderList, which already formats the
    // investment's figures with it.
    GetPriceFormat(GetSecurityTypeFromSymbol(m_strSymbol), m_strSymbol, &m_strPriceFormat,
                   m_pInvestment ? m_pInvestment->LastPrice : 0.0f);
    SetWindowText(shown + " : Level II Data");

    CRect client;
    GetClientRect(&client);
    // OnSize works with differences from this size and ignores messages until the flag is set, so
    // the baseline has to be taken before the placement is restored below.
    m_nLastClientWidth = client.Width();
    m_nLastClientHeight = client.Height();
    m_bClientSizeTaken = TRUE;
    RecordInitialClientSize();

    m_bShowTimeInMilliseconds = static_cast<int>(GetProfileInt(kSection, kShowMillisecondsEntry, 0));
    BuildPositionKey("%s-L2D-%i");

    m_OtherLists.push_back(&m_AskList);
    m_OtherLists.push_back(&m_BidList);
    // Has to be set before InitHeaderList, which paints the header cells with it.
    m_crBack = GetScheme().Lightest;

    // A report list makes its rows at least as tall as its small images, so these image lists set
    // the row heights of the book and the header.
    m_pBookImages = MakeMaskedImageList(IDB_LIST_ROWHEIGHT, 17, 17);
    m_pHeaderImages = MakeMaskedImageList(IDB_HEADER_ROWHEIGHT, 17, 17);
    if (m_pBookImages) {
        m_AskList.SetImageList(m_pBookImages.get(), LVSIL_SMALL);
        m_BidList.SetImageList(m_pBookImages.get(), LVSIL_SMALL);
    }
    if (m_pHeaderImages) m_HeaderList.SetImageList(m_pHeaderImages.get(), LVSIL_SMALL);
    for (CListCtrlExt* list : {&m_AskList, &m_BidList})
        list->SetExtendedStyle(list->GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    for (CListCtrlExt* list : {&m_AskList, &m_BidList, &m_HeaderList})
        list->Invalidate();

    // The columns must exist before the window is restored or shown, because a size change then
    // runs LayoutControls, which reads and sets their widths.
    InitHeaderList();
    InitBookLists();
    ApplyColorScheme();
    m_bCreated = TRUE;

    // With flag 1 the stored placement is used, or the dialog stays hidden if there is no key to
    // look it up by; other flags show it at once.
    if (restoreFlag == 1 && !m_strPositionKey.IsEmpty()) {
        CRect rect;
        GetWindowRect(&rect);
        RestoreWindowPlacement(this, m_strPositionKey, rect, kPlacementSection, -1);
    } else if (restoreFlag == 1) {
        ShowDialog(SW_HIDE);
    } else {
        ShowDialog(SW_SHOW);
    }

    LONG loggedIn = 0;
    // A missing container or ticker book counts as a failed call, so it leads to the same message
    // as a provider that is not logged in.
    const HRESULT asked =
        m_pContainer && m_pContainer->m_pTickerbook
            ? m_pContainer->m_pTickerbook->get_IsDataProviderLoggedIn(kIQFeedProvider, &loggedIn)
            : E_POINTER;
    if (FAILED(asked) || loggedIn == 0) ShowUnavailableMessage(0);
}

CLevelIIDataDlg::~CLevelIIDataDlg()
{
    // Stopping the workers first keeps their callbacks from reaching the lists and arrays while
    // these are torn down.
    StopWorkers(TRUE);
    if (::IsWindow(m_hWnd)) DestroyWindow();
    for (CListCtrlExt* list : {&m_AskList, &m_BidList, &m_HeaderList})
        if (list->GetSafeHwnd()) list->DestroyWindow();
}

void CLevelIIDataDlg::DoDataExchange(CDataExchange* pDX)
{
    CAdvDlgsBase::DoDataExchange(pDX);
    BindListControl(m_AskList, IDC_LEVELII_ASKS);
    BindListControl(m_BidList, IDC_LEVELII_BIDS);
    BindListControl(m_HeaderList, IDC_LEVELII_HEADER);
}

std::vector<TLevelIIQuote> CLevelIIDataDlg::GetAsks()
{
    // The caller gets a copy made under the lock and can read it without holding one. It may
    // contain unused slots, recognisable by an empty MMID, and is sorted only as of the last
    // rebuild.
    CDataLock lock(*this);
    return m_Asks;
}

std::vector<TLevelIIQuote> CLevelIIDataDlg::GetBids()
{
    CDataLock lock(*this);
    return m_Bids;
}

// ---- the header ---------------------------------------------------------------------------------

CLevelIIDataDlg::THeaderValues CLevelIIDataDlg::ValuesOfInvestment() const
{
    THeaderValues v;
    if (!m_pInvestment) return v;
    // Holding the investment's lock for the whole copy keeps the figures consistent with each
    // other; the lock is released on return. Without an investment the default values are
    // returned.
    CSingleLock lock(&m_pInvestment->Lock, TRUE);
    const CInvestment& i = *m_pInvestment;
    v.Last = i.LastPrice;
    v.Change = i.NetChange;
    v.High = i.High;
    v.Low = i.Low;
    v.Open = i.Open;
    v.Volume = i.Volume;
    v.Bid = i.BidPrice;
    v.BidSize = i.BidSize;
    v.Ask = i.AskPrice;
    v.AskSize = i.AskSize;
    v.LastSize = i.TradeVolume;
    v.Time = i.QuoteTime;
    return v;
}

CLevelIIDataDlg::THeaderValues CLevelIIDataDlg::ValuesOfQuote(const TFinancialQuote& q)
{
    THeaderValues v;
    v.Last = q.Last;
    v.Change = q.NetChange;
    v.High = q.High;
    v.Low = q.Low;
    v.Open = q.Open;
    v.Volume = q.Volume;
    v.Bid = q.Bid;
    v.BidSize = q.BidSize;
    v.Ask = q.Ask;
    v.AskSize = q.AskSize;
    v.LastSize = q.TradeVolume;
    v.Time = q.QuoteTime.Get();
    return v;
}

void CLevelIIDataDlg::SetHeaderCell(int row, int column, const CString& text, COLORREF textColor)
{
    m_HeaderList.SetItemTextWithColors(row, column, text, textColor, m_crBack);
}

void CLevelIIDataDlg::InitHeaderList()
{
    m_HeaderList.SetBkColor(m_crBack);
    m_HeaderList.SetEmptyText("");
    // Label, value, spacer, label, value. LayoutControls counts on this order when it stretches
    // columns 1 and 4.
    static constexpr struct {
        int width;
        int format;
    } kColumns[] = {{60, LVCFMT_LEFT},
                    {77, LVCFMT_RIGHT},
                    {kHeaderSpacer, LVCFMT_LEFT},
                    {60, LVCFMT_LEFT},
                    {77, LVCFMT_RIGHT}};
    for (int c = 0; c < 5; ++c)
        m_HeaderList.InsertColumn(c, "", kColumns[c].format, kColumns[c].width);
    for (int r = 0; r < kHeaderRows; ++r) {
        m_HeaderList.InsertItemWithColors(r, kHeaderLabels[r][0], 0, m_crBack);
        m_HeaderList.InitItemCells(r, 0, m_crBack);
        SetHeaderCell(r, 3, kHeaderLabels[r][1]);
        m_HeaderList.SetCellBold(r, 0, TRUE);
        m_HeaderList.SetCellBold(r, 3, TRUE);
    }
    m_HeaderList.SetCellBold(0, 1, TRUE);
    m_HeaderList.SetCellBold(1, 1, TRUE);
    m_HeaderList.SetCellBold(1, 4, TRUE);
    // Starts from the investment's stored figures, so the header has content before the first
    // quote arrives.
    FillHeader(ValuesOfInvestment());
}

CString CLevelIIDataDlg::FormatBookPrice(float price) const
{
    CString text;
    // Fractions need both the flag and an investment to supply the mode and decimals; otherwise
    // the symbol's pattern applies, or two decimals if there is none.
    if (m_bPriceFormat == 1 && m_pInvestment)
        FormatPriceFraction(price, m_pInvestment->FractionMode, m_pInvestment->PriceDecimals, text);
    else
        text.Format(m_strPriceFormat.IsEmpty() ? "%0.2f" : m_strPriceFormat.GetString(), price);
    return text;
}

CString CLevelIIDataDlg::FormatQuoteTime(const CTimeEx& time) const
{
    // The offset goes into a copy made for display; the caller's time stays as it was.
    const CTimeEx shown = m_bMarketTime == 1 ? ApplyMarketTimeOffsetEx(time) : time;
    return FormatTimeOfDay24(shown, 1, m_bShowTimeInMilliseconds == 1 ? 1 : 0);
}

void CLevelIIDataDlg::FillHeader(const THeaderValues& v)
{
    // A side counts as quoted when both its price and its size are positive. If not, its two cells
    // show a dash, and so does the spread, which needs both sides.
    const bool bidValid = v.Bid > 0 && v.BidSize > 0;
    const bool askValid = v.Ask > 0 && v.AskSize > 0;
    // The percentage is taken from the price before the change: last 52 with a change of 2 gives a
    // prior of 50 and 4.00%. A prior of zero gives 0.00% instead of a division by zero.
    const double prior = static_cast<double>(v.Last) - v.Change;
    const double percent = prior != 0.0 ? v.Change / prior * 100.0 : 0.0;
    CString percentText;
    percentText.Format("%0.2f%%", percent);
    SetHeaderCell(0, 1, FormatBookPrice(v.Last), ChangeColor(v.Change));
    SetHeaderCell(1, 1, FormatBookPrice(v.Change), ChangeColor(v.Change));
    SetHeaderCell(1, 4, percentText, ChangeColor(percent));
    SetHeaderCell(2, 1, FormatBookPrice(v.High));
    SetHeaderCell(2, 4, FormatBookPrice(v.Low));
    SetHeaderCell(3, 1, FormatBookPrice(v.Open));
    SetHeaderCell(3, 4, IntText(v.Volume));
    SetHeaderCell(4, 1, bidValid ? FormatBookPrice(v.Bid) : CString("-"));
    SetHeaderCell(5, 1, bidValid ? IntText(v.BidSize) : CString("-"));
    SetHeaderCell(4, 4, askValid ? FormatBookPrice(v.Ask) : CString("-"));
    SetHeaderCell(5, 4, askValid ? IntText(v.AskSize) : CString("-"));
    SetHeaderCell(6, 1, bidValid && askValid ? FormatBookPrice(v.Ask - v.Bid) : CString("-"));
    SetHeaderCell(6, 4, v.LastSize > 0 ? IntText(v.LastSize) : CString("-"));
    SetHeaderCell(0, 4, FormatQuoteTime(v.Time));
}

void CLevelIIDataDlg::SetMarketTimeMode(int marketTime)
{
    if (marketTime == m_bMarketTime) return;
    SetMarketTimeFlag(marketTime);
    // Of the header cells just the time depends on this flag, so the others are left alone.
    SetHeaderCell(0, 4, FormatQuoteTime(ValuesOfInvestment().Time));
}

// ---- the book -----------------------------------------------------------------------------------

void CLevelIIDataDlg::InitBookLists()
{
    m_AskList.SetEmptyText("No Asks to Show");
    m_BidList.SetEmptyText("No Bids to Show");
    m_AskList.InsertColumn(0, "MMID", LVCFMT_LEFT, 40);
    m_AskList.InsertColumn(1, "Ask", LVCFMT_RIGHT, 40);
    m_AskList.InsertColumn(2, "Size", LVCFMT_RIGHT, 40);
    m_BidList.InsertColumn(0, "MMID", LVCFMT_LEFT, 40);
    m_BidList.InsertColumn(1, "Bid", LVCFMT_RIGHT, 40);
    m_BidList.InsertColumn(2, "Size", LVCFMT_RIGHT, 40);
    // Replaces the provisional 40 pixel widths set above with ones that fit the client area.
    FitBookColumns(m_AskList);
    FitBookColumns(m_BidList);
}

void CLevelIIDataDlg::FitBookColumns(CListCtrlExt& list)
{
    if (!list.GetSafeHwnd()) return;
    CRect client;
    list.GetClientRect(&client);
    int w = client.Width();
    // A hidden window is treated as if the scroll bar were needed, whatever the number of rows, so
    // room is kept for it.
    const bool hidden = !IsWindowVisible();
    // The room the vertical scroll bar takes once the rows no longer fit.
    if ((list.GetItemCount() > 0 || hidden) &&
        (list.ApproximateViewRect(CSize(-1, -1), -1).cy > client.Height() || hidden)) {
        if (const CWnd* bar = GetBookScrollBar(list)) {
            // A replacement scroll bar takes a fixed width, or nothing while its window has no
            // width; without one the system's scroll bar width is used.
            CRect r;
            bar->GetWindowRect(&r);
            w -= r.Width() != 0 ? kScrollBarControlWidth : 0;
        } else {
            w -= GetSystemMetrics(SM_CXVSCROLL);
        }
    }
    // Three equal columns unless the MMID column would pass its cap; then the other two share the
    // rest. The last one takes the rounding remainder: 136 pixels give 45, 45 and 46 if 45 is
    // within the cap.
    int mmid = w / kBookColumns;
    int other = mmid;
    if (mmid > kMaxMMIDWidth) {
        mmid = kMaxMMIDWidth;
        other = (w - kMaxMMIDWidth) / (kBookColumns - 1);
    }
    list.SetColumnWidth(0, mmid);
    list.SetColumnWidth(1, other);
    list.SetColumnWidth(2, w - (kBookColumns - 2) * other - mmid);
}

void CLevelIIDataDlg::OnLevel1Quote(const TFinancialQuote* quote)
{
    if (!quote) return;
    CDataLock lock(*this);
    // In a run of quotes each one replaces the one before, so the header is drawn once, from the
    // newest, when OnLevel1QuotesDone is called.
    m_LatestQuote = *quote;
    m_bHaveLatestQuote = TRUE;
}

void CLevelIIDataDlg::OnLevel1QuotesDone()
{
    CDataLock lock(*this);
    if (m_bHaveLatestQuote && m_HeaderList.GetSafeHwnd()) FillHeader(ValuesOfQuote(m_LatestQuote));
}

void CLevelIIDataDlg::OnLevel2Update(const TLevelIIQuote* record)
{
    if (!record) return;
    CDataLock lock(*this);
    // Finds the slot for this market maker: its own, else the first unused one, else a new one at
    // the end. A null result, when the queue stops during the search or memory runs out, means the
    // record is not stored in that array.
    const auto slotOf = [this, record](std::vector<TLevelIIQuote>& records) -> TLevelIIQuote* {
        for (TLevelIIQuote& r : records) {
            if (!IsLevel2QueueActive()) return nullptr;
            if (SameMarketMaker(r, *record)) return &r;
        }
        // Looking for a free slot has to wait until the whole array was searched for the id. After
        // sorting, an unused slot can stand before the maker's own record, and taking it would
        // list the maker twice.
        for (TLevelIIQuote& r : records)
            if (r.MMID[0] == '\0') return &r;
        const size_t first = records.size();
        try {
            records.resize(first + kArrayGrowth);
        } catch (...) {
            // The array keeps what it has; this market maker is not stored in it.
            return nullptr;
        }
        // The address is taken after the resize, which may have moved the array.
        return &records[first];
    };
    // Both arrays get the full record because each is sorted by its own side. A price that has
    // become zero overwrites the old one and so drops out of that list.
    if (TLevelIIQuote* ask = slotOf(m_Asks)) *ask = *record;
    if (TLevelIIQuote* bid = slotOf(m_Bids)) *bid = *record;
}

void CLevelIIDataDlg::OnLevel2UpdatesDone()
{
    RebuildBook();
}

void CLevelIIDataDlg::FillBook(CListCtrlExt& list, const std::vector<TLevelIIQuote>& records, bool asks)
{
    const auto price = [asks](const TLevelIIQuote& r) { return asks ? r.Ask : r.Bid; };
    const auto listed = [asks](float p) { return asks ? p > 0.0f && p < kHighestAsk : p > kLowestBid; };
    int row = 0;
    int level = 0;
    float previous = records.empty() ? 0.0f : price(records.front());
    for (const TLevelIIQuote& r : records) {
        const float p = price(r);
        // Everything after the first unlisted price is unlisted too, thanks to the sort order, so
        // the loop can end here.
        if (!listed(p)) break;
        if (IsClosing() || !IsLevel2QueueActive()) return;
        // Records at one price share a colour, and each new price moves to the next: 10.02, 10.02
        // and 10.03 get levels 0, 0 and 1. Prices beyond the last level keep the last colour.
        if (p != previous) {
            level = std::min(level + 1, kLevels - 1);
            previous = p;
        }
        const COLORREF colour = kLevelColors[level];
        const CString mmid = MarketMakerText(r);
        // Existing rows are overwritten in place and just the surplus is deleted afterwards, so
        // the list is not emptied on each update.
        if (row < list.GetItemCount())
            list.SetItemTextWithColors(row, 0, mmid, 0, colour);
        else
            list.InsertItemWithColors(row, mmid, 0, colour);
        list.SetItemTextWithColors(row, 1, FormatBookPrice(p), 0, colour);
        list.SetItemTextWithColors(row, 2, IntText(asks ? r.AskSize : r.BidSize), 0, colour);
        ++row;
    }
    for (int n = list.GetItemCount(); n > row; --n)
        list.DeleteItem(n - 1);
    list.Invalidate();
}

void CLevelIIDataDlg::RebuildBook()
{
    // Asked again between the steps so that closing the dialog or stopping the queue does not have
    // to wait for both sorts and both lists.
    const auto goOn = [this] { return !IsClosing() && IsLevel2QueueActive(); };
    // A hidden dialog skips the work; ShowDialog calls this again when the window appears.
    if (!goOn() || GetShowState() == SW_HIDE || !m_AskList.GetSafeHwnd()) return;
    CDataLock lock(*this);
    std::sort(m_Asks.begin(), m_Asks.end(), CompareAsks);
    if (!goOn()) return;
    std::sort(m_Bids.begin(), m_Bids.end(), CompareBids);
    if (!goOn()) return;
    FillBook(m_BidList, m_Bids, false);
    if (!goOn()) return;
    FillBook(m_AskList, m_Asks, true);
}

void CLevelIIDataDlg::ShowDialog(int showCommand)
{
    // Has to be read before the base class changes the show state, or the rebuild for a newly
    // shown window would be missed.
    const bool wasHidden = GetShowState() == SW_HIDE || !IsWindowVisible();
    CAdvDlgsBase::ShowWithState(showCommand);
    if (wasHidden && showCommand != SW_HIDE) RebuildBook();
}

void CLevelIIDataDlg::ShowUnavailableMessage(int hasStreamingAccount)
{
    LPCSTR text = kNoAccountText;
    if (hasStreamingAccount != 0) {
        const CTime now(QxNow());
        CMarketTimeFrame today{CTimeEx(now)};
        // The exact opening and closing times still count as open. Outside them the text says the
        // data is currently not available, within them that the symbol has none.
        const bool closed = now < GetTradingDayOpen(&today) || now > GetTradingDayClose(&today);
        text = closed ? kClosedText : kNotAvailableText;
    }
    for (CListCtrlExt* list : {&m_AskList, &m_BidList}) {
        if (!list->GetSafeHwnd()) continue;
        list->SetEmptyTextFont(&m_MessageFont);
        list->SetEmptyText(text);
        list->SetBkColor(kUnavailableBack);
        list->Invalidate();
    }
}

// ---- window -------------------------------------------------------------------------------------

void CLevelIIDataDlg::OnShowTimeInMilliseconds()
{
    m_bShowTimeInMilliseconds = m_bShowTimeInMilliseconds ? 0 : 1;
    // The choice is stored and passed to the parent. The header's time cell takes the new format
    // when it is next written.
    WriteProfileInt(kSection, kShowMillisecondsEntry, m_bShowTimeInMilliseconds);
    PostToParent(UM_ADVGRAPHOPTION, kLevelIIMillisecondsCode, m_bShowTimeInMilliseconds);
}

void CLevelIIDataDlg::OnContextMenu(CWnd* pWnd, CPoint point)
{
    const BOOL tracked = TrackContextMenu(point, [this](CMenuExt& popup) {
        if (m_bShowTimeInMilliseconds)
            ::CheckMenuItem(popup.GetSafeHmenu(), ID_RT_SHOWMILLISECONDS, MF_BYCOMMAND | MF_CHECKED);
        if (OnlineBrokerage() == 0) popup.RemoveMenu(kTradePopupPosition, MF_BYPOSITION);
    });
    if (!tracked && m_bCreated) CAdvDlgsBase::OnContextMenu(pWnd, point);
}

void CLevelIIDataDlg::OnDestroy()
{
    // The closing flag and the stopped workers come first, so that no book update starts on lists
    // about to be destroyed.
    m_bClosing = TRUE;
    StopWorkers(FALSE);
    // A list view without the shared image list style destroys its image list along with itself,
    // so the lists must let go of the images before their owners here are reset.
    for (CListCtrlExt* list : {&m_AskList, &m_BidList, &m_HeaderList})
        if (list->GetSafeHwnd()) list->SetImageList(nullptr, LVSIL_SMALL);
    m_pBookImages.reset();
    m_pHeaderImages.reset();
    CAdvDlgsBase::OnDestroy();
}

void CLevelIIDataDlg::LayoutControls(int dx, int dy)
{
    CRect client;
    GetClientRect(&client);
    // Two equal halves with a gap of 2 pixels: a client width of 302 gives halves of 150, with the
    // ask list starting at 152.
    const int half = (client.Width() - 2) / 2;
    CRect ask;
    m_AskList.GetWindowRect(&ask);
    ScreenToClient(&ask);
    OffsetChildWindow(this, &m_AskList, half + 2 - ask.left, 0, TRUE, FALSE);
    if (dx != 0) {
        const auto widths = [this](int last) {
            int sum = 0;
            for (int c = 0; c <= last; ++c)
                sum += m_HeaderList.GetColumnWidth(c);
            return sum;
        };
        // Columns 0 to 2 are brought to the ask list's left edge, then all five to the full width.
        // At 302, starting from the initial widths, column 1 goes from 77 to 87 and column 4 from
        // 77 to 90. The order matters, as the second sum includes the first change.
        m_HeaderList.SetColumnWidth(1, m_HeaderList.GetColumnWidth(1) + half + 2 - widths(2));
        m_HeaderList.SetColumnWidth(4, m_HeaderList.GetColumnWidth(4) + 2 * half + 2 - widths(4));
    }
    GrowChildWindow(this, &m_HeaderList, dx, 0, TRUE, FALSE);
    for (CListCtrlExt* list : {&m_BidList, &m_AskList}) {
        CRect r;
        list->GetWindowRect(&r);
        // Width is set from the target half rather than from dx, so odd client widths do not add
        // up to a drift; height simply follows dy.
        GrowChildWindow(this, list, half - r.Width(), dy, TRUE, TRUE);
    }
    if (dx != 0) {
        FitBookColumns(m_BidList);
        FitBookColumns(m_AskList);
        m_BidList.Invalidate();
        m_AskList.Invalidate();
    }
}

void CLevelIIDataDlg::OnSize(UINT type, int cx, int cy)
{
    Default();
    (void)type;
    // An empty client area, as when minimised, is skipped without being recorded, so the next real
    // size is compared with the one last laid out.
    if (!m_bClientSizeTaken || (cx == 0 && cy == 0) || !m_AskList.GetSafeHwnd()) return;
    if (cx == m_nLastClientWidth && cy == m_nLastClientHeight) return;
    // From 302 by 400 to 322 by 390 gives dx 20 and dy -10.
    const int dx = cx - m_nLastClientWidth, dy = cy - m_nLastClientHeight;
    m_nLastClientWidth = cx;
    m_nLastClientHeight = cy;
    LayoutControls(dx, dy);
}
