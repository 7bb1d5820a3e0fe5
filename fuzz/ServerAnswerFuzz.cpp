// A server list's answer, as the maker's address page sends it, taken into a request: either no
// server at all, or a whole http:// address, or a host without a separator, a port 1 … 65535 and
// a path that does not start with its separator.
#include <cstdint>
#include <string>

#include "foundation/net/WebFetchlink.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    CWebRequest r;
    SplitServerAnswer(r, CString(text.c_str()));
    if (r.m_strURL.IsEmpty() != r.m_strServerHost.IsEmpty()) __builtin_trap();
    if (r.m_nPort < 1 || r.m_nPort > 65535) __builtin_trap();
    if (r.m_strServerHost.IsEmpty() || r.m_strURL.Find("http://") >= 0) return 0;
    for (const char c : {':', '/', '\\', ' ', '@'})
        if (r.m_strServerHost.Find(c) >= 0) __builtin_trap();
    if (!r.m_strServerPath.IsEmpty() && (r.m_strServerPath[0] == '/' || r.m_strServerPath[0] == '\\'))
        __builtin_trap();
    return 0;
}
