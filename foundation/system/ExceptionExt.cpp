/*
 * Wraps a machine exception, its code plus pointers to the record and the register context, as a
 * C++ object that is thrown by pointer and can describe itself. The getters pass those parts to
 * the platform's report functions, which write into a string sink. FillCallChain must run before
 * GetCallChainLines has frames to show; TranslateException and ReportException both call it. The
 * last functions install the process's crash handlers and report writer.
 */
#include "foundation/system/ExceptionExt.h"

#include <cstring>
#include <memory>
#include <mutex>

#include "platform/core/Crash.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/ProcessObject.h"
#include "platform/core/Thread.h"
#include "platform/module/App.h"

namespace {

// The system's own programs: their application objects take every exception themselves.
constexpr const char* kSystemApplications[] = {"ZEVA", "Fetchdesk", "Patchpilot"};
constexpr const char* kSystemExecutables[] = {"ZEVA.exe", "Fetchdesk.exe", "Patchpilot.exe"};

// Both the pointers and the part they lead to may be null; callers test the result once for either
// case.
const EXCEPTION_RECORD* RecordOf(const EXCEPTION_POINTERS* p)
{
    return p ? p->ExceptionRecord : nullptr;
}
const CONTEXT* ContextOf(const EXCEPTION_POINTERS* p)
{
    return p ? p->ContextRecord : nullptr;
}

} // namespace

bool IsSystemApplicationName(const CString& name)
{
    for (const char* n : kSystemApplications)
        if (name == n) return true;
    return false;
}

// Compares with the names that carry the extension: ZEVA.exe matches here, while plain ZEVA
// matches only in IsSystemApplicationName.
bool IsSystemExecutableTaskName(const CString& taskName)
{
    for (const char* n : kSystemExecutables)
        if (taskName == n) return true;
    return false;
}

// Keeps the pointers as given, without copying what they refer to, so the record and context must
// stay valid for as long as the getters are used.
CExceptionExt::CExceptionExt(DWORD code, EXCEPTION_POINTERS* pointers)
    : m_nExceptionCode(code), m_pExceptionPointers(pointers)
{}

CExceptionExt::CExceptionExt(DWORD code, EXCEPTION_POINTERS* pointers, LPCSTR taskName)
    : m_nExceptionCode(code), m_pExceptionPointers(pointers), m_strTaskName(taskName)
{}

CExceptionExt::~CExceptionExt() = default;

BOOL CExceptionExt::GetExceptionText(CString& text) const
{
    // Stands in for a missing record, so a text can still be made from the code alone.
    static const EXCEPTION_RECORD kEmpty{};
    const EXCEPTION_RECORD* r = RecordOf(m_pExceptionPointers);
    CStringReportSink out;
    const bool named = WriteExceptionMessage(out, m_nExceptionCode, r ? *r : kEmpty);
    text = out.GetText();
    // The text is set in both cases; the result only tells whether the code was a named one.
    return named ? TRUE : FALSE;
}

CString CExceptionExt::GetDescription(DWORD code, const EXCEPTION_RECORD* record)
{
    return GetExceptionCodeDescription(code, record);
}

CString CExceptionExt::GetErrorText() const
{
    CString text;
    GetExceptionText(text);
    return text;
}

BOOL CExceptionExt::GetErrorMessage(LPTSTR buffer, UINT maxChars, UINT* helpContext) const
{
    if (helpContext) *helpContext = 0;
    if (!buffer || maxChars == 0) return FALSE;
    const CString text = GetErrorText();
    // maxChars includes the terminator: a text of 9 characters needs a buffer of 10. One that does
    // not fit leaves an empty string, not a shortened text.
    if (static_cast<UINT>(text.GetLength()) >= maxChars) {
        buffer[0] = '\0';
        return FALSE;
    }
    std::memcpy(buffer, text.GetString(), static_cast<size_t>(text.GetLength()) + 1);
    return TRUE;
}

int CExceptionExt::ReportError(UINT type, UINT helpId) const
{
    return AfxMessageBox(GetErrorText(), type, helpId);
}

// Starts at the context's frame pointer and passes the stack's limits as bounds. Without a context
// the stored chain stays as it was.
void CExceptionExt::FillCallChain()
{
    const CONTEXT* c = ContextOf(m_pExceptionPointers);
    if (!c) return;
    FillCallChainFrom(static_cast<uintptr_t>(c->Rbp), static_cast<uintptr_t>(c->StackLimit),
                      static_cast<uintptr_t>(c->StackBase), m_CallChain);
}

CString CExceptionExt::GetFaultModule() const
{
    const EXCEPTION_RECORD* r = RecordOf(m_pExceptionPointers);
    if (!r) return CString();
    CStringReportSink out;
    WriteFaultModule(out, reinterpret_cast<uintptr_t>(r->ExceptionAddress));
    return out.GetText();
}

CString CExceptionExt::GetExceptionLines() const
{
    const EXCEPTION_RECORD* r = RecordOf(m_pExceptionPointers);
    if (!r) return CString();
    CStringReportSink out;
    WriteExceptionLines(out, m_nExceptionCode, *r);
    return out.GetText();
}

CString CExceptionExt::GetRegisterLines() const
{
    const CONTEXT* c = ContextOf(m_pExceptionPointers);
    if (!c) return CString();
    CStringReportSink out;
    WriteRegisterLines(out, *c);
    return out.GetText();
}

// Reads the stored chain, not the context, so it depends on an earlier FillCallChain.
CString CExceptionExt::GetCallChainLines() const
{
    CStringReportSink out;
    WriteCallChainLines(out, m_CallChain);
    return out.GetText();
}

CString CExceptionExt::GetStackDump() const
{
    const CONTEXT* c = ContextOf(m_pExceptionPointers);
    if (!c) return CString();
    CStringReportSink out;
    // The stack grows downwards, so the part in use runs from Rsp up to StackBase.
    WriteStackDump(out, static_cast<uintptr_t>(c->Rsp), static_cast<uintptr_t>(c->StackBase), false);
    return out.GetText();
}

// Takes over the object. The current application handles it if its own name or the exception's
// task name is a system one; otherwise the host application does. An exception without a task name
// from an application called Foo is labelled Foo and goes to the host.
void CExceptionExt::ReportException(CExceptionExt* e)
{
    if (!e) return;
    e->FillCallChain();
    CWinApp* app = AfxGetApp();
    if (!app || !IsSystemApplicationName(app->m_strAppName)) {
        if (!IsSystemExecutableTaskName(e->m_strTaskName)) {
            // Must precede the next line, which replaces app by the host and would lose the name
            // wanted here.
            if (e->m_strTaskName.IsEmpty() && app) e->m_strTaskName = app->m_strAppName;
            app = AfxGetHostApp();
        }
    }
    // Thrown before the unique_ptr takes ownership; afterwards, unwinding would delete the object
    // on its way to the catcher, who now owns it.
    if (!app) throw e;
    // The handler of the system's programs ends the process; any other hands the object back.
    std::unique_ptr<CExceptionExt> owned(e);
    app->ProcessWndProcException(e, nullptr);
}

void CExceptionExt::TranslateException(DWORD code, EXCEPTION_POINTERS* pointers)
{
    auto* e = new CExceptionExt(code, pointers);
    // Walked before the throw, while the frames are still in place; unwinding frees that stack for
    // reuse.
    e->FillCallChain();
    throw e;
}

// ---- the translators ---------------------------------------------------------------------------

namespace {
// The crash-report writer is installed once for the process, by the first module to ask (the
// program): a server loaded later must not put a writer of its own in, which could be unloaded.
std::once_flag& WriterOnce()
{
    return qx::ProcessObject<std::once_flag, "foundation.crash-report-writer">();
}
void InstallReportWriter()
{
    std::call_once(WriterOnce(), [] { SetCrashReportWriter(&WriteCrashReport); });
}
} // namespace

// May be called again, as for another thread: the task name is set for the calling thread, while
// the report writer goes in only the first time. A null name becomes an empty one.
void InstallExceptionTranslator(LPCSTR taskName)
{
    SetThreadTaskName(taskName ? taskName : "");
    InstallCrashHandlers();
    InstallReportWriter();
}

BOOL LockExceptionFilter()
{
    // The writer cannot be patched in place here; putting ours back is what keeps it.
    InstallReportWriter();
    // The call above does nothing once the flag is used up, so the writer is set again here to
    // replace another installed since.
    SetCrashReportWriter(&WriteCrashReport);
    return TRUE;
}
