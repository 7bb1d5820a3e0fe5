/*
 * Checks a COM server module from two sides. The fixture tests register the built module, create
 * its class by id and look at the registry, the tree and the error texts from outside. The plain
 * tests construct CZEVAViews directly, because only then can GetImp show which manager the object
 * holds. In both, Initialize receives addresses of the harness's own controls and engines, so the
 * server has to be released before the harness goes.
 */
#include "servers/zevaviews/ZEVAViewsModule.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "interfaces/IZEVAViews.h"
#include "platform/core/ComPtr.h"
#include "platform/core/Registry.h"
#include "platform/module/Profile.h"
#include "portfolio/PortfolioInvestment.h"
#include "servers/viewtest/EngineDoubles.h"
#include "servers/zevaviews/ZEVAViews.h"
#include "servers/zevaviews/ZEVAViewsImp.h"
#include "servers/zevaviews/tests/ViewsServerFixture.h"
#include "uilib/testing/FakeQXControls.h"

using namespace viewsserver;

namespace {

std::string ViewsModulePath()
{
    return ZEVA_BINARY_DIR "/lib/zeva/ZEVAViews.so";
}

class ZEVAViewsServer : public ViewsServerTest {
protected:
    // A fatal failure in SetUp keeps gtest from entering the test body, so each test below can
    // count on a registered class.
    void SetUp() override
    {
        ViewsServerTest::SetUp();
        const comtest::RunResult r = comtest::Registrar({"/s", ViewsModulePath()});
        ASSERT_EQ(r.exitCode, 0) << r.output;
    }
    // Three of the interface's view calls depend on what is handed over here: the tree to fill,
    // the area for the views and the engines to read. Two of the eight arguments stay null, and
    // the tests still expect S_OK.
    HRESULT Initialize(IZEVAViews* server)
    {
        return server->Initialize(h.parent.GetSafeHwnd(), &h.tree, &h.viewArea, nullptr, &h.message, nullptr,
                                  &h.progMngr, &h.engines);
    }
};

} // namespace

TEST_F(ZEVAViewsServer, RegistrationWritesTheClassKeysWithoutAThreadingModelAndRemovesThem)
{
    const std::string clsid = GuidToString(CLSID_ZEVAViews).str();
    const std::string libid = GuidToString(LIBID_ZEVAVIEWSCOMLib).str();
    // The registry is expected to hold the resolved path, so the build path is made canonical
    // before comparing; canonical throws if the module was not built.
    const std::string module = std::filesystem::canonical(ViewsModulePath()).string();
    // A null name reads the key's default value. "(no value)" stands for a key that exists without
    // that value, "(missing)" for a key that is absent; the ThreadingModel row therefore needs
    // InprocServer32 to be there and the value not to be.
    const struct {
        std::string path;
        const char* name;
        std::string expected;
    } cases[] = {
        {"ZEVAViewsCOM.ZEVAViews.1", nullptr, "ZEVAViews Class"},
        {"ZEVAViewsCOM.ZEVAViews.1\\CLSID", nullptr, clsid},
        {"ZEVAViewsCOM.ZEVAViews", nullptr, "ZEVAViews Class"},
        {"ZEVAViewsCOM.ZEVAViews\\CurVer", nullptr, "ZEVAViewsCOM.ZEVAViews.1"},
        {"ZEVAViewsCOM.ZEVAViews\\CLSID", nullptr, clsid},
        {"CLSID\\" + clsid, nullptr, "ZEVAViews Class"},
        {"CLSID\\" + clsid + "\\InprocServer32", nullptr, module},
        {"CLSID\\" + clsid + "\\InprocServer32", "ThreadingModel", "(no value)"},
        {"CLSID\\" + clsid + "\\ProgID", nullptr, "ZEVAViewsCOM.ZEVAViews.1"},
        {"CLSID\\" + clsid + "\\VersionIndependentProgID", nullptr, "ZEVAViewsCOM.ZEVAViews"},
        {"CLSID\\" + clsid + "\\TypeLib", nullptr, libid},
        {"TypeLib\\" + libid + "\\1.0", nullptr, "ZEVAViewsCOM 1.0 Type Library"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(comtest::ReadClassesKeyValue(c.path, c.name), c.expected) << c.path;
    // Only the presence of this key matters, so its default value is left open.
    EXPECT_NE(comtest::ReadClassesKeyValue("CLSID\\" + clsid + "\\Programmable"), "(missing)");

    ASSERT_EQ(comtest::Registrar({"/u", "/s", ViewsModulePath()}).exitCode, 0);
    // These are the top keys of the table above; the rows below them, such as InprocServer32 and
    // CurVer, cannot outlive their parents.
    const std::string removed[] = {"CLSID\\" + clsid, "ZEVAViewsCOM.ZEVAViews.1", "ZEVAViewsCOM.ZEVAViews",
                                   "TypeLib\\" + libid + "\\1.0"};
    for (const std::string& key : removed)
        EXPECT_EQ(comtest::ReadClassesKeyValue(key), "(missing)") << key;
}

TEST_F(ZEVAViewsServer, RegisteringAgainRemovesWhatAnEarlierRegistrationLeftUnderTheClass)
{
    const std::string key = "CLSID\\" + GuidToString(CLSID_ZEVAViews).str();
    HKEY stale = nullptr;
    // SetUp has already made InprocServer32, so this adds a subkey that a registration merely
    // rewriting its own values would leave in place.
    ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, (key + "\\InprocServer32\\Old").c_str(), 0, nullptr, 0,
                             KEY_ALL_ACCESS, nullptr, &stale, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(stale);
    const char model[] = "Apartment";
    // REG_SZ data counts its terminating null: sizeof model is 10, nine letters and the null.
    ASSERT_EQ(RegSetKeyValue(HKEY_CLASSES_ROOT, (key + "\\InprocServer32").c_str(), "ThreadingModel", REG_SZ,
                             model, sizeof model),
              ERROR_SUCCESS);
    // No "/u" run comes in between, so whatever disappears was removed by the registration itself.
    ASSERT_EQ(comtest::Registrar({"/s", ViewsModulePath()}).exitCode, 0);
    EXPECT_EQ(comtest::ReadClassesKeyValue(key + "\\InprocServer32\\Old"), "(missing)");
    EXPECT_EQ(comtest::ReadClassesKeyValue(key + "\\InprocServer32", "ThreadingModel"), "(no value)");
    EXPECT_EQ(comtest::ReadClassesKeyValue(key), "ZEVAViews Class");
}

TEST_F(ZEVAViewsServer, TheObjectComesFromTheModuleByClass)
{
    ComPtr<IZEVAViews> server;
    ASSERT_EQ(server.CoCreateInstance(CLSID_ZEVAViews), S_OK);
    comtest::ExpectVersionAndNiceName(ViewsModulePath(), 3.61, "ZEVA Views");
    double version = 0;
    EXPECT_EQ(server->get_Version(&version), S_OK);
    EXPECT_DOUBLE_EQ(version, 3.61);
    EXPECT_EQ(server->get_Version(nullptr), E_POINTER);
    BSTR path = nullptr;
    // The caller owns the returned string. It is copied into a std::string for the comparison and
    // then freed with SysFreeString.
    ASSERT_EQ(server->get_dllFilePath(&path), S_OK);
    EXPECT_EQ(std::string(path), std::filesystem::canonical(ViewsModulePath()).string());
    SysFreeString(path);
    EXPECT_EQ(Initialize(server.Get()), S_OK);
    server->AddZEVAViews(1);
    EXPECT_EQ(ItemsUnder(5).size(), 2u);
}

// The module loaded from the modules' folder holds its own copy of the portfolio library, as in the
// program: the trade-system views it makes must find the investment this side registered.
TEST_F(ZEVAViewsServer, TheLoadedModulesTradeSystemViewsFindTheInvestmentTheProgramRegistered)
{
    // The fake controls, the registry key and the engine data are all in place before the server
    // is created, since selecting a view below makes it from them.
    QxRegisterFakeQXControls();
    SetRegistryKey("Quarvex Tech");
    viewtest::RegisterFakeTradeSignals();
    h.trade->generations = 5;
    CZEVAPortfolioInvestment* investment = h.portfolio.Investment();
    investment->PredictionFile = "trade.zpf";
    // CTimeSpan takes seconds, so 86400 makes each bar one day.
    investment->TradeSysResults.BarInterval = CTimeSpan(86400);
    ASSERT_NE(h.portfolio.Handle(), 0u);

    ComPtr<IZEVAViews> server;
    ASSERT_EQ(server.CoCreateInstance(CLSID_ZEVAViews), S_OK);
    ASSERT_EQ(Initialize(server.Get()), S_OK);
    ASSERT_EQ(server->AddZEVAViews(1), S_OK);
    // A view that cannot be made loses its tree item at once, and its failure is shown.
    const struct {
        // The failure texts only label a failing row; the search at the end looks for "Error
        // Creating", the beginning all three share.
        WORD group, index;
        const char* failure;
    } views[] = {
        {5, 1, "Error Creating Trade System Output View"},
        {5, 2, "Error Creating Trade System Details View"},
        {1, 1, "Error Creating Summation View"},
    };
    for (const auto& v : views) {
        // The item has to exist before the selection, otherwise finding it afterwards would say
        // nothing about whether the view was made.
        ASSERT_NE(h.tree.FindItemByData(v.group, v.index), nullptr) << v.failure;
        EXPECT_EQ(server->HandleTreeViewChanged(View(v.group, v.index)), S_OK);
        EXPECT_NE(h.tree.FindItemByData(v.group, v.index), nullptr) << v.failure;
    }
    // Pending messages are handled first, so that a failure text shown late is still among those
    // read.
    PumpUntilIdle();
    for (const std::string& text : h.mainView.ShownTexts())
        EXPECT_EQ(text.find("Error Creating"), std::string::npos) << text;
}

TEST_F(ZEVAViewsServer, BeforeInitializeTheObjectIsInert)
{
    ComPtr<IZEVAViews> server;
    ASSERT_EQ(server.CoCreateInstance(CLSID_ZEVAViews), S_OK);
    // A marker address that is only compared, never followed. It shows that the call returns S_OK
    // without writing, so a caller has to give its string a value beforehand.
    BSTR untouched = reinterpret_cast<BSTR>(0x1234);
    EXPECT_EQ(server->GetHeaderText(View(1, 1), &untouched), S_OK);
    EXPECT_EQ(untouched, reinterpret_cast<BSTR>(0x1234));
    // Starting from 7 proves that the first call writes the 0 itself. View(2, 4) is included
    // because an initialized object answers 1 for it.
    LONG mine = 7;
    for (DWORD view : {View(2, 4), View(1, 1), View(5, 1)}) {
        EXPECT_EQ(server->IsMyView(view, &mine), S_OK);
        EXPECT_EQ(mine, 0);
    }
    // Null output pointers are refused even while there is no manager to ask.
    EXPECT_EQ(server->IsMyView(View(2, 4), nullptr), E_POINTER);
    EXPECT_EQ(server->GetHeaderText(View(1, 1), nullptr), E_POINTER);
    // Success here does not mean that items were added: the tree stays empty until Initialize has
    // run.
    EXPECT_EQ(server->AddZEVAViews(1), S_OK);
    EXPECT_TRUE(ItemsUnder(1).empty());
    EXPECT_EQ(server->HandleTreeViewChanged(View(1, 1)), S_OK);
    EXPECT_EQ(server->Resize(1, 2), S_OK);
}

TEST(ZEVAViewsObject, ASecondInitializeKeepsTheFirstManager)
{
    viewtest::ViewHarness h;
    ASSERT_TRUE(h.ready);
    h.Fill("b");
    h.book->stockSymbol = "IBM";
    // The reference taken by hand is given back by Release at the end; neither server nor first
    // may be used after that.
    auto* server = new CZEVAViews;
    server->AddRef();
    EXPECT_EQ(server->Initialize(h.parent.GetSafeHwnd(), &h.tree, &h.viewArea, nullptr, &h.message, nullptr,
                                 &h.progMngr, &h.engines),
              S_OK);
    CZEVAViewsImp* first = server->GetImp();
    ASSERT_NE(first, nullptr);
    // The second call differs in every argument but the window. Had it replaced or refilled the
    // manager, either the pointer or its m_pTreeCtrl would have changed.
    CCOMContainer other;
    EXPECT_EQ(server->Initialize(h.parent.GetSafeHwnd(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 &other),
              S_OK);
    EXPECT_EQ(server->GetImp(), first);
    EXPECT_EQ(first->m_pTreeCtrl, &h.tree);

    // Sharing a group is not enough to be claimed: View(2, 5) gets 0 while View(2, 4) gets 1.
    const std::pair<DWORD, LONG> ids[] = {{View(1, 0), 0}, {View(2, 5), 0}, {View(5, 3), 0}, {View(2, 4), 1}};
    for (const auto& [view, expected] : ids) {
        LONG mine = -1;
        EXPECT_EQ(server->IsMyView(view, &mine), S_OK);
        EXPECT_EQ(mine, expected) << std::hex << view;
    }
    BSTR header = nullptr;
    EXPECT_EQ(server->GetHeaderText(View(2, 3), &header), S_OK);
    // The leading space belongs to the text, and IBM comes from the symbol set on the book above.
    EXPECT_EQ(std::string(header), " All IBM's Solution's Details");
    SysFreeString(header);
    server->Release();
}

TEST(ZEVAViewsObject, AFailedInitializeLeavesNoManagerAndCanBeTriedAgain)
{
    viewtest::ViewHarness h;
    ASSERT_TRUE(h.ready);
    auto* server = new CZEVAViews;
    server->AddRef();
    // A null parent window gives S_FALSE, which SUCCEEDED counts as success. A caller has to
    // compare with S_OK to notice that no manager was made.
    EXPECT_EQ(server->Initialize(nullptr, &h.tree, &h.viewArea, nullptr, &h.message, nullptr, &h.progMngr,
                                 &h.engines),
              S_FALSE);
    EXPECT_EQ(server->GetImp(), nullptr);
    // The same object is used again, so the failed attempt must not have left anything that makes
    // this call count as a second one.
    EXPECT_EQ(server->Initialize(h.parent.GetSafeHwnd(), &h.tree, &h.viewArea, nullptr, &h.message, nullptr,
                                 &h.progMngr, &h.engines),
              S_OK);
    EXPECT_NE(server->GetImp(), nullptr);
    server->Release();
}
