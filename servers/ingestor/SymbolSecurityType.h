// The security type a symbol names by itself (0 when it names none).
#pragma once

#include "platform/core/String.h"

int SymbolSecurityType(const CString& symbol);
