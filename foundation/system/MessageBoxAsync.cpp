/*
 * Shows a message box from a worker thread and counts the boxes still under way.
 * ShowMessageBoxAsync packs its arguments into a heap request, raises the process-wide count and
 * starts MessageBoxWorker, which takes over the request. The worker either uses the platform's box
 * or sends the text to the main view, and lowers the count on every way out.
 */
#include "foundation/system/MessageBoxAsync.h"

#include <atomic>
#include <memory>

#include "foundation/base/StringTable.h"
#include "foundation/programs/BaseProgMgr.h"
#include "foundation/system/ExceptionExt.h"
#include "foundation/system/ThreadPool.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/ProcessObject.h"
#include "platform/core/WinMessages.h"

namespace {

constexpr WPARAM kQueryMessagesAllowed = 1;
// The boxes waiting on their threads in the whole process: the program waits for the servers' too.
std::atomic<int>& PendingBoxes()
{
    return qx::ProcessObject<std::atomic<int>, "foundation.pending-message-boxes">();
}

struct MessageBoxRequest {
    CBaseProgMgr* programManager;
    CString text;
    UINT type;
    int askFirst;
    CString taskName;
};

UINT MessageBoxWorker(LPVOID param)
{
    std::unique_ptr<MessageBoxRequest> request(static_cast<MessageBoxRequest*>(param));
    // Declared after the request, so it runs on each return, once the program manager is no longer
    // used.
    struct Done {
        ~Done() { --PendingBoxes(); }
    } done;
    InstallExceptionTranslator(request->taskName);
    CBaseProgMgr* manager = request->programManager;
    if (!manager) {
        AfxMessageBox(request->text, request->type);
        return 0;
    }
    if (request->askFirst == 1) {
        // Stays 0 when the main view writes no answer, and the message is then shown.
        int suppress = 0;
        manager->SendToMainView(UM_QUERYSTATE, kQueryMessagesAllowed, reinterpret_cast<LPARAM>(&suppress));
        if (suppress) return 0;
    }
    manager->SendToMainView(UM_SHOWMESSAGEONCE, reinterpret_cast<WPARAM>(request->text.GetString()),
                            static_cast<LPARAM>(request->type));
    return 0;
}

} // namespace

BOOL ShowMessageBoxAsync(CBaseProgMgr* programManager, const CString& text, int askFirst, UINT type,
                         LPCSTR taskName)
{
    auto request = std::make_unique<MessageBoxRequest>(
        MessageBoxRequest{programManager, text, type, askFirst, taskName ? taskName : ""});
    // Counted before the thread starts: a quick worker would otherwise lower the count first, and
    // a waiting program could read 0 too early.
    ++PendingBoxes();
    if (!BeginThreadWithAffinity(&MessageBoxWorker, request.get())) {
        --PendingBoxes();
        return FALSE;
    }
    // The worker owns the request now and may already have freed it; release only forgets the
    // pointer.
    request.release();
    return TRUE;
}

BOOL ShowMessageBoxAsync(CBaseProgMgr* programManager, UINT stringId, int askFirst, UINT type,
                         LPCSTR taskName)
{
    CString text;
    if (!LoadStringResource(stringId, text)) return FALSE;
    return ShowMessageBoxAsync(programManager, text, askFirst, type, taskName);
}

int GetPendingMessageBoxCount()
{
    return PendingBoxes().load();
}
