// The main frame with the list view and its document: the smallest size, the tray icon standing in
// for a minimised window, the stored placement, and the orderly close with its bounded retries.
#include "fetchdesk/FetchdeskFrame.h"

#include <gtest/gtest.h>

#include "fetchdesk/FetchdeskDoc.h"
#include "fetchdesk/FetchdeskResource.h"
#include "fetchdesk/FetchdeskSettings.h"
#include "fetchdesk/FetchdeskStartup.h"
#include "fetchdesk/FetchdeskView.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/Messages.h"
#include "platform/core/Process.h"
#include "platform/core/Registry.h"
#include "platform/core/tests/TempRegistry.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Menus.h"
#include "platform/gui/tests/WindowTestKit.h"
#include "platform/module/Profile.h"
#include "uilib/SystemTray.h"
#include "uilib/testing/FakeControlsDialogTest.h"

namespace {

// A list view whose IQFeed client never closes.
class StubbornView : public CFetchdeskView {
    // The document template creates the view from the runtime class that Open hands it, which
    // needs a dynamically creatable class.
    DECLARE_DYNCREATE(StubbornView)
public:
    // Answers UM_FILECLOSING before the base class sees it, so the view reports a client that is
    // still closing however often it is asked. Other messages take their normal path.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == UM_FILECLOSING) return kClientClosing;
        return CFetchdeskView::WindowProc(message, wParam, lParam);
    }
};
IMPLEMENT_DYNCREATE(StubbornView, CFetchdeskView)

class FetchdeskFrameTest : public FakeControlsDialogTest {
protected:
    void SetUp() override
    {
        FakeControlsDialogTest::SetUp();
        // Gives the profile functions their place in the registry. The test of the software update
        // entry expects its key below this name.
        SetRegistryKey("Quarvex Tech");
    }
    void TearDown() override
    {
        // m_frame is not cleared when a test closes the window, so the handle is asked before the
        // pointer is used.
        if (m_frame && ::IsWindow(m_hwnd)) m_frame->DestroyWindow();
        // Messages left by the close are handled while the template still exists.
        PumpUntilIdle();
        m_template.reset();
        FakeControlsDialogTest::TearDown();
    }
    // The template makes the document, the frame and the view in one go, and the null path gives
    // an untitled document. A failed ASSERT leaves this function but not the test that called it.
    void Open(CRuntimeClass* view = RUNTIME_CLASS(CFetchdeskView))
    {
        m_template = std::make_unique<CSingleDocTemplate>(GetFetchdeskResourceHandle(), IDR_FD_FRAME,
                                                          RUNTIME_CLASS(CFetchdeskDoc),
                                                          RUNTIME_CLASS(CFetchdeskFrame), view);
        m_doc = dynamic_cast<CFetchdeskDoc*>(m_template->OpenDocumentFile(nullptr));
        ASSERT_NE(m_doc, nullptr);
        m_frame = dynamic_cast<CFetchdeskFrame*>(m_doc->Views().front()->GetParentFrame());
        ASSERT_NE(m_frame, nullptr);
        // The handle is kept apart from the frame so that Closed can still be asked once the
        // window is gone.
        m_hwnd = m_frame->m_hWnd;
        PumpUntilIdle();
    }
    bool Closed() const { return !::IsWindow(m_hwnd); }

    TempRegistry m_registry;
    std::unique_ptr<CSingleDocTemplate> m_template;
    CFetchdeskDoc* m_doc = nullptr;
    CFetchdeskFrame* m_frame = nullptr;
    HWND m_hwnd = nullptr;
};

TEST_F(FetchdeskFrameTest, TrackingBelowTheSmallestSizeIsRefused)
{
    Open();
    // The structure starts zeroed, so the smallest sizes read below were filled in by the frame
    // while it handled the message.
    MINMAXINFO info{};
    m_frame->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, 605);
    EXPECT_EQ(info.ptMinTrackSize.y, 540);
}

TEST_F(FetchdeskFrameTest, MinimisingHidesTheWindowBehindTheTrayIconAndRestoreBringsItBack)
{
    Open();
    m_frame->ShowWindow(SW_SHOW);
    // Icon and window take turns: the icon is hidden while the window shows, and the other way
    // round after minimising.
    CSystemTray* tray = m_frame->GetTrayIcon();
    ASSERT_NE(tray, nullptr);
    EXPECT_TRUE(tray->m_bHidden);
    m_frame->SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_FALSE(m_frame->IsWindowVisible());
    EXPECT_FALSE(tray->m_bHidden);
    m_frame->SendMessage(UM_TRAYRESTORE, 0, 0);
    EXPECT_TRUE(m_frame->IsWindowVisible());
    EXPECT_TRUE(tray->m_bHidden);
}

TEST_F(FetchdeskFrameTest, TheCaptionMenuKeepsMinimiseEnabledWhateverTheZoom)
{
    Open();
    m_frame->ShowWindow(SW_SHOW);
    // The popup is loaded separately from the resource and handed to the frame by message, so no
    // real menu has to be opened.
    const HMENU menu = ::LoadMenu(GetFetchdeskResourceHandle(), MAKEINTRESOURCE(IDR_FD_CAPTION_MENU));
    ASSERT_NE(menu, nullptr);
    const HMENU popup = ::GetSubMenu(menu, 0);
    ASSERT_NE(popup, nullptr);
    // GetMenuState returns -1 for a command that is not in the menu. That has all bits set,
    // MF_GRAYED too, so a missing item counts as not enabled.
    const auto enabled = [&](UINT command) {
        return !(::GetMenuState(popup, command, MF_BYCOMMAND) & MF_GRAYED);
    };
    for (const bool zoomed : {false, true}) {
        SCOPED_TRACE(zoomed);
        m_frame->ShowWindow(zoomed ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
        // Checked first, because the states expected below are derived from the zoom: maximise is
        // offered when not zoomed, restore when zoomed.
        ASSERT_EQ(m_frame->IsZoomed() != FALSE, zoomed);
        // Every item greyed first: the update pass alone decides.
        for (const UINT command : {SC_RESTORE, SC_MINIMIZE, SC_MAXIMIZE})
            ::EnableMenuItem(popup, command, MF_BYCOMMAND | MF_GRAYED);
        m_frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0);
        EXPECT_TRUE(enabled(SC_MINIMIZE));
        EXPECT_EQ(enabled(SC_MAXIMIZE), !zoomed);
        EXPECT_EQ(enabled(SC_RESTORE), zoomed);
    }
    ::DestroyMenu(menu);
}

TEST_F(FetchdeskFrameTest, TheToolbarCommandFollowsTheFramesOwnStateAlsoWhileHiddenInTheTray)
{
    Open();
    m_frame->ShowWindow(SW_SHOW);
    CControlBar* bar = m_frame->GetControlBar(AFX_IDW_TOOLBAR);
    ASSERT_NE(bar, nullptr);
    // The command goes to the frame but the check mark comes from the view, so the two must agree
    // on one state.
    CView* view = m_frame->GetActiveView();
    ASSERT_NE(view, nullptr);
    // The menu item's check mark, as the view's update handler sets it.
    const auto checked = [&] {
        // Keeps the value instead of changing a menu. It stays -1 when no handler sets it, which
        // fails the comparison with 0 as well as with 1.
        struct : CCmdUI {
            int check = -1;
            void SetCheck(int value) override { check = value; }
        } probe;
        probe.m_nID = ID_FD_VIEW_TOOLBAR;
        probe.DoUpdate(view, FALSE);
        return probe.check;
    };
    EXPECT_EQ(checked(), 1);
    // The second round runs with the frame in the tray. Each round switches the bar off and on
    // again, so the next one starts with it shown.
    for (const bool inTray : {false, true}) {
        SCOPED_TRACE(inTray);
        if (inTray) m_frame->SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
        m_frame->SendMessage(WM_COMMAND, ID_FD_VIEW_TOOLBAR, 0);
        EXPECT_FALSE(m_frame->IsToolBarShown());
        EXPECT_EQ(checked(), 0);
        // The bar's own style bit is read: IsWindowVisible is false for a child of a hidden frame,
        // so it could not tell the two states apart in the second round.
        EXPECT_FALSE(bar->GetStyle() & WS_VISIBLE);
        EXPECT_EQ(m_frame->m_pPopupImageBar, nullptr) << "the menus take no images from a hidden bar";
        m_frame->SendMessage(WM_COMMAND, ID_FD_VIEW_TOOLBAR, 0);
        EXPECT_TRUE(m_frame->IsToolBarShown());
        EXPECT_EQ(checked(), 1);
        EXPECT_TRUE(bar->GetStyle() & WS_VISIBLE);
        EXPECT_EQ(m_frame->m_pPopupImageBar, bar);
    }
}

TEST_F(FetchdeskFrameTest, AStoredMaximisedPlacementRestoresMaximisedAndAShortOneIsIgnored)
{
    // The placement is stored as the raw structure of 44 bytes, so its size must match the size
    // the settings expect. The 40 bytes tried below are the same structure cut short by four.
    static_assert(sizeof(WINDOWPLACEMENT) == fdsettings::kPlacementBytes);
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    placement.showCmd = SW_SHOWMAXIMIZED;
    placement.rcNormalPosition = {40, 30, 700, 620};
    for (const UINT bytes : {UINT{40}, UINT{44}}) {
        SCOPED_TRACE(bytes);
        // Stored before Open, so that the new frame finds it.
        ASSERT_TRUE(WriteProfileBinary(fdsettings::kSection, fdsettings::kMainWndPos,
                                       reinterpret_cast<const BYTE*>(&placement), bytes));
        Open();
        m_frame->ActivateFrame(SW_SHOW);
        // With 44 bytes the frame comes up maximised although SW_SHOW does not ask for it, and
        // with 40 it comes up in its normal state.
        EXPECT_EQ(m_frame->IsZoomed() != FALSE, bytes == 44);
        // Ended inside the loop, because the next round opens a new frame and a new template.
        m_frame->DestroyWindow();
        m_template.reset();
    }
}

TEST_F(FetchdeskFrameTest, WithoutAClientTheCloseIsImmediateAndPromptsOnce)
{
    Open();
    // Without the flag there would be nothing to save and so no prompt to count. IDNO lets the
    // close go on without saving.
    m_doc->SetModifiedFlag(TRUE);
    ScopedMessageBoxRecorder boxes({IDNO});
    m_frame->SendMessage(WM_CLOSE, 0, 0);
    PumpUntilIdle();
    EXPECT_TRUE(Closed());
    EXPECT_EQ(boxes.Count(), 1u);
}

TEST_F(FetchdeskFrameTest, AClientThatNeverClosesHidesTheWindowAtOnceAndClosesOnTheFifthRetry)
{
    Open(RUNTIME_CLASS(StubbornView));
    m_frame->ShowWindow(SW_SHOW);
    m_doc->SetModifiedFlag(TRUE);
    ScopedMessageBoxRecorder boxes({IDNO});
    // The first close asks about saving, hides the window and counts 1, but the frame lives on
    // because the view still reports a closing client.
    m_frame->SendMessage(WM_CLOSE, 0, 0);
    EXPECT_FALSE(m_frame->IsWindowVisible());
    EXPECT_EQ(m_frame->GetCloseCount(), 1);
    // The frame must exist before each tick and be gone after the last one, so closing a retry too
    // early fails as well as closing too late.
    for (int retry = 1; retry <= CFetchdeskFrame::kMostCloseRetries; ++retry) {
        ASSERT_FALSE(Closed()) << "retry " << retry;
        // The timer's tick posts the close again.
        m_frame->SendMessage(WM_TIMER, CFetchdeskFrame::kCloseTimer, 0);
        // The tick posts the close rather than sending it, so the queue has to run before the
        // result can be seen.
        PumpUntilIdle();
    }
    EXPECT_TRUE(Closed());
    EXPECT_EQ(boxes.Count(), 1u) << "the save prompt comes once, also across the retries";
}

TEST_F(FetchdeskFrameTest, EveryStartWritesTheSoftwareUpdateEntryAlsoWithoutAnUpdater)
{
    ScopedMessageBoxRecorder boxes;
    for (int start = 0; start < 2; ++start) {
        // The stale value is put back before each start, which shows that the entry is rewritten
        // and not just created when missing.
        WriteProfileString(fdstartup::kUpdateSection, fdstartup::kUpdateEntry, "stale");
        ApplyWaitingUpdate();
        const CString entry = GetProfileString(fdstartup::kUpdateSection, fdstartup::kUpdateEntry, "");
        // 20 is the length of "Fetchdesk;Fetch Desk", the file name and the display name with a
        // semicolon between them.
        EXPECT_TRUE(entry.Right(20) == "Fetchdesk;Fetch Desk") << entry.str();
        EXPECT_EQ(entry.Find('/'), 0) << "the program's own folder comes first";
    }
    EXPECT_EQ(boxes.Count(), 0u) << "a missing updater says nothing";

    // The updater reads the numbered QXAUFile values, as REG_SZ, of every key below the maker's;
    // the entry names the same file as the main program's registration for this program.
    const std::string key = (GetAppRegistryKeyPath() + "\\" + fdstartup::kUpdateSection).str();
    // rfind with start 0 can match at the very front alone, so this tests for the prefix.
    ASSERT_EQ(key.rfind("Software\\Quarvex Tech\\", 0), 0u) << key;
    char value[260] = {};
    DWORD type = 0, size = sizeof value;
    // Any type is accepted here, so that a wrong one shows in the check of the type and not as a
    // failed read.
    ASSERT_EQ(RegGetValue(HKEY_CURRENT_USER, key.c_str(), "QXAUFile1", RRF_RT_ANY, &type, value, &size),
              ERROR_SUCCESS)
        << key;
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    // Everything up to and including the last slash of the running program's path is its folder:
    // /a/b/tool gives /a/b/.
    const CString program = GetProgramFile();
    EXPECT_EQ(std::string(value),
              (program.Left(program.ReverseFind('/') + 1) + "Fetchdesk;Fetch Desk").str());
}

} // namespace
