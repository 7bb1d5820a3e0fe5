/*
 * Lists the server's two COM classes in one table and hands it, with the version, to a single
 * module object; the remaining functions register the type library and run the start steps.
 */
#include "servers/cognitor/CognitorModule.h"

#include "foundation/system/DebugTracer.h"
#include "foundation/system/ExceptionExt.h"
#include "foundation/system/ServerModule.h"
#include "interfaces/IART2Classifer.h"
#include "interfaces/IBaseNN.h"
#include "servers/cognitor/ART2Classifer.h"
#include "servers/cognitor/BaseNN.h"

namespace {

const ComClassEntry kCognitorClasses[] = {
    {&CLSID_ART2Classifer, "CognitorCOM.ART2Classifer.1", "CognitorCOM.ART2Classifer", "ART2Classifer Class",
     "Both", &CreateComObject<CART2Classifer>, &LIBID_COGNITORCOMLib},
    {&CLSID_BaseNN, "CognitorCOM.BaseNN.1", "CognitorCOM.BaseNN", "BaseNN Class", "Both",
     &CreateComObject<CBaseNN>, &LIBID_COGNITORCOMLib},
};

} // namespace

CComServerModule& GetCognitorModule()
{
    // Built on the first call, so it does not depend on the order in which static objects of other
    // files are initialised.
    static CComServerModule module(kCognitorClasses, kCognitorVersion, "Cognitor");
    return module;
}

HRESULT RegisterCognitorTypeLib()
{
    return RegisterTypeLibKey(LIBID_COGNITORCOMLib, kCognitorTypeLibVersion, kCognitorTypeLibName);
}

HRESULT UnregisterCognitorTypeLib()
{
    return UnregisterTypeLibKey(LIBID_COGNITORCOMLib);
}

DWORD ReadCognitorDebugMode()
{
    return ReadServerDebugMode("Cognitor");
}

void StartCognitorModule()
{
    InstallExceptionTranslator();
    InitDebugTracer();
}
