/*
 * Checks how a failed COM object creation is explained and repaired: the error text, the message
 * box, initialising COM, and registering the server again from the module folder.
 * HandleCreateInstanceError ties these together, and its result of 1 means that creating the
 * object may be tried again. COM state belongs to a thread, so tests that need it uninitialised
 * run on a new thread. Tests that register a server use a fixture with its own registry and COM
 * set up.
 */
#include "foundation/system/ServerCreation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "foundation/system/CoInitializer.h"
#include "foundation/system/RegistryAccess.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/Registry.h"
#include "platform/core/tests/ProcessTestSupport.h"
#include "platform/core/tests/TempRegistry.h"
#include "platform/core/tests/toyserver/IToy.h"

namespace {

using qxtest::ScopedEnv;
using qxtest::TempDir;

// The HRESULT form is negative, as a failure must be. The bare Win32 code is a positive number and
// would count as success.
const HRESULT kModuleNotFound = HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);

// A new thread starts without COM initialised, whatever the test's own thread has done. Joining
// here means the checks in f are finished before the caller goes on.
template <class F> void OnFreshThread(F f)
{
    std::thread t(f);
    t.join();
}

// COM on the test's thread for the life of the object.
struct ComOnThisThread {
    HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ~ComOnThisThread()
    {
        // S_FALSE counts as success and needs its own CoUninitialize, while a failed call must not
        // be balanced.
        if (SUCCEEDED(hr)) CoUninitialize();
    }
};

// Only the result matters to the callers, so a toy that was created is released at once.
HRESULT CreateToy()
{
    IToy* toy = nullptr;
    const HRESULT hr =
        CoCreateInstance(CLSID_Toy, nullptr, CLSCTX_ALL, IID_IToy, reinterpret_cast<void**>(&toy));
    if (toy) toy->Release();
    return hr;
}

// The empty value name reads the key's default value, where the module path is kept. A missing key
// also gives an empty string, which the tests take as not registered.
CString RegisteredModule(REFCLSID clsid)
{
    const CString key = "CLSID\\" + GuidToString(clsid) + "\\InprocServer32";
    return CRegKeyExt(HKEY_CLASSES_ROOT).ReadString(key, "", "");
}

CString ToyModule()
{
    return GetComModuleFolder() + "/ToyServer.so";
}

TEST(GetCreateErrorText, NamesTheKnownCausesAndGivesOthersAsSignedNumbers)
{
    // HRESULT is a signed 32-bit number, so E_FAIL, 0x80004005, prints as -2147467259. Codes
    // without a text of their own are shown this way, even a success code such as S_FALSE.
    const struct {
        HRESULT hr;
        const char* text;
    } cases[] = {
        {REGDB_E_CLASSNOTREG, "Error Caused by: Module not Registered"},
        {CO_E_NOTINITIALIZED, "Error Caused by: CoInitializeEx Not Called"},
        {kModuleNotFound, "Error Caused by: Module not Found"},
        {E_FAIL, "Error Code: -2147467259"},
        {E_ACCESSDENIED, "Error Code: -2147024891"},
        {S_FALSE, "Error Code: 1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetCreateErrorText(c.hr).str(), c.text) << std::hex << c.hr;
}

TEST(HandleCreateInstanceError, CodesThatNeedNoRegistration)
{
    // The box appears only for some failures: an out-of-memory code returns 1 without one, and a
    // missing COM initialisation without an initializer returns 0 without one.
    const struct {
        HRESULT hr;
        BOOL showMessage;
        int result;
        const char* message; // null: no box
    } cases[] = {
        {S_OK, TRUE, 1, nullptr},
        {CO_E_NOTINITIALIZED, TRUE, 0, nullptr}, // no initializer given
        {E_OUTOFMEMORY, TRUE, 1, nullptr},
        {E_FAIL, TRUE, 0,
         "Error Creating \"Fancy\" Instance\nError Code: -2147467259\nContact Customer Support for Help"},
        {E_FAIL, FALSE, 0, nullptr},
        {E_FAIL, 2, 0, nullptr}, // only exactly 1 asks for the box
        {E_NOINTERFACE, TRUE, 0,
         "Error Creating \"Fancy\" Instance\nError Code: -2147467262\nContact Customer Support for Help"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.hr) + " / " + std::to_string(c.showMessage));
        // Each case gets its own recorder, so boxes from an earlier case are not counted.
        ScopedMessageBoxRecorder boxes;
        EXPECT_EQ(HandleCreateInstanceError(c.hr, "Fancy.dll", nullptr, c.showMessage, "\"Fancy\""),
                  c.result);
        const auto calls = boxes.Calls();
        if (!c.message) {
            EXPECT_TRUE(calls.empty());
            continue;
        }
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].text.str(), c.message);
        // Only the button bits are compared; the icon may change without breaking the test.
        EXPECT_EQ(calls[0].type & MB_TYPEMASK, MB_OK);
    }
}

TEST(HandleCreateInstanceError, AnEmptyDisplayNameShowsTheServerFile)
{
    ScopedMessageBoxRecorder boxes;
    // With an empty display name the file name is used without quotes. The quotes in the other
    // messages are part of the display name passed in.
    EXPECT_EQ(HandleCreateInstanceError(E_FAIL, "Ingestor.dll", nullptr, TRUE, ""), 0);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(
        boxes.Calls()[0].text.str(),
        "Error Creating Ingestor.dll Instance\nError Code: -2147467259\nContact Customer Support for Help");
}

TEST(HandleCreateInstanceError, TheInitializerAnswersForCoInitializeNotCalled)
{
    // A thread already set up for the other model: the initializer's apartment call is told so,
    // and COM is usable all the same.
    OnFreshThread([] {
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        {
            // The inner block ends the initializer before the thread's own CoUninitialize below.
            CCoInitializer scope(TRUE, COINIT_APARTMENTTHREADED);
            EXPECT_EQ(HandleCreateInstanceError(CO_E_NOTINITIALIZED, "Ingestor.dll", &scope, TRUE, ""), 1);
            EXPECT_EQ(scope.GetResult(), RPC_E_CHANGED_MODE);
        }
        CoUninitialize();
    });
    OnFreshThread([] {
        CCoInitializer scope(TRUE, COINIT_APARTMENTTHREADED);
        EXPECT_EQ(HandleCreateInstanceError(CO_E_NOTINITIALIZED, "Ingestor.dll", &scope, TRUE, ""), 1);
        EXPECT_TRUE(scope.IsInitialized());
        // Creation now fails for want of a registration, a step that is reached only when COM is
        // running.
        EXPECT_EQ(CreateToy(), REGDB_E_CLASSNOTREG); // no longer "not initialised"
    });
}

TEST(HandleCreateFailure, InitialisesComOnTheCallingThread)
{
    OnFreshThread([] {
        EXPECT_EQ(CreateToy(), CO_E_NOTINITIALIZED);
        EXPECT_EQ(HandleCreateFailure(CO_E_NOTINITIALIZED, "Ingestor.dll", 1, ""), 1);
        // S_FALSE means that COM was already initialised on this thread in the same mode, so the
        // handler did it here and left it on.
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
        // Two calls are needed: one balances the handler's initialisation and one the check just
        // above.
        CoUninitialize();
        CoUninitialize();
    });
}

TEST(GetInstalledServerPath, WindowsModuleNamesStandForTheInstalledModule)
{
    const std::string folder = GetComModuleFolder().str();
    ASSERT_FALSE(folder.empty());
    // The .dll ending is matched in any case and becomes .so, while the rest keeps its spelling. A
    // bare .dll has no name before the ending and stays as it is. Names with a separator of either
    // kind, and the parent folder, give an empty path.
    const struct {
        const char* name;
        std::string path;
    } cases[] = {
        {"Ingestor.dll", folder + "/Ingestor.so"},
        {"FETCHLINK.DLL", folder + "/FETCHLINK.so"},
        {"Toy.so", folder + "/Toy.so"},
        {"Patchpilot.exe", folder + "/Patchpilot.exe"},
        {".dll", folder + "/.dll"},
        {"", ""},
        {"../zeva/Ingestor.dll", ""},
        {"/tmp/Ingestor.dll", ""},
        {"sub\\Ingestor.dll", ""},
        {"..", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetInstalledServerPath(c.name).str(), c.path) << c.name;
}

TEST(GetInstalledProgramPath, OnlyAnExecutableOfTheInstallsProgramFolderIsNamed)
{
    const std::string folder = GetInstalledProgramFolder().str();
    ASSERT_FALSE(folder.empty());
    // canonical resolves symbolic links, so the reported folder must be the real one.
    EXPECT_EQ(folder, std::filesystem::canonical(ZEVA_BINARY_DIR "/bin").string());
    // Unlike a module name, a program must exist to get a path. The third row leads to an existing
    // file and is still refused, because the name contains a path.
    const struct {
        const char* name;
        std::string path;
    } cases[] = {
        {"qxregsvr", folder + "/qxregsvr"},
        {"NoSuchProgram", ""},
        {"../bin/qxregsvr", ""},
        {"sub\\qxregsvr", ""},
        {"..", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetInstalledProgramPath(c.name).str(), c.path) << c.name;
}

class ServerRegistration : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse, so COM is closed while the
    // registry member still exists.
    TempRegistry registry;
    ComOnThisThread com;
};

TEST(GetInstalledProgramPath, FindsAnExecutableOfTheInstallAndNothingElse)
{
    // The test program itself is an executable beside the running program.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string name = std::filesystem::path(self).filename().string();
    const CString found = GetInstalledProgramPath(name.c_str());
    ASSERT_FALSE(found.IsEmpty());
    // Compares the files themselves, so a different spelling of the same path does not matter.
    EXPECT_TRUE(std::filesystem::equivalent(found.GetString(), self));
    for (const char* refused : {"", ".", "..", "no-such-program-here", "../bin/qxregsvr", "sub/dir"})
        EXPECT_TRUE(GetInstalledProgramPath(refused).IsEmpty()) << refused;
    EXPECT_STREQ(GetRegistrarPath(), GetInstalledProgramPath("qxregsvr"));
}

TEST_F(ServerRegistration, AMissingClassIsRegisteredAgainFromTheModuleFolderAndTheRetrySucceeds)
{
    for (const HRESULT code : {REGDB_E_CLASSNOTREG, kModuleNotFound}) {
        SCOPED_TRACE(code);
        // Each round starts by unregistering, since the round before leaves the class registered.
        // In the first round there is nothing to remove, and that still counts as success.
        ASSERT_EQ(RegisterComDll(ToyModule(), FALSE), 1);
        ASSERT_EQ(CreateToy(), REGDB_E_CLASSNOTREG);
        ScopedMessageBoxRecorder boxes;
        // The handler turns the .dll name into the module in the module folder and registers it.
        // It does not create the object; the CreateToy call below is the retry.
        EXPECT_EQ(HandleCreateInstanceError(code, "ToyServer.dll", nullptr, TRUE, "Toy"), 1);
        EXPECT_EQ(boxes.Count(), 0u);
        EXPECT_EQ(RegisteredModule(CLSID_Toy), ToyModule());
        EXPECT_EQ(CreateToy(), S_OK);
    }
}

TEST_F(ServerRegistration, AModuleOutsideTheModuleFolderIsNeverRegistered)
{
    // The same module waiting in the data folder, under both names, is left alone.
    TempDir data;
    ScopedEnv dataDir("QX_DATA_DIR", data.Path());
    // Copies of a working module are used, so a refusal comes from where the file lies and not
    // from what it holds.
    std::filesystem::copy_file(ToyModule().str(), data / "Stray.dll");
    std::filesystem::copy_file(ToyModule().str(), data / "Stray.so");
    for (const char* name : {"Stray.dll", "NoSuchServer.dll", "../zeva/ToyServer.dll"}) {
        SCOPED_TRACE(name);
        ScopedMessageBoxRecorder boxes;
        EXPECT_EQ(HandleCreateInstanceError(REGDB_E_CLASSNOTREG, name, nullptr, TRUE, ""), 0);
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text.str(), std::string("Error Creating ") + name +
                                                   " Instance\nError Caused by: Module not Registered\n"
                                                   "Contact Customer Support for Help");
        // Besides the returned 0, the class must really be left unregistered.
        EXPECT_EQ(CreateToy(), REGDB_E_CLASSNOTREG);
        EXPECT_EQ(RegisteredModule(CLSID_Toy), "");
    }
    ScopedMessageBoxRecorder boxes;
    EXPECT_EQ(HandleCreateInstanceError(kModuleNotFound, "NoSuchServer.dll", nullptr, TRUE, "\"No Such\""),
              0);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text.str(),
              "Error Creating \"No Such\" Instance\nError Caused by: Module not Found\n"
              "Contact Customer Support for Help");
}

TEST_F(ServerRegistration, RegisterComDllRegistersAndUnregisters)
{
    // The registry is checked right after this call, so the call may return only when the
    // registration is done.
    EXPECT_EQ(RegisterComDll(ToyModule(), TRUE), 1);
    EXPECT_EQ(RegisteredModule(CLSID_Toy), ToyModule());
    EXPECT_EQ(CreateToy(), S_OK);
    EXPECT_EQ(RegisterComDll(ToyModule(), FALSE), 1);
    EXPECT_EQ(RegisteredModule(CLSID_Toy), "");
    EXPECT_EQ(CreateToy(), REGDB_E_CLASSNOTREG);
    // The registrar ran and failed: not a success.
    EXPECT_EQ(RegisterComDll(GetComModuleFolder() + "/NoSuchServer.so", TRUE), 0);
}

TEST(RegisterComDllThread, WithoutAPathItEndsAtOnce)
{
    // The result is unsigned, so -1 arrives as the largest UINT and is compared in that form.
    OnFreshThread([] { EXPECT_EQ(RegisterComDllThread(nullptr), static_cast<UINT>(-1)); });
}

} // namespace
