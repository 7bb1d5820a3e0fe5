// The TZif reader and the POSIX zone-rule reader, each asked for the period of a few instants.
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/core/TimeZone.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zevafuzz::Bytes input(data, size);
    const int64_t instants[] = {input.Int64(), input.Int64(), 0, INT64_MIN, INT64_MAX, 1710054000};
    const std::string_view rest = input.Rest();
    if (const auto zone = CZoneInfo::Parse(reinterpret_cast<const unsigned char*>(rest.data()), rest.size()))
        for (const int64_t t : instants)
            (void)zone->At(t);
    const std::string ruleText(rest.substr(0, 200));
    if (const auto rule = CPosixTzRule::Parse(ruleText))
        for (const int64_t t : instants)
            (void)rule->At(t);
    return 0;
}
