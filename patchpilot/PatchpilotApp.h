// CPatchpilotApp: the updater program's application object. Its start handles the registration
// switches, serves an automation client when started for one, and otherwise runs the dialog.
#pragma once

#include <memory>
#include <vector>

#include "patchpilot/ManifestSignature.h"
#include "patchpilot/PatchpilotCore.h"
#include "patchpilot/PatchpilotRegistration.h"
#include "platform/module/App.h"

class QX_MODULE_LOCAL CPatchpilotApp : public CWinApp {
public:
    // checker: what signs a manifest; null trusts the release key.
    explicit CPatchpilotApp(std::shared_ptr<const IManifestChecker> checker = nullptr,
                            TInstallFolders folders = TInstallFolders::Installed());

    // The arguments after the program's name (the running program's own when not given).
    void SetArguments(std::vector<CString> arguments)
    {
        m_arguments = std::move(arguments);
        m_argumentsGiven = true;
    }
    BOOL InitInstance() override;

    // How the last start went: what it was for, and the registration's result.
    ePatchpilotStart m_eStart = ePatchpilotStart::Run;
    HRESULT m_hrRegistration = S_OK;
    INT_PTR m_nDialogResult = 0;

private:
    std::shared_ptr<const IManifestChecker> m_checker;
    TInstallFolders m_folders;
    std::vector<CString> m_arguments;
    bool m_argumentsGiven = false;
};
