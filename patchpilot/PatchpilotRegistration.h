// The updater's registration as an automation server and the switches of its command line.
#pragma once

#include <vector>

#include "platform/core/ComModule.h"
#include "platform/core/String.h"

inline constexpr const char* kPatchpilotVersionedProgId = "Patchpilot.Application.1";
inline constexpr const char* kPatchpilotLibName = "PatchpilotLib";

// What a start of the program is for.
enum class ePatchpilotStart {
    Run,        // register, then show the dialog
    Automation, // serve the client that started the program (/Automation, /Embedding)
    Register,   // register and end (/Regserver, /Register)
    Unregister, // remove the registration and end (/Unregserver, /Unregister)
};

// The arguments after the program's name; switches start with '/' or '-', in any case. The first
// switch that names one of the starts decides; anything else runs the dialog.
ePatchpilotStart ParsePatchpilotCommandLine(const std::vector<CString>& arguments);

// The class entry the registration writes.
const ComClassEntry& GetPatchpilotClassEntry();

// LocalServer32 with the program's path (resolved), the ProgID with its version-independent
// form, and the type-library key.
HRESULT RegisterPatchpilot(const CString& programPath);
// Removes exactly what RegisterPatchpilot wrote.
HRESULT UnregisterPatchpilot();
