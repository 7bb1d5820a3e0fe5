// An Internet shortcut file's text: the address of its first "URL=" line, as the favourites menu
// reads it, and the same bytes as a long file name of 16-bit characters.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "app/core/FavoriteFiles.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int length = static_cast<int>(std::min<size_t>(size, kShortcutReadLimit));
    CString address;
    if (FindShortcutAddress(reinterpret_cast<const char*>(data), length, address)) {
        // The address is the rest of a line of the input.
        if (address.GetLength() >= length) __builtin_trap();
    }
    const CString name = UnicodeBytesToText(data, length);
    if (name.GetLength() > length || std::strlen(name) != static_cast<size_t>(name.GetLength()))
        __builtin_trap();
    return 0;
}
