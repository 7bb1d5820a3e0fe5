/*
 * Runs the application's form view inside an offscreen main frame and checks its layout, stored
 * settings, menus, colours and mouse handling. The fixture builds an application object, registers
 * fake view servers that write their calls to a shared log, and opens a document through a
 * single-document template, which makes the frame and the view together. A test then drives the
 * view with window messages or simulated mouse input and reads the outcome from control
 * rectangles, painted pixels, the profile settings and that log. Settings have to be written
 * before the document is opened, and the log is cleared just before the action whose calls are to
 * be counted.
 */
#include "app/core/ZEVAView.h"

#include <gtest/gtest.h>

#include "foundation/system/ServerCreation.h"
#include "platform/core/MessageBoxHook.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/core/MainFrame.h"
#include "app/core/MainFrameResource.h"
#include "app/core/MainViewHandle.h"
#include "app/core/ZEVAApp.h"
#include "app/core/ZEVACommands.h"
#include "app/core/ZEVADoc.h"
#include "app/core/ZEVAViewResource.h"
#include "app/core/tests/ViewServerFakes.h"
#include "foundation/files/PathHelpers.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "interfaces/ITickerbook.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/SpecialFolders.h"
#include "platform/core/tests/ComTestSupport.h"
#include "platform/core/tests/HangGuard.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "platform/gui/tests/WindowTestKit.h"
#include "platform/module/ModuleState.h"
#include "platform/module/Profile.h"
#include "uilib/MenuExt.h"

using namespace viewfakes;

// Rectangles compared as text, so that a failure shows them.
std::string Text(const RECT& r)
{
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) +
           ", " + std::to_string(r.bottom) + ")";
}

// A main frame whose menu bar is the tests' own (menu 9950): "Online" with "Links" and, at item 5,
// "Favorites".
class ZEVAViewMenuFrame : public CMainFrame {
    DECLARE_DYNCREATE(ZEVAViewMenuFrame)
public:
    static constexpr UINT kMenu = 9950;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The base class handles WM_CREATE first, so the frame's regular menu bar exists before it
        // is replaced. A result of -1 means that creation failed and the window is about to go, so
        // nothing is replaced then.
        const LRESULT result = CMainFrame::WindowProc(message, wParam, lParam);
        if (message == WM_CREATE && result != -1) {
            // A new bar object: one that loads a second menu keeps the first one's submenus.
            ::SetMenu(m_hWnd, nullptr);
            // The window has let go of the menu by now, so deleting the bar cannot leave the frame
            // showing a destroyed menu. The pointer is cleared so that LoadMenuBar does not meet
            // the deleted object.
            delete m_pMenuBar;
            m_pMenuBar = nullptr;
            LoadMenuBar(kMenu);
        }
        return result;
    }
};
IMPLEMENT_DYNCREATE(ZEVAViewMenuFrame, CMainFrame)

namespace {

constexpr LPCSTR kSettings = "Settings";
// The profile functions take just the section name. RegDeleteKeyValue needs the whole path below
// HKEY_CURRENT_USER, so this has to match the key the application sets in SetUp.
constexpr LPCSTR kSettingsKey = "Software\\Quarvex Tech\\ZEVA\\Settings";
// The view's client at the main frame's least size.
constexpr int kMinClientWidth = 739;

// A window of the broker's table that counts the colour changes it hears.
class ColourListener : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Counted before the base class sees the message, so the count does not depend on what
        // CWnd does with it.
        if (message == WM_SYSCOLORCHANGE) ++changes;
        return CWnd::WindowProc(message, wParam, lParam);
    }
    int changes = 0;
};

// Whether an item's update handler enables it.
class EnabledProbe : public CCmdUI {
public:
    // Replaces the base behaviour, which would change a menu item or control, by a plain record of
    // the value.
    void Enable(BOOL on) override { enabled = on; }
    // Neither TRUE nor FALSE, so a command whose update handler did not call Enable fails a
    // comparison with either.
    BOOL enabled = -1;
};

// Holds the application, the fake servers and the one open frame of a test. Open fills the
// document and frame members, and TearDown takes everything down in an order that keeps each
// object alive while others still point to it.
class ZEVAViewTest : public comtest::RegisteredModulesTest {
protected:
    ZEVAViewTest()
        : RegisteredModulesTest({"Ingestor.so", "Tickerbook.so", "Synaptor.so", "Evolvia.so", "Cuewright.so"})
    {}
    void SetUp() override
    {
        RegisteredModulesTest::SetUp();
        // Copied before the application object is made, because an MFC application's constructor
        // enters itself in the module state. TearDown writes the copy back, so no pointer to the
        // deleted application stays there.
        m_saved = *AfxGetStaticModuleState();
        m_app = std::make_unique<CZEVAApp>();
        // Sends the profile functions to the registry instead of an INI file, so it has to come
        // before any setting is read or written.
        m_app->SetRegistryKey("Quarvex Tech");
        // The application gets pointers to members of the fixture. TearDown clears both before
        // deleting the application, so its destructor finds no manager or container that it might
        // treat as its own.
        m_app->m_pProgMngr = &m_programManager;
        m_app->m_pCOMContainer = &m_engines;
        m_previousHost = CMainFrame::SetDefaultHost(m_app.get());
        // The fakes are registered before any document is opened, since the view asks for its
        // servers while it is being made. They append to m_log, which is declared earlier and so
        // outlives them.
        m_viewServers = std::make_unique<RegisteredViewServers>(m_log);
        ASSERT_TRUE(m_viewServers->Registered());
    }
    void TearDown() override
    {
        // The saved handle decides whether the frame still lives. An MFC frame deletes itself with
        // its window, so after a test has destroyed it m_frame may dangle and must not be
        // dereferenced.
        if (m_frame && ::IsWindow(m_frameHwnd)) m_frame->DestroyWindow();
        // Lets messages left over from the destruction run while the application and the servers
        // still exist.
        PumpUntilIdle();
        m_template.reset();
        CMainFrame::SetDefaultHost(m_previousHost);
        m_app->m_pProgMngr = nullptr;
        m_app->m_pCOMContainer = nullptr;
        m_app.reset();
        // Follows the end of the windows, the template and the application, so none of them is
        // left to use an engine that has been released.
        m_engines.ReleaseAll();
        m_viewServers.reset();
        *AfxGetStaticModuleState() = m_saved;
        QxResetSystemTables();
        PumpUntilIdle();
    }

    // Opens the untitled document in a new frame of the class; the frame at its least size.
    CZEVAView* Open(CRuntimeClass* frameClass = RUNTIME_CLASS(CMainFrame))
    {
        // The document makes the engines, the security-data object the view links among them.
        m_template = std::make_unique<CSingleDocTemplate>(IDR_MAINFRAME_MENU, RUNTIME_CLASS(CZEVADoc),
                                                          frameClass, RUNTIME_CLASS(CZEVAView));
        // A null path asks for an untitled document. The template makes the document, the frame
        // and the view in this one call, so the view's start is complete when it returns.
        m_document = m_template->OpenDocumentFile(nullptr);
        EXPECT_NE(m_document, nullptr);
        // Returns null when any part is missing, and callers assert on that before they use the
        // view.
        if (!m_document || m_document->Views().empty()) return nullptr;
        auto* view = dynamic_cast<CZEVAView*>(m_document->Views().front());
        m_frame = dynamic_cast<CMainFrame*>(view ? view->GetParentFrame() : nullptr);
        // Kept apart from the object, because it can still be tested with IsWindow after the frame
        // object is gone.
        m_frameHwnd = m_frame ? m_frame->m_hWnd : nullptr;
        // The outer width of 745 leaves 739 pixels of client, the width on which the numbers in
        // these tests rest. Showing the frame matters too, as IsWindowVisible is false for
        // children of a hidden parent.
        if (m_frame) m_frame->SetWindowPos(nullptr, 20, 20, 745, 550, SWP_NOZORDER | SWP_SHOWWINDOW);
        PumpUntilIdle();
        return view;
    }
    // Gives a control's rectangle in the view's client coordinates, the system all expected
    // positions are written in. As usual for Win32, right and bottom lie one past the last pixel.
    CRect Placed(CZEVAView* view, CWnd& control) const
    {
        CRect r;
        control.GetWindowRect(&r);
        view->ScreenToClient(&r);
        return r;
    }
    // The simulated mouse works in screen coordinates, so points given in the form's own system
    // pass through here.
    POINT Screen(CZEVAView* view, int x, int y) const
    {
        POINT p{x, y};
        view->ClientToScreen(&p);
        return p;
    }
    std::vector<std::string> Calls(const std::string& start) const
    {
        std::vector<std::string> out;
        // Searching backwards from position 0 can match at the start alone, so this is a prefix
        // test. The calls keep the order in which they were logged.
        for (const std::string& e : m_log)
            if (e.rfind(start, 0) == 0) out.push_back(e);
        return out;
    }

    AFX_MODULE_STATE m_saved;
    ScopedMessageBoxRecorder m_boxes;
    CZEVAProgMngr m_programManager{5, 5, 5, 30, 3};
    CCOMContainer m_engines;
    std::unique_ptr<CZEVAApp> m_app;
    IMainFrameHost* m_previousHost = nullptr;
    // Shared by all the fake servers, so calls from different servers appear in one sequence.
    Log m_log;
    std::unique_ptr<RegisteredViewServers> m_viewServers;
    std::unique_ptr<CSingleDocTemplate> m_template;
    CDocument* m_document = nullptr;
    CMainFrame* m_frame = nullptr;
    HWND m_frameHwnd = nullptr;
};

} // namespace

TEST_F(ZEVAViewTest, StartsOnItsDesignedFormAndPublishesItsWindowUntilDestroyed)
{
    CZEVAView* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->IsInitialized());
    EXPECT_EQ(view->GetDesignedSize(), CSize(740, 447));
    EXPECT_EQ(GetMainViewHandle(), view->m_hWnd);
    EXPECT_EQ(m_programManager.GetMainView(), view);
    EXPECT_EQ(m_app->GetMainView(), view);
    // The form follows the frame's least size: the splitter where it was designed, the view area
    // and the message text wide enough.
    CRect client;
    view->GetClientRect(&client);
    EXPECT_EQ(client.Width(), kMinClientWidth);
    EXPECT_EQ(view->GetSplitterEdge(), CZEVAView::kDefaultBorderPos);
    // The strip begins one pixel left of the splitter's edge and is five wide: edge 171 gives 170
    // to 175. It reaches one pixel beyond the client at top and bottom.
    EXPECT_EQ(Text(view->GetSplitterRect()), Text(CRect(170, -1, 175, client.bottom + 1)));
    const CRect message = Placed(view, view->m_MessageText);
    EXPECT_GE(message.Width(), CZEVAView::kMinMessageWidth);
    EXPECT_EQ(message.right, client.right - 2);
    // With the designed edge, 739 - 171 leaves 568 pixels for the view area.
    EXPECT_GE(client.Width() - view->GetSplitterEdge(), CZEVAView::kMinViewAreaWidth + 1);
    EXPECT_EQ(Placed(view, view->m_HeaderBar).right, client.right - 2);
    EXPECT_EQ(Placed(view, view->m_NavigationTree).bottom, client.bottom - 2);
    // The view handler has its servers and the tree; the file tool bar lends two images.
    EXPECT_EQ(m_viewServers->Views()->init.calls, 1);
    // The addresses are compared, so the handler must have been given the view's own controls and
    // not others of the same kind.
    EXPECT_EQ(m_viewServers->Views()->init.tree, &view->m_NavigationTree);
    EXPECT_EQ(m_viewServers->Views()->init.viewArea, &view->m_ViewCaption);
    EXPECT_EQ(m_viewServers->Views()->init.message, &view->m_MessageText);
    ASSERT_NE(view->GetFileToolBar(), nullptr);
    EXPECT_EQ(view->GetFileToolBar()->GetCount(), 2);
    EXPECT_FALSE(view->GetFileToolBar()->IsWindowVisible());
    EXPECT_EQ(m_boxes.Count(), 0u);

    // Read before the frame is destroyed, as the view object goes with its window and cannot be
    // asked afterwards.
    const HWND hwnd = view->m_hWnd;
    m_frame->DestroyWindow();
    PumpUntilIdle();
    EXPECT_FALSE(::IsWindow(hwnd));
    // The published handle and the manager's pointer must both be cleared, or later users would
    // reach a view that no longer exists.
    EXPECT_EQ(GetMainViewHandle(), nullptr);
    EXPECT_EQ(m_programManager.GetMainView(), nullptr);
}

// A start file that is no prediction file is refused while the view is made, before its first
// update: the opening it began ends, so File > Open, Save As and Exit answer as without a file.
TEST_F(ZEVAViewTest, AStartFileThatIsNoPredictionFileEndsItsOpening)
{
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "zevaview-startfile";
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "notes.zvn").string();
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before the document tries to read it.
    std::ofstream(path, std::ios::binary) << "Date,Open,High,Low,Close\n2026-12-28,1,2,0.5,1.5\n";
    // Set before the document is opened, so that the opening runs as the one for a file given at
    // the start.
    m_app->m_AutoRun.m_bStartFileGiven = 1;
    m_template = std::make_unique<CSingleDocTemplate>(IDR_MAINFRAME_MENU, RUNTIME_CLASS(CZEVADoc),
                                                      RUNTIME_CLASS(CMainFrame), RUNTIME_CLASS(CZEVAView));
    m_document = m_template->OpenDocumentFile(path.c_str());
    // Refusing the file does not refuse the document: one still exists, but with an empty path, as
    // checked below.
    ASSERT_NE(m_document, nullptr);
    auto* view = dynamic_cast<CZEVAView*>(m_document->Views().front());
    ASSERT_NE(view, nullptr);
    m_frame = dynamic_cast<CMainFrame*>(view->GetParentFrame());
    m_frameHwnd = m_frame ? m_frame->m_hWnd : nullptr;
    PumpUntilIdle();

    EXPECT_EQ(m_boxes.Count(), 1u) << "the refusal is told once";
    EXPECT_EQ(view->GetTrainingFlags().m_bOpeningFile, 0);
    // The refused path must not stay as the document's name, or saving and deleting would be
    // offered for a file that was not loaded.
    EXPECT_TRUE(m_document->GetPathName().IsEmpty());
    const struct {
        UINT id;
        BOOL enabled;
    } items[] = {
        {ID_FILE_OPEN, TRUE}, {ID_APP_EXIT, TRUE}, {ID_FILE_SAVE_AS, FALSE}, {ID_FILE_DELETE, FALSE}};
    for (const auto& item : items) {
        EnabledProbe probe;
        probe.m_nID = item.id;
        // FALSE asks MFC not to disable a command that has no handler. The probe then keeps -1,
        // and a missing handler shows as a failure even for items expected to be disabled.
        probe.DoUpdate(view, FALSE);
        EXPECT_EQ(probe.enabled, item.enabled) << item.id;
    }
    std::filesystem::remove_all(folder);
}

// A single-document template reuses its document, frame and view, so the view goes through its
// initial update a second time. What was made the first time must be kept, which the test sees by
// comparing pointers and call counts from before and after.
TEST_F(ZEVAViewTest, ASecondDocumentMakesNoToolBarsNorServersAgain)
{
    CZEVAView* view = Open();
    ASSERT_NE(view, nullptr);
    CToolBar* const fileBar = view->GetFileToolBar();
    const CImageList* const images = view->GetNavigationImages(0);
    const int creations = m_viewServers->Factory(0)->creations;
    // Counted after the first opening, so any resize the second one reports raises the number.
    const size_t resizes = Calls("views.Resize").size();

    CDocument* again = m_template->OpenDocumentFile(nullptr);
    PumpUntilIdle();
    ASSERT_EQ(again, m_document);
    ASSERT_EQ(m_document->Views().front(), view) << "the one view serves the new document";
    EXPECT_EQ(view->GetFileToolBar(), fileBar);
    EXPECT_EQ(view->GetNavigationImages(0), images);
    EXPECT_EQ(m_viewServers->Factory(0)->creations, creations);
    EXPECT_EQ(m_viewServers->Views()->init.calls, 1);
    EXPECT_EQ(Calls("views.Resize").size(), resizes) << "the designed size is stored once";
    EXPECT_EQ(m_programManager.GetMainView(), view);
}

TEST_F(ZEVAViewTest, StoredPaneSettingsPlaceTheSplitterAndThePane)
{
    // The 739 pixels of client fix both limits. The edge must lie above 96, and at least 558
    // pixels must remain on its right: 739 - 181 = 558 is accepted, 739 - 182 = 557 is not. A
    // refused position leaves the designed edge of 171.
    const struct {
        int borderPos; // -1: not stored
        int showPane;  // -1: not stored
        int edge;
        BOOL shown;
    } cases[] = {
        {-1, -1, 171, TRUE}, {171, 1, 171, TRUE},                     // the designed edge: nothing moves
        {120, 1, 120, TRUE}, {97, 1, 97, TRUE},   {96, 1, 171, TRUE}, // the pane would be too narrow
        {181, 1, 181, TRUE},                                          // 558 pixels stay right of it
        {182, 1, 171, TRUE},                                          // 557 would
        {-1, 0, 171, FALSE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.borderPos << " " << c.showPane);
        // Values of -1 are left unwritten, which tests the defaults the view uses when an entry is
        // absent.
        if (c.borderPos >= 0) WriteProfileInt(kSettings, "BorderPos", c.borderPos);
        if (c.showPane >= 0) WriteProfileInt(kSettings, "ShowNavigationViews", c.showPane);
        // Cleared before the view is opened, because the stored splitter position is applied
        // during the opening and its resize has to be in the log.
        m_log.clear();
        CZEVAView* view = Open();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->GetSplitterEdge(), c.edge);
        EXPECT_EQ(view->IsNavigationPaneShown(), c.shown);
        EXPECT_EQ(view->m_NavigationPin.IsPinned(), c.shown);
        EXPECT_TRUE(view->m_ViewPin.IsPinned());
        EXPECT_EQ(view->m_NavigationTree.IsWindowVisible(), c.shown);
        EXPECT_EQ(view->m_NavigationCaption.IsWindowVisible(), c.shown);
        EXPECT_EQ(view->m_VerticalCaption.IsWindowVisible(), !c.shown);
        // Opening must not write the setting by itself: an entry that was absent still reads as -1
        // while the pane is shown. The collapsed case keeps its stored 0.
        EXPECT_EQ(static_cast<int>(GetProfileInt(kSettings, "ShowNavigationViews", -1)),
                  c.shown ? c.showPane : 0);
        // The tree ends three pixels left of the splitter; the view area starts five right of it,
        // or 20 pixels from the left while the pane is collapsed.
        const CRect tree = Placed(view, view->m_NavigationTree);
        const CRect header = Placed(view, view->m_HeaderBar);
        EXPECT_EQ(tree.right, c.edge - 3);
        // The shown pane gives 171 + 5 = 176 for the designed edge. Collapsed, it is 20 + 5 = 25,
        // whatever the edge.
        EXPECT_EQ(header.left, c.shown ? c.edge + 5 : 25);
        EXPECT_EQ(header.right, kMinClientWidth - 2);
        EXPECT_EQ(Placed(view, view->m_MessageText).right, kMinClientWidth - 2);
        // Only a splitter that moved told the views, the width alone.
        const std::string moved = "views.Resize " + std::to_string(171 - c.edge) + ",10000";
        // Edge 120 expects one "views.Resize 51,10000", since the view area gained the 51 pixels
        // that the pane lost. For an unmoved edge the text would be "views.Resize 0,10000", and
        // such an empty move must not be reported.
        EXPECT_EQ(std::count(m_log.begin(), m_log.end(), moved), c.edge != 171 ? 1 : 0);
        // Each case needs a frame of its own, as the settings are read during opening. Clearing
        // m_frame and the template leaves nothing of this case for the next Open or for TearDown.
        m_frame->DestroyWindow();
        PumpUntilIdle();
        m_frame = nullptr;
        m_template.reset();
        // Removes the entries so that the next case's "not stored" holds; otherwise this case's
        // values would be read again.
        for (LPCSTR entry : {"BorderPos", "ShowNavigationViews"})
            RegDeleteKeyValue(HKEY_CURRENT_USER, kSettingsKey, entry);
    }
}

TEST_F(ZEVAViewTest, AStoredSplitterTooFarRightForTheStartSizeIsPlacedOnceTheFormIsWideEnough)
{
    WriteProfileInt(kSettings, "BorderPos", 300);
    CZEVAView* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetSplitterEdge(), 171) << "739 - 300 leaves fewer than 558 pixels";
    // An outer width of 900 leaves 894 pixels of client, and 894 - 300 = 594 is more than the 558
    // required, so the stored position now fits.
    m_frame->SetWindowPos(nullptr, 0, 0, 900, 600, SWP_NOMOVE | SWP_NOZORDER);
    PumpUntilIdle();
    EXPECT_EQ(view->GetSplitterEdge(), 300);
    EXPECT_EQ(Placed(view, view->m_NavigationTree).right, 297);
    CRect client;
    view->GetClientRect(&client);
    EXPECT_EQ(Text(Placed(view, view->m_MessageText)),
              Text(CRect(305, 24, client.right - 2, client.bottom - 2)));
    // Only once: a narrower and a wider frame afterwards leave it where it is.
    m_frame->SetWindowPos(nullptr, 0, 0, 760, 600, SWP_NOMOVE | SWP_NOZORDER);
    PumpUntilIdle();
    // Read and not assumed, because narrowing can itself move the splitter to keep the message
    // text wide enough. What counts is that the wider frame after it does not bring the stored
    // position into use again.
    const int edge = view->GetSplitterEdge();
    m_frame->SetWindowPos(nullptr, 0, 0, 1000, 600, SWP_NOMOVE | SWP_NOZORDER);
    PumpUntilIdle();
    EXPECT_EQ(view->GetSplitterEdge(), edge);
}

TEST_F(ZEVAViewTest, DraggingTheSplitterStopsAboveNinetySixAndBefore558RemainOnItsRight)
{
    CZEVAView* view = Open();
    ASSERT_NE(view, nullptr);
    const int y = 200;
    // Leaves just the resizes of the drag in the log: 171 to 97 gives 74, 97 to 149 gives -52 and
    // 149 to 181 gives -32. The four refused steps give none.
    m_log.clear();
    // Pressed at 172 while the edge is 171, so the pointer stays one pixel right of the edge
    // throughout: a move to 98 puts the edge at 97.
    qxtest::MouseDown(Screen(view, 172, y));
    PumpUntilIdle();
    ASSERT_TRUE(view->IsDragging()) << "the press on the splitter strip reaches the form";
    const struct {
        int x;    // where the pointer goes
        int edge; // where the splitter is then
    } steps[] = {
        {98, 97},   // the least pane: its edge above 96
        {97, 97},   // refused: the edge would be 96
        {40, 97},   // refused
        {150, 149}, // back by the distance from the last accepted point
        {182, 181}, // 739 - 181 = 558 stay right of it
        {183, 181}, // refused: 557 would
        {400, 181},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.x);
        // A refused move must not become the new reference point. After 97 and 40 are refused, 150
        // is measured from 98, the last accepted point: 97 + 52 = 149.
        qxtest::MouseMove(Screen(view, step.x, y));
        PumpUntilIdle();
        EXPECT_EQ(view->GetSplitterEdge(), step.edge);
        EXPECT_EQ(Placed(view, view->m_NavigationTree).right, step.edge - 3);
        EXPECT_EQ(Placed(view, view->m_HeaderBar).left, step.edge + 5);
        EXPECT_EQ(Placed(view, view->m_MessageText).right, kMinClientWidth - 2);
    }
    // The views hear of the width alone, once per accepted step.
    EXPECT_EQ(Calls("views.Resize"),
              (std::vector<std::string>{"views.Resize 74,10000", "views.Resize -52,10000",
                                        "views.Resize -32,10000"}));
    // Released far to the right of the last accepted position. The setting is written at the
    // release and must hold the splitter's edge, not the pointer's place.
    qxtest::MouseUp(Screen(view, 400, y));
    PumpUntilIdle();
    EXPECT_FALSE(view->IsDragging());
    EXPECT_EQ(GetProfileInt(kSettings, "BorderPos", 0), 181u);
}

// Narrows and widens the view step by step, each from the state the last one left. The message
// text starts five pixels right of the edge and ends two before the client's right side, so its
// width is the view's width - 2 - (edge + 5).
TEST_F(ZEVAViewTest, ShrinkingKeepsTheMessageText439WideByMovingTheSplitter)
{
    CZEVAView* view = Open();
    ASSERT_NE(view, nullptr);
    CRect client;
    view->GetClientRect(&client);
    // One after the other, from 739 pixels with the message text 561 wide.
    const struct {
        int width; // of the view
        int edge;  // of the splitter afterwards
        int message;
    } steps[] = {
        {700, 171, 522}, {615, 169, 439}, // two pixels short: the splitter gives them
        {614, 168, 439}, {800, 168, 625}, // growing never moves it right
        {500, 97, 396},                   // the pane's least width wins
    };
    int edge = view->GetSplitterEdge();
    int message0 = Placed(view, view->m_MessageText).Width();
    ASSERT_EQ(message0, 561);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.width);
        m_log.clear();
        // Sizes the view itself, not the frame, so widths below the frame's least size can be
        // reached. The height stays the same, which is why the last resize below ends in 0.
        view->SetWindowPos(nullptr, 0, 0, step.width, client.Height(), SWP_NOMOVE | SWP_NOZORDER);
        PumpUntilIdle();
        EXPECT_EQ(view->GetSplitterEdge(), step.edge);
        const CRect message = Placed(view, view->m_MessageText);
        EXPECT_EQ(message.Width(), step.message);
        EXPECT_EQ(message.right, step.width - 2);
        EXPECT_EQ(Placed(view, view->m_NavigationTree).right, step.edge - 3);
        const std::vector<std::string> resizes = Calls("views.Resize");
        // Both front and back are read next, and either would be undefined on an empty vector.
        ASSERT_FALSE(resizes.empty());
        // A moved splitter is reported first and the new size last. Going from 700 to 615 gives
        // "2,10000" and finally "-83,0", the net change of the text from 522 to 439. From 615 to
        // 614 the final call is still expected, as "0,0".
        if (step.edge != edge) {
            EXPECT_EQ(resizes.front(), "views.Resize " + std::to_string(edge - step.edge) + ",10000");
        }
        // The view area follows the message text's width and the height.
        EXPECT_EQ(resizes.back(), "views.Resize " + std::to_string(step.message - message0) + ",0");
        // The next step's differences are measured from this step's result.
        edge = step.edge;
        message0 = step.message;
    }
}

TEST_F(ZEVAViewTest, ThePinAndTheCaptionsCollapseAndExpandThePaneAndPutEveryControlBack)
{
    CZEVAView* view = Open();
    ASSERT_NE(view, nullptr);
    // The order counts: before[8] below means the last entry, the view pin, and the final loop
    // pairs the rectangles by index.
    CWnd* controls[] = {&view->m_NavigationPin,   &view->m_ViewCaption,    &view->m_MessageText,
                        &view->m_HeaderBar,       &view->m_NavigationTree, &view->m_NavigationCaption,
                        &view->m_VerticalCaption, &view->m_SplitterBorder, &view->m_ViewPin};
    std::vector<std::string> before;
    for (CWnd* c : controls)
        before.push_back(Text(Placed(view, *c)));

    // A click on the pin itself collapses the pane.
    m_log.clear();
    // Taken before the click, because the pin moves when the pane collapses and its old left side
    // is needed for the comparison.
    const CRect pin = Placed(view, view->m_NavigationPin);
    qxtest::Click(Screen(view, pin.CenterPoint().x, pin.CenterPoint().y));
    PumpUntilIdle();
    ASSERT_FALSE(view->IsNavigationPaneShown());
    EXPECT_FALSE(view->m_NavigationPin.IsPinned());
    EXPECT_FALSE(view->m_NavigationTree.IsWindowVisible());
    EXPECT_FALSE(view->m_SplitterBorder.IsWindowVisible());
    EXPECT_TRUE(view->m_VerticalCaption.IsWindowVisible());
    EXPECT_EQ(GetProfileInt(kSettings, "ShowNavigationViews", -1), 0u);
    // The view area takes the pane's room but for the collapsed caption's strip.
    EXPECT_EQ(Placed(view, view->m_HeaderBar).left, 25);
    EXPECT_EQ(Placed(view, view->m_HeaderBar).right, kMinClientWidth - 2);
    EXPECT_EQ(Placed(view, view->m_MessageText).left, 25);
    EXPECT_EQ(Placed(view, view->m_NavigationPin).left, pin.left - 148);
    EXPECT_EQ(Text(Placed(view, view->m_ViewPin)), before[8]) << "the view pin stays";
    // The view area's left side goes from 176 to 25, which is the 151 pixels reported.
    EXPECT_EQ(Calls("views.Resize"), (std::vector<std::string>{"views.Resize 151,10000"}));

    // A click on the vertical caption brings it back, every control where it was.
    m_log.clear();
    // Sends the notification that a static control gives its parent when clicked, with the
    // identifier and code in wParam and the control's handle in lParam.
    view->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_VERTICAL_CAPTION, STN_CLICKED),
                      reinterpret_cast<LPARAM>(view->m_VerticalCaption.m_hWnd));
    PumpUntilIdle();
    EXPECT_TRUE(view->IsNavigationPaneShown());
    EXPECT_TRUE(view->m_NavigationPin.IsPinned());
    EXPECT_TRUE(view->m_NavigationTree.IsWindowVisible());
    EXPECT_FALSE(view->m_VerticalCaption.IsWindowVisible());
    EXPECT_EQ(GetProfileInt(kSettings, "ShowNavigationViews", -1), 1u);
    // Includes the controls that were hidden in between, so any that moved on collapsing and did
    // not come back by the same distance is caught here.
    for (size_t i = 0; i < std::size(controls); ++i)
        EXPECT_EQ(Text(Placed(view, *controls[i])), before[i]) << i;
    EXPECT_EQ(Calls("views.Resize"), (std::vector<std::string>{"views.Resize -151,10000"}));

    // A disabled pin changes nothing.
    view->m_NavigationPin.EnableWindow(FALSE);
    // The pin's own state is changed first, so the view would have a reason to collapse the pane
    // if it did not look at whether the pin is enabled.
    view->m_NavigationPin.SetPinned(FALSE);
    view->SendMessage(UM_PUSHPINCLICKED, static_cast<WPARAM>(view->m_NavigationPin.GetIdentifier()), 0);
    EXPECT_TRUE(view->IsNavigationPaneShown());
}

TEST_F(ZEVAViewTest, ClickingTreeItemsShowsTheirViewsAndCtrlTabSwitchesBetweenTheLastTwo)
{
    CZEVAView* view = Open();
    ASSERT_NE(view, nullptr);
    CTreeCtrlExt& tree = view->m_NavigationTree;
    // The analysis views: their group is open without a file.
    tree.Expand(tree.FindItemByData(3, 0), TVE_EXPAND);
    PumpUntilIdle();
    // Clicks the middle of an item's label. TRUE limits the rectangle to the text, and the call
    // fails for an item inside a closed group, which is why the group is expanded first. The
    // assertion leaves the lambda alone, not the test.
    auto clickItem = [&](WORD group, WORD index) {
        CRect r;
        ASSERT_TRUE(tree.GetItemRect(tree.FindItemByData(group, index), &r, TRUE));
        POINT p = r.CenterPoint();
        tree.ClientToScreen(&p);
        qxtest::Click(p);
        PumpUntilIdle();
    };
    clickItem(3, 1);
    // Views are identified by group in the low word and index in the high word, the same value the
    // tree items carry as data.
    EXPECT_EQ(view->GetViewHandler().GetCurrentView(), MAKELONG(3, 1));
    clickItem(3, 2);
    EXPECT_EQ(view->GetViewHandler().GetCurrentView(), MAKELONG(3, 2));
    EXPECT_EQ(tree.GetItemData(tree.GetSelectedItem()), MAKELONG(3, 2));

    // The clicks leave (3, 2) current and (3, 1) previous. Each command swaps the two, and three
    // in a row show that it goes back and forth instead of further into a history.
    const DWORD expected[] = {MAKELONG(3, 1), MAKELONG(3, 2), MAKELONG(3, 1)};
    for (DWORD view_id : expected) {
        view->SendMessage(WM_COMMAND, ID_VIEW_PREVIOUS_VIEW, 0);
        PumpUntilIdle();
        EXPECT_EQ(view->GetViewHandler().GetCurrentView(), view_id);
        EXPECT_EQ(tree.GetItemData(tree.GetSelectedItem()), view_id);
    }

    // Selecting the item of the current view changes nothing, and answers that item.
    const HTREEITEM current = tree.FindItemByData(3, 1);
    // Were the current view selected again as if new, it would also become the previous one, and
    // the switch command would have nowhere to go.
    const DWORD previous = view->GetViewHandler().GetPreviousView();
    EXPECT_EQ(view->SelectTreeItem(current, TRUE), current);
    EXPECT_EQ(view->GetViewHandler().GetPreviousView(), previous);
}

// Opens the document once for each combination of the setting and the folder's content, then looks
// for the submenu and the placeholder item. The tests' own menu bar holds both at the start, so an
// absent one was taken out by the program.
TEST_F(ZEVAViewTest, TheFavoritesSettingDecidesBetweenTheFavoritesSubmenuAndTheLinksItem)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::path(std::string(GetSpecialFolder(CSIDL_FAVORITES, TRUE))) / "ZEVAViewTest";
    const struct {
        int display;
        bool shortcut; // the folder holds one
        bool favorites;
        bool links;
    } cases[] = {
        {0, true, false, true},
        {1, true, true, false},
        {1, false, false, false}, // nothing to list: the submenu goes too
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.display << " " << c.shortcut);
        // Starts each case from an empty folder, so a shortcut from the case before cannot fill
        // the submenu of the last one.
        fs::remove_all(root);
        fs::create_directories(root);
        if (c.shortcut) std::ofstream(root / "Quotes.url") << "[InternetShortcut]\r\nURL=http://quotes\r\n";
        // Setting and folder are given before Open, since the menu is examined directly after it
        // with no further command in between.
        m_programManager.m_bDisplayFavorites = c.display;
        m_programManager.SetFavoritesFolder("ZEVAViewTest");
        CZEVAView* view = Open(RUNTIME_CLASS(ZEVAViewMenuFrame));
        ASSERT_NE(view, nullptr);
        ASSERT_NE(m_frame->m_pMenuBar, nullptr);
        CMenuExt* online = m_frame->m_pMenuBar->FindSubMenu("Online", TRUE, FALSE);
        ASSERT_NE(online, nullptr);
        CMenuExt* favorites = online->FindSubMenu("Favorites", TRUE, FALSE);
        EXPECT_EQ(favorites != nullptr, c.favorites);
        EXPECT_EQ(online->FindItem(ID_FAVORITES_PLACEHOLDER, nullptr) != nullptr, c.links);
        if (favorites) {
            // The list replaces what the menu resource held there, so the first item must already
            // carry the first command of the favourites range.
            EXPECT_EQ(favorites->GetMenuItemID(0), CFavoritesMenu::kFirstCommand);
        }
        // The other items stay, "Look Up Symbol" last.
        EXPECT_EQ(online->GetMenuItemID(online->GetMenuItemCount() - 1), 38005u);
        EXPECT_EQ(online->GetMenuItemID(0), 32933u);
        m_frame->DestroyWindow();
        PumpUntilIdle();
        m_frame = nullptr;
        m_template.reset();
    }
    fs::remove_all(root);
}

TEST_F(ZEVAViewTest, TheTreeDrawsItsRootsWithOrWithoutTheNavigationImages)
{
    for (const int images : {1, 0}) {
        SCOPED_TRACE(images);
        // Written for both values and before opening, so neither round depends on a default or on
        // the round before.
        WriteProfileInt(kSettings, "ViewNavigationImages", images);
        CZEVAView* view = Open();
        ASSERT_NE(view, nullptr);
        CTreeCtrlExt& tree = view->m_NavigationTree;
        EXPECT_EQ(view->AreNavigationImagesShown(), images == 1);
        EXPECT_EQ(tree.GetImageList(TVSIL_NORMAL),
                  images ? view->GetNavigationImages(0)->GetSafeHandle() : static_cast<HIMAGELIST>(nullptr));
        // Both lists must be loaded even when the setting hides the images; hiding just leaves the
        // tree without a list.
        ASSERT_EQ(view->GetNavigationImages(0)->GetImageCount(), 64);
        ASSERT_EQ(view->GetNavigationImages(1)->GetImageCount(), 64);

        // Records the text drawn while it exists, so it has to be made before the repaint.
        // Invalidate with UpdateWindow then forces a full paint whose text can be searched.
        qxtest::TextRecorder texts;
        tree.Invalidate();
        tree.UpdateWindow();
        PumpUntilIdle();
        const qxtest::WindowPicture picture = qxtest::Snapshot(tree.m_hWnd);
        // The roots, top to bottom, in the tree's text colour or greyed while no file is open.
        const char* roots[] = {"Portfolio", "ZEVA", "Prediction System", "Trade System"};
        // Starts below zero, so a first root drawn at row 0 still counts as lying further down.
        int lastTop = -1;
        for (const char* root : roots) {
            SCOPED_TRACE(root);
            const auto drawn = std::find_if(texts.records.begin(), texts.records.end(),
                                            [&](const QxTextOutRecord& r) { return r.text == root; });
            ASSERT_NE(drawn, texts.records.end());
            EXPECT_GT(drawn->bounds.top, lastTop);
            lastTop = drawn->bounds.top;
        }
        const HTREEITEM portfolio = tree.FindItemByData(0, 0);
        CRect label;
        ASSERT_TRUE(tree.GetItemRect(portfolio, &label, TRUE));
        // The open portfolio's image 9 (its view is shown): the second colour of the tiles, left of
        // its label.
        const COLORREF image = picture.at(label.left - 10, label.top + label.Height() / 2);
        EXPECT_EQ(image, images ? RGB(30, 150, 70) : tree.GetBkColor()) << "without images the background";
        m_frame->DestroyWindow();
        PumpUntilIdle();
        m_frame = nullptr;
        m_template.reset();
    }
}

TEST_F(ZEVAViewTest, TheControlsTakeTheSchemeOfTheSystemColoursAndTheChangeIsPassedOn)
{
    CZEVAView* view = Open();
    ASSERT_NE(view, nullptr);
    ColourListener listener;
    ASSERT_TRUE(listener.CreateEx(0, nullptr, "listener", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    ASSERT_TRUE(m_programManager.RegisterWindow(&listener, "listener"));

    // Round 0 uses the system's present colours and round 1 the ones set below, so the second pass
    // fails if a control keeps the scheme it was created with.
    const COLORREF faces[] = {::GetSysColor(COLOR_BTNFACE), RGB(210, 220, 230)};
    const COLORREF captions[] = {::GetSysColor(COLOR_ACTIVECAPTION), RGB(40, 80, 160)};
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        if (round == 1) {
            const INT which[] = {COLOR_BTNFACE, COLOR_ACTIVECAPTION};
            const COLORREF colours[] = {faces[1], captions[1]};
            ASSERT_TRUE(SetSysColors(2, which, colours));
            // The frame hears of it as a top-level window; the view from its frame.
            view->SendMessage(WM_SYSCOLORCHANGE, 0, 0);
            // Pumps messages until the listener has heard of the change, so the test does not rely
            // on it being passed on within the SendMessage call. The exact count afterwards rules
            // out a second notification.
            EXPECT_TRUE(qxtest::WaitUntil([&] {
                if (listener.changes != 0) return true;
                PumpUntilIdle();
                return false;
            }));
            EXPECT_EQ(listener.changes, 1) << "passed on to the registered windows";
        }
        CColorScheme scheme(0.8, 0.6);
        // Builds the expected scheme from the system colours as they are now, apart from the
        // view's own. It must come after SetSysColors.
        scheme.Build(0, nullptr);
        // Confirms that the reference scheme took up the new colour. Otherwise an old scheme
        // compared with old controls would pass.
        ASSERT_EQ(scheme.Face, faces[round]);
        EXPECT_EQ(view->m_HeaderBar.GetBar().crLow, scheme.Darkest);
        EXPECT_EQ(view->m_HeaderBar.GetBar().crHigh, scheme.Dark);
        EXPECT_EQ(view->m_NavigationTree.GetBkColor(), scheme.Lightest);
        EXPECT_EQ(view->m_NavigationTree.GetLineColor(), scheme.Dark);

        qxtest::TextRecorder texts;
        view->Invalidate();
        view->UpdateWindow();
        view->m_NavigationTree.Invalidate();
        view->m_NavigationTree.UpdateWindow();
        PumpUntilIdle();
        const qxtest::WindowPicture picture = qxtest::Snapshot(view->m_hWnd);
        const CRect header = Placed(view, view->m_HeaderBar);
        // The points avoid text and borders. The tree ends before 168 and the strip begins at 170,
        // so 169 shows the bare form.
        struct {
            const char* what;
            POINT at;
            COLORREF expected;
        } const probes[] = {
            {"form between the tree and the splitter", {169, 300}, scheme.Face},
            {"header bar's fill at its start", {header.left, header.bottom - 1}, scheme.Darkest},
            {"navigation caption", {5, 3}, scheme.Dark},
            {"tree", {Placed(view, view->m_NavigationTree).right - 4, 300}, scheme.Lightest},
        };
        for (const auto& p : probes)
            EXPECT_EQ(picture.at(p.at.x, p.at.y), p.expected) << p.what;
        // Toward its end the header bar's fill reaches the second colour.
        const COLORREF end = picture.at(header.right - 1, header.bottom - 1);
        // A tolerance is allowed because the last column of a gradient need not reach the end
        // colour exactly.
        EXPECT_NEAR(GetRValue(end), GetRValue(scheme.Dark), 3);
        EXPECT_NEAR(GetGValue(end), GetGValue(scheme.Dark), 3);
        EXPECT_NEAR(GetBValue(end), GetBValue(scheme.Dark), 3);
        const auto portfolio = std::find_if(texts.records.begin(), texts.records.end(),
                                            [](const QxTextOutRecord& r) { return r.text == "Portfolio"; });
        ASSERT_NE(portfolio, texts.records.end());
        EXPECT_EQ(portfolio->color, scheme.Darkest);
    }
    // Taken out of the table while the window still exists; the listener is local to this test and
    // would leave a dangling entry.
    m_programManager.UnregisterWindow(&listener, "listener");
    listener.DestroyWindow();
}

TEST_F(ZEVAViewTest, TheSizeCursorShowsOverTheSplitterUntilThePointerRests)
{
    CZEVAView* view = Open();
    ASSERT_NE(view, nullptr);
    // Packed as Windows does for WM_SETCURSOR: the hit-test code in the low word, the mouse
    // message in the high word.
    const LPARAM overSplitter = MAKELPARAM(HTCLIENT, WM_MOUSEMOVE);
    // Begins over the view area, so that the hover state seen next comes from entering the strip.
    // The strip covers 170 to 174, and 173 lies within it.
    qxtest::MouseMove(Screen(view, 300, 200));
    PumpUntilIdle();
    EXPECT_FALSE(view->IsHovering());
    qxtest::MouseMove(Screen(view, 173, 200));
    PumpUntilIdle();
    EXPECT_TRUE(view->IsHovering());
    // TRUE tells Windows that the cursor has been set and no further handling is wanted.
    EXPECT_EQ(view->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(view->m_hWnd), overSplitter), TRUE);
    EXPECT_EQ(::GetCursor(), ::LoadCursor(nullptr, IDC_SIZEWE));
    // Timer 100 ends the hover state; then the form's own cursor handling answers.
    EXPECT_TRUE(qxtest::WaitUntil([&] {
        // The state is ended by a timer message, which arrives just when messages are pumped, so
        // waiting without PumpUntilIdle would run into the time limit.
        if (!view->IsHovering()) return true;
        PumpUntilIdle();
        return false;
    }));
    EXPECT_FALSE(view->IsHovering());
    view->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(view->m_hWnd), overSplitter);
    EXPECT_NE(::GetCursor(), ::LoadCursor(nullptr, IDC_SIZEWE));
}

TEST_F(ZEVAViewTest, AClickOnTheHeaderBarUnderTheViewPinTogglesItForAnAdvancedView)
{
    CZEVAView* view = Open();
    ASSERT_NE(view, nullptr);
    CRect pin;
    // Left in screen coordinates, as the click report carries its point in those.
    view->m_ViewPin.GetWindowRect(&pin);
    POINT onPin = pin.CenterPoint();
    POINT besidePin{pin.left - 40, onPin.y};
    // Widened through LONG_PTR, so a negative identifier keeps its sign in the message parameter.
    const WPARAM header = static_cast<WPARAM>(static_cast<LONG_PTR>(view->m_HeaderBar.GetIdentifier()));
    const struct {
        DWORD view;
        POINT* at;
        WPARAM sender;
        bool toggled;
    } cases[] = {
        {kManagementViewId, &onPin, header, false}, // the start view is no advanced view
        {MAKELONG(3, 1), &onPin, header, true},
        {MAKELONG(3, 1), &besidePin, header, false},
        {MAKELONG(3, 1), &onPin, header + 1, false}, // another bar
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.view);
        // The start view is current already and its case comes first; no later case returns to it.
        if (c.view != kManagementViewId)
            view->SelectTreeItem(view->m_NavigationTree.FindItemByData(LOWORD(c.view), HIWORD(c.view)), TRUE);
        ASSERT_EQ(view->GetViewHandler().GetCurrentView(), c.view);
        // Brings the view pin to the pinned state, which the case before may have changed. The log
        // is cleared after this, so the calls it causes are not counted.
        view->SendMessage(UM_PUSHPINCLICKED, static_cast<WPARAM>(-1), 1);
        ASSERT_TRUE(view->m_ViewPin.IsPinned());
        m_log.clear();
        // SendMessage returns after the view has handled the report, so passing the address of a
        // local point is enough.
        view->SendMessage(UM_PROGRESSCLICK, c.sender, reinterpret_cast<LPARAM>(c.at));
        EXPECT_EQ(view->m_ViewPin.IsPinned(), !c.toggled);
        // Unpinning must reach the view's server exactly once with 0, and an ignored click must
        // not reach it at all.
        EXPECT_EQ(Calls("adv.put_Attached"),
                  c.toggled ? std::vector<std::string>{"adv.put_Attached 0"} : std::vector<std::string>{});
    }
}

TEST_F(ZEVAViewTest, PointerMovesReportedByAnEnabledSplitterStripCountAsMovesOverTheForm)
{
    CZEVAView* view = Open();
    ASSERT_NE(view, nullptr);
    // Points come in the strip's own coordinates; the form must place them before testing them.
    const struct {
        bool enabled;
        WPARAM sender;
        POINT at;
        bool hovering;
    } cases[] = {
        {true, IDC_SPLITTER_BORDER, {1, 40}, true},
        {true, IDC_SPLITTER_BORDER, {200, 40}, false}, // over the view area once placed
        {true, IDC_NAVIGATION_TREE, {1, 40}, false},   // another control's report
        {false, IDC_SPLITTER_BORDER, {1, 40}, false},  // a disabled strip passes its moves itself
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.enabled << " " << c.sender << " " << c.at.x);
        // Ends the hover state left by the case before, in place of waiting for the timer.
        view->SendMessage(WM_TIMER, 100);
        ASSERT_FALSE(view->IsHovering());
        // Windows hands mouse input over a disabled child to its parent, so a report from a
        // disabled strip would count the same move twice.
        view->m_SplitterBorder.EnableWindow(c.enabled);
        // A copy, so a form that converts the point in place does not change the table.
        POINT at = c.at;
        view->SendMessage(UM_CONTROLMOUSEMOVE, c.sender, reinterpret_cast<LPARAM>(&at));
        EXPECT_EQ(view->IsHovering(), c.hovering);
    }
    view->m_SplitterBorder.EnableWindow(FALSE);
}

TEST_F(ZEVAViewTest, WithoutTheSecurityDataObjectNoViewIsMade)
{
    // The document makes the engines; a security-data object that cannot be made leaves no
    // document, so no view ever initialises over an empty container.
    const TEngineCreator previous =
        CZEVADoc::SetEngineCreator([](REFCLSID clsid, REFIID iid, void** out, const CString& file,
                                      const CString& name, CCoInitializer* init) {
            if (clsid == CLSID_Tickerbook) {
                *out = nullptr;
                return REGDB_E_CLASSNOTREG;
            }
            return CreateServerInstance(clsid, iid, out, file, name, init);
        });
    ScopedMessageBoxRecorder boxes;
    m_template = std::make_unique<CSingleDocTemplate>(IDR_MAINFRAME_MENU, RUNTIME_CLASS(CZEVADoc),
                                                      RUNTIME_CLASS(CMainFrame), RUNTIME_CLASS(CZEVAView));
    CDocument* document = m_template->OpenDocumentFile(nullptr);
    // Put back straight after the opening, ahead of the checks, so no later test works with the
    // failing creator.
    CZEVADoc::SetEngineCreator(previous);
    EXPECT_EQ(document, nullptr);
    // The application keeps the reason, so that it can be told apart from other failures to open a
    // document.
    EXPECT_EQ(m_app->m_bEngineMissing, 1);
    EXPECT_EQ(GetMainViewHandle(), nullptr);
    // No document led to the frame here, so it is taken from the application. The members are
    // filled so that TearDown destroys a frame that was made before the document failed; with
    // none, both stay null.
    m_frame = dynamic_cast<CMainFrame*>(m_app->m_pMainWnd);
    m_frameHwnd = m_frame ? m_frame->m_hWnd : nullptr;
}
