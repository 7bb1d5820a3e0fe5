// One stage of a run of the whole program: the program started in a child process of its test
// program, on its own settings store as on a first start, offline, on a fixed clock, with the
// test's dialogs behind the core's seam. The stage and its folder come in "<stage>:<folder>" from
// an environment variable; without it the stage test skips (its parent test runs it).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "app/core/CoreDialogs.h"
#include "app/core/DesktopIntegration.h"
#include "app/core/MainFrame.h"
#include "app/core/ZEVAApp.h"
#include "app/core/ZEVAView.h"
#include "platform/core/Clock.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/Registry.h"
#include "platform/core/tests/ProcessTestSupport.h"
#include "platform/core/tests/TempRegistry.h"
#include "platform/core/tests/TestData.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "platform/module/ModuleState.h"

// Unnamed, as the tests' fixtures are: each test file has its own.
namespace {

class ProgramRunStage : public ::testing::Test {
protected:
    // variable: where the stage comes from; runBy: the parent test, for the skip's note; fixedNow:
    // the clock's time, fixed before the servers load (their generators seed from it).
    ProgramRunStage(const char* variable, const char* runBy, int64_t fixedNow)
        : m_variable(variable), m_runBy(runBy), m_fixedNow(fixedNow)
    {}

    void SetUp() override
    {
        const char* stage = std::getenv(m_variable);
        if (!stage) GTEST_SKIP() << "run by " << m_runBy;
        const std::string text = stage;
        const size_t colon = text.find(':');
        ASSERT_NE(colon, std::string::npos);
        m_stage = text.substr(0, colon);
        m_folder = text.substr(colon + 1);
        m_savedState = *AfxGetStaticModuleState();
        m_previousRunner = SetDesktopToolRunner([](const std::vector<CString>&) { return true; });
        QxSetFixedNow(m_fixedNow);
        m_registry = std::make_unique<TempRegistry>();
        // Offline: an opened file asks for no fundamental data, which would change it.
        const DWORD offline = 1;
        ASSERT_EQ(RegSetKeyValue(HKEY_CURRENT_USER, QX_GLOBALS_KEY, QX_OFFLINE_MODE_VALUE, REG_DWORD,
                                 &offline, sizeof offline),
                  ERROR_SUCCESS);
    }
    void TearDown() override
    {
        if (!m_registry) return;
        Exit();
        if (m_dialogsSet) SetCoreDialogs(m_previousDialogs);
        SetDesktopToolRunner(m_previousRunner);
        *AfxGetStaticModuleState() = m_savedState;
        PumpUntilIdle();
        m_registry.reset();
        QxClearFixedNow();
    }
    // Whether SetUp found a stage to run.
    bool Staged() const { return m_registry != nullptr; }

    // The dialogs that answer the core's requests until the stage ends.
    void UseDialogs(ICoreDialogs* dialogs)
    {
        ICoreDialogs* previous = SetCoreDialogs(dialogs);
        if (!m_dialogsSet) m_previousDialogs = previous;
        m_dialogsSet = true;
    }

    BOOL Start(std::vector<CString> arguments)
    {
        m_app = std::make_unique<CZEVAApp>();
        m_app->SetArguments(std::move(arguments));
        m_app->SetDesktopDataHome((m_folder / "share").c_str());
        return m_app->Start();
    }
    // The program ends; again, nothing.
    void Exit()
    {
        if (m_app) m_app->ExitInstance();
        m_app.reset();
    }
    // A menu command as the user gives it: to the main window, which routes it to the view.
    void Command(UINT id)
    {
        m_app->m_pMainWnd->SendMessage(WM_COMMAND, id, 0);
        PumpUntilIdle();
    }
    CZEVAView* View() const
    {
        auto* frame = dynamic_cast<CFrameWnd*>(m_app->m_pMainWnd);
        return frame ? dynamic_cast<CZEVAView*>(frame->GetActiveView()) : nullptr;
    }
    // Pumps messages until the condition holds or the time is up.
    bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs)
    {
        const ULONGLONG end = GetTickCount64() + timeoutMs;
        while (!done()) {
            if (GetTickCount64() > end) return false;
            PumpUntilIdle();
            Sleep(20);
        }
        return true;
    }
    // The texts of the message boxes shown so far, each in brackets.
    std::string Boxes() const
    {
        std::string all;
        for (const MessageBoxCall& c : m_boxes.Calls())
            all += "[" + std::string(c.text.str()) + "]";
        return all;
    }

    std::string m_stage;
    std::filesystem::path m_folder;
    std::unique_ptr<TempRegistry> m_registry;
    std::unique_ptr<CZEVAApp> m_app;
    ScopedMessageBoxRecorder m_boxes;

private:
    const char* m_variable;
    const char* m_runBy;
    int64_t m_fixedNow;
    AFX_MODULE_STATE m_savedState{};
    DesktopToolRunner m_previousRunner;
    ICoreDialogs* m_previousDialogs = nullptr;
    bool m_dialogsSet = false;
};

// A fresh folder of this process in the temporary folder, `<name>_<pid>`, holding a copy of the
// S&P 500 history at `prices` inside it.
inline std::filesystem::path MakeRunFolder(const std::string& name, const std::filesystem::path& prices)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / (name + "_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories((folder / prices).parent_path());
    fs::copy_file(ZEVA_TESTDATA "/prices/SP500.csv", folder / prices);
    return folder;
}

// Runs the stage test `filter` of this program in a child process on the folder; its exit code.
inline int RunStageProcess(const char* filter, const char* variable, const std::string& stage,
                           const std::filesystem::path& folder)
{
    return qxtest::RunThisTestProgram(filter, variable, stage + ":" + folder.string());
}

} // namespace
