#include "uilib/ControlStyles.h"

#include "foundation/system/DebugTracer.h"
#include "platform/gui/OleDispatchDriver.h"
#include "uilib/ColorScheme.h"
#include "uilib/Dib.h"
#include "uilib/Guarded.h"
#include "uilib/HeaderCtrlExt.h"
#include "uilib/ListCtrlExt.h"
#include "uilib/QXControlWrappers.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kNearBlack = RGB(5, 5, 5);
constexpr COLORREF kCheckGreen = RGB(0, 127, 0);
constexpr COLORREF kCheckRed = RGB(127, 0, 0);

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

bool HasWindow(const CWnd* w)
{
    return w && w->GetSafeHwnd();
}

// Runs one control's property calls; a failing one is traced and ends only that control.
template <class F> void ForControl(CWnd* control, const stControlLook& look, F&& apply)
{
    // A wrapper whose control module is missing has no window: nothing to colour.
    if (!HasWindow(control)) return;
    try {
        apply();
    } catch (CException& e) {
        AppendTracerLine(look.Owner + ": " + e.GetErrorText());
        e.Delete();
    }
}

} // namespace

void ApplyButtonStyle(CQXButtonCtrl* button, const stControlLook& look, const CColorScheme* highlight)
{
    const CColorScheme& s = look.Scheme;
    ForControl(button, look, [&] {
        button->SetProperty(DISPID_QXBUTTON_ColorTextHighlight, VT_UI4,
                            (highlight ? *highlight : s).PaleYellow);
        button->SetProperty(DISPID_QXBUTTON_ColorBtnFace, VT_UI4, s.Dark ? s.Dark : kNearBlack);
        button->SetProperty(DISPID_BACKCOLOR, VT_UI4, s.Lightest);
        button->SetProperty(DISPID_QXBUTTON_ButtonStyle, VT_I4, look.ButtonStyle);
        button->SetProperty(DISPID_QXBUTTON_ButtonSides, VT_I4, look.ButtonSides);
    });
}

void ApplyCheckStyle(CQXCheckCtrl* box, const stControlLook& look, COLORREF face, COLORREF background)
{
    const CColorScheme& s = look.Scheme;
    ForControl(box, look, [&] {
        switch (look.CheckScheme) {
        case 1:
        case 3:
            box->SetProperty(DISPID_QXCHECK_ColorCheckFace, VT_UI4, kCheckGreen);
            box->SetProperty(DISPID_QXCHECK_ColorCheckOffFace, VT_UI4, kCheckRed);
            box->SetProperty(DISPID_QXCHECK_Type, VT_I4, look.CheckScheme == 1 ? 0 : 2);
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

void ApplyGroupStyle(CQXGroupCtrl* group, const stControlLook& look, short borderWidth)
{
    const CColorScheme& s = look.Scheme;
    ForControl(group, look, [&] {
        group->SetProperty(DISPID_QXGROUP_GroupStyle, VT_I4, look.GroupStyle);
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
        group->SetProperty(DISPID_QXGROUP_BorderWidth, VT_I2, borderWidth);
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

void ApplyStaticStyle(CQXStaticCtrl* control, const stControlLook& look, COLORREF background, COLORREF line,
                      BOOL colorText)
{
    ForControl(control, look, [&] {
        control->SetProperty(DISPID_BACKCOLOR, VT_UI4, background);
        BOOL isLine = FALSE, isLink = FALSE;
        control->GetProperty(DISPID_QXSTATIC_Line, VT_BOOL, &isLine);
        if (isLine) {
            control->SetProperty(DISPID_FORECOLOR, VT_UI4, line);
            return;
        }
        if (!colorText) return;
        control->GetProperty(DISPID_QXSTATIC_WebLink, VT_BOOL, &isLink);
        if (!isLink) control->SetProperty(DISPID_FORECOLOR, VT_UI4, look.Scheme.Accent);
    });
}

void ApplyRadioStyle(CQXRadioCtrl* radio, const stControlLook& look, COLORREF background, BOOL colorText)
{
    ForControl(radio, look, [&] {
        radio->SetProperty(DISPID_QXRADIO_ColorRadioFace, VT_UI4, look.Scheme.Dark);
        radio->SetProperty(DISPID_BACKCOLOR, VT_UI4, background);
        if (colorText) radio->SetProperty(DISPID_FORECOLOR, VT_UI4, look.Scheme.Accent);
    });
}

void ApplySliderStyle(CQXSliderCtrl* slider, const stControlLook& look, COLORREF background,
                      COLORREF ticMarks)
{
    ForControl(slider, look, [&] {
        slider->SetProperty(DISPID_QXSLIDER_ButtonStyle, VT_I4, look.SliderButton);
        slider->SetProperty(DISPID_BACKCOLOR, VT_UI4, background);
        slider->SetProperty(DISPID_QXSLIDER_ColorTicMarks, VT_UI4, ticMarks);
        slider->SetProperty(DISPID_QXSLIDER_ColorSlider, VT_UI4, look.Scheme.Dark);
    });
}

void ApplyBitmapStyle(CQXBitmap* bitmap, const stControlLook& look)
{
    if (!bitmap) return;
    stColorMap map;
    map.BaseColor = look.Scheme.Lightest;
    map.KeyReplacement = CLR_INVALID;
    map.MatchColor = bitmap->GetTransparentColor(nullptr, FALSE);
    map.KeyColor = CLR_INVALID;
    map.DarkColor = kWhite;
    map.LightColor = kWhite;
    map.TwoTone = 0;
    map.Threshold = 0.5;
    map.Tolerance = look.BitmapTolerance;
    bitmap->Colorize(map);
    ReleaseBitmapDC(bitmap);
}

void ReleaseBitmapDC(CQXBitmap* bitmap)
{
    if (!bitmap || !bitmap->m_pBitmapDC) return;
    if (bitmap->m_hOldBitmap)
        RunGuarded([bitmap] { bitmap->m_pBitmapDC->SelectObject(bitmap->m_hOldBitmap); });
    RunGuarded([bitmap] { delete bitmap->m_pBitmapDC; });
    bitmap->m_pBitmapDC = nullptr;
    bitmap->m_hOldBitmap = nullptr;
}

void ApplyColorsToControl(CHeaderCtrlExt* header, const CColorScheme& s, BOOL semiBold)
{
    if (!HasWindow(header)) return;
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

BOOL ApplyListStyle(CListCtrlExt* list, const CColorScheme& s)
{
    if (!HasWindow(list)) return TRUE;
    list->SetSelectedBkColor(s.Lighter);
    list->SetInactiveSelectedBkColor(s.Lighter);
    list->SetSelectedTextColor(CLR_INVALID);
    list->SetInactiveSelectedTextColor(CLR_INVALID);
    CHeaderCtrlExt* header = list->GetHeaderCtrlExt();
    ApplyColorsToControl(header, s, TRUE);
    return header != nullptr;
}

COLORREF GetSchemeRowColor(const CColorScheme& scheme, int row)
{
    return row % 2 == 0 ? kWhite : scheme.PaleTint;
}

int ColorListRows(CListCtrlExt* list, const std::function<COLORREF(int)>& rowColor, int rowOffset,
                  int firstRow, int endRow)
{
    const int count = list ? list->GetItemCount() : 0;
    if (count <= firstRow) return count;
    if (endRow == -1) endRow = count;
    const int columns = list->GetColumnCount();
    int result = count;
    for (int row = firstRow; row < endRow; ++row) {
        const COLORREF color = rowColor(row + rowOffset);
        for (int column = 0; column < columns; ++column)
            result = list->SetCellBkColor(row, column, color);
    }
    return result;
}
