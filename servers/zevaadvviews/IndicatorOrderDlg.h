// CIndicatorOrderDlg: the modal "Indicator Order" dialog in which the user puts the solution
// export's indicator columns in the order they are written, with "Move Up" and "Move Down" or by
// dragging a row inside the list. On OK the order holds the codes in the list's order.
#pragma once

#include <vector>

#include "foundation/trading/TTupleInfo.h"
#include "platform/gui/CommonControlObjects.h"
#include "platform/gui/DispatchMap.h"
#include "uilib/QXControlWrappers.h"
#include "uilib/QXDialog.h"

class CCOMContainer;

inline constexpr const char* kIndicatorListClass = "CIndicatorListCtrl";

// The one-column list of indicator names; a row dragged and dropped asks its parent to move it
// (UM_MOVEINDICATOR from the dragged row to the row under the drop, -1 for none).
class CIndicatorListCtrl : public CListCtrl {
public:
    CIndicatorListCtrl();
    BOOL IsDragging() const { return m_bDragging; }

protected:
    afx_msg void OnBeginDrag(NMHDR* header, LRESULT* result);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    DECLARE_MESSAGE_MAP()

private:
    HCURSOR m_hDragCursor;
    BOOL m_bDragging = FALSE;
    int m_nDragItem = -1;
};

class CIndicatorOrderDlg : public CQXDialog {
public:
    CIndicatorOrderDlg(const std::vector<int>& order, CWnd* parent, const TIndicatorSettings* indicators,
                       CCOMContainer* container);
    ~CIndicatorOrderDlg() override;

    const std::vector<int>& GetOrder() const { return m_Order; }
    CIndicatorListCtrl& GetList() { return m_List; }
    // The codes of the list's rows, top first.
    std::vector<int> ListedCodes() const;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnMoveUp();
    void OnMoveDown();
    void OnOKClicked();
    void OnCancelClicked();
    afx_msg LRESULT OnMoveIndicator(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    CString NameOf(int code) const;
    int Selected() const;

    std::vector<int> m_Order;
    CIndicatorListCtrl m_List;
    CQXButtonCtrl m_Cancel, m_MoveDown, m_MoveUp, m_OK;
    CCOMContainer* m_pContainer;
    const TIndicatorSettings* m_pIndicators;
    int m_nBars = 0;
};
