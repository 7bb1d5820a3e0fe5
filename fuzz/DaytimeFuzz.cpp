// The clock keeper's reading of a daytime server's answer (the NIST line), and the interval it
// adapts from a correction. Nothing is set: the clock is never touched.
#include <cstdint>
#include <string>

#include "app/core/TimeKeeper.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zevafuzz::Bytes input(data, size);
    const int64_t interval = input.Int64();
    const int64_t correction = input.Int64();
    const int64_t adapted = CTimeKeeper::AdaptInterval(interval, correction);
    if (adapted < CTimeKeeper::kMinimumInterval || adapted > CTimeKeeper::kMaximumInterval) __builtin_trap();

    static CTimeKeeper keeper;
    // The answer arrives as text: it ends at its first zero byte.
    const std::string answer(input.Rest());
    keeper.ParseAnswer(CString(answer.c_str()));
    return 0;
}
