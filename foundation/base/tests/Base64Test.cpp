#include "foundation/base/Base64.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string Encoded(CBase64& codec, const std::string& plain)
{
    codec.Encode(reinterpret_cast<const BYTE*>(plain.data()), static_cast<UINT>(plain.size()));
    return codec.GetEncoded() ? std::string(codec.GetEncoded()) : std::string("<null>");
}

std::string DecodedString(CBase64& codec, const std::string& text)
{
    codec.Decode(text.data(), static_cast<UINT>(text.size()));
    return codec.GetPlain() ? std::string(reinterpret_cast<const char*>(codec.GetPlain())) : "<null>";
}

} // namespace

TEST(Base64Test, Rfc4648VectorsEncodeAndDecode)
{
    const struct {
        const char* plain;
        const char* encoded;
    } cases[] = {{"f", "Zg=="},        {"fo", "Zm8="},        {"foo", "Zm9v"},
                 {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
                 {"A", "QQ=="},        {"AB", "QUI="},        {"ABC", "QUJD"}};
    CBase64 codec;
    for (const auto& c : cases) {
        EXPECT_EQ(Encoded(codec, c.plain), c.encoded) << c.plain;
        EXPECT_EQ(DecodedString(codec, c.encoded), c.plain) << c.encoded;
    }
}

TEST(Base64Test, AllByteValuesRoundTrip)
{
    BYTE all[256];
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<BYTE>(255 - i);
    CBase64 codec;
    codec.Encode(all, sizeof all);
    const std::string text = codec.GetEncoded();
    EXPECT_EQ(text.size(), 344u);
    CBase64 decoder;
    decoder.Decode(text.data(), static_cast<UINT>(text.size()));
    EXPECT_EQ(std::memcmp(decoder.GetPlain(), all, sizeof all), 0);
}

TEST(Base64Test, FiftySevenBytesGiveOneLineOfSeventySixCharacters)
{
    CBase64 codec;
    const std::string text = Encoded(codec, std::string(57, 'z'));
    EXPECT_EQ(text.size(), 76u);
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(Encoded(codec, std::string(3000, '\xff')).size(), 4000u); // still one line
}

TEST(Base64Test, SkippedCodesAndBitSevenAreIgnoredWhenDecoding)
{
    std::string high = "QUJD";
    for (char& c : high)
        c = static_cast<char>(c | 0x80);
    const struct {
        std::string text;
        const char* plain;
    } cases[] = {
        {"QU JD\r\n", "ABC"}, {"\aQ\bU\tJ\nD\v\f", "ABC"}, {high, "ABC"}, {"QQ", "A"}, {"QQ==", "A"},
    };
    CBase64 codec;
    for (const auto& c : cases)
        EXPECT_EQ(DecodedString(codec, c.text), c.plain) << c.text;
}

TEST(Base64Test, PaddingLeavesZeroBytesAndTheLengthCountsWholeGroups)
{
    CBase64 codec;
    codec.DecodeText("QQ==");
    EXPECT_EQ(codec.GetPlainLength(), 3u);
    const BYTE expected[] = {'A', 0, 0, 0};
    EXPECT_EQ(std::memcmp(codec.GetPlain(), expected, sizeof expected), 0);
    codec.DecodeText("QUJDQQ"); // a short last group counts its characters
    EXPECT_EQ(codec.GetPlainLength(), 5u);
}

TEST(Base64Test, NullTextChangesNothing)
{
    CBase64 codec;
    codec.EncodeText("ABC");
    codec.DecodeText("QU\r\nI="); // the encoded side now holds the decoding's input
    codec.EncodeText(nullptr);
    codec.DecodeText(nullptr);
    EXPECT_STREQ(codec.GetEncoded(), "QUI=");
    EXPECT_STREQ(reinterpret_cast<const char*>(codec.GetPlain()), "AB");
}

TEST(Base64Test, EmptyInputOnNewAndUsedObjects)
{
    CBase64 fresh;
    fresh.EncodeText("");
    EXPECT_EQ(fresh.GetEncoded(), nullptr);
    CBase64 used;
    used.EncodeText("something long enough");
    used.EncodeText("");
    ASSERT_NE(used.GetEncoded(), nullptr);
    EXPECT_STREQ(used.GetEncoded(), "");
}

TEST(Base64Test, ReusedBuffersShowNothingOfTheEarlierConversion)
{
    CBase64 codec;
    EXPECT_EQ(Encoded(codec, std::string(900, 'x')).size(), 1200u);
    EXPECT_EQ(Encoded(codec, "AB"), "QUI=");
    EXPECT_EQ(DecodedString(codec, std::string(1200, 'e')).size(), 900u);
    EXPECT_EQ(DecodedString(codec, "QUI="), "AB");
    // A larger input takes a larger buffer that still ends in zeros.
    const std::string big(10000, 'q');
    EXPECT_EQ(Encoded(codec, big).size(), 13336u);
}

TEST(Base64Test, ReservationRoundsUpToWholeStepsAndClears)
{
    CBase64 codec;
    EXPECT_TRUE(codec.ReservePlain(0));
    EXPECT_EQ(codec.GetPlain(), nullptr); // nothing allocated for nothing
    EXPECT_TRUE(codec.ReservePlain(4096));
    ASSERT_NE(codec.GetPlain(), nullptr);
    for (int i = 0; i <= 4096; ++i)
        ASSERT_EQ(codec.GetPlain()[i], 0) << i; // 8192 bytes: one step more than asked for
}

TEST(Base64Test, AFailedReservationLeavesThatSideEmpty)
{
    CBase64 codec;
    codec.EncodeText("ABC");
    EXPECT_FALSE(codec.ReserveEncoded(0xFFFFFFF0u));
    EXPECT_EQ(codec.GetEncoded(), nullptr);
    EXPECT_EQ(codec.GetEncodedLength(), 0u);
}
