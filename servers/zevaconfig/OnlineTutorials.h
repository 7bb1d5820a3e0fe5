// The online tutorials list: the tables of the maker's tutorials page read into entries, and the
// file VisitedTutorials.inf that remembers the titles the user has opened.
#pragma once

#include <string>
#include <vector>

#include "platform/core/String.h"
#include "platform/core/wintypes.h"

struct CHtmlTableInfo;

struct TTutorialEntry {
    CString heading; // the id of the table the tutorial came from
    CString title;
    CString address;
    double size = 0; // kilobytes, as the page states it
};

inline constexpr int kMaxTutorials = 150;
inline constexpr int kMaxVisitedTutorials = 150;
inline constexpr const char* kVisitedTutorialsFile = "VisitedTutorials.inf";

// The tutorials of one table whose header starts with "Tutorial" appended to entries (up to
// kMaxTutorials in all); the table's HTML gives each title's link target, which is put after
// baseURL. Tables of another kind add nothing.
void ParseTutorialTable(const CString& tableHtml, const CString& csv, const CHtmlTableInfo& info,
                        const CString& baseURL, std::vector<TTutorialEntry>& entries);
// Every tutorial table of a page, in the page's order.
std::vector<TTutorialEntry> ParseTutorialsPage(const CString& page, const CString& baseURL);
// The address without its last path part: the prefix of every tutorial's address.
CString GetTutorialsBaseURL(const CString& address);

// The file's bytes: version 1, the count, the titles as archive strings.
std::string WriteVisitedTutorials(const std::vector<CString>& titles);
// FALSE, with titles empty, for a version other than 0 or 1 or bytes that end early. A count
// above kMaxVisitedTutorials - 1 reads as kMaxVisitedTutorials.
BOOL ReadVisitedTutorials(const void* data, size_t size, std::vector<CString>& titles);
// The file in the common data folder.
CString GetVisitedTutorialsPath();
// Reads the file; empty when it is missing or unreadable.
std::vector<CString> LoadVisitedTutorials(const CString& path);
BOOL SaveVisitedTutorials(const CString& path, const std::vector<CString>& titles);
