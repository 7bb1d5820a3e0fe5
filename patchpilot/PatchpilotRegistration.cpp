/*
 * Turns the program's arguments into a kind of start, and writes or removes its registration as an
 * automation server. Registering and unregistering share one class entry and one library id, so
 * that what is removed matches what was written.
 */
#include "patchpilot/PatchpilotRegistration.h"

#include <climits>
#include <cstdlib>
#include <strings.h>

#include "interfaces/IPatchpilot.h"

namespace {

// The name is stored without its leading '/' or '-', which the parser strips before comparing.
struct TStartSwitch {
    const char* name;
    ePatchpilotStart start;
};
constexpr TStartSwitch kStartSwitches[] = {
    {"Automation", ePatchpilotStart::Automation},  {"Embedding", ePatchpilotStart::Automation},
    {"Regserver", ePatchpilotStart::Register},     {"Register", ePatchpilotStart::Register},
    {"Unregserver", ePatchpilotStart::Unregister}, {"Unregister", ePatchpilotStart::Unregister},
};

constexpr char kLibVersion[] = "1.0";

} // namespace

ePatchpilotStart ParsePatchpilotCommandLine(const std::vector<CString>& arguments)
{
    for (const CString& argument : arguments) {
        const char* text = argument.GetString();
        // An empty argument starts with its NUL and is skipped here too. Just one leading
        // character is dropped, so "-register" matches while "--register" does not.
        if (text[0] != '/' && text[0] != '-') continue;
        for (const TStartSwitch& s : kStartSwitches)
            if (strcasecmp(text + 1, s.name) == 0) return s.start;
    }
    return ePatchpilotStart::Run;
}

const ComClassEntry& GetPatchpilotClassEntry()
{
    static const ComClassEntry entry{&CLSID_Patchpilot,
                                     kPatchpilotVersionedProgId,
                                     kPatchpilotProgId,
                                     "Patchpilot",
                                     nullptr,
                                     nullptr,
                                     &LIBID_PatchpilotLib,
                                     true};
    return entry;
}

HRESULT RegisterPatchpilot(const CString& programPath)
{
    char resolved[PATH_MAX];
    // The path must name an existing file, since realpath fails otherwise and nothing is written.
    // Resolving it makes a relative path independent of the current directory.
    if (programPath.IsEmpty() || !realpath(programPath.GetString(), resolved)) return E_INVALIDARG;
    const HRESULT hr = RegisterLocalServerClass(GetPatchpilotClassEntry(), CString(resolved));
    if (FAILED(hr)) return hr;
    return RegisterTypeLibKey(LIBID_PatchpilotLib, kLibVersion, kPatchpilotLibName);
}

HRESULT UnregisterPatchpilot()
{
    const HRESULT hr = UnregisterComClass(GetPatchpilotClassEntry());
    // The library key is removed even when removing the class failed; the first failure is the one
    // reported.
    const HRESULT lib = UnregisterTypeLibKey(LIBID_PatchpilotLib);
    return FAILED(hr) ? hr : lib;
}
