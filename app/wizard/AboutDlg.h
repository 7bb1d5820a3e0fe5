// CZEVAAboutDlg: the main program's about box (the updater has a CAboutDlg of its own): the
// version and the makers' rights notice; F8 shows the author's credit, F2 the system information.
#pragma once

#include "uilib/QXControlWrappers.h"
#include "uilib/QXDialog.h"

class CZEVAProgMngr;

class CZEVAAboutDlg : public CQXDialog {
public:
    // The dialog's own request for the system information, posted by F2; no other window gets it.
    static constexpr UINT kShowSystemInfo = 0x805B;
    static constexpr COLORREF kVersionColor = RGB(94, 0, 104);

    explicit CZEVAAboutDlg(CZEVAProgMngr* programManager, CWnd* parent = nullptr);

    BOOL PreTranslateMessage(MSG* pMsg) override;
    // "ZEVA", a line break, "Version " and the application's version.
    static CString VersionText();
    // The rights notice, ending with the year of the clock's local time.
    static CString RightsText();

    CQXStaticCtrl m_Version, m_Credit, m_Rights, m_Company;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg LRESULT OnShowSystemInfo(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()
};
