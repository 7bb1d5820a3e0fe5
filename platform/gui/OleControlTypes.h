// What a hosted control and its container say to each other: the standard dispatch ids of stock
// and ambient properties, fonts and pictures, the misc-status bits, OLE colours and HIMETRIC
// sizes, and the two interfaces of our hosting protocol. A control creates its own child window
// under the container's HWND; there is no in-place activation and no marshalling.
#pragma once

#include "platform/core/ComPtr.h"
#include "platform/core/Dispatch.h"
#include "platform/core/GlobalMemory.h"
#include "platform/core/StockDispIds.h"
#include "platform/gui/Gdi.h"

// ---- ambient properties the container answers ------------------------------------------------------
#define DISPID_AMBIENT_BACKCOLOR (-701)
#define DISPID_AMBIENT_DISPLAYNAME (-702)
#define DISPID_AMBIENT_FONT (-703)
#define DISPID_AMBIENT_FORECOLOR (-704)
#define DISPID_AMBIENT_LOCALEID (-705)
#define DISPID_AMBIENT_MESSAGEREFLECT (-706)
#define DISPID_AMBIENT_SCALEUNITS (-707)
#define DISPID_AMBIENT_TEXTALIGN (-708)
#define DISPID_AMBIENT_USERMODE (-709)
#define DISPID_AMBIENT_UIDEAD (-710)
#define DISPID_AMBIENT_SHOWGRABHANDLES (-711)
#define DISPID_AMBIENT_SHOWHATCHING (-712)
#define DISPID_AMBIENT_DISPLAYASDEFAULT (-713)
#define DISPID_AMBIENT_SUPPORTSMNEMONICS (-714)
#define DISPID_AMBIENT_AUTOCLIP (-715)
#define DISPID_AMBIENT_APPEARANCE (-716)

// ---- properties of the font and picture objects --------------------------------------------------
#define DISPID_FONT_NAME 0
#define DISPID_FONT_SIZE 2
#define DISPID_FONT_BOLD 3
#define DISPID_FONT_ITALIC 4
#define DISPID_FONT_UNDER 5
#define DISPID_FONT_STRIKE 6
#define DISPID_FONT_WEIGHT 7
#define DISPID_FONT_CHARSET 8

#define DISPID_PICT_HANDLE 0
#define DISPID_PICT_HPAL 2
#define DISPID_PICT_TYPE 3
#define DISPID_PICT_WIDTH 4
#define DISPID_PICT_HEIGHT 5

// ---- misc status -------------------------------------------------------------------------------------
#define OLEMISC_RECOMPOSEONRESIZE 0x1u
#define OLEMISC_ONLYICONIC 0x2u
#define OLEMISC_INSERTNOTREPLACE 0x4u
#define OLEMISC_STATIC 0x8u
#define OLEMISC_CANTLINKINSIDE 0x10u
#define OLEMISC_CANLINKBYOLE1 0x20u
#define OLEMISC_ISLINKOBJECT 0x40u
#define OLEMISC_INSIDEOUT 0x80u
#define OLEMISC_ACTIVATEWHENVISIBLE 0x100u
#define OLEMISC_RENDERINGISDEVICEINDEPENDENT 0x200u
#define OLEMISC_INVISIBLEATRUNTIME 0x400u
#define OLEMISC_ALWAYSRUN 0x800u
#define OLEMISC_ACTSLIKEBUTTON 0x1000u
#define OLEMISC_ACTSLIKELABEL 0x2000u
#define OLEMISC_NOUIACTIVATE 0x4000u
#define OLEMISC_ALIGNABLE 0x8000u
#define OLEMISC_SIMPLEFRAME 0x10000u
#define OLEMISC_SETCLIENTSITEFIRST 0x20000u
#define OLEMISC_IMEMODE 0x40000u

// ---- OLE colours -------------------------------------------------------------------------------------
// 0x00BBGGRR as a COLORREF; 0x800000nn names the system colour nn; 0x01/0x02 in the high byte are
// palette forms, which at our true-colour depth are their low 24 bits.
using OLE_COLOR = DWORD;
using OLE_HANDLE = UINT_PTR;
using OLE_XPOS_PIXELS = LONG;
using OLE_YPOS_PIXELS = LONG;
using OLE_XSIZE_HIMETRIC = LONG;
using OLE_YSIZE_HIMETRIC = LONG;
#define VT_COLOR VT_UI4
#define VT_FONT VT_DISPATCH
#define VT_PICTURE VT_DISPATCH

QXGUI_API HRESULT OleTranslateColor(OLE_COLOR color, HPALETTE palette, COLORREF* out);

// ---- HIMETRIC (hundredths of a millimetre) at the 96 DPI the system sees ---------------------------
#define HIMETRIC_PER_INCH 2540
QXGUI_API SIZE QxPixelsToHimetric(SIZE pixels);
QXGUI_API SIZE QxHimetricToPixels(SIZE himetric);
using SIZEL = SIZE;
using LPSIZEL = SIZE*;

// ---- the keyed store a control's properties persist into -------------------------------------------
struct IErrorLog;
inline constexpr IID IID_IPropertyBag = QX_GUID("{55272A00-42CB-11CE-8135-00AA004BB851}");
struct IPropertyBag : IUnknown {
    QX_INTERFACE_IID(IID_IPropertyBag)
    // The value under name, converted to var->vt when that is not VT_EMPTY; E_INVALIDARG when
    // there is no such value, DISP_E_TYPEMISMATCH when it does not convert.
    STDMETHOD(Read)(LPCOLESTR name, VARIANT* var, IErrorLog* log) PURE;
    STDMETHOD(Write)(LPCOLESTR name, VARIANT* var) PURE;
};

// ---- the hosting protocol ----------------------------------------------------------------------------
struct IQxControlSite;
inline constexpr IID IID_IQxOleControl = QX_GUID("{6E0B7C21-5A0F-4C4B-9D57-2F1B8E30A401}");
inline constexpr IID IID_IQxControlSite = QX_GUID("{6E0B7C22-5A0F-4C4B-9D57-2F1B8E30A401}");

// What every control object answers besides its dispatch interface and its connection points
// (the names carry a prefix of their own, apart from the framework's members of the same sense).
struct IQxOleControl : IUnknown {
    QX_INTERFACE_IID(IID_IQxOleControl)
    // The site stays with the control until Close; null lets it go.
    STDMETHOD(CtlSetClientSite)(IQxControlSite* site) PURE;
    STDMETHOD(CtlGetMiscStatus)(DWORD* status) PURE;
    STDMETHOD(CtlGetClassID)(CLSID* clsid) PURE;
    // The outgoing (event) interface the container's sink advises on.
    STDMETHOD(CtlGetEventInterface)(IID* iid) PURE;
    // Persistence: a fresh control, the streamed form, the keyed form.
    STDMETHOD(CtlInitNew)() PURE;
    STDMETHOD(CtlLoad)(const BYTE* data, ULONG size) PURE;
    // A new movable block holding the streamed form; the caller frees it with GlobalFree.
    STDMETHOD(CtlSave)(HGLOBAL* out, BOOL clearDirty) PURE;
    STDMETHOD(CtlLoadKeyed)(IPropertyBag* bag) PURE;
    STDMETHOD(CtlSaveKeyed)(IPropertyBag* bag, BOOL clearDirty) PURE;
    // S_OK when a property changed since the last save, else S_FALSE.
    STDMETHOD(CtlIsDirty)() PURE;
    // The size in HIMETRIC; SetExtent writes back the size the control accepted.
    STDMETHOD(CtlSetExtent)(SIZEL* himetric) PURE;
    STDMETHOD(CtlGetExtent)(SIZEL* himetric) PURE;
    // Creates the control's child window under parent (the site is asked for ambient properties
    // before and during creation).
    STDMETHOD(CtlCreateWindow)(HWND parent, const RECT* rect, UINT id, DWORD style, HWND* out) PURE;
    STDMETHOD(CtlGetWindow)(HWND* out) PURE;
    // Draws the control into any DC inside bounds (printing, a host painting it into its own DC).
    STDMETHOD(CtlDraw)(HDC dc, const RECT* bounds) PURE;
    STDMETHOD(CtlAmbientChanged)(DISPID id) PURE;
    // While frozen (a count) the control fires no events.
    STDMETHOD(CtlFreezeEvents)(BOOL freeze) PURE;
    // Destroys the window and lets go of the site.
    STDMETHOD(CtlClose)() PURE;
};

// What the container offers each control it hosts.
struct IQxControlSite : IUnknown {
    QX_INTERFACE_IID(IID_IQxControlSite)
    // DISP_E_MEMBERNOTFOUND for an ambient property the container does not know.
    STDMETHOD(GetAmbientProperty)(DISPID id, VARIANT* out) PURE;
    STDMETHOD(GetContainerWindow)(HWND* out) PURE;
    // The control's window is gone (destroyed with its parent, say).
    STDMETHOD(OnControlWindowDestroyed)() PURE;
};
