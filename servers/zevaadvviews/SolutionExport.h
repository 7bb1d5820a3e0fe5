// The solution export file: one row per date of a range, the chosen indicator columns computed
// from the security's full price series, then the network outputs of the best solutions, their
// weighted average or one solution. Dates past the last price carry only network outputs. The
// file is comma-separated, or tab-separated for a ".txt" file, with "\r\n" line ends; it replaces
// an earlier file only once it is written whole.
#pragma once

#include <functional>
#include <vector>

#include "foundation/trading/TTupleInfo.h"
#include "platform/core/File.h"
#include "platform/core/String.h"

class CCOMContainer;
class CInvestment;

// What network columns the file gets.
enum eSolutionsKind : int {
    kExportBestSolutions = 0,
    kExportWeightedAverage = 1,
    kExportOneSolution = 2,
    kExportNoSolutions = 3,
};

inline constexpr int kExportTabSeparated = 2;
inline constexpr int kExportFuturePeriods = 90;

struct TSolutionExportJob {
    TIndicatorSettings indicators;
    std::vector<int> order; // indicator codes, left to right
    int fileType = 0;       // kExportTabSeparated, else commas
    int solutionsKind = kExportNoSolutions;
    int backCount = 0;   // entries before the last one that the range starts at
    int futureCount = 0; // periods after the last entry; 0 or less ends inside the data
    int solutionIndex = 0;
    int bestCount = 1;
    CString path;
};

// The period an indicator set gives a code's column and name (0 for a code without one).
int ExportIndicatorPeriod(const TIndicatorSettings& set, int code);

// Writes the file. The investment's price format is used for the price-like columns and the
// outputs when priceFormat is 1 and an investment is given. FALSE when the file could not be
// created or written (an earlier file is then left as it was). A container without the security
// data or, for network columns, the optimiser raises a COM error.
BOOL WriteSolutionExport(const TSolutionExportJob& job, const CInvestment* investment, BOOL priceFormat,
                         CCOMContainer& container);

// Tests put a writer in the place of the one that copies the text into the file.
using TSolutionExportWriter = std::function<bool(CFile& file, const CString& text)>;
TSolutionExportWriter SetSolutionExportWriterForTesting(TSolutionExportWriter writer);
