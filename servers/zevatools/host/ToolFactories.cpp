/*
 * Makes and deletes the tools server's objects through pointers that the caller holds. The
 * creating functions pass the caller's pointer to SafeNew and the deleting ones to SafeDelete, so
 * failure comes back as a BOOL and not as an exception. CreateToolObject sits on top: it maps a
 * tool number to one of these functions through the Made template and returns the new tool as its
 * base class. The caller owns whatever it gets.
 */
#include "servers/zevatools/host/ToolFactories.h"

#include "foundation/base/SafeArray.h"
#include "platform/gui/CommonControlObjects.h"
#include "platform/gui/DC.h"
#include "portfolio/PortfolioWebLinks.h"
#include "servers/zevatools/host/ToolsBase.h"
#include "servers/zevatools/host/ZEVAToolsImp.h"
#include "servers/zevatools/techchart/ToolTechChart.h"
#include "servers/zevatools/tools/ToolAutoCorrelation.h"
#include "servers/zevatools/tools/ToolCalcExits.h"
#include "servers/zevatools/tools/ToolChanceOfSuccess.h"
#include "servers/zevatools/tools/ToolCrossCorrelationAnalysis.h"
#include "servers/zevatools/tools/ToolCycleAnalysis.h"
#include "servers/zevatools/tools/ToolMaxDrawDown.h"
#include "servers/zevatools/tools/ToolPriceDif.h"
#include "servers/zevatools/tools/ToolProfitCalculator.h"
#include "servers/zevatools/tools/ToolQuickAnalysis.h"
#include "servers/zevatools/tools/ToolRetirementCalc.h"
#include "servers/zevatools/tools/ToolStockPreScreener.h"
#include "servers/zevatools/tools/ToolVolatilityAnalysis.h"
#include "servers/zevatools/web/RatingAnalysisTool.h"
#include "servers/zevatools/web/StockRatingInfo.h"
#include "servers/zevatools/web/ToolForum.h"
#include "servers/zevatools/web/ToolWebBrowser.h"
#include "uilib/TGraphLine.h"

// A null address answers FALSE before anything is dereferenced. Otherwise the caller's pointer
// must start out null, because one that is already set makes the call answer 0. The creating
// functions below keep the same rule.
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

BOOL CreateFontObject(CFont** pp)
{
    return pp ? SafeNew(*pp) : FALSE;
}

BOOL CreateImageListObject(CImageList** pp)
{
    return pp ? SafeNew(*pp) : FALSE;
}

BOOL CreateStockRatingInfoObject(CStockRatingInfo** pp)
{
    return pp ? SafeNew(*pp) : FALSE;
}

BOOL CreateGraphLineObject(TGraphLine<double>** pp)
{
    return pp ? SafeNew(*pp) : FALSE;
}

// A null address answers TRUE here, the opposite of the creating functions: with no pointer there
// is nothing left to delete, which counts as done.
BOOL DeleteStockRatingInfoObject(CStockRatingInfo** pp)
{
    return pp ? SafeDelete(*pp) : TRUE;
}

// The full class header has to stay included for this: deleting through a type that is only
// forward-declared would not run its destructor.
BOOL DeletePortfolioWebLinksObject(CPortfolioWebLinks** pp)
{
    return pp ? SafeDelete(*pp) : TRUE;
}

BOOL CreateToolAutoCorrelationObject(CToolAutoCorrelation** pp)
{
    return pp ? SafeNew(*pp) : FALSE;
}

BOOL CreateToolCalcExitsObject(CToolCalcExits** pp)
{
    return pp ? SafeNew(*pp) : FALSE;
}

BOOL CreateToolChanceOfSuccessObject(CToolChanceOfSuccess** pp)
{
    return pp ? SafeNew(*pp) : FALSE;
}

BOOL CreateToolCrossCorrelationAnalysisObject(CToolCrossCorrelationAnalysis** pp)
{
    return pp ? SafeNew(*pp) : FALSE;
}

BOOL CreateToolCycleAnalysisObject(CToolCycleAnalysis** pp)
{
    return pp ? SafeNew(*pp) : FALSE;
}

BOOL CreateToolMaxDrawDownObject(CToolMaxDrawDown** pp)
{
    return pp ? SafeNew(*pp) : FALSE;
}

BOOL CreateToolPriceDifObject(CToolPriceDif** pp)
{
    return pp ? SafeNew(*pp) : FALSE;
}

BOOL CreateToolProfitCalculatorObject(CToolProfitCalculator** pp)
{
    return pp ? SafeNew(*pp) : FALSE;
}

BOOL CreateToolQuickAnalysisObject(CToolQuickAnalysis** pp)
{
    return pp ? SafeNew(*pp) : FALSE;
}

BOOL CreateToolRetirementCalcObject(CToolRetirementCalc** pp)
{
    return pp ? SafeNew(*pp) : FALSE;
}

BOOL CreateToolStockPreScreenerObject(CToolStockPreScreener** pp)
{
    return pp ? SafeNew(*pp) : FALSE;
}

BOOL CreateToolTechChartObject(CToolTechChart** pp)
{
    return pp ? SafeNew(*pp) : FALSE;
}

BOOL CreateToolVolatilityAnalysisObject(CToolVolatilityAnalysis** pp)
{
    return pp ? SafeNew(*pp) : FALSE;
}

BOOL CreateToolBrokerageRatingsAnalysisObject(CToolBrokerageRatingsAnalysis** pp)
{
    return pp ? SafeNew(*pp) : FALSE;
}

BOOL CreateToolEarningsAnalysisObject(CToolEarningsAnalysis** pp)
{
    return pp ? SafeNew(*pp) : FALSE;
}

BOOL CreateToolForumObject(CToolForum** pp)
{
    return pp ? SafeNew(*pp) : FALSE;
}

BOOL CreateToolWebBrowserObject(CToolWebBrowser** pp)
{
    return pp ? SafeNew(*pp) : FALSE;
}

namespace {

// Tool is deduced from the function passed in, so one template serves every creating function of a
// tool. Returning the pointer as CToolsBase needs the complete class, since the compiler must see
// the inheritance to convert it; a forward declaration is not enough.
template <class Tool> CToolsBase* Made(BOOL (*create)(Tool**))
{
    // The creating function refuses a pointer that is already set, so this one has to start as
    // null.
    Tool* tool = nullptr;
    return create(&tool) ? tool : nullptr;
}

} // namespace

// The numbers are the same as the positions in the tool-name table of ToolsBase.cpp: 2 makes a
// CToolTechChart here and names "CToolTechChart" there. A new tool needs its entry in both places
// under the same number.
CToolsBase* CZEVAToolsImp::CreateToolObject(int index)
{
    // Each tool joins here through its creating member as it lands.
    switch (index) {
    case 1: return Made(&CreateToolForumObject);
    case 2: return Made(&CreateToolTechChartObject);
    case 3: return Made(&CreateToolQuickAnalysisObject);
    case 4: return Made(&CreateToolBrokerageRatingsAnalysisObject);
    case 5: return Made(&CreateToolEarningsAnalysisObject);
    case 6: return Made(&CreateToolProfitCalculatorObject);
    case 7: return Made(&CreateToolMaxDrawDownObject);
    case 8: return Made(&CreateToolCalcExitsObject);
    case 9: return Made(&CreateToolPriceDifObject);
    case 10: return Made(&CreateToolAutoCorrelationObject);
    case 11: return Made(&CreateToolCrossCorrelationAnalysisObject);
    case 12: return Made(&CreateToolVolatilityAnalysisObject);
    case 13: return Made(&CreateToolCycleAnalysisObject);
    case 14: return Made(&CreateToolChanceOfSuccessObject);
    case 15: return Made(&CreateToolRetirementCalcObject);
    case 16: return Made(&CreateToolStockPreScreenerObject);
    case 17: return Made(&CreateToolWebBrowserObject);
    // Number 0 also ends here: its place in the name table belongs to CZEVAToolsImp, which is not
    // a tool. A caller sees the same null for an unknown number and for a failed construction.
    default: return nullptr;
    }
}
