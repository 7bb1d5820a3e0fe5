// Writing a text to a file in one call.
#pragma once

#include "platform/core/File.h"
#include "platform/core/String.h"

// Opens the path with the flags plus write and deny-write, moves to the end with
// CFile::modeNoTruncate, writes the text's bytes (no terminating zero), flushes and closes.
// FALSE for an empty path or a failed open; write errors raise the file's exceptions.
// CFile::modeCreate | CFile::modeWrite replaces the file's content.
BOOL WriteStringToFile(CString path, UINT openFlags, CString text);

class CFile;
// Writes the text's bytes (no terminating zero) at the file's position; nothing for a null file.
// A failed write raises the file's exception, so a full disk is never taken for a written line.
void WriteStringToCFile(CFile* file, const CString& text);
