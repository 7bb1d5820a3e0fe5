// qxshowcase: opens the window layer's demonstration dialog and writes a PNG of it, so that a
// reviewer can see what the layer draws.
//
//   qxshowcase [-platform NAME] [--verify] [--agree OTHER.png] OUT.png
//
// Offscreen (the default) the picture is composed from the windows' surfaces; on a real display
// (-platform xcb, under xvfb-run for instance) it is taken from the screen. OUT-menu.png shows the
// menu bar's owner-drawn pop-up, OUT-frame.png a frame window with its bars. --verify checks the picture's
// size and a few probes (the dialog's face, a button's frame at its template position); --agree compares
// those probes with another run's picture.
#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gui/Dialogs.h"
#include "platform/gui/GuiApplication.h"
#include "platform/gui/Menus.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/WindowPictures.h"
#include "platform/module/ModuleState.h"
#include "tools/showcase/FramePage.h"
#include "tools/showcase/ShowcaseResource.h"

namespace {

struct ChartItem {
    UINT id;
    const char* name;
    COLORREF swatch;
};
const ChartItem kChartItems[] = {
    {ID_CHART_LINE, "Line", RGB(30, 90, 200)},
    {ID_CHART_BARS, "Bars", RGB(40, 150, 60)},
    {ID_CHART_CANDLES, "Candles", RGB(200, 60, 40)},
};

void DrawChartItem(const DRAWITEMSTRUCT& dis)
{
    const auto& item = kChartItems[dis.itemData];
    const bool selected = (dis.itemState & ODS_SELECTED) != 0;
    FillRect(dis.hDC, &dis.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
    const HBRUSH swatch = CreateSolidBrush(item.swatch);
    const int mid = (dis.rcItem.top + dis.rcItem.bottom) / 2;
    const RECT box{dis.rcItem.left + 6, mid - 6, dis.rcItem.left + 18, mid + 6};
    FillRect(dis.hDC, &box, swatch);
    DeleteObject(swatch);
    RECT text = dis.rcItem;
    text.left += 26;
    SetBkMode(dis.hDC, TRANSPARENT);
    SetTextColor(dis.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    DrawText(dis.hDC, item.name, -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
}

INT_PTR CALLBACK ShowcaseProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        // The chart menu draws its own items: a colour swatch before each name.
        const HMENU chart = GetSubMenu(GetMenu(dialog), 0);
        for (UINT i = 0; i < std::size(kChartItems); ++i)
            ModifyMenu(chart, i, MF_BYPOSITION | MF_OWNERDRAW, kChartItems[i].id,
                       reinterpret_cast<LPCSTR>(uintptr_t{i}));
        CheckDlgButton(dialog, IDC_CHECK, BST_CHECKED);
        CheckRadioButton(dialog, IDC_DAILY, IDC_MONTHLY, IDC_WEEKLY);
        return TRUE;
    }
    case WM_MEASUREITEM: {
        auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (mis->CtlType != ODT_MENU) return FALSE;
        mis->itemWidth = 110;
        mis->itemHeight = 22;
        return TRUE;
    }
    case WM_DRAWITEM: {
        const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (dis->CtlType != ODT_MENU || dis->itemData >= std::size(kChartItems)) return FALSE;
        DrawChartItem(*dis);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) DestroyWindow(dialog);
        return TRUE;
    default: return FALSE;
    }
}

struct Probe {
    std::string name;
    int x, y; // window coordinates
    COLORREF expected;
};

// The points whose colours the picture must show: the face between the controls, the default
// button's dark outer frame and a plain button's raised edges, where the template puts them.
std::vector<Probe> Probes(HWND dialog)
{
    RECT wr{};
    GetWindowRect(dialog, &wr);
    POINT origin{0, 0};
    ClientToScreen(dialog, &origin);
    const int ox = origin.x - wr.left, oy = origin.y - wr.top;
    auto mapped = [&](int x, int y, int cx, int cy) {
        RECT r{x, y, x + cx, y + cy};
        MapDialogRect(dialog, &r);
        OffsetRect(&r, ox, oy);
        return r;
    };
    const RECT face = mapped(200, 100, 1, 1);
    const RECT ok = mapped(109, 129, 50, 14);
    const RECT cancel = mapped(163, 129, 50, 14);
    return {
        {"face", face.left, face.top, GetSysColor(COLOR_BTNFACE)},
        {"default button frame", ok.left, ok.top + 5, GetSysColor(COLOR_3DDKSHADOW)},
        {"button light edge", cancel.left, cancel.top + 5, GetSysColor(COLOR_3DHIGHLIGHT)},
        {"button dark edge", cancel.right - 1, cancel.top + 5, GetSysColor(COLOR_3DDKSHADOW)},
    };
}

COLORREF PixelOf(const QImage& image, int x, int y)
{
    const QRgb c = image.pixel(x, y);
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

bool Verify(HWND dialog, const std::string& path, const std::string& other)
{
    bool ok = true;
    RECT wr{};
    GetWindowRect(dialog, &wr);
    const QImage image(QString::fromStdString(path));
    if (image.width() != wr.right - wr.left || image.height() != wr.bottom - wr.top) {
        std::fprintf(stderr, "qxshowcase: %s is %dx%d, the dialog %ldx%ld\n", path.c_str(), image.width(),
                     image.height(), static_cast<long>(wr.right - wr.left),
                     static_cast<long>(wr.bottom - wr.top));
        return false;
    }
    const QImage reference = other.empty() ? QImage() : QImage(QString::fromStdString(other));
    if (!other.empty() && reference.size() != image.size()) {
        std::fprintf(stderr, "qxshowcase: %s and %s differ in size\n", path.c_str(), other.c_str());
        ok = false;
    }
    for (const Probe& p : Probes(dialog)) {
        const COLORREF got = PixelOf(image, p.x, p.y);
        std::printf("probe %-22s (%3d, %3d) %06X\n", p.name.c_str(), p.x, p.y, static_cast<unsigned>(got));
        if (got != p.expected) {
            std::fprintf(stderr, "qxshowcase: %s at (%d, %d) is %06X, expected %06X\n", p.name.c_str(), p.x,
                         p.y, static_cast<unsigned>(got), static_cast<unsigned>(p.expected));
            ok = false;
        }
        if (!reference.isNull() && reference.size() == image.size() && PixelOf(reference, p.x, p.y) != got) {
            std::fprintf(stderr, "qxshowcase: %s differs from %s\n", p.name.c_str(), other.c_str());
            ok = false;
        }
    }
    return ok;
}

// OUT.png's sibling OUT<suffix>.png.
std::string SiblingPath(const std::string& out, const char* suffix)
{
    const size_t dot = out.rfind('.');
    const size_t slash = out.rfind('/');
    const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExt ? out.substr(0, dot) : out) + suffix + ".png";
}

int Usage()
{
    std::fprintf(stderr, "usage: qxshowcase [-platform NAME] [--verify] [--agree OTHER.png] OUT.png\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string out, agree;
    bool verify = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-platform" && i + 1 < argc)
            ++i; // Qt's own option
        else if (a == "--verify")
            verify = true;
        else if (a == "--agree" && i + 1 < argc)
            agree = argv[++i];
        else if (!a.empty() && a[0] == '-')
            return Usage();
        else
            out = a;
    }
    if (out.empty()) return Usage();
    bool platformGiven = std::getenv("QT_QPA_PLATFORM") != nullptr;
    for (int i = 1; i < argc; ++i)
        platformGiven |= std::string(argv[i]) == "-platform";
    if (!platformGiven) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QT_FONT_DPI", "96", 0);

    CQtApplication app(argc, argv);
    const bool fromScreen = QGuiApplication::platformName() != "offscreen";
    const HWND dialog =
        CreateDialogParam(AfxGetResourceHandle(), MAKEINTRESOURCE(IDD_SHOWCASE), nullptr, &ShowcaseProc, 0);
    if (!dialog) {
        std::fprintf(stderr, "qxshowcase: the demonstration dialog could not be made\n");
        return 1;
    }
    SetWindowPos(dialog, nullptr, 40, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(dialog, SW_SHOW);
    SetActiveWindow(dialog);
    PumpUntilIdle();
    if (!QxWriteWindowPng(dialog, out.c_str(), fromScreen)) {
        std::fprintf(stderr, "qxshowcase: cannot write %s\n", out.c_str());
        return 1;
    }
    const bool verified = !verify || Verify(dialog, out, agree);

    // The chart menu opened from the bar, pictured from inside its loop.
    const std::string menuPath = SiblingPath(out, "-menu");
    bool menuWritten = false;
    QxSetModalHook(
        [&](HWND popup) { menuWritten = QxWriteWindowPng(popup, menuPath.c_str(), fromScreen) != FALSE; });
    RECT item{};
    const HMENU bar = GetMenu(dialog);
    if (GetMenuItemRect(dialog, bar, 0, &item))
        TrackPopupMenu(GetSubMenu(bar, 0), TPM_RETURNCMD, item.left, item.bottom, 0, dialog, nullptr);
    QxSetModalHook({});
    if (!menuWritten) std::fprintf(stderr, "qxshowcase: cannot write %s\n", menuPath.c_str());
    DestroyWindow(dialog);
    PumpUntilIdle();
    const bool framed = WriteFramePage(SiblingPath(out, "-frame"), fromScreen, verify);
    return verified && menuWritten && framed ? 0 : 1;
}
