/*
 * Merges an update file B into an existing file A and checks both the result code and the full
 * text of A afterwards. Closes are built from a different base for each file, so the merged text
 * shows which file a line came from. A merge that is refused or finds nothing new has to leave A
 * as it was.
 */
#include "servers/fetchlink/MergeCsvDataFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "servers/fetchlink/tests/FetchlinkTestSupport.h"

namespace {

using fltest::ReadText;
using fltest::WriteText;

// Daily lines "2025-01-DD,<close>" for the days given, in that order.
std::string Daily(const std::vector<int>& days, int closeBase = 100, const char* header = "Date,Close")
{
    std::string text = std::string(header) + "\r\n";
    for (int d : days) {
        char line[64];
        // The close encodes source and day: day 10 is 110 with the default base and 210 with base
        // 200.
        std::snprintf(line, sizeof line, "2025-01-%02d,%d\r\n", d, closeBase + d);
        text += line;
    }
    return text;
}

// Both ends are included; a start after the end gives an empty list.
std::vector<int> Range(int from, int to)
{
    std::vector<int> v;
    for (int d = from; d <= to; ++d)
        v.push_back(d);
    return v;
}

// Works on its own copy, so the caller's list keeps its order.
std::vector<int> Reversed(std::vector<int> v)
{
    std::reverse(v.begin(), v.end());
    return v;
}

// A is the file merged into and rewritten; B holds the update and is only read from.
class MergeCsvDataFilesTest : public ::testing::Test {
protected:
    std::string A() const { return m_dir.File("A.csv"); }
    std::string B() const { return m_dir.File("B.csv"); }
    comtest::TempDir m_dir;
};

TEST_F(MergeCsvDataFilesTest, ResultsOverBothOrders)
{
    const std::vector<int> a = Range(1, 10);
    struct Case {
        const char* name;
        std::vector<int> existing;
        std::string update;
        int result;
        std::string merged; // empty: A unchanged
    };
    const std::vector<Case> cases = {
        // B overlaps A's newest day: that day is B's, the later days are added.
        {"overlap", a, Daily({9, 10, 11}, 200), MERGE_DONE,
         Daily(Range(1, 9)) + Daily({10, 11}, 200).substr(12)},
        {"overlap, both descending", Reversed(a), Daily({11, 10, 9}, 200), MERGE_DONE,
         Daily({11, 10}, 200) + Daily(Reversed(Range(1, 9))).substr(12)},
        {"ascending into descending", Reversed(a), Daily({9, 10, 11}, 200), MERGE_DONE,
         Daily({11, 10}, 200) + Daily(Reversed(Range(1, 9))).substr(12)},
        {"descending into ascending", a, Daily({11, 10, 9}, 200), MERGE_DONE,
         Daily(Range(1, 9)) + Daily({10, 11}, 200).substr(12)},
        // B starts after A's newest day: A's newest day stays and B is added whole.
        {"no overlap", a, Daily({11, 12}, 200), MERGE_DONE, Daily(a) + Daily({11, 12}, 200).substr(12)},
        {"a gap over the newest", a, Daily({9, 11}, 200), MERGE_DONE, Daily(a) + Daily({11}, 200).substr(12)},
        {"nothing later", a, Daily({9, 10}, 200), MERGE_NOTHING_NEW, ""},
        {"all older", a, Daily({3, 4}, 200), MERGE_NOTHING_NEW, ""},
        {"one line", a, Daily({11}, 200), MERGE_TOO_SHORT, ""},
        {"no date column", a, Daily({11, 12}, 200, "Day,Close"), MERGE_BAD_TIME, ""},
        {"columns apart", a, "Close,Date\r\n211,2025-01-11\r\n212,2025-01-12\r\n", MERGE_COLUMNS_DIFFER, ""},
        {"unreadable date", a, "Date,Close\r\n2025-01-11,1\r\nN/A,2\r\n", MERGE_BAD_TIME, ""},
    };
    // Both files are written anew for each case, because a successful merge has changed A.
    for (const Case& c : cases) {
        const std::string existing = Daily(c.existing);
        WriteText(A(), existing);
        WriteText(B(), c.update);
        EXPECT_EQ(MergeCsvDataFiles(A().c_str(), B().c_str(), FALSE), c.result) << c.name;
        EXPECT_EQ(ReadText(A()), c.merged.empty() ? existing : c.merged) << c.name;
    }

    // The date column may stand last.
    WriteText(A(), "Close,Date\r\n101,2025-01-01\r\n102,2025-01-02\r\n");
    // Both days are later than A's newest, so they are added whole.
    WriteText(B(), "Close,Date\r\n203,2025-01-03\r\n204,2025-01-04\r\n");
    EXPECT_EQ(MergeCsvDataFiles(A().c_str(), B().c_str(), FALSE), MERGE_DONE) << "date last";
    EXPECT_EQ(ReadText(A()),
              "Close,Date\r\n101,2025-01-01\r\n102,2025-01-02\r\n203,2025-01-03\r\n204,2025-01-04\r\n");

    // B still exists from the step above, so the result comes from the missing A alone.
    EXPECT_EQ(MergeCsvDataFiles(m_dir.File("missing.csv").c_str(), B().c_str(), FALSE), MERGE_UNREADABLE);
}

// A's newest bar is 9:45, which B has too: B's 30 replaces the 3, and 9:50 is added after it.
TEST_F(MergeCsvDataFilesTest, IntradayFilesMergeByDateAndTime)
{
    const std::string a = "Date,Time,Close\r\n2025-01-15,9:35 AM,1\r\n2025-01-15,9:40 AM,2\r\n"
                          "2025-01-15,9:45 AM,3\r\n";
    const std::string b = "Date,Time,Close\r\n2025-01-15,9:45 AM,30\r\n2025-01-15,9:50 AM,40\r\n";
    WriteText(A(), a);
    WriteText(B(), b);
    EXPECT_EQ(MergeCsvDataFiles(A().c_str(), B().c_str(), TRUE), MERGE_DONE);
    EXPECT_EQ(ReadText(A()), "Date,Time,Close\r\n2025-01-15,9:35 AM,1\r\n2025-01-15,9:40 AM,2\r\n"
                             "2025-01-15,9:45 AM,30\r\n2025-01-15,9:50 AM,40\r\n");

    // By date alone every line of B is on A's newest day: nothing new.
    WriteText(A(), a);
    // The files are the same as before; only the last argument differs, which selects comparison
    // by date alone.
    EXPECT_EQ(MergeCsvDataFiles(A().c_str(), B().c_str(), FALSE), MERGE_NOTHING_NEW);

    // An existing file without a time column cannot be merged by time, but can by date.
    const std::string daily = Daily({13, 14});
    WriteText(A(), daily);
    WriteText(B(), Daily({14, 15}, 200));
    EXPECT_EQ(MergeCsvDataFiles(A().c_str(), B().c_str(), TRUE), MERGE_BAD_TIME);
    // The refused merge left A intact, so the merge by date below starts from the same days 13 and
    // 14.
    EXPECT_EQ(ReadText(A()), daily);
    EXPECT_EQ(MergeCsvDataFiles(A().c_str(), B().c_str(), FALSE), MERGE_DONE);
    // Day 14 is A's newest and comes from B, giving 113, 214 and 215.
    EXPECT_EQ(ReadText(A()), Daily({13}) + Daily({14, 15}, 200).substr(12));
}

} // namespace
