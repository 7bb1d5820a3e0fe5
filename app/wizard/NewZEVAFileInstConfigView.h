// CNewZEVAFileInstConfigView: the wizard page where one training speed with an investor type and
// a risk type sets every prediction-system and trade-system parameter of the new file at once.
#pragma once

#include "app/wizard/NewZEVAFilePageBase.h"
#include "platform/gui/DispatchMap.h"
#include "uilib/QXControlWrappers.h"

class CNewZEVAFileInstConfigView : public CNewZEVAFilePageBase {
public:
    static constexpr int kNoSpeed = -1;

    CNewZEVAFileInstConfigView();
    ~CNewZEVAFileInstConfigView() override;

    BOOL CreatePage(CWnd* owner, CWnd* hostFrame, CZEVAProgMngr* programManager, CNewZEVAFileData* data);
    // With no speed chosen nothing is written: the file keeps its custom settings.
    BOOL ApplyPage(CWnd** focus) override;
    CString GetDescription() const override;

    // 0 day, 1 short-term, 2 long-term trader; 0 low, 1 medium, 2 high risk.
    int GetInvestorType();
    int GetRiskType();
    // Checks speed 0 (ultra fast) to 3 (slow) and opens the investor and risk choices.
    void SelectSpeed(int speed);
    void OnUltraFast() { SelectSpeed(0); }
    void OnFast() { SelectSpeed(1); }
    void OnAverage() { SelectSpeed(2); }
    void OnSlow() { SelectSpeed(3); }

    CQXGroupCtrl m_Group;
    CQXRadioCtrl m_Speeds[4];
    CQXStaticCtrl m_InvestorLabel;
    CQXRadioCtrl m_Investors[3];
    CQXRadioCtrl m_Risks[3];

    int m_nSpeed = kNoSpeed;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    void EnableChoices(BOOL enable);
};
