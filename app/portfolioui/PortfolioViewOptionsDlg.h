// CPortfolioViewOptionsDlg: the portfolio view's options — whether and how often the view is
// exported to the web portfolio service, the installation it uploads as, the service's account and
// the portfolio lists' font size. After IDOK the settings are written and m_nFontSize holds the
// chosen size; the caller applies it.
#pragma once

#include "platform/gui/CommonControlObjects.h"
#include "platform/gui/DispatchMap.h"
#include "uilib/QXControlWrappers.h"
#include "uilib/QXDialog.h"
#include "uilib/SpinCtrlExt.h"

// The user's page on the service: the host followed by "/Users/<name>" (spaces as dots), with the
// installation number appended from 2 on; empty without a host or a name.
CString MakeWebPortfolioUserPage(const CString& host, const CString& user, int installation);

class CPortfolioViewOptionsDlg : public CQXDialog {
public:
    static constexpr int kFontSizes[] = {13, 14, 16, 18, 20, 24, 28, 32};
    static constexpr int kDefaultFontSize = 14;
    static constexpr int kDefaultElapse = 15;
    static constexpr int kRealTimeMinElapse = 5;
    static constexpr int kMaxElapse = 60;
    static constexpr int kMaxInstallation = 10;

    CPortfolioViewOptionsDlg(int fontSize, int realTime, const CString& user, CWnd* parent = nullptr);
    ~CPortfolioViewOptionsDlg() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void UpdateUserPageLink();

    int m_nFontSize;
    int m_nRealTime;
    CString m_strUser;

    CQXCheckCtrl m_Export;
    CQXStaticCtrl m_EveryLabel;
    CQXStaticCtrl m_Interval;
    CQXStaticCtrl m_MinutesLabel;
    CSpinCtrlExt m_IntervalSpin;
    CQXStaticCtrl m_InstallationLabel;
    CQXStaticCtrl m_Installation;
    CSpinCtrlExt m_InstallationSpin;
    CQXStaticCtrl m_UserPage;
    CQXStaticCtrl m_UserLabel;
    CEdit m_UserEdit;
    CQXStaticCtrl m_PasswordLabel;
    CEdit m_PasswordEdit;
    CQXStaticCtrl m_FontLabel;
    CQXStaticCtrl m_FontUnitLabel;
    CComboBox m_FontSize;
    CQXGroupCtrl m_Frame;
    CQXButtonCtrl m_OK;
    CQXButtonCtrl m_Cancel;

protected:
    afx_msg LRESULT OnSpinDelta(WPARAM wParam, LPARAM lParam);
    void OnClickOK();
    void OnClickCancel();
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()
};
