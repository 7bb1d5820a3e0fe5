// Guards for borrowed DCs: the saved state comes back and a window's DC is handed back on every
// path out of a painting routine. Nothing they call may throw past them.
#pragma once

#include "platform/gui/DC.h"

class CWnd;

class CSavedDC {
public:
    // Saves the DC's state; a null DC is held and nothing more.
    explicit CSavedDC(CDC* dc);
    // Takes the window's DC, which the destructor releases after restoring its state.
    explicit CSavedDC(CWnd* window);
    virtual ~CSavedDC();
    CSavedDC(const CSavedDC&) = delete;
    CSavedDC& operator=(const CSavedDC&) = delete;

    CDC* GetDC() const { return m_pDC; }
    int GetSavedIndex() const { return m_nSavedDC; }
    // Ends the guard early: the saved state comes back, a window's DC is handed back, and the
    // guard holds nothing more (the destructor then does nothing). Failures are swallowed.
    void Restore();

private:
    CDC* m_pDC = nullptr;
    HWND m_hWnd = nullptr;
    int m_nSavedDC = -1;
};

class CAutoDCRelease {
public:
    CAutoDCRelease() = default;
    CAutoDCRelease(HWND window, HDC dc) : m_hWnd(window), m_hDC(dc) {}
    virtual ~CAutoDCRelease();
    CAutoDCRelease(const CAutoDCRelease&) = delete;
    CAutoDCRelease& operator=(const CAutoDCRelease&) = delete;

    void Set(HWND window, HDC dc)
    {
        m_hWnd = window;
        m_hDC = dc;
    }
    // Hands the DC back to its window; nothing without a DC.
    void Release();

private:
    HWND m_hWnd = nullptr;
    HDC m_hDC = nullptr;
};
