/*
 * Runs the tools server's own object behind the view handler, beside fake servers for the other
 * views, and lends the live page to a callback. WithToolsServerPage registers the servers, fills
 * the portfolio, selects a tool by its index and afterwards takes it all down. WriteToolsPage uses
 * it for one tool: it writes the picture, and VerifyTools then reads that file back. The order of
 * tear-down matters: the views go first, then the handler and registrations with the inner block,
 * then the server references and at last the page.
 */
#include "tools/showcase/ToolsPage.h"
#include "tools/showcase/PageProbes.h"
#include "tools/showcase/ViewPageKit.h"

#include <QImage>

#include <cstdio>

#include "app/core/PushPinButton.h"
#include "app/core/ZEVAViewHandler.h"
#include "app/core/tests/ViewServerFakes.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "platform/gui/Frame.h"
#include "platform/gui/ImageList.h"
#include "platform/gui/WindowPictures.h"
#include "servers/zevatools/host/ToolsBase.h"
#include "servers/zevatools/host/ZEVATools.h"
#include "servers/zevatools/host/ZEVAToolsImp.h"
#include "servers/zevatools/tools/ToolChanceOfSuccess.h"
#include "uilib/ProgressCtrlExt.h"
#include "uilib/StaticExt.h"
#include "uilib/TreeCtrlExt.h"
#include "uilib/testing/FakeQXControls.h"

namespace {

constexpr COLORREF kToolImage = RGB(40, 160, 90);
constexpr COLORREF kToolAreaFace = RGB(225, 235, 245);

bool Check(const char* what, bool holds)
{
    if (!holds) std::fprintf(stderr, "qxshowcase: the tools page: %s\n", what);
    return holds;
}

// The root row holds more dark (text) pixels than a plain row of the same length: its text is
// drawn bold. The slider's strip differs from the dialog's face around it.
bool VerifyTools(const std::string& path, HWND host, CTreeCtrlExt& tree, CToolChanceOfSuccess* tool)
{
    bool ok = true;
    const QImage image(QString::fromStdString(path));
    // Counts pixels whose three channels add up to less than 200: grey 60 (180) counts, grey 80
    // (240) does not. The rectangle covers just the item's text, not the whole row.
    auto darkPixels = [&](HTREEITEM item) {
        CRect row;
        tree.GetItemRect(item, &row, TRUE);
        int dark = 0;
        for (int y = row.top; y < row.bottom; ++y)
            for (int x = row.left; x < row.right; ++x) {
                const COLORREF c = At(image, InPage(host, tree.m_hWnd, POINT{x, y}));
                if (c != CLR_INVALID && GetRValue(c) + GetGValue(c) + GetBValue(c) < 200) ++dark;
            }
        return dark;
    };
    // Items are found by a pair of numbers: group 7 with 0 is the root, and 1 is an entry under
    // it.
    const HTREEITEM root = tree.FindItemByData(7, 0);
    const HTREEITEM forum = tree.FindItemByData(7, 1);
    ok &= Check("no Tools group", root && forum);
    // Returns here because the tests below use the root item.
    if (!ok) return false;
    ok &= Check("the root is not bold", (tree.GetItemState(root, TVIS_BOLD) & TVIS_BOLD) != 0);
    const int rootDark = darkPixels(root);
    std::printf("probe tools root row dark pixels %d\n", rootDark);
    // Boldness was tested by the item's state; the count of pixels only shows that the text was
    // really painted.
    ok &= Check("the root row shows no text", rootDark > 20);

    CRect slider;
    ::GetClientRect(tool->m_WinningSlider.m_hWnd, &slider);
    // The slider's centre is compared with a point near the dialog's corner. Equal colours would
    // mean that nothing was drawn over the face.
    const COLORREF strip = At(image, InPage(host, tool->m_WinningSlider.m_hWnd, slider.CenterPoint()));
    const COLORREF face = At(image, InPage(host, tool->m_hWnd, POINT{4, 4}));
    std::printf("probe tools slider strip %06X face %06X\n", static_cast<unsigned>(strip),
                static_cast<unsigned>(face));
    ok &= Check("the slider strip is not drawn", strip != CLR_INVALID && strip != face);
    return ok;
}

} // namespace

bool WithToolsServerPage(const char* title, int index, const std::function<void(CPortfolio&)>& fill,
                         const TToolPagePicture& picture)
{
    QxRegisterMissingQXControls();
    CServerViewPage page;
    if (!page.Create(title, kToolImage, kToolAreaFace)) {
        std::fprintf(stderr, "qxshowcase: the page %s could not be made\n", title);
        return false;
    }
    viewfakes::Log log;
    // The servers are reference counted and so are not deleted here: the loop below takes one
    // reference on each, and the loop at the end gives it back.
    auto* views = new viewfakes::FakeViews(log);
    auto* adv = new viewfakes::FakeAdvViews(log);
    auto* tools = new CZEVATools;
    auto* config = new viewfakes::FakeConfigurations(log);
    // The cast chooses the interface through which the tools object is seen as IUnknown; the
    // registration below uses the same pointer.
    IUnknown* servers[] = {views, adv, static_cast<IZEVATools*>(tools), config};
    for (IUnknown* s : servers)
        s->AddRef();
    // The servers hold the program manager until their last reference goes, after the block.
    CCOMContainer engines;
    CZEVAProgMngr programManager(5, 5, 5, 30, 3);
    bool ok = false;
    {
        // Declared first in the block and so destroyed last, after the handler, the host and the
        // document that work with the servers.
        CServerRegistration r1(CLSID_ZEVAViews, views), r2(CLSID_ZEVAAdvViews, adv),
            r3(CLSID_ZEVATools, servers[2]), r4(CLSID_ZEVAConfigurations, config);
        programManager.m_bIntegrateBrowser = 0;
        CDocument document;
        CShowcaseViewHost app;
        // The portfolio is filled before the handler is initialized. A null `fill` leaves it as
        // the host made it.
        if (fill) fill(app.portfolio);
        CZEVAViewHandler handler;
        handler.SetHost(&app);
        handler.Initialize(&document, &page.host, &programManager, &engines, &page.tree, &page.header,
                           &page.area, &page.message, &page.pin, nullptr);
        page.tree.Expand(page.tree.FindItemByData(7, 0), TVE_EXPAND);
        handler.SelectView(7, static_cast<WORD>(index), TRUE);
        // The selection's messages run first; the tree is then repainted, so the picture shows its
        // state after the selection.
        PumpUntilIdle();
        page.tree.Invalidate();
        page.tree.UpdateWindow();
        PumpUntilIdle();
        CZEVAToolsImp* imp = tools->GetImp();
        // The callback gets null when there is no implementation object, so it has to test the
        // tool itself.
        ok = picture(page.host.m_hWnd, page.tree, imp ? imp->GetTool(index) : nullptr);
        // Done while the servers are still registered and the page's windows still exist.
        handler.DestroyPortfolioViews();
    }
    for (IUnknown* s : servers)
        s->Release();
    page.Destroy();
    return ok;
}

bool WriteToolsPage(const std::string& path, bool fromScreen, bool verify)
{
    return WithToolsServerPage("Tools", 14, nullptr, [&](HWND host, CTreeCtrlExt& tree, CToolsBase* base) {
        // The cast is unchecked, so index 14 must remain the tool of this class; null stays null
        // and is caught below.
        auto* tool = static_cast<CToolChanceOfSuccess*>(base);
        if (!Check("no chance-of-success tool", tool != nullptr)) return false;
        if (!QxWriteWindowPng(host, path.c_str(), fromScreen)) {
            std::fprintf(stderr, "qxshowcase: cannot write %s\n", path.c_str());
            return false;
        }
        return !verify || VerifyTools(path, host, tree, tool);
    });
}
