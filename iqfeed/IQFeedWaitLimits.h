// The process-wide wait limits of IQFeed requests, one set per family (snapshot quotes, history):
// each has a base that starts at 15 s and grows with the share of waits that timed out (one in
// four: 90 s); the limit adds 10 s for every other request of the family that is pending, all
// within 90 s. Every server placing requests in this process shares them.
#pragma once

#include <mutex>

#include "platform/core/Exception.h"

constexpr int kIQFeedMinWaitSeconds = 15;
constexpr int kIQFeedMaxWaitSeconds = 90;

class QX_EXPORT CIQFeedWaitLimits {
public:
    enum eFamily { kQuote = 0, kHistory = 1 };

    // The limit in seconds of a wait about to start; `pending` counts this request too.
    int Limit(eFamily family, int expectedCount, int pending);
    // One wait of the family ended, in time or not.
    void Record(eFamily family, int timedOut);
    // The pending requests of the family, one more or one fewer (never below 0); the new count.
    int BeginPending(eFamily family);
    int EndPending(eFamily family);
    int GetPending(eFamily family);
    void Reset();

    static CIQFeedWaitLimits& Get();

private:
    struct TFamily {
        int base = kIQFeedMinWaitSeconds;
        int ended = 0;
        int timeouts = 0;
        int pending = 0;
    };
    std::mutex m_lock;
    TFamily m_families[2];
};
