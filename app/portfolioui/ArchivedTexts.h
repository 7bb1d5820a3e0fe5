// Texts stored in prediction files and templates carry the archive's length prefix. These helpers
// change such texts in a file on disk without loading the file's objects: only a complete stored
// text matches, and the replacement gets the prefix of its own length.
#pragma once

#include "platform/core/String.h"
#include "platform/core/wintypes.h"

// The longest text the archive's length prefix can describe.
inline constexpr int kMaxArchivedTextLength = 65533;

// The text as the archive stores it: one length byte below 255 (the empty text is the byte 0),
// otherwise the byte 255 and the length as 16 bits, little endian; then the text's bytes. A
// text longer than kMaxArchivedTextLength has no encoding: the answer is empty.
CString EncodeArchivedText(const CString& text);

// Replaces, pair by pair and in order, every stored occurrence of oldTexts[i] by newTexts[i]
// (a pair with an empty old text is skipped; later pairs see earlier results). The file is
// rewritten only when something matched, through a temporary file, so a failed write leaves it
// as it was. replaced (may be null) is 0 on entry and the number of replacements on success.
// FALSE when the file cannot be read or written, or a text is too long to store; unless quiet,
// a message names the file.
BOOL ReplaceArchivedTexts(LPCTSTR path, const CString* oldTexts, const CString* newTexts, int count,
                          BOOL quiet, int* replaced);
