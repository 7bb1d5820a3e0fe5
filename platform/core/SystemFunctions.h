// Functions of the system that a program looks up by module and name at run time, because older
// systems lack them (the Windows form's GetProcAddress on a loaded system library). The table of
// this system holds none by default, so every caller takes its fallback; tests put entries in.
#pragma once

#include "platform/core/wintypes.h"

// The function, or null when the module or the function is not in the table. Module names
// compare without regard to case.
void* QxFindSystemFunction(LPCSTR module, LPCSTR name);
// Puts an entry into the table (null removes it); answers the entry it replaced.
void* QxSetSystemFunction(LPCSTR module, LPCSTR name, void* function);

// The shutdown-block reason pair of the user library ("USER32.dll").
using PFN_SHUTDOWNBLOCKREASONCREATE = BOOL (*)(HWND window, const WCHAR* reason);
using PFN_SHUTDOWNBLOCKREASONDESTROY = BOOL (*)(HWND window);
