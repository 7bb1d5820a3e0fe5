// The showcase's pages of the configuration server that reach outside, each over a view area:
// the e-mail settings with the advanced section open (OUT-config-email.png), data retrieval with
// IQFeed available and logged in (OUT-config-fetchlink.png), and the online tutorials listed from
// the test page with a group heading and a visited tutorial (OUT-config-tutorials.png).
#pragma once

#include <string>

#include "platform/gui/Dialogs.h"
#include "tools/showcase/ViewPageKit.h"

class CEditConfigBase;
class CCOMContainer;
class CZEVAProgMngr;

// A captioned window with a view area that shows one configuration page at a time, with the
// pages' boxes answered at once while it is open.
class CConfigPageStage {
public:
    ~CConfigPageStage();
    // FALSE (and said on stderr) when the window cannot be made.
    bool Open(const char* what);
    // Makes the page over the view area and paints it; FALSE when it cannot be made.
    bool Show(CEditConfigBase& page, CCOMContainer& engines, CZEVAProgMngr& programManager);

    CFacedPageWnd host;
    CFacedPageWnd area;

private:
    QxModalHook m_previous;
    bool m_hooked = false;
};

// The window text of a page's control, and the caption of one of the suite's controls on it; ""
// when the page has no such control.
std::string ConfigControlText(CWnd& page, UINT id);
std::string ConfigControlCaption(CWnd& page, UINT id);

// Writes the three pictures; with verify, probes what each must show.
bool WriteConfigOutsidePages(const std::string& emailPath, const std::string& fetchlinkPath,
                             const std::string& tutorialsPath, bool fromScreen, bool verify);
