// The wizard's four trade-system pages: the kind of system with its equity, cost and risk balance;
// the price point of each trade action; the positions allowed; the trade size limits. They write
// plain fields of the wizard's record, which hands them to the trade system when the file is made.
#pragma once

#include "app/wizard/NewZEVAFilePageBase.h"
#include "platform/gui/DispatchMap.h"
#include "uilib/QXControlWrappers.h"
#include "uilib/SpinCtrlExt.h"

// The least initial equity and the least cash a single trade may use.
inline constexpr double kMinTradeCash = 250.0;

class CNewZEVAFileTSMainView : public CNewZEVAFilePageBase {
public:
    CNewZEVAFileTSMainView();
    ~CNewZEVAFileTSMainView() override;

    BOOL CreatePage(CWnd* owner, CWnd* hostFrame, CZEVAProgMngr* programManager, CNewZEVAFileData* data);
    // Always TRUE: a negative cost is made positive, an equity below 250 is raised to 250.
    BOOL ApplyPage(CWnd** focus) override;
    CString GetDescription() const override;

    void OnTradeSystemChanged();
    // The per-trade maximum follows the equity while the two are equal, and the size page is told.
    void OnInitialEquityChange();

    CQXGroupCtrl m_Group;
    CQXStaticCtrl m_KindLabel, m_EquityLabel, m_CostLabel, m_TowardsLabel, m_TowardsLow, m_TowardsHigh;
    CComboBox m_Kind;
    CWnd m_Equity, m_Cost;
    CQXCheckCtrl m_OptimizeIndicators;
    CQXSliderCtrl m_Towards;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    DECLARE_MESSAGE_MAP()

private:
    void EnableOptimizeIndicators(int kind);
};

class CNewZEVAFileTSPriceConstraints : public CNewZEVAFilePageBase {
public:
    static constexpr int kActions = 4; // buy, sell, short, cover

    CNewZEVAFileTSPriceConstraints();
    ~CNewZEVAFileTSPriceConstraints() override;

    BOOL CreatePage(CWnd* owner, CWnd* hostFrame, CZEVAProgMngr* programManager, CNewZEVAFileData* data);
    BOOL ApplyPage(CWnd** focus) override;
    CString GetDescription() const override;

    CQXGroupCtrl m_Group;
    CQXStaticCtrl m_Labels[kActions];
    CComboBox m_Points[kActions];

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    DECLARE_MESSAGE_MAP()
};

class CNewZEVAFileTSPositionConstraints : public CNewZEVAFilePageBase {
public:
    CNewZEVAFileTSPositionConstraints();
    ~CNewZEVAFileTSPositionConstraints() override;

    BOOL CreatePage(CWnd* owner, CWnd* hostFrame, CZEVAProgMngr* programManager, CNewZEVAFileData* data);
    // The open positions are held within -1 (unlimited) .. 9999999; an empty edit stands for 1.
    BOOL ApplyPage(CWnd** focus) override;
    CString GetDescription() const override;

    CQXGroupCtrl m_Group;
    CQXStaticCtrl m_AllowedLabel, m_MaxOpenLabel;
    // Long only, short only, long and short: the record's PosAllowed 0, 1, 2.
    CQXRadioCtrl m_Allowed[3];
    CWnd m_MaxOpen;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    DECLARE_MESSAGE_MAP()
};

class CNewZEVAFileTSSizeConstraints : public CNewZEVAFilePageBase {
public:
    CNewZEVAFileTSSizeConstraints();
    ~CNewZEVAFileTSSizeConstraints() override;

    // Registers the page with the broker, when there is one, so that it hears the equity page.
    BOOL CreatePage(CWnd* owner, CWnd* hostFrame, CZEVAProgMngr* programManager, CNewZEVAFileData* data);
    // FALSE, after telling the user, while the per-trade maximum is below 250 (the edit to mend).
    BOOL ApplyPage(CWnd** focus) override;
    CString GetDescription() const override;

    CQXGroupCtrl m_Group;
    CQXRadioCtrl m_Volumes, m_Unlimited;
    CQXCheckCtrl m_UseMaxTrade;
    CQXStaticCtrl m_IntervalLabel, m_LongsLabel, m_LongsOf, m_ShortsLabel, m_ShortsOf, m_MaxTradeLabel;
    CWnd m_IntervalValue, m_LongValue, m_ShortValue, m_MaxTrade;
    CSpinCtrlExt m_IntervalSpin, m_LongSpin, m_ShortSpin;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // Code 9: the per-trade maximum changed; the edit shows it.
    afx_msg LRESULT OnSettingChanged(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};
