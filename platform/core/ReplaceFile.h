// Replacing a file safely: the new content goes to a temporary file in the same folder, which
// is flushed to disk and renamed over the target. A failed save never damages the previous file.
#pragma once

#include <functional>

#include "platform/core/File.h"

// The writer fills the file it is given (positioned at its start); returning false abandons
// the save. An exception from the writer propagates after the temporary file is removed.
// TRUE once the new content is in place; FALSE, with the last error set, otherwise. A new
// file takes the default permissions, a replaced one keeps those of the old file.
BOOL WriteFileReplacing(LPCTSTR path, const std::function<bool(CFile&)>& writer);
// The bytes as the new content; a write error gives FALSE.
BOOL WriteFileReplacing(LPCTSTR path, const void* data, size_t size);
