// CLevelIIDataDlg: an investment's "Level II Data" window: the market makers' bids (left) and asks
// (right), best price first and coloured by price level, under a seven-row header with the latest
// level I quote. Every market maker seen keeps one record in each side's array; the arrays are
// merged per update and the lists rebuilt once per batch.
#pragma once

#include <memory>
#include <vector>

#include "foundation/market/TLevelIIQuote.h"
#include "graphs/AdvDlgsBase.h"
#include "platform/gui/DC.h"
#include "uilib/ListCtrlExt.h"

class CCOMContainer;

// Whether a comes before b in the ask (lowest first) or bid (highest first) book: equal prices by
// the earlier time, empty prices last.
bool CompareAsks(const TLevelIIQuote& a, const TLevelIIQuote& b);
bool CompareBids(const TLevelIIQuote& a, const TLevelIIQuote& b);

class CLevelIIDataDlg : public CAdvDlgsBase {
public:
    static constexpr int kKind = 5;
    static constexpr int kMinWidth = 287;
    static constexpr int kMinHeight = 325;
    static constexpr int kArrayGrowth = 5;
    static constexpr int kMaxMMIDWidth = 60;
    static constexpr int kLevels = 5;
    static constexpr COLORREF kLevelColors[kLevels] = {RGB(0, 200, 50), RGB(255, 0, 0), RGB(255, 255, 100),
                                                       RGB(50, 150, 255), RGB(200, 255, 200)};
    static constexpr COLORREF kUnavailableBack = RGB(255, 125, 125);
    static constexpr COLORREF kGain = RGB(0, 127, 0);
    static constexpr COLORREF kLoss = RGB(245, 0, 0);
    static constexpr LPCSTR kSection = "LevelIIDlg";

    CLevelIIDataDlg(const CString& symbol, CZEVAProgMngr* programManager,
                    CZEVAPortfolioInvestment* investment, CCOMContainer* container, int restoreFlag,
                    int marketTime, int priceFraction, CWnd* parent);
    ~CLevelIIDataDlg() override;

    // Records the show state and shows or hides; a hidden dialog shown again rebuilds its book first.
    void ShowDialog(int showCommand);
    void ShowWithState(int showCommand) override { ShowDialog(showCommand); }
    void SetMarketTimeMode(int marketTime);
    void SetShowTimeInMilliseconds(int on) { m_bShowTimeInMilliseconds = on; }
    int GetShowTimeInMilliseconds() const { return m_bShowTimeInMilliseconds; }
    // Why there is no book: 0 no streaming account, else not available (now, or outside the session).
    void ShowUnavailableMessage(int hasStreamingAccount);
    // Sorts both arrays and rewrites both lists; nothing while closing, without a running level II
    // worker or while hidden.
    void RebuildBook();
    // Column widths of a book list by its client width and vertical scroll bar.
    void FitBookColumns(CListCtrlExt& list);
    CString FormatQuoteTime(const CTimeEx& time) const;

    CListCtrlExt& GetAskList() { return m_AskList; }
    CListCtrlExt& GetBidList() { return m_BidList; }
    CListCtrlExt& GetHeaderList() { return m_HeaderList; }
    // Copies of the arrays, under the lock.
    std::vector<TLevelIIQuote> GetAsks();
    std::vector<TLevelIIQuote> GetBids();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnLevel1Quote(const TFinancialQuote* quote) override;
    void OnLevel1QuotesDone() override;
    void OnLevel2Update(const TLevelIIQuote* record) override;
    void OnLevel2UpdatesDone() override;
    // The list's vertical scroll-bar control; none here.
    virtual CWnd* GetBookScrollBar(CListCtrlExt& list)
    {
        (void)list;
        return nullptr;
    }

    // The header's values from a quote or from the investment.
    struct THeaderValues {
        float Last = 0, Change = 0, High = 0, Low = 0, Open = 0, Bid = 0, Ask = 0;
        int Volume = 0, BidSize = 0, AskSize = 0, LastSize = 0;
        CTimeEx Time;
    };
    THeaderValues ValuesOfInvestment() const;
    static THeaderValues ValuesOfQuote(const TFinancialQuote& quote);
    void InitHeaderList();
    void FillHeader(const THeaderValues& values);
    void InitBookLists();
    CString FormatBookPrice(float price) const;
    void FillBook(CListCtrlExt& list, const std::vector<TLevelIIQuote>& records, bool asks);
    void LayoutControls(int dx, int dy);
    void SetHeaderCell(int row, int column, const CString& text, COLORREF textColor = 0);

    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    afx_msg void OnDestroy();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnShowTimeInMilliseconds();
    DECLARE_MESSAGE_MAP()

private:
    CListCtrlExt m_AskList;
    CListCtrlExt m_BidList;
    CListCtrlExt m_HeaderList;
    CString m_strPriceFormat;
    CCOMContainer* m_pContainer;
    int m_bShowTimeInMilliseconds = 0;
    std::unique_ptr<CImageList> m_pBookImages;
    std::unique_ptr<CImageList> m_pHeaderImages;
    CFont m_MessageFont;
    std::vector<TLevelIIQuote> m_Asks;
    std::vector<TLevelIIQuote> m_Bids;
    TFinancialQuote m_LatestQuote;
    BOOL m_bHaveLatestQuote = FALSE;
    int m_nLastClientWidth = 0;
    int m_nLastClientHeight = 0;
    BOOL m_bClientSizeTaken = FALSE;
    COLORREF m_crBack = RGB(255, 255, 255);
};
