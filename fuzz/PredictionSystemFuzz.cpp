// The prediction-system section of a prediction file: the optimiser's settings and statistics,
// the gene ranges, and one genome record per solution (genomes and chromosomes of the server,
// networks whose record is one word).
#include <cstdint>

#include "foundation/system/tests/EngineStubs.h"
#include "fuzz/FuzzSupport.h"
#include "platform/core/Com.h"
#include "platform/core/ComModule.h"
#include "platform/core/Exception.h"
#include "servers/evolvia/ChromosomeNN.h"
#include "servers/evolvia/GenomeNN.h"
#include "servers/evolvia/NNStockPredictorImp.h"

namespace {

class CWordNet : public enginestubs::StubSynaptor<CComObjectBase<ISynaptor>> {
public:
    STDMETHODIMP Serialize(CArchive* ar) override
    {
        int word = 0;
        if (ar->IsStoring())
            *ar << word;
        else
            *ar >> word;
        return S_OK;
    }
};

void Register(REFCLSID clsid, IClassFactory* factory)
{
    factory->AddRef();
    RegisterInprocFactory(clsid, factory);
    factory->Release();
}

} // namespace

void zevafuzz::InitializeTarget()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    Register(CLSID_ChromosomeNN, new CComClassFactoryT<CChromosomeNN>);
    Register(CLSID_GenomeNN, new CComClassFactory(&CreateGenomeNN));
    Register(CLSID_Synaptor, new CComClassFactoryT<CWordNet>);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zevafuzz::Bytes input(data, size);
    zevafuzz::LoadingArchive archive(input.Rest());
    CNNStockPredictorImp optimizer;
    try {
        optimizer.Serialize(archive.Archive());
        optimizer.GetProgress();
    } catch (const CException&) {
        // A malformed section is refused with an archive exception; anything else is a fault.
    } catch (const com_error&) {
    }
    return 0;
}
