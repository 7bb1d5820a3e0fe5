// The portfolio file (".nnp") as the program opens it: a load either fails and leaves the
// portfolio as it was, or reads the whole file; what it read stores and reads back as it stored.
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/core/Clock.h"
#include "portfolio/Portfolio.h"
#include "portfolio/PortfolioFile.h"

namespace zevafuzz {
void InitializeTarget()
{
    // Group records keep the time they were saved at: the same on every store.
    QxSetFixedNow(1765000000);
}
} // namespace zevafuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = zevafuzz::ScratchFolder() + "/fuzz.nnp";
    zevafuzz::WriteFile(path, std::string_view(reinterpret_cast<const char*>(data), size));
    CPortfolio portfolio;
    if (!LoadPortfolioFile(path.c_str(), portfolio).IsEmpty()) {
        if (portfolio.GroupCount != 0) __builtin_trap();
        return 0;
    }
    const std::string bytes = zevafuzz::StoredBytes([&](CArchive& ar) { portfolio.Serialize(ar); });
    CPortfolio again;
    try {
        zevafuzz::LoadingArchive archive(bytes);
        again.Serialize(archive.Archive());
    } catch (const CException&) {
        __builtin_trap();
    }
    if (again.GroupCount != portfolio.GroupCount) __builtin_trap();
    if (zevafuzz::StoredBytes([&](CArchive& ar) { again.Serialize(ar); }) != bytes) __builtin_trap();
    return 0;
}
