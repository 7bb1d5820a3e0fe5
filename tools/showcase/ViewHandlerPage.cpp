/*
 * Runs the real view handler against fake servers in a plain host window and saves a picture of
 * the result. The tree, header, area and pins are made first, then the fakes are registered under
 * the server class ids, and the handler is initialized with pointers to these parts. Expanding the
 * roots and selecting one view brings the tree and header to the state that is pictured. With
 * verify, the pixels are read from the saved file, while their positions and the header text come
 * from the live controls. The handler and registrations live in an inner block, so they are gone
 * before the servers are released and the windows destroyed.
 */
#include "tools/showcase/ViewHandlerPage.h"
#include "tools/showcase/PageProbes.h"
#include "tools/showcase/ViewPageKit.h"

#include <QImage>

#include <cstdio>

#include "app/core/PushPinButton.h"
#include "app/core/ZEVAViewHandler.h"
#include "app/core/tests/ViewServerFakes.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/tests/EngineStubs.h"
#include "platform/core/MessageMap.h"
#include "platform/gui/Frame.h"
#include "platform/gui/ImageList.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/WindowPictures.h"
#include "platform/gui/Windows.h"
#include "portfolio/Portfolio.h"
#include "uilib/ProgressCtrlExt.h"
#include "uilib/StaticExt.h"
#include "uilib/TreeCtrlExt.h"

namespace {

constexpr COLORREF kImage = RGB(40, 120, 200);
constexpr COLORREF kGreyedImage = RGB(160, 160, 160);
constexpr COLORREF kNeedleGrey = RGB(128, 128, 128);
constexpr COLORREF kAreaFace = RGB(225, 235, 245);

// A book with no entries that still names a symbol and a five-minute interval, the two values that
// show up in the expected header text. The comma expressions store the answer and then return
// S_OK.
class IntradayBook : public enginestubs::StubTickerbook<CComObjectBase<ITickerbook>> {
public:
    STDMETHODIMP get_Entries(int* n) override { return *n = 0, S_OK; }
    STDMETHODIMP get_StockSymbol(BSTR* s) override { return *s = SysAllocString("MSFT"), S_OK; }
    STDMETHODIMP get_IsIntradayData(LONG* v) override { return *v = 1, S_OK; }
    STDMETHODIMP get_IntradayInterval(INT* v) override { return *v = 5, S_OK; }
};

} // namespace

bool WriteViewHandlerPage(const std::string& path, bool fromScreen, bool verify)
{
    CFacedPageWnd host;
    if (!host.CreateEx(0, nullptr, "View handler", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 80, 80, 560, 340,
                       nullptr, nullptr)) {
        std::fprintf(stderr, "qxshowcase: the view handler's page could not be made\n");
        return false;
    }
    // Shown first: on a display a child hidden before its window first shows would appear with it.
    host.ShowWindow(SW_SHOW);
    // Declared before the tree, which is handed their addresses, so they are destroyed after it.
    CImageList images, greyed;
    FillSquareImages(images, kImage);
    FillSquareImages(greyed, kGreyedImage);
    CTreeCtrlExt tree;
    tree.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT,
                CRect(10, 10, 210, 300), &host, 301);
    tree.SetImageLists(&images, &greyed);
    CProgressCtrlExt header(-1, 0);
    header.Create(WS_CHILD | WS_VISIBLE, CRect(220, 10, 500, 34), &host, 302);
    header.SetDisplayType(1, FALSE);
    header.SetBarColors(RGB(30, 90, 200), RGB(120, 210, 255));
    header.SetTextColor(RGB(255, 255, 255));
    header.SetPos(100);
    CFacedPageWnd area; // the views would cover it; the pins show over its face
    area.face = kAreaFace;
    area.CreateEx(0, nullptr, "area", WS_CHILD | WS_VISIBLE | WS_BORDER, 220, 44, 320, 256, host.m_hWnd,
                  nullptr);
    // No window is created for message here; the handler is given just the object's address.
    CStaticExt message;
    CPushPinButton pin, pinned, unpinned;
    pin.Create(CRect(508, 14, 524, 30), &host, 303);
    // This pin and the next lie inside area's rectangle, 220 to 540 across and 44 to 300 down, yet
    // are children of the host. That is why the transparent corner is expected to show the area's
    // face and not the host's.
    pinned.Create(CRect(240, 80, 256, 96), &host, 304);
    unpinned.Create(CRect(270, 80, 286, 96), &host, 305);
    pinned.SetPinned(TRUE);
    pinned.ShowWindow(SW_SHOW);
    unpinned.ShowWindow(SW_SHOW);

    viewfakes::Log log;
    auto* views = new viewfakes::FakeViews(log);
    // The key matches the SelectView(1, 1) call below. The handler is expected to turn this text
    // into " MSFT (5 min) Price Chart", using the symbol and interval from IntradayBook.
    views->headers[MAKELONG(1, 1)] = " MSFT's Price Chart";
    auto* adv = new viewfakes::FakeAdvViews(log);
    auto* tools = new viewfakes::FakeTools(log);
    auto* config = new viewfakes::FakeConfigurations(log);
    IUnknown* servers[] = {views, adv, tools, config};
    // The page's own reference keeps the four fakes alive until the matching Release loop, after
    // the handler and the registrations have gone.
    for (IUnknown* s : servers)
        s->AddRef();
    bool ok = false;
    {
        // The registrations come before the handler is initialized, so the servers can be found by
        // class id. Being declared earlier, they are also revoked after the handler is destroyed.
        CServerRegistration r1(CLSID_ZEVAViews, views), r2(CLSID_ZEVAAdvViews, adv),
            r3(CLSID_ZEVATools, tools), r4(CLSID_ZEVAConfigurations, config);
        auto* book = new IntradayBook;
        book->AddRef();
        CCOMContainer engines;
        engines.m_pTickerbook = book;
        CZEVAProgMngr programManager(5, 5, 5, 30, 3);
        CDocument document;
        CShowcaseViewHost app;
        CZEVAViewHandler handler;
        handler.SetHost(&app);
        handler.Initialize(&document, &host, &programManager, &engines, &tree, &header, &area, &message, &pin,
                           nullptr);
        // The roots are looked up by their data once Initialize has filled the tree; before that
        // there would be nothing to find.
        for (WORD group : {0, 1, 2, 3, 5, 7, 8})
            tree.Expand(tree.FindItemByData(group, 0), TVE_EXPAND);
        handler.SelectView(1, 1, TRUE);

        host.ShowWindow(SW_SHOW);
        PumpUntilIdle();
        tree.Invalidate();
        tree.UpdateWindow();
        PumpUntilIdle();

        ok = QxWriteWindowPng(host.m_hWnd, path.c_str(), fromScreen) != FALSE;
        if (!ok) std::fprintf(stderr, "qxshowcase: cannot write %s\n", path.c_str());
        if (ok && verify) {
            // Loaded back from the written file, so the probes check the file itself and not a
            // copy in memory.
            const QImage image(QString::fromStdString(path));
            CRect greyedItem, liveItem;
            tree.GetItemRect(tree.FindItemByData(2, 0), &greyedItem, TRUE);
            tree.GetItemRect(tree.FindItemByData(3, 0), &liveItem, TRUE);
            // The image sits left of the label; its square's centre.
            const POINT greyedImage{greyedItem.left - 10, greyedItem.top + greyedItem.Height() / 2};
            // Ten pixels left of the label lands in the coloured part: for a 16-pixel image ending
            // at the label that is column 6, and FillSquareImages colours columns 2 to 13.
            const POINT liveImage{liveItem.left - 10, liveItem.top + liveItem.Height() / 2};
            struct {
                const char* name;
                POINT at;
                COLORREF expected;
            } const probes[] = {
                {"greyed item's image", InPage(host.m_hWnd, tree.m_hWnd, greyedImage), kGreyedImage},
                {"enabled item's image", InPage(host.m_hWnd, tree.m_hWnd, liveImage), kImage},
                {"pinned needle", InPage(host.m_hWnd, pinned.m_hWnd, POINT{7, 12}), kNeedleGrey},
                {"pin's transparent corner", InPage(host.m_hWnd, unpinned.m_hWnd, POINT{0, 0}), kAreaFace},
            };
            for (const auto& p : probes) {
                const COLORREF got = At(image, p.at);
                std::printf("probe %-26s (%3ld, %3ld) %06X\n", p.name, static_cast<long>(p.at.x),
                            static_cast<long>(p.at.y), static_cast<unsigned>(got));
                // The match is exact, with no tolerance. A miss clears ok but the loop goes on, so
                // the remaining probes are still printed.
                if (got != p.expected) {
                    std::fprintf(stderr, "qxshowcase: %s is %06X, expected %06X\n", p.name,
                                 static_cast<unsigned>(got), static_cast<unsigned>(p.expected));
                    ok = false;
                }
            }
            // The whole text is compared, leading space included.
            if (header.GetText() != " MSFT (5 min) Price Chart") {
                std::fprintf(stderr, "qxshowcase: the header reads \"%s\"\n", header.GetText().GetString());
                ok = false;
            }
        }
        // Done while the handler, the registrations and the windows still exist.
        handler.DestroyPortfolioViews();
    }
    for (IUnknown* s : servers)
        s->Release();
    pin.DestroyWindow();
    pinned.DestroyWindow();
    unpinned.DestroyWindow();
    host.DestroyWindow();
    PumpUntilIdle();
    return ok;
}
