// A marker of a background task of the tools server that is running: set when the task begins,
// cleared when it ends. A marker still set at the next start means the last run never ended
// (it took the program down with it). The markers live under the tools server's profile section
// "VPChecker"; the program's error report clears them when the failure lies elsewhere.
#pragma once

#include "platform/core/String.h"
#include "platform/core/wintypes.h"

class CTaskCrashChecker {
public:
    // HKEY_CURRENT_USER, below which every marker lives.
    static constexpr const char* kKeyPath = "Software\\Quarvex Tech\\ZEVATools\\VPChecker";
    // The markers of the tools' background tasks.
    static constexpr const char* kBrokerageRatingsAnalysis = "BrokerageRatingsAnalysis";
    static constexpr const char* kEarningsAnalysis = "EarningsAnalysis";

    explicit CTaskCrashChecker(const CString& name) : m_strName(name) {}

    BOOL Begin() const { return Write(1); }
    BOOL End() const { return Write(0); }
    // TRUE when the last run ended (the marker read 0, or was never written). With reset the
    // marker is cleared as well.
    bool CheckAndReset(BOOL reset = TRUE) const;

    const CString& GetName() const { return m_strName; }

private:
    BOOL Write(DWORD value) const;
    CString m_strName;
};
