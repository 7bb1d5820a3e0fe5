// Moving, sizing, centring, tiling and remembering windows; limiting a window being dragged;
// reading a number typed into a control; accelerating steps of a spin control. A window object
// without a window handle is left alone.
#pragma once

#include "platform/gui/CommonControlObjects.h"

// Moves `child` by dx (when useDx) and dy (when useDy) in `parent`'s client coordinates, keeping
// its size, and repaints it. Nothing happens when neither move is asked for.
void OffsetChildWindow(CWnd* parent, CWnd* child, int dx, int dy, BOOL useDx, BOOL useDy);
// Widens `child` by dw (when useDw) and heightens it by dh (when useDh), keeping its top-left
// corner, in `parent`'s client coordinates or, without a parent, in screen coordinates.
void GrowChildWindow(CWnd* parent, CWnd* child, int dw, int dh, BOOL useDw, BOOL useDh);
// Centres `window` in the work area's height (vertical) and/or width (horizontal), offset by
// dy and dx.
void CenterWindowInWorkArea(CWnd* window, BOOL vertical, BOOL horizontal, int dy, int dx);

// Keeps the rectangle of a window being dragged by `edge` (a WM_SIZING code, WMSZ_LEFT …
// WMSZ_BOTTOMRIGHT) within the minimum and maximum size (a maximum of -1 does not apply), moving
// the dragged edge and keeping the opposite one.
void ClampSizingRect(UINT edge, RECT* rect, int minWidth, int minHeight, int maxWidth, int maxHeight);

// Tiles `count` windows in columns over the rectangle: floor(sqrt(count)) columns, the last one
// taking the windows the others leave. `tooSmall` receives whether the cells are below the
// minimum size; when it turns TRUE nothing is moved this time. Bounds of 0 or less do not apply.
void TileWindowsInGrid(CWnd* const* windows, int count, int left, int top, int right, int bottom,
                       BOOL* tooSmall, int minWidth, int minHeight, int maxWidth, int maxHeight,
                       UINT positionFlags);

// Moves the window, and shrinks it where it is larger, to lie inside the work area of the monitor
// it is on (or nearest to). A minimised or maximised window is left alone.
void KeepWindowInWorkArea(CWnd* window);

// Writes the window's placement as the profile's binary value (section, entry).
void SaveWindowPlacement(CWnd* window, LPCSTR entry, LPCSTR section);
// Restores a stored placement (with `showCommand` replacing the stored one when it is 0 … 11,
// its normal rectangle fitted into its monitor's work area as KeepWindowInWorkArea does) and
// answers TRUE; without a usable one, centres `defaultRect`'s size on the screen (hidden when
// `showCommand` is 0) and answers FALSE.
BOOL RestoreWindowPlacement(CWnd* window, LPCSTR entry, const RECT& defaultRect, LPCSTR section,
                            int showCommand);

// Gives the control the focus and toggles its enabled state `count` times, `pauseMs` apart, then
// leaves it enabled. The toggles come from a timer of the control's own thread, so the caller never
// waits and no other thread touches the window; `onThread` is accepted for the callers that asked
// for a worker and changes nothing. A second flash of the same control starts it over.
void FlashControl(CWnd* control, BOOL onThread, int count, UINT pauseMs);

// Keeps only '-', '.' and the digits of `text`, in order; answers the new length.
int KeepNumberChars(CString& text);
// The window's text read as a number after KeepNumberChars ("$1,234.50" is 1234.5).
double GetWindowNumber(CWnd* window);
// The window's text read as GetWindowNumber does, its fraction cut off and the result held within
// minimum .. maximum; `empty` when nothing numeric is left.
int ReadIntFromEdit(CWnd* window, int minimum, int maximum, int empty);
// The edit's text read as GetWindowNumber reads it into `value`; FALSE, with 0.0, when the edit is
// empty or has no window.
BOOL ReadFloatFromEdit(CWnd* edit, double* value);
// As ReadFloatFromEdit, the fraction cut off and the result held within minimum .. maximum; FALSE,
// with 0, when the edit is empty or has no window.
BOOL ReadIntFromEdit(CWnd* edit, int* value, int minimum, int maximum);

// Puts the path into the control, after a blank when `blank` is set, shortened with "..." to
// `width` pixels (-1: the control's width) as measured in the control's font.
void SetCompactedWindowText(CWnd* control, const CString& text, BOOL blank, int width);

// Adds the acceleration step {seconds, increment} to the spin control: after its existing steps
// (at most four kept) when `append` is set, else as its only step.
void AddSpinAcceleration(CSpinButtonCtrl* spin, UINT seconds, UINT increment, BOOL append);
