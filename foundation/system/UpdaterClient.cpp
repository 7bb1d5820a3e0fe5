/*
 * Creates the updater's automation object, wraps its calls in typed methods, and finds or starts
 * its program file on disk. The methods pack their arguments into variants, call by dispatch id
 * and hand back the HRESULT. The client keeps a plain pointer without taking a reference, so the
 * owner of the object, such as the ComPtr from CreateUpdater, must outlive it. The program folder
 * is the only state shared between calls from different threads and has its own lock.
 */
#include "foundation/system/UpdaterClient.h"

#include <sys/stat.h>
#include <unistd.h>

#include <mutex>

#include "foundation/system/CoInitializer.h"
#include "foundation/system/ServerCreation.h"
#include "interfaces/IPatchpilot.h"
#include "platform/core/Bstr.h"
#include "platform/core/Com.h"
#include "platform/core/LocalServer.h"
#include "platform/core/Process.h"

namespace {

// This name goes to the creation-error handling, while kUpdaterProgram, without the extension, is
// the file looked for on disk. The two are not interchangeable.
constexpr const char* kUpdaterServerFile = "Patchpilot.exe";
constexpr const char* kUpdaterProgram = "Patchpilot";

std::mutex g_programFolderLock;
CString g_programFolder;

VARIANT MakeVariant(VARTYPE vt)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = vt;
    return v;
}

} // namespace

ComPtr<IDispatch> CreateUpdater(CCoInitializer* apartment)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        ComPtr<IUnknown> object;
        const HRESULT hr =
            CoCreateInstance(CLSID_Patchpilot, nullptr, CLSCTX_ALL, IID_IUnknown, object.GetVoidAddressOf());
        if (SUCCEEDED(hr) && object) {
            OleRun(object.Get());
            ComPtr<IDispatch> updater;
            // An object that was created but refuses the interface ends the attempt with null;
            // only a failed creation can lead to a second try.
            if (FAILED(object->QueryInterface(IID_IPatchpilot, updater.GetVoidAddressOf()))) return {};
            return updater;
        }
        // The error handling runs at most once, after the first failure, and only its answer 1
        // allows another try. A second failure falls out of the loop and gives null, so the caller
        // cannot be held here by repeated errors.
        if (attempt == 0 &&
            HandleCreateInstanceError(hr, kUpdaterServerFile, apartment, FALSE, "Patchpilot") != 1)
            break;
    }
    return {};
}

HRESULT CUpdaterClient::CallForInt(DISPID id, VARTYPE vt, int& result, const VARIANT* args, UINT count) const
{
    VARIANT answer;
    VariantInit(&answer);
    HRESULT hr = DispatchInvoke(m_pUpdater, id, DISPATCH_METHOD, &answer, args, count);
    // A BOOL answer's true is 1, whatever the variant carried.
    LONG value = 0;
    BOOL flag = FALSE;
    if (SUCCEEDED(hr))
        hr = vt == VT_BOOL ? StoreDispatchResult(answer, VT_BOOL, &flag)
                           : StoreDispatchResult(answer, VT_I4, &value);
    // Cleared on failure as well, since the answer may own memory. The number or flag has already
    // been taken out of it.
    VariantClear(&answer);
    if (SUCCEEDED(hr)) result = vt == VT_BOOL ? flag : static_cast<int>(value);
    return hr;
}

HRESULT CUpdaterClient::GetUpdateWaiting(int& waiting) const
{
    LONG value = 0;
    const HRESULT hr = DispatchGetProperty(m_pUpdater, DISPID_PATCHPILOT_UpdateWaiting, VT_I4, &value);
    if (SUCCEEDED(hr)) waiting = static_cast<int>(value);
    return hr;
}

HRESULT CUpdaterClient::GetUpdateAvailable(int& available) const
{
    LONG value = 0;
    const HRESULT hr = DispatchGetProperty(m_pUpdater, DISPID_PATCHPILOT_UpdateAvailable, VT_I4, &value);
    if (SUCCEEDED(hr)) available = static_cast<int>(value);
    return hr;
}

HRESULT CUpdaterClient::GetVersion(double& version) const
{
    double value = 0;
    const HRESULT hr = DispatchGetProperty(m_pUpdater, DISPID_PATCHPILOT_Version, VT_R8, &value);
    if (SUCCEEDED(hr)) version = value;
    return hr;
}

HRESULT CUpdaterClient::PutUpdateWebsite(const CString& address) const
{
    VARIANT text = MakeVariant(VT_BSTR);
    text.bstrVal = SysAllocString(address.GetString());
    const HRESULT hr = DispatchPutProperty(m_pUpdater, DISPID_PATCHPILOT_UpdateWebsite, text);
    // The variant owns the string made by SysAllocString, so clearing it frees the string whether
    // or not the call succeeded.
    VariantClear(&text);
    return hr;
}

HRESULT CUpdaterClient::SetParentWnd(HWND window) const
{
    // Window handles do not cross processes: the updater is given the window's token.
    LONG token = QxWindowToken(window);
    VARIANT arg = MakeVariant(VT_BYREF | VT_I4);
    // The updater gets the token by reference to a local variable, so the pointer is valid only
    // until this call returns.
    arg.plVal = &token;
    return DispatchInvoke(m_pUpdater, DISPID_PATCHPILOT_SetParentWnd, DISPATCH_METHOD, nullptr, &arg, 1);
}

HRESULT CUpdaterClient::SetProductInfo(short product, LONG version, ULONG configuration) const
{
    VARIANT args[3] = {MakeVariant(VT_I2), MakeVariant(VT_I4), MakeVariant(VT_UI4)};
    args[0].iVal = product;
    args[1].lVal = version;
    args[2].ulVal = configuration;
    return DispatchInvoke(m_pUpdater, DISPID_PATCHPILOT_SetProductInfo, DISPATCH_METHOD, nullptr, args, 3);
}

HRESULT CUpdaterClient::ShowWindow(UINT showCommand) const
{
    VARIANT arg = MakeVariant(VT_UI4);
    arg.ulVal = showCommand;
    return DispatchInvoke(m_pUpdater, DISPID_PATCHPILOT_ShowWindow, DISPATCH_METHOD, nullptr, &arg, 1);
}

HRESULT CUpdaterClient::ScanForFiles(int& result) const
{
    return CallForInt(DISPID_PATCHPILOT_ScanForFiles, VT_I4, result);
}

HRESULT CUpdaterClient::CheckOnlineFiles(short baseProduct, short baseVersion) const
{
    VARIANT args[2] = {MakeVariant(VT_I2), MakeVariant(VT_I2)};
    args[0].iVal = baseProduct;
    args[1].iVal = baseVersion;
    return DispatchInvoke(m_pUpdater, DISPID_PATCHPILOT_CheckOnlineFiles, DISPATCH_METHOD, nullptr, args, 2);
}

HRESULT CUpdaterClient::UpdateFiles(int& result) const
{
    return CallForInt(DISPID_PATCHPILOT_UpdateFiles, VT_I4, result);
}

HRESULT CUpdaterClient::DownloadFiles(BOOL silently, int& result) const
{
    VARIANT arg = MakeVariant(VT_BOOL);
    // An automation true is -1 in 16 bits, not 1, so the flag is translated rather than copied: a
    // silently of 1 is sent as -1.
    arg.boolVal = silently ? VARIANT_TRUE : VARIANT_FALSE;
    return CallForInt(DISPID_PATCHPILOT_DownloadFiles, VT_BOOL, result, &arg, 1);
}

HRESULT CUpdaterClient::EndDialog() const
{
    return DispatchInvoke(m_pUpdater, DISPID_PATCHPILOT_EndDialog, DISPATCH_METHOD, nullptr);
}

BOOL HandOffWaitingUpdate(IDispatch* updater)
{
    const CUpdaterClient client(updater);
    int waiting = 0;
    if (FAILED(client.GetUpdateWaiting(waiting))) return FALSE;
    int installed = 0;
    // Only a waiting value of exactly 1 starts the installation; with 0 the dialog is ended
    // straight away. The number UpdateFiles gives back is not looked at, so only a failed result
    // code keeps the dialog from being ended.
    if (waiting == 1 && FAILED(client.UpdateFiles(installed))) return FALSE;
    return SUCCEEDED(client.EndDialog());
}

void SetUpdaterProgramFolder(const CString& folder)
{
    std::lock_guard lock(g_programFolderLock);
    g_programFolder = folder;
}

CString GetUpdaterProgramPath()
{
    CString folder;
    {
        // The folder is copied under the lock, so the file checks below run without holding it.
        std::lock_guard lock(g_programFolderLock);
        folder = g_programFolder;
    }
    if (folder.IsEmpty()) return GetInstalledProgramPath(kUpdaterProgram);
    const CString path = folder + "/" + kUpdaterProgram;
    struct stat st {};
    // A folder of "/opt/tools" gives "/opt/tools/Patchpilot". The path counts only if it is a
    // regular file this process may execute; the file type is tested too, because directories can
    // also carry the execute permission.
    return ::stat(path.GetString(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.GetString(), X_OK) == 0
               ? path
               : CString();
}

BOOL StartUpdaterProgram()
{
    const CString path = GetUpdaterProgramPath();
    // An empty path ends the test first, so no process start is tried without a program.
    return !path.IsEmpty() && StartProcess({path}).started ? TRUE : FALSE;
}
