// CLastSaleDlg: an investment's time-and-sales list ("Last Sale Data"). Every trade (or, without
// a real-time source, every quote) that reaches the level I worker becomes the new top row: time,
// shares and price, the price coloured by the direction of the change. At most 20 rows.
#pragma once

#include <memory>

#include "foundation/time/TimeEx.h"
#include "graphs/AdvDlgsBase.h"
#include "uilib/ListCtrlExt.h"

class CLastSaleDlg : public CAdvDlgsBase {
public:
    static constexpr int kKind = 4;
    static constexpr int kDefaultMaxRows = 20;
    static constexpr int kMinWidth = 175;
    static constexpr COLORREF kRowColorA = 0x649696;
    static constexpr COLORREF kRowColorB = 0x91BEBE;
    static constexpr COLORREF kRiseColor = 0x00FF00;
    static constexpr COLORREF kFallColor = 0x0000FF;
    static constexpr double kTrendBlend = 0.45;
    static constexpr LPCSTR kSection = "LastSaleDlg";

    CLastSaleDlg(const CString& title, CZEVAProgMngr* programManager, CZEVAPortfolioInvestment* investment,
                 int priceFormat, int placementFlag, int marketTime, CWnd* parent);
    ~CLastSaleDlg() override;

    // Fills an empty list from a quote buffer (newest first) and sets the maximum of rows.
    void FillFromBuffer(const TFinancialQuote* quotes, int count, int maxRows);
    // Deletes every row.
    void Clear();
    // A change deletes every row; the owner fills the list again.
    void SetMarketTime(int marketTime);
    void SetShowTimeInMilliseconds(int on);
    int GetShowTimeInMilliseconds() const { return m_bShowTimeInMilliseconds; }
    // Widens the price column to its contents (never narrower), plus 3 pixels, in no-volume mode.
    void FitPriceColumn();

    void ToggleOnlyShowChangeInPrice();
    void ToggleShowTimeInMilliseconds();
    // One quote into the list by the rules of the time-and-sales list.
    void AddSale(const TFinancialQuote& quote);
    CString FormatSaleTime(const CTimeEx& time) const;

    CListCtrlExt& GetList() { return m_List; }
    // Under the data lock: the worker adds rows.
    int GetRowCount()
    {
        CDataLock lock(*this);
        return m_nRows;
    }
    BOOL IsNoVolumeMode() const { return m_bNoVolume; }
    BOOL IsOnlyShowChange() const { return m_bOnlyShowChange; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnLevel1Quote(const TFinancialQuote* quote) override;

    void SetupColumns();
    void TrackVolume(const TFinancialQuote& quote);
    void RefreshTopRow(const CTimeEx& time);
    CString FormatSalePrice(float price) const;

    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnOnlyShowChange();
    afx_msg void OnShowMilliseconds();
    DECLARE_MESSAGE_MAP()

private:
    CListCtrlExt m_List;
    std::unique_ptr<CImageList> m_pImages;
    TFinancialQuote m_LastQuote;
    BOOL m_bFraction = FALSE;
    float m_fLastPrice = -1.0f;
    int m_nDirection = 1;
    int m_nRunningVolume = 0;
    int m_nBaseVolume = 0;
    int m_nRows = 0;
    int m_nMaxRows = kDefaultMaxRows;
    BOOL m_bNoVolume = FALSE;
    BOOL m_bFiveDecimals = FALSE;
    int m_bShowTimeInMilliseconds = 0;
    BOOL m_bOnlyShowChange = FALSE;
    COLORREF m_crRow = kRowColorA;
    COLORREF m_crTrend = kRowColorA;
    COLORREF m_crText = 0;
    CTimeEx m_LastTime;
};

// Whether a quote's time carries fractions of a second.
bool HasFractionalTime(const TFinancialQuote& quote);
