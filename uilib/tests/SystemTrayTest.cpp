#include "uilib/SystemTray.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/Clock.h"
#include "platform/core/MessageMap.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/ImageList.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "platform/module/ModuleState.h"
#include "uilib/tests/BarsTestResource.h"

namespace {

constexpr int64_t kStart = 1'700'000'000;
constexpr UINT kIconId = IDR_TRAY_MENU; // the icon's id names its menu
constexpr UINT kNoMenuId = 7199;

// The notify window: forwards the icon's callback to the tray as the main frame does and notes
// what the tray tells it.
class NotifyWnd : public CWnd {
public:
    LRESULT OnTrayNotify(WPARAM wParam, LPARAM lParam)
    {
        return tray ? tray->OnTrayNotification(wParam, lParam) : 0;
    }
    LRESULT OnRestore(WPARAM, LPARAM)
    {
        ++restores;
        return 0;
    }
    LRESULT OnTip(WPARAM wParam, LPARAM)
    {
        if (!newTip.IsEmpty()) *reinterpret_cast<CString*>(wParam) = newTip;
        return 0;
    }
    CSystemTray* tray = nullptr;
    int restores = 0;
    CString newTip;
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(NotifyWnd, CWnd)
ON_MESSAGE(UM_TRAYNOTIFY, &NotifyWnd::OnTrayNotify)
ON_MESSAGE(UM_TRAYRESTORE, &NotifyWnd::OnRestore)
ON_MESSAGE(UM_TRAYTOOLTIP, &NotifyWnd::OnTip)
END_MESSAGE_MAP()

class SystemTrayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QxClearNotifyIconEvents();
        ASSERT_TRUE(m_notify.CreateEx(0, nullptr, "notify", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
        m_own = ::LoadIcon(AfxFindResourceHandle(), MAKEINTRESOURCE(IDI_TRAY_OWN));
        ASSERT_NE(m_own, nullptr);
    }
    void TearDown() override
    {
        m_notify.DestroyWindow();
        PumpUntilIdle();
        ::DestroyIcon(m_own);
    }
    void Make(CSystemTray& tray, UINT id = kIconId)
    {
        m_notify.tray = &tray;
        ASSERT_TRUE(tray.Create(&m_notify, UM_TRAYNOTIFY, "ZEVA", m_own, id));
        ASSERT_TRUE(tray.SetIconList(IDI_TRAY_FIRST, IDI_TRAY_LAST));
    }
    static HICON Shown()
    {
        const auto icons = QxNotifyIcons();
        return icons.empty() ? nullptr : icons.back().icon;
    }
    static void Tick(CSystemTray& tray) { tray.SendMessage(WM_TIMER, CSystemTray::kAnimationTimer, 0); }

    QxFixedNowScope m_clock{kStart};
    NotifyWnd m_notify;
    HICON m_own = nullptr;
};

} // namespace

TEST_F(SystemTrayTest, AddsModifiesWithACutTipAndDeletesOnDestruction)
{
    {
        CSystemTray tray;
        Make(tray);
        ASSERT_EQ(QxNotifyIcons().size(), 1u);
        EXPECT_EQ(QxNotifyIcons()[0].window, m_notify.m_hWnd);
        EXPECT_EQ(QxNotifyIcons()[0].tip, "ZEVA");
        EXPECT_EQ(tray.m_tnd.cbSize, sizeof(NOTIFYICONDATA));

        const std::string longTip(200, 'x');
        EXPECT_TRUE(tray.SetTooltipText(longTip.c_str()));
        EXPECT_EQ(QxNotifyIcons()[0].tip.GetLength(), 127);
    }
    EXPECT_TRUE(QxNotifyIcons().empty());
    const auto events = QxNotifyIconEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].message, NIM_ADD);
    EXPECT_EQ(events[1].message, NIM_MODIFY);
    EXPECT_EQ(events[2].message, NIM_DELETE);
}

TEST_F(SystemTrayTest, LoadsFiveFramesAndCyclesThemUntilStopped)
{
    CSystemTray tray;
    Make(tray);
    ASSERT_EQ(tray.m_Frames.size(), 5u);
    EXPECT_FALSE(tray.SetIconList(607, 603));
    EXPECT_EQ(tray.m_Frames.size(), 5u) << "a reversed range changes nothing";

    EXPECT_TRUE(tray.Animate(400, -1));
    EXPECT_TRUE(tray.m_bAnimating);
    for (int step = 0; step < 7; ++step) {
        QxAdvanceFixedNow(400'000);
        Tick(tray);
        EXPECT_EQ(Shown(), tray.m_Frames[static_cast<size_t>(step % 5)]) << "step " << step;
    }
    QxAdvanceFixedNow(3'600'000'000LL);
    Tick(tray);
    EXPECT_TRUE(tray.m_bAnimating) << "no end without a duration";

    EXPECT_TRUE(tray.StopAnimation());
    EXPECT_FALSE(tray.m_bAnimating);
    EXPECT_EQ(Shown(), m_own) << "the icon from before the animation comes back";
    EXPECT_EQ(tray.m_nInterval, -1);
}

TEST_F(SystemTrayTest, TheSameAnimationTwiceDoesNotRestart)
{
    CSystemTray tray;
    Make(tray);
    tray.Animate(400, 30);
    Tick(tray);
    Tick(tray);
    EXPECT_EQ(tray.m_nFrameIndex, 2);
    EXPECT_TRUE(tray.Animate(400, 30));
    EXPECT_EQ(tray.m_nFrameIndex, 2);
    tray.Animate(500, 30);
    EXPECT_EQ(tray.m_nFrameIndex, 0) << "other arguments start over";
}

TEST_F(SystemTrayTest, AHiddenAnimationResumesForItsRemainingTime)
{
    CSystemTray tray;
    Make(tray);
    tray.Animate(400, 10);
    QxAdvanceFixedNow(4'000'000);
    tray.HideIcon();
    EXPECT_TRUE(QxNotifyIcons().empty());
    EXPECT_FALSE(tray.m_bAnimating);
    Tick(tray); // a stray tick while hidden does nothing
    tray.ShowIcon();
    ASSERT_EQ(QxNotifyIcons().size(), 1u);
    EXPECT_TRUE(tray.m_bAnimating);
    EXPECT_EQ(tray.m_nDuration, 6);

    QxAdvanceFixedNow(6'000'000);
    Tick(tray);
    EXPECT_TRUE(tray.m_bAnimating) << "six seconds are not yet more than six";
    QxAdvanceFixedNow(1'000'000);
    Tick(tray);
    EXPECT_FALSE(tray.m_bAnimating);
    EXPECT_EQ(Shown(), m_own);
}

TEST_F(SystemTrayTest, AnAnimationThatEndedWhileHiddenDoesNotResume)
{
    // Shown again at 12 s, and at exactly the end: neither resumes, and hiding again changes nothing.
    for (const int64_t shownAt : {12, 10}) {
        CSystemTray tray;
        Make(tray);
        tray.Animate(400, 10);
        QxAdvanceFixedNow(4'000'000);
        tray.HideIcon();
        QxAdvanceFixedNow((shownAt - 4) * 1'000'000);
        tray.ShowIcon();
        EXPECT_FALSE(tray.m_bAnimating) << shownAt;
        tray.HideIcon();
        tray.ShowIcon();
        EXPECT_FALSE(tray.m_bAnimating) << shownAt;
        EXPECT_EQ(Shown(), m_own);
    }
}

TEST_F(SystemTrayTest, ARightClickShowsTheMenuOfTheIconsIdOnly)
{
    int popups = 0;
    QxSetModalHook([&](HWND) { ++popups; });
    {
        CSystemTray tray;
        Make(tray, kNoMenuId);
        EXPECT_TRUE(QxNotifyIconMouse(m_notify.m_hWnd, kNoMenuId, WM_RBUTTONUP));
        PumpUntilIdle();
        EXPECT_EQ(tray.OnTrayNotification(kNoMenuId, WM_RBUTTONUP), 0);
    }
    EXPECT_EQ(popups, 0);
    {
        CSystemTray tray;
        Make(tray, kIconId);
        EXPECT_EQ(tray.OnTrayNotification(kIconId, WM_RBUTTONUP), 1);
    }
    QxSetModalHook({});
    PumpUntilIdle();
    EXPECT_EQ(popups, 1);
}

TEST_F(SystemTrayTest, ClicksRestoreThroughTheNotifyWindow)
{
    CSystemTray tray;
    Make(tray);
    EXPECT_TRUE(QxNotifyIconMouse(m_notify.m_hWnd, kIconId, WM_LBUTTONUP));
    PumpUntilIdle();
    EXPECT_EQ(m_notify.restores, 0) << "a release restores only when clicks activate";
    tray.m_bClickActivates = TRUE;
    EXPECT_EQ(tray.OnTrayNotification(kIconId, WM_LBUTTONUP), 1);
    EXPECT_EQ(m_notify.restores, 1) << "sent at once";

    EXPECT_EQ(tray.OnTrayNotification(kIconId, WM_LBUTTONDBLCLK), 1);
    EXPECT_EQ(m_notify.restores, 1) << "a double click posts";
    PumpUntilIdle();
    EXPECT_EQ(m_notify.restores, 2);

    EXPECT_EQ(tray.OnTrayNotification(kIconId + 1, WM_LBUTTONUP), 0) << "another icon's id";
    EXPECT_EQ(tray.OnTrayNotification(kIconId, WM_KEYDOWN), 1);
}

TEST_F(SystemTrayTest, TipRefreshAsksTheNotifyWindow)
{
    CSystemTray tray;
    Make(tray);
    tray.m_bTipRefresh = TRUE;
    EXPECT_EQ(tray.OnTrayNotification(kIconId, WM_MOUSEMOVE), 0) << "an unchanged tip";
    m_notify.newTip = "ZEVA - 3 alerts";
    EXPECT_EQ(tray.OnTrayNotification(kIconId, WM_MOUSEMOVE), 1);
    EXPECT_EQ(QxNotifyIcons()[0].tip, "ZEVA - 3 alerts");
}
