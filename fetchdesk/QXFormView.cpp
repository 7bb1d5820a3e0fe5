/*
 * Gives a form view its colours and keeps them in step with the system. The constructor loads the
 * scheme and the style settings, a derived view then registers its controls in the lists by kind,
 * and ApplyColorScheme passes each one to the shared styling routine with a common look. On a
 * system colour change the settings are read again and compared with the stored ones, and only a
 * difference leads to a new brush, new styling and a repaint. The view owns the background brush
 * but none of the registered controls.
 */
#include "fetchdesk/QXFormView.h"

#include "platform/gui/DC.h"
#include "uilib/ControlAppearance.h"
#include "uilib/Guarded.h"
#include "uilib/ListCtrlExt.h"
#include "uilib/MenuExt.h"
#include "uilib/MenuExtStyle.h"

namespace {

// The colour kind of the program's own appearance key.
constexpr int kColorKind = 0;

} // namespace

IMPLEMENT_DYNAMIC(CQXFormView, CFormView)

BEGIN_MESSAGE_MAP(CQXFormView, CFormView)
ON_MESSAGE(WM_CTLCOLORDLG, &CQXFormView::OnCtlColor)
ON_MESSAGE(WM_SYSCOLORCHANGE, &CQXFormView::OnSysColorChangeMessage)
ON_MESSAGE(WM_MEASUREITEM, &CQXFormView::OnMeasureItem)
END_MESSAGE_MAP()

CQXFormView::CQXFormView(const CString& viewName, HINSTANCE resources, UINT templateId)
    : CFormView(resources, MAKEINTRESOURCE(templateId)), m_strViewName(viewName)
{
    LoadControlSettings();
}

CQXFormView::~CQXFormView()
{
    RunGuarded([this] { delete m_pBackgroundBrush; });
    m_pBackgroundBrush = nullptr;
}

// The positions are a contract with both callers, which copy or compare by index: 0 style, 1
// sides, 2 slider button, 3 check scheme.
void CQXFormView::ReadStyleSettings(int values[4])
{
    values[0] = GetButtonStyle();
    values[1] = GetButtonSides();
    values[2] = GetSliderButton();
    values[3] = GetCheckScheme();
}

void CQXFormView::LoadControlSettings()
{
    // Clearing the flag makes EnsureBuilt compute the colours again instead of keeping those of an
    // earlier load.
    m_Scheme.Built = FALSE;
    m_Scheme.EnsureBuilt(kColorKind, nullptr);
    m_bSchemeChanged = FALSE;
    m_nGroupStyle = GetGroupStyle();
    int styles[4];
    ReadStyleSettings(styles);
    m_nButtonStyle = styles[0];
    m_nButtonSides = styles[1];
    m_nSliderButton = styles[2];
    m_nCheckScheme = styles[3];
    m_nFontWeight = GetFontWeight();
    m_nFontHeight = GetFontHeight();
    m_nFontItalic = GetFontItalic();
    m_nFontUnderline = GetFontUnderline();
    m_nFontStrikeOut = GetFontStrikeOut();
    m_strFaceName = GetFaceName();
}

stControlLook CQXFormView::Look() const
{
    // The values are matched to the members of stControlLook by position, so their order must
    // follow its declaration.
    return {m_Scheme,        m_strViewName + "::ApplyColorScheme",
            m_nGroupStyle,   m_nButtonStyle,
            m_nButtonSides,  m_nCheckScheme,
            m_nSliderButton, m_nBitmapTolerance};
}

void CQXFormView::ApplyColorScheme()
{
    const CColorScheme& s = m_Scheme;
    const stControlLook look = Look();
    for (auto* list : {&m_Buttons, &m_ButtonsAlt})
        for (CQXButtonCtrl* b : *list)
            ApplyButtonStyle(b, look);
    for (CQXGroupCtrl* g : m_Groups)
        ApplyGroupStyle(g, look, kGroupBorderWidth);
    // A static on the base colour keeps its text colour; only its line takes the base.
    for (CQXStaticCtrl* c : m_StaticsOnBase)
        ApplyStaticStyle(c, look, s.Base, s.Base, FALSE);
    // Controls on the plain lists get Lightest, the colour the form's own brush paints, so they
    // blend into the form; the OnBase lists get Base instead.
    for (CQXStaticCtrl* c : m_Statics)
        ApplyStaticStyle(c, look, s.Lightest, s.Dark, TRUE);
    for (CQXCheckCtrl* c : m_ChecksOnBase)
        ApplyCheckStyle(c, look, s.Dark, s.Base);
    for (CQXCheckCtrl* c : m_Checks)
        ApplyCheckStyle(c, look, s.Dark, s.Lightest);
    for (CQXRadioCtrl* r : m_RadiosOnBase)
        ApplyRadioStyle(r, look, s.Base, FALSE);
    for (CQXRadioCtrl* r : m_Radios)
        ApplyRadioStyle(r, look, s.Lightest, TRUE);
    for (CQXSliderCtrl* sl : m_SlidersOnBase)
        ApplySliderStyle(sl, look, s.Base, s.Dark);
    for (CQXSliderCtrl* sl : m_Sliders)
        ApplySliderStyle(sl, look, s.Lightest, s.Dark);
    for (auto* list : {&m_Bitmaps, &m_BitmapsAlt})
        for (CQXBitmap* b : *list)
            ApplyBitmapStyle(b, look);
    for (auto* list : {&m_Lists, &m_ListsAlt})
        for (CListCtrlExt* l : *list)
            ApplyListStyle(l, s);
}

int CQXFormView::ColorListRows(CListCtrlExt* list)
{
    // The leading :: is needed: without it the name finds this member function, which hides the
    // free one.
    return ::ColorListRows(
        list, [this](int row) { return GetRowColor(row); }, 0, 0, -1);
}

void CQXFormView::FillMenuStyle(stMenuExtStyle* style)
{
    if (!style) return;
    m_Scheme.FillMenuStyle(kColorKind, style, FALSE, TRUE);
    style->Owner = this;
}

void CQXFormView::RebuildBackgroundBrush()
{
    RunGuarded([this] { delete m_pBackgroundBrush; });
    // The pointer is cleared before a new brush is tried, so a failed creation leaves null rather
    // than a deleted brush, and OnCtlColor tries again at its next call.
    m_pBackgroundBrush = nullptr;
    RunGuarded([this] {
        auto* brush = new CBrush;
        if (brush->CreateSolidBrush(m_Scheme.Lightest)) {
            m_pBackgroundBrush = brush;
            ++m_nBrushBuilds;
        } else {
            delete brush;
        }
    });
}

LRESULT CQXFormView::OnCtlColor(WPARAM, LPARAM lParam)
{
    // For WM_CTLCOLORDLG lParam is the dialog's window; a message about another window gets the
    // default handling.
    if (!m_bPaintBackground || reinterpret_cast<HWND>(lParam) != m_hWnd) return Default();
    if (!m_pBackgroundBrush) RebuildBackgroundBrush();
    // The system only borrows the handle, so the brush stays a member and lives on after the
    // return.
    return m_pBackgroundBrush ? reinterpret_cast<LRESULT>(m_pBackgroundBrush->GetSafeHandle()) : Default();
}

LRESULT CQXFormView::OnSysColorChangeMessage(WPARAM, LPARAM)
{
    const LRESULT result = Default();
    // Built with the same two tint factors as m_Scheme, so a difference can only come from the
    // colours read now.
    CColorScheme fresh(kPaleTintFactor, kTintFactor);
    fresh.EnsureBuilt(kColorKind, nullptr);
    const bool schemeChanged = !(fresh == m_Scheme);
    if (schemeChanged) m_Scheme = fresh;
    int styles[4];
    ReadStyleSettings(styles);
    m_bSchemeChanged = schemeChanged;
    if (!schemeChanged && styles[0] == m_nButtonStyle && styles[1] == m_nButtonSides &&
        styles[2] == m_nSliderButton && styles[3] == m_nCheckScheme)
        return result;
    m_nButtonStyle = styles[0];
    m_nButtonSides = styles[1];
    m_nSliderButton = styles[2];
    m_nCheckScheme = styles[3];
    // Set again because a style may have changed alone: with an equal scheme and a new button
    // style the flag was FALSE up to here.
    m_bSchemeChanged = TRUE;
    RebuildBackgroundBrush();
    ApplyColorScheme();
    for (CListCtrlExt* l : m_Lists)
        ColorListRows(l);
    if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
    return result;
}

LRESULT CQXFormView::OnMeasureItem(WPARAM, LPARAM lParam)
{
    auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    // Only menu items are measured here; owner-drawn controls send the same message and go to the
    // default handling.
    if (mis && mis->CtlType == ODT_MENU) {
        CMenuExt::MeasureMenuItem(mis, this);
        return TRUE;
    }
    return Default();
}
