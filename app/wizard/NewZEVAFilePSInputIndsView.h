// CNewZEVAFilePSInputIndsView: the wizard page of the indicators and raw price series that feed the
// new file's networks. The indicator selection window draws the choice over the page's tab control;
// on apply the page takes the choice back, rebuilds the output set from its defaults and keeps the
// window's summary.
#pragma once

#include "app/wizard/NewZEVAFilePageBase.h"
#include "graphs/IndicatorWndsCtrl.h"
#include "uilib/TabCtrlExt.h"

class CNewZEVAFilePSInputIndsView : public CNewZEVAFilePageBase {
public:
    CNewZEVAFilePSInputIndsView();
    ~CNewZEVAFilePSInputIndsView() override;

    // The data columns a security of the type offers the indicator window: a fund only its close, a
    // future's intraday data no open interest, an option nothing.
    static WORD DataMaskFor(int securityType, BOOL intraday);

    BOOL CreatePage(CWnd* owner, CWnd* hostFrame, CZEVAProgMngr* programManager, CNewZEVAFileData* data);
    // Always TRUE.
    BOOL ApplyPage(CWnd** focus) override;
    CString GetDescription() const override;
    // On a show the indicator window takes the symbol, the data mask, the security type and the
    // optimisation mode as the earlier pages left them.
    void ShowPage(int command);

    CTabCtrlExt m_Tab;
    CIndicatorWndsCtrl m_Indicators;
    // The security-data object's input set; not owned.
    TIndicatorSettings* m_pInputs = nullptr;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnTabChanged(NMHDR* header, LRESULT* result);
    afx_msg LRESULT OnTabDrawItem(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    SHORT SecurityType() const;
    BOOL OptimizeIndicators() const;
};
