/*
 * Describes two COM classes in one table, builds the single module object from that table on first
 * use, and passes type-library registration and start-up on to shared helpers.
 */
#include "servers/synaptor/SynaptorModule.h"

#include "foundation/system/ExceptionExt.h"
#include "foundation/system/ServerModule.h"
#include "interfaces/ISynaptor.h"
#include "servers/synaptor/Synaptor.h"
#include "servers/synaptor/SynaptorDataObject.h"

namespace {

const ComClassEntry kSynaptorClasses[] = {
    {&CLSID_Synaptor, "SynaptorCOM.Synaptor.1", "SynaptorCOM.Synaptor", "Synaptor Class", "Both",
     &CreateComObject<CSynaptor>, &LIBID_SYNAPTORCOMLib},
    {&CLSID_SynaptorData, "SynaptorCOM.SynaptorData.1", "SynaptorCOM.SynaptorData", "SynaptorData Class",
     "Both", &CreateComObject<CSynaptorData>, &LIBID_SYNAPTORCOMLib},
};

} // namespace

CComServerModule& GetSynaptorModule()
{
    // Constructed on the first call and shared by all later ones, so callers do not depend on the
    // order in which files initialise their statics.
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
