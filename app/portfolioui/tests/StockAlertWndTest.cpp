/*
 * Drives the alert window offscreen, with recorders in place of the alarm sound and of the window
 * that receives the editor request. The usual path starts with an alert that is appended to an
 * investment and marked as fired, whose notice a worker thread hands to the window host. Pumping
 * messages on the test thread then opens the window, and the test works its controls and timers
 * directly. The host, the alarm and the sound hooks are process-wide settings, so the fixture
 * installs them before each test and takes them out afterwards.
 */
#include "app/portfolioui/StockAlertWnd.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>
#include <vector>

#include "app/portfolioui/PortfolioUIResource.h"
#include "app/portfolioui/tests/PageHostKit.h"
#include "app/portfolioui/tests/PortfolioViewTestKit.h"
#include "platform/core/Messages.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/Sound.h"
#include "platform/gui/Surface.h"
#include "portfolio/PortfolioInvestment.h"
#include "uilib/InterfaceHelpers.h"

namespace {

using pagetest::CaptionOf;

// A global because SetSoundVersionIndexSource is given a plain function, which cannot capture test
// state. It outlives each test, so a test that changes it has to put 10 back.
int g_alertMachineIndex = 10;
int AlertMachineIndex()
{
    return g_alertMachineIndex;
}

// The alarm sound the windows ring, recorded.
class CRecordingAlarm : public IAlarmSound {
public:
    // Every ring appends one path, so the size of played is the number of rings so far.
    void Play(const CString& path) override { played.push_back(path); }
    void Stop() override { ++stops; }
    std::vector<CString> played;
    int stops = 0;
};

// Records what the editor's owner receives from the alert window.
class CAlertNotifyWnd : public CWnd {
public:
    // Swallows the editor request after noting its parameters and passes the rest to CWnd, so
    // creation and destruction work as usual.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == UM_OPENINVESTMENTEDITOR) {
            opened.push_back({wParam, lParam});
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<std::pair<WPARAM, LPARAM>> opened;
};

class StockAlertWndTest : public ::testing::Test {
protected:
    // The previous version source and sound recorder are kept here so that TearDown can put them
    // back. The last price of 31 lies above the 30 that the price alerts in these tests use.
    void SetUp() override
    {
        pvtest::ResetStore();
        m_previousSource = SetSoundVersionIndexSource(&AlertMachineIndex);
        m_previousRecorder = QxSetSoundRecorder([this](const QxSoundRequest& r) { m_sounds.push_back(r); });
        ASSERT_TRUE(m_windows.Create());
        SetAlertMessageHost(&m_windows);
        SetAlarmSound(&m_sound);
        m_inv = std::make_unique<CZEVAPortfolioInvestment>();
        m_inv->SetSymbol("ABC");
        m_inv->LastPrice = 31.0f;
    }
    // The investment goes first, while the host and the alarm are still installed: its windows
    // close during the pump that follows and may still need both. Only then are the hooks removed.
    void TearDown() override
    {
        m_inv.reset();
        PumpUntilIdle();
        SetAlertMessageHost(nullptr);
        SetAlarmSound(nullptr);
        QxSetSoundRecorder(m_previousRecorder);
        SetSoundVersionIndexSource(m_previousSource);
        if (m_notify.GetSafeHwnd()) m_notify.DestroyWindow();
        PumpUntilIdle();
    }
    // Sets Fired by hand, so the alert looks as if it had already gone off, and returns its Id
    // rather than its index. Notices name an alert by Id, while GetAlert takes the index.
    int AddAlert(int variable, float value)
    {
        const int index = m_inv->AppendAlert(TPriceAlert(variable, 0, 0, value));
        m_inv->GetAlert(index)->Fired = 1;
        return m_inv->GetAlert(index)->Id;
    }
    // A notice handed over the way the investment hands it: from a worker thread.
    CStockAlertWnd* Show(int alertId)
    {
        const InvestmentHandle handle = m_inv->GetHandle();
        // The lambda refers to locals of this function, which holds only because the thread is
        // joined before they go out of scope. The notice is allocated here and not freed here;
        // ShowAlertMessage takes it over.
        std::thread sender([&] { m_windows.ShowAlertMessage(new TAlertNotice{handle, alertId}); });
        sender.join();
        PumpUntilIdle();
        const std::vector<CStockAlertWnd*> open = m_windows.OpenWindows();
        // Null unless exactly one window is open, so a caller's null check also catches a second
        // window.
        return open.size() == 1 ? open[0] : nullptr;
    }
    void Select(CStockAlertWnd& window, int type)
    {
        // SetCurSel sends no CBN_SELCHANGE to the parent, so the notification is sent by hand as
        // if the user had chosen the entry.
        window.m_TypeList.SetCurSel(type);
        window.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_STOCK_ALERT_TYPE, CBN_SELCHANGE),
                           reinterpret_cast<LPARAM>(window.m_TypeList.GetSafeHwnd()));
    }

    pvtest::ScopedFakeQXControls m_controls;
    CAlertMessageWindows m_windows;
    CRecordingAlarm m_sound;
    std::unique_ptr<CZEVAPortfolioInvestment> m_inv;
    CAlertNotifyWnd m_notify;
    std::vector<QxSoundRequest> m_sounds;
    VersionIndexSource m_previousSource = nullptr;
    QxSoundRecorder m_previousRecorder;
};

TEST_F(StockAlertWndTest, ANoticeFromAnotherThreadOpensOneWindowOnThisThreadAndRings)
{
    CStockAlertWnd* window = Show(AddAlert(kAlertLastPrice, 30.0f));
    ASSERT_NE(window, nullptr);
    // The window must belong to the pumping thread, not to the worker that delivered the notice
    // and has already ended.
    EXPECT_EQ(GetWindowThreadProcessId(window->GetSafeHwnd(), nullptr), QxCurrentThreadId());
    CString caption;
    window->GetWindowText(caption);
    EXPECT_EQ(caption, "  Alert for ABC");
    EXPECT_TRUE(window->IsWindowVisible());
    EXPECT_NE(window->GetExStyle() & WS_EX_TOPMOST, 0u);
    EXPECT_EQ(m_sound.played, std::vector<CString>{GetAlarmSoundPath()});

    // The middle frame of the bell is drawn into the frame control, transparently. The swing is
    // stepped by hand, whatever the clock did meanwhile.
    window->KillTimer(kBellTimer);
    // Four steps at most: if the middle frame never comes up, the loop still ends and the
    // assertion after it reports the failure.
    for (int step = 0; step < 4 && window->Model().FrameIndex != 1; ++step)
        window->SendMessage(WM_TIMER, kBellTimer, 0);
    ASSERT_EQ(window->Model().FrameIndex, 1);
    // RDW_UPDATENOW paints before the call returns, so the pixels read below belong to the current
    // frame.
    window->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    const CRect bell = window->GetBellRect();
    HDC dc = ::GetDC(window->m_BellFrame.GetSafeHwnd());
    EXPECT_EQ(::GetPixel(dc, bell.left + 18, bell.top + 14), RGB(215, 165, 20));
    EXPECT_NE(::GetPixel(dc, bell.left + 1, bell.top + 1), RGB(255, 0, 255)) << "magenta shows through";
    ::ReleaseDC(window->m_BellFrame.GetSafeHwnd(), dc);
}

TEST_F(StockAlertWndTest, TheGapFormHidesConditionAndValueUntilAnotherTypeIsChosen)
{
    CStockAlertWnd* window = Show(AddAlert(kAlertGappedUp, 0.0f));
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->m_ConditionList.IsWindowVisible());
    EXPECT_FALSE(window->m_ValueEdit.IsWindowVisible());
    EXPECT_FALSE(window->m_ThenStatic.IsWindowVisible());
    EXPECT_EQ(CaptionOf(window->m_IsStatic), "over Prior Close then");

    Select(*window, kAlertLastPrice);
    EXPECT_TRUE(window->m_ConditionList.IsWindowVisible());
    EXPECT_TRUE(window->m_ValueEdit.IsWindowVisible());
    EXPECT_EQ(CaptionOf(window->m_IsStatic), "is");

    // This type fixes the condition at entry 3 and takes no typed value, so the edit is disabled
    // rather than hidden.
    Select(*window, kAlertLow2);
    EXPECT_EQ(window->m_ConditionList.GetCurSel(), 3);
    EXPECT_FALSE(window->m_ValueEdit.IsWindowEnabled());
}

TEST_F(StockAlertWndTest, NoSoundStopsTheRingingAtOnceAndStaysOff)
{
    CStockAlertWnd* window = Show(AddAlert(kAlertLastPrice, 30.0f));
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(m_sound.played.size(), 1u);
    window->OnNoSoundClicked();
    EXPECT_EQ(m_sound.stops, 1);
    // The default passed is 1, so reading 0 shows that the choice was really written to the
    // profile.
    EXPECT_EQ(GetProfileInt("Settings", "UseAlarmSound", 1), 0);
    // The minute's ring stays silent now, and closing stops nothing more.
    window->SendMessage(WM_TIMER, kRingTimer, 0);
    EXPECT_EQ(m_sound.played.size(), 1u);
    window->DestroyWindow();
    EXPECT_EQ(m_sound.stops, 1);

    // The next window starts silent.
    ASSERT_NE(Show(m_inv->GetAlert(0)->Id), nullptr);
    // Still the one ring of the first window, since the stored setting also silences a newly
    // opened one.
    EXPECT_EQ(m_sound.played.size(), 1u);
}

TEST_F(StockAlertWndTest, TheAlarmSoundPlaysTheWaveFileOnlyOnTheMachinesItIsMeantFor)
{
    const std::string wave = ::testing::TempDir() + "alert_alarm.wav";
    {
        // A RIFF header is enough to be a file that exists; nothing is heard offscreen.
        FILE* f = std::fopen(wave.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("RIFF\4\0\0\0WAVE", f);
        std::fclose(f);
    }
    CAlarmSoundOS os;
    os.Play(wave.c_str());
    os.Stop();
    ASSERT_EQ(m_sounds.size(), 2u);
    EXPECT_EQ(m_sounds[0].kind, QxSoundRequest::Play);
    EXPECT_EQ(m_sounds[0].sound, wave.c_str());
    // Only these two flags are checked; the request may carry others.
    EXPECT_EQ(m_sounds[0].flags & (SND_ASYNC | SND_FILENAME), SND_ASYNC | SND_FILENAME);
    EXPECT_EQ(m_sounds[1].kind, QxSoundRequest::Stop);

    // One past the limit, where neither Play nor Stop may reach the recorder. The index is put
    // back before the expectation, so later tests see 10 whatever the result.
    g_alertMachineIndex = kAlarmSoundVersionLimit + 1;
    os.Play(wave.c_str());
    os.Stop();
    g_alertMachineIndex = 10;
    EXPECT_EQ(m_sounds.size(), 2u);
    std::remove(wave.c_str());
}

TEST_F(StockAlertWndTest, DestroyingTheInvestmentClosesItsWindows)
{
    ASSERT_NE(Show(AddAlert(kAlertLastPrice, 30.0f)), nullptr);
    m_inv.reset();
    PumpUntilIdle();
    EXPECT_TRUE(m_windows.OpenWindows().empty());
}

TEST_F(StockAlertWndTest, EditAllAsksTheViewForTheEditorAndUpdateRearmsTheAlert)
{
    // A message-only window is enough to receive the request and never appears on screen.
    ASSERT_TRUE(m_notify.CreateEx(0, nullptr, "view", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr));
    m_inv->NotifyWnd = &m_notify;
    CStockAlertWnd* window = Show(AddAlert(kAlertLastPrice, 30.0f));
    ASSERT_NE(window, nullptr);
    window->OnEditAllClicked();
    PumpUntilIdle();
    ASSERT_EQ(m_notify.opened.size(), 1u);
    // The request carries 0 in wParam and the investment's handle in lParam.
    EXPECT_EQ(m_notify.opened[0].first, 0u);
    EXPECT_EQ(static_cast<InvestmentHandle>(m_notify.opened[0].second), m_inv->GetHandle());
    EXPECT_TRUE(m_windows.OpenWindows().empty()) << "Edit All closes the window";
    EXPECT_EQ(m_inv->GetAlert(0)->Fired, 1) << "only Update re-arms";

    window = Show(m_inv->GetAlert(0)->Id);
    ASSERT_NE(window, nullptr);
    // The leading dollar sign has to be accepted: the text becomes the alert value 32.25.
    window->m_ValueEdit.SetWindowText("$32.25");
    window->OnUpdateClicked();
    PumpUntilIdle();
    EXPECT_FLOAT_EQ(m_inv->GetAlert(0)->Value, 32.25f);
    EXPECT_EQ(m_inv->GetAlert(0)->Fired, 0);
    EXPECT_TRUE(m_windows.OpenWindows().empty());
}

} // namespace
