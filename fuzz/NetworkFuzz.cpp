// The network's record in a prediction file, in single and double precision (the first byte
// picks): a malformed record is refused with an archive exception; one that loads stores and
// reads back as it stored.
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "servers/synaptor/SynaptorArchive.h"

namespace {

template <class T> void Stable(std::string_view record)
{
    zevafuzz::ExpectStableRoundTrip<TSynaptorImp<T>>(
        record, [](TSynaptorImp<T>& net, CArchive& ar) { SerializeSynaptor(ar, net); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const std::string_view record(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1)
        Stable<double>(record);
    else
        Stable<float>(record);
    return 0;
}
