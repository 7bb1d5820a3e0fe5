#include "foundation/net/InternetSessionExt.h"

IMPLEMENT_DYNCREATE(CInternetSessionExt, CInternetSession)

TGuardedCounterInt& SessionContextCounter()
{
    static TGuardedCounterInt counter(0, false);
    return counter;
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
