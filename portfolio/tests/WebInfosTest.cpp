/*
 * Checks how CWebInfos extracts a business summary from a profile page and how it stores its
 * marker texts. The page tests point the portal host at a loopback server and compare both the
 * result text and the number of requests, because the retry rule shows up in that count. The
 * storage test compares the saved bytes with a hand-built layout before going through a real file.
 * The table test hands its page straight to the request and needs no server.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "foundation/base/Scrambler.h"
#include "foundation/files/tests/ArchiveBytes.h"
#include "foundation/files/tests/ByteWriter.h"
#include "foundation/net/ServiceHosts.h"
#include "platform/core/Registry.h"
#include "platform/net/tests/LoopbackHttpServer.h"
#include "portfolio/WebInfos.h"
#include "portfolio/tests/PortalHost.h"

namespace {


// The run of 'a' begins right after the marker "Business Summary</p><p>" and ends at the next tag,
// so length is the exact size of the summary. The word Profile in the heading decides whether a
// summary that is too short gets fetched again.
std::string SummaryPage(size_t length, bool withProfileWord)
{
    std::string page = "<html><body>";
    page.append(withProfileWord ? "<h1>Profile</h1>" : "<h1>Company</h1>");
    page.append("<p>Business Summary</p><p>");
    page.append(length, 'a');
    page.append("</p></body></html>");
    return page;
}

class WebInfosPages : public ::testing::Test {
protected:
    void SetUp() override { SetPortalHost(server.Origin()); }
    // The host is set through a free function, not per CWebInfos, so the setting would outlive
    // this fixture's server.
    void TearDown() override { SetPortalHost(""); }
    qxtest::LoopbackHttpServer server;
};

} // namespace

TEST_F(WebInfosPages, SummaryFound)
{
    server.Answer("/q/pr?s=ABC", qxtest::Ok(SummaryPage(150, true)));
    CWebInfos infos;
    infos.BusinessMarker = "Business Summary</p><p>";
    TProfileRequest request("ABC");
    ASSERT_TRUE(infos.ParseBusinessSummary(request));
    std::string expected = "Business Summary:\r\n";
    expected.append(150, 'a');
    expected.append("\r\n\r\n");
    EXPECT_EQ(request.Result, CString(expected.c_str()));
    EXPECT_EQ(server.RequestCount(), 1u);
}

TEST_F(WebInfosPages, ShortSummaryIsFetchedSixTimesThenGivesUp)
{
    server.Answer("/q/pr?s=ABC", qxtest::Ok(SummaryPage(80, true)));
    CWebInfos infos;
    infos.BusinessMarker = "Business Summary</p><p>";
    TProfileRequest request("ABC");
    EXPECT_FALSE(infos.ParseBusinessSummary(request));
    EXPECT_EQ(request.Result, CString("Cannot Retrieve Data"));
    // 80 characters are too short where 150 passed; as the page does say Profile, the fetch is
    // repeated up to a total of six.
    EXPECT_EQ(server.RequestCount(), 6u);
}

TEST_F(WebInfosPages, PageWithoutProfileIsNotAvailableAtOnce)
{
    server.Answer("/q/pr?s=ABC", qxtest::Ok(SummaryPage(80, false)));
    CWebInfos infos;
    infos.BusinessMarker = "Business Summary</p><p>";
    TProfileRequest request("ABC");
    EXPECT_FALSE(infos.ParseBusinessSummary(request));
    EXPECT_EQ(request.Result, CString("Summary Not Available\r\n"));
    EXPECT_EQ(server.RequestCount(), 1u);
}

TEST(WebInfos, NoAddressNoFetch)
{
    SetPortalHost("");
    CWebInfos infos;
    TProfileRequest request("ABC");
    request.Result = "before";
    EXPECT_FALSE(infos.ParseBusinessSummary(request));
    // This refusal leaves Result alone, while the failures after a fetch replace it with a text.
    EXPECT_EQ(request.Result, CString("before"));
}

TEST(WebInfos, ConfigurationFile)
{
    CWebInfos infos;
    infos.Version = 2;
    // Kind 0 loads into BusinessMarker and kind 3 into LastTradeMarker. Kind 7 is kept in the list
    // but leaves FundMarker at its default.
    infos.Markers = {{0, "Summary<"}, {3, "last:"}, {7, "other"}};
    const std::vector<BYTE> bytes = StoredBytes([&](CArchive& ar) { infos.Serialize(ar); });
    ByteWriter golden;
    // Layout: a 13-byte zero-padded tag, the version, the marker count, then kind and scrambled
    // text for each marker.
    golden.Raw("WebInfoFile\0\0", 13).I(2).I(3);
    for (auto [kind, text] : {std::pair{0, "Summary<"}, {3, "last:"}, {7, "other"}}) {
        const CString scrambled = ScrambleString(text);
        golden.I(kind).S(scrambled.GetString());
        EXPECT_NE(scrambled, CString(text));
    }
    EXPECT_EQ(bytes, golden.Bytes());

    // The process id keeps test runs going on side by side from sharing a file.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("WebInfos_" + std::to_string(::getpid()) + ".cfg")).string();
    ASSERT_TRUE(infos.SaveConfig(path.c_str()));
    CWebInfos back;
    ASSERT_TRUE(back.LoadConfig(path.c_str()));
    EXPECT_EQ(back.Version, 2);
    ASSERT_EQ(back.Markers.size(), 3u);
    EXPECT_EQ(back.BusinessMarker, CString("Summary<"));
    EXPECT_EQ(back.LastTradeMarker, CString("last:"));
    EXPECT_EQ(back.FundMarker, CString("Fund Summary<"));
    std::filesystem::remove(path);

    ByteWriter foreign;
    // The tag has the right length but another name, so its content alone causes the refusal.
    foreign.Raw("OtherFile\0\0\0\0", 13).I(1).I(0);
    LoadingArchive ar(foreign.Bytes());
    CWebInfos untouched;
    EXPECT_FALSE(untouched.Serialize(*ar));
    EXPECT_EQ(untouched.BusinessMarker, CString("Business Summary<"));
}

TEST(WebInfos, BusinessSummaryTableFollowsItsHeading)
{
    CWebInfos infos;
    TProfileRequest request("BHP.AX");
    request.Page = "<table><tr><td>BUSINESS SUMMARY</td></tr></table>"
                   "<table><tr><td>Mines <b>iron</b> ore.</td></tr></table>";
    CString text;
    ASSERT_TRUE(infos.FindBusinessSummaryTable(request, text));
    EXPECT_EQ(text.Find("Mines"), 0) << text.GetString();
    EXPECT_NE(text.Find("iron"), -1);
    request.Page = "<table><tr><td>Other</td></tr></table>";
    EXPECT_FALSE(infos.FindBusinessSummaryTable(request, text));
    // A page without the heading also empties the text left from the successful search.
    EXPECT_EQ(text, CString(""));
}
