// CAllocationReport: how the money of the open positions is spread over symbols, security types
// or stock sectors, as a pie chart, largest slice first, with the same figures in the list behind
// it for the export.
#pragma once

#include <functional>
#include <vector>

#include "app/portfolioui/PortfolioReportBase.h"
#include "foundation/analysis/Random.h"

class CAllocationReport : public CPortfolioReportBase {
public:
    static constexpr LPCSTR kNoInvestmentsText = "No Investments to Report On";
    static constexpr LPCSTR kNoValuesText = "No Trade Values to Report On";
    // The slice colours repeat from build to build.
    static constexpr LONGLONG kColorSeed = 0x5EED5;
    static constexpr int kColorThreshold = 165;
    static constexpr COLORREF kLegendColor = RGB(0, 212, 255);
    static constexpr int kSectorCount = 11;

    CAllocationReport(CPortfolio* portfolio, CZEVAProgMngr* programManager,
                      stPortfolioReportSettings* settings, stConnectionParams* connection, CListCtrlExt* list,
                      CPieChartWnd* pie, CCOMContainer* container);

    void Build(CTime start, CTime end, const int* excluded, int excludedCount);
    COLORREF NextSliceColor();
    void UpdateTitle();

    static CString GetSecurityTypeName(int type);
    static CString GetSectorName(int sector);
    // The pause after a profile download; answers the previous one.
    static std::function<void(DWORD)> SetDownloadPause(std::function<void(DWORD)> pause);

private:
    struct Slice {
        CString Name;
        float Sum = 0;
    };
    // The sums of the grouping, in the order the slices are added.
    std::vector<Slice> SumBySymbol(const std::vector<TReportTrade>& trades) const;
    std::vector<Slice> SumByType(const std::vector<TReportTrade>& trades) const;
    std::vector<Slice> SumBySector(const std::vector<TReportTrade>& trades);
    void FillChart(const std::vector<Slice>& slices, BOOL shares);
    void FillList(double total);

    int m_nRetries = 0;
    int m_nThreshold = kColorThreshold;
    CRandomGenerator m_Random;
    std::vector<COLORREF> m_UsedColors;
};
