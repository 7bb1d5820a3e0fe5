#include "uilib/QXDialog.h"

#include <cstring>

#include "foundation/programs/BaseProgMgr.h"
#include "foundation/system/DebugTracer.h"
#include "foundation/system/SystemInfo.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/gui/CommonControlObjects.h"
#include "platform/gui/OleDispatchDriver.h"
#include "platform/gui/Surface.h"
#include "platform/gui/Windows.h"
#include "uilib/ControlAppearance.h"
#include "uilib/ControlStyles.h"
#include "uilib/DCGuards.h"
#include "uilib/Dib.h"
#include "uilib/DrawingHelpers.h"
#include "uilib/Guarded.h"
#include "uilib/HeaderCtrlExt.h"
#include "uilib/InterfaceHelpers.h"
#include "uilib/ListCtrlExt.h"
#include "uilib/MenuExt.h"
#include "uilib/QXControlWrappers.h"

namespace {

constexpr UINT kFirstFunctionKey = 0x70; // F1
constexpr UINT kLastFunctionKey = 0x86;  // F23

template <class T> void GuardedDelete(T*& p)
{
    RunGuarded([&] { delete p; });
    p = nullptr;
}

bool HasWindow(const CWnd* w)
{
    return w && w->GetSafeHwnd();
}

} // namespace

BEGIN_MESSAGE_MAP(CQXDialog, CDialog)
ON_MESSAGE(WM_MEASUREITEM, &CQXDialog::OnMeasureItem)
ON_MESSAGE(WM_CTLCOLORDLG, &CQXDialog::OnCtlColor)
ON_WM_CONTEXTMENU()
ON_WM_DESTROY()
ON_WM_ERASEBKGND()
ON_WM_MOUSEMOVE()
ON_WM_MOVE()
ON_WM_NCACTIVATE()
ON_WM_NCLBUTTONDOWN()
ON_WM_NCLBUTTONUP()
ON_WM_NCMOUSELEAVE()
ON_WM_NCMOUSEMOVE()
ON_WM_NCPAINT()
ON_WM_NCRBUTTONDOWN()
ON_WM_SETCURSOR()
ON_WM_SYSCOLORCHANGE()
END_MESSAGE_MAP()

CQXDialog::CQXDialog(const CString& name, UINT templateId, CWnd* parent, CBaseProgMgr* broker, int colorKind)
    : CDialog(templateId, parent), m_nColorKind(colorKind), m_strDialogName(name), m_nTemplateId(templateId),
      m_pBroker(broker)
{
    int session = 0;
    m_bRemoteSession = IsRemoteSession(&session) == 1;
    m_nBottomRadius = m_bRemoteSession ? 0 : 5;
    m_nTopRadius = m_bRemoteSession ? 9 : 20;
    m_TrackMouse.cbSize = 16;
    m_TrackMouse.dwFlags = TME_NONCLIENT;
    m_TrackMouse.hwndTrack = nullptr;
    m_TrackMouse.dwHoverTime = 5;
    LoadAppearance();
    m_hCursor = LoadCursor(nullptr, IDC_ARROW);
    m_MenuStyle.Owner = this;
}

CQXDialog::~CQXDialog()
{
    if (m_pBroker) {
        m_pBroker->UnregisterWindow(this, m_strDialogName);
        m_pBroker = nullptr;
    }
    GuardedDelete(m_pBackgroundBrush);
    GuardedDelete(m_pCaptionFont);
    GuardedDelete(m_pCaptionIcons);
    ReleaseFrameCache(TRUE);
}

COLORREF CQXDialog::SchemeColor(int number) const
{
    const CColorScheme& s = m_Scheme;
    const COLORREF colors[] = {s.Darkest,   s.Dark, s.Base,     s.Light,  s.Lighter,    s.Lightest,
                               s.Face,      s.Tint, s.PaleTint, s.Accent, s.AccentText, s.AccentOrLightest,
                               s.PaleYellow};
    return number >= 0 && number < 13 ? colors[number] : s.Darkest;
}

void CQXDialog::ReadControlSettings(int values[4]) const
{
    const bool legacy = m_nColorKind == kLegacyColorKind;
    values[0] = legacy ? GetLegacyButtonStyle() : GetButtonStyle();
    values[1] = legacy ? GetLegacyButtonSides() : GetButtonSides();
    values[2] = legacy ? GetLegacySliderButton() : GetSliderButton();
    values[3] = legacy ? GetLegacyCheckScheme() : GetCheckScheme();
}

void CQXDialog::LoadAppearance()
{
    m_Scheme.Built = FALSE;
    m_Scheme.Build(m_nColorKind, nullptr);
    m_Scheme.FillMenuStyle(m_nColorKind, &m_MenuStyle, FALSE, TRUE);
    if (m_Scheme.Accent != 0) {
        m_crCaptionText = m_Scheme.Accent;
        if (m_Scheme.AccentText != 0xFFFFFFFFu) m_crCaptionShadow = m_Scheme.AccentText;
    } else {
        m_crCaptionText = m_Scheme.Lightest;
        m_crCaptionShadow = 0;
    }
    m_bColorsChanged = FALSE;
    const bool legacy = m_nColorKind == kLegacyColorKind;
    m_bCustomFrame = legacy ? GetLegacyUseCustomControls() : GetUseCustomControls();
    m_nGroupStyle = legacy ? GetLegacyGroupStyle() : GetGroupStyle();
    int settings[4];
    ReadControlSettings(settings);
    m_nButtonStyle = settings[0];
    m_nButtonSides = settings[1];
    m_nSliderButton = settings[2];
    m_nCheckScheme = settings[3];
    m_nFontWeight = legacy ? GetLegacyFontWeight() : GetFontWeight();
    m_nFontHeight = legacy ? GetLegacyFontHeight() : GetFontHeight();
    m_nFontItalic = legacy ? GetLegacyFontItalic() : GetFontItalic();
    m_nFontUnderline = legacy ? GetLegacyFontUnderline() : GetFontUnderline();
    m_nFontStrikeOut = legacy ? GetLegacyFontStrikeOut() : GetFontStrikeOut();
    m_strFaceName = legacy ? GetLegacyFaceName() : GetFaceName();
    m_crFrame = SchemeColor(m_nFrameColorNumber);
}

template <class F> void CQXDialog::ForControl(CWnd* control, F&& apply)
{
    // A wrapper whose control module is missing has no window: nothing to colour.
    if (!HasWindow(control)) return;
    try {
        apply();
    } catch (CException& e) {
        AppendTracerLine(CString("CQXDialog::ApplyColorScheme: ") + m_strDialogName + ": " +
                         e.GetErrorText());
        e.Delete();
    }
}

stControlLook CQXDialog::Look() const
{
    return {m_Scheme,        "CQXDialog::ApplyColorScheme: " + m_strDialogName,
            m_nGroupStyle,   m_nButtonStyle,
            m_nButtonSides,  m_nCheckScheme,
            m_nSliderButton, m_nBitmapTolerance};
}

void CQXDialog::ApplyButtonStyle(CQXButtonCtrl* button, const CColorScheme* scheme)
{
    ::ApplyButtonStyle(button, Look(), scheme);
}

void CQXDialog::ApplyCheckStyle(CQXCheckCtrl* box, COLORREF face, COLORREF background)
{
    ::ApplyCheckStyle(box, Look(), face, background);
}

void CQXDialog::ApplyGroupStyle(CQXGroupCtrl* group)
{
    ::ApplyGroupStyle(group, Look(), kGroupBorderWidth);
}

void CQXDialog::ApplyColorsToControl(CHeaderCtrlExt* header, BOOL semiBold)
{
    ::ApplyColorsToControl(header, m_Scheme, semiBold);
}

void CQXDialog::ApplyFrameStyles()
{
    if (!m_bCustomFrame || m_bFrameStylesApplied || !GetSafeHwnd()) return;
    m_bFrameStylesApplied = TRUE;
    const DWORD style = GetStyle();
    m_bResizable = (style & WS_THICKFRAME) != 0;
    if (!(style & (WS_THICKFRAME | WS_BORDER))) {
        m_bCustomFrame = FALSE;
        return;
    }
    const BOOL close = (style & WS_SYSMENU) != 0;
    m_CaptionButtons.SetPresent(kCaptionClose, close);
    if (close) {
        // The system then draws no buttons of its own.
        ModifyStyle(WS_SYSMENU, 0);
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
    }
    ModifyStyleEx(0, WS_EX_LAYERED);
    ::SetLayeredWindowAttributes(m_hWnd, kFrameKeyColor, 0, LWA_COLORKEY);
}

void CQXDialog::ApplyColorScheme()
{
    const CColorScheme& s = m_Scheme;
    const stControlLook look = Look();
    for (auto* list : {&m_Buttons1, &m_Buttons2})
        for (CQXButtonCtrl* b : *list)
            ::ApplyButtonStyle(b, look);
    for (CQXGroupCtrl* g : m_Groups)
        ::ApplyGroupStyle(g, look, kGroupBorderWidth);
    for (CQXStaticCtrl* c : m_StaticsOnPanel)
        ApplyStaticStyle(c, look, s.Base, s.Base, TRUE);
    for (CQXStaticCtrl* c : m_StaticsOnFace)
        ApplyStaticStyle(c, look, s.Lightest, s.Dark, TRUE);
    for (CQXCheckCtrl* c : m_ChecksOnPanel)
        ::ApplyCheckStyle(c, look, CLR_INVALID, s.Base);
    for (CQXCheckCtrl* c : m_ChecksOnFace) {
        ::ApplyCheckStyle(c, look, s.Accent != 0 ? s.Light : s.Base, s.Lightest);
        ForControl(c, [&] { c->SetProperty(DISPID_FORECOLOR, VT_UI4, s.Accent); });
    }
    for (CQXRadioCtrl* r : m_RadiosOnPanel)
        ApplyRadioStyle(r, look, s.Base, TRUE);
    for (CQXRadioCtrl* r : m_RadiosOnFace)
        ApplyRadioStyle(r, look, s.Lightest, TRUE);
    const COLORREF ticMarks = s.Accent ? s.Accent : s.Darkest;
    for (CQXSliderCtrl* sl : m_SlidersOnPanel)
        ApplySliderStyle(sl, look, s.Base, ticMarks);
    for (CQXSliderCtrl* sl : m_SlidersOnFace)
        ApplySliderStyle(sl, look, s.Lightest, ticMarks);
    for (auto* list : {&m_Bitmaps1, &m_Bitmaps2})
        for (CQXBitmap* b : *list)
            ApplyBitmapStyle(b, look);
    for (CListCtrlExt* l : m_RowColoredLists)
        ApplyListStyle(l, s);
    for (CListCtrlExt* l : m_OtherLists)
        if (!ApplyListStyle(l, s)) AfxMessageBox("NULL Header");
    ApplyFrameStyles();
    m_crFrame = SchemeColor(m_nFrameColorNumber);
}

void CQXDialog::GetControlFont(CWnd* control, COleDispatchDriver& font)
{
    font.ReleaseDispatch();
    if (!HasWindow(control)) return;
    RunGuarded([&] {
        IDispatch* dispatch = nullptr;
        control->GetProperty(DISPID_FONT, VT_DISPATCH, &dispatch);
        if (dispatch) font.AttachDispatch(dispatch, TRUE);
    });
}

BOOL CQXDialog::CreateDialogFont(CFont* target, double heightFactor)
{
    if (!target) return FALSE;
    LOGFONT lf{};
    HFONT windowFont = GetSafeHwnd() ? reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)) : nullptr;
    if (!windowFont || !::GetObject(windowFont, sizeof lf, &lf)) {
        lf.lfHeight = -11;
        std::strcpy(lf.lfFaceName, "MS Shell Dlg");
    }
    lf.lfHeight = static_cast<LONG>(m_nFontHeight * heightFactor);
    lf.lfWeight = m_nFontWeight;
    lf.lfItalic = static_cast<BYTE>(m_nFontItalic & 0xFF);
    lf.lfUnderline = static_cast<BYTE>(m_nFontUnderline & 0xFF);
    lf.lfStrikeOut = static_cast<BYTE>(m_nFontStrikeOut & 0xFF);
    std::memset(lf.lfFaceName, 0, sizeof lf.lfFaceName);
    std::strncpy(lf.lfFaceName, m_strFaceName.GetString(), sizeof lf.lfFaceName - 1);
    return target->CreateFontIndirect(&lf);
}

void CQXDialog::CopyFontToStatic(CQXStaticCtrl* control, CFont* font)
{
    if (!font || !font->GetSafeHandle()) return;
    LOGFONT lf{};
    font->GetLogFont(&lf);
    ForControl(control, [&] {
        control->SetProperty(DISPID_QXSTATIC_FontClipPrecision, VT_I4, static_cast<LONG>(lf.lfClipPrecision));
        control->SetProperty(DISPID_QXSTATIC_FontEscapement, VT_I4, lf.lfEscapement);
        control->SetProperty(DISPID_QXSTATIC_FontHeight, VT_I4, lf.lfHeight);
        control->SetProperty(DISPID_QXSTATIC_FontItalic, VT_BOOL, static_cast<BOOL>(lf.lfItalic != 0));
        control->SetProperty(DISPID_QXSTATIC_FontName, VT_BSTR, lf.lfFaceName);
        control->SetProperty(DISPID_QXSTATIC_FontOrientation, VT_I4, lf.lfOrientation);
        control->SetProperty(DISPID_QXSTATIC_FontPitch, VT_UI1, static_cast<int>(lf.lfPitchAndFamily));
        control->SetProperty(DISPID_QXSTATIC_FontPrecision, VT_I4, static_cast<LONG>(lf.lfOutPrecision));
        control->SetProperty(DISPID_QXSTATIC_FontQuality, VT_I4, static_cast<LONG>(lf.lfQuality));
        control->SetProperty(DISPID_QXSTATIC_FontStrikeOut, VT_BOOL, static_cast<BOOL>(lf.lfStrikeOut != 0));
        control->SetProperty(DISPID_QXSTATIC_FontUnderline, VT_BOOL, static_cast<BOOL>(lf.lfUnderline != 0));
        control->SetProperty(DISPID_QXSTATIC_FontWeight, VT_I4, lf.lfWeight);
        control->SetProperty(DISPID_QXSTATIC_FontWidth, VT_I4, lf.lfWidth);
    });
}

void CQXDialog::ApplyControlFont(CFont* font)
{
    CFont* made = nullptr;
    if (!font) {
        made = new CFont;
        if (!CreateDialogFont(made, 1.0)) {
            delete made;
            return;
        }
        font = made;
    }
    COleDispatchDriver oleFont;
    auto firstOf = [&](auto& list) {
        if (!oleFont && !list.empty()) GetControlFont(list.front(), oleFont);
    };
    firstOf(m_Buttons1);
    firstOf(m_Buttons2);
    firstOf(m_ChecksOnPanel);
    firstOf(m_ChecksOnFace);
    firstOf(m_RadiosOnPanel);
    firstOf(m_RadiosOnFace);
    firstOf(m_Groups);
    if (oleFont) {
        CopyFontToOleFont(&oleFont, font);
        IDispatch* dispatch = oleFont;
        auto setAll = [&](auto& list) {
            for (CWnd* w : list)
                ForControl(w, [&] { w->SetProperty(DISPID_FONT, VT_DISPATCH, dispatch); });
        };
        setAll(m_Buttons1);
        setAll(m_Buttons2);
        setAll(m_Groups);
        setAll(m_ChecksOnPanel);
        setAll(m_ChecksOnFace);
        setAll(m_SlidersOnPanel);
        setAll(m_SlidersOnFace);
        setAll(m_RadiosOnPanel);
        setAll(m_RadiosOnFace);
        for (CQXStaticCtrl* c : m_StaticsOnFace)
            CopyFontToStatic(c, font);
        for (CQXStaticCtrl* c : m_StaticsOnPanel)
            CopyFontToStatic(c, font);
    }
    delete made;
}

int CQXDialog::ColorListRows(CListCtrlExt* list, int rowOffset, int firstRow, int endRow)
{
    return ::ColorListRows(
        list, [this](int row) { return GetRowColor(row); }, rowOffset, firstRow, endRow);
}

COLORREF CQXDialog::GetRowColor(int row)
{
    return GetSchemeRowColor(m_Scheme, row);
}

void CQXDialog::ReleaseBitmapDC(CQXBitmap* bitmap)
{
    ::ReleaseBitmapDC(bitmap);
}

void CQXDialog::InitMenuStyle(stMenuExtStyle* style)
{
    if (!style) return;
    m_Scheme.FillMenuStyle(m_nColorKind, style, FALSE, TRUE);
    style->Owner = this;
}

void CQXDialog::DestroyListWindows()
{
    for (auto* list : {&m_RowColoredLists, &m_OtherLists})
        for (CListCtrlExt* l : *list)
            if (HasWindow(l)) l->DestroyWindow();
}

void CQXDialog::SetFrameColorNumber(int number)
{
    m_nFrameColorNumber = number;
    m_crFrame = SchemeColor(number);
}

void CQXDialog::SetCaptionShadow(BOOL on, int direction)
{
    m_bCaptionShadow = on;
    m_nShadowDirection = direction;
}

void CQXDialog::SetGradientBorder(BOOL on, int rampWidth)
{
    m_bGradientBorder = on;
    m_nRampWidth = rampWidth;
}

void CQXDialog::SetTranslucent(BOOL on, int opacity)
{
    m_bTranslucent = on;
    m_nTranslucentOpacity = opacity;
    if (!on && GetSafeHwnd()) QxSetFrameTranslucency(m_hWnd, 255);
}

void CQXDialog::OnOK()
{
    if (!m_bAccepted) {
        m_bAccepted = TRUE;
        OnAccept();
    }
    // A value that fails its check leaves the dialog open: the next OK must run the hook again,
    // or it would end the dialog without saving.
    if (!UpdateData(TRUE)) {
        m_bAccepted = FALSE;
        return;
    }
    EndDialog(IDOK);
}

BOOL CQXDialog::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg && pMsg->message == WM_KEYDOWN && pMsg->wParam >= kFirstFunctionKey &&
        pMsg->wParam <= kLastFunctionKey && !m_bFunctionKeyGuard) {
        CWnd* parent = GetSafeHwnd() ? GetParent() : nullptr;
        if (!parent) parent = m_pParentWnd;
        if (parent && parent != this) {
            m_bFunctionKeyGuard = TRUE;
            const BOOL handled = parent->PreTranslateMessage(pMsg);
            m_bFunctionKeyGuard = FALSE;
            return handled;
        }
    }
    return CDialog::PreTranslateMessage(pMsg);
}

BOOL CQXDialog::OfferCtrlKeyToTopLevel(MSG* pMsg)
{
    if (!pMsg || (pMsg->message != WM_KEYDOWN && pMsg->message != WM_SYSKEYDOWN) || m_bCtrlKeyGuard ||
        !(GetKeyState(VK_CONTROL) & 0x8000) || pMsg->wParam == VK_CONTROL || pMsg->wParam == VK_TAB)
        return FALSE;
    CWnd* top = GetSafeHwnd() ? GetTopLevelParent() : nullptr;
    if (!top || top == this) return FALSE;
    m_bCtrlKeyGuard = TRUE;
    const BOOL taken = top->PreTranslateMessage(pMsg);
    m_bCtrlKeyGuard = FALSE;
    return taken;
}

LRESULT CQXDialog::OnMeasureItem(WPARAM, LPARAM lParam)
{
    auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    if (mis && mis->CtlType == ODT_MENU) {
        CMenuExt::MeasureMenuItem(mis, this);
        return TRUE;
    }
    return Default();
}

LRESULT CQXDialog::OnCtlColor(WPARAM, LPARAM)
{
    if (!m_bSchemeBackground) return 0;
    if (!m_pBackgroundBrush) {
        RunGuarded([this] {
            auto* brush = new CBrush;
            if (brush->CreateSolidBrush(m_Scheme.Lightest))
                m_pBackgroundBrush = brush;
            else
                delete brush;
        });
    }
    return m_pBackgroundBrush ? reinterpret_cast<LRESULT>(m_pBackgroundBrush->GetSafeHandle()) : 0;
}

BOOL CQXDialog::OnEraseBkgnd(CDC* pDC)
{
    const BOOL result = CDialog::OnEraseBkgnd(pDC);
    if (m_bTopLine && m_bSchemeBackground && !(GetStyle() & (WS_BORDER | WS_THICKFRAME))) {
        CRect client;
        GetClientRect(&client);
        const CRect line(client.left - 5, client.top, client.right + 5, client.top + 1);
        HDC dc = ::GetWindowDC(m_hWnd);
        if (dc) {
            CAutoDCRelease release(m_hWnd, dc);
            FillGradientRect(CDC::FromHandle(dc), line, m_Scheme.Darkest, m_Scheme.Light,
                             GRADIENT_FILL_RECT_H);
        }
    }
    return result;
}

BOOL CQXDialog::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (m_bOverButton || !m_bInBorderRing) {
        ::SetCursor(m_hCursor);
        return TRUE;
    }
    return CDialog::OnSetCursor(pWnd, nHitTest, message);
}

void CQXDialog::OnContextMenu(CWnd* pWnd, CPoint pos)
{
    if (m_nPopupMenu > 0 && m_bRButtonInFrame && pWnd == this) {
        m_bRButtonInFrame = FALSE;
        CMenuExt menu(&m_MenuStyle, FALSE);
        if (menu.LoadMenu(m_nPopupMenu)) {
            menu.MakeOwnerDraw(FALSE);
            if (CMenuExt* popup = menu.GetSubMenu(0))
                ::TrackPopupMenu(popup->GetSafeHmenu(), TPM_RIGHTBUTTON, pos.x, pos.y, 0, m_hWnd, nullptr);
        }
        return;
    }
    Default();
}

void CQXDialog::OnMouseMove(UINT nFlags, CPoint point)
{
    m_bOverButton = FALSE;
    m_bInBorderRing = FALSE;
    CDialog::OnMouseMove(nFlags, point);
}

void CQXDialog::OnMove(int x, int y)
{
    CDialog::OnMove(x, y);
    CRect window;
    GetWindowRect(&window);
    m_ptScreenToWindow = CPoint(-window.left, -window.top);
    if (m_bTranslucent) {
        Invalidate();
        UpdateWindow();
    }
}

void CQXDialog::OnDestroy()
{
    if (m_pBroker) {
        const CString name = m_strDialogName;
        m_pBroker->UnregisterWindow(this, name);
        m_pBroker = nullptr;
    }
    DestroyListWindows();
    CWnd::OnDestroy();
}

void CQXDialog::OnSysColorChange()
{
    CDialog::OnSysColorChange();
    const bool frameFollowed = m_crFrame == SchemeColor(m_nFrameColorNumber);
    CColorScheme scratch(0.8, 0.6);
    scratch.EnsureBuilt(m_nColorKind, nullptr);
    if (m_Scheme.Accent != 0) {
        m_crCaptionText = m_Scheme.Accent;
        if (m_Scheme.AccentText != 0xFFFFFFFFu) m_crCaptionShadow = m_Scheme.AccentText;
    } else {
        m_crCaptionText = m_Scheme.Lightest;
        m_crCaptionShadow = 0;
    }
    m_bColorsChanged = !(scratch == m_Scheme);
    if (m_bColorsChanged) {
        m_Scheme = scratch;
        if (frameFollowed) m_crFrame = SchemeColor(m_nFrameColorNumber);
    }
    int settings[4];
    ReadControlSettings(settings);
    if (!m_bColorsChanged && settings[0] == m_nButtonStyle && settings[1] == m_nButtonSides &&
        settings[2] == m_nSliderButton && settings[3] == m_nCheckScheme)
        return;
    m_nButtonStyle = settings[0];
    m_nButtonSides = settings[1];
    m_nSliderButton = settings[2];
    m_nCheckScheme = settings[3];
    m_bColorsChanged = TRUE;
    GuardedDelete(m_pBackgroundBrush);
    RunGuarded([this] {
        auto* brush = new CBrush;
        if (brush->CreateSolidBrush(m_Scheme.Lightest))
            m_pBackgroundBrush = brush;
        else
            delete brush;
    });
    ApplyColorScheme();
    for (CListCtrlExt* l : m_RowColoredLists)
        ColorListRows(l, 0, 0, -1);
}
