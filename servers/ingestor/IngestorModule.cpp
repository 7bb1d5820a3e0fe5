/*
 * Ties the server's two COM classes, with their identifiers and creators, to one module object,
 * and passes registration and start calls on to the shared server helpers under this server's own
 * name and library identifier.
 */
#include "servers/ingestor/IngestorModule.h"

#include "foundation/system/ServerModule.h"
#include "interfaces/IIngestor.h"
#include "servers/ingestor/Data.h"
#include "servers/ingestor/Ingestor.h"

namespace {

const ComClassEntry kIngestorClasses[] = {
    {&CLSID_Ingestor, "IngestorCOM.Ingestor.1", "IngestorCOM.Ingestor", "Ingestor Class", "Both",
     &CreateComObject<CIngestor>, &LIBID_INGESTORCOMLib},
    {&CLSID_Data, "IngestorCOM.Data.1", "IngestorCOM.Data", "Data Class", "Both", &CreateComObject<CData>,
     &LIBID_INGESTORCOMLib},
};

} // namespace

CComServerModule& GetIngestorModule()
{
    // Built on the first call and once only, even when several threads ask at the same time.
    static CComServerModule module(kIngestorClasses, kIngestorVersion, "Ingestor");
    return module;
}

HRESULT RegisterIngestorTypeLib()
{
    return RegisterTypeLibKey(LIBID_INGESTORCOMLib, kIngestorTypeLibVersion, kIngestorTypeLibName);
}

HRESULT UnregisterIngestorTypeLib()
{
    return UnregisterTypeLibKey(LIBID_INGESTORCOMLib);
}

DWORD ReadIngestorDebugMode()
{
    return ReadServerDebugMode("Ingestor");
}

void StartIngestorModule()
{
    StartServerModule();
}
