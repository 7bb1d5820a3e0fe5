/*
 * Turns raw shortcut and order bytes into addresses and menu names, and keeps no state between
 * calls. ReadShortcutAddress loads the start of a file and passes it to FindShortcutAddress, which
 * looks at it line by line. WalkExplorerOrder steps from entry to entry by the size each one
 * states, and sends a shortcut's name bytes through UnicodeBytesToText before it calls the
 * visitor.
 */
#include "app/core/FavoriteFiles.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "foundation/data/DataTable.h"

namespace {

constexpr DWORD kOrderHeaderWords[] = {8, 2};
constexpr DWORD kOrderCountOffset = 16;
constexpr DWORD kOrderFirstEntry = 20;
constexpr DWORD kEntryOrderOffset = 4;
constexpr DWORD kEntryTypeOffset = 10;
constexpr BYTE kEntryIsShortcut = 2;
constexpr DWORD kShortNameOffset = 22;

DWORD ReadDword(const BYTE* at)
{
    // Copied rather than cast, since an entry may start at an address that is not aligned for a
    // DWORD.
    DWORD value = 0;
    std::memcpy(&value, at, sizeof value);
    return value;
}

short ReadShort(const BYTE* at)
{
    short value = 0;
    std::memcpy(&value, at, sizeof value);
    return value;
}

} // namespace

BOOL FindShortcutAddress(const char* text, int length, CString& address)
{
    if (!text || length <= 0) return FALSE;
    CDataTable table;
    table.LoadText(text, length, FALSE);
    for (int i = 0; i < table.m_nLineCount; ++i) {
        const CString line = table.GetLine(i);
        // The match is case-sensitive and starts at the first character, so "BASEURL=x" is passed
        // over and "URL=x" gives "x". A bare "URL=" counts as found, with an empty address.
        if (line.GetLength() >= 4 && std::strncmp(line.GetString(), "URL=", 4) == 0) {
            address = line.Mid(4);
            return TRUE;
        }
    }
    return FALSE;
}

BOOL ReadShortcutAddress(const CString& path, CString& address)
{
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return FALSE;
    std::vector<char> bytes(kShortcutReadLimit);
    const size_t read = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    return FindShortcutAddress(bytes.data(), static_cast<int>(read), address);
}

CString UnicodeBytesToText(const BYTE* bytes, int length)
{
    CString text;
    for (int i = 0; bytes && i < length; ++i) {
        if (bytes[i] != 0) {
            text += static_cast<char>(bytes[i]);
        } else if (i + 1 < length && bytes[i + 1] == 0) {
            break;
        }
    }
    return text;
}

void WalkExplorerOrder(const BYTE* data, DWORD size, BOOL laterLayout, const ExplorerOrderVisitor& visit)
{
    if (!data || size < kOrderFirstEntry) return;
    if (ReadDword(data) != kOrderHeaderWords[0] || ReadDword(data + 4) != kOrderHeaderWords[1]) return;
    const DWORD count = ReadDword(data + kOrderCountOffset);
    DWORD offset = kOrderFirstEntry;
    for (DWORD seen = 0; seen < count && offset < size; ++seen) {
        const BYTE* entry = data + offset;
        const DWORD available = size - offset;
        if (available < kShortNameOffset) return;
        const DWORD entrySize = ReadDword(entry);
        // The short name ends with its zero inside the value.
        const void* end = std::memchr(entry + kShortNameOffset, 0, available - kShortNameOffset);
        if (!end) return;
        DWORD n = static_cast<DWORD>(static_cast<const BYTE*>(end) - (entry + kShortNameOffset)) + 1;
        // The stored short name is padded to an even length: "A.URL" with its zero takes 6 bytes,
        // "AB.URL" takes 8 instead of 7.
        n += n & 1;
        // Too small for its own fields: a zero size would walk the same entry again.
        if (entrySize < kShortNameOffset + n + 2) return;
        if (entry[kEntryTypeOffset] & kEntryIsShortcut) {
            if (available < kShortNameOffset + n + 2) return;
            const int blockSize = ReadShort(entry + kShortNameOffset + n);
            // With n = 6 in the earlier layout, the block size is read at 28 and the name starts
            // at 48. A block size of 40 leaves 18 bytes: "News.url" in 16-bit characters and its
            // closing zero.
            const int nameLength = blockSize - (laterLayout ? 40 : 22);
            const DWORD nameOffset = n + (laterLayout ? 60 : 42);
            if (nameLength < 0) return;
            if (nameOffset > available || static_cast<DWORD>(nameLength) > available - nameOffset) return;
            CString name = UnicodeBytesToText(entry + nameOffset, nameLength);
            name = name.Left(std::max(name.GetLength() - 4, 0));
            name.Replace("&", "&&");
            visit(static_cast<int>(ReadDword(entry + kEntryOrderOffset)), name);
        }
        // Compared with what is left before adding, so a huge entry size cannot wrap the offset
        // round to an earlier entry.
        if (entrySize >= size - offset) break;
        offset += entrySize;
    }
}
