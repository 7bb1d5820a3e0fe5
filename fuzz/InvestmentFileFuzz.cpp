// The investment file (".inst") as the import reads it: a refused or damaged file leaves the
// investment as it was; one that is read exports and imports again to the same record.
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/core/Clock.h"
#include "portfolio/InvestmentFile.h"
#include "portfolio/PortfolioInvestment.h"

namespace zevafuzz {
void InitializeTarget()
{
    QxSetFixedNow(1765000000);
}
} // namespace zevafuzz

namespace {

std::string RecordBytes(CZEVAPortfolioInvestment& investment)
{
    return zevafuzz::StoredBytes([&](CArchive& ar) { investment.Serialize(ar); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = zevafuzz::ScratchFolder() + "/fuzz.inst";
    static const std::string exported = zevafuzz::ScratchFolder() + "/exported.inst";
    zevafuzz::WriteFile(path, std::string_view(reinterpret_cast<const char*>(data), size));
    CZEVAPortfolioInvestment investment;
    investment.SetSymbol("KEPT");
    const std::string before = RecordBytes(investment);
    if (ImportInvestmentFile(path.c_str(), investment) != kInstFileOk) {
        if (RecordBytes(investment) != before) __builtin_trap();
        return 0;
    }
    const std::string bytes = RecordBytes(investment);
    if (!ExportInvestmentFile(exported.c_str(), investment)) __builtin_trap();
    CZEVAPortfolioInvestment again;
    if (ImportInvestmentFile(exported.c_str(), again) != kInstFileOk) __builtin_trap();
    if (RecordBytes(again) != bytes) __builtin_trap();
    return 0;
}
