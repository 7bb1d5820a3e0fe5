/*
 * Checks when a remembered file state counts as changed and which fields decide equality. A record
 * is filled from a real file, then the file is copied, touched or deleted and the record asked
 * again. Times are set explicitly, so no test has to wait for the clock.
 */
#include "foundation/PriceDataFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include "platform/core/tests/FileTestSupport.h"

namespace {

void SetModified(const std::string& path, time_t when)
{
    struct utimbuf times {
        // Access and modification time are set alike, in whole seconds.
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
    // The name differs in case as well as folder, so neither may count as a change.
    SetModified(b / "ibm.CSV", 1600000000);
    EXPECT_FALSE(seen.HasChanged((b / "ibm.CSV").c_str(), TRUE));

    // Touched: a new modification time, taken over when asked.
    SetModified(a / "IBM.csv", 1600000500);
    EXPECT_TRUE(seen.HasChanged((a / "IBM.csv").c_str(), FALSE));
    // With FALSE the change is reported but the record keeps its old time, so the next call still
    // sees it.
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
    EXPECT_TRUE(never.HasChanged((a / "IBM.csv").c_str(), TRUE));
}

TEST(CFileStatusExt, EqualityIgnoresAccessTimeAttributeAndExtras)
{
    qxtest::TempFolder dir;
    qxtest::WriteBytes(dir / "X.csv", "abc");
    CFileStatusExt one, two;
    one.ReadFromFile((dir / "X.csv").c_str());
    two = one;
    two.m_atime = CTime(5);
    two.m_attribute ^= 1;
    two.m_dwExtra1 = 9;
    EXPECT_TRUE(one == two);
    two.m_size += 1;
    EXPECT_FALSE(one == two);

    // A failed read, from an empty or missing path, must leave the earlier values in place.
    CFileStatusExt kept = one;
    kept.ReadFromFile("");
    kept.ReadFromFile((dir / "missing.csv").c_str());
    EXPECT_TRUE(kept == one);
}
