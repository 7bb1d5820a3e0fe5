#include "servers/zevaconfig/EditIndicators.h"

#include <algorithm>
#include <cstring>

#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/trading/TrainingEstimate.h"
#include "graphs/IndicatorWndsCtrl.h"
#include "interfaces/IGeneticNN.h"
#include "interfaces/ITickerbook.h"
#include "interfaces/TRange.h"
#include "platform/core/WinMessages.h"
#include "servers/zevaconfig/EditPageStrings.h"
#include "servers/zevaconfig/ZEVAConfigModule.h"
#include "servers/zevaconfig/ZEVAConfigResource.h"

namespace {

constexpr int kDefaultSelection[] = {13, 48, 76, 85, 113, 114};
constexpr int kReplacingIndicator = 46;
constexpr int kReplacedIndicators[] = {44, 45};
constexpr int kFloatDataType = 10;
// Room below the tab control for the buttons, in pixels.
constexpr int kButtonRow = 34;

bool SameSelection(const TTupleInfo<float>& a, const TTupleInfo<float>& b)
{
    TIndicatorMask left, right;
    a.GetSelection(left);
    b.GetSelection(right);
    return std::memcmp(left.m_Words, right.m_Words, sizeof left.m_Words) == 0;
}

} // namespace

TIndicatorMask DefaultIndicatorSelection()
{
    TIndicatorMask mask;
    for (int bit : kDefaultSelection)
        mask.SetBit(bit);
    return mask;
}

void ClearReplacedIndicators(TTupleInfo<float>& set)
{
    if (!set.IsSelected(kReplacingIndicator)) return;
    for (int n : kReplacedIndicators)
        set.Select(n, FALSE);
}

int CapInputPeriod(int maximum, int inputCount)
{
    if (inputCount < 1) return maximum;
    const int budget = trainingestimate::kInputPeriodBudget;
    return inputCount * maximum > budget ? budget / inputCount : maximum;
}

BEGIN_MESSAGE_MAP(CEditIndicators, CEditConfigBase)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_NOTIFY(TCN_SELCHANGE, IDC_IND_PAGE_TAB, &CEditIndicators::OnTabChanged)
ON_MESSAGE(UM_TABDRAWITEM, &CEditIndicators::OnTabDrawItem)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CEditIndicators, CEditConfigBase)
ON_EVENT(CEditIndicators, IDC_CONFIG_DEFAULT, DISPID_CLICK, OnDefaultClicked, VTS_NONE)
END_EVENTSINK_MAP()

CEditIndicators::CEditIndicators(CWnd* parent)
    : CEditConfigBase(CString("CEditIndicators"), IDD_EDIT_INDICATORS, parent)
{}

CEditIndicators::~CEditIndicators()
{
    if (GetSafeHwnd()) DestroyWindow();
}

void CEditIndicators::DoDataExchange(CDataExchange* pDX)
{
    CEditConfigBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_CONFIG_APPLY, m_Apply);
    DDX_Control(pDX, IDC_CONFIG_CANCEL, m_Cancel);
    DDX_Control(pDX, IDC_CONFIG_DEFAULT, m_Default);
}

TNNSet<float>* CEditIndicators::FileSet() const
{
    TNNSet<float>* set = nullptr;
    if (ITickerbook* data = SecurityData()) data->GetIndicatorSet(1, &set);
    return set;
}

int CEditIndicators::Init(CWnd* parent, CWnd* viewCtrl, CCOMContainer* container, CZEVAProgMngr* progMngr)
{
    if (m_bInitialised == 1) return 1;
    if (!container || !container->m_pTickerbook || !container->m_pGeneticNN) return 0;
    if (Create(parent, viewCtrl, container, progMngr, &m_Apply, &m_Cancel) != 1) return 0;
    m_Buttons1.push_back(&m_Default);
    ApplyColorScheme();
    CRect area;
    GetClientRect(&area);
    area.DeflateRect(6, 6);
    area.bottom -= kButtonRow;
    if (!m_Tab.Create(WS_CHILD | WS_VISIBLE | TCS_OWNERDRAWFIXED | TCS_MULTILINE | TCS_BOTTOM, area, this,
                      IDC_IND_PAGE_TAB))
        return 0;
    (m_IndicatorEngines.m_pTickerbook = container->m_pTickerbook)->AddRef();
    OnCancel();
    m_bInitialised = 1;
    if (m_pIndicators && m_pIndicators->GetSafeHwnd()) m_pIndicators->UpdateWindow();
    SetTimer(kPollTimer, kPollMs, nullptr);
    return 1;
}

void CEditIndicators::OnCancel()
{
    const HCURSOR previous = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    if (TNNSet<float>* file = FileSet()) m_Working = *file;
    m_pIndicators.reset();
    if (m_Tab.GetSafeHwnd()) m_Tab.DeleteAllItems();
    m_pIndicators = std::make_unique<CIndicatorWndsCtrl>();
    m_pIndicators->SetSymbol(m_pCOMContainer ? m_pCOMContainer->GetSymbol() : CString());
    m_pIndicators->SetIndicatorSet(&m_Working);
    if (m_Tab.GetSafeHwnd() &&
        m_pIndicators->Create(this, &m_IndicatorEngines, &m_Tab, GetProgMngr(), 0, 1)) {
        CString path;
        if (m_pCOMContainer && m_pCOMContainer->GetDataFileLoc(path))
            m_pIndicators->m_Analysis.m_strLocatedFile = path;
        m_pIndicators->TransferFileSettings(&m_Working, 1);
        BOOL optimize = FALSE;
        if (IGeneticNN* optimiser = Optimiser()) optimiser->get_OptimizeIndicators(&optimize);
        m_pIndicators->SetOptimizedMode(optimize ? 1 : 0);
    }
    CEditConfigBase::OnCancel();
    ::SetCursor(previous);
}

int CEditIndicators::IsModified()
{
    TNNSet<float>* file = FileSet();
    if (!file) return 0;
    ClearReplacedIndicators(m_Working);
    return SameSelection(m_Working, *file) ? 0 : 1;
}

void CEditIndicators::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kPollTimer) {
        CEditConfigBase::OnTimer(nIDEvent);
        return;
    }
    m_bModified = IsModified();
    UpdateButtons();
}

void CEditIndicators::OnDestroy()
{
    KillTimer(kPollTimer);
    m_pIndicators.reset();
    m_IndicatorEngines.ReleaseAll();
    CEditConfigBase::OnDestroy();
}

void CEditIndicators::OnDefault()
{
    m_Working.SetSelection(DefaultIndicatorSelection());
    if (m_pIndicators) m_pIndicators->TransferFileSettings(&m_Working, 1);
    SetModified();
}

void CEditIndicators::SaveSettings()
{
    TNNSet<float>* file = FileSet();
    IGeneticNN* optimiser = Optimiser();
    ITickerbook* data = SecurityData();
    CZEVAProgMngr* progMngr = GetProgMngr();
    if (!file || !optimiser || !data || !progMngr) return;
    if (ShowConfigMessage(this, LoadPageString(IDS_IND_RESET_QUESTION), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    static_cast<TTupleInfo<float>&>(*file) = m_Working;
    ClearReplacedIndicators(*file);
    {
        CCOMContainer engines;
        (engines.m_pGeneticNN = optimiser)->AddRef();
        int code = -1;
        // The data is prepared again for the new inputs; its result is not what decides the reset.
        data->LoadData(kFloatDataType, &engines, &code);
    }
    TRange<int>* period = nullptr;
    if (SUCCEEDED(optimiser->get_InputPeriodRange(&period)) && period) {
        TTupleInfo<float> counted(*file);
        counted.CountInputs();
        period->m_Max = CapInputPeriod(period->m_Max, counted.InputCount);
    }
    optimiser->put_TrainCount(0);
    progMngr->SelectSolution(0, TRUE);
    int population = 0;
    optimiser->get_Population(&population);
    optimiser->InitializeSolutions(population);
    optimiser->CalculateConfidenceLevel();
    progMngr->SendToAll(UM_SOLUTIONSCHANGED, 0, 0);
    SetFileModified();
    m_bModified = 0;
    UpdateButtons();
}

void CEditIndicators::OnTabChanged(NMHDR*, LRESULT* result)
{
    if (m_pIndicators && m_Tab.GetSafeHwnd()) m_pIndicators->ShowPage(m_Tab.GetCurSel());
    if (result) *result = 0;
}

LRESULT CEditIndicators::OnTabDrawItem(WPARAM wParam, LPARAM)
{
    if (m_pIndicators) m_pIndicators->DrawTabItem(reinterpret_cast<const DRAWITEMSTRUCT*>(wParam));
    return 0;
}

void CEditIndicators::OnDefaultClicked()
{
    OnDefault();
}
