// The showcase's pages of the configuration server that reach outside, each over a view area:
// the e-mail settings with the advanced section open (OUT-config-email.png), data retrieval with
// IQFeed available and logged in (OUT-config-fetchlink.png), and the online tutorials listed from
// the test page with a group heading and a visited tutorial (OUT-config-tutorials.png).
#pragma once

#include <string>

// Writes the three pictures; with verify, probes what each must show.
bool WriteConfigOutsidePages(const std::string& emailPath, const std::string& fetchlinkPath,
                             const std::string& tutorialsPath, bool fromScreen, bool verify);
