/*
 * Changes stored texts inside a file by plain byte replacement. ReplaceArchivedTexts checks the
 * lengths, reads the whole file into memory, encodes both texts of a pair and lets ReplaceBytes
 * exchange them, then writes the result once at the end. Buffer and length are passed by pointer
 * from pair to pair, because a replacement may change both.
 */
#include "app/portfolioui/ArchivedTexts.h"

#include <string>

#include "foundation/base/SafeArray.h"
#include "foundation/base/StringHelpers.h"
#include "platform/core/File.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/ReplaceFile.h"

namespace {

constexpr char kReadFailed[] = "Failed to open\n%s\nfor reading.  Changes were\nnot made.";
constexpr char kWriteFailed[] = "Failed to open\n%s\nfor updating.  Changes were\nnot made.";
constexpr int kShortPrefixLimit = 255;

void ReportFileFailure(const char* format, LPCTSTR path, BOOL quiet)
{
    if (quiet) return;
    CString text;
    text.Format(format, path);
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

// Runs before any encoding, because EncodeArchivedText answers an empty string for a text that is
// too long. Used as a replacement, that would cut out the match together with its prefix.
bool PairsFitTheArchive(const CString* oldTexts, const CString* newTexts, int count)
{
    for (int i = 0; i < count; ++i) {
        if (oldTexts[i].GetLength() > kMaxArchivedTextLength ||
            newTexts[i].GetLength() > kMaxArchivedTextLength)
            return false;
    }
    return true;
}

// The whole file in a buffer one byte longer than the file, zero-filled.
bool ReadWholeFile(LPCTSTR path, BYTE*& data, int& length)
{
    try {
        CFile file;
        if (!file.Open(path, CFile::modeRead | CFile::shareExclusive | CFile::typeBinary)) return false;
        const ULONGLONG size = file.GetLength();
        // The limit keeps length + 1, the size allocated below, within an int.
        if (size >= static_cast<ULONGLONG>(0x7FFFFFFF)) return false;
        length = static_cast<int>(size);
        // From here on data may own memory even when the function answers false; the caller frees
        // it.
        if (!SafeAllocArray(data, length + 1, 0)) return false;
        UINT done = 0;
        while (done < static_cast<UINT>(length)) {
            const UINT got = file.Read(data + done, static_cast<UINT>(length) - done);
            if (got == 0) break;
            done += got;
        }
        file.Close();
        return done == static_cast<UINT>(length);
    } catch (CException* e) {
        e->Delete();
        return false;
    }
}

} // namespace

// "abc" becomes 03 61 62 63. A text of 300 characters starts with FF 2C 01, since 300 is 0x012C.
CString EncodeArchivedText(const CString& text)
{
    const int length = text.GetLength();
    if (length > kMaxArchivedTextLength) return CString();
    std::string bytes;
    if (length < kShortPrefixLimit) {
        bytes.push_back(static_cast<char>(length));
    } else {
        bytes.push_back(static_cast<char>(0xFF));
        bytes.push_back(static_cast<char>(length & 0xFF));
        bytes.push_back(static_cast<char>((length >> 8) & 0xFF));
    }
    bytes.append(text.GetString(), static_cast<size_t>(length));
    // The size is given explicitly because the bytes can include a zero: the prefix for 256
    // characters is FF 00 01.
    return CString(bytes.data(), static_cast<int>(bytes.size()));
}

BOOL ReplaceArchivedTexts(LPCTSTR path, const CString* oldTexts, const CString* newTexts, int count,
                          BOOL quiet, int* replaced)
{
    if (replaced) *replaced = 0;
    if (count > 0 && (!oldTexts || !newTexts)) return FALSE;
    if (!PairsFitTheArchive(oldTexts, newTexts, count)) {
        ReportFileFailure(kWriteFailed, path, quiet);
        return FALSE;
    }

    BYTE* data = nullptr;
    int length = 0;
    const bool read = ReadWholeFile(path, data, length);
    // ReplaceBytes swaps in the block it reallocates; the guard frees whichever block is current.
    struct Release {
        BYTE*& p;
        ~Release() { SafeDeleteArray(p); }
    } release{data};
    if (!read) {
        ReportFileFailure(kReadFailed, path, quiet);
        return FALSE;
    }

    int total = 0;
    for (int i = 0; i < count; ++i) {
        if (oldTexts[i].IsEmpty()) continue;
        // The prefix is part of the search, so "cat" is looked for as 03 63 61 74 and does not
        // match inside a stored "category", whose prefix is 08.
        const CString find = EncodeArchivedText(oldTexts[i]);
        const CString with = EncodeArchivedText(newTexts[i]);
        total += ReplaceBytes(&data, &length, find.GetString(), find.GetLength(), with.GetString(),
                              with.GetLength());
    }
    if (total == 0) return TRUE;

    if (!WriteFileReplacing(path, data, static_cast<size_t>(length))) {
        ReportFileFailure(kWriteFailed, path, quiet);
        return FALSE;
    }
    if (replaced) *replaced = total;
    return TRUE;
}
