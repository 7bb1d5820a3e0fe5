// The loader's dialogs' page: the MetaStock record selector over a folder of 300 records, one of
// them without its data file (selected), beside the missing data file's choice dialog, both with
// the built button and static-text modules, pictured together as OUT-loader-dialogs.png.
#pragma once

#include <string>

// Writes the picture; with verify, checks the list's header, the selected "No" cell and the OK
// button's face. Answers whether both worked.
bool WriteLoaderDialogsPage(const std::string& path, bool fromScreen, bool verify);
