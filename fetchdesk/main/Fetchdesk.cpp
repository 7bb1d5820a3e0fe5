// The data retrieval program: its application object on the window layer.
#include "fetchdesk/FetchdeskApp.h"
#include "platform/gui/GuiApplication.h"
#include "uilib/QXMessageBox.h"

int main(int argc, char** argv)
{
    CQtApplication windows(argc, argv);
    // Every box of the program is the skinned one.
    InstallQXMessageBox();
    CFetchdeskApp app;
    const int code = app.EnsureInitialized() ? app.Run() : (app.ExitInstance(), 1);
    UninstallQXMessageBox();
    return code;
}
