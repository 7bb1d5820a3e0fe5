/*
 * Builds a throwaway install tree, opens the updater's main dialog on it with the about box beside
 * it, and saves the two as one picture. The dialog is filled by direct calls that stand in for a
 * finished check, after its startup timer has been stopped. The dialog is shown and pictured
 * first, then the about box, and the two pictures are joined at the given path. With verify, the
 * probes read the dialog's picture in memory and compare it with colours held here or asked from
 * the live dialogs, so both windows must stay open until the probes are done.
 */
#include "tools/showcase/UpdaterPage.h"
#include "tools/showcase/PageProbes.h"

#include <QImage>
#include <QPainter>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "patchpilot/AboutDlg.h"
#include "patchpilot/PatchpilotDlg.h"
#include "patchpilot/PatchpilotResource.h"
#include "platform/gui/WindowPictures.h"
#include "platform/gui/Windows.h"

namespace {

namespace fs = std::filesystem;

constexpr int kGap = 16;
// Indexed by status image number: FillAfterCheck gives row 0 image 1 and row 1 image 2, so those
// rows are probed for the second and third colours.
constexpr COLORREF kStatusColors[] = {RGB(255, 210, 0), RGB(0, 170, 60), RGB(220, 30, 30)};

// An empty install tree, removed afterwards: the dialog lists what the page gives it.
class UpdaterTree {
public:
    UpdaterTree()
    {
        std::string pattern = (fs::temp_directory_path() / "zeva-updater-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's in pattern, so pattern holds the real path
        // afterwards. On failure m_path stays empty, which Made() reports and the destructor takes
        // as nothing to remove.
        if (!mkdtemp(pattern.data())) return;
        m_path = pattern;
        for (const char* sub : {"bin", "lib/zeva", "share/zeva", "data"})
            fs::create_directories(m_path / sub);
    }
    ~UpdaterTree()
    {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        if (!m_path.empty()) fs::remove_all(m_path, ec);
    }
    // The four strings end in a slash. Made() must be true first: with an empty m_path they would
    // be relative, such as "bin/".
    TInstallFolders Folders() const
    {
        TInstallFolders f;
        f.Programs = CString((m_path / "bin/").string().c_str());
        f.Modules = CString((m_path / "lib/zeva/").string().c_str());
        f.Program = CString((m_path / "share/zeva/").string().c_str());
        f.CommonData = CString((m_path / "data/").string().c_str());
        return f;
    }
    bool Made() const { return !m_path.empty(); }

private:
    fs::path m_path;
};

// The rows after a check: one current file, one with a newer version and its size, one listed.
void FillAfterCheck(CPatchpilotDlg& dialog)
{
    std::vector<TUpdateFileInfo> files(3);
    const char* names[] = {"Market Indexes List", "ZEVA", "Web Links"};
    const double versions[] = {2.0, 3.40, 1.0};
    for (int i = 0; i < 3; ++i) {
        files[i].DisplayName = names[i];
        files[i].CurrentVersion = versions[i];
    }
    dialog.FillFileList(files);
    dialog.SetCellText(0, 3, "2.00");
    dialog.SetRowImage(0, 1);
    dialog.SetCellText(1, 3, "3.61");
    dialog.SetCellText(1, 4, "1,024 KB");
    dialog.SetRowImage(1, 2);
    dialog.AddTotalRow("Total", "1,024 KB");
    dialog.ScanEnded();
    dialog.ShowProgress(100);
    dialog.SetProgressPos(40);
    dialog.ShowNotice("A new version of ZEVA is available");
    // Far enough that the notice has come in from the right.
    const int ticks = dialog.m_Notice.m_nLength - 60;
    // m_nLength is read after ShowNotice has set the text. A length of 400 gives 340 ticks, and
    // one of 60 or less gives none. Sending the ticks by hand moves the notice without waiting for
    // the timer.
    for (int tick = 0; tick < ticks; ++tick)
        dialog.m_Notice.SendMessage(WM_TIMER, CStaticScroller::kScrollTimer, 0);
}

} // namespace

bool WriteUpdaterPage(const std::string& path, bool fromScreen, bool verify)
{
    // Declared before the dialogs, so it is destroyed after them and its folders outlast the
    // dialog that lists them.
    UpdaterTree tree;
    if (!tree.Made()) return false;
    CPatchpilotDlg dialog(tree.Folders());
    CAboutDlg about("", -1);
    if (!dialog.Create() || !about.Create()) {
        std::fprintf(stderr, "qxshowcase: the updater's dialogs could not be made\n");
        return false;
    }
    // The page plays the check itself: nothing goes online.
    dialog.KillTimer(CPatchpilotDlg::kStartupTimer);
    dialog.m_bVisible = 1;
    dialog.SetWindowPos(nullptr, 40, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    dialog.ShowWindow(SW_SHOW);
    FillAfterCheck(dialog);
    PumpUntilIdle();
    const QImage left = WindowPicture(dialog.m_hWnd, path + ".dialog.png", fromScreen);
    CRect dialogRect;
    dialog.GetWindowRect(&dialogRect);
    // A dialog whose right edge is at 700 puts the about box at 716. SWP_NOSIZE makes the zero
    // width and height ignored.
    about.SetWindowPos(nullptr, dialogRect.right + kGap, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    about.ShowWindow(SW_SHOW);
    PumpUntilIdle();
    const QImage right = WindowPicture(about.m_hWnd, path + ".about.png", fromScreen);
    bool ok = SavePicturesSideBySide(left, right, kGap, path);
    if (!ok) std::fprintf(stderr, "qxshowcase: cannot write %s\n", path.c_str());

    if (ok && verify) {
        CListCtrlExt& list = dialog.m_List;
        for (int row = 0; row < 3; ++row) {
            CRect image, text;
            list.GetSubItemRect(row, 0, LVIR_BOUNDS, image);
            list.GetSubItemRect(row, 3, LVIR_BOUNDS, text);
            // Row 2 never had its image set by FillAfterCheck, so it is expected to show image 0
            // from FillFileList.
            const int status = row == 0 ? 1 : row == 1 ? 2 : 0;
            // The image's centre, and the row's background at the left of its available version.
            const POINT imageAt =
                InPage(dialog.m_hWnd, list.m_hWnd, POINT{image.left + 2 + 8, image.CenterPoint().y});
            const POINT rowAt = InPage(dialog.m_hWnd, list.m_hWnd, POINT{text.left + 2, text.top + 2});
            char name[32];
            std::snprintf(name, sizeof name, "status image %d", row);
            // The &= form still runs the probe when ok is already false, so one miss does not hide
            // the later ones.
            ok &= ProbeMatches(name, At(left, imageAt), kStatusColors[status], 60);
            std::snprintf(name, sizeof name, "row %d background", row);
            ok &= ProbeMatches(name, At(left, rowAt), dialog.GetRowColor(row), 0);
        }
        ok &= ProbeMatches("about base", about.GetScheme().Base, CPatchpilotDlg::kDefaultBase, 0);
        // The bar grew with the window: its picture covers its new width.
        CRect bar;
        dialog.m_Progress.GetClientRect(&bar);
        const COLORREF barEnd =
            At(left, InPage(dialog.m_hWnd, dialog.m_Progress.m_hWnd, POINT{bar.right - 3, bar.Height() / 2}));
        std::printf("probe %-22s %06X (not black)\n", "progress bar end", static_cast<unsigned>(barEnd));
        // Pure black is taken as never painted; any other colour passes.
        if (barEnd == RGB(0, 0, 0)) {
            std::fprintf(stderr, "qxshowcase: the progress bar's grown part is not drawn\n");
            ok = false;
        }
    }
    about.DestroyWindow();
    dialog.DestroyWindow();
    PumpUntilIdle();
    return ok;
}
