// CEditOnlineSettings: the global page "Online Settings" (page 5). It edits the web links of
// non-US securities, the favourites folder the main program shows, the LAN proxy of web retrieval
// and the main program's integrated web browser (pop-up blocking, refresh, home page).
#pragma once

#include "platform/gui/CommonControlObjects.h"
#include "servers/zevaconfig/EditConfigBase.h"
#include "uilib/SpinCtrlExt.h"

class CEditOnlineSettings : public CEditConfigBase {
public:
    static constexpr int kPageNumber = 5;
    static constexpr int kLabelCount = 13;
    // A TCP port: 1 to 65535.
    static constexpr int kMinPort = 1, kMaxPort = 65535;
    static constexpr int kMillisecondsPerMinute = 60000;

    explicit CEditOnlineSettings(CWnd* parent = nullptr);
    ~CEditOnlineSettings() override;

    int Init(CWnd* parent, CWnd* viewCtrl, CCOMContainer* container, CZEVAProgMngr* progMngr) override;
    void OnCancel() override;
    void SaveSettings() override;
    void OnDefault();
    void OnClearPopups();
    void UpdateProxyControls();
    void UpdateBrowserControls();

    // The port field read as its leading digits (0 without any; beyond the range when too long).
    static long long ReadPort(const CString& text);
    // The home page as stored: trailing slashes, then trailing backslashes, removed.
    static CString TrimHomePage(const CString& text);

    CQXButtonCtrl m_Apply;
    CQXButtonCtrl m_Cancel;
    CQXButtonCtrl m_Default;
    CQXButtonCtrl m_Clear;
    CQXGroupCtrl m_Group;
    CQXStaticCtrl m_Labels[kLabelCount];
    CQXCheckCtrl m_Favorites;
    CQXCheckCtrl m_SortFavorites;
    CQXCheckCtrl m_UseProxy;
    CQXCheckCtrl m_IntegrateBrowser;
    CQXCheckCtrl m_BlockPopups;
    CQXCheckCtrl m_AutoRefresh;
    CComboBox m_ForeignLinks;
    CWnd m_FavoritesFolder;
    CWnd m_ProxyServer;
    CWnd m_ProxyPort;
    CWnd m_HomePage;
    CWnd m_Minutes;
    CWnd m_PopupCount;
    CSpinCtrlExt m_MinutesSpin;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg LRESULT OnSpinDelta(WPARAM wParam, LPARAM lParam);
    afx_msg void OnSysColorChange();
    void OnPlainClicked();
    void OnBrowserClicked();
    void OnProxyClicked();
    void OnTextChanged();
    void OnDefaultClicked();
    void OnClearClicked();
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    void Enable(UINT id, BOOL enable);
};
