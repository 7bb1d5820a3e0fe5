// What the windowed servers share for their message boxes and help: the skinned box with the
// server's caption over the right owner, and the help file the server's help opens.
#pragma once

#include "platform/core/String.h"
#include "platform/core/wintypes.h"

class CWnd;

// The owner is the given window, else the active window, else the host program's main window.
// Answers the box's result.
int ShowServerMessage(CWnd* owner, const CString& text, LPCSTR caption, UINT style, UINT helpId);
// The main program's help file: the host program's own when there is one, else the one beside the
// module that the Windows form named "ZEVA.chm" in place of the module's "<module>.chm".
CString ServerHelpFilePath(const CString& moduleHelpFile, LPCSTR moduleName);
