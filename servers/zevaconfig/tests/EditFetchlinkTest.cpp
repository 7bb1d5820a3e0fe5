/*
 * Tests the page for data retrieval with a fake COM server for the list of history providers and
 * engine stubs that note their calls in m_book. The page is filled from m_progMngr when Make()
 * runs, so settings, client state, hosts and offline mode have to be set before it. Apply carries
 * the choices to m_progMngr and the registry, to the open file if there is one, and as a message
 * to the main view. The class factory and the offline mode outlast a page, so TearDown resets
 * both.
 */
#include "servers/zevaconfig/EditFetchlink.h"

#include <gtest/gtest.h>

#include "foundation/net/OnlineChecks.h"
#include "foundation/net/ServiceHosts.h"
#include "interfaces/IFetchlink.h"
#include "platform/core/ComModule.h"
#include "platform/core/Registry.h"
#include "platform/core/tests/HangGuard.h"
#include "platform/core/tests/ProcessTestSupport.h"
#include "servers/zevaconfig/ZEVAConfigResource.h"
#include "servers/zevaconfig/tests/ConfigTestRig.h"
#include "uilib/IQFeedDataInfoDlg.h"

using namespace configrig;

namespace {

// The host part is the one SetUp stores for HOST_MAKER; the page supplies the path.
constexpr const char* kSignUp = "https://maker.example/DataProviders/IQFeed.aspx";
constexpr const char* kAccount = "https://vendor.example/index.cfm?displayaction=data&section=account&menu=1";

// Stands in for the retrieval server. It knows three names but adds no more than the caller asks
// for, so the list with two entries in the tests below reflects the count the page passes.
class FakeFetchlink : public enginestubs::StubFetchlink<CComObjectBase<IFetchlink>> {
public:
    STDMETHODIMP GetDataProviders(SHORT count, CWnd* list) override
    {
        const char* names[] = {" Yahoo Historical", " IQFeed", " Google Historical"};
        // Emptying the list first keeps a repeated call from adding the names twice.
        list->SendMessage(CB_RESETCONTENT, 0, 0);
        for (int i = 0; i < count && i < 3; ++i)
            list->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(names[i]));
        return S_OK;
    }
};

// A creator for a factory that is registered but cannot deliver an object. It clears the out
// pointer, as COM expects of a failed creation.
HRESULT RefuseCreation(CComServerModule*, IUnknown*, REFIID, void** out)
{
    if (out) *out = nullptr;
    return E_FAIL;
}

// Writes to the registry, so a page made afterwards sees the new host.
void SetHost(eServiceHost host, const char* value)
{
    CRegKeyExt(HKEY_CURRENT_USER).WriteString(QX_SERVICE_HOSTS_KEY, GetServiceHostName(host), value, TRUE);
}

// The call that asks for the online state also sets the mode when m_nSetMode is filled in; the
// answer is not needed here. The tests use 1 for offline and 0 for the normal state.
void SetOfflineMode(int mode)
{
    TOnlineCheck check;
    check.m_nSetMode = mode;
    CheckOnlineStatus(&check);
}

class FetchlinkPageTest : public ConfigTest {
protected:
    FetchlinkPageTest() : ConfigTest({"QXButton.so", "QXCheck.so", "QXStatic.so", "QXGroup.so"}) {}
    void SetUp() override
    {
        ConfigTest::SetUp();
        Fill("b");
        SetHost(HOST_MAKER, "https://maker.example");
        SetOfflineMode(0);
        ASSERT_EQ(RegisterInprocFactory(CLSID_Fetchlink, new CComClassFactoryT<FakeFetchlink>()), S_OK);
    }
    void TearDown() override
    {
        // The page goes before the factory is revoked and the rig is taken down, since it was
        // built on both.
        m_page.reset();
        RevokeInprocFactory(CLSID_Fetchlink);
        SetOfflineMode(0);
        ConfigTest::TearDown();
    }
    CEditFetchlink* Make()
    {
        m_page = std::make_unique<CEditFetchlink>();
        EXPECT_EQ(m_page->Init(&m_view, &m_area, &m_engines, &m_progMngr), 1);
        m_page->ShowPage(SW_SHOW);
        return m_page.get();
    }
    void Click(UINT id) { ClickControl(*m_page, id); }
    void Choose(CComboBox& list, int index)
    {
        // SetCurSel sends no CBN_SELCHANGE, unlike a choice made by the user, so the notification
        // is sent by hand; without it the page would not notice the new selection.
        list.SetCurSel(index);
        m_page->SendMessage(WM_COMMAND, MAKEWPARAM(list.GetDlgCtrlID(), CBN_SELCHANGE),
                            reinterpret_cast<LPARAM>(list.GetSafeHwnd()));
        PumpUntilIdle();
    }
    static std::vector<std::string> Items(CComboBox& list)
    {
        std::vector<std::string> items;
        for (int i = 0; i < list.GetCount(); ++i) {
            CString text;
            list.GetLBText(i, text);
            items.push_back(text.GetString());
        }
        return items;
    }
    // Lets waiting messages arrive before looking. It does not clear the view, so a test calls
    // Clear() itself before the action it wants to observe.
    std::vector<RecordedMessage> Posted(UINT message)
    {
        PumpUntilIdle();
        return m_mainView.Messages(message);
    }

    std::unique_ptr<CEditFetchlink> m_page;
};

} // namespace

TEST_F(FetchlinkPageTest, TheQuotePeriodIsStoredClampedAndAnnouncedOnlyWhenItChanges)
{
    // Minutes and seconds become one number of seconds: 12 and 7 give 12 * 60 + 7 = 727. The top
    // is one hour, so 60 and 59, which make 3659, are stored as 3600.
    const struct {
        double minutes, seconds;
        LONGLONG stored;
    } cases[] = {{5, 30, 330}, {60, 59, 3600}, {5, 0, 300}, {12, 7, 727}};
    CEditFetchlink* page = Make();
    for (const auto& c : cases) {
        m_mainView.Clear();
        page->m_MinutesSpin.SetPos(c.minutes);
        page->m_SecondsSpin.SetPos(c.seconds);
        // Taken before Apply, because whether a message is due depends on the previous period and
        // not on the spins having been touched.
        const LONGLONG before = m_progMngr.m_nYahooQuoteInterval;
        Click(IDC_CONFIG_APPLY);
        EXPECT_EQ(m_progMngr.m_nYahooQuoteInterval, c.stored) << c.minutes << ":" << c.seconds;
        const std::vector<RecordedMessage> notices = Posted(UM_SETTINGCHANGED);
        if (before == c.stored) {
            EXPECT_TRUE(notices.empty()) << c.stored;
        } else {
            ASSERT_EQ(notices.size(), 1u) << c.stored;
            // Code 8 marks the quote period, and lParam carries the new length in seconds, so the
            // receiver need not look it up.
            EXPECT_EQ(notices[0].wParam, 8u);
            EXPECT_EQ(notices[0].lParam, static_cast<LPARAM>(c.stored));
        }
    }
    // The same period once more: nothing to announce.
    m_mainView.Clear();
    Click(IDC_CONFIG_APPLY);
    EXPECT_TRUE(Posted(UM_SETTINGCHANGED).empty());
}

TEST_F(FetchlinkPageTest, AStoredPeriodBelowFiveMinutesLoadsAsFiveMinutes)
{
    // 200 seconds is below the minimum of 300. The spins show 5 and 0, not the 3 minutes 20 that
    // were stored.
    CRegKeyExt(HKEY_CURRENT_USER).WriteDWORD(kSettingsKey, "YahooQuoteInterval", 200, TRUE);
    m_progMngr.LoadSettings();
    CEditFetchlink* page = Make();
    EXPECT_EQ(page->m_MinutesSpin.GetPos(), 5.0);
    EXPECT_EQ(page->m_SecondsSpin.GetPos(), 0.0);
    CString shown;
    page->m_MinutesValue.GetWindowText(shown);
    EXPECT_EQ(shown, "5");
}

TEST_F(FetchlinkPageTest, TheLoginButtonFollowsTheIQFeedState)
{
    const struct {
        LONG available, loggedIn;
        bool offline;
        const char* caption;
        BOOL enabled;
        // Compared only in rows where the button is enabled, since the others get no click.
        LONG afterClick; // logged in after a click
    } cases[] = {
        {1, 1, false, "Logout", TRUE, 0},
        {1, 0, false, "Login", TRUE, 1},
        {0, 0, false, "Login", FALSE, 0},
        {1, 0, true, "Login", FALSE, 1},
    };
    for (const auto& c : cases) {
        // The button takes its first state from these values while the page is built, so they are
        // set before Make().
        m_book->iqfeedAvailable = c.available;
        m_book->loggedIn = c.loggedIn;
        SetOfflineMode(c.offline ? 1 : 0);
        CEditFetchlink* page = Make();
        EXPECT_EQ(Caption(page->m_Login), c.caption) << c.available << c.loggedIn << c.offline;
        EXPECT_EQ(page->m_Login.IsWindowEnabled(), c.enabled) << c.available << c.loggedIn << c.offline;
        if (c.enabled) {
            Click(IDC_FETCH_LOGIN);
            EXPECT_EQ(m_book->loggedIn, c.afterClick);
            // The caption turns right after the click, without the page being made anew.
            EXPECT_EQ(Caption(page->m_Login), c.afterClick ? "Logout" : "Login");
        }
        // Logging in or out acts at once and is no setting, so it leaves nothing to apply.
        EXPECT_EQ(page->IsModified(), 0);
    }
    // Checked after the loop: over all rows there was one login and one logout, so building a
    // page, offline or not, causes neither.
    EXPECT_EQ(m_book->logins, std::vector<int>{1});
    EXPECT_EQ(m_book->logouts, std::vector<int>{1});
}

TEST_F(FetchlinkPageTest, WithoutAnOpenFileLoginIsOffAndApplyLeavesTheFileAlone)
{
    // Replaces the file that SetUp filled in, leaving the page with none open.
    Fill("");
    CEditFetchlink* page = Make();
    EXPECT_FALSE(page->m_Login.IsWindowEnabled());
    Click(IDC_FETCH_ALLOW_STREAMING);
    Click(IDC_CONFIG_APPLY);
    // The program's own setting is stored without a file too; only the calls into the file are
    // left out.
    EXPECT_EQ(m_progMngr.m_bAllowStreamingData, page->m_bStreaming);
    EXPECT_TRUE(m_book->streamingPuts.empty());
    EXPECT_TRUE(m_book->providerPuts.empty());
}

TEST_F(FetchlinkPageTest, IQFeedWithoutAClientIsRefusedAndTheFirstServerChosenAgain)
{
    CEditFetchlink* page = Make();
    EXPECT_EQ(Items(page->m_HistoryServerList), (std::vector<std::string>{" Yahoo Historical", " IQFeed"}));
    // The stubs report no client at this point, so the choice is answered with the box and undone.
    Choose(page->m_HistoryServerList, 1);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text,
              "IQConnect/IQFeed appears to either not be\ninstalled or installed incorrectly. "
              "Please\nreinstall IQFeed then select the IQFeed\nHistory Server option again.");
    EXPECT_EQ(page->m_HistoryServerList.GetCurSel(), 0);
    // The refused choice counts as no edit, since the list is back at its first entry.
    EXPECT_EQ(page->IsModified(), 0);

    m_book->iqfeedAvailable = 1;
    Choose(page->m_HistoryServerList, 1);
    // Still the one box from before: with a client present the same choice is accepted silently.
    EXPECT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(page->IsModified(), 1);
    Click(IDC_CONFIG_APPLY);
    EXPECT_EQ(m_progMngr.m_nDataProvider, 1);
    // The fallback 9 is no provider used here, so a missing value would show up as a failure.
    EXPECT_EQ(CRegKeyExt(HKEY_CURRENT_USER).ReadDWORD(kSettingsKey, "DataProvider", 9), 1u);
    EXPECT_EQ(m_book->providerPuts, std::vector<int>{1});
    EXPECT_TRUE(m_book->logins.empty()); // Apply never logs in by itself
}

TEST_F(FetchlinkPageTest, WithoutTheRetrievalServerTheListIsEmptyAndTheProviderKept)
{
    m_progMngr.SetDataProvider(1, TRUE);
    // The fake from SetUp has to be withdrawn before the refusing factory can take over its class.
    RevokeInprocFactory(CLSID_Fetchlink);
    ASSERT_EQ(RegisterInprocFactory(CLSID_Fetchlink, new CComClassFactory(&RefuseCreation)), S_OK);
    m_progMngr.SetDataAcquisition(0);
    CEditFetchlink* page = Make();
    // An empty list has no selection, and its GetCurSel gives -1. Apply must not take that for a
    // provider, which is why the stored 1 is checked below.
    EXPECT_EQ(page->m_HistoryServerList.GetCount(), 0);
    EXPECT_EQ(page->m_AcquisitionList.GetCurSel(), 0);
    // Gives Apply something real to store, so the kept provider cannot be explained by an Apply
    // that did nothing.
    Choose(page->m_AcquisitionList, 2);
    Click(IDC_CONFIG_APPLY);
    EXPECT_EQ(m_progMngr.m_nDataAcquisition, 2);
    EXPECT_EQ(m_progMngr.m_nDataProvider, 1);
    EXPECT_EQ(CRegKeyExt(HKEY_CURRENT_USER).ReadDWORD(kSettingsKey, "DataProvider", 9), 1u);
    EXPECT_TRUE(m_book->providerPuts.empty());
}

TEST_F(FetchlinkPageTest, DefaultChoosesTheFirstItemsAndBothBoxesWithoutStoring)
{
    m_progMngr.SetDataAcquisition(2);
    m_progMngr.SetAllowStreamingData(0);
    m_progMngr.SetKeepDataUpToDate(0);
    CEditFetchlink* page = Make();
    EXPECT_EQ(page->m_AcquisitionList.GetCurSel(), 2);
    Click(IDC_CONFIG_DEFAULT);
    EXPECT_EQ(page->m_AcquisitionList.GetCurSel(), 0);
    EXPECT_EQ(page->m_bStreaming, 1);
    EXPECT_EQ(page->m_bKeepUpToDate, 1);
    EXPECT_EQ(page->IsModified(), 1);
    // The stored choice is still 2, and that is what lets the Cancel below undo the Default.
    EXPECT_EQ(m_progMngr.m_nDataAcquisition, 2);
    Click(IDC_CONFIG_CANCEL);
    EXPECT_EQ(page->m_AcquisitionList.GetCurSel(), 2);
    EXPECT_EQ(page->IsModified(), 0);
}

TEST_F(FetchlinkPageTest, TheLinkLeadsToTheSignUpOrTheAccountPage)
{
    // The address depends on two things: the account page needs an available client and a vendor
    // host given with https, so the http host leads to the sign-up page. Caption and tip follow
    // the client alone and say Update in that row as well.
    const struct {
        LONG available;
        const char* vendorHost;
        const char* caption;
        const char* tip;
        const char* address;
    } cases[] = {
        {0, "", "Get IQFeed Subscription Now", "Click for IQFeed Signup Web Page", kSignUp},
        {0, "https://vendor.example", "Get IQFeed Subscription Now", "Click for IQFeed Signup Web Page",
         kSignUp},
        {1, "", "Update IQFeed Services Now", "Click for IQFeed Services Web Page", kSignUp},
        {1, "http://vendor.example", "Update IQFeed Services Now", "Click for IQFeed Services Web Page",
         kSignUp},
        {1, "https://vendor.example", "Update IQFeed Services Now", "Click for IQFeed Services Web Page",
         kAccount},
    };
    for (const auto& c : cases) {
        m_book->iqfeedAvailable = c.available;
        SetHost(HOST_DATA_VENDOR, c.vendorHost);
        CEditFetchlink* page = Make();
        EXPECT_EQ(page->m_strIQFeedLink, c.address) << c.available << c.vendorHost;
        EXPECT_EQ(Property(page->m_Link, DISPID_CAPTION), c.caption);
        EXPECT_EQ(Property(page->m_Link, DISPID_QXSTATIC_ToolTipText), c.tip);
        EXPECT_EQ(Property(page->m_Link, DISPID_QXSTATIC_WebAddress), c.address);
    }
}

TEST_F(FetchlinkPageTest, MoreInfoShowsTheTrialOrTheUpdateText)
{
    SetHost(HOST_DATA_VENDOR, "https://vendor.example");
    const struct {
        LONG available;
        const char* text;
        int subscribed;
    } cases[] = {{0, kIQFeedTrialText, 0}, {1, kIQFeedUpdateText, 1}};
    for (const auto& c : cases) {
        m_book->iqfeedAvailable = c.available;
        Make();
        std::string shown, given;
        // Starts at a value no dialog sets, so a hook that never met the dialog makes the
        // comparison fail.
        int subscribed = -1;
        // Runs while the modal dialog is up, since the click below does not return before the
        // dialog ends. It reads the dialog's state and then has to close it, or the test would
        // hang; windows of another kind are passed over.
        QxSetModalHook([&](HWND w) {
            auto* dialog = dynamic_cast<CIQFeedDataInfoDlg*>(CWnd::FromHandlePermanent(w));
            if (!dialog) return;
            shown = Property(dialog->m_ActionText, DISPID_CAPTION);
            given = dialog->m_strWebAddress.GetString();
            subscribed = dialog->m_bSubscribed;
            dialog->EndDialog(IDOK);
        });
        Click(IDC_FETCH_MORE_INFO);
        // The hook refers to locals of this pass by reference and must be gone before they are.
        QxSetModalHook({});
        EXPECT_EQ(shown, c.text);
        EXPECT_EQ(given, c.available ? kAccount : kSignUp);
        EXPECT_EQ(subscribed, c.subscribed);
    }
}

TEST_F(FetchlinkPageTest, TheIQFeedButtonOpensTheAddressItWasGiven)
{
    qxtest::TempDir tmp;
    const std::string opener = tmp / "opener";
    // The script takes the place of the program that opens web addresses and records its
    // arguments, so no browser starts.
    qxtest::WriteRecordingScript(opener);
    // Takes the place of the desktop settings query and fails at once, so the result does not
    // depend on the machine's own configuration.
    qxtest::WriteFile(tmp / "no-settings", "#!/bin/sh\nexit 1\n", 0755);
    qxtest::ScopedEnv openerEnv("QX_OPENER", opener);
    qxtest::ScopedEnv settingsEnv("QX_XDG_SETTINGS", tmp / "no-settings");

    const struct {
        const char* given;
        const char* opened; // empty: nothing is opened
        BOOL pictured;
    } cases[] = {{kAccount, kAccount, TRUE}, {"", kSignUp, TRUE}, {"file:///etc/passwd", "", TRUE}};
    // A given web address is opened unchanged, a dialog without one falls back to the sign-up
    // page, and a file address opens nothing.
    for (const auto& c : cases) {
        // Drops the record of the previous case, which could otherwise be taken for the result of
        // this one.
        std::filesystem::remove(opener + ".argc");
        CIQFeedDataInfoDlg dialog(c.given, &m_view);
        EXPECT_EQ(dialog.m_pButtonPicture != nullptr, c.pictured != FALSE);
        QxSetModalHook([&](HWND w) {
            auto* shown = dynamic_cast<CIQFeedDataInfoDlg*>(CWnd::FromHandlePermanent(w));
            if (!shown) return;
            EXPECT_TRUE(shown->m_IQFeedButton.IsWindowVisible());
            // Sends the notification a real click on the button would cause, then ends the dialog
            // so that DoModal returns IDOK.
            shown->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_IQFEED_BUTTON, BN_CLICKED),
                               reinterpret_cast<LPARAM>(shown->m_IQFeedButton.GetSafeHwnd()));
            shown->EndDialog(IDOK);
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        QxSetModalHook({});
        if (*c.opened) {
            // The opener runs as a process of its own, so its record may appear only after the
            // dialog has closed.
            ASSERT_TRUE(qxtest::WaitUntil([&] { return !qxtest::RecordedArgs(opener).empty(); }));
            EXPECT_EQ(qxtest::RecordedArgs(opener), std::vector<std::string>{c.opened});
        } else {
            EXPECT_TRUE(qxtest::RecordedArgs(opener).empty());
        }
    }
}
