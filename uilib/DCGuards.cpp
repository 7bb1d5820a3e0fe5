#include "uilib/DCGuards.h"

#include "platform/core/Wnd.h"
#include "platform/gui/Surface.h"
#include "uilib/Guarded.h"

CSavedDC::CSavedDC(CDC* dc) : m_pDC(dc)
{
    if (m_pDC) m_nSavedDC = m_pDC->SaveDC();
}

CSavedDC::CSavedDC(CWnd* window)
{
    if (!window || !window->m_hWnd) return;
    HDC dc = ::GetDC(window->m_hWnd);
    if (!dc) return;
    m_hWnd = window->m_hWnd;
    m_pDC = CDC::FromHandle(dc);
    m_nSavedDC = m_pDC->SaveDC();
}

CSavedDC::~CSavedDC()
{
    Restore();
}

void CSavedDC::Restore()
{
    RunGuarded([this] {
        if (m_pDC && m_nSavedDC >= 0) {
            m_pDC->RestoreDC(m_nSavedDC);
            m_nSavedDC = -1;
        }
        if (m_hWnd) {
            if (m_pDC) ::ReleaseDC(m_hWnd, m_pDC->m_hDC);
            m_hWnd = nullptr;
        }
    });
    m_pDC = nullptr;
}

CAutoDCRelease::~CAutoDCRelease()
{
    Release();
}

void CAutoDCRelease::Release()
{
    if (!m_hDC) return;
    RunGuarded([this] { ::ReleaseDC(m_hWnd, m_hDC); });
    m_hWnd = nullptr;
    m_hDC = nullptr;
}
