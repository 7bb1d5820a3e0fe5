/*
 * Starts the real application on a throwaway store and pictures its main window in four
 * situations: freshly started, with a file made and trained by menu commands, and with the View or
 * the File menu dropped down. The Write functions share one frame: save the module state, replace
 * the process-wide hooks, start a CZEVAApp, take the picture and probe it, call ExitInstance, then
 * put hooks and state back. An inner block ends the application's life before the module state is
 * restored. The window is set to 1024 x 768 at the origin before the picture, which the fixed
 * probe points rely on.
 */
#include "tools/showcase/MainWindowPage.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/CoreDialogs.h"
#include "app/core/DesktopIntegration.h"
#include "app/core/MainFrame.h"
#include "app/core/MainViewHandle.h"
#include "app/core/ZEVAApp.h"
#include "app/core/ZEVACommands.h"
#include "app/core/ZEVADoc.h"
#include "app/core/ZEVAView.h"
#include "app/core/ZEVAViewResource.h"
#include "app/core/tests/PriceFileWizard.h"
#include "app/core/tests/ViewServerFakes.h"
#include "foundation/system/COMContainer.h"
#include "interfaces/IGeneticNN.h"
#include "interfaces/ITradeSystemBase.h"
#include "interfaces/TRange.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/SettingsStore.h"
#include "platform/core/tests/HangGuard.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/TextOutHook.h"
#include "platform/gui/WindowPictures.h"
#include "platform/gui/Windows.h"
#include "platform/module/ModuleState.h"
#include "tools/showcase/PageProbes.h"
#include "tools/showcase/TemporaryStore.h"
#include "uilib/MenuExt.h"

namespace {

namespace fs = std::filesystem;

// A settings store and a data folder of their own for the page, removed afterwards.
class TemporaryPlace : public CTemporaryStore {
public:
    // The base class sets up the root before this body runs, so the data folder can be made inside
    // it.
    TemporaryPlace() : CTemporaryStore("zeva-main-window") { fs::create_directories(Root() / "data"); }
    fs::path DataHome() const { return Root() / "data"; }
    // The folder "files" of the data folder with the price file copied in as "SP500.csv"; empty
    // when it could not be copied.
    fs::path WithPrices(const std::string& priceFile) const
    {
        const fs::path folder = DataHome() / "files";
        std::error_code ec;
        fs::create_directories(folder, ec);
        // One test of ec covers both steps: a folder that could not be made makes the copy fail
        // too. Without an overwrite option an existing target is also an error, so a second call
        // on the same place answers empty.
        fs::copy_file(priceFile, folder / "SP500.csv", ec);
        return ec ? fs::path() : folder;
    }
};

// The test is a plain function pointer, so only lambdas without captures fit; a comparison with a
// run-time value has to be made by the caller. CLR_INVALID fails before the test is asked, as it
// would otherwise pass one such as "not white".
bool Probe(const char* name, const QImage& image, POINT at, bool (*test)(COLORREF))
{
    const COLORREF got = At(image, at);
    std::printf("probe %-22s (%3ld, %3ld) %06X\n", name, static_cast<long>(at.x), static_cast<long>(at.y),
                static_cast<unsigned>(got));
    if (got != CLR_INVALID && test(got)) return true;
    std::fprintf(stderr, "qxshowcase: main window: %s is %06X\n", name, static_cast<unsigned>(got));
    return false;
}

// The bar's own face below the last pane, where no pane text reaches: a window shown at its full
// size has its status bar there, a window left at its first size does not.
bool ProbeStatusBarCorner(const QImage& image)
{
    // In a picture of 1024 x 768 this is 24 pixels from the right edge and 4 above the bottom, so
    // it holds for that size only.
    return Probe("status bar corner", image, POINT{1000, 764},
                 [](COLORREF c) { return c == ::GetSysColor(COLOR_BTNFACE); });
}

} // namespace

bool WriteMainWindowPage(const std::string& path, bool fromScreen, bool verify)
{
    // A copy, not a reference: it is written back after the application is gone, so a later page
    // starts from the same module state.
    const AFX_MODULE_STATE saved = *AfxGetStaticModuleState();
    bool written = false, verified = true;
    {
        // Declared before the application and so destroyed after it: the store and the data folder
        // still exist while the application closes.
        TemporaryPlace place;
        // The desktop's caches are not touched by a picture.
        const DesktopToolRunner runner =
            SetDesktopToolRunner([](const std::vector<CString>&) { return true; });
        CZEVAApp app;
        app.SetArguments({});
        // Set before Start, so that the start already works with the temporary data folder.
        app.SetDesktopDataHome(place.DataHome().c_str());
        // The start ends with the window shown and painted.
        const auto started = std::chrono::steady_clock::now();
        const BOOL up = app.Start();
        const auto painted = std::chrono::steady_clock::now();
        std::printf("main window painted %lld ms after the start began (first start on a new store)\n",
                    static_cast<long long>(
                        std::chrono::duration_cast<std::chrono::milliseconds>(painted - started).count()));
        if (!up || !app.m_pMainWnd) {
            std::fprintf(stderr, "qxshowcase: the main program did not start\n");
            // This early way out repeats the whole teardown: the application, the tool runner,
            // then the module state. Whatever new hook is added above must be put back here as
            // well.
            app.ExitInstance();
            SetDesktopToolRunner(runner);
            *AfxGetStaticModuleState() = saved;
            return false;
        }
        const HWND frame = app.m_pMainWnd->m_hWnd;
        // The fixed probe points below presuppose this size, and the origin puts the whole window
        // at known screen co-ordinates.
        SetWindowPos(frame, nullptr, 0, 0, 1024, 768, SWP_NOZORDER);
        PumpUntilIdle();
        written = QxWriteWindowPng(frame, path.c_str(), fromScreen) != FALSE;
        if (!written) std::fprintf(stderr, "qxshowcase: cannot write %s\n", path.c_str());
        if (written && verify) {
            const QImage image(QString::fromStdString(path));
            // The size is checked first because the points below mean something only at this size.
            // The later checks join with &=, so they still run and print after a miss.
            verified = image.width() == 1024 && image.height() == 768;
            // The caption band carries the frame's gradient.
            verified &= Probe("caption band", image, POINT{400, 10},
                              [](COLORREF c) { return c != RGB(255, 255, 255); });
            // The status bar at the far corner: the whole window is shown, not its first size.
            verified &= ProbeStatusBarCorner(image);
            // The form: the header bar's fill differs from the view area below it, and the tree
            // (its own background) from the form's face beside it.
            const HWND view = GetMainViewHandle();
            const HWND header = view ? ::GetDlgItem(view, IDC_HEADER_BAR) : nullptr;
            const HWND tree = view ? ::GetDlgItem(view, IDC_NAVIGATION_TREE) : nullptr;
            if (!header || !tree) {
                std::fprintf(stderr, "qxshowcase: main window: the form's controls are missing\n");
                verified = false;
            } else {
                RECT h{}, t{};
                ::GetClientRect(header, &h);
                ::GetClientRect(tree, &t);
                // Two pixels above the header's lower edge is its own fill; 40 below that edge
                // lies outside the control, in the view area. No fixed colour is expected, only
                // that the two differ.
                const COLORREF bar = At(image, InPage(frame, header, POINT{h.right / 2, h.bottom - 2}));
                const COLORREF area = At(image, InPage(frame, header, POINT{h.right / 2, h.bottom + 40}));
                std::printf("probe %-22s %06X over %06X\n", "header bar", static_cast<unsigned>(bar),
                            static_cast<unsigned>(area));
                verified &= bar != area && bar != CLR_INVALID;
                // Four pixels in from the lower right corner, away from the labels at the upper
                // left, so the pixel is the tree's background.
                const COLORREF treeBack = At(image, InPage(frame, tree, POINT{t.right - 4, t.bottom - 4}));
                std::printf("probe %-22s %06X\n", "tree background", static_cast<unsigned>(treeBack));
                verified &= treeBack != area && treeBack != CLR_INVALID;
                // The navigation pin's colour-keyed ground shows the caption band under it.
                if (const HWND pin = ::GetDlgItem(view, IDC_NAVIGATION_PIN)) {
                    // One point lies inside the pin's corner, the other three pixels to the left
                    // of the pin at the same height. The band may shade between them, hence a
                    // tolerance of 16 a channel instead of equality.
                    const COLORREF ground = At(image, InPage(frame, pin, POINT{1, 1}));
                    const COLORREF beside = At(image, InPage(frame, pin, POINT{-3, 1}));
                    std::printf("probe %-22s %06X beside %06X\n", "pin ground", static_cast<unsigned>(ground),
                                static_cast<unsigned>(beside));
                    const auto near = [](COLORREF a, COLORREF b) {
                        return std::abs(GetRValue(a) - GetRValue(b)) <= 16 &&
                               std::abs(GetGValue(a) - GetGValue(b)) <= 16 &&
                               std::abs(GetBValue(a) - GetBValue(b)) <= 16;
                    };
                    verified &= ground != CLR_INVALID && beside != CLR_INVALID && near(ground, beside);
                } else {
                    std::fprintf(stderr, "qxshowcase: main window: the navigation pin is missing\n");
                    verified = false;
                }
                // The tree's roots as it draws them.
                std::vector<std::string> drawn;
                // The hook collects each text as it is drawn. RDW_UPDATENOW paints before
                // RedrawWindow returns, so the list is complete when the previous hook comes back,
                // and that must happen while drawn, captured by reference, still exists.
                const QxTextOutHook previous =
                    QxSetTextOutHook([&](const QxTextOutRecord& r) { drawn.push_back(r.text.str()); });
                ::RedrawWindow(tree, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
                QxSetTextOutHook(previous);
                for (const char* root : {"Portfolio", "Trade System"}) {
                    // Compares whole strings: a root that is drawn in several pieces or with other
                    // text around it counts as missing.
                    const bool found = std::find(drawn.begin(), drawn.end(), root) != drawn.end();
                    std::printf("probe %-22s %s\n", root, found ? "drawn" : "missing");
                    verified &= found;
                }
            }
            if (!verified) std::fprintf(stderr, "qxshowcase: main window: a probe failed\n");
        }
        // The application closes while the replaced tool runner is still in force, so its shutdown
        // cannot reach the real one either.
        app.ExitInstance();
        SetDesktopToolRunner(runner);
    }
    *AfxGetStaticModuleState() = saved;
    PumpUntilIdle();
    return written && verified;
}

namespace {

// Reads the generation count of one system, the prediction system or the trade system. A null
// engine gives 0, so callers can compare counts without testing for null.
int Generations(IGeneticNN* genetics, ITradeSystemBase* trade, bool prediction)
{
    int n = 0;
    if (prediction && genetics) genetics->get_Generations(&n);
    if (!prediction && trade) trade->get_Generations(&n);
    return n;
}

// Pumps until the condition holds; the limit only guards against a hang, however slow the machine.
bool PumpFor(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + qxtest::kHangGuard;
    // The condition is tested before the time limit, so one that came true during the last round
    // still counts. The 20 ms sleep keeps the wait from using a whole processor while training
    // runs.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        PumpUntilIdle();
        Sleep(20);
    }
    return true;
}

} // namespace

bool WriteTrainedFilePage(const std::string& path, const std::string& priceFile, bool fromScreen, bool verify)
{
    const AFX_MODULE_STATE saved = *AfxGetStaticModuleState();
    bool written = false, verified = true;
    {
        TemporaryPlace place;
        // Checked before any hook is replaced, so this early way out has only the module state to
        // put back.
        const fs::path folder = place.WithPrices(priceFile);
        if (folder.empty()) {
            std::fprintf(stderr, "qxshowcase: trained file: no price file %s\n", priceFile.c_str());
            *AfxGetStaticModuleState() = saved;
            return false;
        }
        const DesktopToolRunner runner =
            SetDesktopToolRunner([](const std::vector<CString>&) { return true; });
        // Answers the program's dialogs with the copied price file and the name of the new file,
        // so that no dialog waits for a user. It is declared before the application, which may use
        // it until it has closed.
        CPriceFileWizard dialogs(folder, "SP500.csv", "SP500.zvn");
        ICoreDialogs* previousDialogs = SetCoreDialogs(&dialogs);
        CZEVAApp app;
        app.SetArguments({});
        app.SetDesktopDataHome(place.DataHome().c_str());
        bool made = false;
        if (app.Start() && app.m_pMainWnd) {
            const HWND frame = app.m_pMainWnd->m_hWnd;
            // SendMessage returns when the command has been carried out; the pump after it handles
            // what the command left in the queue.
            app.m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_NEW_PREDICTION, 0);
            PumpUntilIdle();
            // The engine pointers are borrowed from the document's container and not released
            // here. They hold only while this document stays open, which is the case until
            // ExitInstance.
            CCOMContainer* engines = app.m_pDocument ? app.m_pDocument->GetContainer() : nullptr;
            IGeneticNN* genetics = engines ? engines->m_pGeneticNN : nullptr;
            ITradeSystemBase* trade = engines ? engines->m_pTradeSystemBase : nullptr;
            if (genetics && trade && fs::exists(folder / "SP500.zvn")) {
                // Taken before training starts, because success means a higher count and not a
                // fixed one: a system that stands at 3 has to reach 4.
                const int predictionStart = Generations(genetics, trade, true);
                const int tradeStart = Generations(genetics, trade, false);
                // Both systems trained from the menu until each has a new generation, then stopped.
                app.m_pMainWnd->SendMessage(WM_COMMAND, ID_TRAINING_PREDSYS, 0);
                app.m_pMainWnd->SendMessage(WM_COMMAND, ID_TRAINING_TRADESYS, 0);
                made = PumpFor([&] {
                    return Generations(genetics, trade, true) > predictionStart &&
                           Generations(genetics, trade, false) > tradeStart;
                });
                // The toggles stop what still trains, as the user's second click does.
                const auto trains = [&](bool prediction) {
                    LONG on = 0;
                    if (prediction)
                        genetics->get_IsTraining(&on);
                    else
                        trade->get_IsTraining(&on);
                    return on != 0;
                };
                // The same command starts and stops training, so it is sent only to a system that
                // still trains. Sent to one that has already ended, it would start it again.
                if (trains(true)) app.m_pMainWnd->SendMessage(WM_COMMAND, ID_TRAINING_PREDSYS, 0);
                if (trains(false)) app.m_pMainWnd->SendMessage(WM_COMMAND, ID_TRAINING_TRADESYS, 0);
                // Their end-of-training events reach the driver too.
                CZEVAView* view =
                    dynamic_cast<CZEVAView*>(static_cast<CFrameWnd*>(app.m_pMainWnd)->GetActiveView());
                CZEVASystemsHandler* driver = view ? view->GetSystemsHandler() : nullptr;
                // The old value of made stands last on purpose: the wait for the end of training
                // runs even when the first wait failed, so the save below does not meet systems in
                // training. Without a driver the result is false at once.
                made =
                    driver &&
                    PumpFor([&] { return !trains(true) && !trains(false) && !driver->IsTraining(2, 1); }) &&
                    made;
                app.m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_SAVE, 0);
                PumpUntilIdle();
                // A modified flag that is still set means that the save did not go through, so the
                // file does not count as made.
                made = made && !app.m_pDocument->IsModified();
            }
            // The picture is still written after this message, to show what state the program was
            // in. A failed training reaches the answer through the verify branch below.
            if (!made) std::fprintf(stderr, "qxshowcase: trained file: the file was not made and trained\n");
            SetWindowPos(frame, nullptr, 0, 0, 1024, 768, SWP_NOZORDER);
            // Menu and toolbar states are normally refreshed when the program is idle; asking for
            // it here lets the picture show the states that follow the training and the save.
            QxIdleUpdateCmdUI();
            PumpUntilIdle();
            std::vector<std::string> drawn;
            // RDW_FRAME and RDW_ALLCHILDREN below include the caption and the child windows. The
            // caption matters, since the file name is looked for among the recorded texts.
            const QxTextOutHook previous =
                QxSetTextOutHook([&](const QxTextOutRecord& r) { drawn.push_back(r.text.str()); });
            ::RedrawWindow(frame, nullptr, nullptr,
                           RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
            QxSetTextOutHook(previous);
            written = QxWriteWindowPng(frame, path.c_str(), fromScreen) != FALSE;
            if (!written) std::fprintf(stderr, "qxshowcase: cannot write %s\n", path.c_str());
            if (written && verify) {
                // The caption names the file; the file on disk opens as the trained one it is.
                const bool titled =
                    std::find(drawn.begin(), drawn.end(), "ZEVA - [SP500.zvn]") != drawn.end();
                std::printf("probe %-22s %s\n", "file in caption", titled ? "drawn" : "missing");
                verified = made && titled;
                const QImage image(QString::fromStdString(path));
                verified &= Probe("caption band", image, POINT{400, 10},
                                  [](COLORREF c) { return c != RGB(255, 255, 255); });
                verified &= ProbeStatusBarCorner(image);
                if (!verified) std::fprintf(stderr, "qxshowcase: trained file: a probe failed\n");
            }
        } else {
            std::fprintf(stderr, "qxshowcase: the main program did not start\n");
        }
        // Teardown goes backwards: the application first, while its dialogs and tool runner are
        // still the replaced ones, then the two hooks. The wizard is a local, so the global
        // pointer must leave it before the block ends.
        app.ExitInstance();
        SetCoreDialogs(previousDialogs);
        SetDesktopToolRunner(runner);
    }
    *AfxGetStaticModuleState() = saved;
    PumpUntilIdle();
    return written && verified;
}

namespace {

// The tree of the recording view servers, with the folders of the analysis views and the systems'
// options inside their systems' branches.
void UseNavigationTree(viewfakes::RegisteredViewServers& servers)
{
    servers.Views()->items = {{1, 1, "Summation"},     {1, 3, "Data Details"},   {1, 4, "Basic Information"},
                              {2, 1, "System Output"}, {2, 2, "System Details"}, {5, 1, "System Output"},
                              {5, 2, "System Details"}};
    // An entry whose second number is 0 is a folder, and the fourth number names the branch it
    // goes into: "Analysis Views" lies in branch 2, and of the "Options" folders below one lies in
    // branch 2 and one in 5.
    servers.AdvViews()->items = {{3, 0, "Analysis Views", 2},
                                 {3, 1, "Prediction Graph"},
                                 {3, 2, "Visual Net"},
                                 {5, 3, "Trade System Graph"}};
    servers.Configurations()->items = {{8, 0, "Options"},
                                       {8, 2, "Graphics"},
                                       {8, 3, "Display and Formatting"},
                                       {4, 0, "Options", 2},
                                       {4, 1, "Adv. Training Options"},
                                       {6, 0, "Options", 5},
                                       {6, 1, "General"},
                                       {1, 5, "Instant Configurations"}};
}

// Pixels of a colour in a rectangle of the picture.
int CountPixels(const QImage& image, RECT r, COLORREF colour)
{
    int count = 0;
    // Right and bottom are excluded, as usual for a RECT, so an empty rectangle counts 0. The
    // match is exact; the blended edge pixels of smoothed text are not counted.
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            count += At(image, POINT{x, y}) == colour;
    return count;
}

// The menu's ground right of the greyed row's text, that text in the menu's grey, and less grey
// in the enabled row.
bool ProbeGreyedRow(const QImage& image, const stMenuExtStyle& style, RECT greyed, RECT enabled,
                    const char* name)
{
    const POINT ground{greyed.right - 24, (greyed.top + greyed.bottom) / 2};
    // The lambda cannot capture the style, so Probe only prints the pixel and refuses an invalid
    // one; the comparison with the menu colour follows separately.
    bool ok = Probe("menu ground", image, ground, [](COLORREF c) { return c != CLR_INVALID; }) &&
              At(image, ground) == style.MenuColor;
    const int grey = CountPixels(image, greyed, style.GrayTextColor);
    std::printf("probe %-22s %d pixels of %06X\n", name, grey, static_cast<unsigned>(style.GrayTextColor));
    // Ten pixels are enough to show that text was drawn in this grey, whatever the font.
    ok &= grey >= 10;
    // The enabled row is only asked to hold fewer grey pixels, not none, so a few that have this
    // colour for another reason do no harm.
    ok &= CountPixels(image, enabled, style.GrayTextColor) < grey;
    return ok;
}

// Drops the frame's menu down below its caption, presses the keys in it (a submenu they open on
// its first item is pictured too) and writes the frame with the open popups over it. The rows of
// the menu's first items, in the picture's co-ordinates, go into rows.
template <size_t N>
bool WriteDroppedMenu(CMainFrame* frame, CMenuExt* menu, std::initializer_list<WPARAM> keys,
                      const std::string& path, bool fromScreen, RECT (&rows)[N])
{
    SetWindowPos(frame->m_hWnd, nullptr, 0, 0, 1024, 768, SWP_NOZORDER);
    PumpUntilIdle();
    RECT window{};
    frame->GetWindowRect(&window);
    bool written = false;
    // TrackPopupMenu does not return while the menu is open, so the picture has to be taken from
    // this hook, set beforehand. The lambda refers to locals of this function, which is why the
    // hook is cleared before the function returns.
    QxSetModalHook([&](HWND popup) {
        // Posted and not sent, so that the keys pass through the message queue in their order.
        // VK_DOWN then VK_RIGHT selects the first row and opens its submenu.
        for (WPARAM key : keys)
            ::PostMessage(popup, WM_KEYDOWN, key, 0);
        PumpUntilIdle();
        const std::string framePart = path + ".frame.png";
        // Giving up here leaves written false and the rows as the caller set them, so rows mean
        // something only when the function answers true.
        if (!QxWriteWindowPng(frame->m_hWnd, framePart.c_str(), fromScreen)) return;
        QImage picture(QString::fromStdString(framePart));
        std::error_code ec;
        fs::remove(framePart, ec);
        // The order is also the drawing order: the dropped menu first, an open submenu after it
        // and so on top where they overlap.
        std::vector<HWND> popups{popup};
        RECT first{};
        if (CMenuExt* sub = menu->GetSubMenu(0);
            sub && ::GetMenuItemRect(frame->m_hWnd, sub->m_hMenu, 0, &first)) {
            // The submenu's window is found through the centre of its first item. If the point
            // turns out to lie in the dropped menu itself, it is not added a second time.
            const HWND opened =
                ::WindowFromPoint(POINT{(first.left + first.right) / 2, (first.top + first.bottom) / 2});
            if (opened && opened != popup) popups.push_back(opened);
        }
        {
            // The braces end the painter before the picture is saved.
            QPainter painter(&picture);
            for (size_t i = 0; i < popups.size(); ++i) {
                const std::string part = path + ".part" + std::to_string(i) + ".png";
                if (!QxWriteWindowPng(popups[i], part.c_str(), fromScreen)) return;
                RECT at{};
                ::GetWindowRect(popups[i], &at);
                // Window rectangles are in screen co-ordinates and the picture starts at the
                // frame's corner. With the frame at (100, 40), a popup at (160, 90) is drawn at
                // (60, 50).
                painter.drawImage(at.left - window.left, at.top - window.top,
                                  QImage(QString::fromStdString(part)));
                fs::remove(part, ec);
            }
        }
        written = picture.save(QString::fromStdString(path));
        // Asked while the menu is still open, as its items have screen rectangles only then. The
        // offset turns them into points of the picture, and N follows from the caller's array.
        for (size_t i = 0; i < N; ++i) {
            ::GetMenuItemRect(frame->m_hWnd, menu->m_hMenu, static_cast<UINT>(i), &rows[i]);
            ::OffsetRect(&rows[i], -window.left, -window.top);
        }
    });
    ::TrackPopupMenu(menu->m_hMenu, TPM_RETURNCMD, window.left + 60, window.top + 50, 0, frame->m_hWnd,
                     nullptr);
    QxSetModalHook({});
    return written;
}

} // namespace

bool WriteNavigationMenuPage(const std::string& path, bool fromScreen, bool verify)
{
    const AFX_MODULE_STATE saved = *AfxGetStaticModuleState();
    bool written = false, verified = true;
    {
        TemporaryPlace place;
        const DesktopToolRunner runner =
            SetDesktopToolRunner([](const std::vector<CString>&) { return true; });
        viewfakes::Log log;
        // Registered before the application starts, so that it finds these servers when it builds
        // its tree. The log is declared before them and the application after them, so each
        // outlives what uses it.
        viewfakes::RegisteredViewServers servers(log);
        UseNavigationTree(servers);
        CZEVAApp app;
        app.SetArguments({});
        app.SetDesktopDataHome(place.DataHome().c_str());
        // Null both when the start fails and when the main window is not a CMainFrame; the
        // missing-menu message below covers either case, and written stays false.
        auto* frame = app.Start() ? dynamic_cast<CMainFrame*>(app.m_pMainWnd) : nullptr;
        CMenuExt* viewMenu =
            frame && frame->m_pMenuBar ? frame->m_pMenuBar->FindSubMenu("View", TRUE, FALSE) : nullptr;
        if (!viewMenu) {
            std::fprintf(stderr, "qxshowcase: navigation menu: the main program has no \"View\" menu\n");
        } else {
            // Rows in the picture's co-ordinates: the portfolio's popup entry, the greyed "ZEVA" one.
            RECT rows[2]{};
            // The two keys open the submenu of the first row, so its popup is part of the picture.
            written = WriteDroppedMenu(frame, viewMenu, {VK_DOWN, VK_RIGHT}, path, fromScreen, rows);
            const RECT portfolioRow = rows[0], greyedRow = rows[1];
            if (!written) std::fprintf(stderr, "qxshowcase: cannot write %s\n", path.c_str());
            if (written && verify) {
                const QImage image(QString::fromStdString(path));
                // The open portfolio popup is not greyed.
                verified &=
                    ProbeGreyedRow(image, *viewMenu->m_pStyle, greyedRow, portfolioRow, "greyed entry text");
                if (!verified) std::fprintf(stderr, "qxshowcase: navigation menu: a probe failed\n");
            }
        }
        app.ExitInstance();
        SetDesktopToolRunner(runner);
    }
    *AfxGetStaticModuleState() = saved;
    PumpUntilIdle();
    return written && verified;
}

bool WriteFileMenuPage(const std::string& path, const std::string& priceFile, bool fromScreen, bool verify)
{
    const AFX_MODULE_STATE saved = *AfxGetStaticModuleState();
    bool written = false, verified = true;
    {
        TemporaryPlace place;
        // An empty folder does not end the function here. It keeps the application from starting
        // and leaves the frame null, so the failure goes through the common message and teardown
        // below.
        const fs::path folder = place.WithPrices(priceFile);
        const DesktopToolRunner runner =
            SetDesktopToolRunner([](const std::vector<CString>&) { return true; });
        CPriceFileWizard dialogs(folder, "SP500.csv", "SP500.zvn");
        ICoreDialogs* previousDialogs = SetCoreDialogs(&dialogs);
        CZEVAApp app;
        app.SetArguments({});
        app.SetDesktopDataHome(place.DataHome().c_str());
        auto* frame = !folder.empty() && app.Start() ? dynamic_cast<CMainFrame*>(app.m_pMainWnd) : nullptr;
        if (frame) frame->SendMessage(WM_COMMAND, ID_FILE_NEW_PREDICTION, 0);
        PumpUntilIdle();
        CMenuExt* fileMenu =
            frame && frame->m_pMenuBar ? frame->m_pMenuBar->FindSubMenu("File", TRUE, FALSE) : nullptr;
        // Three signs that the command worked: a document exists, its file is on disk, and the
        // document knows its path. Without an open file the enabled and greyed rows would not be
        // the expected ones.
        const bool opened =
            app.m_pDocument && fs::exists(folder / "SP500.zvn") && !app.m_pDocument->GetPathName().IsEmpty();
        if (!fileMenu || !opened) {
            std::fprintf(stderr, "qxshowcase: file menu: no open prediction file or no \"File\" menu\n");
            verified = false;
        } else {
            // Rows by position: "Print..." is the fourth.
            RECT rows[4]{};
            // With no keys no submenu opens, so the picture shows the frame and the one popup. The
            // array of four makes the function fetch the rows up to "Print...".
            written = WriteDroppedMenu(frame, fileMenu, {}, path, fromScreen, rows);
            if (!written) std::fprintf(stderr, "qxshowcase: cannot write %s\n", path.c_str());
            if (written && verify) {
                const QImage image(QString::fromStdString(path));
                // "Open..." (the second row) is enabled: its text is not grey.
                verified &= ProbeGreyedRow(image, *fileMenu->m_pStyle, rows[3], rows[1], "greyed Print text");
                if (!verified) std::fprintf(stderr, "qxshowcase: file menu: a probe failed\n");
            }
        }
        app.ExitInstance();
        SetCoreDialogs(previousDialogs);
        SetDesktopToolRunner(runner);
    }
    *AfxGetStaticModuleState() = saved;
    PumpUntilIdle();
    // True needs the picture on disk and, when verify was asked for, its probes met; without
    // verify the written picture alone decides.
    return written && verified;
}
