// What the library's controls share: the identifiers they send with their messages, so that a
// receiver with several controls can tell them apart (process-unique numbers, never addresses),
// and the window classes dialog templates create them by.
#pragma once

#include <cstdint>

#include "platform/core/wintypes.h"

std::uint64_t NextControlIdentifier();

// Registers the class once per process with the default window procedure; later calls change
// nothing.
void RegisterControlClass(LPCSTR name, UINT style, LPCSTR cursor, HBRUSH background);
