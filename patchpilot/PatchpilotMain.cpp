// The updater program: the application object on the window layer, trusting the release key. The
// tests' build trusts the test key instead, and the authority of the tests' local update server
// when its environment names one.
#include "patchpilot/PatchpilotApp.h"
#include "platform/gui/GuiApplication.h"

#ifdef PATCHPILOT_TESTS_BUILD
#include <cstdlib>

#include "platform/net/InternetSession.h"
#endif

int main(int argc, char** argv)
{
#ifdef PATCHPILOT_TESTS_BUILD
    if (const char* authority = std::getenv("PATCHPILOT_TEST_CA_FILE"); authority && *authority)
        QxSetInternetCaFile(authority);
#endif
    CQtApplication windows(argc, argv);
    CPatchpilotApp app(std::make_shared<CManifestSignatureChecker>(GetTrustedSigningKey()));
    app.EnsureInitialized();
    return app.m_eStart == ePatchpilotStart::Run || app.m_eStart == ePatchpilotStart::Automation
               ? 0
               : (SUCCEEDED(app.m_hrRegistration) ? 0 : 1);
}
