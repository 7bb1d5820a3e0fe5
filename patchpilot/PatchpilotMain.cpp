// The updater program: the application object on the window layer, trusting the release key.
#include "patchpilot/PatchpilotApp.h"
#include "platform/gui/GuiApplication.h"

int main(int argc, char** argv)
{
    CQtApplication windows(argc, argv);
    CPatchpilotApp app(std::make_shared<CManifestSignatureChecker>(GetTrustedSigningKey()));
    app.EnsureInitialized();
    return app.m_eStart == ePatchpilotStart::Run || app.m_eStart == ePatchpilotStart::Automation
               ? 0
               : (SUCCEEDED(app.m_hrRegistration) ? 0 : 1);
}
