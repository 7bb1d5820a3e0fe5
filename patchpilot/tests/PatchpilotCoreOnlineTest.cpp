// The online check against the local HTTPS update server: the signed manifest, its lines, the
// transport's refusals and the size queries with their total row.
#include <gtest/gtest.h>

#include <algorithm>

#include "foundation/net/SupportAddress.h"
#include "foundation/net/tests/WebTestSupport.h"
#include "foundation/system/RegistryAccess.h"
#include "patchpilot/PatchpilotCore.h"
#include "patchpilot/tests/InstallTree.h"
#include "patchpilot/tests/LocalUpdateServer.h"
#include "patchpilot/tests/RecordingListener.h"
#include "platform/core/Clock.h"
#include "platform/core/Registry.h"

namespace {

using pptest::InstallTree;
using pptest::Sha256Hex;

// Pinned as the current time, so the stored time of the last check can be compared exactly.
constexpr int64_t kCheckTime = 1'700'000'000;
constexpr const char* kRetrieveFailureText =
    "Failed to Retrieve File Version Info\nCheck Internet Connections or Try Again Later.";
constexpr const char* kContactFailureText =
    "Failed to Contact File Server\nCheck Internet Connections or Try Again Later.";
// What came is not the maker's: nothing of the connection to check.
constexpr const char* kNotTrustedText =
    "The update information from the file server is not trusted:\nit is "
    "not signed by the program's maker.\nNothing was downloaded or changed.";

// A file line with the hash and size of these bytes.
std::string FileLine(const std::string& name, const char* version, const std::string& compressed,
                     const std::string& bytes)
{
    // Five fields: name, version, compressed name, hash and size. An empty compressed name leaves
    // its field in place, so the hash stays fourth: "Cognitor.dll", "3.30", "" and "new" give
    // "Cognitor.dll,3.30,,<hash>,3".
    return name + "," + version + "," + compressed + "," + Sha256Hex(bytes) + "," +
           std::to_string(bytes.size());
}

// Runs a real core against a local server, with the network, the clock and the listener under the
// test's control. Tests add installed modules, set the manifest, run Check() and then read the
// records in m_core and the rows in m_listener. Both are indexed in the order of the AddModule
// calls.
class OnlineCheck : public WebTest {
protected:
    void SetUp() override
    {
        WebTest::SetUp();
        m_server.Install();
        m_network.Route("eth0");
        QxSetFixedNow(kCheckTime);
    }
    void TearDown() override
    {
        // The fixed time is not held by the fixture, so it would stay in force for later tests in
        // this process if it were not cleared here.
        QxClearFixedNow();
        WebTest::TearDown();
    }

    std::string BaseLine() const
    {
        // Padded with empty fields to the same five as a file line. Tests that need a shorter base
        // line write it out themselves, because the number of fields changes how the manifest is
        // read.
        return m_server.PlainBase() + ",base," + m_server.CompressedBase() + ",,";
    }
    static std::string Join(const std::vector<std::string>& lines)
    {
        std::string text;
        // The last line gets its line end too, and the signature covers it like the rest.
        for (const std::string& line : lines)
            text += line + "\r\n";
        return text;
    }
    // A module record as the scan makes it.
    TUpdateFileInfo& AddModule(const std::string& installedName, double version)
    {
        // The record is put straight into the core's list, so these tests do not depend on the
        // folder scan. The file itself is written as well, which gives FilePath a real target.
        TUpdateFileInfo record;
        record.FilePath = InstallTree::Write(m_tree.Modules() + installedName).c_str();
        record.DisplayName = installedName.c_str();
        record.CurrentVersion = version;
        m_core.m_Files.push_back(record);
        return m_core.m_Files.back();
    }
    // Runs the check and waits for its end (the size workers finish it).
    int Check()
    {
        // The call can return while size workers still run. Sizes, the total row and the request
        // log are settled only after the wait, so a test that reads them must not skip it.
        const int result = m_core.RetrieveOnlineVersions();
        EXPECT_TRUE(m_listener.WaitForVersionsChecked());
        return result;
    }
    DWORD LastUpdate() const
    {
        // The default of 0 means that no check was recorded, which the refusal test relies on.
        return CRegistrySection(PATCHPILOT_REGISTRY_KEY).ReadSettingDWORD("SoftwareUpdate", "LastUpdate", 0);
    }

    // Order matters: m_core is built from the listener and the tree's folders, so it is declared
    // last. It is then also destroyed first, while the objects it reports to and works on still
    // exist.
    FakeNetwork m_network;
    InstallTree m_tree;
    pptest::LocalUpdateServer m_server;
    pptest::RecordingListener m_listener;
    CPatchpilotCore m_core{m_listener, m_tree.Folders(),
                           std::make_shared<CManifestSignatureChecker>(pptest::TestPublicKey())};
};

TEST_F(OnlineCheck, TheFirstMatchingLineWinsAndAnEqualVersionIsCurrent)
{
    AddModule("Cognitor.so", 3.00);
    AddModule("Ingestor.so", 3.30);
    // The installed Cognitor.so is looked up as Cognitor.dll, anywhere in a line and without
    // regard to case. So "old-cognitor.dll.bak" matches first and supplies 3.50, the hash of "old"
    // and its size of 3, and the exact line after it is not reached.
    m_server.SetManifest(Join({BaseLine(), FileLine("old-cognitor.dll.bak", "3.50", "old.z", "old"),
                               FileLine("Cognitor.dll", "3.30", "Cognitor.z", "new"),
                               FileLine("Ingestor.dll", "3.30", "", "same")}));

    EXPECT_EQ(Check(), 1);

    const TUpdateFileInfo& cognitor = m_core.m_Files[0];
    EXPECT_EQ(cognitor.FileName, "Cognitor.dll");
    EXPECT_DOUBLE_EQ(cognitor.AvailableVersion, 3.50);
    EXPECT_EQ(cognitor.NeedsUpdate, 1);
    EXPECT_EQ(cognitor.Sha256, Sha256Hex("old").c_str());
    EXPECT_EQ(cognitor.FileSize, 3);
    const TUpdateFileInfo& ingestor = m_core.m_Files[1];
    EXPECT_EQ(ingestor.NeedsUpdate, 0);
    EXPECT_EQ(m_listener.Cell(0, 3), "3.50");
    EXPECT_EQ(m_listener.Cell(1, 3), "3.30");
    // Row 0 goes from 3.00 to 3.50 and gets image 2, for an update. Row 1 has 3.30 on both sides
    // and gets image 1, for a current file.
    EXPECT_EQ(m_listener.m_images, (std::map<int, int>{{0, 2}, {1, 1}}));
    EXPECT_EQ(m_core.NeedsUpdating, 1);
    EXPECT_EQ(m_core.m_strPlainBaseURL, m_server.PlainBase().c_str());
    EXPECT_EQ(LastUpdate(), static_cast<DWORD>(kCheckTime));
    EXPECT_EQ(m_listener.m_lastUpdateChecks, 1) << "the dialog shows the new time of the last check";
    // Only the record that needs the update asks for its size, and it asks without the body.
    std::vector<std::string> files;
    // The log also holds the requests of the check itself, such as the one for the manifest, so it
    // is narrowed to the two download folders.
    for (const auto& r : m_server.Http().Requests())
        if (r.target.find("/Updates/Files/") != std::string::npos ||
            r.target.find("/Compressed/") != std::string::npos)
            files.push_back(r.method + " " + r.target);
    EXPECT_EQ(files, (std::vector<std::string>{"HEAD /Updates/Compressed/old.z"}));
}

// A compressed name outside the update folder is refused as the manifest is read: the server is
// asked nothing of that file, not even its size.
TEST_F(OnlineCheck, AClimbingCompressedNameIsRefusedBeforeAnyRequest)
{
    AddModule("Cognitor.so", 1.0);
    AddModule("Ingestor.so", 1.0);
    m_server.SetManifest(Join({BaseLine(), FileLine("Cognitor.dll", "3.30", "../../x.z", "new"),
                               FileLine("Ingestor.dll", "3.30", "ingestor.z", "new")}));

    Check();

    // The refused line is treated like a missing one and shows a question mark. It does not stop
    // the check: the next file is still marked and its size asked for.
    EXPECT_EQ(m_listener.Cell(0, 3), "?");
    EXPECT_EQ(m_core.m_Files[0].NeedsUpdate, 0);
    EXPECT_EQ(m_core.m_Files[1].NeedsUpdate, 1);
    std::vector<std::string> files;
    // "x.z" is searched for as well because a resolved "../../" would leave the Compressed folder
    // and slip past the other two patterns.
    for (const auto& r : m_server.Http().Requests())
        if (r.target.find("/Updates/Files/") != std::string::npos ||
            r.target.find("/Compressed/") != std::string::npos || r.target.find("x.z") != std::string::npos)
            files.push_back(r.method + " " + r.target);
    EXPECT_EQ(files, (std::vector<std::string>{"HEAD /Updates/Compressed/ingestor.z"}));
}

// One updater setup and what the user gets to see. The product code decides whether the text names
// the maker: -1 gives the neutral wording, 0 the maker's name.
struct TOutdatedCase {
    int productCode;
    int silent;
    const char* website;
    const char* message;
    bool opensWebsite;
};

TEST_F(OnlineCheck, AnOutdatedUpdaterSaysSoAndChecksNoFile)
{
    // The second case is silent and still expects the message, so silence does not cover an
    // outdated updater. It also has a file address as its website, and nothing is opened for it.
    const TOutdatedCase cases[] = {
        {-1, 0, "https://example.invalid/update",
         "Auto Updater is outdated.\n\nThis version: 2.10\nCurrent version: 2.11\n\nPlease visit the "
         "program's "
         "website\nto update and try again.",
         true},
        {0, 1, "file:///etc/passwd",
         "Quarvex Technologies Auto Updater is outdated.\n\nThis version: 2.10\nCurrent version: "
         "2.11\n\nPlease "
         "visit the Quarvex Technologies website\nto update and try again.",
         false},
    };
    AddModule("Cognitor.so", 1.0);
    // Cognitor 3.30 is newer than the installed 1.0 and would be marked in a normal check. Its
    // record staying at 0 shows that the updater's own line ends the check before files are
    // compared.
    m_server.SetManifest(Join({BaseLine(), FileLine("Patchpilot.exe", "2.11", "", "x"),
                               FileLine("Cognitor.dll", "3.30", "", "new")}));
    for (const TOutdatedCase& c : cases) {
        SCOPED_TRACE(c.message);
        // A new listener and core for each case, so the counts of messages, ends and opened
        // websites start at zero.
        pptest::RecordingListener listener;
        CPatchpilotCore core(listener, m_tree.Folders(),
                             std::make_shared<CManifestSignatureChecker>(pptest::TestPublicKey()));
        core.m_Files = m_core.m_Files;
        core.SetProductCode(c.productCode);
        core.m_bSilent = c.silent;
        core.UpdateWebsite = c.website;

        EXPECT_EQ(core.RetrieveOnlineVersions(), 1);

        EXPECT_EQ(listener.m_messages, (std::vector<std::string>{c.message}));
        // The end is reported here too, once, so whoever waits for it is released even though no
        // file was checked.
        EXPECT_EQ(listener.m_versionsChecked, 1);
        EXPECT_EQ(listener.m_websites.size(), c.opensWebsite ? 1u : 0u);
        EXPECT_TRUE(listener.m_cells.empty());
        EXPECT_EQ(core.m_Files[0].NeedsUpdate, 0);
    }
    EXPECT_EQ(m_server.FileRequestCount(), 0u);
}

TEST_F(OnlineCheck, TheRequiredUpdaterVersionOfThisOneIsNoMessage)
{
    AddModule("Cognitor.so", 1.0);
    // 2.10 is this updater's own version, and an equal version is enough. The notice line has its
    // keyword in the first field and the text to show in the second.
    m_server.SetManifest(
        Join({BaseLine(), FileLine("Patchpilot.exe", "2.10", "", "x"),
              FileLine("Cognitor.dll", "3.30", "", "new"), "notice,Markets closed Monday,,,"}));

    Check();

    EXPECT_TRUE(m_listener.m_messages.empty());
    EXPECT_EQ(m_listener.m_notices, (std::vector<std::string>{"Markets closed Monday"}));
    EXPECT_EQ(m_core.m_Files[0].NeedsUpdate, 1);
}

TEST_F(OnlineCheck, ALineWithoutHashAndSizeCountsAsAbsent)
{
    AddModule("Cognitor.so", 1.0);
    AddModule("Ingestor.so", 1.0);
    AddModule("Evolvia.so", 1.0);
    // The first line has both fields empty, the second a hash of three characters beside a size.
    // Either way the version is not taken over, and the row shows "?" instead of 3.30.
    m_server.SetManifest(Join({BaseLine(), "Cognitor.dll,3.30,cognitor.z,,", "Ingestor.dll,3.30,,abc,12",
                               FileLine("Evolvia.dll", "3.30", "", "e")}));

    Check();

    EXPECT_EQ(m_listener.Cell(0, 3), "?");
    EXPECT_EQ(m_listener.Cell(1, 3), "?");
    EXPECT_EQ(m_listener.Cell(2, 3), "3.30");
    EXPECT_EQ(m_core.m_Files[0].NeedsUpdate, 0);
    EXPECT_EQ(m_core.m_Files[1].NeedsUpdate, 0);
    EXPECT_EQ(m_core.m_Files[2].NeedsUpdate, 1);
}

TEST_F(OnlineCheck, ABaseLineWithoutACompressedBaseGivesPlainDownloads)
{
    AddModule("Cognitor.so", 1.0);
    m_server.AddPlainFile("Cognitor.dll", std::string(3000, 'p'));
    m_server.AddCompressedFile("cognitor.z", std::string(1000, 'c'));
    // The hash and size are those of the plain file, 3000 bytes, although the line names a
    // compressed one. The two-field base line stands after the file line here; the next test puts
    // it first, with another outcome.
    m_server.SetManifest(Join({FileLine("Cognitor.dll", "3.30", "cognitor.z", std::string(3000, 'p')),
                               m_server.PlainBase() + ",base"}));

    Check();

    EXPECT_TRUE(m_core.m_strCompressedBaseURL.IsEmpty());
    EXPECT_TRUE(m_core.m_Files[0].CompressedName.IsEmpty());
    // The size is that of the plain file, not the 1000 bytes of the compressed one, since the
    // compressed name was dropped with its base. 3000 / 1024 is 2.9 and is shown rounded down as
    // 2KB.
    EXPECT_EQ(m_core.m_Files[0].DownloadSize, 3000);
    EXPECT_EQ(m_listener.Cell(0, 4), "2KB");
}

TEST_F(OnlineCheck, ATwoFieldFirstLineLeavesNoFileVouchedFor)
{
    AddModule("Cognitor.so", 1.0);
    // The file line itself is complete and newer than the installed 1.0, so the question mark
    // below comes from the form of the first line alone.
    m_server.SetManifest(Join({m_server.PlainBase() + ",base", FileLine("Cognitor.dll", "3.30", "", "new")}));

    Check();

    EXPECT_EQ(m_listener.Cell(0, 3), "?");
    EXPECT_EQ(m_core.NeedsUpdating, 0);
}

// The name is more than a label: the loop picks the server's answers by it. A name without a
// branch of its own falls into the last one, the untrusted authority.
struct TRefusalCase {
    const char* name;
    int result;
    const char* message;
};

TEST_F(OnlineCheck, AManifestThatDoesNotVerifyOrArriveWholeMarksNothing)
{
    const std::string good = Join({BaseLine(), FileLine("Cognitor.dll", "3.30", "", "new")});
    const std::string signature = pptest::SignText(good, pptest::TestKeyFile());
    std::string flippedSignature = signature;
    // Takes another letter of the same alphabet, so the text surely changes and still looks like a
    // signature.
    flippedSignature[10] = flippedSignature[10] == 'A' ? 'B' : 'A';
    std::string flippedManifest = good;
    // Turns 3.30 into 9.30, which would count as an update if the text were read despite its
    // signature.
    flippedManifest[good.find("3.30")] = '9';
    std::string longManifest = good + std::string(5000, '#');
    const std::string plainHttp =
        Join({"http://127.0.0.1/Files/,base,,,", FileLine("Cognitor.dll", "3.30", "", "n")});

    // Result 0 goes with the message about contacting the server, result 1 with the messages about
    // what the server delivered.
    const TRefusalCase cases[] = {
        {"flipped manifest byte", 1, kNotTrustedText},
        {"flipped signature byte", 1, kNotTrustedText},
        {"another key", 1, kNotTrustedText},
        {"no signature", 1, kNotTrustedText},
        {"longer than the buffer", 1, kNotTrustedText},
        {"no manifest", 1, kRetrieveFailureText},
        {"plain http base line", 0, kContactFailureText},
        {"untrusted authority", 0, kContactFailureText},
    };
    // A server whose authority the client is told to trust instead of the update server's.
    qxtest::LoopbackHttpServer stranger(true);
    for (const TRefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        // Each case has its own server, so answers and request counts do not carry over. Install()
        // makes the client use this one instead of the fixture's.
        pptest::LocalUpdateServer server;
        server.Install();
        if (name == "flipped manifest byte") {
            server.SetManifestAnswer(qxtest::Ok(flippedManifest));
            server.SetSignatureAnswer(qxtest::Ok(signature));
        } else if (name == "flipped signature byte") {
            server.SetManifestAnswer(qxtest::Ok(good));
            server.SetSignatureAnswer(qxtest::Ok(flippedSignature));
        } else if (name == "another key") {
            server.SetManifestAnswer(qxtest::Ok(good));
            server.SetSignatureAnswer(qxtest::Ok(pptest::SignText(good, pptest::OtherKeyFile())));
        } else if (name == "no signature") {
            server.SetManifestAnswer(qxtest::Ok(good));
        } else if (name == "longer than the buffer") {
            server.SetManifest(longManifest);
        } else if (name == "no manifest") {
            server.SetSignatureAnswer(qxtest::Ok(signature));
        } else if (name == "plain http base line") {
            server.SetManifest(plainHttp);
        } else {
            server.SetManifest(good);
            // Set after Install(), so that this authority is the one in force when the connection
            // is made.
            QxSetInternetCaFile(stranger.CaFile().c_str());
        }
        pptest::RecordingListener listener;
        CPatchpilotCore core(listener, m_tree.Folders(),
                             std::make_shared<CManifestSignatureChecker>(pptest::TestPublicKey()));
        TUpdateFileInfo record;
        record.FilePath = InstallTree::Write(m_tree.Modules() + "Cognitor.so").c_str();
        record.CurrentVersion = 1.0;
        core.m_Files.push_back(record);

        EXPECT_EQ(core.RetrieveOnlineVersions(), c.result);

        EXPECT_EQ(listener.m_messages, (std::vector<std::string>{c.message}));
        EXPECT_EQ(listener.m_versionsChecked, 1);
        EXPECT_TRUE(listener.m_cells.empty());
        EXPECT_EQ(core.m_Files[0].NeedsUpdate, 0);
        EXPECT_EQ(core.NeedsUpdating, 0);
        EXPECT_EQ(server.FileRequestCount(), 0u);
        // The registry is shared by all cases, so one refused check that recorded its time would
        // show here and in the cases after it.
        EXPECT_EQ(LastUpdate(), 0u);
    }
}

TEST_F(OnlineCheck, FailuresNameTheSupportAddressWhenThereIsOneAndStayQuietWhenSilent)
{
    m_server.SetServerListAnswer("");
    const std::string address = "help@example.invalid";
    // The length includes the terminating null, as registry strings are stored with it.
    ASSERT_EQ(RegSetKeyValue(HKEY_CURRENT_USER, QX_GLOBALS_KEY, QX_SUPPORT_ADDRESS_VALUE, REG_SZ,
                             address.c_str(), static_cast<DWORD>(address.size() + 1)),
              ERROR_SUCCESS);
    m_core.SetProductCode(0);

    EXPECT_EQ(m_core.RetrieveOnlineVersions(), 0);
    // The same failure again, now silent: the end is reported a second time, but the list of
    // messages keeps its single entry.
    m_core.m_bSilent = 1;
    EXPECT_EQ(m_core.RetrieveOnlineVersions(), 0);

    EXPECT_EQ(m_listener.m_messages,
              (std::vector<std::string>{
                  "Failed to Contact File Server\nCheck Internet Connections or Try Again Later."
                  "   \nIf the Problem Persists Please Contact\nhelp@example.invalid\nfor "
                  "Further Assistance."}));
    EXPECT_EQ(m_listener.m_versionsChecked, 2);
}

TEST_F(OnlineCheck, TheQueryAddressKeepsAPortTheListNames)
{
    struct TQueryCase {
        const char* host;
        int port;
        const char* path;
        const char* query;
    };
    // Ports 80 and 443 both lead to https without a port, while 8443 is written out. A path gets a
    // slash on each side, so "updates" becomes "/updates/?". A host that brings its own scheme
    // yields no address at all.
    const TQueryCase cases[] = {
        {"files.example", 80, "", "https://files.example/?pc=2&pv=5&uf=1&dv=1"},
        {"files.example", 443, "updates", "https://files.example/updates/?pc=2&pv=5&uf=1&dv=1"},
        {"files.example", 8443, "up/v3", "https://files.example:8443/up/v3/?pc=2&pv=5&uf=1&dv=1"},
        {"http://files.example", 80, "", ""},
        {"", 80, "", ""},
    };
    m_core.BaseProductCode = 2;
    m_core.BaseProductVersion = 5;
    for (const TQueryCase& c : cases) {
        CWebRequest server;
        server.m_strServerHost = c.host;
        server.m_nPort = c.port;
        server.m_strServerPath = c.path;
        EXPECT_EQ(m_core.BuildQueryAddress(server), c.query);
    }
}

TEST_F(OnlineCheck, WorkerCountsFollowTheListAndTheConnection)
{
    struct TWorkerCase {
        int files;
        const char* route;
        int workers;
    };
    // The eth0 figures fit one worker for three files, rounded up and capped at ten: 15 files give
    // 5, 16 give 6 and 45 stop at 10. Over ppp0 the 20 files get 5 workers and 3 files get one
    // each.
    const TWorkerCase cases[] = {{16, "eth0", 6}, {30, "eth0", 10}, {45, "eth0", 10}, {15, "eth0", 5},
                                 {20, "ppp0", 5}, {3, "ppp0", 3},   {0, "eth0", 0}};
    for (const TWorkerCase& c : cases) {
        SCOPED_TRACE(c.files);
        m_network.Route(c.route);
        m_core.m_Files.assign(static_cast<size_t>(c.files), TUpdateFileInfo{});
        EXPECT_EQ(m_core.GetWorkerCount(), c.workers);
    }
}

TEST_F(OnlineCheck, UnknownSizesShowAQuestionMarkAndStayOutOfTheTotal)
{
    const std::string missing(pptest::kMissingFilePageSize, 'm');
    AddModule("Known.so", 1.0);      // plain, 5000 bytes
    AddModule("Missing.so", 1.0);    // the server's missing-file page
    AddModule("Failing.so", 1.0);    // no answer at all
    AddModule("Fallback.so", 1.0);   // compressed fails, plain answers
    AddModule("Compressed.so", 1.0); // compressed answers
    m_server.AddPlainFile("Known.dll", std::string(5000, 'k'));
    m_server.FailPlainFile("Failing.dll");
    m_server.FailCompressedFile("fallback.z");
    m_server.AddPlainFile("Fallback.dll", std::string(2048, 'f'));
    m_server.AddCompressedFile("compressed.z", std::string(1024, 'c'));
    // All five files are newer than the installed 1.0, so a size is asked for each of them and
    // only the answers differ.
    m_server.SetManifest(
        Join({BaseLine(), FileLine("Known.dll", "2.0", "", "k"), FileLine("Missing.dll", "2.0", "", "m"),
              FileLine("Failing.dll", "2.0", "", "f"), FileLine("Fallback.dll", "2.0", "fallback.z", "f"),
              FileLine("Compressed.dll", "2.0", "compressed.z", "c")}));

    Check();

    EXPECT_EQ(m_listener.Cell(0, 4), "4KB");
    EXPECT_EQ(m_listener.Cell(1, 4), "?");
    EXPECT_EQ(m_listener.Cell(2, 4), "?");
    EXPECT_EQ(m_listener.Cell(3, 4), "2KB");
    EXPECT_EQ(m_listener.Cell(4, 4), "1KB");
    // The server answers a missing file with a page of its own, and the length of that page must
    // not pass for the size of the file.
    EXPECT_EQ(m_core.m_Files[1].DownloadSize, 0);
    // Once the compressed file fails, its name is cleared, so the record describes the plain file
    // whose size is shown.
    EXPECT_TRUE(m_core.m_Files[3].CompressedName.IsEmpty());
    EXPECT_EQ(m_core.m_Files[4].CompressedName, "compressed.z");
    // 5000 + 2048 + 1024 is 8072 bytes, or 7.9 KB, shown rounded down as 7KB. The two unknown
    // sizes add nothing.
    EXPECT_EQ(m_listener.m_totalRows, (std::vector<std::pair<std::string, std::string>>{{"Total", "7KB"}}));
}

TEST_F(OnlineCheck, TheTotalRowIsAddedOnceBySixWorkers)
{
    // 16 files of 78,976 bytes: 1,234 KB in all.
    const std::string body(78976, 'z');
    std::vector<std::string> lines = {BaseLine()};
    for (int i = 0; i < 16; ++i) {
        const std::string name = "File" + std::to_string(i);
        AddModule(name + ".so", 1.0);
        m_server.AddPlainFile(name + ".dll", body);
        lines.push_back(FileLine(name + ".dll", "1.5", "", body));
    }
    m_server.SetManifest(Join(lines));
    // With a single worker the test would prove little: the total must appear once although six of
    // them finish in any order.
    ASSERT_EQ(m_core.GetWorkerCount(), 6);

    Check();

    // The total is formed from bytes, not from the rounded rows: each file is 77.1 KB and shown as
    // 77KB, and 16 times 77 would give 1,232.
    EXPECT_EQ(m_listener.m_totalRows,
              (std::vector<std::pair<std::string, std::string>>{{"Total", "1,234KB"}}));
    EXPECT_EQ(m_listener.m_versionsChecked, 1);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m_listener.Cell(i, 4), "77KB");
    // One request for each file, so no two workers took the same record.
    EXPECT_EQ(m_server.FileRequestCount(), 16u);
    EXPECT_EQ(m_core.m_bSizeQueryRunning.load(), 0);
}

TEST_F(OnlineCheck, TheCheckRunsOnItsOwnThreadOnceUntilItsEndIsHandled)
{
    AddModule("Cognitor.so", 1.0);
    m_server.SetQuery(4, 7);
    m_server.SetManifest(Join({BaseLine(), FileLine("Cognitor.dll", "3.30", "", "new")}));

    m_core.CheckOnlineFiles(4, 7);
    // Ignored even if the first check has already finished by now: it is kept until
    // VersionsCheckedHandled() is called, not merely until its thread ends.
    m_core.CheckOnlineFiles(4, 7); // still kept: ignored
    ASSERT_TRUE(m_listener.WaitForVersionsChecked());
    m_core.VersionsCheckedHandled();
    m_core.CheckOnlineFiles(4, 7);
    // Waits for the second end in all, as the listener's count still includes the first.
    ASSERT_TRUE(m_listener.WaitForVersionsChecked(2));

    EXPECT_EQ(CRegistrySection(PATCHPILOT_REGISTRY_KEY).ReadSettingDWORD("Settings", "BaseProductVersion", 0),
              7u);
    size_t manifests = 0;
    for (const auto& r : m_server.Http().Requests())
        manifests += r.target == m_server.ManifestTarget() ? 1 : 0;
    // Three calls but two manifests fetched, which shows that the call in between started nothing.
    EXPECT_EQ(manifests, 2u);
}

} // namespace
