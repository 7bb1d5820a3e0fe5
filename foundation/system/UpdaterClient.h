// The client's side of the updater Patchpilot: its automation object made in one place (by class,
// in any context, run, asked for IPatchpilot, once more after the creation-error handling), the
// typed late-bound calls of IPatchpilot, the waiting-update hand-off, and the install's own
// updater program for when its object cannot be made.
#pragma once

#include "platform/core/ComPtr.h"
#include "platform/core/Dispatch.h"
#include "platform/core/String.h"

class CCoInitializer;

// The updater's automation object, or null. An updater that is not installed is absent: the
// creation-error handling shows nothing. apartment: the caller's COM scope, or null.
ComPtr<IDispatch> CreateUpdater(CCoInitializer* apartment);

// Each call answers the call's result code; values are written only on success.
class CUpdaterClient {
public:
    explicit CUpdaterClient(IDispatch* updater) : m_pUpdater(updater) {}

    HRESULT GetUpdateWaiting(int& waiting) const;
    HRESULT GetUpdateAvailable(int& available) const;
    HRESULT GetVersion(double& version) const;
    HRESULT PutUpdateWebsite(const CString& address) const;
    // The window receives UM_UPDATERCLOSED when the updater asks to be let go.
    HRESULT SetParentWnd(HWND window) const;
    HRESULT SetProductInfo(short product, LONG version, ULONG configuration) const;
    HRESULT ShowWindow(UINT showCommand) const;
    HRESULT ScanForFiles(int& result) const;
    HRESULT CheckOnlineFiles(short baseProduct, short baseVersion) const;
    HRESULT UpdateFiles(int& result) const;
    HRESULT DownloadFiles(BOOL silently, int& result) const;
    HRESULT EndDialog() const;

private:
    HRESULT CallForInt(DISPID id, VARTYPE vt, int& result, const VARIANT* args = nullptr,
                       UINT count = 0) const;

    IDispatch* m_pUpdater;
};

// Lets the updater install a waiting update (UpdateWaiting, UpdateFiles), then end its dialog.
// FALSE when a call failed; the calls after it are not made.
BOOL HandOffWaitingUpdate(IDispatch* updater);

// The install's updater program: "Patchpilot" in its program folder, never a file of a data
// folder. Empty when there is none.
CString GetUpdaterProgramPath();
// Starts that program on its own; FALSE when there is none or it did not start.
BOOL StartUpdaterProgram();
// The folder GetUpdaterProgramPath looks in; empty: the install's program folder. Tests point it
// at an install tree of their own.
void SetUpdaterProgramFolder(const CString& folder);
