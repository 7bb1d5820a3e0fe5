// The main program's dialogs page: the new-file wizard in its advanced interface (the tree with
// its bold parents, the genetic page shown), the error report dialog with its sender row and the
// about dialog, pictured side by side as OUT-program-dialogs.png.
#pragma once

#include <string>

// Writes the picture; with verify, probes a bold tree parent, the error dialog's banner and the
// about dialog's version colour. Answers whether both worked.
bool WriteProgramDialogsPage(const std::string& path, bool fromScreen, bool verify);
