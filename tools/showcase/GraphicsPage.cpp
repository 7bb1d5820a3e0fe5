/*
 * Builds a 480 x 262 popup page holding a gradient graph, three static texts and the graph's popup
 * menu, and saves them as one composite PNG. The menu runs a loop of its own, so the picture is
 * taken from inside it: a modal hook posts an arrow key to the popup and kTakePicture to the page.
 * The page's handler then pictures both windows, paints one over the other and, if asked, probes
 * the result. WriteGraphicsPage reads the outcome from the page object's flags, and must set the
 * page's graph pointer before it opens the menu.
 */
#include "tools/showcase/GraphicsPage.h"
#include "tools/showcase/PageProbes.h"

#include <QImage>
#include <QPainter>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/core/MessageMap.h"
#include "platform/gui/CommonControlObjects.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/ImageList.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Surface.h"
#include "platform/gui/WindowPictures.h"
#include "platform/gui/Windows.h"
#include "tools/showcase/ShowcaseResource.h"
#include "uilib/GraphicsWnd.h"
#include "uilib/MenuExt.h"
#include "uilib/StaticExt.h"

namespace {

constexpr UINT kTakePicture = WM_APP + 1;
constexpr COLORREF kPageFace = RGB(236, 233, 216);
constexpr COLORREF kImageColour = RGB(40, 150, 60);
constexpr COLORREF kPriceLine = RGB(30, 90, 200);
// The places are in page coordinates with right and bottom exclusive: the graph is 360 x 200 and
// leaves a 10 pixel margin at the right.
constexpr RECT kGraph{110, 10, 470, 210};
constexpr RECT kCaption{10, 10, 40, 260};
constexpr RECT kChangeLabel{110, 222, 230, 252};
constexpr RECT kChange{230, 222, 400, 252};

int Width(const RECT& r)
{
    return r.right - r.left;
}
int Height(const RECT& r)
{
    return r.bottom - r.top;
}

// Compares channel by channel: with tolerance 4, RGB(4, 146, 220) is near RGB(0, 150, 220) but
// RGB(5, 150, 220) is not.
bool Near(COLORREF a, COLORREF b, int tolerance)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance &&
           std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// A 16 x 16 image with a transparent border: the "copy picture" item's image.
HIMAGELIST CopyImage()
{
    // The caller takes over the returned list; OnPrepare attaches it to a CImageList.
    const HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap image;
    image.CreateBitmap(16, 16, 1, 32, nullptr);
    CBitmap* old = dc.SelectObject(&image);
    // Magenta is the mask colour given to ImageList_AddMasked, so whatever stays magenta becomes
    // transparent. The green block leaves 2 columns and 3 rows free on each side, and the white
    // one leaves a green frame 2 pixels thick.
    dc.FillSolidRect(0, 0, 16, 16, RGB(255, 0, 255));
    dc.FillSolidRect(2, 3, 12, 10, kImageColour);
    dc.FillSolidRect(4, 5, 8, 6, RGB(255, 255, 255));
    // A bitmap must not stay selected in a device context while the image list reads it.
    dc.SelectObject(old);
    ImageList_AddMasked(list, image, RGB(255, 0, 255));
    return list;
}

// The page: the notify window of the graphics window, which prepares its menu and pictures it.
class CGraphicsPage : public CWnd {
public:
    // Not owned: it points to a local of WriteGraphicsPage.
    CGraphicsWnd* graph = nullptr;
    // Kept by OnPrepare so that Verify can ask for the items' rectangles.
    HMENU popupMenu = nullptr;
    HWND popup = nullptr;
    std::string path;
    bool fromScreen = false;
    bool verify = false;
    // Both results start false, so a popup that never opens counts as a failure.
    bool written = false;
    bool verified = false;

protected:
    // Receives the menu in wParam and its cookie in lParam; a menu with another cookie is left
    // untouched.
    LRESULT OnPrepare(WPARAM wParam, LPARAM lParam)
    {
        auto* menu = reinterpret_cast<CMenuExt*>(wParam);
        if (!menu || lParam != static_cast<LPARAM>(graph->m_nMenuCookie)) return 0;
        CMenuExt* items = menu->GetSubMenu(0);
        if (!items) return 0;
        popupMenu = items->m_hMenu;
        // Positions count from zero: the second item gets the check that Verify looks for, the
        // third is greyed.
        items->CheckMenuItem(1, MF_BYPOSITION | MF_CHECKED);
        items->EnableMenuItem(2, MF_BYPOSITION | MF_GRAYED);
        auto* list = new CImageList;
        list->Attach(CopyImage());
        // The menu keeps this raw pointer, so the list has to outlive the handler.
        items->m_ImageLists.push_back(list);
        // The index of the list just added: with one list already present the size is now 2 and
        // the index 1.
        items->m_Items[0]->nImageList = static_cast<int>(items->m_ImageLists.size()) - 1;
        items->m_Items[0]->nImage = 0;
        return 0;
    }
    LRESULT OnTakePicture(WPARAM, LPARAM)
    {
        ::UpdateWindow(popup);
        // Two intermediate files, removed at the end whether or not the composite could be saved.
        const std::string pagePath = path + ".page.png", popupPath = path + ".popup.png";
        written = QxWriteWindowPng(m_hWnd, pagePath.c_str(), fromScreen) &&
                  QxWriteWindowPng(popup, popupPath.c_str(), fromScreen);
        if (written) {
            QImage page(QString::fromStdString(pagePath));
            const QImage menu(QString::fromStdString(popupPath));
            RECT pr{}, mr{};
            // Both rectangles are in screen coordinates, so their difference places the popup on
            // the page: a popup at (230, 140) over a page at (40, 40) is drawn at (190, 100).
            GetWindowRect(&pr);
            ::GetWindowRect(popup, &mr);
            {
                // The inner block ends the painter before the image is saved.
                QPainter painter(&page);
                painter.drawImage(mr.left - pr.left, mr.top - pr.top, menu);
            }
            written = page.save(QString::fromStdString(path), "PNG");
            if (written && verify) verified = Verify(page, pr);
        }
        std::remove(pagePath.c_str());
        std::remove(popupPath.c_str());
        return 0;
    }
    DECLARE_MESSAGE_MAP()

private:
    // The value need not be a colour: Verify also passes a pixel count, which is printed in
    // hexadecimal like the rest.
    bool Probe(const char* name, bool good, COLORREF got)
    {
        std::printf("probe %-26s %06X%s\n", name, static_cast<unsigned>(got), good ? "" : "  (wrong)");
        if (!good)
            std::fprintf(stderr, "qxshowcase: the graphics page's %s is %06X\n", name,
                         static_cast<unsigned>(got));
        return good;
    }
    // Works on the composite in memory. Window and menu positions come as screen coordinates and
    // are shifted by the page's corner.
    bool Verify(const QImage& page, const RECT& pageRect)
    {
        auto inPage = [&](POINT screen) { return POINT{screen.x - pageRect.left, screen.y - pageRect.top}; };
        // Column 350 lies to the right of the price line, which ends at 340; the rows are the
        // graph's first and last, 0 and 199.
        POINT top{Width(kGraph) - 10, 0}, bottom{Width(kGraph) - 10, Height(kGraph) - 1};
        ::ClientToScreen(graph->m_hWnd, &top);
        ::ClientToScreen(graph->m_hWnd, &bottom);
        const COLORREF topColour = At(page, inPage(top)), bottomColour = At(page, inPage(bottom));
        bool ok = Probe("gradient top", Near(topColour, graph->m_crGradientFrom, 4), topColour);
        // The &= keeps later probes running after a failure, so one run reports them all.
        ok &= Probe("gradient bottom", Near(bottomColour, graph->m_crGradientTo, 4), bottomColour);

        RECT copy{}, grid{};
        ::GetMenuItemRect(nullptr, popupMenu, 0, &copy);
        ::GetMenuItemRect(nullptr, popupMenu, 1, &grid);
        // Sampled 6 pixels inside the right edge at mid height and compared exactly, so the
        // highlight must be a plain fill there.
        const COLORREF highlight = At(page, inPage(POINT{copy.right - 6, (copy.top + copy.bottom) / 2}));
        ok &= Probe("highlighted item", highlight == graph->m_MenuStyle.HighlightColor, highlight);

        const int m = graph->m_MenuStyle.IconMargins[0];
        int dark = 0;
        for (int y = grid.top + m; y < grid.top + m + graph->m_MenuStyle.IconSize[1]; ++y)
            for (int x = grid.left + m; x < grid.left + m + graph->m_MenuStyle.IconSize[0]; ++x) {
                const COLORREF c = At(page, inPage(POINT{x, y}));
                // A pixel is dark if its channels add up to less than 120: RGB(30, 40, 40) counts,
                // RGB(40, 40, 40) does not.
                dark += GetRValue(c) + GetGValue(c) + GetBValue(c) < 120;
            }
        // A minimum count instead of exact positions leaves the check mark's shape open.
        ok &= Probe("check cell (dark pixels)", dark >= 8, static_cast<COLORREF>(dark));
        return ok;
    }
};

BEGIN_MESSAGE_MAP(CGraphicsPage, CWnd)
ON_MESSAGE(UM_PREPAREPOPUPMENU, &CGraphicsPage::OnPrepare)
ON_MESSAGE(kTakePicture, &CGraphicsPage::OnTakePicture)
END_MESSAGE_MAP()

bool MakeChild(CWnd& child, CWnd& parent, const RECT& r)
{
    return child.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, r.left, r.top, Width(r), Height(r),
                          parent.m_hWnd, nullptr) != FALSE;
}

// A falling then recovering price line over the gradient.
void DrawPrices(CGraphicsWnd& graph)
{
    // Pixel offsets down from row 30, so a larger number is drawn lower.
    const int prices[] = {40, 52, 47, 66, 71, 95, 88, 120, 112, 104, 128, 150, 141, 133};
    const int n = static_cast<int>(std::size(prices));
    for (int i = 1; i < n; ++i) {
        // The RECT carries two end points, not a box, so bottom may be less than top. Multiplying
        // before dividing keeps rounding from adding up: the 13 segments share 320 pixels, the
        // first running from x 20 to 44 and the last ending at 340.
        const RECT segment{20 + (i - 1) * (Width(kGraph) - 40) / (n - 1), 30 + prices[i - 1],
                           20 + i * (Width(kGraph) - 40) / (n - 1), 30 + prices[i]};
        graph.DrawLine(segment, kPriceLine, PS_SOLID, 2);
    }
}

} // namespace

bool WriteGraphicsPage(const std::string& path, bool fromScreen, bool verify)
{
    CGraphicsPage page;
    page.path = path;
    page.fromScreen = fromScreen;
    page.verify = verify;
    if (!page.CreateEx(0, nullptr, "Graphics page", WS_POPUP | WS_VISIBLE, 40, 40, 480, 262, nullptr,
                       nullptr)) {
        std::fprintf(stderr, "qxshowcase: the graphics page could not be made\n");
        return false;
    }
    {
        // Painted directly, since the page's message map has no paint handler.
        const HDC dc = ::GetDC(page.m_hWnd);
        const RECT all{0, 0, 480, 262};
        HBRUSH face = ::CreateSolidBrush(kPageFace);
        ::FillRect(dc, &all, face);
        ::DeleteObject(face);
        ::ReleaseDC(page.m_hWnd, dc);
    }

    CGraphicsWnd graph(FALSE);
    graph.m_bGradient = TRUE;
    graph.SetBackgroundColors(RGB(255, 255, 255), RGB(0, 150, 220));
    CStaticExt caption(RGB(60, 70, 110)), changeLabel(kPageFace), change(kPageFace);
    if (!MakeChild(graph, page, kGraph) || !MakeChild(caption, page, kCaption) ||
        !MakeChild(changeLabel, page, kChangeLabel) || !MakeChild(change, page, kChange)) {
        page.DestroyWindow();
        return false;
    }
    // The order counts: the memory DC is sized once the window exists, then the lines are drawn,
    // then the window is repainted.
    graph.ResizeMemoryDC(FALSE);
    DrawPrices(graph);
    graph.Invalidate(FALSE);
    graph.UpdateWindow();
    // OnPrepare reads the cookie through this pointer without a null check.
    page.graph = &graph;

    caption.PrepareMemoryDC();
    caption.SetTextColor(RGB(255, 255, 255));
    caption.SetFontHeight(-15);
    caption.SetAngle(90);
    caption.SetDrawFlags(DT_BOTTOM);
    caption.SetText("  Navigation");
    changeLabel.PrepareMemoryDC();
    changeLabel.SetText("Net change:");
    change.PrepareMemoryDC();
    change.m_bColorBySign = TRUE;
    change.SetFontHeight(-16);
    change.SetFontWeight(FW_BOLD);
    // The text becomes -1234.50; the sign colouring is switched on beforehand.
    change.SetNumber("%0.2f", -1234.5);

    // The popup opened from the keyboard, its first item selected, pictured from inside its loop.
    graph.SetPopupMenu(TRUE, IDR_GRAPHICS_POPUP, &page);
    QxSetModalHook([&](HWND popup) {
        page.popup = popup;
        ::PostMessage(popup, WM_KEYDOWN, VK_DOWN, 0);
        // Posted after the arrow key, so the first item is selected before the picture is taken.
        page.PostMessage(kTakePicture);
    });
    // The position (-1, -1) is how Windows marks a context menu asked for by keyboard.
    graph.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(graph.m_hWnd), MAKELPARAM(-1, -1));
    // The hook refers to locals of this function and must not outlive them.
    QxSetModalHook({});
    PumpUntilIdle();
    if (!page.written) std::fprintf(stderr, "qxshowcase: cannot write %s\n", path.c_str());
    // The children go before the page that is their parent.
    for (CWnd* w : std::initializer_list<CWnd*>{&graph, &caption, &changeLabel, &change, &page})
        w->DestroyWindow();
    PumpUntilIdle();
    return page.written && (!verify || page.verified);
}
