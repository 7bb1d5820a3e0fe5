// A new user's first run with the real servers, on a settings store of its own: the getting-started
// dialog, "New" on the S&P 500's history, the offer to train, the first training run with both
// systems; then the program's next start, the first one counted.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/core/CoreDialogs.h"
#include "app/core/DesktopIntegration.h"
#include "app/core/MainFrame.h"
#include "app/core/ZEVAApp.h"
#include "app/core/ZEVADoc.h"
#include "app/core/ZEVAView.h"
#include "app/core/tests/PriceFileWizard.h"
#include "foundation/net/WebFetchlink.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/Messages.h"
#include "platform/core/Registry.h"
#include "platform/core/tests/ProcessTestSupport.h"
#include "platform/core/tests/TempRegistry.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "platform/module/ModuleState.h"
#include "platform/module/Profile.h"
#include "uilib/QXMessageBox.h"

namespace {

namespace fs = std::filesystem;

ULONGLONG g_firstRunTicks = 0;
ULONGLONG FirstRunTicks()
{
    return g_firstRunTicks;
}

// A user who answers every first-run dialog with OK.
class AgreeingUser : public CPriceFileWizard {
public:
    using CPriceFileWizard::CPriceFileWizard;
    INT_PTR RunStartTrainingDialog(CWnd*) override { return Agree("training"); }
    INT_PTR RunStartSignalTrainingDialog(CWnd*) override { return Agree("signal"); }
    INT_PTR RunWhatsNextDialog(CWnd*) override { return Agree("next"); }
    INT_PTR RunGettingStartedDialog(CWnd*) override { return Agree("started"); }
    INT_PTR RunDataProviderInfoDialog(CWnd*) override { return Agree("info"); }
    std::vector<std::string> asked;

private:
    INT_PTR Agree(const char* name)
    {
        asked.push_back(name);
        return IDOK;
    }
};

class ZEVAFirstRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = *AfxGetStaticModuleState();
        m_previousRunner = SetDesktopToolRunner([](const std::vector<CString>&) { return true; });
        m_previousClock = QxSetTimerClockForTesting(&FirstRunTicks);
        m_registry = std::make_unique<TempRegistry>();
        // Offline: nothing is fetched, no clock is asked.
        const DWORD offline = 1;
        ASSERT_EQ(RegSetKeyValue(HKEY_CURRENT_USER, QX_GLOBALS_KEY, QX_OFFLINE_MODE_VALUE, REG_DWORD,
                                 &offline, sizeof offline),
                  ERROR_SUCCESS);
        fs::copy_file(ZEVA_TESTDATA "/prices/SP500.csv", m_dir / "SP500.csv");
        m_user = std::make_unique<AgreeingUser>(fs::path(m_dir.Path()), "SP500.csv", "SP500.zvn");
        m_previousDialogs = SetCoreDialogs(m_user.get());
        // The program's own boxes are read and answered OK.
        QxSetModalHook([this](HWND box) {
            auto* message = dynamic_cast<CQXMessageBox*>(CWnd::FromHandlePermanent(box));
            m_skinnedBoxes.push_back(message ? message->m_strMessage.GetString() : "(a dialog)");
            ::EndDialog(box, IDOK);
        });
    }
    void TearDown() override
    {
        Stop();
        QxSetModalHook({});
        SetCoreDialogs(m_previousDialogs);
        m_registry.reset();
        QxSetTimerClockForTesting(m_previousClock);
        SetDesktopToolRunner(m_previousRunner);
        *AfxGetStaticModuleState() = m_saved;
        PumpUntilIdle();
    }
    bool Start()
    {
        m_app = std::make_unique<CZEVAApp>();
        m_app->SetArguments({});
        m_app->SetDesktopDataHome((m_dir / "share").c_str());
        if (!m_app->Start()) return false;
        // The start-up's completion is posted to the view.
        PumpUntilIdle();
        return true;
    }
    void Stop()
    {
        if (!m_app) return;
        if (CZEVASystemsHandler* driver = View() ? View()->GetSystemsHandler() : nullptr)
            driver->StopAllTrainingAndWait();
        m_app->ExitInstance();
        m_app.reset();
        PumpUntilIdle();
    }
    CZEVAView* View() const
    {
        auto* frame = m_app ? dynamic_cast<CFrameWnd*>(m_app->m_pMainWnd) : nullptr;
        return frame ? dynamic_cast<CZEVAView*>(frame->GetActiveView()) : nullptr;
    }
    static void Advance(ULONGLONG ms)
    {
        g_firstRunTicks += ms;
        PumpUntilIdle();
    }

    qxtest::TempDir m_dir;
    ScopedMessageBoxRecorder m_boxes;
    std::vector<std::string> m_skinnedBoxes;
    std::unique_ptr<TempRegistry> m_registry;
    std::unique_ptr<AgreeingUser> m_user;
    std::unique_ptr<CZEVAApp> m_app;

private:
    AFX_MODULE_STATE m_saved{};
    DesktopToolRunner m_previousRunner;
    QxTimerClock m_previousClock = nullptr;
    ICoreDialogs* m_previousDialogs = nullptr;
};

} // namespace

TEST_F(ZEVAFirstRun, AFreshStoreGoesFromGettingStartedToBothSystemsTrainingAndTheNextStartCounts)
{
    ASSERT_TRUE(Start());
    CZEVAView* view = View();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->IsNewUser());
    EXPECT_TRUE(m_user->asked.empty());

    // 100 ms later the getting-started dialog: "New" makes the file and offers its training.
    Advance(100);
    EXPECT_EQ(m_user->asked, (std::vector<std::string>{"started", "training"}));
    ASSERT_TRUE(fs::exists(m_dir / "SP500.zvn"));
    EXPECT_EQ(GetProfileInt("Settings", "NewUser", 1), 0u);

    // 100 ms later the first training run: both systems train.
    Advance(100);
    EXPECT_EQ(m_user->asked, (std::vector<std::string>{"started", "training", "signal", "next"}));
    EXPECT_FALSE(view->IsNewUser());
    CZEVASystemsHandler* driver = view->GetSystemsHandler();
    ASSERT_NE(driver, nullptr);
    EXPECT_TRUE(driver->IsTraining(CZEVASystemsHandler::kPredictionSystem, 1));
    EXPECT_TRUE(driver->IsTraining(CZEVASystemsHandler::kTradeSystem, 1));
    // The one box on the way: the tutorials page the new user lands on asks for the basics first.
    ASSERT_EQ(m_skinnedBoxes.size(), 1u) << ::testing::PrintToString(m_skinnedBoxes);
    EXPECT_NE(m_skinnedBoxes[0].find("\"Basics\" Tutorials first"), std::string::npos) << m_skinnedBoxes[0];
    Stop();

    // The next start is a user's who is not new: the first one counted.
    ASSERT_TRUE(Start());
    ASSERT_NE(View(), nullptr);
    EXPECT_FALSE(View()->IsNewUser());
    EXPECT_EQ(GetProfileInt("Settings", "StartCount", 0), 1u);
    EXPECT_EQ(m_user->asked.size(), 4u);
}
