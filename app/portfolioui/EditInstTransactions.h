// CEditInstTransactions: the investment editor's Transactions page. It lists the buy, sell,
// dividend, split and cash transactions of the editor's working copy of the investment, adds,
// changes and deletes them through its form and sorts them by any column, one direction shared
// by every transactions page of the process.
#pragma once

#include <memory>

#include "app/portfolioui/EditInstBaseDlg.h"
#include "foundation/trading/TTransaction.h"
#include "platform/gui/CommonControlObjects.h"
#include "platform/gui/DispatchMap.h"
#include "uilib/ListCtrlExt.h"
#include "uilib/QXControlWrappers.h"

class CImageList;
class TTransactionsGroup;

// The list's columns, which are also the sort keys.
enum eTransactionColumns {
    kTransDateColumn = 0,
    kTransTypeColumn,
    kTransSharesColumn,
    kTransPriceColumn,
    kTransCommissionColumn,
    kTransTotalColumn,
    kTransAverageColumn,
    kTransColumnCount
};

// The shared sort direction: 1 ascending, 0 descending.
int GetTransactionSortDirection();
void SetTransactionSortDirection(int ascending);

// The total and the average per share of a record as the page shows them.
float TransactionTotal(const TTransaction& t);
float TransactionAverage(const TTransaction& t);

class CEditInstTransactions : public CEditInstBaseDlg {
public:
    explicit CEditInstTransactions(CWnd* parent = nullptr);
    ~CEditInstTransactions() override;

    BOOL CreatePage(CWnd* owner, CTabCtrl* tabControl, CPortfoliosView* portfolioView,
                    CZEVAPortfolioInvestment* investment, CBaseProgMgr* programManager, BOOL existing);
    BOOL ExchangeData(BOOL load);
    void ResetPage();

    void FillTypeCombo();
    void OnTypeChanged();
    void ReadForm(TTransaction& t);
    void LoadForm(const TTransaction& t);
    void UpdateTotal();
    void UpdateButtons();
    void ResetForm();
    void FillRow(const TTransaction& t, int row);
    void FillList();
    void SortBy(int column);

    void OnAdd();
    void OnUpdate();
    void OnDelete();
    // Writes the selected transactions to a transaction file; a failed write leaves an earlier
    // file of that name as it was.
    void OnExport();
    // Adds the transactions of a transaction file: all of them, or none when the file is not whole.
    void OnImport();

    int GetSelectedRow() const { return m_nSelectedRow; }
    void SelectRow(int row);
    int GetSortColumn() const { return m_nSortColumn; }
    // The type the box shows (the cash types counted from 9).
    int GetSelectedType() const;
    BOOL IsCashInvestment() const;

    CComboBox m_TypeBox;
    CDateTimeCtrl m_DatePicker;
    CEdit m_SharesEdit, m_PriceEdit, m_CommissionEdit, m_TotalEdit;
    CListCtrlExt m_List;
    CQXButtonCtrl m_AddButton, m_UpdateButton, m_DeleteButton, m_ExportButton, m_ImportButton;
    CQXStaticCtrl m_DateLabel, m_TypeLabel, m_SharesLabel, m_PriceLabel, m_CommissionLabel, m_TotalLabel,
        m_Decoration1, m_Decoration2, m_Decoration3;
    CQXGroupCtrl m_Frame;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnTypeSelChange();
    afx_msg void OnTypeCloseUp();
    afx_msg void OnFieldKillFocus();
    afx_msg void OnListClick(NMHDR* header, LRESULT* result);
    afx_msg LRESULT OnHeaderClick(WPARAM wParam, LPARAM lParam);
    afx_msg void OnTimer(UINT_PTR id);
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    TTransactionsGroup* Group() const;
    CString EditText(const CEdit& edit) const;
    float LastPrice() const;
    void SetLastPriceText();
    void EnableField(CWnd& edit, CWnd& label, BOOL enable);
    void SortGroup(int column);

    int m_nSelectedRow = -1;
    BOOL m_bNewEntry = TRUE;
    int m_nSortColumn = -1;
    std::unique_ptr<CImageList> m_pHeaderImages;
};
