// The main program: the application object of the application core on the window layer.
#include "app/core/ZEVAApp.h"
#include "app/portfolioui/PortfolioViewFactory.h"
#include "platform/gui/GuiApplication.h"
#include "uilib/QXMessageBox.h"

int main(int argc, char** argv)
{
    CQtApplication windows(argc, argv);
    // Every box of the program is the skinned one.
    InstallQXMessageBox();
    // The view handler shows the portfolio list from the first main view on.
    InstallPortfolioViews();
    CZEVAApp app;
    if (!app.Start()) {
        const int code = app.ExitInstance();
        UninstallQXMessageBox();
        return code;
    }
    const int code = app.Run();
    UninstallQXMessageBox();
    return code;
}
