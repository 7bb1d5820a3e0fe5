// The rating tools' readers of outside bytes: the ratings and earnings pages (page time, sections,
// rows), the split of a rating or target cell, and the files "BR.csv", "Earnings.csv" and
// "DRS.csv" as a later start reads them. The first byte picks the reader.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "fuzz/FuzzSupport.h"
#include "servers/zevatools/web/RatingList.h"
#include "servers/zevatools/web/RatingPages.h"

namespace {

// The bytes as a file of its own for the readers that take a path.
class InputFile {
public:
    explicit InputFile(std::string_view bytes)
    {
        m_path =
            (std::filesystem::temp_directory_path() / ("qxratingfuzz-" + std::to_string(getpid()))).string();
        std::ofstream(m_path, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    ~InputFile() { std::remove(m_path.c_str()); }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    CString Path() const { return m_path.c_str(); }

private:
    std::string m_path;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zevafuzz::Bytes input(data, size);
    const int kind = input.Byte() % 8;
    const int level = input.Byte() % 2;
    const std::string_view rest = input.Rest();
    const CString text(rest.data(), static_cast<int>(rest.size()));
    TRatingToolState state;
    state.SubscriptionLevel = level;
    RatingRecords records;
    switch (kind) {
    case 0: {
        GetRatingsPageTime(text, level ? 1797620430 : 0);
        for (int t = 0; t < RATING_TYPE_COUNT; ++t)
            state.TypeFlags[t] = 1;
        ExtractRatingSections(state, text);
        for (int t = 0; t < RATING_TYPE_COUNT; ++t)
            ParseSectionRows(state, state.Sections[t], records, t);
        break;
    }
    case 1: ParseSectionRows(state, text, records, RATING_UPGRADE); break;
    case 2: {
        GetEarningsPageTime(text, 0, level);
        CString section;
        ExtractEarningsSection(level, text, section);
        ParseEarningsRows(state, level, section, records);
        ParseEarningsRows(state, level, text, records);
        break;
    }
    case 3: {
        CString first, second;
        SplitAtComma(text, first, second);
        SplitResultsLine(text);
        break;
    }
    case 4:
    case 5: {
        state.Kind = kind == 4 ? RATING_TOOL_BROKERAGE : RATING_TOOL_EARNINGS;
        InputFile file(rest);
        if (LoadResultsFile(state, file.Path())) FormatResultsFile(state);
        break;
    }
    default: {
        InputFile file(rest);
        CRatingScales scales;
        scales.Path = file.Path();
        // A failed read would fetch the file again; this reader only reads.
        scales.FetchTried = true;
        scales.LoadRatingScales();
        break;
    }
    }
    return 0;
}
