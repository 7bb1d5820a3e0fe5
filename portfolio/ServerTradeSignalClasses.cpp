/*
 * Creates moving-average and network trade signals as in-process COM objects and passes the
 * investments' calls on to them. Create puts the new signal into the engines' container, while the
 * other calls take the signal as an argument. Initialize, Reset and SetTo do nothing for a null
 * signal; Serialize raises an archive exception instead.
 */
#include "portfolio/ServerTradeSignalClasses.h"

#include "foundation/system/COMContainer.h"
#include "interfaces/ITradeSignalBase.h"
#include "interfaces/ITradeSignalGN.h"
#include "interfaces/ITradeSignalMA.h"
#include "platform/core/ArchiveException.h"
#include "platform/core/Com.h"

namespace {
constexpr int kMovingAverageSignal = 0;
constexpr int kNetworkSignal = 1;
} // namespace

HRESULT CServerTradeSignalClasses::Create(int kind, CCOMContainer& container)
{
    // The kind is checked before the container is touched, so an unknown kind leaves the present
    // signal alone.
    if (kind != kMovingAverageSignal && kind != kNetworkSignal) return E_INVALIDARG;
    const CLSID& clsid = kind == kNetworkSignal ? CLSID_TradeSignalGN : CLSID_TradeSignalMA;
    container.ReleaseTradeSignalBase();
    ITradeSignalBase* signal = nullptr;
    const HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_ITradeSignalBase,
                                        reinterpret_cast<void**>(&signal));
    if (FAILED(hr)) return hr;
    if (!signal) return E_POINTER;
    container.m_pTradeSignalBase = signal;
    return S_OK;
}

void CServerTradeSignalClasses::Initialize(ITradeSignalBase* signal, TTradeSysData<float>* data)
{
    if (signal) signal->Initialize(data);
}

void CServerTradeSignalClasses::Reset(ITradeSignalBase* signal)
{
    if (signal) signal->Reset();
}

void CServerTradeSignalClasses::Serialize(ITradeSignalBase* signal, CArchive& ar)
{
    // A missing signal cannot be skipped here: its section would stay unread and shift whatever
    // follows in the archive.
    if (!signal || FAILED(signal->Serialize(&ar)))
        AfxThrowArchiveException(CArchiveException::badSchema, "trade signal");
}

void CServerTradeSignalClasses::SetTo(ITradeSignalBase* signal, CCOMContainer* engines)
{
    if (signal) signal->SetTo(engines);
}

CServerTradeSignalClasses& CServerTradeSignalClasses::Instance()
{
    static CServerTradeSignalClasses classes;
    return classes;
}
