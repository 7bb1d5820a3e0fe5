/*
 * Checks how ratings and earnings pages become records, from page text to the tool state that a
 * refresh leaves behind. The first tests feed literal or canned pages straight to the text
 * functions: splitting, markers, addresses, page times, section extraction, row parsing and
 * merging. The fixtures then serve the same kind of pages from a loopback server, write its origin
 * to the registry as the service host, and run whole retrievals, with the state's callbacks
 * recorded in the fixture. What a retrieval does depends on the subscription level, the last
 * update time and the registry, so tests set these first. The last fixture covers the rating
 * scales file, which is fetched into a data folder and read from there.
 */
#include "servers/zevatools/web/RatingPages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/net/OnlineChecks.h"
#include "foundation/net/ServiceHosts.h"
#include "foundation/net/SupportAddress.h"
#include "foundation/net/tests/WebTestSupport.h"
#include "foundation/system/RegistryAccess.h"
#include "foundation/time/tests/NewYorkMarket.h"
#include "platform/core/Clock.h"
#include "platform/core/tests/ProcessTestSupport.h"
#include "platform/net/tests/LoopbackHttpServer.h"
#include "servers/zevatools/host/ToolsBase.h"

namespace {

namespace fs = std::filesystem;
using qxtest::Ok;

// Both paths serve twice: as the expected end of a built address and as the key under which the
// loopback server answers, so a wrong path also makes the retrieval tests fail.
constexpr const char* kFreePath = "/investor/calendars/upgrades-downgrades/default.htm";
constexpr const char* kPremiumPath = "/Platinum/Calendars/UpgradesDowngrades.htm";

// Reads in binary so that the parser gets the page's bytes, line ends included, exactly as stored.
// A missing file yields an empty string, which fails the expectation with the file's name but lets
// the test run on.
std::string Canned(const std::string& name)
{
    std::ifstream in(std::string(ZEVA_SOURCE_DIR) + "/testdata/web/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    EXPECT_FALSE(s.str().empty()) << name;
    return s.str();
}

// Writes to the current user's hive, so a test registry has to be in place before the call. The
// size counts the terminating null, as REG_SZ data requires. A failed assertion returns from this
// helper only, not from the calling test.
void SetHost(eServiceHost host, const std::string& origin)
{
    ASSERT_EQ(RegSetKeyValue(HKEY_CURRENT_USER, QX_SERVICE_HOSTS_KEY, GetServiceHostName(host), REG_SZ,
                             origin.c_str(), static_cast<DWORD>(origin.size() + 1)),
              ERROR_SUCCESS);
}

// The -1 leaves it to the C runtime whether daylight saving applies on that date. The result
// depends on the process time zone, so expected times hold only in the zone that the test has set
// up.
__time64_t Local(int year, int month, int day, int hour, int minute, int second = 0)
{
    return CTime(year, month, day, hour, minute, second, -1).GetTime();
}

// The state of a tool on the loopback ratings site, with what it reports recorded.
class RatingSite : public WebTest {
protected:
    // The base set-up runs first because the lines after it write to the registry. The callbacks
    // capture this, which is sound because m_state is a member and does not outlive the fixture.
    void SetUp() override
    {
        WebTest::SetUp();
        // The shared login warning is shown once per process, so without this reset a test's
        // result would depend on which tests ran before it.
        ResetSharedLoginWarning();
        SetHost(HOST_RATINGS, m_server.Origin());
        CRegKeyExt(HKEY_CURRENT_USER)
            .WriteString(QX_GLOBALS_KEY, QX_SUPPORT_ADDRESS_VALUE, "help@example.org", TRUE);
        m_state.SetEmptyText = [this](const CString& text) { m_texts.push_back(text.GetString()); };
        m_state.ShowMessage = [this](const CString& text) { m_boxes.push_back(text.GetString()); };
        m_state.LevelChanged = [this](int level) { m_levels.push_back(level); };
        m_state.StopAutoUpdates = [this] { ++m_stops; };
    }
    // The default of -7 is no level that these tests use, so getting it back means that the value
    // was never stored, as opposed to a stored 0.
    int StoredLevel() { return CToolsBase::ReadToolSetting("BRSettings", "SubscriptionLevel", -7); }
    // Gives an empty string when nothing was reported, so a comparison fails cleanly instead of
    // reading the back of an empty vector.
    std::string LastText() const { return m_texts.empty() ? std::string() : m_texts.back(); }

    // Members are built in this order and destroyed in reverse, so the market's time settings
    // outlast the server and the state.
    NewYorkMarketScope m_market;
    qxtest::LoopbackHttpServer m_server;
    TRatingToolState m_state;
    std::vector<std::string> m_texts, m_boxes;
    std::vector<int> m_levels;
    int m_stops = 0;
};

TEST(RatingPageText, SplitAtComma)
{
    struct Case {
        const char* text;
        int count;
        const char* first;
        const char* second;
    };
    // The count is not simply the number of filled parts. " Hold , Buy " gives 2 with both parts
    // trimmed, and a lone "Buy" gives 1 in first. ",Buy" gives 1 in second, but "Hold," gives 0
    // and loses its text. Only the first comma splits, so "$35,$28,$1" leaves "$28,$1" in second.
    const Case cases[] = {
        {"", 0, "", ""},      {"Buy", 1, "Buy", ""},  {" Hold , Buy ", 2, "Hold", "Buy"},
        {"Hold,", 0, "", ""}, {",Buy", 1, "", "Buy"}, {"$35,$28,$1", 2, "$35", "$28,$1"},
        {" , ", 0, "", ""},
    };
    for (const Case& c : cases) {
        // The outputs start with old text so that a call which returns 0 without clearing them
        // fails the test.
        CString first = "old", second = "old";
        EXPECT_EQ(SplitAtComma(c.text, first, second), c.count) << c.text;
        EXPECT_EQ(first, CString(c.first)) << c.text;
        EXPECT_EQ(second, CString(c.second)) << c.text;
    }
}

TEST(RatingPageText, MarkersAndRefusals)
{
    EXPECT_EQ(GetSectionMarker(RATING_UPGRADE), CString(">Upgrades<"));
    EXPECT_EQ(GetSectionMarker(RATING_PRICE_TARGET_CHANGED), CString(">Coverage Reit/Price Tgt Changed*<"));
    // The number 9 is no rating type. It still gets a non-empty marker text, so a caller can
    // search for the result without checking the type first.
    EXPECT_EQ(GetSectionMarker(9), CString("~~~~"));
    for (const char* page : {"<b>Access Denied</b>", "AccessDenied.aspx",
                             "Please enter your current username and password", "template AspxLogin.dwt"})
        EXPECT_TRUE(IsAccessDenied(page)) << page;
    // The comparison is case-sensitive: the same words in lower case, as ordinary page text might
    // have them, are no refusal. The shared password phrase below follows the same rule.
    EXPECT_FALSE(IsAccessDenied("access denied"));
    EXPECT_TRUE(IsPasswordShared("Warning: Someone may be sharing your password."));
    EXPECT_FALSE(IsPasswordShared("someone may be sharing your password"));
}

TEST(RatingPageText, PageAddressesFollowTheHost)
{
    TempRegistry registry;
    // With no host stored the address is empty, not a bare path, and that is what a caller can
    // test for before it fetches.
    EXPECT_EQ(GetSitePageURL(0, SITE_CALENDAR_PAGE), CString());
    SetHost(HOST_RATINGS, "https://ratings.example");
    EXPECT_EQ(GetSitePageURL(0, SITE_CALENDAR_PAGE), CString("https://ratings.example") + kFreePath);
    EXPECT_EQ(GetSitePageURL(0, SITE_INDEX_PAGE), CString("https://ratings.example/Investor/"));
    EXPECT_EQ(GetSitePageURL(1, SITE_CALENDAR_PAGE), CString("https://ratings.example") + kPremiumPath);
    EXPECT_EQ(GetSitePageURL(1, SITE_INDEX_PAGE), CString("https://ratings.example/PlatinumIndex.htm"));
    // At level 1 the third argument is ignored and the address is built from the host. At level 0
    // that argument is returned as it is, whatever the host and the kind of page.
    EXPECT_EQ(GetEarningsPageURL(1, SITE_CALENDAR_PAGE, "x"),
              CString("https://ratings.example/Platinum/Calendars/EarningsSurprises.htm"));
    EXPECT_EQ(GetEarningsPageURL(0, SITE_INDEX_PAGE, "https://free.example/e.htm"),
              CString("https://free.example/e.htm"));
}

TEST(RatingPageText, TheSupportAddressIsAValue)
{
    TempRegistry registry;
    // The "%s" in the address would be taken for a directive if the address ever became part of a
    // format string. The texts below must show it unchanged.
    CRegKeyExt(HKEY_CURRENT_USER).WriteString(QX_GLOBALS_KEY, QX_SUPPORT_ADDRESS_VALUE, "100%s@x.org", TRUE);
    EXPECT_EQ(
        GetAccessDeniedText(),
        CString("Access to website was denied\nPlease contact Quarvex Technologies at\n100%s@x.org\nfor "
                "further assistance."));
    EXPECT_EQ(GetExtractFailedText().Left(23), CString("Failed to extract data\n"));
    EXPECT_GE(GetPageProblemText().Find("100%s@x.org"), 0);
}

TEST(RatingPageText, PageTimes)
{
    NewYorkMarketScope market;
    // With this offset a time stated in market time becomes the computer's time by subtracting
    // 3600 seconds, while a time without a zone is kept as it is.
    SetMarketTimeOffset(3600); // a computer an hour behind the market
    const __time64_t modified = Local(2026, 12, 18, 21, 20, 30);
    struct Case {
        const char* name;
        std::string page;
        __time64_t lastModified;
        __time64_t expected;
    };
    // Traced for the first case: 21:20:30 loses its seconds and four hours, giving 17:20 market
    // time, which is 16:20 on this computer. An update of 4:15 PM ET gives 15:15, but without "ET"
    // it stays 16:15. The comment tag's 13:15 plus three hours is 16:15 market time, so 15:15
    // here.
    const Case cases[] = {
        {"last-modified: its seconds and 4 hours off, then out of market time", "<html>nothing</html>",
         modified, Local(2026, 12, 18, 17, 20) - 3600},
        {"an update in market time", "<td>Updated: Dec 18, 2026 4:15 PM ET</td>", modified,
         Local(2026, 12, 18, 16, 15) - 3600},
        {"an update in the computer's time", "<td>Updated: Dec 18, 2026 4:15 PM</td>", modified,
         Local(2026, 12, 18, 16, 15)},
        {"a later update than the response is not believed", "<td>Updated: Dec 19, 2026 4:15 PM</td>",
         modified, Local(2026, 12, 18, 17, 20) - 3600},
        {"no response time: the page's", "<td>Updated: Dec 18, 2026 4:15 PM</td>", 0,
         Local(2026, 12, 18, 16, 15)},
        {"the last update takes the last tag's time, 3 hours on",
         "<div>Last Update: Dec 18, 2026 1:15 PM</div><!-- 12/18/2026 13:15:00 -->", 0,
         Local(2026, 12, 18, 16, 15) - 3600},
        {"the last tag alone", "<p>calendar</p><!-- 12/18/2026 13:15:00 -->", 0,
         Local(2026, 12, 18, 16, 15) - 3600},
        {"no time at all", "<p>calendar</p>", 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetRatingsPageTime(c.page.c_str(), c.lastModified), c.expected) << c.name;
}

TEST(RatingPageText, EarningsPageTimes)
{
    NewYorkMarketScope market;
    // A free page without any time is dated now, so the clock has to stand still for an exact
    // comparison.
    QxFixedNowScope now(Local(2026, 12, 18, 23, 0));
    const std::string freePage = Canned("earnings-free.htm");
    struct Case {
        const char* name;
        std::string page;
        __time64_t lastModified;
        int level;
        __time64_t expected;
    };
    // The same response time of 20:00:59 becomes 19:00 at the free level and 16:00 at the premium
    // level, the seconds dropped in both. With no time at all the free level falls back to now,
    // while the premium level gives 0.
    const Case cases[] = {
        // The date of "As of", the last time on the page 3 hours on; earlier than the meta tag's.
        {"the free page", freePage, 0, 0, Local(2026, 12, 18, 18, 15)},
        {"the meta tag's time", "<meta http-equiv=\"last-modified\" content=\"Fri, 18 Dec 2026 17:45:00;\">",
         0, 0, Local(2026, 12, 18, 17, 45)},
        {"no meta tag: now", "<p>earnings</p>", 0, 0, Local(2026, 12, 18, 23, 0)},
        {"the free response's time loses an hour", "<p>earnings</p>", Local(2026, 12, 18, 20, 0, 59), 0,
         Local(2026, 12, 18, 19, 0)},
        {"the premium response's four", "<p>earnings</p>", Local(2026, 12, 18, 20, 0, 59), 1,
         Local(2026, 12, 18, 16, 0)},
        {"the premium update in market time", "<td>Updated: Dec 18, 2026 6:05 PM ET</td>", 0, 1,
         Local(2026, 12, 18, 18, 5)},
        {"premium without any time", "<p>earnings</p>", 0, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetEarningsPageTime(c.page.c_str(), c.lastModified, c.level), c.expected) << c.name;
}

TEST(RatingPageText, SectionRowsBecomeRecords)
{
    TRatingToolState state;
    const CString section =
        "<table>"
        "<tr><td>Alpha Corp</td><td>ALP</td><td>Big Broker</td><td>Hold,Buy</td>"
        "<td>$35,$28</td></tr>"
        "<tr><td>Beta</td><td>BET</td><td>Small Broker</td><td>Outperform</td><td>$30</td></tr>"
        "<tr><td>A</td><td>B</td></tr>"
        "<tr><td>Gamma Inc</td><td>GAM</td><td>Jones, Smith</td><td>Sell</td><td></td></tr>"
        "</table>";
    RatingRecords records;
    // The result counts table rows, the too short one included, so it is 4 although only three
    // records are added. It must not be used as the number of records.
    EXPECT_EQ(ParseSectionRows(state, section, records, RATING_DOWNGRADE), 4);
    ASSERT_EQ(records.size(), 3u); // the line "A,B" is too short
    struct Row {
        const char* company;
        const char* symbol;
        const char* broker;
        const char* oldRating;
        const char* newRating;
        double low, high;
    };
    // A single rating is the new one and leaves the old one empty. The two prices are ordered by
    // value, not by position: "$35,$28" gives 28 to 35, "$30" gives 30 for both ends and an empty
    // cell gives 0. The comma in "Jones, Smith" must not shift the columns after it.
    const Row rows[] = {
        {"Alpha Corp", "ALP", "Big Broker", "Hold", "Buy", 28, 35},
        {"Beta", "BET", "Small Broker", "", "Outperform", 30, 30},
        {"Gamma Inc", "GAM", "Jones, Smith", "", "Sell", 0, 0},
    };
    for (size_t i = 0; i < records.size(); ++i) {
        const CStockRatingInfo& r = *records[i];
        EXPECT_EQ(r.Company, CString(rows[i].company)) << i;
        EXPECT_EQ(r.Symbol, CString(rows[i].symbol)) << i;
        EXPECT_EQ(r.Broker, CString(rows[i].broker)) << i;
        EXPECT_EQ(r.OldRating, CString(rows[i].oldRating)) << i;
        EXPECT_EQ(r.NewRating, CString(rows[i].newRating)) << i;
        EXPECT_EQ(r.PriceTarget.m_Min, rows[i].low) << i;
        EXPECT_EQ(r.PriceTarget.m_Max, rows[i].high) << i;
        EXPECT_EQ(r.Type, RATING_DOWNGRADE) << i;
        // The comparison is exact. This literal is a different double from 0.55, so a change in
        // how the bound is calculated shows up here even if it only alters the rounding.
        EXPECT_EQ(r.AcceptanceRange.m_Max, 0.5499999999999999) << i;
    }
    // An empty section gives 0 and leaves the records already in the vector alone.
    EXPECT_EQ(ParseSectionRows(state, "", records, 0), 0);
    EXPECT_EQ(records.size(), 3u);
}

// A section's table must end before the page does: a page cut right after "/table>" is a cut page.
TEST(RatingPageText, ASectionEndingAtThePagesLastBytesIsEmpty)
{
    const CString table = "<table><tr><td>Alpha</td></tr></table>";
    const struct {
        const char* after;
        bool found;
    } cases[] = {{"", false}, {"\n", true}, {"</body>", true}};
    for (const auto& c : cases) {
        TRatingToolState state;
        // Only type 0 is asked for, so the count that comes back can only tell whether this one
        // section was found.
        for (int t = 0; t < RATING_TYPE_COUNT; ++t)
            state.TypeFlags[t] = t == 0;
        // One character after "/table>" is enough, even a newline. The text between marker and
        // table end is the same in each case, so only what follows decides.
        const CString page = GetSectionMarker(0) + table + c.after;
        EXPECT_EQ(ExtractRatingSections(state, page), c.found ? 1 : 0) << c.after;
        EXPECT_EQ(state.Sections[0], c.found ? table : CString()) << c.after;
    }
}

TEST(RatingPageText, MergeKeepsRetrievedRecordsAndDropsVanishedOnes)
{
    TRatingToolState state;
    // These values are set only to be compared after the merge, which must not alter the user's
    // sorting.
    state.SortColumn = 2;
    state.SortAscending = 1;
    const auto make = [](const char* symbol, const char* newRating) {
        auto r = std::make_unique<CStockRatingInfo>();
        r->Symbol = symbol;
        r->Broker = "Big Broker";
        r->NewRating = newRating;
        r->Type = RATING_UPGRADE;
        return r;
    };
    state.Records.push_back(make("BBB", "Buy"));
    state.Records.push_back(make("AAA", "Buy"));
    // The score marks the existing AAA. The fresh AAA has none, so finding 0.7 later proves that
    // the merge did not replace the old record by the new one.
    state.Records[1]->FinalScore = 0.7; // retrieved already
    // The raw pointer stays usable because the records are held by unique_ptr: the vector may move
    // its pointers, but the object itself stays where it is as long as the merge keeps it.
    const CStockRatingInfo* kept = state.Records[1].get();

    RatingRecords fresh;
    fresh.push_back(make("CCC", "Hold"));
    fresh.push_back(make("AAA", "Buy"));
    // The result counts records that are new. BBB is missing from the fresh list and goes, AAA
    // matches and keeps its old object, and CCC is added, hence 1. The size is 2 before and after,
    // so it could not tell that anything changed.
    EXPECT_EQ(MergeRecords(state, fresh), 1);
    EXPECT_TRUE(fresh.empty());
    ASSERT_EQ(state.Records.size(), 2u);
    EXPECT_EQ(state.Records[0].get(), kept);
    EXPECT_EQ(state.Records[0]->FinalScore, 0.7);
    EXPECT_EQ(state.Records[1]->Symbol, CString("CCC"));
    // The sort state is as it was.
    EXPECT_EQ(state.SortColumn, 2);
    EXPECT_EQ(state.SortAscending, 1);

    // The same page once more changes nothing.
    fresh.push_back(make("CCC", "Hold"));
    // The fresh list is in the opposite order to the stored records, so matching must not rely on
    // position.
    fresh.push_back(make("AAA", "Buy"));
    EXPECT_EQ(MergeRecords(state, fresh), 0);
    EXPECT_EQ(state.Records.size(), 2u);
}

TEST_F(RatingSite, TheFreePageGivesTheEnabledSections)
{
    QxFixedNowScope now(Local(2026, 12, 18, 20, 0));
    m_server.Answer(kFreePath, Ok(Canned("ratings-free.htm")));
    m_state.AlertedSymbols = {"OLD"};
    // Earlier than the page's 16:15, so the page counts as new, but on the same day, so the
    // alerted symbols must survive.
    m_state.LastUpdate = Local(2026, 12, 18, 9, 0);
    ASSERT_EQ(RetrieveRatingsPage(m_state), 1);
    EXPECT_EQ(m_state.LastUpdate, Local(2026, 12, 18, 16, 15));
    // The "#" in "%#I" drops the leading zero of the hour, so 16:15 is shown with 4:15 and not
    // 04:15.
    EXPECT_EQ(m_state.StatusText, CTime(Local(2026, 12, 18, 16, 15)).Format("%x %#I:%M %p"));
    EXPECT_EQ(m_state.IndexPageURL, CString(m_server.Origin().c_str()) + "/Investor/");
    // The same calendar day keeps the alerted symbols.
    EXPECT_EQ(m_state.AlertedSymbols.size(), 1u);
    const int flags[RATING_TYPE_COUNT] = {1, 1, 0, 0, 0};
    for (int t = 0; t < RATING_TYPE_COUNT; ++t)
        EXPECT_EQ(m_state.TypeFlags[t], flags[t]) << t;
    // A section of the free page runs from its opening table tag through "/table>", markup
    // included. Turning it into records is left to ParseSectionRows.
    EXPECT_EQ(m_state.Sections[0].Left(6), CString("<table"));
    EXPECT_EQ(m_state.Sections[0].Right(7), CString("/table>"));
    EXPECT_GE(m_state.Sections[1].Find("Gamma Inc"), 0);
    EXPECT_TRUE(m_state.Sections[2].IsEmpty());

    RatingRecords records;
    EXPECT_EQ(ParseSectionRows(m_state, m_state.Sections[0], records, RATING_UPGRADE), 2);
    ASSERT_EQ(records.size(), 2u);
    // "&#187;" separates the ratings, "&amp;" is an ampersand.
    EXPECT_EQ(records[0]->OldRating, CString("Hold"));
    EXPECT_EQ(records[0]->NewRating, CString("Buy"));
    EXPECT_EQ(records[0]->PriceTarget.m_Min, 28);
    EXPECT_EQ(records[1]->Company, CString("Beta & Sons"));
    EXPECT_EQ(records[1]->Broker, CString("Jones, Smith & Co"));
    EXPECT_EQ(records[1]->OldRating, CString("Neutral"));

    // The same page again brings nothing new and leaves the state.
    m_texts.clear();
    const CString section = m_state.Sections[0];
    // LastUpdate now equals the page's time, so the result is 0. That is not a failure: no message
    // is set, the section stays and the automatic updates go on.
    EXPECT_EQ(RetrieveRatingsPage(m_state), 0);
    EXPECT_EQ(m_state.Sections[0], section);
    EXPECT_TRUE(m_texts.empty());
    EXPECT_EQ(m_stops, 0);
}

TEST_F(RatingSite, APageOfANewDayForgetsTheAlertedSymbols)
{
    m_server.Answer(kFreePath, Ok(Canned("ratings-free.htm")));
    m_state.AlertedSymbols = {"OLD"};
    // The day before the page's date. Compared with the test above, only the change of day
    // differs, and it is what clears the alerted symbols.
    m_state.LastUpdate = Local(2026, 12, 17, 16, 0);
    ASSERT_EQ(RetrieveRatingsPage(m_state), 1);
    EXPECT_TRUE(m_state.AlertedSymbols.empty());
}

TEST_F(RatingSite, ThePremiumPageStartsItsSectionsAtTheRows)
{
    m_server.Answer(kPremiumPath, Ok(Canned("ratings-premium.htm")));
    m_state.SubscriptionLevel = 1;
    // With each type enabled, the flags checked below show which sections this page really has:
    // only types 0 and 4.
    for (int& enabled : m_state.TypeEnabled)
        enabled = 1;
    ASSERT_EQ(RetrieveRatingsPage(m_state), 1);
    EXPECT_EQ(m_state.LastUpdate, Local(2026, 12, 18, 16, 15));
    const int flags[RATING_TYPE_COUNT] = {1, 0, 0, 0, 1};
    for (int t = 0; t < RATING_TYPE_COUNT; ++t)
        EXPECT_EQ(m_state.TypeFlags[t], flags[t]) << t;
    // Unlike on the free page, the section has no opening table tag, so ParseSectionRows must also
    // manage with bare rows.
    EXPECT_EQ(m_state.Sections[0].Left(3), CString("<tr"));
    RatingRecords records;
    EXPECT_EQ(ParseSectionRows(m_state, m_state.Sections[4], records, RATING_PRICE_TARGET_CHANGED), 1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->OldRating, CString());
    EXPECT_EQ(records[0]->NewRating, CString("Buy"));
    EXPECT_EQ(records[0]->PriceTarget.m_Max, 80);
    EXPECT_EQ(m_state.IndexPageURL, CString(m_server.Origin().c_str()) + "/PlatinumIndex.htm");
}

TEST_F(RatingSite, MessagesOfPagesThatGiveNothing)
{
    struct Case {
        const char* name;
        std::string page;
        int typeEnabled;
        std::string text;
        int stops;
    };
    // Only the first case is a normal outcome: the page is sound but lacks the one enabled
    // section, so updates continue. A page without a time, or a section whose table never closes,
    // means that the page cannot be read, and that stops the updates.
    const Case cases[] = {
        {"no enabled section", Canned("ratings-free.htm"), RATING_COVERAGE_DROPPED,
         "No ratings currently available", 0},
        {"no page time", "<div class=\"flleft\"><b>Upgrades</b><table><tr><td>x</td></tr></table></div>end",
         RATING_UPGRADE, GetPageProblemText().GetString(), 1},
        {"a section without its end",
         "<td>Updated: Dec 18, 2026 4:15 PM</td><b>Upgrades</b><table><tr><td>Alpha</td></tr>",
         RATING_UPGRADE, GetExtractFailedText().GetString(), 1},
    };
    for (const Case& c : cases) {
        m_texts.clear();
        m_stops = 0;
        m_server.Answer(kFreePath, Ok(c.page));
        // Each case needs its own state, since AutoUpdatesStopped and LastUpdate would carry over.
        // Only the two callbacks checked here are passed on to the fixture's records.
        TRatingToolState state;
        state.SetEmptyText = m_state.SetEmptyText;
        state.StopAutoUpdates = m_state.StopAutoUpdates;
        for (int t = 0; t < RATING_TYPE_COUNT; ++t)
            state.TypeEnabled[t] = t == c.typeEnabled;
        EXPECT_EQ(RetrieveRatingsPage(state), 0) << c.name;
        EXPECT_EQ(LastText(), c.text) << c.name;
        EXPECT_EQ(m_stops, c.stops) << c.name;
        EXPECT_EQ(state.AutoUpdatesStopped, c.stops == 1) << c.name;
        // The time must stay 0. If it were taken from a page that gave nothing, the same page
        // would count as already seen at the next refresh.
        EXPECT_EQ(state.LastUpdate, 0) << c.name;
    }
}

TEST_F(RatingSite, WithoutAHostNothingIsFetched)
{
    // An empty host gives no address, so the failure is reported without a request being sent.
    SetHost(HOST_RATINGS, "");
    EXPECT_EQ(RetrieveRatingsPage(m_state), 0);
    EXPECT_EQ(LastText(), "Failed to retrieve data");
    EXPECT_EQ(m_server.RequestCount(), 0u);
    // A level of -1 also returns 0 but reports nothing, so the text shown before stays.
    m_state.SubscriptionLevel = -1;
    m_texts.clear();
    EXPECT_EQ(RetrieveRatingsPage(m_state), 0);
    EXPECT_TRUE(m_texts.empty());
}

TEST_F(RatingSite, AChallengeIsAnsweredOnceMore)
{
    qxtest::CannedAnswer locked = Ok("<p>members</p>");
    locked.requireAuthorization = "Basic never";
    m_server.Answer(kFreePath, locked);
    // One retrieval may take several requests when it is challenged, so the probe measures that
    // number instead of the test assuming it.
    CWebRequest probe;
    probe.AllocBuffer(1000);
    probe.m_strURL = GetSitePageURL(0, SITE_CALENDAR_PAGE);
    CWebLinks().RetrieveWebRequest(&probe);
    // Without a real 401 here the count below would prove nothing about answering a challenge.
    ASSERT_EQ(probe.m_dwStatus, 401u);
    const size_t one = m_server.RequestCount();
    EXPECT_EQ(RetrieveRatingsPage(m_state), 0);
    // One share belongs to the probe and two to RetrieveRatingsPage, which repeats the whole
    // retrieval once after the 401 and then gives up.
    EXPECT_EQ(m_server.RequestCount(), 3 * one);
}

TEST_F(RatingSite, ARefusedPremiumLoginFallsBackToFreeForGood)
{
    m_server.Answer(kPremiumPath, Ok("<html>Access Denied</html>"));
    m_server.Answer(kFreePath, Ok(Canned("ratings-free.htm")));
    m_state.SubscriptionLevel = 1;
    // The result is 1 because the free page is fetched within the same call. The user gets ratings
    // at once and not only at the next refresh.
    EXPECT_EQ(RetrieveRatingsPage(m_state), 1);
    EXPECT_EQ(m_state.SubscriptionLevel, 0);
    // The lower level is stored as well, so it also holds for later runs, and LevelChanged is
    // called exactly once with it.
    EXPECT_EQ(StoredLevel(), 0);
    EXPECT_EQ(m_levels, std::vector<int>{0});
    EXPECT_EQ(m_stops, 0);
}

TEST_F(RatingSite, ARefusalAtTheFreeLevelStopsTheUpdates)
{
    for (const char* page : {"<form>AspxLogin.dwt</form>", "<p>Someone may be sharing your password</p>"}) {
        m_texts.clear();
        m_stops = 0;
        m_server.Answer(kFreePath, Ok(page));
        // At level 0 there is nothing left to fall back to, so both kinds of refusal end the same
        // way: the access denied text and one stop.
        EXPECT_EQ(RetrieveRatingsPage(m_state), 0) << page;
        EXPECT_EQ(LastText(), GetAccessDeniedText().GetString()) << page;
        EXPECT_GE(LastText().find("help@example.org"), 0u) << page;
        EXPECT_EQ(m_stops, 1) << page;
    }
    // Even the shared password page shows no message box here. The box belongs to the fallback
    // from the premium level.
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(RatingSite, ASharedLoginFallsBackForOneRefreshAndWarnsOncePerProcess)
{
    m_server.Answer(kPremiumPath, Ok("<p>Someone may be sharing your password</p>"));
    m_server.Answer(kFreePath, Ok(Canned("ratings-free.htm")));
    m_state.SubscriptionLevel = 1;
    EXPECT_EQ(RetrieveRatingsPage(m_state), 1);
    // The fallback lasts for this refresh only: the level stays 1, so the next refresh tries the
    // premium page again.
    EXPECT_EQ(m_state.SubscriptionLevel, 1);
    EXPECT_EQ(StoredLevel(), -7); // never written
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_NE(m_boxes[0].find("Temporarily falling back on free service."), std::string::npos);
    // Without this the second refresh would find the free page's time unchanged and return 0.
    m_state.LastUpdate = 0;
    EXPECT_EQ(RetrieveRatingsPage(m_state), 1);
    EXPECT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_state.SubscriptionLevel, 1);
}

TEST_F(RatingSite, CertificateErrors)
{
    struct Case {
        const char* name;
        std::string certificateHost;
        bool trustServer;
        int level;
        int stored;
    };
    const Case cases[] = {
        // A certificate for another host drops the premium level for good.
        {"another name", "ratings.example", true, 0, 0},
        // An authority the computer does not know is no reason to.
        {"an unknown authority", "", false, 1, -7},
    };
    for (const Case& c : cases) {
        // Gives each case an empty registry. Otherwise the 0 stored by the first case would be
        // read in the second, which expects that nothing was written.
        TempRegistry registry;
        qxtest::LoopbackHttpServer secure(true, c.certificateHost);
        secure.Answer(kPremiumPath, Ok(Canned("ratings-premium.htm")));
        // Both pages are available, so a result of 0 can only come from the certificate and not
        // from a missing answer.
        secure.Answer(kFreePath, Ok(Canned("ratings-free.htm")));
        SetHost(HOST_RATINGS, secure.Origin());
        // The setting is global to the process, which is why it is cleared again after the loop.
        QxSetInternetCaFile(c.trustServer ? secure.CaFile().c_str() : nullptr);
        TRatingToolState state;
        state.SubscriptionLevel = 1;
        EXPECT_EQ(RetrieveRatingsPage(state), 0) << c.name;
        EXPECT_EQ(state.SubscriptionLevel, c.level) << c.name;
        EXPECT_EQ(StoredLevel(), c.stored) << c.name;
        // The connection fails before any request is sent. This covers the free page too: it is
        // not fetched from a server whose certificate was rejected.
        EXPECT_EQ(secure.RequestCount(), 0u) << c.name;
    }
    QxSetInternetCaFile(nullptr);
}

// ---- earnings pages -------------------------------------------------------------------------------

TEST(EarningsPageText, ThePremiumSectionStartsAtTheFirstSurpriseMarker)
{
    const std::string page = Canned("earnings-premium.htm");
    CString section = "old";
    ExtractEarningsSection(1, page.c_str(), section);
    EXPECT_EQ(section.Left(3), CString("<tr"));
    EXPECT_EQ(section.Right(7), CString("/table>"));
    EXPECT_GE(section.Find("Iota Ltd"), 0);
    // The section still holds the previous result, so this also checks that a page without the
    // marker clears the output.
    ExtractEarningsSection(1, "<p>no surprises</p>", section);
    EXPECT_TRUE(section.IsEmpty());

    TRatingToolState state;
    state.Kind = RATING_TOOL_EARNINGS;
    RatingRecords records;
    ExtractEarningsSection(1, page.c_str(), section);
    // "Company" and "None Reported" lines are skipped.
    EXPECT_EQ(ParseEarningsRows(state, 1, section, records), 3);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0]->Company, CString("Alpha Corp"));
    EXPECT_EQ(records[0]->Symbol, CString("ALP"));
    EXPECT_DOUBLE_EQ(records[0]->ReportedEPS, 0.52);
    EXPECT_DOUBLE_EQ(records[0]->ConsensusEstimate, 0.48);
    EXPECT_DOUBLE_EQ(records[0]->Surprise, 0.04);
    EXPECT_EQ(records[0]->SurpriseClass, SURPRISE_POSITIVE);
    EXPECT_EQ(records[1]->Company, CString("Theta, Inc"));
    EXPECT_EQ(records[2]->SurpriseClass, SURPRISE_NEGATIVE);
}

TEST(EarningsPageText, TheFreePageJoinsItsTwoFiveColumnTables)
{
    // The report date is expected as local midnight, so the zone is fixed for the conversion.
    LocalZoneScope zone("America/New_York");
    CString section;
    ExtractEarningsSection(0, Canned("earnings-free.htm").c_str(), section);
    // For the free page the extracted section is comma-separated text and not markup, and
    // ParseEarningsRows has to be given the same level to read it that way.
    EXPECT_GE(section.Find("ALP,12/18/2026"), 0);
    EXPECT_GE(section.Find("LAM,12/18/2026"), 0);
    EXPECT_LT(section.Find("Markets"), 0);

    TRatingToolState state;
    state.Kind = RATING_TOOL_EARNINGS;
    RatingRecords records;
    // Both "Symbol" and "Ticker" headings are skipped.
    EXPECT_EQ(ParseEarningsRows(state, 0, section, records), 3);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0]->Symbol, CString("ALP"));
    EXPECT_TRUE(records[0]->Company.IsEmpty());
    EXPECT_DOUBLE_EQ(records[0]->ReportedEPS, 0.52);
    EXPECT_DOUBLE_EQ(records[0]->ConsensusEstimate, 0.48);
    // The tolerance leaves room for a surprise got by subtraction: 0.52 - 0.48 in doubles misses
    // 0.04 by a few 1e-17, which can be more than the four units in the last place that
    // EXPECT_DOUBLE_EQ allows.
    EXPECT_NEAR(records[0]->Surprise, 0.04, 1e-15);
    EXPECT_EQ(records[0]->SurpriseClass, SURPRISE_POSITIVE);
    EXPECT_EQ(records[0]->ReportDate, Local(2026, 12, 18, 0, 0));
    EXPECT_EQ(records[1]->SurpriseClass, SURPRISE_INLINE);
    EXPECT_EQ(records[2]->SurpriseClass, SURPRISE_NEGATIVE);

    // A table with two columns is not one of the five-column tables looked for, so the section
    // from before is replaced by an empty one.
    ExtractEarningsSection(0, "<table><tr><td>Symbol</td><td>Reported</td></tr></table>", section);
    EXPECT_TRUE(section.IsEmpty());
}

TEST_F(RatingSite, FreeEarningsWithoutTheirTablesStopTheUpdates)
{
    QxFixedNowScope now(Local(2026, 12, 18, 23, 0));
    m_state.Kind = RATING_TOOL_EARNINGS;
    // At the free level the address comes from the state and not from the ratings host, so the
    // path can be anything the server answers.
    m_state.FreeEarningsURL = (m_server.Origin() + "/earnings.htm").c_str();
    m_server.Answer("/earnings.htm", Ok(Canned("earnings-free.htm")));
    ASSERT_EQ(RetrieveEarningsPage(m_state), 1);
    EXPECT_GE(m_state.EarningsSection.Find("KAP"), 0);
    // The free page's time is moved by the computer's offset from UTC (New York: 5 hours back).
    EXPECT_EQ(m_state.LastUpdate, Local(2026, 12, 18, 18, 15) - 5 * 3600);
    EXPECT_EQ(m_state.IndexPageURL, m_state.FreeEarningsURL);

    m_state.LastUpdate = 0;
    // The page carries a date, so it fails on its table and not on its time, and the extraction
    // text is expected instead of the page problem text.
    m_server.Answer("/earnings.htm", Ok("<p>As\nof Dec 18, 2026</font><table><tr><td>a</td></tr></table>"));
    EXPECT_EQ(RetrieveEarningsPage(m_state), 0);
    EXPECT_EQ(LastText(), GetExtractFailedText().GetString());
    EXPECT_EQ(m_stops, 1);
}

// ---- rating scales --------------------------------------------------------------------------------

class RatingScalesFile : public WebTest {
protected:
    void SetUp() override
    {
        WebTest::SetUp();
        // The server uses its own certificate authority, so the client has to be told of it before
        // the first fetch.
        QxSetInternetCaFile(m_server.CaFile().c_str());
        SetHost(HOST_MAKER, m_server.Origin());
        // This lookup answers with the loopback server's own address and port, so a client that
        // follows it comes back to this server.
        m_server.AnswerPrefix("/IPAddresses/FileIPs.aspx?ip=0",
                              Ok("127.0.0.1:" + std::to_string(m_server.Port())));
        m_network.Route("eth0");
        // The closing slash matters: the tests append "DRS.csv" directly to this string.
        m_dir = m_registry.Folder() + "/data/";
        fs::create_directories(m_dir);
        // Held by pointer because the folder's name is known only during set-up. The folder is
        // created first, so the variable never points to a missing one.
        m_data = std::make_unique<qxtest::ScopedEnv>("QX_DATA_DIR", m_dir);
    }
    void Serve(const std::string& body)
    {
        m_server.Answer("/PatchpilotFiles/Uncompressed/DRS.csv", Ok(body));
    }
    // Counts only requests for the scales file, because the server also receives others, such as
    // the address lookup, and its total would be too high.
    size_t Fetches() const
    {
        size_t n = 0;
        for (const auto& r : m_server.Requests())
            n += r.target == "/PatchpilotFiles/Uncompressed/DRS.csv" ? 1 : 0;
        return n;
    }

    qxtest::LoopbackHttpServer m_server{true};
    FakeNetwork m_network;
    std::string m_dir;
    std::unique_ptr<qxtest::ScopedEnv> m_data;
};

TEST_F(RatingScalesFile, AMissingFileIsFetchedAndRead)
{
    Serve(Canned("update/DRS.csv"));
    CRatingScales scales;
    // Asking for the path is not a plain getter: when the file is missing it is fetched into the
    // data folder first, so LoadRatingScales finds something to read.
    EXPECT_EQ(scales.GetRatingScalesPath(), CString((m_dir + "DRS.csv").c_str()));
    scales.LoadRatingScales();
    ASSERT_EQ(scales.Entries.size(), 3u);
    EXPECT_EQ(scales.Entries[0].Name, CString("Big Broker"));
    EXPECT_EQ(scales.Entries[0].Count(), 5);
    EXPECT_EQ(scales.Entries[1].Ratings, (std::vector<CString>{"Outperform", "Perform", "Underperform"}));
    // The comma belongs to the broker's name and must not end the field.
    EXPECT_EQ(scales.Entries[2].Name, CString("Jones, Smith & Co"));
    EXPECT_EQ(Fetches(), 1u);
    // Present now: not fetched again.
    CRatingScales again;
    EXPECT_FALSE(again.GetRatingScalesPath().IsEmpty());
    EXPECT_EQ(Fetches(), 1u);
}

TEST_F(RatingScalesFile, AnEmptyFileIsFetchedOnceMoreThenGivenUp)
{
    // The file exists, so a path is returned, but it has no bytes. Presence alone is therefore not
    // enough to treat the file as usable.
    std::ofstream(m_dir + "DRS.csv").close();
    Serve(Canned("update/DRS.csv"));
    CRatingScales scales;
    ASSERT_FALSE(scales.GetRatingScalesPath().IsEmpty());
    scales.LoadRatingScales();
    EXPECT_EQ(Fetches(), 1u);
    EXPECT_EQ(scales.Entries.size(), 3u);
    EXPECT_TRUE(scales.FetchTried);

    // Empty again: this object fetched once already, so the path goes.
    std::ofstream(m_dir + "DRS.csv").close();
    scales.LoadRatingScales();
    // The count is still 1: FetchTried limits each object to one fetch, so a server that keeps
    // giving an empty file cannot cause endless fetching.
    EXPECT_EQ(Fetches(), 1u);
    EXPECT_TRUE(scales.Path.IsEmpty());
    // The empty file is deleted as well, so a later object finds it missing and can fetch it
    // afresh.
    EXPECT_FALSE(fs::exists(m_dir + "DRS.csv"));
}

TEST_F(RatingScalesFile, NoFileAnywhereGivesNoPath)
{
    // Serve is not called, so there is neither a local file nor one to fetch. Loading with the
    // empty path must then simply leave the entries empty.
    CRatingScales scales;
    EXPECT_TRUE(scales.GetRatingScalesPath().IsEmpty());
    scales.LoadRatingScales();
    EXPECT_TRUE(scales.Entries.empty());
}

} // namespace
