// What the basic information view decides without a window: whether a typed symbol replaces the
// stored one, the streaming list's changes that follow, and whether a chosen data file must be
// confirmed.
#pragma once

#include <vector>

#include "platform/core/String.h"

enum class eSymbolEdit {
    kUnchanged, // the same symbol in any case: nothing asked, nothing written
    kRefused,   // not a symbol the streaming list can take: nothing asked, nothing written
    kChange,    // ask, then store it upper case
};

// The typed symbol against the stored one; *upper is the typed one in upper case. A symbol goes
// into the streaming command list, where "," separates and a leading "-" removes, so neither may
// appear, nor a control character, nor anything the symbol rules reject.
eSymbolEdit ClassifySymbolEdit(const CString& typed, const CString& stored, CString* upper);

// The streaming list's commands of a symbol change: the old symbol leaves, the new one joins.
std::vector<CString> StreamingSymbolChanges(const CString& oldSymbol, const CString& newSymbol);

// A data file named after another symbol asks first, unless it is a MetaStock file (.dat, .mwd),
// whose names do not follow the symbol.
bool DataFileNeedsConfirmation(const CString& path, const CString& currentSymbol);
// The same file in another letter case changes nothing.
bool IsSameDataFile(const CString& chosen, const CString& current);
