// qxregsvr [/u] [/s] MODULE
// Loads a server or control module and calls its DllRegisterServer (or, with /u,
// DllUnregisterServer). Exit codes: 0 done, 1 bad command line, 2 COM could not be initialised,
// 3 the module could not be loaded, 4 it lacks the entry point, 5 the entry point failed.
// Messages go to standard output (success) or standard error (failure) unless /s is given.

#include <dlfcn.h>
#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/core/Com.h"

namespace {

enum ExitCode { kDone = 0, kUsage = 1, kNoCom = 2, kLoadFailed = 3, kNoEntry = 4, kEntryFailed = 5 };

struct Options {
    bool unregister = false;
    bool silent = false;
    const char* module = nullptr;
};

// A switch is a slash or dash and one letter; anything longer is the module's path.
bool IsSwitch(const char* arg)
{
    return (arg[0] == '/' || arg[0] == '-') && arg[1] != '\0' && arg[2] == '\0';
}

bool ParseArguments(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (IsSwitch(arg)) {
            switch (arg[1]) {
            case 'u':
            case 'U': o.unregister = true; break;
            case 's':
            case 'S': o.silent = true; break;
            default: return false;
            }
        } else if (!o.module) {
            o.module = arg;
        } else {
            return false;
        }
    }
    return o.module != nullptr;
}

int Fail(const Options& o, int code, const std::string& message)
{
    if (!o.silent) std::fprintf(stderr, "qxregsvr: %s\n", message.c_str());
    return code;
}

std::string HexCode(HRESULT hr)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(hr));
    return buf;
}

} // namespace

int main(int argc, char** argv)
{
    Options o;
    if (!ParseArguments(argc, argv, o)) {
        std::fprintf(stderr, "usage: qxregsvr [/u] [/s] MODULE\n");
        return kUsage;
    }
    const char* entry = o.unregister ? "DllUnregisterServer" : "DllRegisterServer";

    // The module is named on the command line by whoever runs the registrar; it is loaded by its
    // resolved path, so the module records where it really lies, and only when it is a file.
    char resolved[PATH_MAX];
    struct stat st {};
    if (!realpath(o.module, resolved) || stat(resolved, &st) != 0)
        return Fail(o, kLoadFailed, std::string("cannot find the module ") + o.module);
    if (!S_ISREG(st.st_mode)) return Fail(o, kLoadFailed, std::string(o.module) + " is not a regular file");

    const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(init)) return Fail(o, kNoCom, "COM could not be initialised: " + HexCode(init));

    void* handle = dlopen(resolved, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        return Fail(o, kLoadFailed,
                    std::string("cannot load ") + resolved + ": " + (why ? why : "unknown error"));
    }
    auto function = reinterpret_cast<LPFNDLLREGISTERSERVER>(dlsym(handle, entry));
    if (!function) return Fail(o, kNoEntry, std::string(resolved) + " has no entry point " + entry);

    const HRESULT hr = function();
    CoUninitialize();
    if (FAILED(hr))
        return Fail(o, kEntryFailed, std::string(entry) + " in " + resolved + " failed: " + HexCode(hr));
    if (!o.silent) std::printf("%s in %s succeeded.\n", entry, resolved);
    // The module stays loaded until the process ends: its objects may have registered exit handlers.
    return kDone;
}
