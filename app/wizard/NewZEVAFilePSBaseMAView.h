// CNewZEVAFilePSBaseMAView: the wizard page that picks the period and kind of the moving average
// smoothing the new file's input data, written into its input indicator settings.
#pragma once

#include "app/wizard/NewZEVAFilePageBase.h"
#include "platform/gui/CommonControlObjects.h"
#include "platform/gui/Controls.h"
#include "platform/gui/DispatchMap.h"
#include "uilib/QXControlWrappers.h"

template <class T> struct TNNSet;

class CNewZEVAFilePSBaseMAView : public CNewZEVAFilePageBase {
public:
    static constexpr int kLongestPeriod = 200;

    CNewZEVAFilePSBaseMAView();
    ~CNewZEVAFilePSBaseMAView() override;

    BOOL CreatePage(CWnd* owner, CWnd* hostFrame, CZEVAProgMngr* programManager, CNewZEVAFileData* data);
    BOOL ApplyPage(CWnd** focus) override;
    CString GetDescription() const override;

    // The name of the holding period a smoothing period suits.
    static CString PeriodCategory(int period);
    // The slider moved: the period follows it and the category static names it.
    void ShowPeriodCategory(long position);

    CQXSliderCtrl m_PeriodSlider;
    CQXStaticCtrl m_PeriodValue, m_PeriodLabel, m_Category, m_TypeLabel;
    CQXStaticCtrl m_Formula, m_Cycle, m_Two, m_PlusOne, m_Names, m_Weights;
    CQXGroupCtrl m_Group;
    CComboBox m_TypeCombo;

    int m_nPeriod = 1;
    int m_nType = 0;
    TNNSet<float>* m_pSettings = nullptr;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()
};
