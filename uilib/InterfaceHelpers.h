// Small services the windows, dialogs and controls share: sounds and beeps on the Windows
// versions that want them, copying a window font into a control's OLE font, walking a tree
// control item by item, an image list from two bitmaps, putting a text on the clipboard, letting
// the user pick a folder, and measuring the screen.
#pragma once

#include "platform/gui/CommonControlObjects.h"
#include "platform/gui/OleDispatchDriver.h"

// ---- sounds, by the Windows version index of this machine ------------------------------------------
// Each sounds only when there is a current module, highestIndex is not negative and the
// machine's version index is known (not -1) and not above it; otherwise 0 and nothing sounds.
BOOL PlaySoundIfOS(LPCSTR sound, DWORD flags, int highestIndex);
BOOL MessageBeepIfOS(UINT type, int highestIndex);
void StopSoundIfOS(int highestIndex);
// The machine's version index the sounds decide by (GetWindowsVersion unless a test sets one).
using VersionIndexSource = int (*)();
VersionIndexSource SetSoundVersionIndexSource(VersionIndexSource source);

// ---- fonts, trees, images, clipboard --------------------------------------------------------------
// Sets the OLE font's properties from the GDI font by their dispatch ids, in this order: weight,
// bold (weight 700 or more), character set, italic, name, size, underline, strike-out. Nothing
// when either is missing.
void CopyFontToOleFont(COleDispatchDriver* oleFont, CFont* font);

// The item that follows `item` in the tree's order: its first child, else its next sibling, else
// its parent's next sibling, else the next sibling of its top-level ancestor; nullptr at the end.
// Between the parent and the top-level ancestor no other next siblings are tried.
HTREEITEM GetNextTreeItem(const CTreeCtrl& tree, HTREEITEM item);

// Creates the list (32-bit colour with a mask, initially empty, growing by one) and adds the
// bitmap resource with its mask resource, both from the resource search of the calling module.
// TRUE when the bitmap was added.
BOOL CreateImageListFromBitmaps(CImageList& list, int size, UINT bitmapId, UINT maskId);

// Puts `text` with its terminating zero byte on the clipboard as CF_TEXT, owned by `owner`.
// FALSE when the clipboard cannot be opened or the memory cannot be had.
BOOL CopyTextToClipboard(HWND owner, LPCSTR text);

// The folder dialog, starting in startFolder (the current folder when none is given): the chosen
// folder with *status 1, or startFolder with *status 2 when the user cancels.
#define BROWSE_FOLDER_CHOSEN 1
#define BROWSE_FOLDER_CANCELLED 2
#define BROWSE_FOLDER_NO_ALLOCATOR 3
CString BrowseForFolder(int* status, CWnd* owner, LPCSTR title, LPCSTR startFolder, UINT flags);
CString BrowseForFolder(int* status, HWND owner, LPCSTR title, LPCSTR startFolder, UINT flags);

// The primary screen's size in pixels.
int GetScreenWidth();
int GetScreenHeight();
// A vertical scroll bar's width with `vertical` set, else a horizontal scroll bar's arrow width.
int GetScrollBarWidth(BOOL vertical);
// With `workArea` set, the desktop work area (the screen less the task bar) and its rectangle;
// otherwise, or when the work area cannot be had, the whole screen as (0, 0, width, height).
CSize GetScreenSize(BOOL workArea, RECT* rect = nullptr);
// Makes the usage report measure the whole screen with GetScreenSize.
void InstallScreenSizeForUsageReport();
