#include "foundation/base/SafeArray.h"

BOOL SafeCopyMemory(void* dst, const void* src, int n)
{
    if (!dst || !src) return FALSE;
    try {
        auto* to = static_cast<unsigned char*>(dst);
        const auto* from = static_cast<const unsigned char*>(src);
        for (int i = 0; i < n; ++i)
            to[i] = from[i];
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}
