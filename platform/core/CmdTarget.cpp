#include "platform/core/CmdTarget.h"

const AFX_MSGMAP_ENTRY* AfxFindMessageEntry(const AFX_MSGMAP_ENTRY* entries, UINT message, UINT code, UINT id)
{
    for (const AFX_MSGMAP_ENTRY* e = entries; e && e->pfn; ++e) {
        if (e->pRegisteredMessage) {
            if (*e->pRegisteredMessage == message && message != 0 && code == 0 && id == 0) return e;
            continue;
        }
        if (e->nMessage == message && e->nCode == code && id >= e->nID && id <= e->nLastID) return e;
    }
    return nullptr;
}

CCmdTarget::~CCmdTarget() = default;

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT message) const
{
    for (const AFX_MSGMAP* map = GetMessageMap(); map;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
        if (const AFX_MSGMAP_ENTRY* e = AfxFindMessageEntry(map->lpEntries, message, 0, 0)) return e;
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // Notifications carry their message in the high word of the code; commands carry none.
    UINT message = WM_COMMAND;
    UINT code = static_cast<UINT>(nCode);
    if (nCode != CN_UPDATE_COMMAND_UI) {
        const UINT high = HIWORD(static_cast<DWORD>(nCode));
        code = LOWORD(static_cast<DWORD>(nCode));
        if (high != 0) message = high;
    }
    for (const AFX_MSGMAP* map = GetMessageMap(); map;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        const AFX_MSGMAP_ENTRY* e = AfxFindMessageEntry(map->lpEntries, message, code, nID);
        if (!e) continue;
        if (pHandlerInfo) {
            pHandlerInfo->pTarget = this;
            pHandlerInfo->pEntry = e;
            return TRUE;
        }
        AFX_MSGCALL call{message, 0, 0, nID, pExtra, 0};
        e->pfn(this, call);
        return TRUE;
    }
    return FALSE;
}
