/*
 * Classifies symbols by their marks and extension, checks typed text, and converts between symbols
 * and data-file paths. The index, forex and type tests build on GetSymbolExtension, and
 * NormalizeSymbol passes the guessed type on as the mode of IsInvalidSymbolChar. MakeDataFilePath
 * and ParseDataFileName mirror each other, except that replaced characters do not come back: "A/B"
 * is stored, and read again, as "A-B".
 */
#include "foundation/market/SymbolRules.h"

#include <cstdlib>

#include "foundation/files/FileTypes.h"
#include "foundation/files/PathHelpers.h"
#include "platform/core/MessageBoxHook.h"

namespace {

bool Holds(const CString& text, char ch)
{
    return text.Find(ch) >= 0;
}

bool IsControlChar(char ch)
{
    const auto c = static_cast<unsigned char>(ch);
    return (c > 0 && c < 0x20) || c == 0x7F;
}

bool HoldsControlChar(const CString& text)
{
    for (int i = 0; i < text.GetLength(); ++i)
        if (IsControlChar(text[i])) return true;
    return false;
}

} // namespace

BOOL IsSymbolChar(char ch)
{
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '-' ||
           ch == '.';
}

BOOL IsInvalidSymbolChar(const char* ch, int mode)
{
    if (!ch) return FALSE;
    switch (*ch) {
    case ';':
    case '\'':
    case '%':
    case '_':
    case '<':
    case '>':
    case '\\': return TRUE;
    // A colon is refused except in mode 3, the type number of a future.
    case ':': return mode != 3;
    default: return FALSE;
    }
}

BOOL HasFutureMark(const CString& symbol)
{
    // "@" marks a future anywhere in the symbol, but "#" only when there is no dot: "ES#" is
    // marked, "ES#.X" is not.
    return Holds(symbol, '@') || (Holds(symbol, '#') && !Holds(symbol, '.'));
}

BOOL IsMutualFundSymbol(const CString& symbol)
{
    const int n = symbol.GetLength();
    // The extension is not removed here, so "ABC.X" passes as well as "ABCDX".
    // GetSecurityTypeFromSymbol therefore tests for an index first and asks this only of symbols
    // without an extension.
    return n >= 5 && (symbol[n - 1] == 'X' || symbol[n - 1] == 'x');
}

CString GetSymbolExtension(const CString& symbol)
{
    const int dot = symbol.ReverseFind('.');
    // A dot that stands before the last backslash does not start an extension: "A.B\C" has none.
    if (dot < 0 || symbol.ReverseFind('\\') > dot) return CString();
    return symbol.Mid(dot);
}

BOOL HasIndexSuffix(const CString& symbol)
{
    if (symbol.IsEmpty()) return FALSE;
    const CString ext = GetSymbolExtension(symbol);
    return ext == ".X" || ext == ".XO" || ext == ".Z";
}

BOOL IsIndexSymbol(const CString& symbol)
{
    if (symbol.IsEmpty()) return FALSE;
    return HasIndexSuffix(symbol) || symbol[0] == '^' || symbol[0] == '$';
}

BOOL IsForexSymbol(const CString& symbol)
{
    if (Holds(symbol, '/')) return TRUE;
    if (!Holds(symbol, '.')) return FALSE;
    CString ext = GetSymbolExtension(symbol);
    ext.MakeUpper();
    return ext == ".COMP" || ext == ".FXCM";
}

BOOL IsOtcSymbol(const CString& symbol)
{
    return symbol.Find(".OB") >= 0 || symbol.Find(".PK") >= 0;
}

BOOL HasZIndexSuffix(const CString& symbol)
{
    return symbol.Find(".Z") >= 0;
}

BOOL IsFutureOrForexType(int securityType)
{
    return securityType == 3 || securityType == 4;
}

CString GetSymbolRejectionReason(const CString& symbol)
{
    // A future mark exempts the colon, both in the test and in the list shown to the user.
    const bool future = HasFutureMark(symbol);
    bool forbidden = HoldsControlChar(symbol);
    for (char ch : {';', ':', '\'', '%', '_', '<', '>', '"', ' '}) {
        if (ch == ':' && future) continue;
        if (Holds(symbol, ch)) forbidden = true;
    }
    CString reason;
    if (forbidden) {
        // Control characters and the double quote are rejected but not listed.
        CString list;
        for (char ch : {';', ':', '\'', '%', '_', '<', '>', '\\', ' '}) {
            if ((ch == ':' && future) || !Holds(symbol, ch)) continue;
            if (!list.IsEmpty()) list += ' ';
            list += '"';
            list += ch;
            list += '"';
        }
        // Each listed character takes three places with its quotes and a blank separates entries.
        // One entry is 3 long and two are 7, so a length above 3 calls for the plural.
        reason.Format(list.GetLength() > 3 ? "Invalid characters found: %s" : "Invalid character found: %s",
                      list.GetString());
    } else if (symbol.GetLength() > kMaxSymbolLength) {
        reason.Format("Length exceeds %i max characters", kMaxSymbolLength);
    } else if (symbol.GetLength() == 1 &&
               ((symbol[0] >= '0' && symbol[0] <= '9') || symbol[0] == '-' || symbol[0] == '.')) {
        // A single letter is accepted. An empty symbol matches none of these branches either and
        // gets an empty reason.
        reason = "Single digit numbers are not valid symbols";
    }
    return reason;
}

BOOL ValidateSymbolText(const CString& symbol, BOOL showMessage)
{
    const CString reason = GetSymbolRejectionReason(symbol);
    if (reason.IsEmpty()) return 0;
    if (showMessage == 1) {
        CString text;
        text.Format("This is not a valid symbol\nReason: %s\nPlease correct and try again\nor use the "
                    "\"Symbol\" lookup link\non the left to locate a valid symbol",
                    reason.GetString());
        AfxMessageBox(text, MB_OK);
    }
    return 1;
}

int GetSecurityTypeFromSymbol(const CString& symbol)
{
    const CString ext = GetSymbolExtension(symbol);
    const CString base = symbol.Left(symbol.GetLength() - ext.GetLength());
    const bool hasExtension = !ext.IsEmpty();
    // The order of the tests decides mixed forms. Index marks come first, so "^A/B" is an index
    // and not forex, and forex comes before futures, so "EUR/USD@" is type 4.
    if (!base.IsEmpty() && (HasIndexSuffix(base) || base[0] == '^' || base[0] == '$')) return 2;
    if (HasIndexSuffix(symbol)) return 2;
    if (IsForexSymbol(base)) return 4;
    if (hasExtension && (ext == ".COMP" || ext == ".FXCM")) return 4;
    if (HasFutureMark(base)) return 3;
    // "ABCDX" is a fund, while "ABCDX.L" has an extension and falls through to stock.
    if (!hasExtension && IsMutualFundSymbol(base)) return 1;
    return 0;
}

int NormalizeSymbol(char* text, int length)
{
    if (!text || length < 1) return length;
    if (text[0] == '$') text[0] = '^';
    const int type = GetSecurityTypeFromSymbol(CString(text, length));
    // At most one character is dropped in a call. "IBM:" becomes "IBM" and returns 3, while "ES@:"
    // is a future and keeps its colon. A text of one refused character becomes empty and returns
    // 0.
    if (IsInvalidSymbolChar(&text[length - 1], type)) text[--length] = '\0';
    return length;
}

CString MakeSymbolFileName(const CString& symbol)
{
    CString name = symbol;
    name.Replace('/', '-');
    name.Replace('\\', '-');
    name.Replace("@", "24H");
    return name;
}

CString MakeDataFilePath(const CString& symbol, int interval, const CString& folder)
{
    // The symbol comes from the user or a download: it must never name a file outside the folder.
    if (symbol.IsEmpty() || symbol == "." || symbol == ".." || HoldsControlChar(symbol)) return CString();
    CString base = folder;
    if (!base.IsEmpty()) {
        // However many separators end the folder, exactly one remains: "data//" becomes "data/".
        // An empty folder gives just the file name.
        base.TrimRight("/\\");
        base += '/';
    }
    CString name = MakeSymbolFileName(symbol);
    if (interval < 1)
        name += ".csv";
    else
        name.AppendFormat("~%i.csv", interval);
    const CString path = base + name;
    // The finished path is split again and must give back the same folder and name. If the path
    // helpers see the border elsewhere, the result is empty instead of a path to another place.
    if (GetFileNameFromPath(path) != name || GetFolderFromPath(path) != base) return CString();
    return path;
}

BOOL ParseDataFileName(const CString& path, CString* folder, CString* symbol, int* interval)
{
    if (path.IsEmpty()) return FALSE;
    CString name = GetFileNameFromPath(path);
    const CString folderPart = path.Left(path.GetLength() - name.GetLength());
    const CString ext = GetFileExtension(name);
    // Symbols may contain dots themselves, so an ending is removed only when it is a known file
    // type; otherwise it stays part of the symbol.
    if (!ext.IsEmpty() && GetFileTypeFromExtension(ext, FALSE) != -1)
        name.Truncate(name.GetLength() - ext.GetLength());
    CString found = name;
    int minutes = 0;
    const int tilde = name.Find('~');
    if (tilde >= 0) {
        found = name.Left(tilde);
        CString rest = name.Mid(tilde + 1);
        rest.Remove('~');
        // "IBM~5" gives the symbol "IBM" and 5. Further tildes are removed first, so "IBM~~5"
        // gives 5 too. Text without a leading number gives 0, which reads as daily data.
        minutes = std::atoi(rest);
    }
    // The outputs are set even when the result is FALSE: a name that begins with "~" has no symbol
    // but still gives its folder and interval. Only an empty path returns before anything is
    // written.
    if (folder) *folder = folderPart;
    if (symbol) *symbol = found;
    if (interval) *interval = minutes;
    return !found.IsEmpty();
}
