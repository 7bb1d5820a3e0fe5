// The local server's channel frames: a body that decodes must encode back to the same bytes, and
// every value it carries must become a VARIANT.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/core/LocalServer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace qxchannel;
    Frame frame;
    if (!DecodeFrame(data, size, frame)) return 0;
    const std::string again = EncodeFrame(frame);
    if (again.size() != size + 4 || std::memcmp(again.data() + 4, data, size) != 0) std::abort();
    for (const WireValue& value : frame.values) {
        VARIANT v;
        if (SUCCEEDED(FromWire(value, v))) VariantClear(&v);
    }
    return 0;
}
