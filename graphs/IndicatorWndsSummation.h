// The summation page of the indicator selection window: every catalogue indicator the loaded data
// can compute, with its coefficient, category, the price values it uses and a state image. A
// click on a row selects or deselects under the selection pages' rules.
#pragma once

#include <memory>

#include "graphs/IndicatorWndsBase.h"
#include "uilib/ListCtrlExt.h"

// One row of the list, kept for every indicator number.
struct TSummationRow {
    CString Name;
    double Coefficient = 0.0;
    CString Type;
    CString ValuesUsed;
    // 0 not selected, 1 selected, 2 selected because something requires it.
    int State = 0;
    int ImageBase = 12;
    // 117 marks a row outside the catalogue.
    int Number = 117;
};

class CIndicatorWndsSummation : public CQXDialog {
public:
    CIndicatorWndsSummation();
    ~CIndicatorWndsSummation() override;

    BOOL Create(CTabCtrlExt* tab, TIndicatorCoefs* coefs, CCOMContainer* container, CWnd* parent);
    void InitColumns();
    void SetOptimizedNotice(int flag);
    // Only mode 1 does anything: the page never writes into the record on read-back.
    void TransferSettings(TTupleInfo<float>* record, int mode);
    void Rebuild();
    int AddRow(const TSummationRow& row, int index);
    void UpdateRow(int index, const TSummationRow& row);
    int FindRow(int number);
    void SetRowImage(int index, int image);
    // A click at a point of the list's client area.
    void ClickAt(CPoint point);
    void SortByColumn(int column);

    const TSummationRow& GetRow(int number) const { return m_Rows[number]; }
    BOOL IsNoticeShown() const;

    std::unique_ptr<CImageList> m_pImages;
    CListCtrlExt m_List;
    CQXStaticCtrl m_Notice;
    int m_nSecurityType = -1;
    int m_nSortOrder = 1;
    BOOL m_bListBuilt = FALSE;
    TIndicatorCoefs* m_pCoefs = nullptr;
    TSummationRow m_Rows[kIndicatorCount];
    CCOMContainer* m_pContainer = nullptr;
    TTupleInfo<float>* m_pRecord = nullptr;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnListClick(NMHDR* header, LRESULT* result);
    afx_msg LRESULT OnListColumnClick(WPARAM wParam, LPARAM lParam);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    void BuildRows(TTupleInfo<float>& record);
    void UpdateRows(TTupleInfo<float>& record);
    void FillRow(const TIndicatorCatalogueEntry& entry, int state);
    BOOL IsListed(int number) const;
    void SetState(int number, int state, int imageOffset);
    BOOL InputMode() const { return m_pRecord && m_pRecord->InputMode == 1; }
};
