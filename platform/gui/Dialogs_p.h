// The dialog layer's private side: what the window layer calls at its start, in its message pump
// and in a window's frame.
#pragma once

#include <functional>
#include <vector>

#include "platform/gui/Dialogs.h"

class QWidget;

// A dialog's controls in their template order: the order of Tab, of groups and of mnemonics. (The
// layer stacks a later sibling above an earlier one, so this is the z-order bottom up.)
std::vector<HWND> QxDialogOrder(HWND parent);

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
// The keyboard on a window's menu bar: character 0 (Alt alone, F10) selects the bar's first item,
// a character opens the menu whose mnemonic it is. FALSE when the window has no such menu.
BOOL QxMenuBarKeys(HWND hwnd, WPARAM character);
// The keys of a hosted control that has the keyboard go to its own PreTranslateMessage first.
BOOL QxOleControlPreTranslate(MSG* msg);
// The menu band of a window's frame, in window coordinates; empty without one.
RECT QxMenuBandRect(HWND hwnd);
// Runs the modal test hook for a window that has just shown in a modal loop; answers whether a
// hook ran.
bool QxRunModalHook(HWND window);
bool QxHasModalHook();
// A nested loop on the GUI thread until `done`; runs the modal test hook for `window` once, and
// calls `abandon` when the loop falls idle after a hook that left the window open.
void QxModalLoop(HWND window, const std::function<bool()>& done, const std::function<void()>& abandon);
// A key that the edit with the focus handles itself (the clipboard and undo keys), so that no
// accelerator of its frame takes it.
bool QxEditTakesKey(const MSG* msg);
// A key or mouse message for an open pop-up menu; TRUE when the menu took it.
BOOL QxMenuPreTranslate(MSG* msg);
// The class library's dialogs: the window is bound to its object (`attach`) before its first
// message reaches the dialog procedure; a modal one then runs its loop.
HWND QxCreateDialogForObject(HINSTANCE instance, const QxDialogTemplate& t, HWND parent, bool modal,
                             std::function<void(HWND)> attach, DLGPROC proc);
INT_PTR QxRunModalDialog(HWND dialog);
// Puts a widget of Qt's controls into a dialog's client area: the dialog's keyboard is theirs,
// Tab and Shift+Tab go round them from the first, and Alt with a character stays the window's key.
void QxHostInDialog(HWND dialog, QWidget* content);
