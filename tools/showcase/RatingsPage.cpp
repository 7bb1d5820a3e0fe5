/*
 * Shows a ratings list filled from a canned file, pictures it, and checks the picture by counting
 * and sampling pixels at places the live list and its header report. The columns must be set up
 * and the records sorted before the picture, since the check finds a row by its index in the
 * sorted records. Afterwards the rating types dialog and an alert box are run modally with a hook
 * in place that ends them without a user.
 */
#include "tools/showcase/RatingsPage.h"
#include "tools/showcase/PageProbes.h"

#include <QImage>

#include <cstdio>
#include <memory>

#include "platform/core/Messages.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/WindowPictures.h"
#include "servers/zevatools/web/CustomizeBRATool.h"
#include "servers/zevatools/web/RatingAlerts.h"
#include "servers/zevatools/web/RatingList.h"
#include "uilib/ColorScheme.h"
#include "uilib/HeaderCtrlExt.h"
#include "uilib/ListCtrlExt.h"
#include "uilib/QXMessageBox.h"

namespace {

// A COLORREF keeps red in its lowest byte, so this is a red of 245 with no green or blue.
constexpr COLORREF kEntryRed = 0x0000F5;
constexpr COLORREF kSortMarkColor = RGB(100, 100, 100);

bool Confirm(const char* what, bool holds)
{
    if (!holds) std::fprintf(stderr, "qxshowcase: the ratings page: %s\n", what);
    return holds;
}

// The rectangle is in the window's client coordinates, with right and bottom exclusive, and each
// pixel is converted to the picture's. Only exact matches count, so the blended edge pixels of
// smoothed text are left out; an empty rectangle gives 0.
int CountIn(const QImage& image, HWND host, HWND window, const CRect& rect, COLORREF color)
{
    int count = 0;
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            if (At(image, InPage(host, window, POINT{x, y})) == color) ++count;
    return count;
}

// Verify uses the returned index as the list row too, which holds only while the list shows the
// records in the order the state keeps them. A symbol that is not there gives -1.
int RowOf(const TRatingToolState& state, const char* symbol)
{
    for (size_t i = 0; i < state.Records.size(); ++i)
        if (state.Records[i]->Symbol == symbol) return static_cast<int>(i);
    return -1;
}

// The expectations are tied to the canned file: four records, with AAA as the strong row. A change
// to that file has to be followed here.
bool Verify(const std::string& path, HWND host, CListCtrlExt& list, const TRatingToolState& state)
{
    const QImage image(QString::fromStdString(path));
    bool ok = Confirm("not a row per record", list.GetItemCount() == 4);
    // The strong long row's tint, at the right end of its type cell.
    const int strong = RowOf(state, "AAA");
    ok &= Confirm("no strong row", strong >= 0);
    // The cell lookups need a real row, so a missing symbol, already counted as a failure, skips
    // them.
    if (strong >= 0) {
        CRect cell;
        list.GetSubItemRect(strong, 1, LVIR_BOUNDS, cell);
        // Sampled four pixels in from the right edge at mid height, where the row's background is
        // expected and not the text.
        const COLORREF tint =
            At(image, InPage(host, list.m_hWnd, POINT{cell.right - 4, cell.CenterPoint().y}));
        std::printf("probe ratings tinted row %06X\n", static_cast<unsigned>(tint));
        ok &= ProbeMatches("the strong row's tint", tint, GetRatingRowColors(0.95).Background, 12);
        list.GetSubItemRect(strong, 11, LVIR_BOUNDS, cell);
        const int red = CountIn(image, host, list.m_hWnd, cell, kEntryRed);
        std::printf("probe ratings entry level red pixels %d\n", red);
        ok &= Confirm("the reached entry level is not red", red > 0);
        // The counter-check: red in this cell of the same row would mean that the colour no longer
        // depends on the level being reached.
        list.GetSubItemRect(strong, 13, LVIR_BOUNDS, cell);
        ok &= Confirm("an entry level not reached is red",
                      CountIn(image, host, list.m_hWnd, cell, kEntryRed) == 0);
    }
    CHeaderCtrlExt* header = list.GetHeaderCtrlExt();
    CRect sorted, other;
    header->GetItemRect(state.SortColumn, &sorted);
    // Column 5 stands for the unsorted headers, so it must differ from the state's sort column;
    // otherwise both counts would come from the same cell.
    header->GetItemRect(5, &other);
    const int marked = CountIn(image, host, header->m_hWnd, sorted, kSortMarkColor);
    const int unmarked = CountIn(image, host, header->m_hWnd, other, kSortMarkColor);
    std::printf("probe ratings sort mark pixels %d, elsewhere %d\n", marked, unmarked);
    // Ten pixels are enough for a mark without fixing its exact shape, while a single one in the
    // other header fails the check.
    ok &= Confirm("no sort mark on the sorted column", marked >= 10 && unmarked == 0);
    return ok;
}

// The picture of the next modal window of the type, ended by end.
template <class Window> QImage Capture(const std::string& path, bool fromScreen, void (*end)(Window&))
{
    QImage picture;
    QxSetModalHook([&](HWND w) {
        auto* shown = dynamic_cast<Window*>(CWnd::FromHandlePermanent(w));
        if (!shown) return;
        PumpUntilIdle();
        picture = WindowPicture(w, path, fromScreen);
        end(*shown);
    });
    return picture;
}

} // namespace

bool WriteRatingsPage(const std::string& listPath, const std::string& dialogsPath, bool fromScreen,
                      bool verify)
{
    CWnd host;
    if (!Confirm("no page window", host.CreateEx(0, nullptr, "Brokerage Ratings", WS_POPUP | WS_VISIBLE, 40,
                                                 40, 980, 190, nullptr, nullptr) != FALSE))
        return false;
    CListCtrlExt list;
    list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 980, 190), &host, 100);
    // This function owns the image list and keeps it until it returns, which is after
    // host.DestroyWindow() has taken the header down; the header is only lent the pointer.
    std::unique_ptr<CImageList> marks = MakeRatingSortMarks();
    if (CHeaderCtrlExt* header = list.GetHeaderCtrlExt(); header && marks) header->SetImageList(marks.get());

    TRatingToolState state;
    state.PortfolioSymbols = {"DDD"};
    bool ok = Confirm("the canned results do not load",
                      LoadResultsFile(state, ZEVA_SOURCE_DIR "/testdata/web/BR.csv"));
    SetupRatingColumns(list, state);
    // The direction is kept: the sort column is cleared first so that the user's sort does not flip it.
    const int column = state.SortColumn;
    state.SortColumn = -1;
    SortRatings(&list, state, column, true);
    PumpUntilIdle();
    ok &= Confirm("cannot write the list",
                  QxWriteWindowPng(host.m_hWnd, listPath.c_str(), fromScreen) != FALSE);
    // Overwriting ok loses nothing, as this is reached only while it is still true; a list that
    // failed to load or to be written is not probed.
    if (ok && verify) ok = Verify(listPath, host.m_hWnd, list, state);

    // The rating types dialog and an alert as the tool shows them.
    int flags[CCustomizeBRATool::kFlagCount] = {1, 1, 0, 0, 1};
    QImage dialog = Capture<CCustomizeBRATool>(listPath + ".dialog.png", fromScreen,
                                               [](CCustomizeBRATool& d) { d.OnCancelButton(); });
    CCustomizeBRATool(flags, &host).DoModal();
    QImage alert = Capture<CQXMessageBox>(listPath + ".alert.png", fromScreen,
                                          [](CQXMessageBox& box) { box.EndWithResult(IDOK); });
    // Both forms of the alert go into one text, split by an empty line, so a single box shows the
    // long and the short wording.
    RatingAlertThread(FormatLongAlert(RATING_TOOL_BROKERAGE, {"AAA", "DDD"}) + "\n\n" +
                      FormatShortAlert(RATING_TOOL_BROKERAGE, {"BBB"}));
    // The hook is process-wide and would go on acting on later modal windows if it were left in
    // place.
    QxSetModalHook({});
    ok &= Confirm("cannot write the dialogs", SavePicturesSideBySide(dialog, alert, 12, dialogsPath));
    host.DestroyWindow();
    return ok;
}
