// The windows' accessibility: every window of the layer is offered to assistive technology (and to
// tests) through Qt's accessibility with the role, name, states and items its class and styles give
// it. The layer tells it what changed; it answers queries by asking the windows themselves.
#pragma once

#include <vector>

#include "platform/gui/Windows.h"

class QAccessibleEvent;

// Installs the factory that gives each window its accessible object (once, after the Qt application).
void QxInstallAccessibility();

// The window's name, states, value or items may have changed (it was repainted, placed, enabled,
// retitled): the change is compared and announced once the queue is idle. Cheap when no assistive
// technology listens.
void QxAccessibleChanged(HWND hwnd);
// The focus moved to this window (or to none).
void QxAccessibleFocus(HWND focus);
// The window is gone: nothing more is announced for it.
void QxAccessibleDestroyed(HWND hwnd);

// Sees every change announced (tests: without a screen reader Qt drops the announcements), and
// makes the windows announce changes though nobody else listens. Answers the previous hook.
using QxAccessibleEventHook = void (*)(QAccessibleEvent* event);
QxAccessibleEventHook QxSetAccessibleEventHook(QxAccessibleEventHook hook);

// A window's name as assistive technology reads it: its text without mnemonic markers or, for a
// control whose text is not a caption (an edit, a list), the label before it in the tab order.
std::string QxAccessibleName(HWND hwnd);

// What the menu code tells about its open menus (PopupMenus.cpp).
// The menu an open pop-up window shows, its items' rectangles (client coordinates) and the item
// selected (-1: none); false for any other window.
bool QxOpenPopupMenu(HWND popup, HMENU* menu, std::vector<RECT>* rects, int* selected);
// The item selected on the window's menu bar while a session is on it, else -1.
int QxMenuBarSelection(HWND hwnd);
