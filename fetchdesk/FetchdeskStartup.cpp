/*
 * Prepares the program's start: it registers form controls that are installed but not registered
 * from their own path, checks that the main program's two servers answer with high enough
 * versions, and hands a waiting update to the updater. The steps that create servers hold a COM
 * initializer for their whole run, declared before the interfaces so that it outlives them. The
 * desktop details and icons are plain data, returned to the caller.
 */
#include "fetchdesk/FetchdeskStartup.h"

#include <filesystem>

#include "fetchdesk/FetchdeskDoc.h"

#include "foundation/net/ServiceHosts.h"
#include "foundation/system/CoInitializer.h"
#include "foundation/system/ServerCreation.h"
#include "foundation/system/UpdaterClient.h"
#include "interfaces/IFetchlink.h"
#include "interfaces/IIngestor.h"
#include "interfaces/_DQXButton.h"
#include "interfaces/_DQXCheck.h"
#include "interfaces/_DQXGroup.h"
#include "interfaces/_DQXProgress.h"
#include "interfaces/_DQXStatic.h"
#include "platform/core/ComPtr.h"
#include "platform/core/Guid.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/Process.h"
#include "platform/core/Registry.h"
#include "platform/module/Profile.h"

namespace {

// Simple original art: a download arrow over a price line, and the list file.
constexpr const char* kProgramIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 48 48">
<rect x="2" y="2" width="44" height="44" rx="8" fill="#5e0068"/>
<polyline points="7,38 15,31 22,34 30,25 41,20" fill="none" stroke="#f2d7f5" stroke-width="3" stroke-linejoin="round"/>
<path d="M24 7v15m-7-7l7 8 7-8" fill="none" stroke="#ffd24a" stroke-width="4" stroke-linecap="round" stroke-linejoin="round"/>
</svg>
)";
constexpr const char* kListFileIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 48 48">
<path d="M10 3h20l10 10v32H10z" fill="#ffffff" stroke="#5e0068" stroke-width="2"/>
<path d="M30 3v10h10" fill="none" stroke="#5e0068" stroke-width="2"/>
<path d="M15 22h20M15 28h20M15 34h20M15 40h12" stroke="#5e0068" stroke-width="2.5"/>
</svg>
)";

// The server's interface, created once more when the creation-error handler asks; it shows no
// message of its own here.
template <class I> ComPtr<I> CreateServer(REFCLSID clsid, REFIID iid, const char* file, CCoInitializer& com)
{
    // The caller gets a null pointer when creation fails twice or the handler declines a retry, so
    // the result has to be tested.
    ComPtr<I> server;
    HRESULT hr = CreateRunningObject(clsid, iid, reinterpret_cast<void**>(server.GetAddressOf()));
    if (FAILED(hr) && HandleCreateInstanceError(hr, file, &com, FALSE, "") == 1)
        hr = CreateRunningObject(clsid, iid, reinterpret_cast<void**>(server.ReleaseAndGetAddressOf()));
    if (FAILED(hr)) server.Reset();
    return server;
}

template <class I> bool HasVersion(const ComPtr<I>& server, double lowest)
{
    double version = 0;
    // A null server counts as too old, and so does one that fails to report its version.
    return server && SUCCEEDED(server->get_Version(&version)) && version >= lowest;
}

struct TFormControl {
    const char* file;
    const CLSID* clsid;
};
// Each file is paired with the class it serves; the check compares the module registered for that
// class with the file's installed path.
constexpr TFormControl kFormControls[] = {
    {"QXButton.dll", &CLSID_QXButton},     {"QXCheck.dll", &CLSID_QXCheck}, {"QXStatic.dll", &CLSID_QXStatic},
    {"QXProgress.dll", &CLSID_QXProgress}, {"QXGroup.dll", &CLSID_QXGroup},
};

} // namespace

void CheckFormControlsRegistered()
{
    for (const TFormControl& control : kFormControls) {
        const CString path = GetInstalledServerPath(control.file);
        std::error_code ec;
        if (path.IsEmpty() || !std::filesystem::is_regular_file(path.str(), ec)) continue;
        // Registration runs only when the module on record differs from the installed path, so a
        // repeated start leaves a matching control alone.
        if (GetRegisteredServerModule(*control.clsid) != path) RegisterComDll(path, TRUE);
    }
}

CString GetFetchdeskDownloadPage()
{
    const CString host = GetServiceHost(HOST_MAKER);
    return host.IsEmpty() ? CString() : host + fdstartup::kDownloadPath;
}

CString GetMainProgramMissingMessage()
{
    return CString("This program requires ZEVA v" ZEVA_PRODUCT_VERSION
                   " to be Installed.\nZEVA does not appear to be Installed, "
                   "or is "
                   "not\nInstalled correctly. Please reinstall ZEVA\nto run this program.  ZEVA can be "
                   "downloaded "
                   "at        \n           ") +
           GetFetchdeskDownloadPage();
}

BOOL CheckMainProgramInstalled()
{
    using namespace fdstartup;
    CCoInitializer com(COINIT_APARTMENTTHREADED, TRUE);
    // The second server is not even created when the first is missing or too old. The temporary
    // pointers are released at the end of this statement, while the initializer is still alive.
    const bool installed =
        HasVersion(CreateServer<IFetchlink>(CLSID_Fetchlink, IID_IFetchlink, kFetchlinkFile, com),
                   kLowestFetchlinkVersion) &&
        HasVersion(CreateServer<IIngestor>(CLSID_Ingestor, IID_IIngestor, kIngestorFile, com),
                   kLowestIngestorVersion);
    if (!installed) AfxMessageBox(GetMainProgramMissingMessage(), MB_OK);
    return installed ? TRUE : FALSE;
}

void ApplyWaitingUpdate()
{
    const CString program = GetProgramFile();
    // The folder keeps its final slash: "/opt/fd/prog" gives "/opt/fd/". Without a slash
    // ReverseFind returns -1 and the folder is empty.
    const CString folder = program.Left(program.ReverseFind('/') + 1);
    WriteProfileString(fdstartup::kUpdateSection, fdstartup::kUpdateEntry,
                       folder + fdstartup::kUpdateFileName);

    CCoInitializer com(TRUE, COINIT_APARTMENTTHREADED);
    const ComPtr<IDispatch> updater = CreateUpdater(&com);
    if (!updater) return;
    // Without a maker host there is no page to name.
    const CString page = GetFetchdeskDownloadPage();
    // An empty page skips the call and the update is still handed off; a page the updater refuses
    // ends the method here.
    if (!page.IsEmpty() && FAILED(CUpdaterClient(updater.Get()).PutUpdateWebsite(page))) return;
    HandOffWaitingUpdate(updater.Get());
}

TDesktopIntegration GetFetchdeskDesktopIntegration(const CString& programPath)
{
    // The tag is the one the document writes in the header of its list files, so the two stay in
    // step.
    return {"fetchdesk",
            "Fetch Desk",
            programPath,
            kProgramIcon,
            {{"application/x-fetchdesk-list",
              "Fetch Desk File",
              {"*.fdk"},
              CFetchdeskDoc::kListFileTag,
              kListFileIcon}}};
}
