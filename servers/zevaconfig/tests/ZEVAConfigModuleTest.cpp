#include "servers/zevaconfig/ZEVAConfigModule.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>

#include "interfaces/IZEVAConfigurations.h"
#include "platform/core/ComPtr.h"
#include "servers/zevaconfig/tests/ConfigTestRig.h"

using namespace configrig;

namespace {

std::string ModulePath()
{
    return ZEVA_BINARY_DIR "/lib/zeva/ZEVAConfig.so";
}

class ZEVAConfigServer : public ConfigTest {
protected:
    ZEVAConfigServer()
        : ConfigTest({"ZEVAConfig.so", "QXButton.so", "QXCheck.so", "QXStatic.so", "QXGroup.so"})
    {}
};

} // namespace

TEST_F(ZEVAConfigServer, RegistrationWritesTheClassAndTypeLibraryKeysAndRemovesThem)
{
    const std::string clsid = GuidToString(CLSID_ZEVAConfigurations).str();
    const std::string libid = GuidToString(LIBID_ZEVACONFIGCOMLib).str();
    const std::string module = std::filesystem::canonical(ModulePath()).string();
    const struct {
        std::string path;
        const char* name;
        std::string expected;
    } cases[] = {
        {"ZEVAConfigCOM.ZEVAConfigurations.1", nullptr, "ZEVAConfigurations Class"},
        {"ZEVAConfigCOM.ZEVAConfigurations.1\\CLSID", nullptr, clsid},
        {"ZEVAConfigCOM.ZEVAConfigurations", nullptr, "ZEVAConfigurations Class"},
        {"ZEVAConfigCOM.ZEVAConfigurations\\CurVer", nullptr, "ZEVAConfigCOM.ZEVAConfigurations.1"},
        {"ZEVAConfigCOM.ZEVAConfigurations\\CLSID", nullptr, clsid},
        {"CLSID\\" + clsid, nullptr, "ZEVAConfigurations Class"},
        {"CLSID\\" + clsid + "\\InprocServer32", nullptr, module},
        {"CLSID\\" + clsid + "\\InprocServer32", "ThreadingModel", "Both"},
        {"CLSID\\" + clsid + "\\ProgID", nullptr, "ZEVAConfigCOM.ZEVAConfigurations.1"},
        {"CLSID\\" + clsid + "\\VersionIndependentProgID", nullptr, "ZEVAConfigCOM.ZEVAConfigurations"},
        {"CLSID\\" + clsid + "\\TypeLib", nullptr, libid},
        {"TypeLib\\" + libid + "\\1.0", nullptr, "ZEVAConfigCOM 1.0 Type Library"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(comtest::ReadClassesKeyValue(c.path, c.name), c.expected) << c.path;
    EXPECT_NE(comtest::ReadClassesKeyValue("CLSID\\" + clsid + "\\Programmable"), "(missing)");

    ASSERT_EQ(comtest::Registrar({"/u", "/s", ModulePath()}).exitCode, 0);
    const std::string removed[] = {"CLSID\\" + clsid, "ZEVAConfigCOM.ZEVAConfigurations.1",
                                   "ZEVAConfigCOM.ZEVAConfigurations", "TypeLib\\" + libid + "\\1.0"};
    for (const std::string& key : removed)
        EXPECT_EQ(comtest::ReadClassesKeyValue(key), "(missing)") << key;
}

TEST_F(ZEVAConfigServer, TheObjectComesFromTheModuleByClassAndByProgID)
{
    ComPtr<IZEVAConfigurations> server;
    ASSERT_EQ(server.CoCreateInstance(CLSID_ZEVAConfigurations), S_OK);
    comtest::ExpectVersionAndNiceName(ModulePath(), 1.43, "ZEVA Configurations");

    void* module = dlopen(std::filesystem::canonical(ModulePath()).c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(module, nullptr);
    auto canUnload = reinterpret_cast<HRESULT (*)()>(dlsym(module, "DllCanUnloadNow"));
    ASSERT_NE(canUnload, nullptr);
    EXPECT_EQ(canUnload(), S_FALSE);

    CLSID byProgId{};
    ASSERT_EQ(CLSIDFromProgID("ZEVAConfigCOM.ZEVAConfigurations", &byProgId), S_OK);
    EXPECT_EQ(byProgId, CLSID_ZEVAConfigurations);
    ComPtr<ISupportErrorInfo> errors;
    ASSERT_EQ(server->QueryInterface(IID_ISupportErrorInfo, errors.GetVoidAddressOf()), S_OK);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IZEVAConfigurations), S_OK);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);
    ComPtr<IConnectionPointContainer> points;
    ASSERT_EQ(server->QueryInterface(IID_IConnectionPointContainer, points.GetVoidAddressOf()), S_OK);
    ComPtr<IConnectionPoint> events;
    EXPECT_EQ(points->FindConnectionPoint(DIID__IZEVAConfigurationsEvents, events.GetAddressOf()), S_OK);
    errors.Reset();
    points.Reset();
    events.Reset();
    server.Reset();
    EXPECT_EQ(canUnload(), S_OK);
    dlclose(module);
}

TEST_F(ZEVAConfigServer, TheModulesHostFillsTheTreeAndShowsProgramSettings)
{
    AddMainRoots();
    ComPtr<IZEVAConfigurations> server;
    ASSERT_EQ(server.CoCreateInstance(CLSID_ZEVAConfigurations), S_OK);
    ASSERT_EQ(server->Initialize(m_view.m_hWnd, &m_tree, &m_area, &m_message, &m_progMngr, &m_engines), S_OK);
    ASSERT_EQ(server->Initialize(m_view.m_hWnd, &m_tree, &m_area, &m_message, &m_progMngr, &m_engines), S_OK);
    // One host window under the view.
    int hosts = 0;
    for (HWND child = ::GetWindow(m_view.m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        CString name;
        CWnd::FromHandle(child)->GetWindowText(name);
        if (name == "CZEVAConfigImp") ++hosts;
    }
    EXPECT_EQ(hosts, 1);
    ASSERT_EQ(server->AddConfigViews(1), S_OK);
    EXPECT_NE(m_tree.FindItemByData(8, 1), nullptr);
    EXPECT_EQ(m_tree.GetParentItem(m_tree.FindItemByData(1, 5)), m_tree.FindItemByData(1, 0));

    ASSERT_EQ(server->HandleTreeViewChanged(View(8, 1)), S_OK);
    CWnd* page = nullptr;
    for (HWND child = ::GetWindow(m_view.m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        if (::GetDlgItem(child, 3073)) page = CWnd::FromHandle(child);
    ASSERT_NE(page, nullptr);
    CRect rect;
    page->GetWindowRect(&rect);
    m_view.ScreenToClient(&rect);
    EXPECT_EQ(rect, kViewArea);
    EXPECT_NE(page->GetStyle() & WS_VISIBLE, 0u);
    EXPECT_FALSE(m_message.IsWindowVisible());
    ASSERT_EQ(server->HandleTreeViewChanged(View(0, 1)), S_OK);
    EXPECT_FALSE(::IsWindow(page->m_hWnd));
}

TEST(ZEVAConfigHelp, TheHelpFileIsTheMainProgramsBesideTheModule)
{
    EXPECT_EQ(ZEVAConfigHelpFilePath("/opt/zeva/lib/zeva/ZEVAConfig.chm"),
              CString("/opt/zeva/lib/zeva/ZEVA.chm"));
    EXPECT_EQ(ZEVAConfigHelpFilePath("/opt/zeva/lib/zeva/ZEVAConfig.CHM"),
              CString("/opt/zeva/lib/zeva/ZEVA.chm"));
}
