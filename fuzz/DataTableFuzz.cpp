// The delimited-text parser and the data table over an arbitrary text.
#include <cstdint>

#include "foundation/data/DataTable.h"
#include "foundation/data/GenericDataParser.h"
#include "fuzz/FuzzSupport.h"

namespace {

void WalkParser(std::string_view text, BOOL parseFirstLine, BOOL keepEmptyLines)
{
    CGenericDataParser parser;
    parser.m_bKeepEmptyLines = keepEmptyLines;
    parser.LoadText(text.data(), static_cast<int>(text.size()), parseFirstLine);
    (void)parser.CountLines();
    // Runs from -1 up to the count itself, so one index before the first field and one after the
    // last are asked for too.
    for (int i = -1; i <= parser.m_nFieldCount; ++i)
        (void)parser.GetField(i);
    // With empty lines dropped, the first empty answer ends the walk. With them kept, an empty
    // line says nothing about the end, so all 10000 calls are made, most often far past the last
    // line.
    for (int lines = 0; lines < 10000; ++lines)
        if (parser.GetNextLine().IsEmpty() && keepEmptyLines == 0) break;
}

void WalkTable(std::string_view text, BOOL parseHeader)
{
    CDataTable table;
    table.LoadText(text.data(), static_cast<int>(text.size()), parseHeader);
    for (int line = -1; line <= table.m_nLineCount; ++line) {
        (void)table.GetLine(line);
        // Goes two past the last column: a table of 3 columns is asked for fields -1 to 4, on
        // every line from -1 to the line count.
        for (int field = -1; field <= table.m_ColumnNames.GetSize() + 1; ++field) {
            (void)table.GetField(line, field);
            (void)table.GetField(line, field, TRUE);
            (void)table.GetFieldInt(line, field, TRUE);
        }
        (void)CDataTable::ExtractField(table.GetLine(line), line, table.GetDelimiter());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zevafuzz::Bytes input(data, size);
    const uint8_t flags = input.Byte();
    const std::string_view text = input.Rest();
    // Each flag bit drives one switch: 6 (binary 110) keeps empty lines and parses the table's
    // header, but leaves the parser's first line alone.
    WalkParser(text, flags & 1, (flags >> 1) & 1);
    WalkTable(text, (flags >> 2) & 1);
    return 0;
}
