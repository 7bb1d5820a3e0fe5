/*
 * Decides on symbol edits and data file choices from strings alone; it asks and stores nothing
 * itself. Symbol comparisons ignore case throughout.
 */
#include "servers/zevaviews/SecuritysInfoModel.h"

#include "foundation/files/FileTypes.h"
#include "foundation/market/SymbolRules.h"

namespace {

// The file types of MetaStock's data files.
constexpr int kMetaStockDat = 10;
constexpr int kMetaStockMwd = 11;

bool IsStreamable(const CString& symbol)
{
    if (symbol.IsEmpty() || symbol[0] == '-' || symbol.Find(',') >= 0) return false;
    // Without the cast, characters above 0x7F would be negative where char is signed and would be
    // refused as control characters.
    for (int i = 0; i < symbol.GetLength(); ++i)
        if (static_cast<unsigned char>(symbol[i]) < 0x20 || symbol[i] == 0x7F) return false;
    return ValidateSymbolText(symbol, FALSE) == 0;
}

} // namespace

eSymbolEdit ClassifySymbolEdit(const CString& typed, const CString& stored, CString* upper)
{
    CString newSymbol = typed;
    newSymbol.MakeUpper();
    CString oldSymbol = stored;
    oldSymbol.MakeUpper();
    // Filled before any decision, so it is also set for an unchanged or refused symbol; null is
    // accepted.
    if (upper) *upper = newSymbol;
    if (newSymbol == oldSymbol) return eSymbolEdit::kUnchanged;
    return IsStreamable(newSymbol) ? eSymbolEdit::kChange : eSymbolEdit::kRefused;
}

std::vector<CString> StreamingSymbolChanges(const CString& oldSymbol, const CString& newSymbol)
{
    // The removal comes first: changing ABC to XYZ gives "-ABC", then "XYZ".
    return {"-" + oldSymbol, newSymbol};
}

bool DataFileNeedsConfirmation(const CString& path, const CString& currentSymbol)
{
    const int type = GetFileTypeFromExtension(path, TRUE);
    if (type == kMetaStockDat || type == kMetaStockMwd) return false;
    CString fileSymbol;
    ParseDataFileName(path, nullptr, &fileSymbol, nullptr);
    return fileSymbol.CompareNoCase(currentSymbol) != 0;
}

bool IsSameDataFile(const CString& chosen, const CString& current)
{
    return chosen.CompareNoCase(current) == 0;
}
