/*
 * Supplies the program's names, icons and file types to the shared desktop functions that build
 * and write the files. The build and register functions first make a description through
 * GetZevaDesktopIntegration and then hand it to the shared code, so all of them work from the same
 * data. The one state kept here is the table of file types.
 */
#include "app/core/DesktopIntegration.h"

namespace {

// Simple original art: a rising price line on a dark tile, and the two document kinds.
constexpr const char* kAppIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 48 48">
<rect x="2" y="2" width="44" height="44" rx="8" fill="#1f3a5f"/>
<polyline points="8,36 17,27 24,31 33,18 40,12" fill="none" stroke="#5fd35f" stroke-width="4" stroke-linejoin="round" stroke-linecap="round"/>
<circle cx="40" cy="12" r="3" fill="#ffd24a"/>
</svg>
)";
constexpr const char* kPredictionIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 48 48">
<path d="M10 3h20l10 10v32H10z" fill="#ffffff" stroke="#1f3a5f" stroke-width="2"/>
<path d="M30 3v10h10" fill="none" stroke="#1f3a5f" stroke-width="2"/>
<polyline points="14,37 20,30 25,33 31,23 36,19" fill="none" stroke="#2e8b57" stroke-width="3" stroke-linejoin="round"/>
</svg>
)";
constexpr const char* kPortfolioIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 48 48">
<path d="M10 3h20l10 10v32H10z" fill="#ffffff" stroke="#1f3a5f" stroke-width="2"/>
<path d="M30 3v10h10" fill="none" stroke="#1f3a5f" stroke-width="2"/>
<rect x="14" y="30" width="5" height="9" fill="#1f6fbf"/>
<rect x="21.5" y="24" width="5" height="15" fill="#1f6fbf"/>
<rect x="29" y="19" width="5" height="20" fill="#1f6fbf"/>
</svg>
)";

} // namespace

const std::vector<TDesktopFileType>& GetDesktopFileTypes()
{
    // The explicit length 9 keeps the zero byte after the eight letters of ZEVAFile; without it
    // the string would end before that byte. The table is built on the first call and lives until
    // the program ends, so the returned reference stays valid.
    static const std::vector<TDesktopFileType> types = {
        {"application/x-zeva-prediction",
         "ZEVA prediction file",
         {"*.zvn"},
         std::string("ZEVAFile\0", 9),
         kPredictionIcon},
        {"application/x-zeva-portfolio",
         "ZEVA portfolio",
         {"*.nnp", "*.nnb"},
         "ZEVAPortfolio",
         kPortfolioIcon},
    };
    return types;
}

TDesktopIntegration GetZevaDesktopIntegration(const CString& programPath)
{
    return {"zeva", "ZEVA", programPath, kAppIcon, GetDesktopFileTypes()};
}

std::string BuildDesktopEntry(const CString& programPath)
{
    // The argument's type picks the shared overload that takes a description, so this isn't a call
    // to itself.
    return BuildDesktopEntry(GetZevaDesktopIntegration(programPath));
}

std::string BuildMimePackage()
{
    // The package is about file types, so the description gets an empty program path.
    return BuildMimePackage(GetZevaDesktopIntegration(CString()));
}

std::vector<TDesktopFile> BuildDesktopIntegrationFiles(const CString& programPath)
{
    return BuildDesktopIntegrationFiles(GetZevaDesktopIntegration(programPath));
}

TDesktopIntegrationResult RegisterDesktopIntegration(const CString& programPath, const CString& dataHome)
{
    return WriteDesktopIntegration(GetZevaDesktopIntegration(programPath), dataHome);
}
