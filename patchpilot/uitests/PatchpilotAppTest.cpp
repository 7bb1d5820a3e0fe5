/*
 * Runs the updater as its users meet it, as a separate process started with arguments or through
 * COM, and checks what it leaves in the registry, on disk and in a client window. The automation
 * tests register it in a temporary registry, create the object, call it by dispatch id, and mostly
 * then release it and wait for its process to end. An update server and its file reach the updater
 * through the environment and the registry, so they must be set up before it starts. The plain
 * start runs in a second copy of this test program, because it uses up state of the process.
 */
#include "patchpilot/PatchpilotApp.h"

#include <gtest/gtest.h>

#include <vector>

#include "interfaces/IPatchpilot.h"
#include "patchpilot/InstallJournal.h"
#include "patchpilot/PatchpilotRegistration.h"
#include "patchpilot/tests/InstallTree.h"
#include "patchpilot/tests/LocalUpdateServer.h"
#include "patchpilot/tests/StagedUpdate.h"
#include "platform/core/Com.h"
#include "platform/core/ComPtr.h"
#include "platform/core/LocalServer.h"
#include "platform/core/Messages.h"
#include "platform/core/Process.h"
#include "platform/core/Registry.h"
#include "platform/core/tests/ComTestSupport.h"
#include "platform/core/tests/HangGuard.h"
#include "platform/core/tests/TempRegistry.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Windows.h"
#include "platform/net/InternetSession.h"

namespace {

// The tests compare the registered LocalServer32 value with this exact string, so the path has to
// be registered as it stands, without quotes or arguments.
std::string TestUpdaterPath()
{
    return ZEVA_BINARY_DIR "/bin/Patchpilot-testkey";
}

// The key is relative to the classes root. Tests append a subkey such as \LocalServer32, or read
// it bare to see that the class entry is gone.
std::string PatchpilotClassKey()
{
    return "CLSID\\" + GuidToString(CLSID_Patchpilot).str();
}

// Runs the updater with the arguments to its end; its exit code, -1 when it did not end.
int RunUpdater(const std::vector<CString>& arguments)
{
    // The program's own path comes first, as argv[0], and the caller passes only what follows it.
    std::vector<CString> argv{CString(TestUpdaterPath())};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ProcessStartOptions options;
    options.wait = true;
    // A run that opened a dialog would not end by itself. The limit turns such a run into a -1
    // instead of a test that hangs.
    options.timeoutMs = qxtest::kHangGuardMs;
    const ProcessResult r = StartProcess(argv, options);
    return r.started && r.ended ? r.exitCode : -1;
}

// Messages the client's window received.
std::vector<UINT> g_ppClientMessages;

LRESULT CALLBACK PpClientWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // This is the range from WM_APP up to the registered messages. Only the message number is
    // kept, and messages outside the range get the default handling, which window creation depends
    // on.
    if (message >= 0x8000 && message < 0xC000) {
        g_ppClientMessages.push_back(message);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// The parent HWND_MESSAGE makes this a message-only window: it is not shown but can receive posts.
// Several tests call this in one process, so the result of RegisterClass is not checked; after the
// first call the class exists and is found by its name.
HWND PpMakeClientWindow()
{
    WNDCLASS wc{};
    wc.lpfnWndProc = PpClientWindowProc;
    wc.lpszClassName = "PatchpilotTestClient";
    RegisterClass(&wc);
    return CreateWindowEx(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
}

TEST(PatchpilotProgram, RegserverAndUnregserverWriteAndRemoveTheKeysAndEndWithoutADialog)
{
    // The registry must be in place before the updater runs, since the child process writes its
    // keys there and the reads below look for them in the same place.
    TempRegistry registry;
    ASSERT_EQ(RunUpdater({"/Regserver"}), 0);
    EXPECT_EQ(comtest::ReadClassesKeyValue(PatchpilotClassKey() + "\\LocalServer32"), TestUpdaterPath());
    EXPECT_EQ(comtest::ReadClassesKeyValue("Patchpilot.Application\\CurVer"), "Patchpilot.Application.1");
    // No dialog ran: it would have left its placement behind.
    EXPECT_EQ(comtest::ReadClassesKeyValue("TypeLib\\" + GuidToString(LIBID_PatchpilotLib).str() + "\\1.0"),
              "PatchpilotLib");
    ASSERT_EQ(RunUpdater({"/Unregserver"}), 0);
    EXPECT_EQ(comtest::ReadClassesKeyValue(PatchpilotClassKey()), "(missing)");
    EXPECT_EQ(comtest::ReadClassesKeyValue("Patchpilot.Application"), "(missing)");
}

class PatchpilotAutomation : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        ASSERT_EQ(RegisterPatchpilot(CString(TestUpdaterPath())), S_OK);
        // The list is shared by the whole process. A message left by an earlier test would satisfy
        // WaitForClientMessage at once.
        g_ppClientMessages.clear();
    }
    void TearDown() override { CoUninitialize(); }

    // Attach takes over the reference that CoCreateInstance returned without adding one, so a
    // test's Reset() drops the last reference and lets the updater's process end. When creation
    // fails the result is null, which is why callers assert on it before they go on.
    ComPtr<IDispatch> Create()
    {
        IDispatch* updater = nullptr;
        EXPECT_EQ(CoCreateInstance(CLSID_Patchpilot, nullptr, CLSCTX_ALL, IID_IPatchpilot,
                                   reinterpret_cast<void**>(&updater)),
                  S_OK);
        ComPtr<IDispatch> result;
        result.Attach(updater);
        return result;
    }
    // SetParentWnd with the window's token, passed by reference.
    static HRESULT SetClientWindow(IDispatch* updater, HWND window)
    {
        // The variant only points at this local, so the token is valid for the duration of the
        // call and no longer.
        LONG token = QxWindowToken(window);
        VARIANT byRef;
        byRef.vt = VT_BYREF | VT_I4;
        byRef.plVal = &token;
        return DispatchInvoke(updater, DISPID_PATCHPILOT_SetParentWnd, DISPATCH_METHOD, nullptr, &byRef, 1);
    }
    // SetProductInfo as the main program calls it: product code 0, version 3.61, configuration 0.
    static HRESULT SetMainProgramProduct(IDispatch* updater)
    {
        // The three arguments have different types (VT_I2, VT_I4, VT_UI4), and the version travels
        // as a whole number of hundredths, so 3.61 is sent as 361.
        CComVariant product[3];
        product[0].vt = VT_I2, product[0].iVal = 0;
        product[1].vt = VT_I4, product[1].lVal = 361;
        product[2].vt = VT_UI4, product[2].ulVal = 0;
        return DispatchInvoke(updater, DISPID_PATCHPILOT_SetProductInfo, DISPATCH_METHOD, nullptr, product,
                              3);
    }
    // Pumping is part of the wait, because a posted message reaches PpClientWindowProc only when
    // this thread dispatches it. The list is searched as a whole and not emptied, so a message
    // that came before the call counts too, and other messages in between do no harm.
    static bool WaitForClientMessage(UINT message)
    {
        return qxtest::WaitUntil([&] {
            PumpUntilIdle();
            for (UINT m : g_ppClientMessages)
                if (m == message) return true;
            return false;
        });
    }

    // As a member it exists before SetUp registers the class and outlasts TearDown, so the
    // registration stays inside it.
    TempRegistry m_registry;
};

TEST_F(PatchpilotAutomation, AClientDrivesTheUpdaterAndEndDialogAsksToBeReleased)
{
    ComPtr<IDispatch> updater = Create();
    ASSERT_TRUE(updater);
    DWORD pid = 0;
    // The id has to be asked for while the object is held; after the release there is nothing left
    // to ask.
    ASSERT_EQ(QxGetLocalServerProcessId(updater.Get(), &pid), S_OK);

    // The names come from the interface's description.
    const char* names[] = {"NeedsUpdating", "SetProductInfo", "Version"};
    // This list runs parallel to names. Both must keep the same order and length, as the loop
    // takes its bound from names alone.
    const DISPID ids[] = {DISPID_PATCHPILOT_NeedsUpdating, DISPID_PATCHPILOT_SetProductInfo,
                          DISPID_PATCHPILOT_Version};
    for (size_t i = 0; i < std::size(names); ++i) {
        LPOLESTR name = const_cast<LPOLESTR>(names[i]);
        DISPID id = 0;
        EXPECT_EQ(updater->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), S_OK);
        EXPECT_EQ(id, ids[i]);
    }

    CComVariant site("https://www.example.com/product");
    EXPECT_EQ(DispatchPutProperty(updater.Get(), DISPID_PATCHPILOT_UpdateWebsite, site), S_OK);
    BSTR text = nullptr;
    // The getter hands over a string that the caller owns, hence the SysFreeString below.
    EXPECT_EQ(DispatchGetProperty(updater.Get(), DISPID_PATCHPILOT_UpdateWebsite, VT_BSTR, &text), S_OK);
    EXPECT_STREQ(text, "https://www.example.com/product");
    SysFreeString(text);
    double version = 0;
    EXPECT_EQ(DispatchGetProperty(updater.Get(), DISPID_PATCHPILOT_Version, VT_R8, &version), S_OK);
    // The comparison is exact: the double must come through the call unchanged, without a detour
    // through text or a narrower type.
    EXPECT_EQ(version, 2.10);

    EXPECT_EQ(SetMainProgramProduct(updater.Get()), S_OK);

    HWND client = PpMakeClientWindow();
    EXPECT_EQ(SetClientWindow(updater.Get(), client), S_OK);
    // Starting from -1 keeps a call that leaves the output untouched from passing for the expected
    // 0.
    int needs = -1;
    EXPECT_EQ(DispatchGetProperty(updater.Get(), DISPID_PATCHPILOT_NeedsUpdating, VT_I4, &needs), S_OK);
    EXPECT_EQ(needs, 0);

    // Under automation EndDialog hides the dialog and asks the client to let go.
    EXPECT_EQ(DispatchInvoke(updater.Get(), DISPID_PATCHPILOT_EndDialog, DISPATCH_METHOD, nullptr), S_OK);
    EXPECT_TRUE(WaitForClientMessage(UM_UPDATERCLOSED));
    // The closing message does not end the process. It must still run while the client holds its
    // reference, and only the Reset below lets it go; the end is then polled for, since it happens
    // in another process at its own time.
    EXPECT_TRUE(IsProcessRunning(pid));
    updater.Reset();
    EXPECT_TRUE(qxtest::WaitUntil([&] { return !IsProcessRunning(pid); }));
    DestroyWindow(client);
}

// An update served by the local update server for a file of a temporary install: the updater
// program is told where the server is and which authority to trust.
class ServedUpdate {
public:
    ServedUpdate()
    {
        // Proxy settings of the machine that runs the tests could draw the requests away from the
        // local server, so they are removed for this process and those it starts.
        for (const char* v :
             {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
            unsetenv(v);
        m_server.Install();
        // A started program inherits the environment as it is at that moment, so this object must
        // be built before the updater is launched.
        setenv("PATCHPILOT_TEST_CA_FILE", m_server.Http().CaFile().c_str(), 1);
        pptest::InstallTree::Write(Target(), "old notes");
        const std::string path = Target();
        const DWORD version = 100;
        // The length of a REG_SZ value counts its terminating zero, hence the one added to the
        // size.
        RegSetKeyValue(HKEY_CURRENT_USER, kRegistrations, "QXAUFile1", REG_SZ, path.c_str(),
                       static_cast<DWORD>(path.size() + 1));
        // The value's name is the file name in capitals without its dot, followed by Ver:
        // Notes.txt gives NOTESTXTVer. Another file name would need this changed along with the
        // manifest line.
        RegSetKeyValue(HKEY_CURRENT_USER, kRegistrations, "NOTESTXTVer", REG_DWORD, &version, sizeof version);
        m_server.AddPlainFile("Notes.txt", Served());
        // The base line leaves the compressed address empty, so the file can only be fetched
        // plain. The file's line is made from the same Served() text that the server hands out, so
        // the two cannot drift apart.
        m_server.SetManifest(m_server.PlainBase() + ",base,,,\r\n" +
                             pptest::ManifestFileLine("Notes.txt", 1.5, Served()) + "\r\n");
    }
    ~ServedUpdate() { unsetenv("PATCHPILOT_TEST_CA_FILE"); }
    // The destructor clears a setting of the whole process, so the end of a copy would take it
    // away from the original.
    ServedUpdate(const ServedUpdate&) = delete;
    ServedUpdate& operator=(const ServedUpdate&) = delete;

    std::string Target() const { return m_tree.Data() + "Notes.txt"; }
    static std::string Served() { return "the notes as the server has them"; }

private:
    static constexpr const char* kRegistrations = "Software\\Quarvex Tech\\Testing\\SoftwareUpdate";
    pptest::InstallTree m_tree;
    pptest::LocalUpdateServer m_server;
};

// Only the child's environment carries this variable. In an ordinary run of all tests the child
// test therefore skips itself and no application is started.
constexpr const char* kPlainStartChildVariable = "PP_PLAIN_START_CHILD";

// Run by the test below in a copy of this program (a plain start takes the process's channel
// state for good): starts the application without arguments, sees its dialog show and ends it.
TEST(PatchpilotPlainStartChild, StartsWithoutArgumentsAndShowsTheDialog)
{
    if (!getenv(kPlainStartChildVariable)) GTEST_SKIP() << "run by PatchpilotProgram";
    // The parent's ServedUpdate set this variable and the child inherited it. It must be applied
    // before the application starts its check for updates.
    if (const char* authority = getenv("PATCHPILOT_TEST_CA_FILE")) QxSetInternetCaFile(authority);
    bool shown = false;
    int depth = 0;
    // The hook both observes and ends the modal loop, which would otherwise wait for a user. The
    // dialog is at depth 1 and is given time to become visible; a box opened meanwhile is at depth
    // 2, is cancelled at once and leaves the result in shown alone.
    QxSetModalHook([&](HWND window) {
        // A message box inside the dialog's loop would be a fault of its own: it is closed.
        if (++depth == 1)
            shown = qxtest::WaitUntil([&] {
                PumpUntilIdle();
                return ::IsWindowVisible(window) != FALSE;
            });
        ::EndDialog(window, IDCANCEL);
        --depth;
    });
    CPatchpilotApp app(std::make_shared<CManifestSignatureChecker>(pptest::TestPublicKey()));
    app.SetArguments({});
    app.EnsureInitialized();
    // The hook refers to the locals shown and depth, so it is taken out before they go out of
    // scope.
    QxSetModalHook({});
    EXPECT_EQ(app.m_eStart, ePatchpilotStart::Run);
    EXPECT_EQ(app.m_hrRegistration, S_OK);
    EXPECT_TRUE(shown);
    EXPECT_EQ(app.m_nDialogResult, IDCANCEL);
}

TEST(PatchpilotProgram, APlainStartRegistersTheProgramAndShowsTheDialog)
{
    TempRegistry registry;
    ServedUpdate served; // the start-up check finds its server
    ProcessStartOptions options;
    options.wait = true;
    options.timeoutMs = qxtest::kHangGuardMs;
    options.environment = {{kPlainStartChildVariable, "1"}};
    // The filter picks the one child test in this same binary. A skipped test would also exit with
    // 0, but it would register nothing, and the registry checks below would then fail.
    const ProcessResult child =
        StartProcess({GetProgramFile(), "--gtest_filter=PatchpilotPlainStartChild.*"}, options);
    ASSERT_TRUE(child.ended);
    EXPECT_EQ(child.exitCode, 0) << "the dialog did not show";
    // The application ran inside the copy of this test program, so that program's path is what got
    // registered, and not TestUpdaterPath().
    EXPECT_EQ(comtest::ReadClassesKeyValue(PatchpilotClassKey() + "\\LocalServer32"), GetProgramFile().str());
    EXPECT_EQ(comtest::ReadClassesKeyValue("Patchpilot.Application\\CurVer"), "Patchpilot.Application.1");
}

TEST_F(PatchpilotAutomation, AClientChecksDownloadsAndInstallsTheServedUpdate)
{
    ServedUpdate served;
    ComPtr<IDispatch> updater = Create();
    ASSERT_TRUE(updater);
    DWORD pid = 0;
    ASSERT_EQ(QxGetLocalServerProcessId(updater.Get(), &pid), S_OK);
    HWND client = PpMakeClientWindow();
    ASSERT_EQ(SetClientWindow(updater.Get(), client), S_OK);
    ASSERT_EQ(SetMainProgramProduct(updater.Get()), S_OK);

    int available = -1;
    EXPECT_EQ(DispatchGetProperty(updater.Get(), DISPID_PATCHPILOT_UpdateAvailable, VT_I4, &available), S_OK);
    EXPECT_EQ(available, 1);
    CComVariant quietly;
    quietly.vt = VT_BOOL, quietly.boolVal = VARIANT_FALSE;
    // The same call is made twice, and the second answers false because nothing new was fetched.
    // That is no failure: the update is still reported as waiting further down.
    for (const VARIANT_BOOL expected : {VARIANT_TRUE, VARIANT_FALSE}) {
        VARIANT all;
        VariantInit(&all);
        EXPECT_EQ(DispatchInvoke(updater.Get(), DISPID_PATCHPILOT_DownloadFiles, DISPATCH_METHOD, &all,
                                 &quietly, 1),
                  S_OK);
        EXPECT_EQ(all.vt, VT_BOOL);
        EXPECT_EQ(all.boolVal, expected) << "the second download finds the first one's mark";
    }
    // Downloading only stages the file. The installed one must keep its old content until
    // UpdateFiles is called.
    EXPECT_EQ(pptest::ReadBytes(served.Target()), "old notes") << "nothing installed before it is asked";
    int waiting = -1;
    EXPECT_EQ(DispatchGetProperty(updater.Get(), DISPID_PATCHPILOT_UpdateWaiting, VT_I4, &waiting), S_OK);
    EXPECT_EQ(waiting, 1);
    VARIANT updated;
    VariantInit(&updated);
    EXPECT_EQ(DispatchInvoke(updater.Get(), DISPID_PATCHPILOT_UpdateFiles, DISPATCH_METHOD, &updated), S_OK);
    EXPECT_EQ(updated.lVal, 1);
    EXPECT_EQ(pptest::ReadBytes(served.Target()), ServedUpdate::Served());

    EXPECT_EQ(DispatchInvoke(updater.Get(), DISPID_PATCHPILOT_EndDialog, DISPATCH_METHOD, nullptr), S_OK);
    EXPECT_TRUE(WaitForClientMessage(UM_UPDATERCLOSED));
    updater.Reset();
    EXPECT_TRUE(qxtest::WaitUntil([&] { return !IsProcessRunning(pid); }));
    DestroyWindow(client);
}

TEST_F(PatchpilotAutomation, TheMainProgramsHandOffFindsNothingWaitingAndEndsTheUpdater)
{
    // What the main program does at its start: UpdateWaiting, then EndDialog, then the release.
    ComPtr<IDispatch> updater = Create();
    ASSERT_TRUE(updater);
    DWORD pid = 0;
    ASSERT_EQ(QxGetLocalServerProcessId(updater.Get(), &pid), S_OK);
    int waiting = -1;
    EXPECT_EQ(DispatchGetProperty(updater.Get(), DISPID_PATCHPILOT_UpdateWaiting, VT_I4, &waiting), S_OK);
    EXPECT_EQ(waiting, 0);
    // No client window was set here, so there is no closing message to wait for, and the release
    // alone has to end the process.
    EXPECT_EQ(DispatchInvoke(updater.Get(), DISPID_PATCHPILOT_EndDialog, DISPATCH_METHOD, nullptr), S_OK);
    // The object stays until it is released, whether or not its dialog has ended yet.
    EXPECT_EQ(DispatchGetProperty(updater.Get(), DISPID_PATCHPILOT_UpdateWaiting, VT_I4, &waiting), S_OK);
    EXPECT_EQ(waiting, 0);
    EXPECT_TRUE(IsProcessRunning(pid));
    updater.Reset();
    EXPECT_TRUE(qxtest::WaitUntil([&] { return !IsProcessRunning(pid); }));
}

TEST_F(PatchpilotAutomation, AJournalLeftByAKilledInstallIsUndoneWhenTheUpdaterStartsForAClient)
{
    // Declared ahead of the updater's pointer, the folder is there when the program starts and is
    // removed only after the reference has been dropped.
    pptest::InstallTree tree; // the updater's common data folder, for the program started below
    const std::string target = tree.Data() + "Notes.txt";
    pptest::InstallTree::Write(target, "new, half installed");
    // Together with the line above this is the state between the swap and the end of an install:
    // the new content is in place, and the old content exists only in the backup that the recovery
    // has to bring back.
    pptest::InstallTree::Write(InstallBackupPath(target.c_str()).GetString(), "old");
    const TInstallJournal journal = pptest::SwappedJournal(target);
    const std::string journalPath = tree.Data() + "Update/QXP.journal";
    std::filesystem::create_directories(tree.Data() + "Update");
    ASSERT_TRUE(WriteInstallJournal(journalPath.c_str(), journal));

    // The first call is answered once the dialog runs, after the recovery.
    ComPtr<IDispatch> updater = Create();
    ASSERT_TRUE(updater);
    double version = 0;
    EXPECT_EQ(DispatchGetProperty(updater.Get(), DISPID_PATCHPILOT_Version, VT_R8, &version), S_OK);
    EXPECT_EQ(pptest::ReadBytes(target), "old");
    // The journal must go as well, because one left behind would be found again at the next start.
    EXPECT_FALSE(std::filesystem::exists(journalPath));
}

} // namespace
