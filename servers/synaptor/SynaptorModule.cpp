#include "servers/synaptor/SynaptorModule.h"

#include "foundation/ExceptionExt.h"
#include "foundation/ServerModule.h"
#include "interfaces/ISynaptor.h"
#include "servers/synaptor/Synaptor.h"

namespace {

// The network data set registers itself here once its class is part of the server.
const ComClassEntry kSynaptorClasses[] = {
    {&CLSID_Synaptor, "SynaptorCOM.Synaptor.1", "SynaptorCOM.Synaptor", "Synaptor Class", "Both",
     &CreateComObject<CSynaptor>, &LIBID_SYNAPTORCOMLib},
};

} // namespace

CComServerModule& GetSynaptorModule()
{
    static CComServerModule module(kSynaptorClasses, kSynaptorVersion, "Synaptor");
    return module;
}

HRESULT RegisterSynaptorTypeLib()
{
    return RegisterTypeLibKey(LIBID_SYNAPTORCOMLib, kSynaptorTypeLibVersion, kSynaptorTypeLibName);
}

HRESULT UnregisterSynaptorTypeLib()
{
    return UnregisterTypeLibKey(LIBID_SYNAPTORCOMLib);
}

void StartSynaptorModule()
{
    // This server keeps no tracer of its own.
    InstallExceptionTranslator();
    ApplyStoredMarketTimeOffset();
}
