/*
 * Shows the complete data retrieval window over a list read back from disk, and can check what was
 * drawn. One document writes the list to a temporary file and is gone before a second one, made by
 * the document template, opens that file. So the picture depends on saving and loading as well as
 * on drawing. The failed state is set on the view after loading, and the checks read pixels of the
 * finished picture at positions worked out from the live controls.
 */
#include "tools/showcase/FetchdeskFramePage.h"
#include "tools/showcase/PageProbes.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "fetchdesk/FetchdeskDoc.h"
#include "fetchdesk/FetchdeskFrame.h"
#include "fetchdesk/FetchdeskResource.h"
#include "fetchdesk/FetchdeskView.h"
#include "fetchdesk/tests/IdleServers.h"
#include "platform/gui/Windows.h"
#include "uilib/testing/FakeQXControls.h"

namespace {

// The row images' own colours (res/status.bmp): behind, current, failed.
constexpr COLORREF kImageColors[3] = {RGB(255, 220, 0), RGB(0, 170, 0), RGB(220, 0, 0)};

// A list file of its own, removed with its folder.
class ListFile {
public:
    // If the folder cannot be made, m_folder stays empty; Path then answers an empty string, and
    // the caller treats that as a failure to write.
    ListFile()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "fdframe-XXXXXX").string();
        if (::mkdtemp(pattern.data())) m_folder = pattern;
    }
    ~ListFile()
    {
        // The error code keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        if (!m_folder.empty()) std::filesystem::remove_all(m_folder, ec);
    }
    // A copy would name the same folder, and whichever object ended first would delete it under
    // the other.
    ListFile(const ListFile&) = delete;
    ListFile& operator=(const ListFile&) = delete;
    std::string Path() const { return m_folder.empty() ? std::string() : m_folder + "/Watch List.fdk"; }

private:
    std::string m_folder;
};

struct Security {
    const char* symbol;
    int daysOld; // 0: downloaded through the range's end
};

bool CellShows(const QImage& page, HWND pageWnd, HWND list, const CRect& cell, COLORREF color)
{
    // Each point of the cell is moved from the list's client coordinates to the picture's, and one
    // exact match is enough. An empty cell answers false.
    for (int y = cell.top; y < cell.bottom; ++y)
        for (int x = cell.left; x < cell.right; ++x)
            if (At(page, InPage(pageWnd, list, POINT{x, y})) == color) return true;
    return false;
}

} // namespace

bool WriteFetchdeskFramePage(const std::string& path, bool fromScreen, bool verify)
{
    // Comes before the document and its windows are made, so that the controls are registered by
    // the time something asks for them.
    QxRegisterMissingQXControls();
    // The document makes its download servers as it is made; the page calls none of them.
    fdidle::ScopedIdleServers servers;
    // Declared outside the block below because the file has to outlast the writing document and
    // still be there for the opening one.
    ListFile file;
    const Security securities[] = {{"MSFT", -1}, {"IBM", 12}, {"GE", -1},
                                   {"AAPL", 40}, {"XOM", -1}, {"SPY", 3}};
    {
        // The block limits this document's life to writing the file; nothing but the file passes
        // on to the window.
        CFetchdeskDoc list;
        const CTime now = CTime::GetCurrentTime();
        // The days are subtracted from the present moment, so IBM's 12 gives a date twelve days
        // back, while -1 gives a date one day ahead.
        for (const Security& s : securities)
            list.AddEntry({s.symbol, now - CTimeSpan(s.daysOld, 0, 0, 0),
                           CString("/home/user/Documents/Prices/") + s.symbol + ".csv"});
        if (file.Path().empty() || !list.OnSaveDocument(file.Path().c_str())) {
            std::fprintf(stderr, "qxshowcase: the data retrieval program's list could not be written\n");
            return false;
        }
    }
    CSingleDocTemplate tmpl(GetFetchdeskResourceHandle(), IDR_FD_FRAME, RUNTIME_CLASS(CFetchdeskDoc),
                            RUNTIME_CLASS(CFetchdeskFrame), RUNTIME_CLASS(CFetchdeskView));
    // The casts form a chain: each step runs only if the one before gave an object, so the single
    // test of frame below covers a failed open, a wrong view and a wrong frame.
    auto* doc = dynamic_cast<CFetchdeskDoc*>(tmpl.OpenDocumentFile(file.Path().c_str()));
    CFetchdeskView* view = doc ? dynamic_cast<CFetchdeskView*>(doc->Views().front()) : nullptr;
    auto* frame = view ? dynamic_cast<CFetchdeskFrame*>(view->GetParentFrame()) : nullptr;
    if (!frame) {
        std::fprintf(stderr, "qxshowcase: the data retrieval program's frame could not be made\n");
        return false;
    }
    // Moves the window only; SWP_NOSIZE makes the two zeros for the size meaningless.
    frame->SetWindowPos(nullptr, 40, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // The third failed in the last download.
    view->SetRowImage(2, IDownloadReport::kImageFailed);
    frame->ShowWindow(SW_SHOW);
    // Has the title bar drawn as that of an active window, whether or not the desktop gave it the
    // focus. The 1 in the next message asks for the whole window frame to be painted.
    frame->SendMessage(WM_NCACTIVATE, TRUE);
    frame->SendMessage(WM_NCPAINT, 1);
    // The frame moved the list after its rows were drawn; the picture shows them drawn anew.
    view->m_List.Invalidate();
    PumpUntilIdle();

    // The window is pictured by way of a file named after the final path. A null picture counts as
    // a failure, like a failed save, and no probe runs then.
    const QImage picture = WindowPicture(frame->m_hWnd, path + ".frame.png", fromScreen);
    bool ok = !picture.isNull() && picture.save(QString::fromStdString(path));
    if (!ok) std::fprintf(stderr, "qxshowcase: cannot write %s\n", path.c_str());

    if (ok && verify) {
        const HWND page = frame->m_hWnd;
        CListCtrlExt& list = view->m_List;
        std::printf("probe %-22s %d of %zu\n", "rows", list.GetItemCount(), std::size(securities));
        // A row count that differs from the table would mean entries lost or added between saving
        // and loading.
        if (list.GetItemCount() != static_cast<int>(std::size(securities))) {
            std::fprintf(stderr, "qxshowcase: the list shows %d rows\n", list.GetItemCount());
            ok = false;
        }
        // Each status image (behind, current, failed) in the first cell of a row that has it.
        const int imageRows[3] = {1, 0, 2};
        // The array is indexed by image and gives the row to look at: image 0 (behind) in row 1,
        // IBM; image 1 (current) in row 0, MSFT; image 2 (failed) in row 2, GE.
        for (int image = 0; image < 3; ++image) {
            CRect cell;
            list.GetSubItemRect(imageRows[image], 0, LVIR_BOUNDS, cell);
            // Narrowed to the first 18 pixels, where the image sits, so that other parts of the
            // cell cannot supply the colour.
            cell.right = cell.left + 18;
            const bool shown = CellShows(picture, page, list.m_hWnd, cell, kImageColors[image]);
            std::printf("probe %-22s %s\n", ("status image " + std::to_string(image)).c_str(),
                        shown ? "shown" : "missing");
            if (!shown) {
                std::fprintf(stderr, "qxshowcase: status image %d is not drawn in row %d\n", image,
                             imageRows[image]);
                ok = false;
            }
        }
        // The tool bar in the frame's colours, past its last button.
        const CColorScheme& s = frame->m_ColorScheme;
        // Looked up by its identifier, which may give null; the test of bar below then fails the
        // check before the pointer is used.
        CControlBar* bar = frame->GetControlBar(AFX_IDW_TOOLBAR);
        CRect barRect;
        if (bar) bar->GetClientRect(&barRect);
        // The probe lies 4 pixels from the right edge at half height: for a bar of 300 by 28 that
        // is (296, 14). The colour must match exactly, with a tolerance of 0.
        ok &= bar &&
              ProbeMatches("tool bar",
                           At(picture, InPage(page, bar->m_hWnd, {barRect.right - 4, barRect.Height() / 2})),
                           s.Light, 0);
    }
    // Reached whether or not the checks passed, while the list file and the idle servers still
    // exist.
    frame->DestroyWindow();
    PumpUntilIdle();
    return ok;
}
