/*
 * Pictures a launcher panel, a file deletion dialog and a portfolio group editor, and joins the
 * three into one image. The panel takes its lists from profile sections, which are filled
 * beforehand with paths in a temporary folder. The dialogs are modal, so a hook prepares, pictures
 * and cancels each while its DoModal is running. Making the pictures and probing them are tracked
 * in separate flags, so a failed probe still leaves the joined image to look at. Sections and
 * folder are removed at the end.
 */
#include "tools/showcase/LaunchPanelPage.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/portfolioui/PortfolioGroupEditor.h"
#include "app/portfolioui/ViewLauncher.h"
#include "app/wizard/FileDeletionDlg.h"
#include "app/wizard/WizardResource.h"
#include "platform/core/Messages.h"
#include "platform/core/Sync.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/WindowPictures.h"
#include "platform/module/Profile.h"
#include "portfolio/Portfolio.h"
#include "portfolio/PortfolioGroup.h"
#include "tools/showcase/PageProbes.h"
#include "uilib/testing/FakeQXControls.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPanelWidth = 640;
constexpr int kPanelHeight = 420;
constexpr int kGap = 12;
// Counted from 0: the second prediction entry, Gold Weekly.zvn, the one path listed without
// creating its file. It has to follow the order of that list.
constexpr int kMissingRow = 1;

bool Fail(const char* what)
{
    std::fprintf(stderr, "qxshowcase: launch panel page: %s\n", what);
    return false;
}

// The null name removes the whole section first, so that entries of a longer earlier list do not
// remain. Numbering starts at 1: two entries become File1 and File2, and an empty list leaves no
// section.
void SetRecent(LPCSTR section, const std::vector<std::string>& entries)
{
    WriteProfileString(section, nullptr, nullptr);
    for (size_t i = 0; i < entries.size(); ++i) {
        CString name;
        name.Format("File%d", static_cast<int>(i) + 1);
        WriteProfileString(section, name, entries[i].c_str());
    }
}

// The folder must exist already. The unnamed stream closes at the end of its statement, so the
// file is on disk when its path is returned.
std::string Touch(const fs::path& folder, const char* name)
{
    const fs::path path = folder / name;
    std::ofstream(path) << "x";
    return path.string();
}

// The picture of the modal dialog of type D that `show` opens, after `prepare` set it up.
template <class D>
QImage DialogPicture(const std::function<void()>& show, const std::function<void(D*)>& prepare,
                     const std::string& path, bool fromScreen)
{
    // Stays null if no dialog of type D opened, which the callers test for.
    QImage picture;
    QxSetModalHook([&](HWND w) {
        auto* d = dynamic_cast<D*>(CWnd::FromHandlePermanent(w));
        if (!d) return;
        // Runs with the dialog open, so it can set controls and also probe them; pumping
        // afterwards lets the changes be painted before the picture.
        prepare(d);
        PumpUntilIdle();
        picture = WindowPicture(w, path, fromScreen);
        // Ends the modal loop, and with the cancel result, so the dialog is not confirmed.
        d->EndDialog(IDCANCEL);
    });
    show();
    QxSetModalHook({});
    return picture;
}

bool ProbePanel(const QImage& image, CViewLauncher& panel)
{
    bool ok = true;
    CListCtrlExt& list = panel.m_PredictionList;
    CRect cell;
    if (!list.GetCellRect(kMissingRow, 1, LVIR_BOUNDS, &cell)) return Fail("no missing row");
    // Near the cell's top right corner, to read the row's colour and not its text.
    const POINT missing =
        InPage(panel.GetSafeHwnd(), list.GetSafeHwnd(), POINT{cell.right - 4, cell.top + 3});
    ok = ProbeMatches("missing file row", At(image, missing), CViewLauncher::kMissingRowColor, 0) && ok;
    // The header is 31 pixels high: its colour ends just above the body's.
    CRect group;
    panel.m_PredictionGroup.GetClientRect(&group);
    const HWND box = panel.m_PredictionGroup.GetSafeHwnd();
    // Rows 26 and 36 lie 5 pixels to either side of the header's lower edge at 31, and 12 pixels
    // in from the right they keep clear of the caption.
    const COLORREF header = At(image, InPage(panel.GetSafeHwnd(), box, POINT{group.right - 12, 26}));
    const COLORREF body = At(image, InPage(panel.GetSafeHwnd(), box, POINT{group.right - 12, 36}));
    // The sum of the three channels' differences, from 0 to 765. A header of RGB(60, 90, 140) over
    // RGB(240, 240, 240) gives 180 + 150 + 100 = 430 and passes; one of RGB(230, 230, 230) gives
    // 30 and fails.
    const int contrast = std::abs(GetRValue(header) - GetRValue(body)) +
                         std::abs(GetGValue(header) - GetGValue(body)) +
                         std::abs(GetBValue(header) - GetBValue(body));
    std::printf("probe %-26s %06X over %06X, contrast %d\n", "group box header",
                static_cast<unsigned>(header), static_cast<unsigned>(body), contrast);
    if (contrast < 120) ok = Fail("the group box shows no header of 31 pixels");
    return ok;
}

// The locked entry box shows its tick: its glyph differs from the unticked data-file box's.
bool ProbeLockedCheck(const QImage& image, CFileDeletionDlg& dialog)
{
    const BOOL locked = GetQXControlBool(&dialog.m_DeleteEntry, DISPID_QXCHECK_Locked);
    const BOOL checked = GetQXControlBool(&dialog.m_DeleteEntry, DISPID_QXCHECK_Check);
    int differing = 0;
    // Both boxes are read at the same offsets, so whatever they have in common cancels out. Of the
    // 144 pixels at least 4 must differ, so one or two stray ones do not pass for a tick. The
    // data-file box has to be unticked for this to mean anything.
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            const POINT a = InPage(dialog.GetSafeHwnd(), dialog.m_DeleteEntry.GetSafeHwnd(), POINT{x, y});
            const POINT b = InPage(dialog.GetSafeHwnd(), dialog.m_DeleteDataFiles.GetSafeHwnd(), POINT{x, y});
            differing += At(image, a) != At(image, b) ? 1 : 0;
        }
    std::printf("probe %-26s locked %d checked %d, %d glyph pixels differ\n", "locked entry check", locked,
                checked, differing);
    if (!locked || !checked || differing < 4)
        return Fail("the entry check box is not shown locked and ticked");
    return true;
}

} // namespace

bool WriteLaunchPanelPage(const std::string& path, bool fromScreen, bool verify)
{
    QxRegisterMissingQXControls();
    // A key that is already set is kept, so the page goes on writing where the program does. One
    // is needed before SetRecent writes its sections.
    if (GetAppRegistryKeyPath().IsEmpty()) SetRegistryKey("Quarvex Tech");
    // The process number keeps two runs at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("qxshowcase-launch-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    // Both sections are filled before the panel is created, so its first refresh already finds
    // them.
    SetRecent(CViewLauncher::kPortfolioSection,
              {Touch(folder, "Retirement.nnp"), Touch(folder, "Growth Stocks.nnp")});
    SetRecent(
        CViewLauncher::kPredictionSection,
        {Touch(folder, "SPX Daily.zvn"), (folder / "Gold Weekly.zvn").string(), Touch(folder, "EURUSD.zvn")});

    CWnd page, reference;
    bool ok = page.CreateEx(0, nullptr, "Launch Panel", WS_POPUP | WS_VISIBLE, 0, 0, kPanelWidth,
                            kPanelHeight, nullptr, nullptr) &&
              reference.CreateEx(0, nullptr, "", WS_CHILD, 0, 0, kPanelWidth, kPanelHeight,
                                 page.GetSafeHwnd(), nullptr);
    bool checked = true;
    QImage panelPicture, deletionPicture, editorPicture;
    {
        // Panel, dialogs and portfolio live in this block, so they are gone before the page window
        // is destroyed.
        CViewLauncher panel;
        ok = ok && panel.Create(&page, nullptr, &reference, nullptr);
        if (ok) {
            panel.ShowLauncher(SW_SHOW);
            // The lists arrive some time after the panel is shown, and m_nRefreshes rising above 0
            // tells of it. Pumping lets their messages in, and the sleep gives other threads time.
            // 5000 rounds of 1 millisecond allow at least 5 seconds.
            for (int i = 0; i < 5000 && panel.m_nRefreshes == 0; ++i) {
                PumpUntilIdle();
                ::Sleep(1);
            }
            ok = panel.m_nRefreshes > 0 || Fail("the lists did not arrive");
            // The refresh has been counted, but the lists may still need painting.
            PumpUntilIdle();
            panelPicture = WindowPicture(page.GetSafeHwnd(), path + ".panel.png", fromScreen);
            ok = ok && !panelPicture.isNull();
            if (ok && verify) checked = ProbePanel(panelPicture, panel) && checked;
        }

        CFileDeletionDlg deletion((folder / "Retirement.nnp").string().c_str(),
                                  CFileDeletionDlg::kPortfolioFileMode, &page);
        deletionPicture = DialogPicture<CFileDeletionDlg>(
            [&] { deletion.DoModal(); },
            [&](CFileDeletionDlg* d) {
                SetQXControlBool(&d->m_DeleteFile, DISPID_QXCHECK_Check, TRUE);
                // Setting the box's property is not a click, so the handler is called by hand. The
                // probe then expects the entry box to be locked and ticked.
                d->OnClickDeleteFile();
                if (verify) {
                    PumpUntilIdle();
                    // The probe also reads the controls' properties, so it must run here, before
                    // DialogPicture ends the dialog.
                    const QImage shot = WindowPicture(d->GetSafeHwnd(), path + ".check.png", fromScreen);
                    checked = ProbeLockedCheck(shot, *d) && checked;
                }
            },
            path + ".deletion.png", fromScreen);
        ok = ok && !deletionPicture.isNull();

        CPortfolio portfolio;
        for (const char* name : {"Blue Chips", "Technology", "Energy"}) {
            auto* group = new CPortfolioGroup;
            group->Name = name;
            // In seconds: 90 * 60 = 5400, an hour and a half.
            group->UpdatePeriod = CTimeSpan(90 * 60);
            portfolio.AddGroup(group);
        }
        // Index 1 is Technology, so the group being edited has a neighbour on each side.
        CPortfolioGroup* middle = portfolio.GetGroup(1);
        middle->LogEnabled = 1;
        middle->Log.Folder = (folder / "logs").string().c_str();
        CPortfolioGroupEditor editor(nullptr, &portfolio, middle, &page);
        editorPicture = DialogPicture<CPortfolioGroupEditor>(
            [&] { editor.DoModal(); }, [](CPortfolioGroupEditor*) {}, path + ".editor.png", fromScreen);
        ok = ok && !editorPicture.isNull();
        panel.DestroyWindow();
    }
    // Reached with ok only if none of the three pictures is null, so the sizes below are real.
    if (ok) {
        // Widths add up with two gaps, and the tallest picture sets the height. Panels of 640, 400
        // and 500 make 640 + 12 + 400 + 12 + 500 = 1564, the third starting at 1064. Space under
        // shorter ones stays transparent.
        QImage whole(panelPicture.width() + kGap + deletionPicture.width() + kGap + editorPicture.width(),
                     std::max({panelPicture.height(), deletionPicture.height(), editorPicture.height()}),
                     QImage::Format_ARGB32);
        whole.fill(Qt::transparent);
        QPainter painter(&whole);
        painter.drawImage(0, 0, panelPicture);
        painter.drawImage(panelPicture.width() + kGap, 0, deletionPicture);
        painter.drawImage(panelPicture.width() + kGap + deletionPicture.width() + kGap, 0, editorPicture);
        // Drawing must be finished before the image is saved.
        painter.end();
        ok = whole.save(QString::fromStdString(path));
    }
    reference.DestroyWindow();
    page.DestroyWindow();
    PumpUntilIdle();
    // The entries point into the folder deleted next, so they must not stay in the profile.
    WriteProfileString(CViewLauncher::kPortfolioSection, nullptr, nullptr);
    WriteProfileString(CViewLauncher::kPredictionSection, nullptr, nullptr);
    std::error_code ec;
    // With an error code passed, a folder that cannot be removed neither throws nor changes the
    // result.
    fs::remove_all(folder, ec);
    if (!ok) std::fprintf(stderr, "qxshowcase: cannot write %s\n", path.c_str());
    return ok && checked;
}
