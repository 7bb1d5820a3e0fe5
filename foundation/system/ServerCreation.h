// Creating server objects: what to do when a creation by CLSID failed, registering a server
// module with the registrar, and the reference-count probe.
//
// A server that is missing from the settings store is registered again only from the install's
// module folder (GetComModuleFolder), never from a data folder, and only through the registrar
// qxregsvr; the Windows module names that callers pass ("Ingestor.dll") stand for the installed
// module ("Ingestor.so").
#pragma once

#include "platform/core/Com.h"
#include "platform/core/String.h"

class CCoInitializer;

// 1 when the object exists or the caller should create it once more, 0 when it should give up.
// CO_E_NOTINITIALIZED is answered by the caller's initializer (0 without one); every other code
// goes to HandleCreateFailure.
int HandleCreateInstanceError(HRESULT hr, const CString& serverFile, CCoInitializer* initializer,
                              BOOL showMessage, const CString& displayName);
// Creates an object by CLSID as IUnknown, runs it, then asks it for iid into *out; nothing more is
// tried on failure. *out is null unless it succeeded.
HRESULT CreateRunningObject(REFCLSID clsid, REFIID iid, void** out);
// Creates an object by CLSID (as CreateRunningObject does); a failure goes to
// HandleCreateInstanceError and, when it asks for it, the object is created once more. The last
// creation result; *out is null unless it succeeded.
HRESULT CreateServerInstance(REFCLSID clsid, REFIID iid, void** out, const CString& serverFile,
                             const CString& displayName, CCoInitializer* initializer);
// The second stage: initialises COM when it was not, waits a moment when memory ran short,
// registers a missing server again from the module folder and waits for that; otherwise shows
// the creation error (when showMessage is exactly 1) and answers 0.
int HandleCreateFailure(HRESULT hr, const CString& serverFile, int showMessage, const CString& displayName);
// The reason line of the creation error message.
CString GetCreateErrorText(HRESULT hr);

// The installed module that a server file name stands for: a name ending in ".dll" (any case)
// becomes the same name with ".so", in the module folder. Empty for a name that is not a plain
// file name.
CString GetInstalledServerPath(const CString& serverFile);
// The executable regular file of that name in the install's bin folder beside the library folder,
// else beside the running program; empty when there is none or the name is not a bare file name.
CString GetInstalledProgramPath(const CString& name);
// The registrar qxregsvr of the install (GetInstalledProgramPath).
CString GetRegistrarPath();

// The folder of the install's programs (without a final separator): bin beside the library
// folder, else the running program's folder, resolved. Empty when neither is known.
CString GetInstalledProgramFolder();

// Runs the registrar silently on the module (with the unregister switch when reg is 0) and waits
// for it. 1 when it registered (or unregistered) the module; otherwise SE_ERR_FNF when there is
// no registrar or it could not be started, and 0 when it ran and failed.
int RegisterComDll(const CString& path, BOOL reg);
// The re-registration worker: its parameter points to the path text (a CString). 0 when it ran,
// -1 without a path.
UINT RegisterComDllThread(LPVOID param);

// The object's current reference count: one AddRef, then the result of one Release; 0 for no
// object or when either call fails with an exception.
ULONG GetRefCount(IUnknown* object);
