// CCustomizeAdvGraphDlg: the defaults of the real-time graphs (what they show when they open, the
// largest trade circle and the quotes buffered), edited on the caller's record. OK stores the
// controls into it, Default resets it at once, Cancel leaves it as it then is.
#pragma once

#include "foundation/programs/AdvGraphSettings.h"
#include "platform/gui/DispatchMap.h"
#include "uilib/QXControlWrappers.h"
#include "uilib/QXDialog.h"
#include "uilib/SpinCtrlExt.h"

class CCustomizeAdvGraphDlg : public CQXDialog {
public:
    static constexpr int kChecks = 9;
    static constexpr double kMinPointSize = 5, kMaxPointSize = 30;
    static constexpr double kMinQuotes = 1000, kMaxQuotes = 5000;

    CCustomizeAdvGraphDlg(stAdvGraphSettings* settings, CWnd* parent);
    ~CCustomizeAdvGraphDlg() override;

    INT_PTR DoModal() override;
    BOOL OnInitDialog() override;
    void OnAccept() override;

    // The controls from the record, and the record from the controls.
    void LoadControls();
    void StoreControls();
    void OnDefault();

    CQXCheckCtrl m_Checks[kChecks];
    CQXStaticCtrl m_Labels[2];
    CQXStaticCtrl m_PointSizeValue;
    CQXStaticCtrl m_QuotesValue;
    CQXGroupCtrl m_Group;
    CQXButtonCtrl m_OK;
    CQXButtonCtrl m_Default;
    CQXButtonCtrl m_Cancel;
    CSpinCtrlExt m_PointSizeSpin;
    CSpinCtrlExt m_QuotesSpin;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void ShowSpinValue(CSpinCtrlExt& spin, CQXStaticCtrl& value);
    afx_msg LRESULT OnSpinDelta(WPARAM wParam, LPARAM lParam);
    void OnOKClicked();
    void OnDefaultClicked();
    void OnCancelClicked();
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    stAdvGraphSettings* m_pSettings;
};
