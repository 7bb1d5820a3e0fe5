// The network trade system's data record with the operations on its input series: which series
// the present price fields allow, their allocation, and their computation and scaling. The
// network signals read the series bar by bar; the GN engine's own record derives from this one.
#pragma once

#include "foundation/trading/TTradeSysData.h"
#include "interfaces/TSeriesStats.h"

// Entries every series holds beyond the bars when allocated.
inline constexpr int kInputSeriesSpare = 100;
// Floats of the network cache per bar: the feature network's three outputs.
inline constexpr int kNetworkCacheWidth = 3;

class CTradeSysDataGNInputs : public TTradeSysDataGN<float> {
public:
    using TTradeSysDataGN<float>::TTradeSysDataGN;

    // The series the present fields allow: the rows whose fields are all there, the three rates
    // of change whenever there is a close.
    int CountAvailableInputs() const;
    // 1 when that count differs from the count the last BuildInputs built.
    int InputCountChanged() const;
    // At most 32 series of entries + 100 floats (entries -1: the bar count), with the network
    // cache over the same capacity. Existing arrays that are large enough and many enough are
    // kept (zeroed with reset 1). FALSE when memory ran out; nothing is then allocated.
    BOOL AllocSeries(int maxSeries = kTradeSysDataMaxInputs, int entries = -1, BOOL reset = TRUE);
    // Every series the fields allow, in their fixed order, each scaled with its own record of
    // scalers (32 records); rows whose fields are missing or whose indicator fails take no
    // series. Answers and stores the built count.
    int BuildInputs(TSeriesStats<float>* scalers);

    // The row (1 to 32) each built series holds, 0 past the built count.
    int SeriesRow[kTradeSysDataMaxInputs] = {};
};
