/*
 * Drives the online settings page: favourites, proxy, browser, refresh interval and pop-up
 * counter. As on the other pages, a test seeds m_progMngr, calls Make, works the controls and then
 * reads the store. Apply checks the proxy port before anything is written, so one bad port holds
 * back the whole page. Two actions reach beyond a plain save: Clear writes its zero at once, and a
 * changed browser check posts a message when it is saved.
 */
#include "servers/zevaconfig/EditOnlineSettings.h"

#include <gtest/gtest.h>

#include "servers/zevaconfig/ZEVAConfigResource.h"
#include "servers/zevaconfig/tests/ConfigTestRig.h"

using namespace configrig;

namespace {

constexpr const char* kOnlinePageSettings = "ZEVA\\Settings";
constexpr const char* kOnlinePageProxy = "ZEVA\\Online";
// Compared with the whole box text, so the line breaks have to match as well.
constexpr const char* kPortMessage = "Please enter a valid\nProxy Port value between\n1 and 65535";
// The minutes field and its spin are left out because they need the refresh check as well as the
// browser check.
constexpr UINT kBrowserControls[] = {
    IDC_ONLINE_BLOCK_POPUPS, IDC_ONLINE_POPUP_COUNT, IDC_ONLINE_POPUPS_LABEL, IDC_ONLINE_MINUTES_LABEL,
    IDC_ONLINE_AUTO_REFRESH, IDC_ONLINE_HOME_LABEL,  IDC_ONLINE_LINKS_LABEL,  IDC_ONLINE_HOME_PAGE};
// Never switched by the browser check.
constexpr UINT kOtherControls[] = {IDC_ONLINE_FOREIGN_LINKS, IDC_ONLINE_FAVORITES,
                                   IDC_ONLINE_FAVORITES_FOLDER, IDC_ONLINE_CLEAR};

using OnlinePageTest = PageTestBase<CEditOnlineSettings>;

} // namespace

TEST_F(OnlinePageTest, ApplyStoresEveryValueAndCancelShowsTheStoreAgain)
{
    CEditOnlineSettings* page = Make();
    EXPECT_EQ(Shown(IDC_ONLINE_PROXY_PORT), "80");
    EXPECT_EQ(Shown(IDC_ONLINE_FAVORITES_FOLDER), "Finance");
    Select(IDC_ONLINE_FOREIGN_LINKS, 2);
    Toggle(IDC_ONLINE_FAVORITES);
    Type(IDC_ONLINE_FAVORITES_FOLDER, "Markets");
    Toggle(IDC_ONLINE_SORT_FAVORITES);
    Toggle(IDC_ONLINE_USE_PROXY);
    Type(IDC_ONLINE_PROXY_SERVER, "proxy.lan");
    Type(IDC_ONLINE_PROXY_PORT, "8080");
    Toggle(IDC_ONLINE_INTEGRATE_BROWSER);
    Toggle(IDC_ONLINE_BLOCK_POPUPS);
    Toggle(IDC_ONLINE_AUTO_REFRESH);
    // The outer spaces are removed on saving, while the single trailing slash stays.
    Type(IDC_ONLINE_HOME_PAGE, "  https://portal.example/start/  ");
    // Two steps take the minutes from 5 to 7, stored in milliseconds as 7 x 60000 = 420000.
    Spin(page->m_MinutesSpin, VK_UP);
    Spin(page->m_MinutesSpin, VK_UP);
    Click(IDC_CONFIG_APPLY);
    EXPECT_EQ(Mismatches({
                  {kOnlinePageSettings, "DisplayFavorites", Number(0)},
                  {kOnlinePageSettings, "SortFavorites", Number(1)},
                  {kOnlinePageSettings, "FavoritesFolder", Text("Markets")},
                  {kOnlinePageProxy, "UseProxy", Number(1)},
                  {kOnlinePageProxy, "ProxyPort", Number(8080)},
                  {kOnlinePageProxy, "ProxyServer", Text("proxy.lan")},
                  {kOnlinePageSettings, "BlockPopups", Number(1)},
                  {kOnlinePageSettings, "ForeignLinksResolution", Number(2)},
                  {kOnlinePageSettings, "WebBrowserHomePage", Text("https://portal.example/start/")},
                  {kOnlinePageSettings, "AutoRefreshWebBrowser", Number(1)},
                  {kOnlinePageSettings, "AutoRefreshWebBrowserInterval", Number(420000)},
                  {kOnlinePageSettings, "IntegrateBrowser", Number(1)},
              }),
              std::vector<std::string>{});
    ExpectClean();

    // None of these three edits is applied; after Cancel the page must show the values stored
    // above, including the 7 minutes.
    Type(IDC_ONLINE_PROXY_SERVER, "other");
    Toggle(IDC_ONLINE_SORT_FAVORITES);
    Select(IDC_ONLINE_FOREIGN_LINKS, 0);
    Click(IDC_CONFIG_CANCEL);
    EXPECT_EQ(Shown(IDC_ONLINE_PROXY_SERVER), "proxy.lan");
    EXPECT_TRUE(On(IDC_ONLINE_SORT_FAVORITES));
    EXPECT_EQ(Selection(IDC_ONLINE_FOREIGN_LINKS), 2);
    EXPECT_EQ(Shown(IDC_ONLINE_MINUTES), "7");
    ExpectClean();
}

TEST_F(OnlinePageTest, APortOutsideItsRangeStoresNothing)
{
    // The table holds both ends of the range, 1 and 65535, and their outer neighbours 0 and 65536.
    // The twenty-digit entry does not fit in 64 bits and must not wrap round to a port that would
    // be accepted; an empty field is refused too.
    const struct {
        const char* typed;
        bool stored;
    } cases[] = {{"0", false},        {"65536", false}, {"9999999", false},
                 {"10000000", false}, {"", false},      {"99999999999999999999", false},
                 {"1", true},         {"8080", true},   {"65535", true}};
    // The refused ports come first: the store is still empty when they are tried.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        m_boxes.clear();
        CEditOnlineSettings* page = Make();
        // An unrelated change that shows whether Apply wrote anything at all.
        Toggle(IDC_ONLINE_FAVORITES);
        Type(IDC_ONLINE_PROXY_PORT, c.typed);
        Click(IDC_CONFIG_APPLY);
        const StoredValue favorites =
            ReadStored("Software\\Quarvex Tech\\ZEVA\\Settings", "DisplayFavorites");
        const StoredValue port = ReadStored("Software\\Quarvex Tech\\ZEVA\\Online", "ProxyPort");
        if (c.stored) {
            EXPECT_TRUE(m_boxes.empty());
            // The conversion belongs in this branch: std::stoul throws on the empty text, and also
            // on a number too large for its type.
            EXPECT_EQ(port, Number(static_cast<DWORD>(std::stoul(c.typed))));
            // The type is enough here: what counts is that the setting was written, not which way
            // the check was toggled.
            EXPECT_EQ(favorites.type, DWORD{REG_DWORD});
        } else {
            ASSERT_EQ(m_boxes.size(), 1u);
            EXPECT_EQ(m_boxes[0].text, kPortMessage);
            EXPECT_EQ(port.type, DWORD{REG_NONE});
            EXPECT_EQ(favorites.type, DWORD{REG_NONE});
            // A refused Apply leaves the page marked as modified, so the edits are still pending
            // and can be applied once the port is corrected.
            EXPECT_EQ(page->IsModified(), 1);
        }
    }
}

TEST_F(OnlinePageTest, TheIntervalShowsWholeMinutesAndTheHomePageLosesItsTrailingSlashes)
{
    // 90000 ms is a minute and a half, shown as 1. Saving writes the minutes shown, so the
    // interval becomes 60000 even though nobody touched it.
    m_progMngr.m_nAutoRefreshWebBrowserInterval = 90000;
    CEditOnlineSettings* page = Make();
    EXPECT_EQ(Shown(IDC_ONLINE_MINUTES), "1");
    // The text ends in slash, backslash, slash; the extra ones go and a single slash remains.
    Type(IDC_ONLINE_HOME_PAGE, "http://portal.example/\\/");
    page->SaveSettings();
    EXPECT_EQ(ReadStored("Software\\Quarvex Tech\\ZEVA\\Settings", "AutoRefreshWebBrowserInterval"),
              Number(60000));
    EXPECT_EQ(ReadStored("Software\\Quarvex Tech\\ZEVA\\Settings", "WebBrowserHomePage"),
              Text("http://portal.example/"));
}

TEST_F(OnlinePageTest, TheBrowserCheckSwitchesItsControlsAndTheRefreshItsMinutes)
{
    // The minutes need both checks on, so one row out of four enables them.
    const struct {
        BOOL browser;
        BOOL refresh;
        bool minutes;
    } cases[] = {{TRUE, TRUE, true}, {TRUE, FALSE, false}, {FALSE, TRUE, false}, {FALSE, FALSE, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.browser << c.refresh);
        m_progMngr.m_bIntegrateBrowser = c.browser;
        m_progMngr.m_bAutoRefreshWebBrowser = c.refresh;
        Make();
        for (UINT id : kBrowserControls)
            EXPECT_EQ(Enabled(id) != 0, c.browser != 0) << id;
        EXPECT_EQ(Enabled(IDC_ONLINE_MINUTES) != 0, c.minutes);
        EXPECT_EQ(Enabled(IDC_ONLINE_MINUTES_SPIN) != 0, c.minutes);
        for (UINT id : kOtherControls)
            EXPECT_TRUE(Enabled(id)) << id;
    }
    // Turning the browser back on leaves the minutes off while the refresh is off.
    Toggle(IDC_ONLINE_INTEGRATE_BROWSER);
    // The last table row left both checks off, so the toggle above turns on the browser alone.
    EXPECT_TRUE(Enabled(IDC_ONLINE_HOME_PAGE));
    EXPECT_FALSE(Enabled(IDC_ONLINE_MINUTES_SPIN));
    // The proxy fields follow their own check and not the browser's, in both directions.
    Toggle(IDC_ONLINE_USE_PROXY);
    for (UINT id :
         {IDC_ONLINE_PROXY_PORT, IDC_ONLINE_PROXY_SERVER, IDC_ONLINE_ADDRESS_LABEL, IDC_ONLINE_PORT_LABEL})
        EXPECT_TRUE(Enabled(id)) << id;
    Toggle(IDC_ONLINE_USE_PROXY);
    EXPECT_FALSE(Enabled(IDC_ONLINE_PROXY_PORT));
}

TEST_F(OnlinePageTest, TheBrowserIsActivatedOnlyWhenItsCheckChanged)
{
    m_progMngr.m_bIntegrateBrowser = TRUE;
    CEditOnlineSettings* page = Make();
    // A change elsewhere on the page makes Apply save, yet it must post no browser message.
    Toggle(IDC_ONLINE_SORT_FAVORITES);
    Click(IDC_CONFIG_APPLY);
    EXPECT_TRUE(Posted(UM_ACTIVATEWEBBROWSER).empty());
    Toggle(IDC_ONLINE_INTEGRATE_BROWSER);
    Click(IDC_CONFIG_APPLY);
    // Toggling twice returns to the saved state, so the SaveSettings that follows has no change to
    // announce.
    Toggle(IDC_ONLINE_INTEGRATE_BROWSER);
    Toggle(IDC_ONLINE_INTEGRATE_BROWSER);
    page->SaveSettings();
    Toggle(IDC_ONLINE_INTEGRATE_BROWSER);
    Click(IDC_CONFIG_APPLY);
    // Four saves give two messages: wParam 0 when the browser was turned off, then 1 when it was
    // turned on again.
    EXPECT_EQ(Posted(UM_ACTIVATEWEBBROWSER),
              (std::vector<RecordedMessage>{{UM_ACTIVATEWEBBROWSER, 0, 0}, {UM_ACTIVATEWEBBROWSER, 1, 0}}));
    EXPECT_EQ(ReadStored("Software\\Quarvex Tech\\ZEVA\\Settings", "IntegrateBrowser"), Number(1));
}

TEST_F(OnlinePageTest, ClearWritesZeroAtOnceEvenWhenThePageIsCancelled)
{
    m_progMngr.SetTotPopupsBlocked(17);
    CEditOnlineSettings* page = Make();
    EXPECT_EQ(Shown(IDC_ONLINE_POPUP_COUNT), "17");
    // A normal edit made next to Clear, for contrast: Cancel must drop this one while the cleared
    // count stays in the store.
    Toggle(IDC_ONLINE_BLOCK_POPUPS);
    Click(IDC_ONLINE_CLEAR);
    EXPECT_EQ(Shown(IDC_ONLINE_POPUP_COUNT), "0");
    Click(IDC_CONFIG_CANCEL);
    EXPECT_EQ(ReadStored("Software\\Quarvex Tech\\ZEVA\\Settings", "TotPopupsBlocked"), Number(0));
    EXPECT_EQ(Shown(IDC_ONLINE_POPUP_COUNT), "0");
    // No value was written for the check, so Clear stores its own counter and does not save the
    // rest of the page.
    EXPECT_EQ(ReadStored("Software\\Quarvex Tech\\ZEVA\\Settings", "BlockPopups").type, DWORD{REG_NONE});
    EXPECT_EQ(page->IsModified(), 0);
}

TEST_F(OnlinePageTest, DefaultThenApplyStoresTheDefaultsAndKeepsTheRest)
{
    m_progMngr.m_bIntegrateBrowser = FALSE;
    m_progMngr.m_bAutoRefreshWebBrowser = FALSE;
    m_progMngr.m_bDisplayFavorites = FALSE;
    m_progMngr.m_bSortFavorites = TRUE;
    // The choice for foreign links goes in as 0 and must still be 0 after Default and Apply.
    m_progMngr.m_nForeignLinksResolution = 0;
    m_progMngr.SetWebBrowserHomePage("https://elsewhere.example");
    // Twenty minutes, which Default must bring down to five, stored as 300000 ms.
    m_progMngr.m_nAutoRefreshWebBrowserInterval = 20 * 60000;
    CEditOnlineSettings* page = Make();
    Click(IDC_CONFIG_DEFAULT);
    EXPECT_EQ(page->IsModified(), 1);
    // Default fills the page and marks it as modified, but the store stays empty until Apply.
    EXPECT_EQ(ReadStored("Software\\Quarvex Tech\\ZEVA\\Settings", "SortFavorites").type, DWORD{REG_NONE});
    Click(IDC_CONFIG_APPLY);
    EXPECT_EQ(Mismatches({
                  {kOnlinePageSettings, "AutoRefreshWebBrowser", Number(1)},
                  {kOnlinePageSettings, "IntegrateBrowser", Number(1)},
                  {kOnlinePageSettings, "DisplayFavorites", Number(1)},
                  {kOnlinePageSettings, "SortFavorites", Number(0)},
                  {kOnlinePageSettings, "WebBrowserHomePage",
                   Text(CZEVAProgMngr::GetDefaultHomePage().GetString())},
                  {kOnlinePageSettings, "AutoRefreshWebBrowserInterval", Number(300000)},
                  {kOnlinePageSettings, "ForeignLinksResolution", Number(0)},
              }),
              std::vector<std::string>{});
}
