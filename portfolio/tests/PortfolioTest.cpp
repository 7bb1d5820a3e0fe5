/*
 * Checks a portfolio of investment groups: the mapping between list rows and investments, the
 * current position, the walk through prediction files, and the streaming, quote, message, news,
 * log and copy functions built on them. MakeGroup builds the groups from short symbol lists, and
 * most tests then compare rows, indices or file names worked out by hand. Message boxes, links,
 * file dates and the data provider are replaced by recorders or stubs, so nothing leaves the
 * process except log files in a scratch folder. Several stubs are locals or fixture members linked
 * by raw pointer, so each must be unhooked before it is destroyed.
 */
#include "portfolio/Portfolio.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/system/COMContainer.h"
#include "foundation/system/tests/EngineStubs.h"
#include "platform/core/MessageBoxHook.h"
#include "portfolio/tests/PortfolioFixtures.h"
#include "portfolio/tests/TestDispatch.h"
#include "portfolio/tests/TestFiles.h"

namespace {

// Groups "G0" expanded, "G1" collapsed and "G2" expanded.
class ThreeGroups : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A star before a symbol gives the investment a prediction file and lets it take part in
        // the cycle, a minus gives it a file but keeps it out, and no mark means no file. The
        // second argument is 1 for an expanded group.
        p.AddGroup(MakeGroup("G0", 1, {"*A", "B"}));
        p.AddGroup(MakeGroup("G1", 0, {"*C", "*D", "*E"}));
        p.AddGroup(MakeGroup("G2", 1, {"*F"}));
    }
    CZEVAPortfolioInvestment* Inv(int g, int i) { return p.GetInvestment(g, i); }
    CPortfolio p;
};

TEST_F(ThreeGroups, ListRows)
{
    // 0 G0, 1 A, 2 B, 3 totals, 4 G1 (collapsed), 5 G2, 6 F, 7 totals.
    EXPECT_EQ(p.GetListRowCount(), 8);
    // Counts as if all groups were open: six investments plus a header and a totals row for each
    // of three groups, 6 + 3 * 2 = 12. The list itself shows 4 + 1 + 3 = 8.
    EXPECT_EQ(p.GetAllRowsCount(), 12);
    struct Case {
        int row;
        int group;
        const char* symbol; // "" for none, "=" for the totals row
        int totals;
    } const cases[] = {
        {0, 0, "", 0}, {1, 0, "A", 0}, {2, 0, "B", 0}, {3, 0, "=", 1},
        {4, 1, "=", 1}, {5, 2, "", 0}, {6, 2, "F", 0}, {7, 2, "=", 1},
    };
    for (const Case& c : cases) {
        CPortfolioGroup* g = nullptr;
        CZEVAPortfolioInvestment* inv = nullptr;
        // Starts at -1 so that a call that leaves the flag unset fails the comparison.
        int totals = -1;
        ASSERT_TRUE(p.GetRowItem(c.row, &g, &inv, &totals)) << c.row;
        EXPECT_EQ(g, p.GetGroup(c.group)) << c.row;
        EXPECT_EQ(totals, c.totals) << c.row;
        if (c.symbol[0] == '=') {
            // The totals row points at the Totals record inside the group itself. The single row
            // of a collapsed group does the same, so a caller must look at the totals flag before
            // treating the result as an investment.
            EXPECT_EQ(inv, &p.GetGroup(c.group)->Totals) << c.row;
        } else if (c.symbol[0] == 0) {
            EXPECT_EQ(inv, nullptr) << c.row;
        } else {
            ASSERT_NE(inv, nullptr);
            EXPECT_EQ(inv->GetSymbol(), CString(c.symbol)) << c.row;
        }
    }
    // Rows outside 0 to 7 are refused, and the three output pointers may be null here.
    EXPECT_FALSE(p.GetRowItem(8, nullptr, nullptr, nullptr));
    EXPECT_FALSE(p.GetRowItem(-1, nullptr, nullptr, nullptr));
    // Expected header and last row for rows 0 to 8. Row 4 is a collapsed group and so both its own
    // header and its own last row; row 8 is past the end and gives -1.
    const int groupRowOf[] = {0, 0, 0, 0, 4, 5, 5, 5, -1};
    const int lastRowOf[] = {3, 3, 3, 3, 4, 7, 7, 7, -1};
    for (int row = 0; row <= 8; ++row) {
        EXPECT_EQ(p.GetGroupRowOf(row), groupRowOf[row]) << row;
        EXPECT_EQ(p.GetLastRowOf(row), lastRowOf[row]) << row;
        EXPECT_EQ(p.IsGroupRow(row) == TRUE, row == 0 || row == 4 || row == 5) << row;
    }
    EXPECT_EQ(p.GetGroupRow(p.GetGroup(2)), 5);
    EXPECT_EQ(p.GetInvestmentRow(Inv(2, 0)), 6);
    // C sits in a collapsed group, so it exists but has no row.
    EXPECT_EQ(p.GetInvestmentRow(Inv(1, 0)), -1);
    p.SetCurrentInvestment(Inv(0, 1));
    EXPECT_EQ(p.GetCurrentRow(), 2);
    EXPECT_EQ(p.GetCurrentInvestmentRow(), 2);
    // An investment in a collapsed group can still be the current one; only its row is -1.
    p.SetCurrentInvestment(Inv(1, 2));
    EXPECT_EQ(p.GetCurrentInvestmentRow(), -1);
}

TEST(Portfolio, OneGroupCollapsedAndExpanded)
{
    CPortfolio p;
    p.AddGroup(MakeGroup("G", 0, {"A", "B", "C"}));
    CPortfolioGroup* g = nullptr;
    CZEVAPortfolioInvestment* inv = nullptr;
    int totals = 0;
    ASSERT_TRUE(p.GetRowItem(0, &g, &inv, &totals));
    // Collapsed, the group's only row is its header, and that row carries the totals.
    EXPECT_EQ(inv, &p.GetGroup(0)->Totals);
    EXPECT_EQ(totals, 1);
    EXPECT_FALSE(p.GetRowItem(1, &g, &inv, &totals));
    p.ExpandAll();
    // Header, three investments and totals make five rows, with the totals in row 4.
    EXPECT_EQ(p.GetListRowCount(), 5);
    ASSERT_TRUE(p.GetRowItem(4, &g, &inv, &totals));
    EXPECT_EQ(totals, 1);
}

TEST_F(ThreeGroups, PositionsAndCounting)
{
    // 9 is no valid position here, so the checks show that FindPosition really writes both
    // outputs.
    int g = 9, i = 9;
    EXPECT_TRUE(p.FindPosition(Inv(1, 2), &g, &i));
    EXPECT_EQ(g, 1);
    EXPECT_EQ(i, 2);
    CZEVAPortfolioInvestment stranger;
    EXPECT_FALSE(p.FindPosition(&stranger, &g, &i));
    // The outputs differ by kind of failure: 0 and 0 for an unknown investment, -1 and -1 for
    // null. As 0 and 0 is also a valid position, a caller has to go by the return value.
    EXPECT_EQ(g, 0);
    EXPECT_EQ(i, 0);
    EXPECT_FALSE(p.FindPosition(nullptr, &g, &i));
    EXPECT_EQ(g, -1);
    EXPECT_EQ(i, -1);
    // The flat index runs through all groups, collapsed ones included: A 0, B 1, C 2, D 3, E 4, F
    // 5.
    EXPECT_EQ(p.GetInvestmentAt(4), Inv(1, 2));
    EXPECT_EQ(p.FindInvestmentIndex(Inv(2, 0)), 5);
    EXPECT_EQ(p.GetInvestmentAt(6), nullptr);
    EXPECT_EQ(p.GetInvestmentCount(), 6);
    CZEVAPortfolioInvestment* found = nullptr;
    // The position stands one past the investment returned last. From 3 the call returns D, at
    // index 3, and moves on to 4.
    int position = 3;
    p.GetInvestmentAfter(&found, &position);
    EXPECT_EQ(found, Inv(1, 1));
    EXPECT_EQ(position, 4);
    position = 6;
    found = nullptr;
    // At the end, 6, there is nothing more: the output stays null and the position doesn't move.
    p.GetInvestmentAfter(&found, &position);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(position, 6);
    p.GetInvestmentBefore(&found, &position);
    // Stepping back from 6, where F was the last one passed, returns E at index 4 and leaves 5,
    // again one past the investment returned.
    EXPECT_EQ(found, Inv(1, 2));
    EXPECT_EQ(position, 5);
    // The result is the index of the group that holds the investment.
    EXPECT_EQ(p.SetCurrentInvestment(Inv(2, 0)), 2);
    EXPECT_EQ(p.GetCurrentInvestmentIndex(), 0);
    // Group indices out of range are clamped: 17 to the last group, -3 to the first.
    p.SetCurrentGroup(17);
    EXPECT_EQ(p.GetCurrentGroupIndex(), 2);
    p.SetCurrentGroup(-3);
    EXPECT_EQ(p.GetCurrentGroupIndex(), 0);
}

TEST_F(ThreeGroups, PositionSettlesAfterRemovingInvestments)
{
    // At or before the current one: one step back, then back to one with a prediction file.
    p.SetCurrentInvestment(Inv(1, 1)); // D
    // Removing C makes D index 0. The step back from 1 to 0 therefore keeps D current.
    ASSERT_TRUE(p.RemoveInvestment(p.GetGroup(1), 0));
    EXPECT_EQ(p.GetCurrentGroupIndex(), 1);
    EXPECT_EQ(p.GetCurrentInvestment()->GetSymbol(), CString("D"));
    // Behind the current position nothing moves.
    ASSERT_TRUE(p.RemoveInvestment(p.GetGroup(1), 1));
    EXPECT_EQ(p.GetCurrentInvestment()->GetSymbol(), CString("D"));
    // The current investment itself, the group's last: the previous group's last one with a
    // prediction file (B has none).
    ASSERT_TRUE(p.RemoveInvestment(p.GetGroup(1), 0));
    EXPECT_EQ(p.GetCurrentGroupIndex(), 0);
    // G1 is now empty, so the search goes back into G0, passes B for want of a file and ends at A,
    // position (0, 0).
    EXPECT_EQ(p.GetCurrentInvestmentIndex(), 0);
    // Removing from an empty group or from a null group is refused.
    EXPECT_FALSE(p.RemoveInvestment(p.GetGroup(1), 0));
    EXPECT_FALSE(p.RemoveInvestment(nullptr, 0));
}

TEST_F(ThreeGroups, PositionSettlesAfterRemovingGroups)
{
    // The current group, the last one: the new last group's last investment with a file.
    p.SetCurrentInvestment(Inv(2, 0));
    ASSERT_TRUE(p.RemoveGroup(2, TRUE));
    // With F's group gone, G1 is the last group, and E is its last investment with a file.
    EXPECT_EQ(p.GetCurrentGroupIndex(), 1);
    EXPECT_EQ(p.GetCurrentInvestment()->GetSymbol(), CString("E"));
    // An earlier group: the position moves to the last group too, and indices follow.
    p.SetCurrentInvestment(Inv(1, 0));
    ASSERT_TRUE(p.RemoveGroup(0, TRUE));
    EXPECT_EQ(p.GroupCount, 1);
    // The former G1 moves up to place 0, and its stored Index has to follow.
    EXPECT_EQ(p.GetGroup(0)->Index, 0);
    EXPECT_EQ(p.GetCurrentGroupIndex(), 0);
    EXPECT_EQ(p.GetCurrentInvestment()->GetSymbol(), CString("E"));
    // A group behind the current one changes nothing.
    p.AddGroup(MakeGroup("G9", 1, {"*Z"}));
    p.SetCurrentInvestment(Inv(0, 1));
    ASSERT_TRUE(p.RemoveGroup(1, TRUE));
    EXPECT_EQ(p.GetCurrentInvestment()->GetSymbol(), CString("D"));
    // Only one group is left, so index 1 no longer exists.
    EXPECT_FALSE(p.RemoveGroup(1, TRUE));
    // The only group: (0, 0).
    ASSERT_TRUE(p.RemoveGroup(0, TRUE));
    EXPECT_EQ(p.GetCurrentGroupIndex(), 0);
    EXPECT_EQ(p.GetCurrentInvestmentIndex(), 0);
    // Position (0, 0) is also what an empty portfolio reports, so the null group is what tells the
    // two apart.
    EXPECT_EQ(p.GetCurrentGroup(), nullptr);
}

TEST(Portfolio, GroupsAddInsertAndEnsure)
{
    CPortfolio p;
    int created = 0;
    // Asked not to create, EnsureGroup fails on an empty portfolio; with 1 it adds a first group
    // and reports that in created.
    EXPECT_FALSE(p.EnsureGroup(&created, 0));
    EXPECT_TRUE(p.EnsureGroup(&created, 1));
    EXPECT_EQ(created, 1);
    CPortfolioGroup* first = p.GetGroup(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Name, CString("Portfolio Group 1"));
    EXPECT_EQ(first->UpdatePeriod.GetTotalSeconds(), 900);
    EXPECT_TRUE(first->IsExpanded());
    // The period of the current group in milliseconds: 900 s * 1000.
    EXPECT_EQ(p.GetUpdatePeriodMs(), 900000);
    EXPECT_EQ(p.AddGroup(nullptr), -1);
    auto* front = new CPortfolioGroup();
    // Insert positions are clamped: -4 goes to the front and 10 to the end, here index 2. Groups
    // behind the new one have their Index raised.
    EXPECT_EQ(p.InsertGroup(front, -4), 0);
    EXPECT_EQ(front->Index, 0);
    EXPECT_EQ(first->Index, 1);
    auto* back = new CPortfolioGroup();
    EXPECT_EQ(p.InsertGroup(back, 10), 2);
    EXPECT_EQ(back->Index, 2);
    back->Name = "Portfolio Group 1";
    EXPECT_TRUE(p.HasGroupNamed(first));
    // 3,000,000 s would be 3,000,000,000 ms, more than the 2,147,483,647 an int can hold, so the
    // result stops at INT_MAX.
    front->UpdatePeriod = CTimeSpan(3000000); // 3e9 ms: kept within an int
    p.SetCurrentGroup(0);
    EXPECT_EQ(p.GetUpdatePeriodMs(), INT_MAX);
    p.SortGroupsByName(1);
    EXPECT_EQ(p.GetGroup(2), front);
    // After sorting by name a group's Index may differ from its place: front stands at 2 but still
    // says 0.
    EXPECT_EQ(front->Index, 0); // names sort, indices stay
    CPortfolio empty;
    // Without any group the period falls back to 300000 ms, five minutes.
    EXPECT_EQ(empty.GetUpdatePeriodMs(), 300000);
}

// The cycle through the prediction files: which file comes next from where.
TEST(Portfolio, PredictionFileCycle)
{
    struct Case {
        // The two functions walk differently. GetNextPredictionFile takes only cycling investments
        // in expanded groups and wraps round to the start. GetNextPredictionFileAfter takes
        // whatever has a file, also inactive ones and those in collapsed groups, and stops at the
        // end. In the fourth case the first skips B and C and finds D, while the second finds B.
        const char* name;
        std::vector<std::vector<std::string>> groups; // a group whose first entry is "collapsed" is collapsed
        int currentGroup, currentIndex;
        const char* next;       // GetNextPredictionFile
        const char* nextAfter;  // GetNextPredictionFileAfter
    } const cases[] = {
        {"none cycling", {{"-A", "-B"}}, 0, 0, "", "/files/B.zpf"},
        {"one cycling, not current", {{"-A", "*B", "-C"}}, 0, 2, "/files/B.zpf", ""},
        {"collapsed groups are skipped", {{"*A"}, {"collapsed", "*B"}, {"*C"}}, 0, 0, "/files/C.zpf", "/files/B.zpf"},
        {"inactive and fileless skipped", {{"*A", "-B", "C", "*D"}}, 0, 0, "/files/D.zpf", "/files/B.zpf"},
        {"from the last back to the first", {{"*A", "*B"}}, 0, 1, "/files/A.zpf", ""},
    };
    for (const Case& c : cases) {
        CPortfolio p;
        for (const auto& symbols : c.groups) {
            // The word "collapsed" is a marker for the group, not a symbol, so it is dropped from
            // the list before the group is built.
            const bool collapsed = !symbols.empty() && symbols[0] == "collapsed";
            std::vector<std::string> rest(symbols.begin() + (collapsed ? 1 : 0), symbols.end());
            p.AddGroup(MakeGroup("G", collapsed ? 0 : 1, rest));
        }
        p.SetCurrentGroup(c.currentGroup);
        p.SetCurrentInvestmentIndex(c.currentIndex);
        EXPECT_EQ(p.GetNextPredictionFile(0), CString(c.next)) << c.name;
        // Looking ahead with 0 must not move the current position; the call below relies on
        // starting from the same place.
        EXPECT_EQ(p.GetCurrentGroupIndex(), c.currentGroup) << c.name;
        EXPECT_EQ(p.GetCurrentInvestmentIndex(), c.currentIndex) << c.name;
        EXPECT_EQ(p.GetNextPredictionFileAfter(0), CString(c.nextAfter)) << c.name;
    }
}

TEST(Portfolio, PredictionFileWalk)
{
    CPortfolio p;
    p.AddGroup(MakeGroup("G0", 1, {"A", "*B"}));
    // An empty group between the others, which the walk has to step over.
    p.AddGroup(MakeGroup("G1", 1, {}));
    p.AddGroup(MakeGroup("G2", 0, {"*C", "D"}));
    int g = -1, i = -1;
    // Finds B at (0, 1), as A has no file, and makes it the current position, which the checks
    // below rely on.
    EXPECT_EQ(p.GetFirstPredictionFile(1, &g, &i), CString("/files/B.zpf"));
    EXPECT_EQ(g, 0);
    EXPECT_EQ(i, 1);
    EXPECT_TRUE(p.IsAtFirstPredictionFile());
    EXPECT_FALSE(p.IsAtLastPredictionFile());
    // Goes from (0, 1) over the empty G1 to C at (2, 0). A collapsed group is no obstacle to this
    // walk.
    EXPECT_EQ(p.GetNextPredictionFileAfter(1), CString("/files/C.zpf"));
    EXPECT_EQ(p.GetCurrentGroupIndex(), 2);
    EXPECT_TRUE(p.IsAtLastPredictionFile());
    EXPECT_EQ(p.GetNextPredictionFileAfter(1), CString()); // no wrap-around
    // Works because the failed step before it left the position on C.
    EXPECT_EQ(p.GetPreviousPredictionFile(1), CString("/files/B.zpf"));
    EXPECT_EQ(p.GetPreviousPredictionFile(1), CString());
    EXPECT_EQ(p.GetLastPredictionFile(0), CString("/files/C.zpf"));
    p.GetLastPredictionPosition(&g, &i);
    EXPECT_EQ(g, 2);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(p.CountCycling(), 1); // C is in a collapsed group
    // The current file: from the current group on, the first group with investments.
    p.SetCurrentGroup(1);
    p.SetCurrentInvestmentIndex(5);
    EXPECT_EQ(p.GetCurrentPredictionFile(0), CString("/files/C.zpf"));
    EXPECT_EQ(p.GetCurrentGroupIndex(), 2);
    EXPECT_EQ(p.GetCurrentInvestmentIndex(), 0);
    CPortfolio none;
    none.AddGroup(MakeGroup("G", 1, {"A"}));
    // With no file anywhere the position is -1, and both the first and the last test answer true,
    // so a loop that ends on either of them stops at once.
    none.GetLastPredictionPosition(&g, &i);
    EXPECT_EQ(g, -1);
    EXPECT_TRUE(none.IsAtLastPredictionFile());
    EXPECT_TRUE(none.IsAtFirstPredictionFile());
}

TEST(Portfolio, FindOrAddInvestment)
{
    CPortfolio p;
    CZEVAPortfolioInvestment* inv = nullptr;
    int row = 7;
    // With the create argument at 0 a missing investment is not added, and the row, set to 7
    // before, becomes -1.
    EXPECT_FALSE(p.FindOrAddInvestment(&inv, &row, "XYZ", "/f/x.zpf", "/d/", 0, nullptr));
    EXPECT_EQ(row, -1);
    ASSERT_TRUE(p.FindOrAddInvestment(&inv, &row, "XYZ", "/f/x.zpf", "/d/", 1, nullptr));
    ASSERT_NE(inv, nullptr);
    // Adding to an empty portfolio creates the group as well, and the new investment becomes the
    // current one.
    EXPECT_EQ(p.GroupCount, 1);
    EXPECT_EQ(inv->GetSymbol(), CString("XYZ"));
    EXPECT_EQ(inv->DataLocation, CString("/d/"));
    EXPECT_EQ(p.GetCurrentInvestment(), inv);
    // All three equal (in any case): found, nothing handed back.
    p.GetGroup(0)->SetExpanded(1);
    // A null output beside a true result means that the very same investment is there already. A
    // caller that needs it can't take it from this pointer.
    CZEVAPortfolioInvestment* untouched = nullptr;
    EXPECT_TRUE(p.FindOrAddInvestment(&untouched, &row, "xyz", "/F/X.zpf", "/D/", 0, nullptr));
    EXPECT_EQ(untouched, nullptr);
    // The group header is row 0, so its first investment is in row 1. That holds only while the
    // group is expanded.
    EXPECT_EQ(row, 1);
    // Symbol and data path equal: the candidate.
    CZEVAPortfolioInvestment* candidate = nullptr;
    // Only the prediction file differs here. The investment comes back through the pointer, so the
    // caller can tell this case from a full match.
    EXPECT_TRUE(p.FindOrAddInvestment(&candidate, &row, "XYZ", "/other.zpf", "/d/", 0, nullptr));
    EXPECT_EQ(candidate, inv);
}

// A data provider that never connects. Its answers come from fields a test can change, and each
// streaming call is written down for later checks.
struct StreamingTickerbook : TestDispatch<enginestubs::StubTickerbook<>> {
    int maximum = 50;
    LONG loggedIn = 1, available = 1;
    std::vector<std::string> streamed;
    std::vector<std::string> changed;
    // provider starts at -1, which shows that no call has named one yet.
    int cleared = 0, stopped = 0, provider = -1, proxyPort = 0;
    // The comma expression first stores the answer and then returns S_OK, in one statement.
    STDMETHODIMP get_IsRealTimeData(LONG* out) override { return *out = 1, S_OK; }
    STDMETHODIMP get_MaxSymbolsAllowed(int* out) override { return *out = maximum, S_OK; }
    STDMETHODIMP get_DataProviderAvailable(int, LONG* out) override { return *out = available, S_OK; }
    STDMETHODIMP get_IsDataProviderLoggedIn(int, LONG* out) override { return *out = loggedIn, S_OK; }
    STDMETHODIMP StreamData(int type, BSTR symbols, LONG, int port, BSTR, LONG* success) override
    {
        provider = type;
        proxyPort = port;
        // The BSTR is read as narrow characters, not wide ones, and a null list is recorded as an
        // empty string.
        streamed.push_back(symbols ? reinterpret_cast<const char*>(symbols) : "");
        *success = 1;
        return S_OK;
    }
    STDMETHODIMP ChangeStreamingSymbols(int, BSTR symbols) override
    {
        changed.push_back(reinterpret_cast<const char*>(symbols));
        return S_OK;
    }
    STDMETHODIMP ClearStreamingSymbols(int type) override
    {
        provider = type;
        ++cleared;
        return S_OK;
    }
    STDMETHODIMP StopStreaming(int) override { return ++stopped, S_OK; }
};

// Hands out the same settings by pointer and by value, so the port is the same whichever way the
// portfolio asks.
struct ProxyManager : IInvestmentProgramManager {
    int GetMaxQuotes() const override { return 1000; }
    stConnectionParams* GetRetrievalSettings() override { return &proxy; }
    TProxySettings GetProxySettings() const override { return proxy; }
    stConnectionParams proxy;
};

class Streaming : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The container gets a raw pointer to a fixture member that it doesn't own.
        engines.m_pTickerbook = &book;
        p.Engines = &engines;
    }
    void TearDown() override
    {
        // The groups go first, while the provider is still linked; then the link is cut, so that
        // the container doesn't hold the book when it is destroyed.
        p.Clear(0);
        engines.m_pTickerbook = nullptr;
    }
    StreamingTickerbook book;
    CCOMContainer engines;
    CPortfolio p;
};

TEST_F(Streaming, ArchiveGroupsAndRepeatsAreLeftOut)
{
    // IBM is sent once. "A,B" would break the comma-separated list, and the empty symbol and the
    // one with a space are dropped too.
    p.AddGroup(MakeGroup("Watch", 1, {"IBM", "MSFT", "IBM", "A,B", "", "BAD SYM"}));
    p.AddGroup(MakeGroup("Archive", 1, {"OLD1"}));
    // The word archive counts anywhere in the name and in any case, so "My archive 2" and
    // "ARCHIVED" are left out as well.
    p.AddGroup(MakeGroup("My archive 2", 0, {"OLD2"}));
    p.AddGroup(MakeGroup("ARCHIVED", 1, {"OLD3"}));
    CPortfolioGroup* cash = MakeGroup("Cash", 1, {"CASH", "GE"});
    // Kind 1 marks a cash account. Only this entry is dropped; GE in the same group is still
    // streamed.
    cash->GetInvestment(0)->Kind = 1;
    p.AddGroup(cash);
    ScopedMessageBoxRecorder boxes;
    ProxyManager manager;
    manager.proxy.m_nProxyPort = 3128;
    p.SetProgramManager(&manager);
    p.UpdateStreamingSymbols();
    ASSERT_EQ(book.streamed.size(), 1u);
    EXPECT_EQ(book.streamed[0], "IBM,MSFT,GE");
    EXPECT_EQ(book.provider, 1);
    // The port travels from the manager into the portfolio's own Proxy and on to the StreamData
    // call.
    EXPECT_EQ(book.proxyPort, 3128);
    EXPECT_EQ(p.Proxy.m_nProxyPort, 3128);
    // The manager is a local object, so the portfolio must let go of it before the test ends.
    p.SetProgramManager(nullptr);
    EXPECT_EQ(boxes.Count(), 0u);
    // Without symbols the list is cleared.
    p.RemoveAllGroups();
    // With the provider no longer available the call names provider 0, where it named 1 before.
    book.available = 0;
    p.UpdateStreamingSymbols();
    EXPECT_EQ(book.cleared, 1);
    EXPECT_EQ(book.provider, 0);
}

TEST_F(Streaming, WarnsNearTheProvidersLimit)
{
    // The limit is 50. 45 symbols pass in silence and 46 bring the warning, so these two counts
    // pin the edge from both sides.
    for (int count : {45, 46}) {
        p.RemoveAllGroups();
        std::vector<std::string> symbols;
        // Builds names that don't repeat, such as SAA for 0 and SBA for 26, because repeats would
        // be dropped and the count would come out too low.
        for (int i = 0; i < count; ++i) symbols.push_back(std::string("S") + char('A' + i / 26) + char('A' + i % 26));
        p.AddGroup(MakeGroup("G", 1, symbols));
        ScopedMessageBoxRecorder boxes;
        p.UpdateStreamingSymbols();
        if (count == 45) {
            EXPECT_EQ(boxes.Count(), 0u);
            continue;
        }
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text,
                  CString("Max Streaming Symbols almost reached\nCurrently at 46, Max allowed is 50\nPlease move excess "
                          "to an 'Archive' group\notherwise some symbols may not stream"));
        EXPECT_EQ(boxes.Calls()[0].type & 0x1000000u, 0x1000000u);
    }
}

TEST_F(Streaming, ClearKeepsTheCurrentSymbolAndReplaceSwapsIt)
{
    p.AddGroup(MakeGroup("G", 1, {"*IBM"}));
    // A second container sharing the same provider stub, to be passed to ReplaceCurrentSymbol.
    CCOMContainer loaded;
    loaded.m_pTickerbook = &book;
    // Empties the streaming list and then sends the current symbol again by itself, so IBM goes on
    // streaming although all groups are removed.
    p.Clear(1);
    EXPECT_EQ(book.cleared, 1);
    ASSERT_EQ(book.changed.size(), 1u);
    EXPECT_EQ(book.changed[0], "IBM");
    EXPECT_EQ(p.GroupCount, 0);
    p.StopStreaming();
    EXPECT_EQ(book.stopped, 1);
    // After Clear there is no current investment, hence no symbol to put in.
    EXPECT_FALSE(p.ReplaceCurrentSymbol(&loaded));
    // Unhooked because book belongs to the fixture and loaded is destroyed first.
    loaded.m_pTickerbook = nullptr;
}

TEST(Portfolio, ApplyQuoteMarksTheChangedRows)
{
    CPortfolio p;
    p.AddGroup(MakeGroup("G0", 1, {"AAA", "X", "AAA"}));   // rows 0, 1-3, 4
    p.AddGroup(MakeGroup("G1", 0, {"AAA"}));                // row 5
    p.AddGroup(MakeGroup("G2", 1, {"Y", "AAA", "AAA"}));   // rows 6, 7-9, 10
    p.GetInvestment(2, 2)->Kind = 1;                        // a cash account never matches
    TFinancialQuote quote;
    quote.Symbol = CString("AAA");
    quote.Last = 12.5f;
    quote.QuoteSource = 1;
    quote.QuoteTime.Set(CTimeEx(CTime(kMondayMorning)));
    // The run flag is passed by address; a value of 0 there makes the call do nothing.
    const int run = 1, option = 0;
    std::vector<int> rows;
    // Four investments take the quote, but only three have a row: 1 and 3 in G0 and 8 in G2. The
    // AAA in the collapsed G1 is updated without being counted.
    EXPECT_EQ(p.ApplyQuote(&run, &quote, rows, &option), 3);
    ASSERT_GE(rows.size(), 4u);
    EXPECT_EQ(rows[0], 1);
    EXPECT_EQ(rows[1], 3);
    EXPECT_EQ(rows[2], 8);
    // The call sizes the vector itself and ends the list with -1, so readers must stop there and
    // not at rows.size().
    EXPECT_EQ(rows[3], -1);
    EXPECT_FLOAT_EQ(p.GetInvestment(1, 0)->LastPrice, 12.5f); // collapsed: updated, not listed
    EXPECT_FLOAT_EQ(p.GetInvestment(2, 2)->LastPrice, 0);
    EXPECT_EQ(p.GetInvestment(0, 0)->QuoteCount, 1);
    // The busy mark set on a row must be cleared again by the time the call returns.
    EXPECT_EQ(p.GetInvestment(0, 0)->RowBusy, 0);
    // The same quote again is not new.
    EXPECT_EQ(p.ApplyQuote(&run, &quote, rows, &option), 0);
    // The -1 now comes first. Whatever stands behind it doesn't belong to this result.
    EXPECT_EQ(rows[0], -1);
    // A fundamentals-only quote updates the record without filing a quote.
    TFinancialQuote fundamentals = quote;
    fundamentals.FundamentalsFlag = 1;
    fundamentals.Week52High = 30;
    EXPECT_EQ(p.ApplyQuote(&run, &fundamentals, rows, &option), 3);
    EXPECT_FLOAT_EQ(p.GetInvestment(0, 0)->Week52High, 30);
    // Still 1: the high was taken over, but no entry was added to the history.
    EXPECT_EQ(p.GetInvestment(0, 0)->QuoteCount, 1);
    // A stopped run changes nothing.
    const int stopped = 0;
    // A changed price, so that the quote would have an effect if the run flag didn't stop it.
    quote.Last = 13;
    EXPECT_EQ(p.ApplyQuote(&stopped, &quote, rows, &option), 0);
    EXPECT_FLOAT_EQ(p.GetInvestment(0, 0)->LastPrice, 12.5f);
    CPortfolio empty;
    EXPECT_EQ(empty.ApplyQuote(&run, &quote, rows, &option), 0);
    EXPECT_EQ(rows[0], -1);
}

TEST(Portfolio, CollectSymbolsAndExports)
{
    CPortfolio p;
    p.AddGroup(MakeGroup("G0", 1, {"B", "A"}));
    p.AddGroup(MakeGroup("G1", 1, {"B", "a"}));
    std::vector<CString> list;
    p.CollectSymbols(list);
    // Repeated symbols are merged in exact case: B appears once, while A and a stay apart.
    // Capitals sort first, which gives A, B, a.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], CString("A"));
    EXPECT_EQ(list[1], CString("B"));
    EXPECT_EQ(list[2], CString("a"));
    AddFixtureTransaction(*p.GetInvestment(0, 0), kActionBuyLong, 1, 1, 0, 0);
    AddFixtureTransaction(*p.GetInvestment(1, 1), kActionBuyLong, 2, 1, 0, 0);
    AddFixtureTransaction(*p.GetInvestment(1, 1), kActionSellLong, 2, 2, 0, 1);
    TGroupTransaction records[8];
    // capacity is both input and output: the room in the buffer going in, the number of records
    // written coming out. It has to be set again before each call.
    int capacity = 8;
    EXPECT_TRUE(p.CopyTransactions(records, &capacity, nullptr, 0));
    EXPECT_EQ(capacity, 3);
    // Records follow group order: the one of G0 is at 0, and those of G1 start at 1.
    EXPECT_EQ(records[1].GroupName, CString("G1"));
    // Lists the groups to leave out by index. Without G0's single record two remain.
    const int skip[] = {0};
    capacity = 8;
    EXPECT_TRUE(p.CopyTransactions(records, &capacity, skip, 1));
    EXPECT_EQ(capacity, 2);
    // Room for two of three records: the copy stops at the limit and still reports success, so a
    // full buffer may mean that more exist.
    capacity = 2;
    EXPECT_TRUE(p.CopyTransactions(records, &capacity, nullptr, 0));
    EXPECT_EQ(capacity, 2);
    EXPECT_EQ(p.CountTransactions(), 3);
    // The buy and sell of 2 shares make one trade and the open buy of 1 share another, so three
    // transactions give two trades.
    EXPECT_EQ(p.CountTrades(), 2);
    CPortfolio empty;
    capacity = 8;
    // With nothing to copy the call fails and sets the capacity to 0, even though the buffer is
    // null.
    EXPECT_FALSE(empty.CopyTrades(nullptr, &capacity, nullptr, 0));
    EXPECT_EQ(capacity, 0);
}

TEST(Portfolio, InvestmentMessagesAreLoggedOrShown)
{
    ScratchFolder scratch("portmsg");
    struct Shown {
        MessageBoxCall call;
        int countdown;
        CString remember;
    };
    std::vector<Shown> shown;
    // Each case gets a new portfolio with one group, whose log writes to the scratch folder when
    // logging is 1.
    auto makePortfolio = [&](CPortfolio& p, int logging) {
        CPortfolioGroup* g = MakeGroup("G", 1, {"*IBM"});
        g->LogEnabled = logging;
        g->Log.Folder = (scratch.Path() + "/").c_str();
        g->Log.FileType = kLogText;
        p.AddGroup(g);
        // Stands in for the message box: it records the call and answers IDOK, so no test waits
        // for a user.
        p.MessageShower = [&](const MessageBoxCall& call, int countdown, const CString& remember) {
            shown.push_back({call, countdown, remember});
            return IDOK;
        };
    };
    TPortfolioMessage m;
    m.Text = "Training finished";
    m.Symbol = "IBM";
    m.PredictionFile = "/files/IBM.zpf";
    m.LogOnly = 1;
    {
        CPortfolio p;
        makePortfolio(p, 1);
        EXPECT_EQ(p.ShowInvestmentMessage(&m), IDOK);
        EXPECT_TRUE(shown.empty());
        // The entry must have left the log's queue by the time the call returns.
        EXPECT_EQ(p.GetGroup(0)->Log.QueueLength(), 0);
    }
    // Logging off: shown by the show policy.
    struct Case {
        // Of the combinations tried, policy 0 shows even a log-only message, policy 1 shows it
        // unless it is log-only, and policy 2 doesn't show it.
        int policy, logOnly;
        bool shows;
    } const cases[] = {{0, 1, true}, {1, 0, true}, {1, 1, false}, {2, 0, false}};
    for (const Case& c : cases) {
        shown.clear();
        CPortfolio p;
        makePortfolio(p, 0);
        m.ShowPolicy = c.policy;
        m.LogOnly = c.logOnly;
        m.Style = MB_YESNO;
        p.ShowInvestmentMessage(&m);
        // Must stop the test on a mismatch, because the lines below read shown[0].
        ASSERT_EQ(shown.size(), c.shows ? 1u : 0u) << c.policy << " " << c.logOnly;
        if (!c.shows) continue;
        EXPECT_EQ(shown[0].call.caption, CString("ZEVA: Message for IBM"));
        // The message's own style is kept, and the system-modal flag is added to it.
        EXPECT_EQ(shown[0].call.type, MB_YESNO | MB_SYSTEMMODAL);
        // A log-only message that is shown after all counts down from 55, others from 300.
        EXPECT_EQ(shown[0].countdown, c.logOnly ? 55 : 300);
    }
    // A null message gives 0, also in a portfolio without groups.
    EXPECT_EQ(CPortfolio().ShowInvestmentMessage(nullptr), 0);
}

TEST(Portfolio, NewsOpensWebLinksOnly)
{
    CPortfolio p;
    p.AddGroup(MakeGroup("G", 1, {"A", "B", "C", "D"}));
    // A and C should open, as the scheme may be in any case. B's link is no web link, and D is
    // flagged as read.
    p.GetInvestment(0, 0)->LatestNews.m_Link = "https://news.example/a";
    p.GetInvestment(0, 1)->LatestNews.m_Link = "file:///etc/passwd";
    p.GetInvestment(0, 2)->LatestNews.m_Link = "HTTP://news.example/c";
    p.GetInvestment(0, 3)->LatestNews.m_Link = "http://news.example/d";
    p.GetInvestment(0, 3)->LatestNews.m_Flag = 1; // read already
    std::vector<CString> opened;
    // Records the link in place of opening it and reports success.
    p.LinkOpener = [&](const CString& link) {
        opened.push_back(link);
        return TRUE;
    };
    EXPECT_TRUE(p.HasUnflaggedNews());
    EXPECT_TRUE(p.OpenNews(0));
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], CString("https://news.example/a"));
    EXPECT_EQ(opened[1], CString("HTTP://news.example/c"));
    // B's file link was never opened, yet it doesn't count as news still waiting.
    EXPECT_FALSE(p.HasUnflaggedNews());
    EXPECT_FALSE(p.OpenNews(0));
}

TEST(Portfolio, DownloadLogQuotesCommasInCsvOnly)
{
    ScratchFolder scratch("portdl");
    for (int type : {kLogCsv, kLogText}) {
        CPortfolio p;
        StreamingTickerbook book;
        CCOMContainer engines;
        engines.m_pTickerbook = &book;
        p.Engines = &engines;
        CPortfolioGroup* g = MakeGroup("G", 1, {"ACME"});
        g->LogEnabled = 1;
        g->Log.Folder = (scratch.Path() + "/").c_str();
        g->Log.FileType = type;
        g->Log.OverwriteEveryTime = 1;
        p.AddGroup(g);
        CZEVAPortfolioInvestment* inv = p.GetInvestment(0, 0);
        // The comma in the name is the point of the test: in a CSV line it would split the field
        // unless the name is quoted.
        inv->Name = "Acme, Inc";
        inv->DataLocation = "/data/";
        // Replaces the look into the data file. The date returned here is the one that appears in
        // the log text as 11/20/23.
        p.DataFileDate = [](CZEVAPortfolioInvestment&, int* hasTimes, LONGLONG* last) {
            *hasTimes = 0;
            *last = kMondayMorning;
            return TRUE;
        };
        EXPECT_TRUE(p.LogDownloadResult(inv));
        int quoted = 0, plain = 0;
        // Searches all files in the folder, so the test doesn't depend on the log's file name.
        // Each match adds 1 to its count.
        for (const auto& entry : std::filesystem::directory_iterator(scratch.Path())) {
            const std::string text = ReadAll(entry.path().string());
            quoted += text.find("Downloading Successful for \"Acme, Inc\" /data/") != std::string::npos;
            plain += text.find("Downloading Successful for Acme, Inc /data/ Data Updated to 11/20/23") != std::string::npos;
        }
        EXPECT_EQ(quoted, type == kLogCsv ? 1 : 0) << type;
        EXPECT_EQ(plain, type == kLogCsv ? 0 : 1) << type;
        // Without the log switched on, or without a date, nothing is logged.
        g->LogEnabled = 0;
        EXPECT_FALSE(p.LogDownloadResult(inv));
        // Logging is on again, so the refusal below can only come from the missing date.
        g->LogEnabled = 1;
        p.DataFileDate = [](CZEVAPortfolioInvestment&, int*, LONGLONG*) { return FALSE; };
        EXPECT_FALSE(p.LogDownloadResult(inv));
        // book and engines are declared after p and so are destroyed before it. The groups are
        // cleared while both still exist.
        p.Clear(0);
        engines.m_pTickerbook = nullptr;
        // Empties the folder, so that the next round doesn't count this round's log file.
        std::filesystem::remove_all(scratch.Path());
        std::filesystem::create_directory(scratch.Path());
    }
}

TEST(Portfolio, CurrentOrNeighbourAndHoldingLimit)
{
    CPortfolio p;
    p.AddGroup(MakeGroup("G0", 1, {"*X", "*Y"}));
    p.AddGroup(MakeGroup("G1", 0, {"*X"}));
    p.AddGroup(MakeGroup("G2", 1, {"*Z", "*X"}));
    // Gives each investment the same data path. The inner loop ends when GetInvestment returns
    // null past the last index.
    for (int g = 0; g < 3; ++g)
        for (int i = 0; CZEVAPortfolioInvestment* inv = p.GetInvestment(g, i); ++i) inv->DataLocation = "/d/";
    p.SetCurrentInvestment(p.GetInvestment(2, 0));
    // Before the current position first, going backwards, in expanded groups only.
    EXPECT_EQ(p.FindCurrentOrNeighbour("X", "/d/"), p.GetInvestment(0, 0));
    // The current investment itself is found when both symbol and data path match; another path
    // alone is enough to miss.
    EXPECT_EQ(p.FindCurrentOrNeighbour("Z", "/d/"), p.GetInvestment(2, 0));
    EXPECT_EQ(p.FindCurrentOrNeighbour("Z", "/e/"), nullptr);
    // With X in G0 inactive the backward search finds nothing, since the X in G1 is in a collapsed
    // group. It then turns forward and reaches (2, 1).
    p.GetInvestment(0, 0)->Active = 0;
    EXPECT_EQ(p.FindCurrentOrNeighbour("X", "/d/"), p.GetInvestment(2, 1));
    EXPECT_EQ(p.FindCurrentOrNeighbour("x", "/d/"), nullptr); // exact case

    // 0 is refused, while 5 is accepted and stored in the current investment's trade results. A
    // portfolio without a current investment refuses 5 as well.
    EXPECT_FALSE(p.SetHoldingLimit(0));
    EXPECT_TRUE(p.SetHoldingLimit(5));
    EXPECT_EQ(p.GetCurrentInvestment()->TradeSysResults.HoldingLimit, 5);
    EXPECT_FALSE(p.SetHoldingLimit(7));
    EXPECT_FALSE(CPortfolio().SetHoldingLimit(5));

    EXPECT_FALSE(p.UpdateAlertFlags());
    // This investment is in a collapsed group, and its alert still counts.
    p.GetInvestment(1, 0)->AlertState = 2;
    EXPECT_TRUE(p.UpdateAlertFlags());
}

TEST(Portfolio, CopiesKeepTheirOwnLinks)
{
    CPortfolio source;
    source.AddGroup(MakeGroup("G0", 1, {"*A"}));
    source.AddGroup(MakeGroup("G1", 0, {"B", "C"}));
    source.SetCurrentGroup(1);
    source.SetCurrentInvestmentIndex(1);
    source.Proxy.m_nProxyPort = 8080;
    CCOMContainer mine, theirs;
    source.Engines = &theirs;
    CPortfolio copy;
    copy.Engines = &mine;
    // Assignment copies groups, position and proxy settings but leaves the target's own Engines
    // link in place.
    copy = source;
    EXPECT_EQ(copy.Engines, &mine);
    EXPECT_EQ(copy.GroupCount, 2);
    EXPECT_EQ(copy.GetInvestmentCount(), 3);
    // The investments are copied, not shared, so either portfolio can be changed or destroyed
    // without touching the other.
    EXPECT_NE(copy.GetInvestment(1, 1), source.GetInvestment(1, 1));
    EXPECT_EQ(copy.GetInvestment(1, 1)->GetSymbol(), CString("C"));
    EXPECT_EQ(copy.GetGroup(1)->Index, 1);
    EXPECT_EQ(copy.GetCurrentGroupIndex(), 1);
    EXPECT_EQ(copy.Proxy.m_nProxyPort, 8080);
    CPortfolio constructed(source);
    // Copy construction differs from assignment: a new portfolio has no link of its own and takes
    // over the source's.
    EXPECT_EQ(constructed.Engines, &theirs);
    EXPECT_TRUE(constructed.HasInvestments());
    // source is declared before the two containers and so outlives them. The links are cut here,
    // before any of these objects is destroyed.
    copy.Engines = nullptr;
    constructed.Engines = nullptr;
    source.Engines = nullptr;
}

} // namespace
