/*
 * Paints a grid of labelled tiles, one per way of using the shape painter, pictures the window and
 * checks chosen pixels against the colours the tiles were given. A table pairs each label with a
 * drawing function; the position in that table decides both where the tile is painted and where
 * the probes look. The window procedure does the painting, so nothing is on the page until its
 * messages are pumped. A separate function at the end points the settings at a temporary store and
 * registers the built controls in it.
 */
#include "tools/showcase/ShapesPage.h"
#include "tools/showcase/PageProbes.h"

#include <dlfcn.h>
#include <stdlib.h>

#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "controls/common/ShapePainter.h"
#include "platform/core/Com.h"
#include "platform/core/SettingsStore.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/WindowPictures.h"

namespace {

// The label strip lies below each tile and is part of the vertical step, so rows are 88 apart
// while columns are 108 apart.
constexpr int kTileW = 96, kTileH = 60, kGap = 12, kLabel = 16, kColumns = 5;
constexpr COLORREF kPageBack = RGB(236, 233, 226);
const COLORREF kSunset[] = {RGB(223, 154, 51), RGB(146, 59, 25)};
const COLORREF kThree[] = {RGB(30, 110, 200), RGB(250, 250, 250), RGB(200, 40, 40)};
// One position per colour: this has to keep as many entries as kThree.
const double kThreePositions[] = {0.0, 0.3, 1.0};

// A plain function pointer, so a tile's lambda cannot capture anything; what it needs has to come
// from the painter or from file scope.
struct Tile {
    const char* label;
    void (*draw)(CShapePainter& p);
};

// Hands over the pointer without copying the colours, so the array must live until the drawing is
// done and hold at least count entries.
void Colours(CShapePainter& p, const COLORREF* colors, int count, eQXColorDirection d)
{
    p.m_pColors = colors;
    p.m_nCount = count;
    p.m_eDirection = d;
}

// The order is part of the checks: the probes name tiles by index, so a tile put in the middle
// shifts those after it. New ones are best added at the end.
const Tile kTiles[] = {
    {"left to right",
     [](CShapePainter& p) { Colours(p, kSunset, 2, QXCOLORDIRECTION_LEFTTORIGHT), p.FillGradient(); }},
    {"right to left",
     [](CShapePainter& p) { Colours(p, kSunset, 2, QXCOLORDIRECTION_RIGHTTOLEFT), p.FillGradient(); }},
    {"top to bottom",
     [](CShapePainter& p) { Colours(p, kSunset, 2, QXCOLORDIRECTION_TOPTOBOTTOM), p.FillGradient(); }},
    {"bottom to top",
     [](CShapePainter& p) { Colours(p, kSunset, 2, QXCOLORDIRECTION_BOTTOMTOTOP), p.FillGradient(); }},
    {"3 at 0, .3, 1",
     [](CShapePainter& p) {
         Colours(p, kThree, 3, QXCOLORDIRECTION_LEFTTORIGHT);
         p.m_pPositions = kThreePositions;
         p.FillGradient();
     }},
    {"left-top corner",
     [](CShapePainter& p) { Colours(p, kSunset, 2, QXCOLORDIRECTION_LEFTTOPCORNER), p.FillGradient(); }},
    {"right-bottom corner",
     [](CShapePainter& p) { Colours(p, kSunset, 2, QXCOLORDIRECTION_RIGHTBOTTOMCORNER), p.FillGradient(); }},
    {"3, left-bottom",
     [](CShapePainter& p) { Colours(p, kThree, 3, QXCOLORDIRECTION_LEFTBOTTOMCORNER), p.FillGradient(); }},
    {"radial: nothing",
     [](CShapePainter& p) { Colours(p, kSunset, 2, QXCOLORDIRECTION_RADIAL), p.FillGradient(); }},
    {"concentric ellipse",
     [](CShapePainter& p) {
         Colours(p, kThree, 3, QXCOLORDIRECTION_LEFTTORIGHT);
         p.m_nBorderWidth = 0;
         p.m_bConcentric = TRUE;
         p.DrawEllipse();
     }},
    {"frame rings",
     [](CShapePainter& p) {
         Colours(p, kThree, 3, QXCOLORDIRECTION_LEFTTORIGHT);
         // Five pixels for three colours: the outermost ring shows the first and the innermost the
         // last, which the probes read at x = 0 and x = 4.
         p.m_nBorderWidth = 5;
         p.m_rect.right -= 1;
         p.m_rect.bottom -= 1;
         p.DrawRectFrame();
     }},
    {"curved frame",
     [](CShapePainter& p) {
         Colours(p, kSunset, 2, QXCOLORDIRECTION_TOPTOBOTTOM);
         p.m_nBorderWidth = 4;
         p.m_nDefaultRadius = 16;
         // Has to be set before the frame is drawn, since the region used as the clip below is
         // made along with it.
         p.m_bRegionWanted = TRUE;
         p.DrawCurvedFrame();
         // The gradient fills a plain rectangle; the clip is what keeps it inside the rounded
         // corners. The rectangle is drawn in by 4 on each side, the width of the border, to leave
         // the frame visible.
         p.m_pDC->SelectClipRgn(&p.m_rgnClip);
         CRect inner = p.m_rect;
         inner.DeflateRect(4, 4);
         p.m_rect = inner;
         Colours(p, kThree, 3, QXCOLORDIRECTION_RIGHTTOPCORNER);
         p.FillGradient();
         // The device context is shared with the label and the later tiles, so a clip left in
         // place would cut them off.
         p.m_pDC->SelectClipRgn(nullptr);
         p.DeleteRegion();
     }},
    {"dashed curved",
     [](CShapePainter& p) {
         Colours(p, kSunset, 2, QXCOLORDIRECTION_LEFTTORIGHT);
         p.m_nBorderWidth = 2;
         p.m_nPenStyle = PS_DASH;
         p.m_nDefaultRadius = 14;
         p.m_rect.DeflateRect(2, 2);
         p.DrawCurvedFrame();
     }},
    {"ellipse, border",
     [](CShapePainter& p) {
         Colours(p, kSunset, 2, QXCOLORDIRECTION_TOPTOBOTTOM);
         p.m_crBorder = RGB(40, 17, 12);
         p.m_nBorderWidth = 3;
         p.DrawEllipse();
     }},
    {"triangle, border",
     [](CShapePainter& p) {
         const CRect r = p.m_rect;
         // The corners are locals that the painter only points to, so the drawing must happen
         // before this lambda returns. Within a tile of 96 by 60 they are (4, 58), (48, 2) and
         // (92, 58).
         const POINT points[3] = {
             {r.left + 4, r.bottom - 2}, {(r.left + r.right) / 2, r.top + 2}, {r.right - 4, r.bottom - 2}};
         Colours(p, kThree, 3, QXCOLORDIRECTION_BOTTOMTOTOP);
         p.m_crBorder = RGB(40, 17, 12);
         p.m_nBorderWidth = 3;
         p.m_pPoints = points;
         p.m_nPoints = 3;
         p.DrawTriangle();
     }},
};

// Fills the grid row by row: index 7 is column 2 of row 1, which puts its corner at (228, 100).
// Painting and probing both rely on this one formula.
CRect TileRect(int i)
{
    const int x = kGap + (i % kColumns) * (kTileW + kGap),
              y = kGap + (i / kColumns) * (kTileH + kGap + kLabel);
    return CRect(x, y, x + kTileW, y + kTileH);
}

LRESULT CALLBACK ShapesProc(HWND hwnd, UINT message, WPARAM w, LPARAM l)
{
    if (message != WM_PAINT) return DefWindowProc(hwnd, message, w, l);
    PAINTSTRUCT ps;
    // BeginPaint also marks the window as painted; without it the system would keep sending
    // WM_PAINT.
    CDC* dc = CDC::FromHandle(BeginPaint(hwnd, &ps));
    CRect client;
    GetClientRect(hwnd, &client);
    dc->FillSolidRect(&client, kPageBack);
    dc->SetBkMode(TRANSPARENT);
    CFont font;
    font.CreatePointFont(80, "MS Shell Dlg");
    CFont* oldFont = dc->SelectObject(&font);
    for (int i = 0; i < static_cast<int>(std::size(kTiles)); ++i) {
        const CRect r = TileRect(i);
        dc->FillSolidRect(&r, RGB(255, 255, 255));
        // A new painter for every tile, so that borders, pen styles or positions set by one do not
        // carry over to the next.
        CShapePainter painter;
        painter.m_pDC = dc;
        painter.m_rect = r;
        painter.m_crFill = CLR_INVALID;
        kTiles[i].draw(painter);
        // Four pixels wider than the tile on both sides, which still leaves 4 of the 12 pixel gap
        // between neighbouring labels.
        CRect label(r.left - 4, r.bottom + 2, r.right + 4, r.bottom + 2 + kLabel);
        dc->DrawText(kTiles[i].label, &label, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    // The font is a local and must not be selected in the device context when it is destroyed.
    dc->SelectObject(oldFont);
    EndPaint(hwnd, &ps);
    return 0;
}

} // namespace

bool WriteShapesPage(const std::string& path, bool fromScreen, bool verify)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = &ShapesProc;
    wc.lpszClassName = "QxShowcaseShapes";
    // The result is not looked at: a class that is already registered still serves, and a real
    // failure shows when the window cannot be created.
    RegisterClass(&wc);
    // Rounded up so that a part-filled last row still gets its space: the 15 tiles take 3 rows,
    // which makes the window 552 by 276.
    const int rows = (static_cast<int>(std::size(kTiles)) + kColumns - 1) / kColumns;
    const int width = kGap + kColumns * (kTileW + kGap), height = kGap + rows * (kTileH + kGap + kLabel);
    const HWND page = CreateWindowEx(0, "QxShowcaseShapes", "Shape painter", WS_POPUP | WS_VISIBLE, 40, 40,
                                     width, height, nullptr, nullptr, nullptr, nullptr);
    if (!page) {
        std::fprintf(stderr, "qxshowcase: the shapes page could not be made\n");
        return false;
    }
    PumpUntilIdle();
    const bool written = QxWriteWindowPng(page, path.c_str(), fromScreen) != FALSE;
    if (!written) std::fprintf(stderr, "qxshowcase: cannot write %s\n", path.c_str());
    bool ok = written;
    if (written && verify) {
        const QImage image(QString::fromStdString(path));
        // The window is a popup without a border, so client coordinates are picture coordinates
        // and need no conversion.
        auto in = [](int tile, int x, int y) {
            const CRect r = TileRect(tile);
            return POINT{r.left + x, r.top + y};
        };
        const struct {
            const char* name;
            POINT at;
            COLORREF expected;
        } probes[] = {
            {"left to right, left", in(0, 0, 30), kSunset[0]},
            {"right to left, right", in(1, kTileW - 1, 30), kSunset[0]},
            {"top to bottom, top", in(2, 40, 0), kSunset[0]},
            {"corner, corner", in(5, 0, 0), kSunset[0]},
            {"radial, untouched", in(8, 40, 30), RGB(255, 255, 255)},
            {"frame ring 0", in(10, 0, 30), kThree[0]},
            {"frame ring 4", in(10, 4, 30), kThree[2]},
            {"curved, corner out", in(11, 0, 0), RGB(255, 255, 255)},
            {"curved ring 0", in(11, 48, 0), kSunset[0]},
        };
        for (const auto& p : probes) {
            const COLORREF got = At(image, p.at);
            std::printf("probe %-22s (%3ld, %3ld) %06X\n", p.name, static_cast<long>(p.at.x),
                        static_cast<long>(p.at.y), static_cast<unsigned>(got));
            // Gradient ends land within a step of their colour.
            if (std::abs(GetRValue(got) - GetRValue(p.expected)) +
                    std::abs(GetGValue(got) - GetGValue(p.expected)) +
                    std::abs(GetBValue(got) - GetBValue(p.expected)) >
                8) {
                std::fprintf(stderr, "qxshowcase: %s is %06X, expected %06X\n", p.name,
                             static_cast<unsigned>(got), static_cast<unsigned>(p.expected));
                ok = false;
            }
        }
    }
    DestroyWindow(page);
    PumpUntilIdle();
    return ok;
}

// Answers how many controls were registered. 0 also stands for a temporary folder that could not
// be made, in which case the settings store is left as it was.
int UseTemporaryStoreWithBuiltControls()
{
    namespace fs = std::filesystem;
    // Made once per process, so later calls share the same folder. mkdtemp writes the final name
    // over the X characters in place, which is why it gets the string's own buffer.
    static std::string folder = [] {
        std::string pattern = (fs::temp_directory_path() / "qxshowcase-XXXXXX").string();
        return mkdtemp(pattern.data()) ? pattern : std::string();
    }();
    if (folder.empty()) return 0;
    // Registered once, and after the folder's name was constructed: exit handlers and static
    // destructors run in reverse order, so the name still exists when this runs. The error code
    // overload keeps a failed removal from throwing during exit.
    static const int cleanup = atexit([] {
        std::error_code ec;
        fs::remove_all(folder, ec);
    });
    (void)cleanup;
    const std::string store = folder + "/registry.db";
    // The store is switched before the loop because registering a control writes registry entries.
    // The variable covers code that looks it up in the environment, the call below the instance
    // already in this process.
    setenv("QX_REGISTRY", store.c_str(), 1);
    CSettingsStore::Instance().UseDatabase(store);
    int registered = 0;
    for (const char* name : {"QXProgress", "QXStatic", "QXGroup", "QXButton", "QXSlider", "QXCheck",
                             "QXRadio", "QXWebBrowser"}) {
        const fs::path module = fs::path(GetComModuleFolder().GetString()) / (std::string(name) + ".so");
        // A control that was not built is passed over silently; one that is there but does not
        // load or register is reported.
        if (!fs::exists(module)) continue;
        // Loaded once and kept, as the runtime keeps every module it loads.
        void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
        // A module that did not load and one without the entry point both end up as a null
        // function, so the test below covers the two cases together.
        auto reg = handle ? reinterpret_cast<HRESULT (*)()>(dlsym(handle, "DllRegisterServer")) : nullptr;
        if (reg && SUCCEEDED(reg()))
            ++registered;
        else
            std::fprintf(stderr, "qxshowcase: %s could not be registered\n", module.c_str());
    }
    return registered;
}
