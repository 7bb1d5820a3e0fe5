#include "uilib/StretchDrawHQ.h"

#include <gtest/gtest.h>

#include "platform/gui/tests/OffscreenApplication.h"

namespace {

const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kRed = RGB(255, 0, 0);

// A 2 x 2 checker (black top left) stretched into a red 8 x 8 canvas.
struct Stretch {
    qxtest::MemoryCanvas source{2, 2, kWhite};
    qxtest::MemoryCanvas target{8, 8, kRed};
    Stretch()
    {
        SetPixel(source.dc(), 0, 0, kBlack);
        SetPixel(source.dc(), 1, 1, kBlack);
    }
    ~Stretch() { CDC::DeleteTempMap(); }
    BOOL Draw(ULONG_PTR* token, DWORD rop, BOOL start, BOOL shutdown)
    {
        return StretchDrawHQ(CDC::FromHandle(target.dc()), 0, 0, 8, 8, CDC::FromHandle(source.dc()), 0, 0, 2,
                             2, token, rop, kStretchInterpolationHighQualityBilinear, start, shutdown);
    }
    bool Filled() const
    {
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                if (target.at(x, y) == kRed) return false;
        return true;
    }
    // A blend between the checker's squares shows the smooth resampling.
    bool Blended() const
    {
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                if (const COLORREF c = target.at(x, y); c != kBlack && c != kWhite) return true;
        return false;
    }
};

struct ForcedFailure {
    ForcedFailure() { QxForceHighQualityStretchFailure(true); }
    ~ForcedFailure() { QxForceHighQualityStretchFailure(false); }
};

} // namespace

TEST(StretchDrawHQTest, TheSmoothPathFillsTheRectangleAndIgnoresTheRasterOperation)
{
    ULONG_PTR token = 0;
    ASSERT_TRUE(StartStretchDrawHQ(&token));
    ASSERT_NE(token, 0u);
    Stretch s;
    EXPECT_TRUE(s.Draw(&token, NOTSRCCOPY, FALSE, TRUE));
    EXPECT_TRUE(s.Filled());
    EXPECT_TRUE(s.Blended());
    EXPECT_EQ(s.target.at(0, 0), kBlack); // not inverted
    // A token the caller started is never shut down by a draw.
    EXPECT_NE(token, 0u);
    ShutdownStretchDrawHQ(token);
}

TEST(StretchDrawHQTest, AForcedFailureFallsBackToStretchBltWithTheRasterOperation)
{
    ULONG_PTR token = 0;
    ASSERT_TRUE(StartStretchDrawHQ(&token));
    ForcedFailure fail;
    Stretch s;
    EXPECT_TRUE(s.Draw(&token, NOTSRCCOPY, TRUE, TRUE));
    EXPECT_TRUE(s.Filled());
    EXPECT_EQ(s.target.at(0, 0), kWhite);
    EXPECT_EQ(s.target.at(7, 0), kBlack);
    ShutdownStretchDrawHQ(token);
}

TEST(StretchDrawHQTest, ATokenOfZeroWithoutStartIsAPlainStretchBlt)
{
    ULONG_PTR token = 0;
    Stretch s;
    EXPECT_TRUE(s.Draw(&token, NOTSRCCOPY, FALSE, FALSE));
    EXPECT_EQ(token, 0u);
    EXPECT_TRUE(s.Filled());
    EXPECT_FALSE(s.Blended());
    EXPECT_EQ(s.target.at(0, 0), kWhite);
    EXPECT_EQ(s.target.at(7, 0), kBlack);
}

TEST(StretchDrawHQTest, StartingOnDemandSetsTheTokenAndShuttingDownClearsIt)
{
    const struct {
        BOOL shutdown;
        bool tokenKept;
    } cases[] = {{TRUE, false}, {FALSE, true}};
    for (const auto& c : cases) {
        ULONG_PTR token = 0;
        Stretch s;
        EXPECT_TRUE(s.Draw(&token, SRCCOPY, TRUE, c.shutdown)) << c.shutdown;
        EXPECT_TRUE(s.Blended()) << c.shutdown;
        EXPECT_EQ(token != 0, c.tokenKept) << c.shutdown;
        ShutdownStretchDrawHQ(token);
    }
    // A null token pointer starts for the one call.
    Stretch s;
    EXPECT_TRUE(StretchDrawHQ(CDC::FromHandle(s.target.dc()), 0, 0, 8, 8, CDC::FromHandle(s.source.dc()), 0,
                              0, 2, 2, nullptr, SRCCOPY, kStretchInterpolationHighQuality, TRUE, TRUE));
    EXPECT_TRUE(s.Blended());
}
