// CWnd: a class-library object bound to a window. Here it covers the non-visual part, enough for
// message-only windows; the window layer derives the visible windows from it.
#pragma once

#include "platform/core/CmdTarget.h"
#include "platform/core/String.h"

class CWnd : public CCmdTarget {
public:
    CWnd();
    // A window still attached is destroyed (on its own thread) or let go (on any other).
    ~CWnd() override;

    HWND m_hWnd = nullptr;

    operator HWND() const { return m_hWnd; }
    HWND GetSafeHwnd() const { return m_hWnd; }

    // Creates the window and binds this object to it before its first message. Without a class
    // name the window gets the library's own class.
    virtual BOOL CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x,
                          int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu,
                          LPVOID lpParam = nullptr);
    // A message-only window of the calling thread.
    BOOL CreateMessageWindow(LPCSTR lpszWindowName = nullptr);
    virtual BOOL DestroyWindow();

    // The object bound to a window, or nullptr.
    static CWnd* FromHandle(HWND hWnd);
    static CWnd* FromHandlePermanent(HWND hWnd);
    // Binds to an existing window without taking over its procedure.
    BOOL Attach(HWND hWndNew);
    HWND Detach();
    // Binds to an existing window and routes its messages through this object's map first.
    BOOL SubclassWindow(HWND hWnd);
    HWND UnsubclassWindow();

    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer = nullptr);
    BOOL KillTimer(UINT_PTR nIDEvent);
    void SetWindowText(LPCSTR lpszString);
    void GetWindowText(CString& rString) const;

    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Looks the message up in the map chain; FALSE when no entry handles it.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    // Called after the window's last message; a heap-allocated window may delete itself here.
    virtual void PostNcDestroy();

    // The default handling of the message being handled now.
    LRESULT Default();

protected:
    // The handlers the ON_WM_ entries name; each does what the window would do without it.
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnDestroy();
    afx_msg void OnNcDestroy();
    afx_msg void OnClose();
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);

    WNDPROC m_pfnSuper = nullptr; // the procedure the window had before this object took it over

    DECLARE_MESSAGE_MAP()

private:
    static void CreateHook(HWND hWnd, void* context);
    friend LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
};

// The procedure of every window bound to a CWnd: it hands the message to the object.
LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
// The class CreateEx uses when it is given none.
LPCSTR AfxMessageWndClassName();
