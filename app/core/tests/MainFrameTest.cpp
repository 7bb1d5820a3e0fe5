/*
 * Covers the main frame from construction to destruction: the screen checks, the tool bars, the
 * caption, the colours, help, and the window placement. Most tests write settings first and then
 * call Make, because the frame reads them while it is being created. The screen checks may end the
 * process, so they run in a child process and are judged by its exit code and stderr. The colour
 * test looks at the values stored in the bars and also at the pixels they painted.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/core/tests/MainFrameTestKit.h"
#include "foundation/net/ServiceHosts.h"
#include "foundation/system/RegistryAccess.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/tests/HangGuard.h"
#include "platform/core/tests/ProcessTestSupport.h"
#include "platform/gui/Surface.h"
#include "platform/module/App.h"
#include "uilib/ColorScheme.h"
#include "uilib/ControlAppearance.h"
#include "uilib/SystemTray.h"

using namespace mainframe_test;

namespace {

// The text as an extended regular expression that matches only itself.
std::string Literal(const std::string& text)
{
    // Puts a backslash before each character with a special meaning, so "1)" becomes "1\)".
    // Without this, the brackets and full stops in the box texts would be read as operators.
    std::string out;
    for (char c : text) {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) out += '\\';
        out += c;
    }
    return out;
}

// Builds a frame on the given screen and work area; the box's text goes to stderr.
void ConstructOnScreen(int width, int height, const RECT& work)
{
    // Screen and work area are set before the frame is built, since the constructor checks them.
    // Nothing is put back, as the process ends here either way.
    QxSetSystemMetric(SM_CXSCREEN, width);
    QxSetSystemMetric(SM_CYSCREEN, height);
    QxSetWorkArea(work);
    // Replaces the real box, which would wait for a user. The square brackets mark both ends of
    // the text, so the expected pattern has to match all of it.
    SetMessageBoxHook([](const MessageBoxCall& call) {
        fprintf(stderr, "[%s]", call.text.GetString());
        return IDOK;
    });
    RecordingHost host;
    CMainFrame frame(&host);
    // Reached only if the constructor returns, which means the room was large enough.
    fprintf(stderr, "constructed");
    std::fflush(nullptr);
    // Exit code 0 tells this end from the constructor's own exit with 1. _Exit runs no destructors
    // and need not write out buffered streams, hence the flush before it.
    std::_Exit(0);
}

const char* const kResolutionText =
    "ZEVA requires a minimum resolution of 800x600\nto operate. Please increase your "
    "screen\nresolution and restart ZEVA.";
const char* const kWorkAreaText =
    "ZEVA requires a minimum work area of 740x540 to\noperate. There appears to be to many docked "
    "toolbars\non "
    "the desktop decreasing your usable work area.  Either\n1) Increase your screen resolution\n2) Decrease "
    "the "
    "width/height of your toolbars\n3) Auto-Hide the toolbars\n4) Remove the toolbars\n\nthen restart ZEVA.";

// A pixel of a bar, as its surface holds it.
COLORREF BarPixel(CControlBar& bar, int x, int y)
{
    // Shows what was last painted, so pending paint messages must be pumped before a pixel is
    // read.
    return QxWindowSurface(bar.m_hWnd)->Pixel(x, y);
}

} // namespace

using MainFrameDeathTest = MainFrameTest;

TEST_F(MainFrameDeathTest, TooSmallAScreenOrWorkAreaEndsTheProgramAsAFailedStart)
{
    // In this style the child starts the test program afresh and runs this test up to the
    // statement, instead of carrying on from a fork of a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The 700-wide work area is also under its minimum of 740, yet the resolution text is the one
    // expected: the screen is checked first.
    EXPECT_EXIT(ConstructOnScreen(700, 600, RECT{0, 0, 700, 570}), ::testing::ExitedWithCode(1),
                "\\[" + Literal(kResolutionText) + "\\]");
    // The screen is just large enough here; the work area fails by its height alone, 500 against
    // 540.
    EXPECT_EXIT(ConstructOnScreen(800, 600, RECT{0, 0, 800, 500}), ::testing::ExitedWithCode(1),
                "\\[" + Literal(kWorkAreaText) + "\\]");
    // The smallest room that is enough.
    EXPECT_EXIT(ConstructOnScreen(800, 600, RECT{0, 0, 740, 540}), ::testing::ExitedWithCode(0),
                "constructed");
}

TEST_F(MainFrameTest, CreationBuildsTheBarsFromTheSettings)
{
    struct Case {
        int stdBar, smallBar, toolBar;
        bool stdVisible, smallVisible, toolVisible;
    };
    // The small bar is hidden whenever the standard one shows.
    const Case cases[] = {
        {1, 1, 0, true, false, false}, {0, 1, 1, false, true, true}, {0, 0, 0, false, false, false}};
    for (const Case& c : cases) {
        // The settings have to be written before Make, which creates the bars from them.
        WriteProfileInt("Settings", "ShowZEVAStdBar", c.stdBar);
        WriteProfileInt("Settings", "ShowZEVAStdSmallBar", c.smallBar);
        WriteProfileInt("Settings", "ShowZEVAToolBar", c.toolBar);
        TestFrame* frame = Make();
        ASSERT_NE(frame, nullptr);
        // Names the row in failure messages: "settings 110" is the first one.
        const std::string at =
            "settings " + std::to_string(c.stdBar) + std::to_string(c.smallBar) + std::to_string(c.toolBar);
        EXPECT_EQ(frame->m_wndStdBar.GetDlgCtrlID(), AFX_IDW_TOOLBAR) << at;
        EXPECT_TRUE(frame->m_wndStdBar.GetBarStyle() & CBRS_ALIGN_TOP) << at;
        EXPECT_TRUE(frame->m_wndStdSmallBar.GetBarStyle() & CBRS_ALIGN_TOP) << at;
        EXPECT_TRUE(frame->m_wndToolBar.GetBarStyle() & CBRS_ALIGN_LEFT) << at;
        // Comparing with 0 turns the BOOL into a bool that can be set against the expected one.
        EXPECT_EQ(frame->m_wndStdBar.IsWindowVisible() != 0, c.stdVisible) << at;
        EXPECT_EQ(frame->m_wndStdSmallBar.IsWindowVisible() != 0, c.smallVisible) << at;
        EXPECT_EQ(frame->m_wndToolBar.IsWindowVisible() != 0, c.toolVisible) << at;
        EXPECT_EQ(frame->m_wndStatusBar.GetDlgCtrlID(), AFX_IDW_STATUS_BAR);
        EXPECT_EQ(frame->m_wndStatusBar.GetItemID(1), static_cast<UINT>(ID_INDICATOR_DATASTATUS));
        EXPECT_EQ(frame->m_wndStatusBar.GetItemID(4), static_cast<UINT>(ID_INDICATOR_CLOCK));
        // Ends this frame before the next row changes the settings and makes another.
        frame->DestroyWindow();
        PumpUntilIdle();
    }
}

TEST_F(MainFrameTest, AStandardBarThatCannotBeMadeFailsTheCreationASmallOneDoesNot)
{
    // The id names the bar whose creation is made to fail.
    EXPECT_EQ(Make(IDR_STDBAR, FALSE), nullptr);
    TestFrame* frame = Make(IDR_SMALLBAR);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->m_wndStdSmallBar.m_hWnd, nullptr);
    EXPECT_NE(frame->m_wndStdBar.m_hWnd, nullptr);
    // Showing a bar without a window only keeps the flag.
    frame->ShowZEVAStdSmallBar(TRUE);
    EXPECT_TRUE(frame->m_bShowStdSmallBar);
}

TEST_F(MainFrameTest, ShowingOneStandardBarHidesTheOtherAndEveryCallWritesItsSetting)
{
    TestFrame* frame = Make();
    ASSERT_NE(frame, nullptr);
    frame->ShowZEVAStdSmallBar(TRUE);
    EXPECT_TRUE(frame->m_wndStdSmallBar.IsWindowVisible());
    EXPECT_FALSE(frame->m_wndStdBar.IsWindowVisible());
    // 7 is what the read returns for a missing value, so a 0 or 1 proves that the setting was
    // written.
    EXPECT_EQ(GetProfileInt("Settings", "ShowZEVAStdBar", 7), 0u);
    EXPECT_EQ(GetProfileInt("Settings", "ShowZEVAStdSmallBar", 7), 1u);
    // Follows whichever of the two standard bars is showing, and is null when neither is.
    EXPECT_EQ(frame->m_pPopupImageBar, &frame->m_wndStdSmallBar);

    frame->ShowZEVAStdBar(TRUE);
    EXPECT_TRUE(frame->m_wndStdBar.IsWindowVisible());
    EXPECT_FALSE(frame->m_wndStdSmallBar.IsWindowVisible());
    EXPECT_EQ(GetProfileInt("Settings", "ShowZEVAStdSmallBar", 7), 0u);
    EXPECT_EQ(frame->m_pPopupImageBar, &frame->m_wndStdBar);

    // Hiding the standard bar shows nothing in its place.
    frame->ShowZEVAStdBar(FALSE);
    EXPECT_FALSE(frame->m_wndStdBar.IsWindowVisible());
    EXPECT_FALSE(frame->m_wndStdSmallBar.IsWindowVisible());
    EXPECT_EQ(GetProfileInt("Settings", "ShowZEVAStdBar", 7), 0u);
    EXPECT_EQ(frame->m_pPopupImageBar, nullptr);

    frame->ShowZEVAToolBar(TRUE);
    EXPECT_TRUE(frame->m_wndToolBar.IsWindowVisible());
    EXPECT_EQ(GetProfileInt("Settings", "ShowZEVAToolBar", 7), 1u);
    frame->ShowZEVAToolBar(FALSE);
    EXPECT_FALSE(frame->m_wndToolBar.IsWindowVisible());
    EXPECT_EQ(GetProfileInt("Settings", "ShowZEVAToolBar", 7), 0u);
}

TEST_F(MainFrameTest, DocumentTitlesMakeTheCaptionSuffixAndTheTrayTip)
{
    // portfolio tells which of the two titles the text replaces: TRUE the portfolio's, FALSE the
    // prediction file's.
    struct Step {
        const char* text;
        BOOL portfolio;
        const char* suffix;
        const char* tip;
    };
    // The steps build on each other, as a call replaces one title and keeps the other: "Mine" in
    // the third step gives "Mine [Growth.nnf]" because the file name is still set. "Untitled"
    // appears only while both are empty. The tip puts the two titles on separate lines and drops
    // the brackets when both are there.
    const Step steps[] = {
        {"", TRUE, "Untitled", "ZEVA\nUntitled"},
        {"Growth.nnf", FALSE, "[Growth.nnf]", "ZEVA\n[Growth.nnf]"},
        {"Mine", TRUE, "Mine [Growth.nnf]", "ZEVA\nMine\nGrowth.nnf"},
        {"", FALSE, "Mine", "ZEVA\nMine"},
        {"Smith & Sons", TRUE, "Smith && Sons", "ZEVA\nSmith && Sons"},
        // A title that holds "&&" is kept as it is, single ampersands too.
        {"A&&B & C", TRUE, "A&&B & C", "ZEVA\nA&&B & C"},
        {"", TRUE, "Untitled", "ZEVA\nUntitled"},
    };
    TestFrame* frame = Make();
    ASSERT_NE(frame, nullptr);
    for (const Step& s : steps) {
        frame->SetDocumentTitle(s.text, s.portfolio);
        EXPECT_EQ(frame->m_strTitleSuffix, CString(s.suffix)) << s.text;
        EXPECT_STREQ(frame->m_pTrayIcon->m_tnd.szTip, s.tip) << s.text;
    }
}

TEST_F(MainFrameTest, ALongPredictionFileNameIsShortenedInsideItsBrackets)
{
    TestFrame* frame = Make();
    ASSERT_NE(frame, nullptr);
    frame->SetWindowPos(nullptr, 0, 0, 800, 600, SWP_NOZORDER);
    const std::string name = "/home/user/Predictions/" + std::string(120, 'x') + "/Long Prediction File.nnf";
    // Has to exist before the caption is painted, as the shown text is taken from its records.
    qxtest::TextRecorder recorder;
    frame->SetDocumentTitle(name.c_str(), FALSE);
    // A wParam of 1 asks for the whole window frame to be painted, caption included.
    frame->SendMessage(WM_NCPAINT, 1, 0);
    PumpUntilIdle();
    CString shown;
    for (const auto& r : recorder.records)
        if (r.text.Find("ZEVA - [") == 0) shown = r.text;
    ASSERT_FALSE(shown.IsEmpty());
    // The name is shortened before the bracket is added; cutting the finished caption could lose
    // the bracket.
    EXPECT_EQ(shown.Right(1), "]");
    EXPECT_GE(shown.Find("..."), 0) << shown.GetString();
    EXPECT_LT(shown.GetLength(), static_cast<int>(name.size()));
}

TEST_F(MainFrameTest, TwoTitlesThatMeasureNothingShareTheRoomWithoutDividingByZero)
{
    TestFrame* frame = Make();
    ASSERT_NE(frame, nullptr);
    // Not empty, so both titles count as present, but with no width to share the room by.
    const char* zeroWidth = "\xE2\x80\x8B"; // a zero-width space
    frame->SetDocumentTitle(zeroWidth, TRUE);
    frame->SetDocumentTitle(zeroWidth, FALSE);
    qxtest::MemoryCanvas canvas(400, 40);
    CDC* dc = CDC::FromHandle(canvas.dc());
    const CString expected = CString("ZEVA - ") + zeroWidth + " [" + zeroWidth + "]";
    // The text passed in has no effect: the caption is put together from the two stored titles.
    EXPECT_EQ(frame->CompactCaptionText(dc, "ignored", 300, DT_SINGLELINE), expected);
    // A room smaller than the prefix counts as none: the titles are not grown past it.
    const CString tight = frame->CompactCaptionText(dc, "ignored", 5, DT_SINGLELINE);
    EXPECT_EQ(tight.Find("ZEVA - "), 0);
}

TEST_F(MainFrameTest, ANewColourSchemeRecoloursTheThreeBarsAndNoChangePaintsNothing)
{
    // The tools bar must be showing, since its pixels are read further down.
    WriteProfileInt("Settings", "ShowZEVAToolBar", 1);
    TestFrame* frame = Make();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->m_wndStdBar.m_crBackground, frame->m_ColorScheme.Light) << "coloured at creation";

    const CColorScheme old = frame->m_ColorScheme;
    // Counts the builds of the frame's images; it stands still when the scheme has not changed.
    const int paints = frame->m_nFrameImageBuilds;
    frame->ApplyBarColors(TRUE);
    EXPECT_EQ(frame->m_nFrameImageBuilds, paints) << "no change repaints nothing";

    CRegKeyExt reg(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.WriteDWORD(kControlsKey, "BaseColor", RGB(40, 120, 60), TRUE));
    // Built after the registry value is written, so that it takes up the new base colour just as
    // the frame does.
    CColorScheme expected(0.8, 0.6);
    expected.Build(0, nullptr);
    frame->ApplyBarColors(TRUE);
    PumpUntilIdle();
    for (CCustToolBar* bar : {&frame->m_wndStdBar, &frame->m_wndToolBar, &frame->m_wndStdSmallBar})
        EXPECT_EQ(bar->m_crBackground, expected.Light);
    // The hot and pressed colours lie between the same two shades, with weights of 0.25 and 0.75.
    EXPECT_EQ(frame->m_wndStdBar.m_crHot, BlendColors(expected.Lightest, expected.Lighter, 0.25));
    EXPECT_EQ(frame->m_wndStdBar.m_crPressed, BlendColors(expected.Lightest, expected.Lighter, 0.75));
    EXPECT_EQ(frame->m_wndStdBar.m_crHotFrame, expected.Base);
    EXPECT_EQ(frame->m_wndStdSmallBar.m_crHotGradient, expected.Base);
    // The tools bar gets the new background but has no hot colour of its own.
    EXPECT_EQ(frame->m_wndToolBar.m_crHot, CLR_INVALID);

    // The bars paint the new colours: below its buttons the tools bar ends in Light, and a hot button
    // is highlighted.
    PumpUntilIdle();
    // Allows a difference of 12 in each channel: 100 matches 112 but not 113.
    auto near = [](COLORREF a, COLORREF b) {
        return std::abs(GetRValue(a) - GetRValue(b)) <= 12 && std::abs(GetGValue(a) - GetGValue(b)) <= 12 &&
               std::abs(GetBValue(a) - GetBValue(b)) <= 12;
    };
    CRect client;
    frame->m_wndToolBar.GetClientRect(&client);
    const COLORREF toolsTop = BarPixel(frame->m_wndToolBar, client.Width() / 2, client.bottom - 3);
    EXPECT_TRUE(near(toolsTop, expected.Light)) << std::hex << toolsTop;
    // The old colour has to be ruled out as well, or two similar schemes could pass within the
    // tolerance.
    EXPECT_FALSE(near(toolsTop, old.Light)) << std::hex << toolsTop;
    CRect button;
    frame->m_wndStdBar.GetItemRect(0, &button);
    // Moving the mouse to the middle of the first button makes it hot; the pump afterwards lets
    // the bar paint it.
    frame->m_wndStdBar.SendMessage(WM_MOUSEMOVE, 0,
                                   MAKELPARAM(button.CenterPoint().x, button.CenterPoint().y));
    PumpUntilIdle();
    EXPECT_EQ(frame->m_wndStdBar.m_nHotButton, 0);
    const CRect& hotRect = frame->m_wndStdBar.m_rcHot;
    // Just inside the corner of the highlight, clear of its edge, which has a colour of its own.
    const COLORREF hot = BarPixel(frame->m_wndStdBar, hotRect.left + 2, hotRect.top + 1);
    EXPECT_TRUE(near(hot, frame->m_wndStdBar.m_crHot)) << std::hex << hot;
}

TEST_F(MainFrameTest, HelpContextsAreRemapped)
{
    struct Case {
        DWORD_PTR from, to;
    };
    // The rows test the edges of a range: 35100 and 35250 both become 0x1809B, while 35251 passes
    // unchanged. 36000, 36500 and 38000 share one target, and contexts such as 0x100 stay as they
    // are.
    const Case cases[] = {{0x200D9, 0x20193}, {36500, 0x19490}, {36000, 0x19490}, {38000, 0x19490},
                          {35100, 0x1809B},   {35250, 0x1809B}, {35251, 35251},   {0x100, 0x100}};
    for (const Case& c : cases)
        EXPECT_EQ(CMainFrame::RemapHelpContext(c.from), c.to) << c.from;
}

TEST_F(MainFrameTest, OnlineTutorialsOpenTheWebLinkOtherwiseTheLocalHelpPage)
{
    namespace fs = std::filesystem;
    // The process id keeps test processes running side by side out of each other's files.
    const fs::path root = fs::path(testing::TempDir()) / ("mainframehelp-" + std::to_string(getpid()));
    fs::create_directories(root / "ZEVA");
    qxtest::WriteFile((root / "ZEVA" / "35000.html").string(), "topic");
    qxtest::WriteFile((root / "ZEVA" / "35001.html").string(), "topic");
    const std::string opener = (root / "opener").string();
    qxtest::WriteRecordingScript(opener);
    // The recording script takes the place of the program that opens links and pages, so no
    // browser starts and its arguments can be read.
    setenv("QX_OPENER", opener.c_str(), 1);
    CRegKeyExt reg(HKEY_CURRENT_USER);
    // Points the portal host at a local address; the expected link below begins with it.
    ASSERT_TRUE(reg.WriteString(QX_SERVICE_HOSTS_KEY, GetServiceHostName(HOST_PORTAL_SCREENER),
                                "http://127.0.0.1:9", TRUE));
    CWinApp app;
    app.m_strHelpFilePath = (root / "ZEVA.chm").string().c_str();
    // Points into the string above, so that string must not change while the pointer is in use.
    app.m_pszHelpFilePath = app.m_strHelpFilePath;
    TestFrame* frame = Make();
    ASSERT_NE(frame, nullptr);
    const auto opened = [&](DWORD_PTR context) {
        // The previous record is removed first; otherwise the wait would end at once on the
        // arguments of the last call.
        fs::remove(opener + ".argc");
        frame->HtmlHelp(context, HH_HELP_CONTEXT);
        // The opener runs as a separate process, so its record may appear some time after HtmlHelp
        // returns.
        EXPECT_TRUE(qxtest::WaitUntil([&] { return !qxtest::RecordedArgs(opener).empty(); }));
        const auto args = qxtest::RecordedArgs(opener);
        return args.empty() ? std::string() : args.front();
    };

    m_pm->m_bUseOnlineTutorials = TRUE;
    EXPECT_EQ(opened(35000), "http://127.0.0.1:9/stocks.html");
    // A topic without "http=" opens the local page.
    EXPECT_EQ(fs::path(opened(35001)).filename(), "35001.html");
    m_pm->m_bUseOnlineTutorials = FALSE;
    EXPECT_EQ(fs::path(opened(35000)).filename(), "35000.html");

    // The frame goes before the local app object whose help path it used.
    frame->DestroyWindow();
    PumpUntilIdle();
    // The environment belongs to the whole process, so later tests would otherwise still use the
    // script.
    unsetenv("QX_OPENER");
    fs::remove_all(root);
}

TEST_F(MainFrameTest, ThePlacementIsSavedByDestroyWindowAndRestoredByActivateFrame)
{
    TestFrame* frame = Make();
    ASSERT_NE(frame, nullptr);
    // A placement that fits the screen (800 x 800 offscreen) comes back as it was.
    frame->SetWindowPos(nullptr, 30, 40, 750, 550, SWP_NOZORDER);
    frame->DestroyWindow();
    PumpUntilIdle();
    std::vector<BYTE> stored;
    ASSERT_TRUE(GetProfileBinary("Settings", "MainWndPos", stored));
    EXPECT_EQ(stored.size(), sizeof(WINDOWPLACEMENT));

    TestFrame* again = Make();
    ASSERT_NE(again, nullptr);
    // A clearly different placement, so that a restore which did nothing would be noticed.
    again->SetWindowPos(nullptr, 0, 0, 850, 620, SWP_NOZORDER);
    again->ActivateFrame(SW_SHOWNORMAL);
    CRect r;
    again->GetWindowRect(&r);
    // The left and top edges plus the size set before: 30 + 750 = 780 and 40 + 550 = 590.
    EXPECT_EQ(r, CRect(30, 40, 780, 590));
    // -1 only shows the frame; the placement stays as it is.
    again->SetWindowPos(nullptr, 0, 0, 850, 620, SWP_NOZORDER);
    again->ActivateFrame(-1);
    again->GetWindowRect(&r);
    EXPECT_EQ(r, CRect(0, 0, 850, 620));
}

// Also run on a 1600 x 1000 screen scaled by 2 (an 800 x 500 desktop), QX_EXPECT_SCREEN naming it.
TEST_F(MainFrameTest, TheFirstAndARestoredPlacementLieInsideTheScreensWorkArea)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // When the variable is set, the test stops at once on any other screen, so a run meant for the
    // scaled desktop cannot pass on a different one.
    if (const char* expected = std::getenv("QX_EXPECT_SCREEN")) {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        ASSERT_EQ(std::to_string(screen.width()) + "x" + std::to_string(screen.height()), expected);
    }
    const CRect area(available.x(), available.y(), available.x() + available.width(),
                     available.y() + available.height());
    const auto inside = [&](CWnd& w) {
        CRect r;
        w.GetWindowRect(&r);
        CRect both;
        // The union equals the work area only if the window adds nothing to it; a window reaching
        // past any edge makes it larger.
        both.UnionRect(r, area);
        return ::testing::AssertionResult(both == area)
               << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ") in ("
               << area.left << ", " << area.top << ", " << area.right << ", " << area.bottom << ")";
    };
    // As the document template makes and first shows the main window.
    const auto showFirstTime = [&] {
        auto* frame = new TestFrame(&m_host);
        // Created without WS_VISIBLE, as ActivateFrame is to show it. EXPECT is used because a
        // failing ASSERT returns no value, which this lambda must do.
        EXPECT_TRUE(frame->Create(nullptr, "ZEVA", WS_OVERLAPPEDWINDOW, CFrameWnd::rectDefault));
        m_windows.push_back(frame->m_hWnd);
        frame->RecalcLayout();
        frame->ActivateFrame(-1);
        PumpUntilIdle();
        return frame;
    };

    TestFrame* frame = showFirstTime();
    EXPECT_TRUE(inside(*frame));
    // The status bar is checked by itself: at the bottom of the frame, it is what a frame too tall
    // for the screen would lose.
    EXPECT_TRUE(inside(frame->m_wndStatusBar));
    frame->DestroyWindow();
    PumpUntilIdle();

    // Stored on a larger screen, or before the desktop scaled.
    WINDOWPLACEMENT stored{};
    stored.length = sizeof stored;
    stored.showCmd = SW_SHOWNORMAL;
    // 1200 by 900, starting at 200, 300. On an 800 by 800 area it fits neither by size nor by
    // position.
    stored.rcNormalPosition = RECT{200, 300, 1400, 1200};
    ASSERT_TRUE(
        WriteProfileBinary("Settings", "MainWndPos", reinterpret_cast<const BYTE*>(&stored), sizeof stored));
    frame = showFirstTime();
    EXPECT_TRUE(inside(*frame));
    EXPECT_TRUE(inside(frame->m_wndStatusBar));
    CRect r;
    frame->GetWindowRect(&r);
    // As large as the room allows.
    EXPECT_EQ(r.Width(), std::min(1200, area.Width()));
    EXPECT_EQ(r.Height(), std::min(900, area.Height()));
    frame->DestroyWindow();
    PumpUntilIdle();
}

TEST_F(MainFrameTest, TheMinimumTrackingSizeComesFromTheSettings)
{
    WriteProfileInt("Settings", "MinXScreenSize", 760);
    TestFrame* frame = Make();
    ASSERT_NE(frame, nullptr);
    // Zeroed, so the values checked below must have been filled in by the frame.
    MINMAXINFO info{};
    frame->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, 760);
    // Only the width is written in this test; the height stays at 550.
    EXPECT_EQ(info.ptMinTrackSize.y, 550);
}
