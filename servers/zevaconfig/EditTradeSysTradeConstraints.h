// CEditTradeSysTradeConstraints: the page "Trade Constraints" of the open file's trade system. It
// edits the rules that bound the simulated trades: the price of a bar at which each kind of order
// fills, the positions allowed and how many may be open, the volume one trade may take and the
// cash one trade may use. It writes straight into the record the trade system hands out.
#pragma once

#include "foundation/trading/TTradeSysParams.h"
#include "platform/gui/CommonControlObjects.h"
#include "servers/zevaconfig/EditConfigBase.h"
#include "uilib/SpinCtrlExt.h"

class CEditTradeSysTradeConstraints : public CEditConfigBase {
public:
    static constexpr int kMaxOpenPositionsLimit = 9999999;
    static constexpr double kMinCashPerTrade = 250.0;

    explicit CEditTradeSysTradeConstraints(CWnd* parent = nullptr);
    ~CEditTradeSysTradeConstraints() override;

    int Init(CWnd* parent, CWnd* viewCtrl, CCOMContainer* container, CZEVAProgMngr* progMngr) override;
    void OnCancel() override;
    void SaveSettings() override;
    void OnTradeSystemLinked() override { OnCancel(); }
    void OnDefault();
    void ShowParams();
    void UpdateModified();
    // Reads the cash box; FALSE (after the message) when the value is refused.
    BOOL Validate();

    TTradeSysParams m_Params;
    TTradeSysParams* m_pParams = nullptr;

    CQXButtonCtrl m_Apply;
    CQXButtonCtrl m_Cancel;
    CQXButtonCtrl m_Default;
    CQXGroupCtrl m_Group;
    CComboBox m_Points[4];
    CQXRadioCtrl m_Positions[3];
    CQXRadioCtrl m_UnlimitedVolume;
    CQXRadioCtrl m_LimitedVolume;
    CQXCheckCtrl m_UseCashMax;
    CQXStaticCtrl m_CashMaxLabel;
    CWnd m_MaxOpen;
    CWnd m_CashMax;
    CWnd m_BarsValue;
    CWnd m_LongValue;
    CWnd m_ShortValue;
    CSpinCtrlExt m_BarsSpin;
    CSpinCtrlExt m_LongSpin;
    CSpinCtrlExt m_ShortSpin;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg LRESULT OnSpinDelta(WPARAM wParam, LPARAM lParam);
    void OnPointChanged();
    void OnLongOnly();
    void OnShortOnly();
    void OnLongAndShort();
    void OnVolumeClicked();
    void OnUseCashClicked();
    void OnMaxOpenChanged();
    void OnCashChanged();
    void OnDefaultClicked();
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    void SetPositions(int allowed);
};
