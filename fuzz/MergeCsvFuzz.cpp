// Merging a downloaded CSV price file into an existing one, by date or by date and time (the
// first byte picks): both files come from the input. The merge answers one of its results, and
// only a done merge changes the existing file.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "servers/fetchlink/MergeCsvDataFiles.h"

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string existing = zevafuzz::ScratchFolder() + "/existing.csv";
    static const std::string downloaded = zevafuzz::ScratchFolder() + "/downloaded.csv";
    zevafuzz::Bytes input(data, size);
    const BOOL intraday = input.Byte() & 1;
    const std::string before(input.Piece());
    zevafuzz::WriteFile(existing, before);
    zevafuzz::WriteFile(downloaded, input.Rest());
    const int result = MergeCsvDataFiles(existing.c_str(), downloaded.c_str(), intraday);
    if (result < MERGE_DONE || result > MERGE_COLUMNS_DIFFER) __builtin_trap();
    if (result != MERGE_DONE && ReadFile(existing) != before) __builtin_trap();
    return 0;
}
