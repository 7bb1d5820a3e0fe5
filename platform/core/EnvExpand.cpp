/*
 * Replaces %NAME% references by values from the process environment. Both public functions run the
 * same left-to-right scan, which copies plain text and looks up each name between two percent
 * signs. Inserted values are not scanned again, so a value that itself holds %X% stays literal.
 */
#include "platform/core/EnvExpand.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <unistd.h>

namespace {

const char* LookUp(const std::string& name)
{
    if (name.empty()) return nullptr;
    if (const char* v = getenv(name.c_str())) return v;
    // The first entry that matches without case wins. The length test keeps the name "path" from
    // matching PATHEXT.
    for (char** e = environ; e && *e; ++e) {
        const char* eq = strchr(*e, '=');
        if (eq && static_cast<size_t>(eq - *e) == name.size() &&
            strncasecmp(*e, name.c_str(), name.size()) == 0)
            return eq + 1;
    }
    return nullptr;
}

std::string Expand(const char* src)
{
    std::string out;
    const char* p = src;
    while (*p) {
        const char* open = strchr(p, '%');
        if (!open) {
            out += p;
            break;
        }
        out.append(p, open);
        const char* close = strchr(open + 1, '%');
        if (!close) {
            out += open; // a lone '%' stays
            break;
        }
        const std::string name(open + 1, close);
        if (const char* value = LookUp(name)) {
            out += value;
        } else {
            // "%%" lands here too, since LookUp gives null for an empty name.
            out.append(open, close + 1); // unknown: kept as written
        }
        p = close + 1;
    }
    return out;
}

} // namespace

DWORD ExpandEnvironmentStrings(LPCSTR src, LPSTR dst, DWORD size)
{
    if (!src) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::string out = Expand(src);
    const DWORD needed = static_cast<DWORD>(out.size() + 1);
    // With A=1, "x%A%y" becomes "x1y" and needs 4.
    if (dst && size >= needed) memcpy(dst, out.c_str(), needed);
    return needed;
}

CString ExpandEnvironmentString(const char* src)
{
    return src ? CString(Expand(src)) : CString();
}
