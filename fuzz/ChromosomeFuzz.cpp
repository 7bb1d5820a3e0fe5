// The chromosome record of a prediction file, with its indicator selection.
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "platform/core/Exception.h"
#include "servers/evolvia/ChromosomeNN.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zevafuzz::Bytes input(data, size);
    zevafuzz::LoadingArchive archive(input.Rest());
    TIndicatorSettings record;
    CChromosomeNN chromosome;
    chromosome.put_TupleInfoPtr(&record);
    try {
        chromosome.Serialize(&archive.Archive());
        int period = 0;
        chromosome.get_NetsInputPeriod(&period);
    } catch (const CException&) {
        // A malformed record is refused with an exception; anything else is a fault.
    }
    return 0;
}
