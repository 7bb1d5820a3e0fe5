/*
 * Shows a chance of success and a share of capital to risk, both derived from three sliders.
 * Create restores the saved positions, and afterwards each slider event stores its value, saves it
 * as a setting and calls Recompute. The losing percentage is not an input: it is kept at 100 minus
 * the winning one. Members are updated before the sliders are set, so that an event reporting the
 * same value is recognised and ignored.
 */
#include "servers/zevatools/tools/ToolChanceOfSuccess.h"

#include <algorithm>

#include "interfaces/_DQXSlider.h"
#include "servers/zevatools/ZEVAToolsResource.h"
#include "servers/zevatools/tools/ChanceOfSuccessMath.h"

namespace {

constexpr int kChanceOfSuccessKind = 14;
constexpr const char* kWinningValue = "WinningTrades";
constexpr const char* kRiskedValue = "FundsRisked";
constexpr const char* kRatioValue = "PLRatio";

// Entry i is bound to m_Statics[i] in DoDataExchange, so the array there must have room for each
// id listed.
constexpr UINT kStaticIds[] = {IDC_COS_WINNING_LABEL, IDC_COS_LOSING_LABEL, IDC_COS_RISKED_LABEL,
                               IDC_COS_RATIO_LABEL,   IDC_COS_SEPARATOR,    IDC_COS_CHANCE_LABEL,
                               IDC_COS_CAPITAL_LABEL};

int ReadSetting(const char* name, int preset)
{
    return CToolsBase::ReadToolSetting(kChanceOfSuccessSection, name, preset);
}

// Stored values outside the sliders' useful ranges start at the nearest end.
int StartWinning(int stored)
{
    // The slider itself goes down to 0, so a saved 5 is possible and comes back as 10 at the next
    // start.
    return stored > 99 ? 100 : std::max(stored, 10);
}

int StartRisked(int stored)
{
    return stored > 24 ? 25 : std::max(stored, 1);
}

} // namespace

BEGIN_EVENTSINK_MAP(CToolChanceOfSuccess, CToolsBase)
ON_EVENT(CToolChanceOfSuccess, IDC_COS_WINNING, DISPID_QXSLIDEREVENTS_Position, OnWinningChanged, VTS_I4)
ON_EVENT(CToolChanceOfSuccess, IDC_COS_RISKED, DISPID_QXSLIDEREVENTS_Position, OnRiskedChanged, VTS_I4)
ON_EVENT(CToolChanceOfSuccess, IDC_COS_RATIO, DISPID_QXSLIDEREVENTS_Position, OnRatioChanged, VTS_I4)
ON_EVENT(CToolChanceOfSuccess, IDC_COS_RESET, DISPID_CLICK, OnReset, VTS_NONE)
END_EVENTSINK_MAP()

CToolChanceOfSuccess::CToolChanceOfSuccess()
    : CToolsBase(IDD_TOOL_CHANCE_OF_SUCCESS, kChanceOfSuccessKind, nullptr)
{}

void CToolChanceOfSuccess::DoDataExchange(CDataExchange* pDX)
{
    CToolsBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_COS_WINNING, m_WinningSlider);
    DDX_Control(pDX, IDC_COS_RISKED, m_RiskedSlider);
    DDX_Control(pDX, IDC_COS_RATIO, m_RatioSlider);
    DDX_Control(pDX, IDC_COS_RESET, m_ResetButton);
    DDX_Control(pDX, IDC_COS_GROUP, m_Group);
    for (size_t i = 0; i < std::size(kStaticIds); ++i)
        DDX_Control(pDX, static_cast<int>(kStaticIds[i]), m_Statics[i]);
}

// Runs once; later calls return 1 immediately. Any base class result other than 1 is reported as
// 0.
int CToolChanceOfSuccess::Create(CWnd* parent, CWnd* viewCtrl, CPortfolio* portfolio, CZEVAProgMngr* progMngr,
                                 CCOMContainer* container, RECT* clientRect)
{
    if (m_bCreated == 1) return 1;
    if (CToolsBase::Create(parent, viewCtrl, portfolio, progMngr, container, clientRect) != 1) return 0;
    m_Buttons1.push_back(&m_ResetButton);
    m_Groups.push_back(&m_Group);
    for (CQXSliderCtrl* slider : {&m_WinningSlider, &m_RiskedSlider, &m_RatioSlider})
        m_SlidersOnFace.push_back(slider);
    for (CQXStaticCtrl& label : m_Statics)
        m_StaticsOnFace.push_back(&label);
    ApplyColorScheme();

    m_WinningSlider.SetProperty(DISPID_QXSLIDER_FormatString, VT_BSTR, "%0.0f%%");
    m_RatioSlider.SetProperty(DISPID_QXSLIDER_FormatString, VT_BSTR, "%0.0f%%");
    m_RiskedSlider.SetProperty(DISPID_QXSLIDER_FormatString, VT_BSTR, "%0.0f");
    const struct {
        CQXSliderCtrl* slider;
        LONG low;
        LONG high;
        UINT buddy;
    } ranges[] = {{&m_WinningSlider, 0, 100, IDC_COS_WINNING_EDIT},
                  {&m_RiskedSlider, 1, 25, IDC_COS_RISKED_EDIT},
                  {&m_RatioSlider, 0, 100, IDC_COS_RATIO_EDIT}};
    for (const auto& range : ranges) {
        range.slider->SetProperty(DISPID_QXSLIDER_AutoBuddy, VT_BOOL, TRUE);
        // The box after the slider in the template, named so that the window order cannot pick
        // the label before it.
        range.slider->SetBuddy(GetDlgItem(static_cast<int>(range.buddy)));
        static const BYTE kTwoLongs[] = VTS_I4 VTS_I4;
        range.slider->InvokeHelper(DISPID_QXSLIDER_SetRange, DISPATCH_METHOD, VT_EMPTY, nullptr, kTwoLongs,
                                   range.low, range.high);
    }

    // The members are filled before the sliders are positioned, so a position event raised by that
    // finds no difference and saves nothing.
    m_nWinning = StartWinning(ReadSetting(kWinningValue, kDefaultWinning));
    m_nRisked = StartRisked(ReadSetting(kRiskedValue, kDefaultRisked));
    m_nRatio = std::clamp(ReadSetting(kRatioValue, kDefaultRatio), 0, 100);
    m_WinningSlider.SetProperty(DISPID_QXSLIDER_Pos, VT_I4, m_nWinning);
    m_RiskedSlider.SetProperty(DISPID_QXSLIDER_Pos, VT_I4, m_nRisked);
    m_RatioSlider.SetProperty(DISPID_QXSLIDER_Pos, VT_I4, m_nRatio);
    // Derived rather than loaded, so the pair adds up to 100 from the start.
    m_nLosing = 100 - m_nWinning;
    ShowLosing();
    Recompute();
    m_bCreated = 1;
    return 1;
}

// Calls without repaint are ignored, so the layout changes only with a resize that also redraws.
void CToolChanceOfSuccess::ResizeTool(int dx, int dy, BOOL repaint)
{
    if (repaint) CToolsBase::ResizeTool(dx, dy, repaint);
}

void CToolChanceOfSuccess::WriteSetting(const char* name, int value)
{
    WriteToolSetting(kChanceOfSuccessSection, name, value);
}

void CToolChanceOfSuccess::ShowLosing()
{
    CString text;
    text.Format("%i%%", m_nLosing);
    SetDlgItemText(IDC_COS_LOSING_EDIT, text);
}

// Winning and ratio are turned into fractions, while the risked value is passed as the slider's
// whole number. The chance is cut, not rounded, for display: 0.876 shows as 87%. The capital
// formula still receives the uncut value.
void CToolChanceOfSuccess::Recompute()
{
    const double p = m_nWinning / 100.0;
    const double r = m_nRatio / 100.0;
    const double chance = CalcChanceOfSuccess(p, m_nRisked, r);
    CString text;
    text.Format("%i%%", static_cast<int>(chance * 100.0));
    SetDlgItemText(IDC_COS_CHANCE, text);
    // A ratio of 0 divides by 0: no capital is worth risking then.
    const double capital = r > 0.0 ? CalcCapitalToRisk(2.0 * r, chance, m_nRisked) * 100.0 : 0.0;
    text.Format("%0.2f%%", capital > 0.0 ? capital : 0.0);
    SetDlgItemText(IDC_COS_CAPITAL, text);
}

// Winning also determines the losing display, which is why this handler alone among the three
// calls ShowLosing: 60 gives 40.
void CToolChanceOfSuccess::OnWinningChanged(LONG value)
{
    if (value == m_nWinning) return;
    m_nWinning = value;
    m_nLosing = 100 - value;
    WriteSetting(kWinningValue, m_nWinning);
    ShowLosing();
    Recompute();
}

void CToolChanceOfSuccess::OnRiskedChanged(LONG value)
{
    // An unchanged value ends here, which avoids a needless write of the setting and a
    // recalculation.
    if (value == m_nRisked) return;
    m_nRisked = value;
    WriteSetting(kRiskedValue, m_nRisked);
    Recompute();
}

void CToolChanceOfSuccess::OnRatioChanged(LONG value)
{
    if (value == m_nRatio) return;
    m_nRatio = value;
    WriteSetting(kRatioValue, m_nRatio);
    Recompute();
}

// Puts all values back and recalculates once at the end. The ratio returns to kResetRatio, a
// constant separate from the kDefaultRatio that Create uses when no setting is stored.
void CToolChanceOfSuccess::OnReset()
{
    m_nWinning = kDefaultWinning;
    m_nLosing = 100 - kDefaultWinning;
    m_nRisked = kDefaultRisked;
    m_nRatio = kResetRatio;
    m_WinningSlider.SetProperty(DISPID_QXSLIDER_Pos, VT_I4, m_nWinning);
    m_RiskedSlider.SetProperty(DISPID_QXSLIDER_Pos, VT_I4, m_nRisked);
    m_RatioSlider.SetProperty(DISPID_QXSLIDER_Pos, VT_I4, m_nRatio);
    ShowLosing();
    // Saved explicitly, because the slider handlers return early for values the members already
    // hold.
    WriteSetting(kWinningValue, m_nWinning);
    WriteSetting(kRiskedValue, m_nRisked);
    WriteSetting(kRatioValue, m_nRatio);
    Recompute();
}
