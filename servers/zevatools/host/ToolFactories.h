// The creating members of the tools server: each makes one object into an empty pointer and
// answers non-zero when the pointer holds it, 0 when it was already set or construction threw.
#pragma once

#include "foundation/programs/TAddSymbolsRequest.h"
#include "foundation/programs/TViewRequest.h"
#include "platform/core/wintypes.h"

class CToolsBase;
class CZEVAToolsImp;
class CToolAutoCorrelation;
class CToolCalcExits;
class CToolChanceOfSuccess;
class CToolCrossCorrelationAnalysis;
class CToolCycleAnalysis;
class CToolMaxDrawDown;
class CToolPriceDif;
class CToolProfitCalculator;
class CToolQuickAnalysis;
class CToolRetirementCalc;
class CToolStockPreScreener;
class CToolTechChart;
class CToolVolatilityAnalysis;
class CToolBrokerageRatingsAnalysis;
class CToolEarningsAnalysis;
class CToolForum;
class CToolWebBrowser;
class CFont;
class CImageList;
class CStockRatingInfo;
class CPortfolioWebLinks;
template <class T> class TGraphLine;

BOOL CreateZEVAToolsImpObject(CZEVAToolsImp** pp);
BOOL CreateToolAutoCorrelationObject(CToolAutoCorrelation** pp);
BOOL CreateToolCalcExitsObject(CToolCalcExits** pp);
BOOL CreateToolChanceOfSuccessObject(CToolChanceOfSuccess** pp);
BOOL CreateToolCrossCorrelationAnalysisObject(CToolCrossCorrelationAnalysis** pp);
BOOL CreateToolCycleAnalysisObject(CToolCycleAnalysis** pp);
BOOL CreateToolMaxDrawDownObject(CToolMaxDrawDown** pp);
BOOL CreateToolPriceDifObject(CToolPriceDif** pp);
BOOL CreateToolProfitCalculatorObject(CToolProfitCalculator** pp);
BOOL CreateToolQuickAnalysisObject(CToolQuickAnalysis** pp);
BOOL CreateToolRetirementCalcObject(CToolRetirementCalc** pp);
BOOL CreateToolStockPreScreenerObject(CToolStockPreScreener** pp);
BOOL CreateToolTechChartObject(CToolTechChart** pp);
BOOL CreateToolVolatilityAnalysisObject(CToolVolatilityAnalysis** pp);
BOOL CreateToolBrokerageRatingsAnalysisObject(CToolBrokerageRatingsAnalysis** pp);
BOOL CreateToolEarningsAnalysisObject(CToolEarningsAnalysis** pp);
BOOL CreateToolForumObject(CToolForum** pp);
BOOL CreateToolWebBrowserObject(CToolWebBrowser** pp);
// A request with view id -1, an empty symbol, investment index -1 and the fourth value -1.
BOOL CreateToolViewInfoObject(TViewRequest** pp);
// An add-to-portfolio record: one row, empty symbol and second text, no pairs.
BOOL CreateAddToPortfolioInfoObject(TAddSymbolsRequest** pp);
// An empty font or image list, and a rating record.
BOOL CreateFontObject(CFont** pp);
BOOL CreateImageListObject(CImageList** pp);
BOOL CreateStockRatingInfoObject(CStockRatingInfo** pp);
// An empty line of doubles: a security the technical chart compares.
BOOL CreateGraphLineObject(TGraphLine<double>** pp);

// The deleting members: TRUE when the pointer was empty or the object is gone, FALSE when its
// destructor threw; the pointer is empty afterwards in every case.
BOOL DeleteStockRatingInfoObject(CStockRatingInfo** pp);
BOOL DeletePortfolioWebLinksObject(CPortfolioWebLinks** pp);
