// CViewTickerbook: the view (1,3) "Data Details": the open security's price bars in the price-bar
// list over the whole view, newest first, in the program's price format, with "Customize View" on
// its context menu.
#pragma once

#include "servers/zevaviews/TickerbookList.h"
#include "servers/zevaviews/ViewsBase.h"
#include "servers/zevaviews/ZEVAViewsImp.h"
#include "uilib/MenuExtStyle.h"

class CViewTickerbook : public CViewsBase {
public:
    CViewTickerbook();
    ~CViewTickerbook() override;

    static std::unique_ptr<CViewsBase> MakeView(const TViewCreateArgs& args);

    BOOL Create(CWnd* parent, CWnd* viewArea, CCOMContainer* container, CZEVAProgMngr* progMngr);
    BOOL ResizeView(int nXDif, int nYDif, BOOL bRedraw) override;

    CTickerbookList& GetList() { return m_List; }
    TIndicatorSettings& GetSettings() { return m_Settings; }
    // The program's decimals, or the linked investment's when it has more.
    int ListDecimals() const;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    afx_msg void OnCustomize();
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    afx_msg void OnSysColorChange();
    afx_msg LRESULT OnFileCleared(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnFileOpened(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDisplaySettingsChanged(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void LinkListInvestment();
    void ResizeList(int nXDif, int nYDif);

    TIndicatorSettings m_Settings;
    CTickerbookList m_List{&m_Settings};
    CFont m_ListFont;
    stMenuExtStyle m_MenuStyle;
    BOOL m_bCreated = FALSE;
};
