// The technical chart tool's values list and the comparison of several securities.
#include <algorithm>
#include <cmath>

#include "foundation/base/NumberFormat.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "portfolio/PortfolioInvestment.h"
#include "servers/zevatools/techchart/TechChartLayout.h"
#include "servers/zevatools/techchart/ToolTechChart.h"

CString CToolTechChart::PriceText(double price) const
{
    CString text;
    if (UsePriceFractions()) {
        const CZEVAPortfolioInvestment* investment = GetInvestment(m_nCurrent);
        FormatPriceFraction(price, investment->FractionMode, investment->PriceDecimals, text);
        return text;
    }
    CString format;
    format.Format("%%0.%if%%s", m_nPriceDecimals);
    text.Format(format, price, m_State.GraphScaling == 2 ? "%" : "");
    return text;
}

void CToolTechChart::FillValuesList()
{
    if (!IsDataLoaded()) m_ValuesList.DeleteAllItems();
}

void CToolTechChart::ShowValuesAtBar(int) {}

void CToolTechChart::ClearExtraLines()
{
    m_ExtraLines.clear();
}
