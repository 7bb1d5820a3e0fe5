// Small records and predicates the portfolio list view, its reports and the symbol import share.
#pragma once

#include "platform/core/String.h"
#include "platform/core/wintypes.h"

class CZEVAPortfolioInvestment;
class CPortfolioGroup;

// The choice for a value's sign; -0.0 counts as zero.
template <class T> T PickBySign(float value, T zeroChoice, T positiveChoice, T negativeChoice)
{
    if (value > 0.0f) return positiveChoice;
    if (value < 0.0f) return negativeChoice;
    return zeroChoice;
}

// The ascending predicate of the name sorts: case-sensitive comparison.
template <class T> struct CompareLess {
    BOOL operator()(const T& a, const T& b) const { return a < b ? TRUE : FALSE; }
};
template <> struct CompareLess<CString> {
    BOOL operator()(const CString& a, const CString& b) const { return a.Compare(b) < 0 ? TRUE : FALSE; }
};

// One entry of the list-update ring: the investment whose row is to be redrawn.
struct TListUpdateEntry {
    CZEVAPortfolioInvestment* Investment = nullptr;
    int Row = -1;
};

// The parameters of a mass symbol import, filled by the caller.
struct TMassImportParams {
    int DownloadProfile = 0;
    int AddFiles = 0;
    int ImportSymbols = 0;
    int CreatePredictionFiles = 0;
    CZEVAPortfolioInvestment* Template = nullptr;
    void* ProfileSource = nullptr;
    CPortfolioGroup* Group = nullptr;
    CString PredictionFileFolder;
    CString DataFolder;
    CString TemplateFile;
    int Count = 0;
    int FirstIndex = 0;
    const CString* DataPaths = nullptr;
};
