// The download into the staging folder against the local HTTPS update server, the compressed
// form and its fall-backs, the completion, and which staged updates count as waiting.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "foundation/base/LZRW1Codec.h"
#include "foundation/net/tests/WebTestSupport.h"
#include "foundation/system/RegistryAccess.h"
#include "patchpilot/PatchpilotCore.h"
#include "patchpilot/tests/InstallTree.h"
#include "patchpilot/tests/LocalUpdateServer.h"
#include "patchpilot/tests/RecordingListener.h"
#include "patchpilot/tests/StagedUpdate.h"
#include "platform/core/tests/HangGuard.h"

namespace {

namespace fs = std::filesystem;
using pptest::InstallTree;
using pptest::ReadBytes;
using pptest::Sha256Hex;

// Counts the completions the download reports.
class CompletionListener : public pptest::RecordingListener {
public:
    void UpdateDownloaded(BOOL all) override
    {
        std::lock_guard lk(m_mu);
        m_completions.push_back(all);
        m_cv.notify_all();
    }
    bool WaitForCompletion()
    {
        std::unique_lock lk(m_mu);
        return m_cv.wait_for(lk, std::chrono::seconds(60), [&] { return !m_completions.empty(); });
    }
    std::vector<BOOL> m_completions;
};

// The compressed form of the bytes as the codec writes it, the file's name stored inside.
std::string Compressed(const std::string& folder, const std::string& storedName, const std::string& bytes)
{
    const std::string plain = InstallTree::Write(folder + storedName, bytes);
    CString packed = (folder + storedName + ".z").c_str();
    CLZRW1Codec codec;
    EXPECT_TRUE(codec.ProcessFile(plain.c_str(), packed, TRUE, TRUE));
    const std::string result = ReadBytes(packed.GetString());
    fs::remove(plain);
    fs::remove(packed.GetString());
    return result;
}

void PutU32At(std::string& bytes, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
}

// The container with another stored name in its header.
std::string WithStoredName(const std::string& container, const std::string& name)
{
    const size_t oldLength = static_cast<unsigned char>(container[16]);
    std::string length(4, '\0');
    PutU32At(length, 0, static_cast<uint32_t>(name.size()));
    return container.substr(0, 16) + length + name + container.substr(20 + oldLength);
}

// A container whose block is stored, not compressed.
std::string StoredContainer(const std::string& name, const std::string& bytes)
{
    std::string c("zip\0\0\0\0\0", 8);
    c += std::string(4, '\0');
    PutU32At(c, 8, static_cast<uint32_t>(bytes.size()));
    c += std::string("\1\0\0\0", 4);
    std::string length(4, '\0');
    PutU32At(length, 0, static_cast<uint32_t>(name.size()));
    return c + length + name + std::string("\1\0\0\0", 4) + bytes;
}

class DownloadStage : public WebTest {
protected:
    void SetUp() override
    {
        WebTest::SetUp();
        m_server.Install();
        m_network.Route("eth0");
        m_core->m_strPlainBaseURL = m_server.PlainBase().c_str();
        m_core->m_strCompressedBaseURL = m_server.CompressedBase().c_str();
        m_core->m_Timings = TUpdaterTimings{5000, 0, 0, 0};
    }
    // A file that needs an update to these bytes.
    TUpdateFileInfo& Add(const std::string& name, const std::string& bytes,
                         const std::string& compressed = "")
    {
        TUpdateFileInfo record;
        record.FilePath = InstallTree::Write(m_tree.Modules() + name + ".so", "old").c_str();
        record.FileName = (name + ".dll").c_str();
        record.DisplayName = name.c_str();
        record.CompressedName = compressed.c_str();
        record.NeedsUpdate = 1;
        record.Sha256 = Sha256Hex(bytes).c_str();
        record.FileSize = static_cast<LONGLONG>(bytes.size());
        m_core->m_Files.push_back(record);
        return m_core->m_Files.back();
    }
    std::string Staged(const std::string& name) const { return m_tree.Data() + "Update/" + name; }
    std::vector<std::string> StagedNames() const
    {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(Staged(""), ec))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    FakeNetwork m_network;
    InstallTree m_tree;
    pptest::LocalUpdateServer m_server;
    CompletionListener m_listener;
    std::unique_ptr<CPatchpilotCore> m_core = std::make_unique<CPatchpilotCore>(
        m_listener, m_tree.Folders(), std::make_shared<CManifestSignatureChecker>(pptest::TestPublicKey()));
};

TEST_F(DownloadStage, EveryFormEndsVerifiedOrFailsWithoutLeavingAFile)
{
    const std::string scratch = m_tree.Root() + "/scratch/";
    const std::string body(3000, 'q');
    struct Case {
        const char* name;
        std::string compressedAnswer; // empty: no compressed form offered
        std::string plainAnswer;      // empty: the plain file fails
        int downloaded;
    };
    std::string longer = Compressed(scratch, "Longer.dll", body + "tail");
    PutU32At(longer, 8, 0x7FFFFFF0u);
    const std::vector<Case> cases = {
        {"Plain", "", body + "1", 1},
        {"Packed", Compressed(scratch, "Packed.dll", body + "2"), "", 1},
        {"Stored", StoredContainer("Stored.dll", body + "3"), body + "3", 1},
        {"Forged", Compressed(scratch, "Forged.dll", body + "X"), body + "Y", 0},
        {"Escaping", WithStoredName(Compressed(scratch, "Escaping.dll", body + "5"), "../bin/x"), body + "5",
         1},
        {"Renamed", Compressed(scratch, "Other.dll", body + "6"), body + "6", 1},
        {"Longer", longer, body + "7", 1},
    };
    for (const Case& c : cases) {
        const std::string expected = c.plainAnswer.empty() ? body + "2" : c.plainAnswer;
        const std::string wanted = std::string(c.name) == "Forged" ? body + "F" : expected;
        std::string packedName;
        if (!c.compressedAnswer.empty()) {
            packedName = std::string(c.name) + ".z";
            for (char& ch : packedName)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            m_server.AddCompressedFile(packedName, c.compressedAnswer);
        }
        if (c.plainAnswer.empty())
            m_server.FailPlainFile(std::string(c.name) + ".dll");
        else
            m_server.AddPlainFile(std::string(c.name) + ".dll", c.plainAnswer);
        Add(c.name, wanted, packedName);
    }

    EXPECT_EQ(m_core->DownloadFiles(), 0);

    std::vector<std::string> expectedNames;
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const TUpdateFileInfo& record = m_core->m_Files[i];
        EXPECT_EQ(record.Downloaded, c.downloaded) << c.name;
        EXPECT_TRUE(record.CompressedName.IsEmpty()) << c.name;
        EXPECT_EQ(m_listener.m_images[static_cast<int>(i)], c.downloaded ? 1 : 2) << c.name;
        const std::string path = Staged(std::string(c.name) + ".dll");
        if (c.downloaded) {
            EXPECT_EQ(ReadBytes(path), c.plainAnswer.empty() ? body + "2" : c.plainAnswer) << c.name;
            expectedNames.push_back(std::string(c.name) + ".dll");
        } else {
            EXPECT_FALSE(fs::exists(path)) << c.name;
        }
    }
    std::sort(expectedNames.begin(), expectedNames.end());
    // Only verified files remain: no compressed download, no file under a stored name.
    EXPECT_EQ(StagedNames(), expectedNames);
    EXPECT_FALSE(fs::exists(m_tree.Bin() + "x"));
    EXPECT_FALSE(fs::exists(m_tree.Root() + "/data/Quarvex Tech/bin/x"));
    // A form that came but does not match is refused as untrusted, not as a failed connection.
    EXPECT_EQ(
        m_listener.m_messages,
        std::vector<std::string>{"Forged was not installed:\nthe downloaded file does not match the signed "
                                 "update information.\nNothing was changed."});
    // The client's own download reports no end, and stays marked: a second one does nothing.
    EXPECT_TRUE(m_listener.m_completions.empty());
    const size_t requests = m_server.FileRequestCount();
    EXPECT_EQ(m_core->DownloadFiles(), 0);
    EXPECT_EQ(m_core->FilesUpdated.load(), 0);
    EXPECT_EQ(m_server.FileRequestCount(), requests);
}

TEST_F(DownloadStage, ANameThatIsNotAFileNameFailsThatFile)
{
    m_server.AddPlainFile("Good.dll", "good");
    // The plain form is there: only the climbing compressed name can fail this file.
    m_server.AddPlainFile("Packed.dll", "y");
    Add("Good", "good");
    Add("Sneaky", "x").FileName = "../Sneaky.dll";
    Add("Packed", "y", "../p.z");

    EXPECT_EQ(m_core->DownloadFiles(), 0);

    EXPECT_EQ(m_core->m_Files[0].Downloaded, 1);
    EXPECT_EQ(m_core->m_Files[1].Downloaded, 0);
    EXPECT_EQ(m_core->m_Files[2].Downloaded, 0);
    EXPECT_EQ(StagedNames(), std::vector<std::string>{"Good.dll"});
    EXPECT_FALSE(fs::exists(m_tree.Data() + "Sneaky.dll"));
    // Each refusal says why: the names, not the connection.
    const std::string named = " was not downloaded:\nthe update information names it outside the update "
                              "folder.\nNothing was changed.";
    EXPECT_EQ(m_listener.m_messages, (std::vector<std::string>{"Sneaky" + named, "Packed" + named}));
}

// A container whose header promises another size than the manifest's is not expanded, even when its
// block would give the right bytes: the size is checked before the codec allocates for it.
TEST_F(DownloadStage, AContainerPromisingAnotherSizeIsNotExpanded)
{
    const std::string bytes(2000, 'r');
    for (const uint32_t promised :
         {static_cast<uint32_t>(bytes.size() + 1), static_cast<uint32_t>(bytes.size() - 1)}) {
        std::string container = StoredContainer("Sized.dll", bytes);
        PutU32At(container, 8, promised);
        m_server.AddCompressedFile("sized.z", container);
        m_server.FailPlainFile("Sized.dll");
        m_core->m_Files.clear();
        Add("Sized", bytes, "sized.z");

        m_core->DownloadFiles();

        EXPECT_EQ(m_core->m_Files[0].Downloaded, 0) << promised;
        EXPECT_FALSE(fs::exists(Staged("Sized.dll"))) << promised;
    }
}

TEST_F(DownloadStage, AClientsDownloadWaitsInMemoryWithoutAStagedList)
{
    m_server.AddPlainFile("Good.dll", "good");
    Add("Good", "good");
    EXPECT_FALSE(m_core->UpdateWaiting()) << "nothing staged yet";

    EXPECT_EQ(m_core->DownloadFiles(), 1);

    EXPECT_TRUE(m_listener.m_completions.empty());
    EXPECT_FALSE(fs::exists(m_core->GetPendingUpdatePath().GetString()));
    EXPECT_TRUE(m_core->UpdateWaiting()) << "answered from the downloaded list";
}

TEST_F(DownloadStage, SixWorkersReportTheEndOnce)
{
    for (int i = 0; i < 16; ++i) {
        const std::string name = "File" + std::to_string(i);
        m_server.AddPlainFile(name + ".dll", "bytes of " + name);
        Add(name, "bytes of " + name);
    }
    ASSERT_EQ(m_core->GetWorkerCount(), 6);

    ASSERT_TRUE(m_core->StartDownload());
    ASSERT_TRUE(m_listener.WaitForCompletion());
    m_core.reset(); // joins every worker

    EXPECT_EQ(m_listener.m_completions, std::vector<BOOL>{1});
    EXPECT_EQ(StagedNames().size(), 16u);
}

TEST_F(DownloadStage, AUserWhoCannotWriteATargetFolderIsToldAndNothingIsFetched)
{
    m_server.AddPlainFile("Good.dll", "good");
    Add("Good", "good");
    TUpdateFileInfo& elsewhere = Add("Elsewhere", "x");
    elsewhere.FilePath = (m_tree.Root() + "/missing-folder/Elsewhere.so").c_str();

    EXPECT_FALSE(m_core->StartDownload());

    ASSERT_EQ(m_listener.m_messages.size(), 1u);
    EXPECT_EQ(m_listener.m_messages[0].rfind("Requires Updater to be ran as an Administrator.", 0), 0u);
    EXPECT_EQ(m_server.FileRequestCount(), 0u);
    EXPECT_TRUE(m_listener.m_completions.empty());
}

// ---- waiting updates ----------------------------------------------------------------------------

class WaitingUpdate : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_module = InstallTree::Copy(PP_NOTED_MODULE, m_tree.Modules() + "Tickerbook.so");
        m_core.m_Timings = TUpdaterTimings{5000, 0, 0, 0};
    }
    // A fresh updater, as at the next start.
    std::unique_ptr<CPatchpilotCore> NextStart()
    {
        return std::make_unique<CPatchpilotCore>(
            m_listener, m_tree.Folders(),
            std::make_shared<CManifestSignatureChecker>(pptest::TestPublicKey()));
    }
    std::string Staging() const { return m_tree.Data() + "Update/"; }

    InstallTree m_tree;
    pptest::RecordingListener m_listener;
    CPatchpilotCore m_core{m_listener, m_tree.Folders(),
                           std::make_shared<CManifestSignatureChecker>(pptest::TestPublicKey())};
    std::string m_module;
};

TEST_F(WaitingUpdate, OnlyAVerifiedStagedUpdateWaits)
{
    EXPECT_FALSE(NextStart()->UpdateWaiting());

    // A scanned list is no staged update.
    auto scanned = NextStart();
    scanned->ScanForFiles();
    ASSERT_FALSE(scanned->m_Files.empty());
    EXPECT_FALSE(scanned->UpdateWaiting());

    ASSERT_TRUE(pptest::StageUpdate(m_core, {{m_module, "new tickerbook"}}));
    auto next = NextStart();
    EXPECT_TRUE(next->UpdateWaiting());
    ASSERT_EQ(next->m_Files.size(), 1u);
    EXPECT_EQ(next->m_Files[0].Sha256, Sha256Hex("new tickerbook").c_str());
}

TEST_F(WaitingUpdate, AStagedUpdateThatDoesNotVerifyIsRemoved)
{
    struct Case {
        const char* name;
        std::function<void(const std::string& staging)> spoil;
    } cases[] = {
        {"changed file",
         [](const std::string& s) { InstallTree::Write(s + "Tickerbook.dll", "new tickerbooK"); }},
        {"missing file", [](const std::string& s) { fs::remove(s + "Tickerbook.dll"); }},
        {"other signature",
         [](const std::string& s) {
             InstallTree::Write(s + "QXP.sig",
                                pptest::SignText(ReadBytes(s + "QXP.manifest"), pptest::OtherKeyFile()));
         }},
        {"changed manifest",
         [](const std::string& s) {
             InstallTree::Write(s + "QXP.manifest", ReadBytes(s + "QXP.manifest") + " ");
         }},
        {"wrong tag",
         [](const std::string& s) {
             std::string list = ReadBytes(s + "QXP.inf");
             list[0] = 'X';
             InstallTree::Write(s + "QXP.inf", list);
         }},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(pptest::StageUpdate(m_core, {{m_module, "new tickerbook"}})) << c.name;
        c.spoil(Staging());
        EXPECT_FALSE(NextStart()->UpdateWaiting()) << c.name;
        EXPECT_FALSE(fs::exists(Staging())) << c.name;
    }
}

TEST_F(WaitingUpdate, ARecordOutsideTheInstallIsDropped)
{
    ASSERT_TRUE(pptest::StageUpdate(m_core, {{m_module, "new tickerbook"}}));
    TUpdateFileInfo outside = m_core.m_Files[0];
    outside.FilePath = InstallTree::Write(m_tree.Outside() + "Tickerbook.so", "foreign").c_str();
    m_core.m_Files.push_back(outside);
    ASSERT_TRUE(m_core.SavePendingList());

    auto next = NextStart();
    EXPECT_TRUE(next->UpdateWaiting());
    ASSERT_EQ(next->m_Files.size(), 1u);
    EXPECT_EQ(next->m_Files[0].FilePath, m_module.c_str());
}

TEST_F(WaitingUpdate, AStagingFolderThatIsALinkIsRefusedAndLeftAlone)
{
    ASSERT_TRUE(pptest::StageUpdate(m_core, {{m_module, "new tickerbook"}}));
    const std::string elsewhere = m_tree.Outside() + "Update";
    fs::rename(Staging().substr(0, Staging().size() - 1), elsewhere);
    fs::create_directory_symlink(elsewhere, Staging().substr(0, Staging().size() - 1));

    auto next = NextStart();
    EXPECT_FALSE(next->UpdateWaiting());
    EXPECT_FALSE(next->RemoveStagingFolder());
    EXPECT_TRUE(fs::exists(elsewhere + "/QXP.inf"));
    EXPECT_EQ(ReadBytes(elsewhere + "/Tickerbook.dll"), "new tickerbook");
}

TEST_F(WaitingUpdate, TheCompletionSavesWhatWasDownloadedAndAsksAboutRunningPrograms)
{
    ASSERT_TRUE(pptest::StageUpdate(m_core, {{m_module, "new tickerbook"}}));
    fs::remove_all(Staging());
    InstallTree::Write(Staging() + "Tickerbook.dll", "new tickerbook");

    EXPECT_TRUE(m_core.OnUpdateDownloaded(TRUE));
    EXPECT_EQ(m_core.m_bUpdateRequested, 1);
    EXPECT_EQ(
        CRegistrySection(PATCHPILOT_REGISTRY_KEY).ReadSettingDWORD("SoftwareUpdate", "DownloadSuccess", 7),
        1u);
    EXPECT_TRUE(NextStart()->UpdateWaiting());

    EXPECT_FALSE(m_core.OnUpdateDownloaded(FALSE));
    EXPECT_EQ(m_listener.m_messages.back(),
              "Failed to download files\nCheck your internet connection\nor try again later.");
    EXPECT_EQ(
        CRegistrySection(PATCHPILOT_REGISTRY_KEY).ReadSettingDWORD("SoftwareUpdate", "DownloadSuccess", 7),
        0u);
}

} // namespace
