// Message maps: tables that route window messages and commands to member functions.
// Each entry holds a small thunk that converts the uniform call into the member's own signature,
// so a handler of the wrong signature fails to compile instead of being called through a cast.
// Handlers are named qualified, as in ON_MESSAGE(UM_READY, &CMyWnd::OnReady).
#pragma once

#include "platform/core/Messages.h"

class CCmdTarget;
class CCmdUI;

#ifndef afx_msg
#define afx_msg
#endif

#define CN_COMMAND 0
#define CN_UPDATE_COMMAND_UI (-1)

// What a thunk receives and where it leaves its result.
struct AFX_MSGCALL {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    UINT nID;     // command or control id
    void* pExtra; // CCmdUI* for update handlers, AFX_NOTIFY* for notifications
    LRESULT result;
};
using AFX_PMSG_THUNK = void (*)(CCmdTarget* target, AFX_MSGCALL& call);

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;
    UINT nCode;                     // command or notification code
    UINT nID;                       // first id of the range
    UINT nLastID;                   // last id of the range
    const UINT* pRegisteredMessage; // for ON_REGISTERED_MESSAGE: the variable holding the number
    AFX_PMSG_THUNK pfn;             // nullptr ends the table
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

struct AFX_NOTIFY {
    LRESULT* pResult;
    NMHDR* pNMHDR;
};

struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget;
    const AFX_MSGMAP_ENTRY* pEntry;
};

// The entry of a table that handles a message, command or notification; nullptr when none does.
const AFX_MSGMAP_ENTRY* AfxFindMessageEntry(const AFX_MSGMAP_ENTRY* entries, UINT message, UINT code,
                                            UINT id);

#define DECLARE_MESSAGE_MAP()                                                                                \
protected:                                                                                                   \
    static const AFX_MSGMAP* GetThisMessageMap();                                                            \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                               \
    const AFX_MSGMAP* theClass::GetMessageMap() const                                                        \
    {                                                                                                        \
        return GetThisMessageMap();                                                                          \
    }                                                                                                        \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                                          \
    {                                                                                                        \
        using ThisClass = theClass;                                                                          \
        using TheBaseClass = baseClass;                                                                      \
        static_assert(sizeof(ThisClass) > 0 && sizeof(TheBaseClass) > 0);                                    \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP()                                                                                    \
    {                                                                                                        \
        0, 0, 0, 0, nullptr, nullptr                                                                         \
    }                                                                                                        \
    }                                                                                                        \
    ;                                                                                                        \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]};            \
    return &messageMap;                                                                                      \
    }

// The thunk's frame: `self` is the object, `qxCall` the call; `pf` must take the member.
#define QX_MSG_THUNK(signature, memberFxn, body)                                                             \
    [](CCmdTarget* qxTarget, AFX_MSGCALL& qxCall) {                                                          \
        auto* self = static_cast<ThisClass*>(qxTarget);                                                      \
        signature = memberFxn;                                                                               \
        (void)qxCall;                                                                                        \
        body;                                                                                                \
    }

// LRESULT OnMessage(WPARAM, LPARAM)
#define ON_MESSAGE(message, memberFxn)                                                                       \
    {static_cast<UINT>(message),                                                                             \
     0,                                                                                                      \
     0,                                                                                                      \
     0,                                                                                                      \
     nullptr,                                                                                                \
     QX_MSG_THUNK(LRESULT(ThisClass::*pf)(WPARAM, LPARAM), memberFxn,                                        \
                  qxCall.result = (self->*pf)(qxCall.wParam, qxCall.lParam))},

// LRESULT OnMessage(WPARAM, LPARAM) for a number from RegisterWindowMessage kept in a variable.
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn)                                                   \
    {WM_REGISTERED_FIRST,                                                                                    \
     0,                                                                                                      \
     0,                                                                                                      \
     0,                                                                                                      \
     &(nMessageVariable),                                                                                    \
     QX_MSG_THUNK(LRESULT(ThisClass::*pf)(WPARAM, LPARAM), memberFxn,                                        \
                  qxCall.result = (self->*pf)(qxCall.wParam, qxCall.lParam))},

// void OnTimer(UINT_PTR nIDEvent)
#define ON_WM_TIMER()                                                                                        \
    {WM_TIMER,                                                                                               \
     0,                                                                                                      \
     0,                                                                                                      \
     0,                                                                                                      \
     nullptr,                                                                                                \
     QX_MSG_THUNK(void(ThisClass::*pf)(UINT_PTR), &ThisClass::OnTimer,                                       \
                  (self->*pf)(static_cast<UINT_PTR>(qxCall.wParam)))},

// void OnDestroy()
#define ON_WM_DESTROY()                                                                                      \
    {WM_DESTROY, 0,       0,                                                                                 \
     0,          nullptr, QX_MSG_THUNK(void(ThisClass::*pf)(), &ThisClass::OnDestroy, (self->*pf)())},

// void OnNcDestroy()
#define ON_WM_NCDESTROY()                                                                                    \
    {WM_NCDESTROY,                                                                                           \
     0,                                                                                                      \
     0,                                                                                                      \
     0,                                                                                                      \
     nullptr,                                                                                                \
     QX_MSG_THUNK(void(ThisClass::*pf)(), &ThisClass::OnNcDestroy, (self->*pf)())},

// void OnClose()
#define ON_WM_CLOSE()                                                                                        \
    {WM_CLOSE, 0, 0, 0, nullptr, QX_MSG_THUNK(void(ThisClass::*pf)(), &ThisClass::OnClose, (self->*pf)())},

// int OnCreate(LPCREATESTRUCT): -1 refuses the creation
#define ON_WM_CREATE()                                                                                       \
    {WM_CREATE,                                                                                              \
     0,                                                                                                      \
     0,                                                                                                      \
     0,                                                                                                      \
     nullptr,                                                                                                \
     QX_MSG_THUNK(int(ThisClass::*pf)(LPCREATESTRUCT), &ThisClass::OnCreate,                                 \
                  qxCall.result = (self->*pf)(reinterpret_cast<LPCREATESTRUCT>(qxCall.lParam)))},

// void OnCommand()
#define ON_COMMAND(id, memberFxn)                                                                            \
    {WM_COMMAND,                                                                                             \
     CN_COMMAND,                                                                                             \
     static_cast<UINT>(id),                                                                                  \
     static_cast<UINT>(id),                                                                                  \
     nullptr,                                                                                                \
     QX_MSG_THUNK(void(ThisClass::*pf)(), memberFxn, (self->*pf)())},

// void OnCommandRange(UINT nID)
#define ON_COMMAND_RANGE(id, idLast, memberFxn)                                                              \
    {WM_COMMAND,                                                                                             \
     CN_COMMAND,                                                                                             \
     static_cast<UINT>(id),                                                                                  \
     static_cast<UINT>(idLast),                                                                              \
     nullptr,                                                                                                \
     QX_MSG_THUNK(void(ThisClass::*pf)(UINT), memberFxn, (self->*pf)(qxCall.nID))},

// void OnControlNotification() for a WM_COMMAND notification code from a control
#define ON_CONTROL(wNotifyCode, id, memberFxn)                                                               \
    {WM_COMMAND,                                                                                             \
     static_cast<UINT>(static_cast<WORD>(wNotifyCode)),                                                      \
     static_cast<UINT>(id),                                                                                  \
     static_cast<UINT>(id),                                                                                  \
     nullptr,                                                                                                \
     QX_MSG_THUNK(void(ThisClass::*pf)(), memberFxn, (self->*pf)())},

// void OnUpdate(CCmdUI*)
#define ON_UPDATE_COMMAND_UI(id, memberFxn)                                                                  \
    {WM_COMMAND,                                                                                             \
     static_cast<UINT>(CN_UPDATE_COMMAND_UI),                                                                \
     static_cast<UINT>(id),                                                                                  \
     static_cast<UINT>(id),                                                                                  \
     nullptr,                                                                                                \
     QX_MSG_THUNK(void(ThisClass::*pf)(CCmdUI*), memberFxn,                                                  \
                  (self->*pf)(static_cast<CCmdUI*>(qxCall.pExtra)))},

// void OnUpdateRange(CCmdUI*)
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn)                                                    \
    {WM_COMMAND,                                                                                             \
     static_cast<UINT>(CN_UPDATE_COMMAND_UI),                                                                \
     static_cast<UINT>(id),                                                                                  \
     static_cast<UINT>(idLast),                                                                              \
     nullptr,                                                                                                \
     QX_MSG_THUNK(void(ThisClass::*pf)(CCmdUI*), memberFxn,                                                  \
                  (self->*pf)(static_cast<CCmdUI*>(qxCall.pExtra)))},

#define QX_NOTIFY_ARGS                                                                                       \
    static_cast<AFX_NOTIFY*>(qxCall.pExtra)->pNMHDR, static_cast<AFX_NOTIFY*>(qxCall.pExtra)->pResult

// void OnNotify(NMHDR*, LRESULT*)
#define ON_NOTIFY(wNotifyCode, id, memberFxn)                                                                \
    {WM_NOTIFY,                                                                                              \
     static_cast<UINT>(static_cast<WORD>(wNotifyCode)),                                                      \
     static_cast<UINT>(id),                                                                                  \
     static_cast<UINT>(id),                                                                                  \
     nullptr,                                                                                                \
     QX_MSG_THUNK(void(ThisClass::*pf)(NMHDR*, LRESULT*), memberFxn, (self->*pf)(QX_NOTIFY_ARGS))},

// void OnNotifyRange(UINT nID, NMHDR*, LRESULT*)
#define ON_NOTIFY_RANGE(wNotifyCode, id, idLast, memberFxn)                                                  \
    {WM_NOTIFY,                                                                                              \
     static_cast<UINT>(static_cast<WORD>(wNotifyCode)),                                                      \
     static_cast<UINT>(id),                                                                                  \
     static_cast<UINT>(idLast),                                                                              \
     nullptr,                                                                                                \
     QX_MSG_THUNK(void(ThisClass::*pf)(UINT, NMHDR*, LRESULT*), memberFxn,                                   \
                  (self->*pf)(qxCall.nID, QX_NOTIFY_ARGS))},

// void OnReflectedNotify(NMHDR*, LRESULT*): a notification the parent hands back to its control
#define ON_NOTIFY_REFLECT(wNotifyCode, memberFxn)                                                            \
    {WM_REFLECT_BASE + WM_NOTIFY,                                                                            \
     static_cast<UINT>(static_cast<WORD>(wNotifyCode)),                                                      \
     0,                                                                                                      \
     0,                                                                                                      \
     nullptr,                                                                                                \
     QX_MSG_THUNK(void(ThisClass::*pf)(NMHDR*, LRESULT*), memberFxn, (self->*pf)(QX_NOTIFY_ARGS))},
