// Base64 text from outside (AUTH LOGIN challenges) decoded, and the result encoded again.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "foundation/base/Base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CBase64 codec;
    codec.Decode(reinterpret_cast<const char*>(data), static_cast<UINT>(size));
    if (codec.GetPlain()) {
        const UINT length = codec.GetPlainLength();
        codec.Encode(codec.GetPlain(), length); // the plain side is reserved anew before it is read
        if (codec.GetEncoded() && std::strlen(codec.GetEncoded()) != codec.GetEncodedLength())
            __builtin_trap();
    }
    return 0;
}
