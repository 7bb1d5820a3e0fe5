/*
 * Writes a temporary folder of records, opens two modeless dialogs, pictures them one after the
 * other and joins the pictures side by side. The record selector reads the folder through a
 * CMetaStockReader, so folder, reader and dialog must live in that nesting. Verification reads the
 * selector's own picture, not the joined one, which keeps its points in that window's
 * co-ordinates. It expects system colours for the list and, for the button, the colour that the
 * button itself reports.
 */
#include "tools/showcase/LoaderDialogsPage.h"
#include "tools/showcase/PageProbes.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "foundation/data/MetaStock.h"
#include "interfaces/_DQXButton.h"
#include "platform/gui/CommonControls.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/WindowPictures.h"
#include "platform/gui/Windows.h"
#include "servers/ingestor/LoaderDialogs.h"
#include "servers/ingestor/tests/dialogs/RecordFolder.h"
#include "uilib/ChoicesDlg.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRecords = 300;
// Counted from 1; the list counts its rows from 0, so the page subtracts one to find the row.
constexpr int kMissingFile = 4; // the fourth row
constexpr int kGap = 16;

// The folder of records, removed afterwards.
class RecordFolder {
public:
    RecordFolder()
    {
        // mkdtemp overwrites the six X characters in place, hence the writable string. When it
        // fails m_path stays empty, which the page sees through Path() and the destructor takes as
        // nothing to remove.
        std::string pattern = (fs::temp_directory_path() / "zeva-metastock-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return;
        m_path = pattern;
        recordfolder::Write(m_path.string(), kRecords, kMissingFile);
    }
    ~RecordFolder()
    {
        std::error_code ec;
        // The error_code form does not report a failed removal by throwing, which would end the
        // program from within a destructor.
        if (!m_path.empty()) fs::remove_all(m_path, ec);
    }
    std::string Path() const { return m_path.string(); }

private:
    fs::path m_path;
};

// A tint of `face` toward white: 255 - pixel is about the same share of 255 - face in every channel.
bool IsTintOf(COLORREF pixel, COLORREF face)
{
    const int p[3] = {GetRValue(pixel), GetGValue(pixel), GetBValue(pixel)};
    const int f[3] = {GetRValue(face), GetGValue(face), GetBValue(face)};
    // How far each channel has moved toward white. Face (55, 105, 155) and pixel (155, 180, 205)
    // give 100/200, 75/150 and 50/100, all 0.5, so the pixel passes. A face channel of 255 counts
    // as 1 to avoid dividing by zero.
    double share[3];
    for (int c = 0; c < 3; ++c)
        share[c] = f[c] == 255 ? 1.0 : (255.0 - p[c]) / (255.0 - f[c]);
    // Red is the reference and the allowance grows with it: at a share of 0.5 the others may
    // differ by 0.06.
    for (int c = 1; c < 3; ++c)
        if (std::abs(share[c] - share[0]) > 0.1 * share[0] + 0.01) return false;
    // The lower bound turns away pixels that are nearly white; the upper one lets a pixel be a
    // trace darker than the face.
    return share[0] >= 0.15 && share[0] <= 1.02;
}

// Shows a made dialog at a place and pumps until it has painted.
void Show(CDialog& dialog, int x, int y)
{
    dialog.SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    dialog.ShowWindow(SW_SHOW);
    PumpUntilIdle();
}

} // namespace

bool WriteLoaderDialogsPage(const std::string& path, bool fromScreen, bool verify)
{
    // Declared first and so destroyed last: the files are removed after the dialogs and the reader
    // are gone.
    RecordFolder folder;
    CMetaStockReader reader;
    if (folder.Path().empty() || !reader.LoadMasterFiles(folder.Path().c_str())) {
        std::fprintf(stderr, "qxshowcase: the record folder of the loader's page could not be made\n");
        return false;
    }
    CMetaStockRecSelectorDlg selector(&reader);
    CChoicesDlg choices;
    if (!selector.Create(IDD_METASTOCK_RECORDS) || !choices.Create(IDD_CHOICES)) {
        std::fprintf(stderr, "qxshowcase: the loader's dialogs could not be made\n");
        return false;
    }
    const int missingRow = kMissingFile - 1;
    selector.m_Records.SetItemState(missingRow, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // Each is pictured while it is the active window, the list with the focus showing its selection.
    Show(selector, 40, 40);
    selector.m_Records.SetFocus();
    PumpUntilIdle();
    const QImage left = WindowPicture(selector.m_hWnd, path + ".selector.png", fromScreen);
    CRect selectorRect;
    selector.GetWindowRect(&selectorRect);
    // Placed to the right of the selector with a gap, so that neither dialog covers the other when
    // pictures are taken from the screen.
    Show(choices, selectorRect.right + kGap, 40);
    const QImage right = WindowPicture(choices.m_hWnd, path + ".choices.png", fromScreen);
    bool ok = SavePicturesSideBySide(left, right, kGap, path);
    if (!ok) std::fprintf(stderr, "qxshowcase: cannot write %s\n", path.c_str());

    if (ok && verify) {
        const HWND list = selector.m_Records.m_hWnd;
        CHeaderCtrl* header = selector.m_Records.GetHeaderCtrl();
        CRect headerRect, cell, okRect;
        header->GetClientRect(&headerRect);
        selector.m_Records.GetSubItemRect(missingRow, 4, LVIR_BOUNDS, cell);
        selector.m_OK.GetClientRect(&okRect);
        const CString valid = selector.m_Records.GetItemText(missingRow, 4);
        if (valid != "No") {
            std::fprintf(stderr, "qxshowcase: the record without its data file shows \"%s\"\n",
                         valid.GetString());
            ok = false;
        }
        OLE_COLOR face = 0;
        // The expected colour is asked of the button, so the probe follows the button's setting
        // instead of repeating a constant.
        selector.m_OK.GetProperty(DISPID_QXBUTTON_ColorBtnFace, VT_UI4, &face);
        // Past the last column the header is bare; past "No" the selected row is bare too.
        const POINT headerAt =
            InPage(selector.m_hWnd, header->m_hWnd, POINT{headerRect.right - 4, headerRect.Height() / 2});
        const POINT cellAt = InPage(selector.m_hWnd, list, POINT{cell.right - 4, cell.CenterPoint().y});
        const POINT faceAt =
            InPage(selector.m_hWnd, selector.m_OK.m_hWnd, POINT{6, okRect.bottom - okRect.Height() / 3});
        std::printf("probe points: header (%ld, %ld) cell (%ld, %ld) face (%ld, %ld)\n",
                    static_cast<long>(headerAt.x), static_cast<long>(headerAt.y), static_cast<long>(cellAt.x),
                    static_cast<long>(cellAt.y), static_cast<long>(faceAt.x), static_cast<long>(faceAt.y));
        // With &= the call on the right runs even when ok is already false, so a failed check does
        // not hide the later ones.
        ok &= ProbeMatches("header", At(left, headerAt), ::GetSysColor(COLOR_BTNFACE), 0);
        ok &= ProbeMatches("selected No cell", At(left, cellAt), ::GetSysColor(COLOR_HIGHLIGHT), 0);
        const COLORREF drawn = At(left, faceAt);
        std::printf("probe %-22s %06X (a tint of %06X)\n", "OK face", static_cast<unsigned>(drawn),
                    static_cast<unsigned>(face));
        if (!IsTintOf(drawn, static_cast<COLORREF>(face))) {
            std::fprintf(stderr, "qxshowcase: the OK button's face is %06X, not a tint of %06X\n",
                         static_cast<unsigned>(drawn), static_cast<unsigned>(face));
            ok = false;
        }
    }
    selector.DestroyWindow();
    choices.DestroyWindow();
    PumpUntilIdle();
    return ok;
}
