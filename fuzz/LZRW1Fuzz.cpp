// A compressed block as it arrives from the update server, expanded into a destination of the
// size the first two input bytes state; a valid expansion must compress and expand back.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/base/LZRW1Codec.h"
#include "platform/core/MessageBoxHook.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    static ScopedMessageBoxRecorder* boxes = new ScopedMessageBoxRecorder(); // no box reaches a screen
    (void)boxes;
    std::vector<BYTE> out(static_cast<size_t>(data[0] | (data[1] << 8)));
    UINT length = static_cast<UINT>(out.size());
    const BOOL ok = CLZRW1Codec::ExpandBuffer(data + 2, static_cast<UINT>(size - 2), out.data(), length);
    if (length > out.size()) __builtin_trap();
    if (!ok || length == 0 || out[0] == 0) return 0;
    const UINT limit = length + length / 10;
    std::vector<BYTE> block(CLZRW1Codec::CompressDestinationSize(limit, length));
    UINT blockLength = limit;
    if (!CLZRW1Codec::CompressBuffer(out.data(), length, block.data(), blockLength, FALSE)) __builtin_trap();
    std::vector<BYTE> back(length);
    UINT backLength = length;
    const BOOL expanded = CLZRW1Codec::ExpandBuffer(block.data(), blockLength, back.data(), backLength);
    if (block[0] == 0 &&
        (!expanded || backLength != length || std::memcmp(back.data(), out.data(), length) != 0))
        __builtin_trap();
    return 0;
}
