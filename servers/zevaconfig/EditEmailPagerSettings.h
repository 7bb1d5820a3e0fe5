// CEditEmailPagerSettings: the global page "Email Settings" (page 7). It edits the account with
// which the program sends its mail (sender, SMTP server and port, authentication, plain text or
// HTML) and sends a test mail from the entered address to itself with the values in the
// controls, stored or not.
#pragma once

#include <functional>

#include "foundation/net/TEmailSettings.h"
#include "servers/zevaconfig/EditConfigBase.h"

class CSMTPConnection;

class CEditEmailPagerSettings : public CEditConfigBase {
public:
    static constexpr int kPageNumber = 7;
    // How far the advanced section moves the frame's bottom and the buttons, in pixels.
    static constexpr int kAdvancedOffset = 145;
    static constexpr int kMaxPort = 99999999;

    explicit CEditEmailPagerSettings(CWnd* parent = nullptr);
    ~CEditEmailPagerSettings() override;

    int Init(CWnd* parent, CWnd* viewCtrl, CCOMContainer* container, CZEVAProgMngr* progMngr) override;
    void OnCancel() override;
    void SaveSettings() override;
    // Direction 1 reads the controls into the account record; the data exchange's result.
    int ReadControls(int direction);
    void OnToggleAdvanced();
    void UpdateAuthControls();
    void OnSendTestMessage();

    // The port a typed text stands for: 0 when empty, else its number clamped to 1 … kMaxPort.
    static int PortFromText(const CString& text);

    // Tests set the connection's time-outs and trusted authorities before it connects.
    std::function<void(CSMTPConnection&)> m_PrepareConnection;

    TEmailSettings m_Account; // the password in plain text only while the page exists
    int m_bPlainText = 1;
    int m_bAdvancedShown = 1;

    CQXButtonCtrl m_Apply;
    CQXButtonCtrl m_Cancel;
    CQXButtonCtrl m_Advanced;
    CQXButtonCtrl m_SendTest;
    CQXCheckCtrl m_CellPhone;
    CQXCheckCtrl m_RequiresAuth;
    CQXRadioCtrl m_PlainTextRadio;
    CQXRadioCtrl m_HtmlRadio;
    CQXGroupCtrl m_Group;
    CQXStaticCtrl m_Labels[8];

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnAdvancedClicked();
    void OnSendTestClicked();
    void OnCellPhoneClicked();
    void OnAuthClicked();
    BOOL OnFormatClicked(UINT id);
    void OnEditChanged();
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    CString EditText(UINT id);
    void SetEditText(UINT id, const CString& text);
    void ClearAccount();
};
