/*
 * Lets the user pick colours and control styles and tries them out on the page itself before they
 * are stored. A click on a CColorSwatch reaches the page as a control notification and opens a
 * colour dialog; the combo boxes restyle example controls directly. The choices live in m_Scheme,
 * the two graph colours and the style members until SaveSettings stores them and tells the main
 * view. OnCancel reloads the stored look, and Init uses it for the first display.
 */
#include "servers/zevaconfig/EditGraphics.h"

#include "foundation/programs/ZEVAProgMngr.h"
#include "interfaces/_DQXButton.h"
#include "interfaces/_DQXCheck.h"
#include "interfaces/_DQXRadio.h"
#include "interfaces/_DQXSlider.h"
#include "platform/core/MessageMap.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/DialogStyles.h"
#include "platform/gui/SystemMetrics.h"
#include "servers/zevaconfig/ZEVAConfigResource.h"
#include "uilib/ControlAppearance.h"

namespace {

// One flag for the window class, shared by the swatches; each constructor passes its address to
// RegisterWindowClass.
BOOL g_bSwatchRegistered = FALSE;

constexpr UINT kGraphicsLabelIds[CEditGraphics::kLabelCount] = {
    IDC_GFX_SLIDER_LABEL, IDC_GFX_CHECK_LABEL, IDC_GFX_GRAPH_LABEL, IDC_GFX_TOP_LABEL,   IDC_GFX_BOTTOM_LABEL,
    IDC_GFX_SCHEME_LABEL, IDC_GFX_TYPE_LABEL,  IDC_GFX_EDGE_LABEL,  IDC_GFX_THUMB_LABEL, IDC_GFX_COLOR_TITLE,
};
// In these four lists the position of an entry is the number that is previewed and stored, so a
// new order would change the meaning of saved settings.
constexpr const char* kCheckSchemes[] = {"Default", "Simple", "Classic", "Graphical"};
constexpr const char* kSliderButtons[] = {"Round", "Arrow", "Bar"};
constexpr const char* kButtonTypes[] = {"Default", "Embossed", "Glass"};
constexpr const char* kButtonEdges[] = {"Rounded", "Square"};

// N is deduced from the array, so a longer list needs no separate count.
template <std::size_t N> void Fill(CComboBox& combo, const char* const (&items)[N])
{
    for (const char* item : items)
        combo.AddString(item);
}

} // namespace

// ---- the swatch -------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CColorSwatch, CStaticExt)
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

CColorSwatch::CColorSwatch()
{
    RegisterWindowClass(nullptr, "CColorSwatch", &g_bSwatchRegistered, nullptr);
}

// Sends the parent the same WM_COMMAND a static control sends, id in the low word and code in the
// high word, so ordinary ON_CONTROL entries can catch it. SendMessage waits, so a colour dialog
// opened by the page closes before this returns.
void CColorSwatch::Notify(WORD code)
{
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), code), reinterpret_cast<LPARAM>(m_hWnd));
}

void CColorSwatch::OnLButtonUp(UINT, CPoint)
{
    Notify(STN_CLICKED);
}

void CColorSwatch::OnLButtonDblClk(UINT, CPoint)
{
    Notify(STN_DBLCLK);
}

// ---- the page ---------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CEditGraphics, CEditConfigBase)
ON_CONTROL(CBN_SELCHANGE, IDC_GFX_BUTTON_TYPE, &CEditGraphics::OnButtonTypeChanged)
ON_CONTROL(CBN_SELCHANGE, IDC_GFX_BUTTON_EDGE, &CEditGraphics::OnButtonEdgeChanged)
ON_CONTROL(CBN_SELCHANGE, IDC_GFX_SLIDER_BUTTON, &CEditGraphics::OnSliderButtonChanged)
ON_CONTROL(CBN_SELCHANGE, IDC_GFX_CHECK_SCHEME, &CEditGraphics::OnCheckSchemeChanged)
ON_CONTROL(STN_CLICKED, IDC_GFX_SCHEME_SWATCH, &CEditGraphics::OnSchemeSwatch)
ON_CONTROL(STN_DBLCLK, IDC_GFX_SCHEME_SWATCH, &CEditGraphics::OnSchemeSwatch)
ON_CONTROL(STN_CLICKED, IDC_GFX_TOP_SWATCH, &CEditGraphics::OnTopSwatch)
ON_CONTROL(STN_DBLCLK, IDC_GFX_TOP_SWATCH, &CEditGraphics::OnTopSwatch)
ON_CONTROL(STN_CLICKED, IDC_GFX_BOTTOM_SWATCH, &CEditGraphics::OnBottomSwatch)
ON_CONTROL(STN_DBLCLK, IDC_GFX_BOTTOM_SWATCH, &CEditGraphics::OnBottomSwatch)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CEditGraphics, CEditConfigBase)
ON_EVENT(CEditGraphics, IDC_CONFIG_DEFAULT, DISPID_CLICK, OnDefaultClicked, VTS_NONE)
ON_EVENT(CEditGraphics, IDC_GFX_CHECK_ON, DISPID_CLICK, OnExampleClicked, VTS_NONE)
ON_EVENT(CEditGraphics, IDC_GFX_CHECK_OFF, DISPID_CLICK, OnExampleClicked, VTS_NONE)
ON_EVENT(CEditGraphics, IDC_GFX_RADIO_SELECTED, DISPID_CLICK, OnExampleClicked, VTS_NONE)
ON_EVENT(CEditGraphics, IDC_GFX_RADIO_UNSELECTED, DISPID_CLICK, OnExampleClicked, VTS_NONE)
END_EVENTSINK_MAP()

CEditGraphics::CEditGraphics(CWnd* parent) : CEditConfigBase(kPageNumber, IDD_EDIT_GRAPHICS, parent) {}

CEditGraphics::~CEditGraphics()
{
    if (GetSafeHwnd()) DestroyWindow();
}

void CEditGraphics::DoDataExchange(CDataExchange* pDX)
{
    CEditConfigBase::DoDataExchange(pDX);
    ExchangePageControls(pDX, m_Apply, m_Cancel, m_Default, m_Group);
    DDX_Control(pDX, IDC_GFX_EXAMPLE_BUTTON, m_ExampleButton);
    DDX_Control(pDX, IDC_GFX_EXAMPLES_GROUP, m_ExamplesGroup);
    for (int i = 0; i < kLabelCount; ++i)
        DDX_Control(pDX, static_cast<int>(kGraphicsLabelIds[i]), m_Labels[i]);
    DDX_Control(pDX, IDC_GFX_CHECK_ON, m_CheckOn);
    DDX_Control(pDX, IDC_GFX_CHECK_OFF, m_CheckOff);
    DDX_Control(pDX, IDC_GFX_RADIO_SELECTED, m_RadioOn);
    DDX_Control(pDX, IDC_GFX_RADIO_UNSELECTED, m_RadioOff);
    DDX_Control(pDX, IDC_GFX_SLIDER_EXAMPLE, m_Slider);
    DDX_Control(pDX, IDC_GFX_BUTTON_TYPE, m_ButtonType);
    DDX_Control(pDX, IDC_GFX_BUTTON_EDGE, m_ButtonEdge);
    DDX_Control(pDX, IDC_GFX_SLIDER_BUTTON, m_SliderButton);
    DDX_Control(pDX, IDC_GFX_CHECK_SCHEME, m_CheckScheme);
    DDX_Control(pDX, IDC_GFX_SCHEME_SWATCH, m_SchemeSwatch);
    DDX_Control(pDX, IDC_GFX_TOP_SWATCH, m_TopSwatch);
    DDX_Control(pDX, IDC_GFX_BOTTOM_SWATCH, m_BottomSwatch);
    DDX_Control(pDX, IDC_GFX_GRAPH_EXAMPLE, m_Graph);
}

int CEditGraphics::Init(CWnd* parent, CWnd* viewCtrl, CCOMContainer* container, CZEVAProgMngr* progMngr)
{
    if (m_bInitialised == 1) return 1;
    if (Create(parent, viewCtrl, container, progMngr, &m_Apply, &m_Cancel) != 1) return 0;
    m_Buttons1.push_back(&m_Default);
    m_Buttons1.push_back(&m_ExampleButton);
    m_Groups.push_back(&m_Group);
    m_Groups.push_back(&m_ExamplesGroup);
    for (CQXStaticCtrl& label : m_Labels)
        m_StaticsOnFace.push_back(&label);
    m_ChecksOnFace.push_back(&m_CheckOn);
    m_ChecksOnFace.push_back(&m_CheckOff);
    m_RadiosOnFace.push_back(&m_RadioOn);
    m_RadiosOnFace.push_back(&m_RadioOff);
    m_SlidersOnFace.push_back(&m_Slider);
    Fill(m_CheckScheme, kCheckSchemes);
    Fill(m_SliderButton, kSliderButtons);
    Fill(m_ButtonType, kButtonTypes);
    Fill(m_ButtonEdge, kButtonEdges);
    m_Graph.m_bGradient = TRUE;
    // The swatches get their memory DCs before OnCancel, which gives them their first colours.
    for (CColorSwatch* swatch : {&m_SchemeSwatch, &m_TopSwatch, &m_BottomSwatch})
        swatch->PrepareMemoryDC();
    // Loads the stored values and also applies the colour scheme, so the control lists above have
    // to be complete by now.
    OnCancel();
    m_bInitialised = 1;
    return 1;
}

void CEditGraphics::ResetExamples()
{
    SetControlOn(m_CheckOn, DISPID_QXCHECK_Check, TRUE);
    SetControlOn(m_CheckOff, DISPID_QXCHECK_Check, FALSE);
    SetControlOn(m_RadioOn, DISPID_QXRADIO_Check, TRUE);
    SetControlOn(m_RadioOff, DISPID_QXRADIO_Check, FALSE);
}

// Shows the current colours without changing them, so callers set m_Scheme, m_crTop and m_crBottom
// first. A graph without a window is skipped after the swatches are done.
void CEditGraphics::PaintColors()
{
    m_SchemeSwatch.SetBkColor(m_Scheme.Base);
    m_TopSwatch.SetBkColor(m_crTop);
    m_BottomSwatch.SetBkColor(m_crBottom);
    if (!m_Graph.GetSafeHwnd()) return;
    m_Graph.SetBackgroundColors(m_crTop, m_crBottom);
    m_Graph.PaintBackground(TRUE);
}

// LoadAppearance comes first, because the combo selections and the scheme swatch show the members
// as they stand after it. Without settings the two graph colours keep their present values.
void CEditGraphics::OnCancel()
{
    LoadAppearance();
    m_ButtonType.SetCurSel(m_nButtonStyle);
    m_ButtonEdge.SetCurSel(m_nButtonSides);
    m_SliderButton.SetCurSel(m_nSliderButton);
    m_CheckScheme.SetCurSel(m_nCheckScheme);
    if (CZEVAProgMngr* settings = GetProgMngr()) {
        m_crTop = settings->m_GradientStart2;
        m_crBottom = settings->m_GradientEnd2;
    }
    PaintColors();
    ResetExamples();
    CEditConfigBase::OnCancel();
    ApplyColorScheme();
    Invalidate();
}

// Replaces the whole scheme with one built from the given base, then restyles the page. The
// swatches are not repainted here; the caller does that through PaintColors.
void CEditGraphics::RebuildScheme(COLORREF base)
{
    m_Scheme.Built = FALSE;
    m_Scheme.Build(m_nColorKind, &base);
    ApplyColorScheme();
    Invalidate();
}

void CEditGraphics::ChooseSchemeColor()
{
    CColorDialog dialog(m_Scheme.Base, CC_FULLOPEN | CC_RGBINIT, this);
    if (dialog.DoModal() != IDOK || dialog.GetColor() == m_Scheme.Base) return;
    // The scheme is rebuilt before PaintColors, since the swatch shows m_Scheme.Base. The graph
    // colours stay as they are, unlike in OnDefault, which takes them from the scheme.
    RebuildScheme(dialog.GetColor());
    PaintColors();
    SetModified();
}

void CEditGraphics::ChooseGraphColor(BOOL top)
{
    // A reference to the chosen member, so one body serves both colours and the assignment below
    // writes straight into m_crTop or m_crBottom.
    COLORREF& color = top ? m_crTop : m_crBottom;
    CColorDialog dialog(color, CC_FULLOPEN | CC_RGBINIT, this);
    if (dialog.DoModal() != IDOK || dialog.GetColor() == color) return;
    color = dialog.GetColor();
    PaintColors();
    Invalidate();
    SetModified();
}

void CEditGraphics::OnSchemeSwatch()
{
    ChooseSchemeColor();
}

void CEditGraphics::OnTopSwatch()
{
    ChooseGraphColor(TRUE);
}

void CEditGraphics::OnBottomSwatch()
{
    ChooseGraphColor(FALSE);
}

// A preview: the style goes to the example and to the page's own three buttons, but is not stored
// yet. Without a selection GetCurSel gives -1, and that or an unchanged choice leaves the page
// unmodified. The edge, slider and check handlers below follow the same pattern.
void CEditGraphics::OnButtonTypeChanged()
{
    const int type = m_ButtonType.GetCurSel();
    if (type < 0 || type == m_nButtonStyle) return;
    m_nButtonStyle = type;
    for (CQXButtonCtrl* button : {&m_ExampleButton, &m_Apply, &m_Cancel, &m_Default})
        if (button->GetSafeHwnd()) button->SetProperty(DISPID_QXBUTTON_ButtonStyle, VT_I4, type);
    SetModified();
}

void CEditGraphics::OnButtonEdgeChanged()
{
    const int edge = m_ButtonEdge.GetCurSel();
    if (edge < 0 || edge == m_nButtonSides) return;
    m_nButtonSides = edge;
    for (CQXButtonCtrl* button : {&m_ExampleButton, &m_Apply, &m_Cancel, &m_Default})
        if (button->GetSafeHwnd()) button->SetProperty(DISPID_QXBUTTON_ButtonSides, VT_I4, edge);
    SetModified();
}

void CEditGraphics::OnSliderButtonChanged()
{
    const int thumb = m_SliderButton.GetCurSel();
    if (thumb < 0 || thumb == m_nSliderButton) return;
    m_nSliderButton = thumb;
    if (m_Slider.GetSafeHwnd()) m_Slider.SetProperty(DISPID_QXSLIDER_ButtonStyle, VT_I4, thumb);
    SetModified();
}

// The first colour depends on the scheme: with a nonzero Accent it is Light, and with an Accent of
// 0 it is Base. Lightest is passed in both cases.
void CEditGraphics::StyleExampleChecks()
{
    const CColorScheme& s = m_Scheme;
    for (CQXCheckCtrl* check : {&m_CheckOn, &m_CheckOff})
        ApplyCheckStyle(check, s.Accent != 0 ? s.Light : s.Base, s.Lightest);
}

void CEditGraphics::OnCheckSchemeChanged()
{
    const int scheme = m_CheckScheme.GetCurSel();
    if (scheme < 0 || scheme == m_nCheckScheme) return;
    // The new number is stored before the example checks are styled, so the member is current when
    // ApplyCheckStyle is called.
    m_nCheckScheme = scheme;
    StyleExampleChecks();
    SetModified();
}

// Undoes the click, so that the samples go on showing one checked and one unchecked state of each
// kind.
void CEditGraphics::OnExampleClicked()
{
    ResetExamples();
}

// Resets the page to the first entry of each list and the default base colour, without storing
// anything. SetCurSel sends no CBN_SELCHANGE, so the members are set here directly.
void CEditGraphics::OnDefault()
{
    m_nButtonStyle = m_nButtonSides = m_nSliderButton = m_nCheckScheme = 0;
    for (CComboBox* combo : {&m_ButtonType, &m_ButtonEdge, &m_SliderButton, &m_CheckScheme})
        combo->SetCurSel(0);
    m_Scheme.Built = FALSE;
    const COLORREF base = kDefaultBaseColor;
    m_Scheme.Build(m_nColorKind, &base);
    // The graph colours are derived from the scheme, so these two lines must follow Build; earlier
    // they would pick up the previous scheme's colours.
    m_crTop = m_Scheme.Base;
    m_crBottom = m_Scheme.Dark;
    PaintColors();
    SetModified();
    ApplyColorScheme();
    Invalidate();
}

void CEditGraphics::OnDefaultClicked()
{
    OnDefault();
}

// Stores nothing when there are no settings or the data exchange fails, and the page then keeps
// its modified state.
void CEditGraphics::SaveSettings()
{
    CZEVAProgMngr* settings = GetProgMngr();
    if (!settings || !UpdateData(TRUE)) return;
    // The caption colour itself means "follow the system": the stored colour stays as it was.
    if (m_Scheme.Base == ::GetSysColor(COLOR_ACTIVECAPTION)) {
        SetUseBaseColor(0);
    } else {
        // The flag and the colour belong together here: a base that differs from the caption
        // colour is both switched on and stored.
        SetUseBaseColor(1);
        SetBaseColor(m_Scheme.Base);
    }
    settings->SetGradientColors(m_crTop, m_crBottom);
    SetButtonStyle(m_ButtonType.GetCurSel());
    SetButtonSides(m_ButtonEdge.GetCurSel());
    SetSliderButton(m_SliderButton.GetCurSel());
    SetCheckScheme(m_CheckScheme.GetCurSel());
    m_bModified = 0;
    UpdateButtons();
    // Sent last, when the new values are all stored, so a window that reloads its colours on this
    // message finds them. It is posted, so saving does not wait for the redraw.
    settings->PostToMainView(WM_SYSCOLORCHANGE, 0, 0);
}
