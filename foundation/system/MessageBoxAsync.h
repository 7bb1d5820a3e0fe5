// A message box shown from a worker thread, so that the caller never waits for the user.
#pragma once

#include "platform/core/String.h"
#include "platform/core/wintypes.h"

class CBaseProgMgr;
class CWinThread;

// Returns at once. A worker (task taskName, e.g. "Tickerbook.dll (Display Error Message)") shows
// the text: with a program manager, after asking the main view whether messages may be shown when
// askFirst is 1 (UM_QUERYSTATE with query 1 and the address of an int that a nonzero answer
// suppresses the box through), by having the main view show it (UM_SHOWMESSAGEONCE: the text,
// the type); without one, through the platform's box. FALSE when the worker could not start.
BOOL ShowMessageBoxAsync(CBaseProgMgr* programManager, const CString& text, int askFirst, UINT type,
                         LPCSTR taskName);
// The same with the text of a string-table identifier (StringTable.h); FALSE, and no box, when the
// module's table has no such text.
BOOL ShowMessageBoxAsync(CBaseProgMgr* programManager, UINT stringId, int askFirst, UINT type,
                         LPCSTR taskName);
// Boxes whose worker has not finished yet; the program manager must outlive them.
int GetPendingMessageBoxCount();
