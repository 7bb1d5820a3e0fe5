// The dialog layer's private side: what the window layer calls at its start, in its message pump
// and in a window's frame.
#pragma once

#include <functional>

#include "platform/gui/Dialogs.h"

// Registers the button and static classes.
void QxRegisterControlClasses();
// Offers a message of the pump to the dialog it belongs to (IsDialogMessage); TRUE when that
// handled and dispatched it.
BOOL QxDialogPreTranslate(MSG* msg);
// Installs the message box of the window layer behind the message-box hook.
void QxInstallMessageBox();
// The menu bar in a window's frame: painted into the band, and tracked when it is clicked.
void QxPaintMenuBar(HWND hwnd, HDC dc, const RECT& band);
void QxTrackMenuBar(HWND hwnd, POINT screen);
// Runs the modal test hook for a window that has just shown in a modal loop; answers whether a
// hook ran.
bool QxRunModalHook(HWND window);
// The class library's dialogs: the window is bound to its object (`attach`) before its first
// message reaches the dialog procedure; a modal one then runs its loop.
HWND QxCreateDialogForObject(HINSTANCE instance, const QxDialogTemplate& t, HWND parent, bool modal,
                             std::function<void(HWND)> attach, DLGPROC proc);
INT_PTR QxRunModalDialog(HWND dialog);
