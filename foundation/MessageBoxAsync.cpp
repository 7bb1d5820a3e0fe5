/*
 * Shows a message from a worker thread so that the caller need not wait for an answer. The request
 * carries its own strings and passes to the worker as a raw pointer. With a program manager the
 * main view is asked to show the text; without one the worker shows the box itself.
 */
#include "foundation/MessageBoxAsync.h"

#include <memory>

#include "foundation/BaseProgMgr.h"
#include "foundation/ExceptionExt.h"
#include "foundation/ThreadPool.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/WinMessages.h"

namespace {

constexpr WPARAM kQueryMessagesAllowed = 1;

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
    InstallExceptionTranslator(request->taskName);
    CBaseProgMgr* manager = request->programManager;
    if (!manager) {
        AfxMessageBox(request->text, request->type);
        return 0;
    }
    if (request->askFirst == 1) {
        int suppress = 0;
        // The view answers through the pointer; any nonzero value drops the message.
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
    if (!BeginThreadWithAffinity(&MessageBoxWorker, request.get())) return FALSE;
    // The worker owns the request now and may already have deleted it, so it must not be touched
    // here; on failure the unique_ptr frees it.
    request.release();
    return TRUE;
}
