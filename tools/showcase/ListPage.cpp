/*
 * Builds a captioned window holding a filled extended list and an empty one, saves its picture
 * and, when asked, compares single pixels of the saved file with expected colours. WriteListPage
 * does this in one pass: image lists first, then columns, then rows with their cell features,
 * since cells are addressed by row and column number. The host window paints just its own ground
 * and leaves the rest to the two lists. Two of the three probes expect the same constants that the
 * cells were given, so a colour changed there moves both sides together.
 */
#include "tools/showcase/ListPage.h"
#include "tools/showcase/PageProbes.h"

#include <QImage>

#include <cstdio>
#include <iterator>

#include "platform/core/MessageMap.h"
#include "platform/gui/ImageList.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/WindowPictures.h"
#include "platform/gui/Windows.h"
#include "uilib/ListCtrlExt.h"

namespace {

constexpr COLORREF kSelected = RGB(40, 90, 170);
constexpr COLORREF kGradientTop = RGB(255, 255, 255);
constexpr COLORREF kGradientMiddle = RGB(150, 190, 240);
constexpr COLORREF kArrow = RGB(30, 30, 30);

// Parent of both lists. It is created with a null class name and fills its own client area, so the
// ground around the lists has a known colour.
class ListHost : public CWnd {
public:
    void OnPaint()
    {
        // BeginPaint and EndPaint stay paired because together they validate the update region;
        // without that WM_PAINT would keep coming. The brush from GetSysColorBrush belongs to the
        // system and is not deleted.
        PAINTSTRUCT ps{};
        const HDC dc = ::BeginPaint(m_hWnd, &ps);
        RECT client{};
        GetClientRect(&client);
        ::FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
        ::EndPaint(m_hWnd, &ps);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ListHost, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

// 0 and 1: unchecked and checked heading boxes; 2: a sort arrow; all 12 x 12 on white.
void FillHeaderImages(CImageList& list)
{
    list.Create(12, 12, ILC_COLOR32, 3, 0);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    for (int i = 0; i < 3; ++i) {
        CBitmap image;
        image.CreateBitmap(12, 12, 1, 32, nullptr);
        CBitmap* old = dc.SelectObject(&image);
        dc.FillSolidRect(0, 0, 12, 12, GetSysColor(COLOR_BTNFACE));
        if (i < 2) {
            dc.FillSolidRect(1, 1, 10, 10, RGB(255, 255, 255));
            dc.Draw3dRect(1, 1, 10, 10, RGB(90, 90, 90), RGB(90, 90, 90));
            if (i == 1) dc.FillSolidRect(3, 3, 6, 6, RGB(20, 20, 20));
        } else {
            // Each row loses one pixel at both ends: row 0 starts at x 2 and is 9 wide, row 4
            // starts at x 6 and is 1 wide, so the arrow points down.
            for (int row = 0; row < 5; ++row)
                dc.FillSolidRect(2 + row, 3 + row, 9 - 2 * row, 1, kArrow);
        }
        // The bitmap has to leave the device context before it is added, as an image list cannot
        // take a bitmap that is still selected, and before it is destroyed at the end of this
        // round.
        dc.SelectObject(old);
        list.Add(&image, static_cast<CBitmap*>(nullptr));
    }
}

void FillCellImages(CImageList& list)
{
    list.Create(14, 14, ILC_COLOR32, 1, 0);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap image;
    image.CreateBitmap(14, 14, 1, 32, nullptr);
    CBitmap* old = dc.SelectObject(&image);
    dc.FillSolidRect(0, 0, 14, 14, RGB(0, 120, 60));
    dc.FillSolidRect(3, 3, 8, 8, RGB(250, 210, 40));
    dc.SelectObject(old);
    list.Add(&image, static_cast<CBitmap*>(nullptr));
}

} // namespace

bool WriteListPage(const std::string& path, bool fromScreen, bool verify)
{
    ListHost host;
    if (!host.CreateEx(0, nullptr, "Extended list", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 60, 60, 700, 280,
                       nullptr, nullptr)) {
        std::fprintf(stderr, "qxshowcase: the list's page could not be made\n");
        return false;
    }
    CListCtrlExt list;
    list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS, CRect(10, 10, 470, 240),
                &host, 301);
    CImageList headerImages, cellImages;
    FillHeaderImages(headerImages);
    FillCellImages(cellImages);
    list.GetHeaderCtrlExt()->SendMessage(HDM_SETIMAGELIST, 0,
                                         reinterpret_cast<LPARAM>(headerImages.GetSafeHandle()));
    list.SetImageList(&cellImages, LVSIL_SMALL);
    list.InsertColumn(0, "Symbol", LVCFMT_LEFT, 80);
    list.InsertColumn(1, "Hold", LVCFMT_LEFT, 60);
    list.InsertColumn(2, "Gain", LVCFMT_CENTER, 110);
    list.InsertColumn(3, "Trend", LVCFMT_LEFT, 90);
    list.InsertColumn(4, "Note", LVCFMT_LEFT, 60);
    list.InsertColumn(5, "", LVCFMT_LEFT, 40);
    list.GetHeaderCtrlExt()->SetSortArrow(0, 2, 1);
    struct Row {
        const char* symbol;
        double gain;
    };
    const Row rows[] = {{"MSFT", 75.0}, {"IBM", 20.0}, {"AAPL", 100.0}, {"INTC", 45.0}, {"ORCL", 60.0}};
    // A row's graph takes 7 values from an offset of 0 to 2, so the last index read is 2 + 6 = 8,
    // within the ten values. A longer graph or a larger offset needs more values here.
    const float trend[] = {3, 4, 3.5f, 5, 6, 5.5f, 7, 8, 7.5f, 9};
    for (int i = 0; i < static_cast<int>(std::size(rows)); ++i) {
        list.InsertItem(i, rows[i].symbol);
        list.SetCellCheck(i, 1, i % 2 == 0 ? 1 : 0);
        list.SetItemText(i, 2, "");
        list.SetCellProgress(i, 2, rows[i].gain, 0, 50, 100);
        list.SetCellGraph(i, 3, trend + (i % 3), 7, RGB(20, 60, 160));
    }
    list.SetHeaderCheck(1, 0);
    list.SetCellBold(0, 0, TRUE);
    // Row 1 gets the gradient in columns 0, 4 and 5 only. The gradient probe reads column 4 of
    // this row at half its height, where the middle colour is expected.
    list.SetCellBkColors(1, 0, kGradientTop, kGradientMiddle);
    list.SetCellBkColors(1, 4, kGradientTop, kGradientMiddle);
    list.SetCellBkColors(1, 5, kGradientTop, kGradientMiddle);
    list.SetItemText(3, 0, "INTC");
    list.SetCellEnabled(3, 0, FALSE);
    // "Note" is 60 wide, too narrow for the text of row 4. The cell to its right in that row has
    // no image, as images go to rows 0 and 2, so the text has room to run on.
    list.SetColumnTextSpan(4, TRUE);
    list.SetItemText(4, 4, "Earnings on Tuesday");
    list.SetCellImage(0, 5, 0, 1);
    list.SetCellImage(2, 5, 0, 1);
    list.SetSelectedBkColor(kSelected);
    // The inactive selection gets the active colour, so the picture and its probe do not depend on
    // which window has the focus.
    list.SetInactiveSelectedBkColor(kSelected);
    list.SetInactiveSelectedTextColor(RGB(255, 255, 255));
    list.SelectItem(2, FALSE);

    CListCtrlExt empty;
    empty.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT, CRect(480, 10, 680, 240), &host, 302);
    empty.InsertColumn(0, "Order", LVCFMT_LEFT, 100);
    empty.InsertColumn(1, "Size", LVCFMT_LEFT, 96);
    empty.m_bEmptyTextCentredH = TRUE;

    host.ShowWindow(SW_SHOW);
    PumpUntilIdle();
    list.Invalidate();
    list.UpdateWindow();
    empty.Invalidate();
    empty.UpdateWindow();
    PumpUntilIdle();

    bool ok = QxWriteWindowPng(host.m_hWnd, path.c_str(), fromScreen) != FALSE;
    if (!ok) std::fprintf(stderr, "qxshowcase: cannot write %s\n", path.c_str());
    if (ok && verify) {
        // The probes read the file back rather than the window, so they test what was really
        // saved.
        const QImage image(QString::fromStdString(path));
        CRect gain, selected, gradient;
        list.GetCellRect(0, 2, LVIR_BOUNDS, &gain);
        list.GetCellRect(2, 0, LVIR_BOUNDS, &selected);
        list.GetCellRect(1, 4, LVIR_BOUNDS, &gradient);
        struct {
            const char* name;
            POINT at;
            COLORREF expected;
        } const probes[] = {
            {"bar start", InPage(host.m_hWnd, list.m_hWnd, POINT{gain.left + 2, gain.top + 4}),
             RGB(255, 60, 0)},
            {"selected row", InPage(host.m_hWnd, list.m_hWnd, POINT{selected.right - 3, selected.top + 1}),
             kSelected},
            {"gradient middle",
             InPage(host.m_hWnd, list.m_hWnd, POINT{gradient.left + 3, gradient.top + gradient.Height() / 2}),
             kGradientMiddle},
        };
        for (const auto& p : probes) {
            const COLORREF got = At(image, p.at);
            std::printf("probe %-22s (%3ld, %3ld) %06X\n", p.name, static_cast<long>(p.at.x),
                        static_cast<long>(p.at.y), static_cast<unsigned>(got));
            // The comparison is exact, with no tolerance. A miss only clears ok and the loop goes
            // on, so one run reports every probe that fails.
            if (got != p.expected) {
                std::fprintf(stderr, "qxshowcase: %s is %06X, expected %06X\n", p.name,
                             static_cast<unsigned>(got), static_cast<unsigned>(p.expected));
                ok = false;
            }
        }
    }
    // The list lacks LVS_SHAREIMAGELISTS, and a list view without that style destroys its image
    // lists along with itself. Taking the images away first leaves their handle to cellImages.
    list.SetImageList(nullptr, LVSIL_SMALL);
    empty.DestroyWindow();
    list.DestroyWindow();
    host.DestroyWindow();
    PumpUntilIdle();
    return ok;
}
