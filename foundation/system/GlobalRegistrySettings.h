// The settings of one program below its base path of HKEY_CURRENT_USER; the program manager
// reads and writes its settings through it.
#pragma once

#include "foundation/system/RegistryAccess.h"

class CGlobalRegistrySettings : public CRegistrySection {
public:
    explicit CGlobalRegistrySettings(LPCSTR basePath) : CRegistrySection(basePath) {}
};
