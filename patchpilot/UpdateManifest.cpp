/*
 * Turns the manifest text into a table once its signature has verified, then answers lookups by
 * scanning that table from the top. LoadSignedManifest has to succeed first, since the finders
 * read whatever the table holds and do not check a signature themselves. They keep no state
 * between calls. Hashes and sizes pass through strict validators, so a malformed field comes out
 * as "no value" rather than a wrong one.
 */
#include "patchpilot/UpdateManifest.h"

#include <cctype>
#include <cstdlib>

namespace {

constexpr const char* kBaseMarker = "https://";
constexpr const char* kNoticeMarker = "notice";
constexpr int kSha256Digits = 64;
// Sizes beyond this are no update file (and would not fit the download's counters).
constexpr LONGLONG kMaxFileSize = 0x7FFFFFFF;

bool IsHttpsAddress(const CString& url)
{
    return url.GetLength() > 8 && url.Left(8).CompareNoCase(kBaseMarker) == 0;
}

CString ValidHash(CString text)
{
    // Returns the 64 digits in lower case, or an empty string if the length or any character is
    // wrong.
    text.Trim();
    if (text.GetLength() != kSha256Digits) return CString();
    for (int i = 0; i < text.GetLength(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return CString();
    text.MakeLower();
    return text;
}

LONGLONG ValidSize(CString text)
{
    text.Trim();
    // Ten digits at most keep the conversion from overflowing; the limit then decides: 2147483647
    // is accepted, 2147483648 gives -1. A sign or a decimal point is refused as well.
    if (text.IsEmpty() || text.GetLength() > 10) return -1;
    for (int i = 0; i < text.GetLength(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return -1;
    const LONGLONG size = std::strtoll(text.GetString(), nullptr, 10);
    return size <= kMaxFileSize ? size : -1;
}

// Field n of a line the caller holds, by the table's rules: beyond the first line's columns every
// field is empty.
CString LineField(const CDataTable& table, const CString& line, int n)
{
    if (n >= table.m_nColumnCount) return CString();
    return CDataTable::ExtractField(line, n, table.GetDelimiter());
}

} // namespace

int LoadSignedManifest(const IManifestChecker& checker, const std::string& manifest,
                       const std::string& signatureBase64, CDataTable& table)
{
    if (manifest.empty() || manifest.size() > static_cast<size_t>(kManifestBufferSize)) return 0;
    // The signature covers the raw bytes, so it is checked before anything is parsed.
    if (!checker.Verify(manifest, signatureBase64)) return 0;
    table.SetDelimiter(",");
    return table.LoadText(manifest.data(), static_cast<int>(manifest.size()), FALSE) == 1 ? 1 : 0;
}

bool FindManifestBaseURLs(const CDataTable& table, CString& plainBase, CString& compressedBase)
{
    for (int i = 0; i < table.m_nLineCount; ++i) {
        if (table.GetLine(i).Find(kBaseMarker) < 0) continue;
        CString plain = table.GetField(i, 0);
        CString compressed = table.GetField(i, 2);
        plain.Trim();
        compressed.Trim();
        // What the files are fetched from must be an https address, both of them.
        if (!IsHttpsAddress(plain) || (!compressed.IsEmpty() && !IsHttpsAddress(compressed))) return false;
        plainBase = plain;
        compressedBase = compressed;
        return true;
    }
    return false;
}

bool FindManifestVersion(const CDataTable& table, const CString& name, TManifestFileLine& line)
{
    CString wanted = name;
    wanted.MakeLower();
    // An empty name would be found in every line, so it is refused.
    if (wanted.IsEmpty()) return false;
    for (int i = 0; i < table.m_nLineCount; ++i) {
        CString text = table.GetLine(i);
        text.MakeLower();
        if (text.Find(wanted) < 0) continue;
        // The fields come from the lower-cased line, so the compressed name is lower case.
        line.AvailableVersion = std::atof(LineField(table, text, 1).GetString());
        CString compressed = LineField(table, text, 2);
        compressed.Trim();
        line.CompressedName = compressed;
        const CString hash = ValidHash(LineField(table, text, 3));
        const LONGLONG size = ValidSize(LineField(table, text, 4));
        // Hash and size count only as a pair: a valid hash beside a size of "12x" leaves the hash
        // empty and the size -1, so HasHash is false.
        line.Sha256 = size >= 0 ? hash : CString();
        line.FileSize = hash.IsEmpty() ? -1 : size;
        return true;
    }
    return false;
}

bool FindManifestNotice(const CDataTable& table, CString& notice)
{
    for (int i = 0; i < table.m_nLineCount; ++i) {
        if (table.GetLine(i).Find(kNoticeMarker) < 0) continue;
        notice = table.GetField(i, 1);
        return !notice.IsEmpty();
    }
    return false;
}
