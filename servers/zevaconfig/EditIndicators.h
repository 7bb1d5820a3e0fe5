// CEditIndicators: the page "Indicators" of the open prediction file. It edits the file's input
// indicator set with the indicator selection window hosted in its tab control; it works on a copy,
// polls once a second whether the copy's selection differs from the file's, and on Apply copies it
// into the security data and resets the prediction system.
#pragma once

#include <memory>

#include "foundation/system/COMContainer.h"
#include "foundation/trading/TTupleInfo.h"
#include "servers/zevaconfig/EditConfigBase.h"
#include "uilib/TabCtrlExt.h"

class CIndicatorWndsCtrl;

// The selection Default gives: bits 13, 48, 76, 85, 113 and 114.
TIndicatorMask DefaultIndicatorSelection();
// Flag 46 takes the place of flags 44 and 45: they are cleared when it is set.
void ClearReplacedIndicators(TTupleInfo<float>& set);
// The longest input period the set's inputs allow within the budget of 150: the maximum, lowered
// to 150 / n when n x maximum exceeds it; unchanged for a set without inputs.
int CapInputPeriod(int maximum, int inputCount);

class CEditIndicators : public CEditConfigBase {
public:
    static constexpr UINT_PTR kPollTimer = 8;
    static constexpr UINT kPollMs = 1000;

    explicit CEditIndicators(CWnd* parent = nullptr);
    ~CEditIndicators() override;

    int Init(CWnd* parent, CWnd* viewCtrl, CCOMContainer* container, CZEVAProgMngr* progMngr) override;
    void OnCancel() override;
    void SaveSettings() override;
    int IsModified() override;
    void OnDefault();

    TTupleInfo<float> m_Working;
    std::unique_ptr<CIndicatorWndsCtrl> m_pIndicators;
    CTabCtrlExt m_Tab;
    CQXButtonCtrl m_Apply;
    CQXButtonCtrl m_Cancel;
    CQXButtonCtrl m_Default;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnDestroy();
    afx_msg void OnTabChanged(NMHDR* header, LRESULT* result);
    afx_msg LRESULT OnTabDrawItem(WPARAM wParam, LPARAM lParam);
    void OnDefaultClicked();
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    TNNSet<float>* FileSet() const;
    // What the selection window is made with: the security data.
    CCOMContainer m_IndicatorEngines;
};
