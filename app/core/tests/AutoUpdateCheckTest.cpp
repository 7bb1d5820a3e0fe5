#include "app/core/AutoUpdateCheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/core/HelpFile.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/RegistryAccess.h"
#include "interfaces/IPatchpilot.h"
#include "interfaces/_DQXButton.h"
#include "interfaces/_DQXCheck.h"
#include "platform/core/Com.h"
#include "platform/core/ComModule.h"
#include "platform/core/Guid.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/Registry.h"
#include "platform/core/SpecialFolders.h"
#include "platform/core/tests/FileTestSupport.h"
#include "platform/core/tests/HangGuard.h"
#include "platform/core/tests/TempRegistry.h"

namespace fs = std::filesystem;

namespace {

const CRegistrySection& Zeva()
{
    static const CRegistrySection zeva(CZEVAProgMngr::kRegistryBasePath);
    return zeva;
}

TEST(AutoUpdateCheck, TheFileListNamesTheInstalledFilesOnlyAndRaisesOnlyLowerVersions)
{
    TempRegistry store;
    qxtest::TempFolder folder;
    const fs::path dataDir = fs::path(folder.Path());
    const char* previousData = std::getenv("QX_DATA_DIR");
    const std::string keptData = previousData ? previousData : "";
    setenv("QX_DATA_DIR", dataDir.c_str(), 1);
    const CString data = GetCommonDataFolder();
    // Two of the four data files are installed.
    std::ofstream(dataDir / "WebLinks.cfg") << "links";
    std::ofstream(dataDir / "MarketIndexes.dat") << "indexes";
    // An entry an earlier start wrote for a file never installed, and one the user pointed elsewhere.
    Zeva().WriteSettingString("SoftwareUpdate", "QXAUFile5", data + "ZEVARTNet.nnt;ZEVA Real Time Synaptor");
    Zeva().WriteSettingString("SoftwareUpdate", "QXAUFile4", "/elsewhere/DRS.csv;Brokerage Ratings System");
    Zeva().WriteSettingDWORD("SoftwareUpdate", "DRSCSVVer", 300);
    Zeva().WriteSettingDWORD("SoftwareUpdate", "ZEVACHMVer", 100);
    Zeva().WriteSettingDWORD("SoftwareUpdate", "WEBLINKSCFGVer", 0xFFFFFFFF); // unsigned: not lower
    RegisterUpdateFiles("/opt/zeva/bin/ZEVA");
    const CString help = GetHelpIndexPage();
    // Numbered without a gap: the updater reads them up to the first number missing.
    std::vector<CString> listed = {"/opt/zeva/bin/ZEVA"};
    if (fs::is_regular_file(help.str())) listed.push_back(help + ";Help Pages");
    listed.push_back(data + "WebLinks.cfg;Web Links");
    listed.push_back("/elsewhere/DRS.csv;Brokerage Ratings System");
    listed.push_back(data + "MarketIndexes.dat;Market Indexes List");
    auto expectListed = [&](const char* when) {
        for (size_t i = 0; i < 6; ++i) {
            const std::string name = "QXAUFile" + std::to_string(i + 1);
            EXPECT_EQ(Zeva().ReadSettingString("SoftwareUpdate", name.c_str(), "").str(),
                      i < listed.size() ? listed[i].str() : std::string())
                << name << " " << when;
        }
    };
    expectListed("after the first start");
    RegisterUpdateFiles("/opt/zeva/bin/ZEVA");
    expectListed("after the second start");
    const std::vector<std::pair<const char*, DWORD>> versions = {
        {"ZEVACHMVer", 340},
        {"DRSCSVVer", 300},
        {"MARKETINDEXESDATVer", 200},
        {"ZEVARTNETNNTVer", 200},
        {"WEBLINKSCFGVer", 0xFFFFFFFF},
    };
    for (const auto& [name, version] : versions)
        EXPECT_EQ(Zeva().ReadSettingDWORD("SoftwareUpdate", name, 0), version) << name;
    EXPECT_EQ(CRegistrySection("Software\\Quarvex Tech\\Fetchdesk\\")
                  .ReadSettingString("SoftwareUpdate", "QXAUFile1", "")
                  .str(),
              "/opt/zeva/bin/Fetchdesk");
    if (previousData)
        setenv("QX_DATA_DIR", keptData.c_str(), 1);
    else
        unsetenv("QX_DATA_DIR");
}

TEST(AutoUpdateCheck, TheFirstStartRegistersEachInstalledServerOnce)
{
    TempRegistry store;
    const fs::path folder = fs::path(store.Folder()) / "zeva";
    fs::create_directories(folder);
    for (const char* name : {"Synaptor", "Cognitor", "Tickerbook"})
        std::ofstream(folder / (std::string(name) + ".so")) << "";
    std::vector<std::string> calls;
    const ModuleRegistrar previous = SetModuleRegistrar([&calls](const CString& path, int reg) {
        calls.push_back((reg ? "register " : "unregister ") + fs::path(path.str()).filename().string());
        return 1;
    });
    CheckModuleRegistration(folder.c_str());
    EXPECT_EQ(calls, (std::vector<std::string>{"unregister Cognitor.so", "register Cognitor.so",
                                               "unregister Synaptor.so", "register Synaptor.so",
                                               "unregister Tickerbook.so", "register Tickerbook.so"}));
    EXPECT_EQ(Zeva().ReadSettingDWORD("Settings", "ModuleRegistration", 0), 2u);
    calls.clear();
    CheckModuleRegistration(folder.c_str());
    EXPECT_TRUE(calls.empty());
    // An installation asks for it again.
    Zeva().WriteSettingDWORD("Settings", "ModuleRegistration", 1);
    CheckModuleRegistration(folder.c_str());
    EXPECT_EQ(calls.size(), 6u);
    SetModuleRegistrar(previous);
    EXPECT_EQ(GetRegisteredModuleNames().size(), 11u);
}

TEST(AutoUpdateCheck, ControlsNotRegisteredAtTheirInstalledPathAreRegisteredAtEveryStart)
{
    TempRegistry store;
    const fs::path folder = fs::path(store.Folder()) / "zeva";
    fs::create_directories(folder);
    for (const char* name : {"QXButton", "QXCheck"})
        std::ofstream(folder / (std::string(name) + ".so")) << "";
    std::vector<std::string> calls;
    const ModuleRegistrar previous = SetModuleRegistrar([&calls](const CString& path, int reg) {
        calls.push_back((reg ? "register " : "unregister ") + fs::path(path.str()).filename().string());
        return 1;
    });
    const auto registerAt = [](REFCLSID clsid, const fs::path& module) {
        const CString key = "CLSID\\" + GuidToString(clsid) + "\\InprocServer32";
        const std::string text = module.string();
        ASSERT_EQ(RegSetKeyValue(HKEY_CLASSES_ROOT, key, nullptr, REG_SZ, text.c_str(),
                                 static_cast<DWORD>(text.size() + 1)),
                  ERROR_SUCCESS);
    };
    // Only installed modules, and only while the store does not name them where they are.
    CheckControlRegistration(folder.c_str());
    EXPECT_EQ(calls, (std::vector<std::string>{"register QXButton.so", "register QXCheck.so"}));
    calls.clear();
    registerAt(CLSID_QXButton, folder / "QXButton.so");
    registerAt(CLSID_QXCheck, "/elsewhere/QXCheck.so");
    CheckControlRegistration(folder.c_str());
    EXPECT_EQ(calls, (std::vector<std::string>{"register QXCheck.so"}));
    SetModuleRegistrar(previous);
}

// A recording updater: what it was asked, and whether an update waits.
class FakeUpdater : public CComObjectBase<IDispatch> {
public:
    static inline std::vector<DISPID> calls;
    static inline int waiting = 0;
    static inline HRESULT failWaiting = S_OK;

    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                        UINT*) override
    {
        calls.push_back(id);
        if (id == DISPID_PATCHPILOT_UpdateWaiting && FAILED(failWaiting)) return failWaiting;
        if (result) {
            result->vt = VT_I4;
            result->lVal = id == DISPID_PATCHPILOT_UpdateWaiting ? waiting : 1;
        }
        return S_OK;
    }
    void* QueryExtraInterface(REFIID iid) override
    {
        return iid == IID_IPatchpilot ? static_cast<IDispatch*>(this) : nullptr;
    }
};

class UpdaterHandOff : public ::testing::Test {
protected:
    void SetUp() override
    {
        FakeUpdater::calls.clear();
        FakeUpdater::waiting = 0;
        FakeUpdater::failWaiting = S_OK;
        factory = new CComClassFactoryT<FakeUpdater>();
        factory->AddRef();
        ASSERT_EQ(RegisterInprocFactory(CLSID_Patchpilot, factory), S_OK);
    }
    void TearDown() override
    {
        RevokeInprocFactory(CLSID_Patchpilot);
        factory->Release();
    }
    TempRegistry store;
    IClassFactory* factory = nullptr;
};

TEST_F(UpdaterHandOff, AWaitingUpdateIsInstalledBeforeTheDialogEnds)
{
    FakeUpdater::waiting = 1;
    CheckAutoUpdate("/opt/zeva/bin/ZEVA");
    EXPECT_EQ(FakeUpdater::calls,
              (std::vector<DISPID>{DISPID_PATCHPILOT_UpdateWaiting, DISPID_PATCHPILOT_UpdateFiles,
                                   DISPID_PATCHPILOT_EndDialog}));
    EXPECT_EQ(Zeva().ReadSettingString("SoftwareUpdate", "QXAUFile1", "").str(), "/opt/zeva/bin/ZEVA");
}

TEST_F(UpdaterHandOff, WithoutAWaitingUpdateTheUpdaterOnlyEndsItsDialog)
{
    CheckAutoUpdate("/opt/zeva/bin/ZEVA");
    EXPECT_EQ(FakeUpdater::calls,
              (std::vector<DISPID>{DISPID_PATCHPILOT_UpdateWaiting, DISPID_PATCHPILOT_EndDialog}));
}

TEST_F(UpdaterHandOff, AFailingCallEndsTheStep)
{
    FakeUpdater::failWaiting = DISP_E_EXCEPTION;
    CheckAutoUpdate("/opt/zeva/bin/ZEVA");
    EXPECT_EQ(FakeUpdater::calls, (std::vector<DISPID>{DISPID_PATCHPILOT_UpdateWaiting}));
}

TEST(AutoUpdateCheck, AMissingUpdaterEndsTheStepSilently)
{
    TempRegistry store;
    ScopedMessageBoxRecorder boxes;
    CheckAutoUpdate("/opt/zeva/bin/ZEVA");
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(Zeva().ReadSettingString("SoftwareUpdate", "QXAUFile1", "").str(), "/opt/zeva/bin/ZEVA");
}

TEST(AutoUpdateCheck, TheHandOffReachesTheUpdaterWhichEndsItsDialogWhenNothingWaits)
{
    TempRegistry store;
    const ComClassEntry updater{
        &CLSID_Patchpilot, "Patchpilot.Application.1", "Patchpilot.Application", "Patchpilot", nullptr,
        nullptr,           &LIBID_PatchpilotLib};
    ASSERT_EQ(RegisterLocalServerClass(updater, ZEVA_BINARY_DIR "/bin/Patchpilot-testkey"), S_OK);
    CheckAutoUpdate("/opt/zeva/bin/ZEVA");
    // The updater's dialog keeps its placement when it is destroyed: it ran, and it ended.
    EXPECT_TRUE(qxtest::WaitUntil([] {
        HKEY key = nullptr;
        if (RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Quarvex Tech\\Patchpilot\\Settings", 0, KEY_READ,
                         &key) != ERROR_SUCCESS)
            return false;
        DWORD size = 0;
        const bool saved =
            RegQueryValueEx(key, "PatchpilotDlg", nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS;
        RegCloseKey(key);
        return saved;
    }));
}

} // namespace
