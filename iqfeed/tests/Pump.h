// Test helper: serves the calling thread's messages until a condition holds; the deadline only
// guards against a hang.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "platform/core/Messages.h"
#include "platform/core/tests/HangGuard.h"

inline bool PumpUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds deadline = qxtest::kHangGuard)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        if (PumpUntilIdle() == 0) std::this_thread::yield();
    }
    return true;
}
