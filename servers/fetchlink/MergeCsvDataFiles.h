// Merging a newly downloaded CSV price file into an existing one.
#pragma once

#include "platform/core/String.h"

enum eMergeResult : int {
    MERGE_DONE = 0,           // the existing file was rewritten with the new lines
    MERGE_NOTHING_NEW = 1,    // the new file holds nothing later than the existing file
    MERGE_UNREADABLE = 2,     // a file could not be read
    MERGE_BAD_TIME = 3,       // a date or time could not be read, or no date (time) column was found
    MERGE_TOO_SHORT = 4,      // the new file has fewer than two lines
    MERGE_COLUMNS_DIFFER = 5, // the date and time columns of the two files are in different places
};

// Merges newPath into existingPath, by date, or by date and time with intraday set. The newest
// line of the existing file is replaced when the new file has a line at that time; every new line
// later than it is added, in the existing file's order. Only MERGE_DONE changes the existing file.
int MergeCsvDataFiles(const CString& existingPath, const CString& newPath, BOOL intraday);
