/*
 * Checks that a CMathThresholds object reports the processor features it was given and reads its
 * thresholds from the registry, with built-in defaults for values that are not there. The second
 * test depends on its order: the defaults are read first, while the key must still be absent, and
 * only then are values written and a second object made.
 */
#include "foundation/analysis/MathThresholds.h"

#include <gtest/gtest.h>

#include "foundation/system/RegistryAccess.h"
#include "foundation/system/SystemInfo.h"
#include "platform/core/tests/TempRegistry.h"

namespace {

TEST(MathThresholds, FeatureWordSetsTheFlags)
{
    TempRegistry registry;
    struct Case {
        DWORD features;
        BOOL sse;
    };
    // Only the SSE bit decides; SSE2 without it still gives FALSE.
    const Case cases[] = {{0, FALSE},
                          {CPU_FEATURE_SSE, TRUE},
                          {CPU_FEATURE_MMX | CPU_FEATURE_SSE2 | CPU_FEATURE_3DNOW, FALSE},
                          {CPU_FEATURE_MMX | CPU_FEATURE_SSE | CPU_FEATURE_SSE2, TRUE}};
    for (const Case& c : cases) {
        const CMathThresholds t(c.features);
        EXPECT_EQ(t.GetProcessorFeatures(), c.features);
        EXPECT_EQ(t.HasSSE(), c.sse) << c.features;
    }
    // Without an argument the feature word comes from GetCpuInfo.
    EXPECT_EQ(CMathThresholds().GetProcessorFeatures(), GetCpuInfo(0, nullptr));
}

TEST(MathThresholds, ThresholdsComeFromTheSharedKeyWithTheirDefaults)
{
    TempRegistry registry;
    {
        const CMathThresholds t(0);
        EXPECT_EQ(t.GetThreshold(CMathThresholds::FloatMinMaxThreshold), 128);
        EXPECT_EQ(t.GetThreshold(CMathThresholds::DoubleOptimizedOffsetValuesThreshold), 256);
        EXPECT_EQ(t.GetThreshold(CMathThresholds::FloatOptimizedNegSummationThreshold), 128);
        EXPECT_EQ(t.GetThreshold(CMathThresholds::DoubleSummationThreshold), 256);
        HKEY key = nullptr;
        // Opening must fail, since reading defaults may not create the key.
        EXPECT_NE(RegOpenKeyEx(HKEY_CURRENT_USER, CMathThresholds::kSettingsKey, 0, KEY_READ, &key),
                  ERROR_SUCCESS)
            << "reading writes nothing";
    }
    const CRegistrySection section(CMathThresholds::kSettingsKey);
    ASSERT_TRUE(section.WriteSettingDWORD("", "DoubleSummationThreshold", 999));
    ASSERT_TRUE(section.WriteSettingDWORD("", "FloatOffsetValuesThreshold", 7));
    // A new object, so the values written above are there when it is built.
    CMathThresholds t(0);
    EXPECT_EQ(t.GetThreshold(CMathThresholds::DoubleSummationThreshold), 999);
    EXPECT_EQ(t.GetThreshold(CMathThresholds::FloatOffsetValuesThreshold), 7);
    // A name that was not written keeps its default beside those that were.
    EXPECT_EQ(t.GetThreshold(CMathThresholds::FloatSummationThreshold), 128);
    EXPECT_STREQ(CMathThresholds::GetThresholdName(CMathThresholds::FloatOffsetValuesThreshold),
                 "FloatOffsetValuesThreshold");
}

} // namespace
