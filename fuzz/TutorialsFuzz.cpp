// The online tutorials page as the maker's server sends it: its tables, headings and links.
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "servers/zevaconfig/OnlineTutorials.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zevafuzz::Bytes input(data, size);
    const CString base = "http://tutorials.example/Tutorials/";
    const std::vector<TTutorialEntry> entries = ParseTutorialsPage(CString(input.Rest()), base);
    if (entries.size() > static_cast<size_t>(kMaxTutorials)) __builtin_trap();
    for (const TTutorialEntry& entry : entries)
        if (!(entry.size > 0) || entry.title.IsEmpty() || entry.address.Left(base.GetLength()) != base)
            __builtin_trap();
    return 0;
}
