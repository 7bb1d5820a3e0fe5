// The exception that describes a processor fault or another structured exception: its code, the
// exception record and processor context, the return addresses of the faulting call chain and the
// name of the task the thread was doing.
//
// A processor fault is never resumed here: installing a translator names the thread's task, and a
// fault on the thread writes the crash report and ends the process. CExceptionExt objects are made
// from records (the report's texts) and handed to the application's exception handler.
#pragma once

#include "foundation/system/CrashReport.h"
#include "platform/core/Exception.h"
#include "platform/core/String.h"

// The task names of this library's own worker threads.
#define QX_TASK_EXECUTE_PROCESS "Globals (Execute Process)"
#define QX_TASK_REGISTER_DLL "Globals (Register Dll)"

class QX_EXPORT CExceptionExt : public CException {
public:
    CExceptionExt(DWORD code, EXCEPTION_POINTERS* pointers);
    CExceptionExt(DWORD code, EXCEPTION_POINTERS* pointers, LPCSTR taskName);
    ~CExceptionExt() override;

    // The one-line message; FALSE with "Unknown exception." for a code without a name.
    BOOL GetExceptionText(CString& text) const;
    static CString GetDescription(DWORD code, const EXCEPTION_RECORD* record = nullptr);
    // Copies the message when it fits with its terminator; otherwise an empty buffer and FALSE.
    BOOL GetErrorMessage(LPTSTR buffer, UINT maxChars, UINT* helpContext = nullptr) const override;
    CString GetErrorText() const override;
    // Shows the message in a message box; answers the box's result.
    int ReportError(UINT type = 0, UINT helpId = 0) const;

    const CString& GetTaskName() const { return m_strTaskName; }
    void SetTaskName(LPCSTR name) { m_strTaskName = name; }
    EXCEPTION_POINTERS* GetExceptionPointers() const { return m_pExceptionPointers; }
    DWORD GetExceptionCode() const { return m_nExceptionCode; }
    const uintptr_t (&GetCallChain() const)[kCallChainLength] { return m_CallChain; }

    // From the frame pointer of the faulting context, within the thread's stack.
    void FillCallChain();

    // ---- the report's sections (empty without exception pointers, except the call chain) -------
    CString GetFaultModule() const;
    CString GetExceptionLines() const;
    CString GetRegisterLines() const;
    CString GetCallChainLines() const;
    CString GetStackDump() const;

    // Fills the call chain and hands the exception to the application's exception handler; throws
    // it (by pointer) when there is no application. Takes ownership.
    static void ReportException(CExceptionExt* e);
    // The main thread's translator: builds the exception without a task name and throws it.
    [[noreturn]] static void TranslateException(DWORD code, EXCEPTION_POINTERS* pointers);

private:
    uintptr_t m_CallChain[kCallChainLength] = {};
    DWORD m_nExceptionCode;
    EXCEPTION_POINTERS* m_pExceptionPointers;
    CString m_strTaskName;
};

// Installs the fault capture for the calling thread under its task name (the main thread's
// translator passes none). The first thing every thread procedure does.
void InstallExceptionTranslator(LPCSTR taskName = nullptr);
// The process-wide last net: the crash report writer for every fault that reaches the handler.
// Answers TRUE once it is in place.
BOOL LockExceptionFilter();

// Application names of the system's own programs, and their executable names.
bool IsSystemApplicationName(const CString& name);
bool IsSystemExecutableTaskName(const CString& taskName);
