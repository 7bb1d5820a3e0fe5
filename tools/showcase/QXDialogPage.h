// The skinned dialog of the library: its rounded frame with caption buttons, the suite's controls
// (the built ones, stand-ins for the others) and an extended list in the scheme's colours, pictured as
// OUT-qxdialog.png, and the skinned message box asking a question, pictured as OUT-qxmessagebox.png.
#pragma once

#include <string>

// Writes both pictures beside `path` (path itself is the dialog's); with verify, checks a few
// probes. Answers whether all of it worked.
bool WriteQXDialogPage(const std::string& path, const std::string& boxPath, bool fromScreen, bool verify);
