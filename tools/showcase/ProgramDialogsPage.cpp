/*
 * Creates the new-file wizard, the program error dialog and the about box one after another,
 * photographs each, and joins the three pictures into one. Each dialog is probed while its window
 * still exists, because the probes take positions from live controls and one of them redraws the
 * tree. Around this the page points the data folder, a profile setting and the resource search
 * order at its own needs, and puts them back at the end. The pictures and the probes are tracked
 * apart, so a failed probe still leaves a finished picture.
 */
#include "tools/showcase/ProgramDialogsPage.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <unistd.h>

#include "app/wizard/AboutDlg.h"
#include "app/wizard/NewZEVAFileDlg.h"
#include "app/wizard/ProgramErrorDlg.h"
#include "app/wizard/WizardResource.h"
#include "app/wizard/tests/PageBook.h"
#include "foundation/net/TEmailSettings.h"
#include "platform/core/Messages.h"
#include "platform/module/ModuleState.h"
#include "platform/module/Profile.h"
#include "platform/module/Resources.h"
#include "tools/showcase/PageProbes.h"
#include "uilib/testing/FakeQXControls.h"

namespace fs = std::filesystem;

namespace {

constexpr int kGap = 12;

// Returns false so that it can follow a condition with ||, reporting only when the condition does
// not hold.
bool Fail(const char* what)
{
    std::fprintf(stderr, "qxshowcase: program dialogs page: %s\n", what);
    return false;
}

// Sum of the channel differences, from 0 for equal colours to 765 for black against white.
int Distance(COLORREF a, COLORREF b)
{
    return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
           std::abs(GetBValue(a) - GetBValue(b));
}

// The pixels of an item's label (and a little beyond, where a wider face may reach) that stand out
// from the tree's background.
int InkOf(const QImage& image, CNewZEVAFileDlg& wizard, HTREEITEM item)
{
    CRect r;
    // An item without a rectangle counts as no ink, which ProbeBoldParent turns into a failure
    // through its plain > 0 test.
    if (!wizard.m_Tree.GetItemRect(item, &r, TRUE)) return 0;
    const HWND page = wizard.m_hWnd, tree = wizard.m_Tree.m_hWnd;
    // The background is sampled 30 pixels past the label, outside the 20 extra columns scanned for
    // ink.
    const COLORREF back = At(image, InPage(page, tree, POINT{r.right + 30, r.top + 1}));
    int ink = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right + 20; ++x)
            if (Distance(At(image, InPage(page, tree, POINT{x, y})), back) > 200) ++ink;
    return ink;
}

// The prediction-system node drawn bold against the same node drawn plain.
bool ProbeBoldParent(const QImage& image, CNewZEVAFileDlg& wizard, const std::string& path, bool fromScreen)
{
    HTREEITEM child = wizard.TreeItem(3);
    HTREEITEM parent = child ? wizard.m_Tree.GetParentItem(child) : nullptr;
    if (!parent) return Fail("the advanced tree has no prediction-system node");
    if (wizard.m_nCurrentPage != 7 || !wizard.Page(7) || !wizard.Page(7)->IsWindowVisible())
        return Fail("the genetic page is not shown");
    // The bold count comes from the picture already taken. The node is then set plain, redrawn and
    // photographed again under the given path, and made bold again afterwards.
    const int bold = InkOf(image, wizard, parent);
    wizard.m_Tree.SetItemBold(parent, FALSE);
    wizard.m_Tree.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    PumpUntilIdle();
    const QImage plainPicture = WindowPicture(wizard.m_hWnd, path, fromScreen);
    const int plain = plainPicture.isNull() ? 0 : InkOf(plainPicture, wizard, parent);
    wizard.m_Tree.SetItemBold(parent, TRUE);
    std::printf("probe %-22s %d ink pixels bold, %d plain\n", "bold tree parent", bold, plain);
    // Bold has to show more than 8% more ink, in whole numbers: with 200 plain pixels, 216 bold
    // ones fail and 217 pass.
    return (plain > 0 && bold * 100 > plain * 108) || Fail("the tree's parent is not drawn bold");
}

bool ProbeBanner(const QImage& image, CProgramErrorDlg& error)
{
    CRect banner;
    error.m_Banner.GetClientRect(&banner);
    const COLORREF band = At(image, InPage(error.m_hWnd, error.m_Banner.m_hWnd, POINT{3, banner.bottom - 3}));
    CRect text;
    error.m_Text.GetClientRect(&text);
    // The height comes from the banner but is used in the dialog's coordinates, so the sample lies
    // below the banner only while the banner starts at the top of the dialog.
    const COLORREF face = At(image, InPage(error.m_hWnd, error.m_hWnd, POINT{3, banner.bottom + 12}));
    std::printf("probe %-22s %06X over the face %06X\n", "error banner", static_cast<unsigned>(band),
                static_cast<unsigned>(face));
    if (!error.m_Sender.IsWindowVisible()) return Fail("the error dialog's sender row is hidden");
    // Matching the banner colour is not enough; the band must also differ from the dialog's face,
    // or a face of a similar shade would pass.
    return (ProbeMatches("error banner", band, CProgramErrorDlg::kBannerColor, 12) &&
            Distance(band, face) > 30) ||
           Fail("the error dialog's banner is not drawn");
}

// Some pixel of the version text in its colour (the glyphs' middles are not blended).
bool ProbeVersionColour(const QImage& image, CZEVAAboutDlg& about)
{
    CRect r;
    about.m_Version.GetClientRect(&r);
    // Searches for the pixel nearest to the version colour. The starting distance of 1000 is above
    // the largest possible 765, so the first pixel always replaces the invalid colour, which
    // remains only when the rectangle is empty.
    COLORREF best = CLR_INVALID;
    int bestDistance = 1000;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const COLORREF c = At(image, InPage(about.m_hWnd, about.m_Version.m_hWnd, POINT{x, y}));
            const int d = Distance(c, CZEVAAboutDlg::kVersionColor);
            if (d < bestDistance) best = c, bestDistance = d;
        }
    return ProbeMatches("about version colour", best, CZEVAAboutDlg::kVersionColor, 24);
}

// The showcase links the updater and the data program too, whose dialogs share numbers with the
// main program's: while the page runs, the wizard library's table is searched first.
class CWizardResourcesFirst {
public:
    // Unlinks the wizard's table from the chain and puts it at the head, so A, wizard, B becomes
    // wizard, A, B. The old neighbours are remembered for the destructor. When the table is
    // already first, or not in the chain, m_table stays null and nothing is changed.
    CWizardResourcesFirst()
    {
        AFX_MODULE_STATE* state = AfxGetStaticModuleState();
        QxResourceTable* previous = nullptr;
        for (auto* t = state->m_pResources; t; previous = t, t = const_cast<QxResourceTable*>(t->next)) {
            if (!t->module || std::string(t->module) != "wizard") continue;
            if (!previous) return; // first already
            m_table = t;
            m_previous = previous;
            m_next = t->next;
            // The predecessor has to skip the table before the table's own next is overwritten, or
            // the rest of the chain would be lost.
            previous->next = t->next;
            t->next = state->m_pResources;
            state->m_pResources = t;
            return;
        }
    }
    // Turns wizard, A, B back into A, wizard, B. This relies on the table still being the head and
    // on its old neighbours still being adjacent, so the chain must not be altered while the
    // object lives.
    ~CWizardResourcesFirst()
    {
        if (!m_table) return;
        AFX_MODULE_STATE* state = AfxGetStaticModuleState();
        state->m_pResources = const_cast<QxResourceTable*>(m_table->next);
        m_previous->next = m_table;
        m_table->next = m_next;
    }
    // A copy would undo the move a second time.
    CWizardResourcesFirst(const CWizardResourcesFirst&) = delete;
    CWizardResourcesFirst& operator=(const CWizardResourcesFirst&) = delete;

private:
    QxResourceTable* m_table = nullptr;
    QxResourceTable* m_previous = nullptr;
    const QxResourceTable* m_next = nullptr;
};

// WM_NCACTIVATE has the caption drawn as active even when the dialog does not hold the focus, so
// the picture does not depend on which window is in front.
QImage Picture(CWnd& dialog, const std::string& path, bool fromScreen)
{
    dialog.ShowWindow(SW_SHOW);
    dialog.SendMessage(WM_NCACTIVATE, TRUE, 0);
    PumpUntilIdle();
    return WindowPicture(dialog.m_hWnd, path, fromScreen);
}

} // namespace

bool WriteProgramDialogsPage(const std::string& path, bool fromScreen, bool verify)
{
    QxRegisterMissingQXControls();
    // Has to exist before the first dialog is created from its resource number, and lasts until
    // the function ends.
    const CWizardResourcesFirst resources;
    if (GetAppRegistryKeyPath().IsEmpty()) SetRegistryKey("Quarvex Tech");
    // The process number keeps two showcases running at once out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("qxshowcase-program-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    // The temporary stream is closed at the end of the statement, so the file is complete before a
    // dialog can read it.
    std::ofstream(folder / "Exchanges.csv")
        << "United States of America,New York Stock Exchange,N/A,0,Direct\n";
    std::ofstream(folder / "MarketIndexes.dat") << "^GSPC,S&P 500 Index\n";
    const char* previous = std::getenv("QX_DATA_DIR");
    // Copied before setenv, which may invalidate the pointer from getenv. An empty optional means
    // the variable was not set, so it is removed again at the end instead of being set to an empty
    // text.
    const std::optional<std::string> saved = previous ? std::optional<std::string>(previous) : std::nullopt;
    setenv("QX_DATA_DIR", folder.c_str(), 1);
    // The old value is read before it is replaced. The simple interface is switched off ahead of
    // creating the wizard because ProbeBoldParent looks for a node of the advanced tree.
    const int simple = static_cast<int>(GetProfileInt("SetupDefaults", "SimpleInterface", 1));
    WriteProfileInt("SetupDefaults", "SimpleInterface", 0);

    // ok says whether the pictures could be made and stops the later steps; checked gathers the
    // probe results and stops nothing.
    bool ok = true, checked = true;
    QImage wizardPicture, errorPicture, aboutPicture;
    {
        CNewZEVAFileData data;
        auto* book = new CPageBook;
        book->AddRef();
        book->symbol = "IBM";
        data.Engines.m_pTickerbook = book;
        auto* genetics = new CPageGenetics;
        genetics->AddRef();
        data.Engines.m_pGeneticNN = genetics;
        CNewZEVAFileDlg wizard(nullptr, data);
        ok = wizard.Create(IDD_NEW_FILE_WIZARD, nullptr) != FALSE;
        if (ok) {
            wizard.m_Tree.SelectItem(wizard.TreeItem(7));
            wizard.ShowPage(7, FALSE);
            wizardPicture = Picture(wizard, path + ".wizard.png", fromScreen);
            ok = !wizardPicture.isNull();
            if (ok && verify)
                checked = ProbeBoldParent(wizardPicture, wizard, path + ".plain.png", fromScreen) && checked;
            // One dialog on screen at a time: a picture taken from the screen shows what lies on top.
            wizard.DestroyWindow();
        }

        TEmailSettings email;
        email.EmailName = "Pat Trader";
        email.EmailAddress = "pat@example.org";
        email.EmailSMTPServer = "smtp.example.org";
        // The dialog is given the address of email, which is declared before it and so outlives
        // it.
        CProgramErrorDlg error("help@example.org", "Step: showcase", &email);
        ok = ok && error.Create(IDD_PROGRAM_ERROR, nullptr);
        if (ok) {
            errorPicture = Picture(error, path + ".error.png", fromScreen);
            ok = !errorPicture.isNull();
            if (ok && verify) checked = ProbeBanner(errorPicture, error) && checked;
            error.DestroyWindow();
        }
        // These belong to the class and not to one dialog, so they are reset to leave no trace of
        // this page for a later error dialog.
        CProgramErrorDlg::s_nShown = 0;
        CProgramErrorDlg::s_bTopmost = FALSE;

        CZEVAAboutDlg about(nullptr);
        ok = ok && about.Create(IDD_ABOUT, nullptr);
        if (ok) {
            aboutPicture = Picture(about, path + ".about.png", fromScreen);
            ok = !aboutPicture.isNull();
            if (ok && verify) checked = ProbeVersionColour(aboutPicture, about) && checked;
            about.DestroyWindow();
        }
        PumpUntilIdle();
    }
    const std::string pair = path + ".pair.png";
    // Two pictures are joined at a time: wizard and error go into an intermediate file, which is
    // loaded, deleted and then joined with the about box.
    ok = ok && SavePicturesSideBySide(wizardPicture, errorPicture, kGap, pair);
    if (ok) {
        const QImage first(QString::fromStdString(pair));
        std::remove(pair.c_str());
        ok = SavePicturesSideBySide(first, aboutPicture, kGap, path);
    }
    // No return stands between the changes above and this point, so the setting, the variable and
    // the folder are dealt with after a failure too.
    WriteProfileInt("SetupDefaults", "SimpleInterface", simple);
    if (saved)
        setenv("QX_DATA_DIR", saved->c_str(), 1);
    else
        unsetenv("QX_DATA_DIR");
    std::error_code ec;
    fs::remove_all(folder, ec);
    if (!ok) std::fprintf(stderr, "qxshowcase: cannot write %s\n", path.c_str());
    return ok && checked;
}
