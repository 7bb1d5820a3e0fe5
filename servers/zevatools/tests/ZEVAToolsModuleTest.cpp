/*
 * Tests the built server module from outside, through the registry and COM instead of linked
 * classes. Each fixture test first registers the module, then creates the server by its class
 * identifier and talks to it through IZEVATools over the rig's windows. The checks cover the
 * registry keys and their removal, the version and interfaces, the tree the host fills, and a
 * portfolio of this program read by a tool inside the module. The help file path is tested on its
 * own, without registration.
 */
#include "servers/zevatools/ZEVAToolsModule.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>

#include "interfaces/IZEVATools.h"
#include "platform/core/ComPtr.h"
#include "portfolio/Portfolio.h"
#include "portfolio/PortfolioGroup.h"
#include "portfolio/PortfolioInvestment.h"
#include "servers/zevatools/tests/ToolsTestRig.h"

using namespace toolsrig;

namespace {

std::string ToolsModulePath()
{
    // The macro has to expand to a string literal, since it is joined to the path by literal
    // concatenation.
    return ZEVA_BINARY_DIR "/lib/zeva/ZEVATools.so";
}

class ZEVAToolsServer : public ToolsTest {
protected:
    void SetUp() override
    {
        // Registration comes before each test, so a test may unregister the module and leave the
        // next one unaffected.
        const comtest::RunResult r = comtest::Registrar({"/s", ToolsModulePath()});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        ToolsTest::SetUp();
    }
};

// The first window with the identifier under a window, at any depth.
HWND FindDescendant(HWND parent, int id)
{
    // Depth first: a child is compared, then its whole subtree is searched before its next
    // sibling, so a deep match under an early child wins over a later sibling.
    for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (::GetDlgCtrlID(child) == id) return child;
        if (HWND found = FindDescendant(child, id)) return found;
    }
    return nullptr;
}

} // namespace

TEST_F(ZEVAToolsServer, RegistrationWritesTheClassAndTypeLibraryKeysAndRemovesThem)
{
    const std::string clsid = GuidToString(CLSID_ZEVATools).str();
    const std::string libid = GuidToString(LIBID_ZEVATOOLSCOMLib).str();
    // The registry holds the resolved path, so a link in the build folder has to be resolved here
    // too before comparing.
    const std::string module = std::filesystem::canonical(ToolsModulePath()).string();
    // A null name reads the key's default value; ThreadingModel is the one named value in the
    // table.
    const struct {
        std::string path;
        const char* name;
        std::string expected;
    } cases[] = {
        {"ZEVAToolsCOM.ZEVATools.1", nullptr, "ZEVATools Class"},
        {"ZEVAToolsCOM.ZEVATools.1\\CLSID", nullptr, clsid},
        {"ZEVAToolsCOM.ZEVATools", nullptr, "ZEVATools Class"},
        {"ZEVAToolsCOM.ZEVATools\\CurVer", nullptr, "ZEVAToolsCOM.ZEVATools.1"},
        {"ZEVAToolsCOM.ZEVATools\\CLSID", nullptr, clsid},
        {"CLSID\\" + clsid, nullptr, "ZEVATools Class"},
        {"CLSID\\" + clsid + "\\InprocServer32", nullptr, module},
        {"CLSID\\" + clsid + "\\InprocServer32", "ThreadingModel", "Both"},
        {"CLSID\\" + clsid + "\\ProgID", nullptr, "ZEVAToolsCOM.ZEVATools.1"},
        {"CLSID\\" + clsid + "\\VersionIndependentProgID", nullptr, "ZEVAToolsCOM.ZEVATools"},
        {"CLSID\\" + clsid + "\\TypeLib", nullptr, libid},
        {"TypeLib\\" + libid + "\\1.0", nullptr, "ZEVAToolsCOM 1.0 Type Library"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(comtest::ReadClassesKeyValue(c.path, c.name), c.expected) << c.path;
    // This key is tested for presence alone, whatever its value.
    EXPECT_NE(comtest::ReadClassesKeyValue("CLSID\\" + clsid + "\\Programmable"), "(missing)");

    // The same registrar with /u must take away the class, both program identifiers and the type
    // library version.
    ASSERT_EQ(comtest::Registrar({"/u", "/s", ToolsModulePath()}).exitCode, 0);
    const std::string removed[] = {"CLSID\\" + clsid, "ZEVAToolsCOM.ZEVATools.1", "ZEVAToolsCOM.ZEVATools",
                                   "TypeLib\\" + libid + "\\1.0"};
    for (const std::string& key : removed)
        EXPECT_EQ(comtest::ReadClassesKeyValue(key), "(missing)") << key;
}

TEST_F(ZEVAToolsServer, TheObjectComesFromTheModuleWithItsVersionAndInterfaces)
{
    ComPtr<IZEVATools> server;
    ASSERT_EQ(server.CoCreateInstance(CLSID_ZEVATools), S_OK);
    comtest::ExpectVersionAndNiceName(ToolsModulePath(), 1.6, "ZEVA Tools");
    double version = 0;
    ASSERT_EQ(server->get_Version(&version), S_OK);
    EXPECT_EQ(version, 1.6);
    BSTR path = nullptr;
    ASSERT_EQ(server->get_dllFilePath(&path), S_OK);
    EXPECT_EQ(std::string(path), std::filesystem::canonical(ToolsModulePath()).string());
    SysFreeString(path);

    // Late-bound, the version comes through the dispatch table.
    DISPID id = 0;
    LPOLESTR name = const_cast<LPOLESTR>("Version");
    // The name is turned into an identifier first and then invoked as a property read without
    // arguments, the way a scripting client would do it.
    ASSERT_EQ(server->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), S_OK);
    EXPECT_EQ(id, DISPID_ZEVATOOLS_Version);
    VARIANT result;
    VariantInit(&result);
    DISPPARAMS none{};
    ASSERT_EQ(server->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr), S_OK);
    EXPECT_EQ(result.vt, VT_R8);
    EXPECT_EQ(result.dblVal, 1.6);

    ComPtr<ISupportErrorInfo> errors;
    ASSERT_EQ(server->QueryInterface(IID_ISupportErrorInfo, errors.GetVoidAddressOf()), S_OK);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IZEVATools), S_OK);
    // S_FALSE is the answer for an interface without rich error support, not a failed call.
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);
    ComPtr<IConnectionPointContainer> points;
    ASSERT_EQ(server->QueryInterface(IID_IConnectionPointContainer, points.GetVoidAddressOf()), S_OK);
    ComPtr<IConnectionPoint> events;
    EXPECT_EQ(points->FindConnectionPoint(DIID__IZEVAToolsEvents, events.GetAddressOf()), S_OK);

    // The identifier without a version number must lead to the same class.
    CLSID byProgId{};
    ASSERT_EQ(CLSIDFromProgID("ZEVAToolsCOM.ZEVATools", &byProgId), S_OK);
    EXPECT_EQ(byProgId, CLSID_ZEVATools);
}

TEST_F(ZEVAToolsServer, TheModulesHostFillsTheTreeUnderABoldRoot)
{
    ComPtr<IZEVATools> server;
    ASSERT_EQ(server.CoCreateInstance(CLSID_ZEVATools), S_OK);
    ASSERT_EQ(
        server->Initialize(m_view.m_hWnd, &m_tree, &m_area, &m_message, nullptr, &m_progMngr, &m_engines),
        S_OK);
    int hosts = 0;
    // Walks the direct children of the view only; the host is recognised by its window text, and
    // exactly one may exist.
    for (HWND child = ::GetWindow(m_view.m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        CString name;
        CWnd::FromHandle(child)->GetWindowText(name);
        if (name == "CZEVAToolsImp") ++hosts;
    }
    EXPECT_EQ(hosts, 1);
    m_progMngr.m_bIntegrateBrowser = 0;
    ASSERT_EQ(server->AddToolViews(0), S_OK);
    const HTREEITEM root = m_tree.FindItemByData(7, 0);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(m_tree.GetItemState(root, TVIS_BOLD) & TVIS_BOLD);
    // Tool 16 hangs directly under the root even in configuration 0, which leaves out the advanced
    // tools.
    EXPECT_EQ(m_tree.GetParentItem(m_tree.FindItemByData(7, 16)), root);
}

TEST(ZEVAToolsHelp, TheHelpFileIsTheMainProgramsBesideTheModule)
{
    EXPECT_EQ(ZEVAToolsHelpFilePath("/opt/zeva/lib/zeva/ZEVATools.chm"),
              CString("/opt/zeva/lib/zeva/ZEVA.chm"));
    EXPECT_EQ(ZEVAToolsHelpFilePath("/opt/zeva/lib/zeva/ZEVATools.CHM"),
              CString("/opt/zeva/lib/zeva/ZEVA.chm"));
}

// The module loaded from the modules' folder reads the program's portfolio through the pointer it is
// given: a tool lists the investments this side put in it, and only those.
TEST_F(ZEVAToolsServer, TheLoadedModulesToolListsTheInvestmentsOfTheProgramsPortfolio)
{
    // Declared before the server so that it is destroyed after it: the host and its tools are
    // handed a plain pointer to this object.
    CPortfolio portfolio;
    auto* group = new CPortfolioGroup();
    portfolio.AddGroup(group);
    for (const char* symbol : {"AAA", "BBB"}) {
        auto* investment = new CZEVAPortfolioInvestment();
        investment->SetSymbol(symbol);
        group->AddInvestment(investment);
    }
    ComPtr<IZEVATools> server;
    ASSERT_EQ(server.CoCreateInstance(CLSID_ZEVATools), S_OK);
    ASSERT_EQ(
        server->Initialize(m_view.m_hWnd, &m_tree, &m_area, &m_message, &portfolio, &m_progMngr, &m_engines),
        S_OK);
    ASSERT_EQ(server->AddToolViews(0), S_OK);
    // Group 7, index 3 is the quick analysis; selecting it makes the tool inside the module.
    ASSERT_EQ(server->HandleTreeViewChanged(View(7, 3)), S_OK);
    PumpUntilIdle();
    // The symbol box sits somewhere below the view, so it is searched at any depth by its control
    // identifier.
    const HWND box = FindDescendant(m_view.m_hWnd, IDC_TOOL_SYMBOL_BOX);
    ASSERT_NE(box, nullptr) << "the quick analysis was not made";
    std::vector<std::string> listed;
    const int count = static_cast<int>(::SendMessage(box, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        CString text;
        static_cast<CComboBox*>(CWnd::FromHandle(box))->GetLBText(i, text);
        listed.push_back(text.GetString());
    }
    // The exact comparison checks the order too, and would fail on an extra or repeated entry.
    EXPECT_EQ(listed, (std::vector<std::string>{"AAA", "BBB"}));
    // The server is let go while the portfolio and the rig's windows still exist, and the messages
    // left over are handled before they disappear.
    server.Reset();
    PumpUntilIdle();
}
