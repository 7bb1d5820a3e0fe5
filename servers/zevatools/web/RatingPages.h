// The web side of the rating tools: the ratings site's pages for the subscription level, their
// refusal and shared-login forms, the page time, the sections of the wanted rating types, the
// rows that become rating records, and the merge of new records into the tool's. Also the rating
// scales table "DRS.csv" that grades a broker's rating change.
#pragma once

#include <vector>

#include "platform/core/String.h"
#include "servers/zevatools/web/RatingToolState.h"

// Premium levels drop to free when the site refuses them; the fallback on a shared login lasts one
// refresh.
enum eSitePageKind : int { SITE_INDEX_PAGE = 0, SITE_CALENDAR_PAGE = 1 };

constexpr int kRatingsResponseBytes = 250000;

// The ratings site's page of a kind for a level, on the host setting "Ratings"; empty while the
// host is unset.
CString GetSitePageURL(int level, int kind);
// The earnings tool's pages: the premium site's surprise calendar, or the free page (its calendar
// and index alike).
CString GetEarningsPageURL(int level, int kind, const CString& freePageURL);
// ">Upgrades<" … ">Coverage Reit/Price Tgt Changed*<"; "~~~~" for any other type.
CString GetSectionMarker(int type);
bool IsAccessDenied(const CString& page);
bool IsPasswordShared(const CString& page);

// The parts before and after the first comma, each trimmed; the number of non-empty parts. No
// comma: the whole text is first (1). A comma with nothing after it: 0.
int SplitAtComma(const CString& text, CString& first, CString& second);

// The texts of strings 7455, 7458 and 7461 with the support address in place of %s.
CString GetAccessDeniedText();
CString GetExtractFailedText();
CString GetPageProblemText();
// Whether string 7452 was shown in this process; tests clear it.
void ResetSharedLoginWarning();

// The page time of a ratings page: the response's last-modified time (seconds since 1970, 0 or
// less when none) against the update text of the page.
__time64_t GetRatingsPageTime(const CString& page, __time64_t lastModified);
// The same for an earnings page of a level.
__time64_t GetEarningsPageTime(const CString& page, __time64_t lastModified, int level);

// 1 when new sections were extracted into the state; messages go to its empty text.
int RetrieveRatingsPage(TRatingToolState& state);
int RetrieveEarningsPage(TRatingToolState& state);
// The sections of the enabled types that the page holds, after the page was cut to its content.
// Sets the type flags; 1 when any section is not empty.
int ExtractRatingSections(TRatingToolState& state, CString page);
void ExtractEarningsSection(int level, const CString& page, CString& out);

// Rows of a section table as new records of the type; the number of lines read.
int ParseSectionRows(const TRatingToolState& state, const CString& section, RatingRecords& records, int type);
// Earnings rows of the level's section; the number of lines less the skipped ones.
int ParseEarningsRows(const TRatingToolState& state, int level, const CString& section,
                      RatingRecords& records);
// Keeps the tool's records that were retrieved again, drops those that vanished and appends the new
// ones; 1 when the tool's records changed. fresh is emptied.
int MergeRecords(TRatingToolState& state, RatingRecords& fresh);

// The rating scales table and the file it comes from.
class CRatingScales {
public:
    // The path of "DRS.csv" in the common data folder, fetched from the update server when the
    // file is missing; empty when it still does not exist.
    CString GetRatingScalesPath();
    // Reads the file at Path; an unreadable or empty file is deleted and fetched once more in this
    // object's life, else the path is emptied.
    void LoadRatingScales();
    CString Path;
    std::vector<TRatingScale> Entries;
    bool FetchTried = false;
    TProxySettings Proxy;

private:
    bool Fetch(const CString& path);
};
