/*
 * Pictures two windows that run in modal loops, a tracked popup menu and an import dialog, by
 * doing the work from a modal hook. Each half builds a small portfolio in memory, sets the hook,
 * enters the modal call and lets the hook drive the window, write the PNG, probe it and close the
 * window so that the call returns. Results come back through locals the hook captures by
 * reference, so the hook is cleared before those locals go. Probes read the saved file rather than
 * the live window, and a failed probe fails the page though its picture stays on disk.
 */
#include "tools/showcase/PortfolioCommandsPage.h"

#include <QImage>
#include <QPainter>

#include <atomic>
#include <cstdio>
#include <memory>

#include "app/portfolioui/MassSymbolImportDlg.h"
#include "app/portfolioui/PortfoliosView.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "platform/core/Messages.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Menus.h"
#include "platform/gui/WindowPictures.h"
#include "portfolio/Portfolio.h"
#include "portfolio/PortfolioGroup.h"
#include "tools/showcase/PageProbes.h"
#include "uilib/MenuExt.h"

namespace {

constexpr int kCommandsWidth = 640;
constexpr int kCommandsHeight = 420;
constexpr int kImportItems = 100;
// Holding the run at 50 of 100 leaves the progress bar filled at its left end and empty at its
// right, which the fill probe relies on.
constexpr int kImportHalf = 50;
// The dialog's timers: the start (and the normal end) and the estimate.
constexpr UINT_PTR kImportStartTimer = 55;
constexpr UINT_PTR kImportEstimateTimer = 38;

// Prints the reading as six hex digits and hands back its verdict unchanged, so a caller can chain
// it. A COLORREF keeps red in its low byte, so pure red prints as 0000FF.
bool CommandsProbe(const char* name, bool good, COLORREF got)
{
    std::printf("probe %-26s %06X%s\n", name, static_cast<unsigned>(got), good ? "" : "  (wrong)");
    if (!good)
        std::fprintf(stderr, "qxshowcase: the portfolio commands page's %s is %06X\n", name,
                     static_cast<unsigned>(got));
    return good;
}

CZEVAPortfolioInvestment* AddCommandsInvestment(CPortfolioGroup& group, const char* symbol, const char* name,
                                                float last)
{
    auto* inv = new CZEVAPortfolioInvestment();
    inv->SetSymbol(symbol);
    inv->SetName(name);
    inv->LastPrice = last;
    inv->SecurityType = 1;
    inv->Contact.Website = "https://example.com/";
    group.AddInvestment(inv);
    return inv;
}

// Puts the popup's picture over the page's at its place on the screen.
bool ComposeMenuPicture(HWND page, HWND popup, const std::string& path, bool fromScreen)
{
    // The popup is a window of its own, so it is captured apart from the page and both go to side
    // files next to the target.
    const std::string pagePath = path + ".page.png", popupPath = path + ".popup.png";
    bool written = QxWriteWindowPng(page, pagePath.c_str(), fromScreen) &&
                   QxWriteWindowPng(popup, popupPath.c_str(), fromScreen);
    if (written) {
        QImage picture(QString::fromStdString(pagePath));
        const QImage menu(QString::fromStdString(popupPath));
        // Both rectangles are in screen coordinates, so their difference is the popup's place in
        // the page's picture: a page at x 100 and a popup at x 140 give 40. What reaches past the
        // page's edge is clipped.
        RECT pr{}, mr{};
        ::GetWindowRect(page, &pr);
        ::GetWindowRect(popup, &mr);
        {
            // The inner block ends the painter before the image it paints on is saved.
            QPainter painter(&picture);
            painter.drawImage(mr.left - pr.left, mr.top - pr.top, menu);
        }
        written = picture.save(QString::fromStdString(path), "PNG");
    }
    // Runs on failure too; removing a side file that was never written does nothing, and the
    // result is ignored.
    std::remove(pagePath.c_str());
    std::remove(popupPath.c_str());
    return written;
}

bool WriteMenuPicture(const std::string& path, bool fromScreen, bool verify)
{
    CWnd area;
    if (!area.CreateEx(0, nullptr, "Portfolio", WS_POPUP | WS_VISIBLE, 0, 0, kCommandsWidth, kCommandsHeight,
                       nullptr, nullptr))
        return false;
    CZEVAProgMngr programManager(5, 5, 5, 30, 3);
    programManager.m_nOnlineBrokerage = 1;
    CCOMContainer engines;
    CPortfolio portfolio;
    auto* growth = new CPortfolioGroup();
    growth->Name = "Growth";
    growth->SetExpanded(1);
    portfolio.AddGroup(growth);
    CZEVAPortfolioInvestment* msft = AddCommandsInvestment(*growth, "MSFT", "Microsoft Corporation", 372.5f);
    AddCommandsInvestment(*growth, "INTC", "Intel Corporation", 43.1f);
    auto* income = new CPortfolioGroup();
    income->Name = "Income";
    income->SetExpanded(1);
    portfolio.AddGroup(income);
    AddCommandsInvestment(*income, "IBM", "International Business Machines", 160);

    // These start values matter: a hook that never runs leaves the picture unwritten and fails the
    // page, while without verify the probe result stays true and has no say.
    bool written = false, checked = true;
    {
        // The view lives in an inner block so that it goes before the window it sits in and before
        // the portfolio, engines and program manager it was given.
        auto view = std::make_unique<CPortfoliosView>(&programManager);
        view->SetPortfolio(&portfolio);
        bool ok = view->Create(nullptr, &area, &engines, &programManager) == 1;
        if (ok) {
            view->SetShowState(CPortfoliosView::kShowNormal);
            view->RefreshList();
            view->GetList().SelectItem(portfolio.GetInvestmentRow(msft), TRUE);
        }
        PumpUntilIdle();
        // Runs while the menu is open. The key press is only posted, so the pump has to deliver it
        // before the picture is taken, or no entry would be highlighted yet.
        QxSetModalHook([&](HWND popup) {
            ::PostMessage(popup, WM_KEYDOWN, VK_DOWN, 0);
            PumpUntilIdle();
            CMenuExt* menu = view->m_pTrackedMenu;
            written = menu && ComposeMenuPicture(view->GetSafeHwnd(), popup, path, fromScreen);
            if (written && verify) {
                const QImage picture(QString::fromStdString(path));
                RECT page{}, first{};
                ::GetWindowRect(view->GetSafeHwnd(), &page);
                ::GetMenuItemRect(nullptr, menu->GetSafeHmenu(), 0, &first);
                // The menu rectangle is in screen coordinates and is shifted by the page's corner.
                // The sample lies 6 pixels inside the entry's right edge at half its height, and
                // must match the menu style's highlight colour exactly.
                const COLORREF highlight = At(
                    picture, POINT{first.right - 6 - page.left, (first.top + first.bottom) / 2 - page.top});
                checked = CommandsProbe("highlighted menu entry", highlight == menu->m_pStyle->HighlightColor,
                                        highlight);
            }
            ::PostMessage(popup, WM_KEYDOWN, VK_ESCAPE, 0);
        });
        // Inside the view, a little below its top-left corner.
        POINT at{40, 60};
        ::ClientToScreen(view->GetSafeHwnd(), &at);
        // Returns only after the hook's Escape has closed the menu. If the view could not be
        // created the menu is not opened, the hook does not run and nothing counts as written.
        ok = ok && view->OpenContextMenu(CPoint(at.x, at.y));
        QxSetModalHook({});
        written = written && ok;
        // Worker threads are stopped while the view and all it refers to still exist.
        view->StopWorkerThreads(0);
    }
    area.DestroyWindow();
    PumpUntilIdle();
    if (!written) std::fprintf(stderr, "qxshowcase: cannot write %s\n", path.c_str());
    return written && checked;
}

// The dialog's import is frozen halfway by the step callback, pictured, then released to run to
// its normal end, so the result covers both the picture and the dialog's IDOK.
bool WriteImportPicture(const std::string& path, bool fromScreen, bool verify)
{
    CWnd owner;
    if (!owner.CreateEx(0, nullptr, "Portfolio", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr))
        return false;
    CPortfolio portfolio;
    auto* group = new CPortfolioGroup();
    group->Name = "Imported";
    portfolio.AddGroup(group);
    for (int i = 0; i < kImportItems; ++i) {
        auto* inv = new CZEVAPortfolioInvestment();
        CString symbol;
        symbol.Format("S%03d", i);
        inv->SetSymbol(symbol);
        group->AddInvestment(inv);
    }
    TMassImportParams params;
    params.ImportSymbols = 1;
    params.Group = group;
    params.Count = kImportItems;

    // Set by the hook and polled by the import steps. The steps block until it is set while the
    // hook goes on pumping messages, so they need a thread other than the hook's, hence the
    // atomic.
    std::atomic<bool> release{false};
    bool written = false, checked = true;
    CMassSymbolImportDlg dialog(params, &owner);
    // The first half goes through at once; the rest waits until the picture is taken.
    dialog.SetStep([&](int item) {
        // Items 0 to 49 return at once; item 50 and later sleep in 1 ms turns until the release.
        while (item >= kImportHalf && !release.load())
            ::Sleep(1);
    });
    dialog.SetUsageReporter([](const CString&) {});
    QxSetModalHook([&](HWND window) {
        dialog.SendMessage(WM_TIMER, kImportStartTimer, 0);
        // The bound keeps a stalled import from hanging the page: 100000 rounds of at least 1 ms
        // each, then the picture is taken with whatever has been reached.
        for (int i = 0; i < 100000 && dialog.GetProcessedCount() < kImportHalf; ++i) {
            PumpUntilIdle();
            ::Sleep(1);
        }
        // Sent after the wait, so that the estimate is worked out from the half-done run and is
        // painted before the picture.
        dialog.SendMessage(WM_TIMER, kImportEstimateTimer, 0);
        PumpUntilIdle();
        written = QxWriteWindowPng(window, path.c_str(), fromScreen) != FALSE;
        if (written && verify) {
            const QImage picture(QString::fromStdString(path));
            RECT page{}, bar{}, stop{};
            ::GetWindowRect(window, &page);
            ::GetWindowRect(dialog.GetProgress().GetSafeHwnd(), &bar);
            ::GetWindowRect(dialog.GetStopButton().GetSafeHwnd(), &stop);
            // Both samples share the bar's middle height, 4 pixels inside either end, so equal
            // colours mean that no progress is visible.
            const int middle = (bar.top + bar.bottom) / 2 - page.top;
            const COLORREF filled = At(picture, POINT{bar.left + 4 - page.left, middle});
            const COLORREF empty = At(picture, POINT{bar.right - 4 - page.left, middle});
            checked = CommandsProbe("progress fill", filled != empty, filled);
            const COLORREF face = At(picture, POINT{stop.left + 4 - page.left, stop.top + 4 - page.top});
            const COLORREF beside = At(picture, POINT{stop.left - 4 - page.left, stop.top + 4 - page.top});
            // The probe stands before the && so that it still runs and prints when the fill probe
            // has failed.
            checked =
                CommandsProbe("stop button face", face != beside && face != CLR_INVALID, face) && checked;
        }
        // Has to precede the second wait, since the blocked steps could not finish otherwise.
        release = true;
        for (int i = 0; i < 100000 && dialog.GetProcessedCount() < kImportItems; ++i) {
            PumpUntilIdle();
            ::Sleep(1);
        }
        PumpUntilIdle();
        // The same timer that started the run ends the dialog once all items are processed, which
        // lets DoModal return.
        dialog.SendMessage(WM_TIMER, kImportStartTimer, 0);
    });
    const INT_PTR result = dialog.DoModal();
    QxSetModalHook({});
    // Covers the case where the hook never ran, so that no step is left waiting.
    release = true;
    owner.DestroyWindow();
    PumpUntilIdle();
    if (!written) std::fprintf(stderr, "qxshowcase: cannot write %s\n", path.c_str());
    if (result != IDOK) std::fprintf(stderr, "qxshowcase: the import run did not end normally\n");
    return written && checked && result == IDOK;
}

} // namespace

bool WritePortfolioCommandsPage(const std::string& menuPath, const std::string& importPath, bool fromScreen,
                                bool verify)
{
    // Both results are taken before they are combined, so a failed menu picture does not skip the
    // import picture.
    const bool menu = WriteMenuPicture(menuPath, fromScreen, verify);
    const bool import = WriteImportPicture(importPath, fromScreen, verify);
    return menu && import;
}
