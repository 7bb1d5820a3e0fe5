// The IQFeed client's history writers: a reply's lines (cut at line feeds, as the socket queues
// them) written as a daily, intraday or tick price file for a request whose interval, padding,
// range and decimals the input gives. A writer answers 1 or 0 and writes only into its file.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "iqfeed/IQFeedWorkRequest.h"
#include "platform/core/MemFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zevafuzz::Bytes input(data, size);
    CIQFeedWorkRequest request;
    request.m_strSymbol = "IBM";
    const int kind = input.Byte() % 3;
    request.m_nInterval = kind == 0 ? 0 : kind == 1 ? 1 + input.Byte() % 60 : -1;
    request.m_bPad = input.Byte() & 1;
    request.m_nSmallestDecimals = input.Byte() % 8;
    request.m_tBegin = input.Int64();
    request.m_tEnd = input.Int64();
    const CTimeSpan marketOffset(0, input.Byte() % 24, 0, 0);

    std::vector<std::string> lines;
    const std::string_view rest = input.Rest();
    for (size_t at = 0; at < rest.size();) {
        size_t end = rest.find('\n', at);
        if (end == std::string_view::npos) end = rest.size();
        lines.emplace_back(rest.substr(at, end - at));
        at = end + 1;
    }
    CMemFile file;
    int result = 0;
    if (kind == 0)
        result = request.WriteDailyFile(lines, &file, marketOffset);
    else if (kind == 1)
        result = request.WriteIntradayFile(lines, &file, marketOffset);
    else
        result = request.WriteTickFile(lines, &file, marketOffset);
    if (result != 0 && result != 1) __builtin_trap();
    return 0;
}
