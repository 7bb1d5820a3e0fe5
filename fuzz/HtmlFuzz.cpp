// The routines that scrape downloaded pages, each given a page from the input and the markers,
// tags and attribute names that the input chooses.
#include <cstdint>
#include <string>

#include "foundation/net/HtmlExtraction.h"
#include "fuzz/FuzzSupport.h"

namespace {

using zevafuzz::Bytes;

// A length above max is cut, and the next read starts right after the cut: a length word of 200
// takes 64 bytes and leaves the other 136 to whatever is read next.
CString Piece(Bytes& input, size_t max = 64) { return CString(input.Piece(max)); }

void Scrape(int kind, Bytes& input)
{
    switch (kind) {
    case 0: {
        CString page(input.Rest());
        ExtractHtmlBody(page);
        HtmlToPlainText(page);
        break;
    }
    case 1: {
        std::string buffer(input.Rest());
        int length = static_cast<int>(buffer.size());
        // Added after length is taken, so length doesn't count the zero. A page of 10 bytes makes
        // a buffer of 11, and the check below accepts a returned length of 0 to 10.
        buffer.push_back('\0');
        ExtractHtmlBodyInBuffer(buffer.data(), length);
        if (length < 0 || static_cast<size_t>(length) >= buffer.size()) __builtin_trap();
        break;
    }
    case 2: {
        CString text(input.Rest());
        (void)ParseScaledNumber(text);
        break;
    }
    case 3: {
        // Read in a statement of its own: C++ doesn't fix the order in which arguments are
        // evaluated, and Rest() running first would leave nothing for the name.
        const CString name = Piece(input);
        (void)GetHtmlAttribute(CString(input.Rest()), name);
        break;
    }
    case 4: {
        const CString start = Piece(input);
        const CString end = Piece(input);
        const CString copy = Piece(input);
        const int mode = input.Byte() % 4;
        const int backward = input.Byte() & 1;
        const int literalEnd = input.Byte() & 1;
        // Gives -1, 0 or 1: a byte of 5 leaves 2, which becomes 1.
        const int direction = input.Byte() % 3 - 1;
        const CString page(input.Rest());
        CString out;
        // An empty copy piece stands for the page itself, so both the matching and the differing
        // pair of texts occur.
        ExtractTaggedText(out, page, copy.IsEmpty() ? page : copy, start, end, mode, backward, literalEnd,
                          direction);
        // The same markers go through the buffer form, with out still holding the first call's
        // result.
        ExtractTaggedTextFromBuffer(out, page.GetString(), start, end, mode, backward, literalEnd);
        break;
    }
    case 5: {
        TNumberMarker marker;
        marker.m_strAnchor = Piece(input);
        marker.m_nOccurrence = input.Byte() % 4;
        marker.m_strStartTag = Piece(input);
        marker.m_strEndTag = Piece(input);
        marker.m_bBackward = input.Byte() & 1;
        const CString page(input.Rest());
        double number = 0;
        ExtractNumberAfterMarker(number, page, marker);
        int integer = 0;
        // Takes the marker's parts one by one, so both readers search the same page for the same
        // place.
        ExtractIntegerAfterMarker(integer, page, marker.m_strAnchor, marker.m_nOccurrence, marker.m_strStartTag,
                                  marker.m_strEndTag, marker.m_bBackward);
        break;
    }
    case 6: {
        CString page(input.Rest());
        // Copied before the call, so both texts start out with the same length and positions.
        CString lower = page;
        lower.MakeLower();
        FlattenNestedTables(page, lower);
        break;
    }
    default: {
        // The switches are read before the page, since Rest() uses up the input.
        const BOOL onlyFullRows = input.Byte() & 1;
        const BOOL padRows = input.Byte() & 1;
        const BOOL skipFirstRow = input.Byte() & 1;
        CStringArray tables;
        SplitHtmlTables(CString(input.Rest()), tables);
        for (int i = 0; i < tables.GetSize(); ++i) {
            CString csv;
            CHtmlTableInfo info;
            // A fresh csv and info for each table, so no result carries over from the one before.
            HtmlTableToCsv(tables[i], csv, &info, onlyFullRows, padRows, skipFirstRow);
            int columns = 0;
            (void)HtmlRowToCsv(tables[i], &columns);
        }
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Bytes input(data, size);
    // Remainders 0 to 6 have a case of their own; 7 goes to the default, the table conversion.
    Scrape(input.Byte() % 8, input);
    return 0;
}
