#include "foundation/base/LZRW1Codec.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/core/MessageBoxHook.h"
#include "platform/core/tests/FileTestSupport.h"

using qxtest::FromHex;
using qxtest::Hex;
using qxtest::ReadBytes;
using qxtest::WriteBytes;

namespace {

using Bytes = std::vector<BYTE>;

const char kRecompress[] = "Error\nCannot Recompress a File";
const char kDoubleCompressed[] = "Error\nDecompressing a Double Compressed File";

Bytes ToBytes(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

std::string HexOf(const Bytes& b)
{
    return Hex(std::string(b.begin(), b.end()));
}

// A block compressed against the file operation's limit of 1.1 × the source length.
Bytes Compressed(const Bytes& source, BOOL* result = nullptr, UINT limit = 0)
{
    if (!limit) limit = static_cast<UINT>(1.1 * source.size());
    Bytes out(CLZRW1Codec::CompressDestinationSize(limit, static_cast<UINT>(source.size())), 0xCC);
    UINT length = limit;
    const BOOL ok = CLZRW1Codec::CompressBuffer(source.data(), static_cast<UINT>(source.size()), out.data(),
                                                length, TRUE);
    if (result) *result = ok;
    out.resize(length);
    return out;
}

Bytes Expanded(const Bytes& block, size_t capacity, BOOL* result)
{
    Bytes out(capacity);
    UINT length = static_cast<UINT>(capacity);
    *result = CLZRW1Codec::ExpandBuffer(block.data(), static_cast<UINT>(block.size()), out.data(), length);
    EXPECT_LE(length, capacity);
    out.resize(length);
    return out;
}

Bytes RandomBytes(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    Bytes b(n);
    for (BYTE& c : b)
        c = static_cast<BYTE>(rng() % 255 + 1); // never 0, so the first byte is accepted
    return b;
}

} // namespace

TEST(LZRW1CodecTest, RunOfEqualBytesGivesOneLiteralSixCopiesAndThreeLiterals)
{
    ScopedMessageBoxRecorder boxes;
    BOOL ok = FALSE;
    const Bytes block = Compressed(Bytes(100, 'x'), &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(HexOf(block), "00 00 00 00 7E 00 78 0F 01 0F 10 0F 10 0F 10 0F 10 0F 10 78 78 78");
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST(LZRW1CodecTest, FifteenBytesOrFewerAreLiteralsOnly)
{
    for (size_t n : {1u, 3u, 15u}) {
        const Bytes source(n, 'q');
        const Bytes block = Compressed(source, nullptr, 64);
        ASSERT_EQ(block.size(), 6 + n) << n;
        EXPECT_EQ(block[4], 0);
        EXPECT_EQ(block[5], 0);
        EXPECT_EQ(Bytes(block.begin() + 6, block.end()), source);
    }
}

TEST(LZRW1CodecTest, EmptySourceIsAHeaderWithoutStream)
{
    Bytes out(64, 0xCC);
    UINT length = 0;
    EXPECT_TRUE(CLZRW1Codec::CompressBuffer(nullptr, 0, out.data(), length, TRUE));
    EXPECT_EQ(length, 4u);
    EXPECT_EQ(HexOf(Bytes(out.begin(), out.begin() + 4)), "00 00 00 00");
}

TEST(LZRW1CodecTest, RoundTripsAcrossGroupAndCycleBoundaries)
{
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text +=
            "Date,Open,High,Low,Close,Volume\n2026-12-" + std::to_string(i % 31) + ",12.5,13,12,12.75,100\n";
    const Bytes cases[] = {
        Bytes(16, 'a'),     Bytes(17, 'a'),
        Bytes(255, 'b'),    Bytes(256, 'b'),
        Bytes(257, 'b'),    Bytes(70000, 'c'),
        ToBytes(text),      ToBytes(text.substr(0, 4100)),
        RandomBytes(40, 7), ToBytes("abcabcabcabcabcabcabcabcabcabcabcabcabcabcabcabcabcabcabcabcabcab"),
    };
    for (const Bytes& source : cases) {
        BOOL ok = FALSE;
        const Bytes block = Compressed(source, &ok);
        ASSERT_TRUE(ok);
        const Bytes back = Expanded(block, source.size(), &ok);
        EXPECT_EQ(ok, block[0] == 0) << source.size();
        EXPECT_EQ(back, source) << source.size();
    }
    EXPECT_LT(Compressed(ToBytes(text)).size(), text.size() / 4);
}

TEST(LZRW1CodecTest, IncompressibleInputIsStoredAndItsExpansionIsRefused)
{
    ScopedMessageBoxRecorder boxes;
    const Bytes source = RandomBytes(5000, 11);
    BOOL ok = FALSE;
    const Bytes block = Compressed(source, &ok);
    EXPECT_TRUE(ok);
    ASSERT_EQ(block.size(), source.size() + 4);
    EXPECT_EQ(HexOf(Bytes(block.begin(), block.begin() + 4)), "01 00 00 00");
    EXPECT_EQ(Bytes(block.begin() + 4, block.end()), source);
    EXPECT_EQ(boxes.Count(), 0u);

    const Bytes back = Expanded(block, source.size(), &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(back, source);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, kDoubleCompressed);
}

TEST(LZRW1CodecTest, AFirstByteOfZeroIsNotCompressedAgain)
{
    const Bytes source = {0, 'a', 'a', 'a', 'a'};
    for (BOOL show : {TRUE, FALSE}) {
        ScopedMessageBoxRecorder boxes;
        Bytes out(64, 0xCC);
        UINT length = 60;
        EXPECT_FALSE(CLZRW1Codec::CompressBuffer(source.data(), 5, out.data(), length, show));
        EXPECT_EQ(length, 5u);
        EXPECT_EQ(Bytes(out.begin(), out.begin() + 5), source);
        ASSERT_EQ(boxes.Count(), show ? 1u : 0u);
        if (show) {
            EXPECT_EQ(boxes.Calls()[0].text, kRecompress);
        }
    }
}

TEST(LZRW1CodecTest, DamagedStreamsFailWithoutLeavingTheirBuffers)
{
    const struct {
        const char* block;
        const char* why;
    } cases[] = {
        {"00 00 00 00 01 00 0F 01", "copy before the start of the output"},
        {"00 00 00 00 03 00 61 0F 01 0F", "copy item cut short"},
        {"00 00 00 00 00", "control word cut short"},
        {"00 00 00 00 01 00", "control word without an item"},
        {"00 00 00 00 02 00 61 0F 00", "offset 0"},
        {"00 00", "shorter than a block header"},
    };
    for (const auto& c : cases) {
        const std::string raw = FromHex(c.block);
        BOOL ok = TRUE;
        Expanded(Bytes(raw.begin(), raw.end()), 64, &ok);
        EXPECT_FALSE(ok) << c.why;
    }
    // A stream that would write past a destination of the stated size.
    BOOL ok = TRUE;
    const Bytes block = Compressed(Bytes(100, 'x'));
    EXPECT_EQ(Expanded(block, 90, &ok).size(), 81u); // the literal and five whole copies
    EXPECT_FALSE(ok);
}

TEST(LZRW1CodecTest, RandomDamageStaysInBounds)
{
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += "line " + std::to_string(i * 7 % 13) + " of the quote file\n";
    const Bytes good = Compressed(ToBytes(text));
    std::mt19937 rng(20261217);
    for (int round = 0; round < 3000; ++round) {
        Bytes damaged = good;
        damaged.resize(4 + rng() % (good.size() - 3));
        for (int flips = 1 + static_cast<int>(rng() % 4); flips > 0 && damaged.size() > 4; --flips)
            damaged[4 + rng() % (damaged.size() - 4)] ^= static_cast<BYTE>(1 + rng() % 255);
        damaged[0] = 0;
        // The destination is sized exactly, as the file operation sizes it; the sanitizer build
        // catches any byte touched outside it.
        std::vector<BYTE> out(text.size());
        UINT length = static_cast<UINT>(out.size());
        CLZRW1Codec::ExpandBuffer(damaged.data(), static_cast<UINT>(damaged.size()), out.data(), length);
        ASSERT_LE(length, out.size());
    }
}

// ---- the file container ---------------------------------------------------------------------

class LZRW1FileTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return m_folder / name; }
    BOOL Process(const std::string& source, std::string& target, BOOL compress, BOOL storeName)
    {
        CString t(target);
        const BOOL ok = m_codec.ProcessFile(CString(source), t, compress, storeName);
        target = t.str();
        return ok;
    }
    qxtest::TempFolder m_folder;
    CLZRW1Codec m_codec;
};

TEST_F(LZRW1FileTest, ContainerHeaderHoldsLengthAndTheBareName)
{
    const std::string source = Path("quotes.csv");
    WriteBytes(source, std::string(100, 'x'));
    const struct {
        BOOL storeName;
        const char* header;
    } cases[] = {
        {FALSE, "7A 69 70 00 00 00 00 00 64 00 00 00 00 00 00 00"},
        {TRUE, "7A 69 70 00 00 00 00 00 64 00 00 00 01 00 00 00 0A 00 00 00 71 75 6F 74 65 73 2E 63 73 76"},
    };
    for (const auto& c : cases) {
        std::string target = Path("quotes.zip");
        ASSERT_TRUE(Process(source, target, TRUE, c.storeName));
        EXPECT_EQ(Hex(ReadBytes(target)),
                  std::string(c.header) +
                      " 00 00 00 00 7E 00 78 0F 01 0F 10 0F 10 0F 10 0F 10 0F 10 78 78 78");
    }
}

TEST_F(LZRW1FileTest, ExpandingWithTheStoredNameReplacesOnlyTheLastComponent)
{
    ::mkdir(Path("x.tmp.d").c_str(), 0700);
    WriteBytes(Path("a.dll"), "contents of a.dll, contents of a.dll");
    std::string container = Path("packed");
    ASSERT_TRUE(Process(Path("a.dll"), container, TRUE, TRUE));
    ::remove(Path("a.dll").c_str());

    // The old name occurs twice in the path; only the file name changes.
    std::string target = Path("x.tmp.d/x.tmp");
    ASSERT_TRUE(Process(container, target, FALSE, TRUE));
    EXPECT_EQ(target, Path("x.tmp.d/a.dll"));
    EXPECT_EQ(ReadBytes(target), "contents of a.dll, contents of a.dll");
    EXPECT_EQ(m_codec.GetStoredName(), "a.dll");

    std::string windowsForm = Path("x.tmp.d") + "\\x.tmp"; // a backslash also ends the folder
    ASSERT_TRUE(Process(container, windowsForm, FALSE, TRUE));
    EXPECT_EQ(windowsForm, Path("x.tmp.d") + "\\a.dll");

    std::string given = Path("chosen.bin"); // without storeName the target is used as given
    ASSERT_TRUE(Process(container, given, FALSE, FALSE));
    EXPECT_EQ(ReadBytes(Path("chosen.bin")), "contents of a.dll, contents of a.dll");
}

TEST_F(LZRW1FileTest, StoredNamesThatAreNotBareFileNamesAreRefused)
{
    for (const std::string& name :
         std::vector<std::string>{"../evil", "sub/evil", "sub\\evil", "..", ".", std::string("a\0b", 3)}) {
        std::string bytes = FromHex("7A 69 70 00 00 00 00 00 03 00 00 00 01 00 00 00");
        bytes += static_cast<char>(name.size());
        bytes += std::string(3, '\0') + name + FromHex("00 00 00 00 00 00 61 62 63");
        WriteBytes(Path("bad.zip"), bytes);
        std::string target = Path("inner/x.tmp");
        EXPECT_FALSE(Process(Path("bad.zip"), target, FALSE, TRUE)) << name;
        EXPECT_EQ(target, Path("inner/x.tmp"));
    }
    EXPECT_FALSE(qxtest::Exists(Path("evil")));
}

TEST_F(LZRW1FileTest, StoredBlockCompressesButExpandsToNothing)
{
    ScopedMessageBoxRecorder boxes;
    const Bytes random = RandomBytes(3000, 5);
    WriteBytes(Path("random.bin"), std::string(random.begin(), random.end()));
    std::string container = Path("random.zip");
    ASSERT_TRUE(Process(Path("random.bin"), container, TRUE, FALSE));
    EXPECT_EQ(ReadBytes(container).size(), 16u + 3004u);
    EXPECT_EQ(static_cast<BYTE>(ReadBytes(container)[16]), 1);

    std::string target = Path("out.bin");
    EXPECT_FALSE(Process(container, target, FALSE, FALSE));
    EXPECT_EQ(ReadBytes(target), "");
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, kDoubleCompressed);
}

TEST_F(LZRW1FileTest, RefusedInputsLeaveAnEmptyTarget)
{
    ScopedMessageBoxRecorder boxes;
    WriteBytes(Path("zero.bin"), std::string("\0aaaa", 5));
    std::string target = Path("zero.zip");
    EXPECT_FALSE(Process(Path("zero.bin"), target, TRUE, FALSE));
    EXPECT_EQ(ReadBytes(target), "");
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, kRecompress);

    const struct {
        const char* bytes;
        const char* why;
    } containers[] = {
        {"7A 69 70 21 00 00 00 00 00 00 00 00 00 00 00 00", "wrong magic"},
        {"7A 69 70 00 00 00 00 00", "header cut short"},
        {"7A 69 70 00 00 00 00 00 00 00 00 00 01 00 00 00 FF 00 00 00 61", "name longer than the file"},
        {"7A 69 70 00 00 00 00 00 10 00 00 00 00 00 00 00 00 00 00 00 03 00 61 62 63",
         "length other than stated"},
        {"7A 69 70 00 00 00 00 00 FF FF FF 7F 00 00 00 00 00 00 00 00 03 00 61 62 63",
         "length beyond the block"},
    };
    for (const auto& c : containers) {
        WriteBytes(Path("bad.zip"), FromHex(c.bytes));
        std::string out = Path("bad.out");
        EXPECT_FALSE(Process(Path("bad.zip"), out, FALSE, FALSE)) << c.why;
        EXPECT_EQ(ReadBytes(out), "") << c.why;
    }
    std::string missing = Path("never");
    EXPECT_FALSE(Process(Path("no such file"), missing, TRUE, FALSE));
}

TEST_F(LZRW1FileTest, EmptyFilesRoundTripAndBlockLessContainersAreDamaged)
{
    WriteBytes(Path("empty"), "");
    std::string container = Path("empty.zip");
    ASSERT_TRUE(Process(Path("empty"), container, TRUE, TRUE));
    EXPECT_EQ(Hex(ReadBytes(container)),
              "7A 69 70 00 00 00 00 00 00 00 00 00 01 00 00 00 05 00 00 00 65 6D 70 74 79");
    std::string back = Path("back");
    ASSERT_TRUE(Process(container, back, FALSE, FALSE));
    EXPECT_EQ(ReadBytes(back), "");

    // Without a block there is nothing to give the stated bytes: a damaged file, not zeros.
    WriteBytes(Path("five.zip"), FromHex("7A 69 70 00 00 00 00 00 05 00 00 00 00 00 00 00"));
    std::string five = Path("five");
    EXPECT_FALSE(Process(Path("five.zip"), five, FALSE, FALSE));
    EXPECT_EQ(ReadBytes(five), "");
}

TEST_F(LZRW1FileTest, LargeFileRoundTrips)
{
    std::string text;
    for (int i = 0; text.size() < 300000; ++i)
        text += std::to_string(i * 2654435761u % 1000) + ";";
    WriteBytes(Path("big.txt"), text);
    std::string container = Path("big.zip");
    ASSERT_TRUE(Process(Path("big.txt"), container, TRUE, TRUE));
    EXPECT_LT(ReadBytes(container).size(), text.size());
    std::string target = Path("renamed");
    ASSERT_TRUE(Process(container, target, FALSE, TRUE));
    EXPECT_EQ(target, Path("big.txt"));
    EXPECT_EQ(ReadBytes(target), text);
}
