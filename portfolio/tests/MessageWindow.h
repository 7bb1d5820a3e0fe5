// Test helper: a message-only window of a class of its own, standing for the window the code
// under test posts its messages to.
#pragma once

#include "platform/core/Messages.h"
#include "platform/core/Wnd.h"

class TestMessageWindow {
public:
    explicit TestMessageWindow(const char* className)
    {
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = className;
        RegisterClass(&wc);
        wnd.m_hWnd = CreateWindowEx(0, className, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    }
    ~TestMessageWindow()
    {
        DestroyWindow(wnd.m_hWnd);
        wnd.m_hWnd = nullptr;
    }
    TestMessageWindow(const TestMessageWindow&) = delete;
    TestMessageWindow& operator=(const TestMessageWindow&) = delete;
    CWnd wnd;
};
