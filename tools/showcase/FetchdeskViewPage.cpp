/*
 * Pictures the list view together with two dialogs, each in a prepared state, and can check the
 * view's colours. The entries go into the document and reach the list through a refresh; the
 * failed image, the sixth row, the selection and the progress are then set on the view directly,
 * so they have to follow that refresh. The windows are placed by each other's rectangles, pictured
 * separately and joined into one file. Each failure on the way destroys the windows already made.
 */
#include "tools/showcase/FetchdeskViewPage.h"
#include "tools/showcase/PageProbes.h"

#include <cstdio>

#include "fetchdesk/FetchdeskAboutDlg.h"
#include "fetchdesk/FetchdeskDoc.h"
#include "fetchdesk/FetchdeskResource.h"
#include "fetchdesk/FetchdeskView.h"
#include "fetchdesk/NewStockSymbol.h"
#include "fetchdesk/tests/IdleServers.h"
#include "platform/gui/Windows.h"
#include "uilib/testing/FakeQXControls.h"

namespace {

// Serves both on the screen, between the windows, and in the joined picture.
constexpr int kGap = 16;
// The row images' own colours (res/status.bmp).
constexpr COLORREF kImageColors[3] = {RGB(255, 220, 0), RGB(0, 170, 0), RGB(220, 0, 0)};
// An even row, which would be white if unselected, so the probe can tell the selection colour from
// the alternating ones.
constexpr int kSelectedRow = 4;

struct Security {
    const char* symbol;
    int daysOld; // -1: never downloaded
};

// Whether the cell shows the colour somewhere.
bool CellShows(const QImage& page, HWND pageWnd, HWND list, const CRect& cell, COLORREF color)
{
    // Compares exact colours, after moving each point from the list's client area into the
    // picture.
    for (int y = cell.top; y < cell.bottom; ++y)
        for (int x = cell.left; x < cell.right; ++x)
            if (At(page, InPage(pageWnd, list, POINT{x, y})) == color) return true;
    return false;
}

} // namespace

bool WriteFetchdeskViewPage(const std::string& path, bool fromScreen, bool verify)
{
    QxRegisterMissingQXControls();
    // The document makes its download servers as it is made; the page calls none of them.
    fdidle::ScopedIdleServers servers;
    CSingleDocTemplate tmpl(0x7F00, RUNTIME_CLASS(CFetchdeskDoc), RUNTIME_CLASS(CFrameWnd),
                            RUNTIME_CLASS(CFetchdeskView));
    // Without a file name the template makes a new document, so the list holds just what is added
    // below.
    auto* doc = dynamic_cast<CFetchdeskDoc*>(tmpl.OpenDocumentFile(nullptr));
    CFetchdeskView* view = doc ? dynamic_cast<CFetchdeskView*>(doc->Views().front()) : nullptr;
    if (!view) {
        std::fprintf(stderr, "qxshowcase: the data retrieval program's view could not be made\n");
        return false;
    }
    CFrameWnd* frame = view->GetParentFrame();
    frame->SetWindowText("Fetch Desk");
    frame->SetWindowPos(nullptr, 40, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    PumpUntilIdle();

    // Five securities from the list file and one just added: current, behind, failed and unknown.
    const CTime end = doc->GetRangeEnd();
    const Security securities[] = {{"MSFT", 0}, {"IBM", 12}, {"GE", 0}, {"AAPL", 40}, {"XOM", 0}};
    // Dates count back from the end of the document's range and not from today: 0 falls on the end
    // itself, and AAPL's 40 lies forty days before it.
    for (const Security& s : securities) {
        stSymbolEntry entry;
        entry.Symbol = s.symbol;
        entry.LastUpdated = end - CTimeSpan(s.daysOld, 0, 0, 0);
        entry.DataFileLoc = CString("/home/user/Documents/Prices/") + s.symbol + ".csv";
        doc->AddEntry(entry);
    }
    // Called once, after all five entries are in the document.
    view->Refresh();
    // The third failed in the last download; the sixth came from the New Symbol dialog.
    view->SetRowImage(2, IDownloadReport::kImageFailed);
    CListCtrlExt& list = view->m_List;
    // Inserting at the current count appends the row: with five rows present it becomes index 5.
    // It exists in the list control alone, since the document gets no entry for it.
    const int added = list.InsertItemWithImage(list.GetItemCount(), "", IDownloadReport::kImageNotCurrent);
    list.SetItemText(added, CFetchdeskView::kColumnSymbol, "SPY");
    list.SetItemText(added, IDownloadReport::kColumnLastUpdated, kUnknownDateMark);
    list.SetItemText(added, IDownloadReport::kColumnDataFileLoc, "/home/user/Documents/Prices/SPY.csv");
    // Run after the sixth row is in place so that it is coloured along with the others.
    view->ColorListRows(&list);
    list.SelectItem(kSelectedRow, FALSE);
    // A position of 5 in a range of 10 fills half the bar, which the two progress probes rely on.
    view->SetProgressRange(0, 10);
    view->SetProgressPos(5);
    view->SetStatusCaption("AAPL");
    frame->ShowWindow(SW_SHOW);
    PumpUntilIdle();

    CNewStockSymbol dialog(&list);
    // The dialog is created without a modal loop, so this function keeps control and can picture
    // it beside the frame.
    if (!dialog.Create()) {
        std::fprintf(stderr, "qxshowcase: the New Symbol dialog could not be made\n");
        frame->DestroyWindow();
        return false;
    }
    CRect frameRect;
    // The frame's actual right edge is read back because its size was never set here.
    frame->GetWindowRect(&frameRect);
    dialog.SetWindowPos(nullptr, frameRect.right + kGap, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    dialog.m_SymbolEdit.SetWindowText("qqq");
    dialog.ShowWindow(SW_SHOW);
    // Pictured as the active window, its frame drawn.
    dialog.SendMessage(WM_NCACTIVATE, TRUE);
    // The 1 asks for the whole frame, so the dialog's border and title bar are up to date before
    // it is pictured.
    dialog.SendMessage(WM_NCPAINT, 1);
    PumpUntilIdle();

    CFetchdeskAboutDlg about;
    if (!about.Create()) {
        std::fprintf(stderr, "qxshowcase: the about box could not be made\n");
        dialog.DestroyWindow();
        frame->DestroyWindow();
        return false;
    }
    CRect dialogRect;
    // The about box lines up with the dialog's left edge and starts one gap below it, so neither
    // covers the other when the screen is the source.
    dialog.GetWindowRect(&dialogRect);
    about.SetWindowPos(nullptr, dialogRect.left, dialogRect.bottom + kGap, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    about.ShowWindow(SW_SHOW);
    about.SendMessage(WM_NCACTIVATE, TRUE);
    about.SendMessage(WM_NCPAINT, 1);
    PumpUntilIdle();

    // All three pictures are taken after the last pump, with every window still open.
    const QImage left = WindowPicture(frame->m_hWnd, path + ".view.png", fromScreen);
    const QImage top = WindowPicture(dialog.m_hWnd, path + ".dialog.png", fromScreen);
    const QImage bottom = WindowPicture(about.m_hWnd, path + ".about.png", fromScreen);
    // The two dialogs one above the other, beside the view.
    QImage right;
    // If either dialog picture is missing, right stays a null image and goes on to the joining
    // call like that.
    if (!top.isNull() && !bottom.isNull()) {
        // As wide as the wider dialog and as high as both with the gap: heights of 120 and 200
        // give 336, with the second drawn at 136.
        right = QImage(std::max(top.width(), bottom.width()), top.height() + kGap + bottom.height(),
                       QImage::Format_ARGB32);
        // A new image has undefined contents; the fill leaves the gap and the space beside the
        // narrower dialog transparent.
        right.fill(Qt::transparent);
        QPainter painter(&right);
        painter.drawImage(0, 0, top);
        painter.drawImage(0, top.height() + kGap, bottom);
    }
    bool ok = SavePicturesSideBySide(left, right, kGap, path);
    if (!ok) std::fprintf(stderr, "qxshowcase: cannot write %s\n", path.c_str());

    if (ok && verify) {
        const HWND page = frame->m_hWnd;
        // Each status image in its row's first cell.
        const int imageRows[3] = {1, 0, 2};
        // Image 0 (behind) is looked for in row 1, image 1 (current) in row 0 and image 2 (failed)
        // in row 2, whose image was set by hand above.
        for (int image = 0; image < 3; ++image) {
            CRect cell;
            list.GetSubItemRect(imageRows[image], 0, LVIR_BOUNDS, cell);
            // Only the first 18 pixels count, so the text or background further right cannot pass
            // for the image.
            cell.right = cell.left + 18;
            const bool shown = CellShows(left, page, list.m_hWnd, cell, kImageColors[image]);
            std::printf("probe %-22s %s\n", ("status image " + std::to_string(image)).c_str(),
                        shown ? "shown" : "missing");
            if (!shown) {
                std::fprintf(stderr, "qxshowcase: status image %d is not drawn in row %d\n", image,
                             imageRows[image]);
                ok = false;
            }
        }
        // Past the text of the last-updated column: the selected row and the rows beside it.
        CRect selected, plain, alternate;
        list.GetSubItemRect(kSelectedRow, IDownloadReport::kColumnLastUpdated, LVIR_BOUNDS, selected);
        list.GetSubItemRect(0, IDownloadReport::kColumnLastUpdated, LVIR_BOUNDS, plain);
        list.GetSubItemRect(1, IDownloadReport::kColumnLastUpdated, LVIR_BOUNDS, alternate);
        const CColorScheme& s = view->GetScheme();
        // Reads a single pixel 3 from the cell's right edge at half height, where the row's
        // background shows.
        auto probe = [&](const CRect& cell) {
            return At(left, InPage(page, list.m_hWnd, POINT{cell.right - 3, cell.CenterPoint().y}));
        };
        // Each probe runs even if an earlier one failed, because &= does not short-circuit; one
        // run thus reports all mismatches.
        ok &= ProbeMatches("selected row", probe(selected), s.Lighter, 0);
        ok &= ProbeMatches("even row", probe(plain), RGB(255, 255, 255), 0);
        ok &= ProbeMatches("odd row", probe(alternate), s.PaleTint, 0);
        // The bar is filled over its first half only.
        CRect bar;
        view->m_Progress.GetClientRect(&bar);
        // Probes at one fifth and nine tenths of the width: on a bar 200 wide these are x 40 and x
        // 180, either side of the half-way mark at 100.
        const COLORREF filled =
            At(left, InPage(page, view->m_Progress.m_hWnd, POINT{bar.Width() / 5, bar.Height() / 2}));
        const COLORREF empty =
            At(left, InPage(page, view->m_Progress.m_hWnd, POINT{bar.Width() * 9 / 10, bar.Height() / 2}));
        std::printf("probe %-22s %06X and %06X\n", "progress fill, rest", static_cast<unsigned>(filled),
                    static_cast<unsigned>(empty));
        // Only a difference is required, so the check does not depend on the colours in which the
        // bar is drawn.
        if (filled == empty) {
            std::fprintf(stderr, "qxshowcase: the progress bar shows no fill\n");
            ok = false;
        }
    }
    // Closed in the reverse order of their making; the dialog was given the list inside the frame,
    // so it goes before the frame.
    about.DestroyWindow();
    dialog.DestroyWindow();
    frame->DestroyWindow();
    PumpUntilIdle();
    return ok;
}
