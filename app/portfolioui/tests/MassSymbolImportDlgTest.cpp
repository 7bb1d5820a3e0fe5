#include "app/portfolioui/MassSymbolImportDlg.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "app/portfolioui/tests/PortfolioViewTestKit.h"
#include "foundation/net/ServiceHosts.h"
#include "foundation/net/WebFetchlink.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/Registry.h"
#include "platform/core/tests/HangGuard.h"
#include "platform/module/Profile.h"
#include "platform/net/tests/LoopbackHttpServer.h"

namespace {

class MassImportDialogFixture : public pvtest::ViewFixture {
protected:
    void SetUp() override
    {
        pvtest::ViewFixture::SetUp();
        for (int i = 0; i < 12; ++i)
            pvtest::AddInvestment(m_portfolio, 0, ("S " + std::to_string(i)).c_str());
        m_params.ImportSymbols = 1;
        m_params.Group = m_portfolio.GetGroup(0);
        m_params.FirstIndex = 0;
    }
    TMassImportParams m_params;
    std::vector<std::string> m_batches;
};

} // namespace

TEST_F(MassImportDialogFixture, EveryItemProcessedEndsWithOkAndOneReport)
{
    m_params.Count = 2;
    CMassSymbolImportDlg dialog(m_params, &m_main);
    std::atomic<int> steps{0};
    CRect client, stop;
    dialog.SetStep([&](int item) {
        // The window records are read here, while the dialog is up.
        if (item == 0) {
            ::GetClientRect(dialog.GetSafeHwnd(), &client);
            ::GetWindowRect(dialog.GetStopButton().GetSafeHwnd(), &stop);
            POINT corner{0, 0};
            ::ClientToScreen(dialog.GetSafeHwnd(), &corner);
            stop.OffsetRect(-corner.x, -corner.y);
        }
        ++steps;
    });
    dialog.SetUsageReporter([&](const CString& batch) { m_batches.push_back(batch.str()); });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(stop, CRect(client.right - 44, 0, client.right + 2, 18)) << "the stop button's place";
    EXPECT_EQ(dialog.GetStartedWorkers(), 2);
    EXPECT_EQ(steps.load(), 2);
    EXPECT_EQ(dialog.GetProcessedCount(), 2);
    EXPECT_EQ(dialog.GetProgress().GetPos(), 2) << "the bar counts items out of 100";
    EXPECT_EQ(m_batches, std::vector<std::string>{"S0,S1"});
}

TEST_F(MassImportDialogFixture, StopKeepsWhatWasProcessedAndEndsWithCancel)
{
    // More items than a machine has workers for, so that some are never taken.
    constexpr int kItems = 300;
    for (int i = 12; i < kItems; ++i)
        pvtest::AddInvestment(m_portfolio, 0, ("S " + std::to_string(i)).c_str());
    m_params.Count = kItems;
    CMassSymbolImportDlg dialog(m_params, &m_main);
    std::atomic<int> steps{0};
    std::atomic<bool> asked{false};
    MessageBoxHook previous = SetMessageBoxHook([&](const MessageBoxCall& call) {
        EXPECT_EQ(call.text.str(), CMassSymbolImportDlg::kStopQuestion);
        asked = true;
        return IDYES;
    });
    dialog.SetStep([&](int item) {
        if (item == 0) dialog.PostMessage(WM_COMMAND, CMassSymbolImportDlg::kStopCommand, 0);
        // The items in hand wait until the run has been told to stop, so the stop lands before it
        // ends however fast the workers go.
        qxtest::WaitUntil([&] { return dialog.IsStopRequested() == TRUE; });
        ++steps;
    });
    dialog.SetUsageReporter([&](const CString& batch) { m_batches.push_back(batch.str()); });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    SetMessageBoxHook(previous);
    EXPECT_TRUE(asked.load());
    EXPECT_EQ(dialog.GetProcessedCount(), steps.load());
    EXPECT_LT(dialog.GetProcessedCount(), kItems);
    // The usage report goes in batches of at most 50 symbols.
    EXPECT_EQ(m_batches.size(), static_cast<size_t>((dialog.GetProcessedCount() + 49) / 50));
}

TEST_F(MassImportDialogFixture, TheUsageReportNeedsConsentAndTheMakersHost)
{
    qxtest::LoopbackHttpServer server;
    server.AnswerPrefix("/Feedback/Info.aspx", qxtest::Ok("ok"));
    const DWORD online = 0;
    ASSERT_EQ(RegSetKeyValue(HKEY_CURRENT_USER, QX_GLOBALS_KEY, QX_OFFLINE_MODE_VALUE, REG_DWORD, &online,
                             sizeof online),
              ERROR_SUCCESS);
    const auto setHost = [](const std::string& host) {
        ASSERT_EQ(RegSetKeyValue(HKEY_CURRENT_USER, QX_SERVICE_HOSTS_KEY, GetServiceHostName(HOST_MAKER),
                                 REG_SZ, host.c_str(), static_cast<DWORD>(host.size() + 1)),
                  ERROR_SUCCESS);
    };
    const auto run = [this](int count) {
        m_params.Count = count;
        CMassSymbolImportDlg dialog(m_params, &m_main);
        dialog.SetStep([](int) {});
        EXPECT_EQ(dialog.DoModal(), IDOK);
    };
    run(1); // no host
    setHost(server.Origin());
    WriteProfileInt("Settings", "AllowFeedback", 0);
    run(1); // no consent
    // A report of the runs above would have left long before this one's: the first request must
    // be this run's.
    WriteProfileInt("Settings", "AllowFeedback", 1);
    run(2);
    ASSERT_TRUE(qxtest::WaitUntil([&] { return server.RequestCount() >= 1; }));
    const std::string target = server.Requests()[0].target;
    EXPECT_NE(target.find("S0%2CS1"), std::string::npos) << target;
    EXPECT_EQ(server.RequestCount(), 1u);
}
