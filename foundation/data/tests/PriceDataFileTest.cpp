/*
 * Checks how CFileStatusExt remembers a file's state, decides that the file has changed, and
 * stores itself in an archive. The first two tests work on real files in temporary folders, with
 * modification times set by hand so that the result does not hang on the clock. The last one
 * compares stored bytes with a fixed layout, reads them back, and then alters them to reach the
 * edge cases.
 */
#include "foundation/data/PriceDataFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include "foundation/files/tests/ArchiveBytes.h"
#include "platform/core/tests/FileTestSupport.h"

namespace {

// Sets access and modification time together, in whole seconds.
void SetModified(const std::string& path, time_t when)
{
    struct utimbuf times {
        when, when
    };
    utime(path.c_str(), &times);
}

} // namespace

TEST(CFileStatusExt, HasChangedForMovedTouchedDeletedAndNeverFilledFiles)
{
    qxtest::TempFolder a, b;
    qxtest::WriteBytes(a / "IBM.csv", "Date,Close\r\n2020-01-02,10\r\n");
    SetModified(a / "IBM.csv", 1600000000);
    CFileStatusExt seen;
    seen.ReadFromFile((a / "IBM.csv").c_str());
    ASSERT_TRUE(seen.IsValid());

    // Moved to another folder with the same name, time and size.
    qxtest::WriteBytes(b / "ibm.CSV", qxtest::ReadBytes(a / "IBM.csv"));
    SetModified(b / "ibm.CSV", 1600000000);
    // The folder and the letter case of the name both differ, yet the file counts as unchanged
    // because name, time and size agree.
    EXPECT_FALSE(seen.HasChanged((b / "ibm.CSV").c_str(), TRUE));

    // Touched: a new modification time, taken over when asked.
    SetModified(a / "IBM.csv", 1600000500);
    // With FALSE the call only answers, so the old time must still be there afterwards. With TRUE
    // it also stores the new state, which is why the same question then gives FALSE.
    EXPECT_TRUE(seen.HasChanged((a / "IBM.csv").c_str(), FALSE));
    EXPECT_EQ(seen.m_mtime.GetTime(), 1600000000);
    EXPECT_TRUE(seen.HasChanged((a / "IBM.csv").c_str(), TRUE));
    EXPECT_EQ(seen.m_mtime.GetTime(), 1600000500);
    EXPECT_FALSE(seen.HasChanged((a / "IBM.csv").c_str(), TRUE));

    // Deleted: the last good state stays in force; a record never filled has changed.
    std::remove((a / "IBM.csv").c_str());
    EXPECT_FALSE(seen.HasChanged((a / "IBM.csv").c_str(), TRUE));
    EXPECT_EQ(seen.m_mtime.GetTime(), 1600000500);
    CFileStatusExt never;
    EXPECT_FALSE(never.IsValid());
    // The file is gone by now, so the answer comes from the record being empty and not from any
    // comparison.
    EXPECT_TRUE(never.HasChanged((a / "IBM.csv").c_str(), TRUE));
}

TEST(CFileStatusExt, EqualityIgnoresAccessTimeAttributeAndExtras)
{
    qxtest::TempFolder dir;
    qxtest::WriteBytes(dir / "X.csv", "abc");
    CFileStatusExt one, two;
    one.ReadFromFile((dir / "X.csv").c_str());
    two = one;
    // These three members differ and equality must still hold; one more byte in m_size must break
    // it.
    two.m_atime = CTime(5);
    two.m_attribute ^= 1;
    two.m_dwExtra1 = 9;
    EXPECT_TRUE(one == two);
    two.m_size += 1;
    EXPECT_FALSE(one == two);

    CFileStatusExt kept = one;
    // Neither an empty path nor a missing file may wipe a state that was read earlier.
    kept.ReadFromFile("");
    kept.ReadFromFile((dir / "missing.csv").c_str());
    EXPECT_TRUE(kept == one);
}

TEST(CFileStatusExt, ArchiveRecordIs297BytesWithTheNameInItsField)
{
    CFileStatusExt status;
    // Eight different bytes, so that a swapped order or swapped halves would show in the stored
    // form.
    status.m_ctime = CTime(0x0102030405060708LL);
    status.m_mtime = CTime(2);
    status.m_atime = CTime(3);
    status.m_size = 0x1122334455ULL;
    status.m_attribute = 0x21;
    std::strcpy(status.m_szFullName, "/data/IBM.csv");
    status.m_strFullName = "/data/IBM.csv";
    const std::vector<BYTE> bytes = StoredBytes([&](CArchive& ar) { status.Serialize(ar); });
    // 4 bytes of version, three times and a size of 8 bytes each, and 1 byte of attribute make 37;
    // the name field of 260 bytes brings the total to 297.
    ASSERT_EQ(bytes.size(), 297u);
    const std::vector<BYTE> head = {1, 0, 0, 0, 8, 7, 6, 5, 4, 3,    2,    1,    2,    0,    0, 0, 0, 0,   0,
                                    0, 3, 0, 0, 0, 0, 0, 0, 0, 0x55, 0x44, 0x33, 0x22, 0x11, 0, 0, 0, 0x21};
    EXPECT_EQ(std::vector<BYTE>(bytes.begin(), bytes.begin() + 37), head);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[37])), "/data/IBM.csv");
    EXPECT_EQ(bytes.back(), 0);

    CFileStatusExt back;
    LoadingArchive ar(bytes);
    back.Serialize(*ar);
    EXPECT_TRUE(back == status);
    EXPECT_EQ(back.m_atime.GetTime(), 3);
    EXPECT_EQ(back.m_attribute, 0x21);

    // A name read back is terminated inside its field; a long name in memory is written as zeros.
    std::vector<BYTE> unterminated = bytes;
    // Fills all 260 bytes of the name. The reader has to give up the last one for the terminator,
    // which leaves 259 characters.
    std::fill(unterminated.begin() + 37, unterminated.end(), BYTE('a'));
    LoadingArchive ar2(unterminated);
    back.Serialize(*ar2);
    EXPECT_EQ(back.m_strFullName.GetLength(), 259);
    CFileStatusExt longName;
    // 400 characters cannot fit the field, and the record is stored with an empty name instead of
    // a shortened one.
    longName.m_strFullName = CString(std::string(400, 'p').c_str());
    const std::vector<BYTE> zeros = StoredBytes([&](CArchive& a) { longName.Serialize(a); });
    EXPECT_TRUE(std::all_of(zeros.begin() + 37, zeros.end(), [](BYTE b) { return b == 0; }));

    std::vector<BYTE> v2 = bytes;
    // Byte 0 is the low byte of the version. Version 2 is refused, and the exception carries the
    // record's name in its file name member.
    v2[0] = 2;
    LoadingArchive ar3(v2);
    const CArchiveException e = CatchArchive([&] { back.Serialize(*ar3); });
    EXPECT_NE(CString(e.m_strFileName).Find("CFileStatusExt"), -1);
}
