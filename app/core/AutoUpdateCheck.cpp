#include "app/core/AutoUpdateCheck.h"

#include <unistd.h>

#include <filesystem>
#include <mutex>

#include "app/core/HelpFile.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/CoInitializer.h"
#include "foundation/system/RegistryAccess.h"
#include "foundation/system/ServerCreation.h"
#include "foundation/system/UpdaterClient.h"
#include "interfaces/IWebBrowser.h"
#include "interfaces/_DQXButton.h"
#include "interfaces/_DQXCheck.h"
#include "interfaces/_DQXGroup.h"
#include "interfaces/_DQXProgress.h"
#include "interfaces/_DQXRadio.h"
#include "interfaces/_DQXSlider.h"
#include "interfaces/_DQXStatic.h"
#include "platform/core/Com.h"
#include "platform/core/ComPtr.h"
#include "platform/core/Guid.h"
#include "platform/core/Path.h"
#include "platform/core/Registry.h"
#include "platform/core/SpecialFolders.h"

namespace {

constexpr const char* kSoftwareUpdate = "SoftwareUpdate";
constexpr const char* kFetchdeskKey = "Software\\Quarvex Tech\\Fetchdesk\\";
constexpr DWORD kRegistered = 2;

struct TMinimumVersion {
    const char* value;
    DWORD version;
};
constexpr TMinimumVersion kMinimumVersions[] = {
    {"ZEVACHMVer", 340},      {"DRSCSVVer", 250},      {"MARKETINDEXESDATVer", 200},
    {"ZEVARTNETNNTVer", 200}, {"WEBLINKSCFGVer", 100},
};

struct TControlModule {
    const char* name;
    const CLSID* control;
};
constexpr TControlModule kControlModules[] = {
    {"QXButton", &CLSID_QXButton}, {"QXCheck", &CLSID_QXCheck},         {"QXRadio", &CLSID_QXRadio},
    {"QXSlider", &CLSID_QXSlider}, {"QXGroup", &CLSID_QXGroup},         {"QXProgress", &CLSID_QXProgress},
    {"QXStatic", &CLSID_QXStatic}, {"QXWebBrowser", &CLSID_WebBrowser},
};

CString RunningProgramFile()
{
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return CString();
    path[n] = '\0';
    return CString(path);
}

std::mutex g_registrarLock;
ModuleRegistrar g_registrar;

int RunRegistrar(const CString& path, int reg)
{
    ModuleRegistrar registrar;
    {
        std::lock_guard lock(g_registrarLock);
        registrar = g_registrar;
    }
    if (registrar) return registrar(path, reg);
    // In this process: a registrar's process for each of some thirty steps made the first start
    // take seconds. The modules are the ones this process loads for their classes anyway.
    CCoInitializer apartment(COINIT_APARTMENTTHREADED);
    return SUCCEEDED(RegisterModuleHere(path, reg ? TRUE : FALSE)) ? 1 : 0;
}

bool IsInstalledFile(const CString& path)
{
    std::error_code ec;
    return !path.IsEmpty() && std::filesystem::is_regular_file(path.str(), ec);
}

void ForgetUpdateFile(const CString& name)
{
    HKEY key = nullptr;
    const CString path = CString(CZEVAProgMngr::kRegistryBasePath) + kSoftwareUpdate;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_WRITE, &key) != ERROR_SUCCESS) return;
    RegDeleteValue(key, name);
    RegCloseKey(key);
}

} // namespace

const std::vector<const char*>& GetRegisteredModuleNames()
{
    static const std::vector<const char*> names = {"Cognitor",  "ZEVAAdvViews", "ZEVAConfig", "ZEVATools",
                                                   "ZEVAViews", "Ingestor",     "Fetchlink",  "Evolvia",
                                                   "Synaptor",  "Tickerbook",   "Cuewright"};
    return names;
}

void RegisterUpdateFiles(const CString& programFile)
{
    const CString program = programFile.IsEmpty() ? RunningProgramFile() : programFile;
    const CString folder = qx::WithTrailingSeparator(qx::PathFolder(program));
    const CString data = GetCommonDataFolder();
    const CRegistrySection zeva(CZEVAProgMngr::kRegistryBasePath);
    const CString files[] = {
        program,
        GetHelpIndexPage() + ";Help Pages", // the help comes as a folder of pages
        data + "WebLinks.cfg;Web Links",
        data + "DRS.csv;Brokerage Ratings System",
        data + "ZEVARTNet.nnt;ZEVA Real Time Synaptor",
        data + "MarketIndexes.dat;Market Indexes List",
    };
    constexpr int kEntries = 6;
    auto entryName = [](int number) {
        CString name;
        name.Format("QXAUFile%d", number);
        return name;
    };
    CString previous[kEntries];
    for (int i = 0; i < kEntries; ++i)
        previous[i] = zeva.ReadSettingString(kSoftwareUpdate, entryName(i + 1), "");
    // Only installed files are the updater's to keep current: it asks the user to find a listed
    // file that is missing. A file the user pointed elsewhere keeps its entry. The
    // updater reads the entries up to the first number missing, so they are numbered without a gap.
    std::vector<CString> entries{program};
    for (int i = 1; i < kEntries; ++i) {
        const int separator = files[i].Find(';');
        if (IsInstalledFile(files[i].Left(separator))) {
            entries.push_back(files[i]);
            continue;
        }
        const CString what = files[i].Mid(separator);
        for (const CString& kept : previous) {
            const int at = kept.Find(';');
            if (at > 0 && kept != files[i] && kept.Mid(at) == what) {
                entries.push_back(kept);
                break;
            }
        }
    }
    for (int i = 0; i < kEntries; ++i) {
        if (i < static_cast<int>(entries.size()))
            zeva.WriteSettingString(kSoftwareUpdate, entryName(i + 1), entries[static_cast<size_t>(i)]);
        else if (!previous[i].IsEmpty())
            ForgetUpdateFile(entryName(i + 1));
    }
    for (const TMinimumVersion& v : kMinimumVersions)
        if (zeva.ReadSettingDWORD(kSoftwareUpdate, v.value, 0) < v.version)
            zeva.WriteSettingDWORD(kSoftwareUpdate, v.value, v.version);
    CRegistrySection(kFetchdeskKey).WriteSettingString(kSoftwareUpdate, "QXAUFile1", folder + "Fetchdesk");
}

void CheckAutoUpdate(const CString& programFile)
{
    RegisterUpdateFiles(programFile);
    CCoInitializer apartment(COINIT_APARTMENTTHREADED);
    if (const ComPtr<IDispatch> updater = CreateUpdater(&apartment)) HandOffWaitingUpdate(updater.Get());
}

void RegisterModule(const CString& moduleName, const CString& folder)
{
    // The registrar runs to its end each time, so the next step never meets it half done.
    const CString path = qx::WithTrailingSeparator(folder) + moduleName + ".so";
    RunRegistrar(path, 0);
    RunRegistrar(path, 1);
}

void CheckModuleRegistration(const CString& moduleFolder)
{
    const CRegistrySection zeva(CZEVAProgMngr::kRegistryBasePath);
    if (zeva.ReadSettingDWORD("Settings", "ModuleRegistration", 0) == kRegistered) return;
    const CString folder = moduleFolder.IsEmpty() ? GetComModuleFolder() : moduleFolder;
    for (const char* name : GetRegisteredModuleNames()) {
        std::error_code ec;
        if (std::filesystem::is_regular_file((qx::WithTrailingSeparator(folder) + name + ".so").str(), ec))
            RegisterModule(name, folder);
    }
    zeva.WriteSettingDWORD("Settings", "ModuleRegistration", kRegistered);
}

void CheckControlRegistration(const CString& moduleFolder)
{
    const CString folder = moduleFolder.IsEmpty() ? GetComModuleFolder() : moduleFolder;
    for (const TControlModule& control : kControlModules) {
        const CString path = qx::WithTrailingSeparator(folder) + control.name + ".so";
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path.str(), ec)) continue;
        if (GetRegisteredServerModule(*control.control) != path) RunRegistrar(path, 1);
    }
}

ModuleRegistrar SetModuleRegistrar(ModuleRegistrar registrar)
{
    std::lock_guard lock(g_registrarLock);
    ModuleRegistrar previous = std::move(g_registrar);
    g_registrar = std::move(registrar);
    return previous;
}
