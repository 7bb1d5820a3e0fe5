// The portfolio views the main program's view handler makes.
#pragma once

#include "app/core/PortfolioViews.h"

class CPortfolioViewFactory : public IPortfolioViewFactory {
public:
    std::unique_ptr<IPortfolioManagementView> NewManagementView() override;
    std::unique_ptr<IPortfolioReportsView> NewReportsView() override;
};

// Makes the factory the one every main view hands its view handler, and installs the windows of
// hit price alerts with their alarm sound.
void InstallPortfolioViews();
