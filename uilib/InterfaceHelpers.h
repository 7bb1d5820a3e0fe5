// Small services the windows, dialogs and controls share: walking a tree control item by item,
// putting a text on the clipboard and measuring the screen.
#pragma once

#include "platform/gui/CommonControlObjects.h"

// The item that follows `item` in the tree's order: its first child, else its next sibling, else
// its parent's next sibling, else the next sibling of its top-level ancestor; nullptr at the end.
// Between the parent and the top-level ancestor no other next siblings are tried.
HTREEITEM GetNextTreeItem(const CTreeCtrl& tree, HTREEITEM item);

// Puts `text` with its terminating zero byte on the clipboard as CF_TEXT, owned by `owner`.
// FALSE when the clipboard cannot be opened or the memory cannot be had.
BOOL CopyTextToClipboard(HWND owner, LPCSTR text);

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
