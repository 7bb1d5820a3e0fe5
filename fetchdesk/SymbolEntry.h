// stSymbolEntry: one security of the data retrieval program's list, with the location of its price
// file and the last date that file was found to hold; and the two texts of that date.
#pragma once

#include "platform/core/String.h"
#include "platform/core/Time.h"

struct stSymbolEntry {
    CString Symbol;
    // The last date of the data file as the last download found it; 0 while unknown.
    CTime LastUpdated;
    CString DataFileLoc;
};

// The text for "no date" that downloads give and the list shows.
inline constexpr const char* kUnknownDateMark = "?";
inline constexpr const char* kUnknownDateText = "Unknown";

// "Unknown" for 0, otherwise the local date as "%b %d, %Y" (Mar 05, 2009).
CString FormatLastUpdated(const CTime& time);
// A date text back into a time: "?" and "Unknown" are 0, any other text is read as a date text
// (the display form and the short locale date both read).
CTime ParseLastUpdated(const CString& text);
