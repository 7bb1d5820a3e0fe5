/*
 * Pictures two wizard pages, each in its own host dialog, and joins the pictures into one file. A
 * temporary folder with small exchange and index lists stands in as the data directory while the
 * pages live, and the environment is put back afterwards. Two results are kept apart: one for
 * making the pictures and one for the probes, so a failed probe still leaves a picture to look at.
 * The function answers true when both hold.
 */
#include "tools/showcase/WizardPagesPage.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <unistd.h>

#include "app/wizard/NewZEVAFileBasicInfoView.h"
#include "app/wizard/NewZEVAFileDataParamsView.h"
#include "app/wizard/tests/PageBook.h"
#include "app/wizard/tests/PageHostDlg.h"
#include "platform/core/Messages.h"
#include "platform/module/Profile.h"
#include "tools/showcase/PageProbes.h"
#include "uilib/testing/FakeQXControls.h"

namespace fs = std::filesystem;

namespace {

constexpr int kGap = 12;

bool Fail(const char* what)
{
    std::fprintf(stderr, "qxshowcase: wizard pages page: %s\n", what);
    return false;
}

// GetWindowRect answers in screen coordinates; turning them into the page's client coordinates
// lets two controls of one page be compared.
CRect RectIn(CWnd& page, CWnd& control)
{
    CRect r;
    control.GetWindowRect(&r);
    page.ScreenToClient(&r);
    return r;
}

// Adds up the differences of the three channels, from 0 for equal colours to 765 for black against
// white. Greys of 255 and 192 differ by 3 * 63 = 189.
int Contrast(COLORREF a, COLORREF b)
{
    return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
           std::abs(GetBValue(a) - GetBValue(b));
}

// The index combo is shown where the symbol edit was, which is hidden, and it is drawn there.
bool ProbeIndexCombo(const QImage& image, CNewZEVAFileBasicInfoView& page)
{
    const CRect combo = RectIn(page, page.m_IndexCombo);
    const CRect edit = RectIn(page, page.m_SymbolEdit);
    std::printf("probe %-26s combo at %d,%d, edit at %d,%d\n", "index combo place", combo.left, combo.top,
                edit.left, edit.top);
    // Only the top left corners are compared, so the two controls may differ in size.
    if (combo.TopLeft() != edit.TopLeft()) return Fail("the index combo is not in the symbol edit's place");
    if (!page.m_IndexCombo.IsWindowVisible() || page.m_SymbolEdit.IsWindowVisible())
        return Fail("the symbol edit shows instead of the index combo");
    const HWND window = page.GetSafeHwnd();
    // Compares a pixel inside the combo, 3 from its left edge at half height, with one on the page
    // 3 pixels left of it. If the combo were not painted, both would show much the same colour.
    const COLORREF field =
        At(image, InPage(window, page.m_IndexCombo.GetSafeHwnd(), POINT{3, combo.Height() / 2}));
    const COLORREF face = At(image, InPage(window, page.GetSafeHwnd(), POINT{combo.left - 3, combo.top + 2}));
    std::printf("probe %-26s %06X over %06X\n", "index combo field", static_cast<unsigned>(field),
                static_cast<unsigned>(face));
    return Contrast(field, face) >= 60 || Fail("the index combo is not drawn");
}

// The spin lies in a strip at its buddy's right end and the buddy shows the minutes.
bool ProbeSpinBuddy(const QImage& image, CNewZEVAFileDataParamsView& page)
{
    const CRect spin = RectIn(page, page.m_CustomSpin);
    const CRect buddy = RectIn(page, page.m_CustomText);
    CString minutes;
    page.m_CustomText.GetWindowText(minutes);
    std::printf("probe %-26s spin %d..%d, buddy %d..%d, \"%s\"\n", "spin buddy", spin.left, spin.right,
                buddy.left, buddy.right, minutes.GetString());
    if (!page.m_CustomSpin.IsWindowVisible() || !page.m_CustomText.IsWindowVisible())
        return Fail("the custom interval is not shown");
    // The two must touch exactly: a gap or an overlap of one pixel fails.
    if (spin.left != buddy.right) return Fail("the spin is not at its buddy's right end");
    if (minutes != " 3 min.") return Fail("the buddy does not show the interval");
    const HWND window = page.GetSafeHwnd();
    const COLORREF arrow = At(image, InPage(window, page.m_CustomSpin.GetSafeHwnd(), POINT{1, 1}));
    const COLORREF face = At(image, InPage(window, page.GetSafeHwnd(), POINT{spin.right + 3, spin.top + 1}));
    std::printf("probe %-26s %06X beside %06X\n", "spin face", static_cast<unsigned>(arrow),
                static_cast<unsigned>(face));
    return Contrast(arrow, face) >= 40 || Fail("the spin is not drawn");
}

// Takes a reference before the book is handed to an engines member as a plain pointer.
CPageBook* NewBook()
{
    auto* book = new CPageBook;
    book->AddRef();
    return book;
}

} // namespace

bool WriteWizardPagesPage(const std::string& path, bool fromScreen, bool verify)
{
    QxRegisterMissingQXControls();
    if (GetAppRegistryKeyPath().IsEmpty()) SetRegistryKey("Quarvex Tech");
    // The process id in the name keeps two runs at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("qxshowcase-wizard-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    // The stream is a temporary, so the file is flushed and closed at the end of the statement,
    // before a page can read it.
    std::ofstream(folder / "Exchanges.csv")
        << "United States of America,New York Stock Exchange,N/A,0,Direct\n"
           "Canada,Toronto Stock Exchange,.TO,0,Direct\n";
    std::ofstream(folder / "MarketIndexes.dat")
        << "^GSPC,S&P 500 Index\n^DJI,Dow Jones Industrials\n^IXIC,Nasdaq Composite\n^RUT,Russell 2000\n";
    const char* previous = std::getenv("QX_DATA_DIR");
    // Copied because setenv may invalidate the pointer from getenv. The optional also tells an
    // unset variable from an empty one, which matters when it is restored.
    const std::optional<std::string> saved = previous ? std::optional<std::string>(previous) : std::nullopt;
    setenv("QX_DATA_DIR", folder.c_str(), 1);

    bool ok = true, checked = true;
    QImage basicPicture, dataPicture;
    {
        // Data and books are declared ahead of the hosts and pages that are given them, so they
        // are destroyed later.
        CNewZEVAFileData basicData, dataData;
        CPageBook* basicBook = NewBook();
        basicBook->symbol = "^DJI";
        basicBook->type = 2;
        basicData.Engines.m_pTickerbook = basicBook;
        CPageBook* dataBook = NewBook();
        dataBook->intraday = 1;
        // The probe expects this interval back as the text " 3 min.".
        dataBook->interval = 3;
        dataData.Engines.m_pTickerbook = dataBook;

        CPageHostDlg basicHost, dataHost;
        CNewZEVAFileBasicInfoView basic;
        CNewZEVAFileDataParamsView data;
        // One host on screen at a time: a picture taken from the screen shows what lies on top.
        ok = basicHost.Make() && basic.CreatePage(&basicHost, &basicHost.m_Frame, nullptr, &basicData);
        if (ok) {
            basic.ShowWindow(SW_SHOW);
            PumpUntilIdle();
            basicPicture = WindowPicture(basic.GetSafeHwnd(), path + ".basic.png", fromScreen);
            ok = !basicPicture.isNull();
            if (ok && verify) checked = ProbeIndexCombo(basicPicture, basic) && checked;
            // Hidden only after the probe, which asks whether the page's controls are visible.
            basicHost.ShowWindow(SW_HIDE);
        }
        // After a failure with the first page the second is not made at all, and its picture stays
        // null.
        ok = ok && dataHost.Make() && data.CreatePage(&dataHost, &dataHost.m_Frame, nullptr, &dataData);
        if (ok) {
            data.ShowWindow(SW_SHOW);
            PumpUntilIdle();
            dataPicture = WindowPicture(data.GetSafeHwnd(), path + ".data.png", fromScreen);
            ok = !dataPicture.isNull();
            if (ok && verify) checked = ProbeSpinBuddy(dataPicture, data) && checked;
        }
        // The pages go before the hosts that hold them, and the pump then handles what the
        // destruction posted, while the data still exists.
        basic.DestroyWindow();
        data.DestroyWindow();
        basicHost.DestroyWindow();
        dataHost.DestroyWindow();
        PumpUntilIdle();
    }
    ok = ok && SavePicturesSideBySide(basicPicture, dataPicture, kGap, path);
    if (saved)
        setenv("QX_DATA_DIR", saved->c_str(), 1);
    else
        unsetenv("QX_DATA_DIR");
    WriteProfileInt("SetupDefaults", "LastExchange", -1);
    // With an error code remove_all reports instead of throwing, so a folder that cannot be
    // deleted does not change the answer.
    std::error_code ec;
    fs::remove_all(folder, ec);
    if (!ok) std::fprintf(stderr, "qxshowcase: cannot write %s\n", path.c_str());
    return ok && checked;
}
