// The internet session of every web retrieval: each takes the next number of one process-wide
// counter as its context, so status callbacks can tell sessions apart.
#pragma once

#include "foundation/base/GuardedCounter.h"
#include "platform/net/InternetSession.h"

class CInternetSessionExt : public CInternetSession {
    DECLARE_DYNCREATE(CInternetSessionExt)
public:
    explicit CInternetSessionExt(LPCTSTR agent = nullptr, DWORD accessType = PRE_CONFIG_INTERNET_ACCESS,
                                 LPCTSTR proxyName = nullptr, LPCTSTR proxyBypass = nullptr, DWORD flags = 0);
    void OnStatusCallback(DWORD_PTR context, DWORD internetStatus, LPVOID statusInformation,
                          DWORD statusInformationLength) override;
};

// The counter the sessions' context numbers come from (starts at 0, restarts at 0).
TGuardedCounterInt& SessionContextCounter();
