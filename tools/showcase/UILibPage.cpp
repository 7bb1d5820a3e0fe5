/*
 * Builds one window holding a tree, tabs, two progress bars and a spin control beside an edit box,
 * adds a tracking tooltip, and saves the whole as a picture. The host window paints the background
 * and draws the tab labels when the tab control asks for them. The tooltip is a popup and not a
 * child, so a picture that is not taken from the screen lacks it, and AddTip paints it in
 * afterwards. With verify, three pixels of the finished file must match their colours exactly.
 */
#include "tools/showcase/UILibPage.h"
#include "tools/showcase/PageProbes.h"

#include <QImage>
#include <QPainter>

#include <cstdio>

#include "platform/core/MessageMap.h"
#include "platform/gui/ImageList.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/WindowPictures.h"
#include "platform/gui/Windows.h"
#include "uilib/ProgressCtrlExt.h"
#include "uilib/SpinCtrlExt.h"
#include "uilib/TabCtrlExt.h"
#include "uilib/ToolTipCtrlExt.h"
#include "uilib/TreeCtrlExt.h"

namespace {

constexpr COLORREF kTabFace = RGB(214, 232, 250);
constexpr COLORREF kTabBack = RGB(70, 100, 150);
constexpr COLORREF kHotBack = RGB(255, 244, 190);
constexpr COLORREF kTipBorder = RGB(30, 60, 130);
constexpr COLORREF kTipBack = RGB(255, 255, 225);
constexpr COLORREF kTipKey = RGB(255, 0, 255);
// One colour per image, in order: the image numbers 0, 1 and 2 given to the tree items index this
// list.
const COLORREF kIconColours[] = {RGB(40, 120, 200), RGB(40, 150, 60), RGB(200, 120, 30)};

// The page's window: a plain face that writes the tabs' labels.
class UILibHost : public CWnd {
public:
    void OnPaint()
    {
        PAINTSTRUCT ps{};
        const HDC dc = ::BeginPaint(m_hWnd, &ps);
        RECT client{};
        GetClientRect(&client);
        ::FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
        ::EndPaint(m_hWnd, &ps);
    }
    LRESULT OnTabDrawItem(WPARAM wParam, LPARAM)
    {
        // The draw item arrives in the first parameter, unlike WM_DRAWITEM, which carries it in
        // the second.
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(wParam);
        static const char* const names[] = {"Chart", "Indicators", "Trades"};
        // The identifier is unsigned, so this one comparison also turns away -1.
        if (item->itemID >= std::size(names)) return 0;
        // A copy, because DrawText wants a rectangle it may change and the item is const.
        RECT r = item->rcItem;
        ::SetTextColor(item->hDC, RGB(20, 40, 80));
        ::DrawText(item->hDC, names[item->itemID], -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(UILibHost, CWnd)
ON_WM_PAINT()
ON_MESSAGE(UM_TABDRAWITEM, &UILibHost::OnTabDrawItem)
END_MESSAGE_MAP()

// Three 16 x 16 images: a coloured square each on black, the key of the tree's icon cache.
void FillImages(CImageList& list)
{
    list.Create(16, 16, ILC_COLOR32, 3, 0);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    for (COLORREF colour : kIconColours) {
        CBitmap image;
        image.CreateBitmap(16, 16, 1, 32, nullptr);
        CBitmap* old = dc.SelectObject(&image);
        // The bitmap was created without initial bits, so its content is undefined until the whole
        // square is painted. The colour then covers 2 to 13 in both directions, leaving a black
        // edge two pixels wide.
        dc.FillSolidRect(0, 0, 16, 16, 0);
        dc.FillSolidRect(2, 2, 12, 12, colour);
        // The bitmap has to leave the device context before it is added, since an image list
        // cannot work with a bitmap that is still selected.
        dc.SelectObject(old);
        list.Add(&image, nullptr);
    }
}

// Offscreen the tip, a window of its own, is laid over the page's picture where it stands.
bool AddTip(const std::string& path, HWND page, HWND tip)
{
    const std::string tipPath = path + ".tip.png";
    if (!QxWriteWindowPng(tip, tipPath.c_str(), FALSE)) return false;
    QImage picture(QString::fromStdString(path));
    const QImage balloon(QString::fromStdString(tipPath));
    // Removed as soon as it is loaded and before the checks, so that a failed load leaves no stray
    // file behind.
    std::remove(tipPath.c_str());
    if (picture.isNull() || balloon.isNull()) return false;
    RECT pageRect{}, tipRect{};
    ::GetWindowRect(page, &pageRect);
    ::GetWindowRect(tip, &tipRect);
    // Gives the painter a 32-bit format it can draw on, whatever format the PNG was loaded in.
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    QPainter painter(&picture);
    // Both rectangles are in screen coordinates: a page at (60, 60) and a tip at (363, 310) put
    // the balloon at (303, 250) in the picture.
    painter.drawImage(tipRect.left - pageRect.left, tipRect.top - pageRect.top, balloon);
    // The painter must let go of the image before it is saved.
    painter.end();
    return picture.save(QString::fromStdString(path));
}

} // namespace

bool WriteUILibPage(const std::string& path, bool fromScreen, bool verify)
{
    UILibHost host;
    if (!host.CreateEx(0, nullptr, "User-interface library", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 60, 60,
                       520, 300, nullptr, nullptr)) {
        std::fprintf(stderr, "qxshowcase: the library's page could not be made\n");
        return false;
    }

    // Declared before the tree, which is given a pointer to it, so the list outlives the tree when
    // the locals are destroyed in reverse order.
    CImageList images;
    FillImages(images);
    CTreeCtrlExt tree;
    tree.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT,
                CRect(10, 10, 190, 250), &host, 201);
    tree.SetImageList(&images, TVSIL_NORMAL);
    tree.SetHotBkColor(kHotBack);
    const HTREEITEM portfolios = tree.InsertItem("Portfolios", 0, 0);
    const HTREEITEM growth = tree.InsertItem("Growth", 1, 1, portfolios);
    const HTREEITEM income = tree.InsertItem("Income", 1, 1, portfolios);
    tree.InsertItem("Watch list", 2, 2, portfolios);
    const HTREEITEM systems = tree.InsertItem("Trade systems", 0, 0);
    tree.InsertItem("Breakout", 2, 2, systems);
    // Expanding has to follow the insertions, because an item without children cannot be expanded.
    tree.Expand(portfolios, TVE_EXPAND);
    tree.Expand(systems, TVE_EXPAND);
    tree.SetItemBold(portfolios, TRUE);
    tree.EnableItem(income, FALSE, FALSE);

    CTabCtrlExt tabs;
    tabs.Create(WS_CHILD | WS_VISIBLE | TCS_OWNERDRAWFIXED | TCS_FIXEDWIDTH, CRect(200, 10, 500, 110), &host,
                202);
    tabs.SetItemSize(CSize(86, 24));
    tabs.SetBkColor(kTabBack);
    tabs.SetFaceColor(kTabFace);
    // Owner-drawn tabs do not paint these strings themselves. The host draws from its own list by
    // index, so both must keep the same order.
    tabs.InsertItem(0, "Chart");
    tabs.InsertItem(1, "Indicators");
    tabs.InsertItem(2, "Trades");
    tabs.SetCurSel(1);

    // The first bar keeps its default colours, which the "bar start" probe relies on. The second
    // shows custom colours and a text of its own.
    CProgressCtrlExt percent(-1, 0), labelled(-1, 0);
    percent.Create(WS_CHILD | WS_VISIBLE, CRect(200, 122, 500, 144), &host, 203);
    labelled.Create(WS_CHILD | WS_VISIBLE, CRect(200, 152, 500, 174), &host, 204);
    percent.SetDisplayType(0, FALSE);
    percent.SetPos(65);
    labelled.SetDisplayType(1, FALSE);
    labelled.SetBarColors(RGB(30, 90, 200), RGB(120, 210, 255));
    labelled.SetTextColor(RGB(255, 255, 255));
    labelled.SetPos(40);
    labelled.SetText("Downloading MSFT");

    CEdit buddy;
    buddy.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(200, 186, 290, 208), &host, 205);
    CSpinCtrlExt spin;
    // Starts at x = 290, exactly where the edit box ends, so the two look like one control. The
    // edit box is created first because Setup takes it as the buddy.
    spin.Create(WS_CHILD | WS_VISIBLE, CRect(290, 186, 306, 208), &host, 206);
    spin.SetRange(0.0, 1.0);
    // The position stays a fraction from 0.0 to 1.0, while the format prints one decimal and,
    // through the doubled sign, a literal percent.
    spin.Setup(&buddy, "%0.1f%%", 100.0, 2, 0.5);
    spin.SetPos(0.25);

    host.ShowWindow(SW_SHOW);
    PumpUntilIdle();

    CToolTipCtrlExt tip;
    tip.Create(WS_POPUP, &host);
    tip.m_crBorder = kTipBorder;
    tip.m_crBack = kTipBack;
    tip.m_crText = RGB(0, 0, 0);
    tip.m_bRingGradient = TRUE;
    tip.m_nGradientSteps = 5;
    const RECT margins{6, 6, 6, 6};
    tip.SetMargin(&margins);
    tip.SetTransparency(255, &kTipKey);
    CFont tipFont;
    // A negative height asks for characters 12 pixels high, not counting the internal leading.
    tipFont.CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "MS Shell Dlg");
    tip.SetFont(&tipFont);
    TOOLINFO tool{};
    tool.cbSize = sizeof tool;
    // Tracking leaves showing and placing the tip to the calls below instead of the mouse, and the
    // absolute flag keeps it exactly at the given position.
    tool.uFlags = TTF_TRACK | TTF_ABSOLUTE;
    tool.hwnd = host.m_hWnd;
    // Window and identifier together name the tool, so the same structure serves to add it, update
    // its text and activate it.
    tool.uId = 1;
    tool.lpszText = const_cast<LPSTR>("Growth: 12 positions, +4.2% today");
    tip.AddTool(&tool);
    tip.UpdateTipText(&tool);
    CPoint tipAt(300, 225);
    // TrackPosition takes screen coordinates, while (300, 225) is meant within the host.
    host.ClientToScreen(&tipAt);
    tip.TrackPosition(tipAt.x, tipAt.y);
    tip.TrackActivate(TRUE, &tool);

    // The pointer rests on Growth, so the tree paints it hot.
    CRect growthLabel;
    tree.GetItemRect(growth, &growthLabel, TRUE);
    CPoint pointer = growthLabel.CenterPoint();
    // The message carries client coordinates, so it must be sent before the point is converted for
    // the real cursor. Both are set, so the cursor's true position agrees with the message.
    tree.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(pointer.x, pointer.y));
    tree.ClientToScreen(&pointer);
    ::SetCursorPos(pointer.x, pointer.y);
    for (int i = 0; i < 3; ++i) {
        tip.Invalidate();
        tip.UpdateWindow();
    }
    tree.Invalidate();
    tree.UpdateWindow();
    PumpUntilIdle();

    bool ok = QxWriteWindowPng(host.m_hWnd, path.c_str(), fromScreen) != FALSE;
    // A picture from the screen already shows the tip where it stands, so it is laid in only for
    // the other kind.
    if (ok && !fromScreen) ok = AddTip(path, host.m_hWnd, tip.m_hWnd);
    if (!ok) std::fprintf(stderr, "qxshowcase: cannot write %s\n", path.c_str());
    if (ok && verify) {
        // Loaded after AddTip, otherwise the balloon's border could not be found in an offscreen
        // picture.
        const QImage image(QString::fromStdString(path));
        CRect face, bar, balloon;
        tabs.GetItemRect(0, &face);
        percent.GetClientRect(&bar);
        tip.GetClientRect(&balloon);
        struct {
            const char* name;
            POINT at;
            COLORREF expected;
        } const probes[] = {
            {"tab face", InPage(host.m_hWnd, tabs.m_hWnd, POINT{face.left + 4, face.top + 2}), kTabFace},
            {"bar start", InPage(host.m_hWnd, percent.m_hWnd, POINT{bar.left, bar.top + 3}), RGB(255, 0, 0)},
            {"balloon border", InPage(host.m_hWnd, tip.m_hWnd, POINT{balloon.left, balloon.Height() / 2}),
             kTipBorder},
        };
        for (const auto& p : probes) {
            const COLORREF got = At(image, p.at);
            std::printf("probe %-22s (%3ld, %3ld) %06X\n", p.name, static_cast<long>(p.at.x),
                        static_cast<long>(p.at.y), static_cast<unsigned>(got));
            if (got != p.expected) {
                std::fprintf(stderr, "qxshowcase: %s is %06X, expected %06X\n", p.name,
                             static_cast<unsigned>(got), static_cast<unsigned>(p.expected));
                // The loop carries on, so every mismatch is printed before the page is reported as
                // failed.
                ok = false;
            }
        }
    }
    // The tip goes first, while the host it was created with still exists.
    tip.DestroyWindow();
    host.DestroyWindow();
    PumpUntilIdle();
    return ok;
}
