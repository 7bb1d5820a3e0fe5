// What the seven control interfaces share: the stock dispatch ids and property pages, the
// enumerations the controls have in common, and the shape of a control's dispatch table, which
// stands in for its type library (hosts bind by name through it, the control invokes by it).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <strings.h>

#include "platform/core/Dispatch.h"
#include "platform/core/StockDispIds.h"

using OLE_COLOR = DWORD;

// The framework's stock property pages.
inline constexpr CLSID CLSID_StockColorPage = QX_GUID("{0BE35201-8F91-11CE-9DE3-00AA004BB851}");
inline constexpr CLSID CLSID_StockFontPage = QX_GUID("{0BE35200-8F91-11CE-9DE3-00AA004BB851}");
inline constexpr CLSID CLSID_StockPicturePage = QX_GUID("{0BE35202-8F91-11CE-9DE3-00AA004BB851}");

// Misc status bits the controls register and report.
inline constexpr DWORD QX_OLEMISC_CONTROL = 0x20191;     // activate when visible, inside out ...
inline constexpr DWORD QX_OLEMISC_SIMPLEFRAME = 0x10000; // the group box
inline constexpr DWORD QX_OLEMISC_ACTSLIKEBUTTON = 0x1000;

// ---- shared enumerations ----------------------------------------------------------------------
enum eQXEdgeTypes : LONG {
    QXEDGE_NONE = 0,
    QXEDGE_BUMP = 1,
    QXEDGE_ETCHED = 2,
    QXEDGE_RAISED = 3,
    QXEDGE_SUNKEN = 4,
    QXEDGE_THIN = 5,
};

enum eQXBorderStyles : LONG {
    QXBORDER_DASHED = 0,
    QXBORDER_DOTTED = 1,
    QXBORDER_DOUBLE = 2,
    QXBORDER_GROOVE = 3,
    QXBORDER_HIDDEN = 4,
    QXBORDER_INSET = 5,
    QXBORDER_NONE = 6,
    QXBORDER_OUTSET = 7,
    QXBORDER_RIDGE = 8,
    QXBORDER_SOLID = 9,
};

enum eQXColorDirection : LONG {
    QXCOLORDIRECTION_LEFTTORIGHT = 0,
    QXCOLORDIRECTION_RIGHTTOLEFT = 1,
    QXCOLORDIRECTION_BOTTOMTOTOP = 2,
    QXCOLORDIRECTION_TOPTOBOTTOM = 3,
    QXCOLORDIRECTION_LEFTTOPCORNER = 4,
    QXCOLORDIRECTION_RIGHTTOPCORNER = 5,
    QXCOLORDIRECTION_LEFTBOTTOMCORNER = 6,
    QXCOLORDIRECTION_RIGHTBOTTOMCORNER = 7,
    QXCOLORDIRECTION_RADIAL = 8,
    QXCOLORDIRECTION_CONICAL = 9,
    QXCOLORDIRECTION_SQUARE = 10,
};

enum eQXShadowModes : LONG {
    QXSHADOW_OFF = 0,
    QXSHADOW_ON = 1,
    QXSHADOW_AUTO = 2,
};

// The values are text-drawing format flags and go to text drawing unchanged.
enum eQXTextAlignment : LONG {
    QXTXTALIGN_TOPLEFT = 0,
    QXTXTALIGN_TOPCENTER = 1,
    QXTXTALIGN_TOPRIGHT = 2,
    QXTXTALIGN_MIDLEFT = 4,
    QXTXTALIGN_MIDCENTER = 5,
    QXTXTALIGN_MIDRIGHT = 6,
    QXTXTALIGN_BOTTOMLEFT = 8,
    QXTXTALIGN_BOTTOMCENTER = 9,
    QXTXTALIGN_BOTTOMRIGHT = 10,
};

// ---- dispatch tables ---------------------------------------------------------------------------
enum class QXDispKind : BYTE { Property, Method };

// One member of a control's dispatch interface. A property's type is its value's; a method's is its
// result's (VT_EMPTY: none). Arguments that carry addresses are VT_PTR.
struct QXDispEntry {
    const char* name; // the type library's name
    DISPID id;
    VARTYPE type;
    QXDispKind kind;
    const char* dispName; // the control's own dispatch name where it differs, else null
    BYTE paramCount = 0;
    VARTYPE params[4] = {};
};

// One event of a control's event interface.
struct QXEventEntry {
    const char* name;
    DISPID id;
    const char* dispName; // the name in the control's event table where it differs, else null
    BYTE paramCount = 0;
    VARTYPE params[1] = {};
};

// What a control module is known by: its type library, its classes and their names.
struct QXControlIdentity {
    const GUID* libid;
    WORD majorVersion;
    WORD minorVersion;
    const char* libName;  // "QXPROGRESSLib"
    const char* libHelp;  // "QXProgress ActiveX Control module"
    const CLSID* clsid;   // the coclass
    const IID* diid;      // dispatch interface
    const IID* eventsIid; // event interface
    const CLSID* pageClsid;
    const char* progId;     // "QXPROGRESS.QXProgressCtrl.1"
    const char* pageProgId; // "QXPROGRESS.QXProgressPropPage.1"
    std::span<const QXDispEntry> dispatch;
    std::span<const QXEventEntry> events;

    // The persisted property version: major in the high, minor in the low 16 bits.
    constexpr DWORD PropertyVersion() const { return (DWORD(majorVersion) << 16) | minorVersion; }
};

constexpr QXDispEntry QXProperty(const char* name, DISPID id, VARTYPE type, const char* dispName = nullptr)
{
    return {name, id, type, QXDispKind::Property, dispName};
}

constexpr QXDispEntry QXMethod(const char* name, DISPID id, VARTYPE result,
                               std::initializer_list<VARTYPE> params = {}, const char* dispName = nullptr)
{
    QXDispEntry e{name, id, result, QXDispKind::Method, dispName};
    for (VARTYPE p : params)
        e.params[e.paramCount++] = p;
    return e;
}

// The argument lists the controls' methods share.
#define QX_PARAMS_DRAW                                                                                       \
    {                                                                                                        \
        VT_PTR, VT_PTR                                                                                       \
    } // device-context object, RECT
#define QX_PARAMS_SETCOLORINFO                                                                               \
    {                                                                                                        \
        VT_BOOL, VT_PTR, VT_PTR, VT_I2                                                                       \
    } // show, OLE colours, doubles, count

// A member by dispatch id, or null.
constexpr const QXDispEntry* FindDispEntry(std::span<const QXDispEntry> table, DISPID id)
{
    for (const QXDispEntry& e : table)
        if (e.id == id) return &e;
    return nullptr;
}

// A member by either of its names, without regard to case, or null.
inline const QXDispEntry* FindDispEntry(std::span<const QXDispEntry> table, const char* name)
{
    if (!name) return nullptr;
    for (const QXDispEntry& e : table)
        if (strcasecmp(name, e.name) == 0 || (e.dispName && strcasecmp(name, e.dispName) == 0)) return &e;
    return nullptr;
}

// GetIDsOfNames over a dispatch table: unknown names get DISPID_UNKNOWN and the call
// DISP_E_UNKNOWNNAME.
inline HRESULT QXDispIdsOfNames(std::span<const QXDispEntry> table, LPOLESTR* names, UINT count, DISPID* ids)
{
    if (!names || !ids) return E_POINTER;
    HRESULT hr = S_OK;
    for (UINT i = 0; i < count; ++i) {
        const QXDispEntry* e = FindDispEntry(table, names[i]);
        ids[i] = e ? e->id : DISPID_UNKNOWN;
        if (!e) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}
