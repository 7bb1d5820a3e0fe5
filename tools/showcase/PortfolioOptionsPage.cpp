/*
 * Stores a service host and export settings in the registry, then opens the options dialog modally
 * and does the picturing and probing from the modal hook. The settings have to be in place before
 * the dialog is built. The first picture is the one kept; later ones, taken after changing the
 * password and the check box, serve only for comparing pixels. The hook cancels the dialog, and
 * the export settings are deleted afterwards.
 */
#include "tools/showcase/PortfolioOptionsPage.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/portfolioui/PortfolioViewOptionsDlg.h"
#include "app/portfolioui/PortfoliosView.h"
#include "foundation/net/ServiceHosts.h"
#include "platform/core/Registry.h"
#include "platform/gui/Dialogs.h"
#include "platform/module/Profile.h"
#include "tools/showcase/PageProbes.h"
#include "uilib/testing/FakeQXControls.h"

namespace {

constexpr char kHost[] = "https://portfolios.example";
constexpr COLORREF kLinkColor = RGB(0, 0, 255);

// Returns false so that it can end a condition, as in "good || Fail(...)".
bool Fail(const char* what)
{
    std::fprintf(stderr, "qxshowcase: portfolio options page: %s\n", what);
    return false;
}

// Pixels of a window's client rectangle that differ between two pictures of the dialog.
int DifferingPixels(const QImage& a, const QImage& b, HWND dialog, CWnd& window)
{
    CRect client;
    window.GetClientRect(&client);
    int differing = 0;
    for (int y = 0; y < client.Height(); ++y)
        for (int x = 0; x < client.Width(); ++x) {
            // The same dialog position is read in both pictures, so the comparison holds only if
            // the window kept its place and size between them.
            const POINT p = InPage(dialog, window.GetSafeHwnd(), POINT{x, y});
            differing += At(a, p) != At(b, p) ? 1 : 0;
        }
    return differing;
}

bool ProbeLink(const QImage& image, CPortfolioViewOptionsDlg& d)
{
    CRect client;
    d.m_UserPage.GetClientRect(&client);
    int blue = 0;
    for (int y = 0; y < client.Height(); ++y)
        for (int x = 0; x < client.Width(); ++x) {
            const COLORREF c = At(image, InPage(d.GetSafeHwnd(), d.m_UserPage.GetSafeHwnd(), POINT{x, y}));
            // The distance is summed over the three channels, which lets the paler shades at
            // letter edges count: RGB(20, 20, 240) is 20 + 20 + 15 = 55 away and counts, RGB(40,
            // 40, 255) is 80 away and does not.
            const int off = std::abs(GetRValue(c) - GetRValue(kLinkColor)) +
                            std::abs(GetGValue(c) - GetGValue(kLinkColor)) +
                            std::abs(GetBValue(c) - GetBValue(kLinkColor));
            blue += c != CLR_INVALID && off <= 60 ? 1 : 0;
        }
    std::printf("probe %-26s %d pixels in the link colour\n", "user page link", blue);
    return blue >= 20 || Fail("the user page link is not drawn in the link colour");
}

} // namespace

bool WritePortfolioOptionsPage(const std::string& path, bool fromScreen, bool verify)
{
    QxRegisterMissingQXControls();
    // A registry key that is already set is kept; the profile entries below are stored under it.
    if (GetAppRegistryKeyPath().IsEmpty()) SetRegistryKey("Quarvex Tech");
    const std::string host = kHost;
    // REG_SZ data includes the terminating null, hence the size plus one.
    RegSetKeyValue(HKEY_CURRENT_USER, QX_SERVICE_HOSTS_KEY, GetServiceHostName(HOST_WEB_PORTFOLIO), REG_SZ,
                   host.c_str(), static_cast<DWORD>(host.size() + 1));
    WriteProfileInt(CPortfoliosView::kViewKey, "ExportToLWK", 1);
    WriteProfileInt(CPortfoliosView::kViewKey, "ExportToLWKElapse", 30);
    WriteProfileInt(CPortfoliosView::kViewKey, "ExportToLWKInstallation", 3);

    CWnd page;
    // A tiny owner without WS_VISIBLE; only the dialog itself is pictured.
    bool ok = page.CreateEx(0, nullptr, "Portfolio Options", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
    bool checked = true;
    QImage picture;
    {
        CPortfolioViewOptionsDlg dialog(16, 0, "Jane Doe", &page);
        QxSetModalHook([&](HWND w) {
            // Any window that is not the options dialog is left alone, and the picture stays null,
            // which counts as a failure below.
            auto* d = dynamic_cast<CPortfolioViewOptionsDlg*>(CWnd::FromHandlePermanent(w));
            if (!d) return;
            // Six narrow letters here and six wide ones later: shown in clear they would differ in
            // a proportional font, while masked they look the same.
            d->m_PasswordEdit.SetWindowText("iiiiii");
            PumpUntilIdle();
            picture = WindowPicture(w, path + ".options.png", fromScreen);
            if (verify && !picture.isNull()) {
                checked = ProbeLink(picture, *d) && checked;
                // Masked: two passwords of one length look alike, and unlike an empty field.
                d->m_PasswordEdit.SetWindowText("WWWWWW");
                // One second picture serves both probes, because the password field and the check
                // box are compared in separate rectangles.
                SetQXControlBool(&d->m_Export, DISPID_QXCHECK_Check, FALSE);
                PumpUntilIdle();
                const QImage other = WindowPicture(w, path + ".other.png", fromScreen);
                d->m_PasswordEdit.SetWindowText("");
                PumpUntilIdle();
                const QImage empty = WindowPicture(w, path + ".empty.png", fromScreen);
                const int sameLength = DifferingPixels(picture, other, w, d->m_PasswordEdit);
                const int againstEmpty = DifferingPixels(picture, empty, w, d->m_PasswordEdit);
                std::printf("probe %-26s %d pixels differ between two passwords, %d against none\n",
                            "masked password", sameLength, againstEmpty);
                // Two conditions are needed: no pixel may differ between the passwords, and at
                // least 10 must differ from the empty field, since a field that draws nothing
                // would pass the first alone.
                if (sameLength != 0 || againstEmpty < 10) checked = Fail("the password field is not masked");
                const int tick = DifferingPixels(picture, other, w, d->m_Export);
                std::printf("probe %-26s %d pixels differ between ticked and clear\n", "export check box",
                            tick);
                // The state is read back to make sure the box really was cleared before its
                // changed pixels are taken as the tick.
                if (GetQXControlBool(&d->m_Export, DISPID_QXCHECK_Check) || tick < 4)
                    checked = Fail("the export check box does not show its tick");
            }
            // Ends the modal loop with the result checked below, without confirming the values
            // changed for the probes.
            d->EndDialog(IDCANCEL);
        });
        ok = ok && dialog.DoModal() == IDCANCEL;
        QxSetModalHook({});
    }
    ok = ok && !picture.isNull() && picture.save(QString::fromStdString(path));
    page.DestroyWindow();
    PumpUntilIdle();
    // Writing a null string deletes the entry.
    for (LPCSTR entry : {"ExportToLWK", "ExportToLWKElapse", "ExportToLWKInstallation"})
        WriteProfileString(CPortfoliosView::kViewKey, entry, nullptr);
    if (!ok) std::fprintf(stderr, "qxshowcase: cannot write %s\n", path.c_str());
    return ok && checked;
}
