// CEditOnlineBrokerage: the global page "Online Brokerage" (page 6). It edits the user's broker
// and account number and the size of a trade: a total value with the share count rounded to a lot,
// or a fixed number of shares. The account number is a secret: the page only holds it in memory.
#pragma once

#include "platform/gui/CommonControlObjects.h"
#include "servers/zevaconfig/EditConfigBase.h"

class CEditOnlineBrokerage : public CEditConfigBase {
public:
    static constexpr int kPageNumber = 6;
    static constexpr int kLabelCount = 4;
    // The broker whose order links carry the account number.
    static constexpr int kAccountBroker = 1;

    explicit CEditOnlineBrokerage(CWnd* parent = nullptr);
    ~CEditOnlineBrokerage() override;

    int Init(CWnd* parent, CWnd* viewCtrl, CCOMContainer* container, CZEVAProgMngr* progMngr) override;
    void OnCancel() override;
    void SaveSettings() override;
    void OnDefault();
    // 1: the edit into the account text (trimmed); 0: the account text into the edit.
    BOOL TransferAccount(int direction);
    void UpdateModeControls();
    void UpdateAccountControls();
    // Selects the first lot-size item that begins with the number; none when no item does.
    void SelectLotSize(int lotSize);

    CString m_strAccount;

    CQXButtonCtrl m_Apply;
    CQXButtonCtrl m_Cancel;
    CQXButtonCtrl m_Default;
    CQXGroupCtrl m_Group;
    CQXStaticCtrl m_Labels[kLabelCount];
    CQXRadioCtrl m_ByValue;
    CQXRadioCtrl m_ByShares;
    CQXRadioCtrl m_Up;
    CQXRadioCtrl m_Down;
    CQXCheckCtrl m_Round;
    CComboBox m_Broker;
    CComboBox m_LotSize;
    CWnd m_Account;
    CWnd m_Value;
    CWnd m_Shares;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnByValueClicked();
    void OnBySharesClicked();
    void OnUpClicked();
    void OnDownClicked();
    void OnPlainChanged();
    void OnNumberChanged();
    void OnBrokerChanged();
    void OnAccountKillFocus();
    void OnDefaultClicked();
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    void ShowValue(int value);
    void ShowShares(int shares);
    void ColorModeRadio(CQXRadioCtrl& radio, BOOL chosen);
};
