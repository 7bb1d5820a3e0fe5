#include "platform/core/Bstr.h"

#include <cstdlib>
#include <cstring>

// Layout: a 4-byte byte count, the bytes, a NUL. The BSTR points at the bytes.
namespace {

char* Header(BSTR s)
{
    return s - sizeof(UINT);
}

BSTR Allocate(const char* s, UINT length)
{
    auto* block = static_cast<char*>(std::malloc(sizeof(UINT) + length + 1));
    if (!block) return nullptr;
    std::memcpy(block, &length, sizeof(UINT));
    BSTR out = block + sizeof(UINT);
    if (s)
        std::memcpy(out, s, length);
    else
        std::memset(out, 0, length);
    out[length] = '\0';
    return out;
}

} // namespace

extern "C" {

BSTR SysAllocString(const OLECHAR* s)
{
    return s ? Allocate(s, static_cast<UINT>(std::strlen(s))) : nullptr;
}
BSTR SysAllocStringLen(const OLECHAR* s, UINT length)
{
    return Allocate(s, length);
}
BSTR SysAllocStringByteLen(const char* s, UINT length)
{
    return Allocate(s, length);
}

INT SysReAllocString(BSTR* target, const OLECHAR* s)
{
    return SysReAllocStringLen(target, s, s ? static_cast<UINT>(std::strlen(s)) : 0);
}

INT SysReAllocStringLen(BSTR* target, const OLECHAR* s, UINT length)
{
    if (!target) return FALSE;
    BSTR fresh = Allocate(s, length);
    if (!fresh) return FALSE;
    SysFreeString(*target);
    *target = fresh;
    return TRUE;
}

void SysFreeString(BSTR s)
{
    if (s) std::free(Header(s));
}

UINT SysStringLen(BSTR s)
{
    if (!s) return 0;
    UINT n;
    std::memcpy(&n, Header(s), sizeof n);
    return n;
}

UINT SysStringByteLen(BSTR s)
{
    return SysStringLen(s);
}
}
