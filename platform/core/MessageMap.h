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

// ---- the window messages of visible windows -----------------------------------------------------
class CDC;
class CWnd;
class CScrollBar;

// An entry for a standard message with its own handler signature.
#define QX_ON_WM(message, signature, member, body)                                                           \
    {static_cast<UINT>(message), 0, 0, 0, nullptr, QX_MSG_THUNK(signature, &ThisClass::member, body)},

#define QX_WP qxCall.wParam
#define QX_LP qxCall.lParam
#define QX_X static_cast<int>(static_cast<short>(LOWORD(QX_LP)))
#define QX_Y static_cast<int>(static_cast<short>(HIWORD(QX_LP)))
#define QX_POINT CPoint(QX_X, QX_Y)
#define QX_HWND_CWND(value) CWnd::FromHandle(reinterpret_cast<HWND>(value))

// void OnPaint()
#define ON_WM_PAINT() QX_ON_WM(WM_PAINT, void (ThisClass::*pf)(), OnPaint, (self->*pf)())
// void OnNcPaint()
#define ON_WM_NCPAINT() QX_ON_WM(WM_NCPAINT, void (ThisClass::*pf)(), OnNcPaint, (self->*pf)())
// BOOL OnEraseBkgnd(CDC*)
#define ON_WM_ERASEBKGND()                                                                                   \
    QX_ON_WM(WM_ERASEBKGND, BOOL (ThisClass::*pf)(CDC*), OnEraseBkgnd,                                       \
             qxCall.result = (self->*pf)(CDC::FromHandle(reinterpret_cast<HDC>(QX_WP))))
// void OnSize(UINT nType, int cx, int cy)
#define ON_WM_SIZE()                                                                                         \
    QX_ON_WM(WM_SIZE, void (ThisClass::*pf)(UINT, int, int), OnSize,                                         \
             (self->*pf)(static_cast<UINT>(QX_WP), LOWORD(QX_LP), HIWORD(QX_LP)))
// void OnMove(int x, int y)
#define ON_WM_MOVE() QX_ON_WM(WM_MOVE, void (ThisClass::*pf)(int, int), OnMove, (self->*pf)(QX_X, QX_Y))
// void OnSizing(UINT nSide, LPRECT lpRect)
#define ON_WM_SIZING()                                                                                       \
    QX_ON_WM(WM_SIZING, void (ThisClass::*pf)(UINT, LPRECT), OnSizing,                                       \
             (self->*pf)(static_cast<UINT>(QX_WP), reinterpret_cast<LPRECT>(QX_LP));                         \
             qxCall.result = TRUE)
// void OnMoving(UINT nSide, LPRECT lpRect)
#define ON_WM_MOVING()                                                                                       \
    QX_ON_WM(WM_MOVING, void (ThisClass::*pf)(UINT, LPRECT), OnMoving,                                       \
             (self->*pf)(static_cast<UINT>(QX_WP), reinterpret_cast<LPRECT>(QX_LP));                         \
             qxCall.result = TRUE)
// void OnGetMinMaxInfo(MINMAXINFO*)
#define ON_WM_GETMINMAXINFO()                                                                                \
    QX_ON_WM(WM_GETMINMAXINFO, void (ThisClass::*pf)(MINMAXINFO*), OnGetMinMaxInfo,                          \
             (self->*pf)(reinterpret_cast<MINMAXINFO*>(QX_LP)))
// void OnWindowPosChanging(WINDOWPOS*), void OnWindowPosChanged(WINDOWPOS*)
#define ON_WM_WINDOWPOSCHANGING()                                                                            \
    QX_ON_WM(WM_WINDOWPOSCHANGING, void (ThisClass::*pf)(WINDOWPOS*), OnWindowPosChanging,                   \
             (self->*pf)(reinterpret_cast<WINDOWPOS*>(QX_LP)))
#define ON_WM_WINDOWPOSCHANGED()                                                                             \
    QX_ON_WM(WM_WINDOWPOSCHANGED, void (ThisClass::*pf)(WINDOWPOS*), OnWindowPosChanged,                     \
             (self->*pf)(reinterpret_cast<WINDOWPOS*>(QX_LP)))
// void OnEnterSizeMove(), void OnExitSizeMove()
#define ON_WM_ENTERSIZEMOVE()                                                                                \
    QX_ON_WM(WM_ENTERSIZEMOVE, void (ThisClass::*pf)(), OnEnterSizeMove, (self->*pf)())
#define ON_WM_EXITSIZEMOVE() QX_ON_WM(WM_EXITSIZEMOVE, void (ThisClass::*pf)(), OnExitSizeMove, (self->*pf)())
// void OnShowWindow(BOOL bShow, UINT nStatus)
#define ON_WM_SHOWWINDOW()                                                                                   \
    QX_ON_WM(WM_SHOWWINDOW, void (ThisClass::*pf)(BOOL, UINT), OnShowWindow,                                 \
             (self->*pf)(static_cast<BOOL>(QX_WP), static_cast<UINT>(QX_LP)))
// void OnSetFocus(CWnd* pOldWnd), void OnKillFocus(CWnd* pNewWnd)
#define ON_WM_SETFOCUS()                                                                                     \
    QX_ON_WM(WM_SETFOCUS, void (ThisClass::*pf)(CWnd*), OnSetFocus, (self->*pf)(QX_HWND_CWND(QX_WP)))
#define ON_WM_KILLFOCUS()                                                                                    \
    QX_ON_WM(WM_KILLFOCUS, void (ThisClass::*pf)(CWnd*), OnKillFocus, (self->*pf)(QX_HWND_CWND(QX_WP)))
// void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized)
#define ON_WM_ACTIVATE()                                                                                     \
    QX_ON_WM(WM_ACTIVATE, void (ThisClass::*pf)(UINT, CWnd*, BOOL), OnActivate,                              \
             (self->*pf)(LOWORD(QX_WP), QX_HWND_CWND(QX_LP), HIWORD(QX_WP) != 0))
// BOOL OnNcActivate(BOOL bActive)
#define ON_WM_NCACTIVATE()                                                                                   \
    QX_ON_WM(WM_NCACTIVATE, BOOL (ThisClass::*pf)(BOOL), OnNcActivate,                                       \
             qxCall.result = (self->*pf)(static_cast<BOOL>(QX_WP)))
// int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message)
#define ON_WM_MOUSEACTIVATE()                                                                                \
    QX_ON_WM(WM_MOUSEACTIVATE, int (ThisClass::*pf)(CWnd*, UINT, UINT), OnMouseActivate,                     \
             qxCall.result = (self->*pf)(QX_HWND_CWND(QX_WP), LOWORD(QX_LP), HIWORD(QX_LP)))
// void OnEnable(BOOL bEnable)
#define ON_WM_ENABLE()                                                                                       \
    QX_ON_WM(WM_ENABLE, void (ThisClass::*pf)(BOOL), OnEnable, (self->*pf)(static_cast<BOOL>(QX_WP)))

// Mouse: void OnXxx(UINT nFlags, CPoint point)
#define QX_ON_MOUSE(message, member)                                                                         \
    QX_ON_WM(message, void (ThisClass::*pf)(UINT, CPoint), member,                                           \
             (self->*pf)(static_cast<UINT>(QX_WP), QX_POINT))
#define ON_WM_MOUSEMOVE() QX_ON_MOUSE(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() QX_ON_MOUSE(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() QX_ON_MOUSE(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() QX_ON_MOUSE(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() QX_ON_MOUSE(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() QX_ON_MOUSE(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() QX_ON_MOUSE(WM_RBUTTONDBLCLK, OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() QX_ON_MOUSE(WM_MBUTTONDOWN, OnMButtonDown)
#define ON_WM_MBUTTONUP() QX_ON_MOUSE(WM_MBUTTONUP, OnMButtonUp)
#define ON_WM_MOUSEHOVER() QX_ON_MOUSE(WM_MOUSEHOVER, OnMouseHover)
// void OnMouseLeave(), void OnNcMouseLeave()
#define ON_WM_MOUSELEAVE() QX_ON_WM(WM_MOUSELEAVE, void (ThisClass::*pf)(), OnMouseLeave, (self->*pf)())
#define ON_WM_NCMOUSELEAVE() QX_ON_WM(WM_NCMOUSELEAVE, void (ThisClass::*pf)(), OnNcMouseLeave, (self->*pf)())
// BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)
#define ON_WM_MOUSEWHEEL()                                                                                   \
    QX_ON_WM(WM_MOUSEWHEEL, BOOL (ThisClass::*pf)(UINT, short, CPoint), OnMouseWheel,                        \
             qxCall.result = (self->*pf)(LOWORD(QX_WP), static_cast<short>(HIWORD(QX_WP)), QX_POINT))
// void OnCaptureChanged(CWnd* pWnd)
#define ON_WM_CAPTURECHANGED()                                                                               \
    QX_ON_WM(WM_CAPTURECHANGED, void (ThisClass::*pf)(CWnd*), OnCaptureChanged,                              \
             (self->*pf)(QX_HWND_CWND(QX_LP)))
// BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
#define ON_WM_SETCURSOR()                                                                                    \
    QX_ON_WM(WM_SETCURSOR, BOOL (ThisClass::*pf)(CWnd*, UINT, UINT), OnSetCursor,                            \
             qxCall.result = (self->*pf)(QX_HWND_CWND(QX_WP), LOWORD(QX_LP), HIWORD(QX_LP)))
// void OnContextMenu(CWnd* pWnd, CPoint pos)
#define ON_WM_CONTEXTMENU()                                                                                  \
    QX_ON_WM(WM_CONTEXTMENU, void (ThisClass::*pf)(CWnd*, CPoint), OnContextMenu,                            \
             (self->*pf)(QX_HWND_CWND(QX_WP), QX_POINT))

// Non-client: LRESULT OnNcHitTest(CPoint), void OnNcXxx(UINT nHitTest, CPoint point),
// void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS*)
#define ON_WM_NCHITTEST()                                                                                    \
    QX_ON_WM(WM_NCHITTEST, LRESULT (ThisClass::*pf)(CPoint), OnNcHitTest,                                    \
             qxCall.result = (self->*pf)(QX_POINT))
#define ON_WM_NCCALCSIZE()                                                                                   \
    QX_ON_WM(WM_NCCALCSIZE, void (ThisClass::*pf)(BOOL, NCCALCSIZE_PARAMS*), OnNcCalcSize,                   \
             (self->*pf)(static_cast<BOOL>(QX_WP), reinterpret_cast<NCCALCSIZE_PARAMS*>(QX_LP)))
#define QX_ON_NCMOUSE(message, member)                                                                       \
    QX_ON_WM(message, void (ThisClass::*pf)(UINT, CPoint), member,                                           \
             (self->*pf)(static_cast<UINT>(QX_WP), QX_POINT))
#define ON_WM_NCMOUSEMOVE() QX_ON_NCMOUSE(WM_NCMOUSEMOVE, OnNcMouseMove)
#define ON_WM_NCLBUTTONDOWN() QX_ON_NCMOUSE(WM_NCLBUTTONDOWN, OnNcLButtonDown)
#define ON_WM_NCLBUTTONUP() QX_ON_NCMOUSE(WM_NCLBUTTONUP, OnNcLButtonUp)
#define ON_WM_NCLBUTTONDBLCLK() QX_ON_NCMOUSE(WM_NCLBUTTONDBLCLK, OnNcLButtonDblClk)
#define ON_WM_NCRBUTTONDOWN() QX_ON_NCMOUSE(WM_NCRBUTTONDOWN, OnNcRButtonDown)
// void OnSysCommand(UINT nID, LPARAM lParam)
#define ON_WM_SYSCOMMAND()                                                                                   \
    QX_ON_WM(WM_SYSCOMMAND, void (ThisClass::*pf)(UINT, LPARAM), OnSysCommand,                               \
             (self->*pf)(static_cast<UINT>(QX_WP), QX_LP))

// Keys: void OnXxx(UINT nChar, UINT nRepCnt, UINT nFlags); UINT OnGetDlgCode()
#define QX_ON_KEY(message, member)                                                                           \
    QX_ON_WM(message, void (ThisClass::*pf)(UINT, UINT, UINT), member,                                       \
             (self->*pf)(static_cast<UINT>(QX_WP), LOWORD(QX_LP), HIWORD(QX_LP)))
#define ON_WM_KEYDOWN() QX_ON_KEY(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() QX_ON_KEY(WM_KEYUP, OnKeyUp)
#define ON_WM_CHAR() QX_ON_KEY(WM_CHAR, OnChar)
#define ON_WM_SYSKEYDOWN() QX_ON_KEY(WM_SYSKEYDOWN, OnSysKeyDown)
#define ON_WM_SYSKEYUP() QX_ON_KEY(WM_SYSKEYUP, OnSysKeyUp)
#define ON_WM_SYSCHAR() QX_ON_KEY(WM_SYSCHAR, OnSysChar)
#define ON_WM_GETDLGCODE()                                                                                   \
    QX_ON_WM(WM_GETDLGCODE, UINT (ThisClass::*pf)(), OnGetDlgCode, qxCall.result = (self->*pf)())

// Scrolling: void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
#define ON_WM_HSCROLL()                                                                                      \
    QX_ON_WM(WM_HSCROLL, void (ThisClass::*pf)(UINT, UINT, CScrollBar*), OnHScroll,                          \
             (self->*pf)(LOWORD(QX_WP), HIWORD(QX_WP), reinterpret_cast<CScrollBar*>(QX_HWND_CWND(QX_LP))))
#define ON_WM_VSCROLL()                                                                                      \
    QX_ON_WM(WM_VSCROLL, void (ThisClass::*pf)(UINT, UINT, CScrollBar*), OnVScroll,                          \
             (self->*pf)(LOWORD(QX_WP), HIWORD(QX_WP), reinterpret_cast<CScrollBar*>(QX_HWND_CWND(QX_LP))))
// void OnParentNotify(UINT message, LPARAM lParam)
#define ON_WM_PARENTNOTIFY()                                                                                 \
    QX_ON_WM(WM_PARENTNOTIFY, void (ThisClass::*pf)(UINT, LPARAM), OnParentNotify,                           \
             (self->*pf)(static_cast<UINT>(QX_WP), QX_LP))
// void OnSysColorChange()
#define ON_WM_SYSCOLORCHANGE()                                                                               \
    QX_ON_WM(WM_SYSCOLORCHANGE, void (ThisClass::*pf)(), OnSysColorChange, (self->*pf)())

// Reflected messages a control handles itself: void OnReflectedCommand() for a WM_COMMAND
// notification code, and any message at WM_REFLECT_BASE + message as LRESULT (WPARAM, LPARAM).
#define ON_CONTROL_REFLECT(wNotifyCode, memberFxn)                                                           \
    {WM_REFLECT_BASE + WM_COMMAND,                                                                           \
     static_cast<UINT>(static_cast<WORD>(wNotifyCode)),                                                      \
     0,                                                                                                      \
     0,                                                                                                      \
     nullptr,                                                                                                \
     QX_MSG_THUNK(void(ThisClass::*pf)(), memberFxn, (self->*pf)())},
#define ON_MESSAGE_REFLECT(message, memberFxn) ON_MESSAGE(WM_REFLECT_BASE + (message), memberFxn)
