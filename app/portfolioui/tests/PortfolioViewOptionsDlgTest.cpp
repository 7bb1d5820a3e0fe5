#include "app/portfolioui/PortfolioViewOptionsDlg.h"

#include <gtest/gtest.h>

#include <string>

#include "app/portfolioui/PortfolioOptionsResource.h"
#include "app/portfolioui/PortfoliosView.h"
#include "foundation/net/ServiceHosts.h"
#include "foundation/system/ProtectedSetting.h"
#include "platform/core/Registry.h"
#include "platform/core/tests/TempRegistry.h"
#include "platform/module/Profile.h"
#include "uilib/testing/FakeControlsDialogTest.h"

namespace {

constexpr char kHost[] = "https://portfolios.example";

class PortfolioViewOptionsDlgTest : public FakeControlsDialogTest {
protected:
    void SetUp() override
    {
        FakeControlsDialogTest::SetUp();
        SetRegistryKey("Quarvex Tech");
        const std::string host = kHost;
        ASSERT_EQ(RegSetKeyValue(HKEY_CURRENT_USER, QX_SERVICE_HOSTS_KEY,
                                 GetServiceHostName(HOST_WEB_PORTFOLIO), REG_SZ, host.c_str(),
                                 static_cast<DWORD>(host.size() + 1)),
                  ERROR_SUCCESS);
    }
    // The address in force is the last one put to the link, since a new one is put when the
    // installation changes. The bracketed texts keep a missing control apart from one that was
    // never given an address.
    static CString LastWebAddress(CPortfolioViewOptionsDlg* d)
    {
        CFakeQXControl* link = CFakeQXControl::FromWindow(d->m_UserPage.m_hWnd);
        if (!link) return "<no control>";
        const auto puts = link->PutsOf(DISPID_QXSTATIC_WebAddress);
        return puts.empty() ? CString("<none>") : CString(puts.back().bstrVal);
    }
    // Sends the notification an up-down control gives its parent before it moves. Only the change
    // is filled in and iPos stays 0, so the dialog has to take the current position from the spin
    // control.
    static void StepInstallation(CPortfolioViewOptionsDlg* d, int delta)
    {
        NMUPDOWN step{};
        step.hdr.hwndFrom = d->m_InstallationSpin.m_hWnd;
        step.hdr.idFrom = IDC_OPTIONS_INSTALLATION_SPIN;
        step.hdr.code = UDN_DELTAPOS;
        step.iDelta = delta;
        d->SendMessage(WM_NOTIFY, IDC_OPTIONS_INSTALLATION_SPIN, reinterpret_cast<LPARAM>(&step));
    }
    static bool Stored(LPCSTR entry)
    {
        // A missing entry comes back as the default, converted to UINT, hence the cast. The
        // default has to be a number that no setting here uses; 0 or 1 could be a stored value.
        return GetProfileInt(CPortfoliosView::kViewKey, entry, -7) != static_cast<UINT>(-7);
    }

    TempRegistry m_registry;
};

} // namespace

TEST_F(PortfolioViewOptionsDlgTest, IntervalRangeFollowsStoredIntervalAndRealTimeQuotes)
{
    const struct {
        // Without real-time quotes the minimum is 15, but a stored interval below that, such as
        // 10, lowers it to 5 so that the spin control can still show 10. With real-time quotes it
        // is 5 for both stored values.
        int realTime, stored, minimum;
    } cases[] = {{0, 30, 15}, {0, 15, 15}, {0, 10, 5}, {1, 30, 5}, {1, 10, 5}};
    for (const auto& c : cases) {
        WriteProfileInt(CPortfoliosView::kViewKey, "ExportToLWKElapse", c.stored);
        CPortfolioViewOptionsDlg dialog(14, c.realTime, "Jane");
        RunModal<CPortfolioViewOptionsDlg>(dialog, [&](CPortfolioViewOptionsDlg* d) {
            int lower = 0, upper = 0;
            d->m_IntervalSpin.GetRange32(lower, upper);
            EXPECT_EQ(lower, c.minimum) << c.realTime << " " << c.stored;
            EXPECT_EQ(upper, 60);
            EXPECT_EQ(d->m_IntervalSpin.GetPos(), c.stored);
            d->EndDialog(IDCANCEL);
        });
    }
}

TEST_F(PortfolioViewOptionsDlgTest, UserPageTakesDotsAndTheInstallationFromTwoOn)
{
    const struct {
        // Installations 0 and 1 leave the name bare, and from 2 on the number is appended without
        // a separator: jane and 3 give jane3. A missing host or user gives an empty address, not a
        // partial one.
        const char *host, *user;
        int installation;
        const char* page;
    } cases[] = {
        {kHost, "Jane Q Doe", 1, "https://portfolios.example/Users/Jane.Q.Doe"},
        {kHost, "jane", 0, "https://portfolios.example/Users/jane"},
        {kHost, "jane", 3, "https://portfolios.example/Users/jane3"},
        {kHost, "jane", 10, "https://portfolios.example/Users/jane10"},
        {kHost, "", 3, ""},
        {"", "jane", 3, ""},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(MakeWebPortfolioUserPage(c.host, c.user, c.installation), c.page)
            << c.user << c.installation;

    WriteProfileInt(CPortfoliosView::kViewKey, "ExportToLWKInstallation", 1);
    CPortfolioViewOptionsDlg dialog(14, 0, "Jane Doe");
    RunModal<CPortfolioViewOptionsDlg>(dialog, [&](CPortfolioViewOptionsDlg* d) {
        EXPECT_STREQ(LastWebAddress(d), "https://portfolios.example/Users/Jane.Doe");
        // 1 + 2 gives 3. The next step would lead to 23, which is cut to 10 instead of being
        // refused.
        StepInstallation(d, 2);
        EXPECT_EQ(d->m_InstallationSpin.GetPos(), 3);
        EXPECT_STREQ(LastWebAddress(d), "https://portfolios.example/Users/Jane.Doe3");
        StepInstallation(d, 20); // held at the range's end
        EXPECT_STREQ(LastWebAddress(d), "https://portfolios.example/Users/Jane.Doe10");
        d->EndDialog(IDCANCEL);
    });
}

TEST_F(PortfolioViewOptionsDlgTest, FontSizesLineUpAndAnUnofferedSizeSelectsFourteen)
{
    const struct {
        // The second number is an index into the eight offered sizes: 13 is at 0, 14 at 1, 20 at 4
        // and 32 at 7. 15 is not offered and falls back to index 1, so OK then leaves 14 in
        // m_nFontSize.
        int member, selected;
    } cases[] = {{15, 1}, {14, 1}, {13, 0}, {32, 7}, {20, 4}};
    for (const auto& c : cases) {
        CPortfolioViewOptionsDlg dialog(c.member, 0, "");
        RunModal<CPortfolioViewOptionsDlg>(dialog, [&](CPortfolioViewOptionsDlg* d) {
            ASSERT_EQ(d->m_FontSize.GetCount(), 8);
            EXPECT_EQ(d->m_FontSize.GetCurSel(), c.selected) << c.member;
            CString first;
            d->m_FontSize.GetLBText(0, first);
            EXPECT_STREQ(first, "        13");
            ClickControl(d, IDC_OPTIONS_OK);
        });
        EXPECT_EQ(dialog.m_nFontSize, CPortfolioViewOptionsDlg::kFontSizes[c.selected]);
    }
}

TEST_F(PortfolioViewOptionsDlgTest, CancelWritesNothing)
{
    CPortfolioViewOptionsDlg dialog(14, 0, "Jane");
    const INT_PTR answer = RunModal<CPortfolioViewOptionsDlg>(dialog, [&](CPortfolioViewOptionsDlg* d) {
        // One change of each kind, a check, a text and a list choice, so that a value written
        // before the dialog is confirmed would show up below.
        SetQXControlBool(&d->m_Export, DISPID_QXCHECK_Check, TRUE);
        d->m_PasswordEdit.SetWindowText("s3cret");
        d->m_FontSize.SetCurSel(5);
        ClickControl(d, IDC_OPTIONS_CANCEL);
    });
    EXPECT_EQ(answer, IDCANCEL);
    // Absent, not merely unchanged: the defaults the dialog started with must not be written
    // either.
    for (LPCSTR entry : {"ExportToLWK", "ExportToLWKElapse", "ExportToLWKInstallation"})
        EXPECT_FALSE(Stored(entry)) << entry;
    EXPECT_STREQ(GetProfileString("Settings", "WebPortfolioUser", "<unset>"), "<unset>");
    EXPECT_TRUE(GetProtectedProfileString("Settings", "WebPortfolioPassword").IsEmpty());
    EXPECT_EQ(dialog.m_nFontSize, 14);
}

TEST_F(PortfolioViewOptionsDlgTest, OkWritesTheSettingsAndKeepsThePasswordProtectedAndHidden)
{
    WriteProfileInt(CPortfoliosView::kViewKey, "ExportToLWKElapse", 20);
    WriteProfileInt(CPortfoliosView::kViewKey, "ExportToLWKInstallation", 2);
    CPortfolioViewOptionsDlg dialog(14, 0, "Jane");
    EXPECT_EQ(RunModal<CPortfolioViewOptionsDlg>(dialog,
                                                 [&](CPortfolioViewOptionsDlg* d) {
                                                     SetQXControlBool(&d->m_Export, DISPID_QXCHECK_Check,
                                                                      TRUE);
                                                     // The spaces around the name are dropped on saving,
                                                     // while the one inside stays.
                                                     d->m_UserEdit.SetWindowText("  Jane Roe ");
                                                     d->m_PasswordEdit.SetWindowText("s3cret");
                                                     ClickControl(d, IDC_OPTIONS_OK);
                                                 }),
              IDOK);
    EXPECT_EQ(GetProfileInt(CPortfoliosView::kViewKey, "ExportToLWK", 0), 1u);
    EXPECT_EQ(GetProfileInt(CPortfoliosView::kViewKey, "ExportToLWKElapse", 0), 20u);
    EXPECT_EQ(GetProfileInt(CPortfoliosView::kViewKey, "ExportToLWKInstallation", 0), 2u);
    EXPECT_STREQ(GetProfileString("Settings", "WebPortfolioUser", ""), "Jane Roe");
    EXPECT_STREQ(GetProtectedProfileString("Settings", "WebPortfolioPassword"), "s3cret");
    // Not in the clear among the settings.
    EXPECT_STRNE(GetProfileString("Settings", "WebPortfolioPassword", ""), "s3cret");

    // Opened again: the password is not shown back, and an untouched field keeps it.
    CPortfolioViewOptionsDlg again(14, 0, GetProfileString("Settings", "WebPortfolioUser", ""));
    RunModal<CPortfolioViewOptionsDlg>(again, [&](CPortfolioViewOptionsDlg* d) {
        CString shown;
        d->m_PasswordEdit.GetWindowText(shown);
        EXPECT_TRUE(shown.IsEmpty());
        EXPECT_TRUE(d->m_PasswordEdit.GetStyle() & ES_PASSWORD);
        d->m_UserEdit.GetWindowText(shown);
        EXPECT_STREQ(shown, "Jane Roe");
        EXPECT_STREQ(LastWebAddress(d), "https://portfolios.example/Users/Jane.Roe2");
        ClickControl(d, IDC_OPTIONS_OK);
    });
    // OK with an empty password field means unchanged, not cleared. The field starts out empty, so
    // otherwise a second visit to the dialog would erase the stored password.
    EXPECT_STREQ(GetProtectedProfileString("Settings", "WebPortfolioPassword"), "s3cret");
}
