// The data retrieval program: its application object on the window layer.
#include <csignal>

#include "fetchdesk/FetchdeskApp.h"
#include "platform/core/Messages.h"
#include "platform/gui/GuiApplication.h"
#include "uilib/QXMessageBox.h"

namespace {

// SIGTERM (a session's end, a kill) is the system asking the program to close: it closes in
// order, as on WM_CLOSE, and nothing of the list is lost. The handler only raises the flag; the
// message loop's timer delivers the close.
volatile std::sig_atomic_t g_terminateRequested = 0;
constexpr UINT kTerminatePollMs = 200;

void OnTerminateSignal(int)
{
    g_terminateRequested = 1;
}

void CALLBACK DeliverTerminate(HWND, UINT, UINT_PTR, DWORD)
{
    CWinApp* app = AfxGetApp();
    CWnd* main = app ? app->GetMainWnd() : nullptr;
    if (!g_terminateRequested || !main || !main->m_hWnd) return;
    g_terminateRequested = 0;
    main->PostMessage(WM_CLOSE, 0, 0);
}

} // namespace

int main(int argc, char** argv)
{
    std::signal(SIGTERM, OnTerminateSignal);
    CQtApplication windows(argc, argv);
    // Every box of the program is the skinned one.
    InstallQXMessageBox();
    CFetchdeskApp app;
    int code = 1;
    if (app.EnsureInitialized()) {
        const UINT_PTR timer = ::SetTimer(nullptr, 0, kTerminatePollMs, DeliverTerminate);
        code = app.Run();
        if (timer) ::KillTimer(nullptr, timer);
    } else {
        app.ExitInstance();
    }
    UninstallQXMessageBox();
    return code;
}
