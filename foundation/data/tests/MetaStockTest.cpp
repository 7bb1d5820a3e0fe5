/*
 * Checks the MetaStock reader from single numbers up to whole folders. The encoding tests feed raw
 * bytes or fixture output to the conversion, layout and decoding functions. The index tests write
 * index files into a temporary folder, load it with CMetaStockReader and look at the order,
 * lookups and paths that result. Expected times are built with CTime from local calendar parts, so
 * they do not depend on the machine's time zone.
 */
#include "foundation/data/MetaStock.h"

#include <gtest/gtest.h>

#include "foundation/data/tests/MetaStockFixture.h"
#include "platform/core/Exception.h"
#include "platform/core/Time.h"
#include "platform/core/tests/FileTestSupport.h"

using namespace metastock_fixture;

namespace {

// Starts from 123 so that a conversion that leaves its output untouched fails the zero cases as
// well.
float Mbf(const uint8_t (&bytes)[4])
{
    float value = 123.0f;
    MBFToIEEE(bytes, &value);
    return value;
}

// Lists the symbols in the reader's own order, so one comparison checks both which records were
// loaded and how they are arranged.
std::vector<std::string> Symbols(CMetaStockReader& reader)
{
    std::vector<std::string> out;
    for (int i = 0; i < reader.GetRecordCount(); ++i)
        out.push_back(static_cast<const char*>(reader.GetRecords()[i].GetSymbol()));
    return out;
}

} // namespace

TEST(MetaStockEncoding, MbfBytesConvertToIeee)
{
    // The last byte is the exponent, with 0x81 standing for 2^0, and the top bit of the third byte
    // is the sign. In {00, 00, 20, 83} the exponent gives 4 and the fraction 1.25, hence 5.
    const struct {
        uint8_t bytes[4];
        float expected;
    } cases[] = {
        {{0x00, 0x00, 0x00, 0x00}, 0.0f}, {{0x00, 0x00, 0x00, 0x81}, 1.0f}, {{0x00, 0x00, 0x80, 0x81}, -1.0f},
        {{0x00, 0x00, 0x00, 0x84}, 8.0f}, {{0x00, 0x00, 0x20, 0x83}, 5.0f}, {{0x00, 0x00, 0x40, 0x80}, 0.75f},
        {{0xFF, 0xFF, 0x7F, 0x00}, 0.0f}, // exponent 0 is zero whatever the fraction
    };
    for (const auto& c : cases)
        EXPECT_EQ(Mbf(c.bytes), c.expected) << c.expected;
}

TEST(MetaStockEncoding, FixtureWriterRoundTripsThroughTheReader)
{
    // Each value fits a float exactly, so the round trip can be compared for equality. The last
    // two have the form of a date and a time number.
    for (float v : {1.0f, -1.0f, 1234.5f, 0.015625f, -98765.25f, 1240315.0f, 93000.0f}) {
        const uint32_t w = IeeeToMbf(v);
        // Same byte order as PutInt uses in the files.
        const uint8_t bytes[4] = {static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8),
                                  static_cast<uint8_t>(w >> 16), static_cast<uint8_t>(w >> 24)};
        EXPECT_EQ(Mbf(bytes), v);
    }
}

TEST(MetaStockEncoding, DatesAndTimesBecomeLocalTimes)
{
    LONGLONG date = 0;
    // The digits split as 124, 03 and 15, the first being years since 1900. A six-digit number
    // such as 991231 falls in the 1900s.
    MetaStockDateToTime(1240315.0f, &date);
    EXPECT_EQ(date, CTime(2024, 3, 15, 0, 0, 0).GetTime());
    MetaStockDateToTime(991231.0f, &date);
    EXPECT_EQ(date, CTime(1999, 12, 31, 0, 0, 0).GetTime());

    LONGLONG when = 0;
    MetaStockDateToTime(1240315.0f, &date);
    // The time is added to a date that is already converted, so the date call has to come first.
    // 143000 splits into 14, 30 and 00; 93015 has a one-digit hour and means 9:30:15.
    MetaStockTimeToTime(143000.0f, date, &when);
    EXPECT_EQ(when, CTime(2024, 3, 15, 14, 30, 0).GetTime());
    MetaStockTimeToTime(93015.0f, date, &when);
    EXPECT_EQ(when, CTime(2024, 3, 15, 9, 30, 15).GetTime());
}

TEST(MetaStockEncoding, FieldsOutOfRangeRaiseFail)
{
    LONGLONG value = 0;
    // In turn: month 13, month and day 0, 32 January, and a negative number.
    for (float bad : {1241331.0f, 1240000.0f, 1240132.0f, -20000.0f}) {
        try {
            MetaStockDateToTime(bad, &value);
            // Reached only when the call returns normally, so a bad value that is accepted fails
            // the test instead of passing unnoticed.
            ADD_FAILURE() << bad << " was accepted";
        } catch (const COleException& e) {
            EXPECT_EQ(e.m_sc, E_FAIL) << bad;
        }
    }
    LONGLONG date = 0;
    // A valid date, so that a failure below can come only from the time: hour 24, minute 60 in
    // 96000, second 60 in 93060.
    MetaStockDateToTime(1240315.0f, &date);
    for (float bad : {240000.0f, 96000.0f, 93060.0f}) {
        try {
            MetaStockTimeToTime(bad, date, &value);
            ADD_FAILURE() << bad << " was accepted";
        } catch (const COleException& e) {
            EXPECT_EQ(e.m_sc, E_FAIL) << bad;
        }
    }
}

TEST(MetaStockEncoding, LayoutsByFieldCountAndTimeFrame)
{
    // The field count alone does not settle the layout. Six fields mean a time in intraday files
    // but an open in daily ones, and the seventh field is a time or the open interest in the same
    // way. With five or eight fields the flag makes no difference.
    const struct {
        int fields;
        BOOL intraday;
        BOOL time, open, openInterest;
    } cases[] = {
        {5, FALSE, FALSE, FALSE, FALSE}, {5, TRUE, FALSE, FALSE, FALSE}, {6, TRUE, TRUE, FALSE, FALSE},
        {6, FALSE, FALSE, TRUE, FALSE},  {7, TRUE, TRUE, TRUE, FALSE},   {7, FALSE, FALSE, TRUE, TRUE},
        {8, FALSE, TRUE, TRUE, TRUE},    {8, TRUE, TRUE, TRUE, TRUE},
    };
    for (const auto& c : cases) {
        const TMetaStockLayout layout = GetMetaStockLayout(c.fields, c.intraday);
        EXPECT_TRUE(layout.valid);
        EXPECT_EQ(layout.recordSize, 4 * c.fields);
        EXPECT_EQ(layout.hasTime, c.time) << c.fields << c.intraday;
        EXPECT_EQ(layout.hasOpen, c.open) << c.fields << c.intraday;
        EXPECT_EQ(layout.hasOpenInterest, c.openInterest) << c.fields << c.intraday;
    }
    // Five to eight fields are accepted; these values include the nearest count on either side.
    for (int bad : {0, 4, 9, 255})
        EXPECT_FALSE(GetMetaStockLayout(bad, FALSE).valid);
}

TEST(MetaStockEncoding, RecordsDecodeInFieldOrder)
{
    const std::vector<uint8_t> file =
        DataFileBytes(8, {{DateNumber(2024, 3, 15), 143000.0f, 10.0f, 12.0f, 9.0f, 11.0f, 5000.0f, 42.0f}});
    // Eight fields of 4 bytes make a 32-byte header slot, so the first record starts at offset 32.
    // Every field has a different value, so two swapped fields would show.
    const TMetaStockBar bar = DecodeMetaStockRecord(file.data() + 32, GetMetaStockLayout(8, TRUE));
    EXPECT_EQ(bar.date, CTime(2024, 3, 15, 0, 0, 0).GetTime());
    EXPECT_EQ(bar.time, CTime(2024, 3, 15, 14, 30, 0).GetTime());
    EXPECT_EQ(bar.open, 10.0f);
    EXPECT_EQ(bar.high, 12.0f);
    EXPECT_EQ(bar.low, 9.0f);
    EXPECT_EQ(bar.close, 11.0f);
    EXPECT_EQ(bar.volume, 5000.0f);
    EXPECT_EQ(bar.openInterest, 42.0f);

    const std::vector<uint8_t> five = DataFileBytes(5, {{DateNumber(2001, 2, 3), 12.0f, 9.0f, 11.0f, 70.0f}});
    // The header slot is 20 bytes here. The layout has neither time nor open, and both must come
    // back as 0, so the time does not fall back to the bar's date.
    const TMetaStockBar daily = DecodeMetaStockRecord(five.data() + 20, GetMetaStockLayout(5, FALSE));
    EXPECT_EQ(daily.time, 0);
    EXPECT_EQ(daily.open, 0.0f);
    EXPECT_EQ(daily.high, 12.0f);
    EXPECT_EQ(daily.close, 11.0f);
    EXPECT_EQ(daily.volume, 70.0f);
}

TEST(MetaStockReaderIndex, MasterOnlyKeepsFileOrder)
{
    qxtest::TempFolder dir;
    // Neither the numbers, the symbols nor the names are in ascending order, so any sorting on
    // load would change the result.
    WriteBytes(dir / "MASTER", MasterBytes({{200, "ZED", "Zed Corp"}, {3, "ABC", "Abc Inc"}}));
    CMetaStockReader reader;
    ASSERT_TRUE(reader.LoadMasterFiles(dir.Path().c_str()));
    EXPECT_EQ(Symbols(reader), (std::vector<std::string>{"ZED", "ABC"}));
    EXPECT_EQ(reader.GetRecords()[0].GetFileNumber(), 200);
    EXPECT_EQ(reader.GetRecords()[0].GetName(), "Zed Corp");
    EXPECT_EQ(reader.GetRecords()[0].m_nFieldCount, 7);
    // The path is formed although no such data file exists in the folder.
    EXPECT_EQ(reader.GetDataFilePath(200), CString((dir / "F200.DAT").c_str()));
}

TEST(MetaStockReaderIndex, EMasterIsReadInsteadOfMaster)
{
    qxtest::TempFolder dir;
    WriteBytes(dir / "MASTER", MasterBytes({{1, "OLD", "Old"}}));
    // The first entry overrides the defaults of Security, which proves that time frame and field
    // count are read from the file.
    WriteBytes(dir / "EMASTER", EMasterBytes({{2, "NEW", "New", 'I', 6}, {5, "TWO", "Two"}}));
    CMetaStockReader reader;
    ASSERT_TRUE(reader.LoadMasterFiles(dir.Path().c_str()));
    EXPECT_EQ(Symbols(reader), (std::vector<std::string>{"NEW", "TWO"}));
    EXPECT_TRUE(reader.GetRecords()[0].IsIntraday());
    EXPECT_EQ(reader.GetRecords()[0].m_nFieldCount, 6);
}

TEST(MetaStockReaderIndex, XMasterRecordsJoinEMasterAndAreSortedByNameIgnoringCase)
{
    qxtest::TempFolder dir;
    // These file numbers lie above 255 and do not fit the one-byte field of the other two indexes.
    WriteBytes(dir / "XMASTER",
               XMasterBytes({{300, "XC", "gamma"}, {301, "XA", "Beta"}, {302, "XB", "delta"}}, 300));
    WriteBytes(dir / "EMASTER", EMasterBytes({{1, "EA", "alpha"}, {2, "EB", "Epsilon"}}));
    CMetaStockReader reader;
    ASSERT_TRUE(reader.LoadMasterFiles(dir.Path().c_str()));
    EXPECT_EQ(reader.GetXMasterRecordCount(), 3);
    // By name the order is alpha, Beta, delta, Epsilon, gamma. A case-sensitive sort would put
    // Beta and Epsilon first, and plain appending would keep the two files apart.
    EXPECT_EQ(Symbols(reader), (std::vector<std::string>{"EA", "XA", "XB", "EB", "XC"}));
    // The file number has to move with its record when the list is sorted.
    EXPECT_EQ(reader.GetRecords()[1].GetFileNumber(), 301);
}

TEST(MetaStockReaderIndex, XMasterWithoutRecordsLeavesEMasterOrder)
{
    qxtest::TempFolder dir;
    // A header with no records behind it. The merged list is sorted only when XMASTER adds
    // something, so zulu stays ahead of alpha.
    WriteBytes(dir / "XMASTER", XMasterBytes({}, 300));
    WriteBytes(dir / "EMASTER", EMasterBytes({{1, "ZZ", "zulu"}, {2, "AA", "alpha"}}));
    CMetaStockReader reader;
    ASSERT_TRUE(reader.LoadMasterFiles(dir.Path().c_str()));
    EXPECT_EQ(Symbols(reader), (std::vector<std::string>{"ZZ", "AA"}));
}

TEST(MetaStockReaderIndex, ReserveSmallerThanTheRecordsStillHoldsThemAll)
{
    qxtest::TempFolder dir;
    // The header asks for room for one record, yet two follow here and two more come from EMASTER.
    WriteBytes(dir / "XMASTER", XMasterBytes({{300, "XA", "a"}, {301, "XB", "b"}}, 1));
    WriteBytes(dir / "EMASTER", EMasterBytes({{1, "EA", "c"}, {2, "EB", "d"}}));
    CMetaStockReader reader;
    ASSERT_TRUE(reader.LoadMasterFiles(dir.Path().c_str()));
    EXPECT_EQ(reader.GetRecordCount(), 4);
}

TEST(MetaStockReaderIndex, CountsBeyondTheFileStopAtTheLastWholeRecord)
{
    qxtest::TempFolder dir;
    std::vector<uint8_t> emaster = EMasterBytes({{1, "AA", "a"}, {2, "BB", "b"}}, 60000);
    // 576 bytes become 566. The second record would need bytes 384 to 575, so only the first is
    // whole, whatever the claimed 60000 says.
    emaster.resize(emaster.size() - 10); // the second record is cut short
    WriteBytes(dir / "EMASTER", emaster);
    // Both the count and the reserve claim about two billion records where the file holds one, so
    // neither number can be taken as a size to allocate or to loop over.
    WriteBytes(dir / "XMASTER", XMasterBytes({{400, "XX", "x"}}, 0x7FFFFFFF, 0x7FFFFFFF));
    CMetaStockReader reader;
    ASSERT_TRUE(reader.LoadMasterFiles(dir.Path().c_str()));
    EXPECT_EQ(Symbols(reader), (std::vector<std::string>{"AA", "XX"}));
}

TEST(MetaStockReaderIndex, TruncatedHeadersHoldNoRecords)
{
    // The XMASTER count occupies bytes 10 to 13, so a length of 13 cuts off just its last byte.
    // MASTER is left with at most one byte of its two-byte count.
    for (size_t length : {0, 1, 13}) {
        qxtest::TempFolder dir;
        std::vector<uint8_t> x = XMasterBytes({{400, "XX", "x"}}, 10);
        x.resize(length);
        WriteBytes(dir / "XMASTER", x);
        std::vector<uint8_t> m = MasterBytes({{1, "AA", "a"}});
        m.resize(std::min<size_t>(length, 1));
        WriteBytes(dir / "MASTER", m);
        CMetaStockReader reader;
        // Index files that exist but hold nothing still count as loaded, unlike a folder without
        // any index.
        EXPECT_TRUE(reader.LoadMasterFiles(dir.Path().c_str())) << length;
        EXPECT_EQ(reader.GetRecordCount(), 0) << length;
        EXPECT_EQ(reader.FindSymbolRecord(10, "AA", -1), nullptr);
    }
}

TEST(MetaStockReaderIndex, MissingIndexFilesGiveAnEmptyReader)
{
    qxtest::TempFolder dir;
    CMetaStockReader reader;
    // A lookup before any load must give null, and so must one after a failed load.
    EXPECT_EQ(reader.FindSymbolRecord(10, "IBM", -1), nullptr);
    EXPECT_FALSE(reader.LoadMasterFiles(dir.Path().c_str()));
    EXPECT_EQ(reader.GetRecordCount(), 0);
    EXPECT_FALSE(reader.IsLoaded());
    EXPECT_EQ(reader.FindSymbolRecord(10, "IBM", -1), nullptr);
}

TEST(MetaStockReaderIndex, IndexFilesAreFoundInEitherLetterCase)
{
    for (const char* name : {"master", "Master", "MASTER"}) {
        qxtest::TempFolder dir;
        WriteBytes(dir / name, MasterBytes({{7, "LOW", "Lower"}}));
        // A header without records is enough, since only the name of the file matters here.
        WriteBytes(dir / "f7.dat", DataFileBytes(5, {}));
        CMetaStockReader reader;
        ASSERT_TRUE(reader.LoadMasterFiles(dir.Path().c_str())) << name;
        // The path carries the name as it stands on disk, f7.dat, and not the F7.DAT form used
        // when no file is found.
        EXPECT_EQ(reader.GetDataFilePath(7), CString((dir / "f7.dat").c_str())) << name;
    }
}

TEST(MetaStockReaderIndex, DataFileNamesChangeTypeAbove255AndTheFolderLosesTrailingSeparators)
{
    qxtest::TempFolder dir;
    WriteBytes(dir / "MASTER", MasterBytes({{1, "A", "a"}}));
    CMetaStockReader reader;
    // The literal adds two backslashes to the folder, and both have to go.
    ASSERT_TRUE(reader.LoadMasterFiles((dir.Path() + "\\\\").c_str()));
    // 256 is the first number with the MWD type and 255 the last with DAT. Neither is in the
    // index, so the path depends on the number alone.
    EXPECT_EQ(reader.GetDataFilePath(256), CString((dir / "F256.MWD").c_str()));
    EXPECT_EQ(reader.GetDataFilePath(255), CString((dir / "F255.DAT").c_str()));
    EXPECT_EQ(reader.GetFolder(), CString(dir.Path().c_str()));
}

TEST(MetaStockReaderIndex, SymbolLookupComparesThirteenCharactersIgnoringCase)
{
    qxtest::TempFolder dir;
    // The fixture cuts the long symbol to the 14 characters of its field, and the reader keeps 13
    // of them.
    WriteBytes(dir / "MASTER", MasterBytes({{1, "IBM", "Intl Business"}, {2, "ABCDEFGHIJKLMNOP", "Long"}}));
    CMetaStockReader reader;
    ASSERT_TRUE(reader.LoadMasterFiles(dir.Path().c_str()));
    TMetaStockRecord* ibm = reader.FindSymbolRecord(10, "ibm", -1); // its data file is missing
    ASSERT_NE(ibm, nullptr);
    EXPECT_EQ(ibm->GetFileNumber(), 1);
    // A prefix is not a match; the whole symbol has to agree.
    EXPECT_EQ(reader.FindSymbolRecord(10, "IB", -1), nullptr);
    ASSERT_NE(reader.FindSymbolRecord(10, "abcdefghijklm", -1), nullptr);
    // The 14 characters do stand in the file, but the search text is not shortened to 13, so it
    // differs from the kept symbol. The 12-character search fails for being too short.
    EXPECT_EQ(reader.FindSymbolRecord(10, "ABCDEFGHIJKLMN", -1), nullptr);
    EXPECT_EQ(reader.FindSymbolRecord(10, "ABCDEFGHIJKL", -1), nullptr);
}

TEST(MetaStockReaderIndex, FilePathLookupIgnoresCase)
{
    qxtest::TempFolder dir;
    WriteBytes(dir / "MASTER", MasterBytes({{4, "AA", "a"}, {9, "BB", "b"}}));
    CMetaStockReader reader;
    ASSERT_TRUE(reader.LoadMasterFiles(dir.Path().c_str()));
    // Neither data file was written, so the match is made on the path that belongs to each record
    // and not on files in the folder.
    TMetaStockRecord* found = reader.FindRecordByFilePath((dir / "f9.dat").c_str());
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetSymbol(), "BB");
    EXPECT_EQ(reader.FindRecordByFilePath((dir / "F10.DAT").c_str()), nullptr);
}
