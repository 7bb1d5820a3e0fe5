// VisitedTutorials.inf as found in the data folder; what is read is written back the same.
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "servers/zevaconfig/OnlineTutorials.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<CString> titles;
    if (!ReadVisitedTutorials(data, size, titles)) {
        if (!titles.empty()) __builtin_trap();
        return 0;
    }
    if (titles.size() > static_cast<size_t>(kMaxVisitedTutorials)) __builtin_trap();
    const std::string written = WriteVisitedTutorials(titles);
    std::vector<CString> again;
    if (!ReadVisitedTutorials(written.data(), written.size(), again) || again != titles) __builtin_trap();
    return 0;
}
