#include "foundation/net/InternetSessionExt.h"
#include "platform/core/ProcessObject.h"

IMPLEMENT_DYNCREATE(CInternetSessionExt, CInternetSession)

namespace {
struct SessionContexts {
    TGuardedCounterInt counter{0, false};
};
} // namespace

// The sessions' context numbers differ across the process, whichever module opens a session.
TGuardedCounterInt& SessionContextCounter()
{
    return qx::ProcessObject<SessionContexts, "foundation.session-contexts">().counter;
}

CInternetSessionExt::CInternetSessionExt(LPCTSTR agent, DWORD accessType, LPCTSTR proxyName,
                                         LPCTSTR proxyBypass, DWORD flags)
    : CInternetSession(agent, static_cast<DWORD_PTR>(SessionContextCounter().NextValue()), accessType,
                       proxyName, proxyBypass, flags)
{}

void CInternetSessionExt::OnStatusCallback(DWORD_PTR context, DWORD internetStatus, LPVOID statusInformation,
                                           DWORD statusInformationLength)
{
    CInternetSession::OnStatusCallback(context, internetStatus, statusInformation, statusInformationLength);
}
