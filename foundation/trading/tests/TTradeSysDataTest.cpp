/*
 * Feeds rising volumes to TTradeSysData and TTradeSysDataGN and checks the moving averages derived
 * from them. A test points Volumes at a vector it keeps itself, sets BarCount and then calls
 * PrepareAverages, which fills the result arrays. The period comes from the linked
 * TTradeSysParams, or is 5 when that link is null.
 */
#include "foundation/trading/TTradeSysData.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<float> Ramp(int n)
{
    std::vector<float> v;
    for (int i = 1; i <= n; ++i)
        v.push_back(static_cast<float>(i));
    return v;
}

TEST(TTradeSysData, AveragesNeedMoreBarsThanThePeriod)
{
    std::vector<float> volumes = Ramp(8);
    TTradeSysData<float> data(kMovingAverageMinBars, nullptr);
    EXPECT_EQ(data.NoData, TRUE);
    EXPECT_EQ(data.MinBars, 212);
    data.Volumes = volumes.data();
    data.BarCount = 5; // equal to the default period of 5
    data.PrepareAverages();
    EXPECT_EQ(data.AvgVolumes, nullptr);
    data.BarCount = 8;
    data.PrepareAverages();
    ASSERT_NE(data.AvgVolumes, nullptr);
    // The first five entries repeat the raw volumes. Averaging starts at index 5, where 2 to 6
    // give 4, so index 4 holds 5 and not 3, the mean of 1 to 5.
    const float expected[] = {1, 2, 3, 4, 5, 4, 5, 6};
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(data.AvgVolumes[i], expected[i]) << i;
    TTradeSysParams params;
    params.AvgVolInterval = 3;
    TTradeSysData<float> linked(kMovingAverageMinBars, &params);
    linked.Volumes = volumes.data();
    linked.BarCount = 8;
    linked.PrepareAverages();
    ASSERT_NE(linked.AvgVolumes, nullptr);
    EXPECT_FLOAT_EQ(linked.AvgVolumes[2], 3);
    // With period 3 the first real mean is here: volumes 2, 3 and 4 give 3.
    EXPECT_FLOAT_EQ(linked.AvgVolumes[3], 3);
    EXPECT_FLOAT_EQ(linked.AvgVolumes[7], 7);
}

TEST(TTradeSysDataGN, NewSetAndItsSecondAverage)
{
    TTradeSysDataGN<float> data(kNetworkMinBars, nullptr);
    EXPECT_EQ(data.NoData, TRUE);
    EXPECT_EQ(data.Period2, 30);
    EXPECT_EQ(data.BuiltInputCount, 1);
    EXPECT_EQ(data.InputCount, 0);
    for (float* series : data.InputSeries)
        EXPECT_EQ(series, nullptr);
    data.PrepareAverages(); // no volumes: nothing
    EXPECT_EQ(data.AvgVolumes, nullptr);
    std::vector<float> volumes = Ramp(40);
    data.Volumes = volumes.data();
    // 40 bars exceed both periods, 5 and 30, so both averages are built.
    data.BarCount = 40;
    data.PrepareAverages();
    ASSERT_NE(data.AvgVolumes2, nullptr);
    ASSERT_NE(data.AvgVolumes, nullptr);
    EXPECT_FLOAT_EQ(data.AvgVolumes2[30], 16.5f); // mean of 2 .. 31
    EXPECT_FLOAT_EQ(data.AvgVolumes[39], 38);     // mean of 36 .. 40
    ASSERT_TRUE(SafeAllocArray(data.InputSeries[3], 40));
    ASSERT_TRUE(SafeAllocArray(data.Outputs, 120));
    data.InputCount = 4;
    data.OutputCount = 40;
    // Arrays and counts have to be reset together, or a count would outlive its array.
    data.Clear();
    EXPECT_EQ(data.InputSeries[3], nullptr);
    EXPECT_EQ(data.Outputs, nullptr);
    EXPECT_EQ(data.InputCount, 0);
    EXPECT_EQ(data.OutputCount, 0);
}

} // namespace
