// The records of a module's resource table, as the resource compiler (qxrc) writes them from the
// module's .rc file. Plain data with static storage: the window layer reads them, the module state
// says which table is the module's. A resource is named by a number or, where the .rc gives a
// quoted name, by that name.
#pragma once

#include "platform/core/wintypes.h"

// One control of a dialog template. The window class is a registered class name or, for an
// ActiveX control, its CLSID in the "{…}" form. Coordinates are dialog units.
struct QxRcControl {
    const char* windowClass;
    const char* text;
    UINT id;
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy;
    // 1 when the .rc gave no position and the compiler placed the control.
    BYTE autoPlaced;
    // The control's persisted properties (its DLGINIT block), or null.
    const BYTE* data;
    UINT dataSize;
};

struct QxRcDialog {
    UINT id;
    const char* name; // null for a numbered template
    DWORD style;
    DWORD exStyle;
    DWORD helpId;
    short x, y, cx, cy;
    const char* caption;
    UINT menuId;             // 0: no menu
    const char* windowClass; // null: the dialog class
    const char* fontFace;    // null without DS_SETFONT
    WORD pointSize;
    WORD weight;
    BYTE italic;
    BYTE charSet;
    const QxRcControl* controls;
    UINT controlCount;
};

struct QxRcString {
    UINT id;
    const char* text;
};

// Menu items in their order of appearance: a popup's items follow it; the last item of each level
// carries MF_END.
struct QxRcMenuItem {
    UINT flags; // MF_POPUP, MF_SEPARATOR, MF_GRAYED, MF_CHECKED, MF_MENUBARBREAK, MF_HELP, MF_END
    UINT id;
    const char* text;
};
#define QX_RC_MF_END 0x0080u

struct QxRcMenu {
    UINT id;
    const char* name;
    const QxRcMenuItem* items;
    UINT itemCount;
};

// A tool bar in its resource form: 16-bit words version (1), button width, height, count, then
// the command ids (0 for a separator).
struct QxRcToolbar {
    UINT id;
    const WORD* words;
    UINT wordCount;
};

// The bytes of a file the .rc refers to (a .bmp, .ico, .cur or .wav file).
struct QxRcFile {
    UINT id;
    const char* name;
    const BYTE* bytes;
    UINT size;
};

struct QxResourceTable {
    const char* module; // the name given to qxrc
    const QxRcDialog* dialogs;
    UINT dialogCount;
    const QxRcString* strings; // sorted by id
    UINT stringCount;
    const QxRcMenu* menus;
    UINT menuCount;
    const QxRcToolbar* toolbars;
    UINT toolbarCount;
    const QxRcFile* bitmaps;
    UINT bitmapCount;
    const QxRcFile* icons;
    UINT iconCount;
    const QxRcFile* cursors;
    UINT cursorCount;
    // The table searched after this one: a library's table chained behind the module's.
    const QxResourceTable* next;
};

// A resource is asked for by a number (MAKEINTRESOURCE) or by a name.
inline bool QxIsIntResource(LPCSTR name)
{
    return (reinterpret_cast<uintptr_t>(name) >> 16) == 0;
}
