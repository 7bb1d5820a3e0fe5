#include "app/wizard/NewZEVAFileDataParamsView.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "app/wizard/tests/WizardPageKit.h"
#include "foundation/net/ServiceHosts.h"
#include "foundation/system/ServerCreation.h"
#include "platform/core/Registry.h"

namespace {

// Positions in the interval combo, which runs from long to short: item 0 is hourly and item 11 is
// five minutes, so a longer interval has a smaller index.
constexpr int kFiveMinutes = 11;
constexpr int kTenMinutes = 10;
constexpr int kTwentyMinutes = 8;

class NewZEVAFileDataParamsViewTest : public WizardPageTest<CNewZEVAFileDataParamsView> {
protected:
    // F8 switches between the combo and the custom spin. The key goes straight to
    // PreTranslateMessage, whose TRUE means that the page has consumed it.
    void PressF8()
    {
        MSG msg{};
        msg.hwnd = m_page->GetSafeHwnd();
        msg.message = WM_KEYDOWN;
        msg.wParam = VK_F8;
        EXPECT_TRUE(m_page->PreTranslateMessage(&msg));
    }
    static BOOL Checked(CQXRadioCtrl& radio) { return GetQXControlBool(&radio, DISPID_QXRADIO_Check); }
    static BOOL Enabled(CWnd& control) { return GetQXControlBool(&control, DISPID_ENABLED); }
    static CString Caption(CQXStaticCtrl& label)
    {
        CString text;
        label.GetWindowText(text);
        return text;
    }
    // Expects the page to accept; null means that no control to focus is asked for.
    CString Apply()
    {
        EXPECT_TRUE(m_page->ApplyPage(nullptr));
        return CString();
    }
};

} // namespace

TEST_F(NewZEVAFileDataParamsViewTest, StoredIntervalsTheComboCannotShowOpenInTheCustomSpin)
{
    // `spin` is the position after opening, `item` the combo entry F8 leads to from the spin, and
    // `writtenBack` the record after Apply. A stored 3 opens the spin at 3 and is written back as
    // 3, but F8 then selects five minutes. A stored 0 opens the combo at five minutes and comes
    // back as 5.
    const struct {
        int stored;
        BOOL custom;
        double spin;
        int item;
        int writtenBack;
    } cases[] = {
        {3, TRUE, 3, kFiveMinutes, 3},  {90, TRUE, 90, 0, 90}, // longer than an hour: back at the hourly item
        {0, FALSE, 5, kFiveMinutes, 5}, {10, FALSE, 10, kTenMinutes, 10},
        {60, FALSE, 60, 0, 60},
    };
    for (const auto& c : cases) {
        m_book->interval = c.stored;
        CNewZEVAFileDataParamsView& page = Make();
        EXPECT_EQ(page.m_IntervalCombo.GetCount(), 12);
        EXPECT_EQ(page.m_bCustomInterval, c.custom) << c.stored;
        EXPECT_EQ(page.m_CustomSpin.IsWindowVisible(), c.custom) << c.stored;
        EXPECT_EQ(page.m_IntervalCombo.IsWindowVisible(), !c.custom) << c.stored;
        EXPECT_DOUBLE_EQ(page.m_CustomSpin.GetPos(), c.spin) << c.stored;
        // Applied before F8, because F8 replaces an unlisted interval: 3 would come back as 5.
        Apply();
        EXPECT_EQ(m_book->interval, c.writtenBack) << c.stored;
        if (c.custom) {
            PressF8();
            EXPECT_EQ(page.m_IntervalCombo.GetCurSel(), c.item) << c.stored;
        }
    }
    CString first;
    m_page->m_IntervalCombo.GetLBText(0, first);
    EXPECT_EQ(first, "  Hourly");
}

TEST_F(NewZEVAFileDataParamsViewTest, F8FromTheSpinRoundsDownToAListedInterval)
{
    // 7 goes down to 5 and 23 down to 20, which is item 8. 2 lies below the shortest entry and is
    // raised to 5.
    for (const auto& [spin, item] :
         {std::pair(7, kFiveMinutes), std::pair(2, kFiveMinutes), std::pair(23, 8)}) {
        CNewZEVAFileDataParamsView& page = Make();
        PressF8();
        ASSERT_TRUE(page.m_bCustomInterval);
        EXPECT_DOUBLE_EQ(page.m_CustomSpin.GetPos(), 5.0) << "the combo's interval";
        page.m_CustomSpin.SetPos(spin);
        PressF8();
        EXPECT_FALSE(page.m_bCustomInterval);
        EXPECT_EQ(page.m_IntervalCombo.GetCurSel(), item) << spin;
    }
}

TEST_F(NewZEVAFileDataParamsViewTest, NoToTheSparseTradesQuestionLengthensAFuturesInterval)
{
    m_book->type = 3;
    // Signed in, so that the sparse trades question is the one that comes and not the one about a
    // data provider.
    m_application->signedIn = 1;
    m_book->interval = 10;
    CNewZEVAFileDataParamsView& page = Make();
    Answer(IDNO);
    Apply();
    EXPECT_EQ(page.m_IntervalCombo.GetCurSel(), kTwentyMinutes);
    EXPECT_EQ(m_book->interval, 20);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].Find("Some futures have sparse trades"), 0);

    PressF8();
    // Combo and spin lengthen differently: 10 from the combo became 20, while 10 from the spin
    // becomes 15.
    page.m_CustomSpin.SetPos(10);
    Apply();
    EXPECT_DOUBLE_EQ(page.m_CustomSpin.GetPos(), 15.0);
    EXPECT_EQ(m_book->interval, 15);
    EXPECT_TRUE(Checked(page.m_Intraday)) << "a future is forced to intraday data";
    EXPECT_FALSE(Enabled(page.m_EndOfDay));
}

TEST_F(NewZEVAFileDataParamsViewTest, NoToAForeignOrSignedOutIntradayQuestionFallsBackToEndOfDay)
{
    const struct {
        const char* symbol;
        LONG signedIn;
        const char* question;
    } cases[] = {
        {"VOD.L", 1, "Intraday History Data is not available"},
        {"ABC", 0, "Intraday Training Requires a 3rd Party Data Provider."},
    };
    for (const auto& c : cases) {
        m_book->symbol = c.symbol;
        m_book->intraday = 1;
        // Each case leaves one reason to ask: VOD.L is foreign but signed in, ABC is domestic but
        // signed out.
        m_application->signedIn = c.signedIn;
        m_messages.clear();
        CNewZEVAFileDataParamsView& page = Make();
        ASSERT_TRUE(Checked(page.m_Intraday));
        Answer(IDNO);
        Apply();
        ASSERT_EQ(m_messages.size(), 1u) << c.symbol;
        EXPECT_EQ(m_messages[0].Find(c.question), 0) << c.symbol;
        EXPECT_TRUE(Checked(page.m_EndOfDay)) << c.symbol;
        EXPECT_FALSE(Checked(page.m_Intraday)) << c.symbol;
        EXPECT_EQ(m_book->intraday, 0) << c.symbol;
    }
}

TEST_F(NewZEVAFileDataParamsViewTest, AFundOrIndexUnchecksAndDisablesIntradayAtEveryShow)
{
    for (SHORT type : {SHORT(1), SHORT(2)}) {
        m_book->type = type;
        m_book->intraday = 1;
        CNewZEVAFileDataParamsView& page = Make();
        EXPECT_FALSE(Checked(page.m_Intraday)) << type;
        EXPECT_TRUE(Checked(page.m_EndOfDay)) << type;
        EXPECT_FALSE(Enabled(page.m_Intraday)) << type;
        EXPECT_FALSE(page.m_IntervalCombo.IsWindowEnabled()) << type;
        m_book->type = 0;
        // A window already visible gets no new show message, so it is hidden first. The page looks
        // at the record's type again when shown.
        page.ShowWindow(SW_HIDE);
        page.ShowWindow(SW_SHOW);
        EXPECT_FALSE(Enabled(page.m_Intraday)) << "only a future's forcing is undone";

        // Passing through a future forces intraday on; the next show with type 0 undoes that and
        // enables both radios.
        m_book->type = 3;
        page.ShowWindow(SW_HIDE);
        page.ShowWindow(SW_SHOW);
        EXPECT_TRUE(Checked(page.m_Intraday));
        m_book->type = 0;
        page.ShowWindow(SW_HIDE);
        page.ShowWindow(SW_SHOW);
        EXPECT_TRUE(Enabled(page.m_Intraday));
        EXPECT_TRUE(Enabled(page.m_EndOfDay));
    }
}

TEST_F(NewZEVAFileDataParamsViewTest, CustomDataFollowsItsRadio)
{
    CNewZEVAFileDataParamsView& page = Make();
    SetQXControlBool(&page.m_Custom, DISPID_QXRADIO_Check, TRUE);
    page.OnDataKindClicked();
    EXPECT_TRUE(m_data.CustomData);
    // No click is reported this time, so ApplyPage has to read the radio itself.
    SetQXControlBool(&page.m_Custom, DISPID_QXRADIO_Check, FALSE);
    Apply();
    EXPECT_FALSE(m_data.CustomData);
}

TEST_F(NewZEVAFileDataParamsViewTest, TheFetchDeskButtonNeedsAnInstalledProgramThatStarts)
{
    const std::string folder = GetInstalledProgramFolder().str();
    ASSERT_FALSE(folder.empty());
    // The program folder is shared, so the process id keeps parallel runs from using the same
    // file.
    const std::string name = "FetchdeskPageTest" + std::to_string(::getpid());
    const std::string path = folder + "/" + name;
    // Make() would be too late: the program name must be set before CreatePage, which decides
    // whether the button shows.
    const auto make = [&] {
        m_page = std::make_unique<CNewZEVAFileDataParamsView>();
        m_page->m_strProgramName = name.c_str();
        EXPECT_TRUE(m_page->CreatePage(&m_host, &m_host.m_Frame, nullptr, &m_data));
        m_page->ShowWindow(SW_SHOW);
        return m_page.get();
    };
    EXPECT_FALSE(make()->m_FetchDesk.IsWindowVisible()) << "no program";
    std::ofstream(path) << "#!/bin/sh\n";
    ::chmod(path.c_str(), 0644);
    EXPECT_FALSE(make()->m_FetchDesk.IsWindowVisible()) << "not executable";
    ::chmod(path.c_str(), 0755);
    CNewZEVAFileDataParamsView* page = make();
    EXPECT_TRUE(page->m_FetchDesk.IsWindowVisible());
    std::filesystem::remove(path); // gone before the click: the start fails
    Answer(IDOK);
    page->OnStartFetchdesk();
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "Unable to start Fetch Desk");
    EXPECT_TRUE(page->m_strProgramPath.IsEmpty());
    EXPECT_FALSE(Enabled(page->m_FetchDesk));
}

TEST_F(NewZEVAFileDataParamsViewTest, ASignInLinksIQFeedAndShowsTheAccountLink)
{
    // An array rather than a pointer, so that sizeof counts the closing null that a REG_SZ value
    // includes.
    const char vendor[] = "https://vendor.example";
    ASSERT_EQ(RegSetKeyValue(HKEY_CURRENT_USER, QX_SERVICE_HOSTS_KEY, GetServiceHostName(HOST_DATA_VENDOR),
                             REG_SZ, vendor, sizeof vendor),
              ERROR_SUCCESS);
    m_application->available = 1;
    m_application->signsIn = TRUE;
    CNewZEVAFileDataParamsView& page = Make();
    EXPECT_TRUE(Enabled(page.m_Login));
    page.m_LoginPause = nullptr;
    page.OnLogin();
    EXPECT_EQ(m_application->logins, 1);
    EXPECT_EQ(m_application->linked, &m_data.Engines);
    EXPECT_EQ(m_book->provider, 1);
    EXPECT_FALSE(Enabled(page.m_Login));
    EXPECT_EQ(page.m_strLinkCaption, "Update IQFeed Services Now");
    EXPECT_EQ(Caption(page.m_Link), "Update IQFeed Services Now");
    EXPECT_EQ(page.m_strLinkAddress,
              "https://vendor.example/index.cfm?displayaction=data&section=account&menu=1");
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(NewZEVAFileDataParamsViewTest, ARefusedSignInIsReportedAfterItsPolls)
{
    m_application->available = 1;
    CNewZEVAFileDataParamsView& page = Make();
    int pauses = 0;
    // Pauses lie between polls, with none after the last: four polls give three pauses.
    page.m_nLoginPolls = 4;
    page.m_LoginPause = [&] { ++pauses; };
    // Reset after Make(), so that questions asked while the page was being made are not counted.
    m_application->signInQuestions = 0;
    Answer(IDOK);
    page.OnLogin();
    EXPECT_EQ(pauses, 3);
    EXPECT_EQ(m_application->signInQuestions, 5) << "the question before the login and four polls";
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "Failed to Login");
    EXPECT_EQ(m_book->provider, 0);
    EXPECT_TRUE(Enabled(page.m_Login));
}

TEST_F(NewZEVAFileDataParamsViewTest, WithoutTheIQFeedClientLoginIsOffAndTheSubscriptionLinkShows)
{
    for (BOOL offline : {FALSE, TRUE}) {
        m_data.Offline = offline;
        m_application->available = offline ? 1 : 0;
        CNewZEVAFileDataParamsView& page = Make();
        EXPECT_FALSE(Enabled(page.m_Login)) << offline;
        EXPECT_EQ(page.m_strLinkCaption, "Get IQFeed Subscription Now") << offline;
        // Called directly, as a disabled button cannot be clicked: the handler itself must do
        // nothing offline.
        if (offline) page.OnLogin();
        EXPECT_EQ(m_application->logins, 0) << offline;
    }
    EXPECT_TRUE(m_messages.empty());
}
