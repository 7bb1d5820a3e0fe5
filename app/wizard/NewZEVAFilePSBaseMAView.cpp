/*
 * Runs the wizard page that edits the smoothing period and type held in the tickerbook's indicator
 * set. CreatePage fetches that set, keeps the pointer in m_pSettings and shows its values; slider
 * moves update m_nPeriod and the category name through ShowPeriodCategory; ApplyPage writes the
 * final period and type back through the same pointer. Without a set the page shows its defaults
 * and ApplyPage changes nothing outside itself.
 */
#include "app/wizard/NewZEVAFilePSBaseMAView.h"

#include "app/wizard/WizardResource.h"
#include "foundation/trading/TTupleInfo.h"
#include "interfaces/ITickerbook.h"
#include "interfaces/_DQXSlider.h"

using namespace wizardpage;

namespace {

// The combo index and the stored SmoothingType are the same number, so the order of these names
// must not change.
constexpr const char* kSmoothingTypes[] = {"Standard",   "Exponential", "Weighted",
                                           "Triangular", "Variable",    "Difference"};
constexpr int kSmoothingTypeCount = static_cast<int>(sizeof kSmoothingTypes / sizeof kSmoothingTypes[0]);

} // namespace

BEGIN_MESSAGE_MAP(CNewZEVAFilePSBaseMAView, CNewZEVAFilePageBase)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CNewZEVAFilePSBaseMAView, CNewZEVAFilePageBase)
ON_EVENT(CNewZEVAFilePSBaseMAView, IDC_SMOOTH_SLIDER, DISPID_QXSLIDEREVENTS_Position, ShowPeriodCategory,
         VTS_I4)
END_EVENTSINK_MAP()

CNewZEVAFilePSBaseMAView::CNewZEVAFilePSBaseMAView()
    : CNewZEVAFilePageBase("CNewZEVAFilePSBaseMAView", IDD_NEW_FILE_SMOOTHING)
{}

CNewZEVAFilePSBaseMAView::~CNewZEVAFilePSBaseMAView()
{
    if (GetSafeHwnd()) DestroyWindow();
}

void CNewZEVAFilePSBaseMAView::DoDataExchange(CDataExchange* pDX)
{
    CNewZEVAFilePageBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SMOOTH_SLIDER, m_PeriodSlider);
    DDX_Control(pDX, IDC_SMOOTH_VALUE, m_PeriodValue);
    DDX_Control(pDX, IDC_SMOOTH_LABEL, m_PeriodLabel);
    DDX_Control(pDX, IDC_SMOOTH_CATEGORY, m_Category);
    DDX_Control(pDX, IDC_SMOOTH_TYPE_LABEL, m_TypeLabel);
    DDX_Control(pDX, IDC_SMOOTH_TYPE, m_TypeCombo);
    DDX_Control(pDX, IDC_SMOOTH_GROUP, m_Group);
    DDX_Control(pDX, IDC_SMOOTH_FORMULA, m_Formula);
    DDX_Control(pDX, IDC_SMOOTH_CYCLE, m_Cycle);
    DDX_Control(pDX, IDC_SMOOTH_TWO, m_Two);
    DDX_Control(pDX, IDC_SMOOTH_PLUS_ONE, m_PlusOne);
    DDX_Control(pDX, IDC_SMOOTH_NAMES, m_Names);
    DDX_Control(pDX, IDC_SMOOTH_WEIGHTS, m_Weights);
}

CString CNewZEVAFilePSBaseMAView::GetDescription() const
{
    return "Select a Base Smoothing Period that best reflects your expected holding period for optimal "
           "performance (i.e. [Holding Period/2] + 1)";
}

// The tests run from short to long, so a period needs only an upper bound: 13 is Very Short Term,
// 14 Short Term, 26 Minor Intermediate, 50 to 99 Intermediate and 100 Long Term.
CString CNewZEVAFilePSBaseMAView::PeriodCategory(int period)
{
    if (period == 1) return "None";
    if (period < 14) return "Very Short Term";
    if (period < 26) return "Short Term";
    if (period < 50) return "Minor Intermediate";
    if (period >= 100) return "Long Term";
    return "Intermediate";
}

BOOL CNewZEVAFilePSBaseMAView::CreatePage(CWnd* owner, CWnd* hostFrame, CZEVAProgMngr* programManager,
                                          CNewZEVAFileData* data)
{
    if (m_bCreated) return TRUE;
    if (!CNewZEVAFilePageBase::CreatePage(owner, hostFrame, programManager, data)) return FALSE;
    m_nHelpId = IDD_NEW_FILE_SMOOTHING;

    m_Groups.push_back(&m_Group);
    for (CQXStaticCtrl* label : {&m_PeriodValue, &m_PeriodLabel, &m_Category, &m_TypeLabel, &m_Formula,
                                 &m_Cycle, &m_Two, &m_PlusOne, &m_Names, &m_Weights})
        m_StaticsOnFace.push_back(label);
    m_SlidersOnFace.push_back(&m_PeriodSlider);
    ApplyColorScheme();
    // Done after ApplyColorScheme, whose list also holds this static, so the lightest shade is the
    // last one given to the value box.
    if (m_PeriodValue.GetSafeHwnd())
        m_PeriodValue.SetProperty(DISPID_BACKCOLOR, VT_UI4, GetScheme().Lightest);

    // Cleared first, and again on failure, so a non-null m_pSettings means this call got a set.
    // The page never frees it.
    m_pSettings = nullptr;
    if (ITickerbook* book = m_pData ? m_pData->Engines.m_pTickerbook : nullptr)
        if (FAILED(book->GetIndicatorSet(TRUE, &m_pSettings))) m_pSettings = nullptr;
    if (m_pSettings) {
        m_nPeriod = m_pSettings->SmoothingPeriod;
        m_nType = m_pSettings->SmoothingType;
    }

    SetSliderRange(m_PeriodSlider, 1, kLongestPeriod);
    if (m_PeriodSlider.GetSafeHwnd()) m_PeriodSlider.SetBuddy(&m_PeriodValue);
    SetSliderPos(m_PeriodSlider, m_nPeriod);
    // A combo that already holds six entries is not filled again.
    if (m_TypeCombo.GetCount() != kSmoothingTypeCount)
        for (const char* item : kSmoothingTypes)
            m_TypeCombo.AddString(item);
    // A stored type outside 0 to 5 selects nothing. ApplyPage then sees -1 and keeps m_nType, so
    // the unknown number is written back unchanged.
    m_TypeCombo.SetCurSel(m_nType >= 0 && m_nType < kSmoothingTypeCount ? m_nType : -1);
    // Called directly so the category is filled even if setting the slider position raises no
    // event.
    ShowPeriodCategory(m_nPeriod);
    m_bCreated = TRUE;
    return TRUE;
}

void CNewZEVAFilePSBaseMAView::ShowPeriodCategory(long position)
{
    m_nPeriod = static_cast<int>(position);
    if (m_Category.GetSafeHwnd()) m_Category.SetWindowText(PeriodCategory(m_nPeriod));
}

BOOL CNewZEVAFilePSBaseMAView::ApplyPage(CWnd** /*focus*/)
{
    // The slider is read again, so the period stored is its final position; without a slider
    // window the last known period stands.
    if (m_PeriodSlider.GetSafeHwnd()) m_nPeriod = SliderPos(m_PeriodSlider);
    const int type = m_TypeCombo.GetCurSel();
    if (type >= 0) m_nType = type;
    if (m_pSettings) {
        m_pSettings->SmoothingPeriod = m_nPeriod;
        m_pSettings->SmoothingType = m_nType;
    }
    return TRUE;
}
