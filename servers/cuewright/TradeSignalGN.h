// The COM object of the network trade signal: a thin shell over its implementation object.
// Its creation fails, with the creation error, when the networks cannot be created or set up.
#pragma once

#include <memory>

#include "interfaces/ITradeSignalGN.h"
#include "servers/cuewright/TradeSignal.h"
#include "servers/cuewright/TradeSignalGNImp.h"

class CTradeSignalGN : public TTradeSignalObject<CTradeSignalGNImp, IID_ITradeSignalGN,
                                                 DIID__ITradeSignalGNEvents, ITradeSignalGN> {
public:
    explicit CTradeSignalGN(std::unique_ptr<CTradeSignalGNImp> imp);
    ~CTradeSignalGN() override;

    // The class table's creation function.
    static HRESULT Create(CComServerModule* module, IUnknown* outer, REFIID iid, void** out);

    STDMETHODIMP IsSame(CCOMContainer* pOther, INT* pIsSame) override;
    STDMETHODIMP Reset() override;
    STDMETHODIMP SetTo(CCOMContainer* pOther) override;
    STDMETHODIMP GetDetails(void* pDetails) override;
    STDMETHODIMP Randomize() override;
    STDMETHODIMP Mutate(TNNMutationParams* pParams) override;
    STDMETHODIMP Crossover(CCOMContainer* pParent1, CCOMContainer* pParent2, DOUBLE dRate) override;
};

// The network implementation of the other signal in its container, after looking its
// ITradeSignalGN up in slot 13 (filled from slot 12 when empty); null for a signal of another kind.
CTradeSignalGNImp* FindGNSignal(CCOMContainer* container);
