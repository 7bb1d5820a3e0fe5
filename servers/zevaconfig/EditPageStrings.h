// The server's own texts, from its string table.
#pragma once

#include "platform/core/String.h"
#include "platform/core/wintypes.h"

// The text of a string resource of the server; empty when there is none.
CString LoadPageString(UINT id);
