#include "servers/tickerbook/TickerbookModule.h"

#include "foundation/system/ServerModule.h"
#include "interfaces/IFundamentalData.h"
#include "interfaces/ITickerbook.h"
#include "servers/tickerbook/FundamentalData.h"
#include "servers/tickerbook/Tickerbook.h"

namespace {

const ComClassEntry kTickerbookClasses[] = {
    {&CLSID_Tickerbook, "TickerbookCOM.Tickerbook.1", "TickerbookCOM.Tickerbook", "Tickerbook Class", "Both",
     &CreateTickerbook, &LIBID_TICKERBOOKCOMLib},
    {&CLSID_FundamentalData, "TickerbookCOM.FundamentalData.1", "TickerbookCOM.FundamentalData",
     "FundamentalData Class", "Both", &CreateFundamentalData, &LIBID_TICKERBOOKCOMLib},
};

} // namespace

CComServerModule& GetTickerbookModule()
{
    static CComServerModule module(kTickerbookClasses, kTickerbookVersion, "Tickerbook");
    return module;
}

HRESULT RegisterTickerbookTypeLib()
{
    return RegisterTypeLibKey(LIBID_TICKERBOOKCOMLib, kTickerbookTypeLibVersion, kTickerbookTypeLibName);
}

HRESULT UnregisterTickerbookTypeLib()
{
    return UnregisterTypeLibKey(LIBID_TICKERBOOKCOMLib);
}

DWORD ReadTickerbookDebugMode()
{
    return ReadServerDebugMode("Tickerbook");
}

DWORD GetTickerbookDebugMode()
{
    static const DWORD mode = ReadTickerbookDebugMode();
    return mode;
}

void StartTickerbookModule()
{
    StartServerModule();
}
