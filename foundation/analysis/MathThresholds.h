// The processor features and numeric thresholds a module works with: built once when the module
// is loaded and shared by the engines. The networks read only the SSE bit (their vector path).
#pragma once

#include "platform/core/wintypes.h"

class CMathThresholds {
public:
    enum EThreshold {
        FloatMinMaxThreshold,
        FloatOptimizedMinMaxThreshold,
        DoubleMinMaxThreshold,
        DoubleOptimizedMinMaxThreshold,
        FloatSummationThreshold,
        FloatOptimizedSummationThreshold,
        DoubleSummationThreshold,
        DoubleOptimizedSummationThreshold,
        FloatNegSummationThreshold,
        FloatOptimizedNegSummationThreshold,
        DoubleNegSummationThreshold,
        DoubleOptimizedNegSummationThreshold,
        FloatOffsetValuesThreshold,
        FloatOptimizedOffsetValuesThreshold,
        DoubleOffsetValuesThreshold,
        DoubleOptimizedOffsetValuesThreshold,
        ThresholdCount
    };
    static constexpr DWORD kFloatDefault = 128;
    static constexpr DWORD kDoubleDefault = 256;
    static constexpr const char* kSettingsKey = "Software\\Quarvex Tech\\Globals\\MathThresholds";

    // The running processor's usable features, then the thresholds.
    CMathThresholds();
    // A given feature word (CPU_FEATURE_* bits), then the thresholds.
    explicit CMathThresholds(DWORD features);

    // The sixteen values of the settings key; absent values keep their defaults, nothing is written.
    void LoadThresholds();
    void SetProcessorFeatures(DWORD features);

    DWORD GetProcessorFeatures() const { return m_dwProcessorFeatures; }
    BOOL HasSSE() const { return m_bSSE; }
    int GetThreshold(EThreshold which) const { return m_Thresholds[which]; }
    static const char* GetThresholdName(EThreshold which);

private:
    DWORD m_dwProcessorFeatures = 0;
    BOOL m_bMMX = FALSE;
    BOOL m_b3DNow = FALSE;
    BOOL m_bSSE = FALSE;
    BOOL m_bSSE2 = FALSE;
    int m_Thresholds[ThresholdCount] = {};
};

// The module's record; a module's start builds it by calling this once.
CMathThresholds& GetModuleMathThresholds();
