// An update manifest's lines, past a checker that accepts every signature, so that the input
// reaches the line searches: base addresses, file lines with their hash and size, the updater
// line and the notice.
#include <cstdint>
#include <string>

#include "foundation/data/DataTable.h"
#include "fuzz/FuzzSupport.h"
#include "patchpilot/UpdateManifest.h"

namespace {

class AcceptingChecker : public IManifestChecker {
public:
    bool Verify(const std::string&, const std::string&) const override { return true; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string manifest(reinterpret_cast<const char*>(data), size);
    CDataTable table;
    if (!LoadSignedManifest(AcceptingChecker(), manifest, std::string(), table)) return 0;
    CString plain, compressed;
    if (FindManifestBaseURLs(table, plain, compressed)) {
        if (plain.Left(8).CompareNoCase("https://") != 0) __builtin_trap();
        if (!compressed.IsEmpty() && compressed.Left(8).CompareNoCase("https://") != 0) __builtin_trap();
    }
    for (const char* name : {"patchpilot.exe", "cognitor.dll", "zeva.exe", ","}) {
        TManifestFileLine line;
        if (!FindManifestVersion(table, name, line)) continue;
        // A hash goes only with a size, and both are well formed.
        if (line.Sha256.IsEmpty() != (line.FileSize < 0)) __builtin_trap();
        if (!line.Sha256.IsEmpty() && line.Sha256.GetLength() != 64) __builtin_trap();
    }
    CString notice;
    FindManifestNotice(table, notice);
    return 0;
}
