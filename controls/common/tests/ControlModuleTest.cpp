/*
 * Checks how a control module registers itself, in two ways. The built library is put through the
 * registrar, its keys are read back, and its classes are created by class id and by ProgID. The
 * failures are provoked on a CQXControlModule made in this process over the same identity, where
 * the address and the settings store can be chosen freely. The fixture gives each test a registry
 * and a COM scope of its own, so a test that needs the classes registers them first.
 */
#include "controls/common/ControlModule.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "controls/common/tests/testcontrol/TestControl.h"
#include "platform/core/ComPtr.h"
#include "platform/core/SettingsStore.h"
#include "platform/core/tests/ComTestSupport.h"

namespace {

using comtest::ReadClassesKeyValue;

// The path is joined from two adjacent literals at compile time, so ZEVA_BINARY_DIR has to be a
// macro that expands to a string literal.
std::string ModulePath()
{
    return ZEVA_BINARY_DIR "/lib/zeva/QXTestControl.so";
}

// Members are destroyed in reverse order, so COM is shut down while the temporary registry is
// still in place.
class TestControlModule : public ::testing::Test {
protected:
    comtest::TempRegistry m_registry;
    comtest::ComScope m_com;
};

// A null name means the key's default value. "(no value)" is expected for a key that exists
// without one, "(missing)" for a key that is not there.
struct Key {
    std::string path;
    const char* name;
    std::string expected;
};

std::vector<Key> ExpectedKeys()
{
    const std::string ctl = "CLSID\\" + GuidToString(CLSID_QXTestCtl).str();
    const std::string page = "CLSID\\" + GuidToString(CLSID_QXTestCtlPropPage).str();
    const std::string lib = GuidToString(LIBID_QXTESTCTLLib).str();
    // Registration writes the resolved path, so links are resolved here as well. canonical throws
    // if the library has not been built.
    const std::string module = std::filesystem::canonical(ModulePath()).string();
    return {
        {ctl, nullptr, "QXTestCtl Control"},
        {ctl + "\\InprocServer32", nullptr, module},
        {ctl + "\\InprocServer32", "ThreadingModel", "Apartment"},
        {ctl + "\\ProgID", nullptr, "QXTESTCTL.QXTestCtlCtrl.1"},
        {ctl + "\\ToolboxBitmap32", nullptr, module + ", 1"},
        {ctl + "\\MiscStatus", nullptr, "0"},
        {ctl + "\\MiscStatus\\1", nullptr, "135569"}, // 0x21191
        {ctl + "\\Control", nullptr, "(no value)"},   // the control marker: a key without a value
        {ctl + "\\TypeLib", nullptr, lib},
        {ctl + "\\Version", nullptr, "3.7"},
        {"QXTESTCTL.QXTestCtlCtrl.1", nullptr, "QXTestCtl Control"},
        {"QXTESTCTL.QXTestCtlCtrl.1\\CLSID", nullptr, GuidToString(CLSID_QXTestCtl).str()},
        {page, nullptr, "QXTestCtl Property Page"},
        {page + "\\InprocServer32", nullptr, module},
        {page + "\\InprocServer32", "ThreadingModel", "Apartment"},
        {"TypeLib\\" + lib + "\\3.7", nullptr, "QXTestCtl OLE Control module"},
    };
}

TEST_F(TestControlModule, RegistrationWritesEveryKeyAndUnregistrationRemovesThem)
{
    const comtest::RunResult r = comtest::Registrar({"/s", ModulePath()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    for (const Key& k : ExpectedKeys())
        EXPECT_EQ(ReadClassesKeyValue(k.path, k.name), k.expected) << k.path << " " << (k.name ? k.name : "");
    // The page carries its ProgID but registers none.
    EXPECT_EQ(ReadClassesKeyValue("QXTESTCTL.QXTestCtlPropPage.1"), "(missing)");

    const comtest::RunResult u = comtest::Registrar({"/u", "/s", ModulePath()});
    ASSERT_EQ(u.exitCode, 0) << u.output;
    // Only default values are read here: once a key is gone, its named values such as
    // ThreadingModel are gone too.
    for (const Key& k : ExpectedKeys())
        EXPECT_EQ(ReadClassesKeyValue(k.path), "(missing)") << k.path;
    // The library's own key must go as well, not just the 3.7 below it.
    EXPECT_EQ(ReadClassesKeyValue("TypeLib\\" + GuidToString(LIBID_QXTESTCTLLib).str()), "(missing)");
}

TEST_F(TestControlModule, CreatesTheControlByClsidAndByProgId)
{
    ASSERT_EQ(comtest::Registrar({"/s", ModulePath()}).exitCode, 0);
    ComPtr<IDispatch> byClsid;
    ASSERT_EQ(CoCreateInstance(CLSID_QXTestCtl, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                               reinterpret_cast<void**>(byClsid.GetAddressOf())),
              S_OK);
    // Resolves the ProgID through the registry first; the second object is then created from the
    // id found there, not from the constant.
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID("QXTESTCTL.QXTestCtlCtrl.1", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_QXTestCtl);
    ComPtr<IDispatch> byProgId;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                               reinterpret_cast<void**>(byProgId.GetAddressOf())),
              S_OK);
    // Both answer names from the control's dispatch table, by either name.
    char name[] = "Show Colors";
    char* names[] = {name};
    DISPID id = 0;
    EXPECT_EQ(byProgId->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
    EXPECT_EQ(id, 1);
    ComPtr<IUnknown> page;
    EXPECT_EQ(CoCreateInstance(CLSID_QXTestCtlPropPage, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(page.GetAddressOf())),
              S_OK);
    // The module's own copy, loaded by the runtime, answers Version and NiceName, null pointers too.
    comtest::ExpectVersionAndNiceName(ModulePath(), kQXTestCtlVersion, kQXTestCtlNiceName);
}

// The frame in this process, over the same identity, for the failures the exports report.
HRESULT CreateNothing(CComServerModule*, IUnknown*, REFIID, void** out)
{
    // A COM creator clears the result even when it fails, so the caller is not left with a stale
    // pointer.
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

// Both creator slots get CreateNothing, because the tests below only register and unregister and
// ask for no object.
const QXControlModuleInfo kInProcess = {&kQXTestCtlIdentity, 1.0,           "x", "t", "p", 1, 0,
                                        &CreateNothing,      &CreateNothing};

TEST_F(TestControlModule, AModuleWhosePathCannotBeFoundFailsInItsClasses)
{
    CQXControlModule module(kInProcess);
    // RegisterServer finds the module's path from an address inside it. A variable on the stack
    // belongs to no loaded file, so the type library step succeeds and the class step, which needs
    // the path, fails.
    int local = 0; // an address inside no loaded file
    EXPECT_EQ(module.RegisterServer(&local), static_cast<HRESULT>(0x80040201u));
    // The type library's key came first and stays: nothing is rolled back.
    EXPECT_EQ(ReadClassesKeyValue("TypeLib\\" + GuidToString(LIBID_QXTESTCTLLib).str() + "\\3.7"),
              "QXTestCtl OLE Control module");
    // Unregistering succeeds although the classes were never written.
    EXPECT_EQ(module.UnregisterServer(), S_OK);
}

TEST_F(TestControlModule, AnUnwritableStoreFailsInTheTypeLibrary)
{
    // No folder or file can be created under /proc, so every write to this store fails.
    // UseDatabase returns the path used before, which is needed to switch back.
    const std::string previous = CSettingsStore::Instance().UseDatabase("/proc/no-such-folder/registry.db");
    CQXControlModule module(kInProcess);
    // The address lies in this program, so a path can be found and the store is the only thing
    // that can fail. The type library comes first, hence its code and not the one for the classes.
    const HRESULT registered = module.RegisterServer(reinterpret_cast<const void*>(&CreateNothing));
    const HRESULT unregistered = module.UnregisterServer();
    // The store is shared by the whole process, so it is put back before the results are judged
    // and before the fixture cleans up.
    CSettingsStore::Instance().UseDatabase(previous);
    EXPECT_EQ(registered, static_cast<HRESULT>(0x80040200u));
    EXPECT_EQ(unregistered, static_cast<HRESULT>(0x80040200u));
}

} // namespace
