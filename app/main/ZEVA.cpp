// The main program: the application object of the application core on the window layer.
#include "app/core/ErrorReport.h"
#include "app/core/ZEVAApp.h"
#include "app/portfolioui/PortfolioViewFactory.h"
#include "app/wizard/WizardCoreDialogs.h"
#include "platform/core/Crash.h"
#include "platform/core/Process.h"
#include "platform/gui/GuiApplication.h"
#include "uilib/QXMessageBox.h"

int main(int argc, char** argv)
{
    CQtApplication windows(argc, argv);
    // Every box of the program is the skinned one.
    InstallQXMessageBox();
    // The view handler shows the portfolio list from the first main view on.
    InstallPortfolioViews();
    // The wizard and the small dialogs answer the core's dialog requests.
    CWizardCoreDialogs dialogs;
    SetCoreDialogs(&dialogs);
    CZEVAApp app;
    // A run that ends on a fault starts the program once more, to show its report at once.
    const CString program = GetProgramFile();
    SetCrashReportViewer(program.GetString(), kShowErrorReportSwitch);
    if (!app.Start()) {
        const int code = app.ExitInstance();
        SetCoreDialogs(nullptr);
        UninstallQXMessageBox();
        return code;
    }
    const int code = app.Run();
    SetCoreDialogs(nullptr);
    UninstallQXMessageBox();
    return code;
}
