// The application object: its start-up on a temporary settings store and data folder, the
// embedded start, the crash guard, the registration of the servers and file types, and its small
// rules (recent files, message boxes, training time).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/core/AutoUpdateCheck.h"
#include "app/core/DesktopIntegration.h"
#include "app/core/MainFrame.h"
#include "app/core/ZEVAApp.h"
#include "app/core/ZEVADoc.h"
#include "foundation/ZEVAProgMngr.h"
#include "platform/core/DesktopEntry.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/Process.h"
#include "platform/core/tests/ComTestSupport.h"
#include "platform/core/tests/TempRegistry.h"
#include "platform/gui/TextOutHook.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "platform/gui/tests/WindowTestKit.h"
#include "platform/module/ModuleState.h"
#include "platform/module/Profile.h"

namespace {

namespace fs = std::filesystem;
using comtest::TempDir;

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::vector<std::string> Names(const std::vector<CString>& texts)
{
    std::vector<std::string> names;
    for (const CString& t : texts)
        names.push_back(t.str());
    return names;
}

// Whether `wanted` appears in `seen` in this order (other entries may lie between).
bool InOrder(const std::vector<std::string>& seen, const std::vector<std::string>& wanted)
{
    auto at = seen.begin();
    for (const std::string& w : wanted) {
        at = std::find(at, seen.end(), w);
        if (at == seen.end()) return false;
        ++at;
    }
    return true;
}

// A start of the program on a fresh settings store and data folder. The desktop's cache tools
// are recorded instead of run; message boxes are recorded and answered by their default.
class ZEVAStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_savedState = *AfxGetStaticModuleState();
        m_previousRunner = SetDesktopToolRunner([this](const std::vector<CString>& argv) {
            m_toolRuns.push_back(argv.empty() ? std::string() : argv.front().str());
            return true;
        });
    }
    void TearDown() override
    {
        m_app.reset();
        SetDesktopToolRunner(m_previousRunner);
        *AfxGetStaticModuleState() = m_savedState;
        PumpUntilIdle();
    }

    // A new application object, started with the arguments; its InitInstance result.
    BOOL Start(std::vector<CString> arguments = {})
    {
        m_app.reset();
        m_app = std::make_unique<CZEVAApp>();
        m_app->SetArguments(std::move(arguments));
        m_app->SetDesktopDataHome(m_dataHome.Path().c_str());
        return m_app->EnsureInitialized();
    }
    // Ends the running application as the program does when its loop ends.
    int Exit() { return m_app->ExitInstance(); }

    TempRegistry m_registry;
    TempDir m_dataHome;
    ScopedMessageBoxRecorder m_boxes;
    std::unique_ptr<CZEVAApp> m_app;
    std::vector<std::string> m_toolRuns;

private:
    AFX_MODULE_STATE m_savedState;
    DesktopToolRunner m_previousRunner;
};

} // namespace

TEST_F(ZEVAStart, StepsRunInOrderAndTheWindowShowsAnUntitledDocument)
{
    std::vector<std::string> drawn;
    const QxTextOutHook previous =
        QxSetTextOutHook([&](const QxTextOutRecord& r) { drawn.push_back(r.text.str()); });
    ASSERT_TRUE(Start());
    using namespace startup_step;
    const std::vector<std::string> steps = Names(m_app->m_strStartupStep.GetHistory());
    EXPECT_TRUE(InOrder(steps, {kInitCommonControls, kOleInit, kInitATL, kSocketInit, kCheckAutoUpdate,
                                kCreatingDoc, kParseCommandLine, kCreatePortfolioDocument,
                                kProcessAutoRunCommands, "InitInstance::ProcessShellCommand 0"}))
        << ::testing::PrintToString(steps);
    // The document verifies its engines while the shell command makes it.
    const auto shell = std::find(steps.begin(), steps.end(), "InitInstance::ProcessShellCommand 0");
    for (auto it = steps.begin(); it != steps.end(); ++it)
        if (it->rfind("CZEVADoc::", 0) == 0) {
            EXPECT_GT(it, shell) << *it;
        }
    EXPECT_TRUE(m_app->m_strStartupStep.IsEmpty()) << "the window exists";

    ASSERT_NE(m_app->m_pMainWnd, nullptr);
    EXPECT_TRUE(m_app->m_pMainWnd->IsWindowVisible());
    ASSERT_NE(m_app->m_pDocument, nullptr);
    EXPECT_TRUE(m_app->m_pDocument->GetPathName().IsEmpty());
    EXPECT_NE(m_app->m_pPortfolioDoc, nullptr);
    EXPECT_GE(m_app->m_nInstanceIndex, 0);
    EXPECT_EQ(m_app->GetProfileInt("Settings", "SuccessfulStart", -1), 1u);

    m_app->m_pMainWnd->SendMessage(WM_NCPAINT, 1, 0);
    m_app->m_pMainWnd->UpdateWindow();
    QxSetTextOutHook(previous);
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), "ZEVA - Untitled"), drawn.end())
        << ::testing::PrintToString(drawn);

    // The desktop knows the program and both file types, the entry starting this very program.
    const fs::path data = m_dataHome.Path();
    const std::string entry = ReadFile(data / "applications/zeva.desktop");
    EXPECT_NE(entry.find("Exec=" + std::string(QuoteExecLine({GetProgramFile()}).str()) + " %f"),
              std::string::npos)
        << entry;
    EXPECT_TRUE(fs::exists(data / "mime/packages/zeva.xml"));
    EXPECT_EQ(Exit(), 0);
    EXPECT_EQ(m_app->m_pPortfolioDoc, nullptr);
    EXPECT_EQ(m_app->m_pProgMngr, nullptr);
}
