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
#include "platform/core/ComPtr.h"
#include "platform/core/Path.h"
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
    return registrar ? registrar(path, reg) : RegisterComDll(path, reg);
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
    for (int i = 0; i < 6; ++i) {
        CString name;
        name.Format("QXAUFile%d", i + 1);
        zeva.WriteSettingString(kSoftwareUpdate, name, files[i]);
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

ModuleRegistrar SetModuleRegistrar(ModuleRegistrar registrar)
{
    std::lock_guard lock(g_registrarLock);
    ModuleRegistrar previous = std::move(g_registrar);
    g_registrar = std::move(registrar);
    return previous;
}
