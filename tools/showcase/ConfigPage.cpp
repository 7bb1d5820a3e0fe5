/*
 * Runs the view handler with the real configuration server and fake view and tools servers, and
 * pictures what it shows. WriteConfigPage builds the stage of windows, registers the servers by
 * class id, selects one tree item for the page picture and a second one for the refusal picture.
 * VerifyPage then reads pixels back from the written PNG, while the refusal text is caught by a
 * text hook as it is drawn. Order matters: messages are pumped before each picture, and the views
 * go before the servers are released and the windows destroyed.
 */
#include "tools/showcase/ConfigPage.h"
#include "tools/showcase/PageProbes.h"
#include "tools/showcase/ViewPageKit.h"

#include <QImage>

#include <cstdio>
#include <vector>

#include "app/core/PushPinButton.h"
#include "app/core/ZEVAViewHandler.h"
#include "app/core/tests/ViewServerFakes.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "platform/core/MessageMap.h"
#include "platform/gui/Frame.h"
#include "platform/gui/ImageList.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/TextOutHook.h"
#include "platform/gui/WindowPictures.h"
#include "platform/gui/Windows.h"
#include "portfolio/Portfolio.h"
#include "servers/zevaconfig/EditProgramSettings.h"
#include "servers/zevaconfig/ZEVAConfigImp.h"
#include "servers/zevaconfig/ZEVAConfigurations.h"
#include "uilib/ProgressCtrlExt.h"
#include "uilib/StaticExt.h"
#include "uilib/TreeCtrlExt.h"
#include "uilib/testing/FakeQXControls.h"

namespace {

constexpr COLORREF kImage = RGB(40, 120, 200);
// VerifyPage takes this colour at a corner to mean that the view area is uncovered, so the page
// itself must not paint it at its corners.
constexpr COLORREF kAreaFace = RGB(225, 235, 245);
constexpr CRect kArea = CServerViewPage::kArea;

// Hands the condition back, so that callers can fold it into their result with &= and still run
// the checks that follow a failed one.
bool Expect(const char* what, bool holds)
{
    if (!holds) std::fprintf(stderr, "qxshowcase: the configuration page: %s\n", what);
    return holds;
}

bool WritePicture(HWND window, const std::string& path, bool fromScreen)
{
    const bool ok = QxWriteWindowPng(window, path.c_str(), fromScreen) != FALSE;
    if (!ok) std::fprintf(stderr, "qxshowcase: cannot write %s\n", path.c_str());
    return ok;
}

// The probes of the first picture: the page's corners cover the view area's, and Apply shows the
// face Cancel shows (both disabled), not the face of Default.
bool VerifyPage(const std::string& path, HWND host, CEditProgramSettings* page)
{
    bool ok = true;
    // Holds screen coordinates first. The two ScreenToClient calls treat left/top and right/bottom
    // as points and turn them into the host's client coordinates, the ones kArea is given in.
    CRect placed;
    ::GetWindowRect(page->m_hWnd, &placed);
    ::ScreenToClient(host, reinterpret_cast<POINT*>(&placed.left));
    ::ScreenToClient(host, reinterpret_cast<POINT*>(&placed.right));
    std::printf("probe config page placed at (%ld, %ld, %ld, %ld)\n", static_cast<long>(placed.left),
                static_cast<long>(placed.top), static_cast<long>(placed.right),
                static_cast<long>(placed.bottom));
    ok &= Expect("the page does not lie over the view area", placed == kArea);
    const QImage image(QString::fromStdString(path));
    const POINT corners[] = {
        {0, 0}, {kArea.Width() - 1, 0}, {0, kArea.Height() - 1}, {kArea.Width() - 1, kArea.Height() - 1}};
    for (const POINT& corner : corners) {
        // Each corner is read two pixels up and to the left, so corner (0, 0) is sampled at (-2,
        // -2) of the page.
        const COLORREF got = At(image, InPage(host, page->m_hWnd, POINT{corner.x - 2, corner.y - 2}));
        std::printf("probe config page corner (%3ld, %3ld) %06X\n", static_cast<long>(corner.x),
                    static_cast<long>(corner.y), static_cast<unsigned>(got));
        // CLR_INVALID fails as well; otherwise a sample without a colour would pass for a covered
        // corner.
        ok &= Expect("the view area shows at a corner of the page", got != kAreaFace && got != CLR_INVALID);
    }
    // One offset serves the three buttons, so that their colours can be compared with each other.
    const POINT inButton{6, 4};
    const COLORREF apply = At(image, InPage(host, page->m_Apply.m_hWnd, inButton));
    const COLORREF cancel = At(image, InPage(host, page->m_Cancel.m_hWnd, inButton));
    const COLORREF byDefault = At(image, InPage(host, page->m_Default.m_hWnd, inButton));
    std::printf("probe config Apply %06X Cancel %06X Default %06X\n", static_cast<unsigned>(apply),
                static_cast<unsigned>(cancel), static_cast<unsigned>(byDefault));
    // Equality with Cancel alone would also hold if the three buttons looked alike; the difference
    // from Default rules that out.
    ok &= Expect("Apply does not show the disabled face", apply == cancel && apply != byDefault);
    return ok;
}

} // namespace

// Returns true when both pictures were written and, with verify, the probes hold. A failure in the
// first half does not stop the refusal picture from being tried.
bool WriteConfigPage(const std::string& path, const std::string& refusalPath, bool fromScreen, bool verify)
{
    QxRegisterMissingQXControls();
    CServerViewPage page;
    if (!page.Create("Configurations", kImage, kAreaFace)) {
        std::fprintf(stderr, "qxshowcase: the configuration page could not be made\n");
        return false;
    }
    CFacedPageWnd& host = page.host;
    CTreeCtrlExt& tree = page.tree;
    CProgressCtrlExt& header = page.header;
    CFacedPageWnd& area = page.area;
    CStaticExt& message = page.message;
    CPushPinButton& pin = page.pin;

    viewfakes::Log log;
    auto* views = new viewfakes::FakeViews(log);
    auto* adv = new viewfakes::FakeAdvViews(log);
    auto* tools = new viewfakes::FakeTools(log);
    auto* config = new CZEVAConfigurations;
    IUnknown* servers[] = {views, adv, tools, static_cast<IZEVAConfigurations*>(config)};
    // These references keep the raw pointers usable through the block, whatever the handler and
    // the registrations release; the loop at the end gives them back.
    for (IUnknown* s : servers)
        s->AddRef();
    // The servers hold the program manager until their last reference goes, after the block.
    CCOMContainer engines;
    CZEVAProgMngr programManager(5, 5, 5, 30, 3);
    bool ok = false;
    {
        // The registrations last as long as the block. They are declared before the handler, so
        // they are still in place when it is destroyed.
        CServerRegistration r1(CLSID_ZEVAViews, views), r2(CLSID_ZEVAAdvViews, adv),
            r3(CLSID_ZEVATools, tools), r4(CLSID_ZEVAConfigurations, servers[3]);
        CDocument document;
        CShowcaseViewHost app;
        CZEVAViewHandler handler;
        handler.SetHost(&app);
        handler.Initialize(&document, &host, &programManager, &engines, &tree, &header, &area, &message, &pin,
                           nullptr);
        for (WORD group : {2, 5, 8})
            tree.Expand(tree.FindItemByData(group, 0), TVE_EXPAND);
        tree.Expand(tree.FindItemByData(4, 0), TVE_EXPAND);
        // Selects item 1 of group 8, which must bring up the page looked up below as
        // kPageProgramSettings.
        handler.SelectView(8, 1, TRUE);
        PumpUntilIdle();
        tree.Invalidate();
        tree.UpdateWindow();
        PumpUntilIdle();

        CZEVAConfigImp* imp = config->GetImp();
        // Null when there is no implementation object or the page is of another type; then no
        // picture is written. Inside this block the name hides the stage, which page.Destroy() at
        // the end refers to.
        auto* page = imp ? dynamic_cast<CEditProgramSettings*>(imp->GetPage(kPageProgramSettings)) : nullptr;
        ok = Expect("no Program Settings page", page != nullptr) &&
             WritePicture(host.m_hWnd, path, fromScreen);
        if (ok && verify) ok = VerifyPage(path, host.m_hWnd, page);

        // Indicators need an open file: the panel says so.
        std::vector<CString> drawn;
        // The hook holds a reference to drawn, so it is cleared below before drawn goes out of
        // scope.
        QxSetTextOutHook([&drawn](const QxTextOutRecord& r) { drawn.push_back(r.text); });
        handler.SelectView(4, 3, TRUE);
        PumpUntilIdle();
        // Forces a repaint while the hook is set, so the lines are recorded even if the panel was
        // painted earlier.
        message.Redraw();
        message.UpdateWindow();
        PumpUntilIdle();
        QxSetTextOutHook({});
        const bool refusalWritten = WritePicture(host.m_hWnd, refusalPath, fromScreen);
        ok &= refusalWritten;
        if (refusalWritten && verify) {
            ok &= Expect("the panel is hidden", message.IsWindowVisible() != FALSE);
            for (const char* line : {"This Configuration is", "Not Available When", "No ZEVA File is Open",
                                     "Open an ZEVA File to Access"}) {
                bool found = false;
                // A line counts only when one text call drew exactly that string; a longer text
                // containing it does not match.
                for (const CString& text : drawn)
                    found |= text == line;
                std::printf("probe config refusal line \"%s\" %s\n", line, found ? "drawn" : "missing");
                ok &= Expect("a line of the refusal was not drawn", found);
            }
        }
        handler.DestroyPortfolioViews();
    }
    for (IUnknown* s : servers)
        s->Release();
    page.Destroy();
    return ok;
}
