#include "servers/fetchlink/FetchlinkModule.h"

#include "foundation/system/ServerModule.h"
#include "interfaces/IFetchlink.h"
#include "servers/fetchlink/Fetchlink.h"

namespace {

const ComClassEntry kFetchlinkClasses[] = {
    {&CLSID_Fetchlink, "FetchlinkCOM.Fetchlink.1", "FetchlinkCOM.Fetchlink", "Fetchlink Class", "Both",
     &CreateFetchlink, &LIBID_FETCHLINKCOMLib},
};

} // namespace

CComServerModule& GetFetchlinkModule()
{
    static CComServerModule module(kFetchlinkClasses, kFetchlinkVersion, "Fetchlink");
    return module;
}

HRESULT RegisterFetchlinkTypeLib()
{
    return RegisterTypeLibKey(LIBID_FETCHLINKCOMLib, kFetchlinkTypeLibVersion, kFetchlinkTypeLibName);
}

HRESULT UnregisterFetchlinkTypeLib()
{
    return UnregisterTypeLibKey(LIBID_FETCHLINKCOMLib);
}
