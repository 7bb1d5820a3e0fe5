/*
 * Saves one investment to a file of its own and loads it back. Both directions go through
 * SerializeInvestmentFile, which picks its branch from the archive's mode, so writing the header
 * and checking it sit side by side. Export hands the archive to WriteFileReplacing, while import
 * fills a temporary investment and assigns it to the target after success. Outcomes of an import
 * travel as result codes that GetInvestmentFileMessage turns into text.
 */
#include "portfolio/InvestmentFile.h"

#include <cstring>
#include <memory>

#include "platform/core/ArchiveException.h"
#include "platform/core/Exception.h"
#include "platform/core/File.h"
#include "platform/core/ReplaceFile.h"
#include "portfolio/PortfolioInvestment.h"

namespace {
constexpr char kTag[] = "QXInstFile";
constexpr char kOldTag[] = "VSInstFile";
constexpr int kTagBytes = 12;
} // namespace

const char* GetInvestmentFileMessage(int result)
{
    switch (result) {
    case kInstFileOk: return "";
    case kInstFileBadVersion: return "Incorrect File Version\nInvestment not imported";
    case kInstFileNotInvestment: return "The file is not an investment file.\nInvestment not imported";
    default: return "The investment file could not be read.\nInvestment not imported";
    }
}

int SerializeInvestmentFile(CArchive& ar, CZEVAPortfolioInvestment& investment)
{
    if (ar.IsStoring()) {
        char tag[kTagBytes] = {};
        std::memcpy(tag, kTag, sizeof(kTag) - 1);
        ar.Write(tag, kTagBytes);
        ar << kInvestmentFileVersion;
        investment.Serialize(ar);
        return kInstFileOk;
    }
    // One byte more than is read, so the zeroed last byte ends the string for strcmp even when all
    // 12 bytes are filled.
    char tag[kTagBytes + 1] = {};
    if (ar.Read(tag, kTagBytes) != kTagBytes) return kInstFileNotInvestment;
    if (std::strcmp(tag, kTag) != 0 && std::strcmp(tag, kOldTag) != 0) return kInstFileNotInvestment;
    int version = 0;
    ar >> version;
    if (version < 2 || version > kInvestmentFileVersion) return kInstFileBadVersion;
    investment.Serialize(ar);
    return kInstFileOk;
}

BOOL ExportInvestmentFile(const CString& path, CZEVAPortfolioInvestment& investment)
{
    try {
        return WriteFileReplacing(path, [&](CFile& file) {
            CArchive ar(&file, CArchive::store, 4096);
            SerializeInvestmentFile(ar, investment);
            // Closed here so that buffered bytes reach the file, and a write error throws, before
            // the lambda reports success.
            ar.Close();
            return true;
        });
    } catch (const CException&) {
        return FALSE; // the old file stays as it was
    }
}

int ImportInvestmentFile(const CString& path, CZEVAPortfolioInvestment& target)
{
    CFile file;
    if (!file.Open(path, CFile::modeRead)) return kInstFileUnreadable;
    auto read = std::make_unique<CZEVAPortfolioInvestment>();
    int result;
    try {
        CArchive ar(&file, CArchive::load, 4096);
        result = SerializeInvestmentFile(ar, *read);
    } catch (const CArchiveException&) {
        return kInstFileUnreadable;
    }
    if (result == kInstFileOk) target = *read;
    return result;
}
