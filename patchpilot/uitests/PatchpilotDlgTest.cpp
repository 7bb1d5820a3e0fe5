/*
 * Tests the updater's dialog inside this process, on a temporary registry and folder tree, by
 * sending it the timer and sizing messages that the system would send. One end of a socket pair
 * stands in for the client, so what the dialog posts to its client is read back as frames with
 * NextClientPost. Automate() attaches an automation proxy, which changes how the dialog starts up
 * and ends. The channel and the count of close firings belong to the process and carry over from
 * one test to the next.
 */
#include "patchpilot/PatchpilotDlg.h"

#include <sys/socket.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "patchpilot/AboutDlg.h"
#include "patchpilot/PatchpilotDlgAutoProxy.h"
#include "patchpilot/PatchpilotResource.h"
#include "platform/core/Clock.h"
#include "platform/core/Com.h"
#include "platform/core/LocalServer.h"
#include "platform/core/tests/ComTestSupport.h"
#include "platform/core/tests/TempRegistry.h"
#include "platform/gui/Surface.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/Windows.h"
#include "platform/gui/tests/OffscreenApplication.h"

namespace {

// An id of its own keeps this registration apart from the updater's real class.
constexpr CLSID kFakeChannelClass = QX_GUID("{5E0C1B7A-77D2-4F3B-8C51-0A9D3E6F2B41}");

// This process acts as the updater's own process for these tests: a channel whose client end the
// test reads, so that the dialog's posts to its client can be seen as frames.
int DlgTestClientEnd()
{
    // The static runs the set-up once, and later calls return the same descriptor. If the socket
    // pair cannot be made the result stays -1, and SetUp fails each test on it.
    static const int clientEnd = [] {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return -1;
        // The dialog's side of the pair is announced by its descriptor number in the environment,
        // which has to happen before the class is registered below.
        setenv(kLocalServerChannelVariable, std::to_string(fds[1]).c_str(), 1);
        QxSetClientGoneHandler([] {});
        IClassFactory* factory = CreatePatchpilotClassFactory();
        DWORD cookie = 0;
        CoRegisterClassObject(kFakeChannelClass, factory, CLSCTX_LOCAL_SERVER, REGCLS_SINGLEUSE, &cookie);
        // The registration holds its own reference to the factory, so the one from its creation is
        // given back. The cookie is not kept, and the class stays registered until the process
        // ends.
        factory->Release();
        return fds[0];
    }();
    return clientEnd;
}

// The next post the dialog sent its client.
UINT NextClientPost()
{
    // Each call takes one frame off the channel, so a test has to read the posts in the order they
    // were sent. A failed read and a frame of another kind both give 0.
    qxchannel::Frame frame;
    if (!qxchannel::ReadFrame(DlgTestClientEnd(), frame) || frame.kind != qxchannel::FrameKind::Post)
        return 0;
    return frame.message;
}

class PatchpilotDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_GE(DlgTestClientEnd(), 0);
        namespace fs = std::filesystem;
        TInstallFolders folders;
        for (const char* sub : {"bin", "lib/zeva", "share/zeva", "data"})
            fs::create_directories(fs::path(m_tree.Path()) / sub);
        folders.Programs = CString(m_tree.Path() + "/bin/");
        folders.Modules = CString(m_tree.Path() + "/lib/zeva/");
        folders.Program = CString(m_tree.Path() + "/share/zeva/");
        folders.CommonData = CString(m_tree.Path() + "/data/");
        m_dlg = std::make_unique<CPatchpilotDlg>(folders);
        ASSERT_TRUE(m_dlg->Create());
        // The tests run the timers themselves; the start-up timer would scan and go online.
        m_dlg->KillTimer(CPatchpilotDlg::kStartupTimer);
    }
    void TearDown() override
    {
        if (m_proxy) m_proxy->Release();
        // Some tests destroy the window or the whole dialog themselves, so both the object and its
        // window are checked first.
        if (m_dlg && m_dlg->GetSafeHwnd()) m_dlg->DestroyWindow();
        m_dlg.reset();
        PumpUntilIdle();
        // One test narrows the work area, which is a setting of the whole process; this puts it
        // back for the next.
        QxResetSystemTables();
    }
    // The proxy is not told which dialog it serves but finds it by itself, so the dialog from
    // SetUp must already exist. The reference taken here is released in TearDown.
    void Automate()
    {
        m_proxy = new CPatchpilotDlgAutoProxy();
        m_proxy->AddRef();
    }

    TempRegistry m_registry;
    comtest::TempDir m_tree;
    std::unique_ptr<CPatchpilotDlg> m_dlg;
    CPatchpilotDlgAutoProxy* m_proxy = nullptr;
};

TEST_F(PatchpilotDlgTest, TheDialogStaysHiddenUntilShownWithShowCommandFive)
{
    EXPECT_FALSE(m_dlg->IsWindowVisible());
    m_dlg->ShowWindow(SW_SHOW);
    EXPECT_FALSE(m_dlg->IsWindowVisible()) << "refused while the visible flag is 0";
    // SW_SHOWNORMAL (1) would show an ordinary window but leaves this one hidden. Only SW_SHOW (5)
    // sets the visible flag and shows the dialog.
    m_dlg->AutomationShowWindow(SW_SHOWNORMAL);
    EXPECT_FALSE(m_dlg->IsWindowVisible());
    m_dlg->AutomationShowWindow(SW_SHOW);
    EXPECT_TRUE(m_dlg->IsWindowVisible());
    EXPECT_EQ(m_dlg->m_bVisible, 1);
}

TEST_F(PatchpilotDlgTest, UnderAutomationTheStartupTimerOnlyDisablesUpdate)
{
    Automate();
    EXPECT_EQ(m_dlg->GetAutoProxy(), m_proxy);
    // Update is enabled first, so that finding it disabled afterwards proves the timer did it.
    m_dlg->m_Update.EnableWindow(TRUE);
    m_dlg->SendMessage(WM_TIMER, CPatchpilotDlg::kStartupTimer, 0);
    EXPECT_FALSE(m_dlg->m_Update.IsWindowEnabled());
    EXPECT_FALSE(m_dlg->IsWindowVisible());
    EXPECT_EQ(m_dlg->m_bVisible, 0);
    EXPECT_TRUE(m_dlg->Core().m_Files.empty()) << "no scan";
}

TEST_F(PatchpilotDlgTest, WithoutAClientWindowEndDialogEndsAtOnce)
{
    Automate();
    m_dlg->RequestEnd(1);
    EXPECT_EQ(m_dlg->GetEndResult(), 1);
}

TEST_F(PatchpilotDlgTest, WithAClientTheDialogHidesAsksToBeReleasedAndEndsAtTheFifteenthFiring)
{
    Automate();
    m_dlg->AutomationShowWindow(SW_SHOW);
    // The token need not name a real window, since the test looks only at the frames on the
    // channel; what matters is that one is set.
    m_dlg->SetClientToken(7);
    m_dlg->RequestEnd(1);
    EXPECT_FALSE(m_dlg->IsWindowVisible());
    EXPECT_EQ(NextClientPost(), static_cast<UINT>(UM_UPDATERRELEASE));
    // While the dialog waits for its client the end result stays -1. The 1 given to RequestEnd
    // shows up only when the dialog really ends.
    EXPECT_EQ(m_dlg->GetEndResult(), -1);
    // Each firing asks again; the fifteenth of the process ends the dialog without the rule.
    while (CPatchpilotDlg::GetCloseFirings() < CPatchpilotDlg::kCloseFirings - 1) {
        // The count is read from the class because it runs on for the whole process. Starting from
        // 0, the loop sends 14 firings, and the one after it is the fifteenth. Reading a post in
        // each round keeps the channel in step.
        m_dlg->SendMessage(WM_TIMER, CPatchpilotDlg::kCloseTimer, 0);
        ASSERT_EQ(m_dlg->GetEndResult(), -1);
        EXPECT_EQ(NextClientPost(), static_cast<UINT>(UM_UPDATERRELEASE));
    }
    m_dlg->SendMessage(WM_TIMER, CPatchpilotDlg::kCloseTimer, 0);
    EXPECT_EQ(m_dlg->GetEndResult(), 1);
    m_dlg->DestroyWindow();
    // The last firing sends no further request for release, so the next frame is already the one
    // for the destroyed window.
    EXPECT_EQ(NextClientPost(), static_cast<UINT>(UM_UPDATERDESTROYED));
}

TEST_F(PatchpilotDlgTest, TheWidthStaysFixedAndTheHeightWithinItsBounds)
{
    // The width is held at 441 and the height between 200 and 1000, and the edge that is not being
    // dragged stays put. In the second case the right edge stays at 700, so the left becomes 700 -
    // 441 = 259, and the height of 1990 is cut to 1000, which puts the bottom at 1010. In the last
    // case the bottom stays at 1500 and the top moves to 500.
    const struct {
        UINT side;
        RECT proposed;
        RECT held;
    } cases[] = {
        {WMSZ_BOTTOMRIGHT, {10, 10, 700, 100}, {10, 10, 451, 210}},
        {WMSZ_BOTTOMLEFT, {10, 10, 700, 2000}, {259, 10, 700, 1010}},
        {WMSZ_TOP, {10, 10, 451, 500}, {10, 10, 451, 500}},
        {WMSZ_TOPLEFT, {0, 0, 500, 1500}, {59, 500, 500, 1500}},
    };
    for (const auto& c : cases) {
        // The handler corrects the rectangle in place, so it gets a copy of the constant case.
        RECT r = c.proposed;
        m_dlg->SendMessage(WM_SIZING, c.side, reinterpret_cast<LPARAM>(&r));
        EXPECT_EQ(r.left, c.held.left) << c.side;
        EXPECT_EQ(r.top, c.held.top) << c.side;
        EXPECT_EQ(r.right, c.held.right) << c.side;
        EXPECT_EQ(r.bottom, c.held.bottom) << c.side;
    }
}

TEST_F(PatchpilotDlgTest, TheHeightFollowsTheRowsWithinItsBoundsAndTheWorkArea)
{
    // A height of 600 is below the dialog's own limit of 1000, so with many rows the work area is
    // the bound that takes effect.
    QxSetWorkArea(RECT{0, 0, 800, 600});
    std::vector<TUpdateFileInfo> files(3);
    for (size_t i = 0; i < files.size(); ++i)
        files[i].DisplayName.Format("File %d", static_cast<int>(i));
    m_dlg->FillFileList(files);
    m_dlg->ScanEnded();
    CRect window;
    m_dlg->GetWindowRect(&window);
    EXPECT_EQ(window.Width(), CPatchpilotDlg::kWidth);
    const int few = window.Height();
    EXPECT_GE(few, CPatchpilotDlg::kMinHeight);
    files.resize(60);
    m_dlg->FillFileList(files);
    m_dlg->ScanEnded();
    m_dlg->GetWindowRect(&window);
    EXPECT_GT(window.Height(), few);
    EXPECT_EQ(window.Height(), 600) << "held to the work area";
    // Limiting the window drops no rows; those that do not fit are reached by scrolling.
    EXPECT_EQ(m_dlg->m_List.GetItemCount(), 60);
}

TEST_F(PatchpilotDlgTest, TheFiveColumnsAreLockedAndRowsAlternateTheirColours)
{
    ASSERT_EQ(m_dlg->m_List.GetColumnCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(m_dlg->m_List.IsColumnLocked(i)) << i;
    // The colour goes by the row's index, even rows white and odd rows pale blue.
    EXPECT_EQ(m_dlg->GetRowColor(0), RGB(255, 255, 255));
    EXPECT_EQ(m_dlg->GetRowColor(1), RGB(224, 238, 255));
    EXPECT_EQ(m_dlg->m_Images.GetImageCount(), 3);
}

// Each heading shows whole in the header's bold font (the header draws it 6 pixels in from either
// side), and the columns together fit beside the list's vertical scroll bar.
TEST_F(PatchpilotDlgTest, EveryHeadingFitsItsColumnAndTheColumnsFitTheList)
{
    CHeaderCtrlExt* header = m_dlg->m_List.GetHeaderCtrlExt();
    ASSERT_NE(header, nullptr);
    const HDC dc = ::GetDC(header->m_hWnd);
    // The text must be measured in the header's own font; the DC's default font would give other
    // widths.
    const HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(header->SendMessage(WM_GETFONT)));
    int total = 0;
    for (int i = 0; i < 5; ++i) {
        char text[64] = {};
        HDITEM item{};
        item.mask = HDI_TEXT;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        ASSERT_TRUE(header->GetItem(i, &item));
        const int width = m_dlg->m_List.GetColumnWidth(i);
        SIZE size{};
        ::GetTextExtentPoint32(dc, text, static_cast<int>(std::strlen(text)), &size);
        // The 12 is the 6 pixels on both sides, so a heading 60 pixels wide needs a column of at
        // least 72.
        EXPECT_GE(width, size.cx + 12) << text;
        total += width;
    }
    ::SelectObject(dc, old);
    ::ReleaseDC(header->m_hWnd, dc);
    CRect client;
    m_dlg->m_List.GetClientRect(&client);
    // The bar's width is subtracted even though the list is empty here, because a long list brings
    // the bar up and the columns must still fit.
    EXPECT_LE(total, client.Width() - ::GetSystemMetrics(SM_CXVSCROLL));
}

TEST_F(PatchpilotDlgTest, TheTitleAndAboutTextsNameTheMakerWhenThereIsOne)
{
    EXPECT_EQ(m_dlg->GetScheme().Base, CPatchpilotDlg::kDefaultBase) << "product code -1";
    CString title;
    m_dlg->GetWindowText(title);
    EXPECT_EQ(title, "Program Updater v2.10");
    m_dlg->SetProductInfo(0, 361, 0);
    m_dlg->GetWindowText(title);
    EXPECT_EQ(title, "Quarvex Technologies Program Updater v2.10");
    EXPECT_EQ(m_dlg->Core().ProductVersion, 3.61);

    // The year is taken from the platform's clock and not written out, so the test does not go
    // stale. tm_year counts from 1900.
    const time_t now = static_cast<time_t>(QxNow());
    struct tm local {};
    localtime_r(&now, &local);
    const CString year = CString(std::to_string(local.tm_year + 1900).c_str());
    // With an empty maker the texts must close up, with no stray space before the program's name
    // or after the year.
    CAboutDlg plain("", -1);
    EXPECT_EQ(plain.MakeTitle(), "About Program Updater");
    EXPECT_EQ(plain.MakeVersionText(), "Program Updater\nVersion 2.10");
    EXPECT_EQ(plain.MakeCopyrightText(), "Copyright (C) " + year);
    CAboutDlg maker("Quarvex Technologies", 0);
    EXPECT_EQ(maker.MakeTitle(), "About Quarvex Technologies Program Updater");
    EXPECT_EQ(maker.MakeVersionText(), "Quarvex Technologies Program Updater\nVersion 2.10");
    EXPECT_EQ(maker.MakeCopyrightText(), "Copyright (C) " + year + " Quarvex Technologies");
}

// The largest difference of one channel between two colours.
int DlgColourDistance(COLORREF a, COLORREF b)
{
    // The byte values are promoted to int before subtracting, so a negative difference is possible
    // and abs is needed. For (0, 75, 100) and (10, 75, 90) the result is 10.
    return std::max({std::abs(GetRValue(a) - GetRValue(b)), std::abs(GetGValue(a) - GetGValue(b)),
                     std::abs(GetBValue(a) - GetBValue(b))});
}

TEST_F(PatchpilotDlgTest, WithoutAProductTheListHeaderRunsDownToTheBaseColour)
{
    // ShowWindow is refused while this flag is 0, so it is set directly, without going through
    // automation.
    m_dlg->m_bVisible = 1;
    m_dlg->ShowWindow(SW_SHOW);
    PumpUntilIdle();
    CHeaderCtrlExt* header = m_dlg->m_List.GetHeaderCtrlExt();
    ASSERT_TRUE(header);
    CRect client;
    header->GetClientRect(&client);
    // The header's face is a gradient that ends in the scheme's base colour at its bottom.
    auto bottom = [&] {
        // The rectangle's bottom is exclusive, so the last painted row is one above it.
        return QxWindowSurface(header->m_hWnd)->Pixel(client.Width() / 2 - 20, client.bottom - 1);
    };
    const COLORREF base = RGB(0, 75, 100);
    // The tolerance allows for a last row that comes close to the gradient's end colour without
    // quite reaching it.
    EXPECT_LE(DlgColourDistance(bottom(), base), 12) << std::hex << bottom();
    m_dlg->SetProductInfo(0, 361, 0);
    PumpUntilIdle();
    EXPECT_GT(DlgColourDistance(bottom(), base), 60) << "the product's colours replace it";
}

TEST_F(PatchpilotDlgTest, MembersCalledAfterTheDialogWentAnswerNothing)
{
    Automate();
    m_dlg->DestroyWindow();
    m_dlg.reset();
    // The dialog must clear the proxy's pointer as it goes, or the calls below would reach a
    // deleted object. The proxy lives on because the test holds a reference.
    EXPECT_EQ(m_proxy->m_pDialog, nullptr);
    VARIANT result;
    VariantInit(&result);
    const DISPID ids[] = {DISPID_PATCHPILOT_UpdateWaiting, DISPID_PATCHPILOT_NeedsUpdating,
                          DISPID_PATCHPILOT_UpdateAvailable, DISPID_PATCHPILOT_ScanForFiles};
    for (DISPID id : ids) {
        // Passing both flags lets one loop serve properties and methods alike. The call itself
        // still succeeds, and only its value is 0.
        ASSERT_EQ(DispatchInvoke(m_proxy, id, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &result), S_OK) << id;
        EXPECT_EQ(result.lVal, 0) << id;
        VariantClear(&result);
    }
    ASSERT_EQ(DispatchInvoke(m_proxy, DISPID_PATCHPILOT_UpdateWebsite, DISPATCH_PROPERTYGET, &result), S_OK);
    // SysStringLen gives 0 for a null string as well as for an empty one, so either answer passes.
    EXPECT_EQ(SysStringLen(result.bstrVal), 0u);
    VariantClear(&result);
    EXPECT_EQ(DispatchInvoke(m_proxy, DISPID_PATCHPILOT_EndDialog, DISPATCH_METHOD, nullptr), S_OK);
}

} // namespace
