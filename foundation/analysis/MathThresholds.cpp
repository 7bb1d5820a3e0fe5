/*
 * Holds a module's processor flags and sixteen numeric limits. Construction first splits a feature
 * word into flags, then reads each limit from the settings key by its name in the table below.
 * Later callers share the one instance built on first use.
 */
#include "foundation/analysis/MathThresholds.h"

#include "foundation/system/RegistryAccess.h"
#include "foundation/system/SystemInfo.h"

namespace {

// Indexed by EThreshold, so the order must match the enum; an enumerator added without a name here
// leaves a null pointer that IsFloatThreshold would dereference.
constexpr const char* kThresholdNames[CMathThresholds::ThresholdCount] = {
    "FloatMinMaxThreshold",        "FloatOptimizedMinMaxThreshold",
    "DoubleMinMaxThreshold",       "DoubleOptimizedMinMaxThreshold",
    "FloatSummationThreshold",     "FloatOptimizedSummationThreshold",
    "DoubleSummationThreshold",    "DoubleOptimizedSummationThreshold",
    "FloatNegSummationThreshold",  "FloatOptimizedNegSummationThreshold",
    "DoubleNegSummationThreshold", "DoubleOptimizedNegSummationThreshold",
    "FloatOffsetValuesThreshold",  "FloatOptimizedOffsetValuesThreshold",
    "DoubleOffsetValuesThreshold", "DoubleOptimizedOffsetValuesThreshold",
};

bool IsFloatThreshold(int which)
{
    return kThresholdNames[which][0] == 'F';
}

} // namespace

CMathThresholds::CMathThresholds() : CMathThresholds(GetCpuInfo(0, nullptr)) {}

CMathThresholds::CMathThresholds(DWORD features)
{
    SetProcessorFeatures(features);
    LoadThresholds();
}

void CMathThresholds::SetProcessorFeatures(DWORD features)
{
    m_dwProcessorFeatures = features;
    m_bMMX = (features & CPU_FEATURE_MMX) ? TRUE : FALSE;
    m_b3DNow = (features & CPU_FEATURE_3DNOW) ? TRUE : FALSE;
    m_bSSE = (features & CPU_FEATURE_SSE) ? TRUE : FALSE;
    m_bSSE2 = (features & CPU_FEATURE_SSE2) ? TRUE : FALSE;
}

void CMathThresholds::LoadThresholds()
{
    const CRegistrySection section(kSettingsKey);
    for (int i = 0; i < ThresholdCount; ++i) {
        // The name's first letter picks the default: index 2, DoubleMinMaxThreshold, falls back to
        // 256, index 4, FloatSummationThreshold, to 128.
        const DWORD fallback = IsFloatThreshold(i) ? kFloatDefault : kDoubleDefault;
        // A stored value above 0x7FFFFFFF turns negative in the cast to int.
        m_Thresholds[i] = static_cast<int>(section.ReadSettingDWORD("", kThresholdNames[i], fallback));
    }
}

const char* CMathThresholds::GetThresholdName(EThreshold which)
{
    // The range check also covers ThresholdCount itself, which gives an empty name.
    return which >= 0 && which < ThresholdCount ? kThresholdNames[which] : "";
}

CMathThresholds& GetModuleMathThresholds()
{
    // Built on the module's first use rather than during static initialisation, so the settings
    // store is open by then.
    static CMathThresholds thresholds;
    return thresholds;
}
