// The scan of installed and registered files, their names and versions, and the product record.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/core/AutoUpdateCheck.h"
#include "foundation/system/RegistryAccess.h"
#include "patchpilot/PatchpilotCore.h"
#include "patchpilot/tests/InstallTree.h"
#include "patchpilot/tests/RecordingListener.h"
#include "platform/core/Registry.h"
#include "platform/core/SpecialFolders.h"
#include "platform/core/tests/TempRegistry.h"

namespace {

namespace fs = std::filesystem;
using pptest::InstallTree;

constexpr const char* kRegistrations = "Software\\Quarvex Tech\\Testing\\SoftwareUpdate";

// Scans a temporary install tree with registrations in a temporary registry. The registry is
// declared first, so it is in place before the core is built and outlives it. The core gets no
// signature checker here, because these tests stay offline.
class FileScan : public ::testing::Test {
protected:
    void Register(int number, const std::string& text, const char* key = kRegistrations)
    {
        // The values are numbered, and the scan reads them in sequence up to the first gap, so a
        // test has to register without gaps unless the gap is its subject. A failed assertion in
        // this helper ends the helper, not the test that called it.
        const std::string name = "QXAUFile" + std::to_string(number);
        ASSERT_EQ(RegSetKeyValue(HKEY_CURRENT_USER, key, name.c_str(), REG_SZ, text.c_str(),
                                 static_cast<DWORD>(text.size() + 1)),
                  ERROR_SUCCESS);
    }
    void SetDword(const char* key, const char* name, DWORD value)
    {
        ASSERT_EQ(RegSetKeyValue(HKEY_CURRENT_USER, key, name, REG_DWORD, &value, sizeof value),
                  ERROR_SUCCESS);
    }
    // Returns null for a name not listed. Callers that use the result directly have to assert the
    // list of names first.
    const TUpdateFileInfo* Find(const std::string& displayName) const
    {
        for (const TUpdateFileInfo& f : m_core.m_Files)
            if (displayName == f.DisplayName.GetString()) return &f;
        return nullptr;
    }
    // The names come in the order of the core's list, which the scan leaves sorted by display name
    // and not by registration number.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const TUpdateFileInfo& f : m_core.m_Files)
            names.emplace_back(f.DisplayName.GetString());
        return names;
    }

    TempRegistry m_registry;
    InstallTree m_tree;
    pptest::RecordingListener m_listener;
    CPatchpilotCore m_core{m_listener, m_tree.Folders()};
};

TEST_F(FileScan, ModulesAreListedFromTheirVersionNotesOnly)
{
    InstallTree::Copy(PP_NOTED_MODULE, m_tree.Modules() + "Tickerbook.so");
    InstallTree::Copy(PP_BARE_MODULE, m_tree.Modules() + "Bare.so");
    InstallTree::Write(m_tree.Modules() + "readme.txt", "not a module");

    EXPECT_EQ(m_core.ScanForFiles(), 1);

    // All three files put in the folder are counted, the text file too, but just the one with a
    // version note becomes a record. Its display name comes from the note, not from the file name.
    EXPECT_EQ(m_core.m_nFoundModules, 3);
    ASSERT_EQ(m_core.m_Files.size(), 1u);
    const TUpdateFileInfo& module = m_core.m_Files[0];
    EXPECT_EQ(module.FilePath, (m_tree.Modules() + "Tickerbook.so").c_str());
    EXPECT_EQ(module.DisplayName, "Noted Module");
    EXPECT_DOUBLE_EQ(module.CurrentVersion, 3.42);
    EXPECT_TRUE(module.RegistryKey.IsEmpty());
    EXPECT_EQ(m_listener.m_rows.size(), 1u);
    // The registration search only reads: no key was made for it.
    HKEY key = nullptr;
    EXPECT_NE(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Quarvex Tech", 0, KEY_READ, &key), ERROR_SUCCESS);
}

TEST_F(FileScan, NoModuleIsEverLoaded)
{
    const std::string marker = m_tree.Root() + "/loaded.marker";
    // The test rests on the marker module leaving a file at this path once it is loaded. The
    // variable is set before the scan and removed after it, so later tests in this process do not
    // inherit it.
    setenv("PP_MARKER_FILE", marker.c_str(), 1);
    // A library dropped into the user-writable data folder and registered, and one in the module folder.
    InstallTree::Copy(PP_MARKER_MODULE, m_tree.Data() + "Marker.so");
    InstallTree::Copy(PP_MARKER_MODULE, m_tree.Modules() + "Marker.so");
    Register(1, m_tree.Data() + "Marker.so;Marker");

    m_core.ScanForFiles();
    unsetenv("PP_MARKER_FILE");

    EXPECT_FALSE(fs::exists(marker));
    // Both copies are still listed, so they were examined without being loaded: the registered one
    // under the name after its semicolon, the other under the name in its note.
    EXPECT_EQ(Names(), (std::vector<std::string>{"Marker", "Marker Module"}));
}

TEST_F(FileScan, RegistrationsEndAtTheFirstMissingNumber)
{
    Register(1, InstallTree::Write(m_tree.Data() + "First.csv"));
    // This file exists, yet with number 2 missing the scan stops before it reaches number 3.
    Register(3, InstallTree::Write(m_tree.Data() + "Third.csv"));

    m_core.ScanForFiles();

    EXPECT_EQ(Names(), (std::vector<std::string>{"First Data File"}));
    ASSERT_EQ(m_core.m_Files.size(), 1u);
    EXPECT_EQ(m_core.m_Files[0].RegistryKey, kRegistrations);
    EXPECT_EQ(m_core.m_Files[0].RegistryValueName, std::string(kRegistrations) + "\\QXAUFile1");
    EXPECT_EQ(m_core.m_nRegisteredFiles, 1);
}

TEST_F(FileScan, FilesOutsideTheInstallOrBehindLinksAreLeftOut)
{
    const std::string outside = InstallTree::Write(m_tree.Outside() + "Outside.csv");
    const std::string real = InstallTree::Write(m_tree.Data() + "Real.csv");
    fs::create_symlink(outside, m_tree.Data() + "Linked.csv");
    fs::create_directory_symlink(m_tree.Outside(), m_tree.Data() + "LinkedFolder");
    // Four ways to the same outside file: directly, through a linked file, through a linked folder
    // and by climbing with "..". The good one comes last, which also shows that a file left out
    // does not end the scan. Nor does it raise the question that a missing file does.
    Register(1, outside);
    Register(2, m_tree.Data() + "Linked.csv");
    Register(3, m_tree.Data() + "LinkedFolder/Outside.csv");
    Register(4, m_tree.Data() + "../../outside/Outside.csv");
    Register(5, real);

    m_core.ScanForFiles();

    EXPECT_EQ(Names(), (std::vector<std::string>{"Real Data File"}));
    EXPECT_TRUE(m_listener.m_messages.empty());
}

TEST_F(FileScan, AMissingFileIsAskedAboutOnceAndNoIsRemembered)
{
    Register(1, m_tree.Data() + "Gone.csv;Gone Prices");
    m_listener.m_answers = {IDNO};

    m_core.ScanForFiles();
    // No second answer is provided. The single message below shows that the scan did not ask again
    // but went by the value stored under the file's display name.
    m_core.ScanForFiles();

    ASSERT_EQ(m_listener.m_messages.size(), 1u);
    EXPECT_EQ(m_listener.m_messages[0],
              "The Gone Prices file was not found.\nWould you like to Browse for it?");
    EXPECT_TRUE(m_core.m_Files.empty());
    EXPECT_EQ(CRegistrySection(PATCHPILOT_REGISTRY_KEY).ReadSettingDWORD("FileErrors", "Gone Prices", 0), 1u);
}

TEST_F(FileScan, APickedFileMustMatchAndLieInsideTheInstall)
{
    Register(1, m_tree.Data() + "Setup.inf");
    const std::string foreign = InstallTree::Write(m_tree.Outside() + "Setup.inf");
    const std::string other = InstallTree::Write(m_tree.Data() + "Other.inf");
    const std::string good = InstallTree::Write(m_tree.Data() + "moved/setup.INF");
    // The first yes starts the browsing, the other two answer "Browse Again?" after each pick that
    // was turned down.
    m_listener.m_answers = {IDYES, IDYES, IDYES};
    // In turn: the right name outside the install, a wrong name inside it, and the right name
    // inside it. The last is accepted although its case differs and it lies in a subfolder.
    m_listener.m_picks = {foreign, other, good};

    m_core.ScanForFiles();

    EXPECT_EQ(m_listener.m_messages,
              (std::vector<std::string>{
                  "The Setup Information file was not found.\nWould you like to Browse for it?",
                  "File does not match.\nBrowse Again?", "File does not match.\nBrowse Again?"}));
    ASSERT_EQ(m_listener.m_browsed.size(), 3u);
    EXPECT_EQ(m_listener.m_browsed[0].fileName, "Setup.inf");
    // The filter is built from the extension of the missing file.
    EXPECT_EQ(m_listener.m_browsed[0].filter, "Files (*.inf)|*.inf|All Files (*.*)|*.*||");
    ASSERT_EQ(m_core.m_Files.size(), 1u);
    EXPECT_EQ(m_core.m_Files[0].FilePath, good.c_str());
    // The same key as kRegistrations, split into section and subkey. The picked path replaces the
    // registered one, so the next scan finds the file without asking.
    EXPECT_EQ(CRegistrySection("Software\\Quarvex Tech\\Testing\\")
                  .ReadSettingString("SoftwareUpdate", "QXAUFile1", ""),
              good.c_str());
}

TEST_F(FileScan, ACancelledBrowseDropsTheFileAndIsRemembered)
{
    Register(1, m_tree.Data() + "Setup.inf");
    // Yes to browsing, but no pick is provided, which stands for a cancelled dialog. It is
    // remembered with the same value as a plain No.
    m_listener.m_answers = {IDYES};

    m_core.ScanForFiles();

    EXPECT_TRUE(m_core.m_Files.empty());
    EXPECT_EQ(m_listener.m_browsed.size(), 1u);
    EXPECT_EQ(
        CRegistrySection(PATCHPILOT_REGISTRY_KEY).ReadSettingDWORD("FileErrors", "Setup Information", 0), 1u);
}

TEST_F(FileScan, TheMainProgramsOwnRegistrationsRaiseNoQuestion)
{
    // The help pages lie in the program folder the main program names them in.
    TInstallFolders folders = m_tree.Folders();
    // The rest of the folders stay in the temporary tree. The help pages have to come from the
    // real program folder, because the registration made below names them there.
    folders.Program = GetProgramFolder();
    CPatchpilotCore core(m_listener, folders);
    const std::string program = InstallTree::Write(m_tree.Bin() + "ZEVA");
    InstallTree::Write(m_tree.Bin() + "Fetchdesk");
    for (const char* name : {"WebLinks.cfg", "DRS.csv", "ZEVARTNet.nnt", "MarketIndexes.dat"})
        InstallTree::Write(m_tree.Data() + name);
    ASSERT_TRUE(fs::exists(GetProgramFolder().GetString() + std::string("ZEVA/index.html")));

    // The registrations must be written before the scan, which reads them back from the registry.
    // This ties the main program's list to the files the scan accepts.
    RegisterUpdateFiles(program.c_str());
    core.ScanForFiles();

    EXPECT_TRUE(m_listener.m_messages.empty());
    std::vector<std::string> names;
    for (const TUpdateFileInfo& f : core.m_Files)
        names.emplace_back(f.DisplayName.GetString());
    EXPECT_EQ(names, (std::vector<std::string>{"Brokerage Ratings System", "Fetchdesk", "Help Pages",
                                               "Market Indexes List", "Web Links", "ZEVA",
                                               "ZEVA Real Time Synaptor"}));
    for (const TUpdateFileInfo& f : core.m_Files) {
        if (f.DisplayName == "Market Indexes List") {
            EXPECT_DOUBLE_EQ(f.CurrentVersion, 2.0);
        }
    }
}

// The main program lists only its installed data files; one listed after others never installed
// is still found (the scan ends at the first number missing).
TEST_F(FileScan, TheMainProgramsDataFileAfterOnesNeverInstalledIsListed)
{
    TInstallFolders folders = m_tree.Folders();
    folders.Program = GetProgramFolder();
    CPatchpilotCore core(m_listener, folders);
    const std::string program = InstallTree::Write(m_tree.Bin() + "ZEVA");
    InstallTree::Write(m_tree.Bin() + "Fetchdesk");
    // The one data file written here; the other three of the test above are absent. If they still
    // took up numbers, the scan would ask about them, and the expectation of no messages would
    // fail.
    InstallTree::Write(m_tree.Data() + "MarketIndexes.dat");

    RegisterUpdateFiles(program.c_str());
    core.ScanForFiles();

    EXPECT_TRUE(m_listener.m_messages.empty());
    std::vector<std::string> names;
    for (const TUpdateFileInfo& f : core.m_Files)
        names.emplace_back(f.DisplayName.GetString());
    EXPECT_EQ(names, (std::vector<std::string>{"Fetchdesk", "Help Pages", "Market Indexes List", "ZEVA"}));
}

TEST_F(FileScan, ARegisteredVersionComesFromTheNoteElseFromTheVersionValue)
{
    InstallTree::Copy(PP_NOTED_MODULE, m_tree.Bin() + "ZEVA");
    Register(1, m_tree.Bin() + "ZEVA");
    Register(2, InstallTree::Write(m_tree.Data() + "DRS.csv"));
    Register(3, InstallTree::Write(m_tree.Data() + "Plain.txt"));
    // The values hold hundredths: 250 is read as 2.5. ZEVA has a value of 100 too, but the note in
    // its file says 3.42 and wins. Plain.txt has neither and ends at 0.
    SetDword(kRegistrations, "ZEVAEXEVer", 100);
    SetDword(kRegistrations, "DRSCSVVer", 250);

    m_core.ScanForFiles();

    ASSERT_EQ(Names(), (std::vector<std::string>{"DRS Data File", "Plain", "ZEVA"}));
    EXPECT_DOUBLE_EQ(Find("ZEVA")->CurrentVersion, 3.42);
    EXPECT_DOUBLE_EQ(Find("DRS Data File")->CurrentVersion, 2.5);
    EXPECT_DOUBLE_EQ(Find("Plain")->CurrentVersion, 0.0);
}

TEST(InstallFolders, TheRunningInstallsFoldersAreFoundFromItsLibraries)
{
    const TInstallFolders f = TInstallFolders::Installed();
    // Resolves links in the build path, since the folders are compared as text. The trailing
    // slashes below matter as well: file names are appended to these folders directly.
    const std::string build = fs::canonical(ZEVA_BINARY_DIR).string();
    EXPECT_EQ(f.Programs, (build + "/bin/").c_str());
    EXPECT_EQ(f.Modules, (build + "/lib/zeva/").c_str());
    EXPECT_EQ(f.Program, (build + "/share/zeva/").c_str());
    EXPECT_EQ(f.CommonData, GetCommonDataFolder());
}

// One installed path with the names derived from it. barePath is null where the path carries no
// display name of its own and is expected to stay as it is.
struct TNameCase {
    const char* path; // below the tree's root
    const char* displayName;
    const char* barePath;
    const char* fileName;
    const char* versionValue;
};

TEST_F(FileScan, NamesFollowTheInstalledFilesWindowsForm)
{
    // The Windows extension depends on the file: a program without one gets .exe, Tickerbook.so
    // becomes .dll and QXButton.so becomes .ocx. The version value is that name in capitals
    // without its dot, plus "Ver": Setup.inf gives SETUPINFVer.
    const TNameCase cases[] = {
        {"bin/Fetchdesk;;Fetch Desk", "Fetch Desk", "bin/Fetchdesk", "Fetchdesk.exe", "FETCHDESKEXEVer"},
        {"data/Quarvex Tech/Setup.inf", "Setup Information", nullptr, "Setup.inf", "SETUPINFVer"},
        {"data/Quarvex Tech/Prices.csv", "Prices Data File", nullptr, "Prices.csv", "PRICESCSVVer"},
        {"data/Quarvex Tech/MarketIndexes.dat", "MarketIndexes Data File", nullptr, "MarketIndexes.dat",
         "MARKETINDEXESDATVer"},
        {"data/Quarvex Tech/WebLinks.cfg", "WebLinks Configurations", nullptr, "WebLinks.cfg",
         "WEBLINKSCFGVer"},
        {"share/zeva/ZEVA.chm", "ZEVA Help", nullptr, "ZEVA.chm", "ZEVACHMVer"},
        {"lib/zeva/Tickerbook.so", "Tickerbook", nullptr, "Tickerbook.dll", "TICKERBOOKDLLVer"},
        {"lib/zeva/QXButton.so", "QXButton", nullptr, "QXButton.ocx", "QXBUTTONOCXVer"},
        {"bin/ZEVA", "ZEVA", nullptr, "ZEVA.exe", "ZEVAEXEVer"},
    };
    for (const TNameCase& c : cases) {
        SCOPED_TRACE(c.path);
        CString path = (m_tree.Root() + "/" + c.path).c_str();
        // Has to run first, because it also cuts the display name off the path:
        // "bin/Fetchdesk;;Fetch Desk" leaves "bin/Fetchdesk". The two calls further down work on
        // the shortened path.
        EXPECT_EQ(m_core.MakeDisplayName(path), c.displayName);
        const std::string bare = m_tree.Root() + "/" + (c.barePath ? c.barePath : c.path);
        EXPECT_EQ(path, bare.c_str());
        EXPECT_EQ(m_core.GetUpdateFileName(path), c.fileName);
        EXPECT_EQ(m_core.MakeVersionValueName(path), c.versionValue);
    }
}

TEST_F(FileScan, ProductCodeSevenBecomesTheSecondMakerOnlyWithItsFolder)
{
    const CRegistrySection settings(PATCHPILOT_REGISTRY_KEY);
    // The stored 7 is not used as it stands. Without the second maker's data folder it loads as -1
    // with no maker name; once the folder exists, the same value loads as 6.
    settings.WriteSettingDWORD("Settings", "ProductCode", 7);
    m_core.LoadProductInfo();
    EXPECT_EQ(m_core.GetProductCode(), -1);
    EXPECT_EQ(m_core.GetMakerName(), "");

    fs::create_directories(m_tree.Root() + "/data/Vornhale Software");
    m_core.LoadProductInfo();
    EXPECT_EQ(m_core.GetProductCode(), 6);
    EXPECT_EQ(m_core.GetMakerName(), "Vornhale Software");
    // The listener hears of the code on each load, also when it is -1.
    EXPECT_EQ(m_listener.m_productCodes, (std::vector<int>{-1, 6}));

    m_core.SetProductCode(0);
    EXPECT_EQ(m_core.GetMakerName(), "Quarvex Technologies");
}

TEST_F(FileScan, ProductInformationRoundTrips)
{
    m_core.BaseProductCode = 2;
    m_core.BaseProductVersion = 4;
    // Stored as hundredths in a whole number. In floating point 0.29 * 100 falls just below 29, so
    // cutting off the fraction would store 28; the value has to be rounded.
    m_core.ProductVersion = 0.29;
    m_core.ProductConfig = 5;
    m_core.SetProductCode(1);
    m_core.SaveProductInfo();

    pptest::RecordingListener listener;
    // A second core starts with nothing in memory, so what it shows after loading has come through
    // the registry.
    CPatchpilotCore again(listener, m_tree.Folders());
    again.LoadProductInfo();
    EXPECT_EQ(again.BaseProductCode, 2);
    EXPECT_EQ(again.BaseProductVersion, 4);
    EXPECT_DOUBLE_EQ(again.ProductVersion, 0.29);
    EXPECT_EQ(CRegistrySection(PATCHPILOT_REGISTRY_KEY).ReadSettingDWORD("Settings", "ProductVersion", 0),
              29u);
    EXPECT_EQ(again.ProductConfig, 5);
    EXPECT_EQ(again.GetProductCode(), 1);
}

} // namespace
