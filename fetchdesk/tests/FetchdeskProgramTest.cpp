// The program in a process of its own: started offscreen on a fresh settings store with the main
// program's servers registered and a list on its command line, it opens the list, and the system's
// request to end (SIGTERM) closes it in order.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>

#include "fetchdesk/FetchdeskDoc.h"
#include "fetchdesk/FetchdeskSettings.h"
#include "platform/core/Process.h"
#include "platform/core/Registry.h"
#include "platform/core/tests/ComTestSupport.h"
#include "platform/core/tests/HangGuard.h"
#include "platform/core/tests/TempRegistry.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kProgramKey = "Software\\Quarvex Tech\\Fetchdesk\\";

// A value of the program's settings as the child left them; empty when missing.
std::string StoredBytes(const char* section, const char* entry)
{
    char data[512] = {};
    DWORD type = 0, size = sizeof data;
    const std::string key = std::string(kProgramKey) + section;
    if (RegGetValue(HKEY_CURRENT_USER, key.c_str(), entry, RRF_RT_ANY, &type, data, &size) != ERROR_SUCCESS)
        return std::string();
    return std::string(data, size);
}

TEST(FetchdeskProgram, OpensTheListOnItsCommandLineAndClosesInOrderWhenTheSystemAsks)
{
    TempRegistry store; // the child's store too
    comtest::TempDir dir;
    // The main program's data servers and the controls of the program's forms.
    for (const char* module : {"Fetchlink.so", "Ingestor.so", "QXButton.so", "QXCheck.so", "QXStatic.so",
                               "QXProgress.so", "QXGroup.so"}) {
        const comtest::RunResult r =
            comtest::Registrar({"/s", std::string(ZEVA_BINARY_DIR "/lib/zeva/") + module});
        ASSERT_EQ(r.exitCode, 0) << r.output;
    }
    const std::string list = dir.Path() + "/three.fdk";
    {
        CFetchdeskDoc doc;
        for (const char* symbol : {"AAA", "BBB", "CCC"})
            doc.AddEntry({symbol, CTime(), CString("/data/") + symbol + ".csv"});
        ASSERT_TRUE(doc.OnSaveDocument(list.c_str()));
    }
    const fs::path dataHome = fs::path(dir.Path()) / "data";

    ProcessStartOptions options;
    options.keepHandle = true;
    options.environment = {{"QT_QPA_PLATFORM", "offscreen"}, {"XDG_DATA_HOME", dataHome.c_str()}};
    const ProcessResult child = StartProcess({ZEVA_BINARY_DIR "/bin/Fetchdesk", list.c_str()}, options);
    ASSERT_TRUE(child.started) << child.error;
    // The desktop entry is written once the start is under way, after the signal is handled.
    const fs::path entry = dataHome / "applications/fetchdesk.desktop";
    const bool started = qxtest::WaitUntil(
        [&] { return fs::exists(entry) || WaitForProcess(child.hProcess, 0) == WAIT_OBJECT_0; });
    ASSERT_TRUE(started);
    ASSERT_NE(WaitForProcess(child.hProcess, 0), WAIT_OBJECT_0) << "the program ended by itself";
    ASSERT_EQ(::kill(child.pid, SIGTERM), 0);
    ASSERT_EQ(WaitForProcess(child.hProcess, qxtest::kHangGuardMs), WAIT_OBJECT_0);
    int signal = 0;
    EXPECT_FALSE(GetProcessTermSignal(child.hProcess, &signal)) << "ended by signal " << signal;
    DWORD code = STILL_ACTIVE;
    ASSERT_TRUE(GetExitCodeProcess(child.hProcess, &code));
    EXPECT_EQ(code, 0u);
    CloseProcessHandle(child.hProcess);

    // The window was made and destroyed in order (its placement saved), and the list was opened.
    EXPECT_EQ(StoredBytes(fdsettings::kSection, fdsettings::kMainWndPos).size(), fdsettings::kPlacementBytes);
    EXPECT_EQ(StoredBytes("Recent File List", "File1"), list + '\0');
}

TEST(FetchdeskProgram, StartsWithItsWindowOnAFreshHomeWhereNothingWasRegistered)
{
    // The main program never ran here: neither its servers nor the form's controls are registered.
    TempRegistry store;
    comtest::TempDir dir;
    const fs::path dataHome = fs::path(dir.Path()) / "data";
    ProcessStartOptions options;
    options.keepHandle = true;
    options.environment = {{"QT_QPA_PLATFORM", "offscreen"}, {"XDG_DATA_HOME", dataHome.c_str()}};
    const ProcessResult child = StartProcess({ZEVA_BINARY_DIR "/bin/Fetchdesk"}, options);
    ASSERT_TRUE(child.started) << child.error;
    const fs::path entry = dataHome / "applications/fetchdesk.desktop";
    ASSERT_TRUE(qxtest::WaitUntil(
        [&] { return fs::exists(entry) || WaitForProcess(child.hProcess, 0) == WAIT_OBJECT_0; }));
    // A request to end that comes before the window is up is delivered once it is.
    ASSERT_EQ(::kill(child.pid, SIGTERM), 0);
    ASSERT_EQ(WaitForProcess(child.hProcess, qxtest::kHangGuardMs), WAIT_OBJECT_0);
    DWORD code = STILL_ACTIVE;
    ASSERT_TRUE(GetExitCodeProcess(child.hProcess, &code));
    CloseProcessHandle(child.hProcess);
    EXPECT_EQ(code, 0u);
    // The main window existed: its placement was saved as it was destroyed.
    EXPECT_EQ(StoredBytes(fdsettings::kSection, fdsettings::kMainWndPos).size(), fdsettings::kPlacementBytes);
}

} // namespace
