// A scope that initialises COM on the current thread with a chosen model and undoes it when the
// scope ends.
#pragma once

#include "platform/core/Com.h"

class CCoInitializer {
public:
    // Automatic uninitialisation on; initialises at once when asked.
    explicit CCoInitializer(DWORD flags = COINIT_APARTMENTTHREADED, BOOL initializeNow = TRUE);
    // Only stores both; nothing is initialised yet.
    CCoInitializer(BOOL autoUninitialize, DWORD flags);
    ~CCoInitializer();
    CCoInitializer(const CCoInitializer&) = delete;
    CCoInitializer& operator=(const CCoInitializer&) = delete;

    // TRUE when COM is usable on this thread: S_OK, S_FALSE, or already set up with the other model.
    BOOL Initialize();
    // Balances a successful initialisation (not one that found the other model).
    void Uninitialize();

    HRESULT GetResult() const { return m_hr; }
    BOOL IsInitialized() const { return m_bInitialized; }

private:
    DWORD m_dwFlags;
    HRESULT m_hr = E_NOTIMPL;
    BOOL m_bAutoUninitialize = TRUE;
    BOOL m_bInitialized = FALSE;
};
