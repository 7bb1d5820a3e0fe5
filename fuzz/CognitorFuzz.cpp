// The stored forms of the classifier and the base network: the archive records of both network
// forms and the classifier's archive and binary forms, each read into a fresh object which is
// then used.
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "platform/core/Exception.h"
#include "platform/core/MemFile.h"
#include "servers/cognitor/ART2Imp.h"
#include "servers/cognitor/NNImp.h"

namespace {

template <class T> void ReadNetwork(CArchive& ar)
{
    TNNImp<T> net;
    net.Serialize(ar);
    if (!net.HasLayers()) return;
    T input[1000] = {};
    T output[1000] = {};
    net.Analyze(0, FALSE, input, output, nullptr);
}

// A presentation costs up to classes x iterations x weights by design: only small ones are used.
void UseClassifier(CART2Imp& art)
{
    if (!art.IsCreated() || art.GetInputSize() > 64 || art.GetPotentialPatterns() > 64) return;
    double input[64] = {};
    input[0] = 1;
    art.Analyze(FALSE, input);
    int nodes[8];
    double ratios[8];
    art.GetTopResults(8, nodes, ratios);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zevafuzz::Bytes input(data, size);
    const int kind = input.Byte() % 4;
    const std::string_view rest = input.Rest();
    if (kind == 3) {
        std::string bytes(rest);
        CMemFile file;
        file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
        file.SeekToBegin();
        CART2Imp art;
        if (art.BinarySerialize(file, FALSE)) UseClassifier(art);
        return 0;
    }
    zevafuzz::LoadingArchive archive(rest);
    try {
        switch (kind) {
        case 0: ReadNetwork<float>(archive.Archive()); break;
        case 1: ReadNetwork<double>(archive.Archive()); break;
        default: {
            CART2Imp art;
            art.Serialize(archive.Archive());
            UseClassifier(art);
            break;
        }
        }
    } catch (const CException&) {
        // A malformed record is refused with an exception; anything else is a fault.
    }
    return 0;
}
