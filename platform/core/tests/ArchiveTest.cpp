/*
 * Checks the byte format and the failure behaviour of CArchive by storing values into memory or
 * disk files and loading them back. Store runs a writer and returns the bytes it produced, while
 * LoadFile wraps given bytes for a loading archive. Expected bytes are literals, so a changed
 * format fails even if storing and loading still agree with each other. Later tests look at the
 * buffer: what closing, destroying or aborting an archive does to the file beneath it, and how
 * loading ends on a file that cannot tell its length.
 */
#include "platform/core/Archive.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "platform/core/MemFile.h"
#include "platform/core/tests/FileTestSupport.h"

namespace {

using qxtest::FromHex;
using qxtest::Hex;

std::string Contents(CMemFile& file)
{
    // Taken before Detach, which hands the buffer over and leaves the file without it.
    const auto length = static_cast<size_t>(file.GetLength());
    std::unique_ptr<BYTE, decltype(&std::free)> block(file.Detach(), &std::free);
    return std::string(reinterpret_cast<const char*>(block.get()), length);
}

std::string Store(const std::function<void(CArchive&)>& write)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        write(ar);
        // Stored bytes may still sit in the archive's buffer until this call, so it must come
        // before Contents takes the file's memory.
        ar.Close();
    }
    return Contents(file);
}

// A memory file over the given bytes, positioned at the start.
struct LoadFile {
    explicit LoadFile(const std::string& bytes)
    {
        file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
        // Writing leaves the position at the end, where a loading archive would find nothing.
        file.SeekToBegin();
    }
    CMemFile file;
};

// The two functions hide the type of the value, so one table can hold cases of different types.
struct PrimitiveCase {
    const char* name;
    std::function<void(CArchive&)> store;
    std::function<bool(CArchive&)> loadsBack;
    const char* hex;
};

// Callers name T explicitly, because the type of the literal would pick another operator: a plain
// 0xAB is an int and would be stored in four bytes instead of one.
template <class T> PrimitiveCase Case(const char* name, T value, const char* hex)
{
    return {name, [value](CArchive& ar) { ar << value; },
            [value](CArchive& ar) {
                T read{};
                ar >> read;
                return read == value;
            },
            hex};
}

// The low byte comes first: -2 as a SHORT is FFFE and is stored as FE FF. LONG and DWORD take four
// bytes even where the platform's own long has eight.
TEST(CArchive, PrimitivesAreLittleEndianInTheFrameworkSizes)
{
    const PrimitiveCase cases[] = {
        Case<BYTE>("BYTE", 0xAB, "AB"),
        Case<char>("char", 'A', "41"),
        Case<bool>("bool", true, "01"),
        Case<WORD>("WORD", 0x1234, "34 12"),
        Case<SHORT>("SHORT", -2, "FE FF"),
        Case<WCHAR>("WCHAR", u'\u20AC', "AC 20"),
        Case<int>("int", -123456789, "EB 32 A4 F8"),
        Case<LONG>("LONG", 0x01020304, "04 03 02 01"),
        Case<BOOL>("BOOL", TRUE, "01 00 00 00"),
        Case<DWORD>("DWORD", 0xDEADBEEFu, "EF BE AD DE"),
        Case<UINT>("UINT", 7u, "07 00 00 00"),
        Case<float>("float", 1.5f, "00 00 C0 3F"),
        Case<double>("double", -2.25, "00 00 00 00 00 00 02 C0"),
        Case<LONGLONG>("LONGLONG", -2, "FE FF FF FF FF FF FF FF"),
        Case<ULONGLONG>("ULONGLONG", 0x0102030405060708ull, "08 07 06 05 04 03 02 01"),
    };
    for (const PrimitiveCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = Store(c.store);
        EXPECT_EQ(Hex(bytes), c.hex);
        LoadFile in(bytes);
        CArchive ar(&in.file, CArchive::load);
        EXPECT_TRUE(c.loadsBack(ar));
        // A raw read after the value must return 0, which shows that loading consumed all that
        // storing produced.
        BYTE extra = 0;
        EXPECT_EQ(ar.Read(&extra, 1), 0u);
    }
}

// Lengths up to 254 take one byte. FF announces a 16-bit length, and FF FF in its place a 32-bit
// one, so 70000 (0x11170) becomes FF, FF FF, 70 11 01 00. The length 65534 already needs the long
// form, because as a word it would read FF FE FF, the mark of 16-bit text.
TEST(CArchive, TextLengthPrefixesAtEachBoundary)
{
    const struct {
        int length;
        const char* prefix;
    } cases[] = {
        {0, "00"},
        {254, "FE"},
        {255, "FF FF 00"},
        {65533, "FF FD FF"},
        {65534, "FF FF FF FE FF 00 00"},
        {65535, "FF FF FF FF FF 00 00"},
        {70000, "FF FF FF 70 11 01 00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        std::string text(static_cast<size_t>(c.length), 'x');
        // A different last character makes a lost or shifted end visible.
        if (c.length > 0) text.back() = 'y';
        const std::string bytes = Store([&](CArchive& ar) { ar << CString(text); });
        const std::string prefix = FromHex(c.prefix);
        ASSERT_EQ(bytes.size(), prefix.size() + text.size());
        EXPECT_EQ(Hex(bytes.substr(0, prefix.size())), c.prefix);
        EXPECT_EQ(bytes.substr(prefix.size()), text); // no terminator
        LoadFile in(bytes);
        CArchive ar(&in.file, CArchive::load);
        // Starts with a text, so that loading one of length 0 has to clear it.
        CString back("old");
        ar >> back;
        EXPECT_EQ(back.str(), text);
    }
}

// After the mark FF FE FF the length counts 16-bit units, not bytes or characters. AC 20 34 D8 1E
// DD is three units: 20AC and the pair D834 DD1E, which become three and four bytes of UTF-8. A
// surrogate without its partner turns into U+FFFD, and the unit after it is kept.
TEST(CArchive, SixteenBitTextReadsAsUtf8)
{
    const struct {
        const char* name;
        std::string bytes;
        // In the surrogate case the A is a literal of its own, since the hex escape before it
        // would otherwise take it as a further digit.
        std::string text;
    } cases[] = {
        {"short", FromHex("FF FE FF 06 5A 00 FC 00 72 00 69 00 63 00 68 00"), "Z\xC3\xBCrich"},
        {"euro and a surrogate pair", FromHex("FF FE FF 03 AC 20 34 D8 1E DD"),
         "\xE2\x82\xAC\xF0\x9D\x84\x9E"},
        {"lone surrogate", FromHex("FF FE FF 02 00 D8 41 00"),
         "\xEF\xBF\xBD"
         "A"},
        {"empty", FromHex("FF FE FF 00"), ""},
        {"word length", FromHex("FF FE FF FF 01 00 41 00"), "A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The extra byte must be the next value read; a load that took too much or too little of
        // the text would miss it.
        LoadFile in(c.bytes + "\x07");
        CArchive ar(&in.file, CArchive::load);
        CString text;
        BYTE after = 0;
        ar >> text >> after;
        EXPECT_EQ(text.str(), c.text);
        EXPECT_EQ(after, 7);
    }
}

TEST(CArchive, TypedReadPastTheEndRaisesWhileRawReadReturnsTheShortCount)
{
    LoadFile in(FromHex("01 02 03"));
    {
        CArchive ar(&in.file, CArchive::load);
        BYTE buffer[10] = {};
        EXPECT_EQ(ar.Read(buffer, sizeof buffer), 3u);
        EXPECT_EQ(buffer[2], 3);
        EXPECT_EQ(ar.Read(buffer, sizeof buffer), 0u);
    }
    // The first archive consumed the file, so it is rewound before the second one reads. An int
    // then needs four bytes and finds three.
    in.file.SeekToBegin();
    CArchive ar(&in.file, CArchive::load);
    int value = 0;
    try {
        ar >> value;
        FAIL() << "no exception";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
        EXPECT_EQ(e.m_cause, 3);
    }
}

// A length prefix claiming more bytes than are left raises before any allocation; the claims
// here could not be allocated at all.
TEST(CArchive, LengthBeyondTheRemainingBytesRaises)
{
    // The dword case claims 0x7F000000 characters with one byte behind it. The last case claims
    // two 16-bit units, four bytes, with three left: comparing units with bytes would wrongly let
    // it pass.
    const struct {
        const char* name;
        const char* hex;
    } cases[] = {
        {"byte length", "20 41 42"},
        {"dword length", "FF FF FF 00 00 00 7F 41"},
        {"qword length", "FF FF FF FF FF FF FF FF FF FF FF FF 7F 41 41"},
        {"wide qword length", "FF FE FF FF FF FF FF FF FF FF FF FF FF FF FF 3F 41 00"},
        {"wide length over byte count", "FF FE FF 02 41 00 42"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoadFile in(FromHex(c.hex));
        CArchive ar(&in.file, CArchive::load);
        CString text;
        try {
            ar >> text;
            FAIL() << "no exception";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
        }
    }
}

// Takes a count and an element size. With eight bytes left, 2 * 4 just fits and 3 * 4 does not.
// The last product is 2 to the power of 65, which wraps to 0 in 64 bits and would pass a check
// that simply multiplied.
TEST(CArchive, CheckAvailableGuardsCountsFromTheData)
{
    LoadFile in(FromHex("01 02 03 04 05 06 07 08"));
    CArchive ar(&in.file, CArchive::load);
    EXPECT_NO_THROW(ar.CheckAvailable(2, 4));
    EXPECT_THROW(ar.CheckAvailable(3, 4), CArchiveException);
    EXPECT_THROW(ar.CheckAvailable(0x4000000000000000ull, 8), CArchiveException); // overflowing product
}

class CArchiveOnDisk : public ::testing::Test {
protected:
    qxtest::TempFolder folder;
    // Must stay declared after folder, from which it is initialized.
    std::string path = folder / "data.bin";
};

TEST_F(CArchiveOnDisk, TextsLongerThanTheBufferRoundTripAndTruncationIsCaught)
{
    const std::string text(10000, 'q');
    {
        // Declared before the archive and so destroyed after it: nothing calls Close here, and the
        // archive's destructor still has to write the rest of its buffer to an open file.
        CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store, 512);
        ar << CString(text) << 42;
    }
    {
        CFile file(path.c_str(), CFile::modeRead);
        CArchive ar(&file, CArchive::load, 512);
        CString back;
        int tail = 0;
        ar >> back >> tail;
        EXPECT_EQ(back.str(), text);
        EXPECT_EQ(tail, 42);
    }
    // Cut inside the text: the check counts the bytes in the file and in the buffer.
    qxtest::WriteBytes(path, qxtest::ReadBytes(path).substr(0, 6000));
    CFile file(path.c_str(), CFile::modeRead);
    CArchive ar(&file, CArchive::load, 512);
    CString back;
    // The three-byte prefix still claims 10000 characters, while 5997 bytes follow it.
    EXPECT_THROW(ar >> back, CArchiveException);
}

TEST_F(CArchiveOnDisk, ClosingALoadingArchiveLeavesTheFileWhereReadingStopped)
{
    {
        CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        ar << 1 << 2 << 3;
    }
    CFile file(path.c_str(), CFile::modeRead);
    {
        CArchive ar(&file, CArchive::load);
        int first = 0;
        ar >> first;
        EXPECT_EQ(first, 1);
        // The archive has read ahead into its buffer, so closing has to move the file back to the
        // first unread byte: 4 of 12 after one int.
        ar.Close();
        EXPECT_EQ(ar.GetFile(), nullptr);
    }
    EXPECT_EQ(file.GetPosition(), 4u);
}

TEST(CArchive, DestructorFlushesAStoringArchiveButAbortDropsTheBuffer)
{
    CMemFile kept;
    {
        CArchive ar(&kept, CArchive::store);
        // Four bytes do not fill the buffer, so they are still in the archive when it is destroyed
        // or aborted.
        ar << static_cast<DWORD>(5);
    }
    EXPECT_EQ(kept.GetLength(), 4u);
    CMemFile dropped;
    {
        CArchive ar(&dropped, CArchive::store);
        ar << static_cast<DWORD>(5);
        ar.Abort();
    }
    EXPECT_EQ(dropped.GetLength(), 0u);
}

// The cause names what the archive is, not what was tried: loading from a storing archive gives
// writeOnly, and storing into a loading one gives readOnly.
TEST(CArchive, WrongDirectionRaisesReadOnlyOrWriteOnly)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        int v = 0;
        try {
            ar >> v;
            FAIL();
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::writeOnly);
        }
        BYTE b = 0;
        EXPECT_THROW(ar.Read(&b, 1), CArchiveException);
    }
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    try {
        ar << 1;
        FAIL();
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::readOnly);
    }
}

// A file that cannot tell its length, as a socket cannot.
class CStreamFile : public CMemFile {
public:
    ULONGLONG GetLength() const override { AfxThrowNotSupportedException(); }
    ULONGLONG Seek(LONGLONG, UINT) override { AfxThrowNotSupportedException(); }
};

// With no length to compare against, the claim of 0x40000000 characters can only fail by reading
// on until the 70000 bytes run out.
TEST(CArchive, AStreamWithAHugeLengthClaimEndsAtItsData)
{
    CStreamFile stream;
    const std::string bytes = FromHex("FF FF FF 00 00 00 40") + std::string(70000, 'z');
    stream.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    // The qualified call reaches the base class's Seek past the override that throws; the write
    // left the position at the end.
    static_cast<CMemFile&>(stream).CMemFile::Seek(0, CFile::begin);
    CArchive ar(&stream, CArchive::load);
    CString text;
    EXPECT_THROW(ar >> text, CArchiveException);
}

// Counterpart to the false claim: a stream without a length still loads texts whose prefixes are
// true, both in the one-byte form and in the seven-byte form of 70000.
TEST(CArchive, AStreamDeliversTextsItHolds)
{
    CStreamFile stream;
    const std::string bytes =
        FromHex("05") + "hello" + FromHex("FF FF FF 70 11 01 00") + std::string(70000, 'z');
    stream.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    static_cast<CMemFile&>(stream).CMemFile::Seek(0, CFile::begin);
    CArchive ar(&stream, CArchive::load);
    CString a, b;
    ar >> a >> b;
    EXPECT_EQ(a, "hello");
    EXPECT_EQ(b.GetLength(), 70000);
}

} // namespace
