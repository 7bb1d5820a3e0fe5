// Classifying a file by its extension into a small integer code (−1 for an unknown extension).
#pragma once

#include "platform/core/String.h"

// Sum of each byte (unsigned) times a weight that starts at 1, grows tenfold after every byte
// and goes back to 1 when it reaches 10^digits.
DWORD GetTextHash(const CString& text, int digits);
// The code of an extension (with or without dots, any case); with isPath 1 the text is a path
// whose extension is taken first.
int GetFileTypeFromExtension(const CString& text, BOOL isPath);
