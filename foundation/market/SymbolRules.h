// Security symbols: which characters a symbol may hold, the tests for its forms (index, forex,
// future, fund, over-the-counter), the security type guessed from it, and the mapping between a
// symbol with its bar interval and its price-data file.
#pragma once

#include "platform/core/String.h"

constexpr int kMaxSymbolLength = 15;

BOOL IsSymbolChar(char ch);
BOOL IsInvalidSymbolChar(const char* ch, int mode);
BOOL HasFutureMark(const CString& symbol);
BOOL IsMutualFundSymbol(const CString& symbol);
BOOL HasIndexSuffix(const CString& symbol);
BOOL IsIndexSymbol(const CString& symbol);
BOOL IsForexSymbol(const CString& symbol);
BOOL IsOtcSymbol(const CString& symbol);
BOOL HasZIndexSuffix(const CString& symbol);
BOOL IsFutureOrForexType(int securityType);
// The text from the symbol's last '.', such as ".X" or ".FXCM"; empty when there is none.
CString GetSymbolExtension(const CString& symbol);

// Why a symbol is rejected; empty when it is acceptable.
CString GetSymbolRejectionReason(const CString& symbol);
// 1 when the symbol is rejected, 0 when it is acceptable; with showMessage 1 a rejection is
// also shown to the user.
BOOL ValidateSymbolText(const CString& symbol, BOOL showMessage);

// 0 stock, 1 mutual fund, 2 index, 3 future, 4 forex.
int GetSecurityTypeFromSymbol(const CString& symbol);

// Tidies a symbol the user is typing, in place: a leading '$' becomes '^', and a last character
// that symbols of the symbol's type may not end with is dropped. Returns the new length; a length
// below 1 leaves the text alone.
int NormalizeSymbol(char* text, int length);

// The symbol as a file name: "/" and "\" become "-", "@" becomes "24H".
CString MakeSymbolFileName(const CString& symbol);
// The data file of a symbol in a folder: "<folder>/<name>.csv" for daily data (interval below
// 1), "<folder>/<name>~<interval>.csv" for intraday bars. Empty for a symbol that cannot name a
// file inside the folder (empty, ".", "..", or holding a control character).
CString MakeDataFilePath(const CString& symbol, int interval, const CString& folder);
// Splits a data-file path into its folder (with its final separator), symbol (in file-name
// form) and interval (0 for daily data); TRUE when a symbol was found. Any output may be null.
BOOL ParseDataFileName(const CString& path, CString* folder, CString* symbol, int* interval);
