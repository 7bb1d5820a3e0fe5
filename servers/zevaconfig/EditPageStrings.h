// The server's own texts: its string table, and the money amounts its pages show.
#pragma once

#include "platform/core/String.h"
#include "platform/core/wintypes.h"

// The text of a string resource of the server; empty when there is none.
CString LoadPageString(UINT id);
// A money amount with two decimals and thousands separators ("0" for zero).
CString TwoDecimals(float value);
