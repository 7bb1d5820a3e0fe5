// A MetaStock folder of many securities for the record selector: an XMASTER index whose records,
// sorted by name, run in file-number order (row i is file number i + 1), and an empty data file
// for each record but one.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/data/tests/MetaStockFixture.h"

namespace recordfolder {

inline std::string NameOf(int fileNumber)
{
    char name[32];
    std::snprintf(name, sizeof name, "Security %03d", fileNumber);
    return name;
}

inline std::string SymbolOf(int fileNumber)
{
    char symbol[16];
    std::snprintf(symbol, sizeof symbol, "S%03d", fileNumber);
    return symbol;
}

inline std::string DataFileName(int fileNumber)
{
    return "F" + std::to_string(fileNumber) + (fileNumber > 255 ? ".MWD" : ".DAT");
}

// Writes `count` records into the folder; the data file of `missing` (a file number) is left out.
inline void Write(const std::string& folder, int count, int missing)
{
    using namespace metastock_fixture;
    std::vector<Security> securities;
    for (int n = 1; n <= count; ++n)
        securities.push_back({n, SymbolOf(n), NameOf(n), 'D', 7});
    WriteBytes(folder + "/XMASTER", XMasterBytes(securities, count + 1));
    for (int n = 1; n <= count; ++n)
        if (n != missing) WriteBytes(folder + "/" + DataFileName(n), {});
}

} // namespace recordfolder
