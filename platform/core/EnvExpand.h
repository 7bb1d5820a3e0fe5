// Environment-variable expansion with the rules of the Windows form: each %NAME% of a defined
// variable is replaced by its value; an unknown name, a lone '%' and "%%" stay as written.
// Names are looked up exactly first, then without regard to case, as Windows names are.
#pragma once

#include "platform/core/String.h"
#include "platform/core/wintypes.h"

// Writes the expansion into dst when it fits in size characters (with the NUL) and returns the
// characters the expansion needs, NUL included; dst is left alone when it does not fit.
// Returns 0 for a NULL source.
DWORD ExpandEnvironmentStrings(LPCSTR src, LPSTR dst, DWORD size);

// The expansion as a string.
CString ExpandEnvironmentString(const char* src);
