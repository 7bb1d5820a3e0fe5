#include "servers/cognitor/CognitorRandom.h"

#include "foundation/analysis/RandomDraws.h"

namespace {

TCognitorRandom g_Random{MakeServerRandomGenerator(), MakeServerRandomGenerator(),
                         MakeServerRandomGenerator(), MakeServerRandomGenerator()};

} // namespace

TCognitorRandom& GetCognitorRandom()
{
    return g_Random;
}
