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

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kNearBlack = RGB(5, 5, 5);
constexpr COLORREF kCheckGreen = RGB(0, 127, 0);
constexpr COLORREF kCheckRed = RGB(127, 0, 0);
constexpr UINT kFirstFunctionKey = 0x70; // F1
constexpr UINT kLastFunctionKey = 0x86;  // F23

// The header's property numbers.
enum : int {
    kHeaderHighlight = 6,
    kHeaderShadow = 7,
    kHeaderFace = 8,
    kHeaderGradient = 9,
    kHeaderGradientColor = 10,
    kHeaderText = 11,
    kHeaderToolTips = 15,
    kHeaderTipBack = 16,
};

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

void CQXDialog::ApplyButtonStyle(CQXButtonCtrl* button, const CColorScheme* scheme)
{
    const CColorScheme& s = scheme ? *scheme : m_Scheme;
    ForControl(button, [&] {
        button->SetProperty(DISPID_QXBUTTON_ColorTextHighlight, VT_UI4, s.PaleYellow);
        button->SetProperty(DISPID_QXBUTTON_ColorBtnFace, VT_UI4, m_Scheme.Dark ? m_Scheme.Dark : kNearBlack);
        button->SetProperty(DISPID_BACKCOLOR, VT_UI4, m_Scheme.Lightest);
        button->SetProperty(DISPID_QXBUTTON_ButtonStyle, VT_I4, m_nButtonStyle);
        button->SetProperty(DISPID_QXBUTTON_ButtonSides, VT_I4, m_nButtonSides);
    });
}

void CQXDialog::ApplyCheckStyle(CQXCheckCtrl* box, COLORREF face, COLORREF background)
{
    const CColorScheme& s = m_Scheme;
    ForControl(box, [&] {
        switch (m_nCheckScheme) {
        case 1:
        case 3:
            box->SetProperty(DISPID_QXCHECK_ColorCheckFace, VT_UI4, kCheckGreen);
            box->SetProperty(DISPID_QXCHECK_ColorCheckOffFace, VT_UI4, kCheckRed);
            box->SetProperty(DISPID_QXCHECK_Type, VT_I4, m_nCheckScheme == 1 ? 0 : 2);
            break;
        case 2:
            box->SetProperty(DISPID_QXCHECK_KeepColorsInSync, VT_BOOL, TRUE);
            box->SetProperty(DISPID_QXCHECK_ColorCheckFace, VT_UI4, s.Dark);
            box->SetProperty(DISPID_QXCHECK_Type, VT_I4, 1);
            break;
        default:
            box->SetProperty(DISPID_QXCHECK_KeepColorsInSync, VT_BOOL, TRUE);
            box->SetProperty(DISPID_QXCHECK_ColorCheckFace, VT_UI4,
                             face != CLR_INVALID ? face : (s.Accent != 0 ? s.Base : s.Dark));
            box->SetProperty(DISPID_QXCHECK_Type, VT_I4, 0);
            break;
        }
        box->SetProperty(DISPID_BACKCOLOR, VT_UI4, background);
        box->SetProperty(DISPID_FORECOLOR, VT_UI4, s.Accent);
    });
}

void CQXDialog::ApplyGroupStyle(CQXGroupCtrl* group)
{
    const CColorScheme& s = m_Scheme;
    ForControl(group, [&] {
        group->SetProperty(DISPID_QXGROUP_GroupStyle, VT_I4, m_nGroupStyle);
        group->SetProperty(DISPID_QXGROUP_ColorBorder, VT_UI4, s.Accent ? s.Accent : s.Darkest);
        group->SetProperty(DISPID_FORECOLOR, VT_UI4, s.AccentOrLightest);
        group->SetProperty(DISPID_BACKCOLOR, VT_UI4, s.Lightest);
        group->SetProperty(DISPID_QXGROUP_Transparent, VT_BOOL, TRUE);
        OLE_COLOR interior[2] = {s.Lighter, s.Base};
        group->InvokeHelper(DISPID_QXGROUP_SetColorInfoInterior, DISPATCH_METHOD, VT_EMPTY, nullptr,
                            VTS_BOOL VTS_PI4 VTS_PR8 VTS_I2, TRUE, interior, static_cast<double*>(nullptr),
                            2);
        OLE_COLOR header[2] = {s.Base, s.Dark};
        group->InvokeHelper(DISPID_QXGROUP_SetColorInfoHeader, DISPATCH_METHOD, VT_EMPTY, nullptr,
                            VTS_BOOL VTS_PI4 VTS_PR8 VTS_I2, TRUE, header, static_cast<double*>(nullptr), 2);
        group->SetProperty(DISPID_QXGROUP_ColorHeaderSeparator, VT_UI4, s.Base);
        group->SetProperty(DISPID_QXGROUP_ShowTextShadow, VT_I4, 1);
        group->SetProperty(DISPID_QXGROUP_ColorTextShadow, VT_UI4, 0u);
        group->SetProperty(DISPID_QXGROUP_BorderLineStyle, VT_I4, 9);
        group->SetProperty(DISPID_QXGROUP_Transparent, VT_BOOL, TRUE);
        group->SetProperty(DISPID_QXGROUP_BorderWidth, VT_I2, 3);
        group->SetProperty(DISPID_QXGROUP_BorderRadiusUpper, VT_I2, 25);
        group->SetProperty(DISPID_QXGROUP_BorderRadiusLower, VT_I2, 25);
        group->SetProperty(DISPID_QXGROUP_HeaderSeparatorHeight, VT_I2, 5);
        group->SetProperty(DISPID_QXGROUP_HeaderHeight, VT_I2, -1);
        group->SetProperty(DISPID_QXGROUP_ShowDropShadow, VT_BOOL, TRUE);
        group->SetProperty(DISPID_QXGROUP_ColorDropShadow, VT_UI4, 0u);
        group->SetProperty(DISPID_QXGROUP_ShadowBlurDistance, VT_I2, 12);
        group->SetProperty(DISPID_QXGROUP_ShadowSpreadDistance, VT_I2, 4);
        group->SetProperty(DISPID_QXGROUP_ShadowOpacity, VT_UI1, 204);
        group->SetProperty(DISPID_QXGROUP_ShadowInset, VT_BOOL, FALSE);
        group->SetProperty(DISPID_QXGROUP_DropShadowDirection, VT_I4, 2);
    });
}

void CQXDialog::ApplyColorsToControl(CHeaderCtrlExt* header, BOOL semiBold)
{
    if (!HasWindow(header)) return;
    const CColorScheme& s = m_Scheme;
    header->SetProperty(kHeaderText, s.Accent ? s.Accent : s.Darkest);
    header->SetProperty(kHeaderHighlight, s.Lightest);
    header->SetProperty(kHeaderFace, s.Base);
    header->SetProperty(kHeaderShadow, s.Dark);
    header->SetProperty(kHeaderGradient, 1);
    header->SetProperty(kHeaderGradientColor, s.PaleTint);
    header->SetProperty(kHeaderTipBack, s.PaleTint);
    header->SetProperty(kHeaderToolTips, 1);
    if (semiBold) {
        LOGFONT lf{};
        header->GetLogFont(&lf);
        lf.lfWeight = 600;
        header->SetFontIndirect(&lf);
    }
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
    for (auto* list : {&m_Buttons1, &m_Buttons2})
        for (CQXButtonCtrl* b : *list)
            ApplyButtonStyle(b, nullptr);
    for (CQXGroupCtrl* g : m_Groups)
        ApplyGroupStyle(g);
    auto colorStatic = [&](CQXStaticCtrl* c, COLORREF back, COLORREF line) {
        ForControl(c, [&] {
            c->SetProperty(DISPID_BACKCOLOR, VT_UI4, back);
            BOOL isLine = FALSE, isLink = FALSE;
            c->GetProperty(DISPID_QXSTATIC_Line, VT_BOOL, &isLine);
            if (isLine) {
                c->SetProperty(DISPID_FORECOLOR, VT_UI4, line);
                return;
            }
            c->GetProperty(DISPID_QXSTATIC_WebLink, VT_BOOL, &isLink);
            if (!isLink) c->SetProperty(DISPID_FORECOLOR, VT_UI4, s.Accent);
        });
    };
    for (CQXStaticCtrl* c : m_StaticsOnPanel)
        colorStatic(c, s.Base, s.Base);
    for (CQXStaticCtrl* c : m_StaticsOnFace)
        colorStatic(c, s.Lightest, s.Dark);
    for (CQXCheckCtrl* c : m_ChecksOnPanel)
        ApplyCheckStyle(c, CLR_INVALID, s.Base);
    for (CQXCheckCtrl* c : m_ChecksOnFace) {
        ApplyCheckStyle(c, s.Accent != 0 ? s.Light : s.Base, s.Lightest);
        ForControl(c, [&] { c->SetProperty(DISPID_FORECOLOR, VT_UI4, s.Accent); });
    }
    auto colorRadio = [&](CQXRadioCtrl* r, COLORREF back) {
        ForControl(r, [&] {
            r->SetProperty(DISPID_QXRADIO_ColorRadioFace, VT_UI4, s.Dark);
            r->SetProperty(DISPID_BACKCOLOR, VT_UI4, back);
            r->SetProperty(DISPID_FORECOLOR, VT_UI4, s.Accent);
        });
    };
    for (CQXRadioCtrl* r : m_RadiosOnPanel)
        colorRadio(r, s.Base);
    for (CQXRadioCtrl* r : m_RadiosOnFace)
        colorRadio(r, s.Lightest);
    auto colorSlider = [&](CQXSliderCtrl* sl, COLORREF back) {
        ForControl(sl, [&] {
            sl->SetProperty(DISPID_QXSLIDER_ButtonStyle, VT_I4, m_nSliderButton);
            sl->SetProperty(DISPID_BACKCOLOR, VT_UI4, back);
            sl->SetProperty(DISPID_QXSLIDER_ColorTicMarks, VT_UI4, s.Accent ? s.Accent : s.Darkest);
            sl->SetProperty(DISPID_QXSLIDER_ColorSlider, VT_UI4, s.Dark);
        });
    };
    for (CQXSliderCtrl* sl : m_SlidersOnPanel)
        colorSlider(sl, s.Base);
    for (CQXSliderCtrl* sl : m_SlidersOnFace)
        colorSlider(sl, s.Lightest);
    for (auto* list : {&m_Bitmaps1, &m_Bitmaps2})
        for (CQXBitmap* b : *list) {
            if (!b) continue;
            stColorMap map;
            map.BaseColor = s.Lightest;
            map.KeyReplacement = CLR_INVALID;
            map.MatchColor = b->GetTransparentColor(nullptr, FALSE);
            map.KeyColor = CLR_INVALID;
            map.DarkColor = kWhite;
            map.LightColor = kWhite;
            map.TwoTone = 0;
            map.Threshold = 0.5;
            map.Tolerance = m_nBitmapTolerance;
            b->Colorize(map);
            ReleaseBitmapDC(b);
        }
    for (int pass = 0; pass < 2; ++pass)
        for (CListCtrlExt* l : pass == 0 ? m_RowColoredLists : m_OtherLists) {
            if (!HasWindow(l)) continue;
            l->SetSelectedBkColor(s.Lighter);
            l->SetInactiveSelectedBkColor(s.Lighter);
            l->SetSelectedTextColor(CLR_INVALID);
            l->SetInactiveSelectedTextColor(CLR_INVALID);
            CHeaderCtrlExt* header = l->GetHeaderCtrlExt();
            if (pass == 1 && !header) AfxMessageBox("NULL Header");
            ApplyColorsToControl(header, TRUE);
        }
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
    const int count = list ? list->GetItemCount() : 0;
    if (count <= firstRow) return count;
    if (endRow == -1) endRow = count;
    const int columns = list->GetColumnCount();
    int result = count;
    for (int row = firstRow; row < endRow; ++row) {
        const COLORREF color = GetRowColor(row + rowOffset);
        for (int column = 0; column < columns; ++column)
            result = list->SetCellBkColor(row, column, color);
    }
    return result;
}

COLORREF CQXDialog::GetRowColor(int row)
{
    return row % 2 == 0 ? kWhite : m_Scheme.PaleTint;
}

void CQXDialog::ReleaseBitmapDC(CQXBitmap* bitmap)
{
    if (!bitmap || !bitmap->m_pBitmapDC) return;
    if (bitmap->m_hOldBitmap)
        RunGuarded([bitmap] { bitmap->m_pBitmapDC->SelectObject(bitmap->m_hOldBitmap); });
    RunGuarded([bitmap] { delete bitmap->m_pBitmapDC; });
    bitmap->m_pBitmapDC = nullptr;
    bitmap->m_hOldBitmap = nullptr;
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
