// The text forms in which the controls take and persist their colour sets: a colour list
// ("255,0,0;0,0,255;", names and "RGB(r,g,b)" accepted) and a position list ("0.0000;0.5000").
// Both come from automation callers and persisted dialog data, so every input is read safely.
#pragma once

#include "platform/core/String.h"
#include "platform/core/wintypes.h"

// The number of non-empty items between ";" separators.
int CountListEntries(const char* text);

// The colour of a named item (the sum of byte × (100 × index + 1) looked up in the name table),
// or CLR_INVALID when the item names none.
COLORREF LookupColorName(const char* item, size_t length);

// Reads at most capacity items, in order and empty ones included, into colors; answers the
// number stored. A item is a colour name, else "r,g,b" (also inside "RGB(...)"); a missing comma
// reads the whole item again, so "128" is grey. Numbers saturate, then keep their low 8 bits.
int ParseColorList(const char* text, COLORREF* colors, int capacity);
// Reads at most capacity items as floating-point numbers (an empty item is 0).
int ParsePositionList(const char* text, double* positions, int capacity);

// "%i,%i,%i;" per colour, red first.
CString FormatColorList(const COLORREF* colors, int count);
// "%0.4f" per position, separated by ";".
CString FormatPositionList(const double* positions, int count);
