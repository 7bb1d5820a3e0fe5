/*
 * Runs the report settings dialog over fake controls and checks what it shows and what it hands
 * back. A test passes in a settings record, works the controls in a callback while the dialog is
 * modal, and reads the dialog's m_Settings once it has closed; RunOK wraps these steps for the OK
 * button. The last test goes through the callback installed in the reports view and reaches the
 * dialog with a modal hook. The Groups setting lists the groups left out, so an empty list means
 * that all are reported.
 */
#include "app/portfolioui/PortfolioReportsCfgDlg.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/portfolioui/PortfolioDialogsResource.h"
#include "portfolio/Portfolio.h"
#include "uilib/testing/FakeControlsDialogTest.h"

namespace {

class PortfolioReportsCfgDlgTest : public FakeControlsDialogTest {
protected:
    void SetUp() override
    {
        FakeControlsDialogTest::SetUp();
        // The group rows in the tests follow this order, counted from 0, so row 3 is "Four".
        for (const char* name : {"One", "Two", "Three", "Four", "Five"}) {
            auto* group = new CPortfolioGroup;
            group->Name = name;
            m_Portfolio.AddGroup(group);
        }
    }
    static stPortfolioReportSettings Settings(int type, int grouping)
    {
        stPortfolioReportSettings s;
        s.ReportType = type;
        s.ReportGrouping = grouping;
        return s;
    }
    static void SelectType(CPortfolioReportsCfgDlg* d, int type)
    {
        // SetCurSel does not send CBN_SELCHANGE, so the notification is sent by hand; without it
        // the dialog would not learn that the type changed.
        d->m_ReportType.SetCurSel(type);
        d->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_REPORT_TYPE, CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(d->m_ReportType.GetSafeHwnd()));
    }
    static CString GroupingShown(CPortfolioReportsCfgDlg* d)
    {
        CString text;
        // GetCurSel gives -1 when nothing is selected, and the text then stays empty.
        if (d->m_Grouping.GetCurSel() >= 0) d->m_Grouping.GetLBText(d->m_Grouping.GetCurSel(), text);
        return text;
    }
    // Runs the dialog over the settings and answers OK after `inside`; the settings it handed back.
    stPortfolioReportSettings RunOK(const stPortfolioReportSettings& in, CPortfolio* portfolio,
                                    const std::function<void(CPortfolioReportsCfgDlg*)>& inside)
    {
        CPortfolioReportsCfgDlg dialog(in, CRect(0, 0, 0, 0), portfolio);
        // This has to be an EXPECT, because a fatal ASSERT can only be used in a function that
        // returns void.
        EXPECT_EQ(RunModal<CPortfolioReportsCfgDlg>(dialog,
                                                    [&](CPortfolioReportsCfgDlg* d) {
                                                        inside(d);
                                                        ClickControl(d, IDC_REPORT_OK);
                                                    }),
                  IDOK);
        return dialog.m_Settings;
    }

    CPortfolio m_Portfolio;
};

} // namespace

TEST_F(PortfolioReportsCfgDlgTest, TheGroupingFollowsTheReportType)
{
    // Types 1 and 2 share one grouping choice, so "Weekly" survives the switch between them. Type
    // 0 has a shorter list and a choice of its own, and passing through it must not lose "Weekly".
    RunOK(Settings(1, 4), nullptr, [](CPortfolioReportsCfgDlg* d) {
        EXPECT_STREQ(GroupingShown(d), "Weekly");
        SelectType(d, 2);
        EXPECT_STREQ(GroupingShown(d), "Weekly");
        EXPECT_EQ(d->m_Grouping.GetCount(), 7);
        SelectType(d, 0);
        EXPECT_STREQ(GroupingShown(d), "Symbol");
        EXPECT_EQ(d->m_Grouping.GetCount(), 3);
        SelectType(d, 1);
        EXPECT_STREQ(GroupingShown(d), "Weekly");
    });
    // An allocation record comes back to its own grouping, limited to the type's last.
    RunOK(Settings(0, 5), nullptr, [](CPortfolioReportsCfgDlg* d) {
        EXPECT_STREQ(GroupingShown(d), "Type");
        SelectType(d, 2);
        EXPECT_STREQ(GroupingShown(d), "No Grouping");
        d->m_Grouping.SetCurSel(3);
        SelectType(d, 0);
        EXPECT_STREQ(GroupingShown(d), "Type");
    });
}

TEST_F(PortfolioReportsCfgDlgTest, TheOptionFollowsTheReportType)
{
    const struct {
        int type;
        BOOL shown;
        const char* caption;
    } cases[] = {{0, TRUE, CPortfolioReportsCfgDlg::kAllocationOption},
                 {1, FALSE, CPortfolioReportsCfgDlg::kTradesOption},
                 {2, TRUE, CPortfolioReportsCfgDlg::kTradesOption}};
    RunOK(Settings(2, 0), nullptr, [&](CPortfolioReportsCfgDlg* d) {
        // The dialog opens on type 2, so the walk through 0, 1 and 2 makes a real change at each
        // step. For type 1 the option is hidden, but its caption is still set.
        for (const auto& c : cases) {
            SelectType(d, c.type);
            EXPECT_EQ(d->m_Option.IsWindowVisible(), c.shown) << c.type;
            // The caller owns the returned BSTR and must free it. It starts as null so that a
            // missing caption reads as an empty string.
            BSTR caption = nullptr;
            d->m_Option.GetProperty(DISPID_CAPTION, VT_BSTR, &caption);
            EXPECT_STREQ(CString(caption ? caption : ""), c.caption) << c.type;
            SysFreeString(caption);
        }
    });
}

TEST_F(PortfolioReportsCfgDlgTest, ACustomRangeIsStoredFromTheStartOfItsFirstDayToTheEndOfItsLast)
{
    stPortfolioReportSettings in = Settings(2, 0);
    // Filter 5 enables the two date pickers. The second run below uses the default filter and
    // finds them disabled.
    in.DateFilter = 5;
    const stPortfolioReportSettings out = RunOK(in, nullptr, [](CPortfolioReportsCfgDlg* d) {
        EXPECT_TRUE(d->m_From.IsWindowEnabled());
        SYSTEMTIME from{}, to{};
        // The times of day are there to be dropped: 14:30 on 4 March becomes 00:00:00 that day,
        // and 09:00 on 12 March becomes 23:59:59.
        CTime(2024, 3, 4, 14, 30, 0).GetAsSystemTime(from);
        CTime(2024, 3, 12, 9, 0, 0).GetAsSystemTime(to);
        d->m_From.SetTime(&from);
        d->m_To.SetTime(&to);
    });
    EXPECT_EQ(out.DateFilter, 5);
    EXPECT_EQ(out.StartTime, CTime(2024, 3, 4, 0, 0, 0));
    EXPECT_EQ(out.EndTime, CTime(2024, 3, 12, 23, 59, 59));

    RunOK(Settings(2, 0), nullptr, [](CPortfolioReportsCfgDlg* d) {
        EXPECT_FALSE(d->m_From.IsWindowEnabled());
        EXPECT_FALSE(d->m_To.IsWindowEnabled());
    });
}

TEST_F(PortfolioReportsCfgDlgTest, UncheckedGroupsAreStoredAndShownUntickedWhenReopened)
{
    const stPortfolioReportSettings first =
        RunOK(Settings(2, 0), &m_Portfolio, [](CPortfolioReportsCfgDlg* d) {
            // A failed ASSERT here leaves only the lambda. RunOK still clicks OK afterwards, so
            // the modal loop ends.
            ASSERT_EQ(d->m_GroupList.GetItemCount(), 5);
            EXPECT_STREQ(d->m_GroupList.GetItemText(3, 1), "Four");
            for (int row = 0; row < 5; ++row)
                EXPECT_EQ(d->m_GroupList.GetCellCheck(row, 0), 1);
            d->m_GroupList.SetCellCheck(1, 0, 0);
            d->m_GroupList.SetCellCheck(3, 0, 0);
        });
    EXPECT_EQ(first.Groups, (std::vector<int>{1, 3}));

    std::vector<int> ticked;
    // The first result is fed back in. Leaving out rows 1 and 3 must show as ticks 1, 0, 1, 0, 1,
    // and pressing OK without a change must give the same list again.
    const stPortfolioReportSettings second = RunOK(first, &m_Portfolio, [&](CPortfolioReportsCfgDlg* d) {
        for (int row = 0; row < d->m_GroupList.GetItemCount(); ++row)
            ticked.push_back(d->m_GroupList.GetCellCheck(row, 0));
    });
    EXPECT_EQ(ticked, (std::vector<int>{1, 0, 1, 0, 1}));
    EXPECT_EQ(second.Groups, (std::vector<int>{1, 3}));

    const stPortfolioReportSettings all = RunOK(second, &m_Portfolio, [](CPortfolioReportsCfgDlg* d) {
        d->m_GroupList.SetCellCheck(1, 0, 1);
        d->m_GroupList.SetCellCheck(3, 0, 1);
    });
    EXPECT_TRUE(all.Groups.empty());
}

TEST_F(PortfolioReportsCfgDlgTest, WithoutAPortfolioTheGroupsButtonStaysHiddenAndTheExclusionsStay)
{
    stPortfolioReportSettings in = Settings(1, 2);
    // With no portfolio there are no rows to rebuild this list from, so it has to pass through
    // unchanged instead of coming back empty.
    in.Groups = {0, 4};
    const stPortfolioReportSettings out = RunOK(
        in, nullptr, [](CPortfolioReportsCfgDlg* d) { EXPECT_FALSE(d->m_GroupsButton.IsWindowVisible()); });
    EXPECT_EQ(out.Groups, (std::vector<int>{0, 4}));
    EXPECT_EQ(out.ReportGrouping, 2);
}

TEST_F(PortfolioReportsCfgDlgTest, TheGroupsPanelWidensTheDialogAndItsFrameAndTheAnchorPlacesIt)
{
    // The rectangle is the anchor. The dialog's left edge lands 2 pixels left of it, at 298, and
    // its bottom edge 3 below it, at 423.
    CPortfolioReportsCfgDlg dialog(Settings(2, 0), CRect(300, 400, 380, 420), &m_Portfolio);
    RunModal<CPortfolioReportsCfgDlg>(dialog, [](CPortfolioReportsCfgDlg* d) {
        CRect before, frameBefore, after, frameAfter;
        d->GetWindowRect(&before);
        EXPECT_EQ(before.left, 298);
        EXPECT_EQ(before.bottom, 423);
        EXPECT_TRUE(d->m_GroupsButton.IsWindowVisible());
        d->m_Frame.GetWindowRect(&frameBefore);
        ClickControl(d, IDC_REPORT_GROUPS_BUTTON);
        d->GetWindowRect(&after);
        d->m_Frame.GetWindowRect(&frameAfter);
        // The window and its frame grow by the same amount while the top left corner stays put, so
        // the panel opens to the right. A second click undoes it.
        EXPECT_EQ(after.Width() - before.Width(), CPortfolioReportsCfgDlg::kGroupsPanelWidth);
        EXPECT_EQ(after.TopLeft(), before.TopLeft());
        EXPECT_EQ(frameAfter.Width() - frameBefore.Width(), CPortfolioReportsCfgDlg::kGroupsPanelWidth);
        BSTR caption = nullptr;
        d->m_GroupsButton.GetProperty(DISPID_CAPTION, VT_BSTR, &caption);
        EXPECT_STREQ(CString(caption ? caption : ""), CPortfolioReportsCfgDlg::kHideGroupsText);
        SysFreeString(caption);
        ClickControl(d, IDC_REPORT_GROUPS_BUTTON);
        d->GetWindowRect(&after);
        EXPECT_EQ(after.Width(), before.Width());
        // The callback ends the dialog itself, since no button that closes it is clicked here.
        d->EndDialog(IDCANCEL);
    });
}

TEST_F(PortfolioReportsCfgDlgTest, TheReportsViewRunsItAndTakesTheSettingsBackOnlyOnOK)
{
    InstallPortfolioReportsCfgDlg();
    // Setting an empty callback returns the one just installed, so the test can call it directly
    // and leaves none behind in the view.
    const CPortfolioReportsView::SettingsDialog installed = CPortfolioReportsView::SetSettingsDialog({});
    ASSERT_TRUE(installed);
    for (int closer : {IDC_REPORT_CANCEL, IDC_REPORT_OK}) {
        stPortfolioReportSettings settings = Settings(2, 0);
        // The hook captures loop variables by reference, so it is cleared before the iteration
        // ends. The cast lets it act only on this dialog.
        QxSetModalHook([&](HWND w) {
            if (auto* d = dynamic_cast<CPortfolioReportsCfgDlg*>(CWnd::FromHandlePermanent(w))) {
                SelectType(d, 0);
                ClickControl(d, closer);
            }
        });
        // In both rounds the type is switched from 2 to 0 inside the dialog. Cancel must leave the
        // caller's record at 2, and OK must write 0 into it.
        EXPECT_EQ(installed(settings, CRect(0, 0, 0, 0), &m_Portfolio, nullptr), closer == IDC_REPORT_OK);
        QxSetModalHook({});
        EXPECT_EQ(settings.ReportType, closer == IDC_REPORT_OK ? 0 : 2);
    }
}
