/*
 * Tests the advanced views server both as a registered COM module and as a class linked straight
 * into the test program. The ZEVAAdvViewsServer fixture registers the built module before each of
 * its tests, so CoCreateInstance can find the class, and its Initialize hands the harness's tree,
 * view area, message control and engines to the object. The tests then drive the object through
 * IZEVAAdvViews and read the results from the harness's controls, the registry or the out
 * parameters. The last test creates CZEVAAdvViews with new, because it has to look at the manager
 * object behind the interface.
 */
#include "servers/zevaadvviews/ZEVAAdvViewsModule.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "interfaces/IZEVAAdvViews.h"
#include "platform/core/ComPtr.h"
#include "platform/core/Registry.h"
#include "platform/module/Profile.h"
#include "servers/zevaadvviews/ZEVAAdvViews.h"
#include "servers/zevaadvviews/ZEVAAdvViewsImp.h"
#include "servers/zevaadvviews/tests/AdvViewsServerFixture.h"
#include "uilib/testing/FakeQXControls.h"

using namespace advviews;

namespace {

// ZEVA_BINARY_DIR is joined to the rest of the path as adjacent literals, so the build has to
// define it as a quoted string. The path may contain symbolic links; tests that compare it with
// what the module reports pass it through canonical first.
std::string AdvViewsModulePath()
{
    return ZEVA_BINARY_DIR "/lib/zeva/ZEVAAdvViews.so";
}

class ZEVAAdvViewsServer : public AdvViewsTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first, then the registration. A failed ASSERT here makes GoogleTest
        // skip the test body, so no test runs against a class that was not registered, and the
        // registrar's output is printed as the reason.
        AdvViewsTest::SetUp();
        const comtest::RunResult r = comtest::Registrar({"/s", AdvViewsModulePath()});
        ASSERT_EQ(r.exitCode, 0) << r.output;
    }
    HRESULT Initialize(IZEVAAdvViews* server)
    {
        return server->Initialize(h.parent.GetSafeHwnd(), &h.tree, &h.viewArea, &h.message, nullptr,
                                  &h.progMngr, &h.engines);
    }
};

} // namespace

TEST_F(ZEVAAdvViewsServer, RegistrationWritesTheClassAndAppIdKeysAndRemovesThem)
{
    const std::string clsid = GuidToString(CLSID_ZEVAAdvViews).str();
    const std::string libid = GuidToString(LIBID_ZEVAADVVIEWSCOMLib).str();
    const std::string appId = GuidToString(APPID_ZEVAAdvViewsCOM).str();
    // The registered and reported paths are compared as text, so links and relative parts are
    // resolved here before the comparison.
    const std::string module = std::filesystem::canonical(AdvViewsModulePath()).string();
    const struct {
        std::string path;
        // A null name reads the key's default value; a non-null one reads the named value below
        // the same key.
        const char* name;
        std::string expected;
    } cases[] = {
        {"ZEVAAdvViewsCOM.ZEVAAdvViews.1", nullptr, "ZEVAAdvViews Class"},
        {"ZEVAAdvViewsCOM.ZEVAAdvViews.1\\CLSID", nullptr, clsid},
        {"ZEVAAdvViewsCOM.ZEVAAdvViews", nullptr, "ZEVAAdvViews Class"},
        {"ZEVAAdvViewsCOM.ZEVAAdvViews\\CurVer", nullptr, "ZEVAAdvViewsCOM.ZEVAAdvViews.1"},
        {"ZEVAAdvViewsCOM.ZEVAAdvViews\\CLSID", nullptr, clsid},
        {"CLSID\\" + clsid, nullptr, "ZEVAAdvViews Class"},
        {"CLSID\\" + clsid, "AppID", appId},
        {"CLSID\\" + clsid + "\\InprocServer32", nullptr, module},
        {"CLSID\\" + clsid + "\\InprocServer32", "ThreadingModel", "Both"},
        {"CLSID\\" + clsid + "\\ProgID", nullptr, "ZEVAAdvViewsCOM.ZEVAAdvViews.1"},
        {"CLSID\\" + clsid + "\\VersionIndependentProgID", nullptr, "ZEVAAdvViewsCOM.ZEVAAdvViews"},
        {"CLSID\\" + clsid + "\\TypeLib", nullptr, libid},
        {"AppID\\" + appId, nullptr, "ZEVAAdvViewsCOM"},
        {"AppID\\ZEVAAdvViewsCOM.DLL", "AppID", appId},
        {"TypeLib\\" + libid + "\\1.0", nullptr, "ZEVAAdvViewsCOM 1.0 Type Library"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(comtest::ReadClassesKeyValue(c.path, c.name), c.expected) << c.path;
    // Programmable is checked for presence alone: whatever its value, the read must differ from
    // the "(missing)" marker that stands for an absent key.
    EXPECT_NE(comtest::ReadClassesKeyValue("CLSID\\" + clsid + "\\Programmable"), "(missing)");

    // Unregistering is an ASSERT because the checks below would say nothing about removal if the
    // command itself had failed.
    ASSERT_EQ(comtest::Registrar({"/u", "/s", AdvViewsModulePath()}).exitCode, 0);
    const std::string removed[] = {"CLSID\\" + clsid,
                                   "ZEVAAdvViewsCOM.ZEVAAdvViews.1",
                                   "ZEVAAdvViewsCOM.ZEVAAdvViews",
                                   "TypeLib\\" + libid + "\\1.0",
                                   "AppID\\" + appId,
                                   "AppID\\ZEVAAdvViewsCOM.DLL"};
    // The roots of the class, ProgID and AppID entries are checked rather than every value written
    // above. EXPECT lets the loop go on, so one run names each key that was left behind.
    for (const std::string& key : removed)
        EXPECT_EQ(comtest::ReadClassesKeyValue(key), "(missing)") << key;
}

TEST_F(ZEVAAdvViewsServer, TheObjectComesFromTheModuleByClassAndFillsTheTree)
{
    ComPtr<IZEVAAdvViews> server;
    ASSERT_EQ(server.CoCreateInstance(CLSID_ZEVAAdvViews), S_OK);
    comtest::ExpectVersionAndNiceName(AdvViewsModulePath(), 1.46, "ZEVA Adv. Views");
    double version = 0;
    EXPECT_EQ(server->get_Version(&version), S_OK);
    EXPECT_DOUBLE_EQ(version, 1.46);
    EXPECT_EQ(server->get_Version(nullptr), E_POINTER);
    BSTR path = nullptr;
    // The string returned through the out parameter belongs to the caller, hence the SysFreeString
    // once it has been compared. The header text below follows the same rule.
    ASSERT_EQ(server->get_dllFilePath(&path), S_OK);
    EXPECT_EQ(std::string(path), std::filesystem::canonical(AdvViewsModulePath()).string());
    SysFreeString(path);
    EXPECT_EQ(Initialize(server.Get()), S_OK);
    // Every configuration adds the same branch.
    std::vector<std::vector<AdvTreeItem>> added;
    // Each round adds the branch, gathers the children of item (2, 0), those of folder (3, 0) and
    // the first child of (5, 0) into one list, then deletes what it added. Without the deletion
    // the second round would gather the items of both rounds, and the two lists could not match.
    for (INT configuration : {0, 5}) {
        EXPECT_EQ(server->AddZEVAAdvViews(configuration), S_OK);
        added.push_back(ItemsUnder(h.tree.FindItemByData(2, 0)));
        const HTREEITEM folder = h.tree.FindItemByData(3, 0);
        // The folder has to exist before its children are listed, so a missing one ends the test
        // here.
        ASSERT_NE(folder, nullptr);
        for (const AdvTreeItem& item : ItemsUnder(folder))
            added.back().push_back(item);
        added.back().push_back(ItemsUnder(h.tree.FindItemByData(5, 0)).at(0));
        DWORD selection = 0;
        h.tree.DeleteItemByData(3, 0, selection);
        h.tree.DeleteItemByData(5, 3, selection);
    }
    // The 13 is the total over the three places gathered in a round. The size check also keeps the
    // comparison below from passing on two equally short lists.
    EXPECT_EQ(added[0].size(), 13u);
    EXPECT_EQ(added[0], added[1]);
    // The loop took its branch out again, so it is added once more, with a third configuration,
    // before a header is asked for. The blank at the start of the expected header is part of the
    // text.
    server->AddZEVAAdvViews(1);
    BSTR header = nullptr;
    ASSERT_EQ(server->GetHeaderText(AdvViewId(3, 1), &header), S_OK);
    EXPECT_STREQ(header, " IBM's Prediction System Graph");
    SysFreeString(header);
}

// The module loaded from the modules' folder holds its own copy of the portfolio library, as in the
// program: its trade system graph must find the investment this side registered.
TEST_F(ZEVAAdvViewsServer, TheLoadedModulesTradeSystemGraphFindsTheInvestmentTheProgramRegistered)
{
    QxRegisterFakeQXControls();
    SetRegistryKey("Quarvex Tech");
    // The investment has to be registered on this side first, as a zero handle would leave the
    // graph nothing to find.
    ASSERT_NE(h.portfolio.Handle(), 0u);
    ComPtr<IZEVAAdvViews> server;
    ASSERT_EQ(server.CoCreateInstance(CLSID_ZEVAAdvViews), S_OK);
    ASSERT_EQ(Initialize(server.Get()), S_OK);
    ASSERT_EQ(server->AddZEVAAdvViews(1), S_OK);
    ASSERT_NE(h.tree.FindItemByData(5, 3), nullptr);
    // Emptying the message control first means that any text found later was written by this
    // selection or by the messages pumped after it.
    h.message.SetText("");
    EXPECT_EQ(server->HandleTreeViewChanged(AdvViewId(5, 3)), S_OK);
    // Work that the selection posted to the message queue is done here, before the text is read.
    PumpUntilIdle();
    // A graph that cannot be made says so in the message control.
    const std::string shown = h.message.m_strText.GetString();
    EXPECT_EQ(shown.find("Unable to initialize Trade System Graph"), std::string::npos) << shown;
    // The item was present before the selection, so this checks that selecting it did not take it
    // out of the tree.
    EXPECT_NE(h.tree.FindItemByData(5, 3), nullptr);
}

TEST_F(ZEVAAdvViewsServer, TheObjectAnswersErrorInfoForItsInterfaceAndOffersItsEventPoint)
{
    ComPtr<IZEVAAdvViews> server;
    ASSERT_EQ(server.CoCreateInstance(CLSID_ZEVAAdvViews), S_OK);
    ComPtr<ISupportErrorInfo> errors;
    ASSERT_EQ(server->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(errors.GetAddressOf())),
              S_OK);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IZEVAAdvViews), S_OK);
    // S_FALSE is the answer for an interface without rich error information. It is still a success
    // code, so the test compares the exact value instead of using SUCCEEDED.
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);
    ComPtr<IConnectionPointContainer> container;
    ASSERT_EQ(server->QueryInterface(IID_IConnectionPointContainer,
                                     reinterpret_cast<void**>(container.GetAddressOf())),
              S_OK);
    ComPtr<IConnectionPoint> point;
    ASSERT_EQ(container->FindConnectionPoint(DIID__IZEVAAdvViewsEvents, point.GetAddressOf()), S_OK);
    IID iid{};
    EXPECT_EQ(point->GetConnectionInterface(&iid), S_OK);
    EXPECT_EQ(iid, DIID__IZEVAAdvViewsEvents);
    // The object's own interface is not an event interface and must be refused.
    // ReleaseAndGetAddressOf gives up the point found above before its slot is offered for writing
    // again.
    EXPECT_NE(container->FindConnectionPoint(IID_IZEVAAdvViews, point.ReleaseAndGetAddressOf()), S_OK);
}

TEST_F(ZEVAAdvViewsServer, BeforeInitializeTheObjectIsInertAndOwnsNoView)
{
    ComPtr<IZEVAAdvViews> server;
    ASSERT_EQ(server.CoCreateInstance(CLSID_ZEVAAdvViews), S_OK);
    // This value is a marker, not a real string: the call must return S_OK and leave it alone. It
    // must not be passed to SysFreeString.
    BSTR untouched = reinterpret_cast<BSTR>(0x1234);
    EXPECT_EQ(server->GetHeaderText(AdvViewId(3, 1), &untouched), S_OK);
    EXPECT_EQ(untouched, reinterpret_cast<BSTR>(0x1234));
    // 7 is neither of the answers 0 and 1, so it shows whether a call wrote to its argument.
    // Before Initialize get_Attached leaves the 7 in place, while IsMyView below does write a 0.
    LONG attached = 7;
    EXPECT_EQ(server->get_Attached(&attached), S_OK);
    EXPECT_EQ(attached, 7);
    // The ids probe both ends of the ranges: in group 3 items 1 and 11 belong to the server but 0
    // and 12 do not, and in group 5 item 3 does but 2 does not. The mine column holds after
    // Initialize; before it each answer is 0.
    const struct {
        DWORD view;
        LONG mine;
    } ids[] = {{AdvViewId(3, 0), 0},  {AdvViewId(3, 1), 1}, {AdvViewId(3, 11), 1},
               {AdvViewId(3, 12), 0}, {AdvViewId(5, 2), 0}, {AdvViewId(5, 3), 1}};
    for (const auto& id : ids) {
        LONG mine = 7;
        EXPECT_EQ(server->IsMyView(id.view, &mine), S_OK);
        EXPECT_EQ(mine, 0) << std::hex << id.view;
    }
    // A null out parameter is refused even before Initialize, although the same calls with a valid
    // pointer return S_OK.
    for (HRESULT hr : {server->IsMyView(AdvViewId(3, 1), nullptr),
                       server->GetHeaderText(AdvViewId(3, 1), nullptr), server->get_Attached(nullptr)})
        EXPECT_EQ(hr, E_POINTER);
    // The call reports success, yet the tree check that follows shows that no folder was added.
    EXPECT_EQ(server->AddZEVAAdvViews(1), S_OK);
    EXPECT_EQ(h.tree.FindItemByData(3, 0), nullptr);
    EXPECT_EQ(server->HandleTreeViewChanged(AdvViewId(3, 1)), S_OK);
    EXPECT_EQ(server->Resize(1, 2), S_OK);
    EXPECT_EQ(server->ShowViewInfo(nullptr), S_OK);

    // The same object is now initialized and asked the same questions, so any change in the
    // answers comes from Initialize alone.
    ASSERT_EQ(Initialize(server.Get()), S_OK);
    for (const auto& id : ids) {
        LONG mine = 7;
        EXPECT_EQ(server->IsMyView(id.view, &mine), S_OK);
        EXPECT_EQ(mine, id.mine) << std::hex << id.view;
    }
    EXPECT_EQ(server->get_Attached(&attached), S_OK);
    EXPECT_EQ(attached, 0);
}

TEST(ZEVAAdvViewsObject, ASecondInitializeKeepsTheFirstManagerAndAFailedOneLeavesNone)
{
    viewtest::ViewHarness h;
    ASSERT_TRUE(h.ready);
    h.Fill("bg");
    auto* server = new CZEVAAdvViews;
    // This takes the reference that Release gives back at the end of the test; no ComPtr holds the
    // object here.
    server->AddRef();
    // A null parent window gives S_FALSE and leaves no manager, so the object can still be
    // initialized by the next call.
    EXPECT_EQ(server->Initialize(nullptr, &h.tree, &h.viewArea, &h.message, nullptr, &h.progMngr, &h.engines),
              S_FALSE);
    EXPECT_EQ(server->GetImp(), nullptr);
    EXPECT_EQ(server->Initialize(h.parent.GetSafeHwnd(), &h.tree, &h.viewArea, &h.message, nullptr,
                                 &h.progMngr, &h.engines),
              S_OK);
    CZEVAAdvViewsImp* first = server->GetImp();
    ASSERT_NE(first, nullptr);
    const HWND window = first->GetSafeHwnd();
    EXPECT_EQ(::GetDlgCtrlID(window), static_cast<int>(kAdvViewsManagerId));
    CCOMContainer other;
    // A repeated call returns S_OK but ignores its arguments. The null controls and the empty
    // container would show up in the checks below if they had replaced the first ones.
    EXPECT_EQ(server->Initialize(h.parent.GetSafeHwnd(), nullptr, nullptr, nullptr, nullptr, nullptr, &other),
              S_OK);
    EXPECT_EQ(server->GetImp(), first);
    EXPECT_EQ(first->GetSafeHwnd(), window);
    EXPECT_EQ(first->m_pTreeCtrl, &h.tree);
    EXPECT_EQ(first->m_COMContainer.m_pGeneticNN, h.genetic);

    // The spin's position goes to the manager's own window as the shown solution.
    h.progMngr.UnregisterWindow(first, kZEVAAdvViewsImpName);
    EXPECT_EQ(server->put_NetSpinPos(1), S_OK);
    MSG msg{};
    bool seen = false;
    // The filter takes just this message from the manager's window, and PM_REMOVE lets the loop
    // end once the queue holds no more. Position 1 is expected as wParam 0, and a match anywhere
    // among the queued messages counts.
    while (::PeekMessage(&msg, window, UM_SOLUTIONSELECTED, UM_SOLUTIONSELECTED, PM_REMOVE))
        seen = seen || (msg.wParam == 0 && msg.lParam == 0);
    EXPECT_TRUE(seen);
    server->Release();
}
