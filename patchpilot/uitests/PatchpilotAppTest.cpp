#include "patchpilot/PatchpilotApp.h"

#include <gtest/gtest.h>

#include <vector>

#include "interfaces/IPatchpilot.h"
#include "patchpilot/InstallJournal.h"
#include "patchpilot/PatchpilotRegistration.h"
#include "patchpilot/tests/InstallTree.h"
#include "patchpilot/tests/StagedUpdate.h"
#include "platform/core/Com.h"
#include "platform/core/ComPtr.h"
#include "platform/core/LocalServer.h"
#include "platform/core/Messages.h"
#include "platform/core/Process.h"
#include "platform/core/tests/ComTestSupport.h"
#include "platform/core/tests/HangGuard.h"
#include "platform/core/tests/TempRegistry.h"

namespace {

std::string TestUpdaterPath()
{
    return ZEVA_BINARY_DIR "/bin/Patchpilot-testkey";
}

std::string PatchpilotClassKey()
{
    return "CLSID\\" + GuidToString(CLSID_Patchpilot).str();
}

// Runs the updater with the arguments to its end; its exit code, -1 when it did not end.
int RunUpdater(const std::vector<CString>& arguments)
{
    std::vector<CString> argv{CString(TestUpdaterPath())};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ProcessStartOptions options;
    options.wait = true;
    options.timeoutMs = qxtest::kHangGuardMs;
    const ProcessResult r = StartProcess(argv, options);
    return r.started && r.ended ? r.exitCode : -1;
}

// Messages the client's window received.
std::vector<UINT> g_ppClientMessages;

LRESULT CALLBACK PpClientWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message >= 0x8000 && message < 0xC000) {
        g_ppClientMessages.push_back(message);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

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
        g_ppClientMessages.clear();
    }
    void TearDown() override { CoUninitialize(); }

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
    static bool WaitForClientMessage(UINT message)
    {
        return qxtest::WaitUntil([&] {
            PumpUntilIdle();
            for (UINT m : g_ppClientMessages)
                if (m == message) return true;
            return false;
        });
    }

    TempRegistry m_registry;
};

TEST_F(PatchpilotAutomation, AClientDrivesTheUpdaterAndEndDialogAsksToBeReleased)
{
    ComPtr<IDispatch> updater = Create();
    ASSERT_TRUE(updater);
    DWORD pid = 0;
    ASSERT_EQ(QxGetLocalServerProcessId(updater.Get(), &pid), S_OK);

    // The names come from the interface's description.
    const char* names[] = {"NeedsUpdating", "SetProductInfo", "Version"};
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
    EXPECT_EQ(DispatchGetProperty(updater.Get(), DISPID_PATCHPILOT_UpdateWebsite, VT_BSTR, &text), S_OK);
    EXPECT_STREQ(text, "https://www.example.com/product");
    SysFreeString(text);
    double version = 0;
    EXPECT_EQ(DispatchGetProperty(updater.Get(), DISPID_PATCHPILOT_Version, VT_R8, &version), S_OK);
    EXPECT_EQ(version, 2.10);

    CComVariant product[3];
    product[0].vt = VT_I2, product[0].iVal = 0;
    product[1].vt = VT_I4, product[1].lVal = 361;
    product[2].vt = VT_UI4, product[2].ulVal = 0;
    EXPECT_EQ(
        DispatchInvoke(updater.Get(), DISPID_PATCHPILOT_SetProductInfo, DISPATCH_METHOD, nullptr, product, 3),
        S_OK);

    HWND client = PpMakeClientWindow();
    LONG token = QxWindowToken(client);
    VARIANT byRef;
    byRef.vt = VT_BYREF | VT_I4;
    byRef.plVal = &token;
    EXPECT_EQ(
        DispatchInvoke(updater.Get(), DISPID_PATCHPILOT_SetParentWnd, DISPATCH_METHOD, nullptr, &byRef, 1),
        S_OK);
    int needs = -1;
    EXPECT_EQ(DispatchGetProperty(updater.Get(), DISPID_PATCHPILOT_NeedsUpdating, VT_I4, &needs), S_OK);
    EXPECT_EQ(needs, 0);

    // Under automation EndDialog hides the dialog and asks the client to let go.
    EXPECT_EQ(DispatchInvoke(updater.Get(), DISPID_PATCHPILOT_EndDialog, DISPATCH_METHOD, nullptr), S_OK);
    EXPECT_TRUE(WaitForClientMessage(UM_UPDATERCLOSED));
    EXPECT_TRUE(IsProcessRunning(pid));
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
    pptest::InstallTree tree; // the updater's common data folder, for the program started below
    const std::string target = tree.Data() + "Notes.txt";
    pptest::InstallTree::Write(target, "new, half installed");
    pptest::InstallTree::Write(InstallBackupPath(target.c_str()).GetString(), "old");
    TInstallJournal journal;
    journal.Phase = kPhaseSwapping;
    TInstallJournalEntry entry;
    entry.Target = target.c_str();
    entry.Temporary = InstallTemporaryPath(entry.Target);
    entry.Backup = InstallBackupPath(entry.Target);
    entry.State = kEntrySwapped;
    journal.Entries.push_back(entry);
    const std::string journalPath = tree.Data() + "Update/QXP.journal";
    std::filesystem::create_directories(tree.Data() + "Update");
    ASSERT_TRUE(WriteInstallJournal(journalPath.c_str(), journal));

    // The first call is answered once the dialog runs, after the recovery.
    ComPtr<IDispatch> updater = Create();
    ASSERT_TRUE(updater);
    double version = 0;
    EXPECT_EQ(DispatchGetProperty(updater.Get(), DISPID_PATCHPILOT_Version, VT_R8, &version), S_OK);
    EXPECT_EQ(pptest::ReadBytes(target), "old");
    EXPECT_FALSE(std::filesystem::exists(journalPath));
}

} // namespace
