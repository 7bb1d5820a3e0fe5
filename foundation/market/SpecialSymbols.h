// The process-wide table of special index symbols, which the portal's CSV downloads do not serve
// (quote polling and the downloads fall back to the portal's pages for them): the lines of
// "YahooSpecialSymbols.csv" in the common data folder (at most 44) and six built-in indexes.
#pragma once

#include "platform/core/String.h"

constexpr int kSpecialSymbolSlots = 50;
constexpr int kSpecialSymbolFileLines = 44;
constexpr int kBuiltInSpecialSymbols = 6;

// Fills the table once per process; every caller returns when it is usable.
void LoadSpecialSymbols();
// 1 when the text equals a symbol of the table, ignoring case; 0 before the table is filled.
int IsSpecialSymbol(const CString& symbol);
// Writes the six built-in symbols into firstSlot and the five slots after it.
void AddBuiltInSpecialSymbols(int firstSlot);
int GetSpecialSymbolCount();
CString GetSpecialSymbol(int slot);
// -1 before the first filling, then 1 when the file existed and 0 when it did not.
int GetSpecialSymbolsFileStatus();
// Empties the table so that a test can fill it again.
void ResetSpecialSymbolsForTesting();
