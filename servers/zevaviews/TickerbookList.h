// CTickerbookList: the Data view's list of the open security's price bars, newest first, with up
// to 25 columns (date, time, prices, volume, three additional columns and fifteen indicators). A
// virtual list: it reads the security data object's price arrays in place, keeps the computed
// series and writes each cell when it is drawn. The user's column choices, order and widths are
// kept in the server's profile.
#pragma once

#include <vector>

#include "portfolio/AlertNotices.h"
#include "servers/zevaviews/TickerbookListModel.h"
#include "uilib/ListCtrlExt.h"

class CCOMContainer;
class CZEVAProgMngr;
class CCustomDataListDlg;

inline constexpr const char* kTickerbookSection = "TickerbookWnd";
inline constexpr int kTickerbookOrderVersion = 1;

class CTickerbookList : public CListCtrlExt {
public:
    explicit CTickerbookList(TIndicatorSettings* settings);
    ~CTickerbookList() override;

    // Reads the price arrays and (on the first call) the stored choices, then builds the series,
    // the columns and their order. E_POINTER without the security data.
    void LinkData(CZEVAProgMngr* progMngr, CCOMContainer* container);
    void Reload();
    void SetDecimals(int decimals);
    void SetListFont(CFont* font);
    void SaveColumnWidth(int listColumn, int width);
    void Customize();
    // Takes the dialog's choices after OK: stored, copied and shown.
    void ApplyCustomization(const CCustomDataListDlg& dialog);
    void SaveColumnOrder();
    // The display order of the shown columns from the logical order (restore), or the logical
    // order from the display (read back).
    void SyncColumnOrder(BOOL restore);

    // The logical column shown in a list column, or kUnknownColumn.
    int LogicalOfListColumn(int listColumn) const;
    CString GetCellText(int row, int listColumn) const;
    const TColumnOrder& GetLogicalOrder() const { return m_Order; }
    const std::vector<int>& GetShownColumns() const { return m_Shown; }
    const CTickerbookSeries& GetSeries() const { return m_Series; }
    const TTickerbookFormat& GetFormat() const { return m_Format; }
    const TAdditionalColumns& GetAdditional() const { return m_Additional; }
    int GetEntries() const { return m_Bars.entries; }
    BOOL IsLinked() const { return m_bLinked; }

    BOOL m_bFraction = FALSE;
    InvestmentHandle m_hInvestment = 0;
    COLORREF m_crOddRow = RGB(255, 255, 255);
    BOOL m_bShowCurrentIndicators = FALSE;
    int m_nColumnOrderVersion = 0;

protected:
    afx_msg void OnDestroy();
    afx_msg LRESULT OnGetCell(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnColumnsReordered(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDataLoaded(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnFileOpened(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDataReloadQuery(WPARAM wParam, LPARAM lParam);
    // Shift+F10 and the menu key ask the view for its context menu, as from the keyboard.
    afx_msg LRESULT OnMenuKey(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void LoadColumnOrder();
    void ReadStoredChoices();
    void ReadPriceArrays();
    void InsertColumns();
    void DropAllColumns();
    TTickerbookFormat CellFormat() const;

    TIndicatorSettings* m_pSettings;
    CZEVAProgMngr* m_pProgMngr = nullptr;
    CCOMContainer* m_pContainer = nullptr;
    CFont* m_pFont = nullptr;
    TPriceBars m_Bars;
    CTickerbookSeries m_Series;
    TTickerbookFormat m_Format;
    TAdditionalColumns m_Additional;
    TColumnOrder m_Order = DefaultColumnOrder();
    std::vector<int> m_Shown; // the logical column of each list column
    int m_nWidths[kTickerbookColumns] = {};
    BOOL m_bAdjusted = FALSE;
    BOOL m_bLinked = FALSE;
    BOOL m_bRegistered = FALSE;
    // Set from a reload's announcement until the data are loaded again: the arrays are not read.
    BOOL m_bDataReleased = FALSE;
};
