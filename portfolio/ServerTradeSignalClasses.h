// The trade signals of the investments, made by the trade-signal server's classes (moving average
// and network). The programs that read portfolios install one at start-up; without it a portfolio
// whose investments carry signals cannot be read.
#pragma once

#include "portfolio/PortfolioInvestment.h"

class CServerTradeSignalClasses : public ITradeSignalClasses {
public:
    HRESULT Create(int kind, CCOMContainer& container) override;
    void Initialize(ITradeSignalBase* signal, TTradeSysData<float>* data) override;
    void Reset(ITradeSignalBase* signal) override;
    // A failure of the signal's own section is raised as a damaged archive.
    void Serialize(ITradeSignalBase* signal, CArchive& ar) override;
    void SetTo(ITradeSignalBase* signal, CCOMContainer* engines) override;

    // The program's one instance.
    static CServerTradeSignalClasses& Instance();
};
