// The recycle bin is the desktop's trash (the freedesktop.org layout): a file moved there can be
// restored by the user's file manager.
#pragma once

#include "platform/core/String.h"

// $XDG_DATA_HOME/Trash/ (else ~/.local/share/Trash/), with its final separator.
CString GetTrashFolder();
// Moves the file (or folder) into the trash's files/ under a name not yet used there, beside an
// info/<name>.trashinfo record of where it came from and when. FALSE, with nothing moved, when
// the path does not exist or cannot be moved there (a file on another file system).
BOOL MoveToTrash(const CString& path);
// The percent-encoded form of an absolute path that the info record keeps.
CString EncodeTrashPath(const CString& absolutePath);
