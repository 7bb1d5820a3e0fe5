// CColumnSelectorDlg: chooses which columns the portfolio list shows and in what order, and keeps
// named column layouts ("views"). Works on a copy of the caller's column setup and hands it back
// on OK; saving and deleting views goes to the settings store at once.
#pragma once

#include <functional>
#include <memory>

#include "app/core/ColumnSetup.h"
#include "platform/gui/DispatchMap.h"
#include "uilib/ListCtrlExt.h"
#include "uilib/QXControlWrappers.h"
#include "uilib/QXDialog.h"

class CColumnSelectorDlg : public CQXDialog {
public:
    static constexpr LPCSTR kCaption = "Select Columns to Display";
    static constexpr LPCSTR kInvalidNameText =
        "Please enter a view name.\nIt may not be blank or hold a backslash or a control character.";
    static constexpr int kListColumnWidth = 162;
    static constexpr int kDefaultWidth = 526;
    static constexpr int kDefaultHeight = 455;
    enum { kAvailable = 0, kShowing = 1 };

    CColumnSelectorDlg(CColumnSetup& columns, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    void FillLists();
    void BuildOrder();
    void OnAdd();
    void OnRemove();
    void OnMoveUp();
    void OnMoveDown();
    void UpdateMoveButtons();
    void OnViewChanged();
    // FALSE when the name was refused (nothing stored).
    BOOL OnSave();
    BOOL OnSaveAs();
    BOOL OnDeleteView();
    void OnOK() override;
    // A drag of the selected rows of one list ended on a row of a list (-1: below the last).
    void Drop(int sourceList, int targetList, int dropRow);

    // The column ids of a list, top to bottom.
    std::vector<int> GetListIds(int which);
    CListCtrlExt& GetList(int which) { return which == kAvailable ? m_Available : m_Showing; }
    CColumnSetup& GetColumns() { return m_Columns; }
    // The view's name trimmed when it can name a view; FALSE (with the message shown) otherwise.
    static BOOL CheckViewName(CString& name);

    CString m_strViewName;
    BOOL m_bChanged = FALSE;
    CSize m_InitialSize;
    // The name the user gives a new view: TRUE with a name; CViewNameDlg unless a caller puts its
    // own in.
    std::function<BOOL(CString&)> AskViewName;
    // A column's name; the portfolio list's titles unless a caller puts its own in.
    std::function<CString(int)> ColumnName;

    CListCtrlExt m_Available;
    CListCtrlExt m_Showing;
    CComboBox m_Views;
    CQXButtonCtrl m_Add;
    CQXButtonCtrl m_Remove;
    CQXButtonCtrl m_MoveUp;
    CQXButtonCtrl m_MoveDown;
    CQXButtonCtrl m_Save;
    CQXButtonCtrl m_SaveAs;
    CQXButtonCtrl m_Delete;
    CQXButtonCtrl m_OK;
    CQXButtonCtrl m_Cancel;
    CQXStaticCtrl m_AvailableLabel;
    CQXStaticCtrl m_ShowingLabel;
    CQXStaticCtrl m_ViewsLabel;

protected:
    void LoadSelectedView(BOOL initial);
    void SelectRows(CListCtrlExt& list, int first, int last);
    std::vector<int> SelectedRows(CListCtrlExt& list);
    void InsertRow(CListCtrlExt& list, int at, int id);
    void OnClickOK();
    void OnClickCancel();
    afx_msg void OnAvailableClick(NMHDR* header, LRESULT* result);
    afx_msg void OnShowingClick(NMHDR* header, LRESULT* result);
    afx_msg void OnBeginDrag(NMHDR* header, LRESULT* result);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
    afx_msg void OnDestroy();
    afx_msg void OnViewsChanged() { OnViewChanged(); }
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    CColumnSetup& m_Caller;
    CColumnSetup m_Columns;
    BOOL m_bDragging = FALSE;
    std::unique_ptr<CImageList> m_pDragImage;
    int m_nDragSource = -1;
    int m_nDropRow = -1;
    int m_nDropList = -1;
    CSize m_LastClient;
    BOOL m_bInitialised = FALSE;
};
