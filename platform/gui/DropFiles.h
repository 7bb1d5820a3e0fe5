// Dropped files: a window with WS_EX_ACCEPTFILES hears WM_DROPFILES, wParam an HDROP that it
// reads with DragQueryFile and lets go with DragFinish.
#pragma once

#include <vector>

#include "platform/core/String.h"
#include "platform/gui/Gdi.h"

struct QxDropRecord;
using HDROP = QxDropRecord*;

QXGUI_API void DragAcceptFiles(HWND hWnd, BOOL fAccept);
// iFile 0xFFFFFFFF: the number of files. Otherwise the length of file iFile's path, copied to
// lpszFile (cut to cch - 1 characters) when given.
QXGUI_API UINT DragQueryFile(HDROP hDrop, UINT iFile, LPSTR lpszFile, UINT cch);
// Where the files were dropped, in the client coordinates of the window that got them; TRUE
// when that was inside its client area.
QXGUI_API BOOL DragQueryPoint(HDROP hDrop, LPPOINT lppt);
QXGUI_API void DragFinish(HDROP hDrop);
// Drops files at a screen point: the window under it, or its nearest ancestor that accepts files,
// is posted WM_DROPFILES. FALSE when no window there accepts files.
QXGUI_API BOOL QxDropFiles(POINT screen, const std::vector<CString>& files);
