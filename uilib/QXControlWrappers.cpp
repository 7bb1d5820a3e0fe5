#include "uilib/QXControlWrappers.h"

#include <cstring>

#include <strings.h>

#include "interfaces/_DQXStatic.h"
#include "platform/gui/DC.h"
#include "platform/gui/OleContainer.h"
#include "platform/gui/OleDispatchDriver.h"
#include "uilib/Guarded.h"
#include "uilib/InterfaceHelpers.h"
#include "uilib/QXDialog.h"

#define QX_IMPLEMENT_CONTROL_HOST(theClass)                                                                  \
    BOOL theClass::Create(LPCSTR, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,  \
                          UINT nID, CCreateContext*)                                                         \
    {                                                                                                        \
        return CreateControl(GetControlClsid(), lpszWindowName, dwStyle, rect, pParentWnd, nID);             \
    }

QX_IMPLEMENT_CONTROL_HOST(CQXStaticCtrl)
QX_IMPLEMENT_CONTROL_HOST(CQXGroupCtrl)
QX_IMPLEMENT_CONTROL_HOST(CQXButtonCtrl)
QX_IMPLEMENT_CONTROL_HOST(CQXCheckCtrl)
QX_IMPLEMENT_CONTROL_HOST(CQXRadioCtrl)
QX_IMPLEMENT_CONTROL_HOST(CQXSliderCtrl)

BOOL CQXStaticCtrl::Create(LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
                           CFile* pPersist, BOOL bStorage, BSTR bstrLicKey)
{
    return CreateControl(GetControlClsid(), lpszWindowName, dwStyle, rect, pParentWnd, nID, pPersist,
                         bStorage, bstrLicKey);
}

void CQXStaticCtrl::SetCaption(const CString& caption)
{
    SetProperty(DISPID_CAPTION, VT_BSTR, caption.GetString());
}

void CQXStaticCtrl::SetToolTipText(const CString& text)
{
    SetProperty(DISPID_QXSTATIC_ToolTipText, VT_BSTR, text.GetString());
}

void CQXStaticCtrl::SetWebAddress(const CString& address)
{
    SetProperty(DISPID_QXSTATIC_WebAddress, VT_BSTR, address.GetString());
}

void CQXSliderCtrl::SetBuddy(CWnd* buddy)
{
    // The control takes a window handle and checks it is a window before writing to it.
    SetProperty(DISPID_QXSLIDER_Buddy, VT_PTR, static_cast<void*>(buddy ? buddy->GetSafeHwnd() : nullptr));
}

void CQXSliderCtrl::SetSelectionSlider(BOOL on)
{
    SetProperty(DISPID_QXSLIDER_SelectionSlider, VT_BOOL, on ? TRUE : FALSE);
}

LONG CQXSliderCtrl::GetPos2() const
{
    LONG position = 0;
    GetProperty(DISPID_QXSLIDER_Pos2, VT_I4, &position);
    return position;
}

void CQXSliderCtrl::SetPos2(LONG position)
{
    SetProperty(DISPID_QXSLIDER_Pos2, VT_I4, position);
}

void ApplyQXControlFaces(CWnd* dialog, const char* face)
{
    if (!dialog || !dialog->GetSafeHwnd()) return;
    for (HWND child = ::GetWindow(dialog->m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        CWnd* control = CWnd::FromHandlePermanent(child);
        if (!control || !control->m_pCtrlSite || dynamic_cast<CQXGroupCtrl*>(control)) continue;
        BSTR caption = nullptr;
        if (!RunGuarded([&] { control->GetProperty(DISPID_CAPTION, VT_BSTR, &caption); })) continue;
        const CString text(caption ? caption : "");
        SysFreeString(caption);
        SetQXControlCaption(control, text, face);
    }
}

BOOL GetQXControlBool(CWnd* control, DISPID id)
{
    BOOL value = FALSE;
    if (control && control->GetSafeHwnd() && control->m_pCtrlSite)
        RunGuarded([&] { control->GetProperty(id, VT_BOOL, &value); });
    return value ? TRUE : FALSE;
}

void SetQXControlBool(CWnd* control, DISPID id, BOOL value)
{
    if (control && control->GetSafeHwnd() && control->m_pCtrlSite)
        RunGuarded([&] { control->SetProperty(id, VT_BOOL, value ? TRUE : FALSE); });
}

namespace {

constexpr LONG kEightPoints = -11; // pixels at 96 dots an inch

// A static text draws with a font of its own, not with the stock font. A template's control without
// stored properties still has the control's reset font (15-pixel bold); the stored properties of the
// suite's dialogs give it the dialog's 8-point face instead, which the layouts are made for. What
// the dialog has already changed of that font is its own and stays: another face or size keeps the
// whole font, another weight (a heavier title) is kept with the 8-point face.
void GiveStaticItsFace(CWnd* control, const char* face)
{
    if (!control->m_pCtrlSite || !IsEqualGUID(control->m_pCtrlSite->GetClassID(), CLSID_QXStatic)) return;
    RunGuarded([&] {
        LONG height = 0, weight = 0;
        BSTR name = nullptr;
        control->GetProperty(DISPID_QXSTATIC_FontHeight, VT_I4, &height);
        control->GetProperty(DISPID_QXSTATIC_FontWeight, VT_I4, &weight);
        control->GetProperty(DISPID_QXSTATIC_FontName, VT_BSTR, &name);
        const bool resetFace =
            height == QXSTATIC_RESET_FONT_HEIGHT && name && strcasecmp(name, QXSTATIC_RESET_FONT_FACE) == 0;
        SysFreeString(name);
        if (!resetFace) return;
        control->SetProperty(DISPID_QXSTATIC_FontName, VT_BSTR, face);
        control->SetProperty(DISPID_QXSTATIC_FontHeight, VT_I4, kEightPoints);
        if (weight == QXSTATIC_RESET_FONT_WEIGHT)
            control->SetProperty(DISPID_QXSTATIC_FontWeight, VT_I4, static_cast<LONG>(FW_NORMAL));
    });
}

} // namespace

void SetQXControlCaption(CWnd* control, const CString& caption, const char* face)
{
    if (!control || !control->GetSafeHwnd()) return;
    RunGuarded([&] { control->SetProperty(DISPID_CAPTION, VT_BSTR, caption.GetString()); });
    GiveStaticItsFace(control, face);
    COleDispatchDriver oleFont;
    CQXDialog::GetControlFont(control, oleFont);
    if (!oleFont) return;
    LOGFONT lf{};
    lf.lfHeight = kEightPoints;
    lf.lfWeight = FW_NORMAL;
    std::strncpy(lf.lfFaceName, face, sizeof lf.lfFaceName - 1);
    CFont font;
    if (font.CreateFontIndirect(&lf)) CopyFontToOleFont(&oleFont, &font);
}
