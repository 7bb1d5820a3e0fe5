// The bound of a test's wait for an event. It only keeps a hung test from running forever, and a
// test that reaches it fails; it never measures how fast anything is, so it is far beyond what a
// loaded machine takes.
#pragma once

#include <chrono>
#include <thread>

#include "platform/core/wintypes.h"

namespace qxtest {

inline constexpr DWORD kHangGuardMs = 5 * 60 * 1000;
inline constexpr std::chrono::milliseconds kHangGuard{kHangGuardMs};

// Polls the condition (on this thread, serving nothing) until it holds; false once the hang guard
// has passed.
template <class Condition> bool WaitUntil(Condition done)
{
    const auto end = std::chrono::steady_clock::now() + kHangGuard;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace qxtest
