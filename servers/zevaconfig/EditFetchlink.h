// CEditFetchlink: the global page "Fetchlink" (page 8). It edits how prices are retrieved
// (streaming, keeping files up to date, the default acquisition, the history server, the quote
// period) and shows the IQFeed state with its web link, Login/Logout and the information dialog.
#pragma once

#include "platform/gui/CommonControlObjects.h"
#include "servers/zevaconfig/EditConfigBase.h"
#include "uilib/SpinCtrlExt.h"

struct ITickerbook;

class CEditFetchlink : public CEditConfigBase {
public:
    static constexpr int kPageNumber = 8;
    static constexpr int kIQFeedProvider = 1;
    static constexpr LONGLONG kMinQuotePeriod = 300;
    static constexpr LONGLONG kMaxQuotePeriod = 3600;

    explicit CEditFetchlink(CWnd* parent = nullptr);
    ~CEditFetchlink() override;

    int Init(CWnd* parent, CWnd* viewCtrl, CCOMContainer* container, CZEVAProgMngr* progMngr) override;
    void OnCancel() override;
    void SaveSettings() override;
    void OnDefault();
    void OnHistoryServerChanged();
    void UpdateIQFeedStatus();
    void OnLoginLogout();
    void OnMoreInfo();

    // Whether IQFeed can be used: the open file's answer, else whether the client is configured.
    BOOL IsIQFeedAvailable();
    BOOL IsIQFeedLoggedIn();
    // The quote period of the two spins, clamped to 5 minutes … 1 hour.
    LONGLONG GetQuotePeriod() const;

    void SetCaption(CQXStaticCtrl& label, const CString& text);
    void SetToolTipText(CQXStaticCtrl& label, const CString& text);
    void SetWebAddress(CQXStaticCtrl& label, const CString& address);

    int m_nAcquisition = 0;
    int m_nHistoryServer = 0;
    int m_bStreaming = 1;
    int m_bKeepUpToDate = 1;
    CString m_strIQFeedLink;
    // Whether the history-server list was filled by the retrieval server at the last load.
    BOOL m_bProvidersListed = FALSE;

    CQXButtonCtrl m_Apply;
    CQXButtonCtrl m_Cancel;
    CQXButtonCtrl m_Default;
    CQXButtonCtrl m_Login;
    CQXButtonCtrl m_MoreInfo;
    CQXCheckCtrl m_AllowStreaming;
    CQXCheckCtrl m_KeepUpToDate;
    CQXGroupCtrl m_Group;
    CQXStaticCtrl m_Link;
    CQXStaticCtrl m_Labels[8];
    CComboBox m_AcquisitionList;
    CComboBox m_HistoryServerList;
    CWnd m_MinutesValue;
    CWnd m_SecondsValue;
    CSpinCtrlExt m_MinutesSpin;
    CSpinCtrlExt m_SecondsSpin;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg LRESULT OnSpinDelta(WPARAM wParam, LPARAM lParam);
    void OnCheckClicked();
    void OnAcquisitionChanged();
    void OnHistoryServerSelChange();
    void OnDefaultClicked();
    void OnLoginClicked();
    void OnMoreInfoClicked();
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    ITickerbook* Book() const;
    void FillHistoryServers();
    void ReadChecks();
};
