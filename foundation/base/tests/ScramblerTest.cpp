/*
 * Checks a scrambling that doubles each byte modulo 256 and an unscrambling that halves it. Text
 * of bytes 1 to 127 survives the trip, higher bytes lose their top bit, and 128 doubles to zero,
 * which cuts the text there.
 */
#include "foundation/base/Scrambler.h"

#include <gtest/gtest.h>

TEST(ScramblerTest, SevenBitTextsRoundTrip)
{
    std::string all;
    // 127 doubles to 254, which still fits a byte, so no value in this range loses a bit.
    for (int c = 1; c <= 127; ++c)
        all += static_cast<char>(c);
    const CString plain(all);
    const CString scrambled = ScrambleString(plain);
    EXPECT_NE(scrambled, plain);
    EXPECT_EQ(scrambled.GetLength(), plain.GetLength());
    EXPECT_EQ(UnscrambleString(scrambled), plain);
    EXPECT_EQ(plain.GetLength(), 127); // the argument is left as it was
}

TEST(ScramblerTest, ScrambledBytesAreEvenAndShiftedUp)
{
    const CString scrambled = ScrambleString("Az~");
    ASSERT_EQ(scrambled.GetLength(), 3);
    EXPECT_EQ(static_cast<unsigned char>(scrambled[0]), 0x82);
    EXPECT_EQ(static_cast<unsigned char>(scrambled[1]), 0xF4);
    EXPECT_EQ(static_cast<unsigned char>(scrambled[2]), 0xFC);
    std::string high;
    for (int c = 129; c <= 255; ++c)
        high += static_cast<char>(c);
    const CString scrambledHigh = ScrambleString(CString(high));
    for (int i = 0; i < scrambledHigh.GetLength(); ++i)
        EXPECT_EQ(static_cast<unsigned char>(scrambledHigh[i]) % 2, 0) << i;
}

TEST(ScramblerTest, TheTopBitIsLost)
{
    // 129 doubles to 258, is stored as 2 and halves to 1, which is 129 & 0x7F.
    for (int c = 129; c <= 255; ++c) {
        const CString plain(static_cast<char>(c));
        const CString back = UnscrambleString(ScrambleString(plain));
        ASSERT_EQ(back.GetLength(), 1) << c;
        EXPECT_EQ(static_cast<unsigned char>(back[0]), c & 0x7F) << c;
    }
}

TEST(ScramblerTest, ByteHundredTwentyEightEndsTheText)
{
    // The literal is in two parts because a hex escape takes in every hex digit that follows, and
    // c and d are hex digits.
    const CString plain("ab\x80"
                        "cd");
    EXPECT_EQ(ScrambleString(plain).GetLength(), 2);
    EXPECT_EQ(UnscrambleString(ScrambleString(plain)), "ab");
    EXPECT_EQ(ScrambleString(""), "");
    EXPECT_EQ(UnscrambleString(""), "");
}

TEST(ScramblerTest, UnscramblingAPlainTextHalvesEachByte)
{
    const CString back = UnscrambleString("dHz");
    ASSERT_EQ(back.GetLength(), 3);
    EXPECT_EQ(back[0], 'd' / 2);
    EXPECT_EQ(back[1], 'H' / 2);
    EXPECT_EQ(back[2], 'z' / 2);
    // Halving has to treat the byte as unsigned: 255 / 2 is 127, while a signed -1 / 2 would be 0.
    EXPECT_EQ(UnscrambleString("\xFF"), "\x7F");
}
