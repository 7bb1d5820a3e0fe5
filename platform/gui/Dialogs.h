// Dialogs: templates from a module's resources or edited in memory, dialog windows with their
// keyboard interface (default button, Tab and arrow navigation, Enter and Esc), modal loops, and
// the resource functions (strings, menus, bitmaps) over a module's resource table.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/MessageBoxHook.h"
#include "platform/gui/DialogStyles.h"
#include "platform/gui/Windows.h"
#include "platform/module/Resources.h"

#ifndef ERROR_RESOURCE_NAME_NOT_FOUND
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#endif

using DLGPROC = INT_PTR(CALLBACK*)(HWND, UINT, WPARAM, LPARAM);

// The class of dialog windows.
#define WC_DIALOG "#32770"

// One control of an editable template (dialog units).
struct QxDialogItem {
    std::string windowClass; // a registered class or an ActiveX control's "{CLSID}"
    std::string text;
    UINT id = 0;
    DWORD style = WS_CHILD | WS_VISIBLE;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::vector<BYTE> data; // persisted properties: [message WORD][count DWORD][bytes]…
};

// A dialog template as values, so that a caller can rewrite styles or controls before the window
// exists (a child template turned into a captioned top-level window, say).
struct QxDialogTemplate {
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    DWORD exStyle = 0;
    DWORD helpId = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::string caption;
    std::string windowClass; // empty: the dialog class
    std::string fontFace;    // used with DS_SETFONT
    WORD pointSize = 8;
    WORD weight = 0;
    BYTE italic = 0;
    BYTE charSet = 1;
    UINT menuId = 0;
    std::vector<QxDialogItem> items;

    QXGUI_API static QxDialogTemplate FromResource(const QxRcDialog& resource);
};

// ---- resources ---------------------------------------------------------------------------------------
// `instance` is a module's resource search (AfxGetResourceHandle): its own table, then its
// libraries'. A name is MAKEINTRESOURCE(id) or a string.
QXGUI_API const QxRcDialog* QxFindDialogResource(HINSTANCE instance, LPCSTR name);
QXGUI_API const QxRcMenu* QxFindMenuResource(HINSTANCE instance, LPCSTR name);
QXGUI_API const QxRcToolbar* QxFindToolbarResource(HINSTANCE instance, UINT id);
QXGUI_API const QxRcFile* QxFindBitmapResource(HINSTANCE instance, LPCSTR name);
QXGUI_API const QxRcFile* QxFindIconResource(HINSTANCE instance, LPCSTR name);
QXGUI_API const QxRcFile* QxFindCursorResource(HINSTANCE instance, LPCSTR name);
QXGUI_API const char* QxFindStringResource(HINSTANCE instance, UINT id);
// Copies the string (cut to maxCount - 1 bytes, always terminated); answers its length, 0 when
// there is no such string. With maxCount 0 `buffer` receives a pointer to the text itself.
QXGUI_API int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int maxCount);
QXGUI_API HMENU LoadMenu(HINSTANCE instance, LPCSTR name);
QXGUI_API HMENU LoadMenuIndirect(const QxRcMenu* menu);
// A DIB section of the bitmap resource.
QXGUI_API HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name);
// IMAGE_BITMAP only; LR_LOADMAP3DCOLORS maps the greys of the 3-D look (128, 192, 223) to the
// shadow, face and light colours; LR_LOADFROMFILE reads a .bmp file.
QXGUI_API HANDLE LoadImage(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags);
// A tool-bar bitmap: black, dark grey, grey and white become the button text, shadow, face and
// highlight colours.
QXGUI_API HBITMAP QxLoadSysColorBitmap(HINSTANCE instance, LPCSTR name);

// ---- dialog windows ------------------------------------------------------------------------------------
// Creates the dialog, its controls at their MapDialogRect positions, and sends WM_INITDIALOG.
// A control whose class is not registered fails the dialog unless it has DS_NOFAILCREATE.
QXGUI_API HWND CreateDialogIndirectParam(HINSTANCE instance, const QxDialogTemplate* dialog, HWND parent,
                                         DLGPROC proc, LPARAM param);
QXGUI_API HWND CreateDialogParam(HINSTANCE instance, LPCSTR name, HWND parent, DLGPROC proc, LPARAM param);
// Modal: the owner's top-level window is disabled while a nested loop runs until EndDialog; answers
// EndDialog's value, -1 when the dialog could not be made.
QXGUI_API INT_PTR DialogBoxIndirectParam(HINSTANCE instance, const QxDialogTemplate* dialog, HWND parent,
                                         DLGPROC proc, LPARAM param);
QXGUI_API INT_PTR DialogBoxParam(HINSTANCE instance, LPCSTR name, HWND parent, DLGPROC proc, LPARAM param);
QXGUI_API BOOL EndDialog(HWND dialog, INT_PTR result);
QXGUI_API LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Handles the dialog keys of a message for a window inside the dialog, and dispatches it. FALSE
// when the message is not for the dialog.
QXGUI_API BOOL IsDialogMessage(HWND dialog, LPMSG msg);
// Dialog units to pixels through the dialog's font.
QXGUI_API BOOL MapDialogRect(HWND dialog, LPRECT rect);
// The base units of the system dialog font: MAKELONG(6, 13).
QXGUI_API LONG GetDialogBaseUnits();
QXGUI_API HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
QXGUI_API HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);

// The value a dialog procedure answers for the message it handles (SetWindowLongPtr index).
#define DWLP_MSGRESULT 0
#define DWLP_DLGPROC 8
#define DWLP_USER 16
#define DLGWINDOWEXTRA 24 // the extra window bytes a dialog class reserves for the DWLP_ values
// Index 0, 8 or 16 of a dialog's own data; other indexes are the window's.
QXGUI_API LONG_PTR QxSetDialogLong(HWND dialog, int index, LONG_PTR value);
QXGUI_API LONG_PTR QxGetDialogLong(HWND dialog, int index);

QXGUI_API BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text);
QXGUI_API UINT GetDlgItemText(HWND dialog, int id, LPSTR text, int maxCount);
QXGUI_API BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL signedValue);
// The item's text as a number; *translated is FALSE when it is not one (or out of range).
QXGUI_API UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL signedValue);
QXGUI_API LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
QXGUI_API BOOL CheckDlgButton(HWND dialog, int id, UINT check);
QXGUI_API UINT IsDlgButtonChecked(HWND dialog, int id);
// Checks `check` and clears every other button of first..last.
QXGUI_API BOOL CheckRadioButton(HWND dialog, int first, int last, int check);

// Makes the control of a template item whose class is an ActiveX control's "{CLSID}" (the
// control-hosting layer installs it): `pixels` is the item's rectangle in the dialog's client
// coordinates. Answers the control's window, or null when it cannot be made. Answers the previous
// factory.
using QxDialogControlFactory = std::function<HWND(HWND dialog, const QxDialogItem& item, const RECT& pixels)>;
QXGUI_API QxDialogControlFactory QxSetDialogControlFactory(QxDialogControlFactory factory);

// ---- the modal test hook --------------------------------------------------------------------------------
// Runs inside every modal loop (dialogs, message boxes, pop-up menus) once the window shows: the
// test clicks, types or ends the dialog from there. A hook that returns leaving a dialog open lets
// it run on; when the loop is idle after that, the dialog ends with IDCANCEL so a test cannot hang.
// Answers the previous hook.
using QxModalHook = std::function<void(HWND window)>;
QXGUI_API QxModalHook QxSetModalHook(QxModalHook hook);

// Registers the dialog, button and static classes (the layer does it when it starts).
QXGUI_API void QxRegisterDialogClasses();
