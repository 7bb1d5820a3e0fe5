/*
 * Builds a page window with a tree, a striped picture and a magnifier, lets the views manager fill
 * the tree and open a floating view, and writes the whole as a PNG. With verify set it reads
 * pixels back from that file and looks up the colour a tree label was drawn in. The stripes give
 * the magnifier something measurable, so they are painted before it copies. Views and engines are
 * released in an inner block while the windows they use still exist, and the windows follow,
 * children first.
 */
#include "tools/showcase/AdvViewsPage.h"
#include "tools/showcase/PageProbes.h"
#include "tools/showcase/ViewPageKit.h"

#include <QImage>
#include <QPainter>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "foundation/programs/ZEVAProgMngr.h"
#include "platform/gui/ImageList.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/TextOutHook.h"
#include "platform/gui/WindowPictures.h"
#include "servers/viewtest/EngineDoubles.h"
#include "servers/viewtest/ViewTestResource.h"
#include "servers/zevaadvviews/AdvViewsBase.h"
#include "servers/zevaadvviews/ZEVAAdvViewsImp.h"
#include "servers/zevaadvviews/ZEVAAdvViewsModule.h"
#include "servers/zevaadvviews/ZEVAAdvViewsResource.h"
#include "servers/zevaadvviews/ZoomWnd.h"
#include "uilib/InteractiveGraphWnd.h"
#include "uilib/TreeCtrlExt.h"

namespace {

constexpr COLORREF kAdvImages = RGB(60, 140, 90);
constexpr COLORREF kStripeA = RGB(250, 200, 40);
constexpr COLORREF kStripeB = RGB(30, 60, 160);
// At a zoom of 3 a stripe becomes 24 columns wide, which is what the magnifier probes rely on.
constexpr int kStripeWidth = 8;
// The corners are left, top, right and bottom, so the picture is 560 wide and 464 high.
constexpr CRect kPictureArea{220, 10, 780, 474};
// Where the magnifier looks and where the pointer is, in the picture's coordinates.
constexpr CPoint kZoomCentre{300, 150};
constexpr CPoint kZoomAnchor{20, 380};
constexpr double kZoomFactor = 3.0;
// Where the floating view is laid over the page, in the page's screen offset.
constexpr CPoint kFloatingAt{400, 170};

// Hands the condition back, so a check can stand in an && chain or be added with &=, which
// evaluates its right side even after an earlier failure and so reports every probe.
bool ExpectAdvViews(const char* what, bool holds)
{
    if (!holds) std::fprintf(stderr, "qxshowcase: the advanced views page: %s\n", what);
    return holds;
}

// The page's floating view: the views harness's template with a caption and icon.
class CShowcaseAdvView : public CAdvViewsBase {
public:
    CShowcaseAdvView() : CAdvViewsBase(2, IDD_VIEWTEST_VIEW, 3, 2, 300, 200) {}
    BOOL CreateView(const TAdvViewArgs& args) override
    {
        if (!CreateDialogWindow(args.parent, args.viewArea, args.container, args.progMngr, nullptr))
            return FALSE;
        PlaceFloating("", 0, 0, IDI_ERROR_CORRELATION, "Error Correlation Chart");
        // Set last, so the flag is not raised when the dialog could not be created or is still
        // being placed.
        m_bViewCreated.store(1);
        return TRUE;
    }
};

// Vertical stripes of two colours over the whole picture.
void DrawStripes(CInteractiveGraphWnd& picture)
{
    // The stripes go into the memory DC, not straight to the window; the magnifier later reads the
    // same DC.
    picture.ResizeMemoryDC(FALSE);
    CRect client;
    picture.GetClientRect(&client);
    // Even stripes take kStripeA and odd ones kStripeB: x = 280 is stripe 35 and gets kStripeB, x
    // = 288 is stripe 36 and gets kStripeA.
    for (int x = 0; x < client.right; x += kStripeWidth)
        picture.m_MemDC.FillSolidRect(x, 0, kStripeWidth, client.Height(),
                                      (x / kStripeWidth) % 2 ? kStripeB : kStripeA);
    picture.Invalidate();
    picture.UpdateWindow();
}

// The floating window's picture laid over the page's at its place on the screen.
bool ComposeFloating(const std::string& path, HWND page, HWND floating)
{
    // A temporary file next to the output, removed once both pictures are loaded and before the
    // null check, so a failed load does not leave it behind.
    const std::string part = path + ".floating.png";
    if (!QxWriteWindowPng(floating, part.c_str(), FALSE)) return false;
    QImage image(QString::fromStdString(path));
    const QImage over(QString::fromStdString(part));
    std::filesystem::remove(part);
    if (image.isNull() || over.isNull()) return false;
    RECT pr{}, fr{};
    ::GetWindowRect(page, &pr);
    ::GetWindowRect(floating, &fr);
    {
        // The inner block ends the painter before the image is saved.
        QPainter painter(&image);
        // Both rectangles are in screen coordinates, so their difference is the place inside the
        // page's picture: a view put 400 right of and 170 below the page's corner is drawn at
        // (400, 170).
        painter.drawImage(fr.left - pr.left, fr.top - pr.top, over);
    }
    return image.save(QString::fromStdString(path));
}

} // namespace

// Returns true only if the picture was written and, with verify, every probe held.
bool WriteAdvViewsPage(const std::string& path, bool fromScreen, bool verify)
{
    CFacedPageWnd host;
    if (!host.CreateEx(0, nullptr, "ZEVA Adv. Views", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 40, 40, 800,
                       520, nullptr, nullptr)) {
        std::fprintf(stderr, "qxshowcase: the advanced views page could not be made\n");
        return false;
    }
    host.ShowWindow(SW_SHOW);
    CImageList images;
    FillSquareImages(images, kAdvImages);
    CTreeCtrlExt tree;
    MakeViewPageTree(tree, host, images, 311);
    CInteractiveGraphWnd picture;
    picture.CreateEx(0, "CInteractiveGraphWnd", "", WS_CHILD | WS_VISIBLE, kPictureArea.left,
                     kPictureArea.top, kPictureArea.Width(), kPictureArea.Height(), host.m_hWnd,
                     reinterpret_cast<HMENU>(312));
    CZoomWnd zoom;
    // The magnifier is a child of the picture, so it has to be destroyed before it. At 120 by 90
    // and a factor of 3 it has room for 40 by 30 pixels of the picture.
    zoom.CreateEx(0, kZoomWndClass, "", WS_CHILD | WS_VISIBLE, 0, 0, 120, 90, picture.m_hWnd,
                  reinterpret_cast<HMENU>(2069));

    bool ok = false;
    {
        auto* book = new viewtest::Tickerbook;
        auto* genetic = new viewtest::GeneticNN;
        book->entries = 120;
        book->stockSymbol = "IBM";
        genetic->generations = 2;
        CCOMContainer engines;
        // The page's container holds the only references it takes.
        engines.m_pTickerbook = book;
        engines.m_pGeneticNN = genetic;
        // These references are the ones engines.ReleaseAll gives back at the end of the block.
        book->AddRef();
        genetic->AddRef();
        CZEVAProgMngr programManager(5, 5, 5, 30, 3);
        CZEVAAdvViewsImp views;
        // Installed before any view is added or selected, so that this slot yields the page's own
        // dialog class.
        views.SetViewFactory(kAdvSlotErrorCorrelation, [] { return std::make_unique<CShowcaseAdvView>(); });
        views.Initialize(&host, &tree, &picture, nullptr, nullptr, &programManager, &engines);
        views.AddViews();
        // Index 0 is the head of a group; the heads can only be expanded after AddViews has put
        // items in the tree.
        for (WORD group : {2, 3, 5})
            tree.Expand(tree.FindItemByData(group, 0), TVE_EXPAND);
        DrawStripes(picture);
        zoom.CreateBuffer();
        zoom.UpdateZoom(&picture.m_MemDC, kZoomAnchor.x, kZoomAnchor.y, kZoomCentre.x, kZoomCentre.y,
                        kZoomFactor, TRUE, 1, RGB(0, 0, 0));
        views.SelectView(AdvViewId(3, 2), FALSE);
        CAdvViewsBase* floating = views.GetView(kAdvSlotErrorCorrelation);
        RECT pr{};
        ::GetWindowRect(host.m_hWnd, &pr);
        // The view may not have been made. The null is passed over here and reported by the first
        // check after the drawing.
        if (floating)
            floating->SetWindowPos(nullptr, pr.left + kFloatingAt.x, pr.top + kFloatingAt.y, 0, 0,
                                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        std::vector<QxTextOutRecord> drawn;
        // The hook holds a reference to drawn, so it is cleared again while the vector still
        // exists.
        QxSetTextOutHook([&drawn](const QxTextOutRecord& r) { drawn.push_back(r); });
        // Labels painted earlier were not recorded, so the tree is made to paint again while the
        // hook is set.
        tree.Invalidate();
        tree.UpdateWindow();
        PumpUntilIdle();
        QxSetTextOutHook({});
        // The order matters: the null check comes first because the last operand uses floating. A
        // picture taken from the screen needs no composing, while one that is not gets the
        // floating window laid over it.
        ok = ExpectAdvViews("no floating view", floating != nullptr) &&
             QxWriteWindowPng(host.m_hWnd, path.c_str(), fromScreen) != FALSE &&
             (fromScreen || ComposeFloating(path, host.m_hWnd, floating->m_hWnd));
        if (!ok) std::fprintf(stderr, "qxshowcase: cannot write %s\n", path.c_str());
        if (ok && verify) {
            const COLORREF grey = GetSysColor(COLOR_GRAYTEXT);
            const COLORREF folder = TreeLabelColour(drawn, tree, views.GetFolder());
            std::printf("probe advviews folder item %06X\n", static_cast<unsigned>(folder));
            // CLR_INVALID is treated as a label that was not found among the recorded texts, so a
            // folder that was not drawn fails as well as a grey one.
            ok &= ExpectAdvViews("the folder item is greyed or missing",
                                 folder != grey && folder != CLR_INVALID);
            const QImage image(QString::fromStdString(path));
            RECT fr{}, client{};
            ::GetWindowRect(floating->m_hWnd, &fr);
            ::GetClientRect(floating->m_hWnd, &client);
            // The client area's top left corner in screen coordinates; its distance from fr.top is
            // the height of the caption band.
            POINT origin{0, 0};
            ::ClientToScreen(floating->m_hWnd, &origin);
            // The middle of the band between the window's top and its client area.
            const POINT caption{(fr.left + fr.right) / 2 - pr.left, (fr.top + origin.y) / 2 - pr.top};
            const COLORREF band = At(image, caption);
            // A point 5 columns into the client area at half its height, to be compared with the
            // band: equal colours would mean that no caption was painted.
            const COLORREF inside =
                At(image, POINT{origin.x + 5 - pr.left, origin.y + client.bottom / 2 - pr.top});
            std::printf("probe advviews caption band %06X client %06X\n", static_cast<unsigned>(band),
                        static_cast<unsigned>(inside));
            ok &= ExpectAdvViews("the floating view has no caption band",
                                 origin.y - fr.top >= 16 && band != inside && band != CLR_INVALID);
            // The piece starts 20 columns left of the centre: 280, a second stripe from 288 on.
            const COLORREF first = At(image, InPage(host.m_hWnd, zoom.m_hWnd, POINT{12, 45}));
            // Column 36 of the magnifier is 36 / 3 = 12 columns into the piece, x = 292, stripe 36
            // and so kStripeA. Column 12 of the probe before it leads to x = 284, stripe 35 and
            // kStripeB.
            const COLORREF second = At(image, InPage(host.m_hWnd, zoom.m_hWnd, POINT{36, 45}));
            // Column 0 lies on the magnifier's edge, where the black passed to UpdateZoom is
            // expected instead of a stripe.
            const COLORREF ring = At(image, InPage(host.m_hWnd, zoom.m_hWnd, POINT{0, 45}));
            std::printf("probe advviews magnified stripes %06X %06X ring %06X\n",
                        static_cast<unsigned>(first), static_cast<unsigned>(second),
                        static_cast<unsigned>(ring));
            ok &= ExpectAdvViews("the magnifier does not show the stripes three times as wide",
                                 first == kStripeB && second == kStripeA && ring == RGB(0, 0, 0));
        }
        // The views go first, while the engines and the parent windows still exist; then the
        // manager's container gives up its references, and the page's container follows.
        views.DestroyWindow();
        views.m_COMContainer.ReleaseAll();
        engines.ReleaseAll();
    }
    zoom.DestroyWindow();
    picture.DestroyWindow();
    tree.DestroyWindow();
    host.DestroyWindow();
    // Messages left over from the destruction are handled while the window objects on this stack
    // are still alive.
    PumpUntilIdle();
    return ok;
}
