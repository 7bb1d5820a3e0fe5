#include "servers/zevatools/host/ToolFactories.h"

#include "foundation/base/SafeArray.h"
#include "servers/zevatools/host/ToolsBase.h"
#include "servers/zevatools/host/ZEVAToolsImp.h"

BOOL CreateZEVAToolsImpObject(CZEVAToolsImp** pp)
{
    return pp ? SafeNew(*pp) : FALSE;
}

BOOL CreateToolViewInfoObject(TViewRequest** pp)
{
    return pp ? SafeNew(*pp) : FALSE;
}

BOOL CreateAddToPortfolioInfoObject(TAddSymbolsRequest** pp)
{
    return pp ? SafeNew(*pp) : FALSE;
}

CToolsBase* CZEVAToolsImp::CreateToolObject(int)
{
    // Each tool joins here through its creating member as it lands.
    return nullptr;
}
