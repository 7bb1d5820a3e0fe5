// The main program's help: a folder of local pages, "ZEVA/" in the program folder, which the help
// opener reads for the help file "ZEVA.chm" named beside it (one page per help topic id and an
// index page), and the start-up's upkeep that removes the files of the older help format.
#pragma once

#include "platform/core/String.h"
#include "platform/core/wintypes.h"

// The program folder's help file name: its pages are the folder "ZEVA/" beside it. An empty
// folder stands for the program folder.
CString GetHelpFilePath(const CString& programFolder = CString());
// The folder of the help pages, with a trailing separator.
CString GetHelpPageFolder(const CString& programFolder = CString());
// The help pages' index page.
CString GetHelpIndexPage(const CString& programFolder = CString());

// The help topic every view without one of its own opens.
inline constexpr DWORD kDefaultHelpTopic = 131475;
// The help topic of a view (tree group in the low word, item in the high word); the portfolio
// management view has a topic of its own while its list is empty.
DWORD GetViewHelpTopic(DWORD view, BOOL emptyPortfolioList);

// What CheckHelpFile found.
struct THelpFileCheck {
    BOOL OldFormatRemoved = FALSE; // "ZEVA.hlp" was there: it, "ZEVA.cnt" and its version went
    BOOL PagesPresent = FALSE;     // the page folder exists
};

// At the end of every start: when "ZEVA.hlp" lies in the folder, it and "ZEVA.cnt" are deleted
// (three tries, 500 ms apart) and the updater's "ZEVAHLPVer" is removed. A missing page folder
// (a partial install) is traced; nothing is fetched, since only the install brings the pages.
THelpFileCheck CheckHelpFile(const CString& programFolder = CString());
