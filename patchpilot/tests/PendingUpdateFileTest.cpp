// The staged list's bytes: the layout the installation and older updaters share.
#include <gtest/gtest.h>

#include <string>

#include "foundation/files/tests/ByteWriter.h"
#include "patchpilot/PendingUpdateFile.h"
#include "platform/core/MemFile.h"

namespace {

std::string StoredList(const CString& website, const std::vector<TUpdateFileInfo>& files)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        StorePendingUpdate(ar, website, files);
        ar.Close();
    }
    std::string bytes(static_cast<size_t>(file.GetLength()), '\0');
    file.SeekToBegin();
    file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
}

int LoadList(std::string bytes, CString& website, std::vector<TUpdateFileInfo>& files)
{
    CMemFile file(reinterpret_cast<BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    return LoadPendingUpdate(ar, website, files);
}

// Golden bytes from hex.
std::string Bytes(const std::string& hex)
{
    const std::vector<BYTE> bytes = FromHex(hex);
    return std::string(bytes.begin(), bytes.end());
}

TUpdateFileInfo SmallRecord()
{
    TUpdateFileInfo r;
    r.FilePath = "/a";
    r.DisplayName = "A";
    r.CurrentVersion = 1.0;
    r.AvailableVersion = 2.0;
    r.NeedsUpdate = 1;
    r.Downloaded = 1;
    return r;
}

// Tag and version, the web page "w", one record of version 3.
const std::string kGoldenList = Bytes("515850415546696c6500 02000000 0177 01000000"
                                      " 03000000 022f61 00 0141 00 000000000000f03f 0000000000000040"
                                      " 01000000 01000000 00");

TEST(PendingUpdateFile, StoresTheLayoutByteForByte)
{
    EXPECT_EQ(StoredList("w", {SmallRecord()}), kGoldenList);
}

TEST(PendingUpdateFile, ReadsBackTheSameRecordsInOrder)
{
    TUpdateFileInfo second = SmallRecord();
    second.FilePath = "/opt/zeva/bin/ZEVA";
    second.CompressedName = "zeva.z";
    second.RegistryKey = "Software\\Quarvex Tech\\ZEVA\\SoftwareUpdate";
    second.RegistryValueName = second.RegistryKey + "\\QXAUFile1";
    second.Downloaded = 0;
    CString website;
    std::vector<TUpdateFileInfo> files;
    ASSERT_EQ(LoadList(StoredList("https://example.test/", {SmallRecord(), second}), website, files), 0);
    EXPECT_EQ(website, "https://example.test/");
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].FilePath, "/a");
    EXPECT_EQ(files[1].FilePath, second.FilePath);
    EXPECT_EQ(files[1].CompressedName, "zeva.z");
    EXPECT_EQ(files[1].RegistryValueName, second.RegistryValueName);
    EXPECT_DOUBLE_EQ(files[1].AvailableVersion, 2.0);
    EXPECT_EQ(files[1].Downloaded, 0);
}

TEST(PendingUpdateFile, ReadsRecordVersionTwoWithoutACompressedName)
{
    // Version 2 has no compressed name; a record of another version stays empty and the next one
    // is read from the following bytes.
    const std::string list = Bytes("515850415546696c6500 02000000 00 02000000"
                                   " 02000000 022f62 0142 00 000000000000f03f 0000000000000040"
                                   " 01000000 00000000 00"
                                   " 07000000");
    CString website;
    std::vector<TUpdateFileInfo> files;
    ASSERT_EQ(LoadList(list, website, files), 0);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].FilePath, "/b");
    EXPECT_EQ(files[0].DisplayName, "B");
    EXPECT_TRUE(files[0].CompressedName.IsEmpty());
    EXPECT_EQ(files[0].NeedsUpdate, 1);
    EXPECT_TRUE(files[1].FilePath.IsEmpty());
}

TEST(PendingUpdateFile, AWrongTagOrVersionLeavesTheListAlone)
{
    struct Case {
        const char* name;
        std::string bytes;
        int status;
    } cases[] = {
        {"short", kGoldenList.substr(0, 6), 1},
        {"tag", "QXPAUFilf" + kGoldenList.substr(9), 2},
        {"version", kGoldenList.substr(0, 10) + Bytes("03000000") + kGoldenList.substr(14), 3},
    };
    for (const Case& c : cases) {
        CString website = "kept";
        std::vector<TUpdateFileInfo> files{SmallRecord()};
        EXPECT_EQ(LoadList(c.bytes, website, files), c.status) << c.name;
        EXPECT_EQ(website, "kept") << c.name;
        EXPECT_EQ(files.size(), 1u) << c.name;
    }
}

TEST(PendingUpdateFile, ACountBeyondTheDataIsRefusedBeforeAllocating)
{
    std::string list = kGoldenList;
    list.replace(16, 4, Bytes("ffffff7f"));
    CString website;
    std::vector<TUpdateFileInfo> files;
    EXPECT_THROW(LoadList(list, website, files), CArchiveException);
    EXPECT_TRUE(files.empty());
}

} // namespace
