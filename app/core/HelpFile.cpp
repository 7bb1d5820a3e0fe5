#include "app/core/HelpFile.h"

#include <sys/stat.h>

#include <array>

#include "foundation/files/FileHelpers.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/DebugTracer.h"
#include "foundation/system/RegistryAccess.h"
#include "platform/core/SpecialFolders.h"

namespace {

constexpr int kDeleteTries = 3;
constexpr int kDeletePause = 500;

CString ProgramFolder(const CString& folder)
{
    CString result = folder.IsEmpty() ? GetProgramFolder() : folder;
    if (!result.IsEmpty() && result[result.GetLength() - 1] != '/') result += "/";
    return result;
}

bool Exists(const CString& path, bool folder)
{
    struct stat st {};
    return ::stat(path, &st) == 0 && (folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode));
}

// The help topics by group, then item (item 0 is the group's folder; 0 is "not listed").
constexpr std::array<DWORD, 3> kPortfolioTopics{0, 131511, 131510};
constexpr std::array<DWORD, 6> kSecurityTopics{0, 135780, 135774, 135777, 135778, 135778};
constexpr std::array<DWORD, 5> kPredictionTopics{0, 135776, 135775, 135773, 135779};
constexpr std::array<DWORD, 12> kAnalysisTopics{0,      132780, 132784, 132785, 132776, 132778,
                                                132781, 132775, 132779, 132773, 132774, 132782};
constexpr std::array<DWORD, 6> kPredictionOptionTopics{0, 133784, 133780, 133782, 133783, 133781};
constexpr std::array<DWORD, 4> kTradeTopics{0, 0, 135781, 135782};
constexpr std::array<DWORD, 3> kTradeOptionTopics{0, 133787, 133788};
constexpr std::array<DWORD, 18> kToolTopics{0,      134782, 134789, 134786, 134776, 134781,
                                            134785, 134783, 134777, 134784, 134775, 134779,
                                            134790, 134780, 134778, 134787, 134788, 134791};
constexpr std::array<DWORD, 11> kProgramOptionTopics{0,      133785, 133776, 133773, 133786, 133779,
                                                     133778, 133774, 133772, 133775, 133789};
// The portfolio list without rows has a page of its own.
constexpr DWORD kEmptyPortfolioTopic = 131523;

struct TTopicGroup {
    const DWORD* topics;
    size_t count;
};
template <size_t N> constexpr TTopicGroup Group(const std::array<DWORD, N>& topics)
{
    return {topics.data(), N};
}
constexpr TTopicGroup kTopicGroups[] = {
    Group(kPortfolioTopics),        Group(kSecurityTopics), Group(kPredictionTopics),  Group(kAnalysisTopics),
    Group(kPredictionOptionTopics), Group(kTradeTopics),    Group(kTradeOptionTopics), Group(kToolTopics),
    Group(kProgramOptionTopics)};

} // namespace

DWORD GetViewHelpTopic(DWORD view, BOOL emptyPortfolioList)
{
    const WORD group = LOWORD(view);
    const WORD item = HIWORD(view);
    if (group >= std::size(kTopicGroups)) return kDefaultHelpTopic;
    if (group == 0 && item == 1 && emptyPortfolioList) return kEmptyPortfolioTopic;
    const TTopicGroup& topics = kTopicGroups[group];
    const DWORD topic = item < topics.count ? topics.topics[item] : 0;
    return topic ? topic : kDefaultHelpTopic;
}

CString GetHelpFilePath(const CString& programFolder)
{
    return ProgramFolder(programFolder) + "ZEVA.chm";
}

CString GetHelpPageFolder(const CString& programFolder)
{
    return ProgramFolder(programFolder) + "ZEVA/";
}

CString GetHelpIndexPage(const CString& programFolder)
{
    return GetHelpPageFolder(programFolder) + "index.html";
}

THelpFileCheck CheckHelpFile(const CString& programFolder)
{
    THelpFileCheck check;
    const CString folder = ProgramFolder(programFolder);
    if (Exists(folder + "ZEVA.hlp", false)) {
        DeleteFileRetry(folder + "ZEVA.hlp", kDeleteTries, kDeletePause, FALSE);
        DeleteFileRetry(folder + "ZEVA.cnt", kDeleteTries, kDeletePause, FALSE);
        // The value goes even when a file stayed: the updater must not keep the old help.
        CRegKeyExt key(HKEY_CURRENT_USER);
        key.DeleteValue(CString(CZEVAProgMngr::kRegistryBasePath) + "SoftwareUpdate", "ZEVAHLPVer");
        check.OldFormatRemoved = TRUE;
    }
    check.PagesPresent = Exists(GetHelpPageFolder(folder), true);
    if (!check.PagesPresent)
        AppendTracerLine("ZEVA.exe: the help pages are missing: " + GetHelpPageFolder(folder));
    return check;
}
