// Path texts: splitting a path into folder, name and extension, the running module's file and
// folder, making a folder path and shortening a path to fit a width. Paths are native; every
// routine that splits one accepts both '/' and '\', and the paths built here use '/'.
#pragma once

#include <functional>

#include "platform/core/String.h"

// The text after the last separator; the whole text when there is none.
CString GetFileNameFromPath(const CString& path);
// The extension with its dot, from the last '.' after the last separator; empty when there is none.
CString GetFileExtension(const CString& path);
// The path without its file name, keeping the final separator; empty without a separator.
CString GetFolderFromPath(const CString& path);

// The module's file (at most MAX_PATH characters), "/./" reduced to "/". Without a handle, that
// of the module whose state is active (the program, or the server library being called).
CString GetModuleFilePath(HMODULE module = nullptr);
// The module's folder with its final separator.
CString GetModuleFolder(HMODULE module = nullptr);

// The shared data folder, with its final separator.
CString GetProgramDataFolder();
// The folder of a shell folder id (CSIDL_...). A missing folder is made when create is 1 (an
// existing one counts as made); otherwise, or when it cannot be made, the result is empty, as it
// is for an id the system cannot name.
CString GetSpecialFolder(int csidl, BOOL create);
// The user's documents folder, made when missing; the home folder when it cannot be had.
CString GetMyDocumentsFolder();
// Never made.
CString GetCommonDocumentsFolder();
CString GetFavoritesFolder();

// Makes the folder and any missing parents; an existing folder counts as made.
BOOL CreateFolderPath(const CString& path);

// The width in pixels of the first n characters of a text in the font the path is shown in.
using TextWidthFunction = std::function<int(const char* text, int length)>;
// The path (cut to MAX_PATH characters) shortened with "..." in place of folders, then of the
// end of the name, to fit the width; with blank set a blank is put in front first. Without a
// measure (no device to draw on) the path comes back unchanged.
CString CompactPathForDC(const TextWidthFunction& measure, const CString& path, int width, BOOL blank);
// With width −1 the width is the window's outer width times the fraction, truncated.
CString CompactPathForWindow(int windowWidth, const TextWidthFunction& measure, const CString& path,
                             int width, double fraction, BOOL blank);
