/*
 * Ties one CoInitializeEx call on the current thread to the object's lifetime, and keeps its
 * result to decide whether a CoUninitialize is owed.
 */
#include "foundation/system/CoInitializer.h"

CCoInitializer::CCoInitializer(DWORD flags, BOOL initializeNow) : m_dwFlags(flags)
{
    if (initializeNow == TRUE) Initialize();
}

CCoInitializer::CCoInitializer(BOOL autoUninitialize, DWORD flags)
    : m_dwFlags(flags), m_bAutoUninitialize(autoUninitialize)
{}

CCoInitializer::~CCoInitializer()
{
    Uninitialize();
}

BOOL CCoInitializer::Initialize()
{
    if (m_bInitialized) return TRUE;
    m_hr = CoInitializeEx(nullptr, m_dwFlags);
    m_bInitialized = (m_hr == S_OK || m_hr == S_FALSE || m_hr == RPC_E_CHANGED_MODE) ? TRUE : FALSE;
    return m_bInitialized;
}

void CCoInitializer::Uninitialize()
{
    if (!m_bAutoUninitialize || !m_bInitialized) return;
    // RPC_E_CHANGED_MODE counts as initialised, but that call took no COM reference, so there is
    // none to give back.
    if (m_hr == S_OK || m_hr == S_FALSE) CoUninitialize();
    m_bInitialized = FALSE;
}
