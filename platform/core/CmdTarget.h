// CCmdTarget: the root of everything that has a message map; routes commands through it.
#pragma once

#include "platform/core/MessageMap.h"

class CCmdTarget {
public:
    CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;
    virtual ~CCmdTarget();

    // Calls the handler of a command (nCode CN_COMMAND or a control's code), an update
    // (CN_UPDATE_COMMAND_UI, pExtra the CCmdUI) or a notification (MAKELONG(code, WM_NOTIFY),
    // pExtra an AFX_NOTIFY). With pHandlerInfo it only reports the handler. TRUE when one was found.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
    // The handler of a window message, looked up in this class's map, then its bases'.
    const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT message) const;
};
