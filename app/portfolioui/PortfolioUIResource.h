// Resource ids of the portfolio user interface.
#pragma once

#define IDD_PORTFOLIOS_VIEW 439
#define IDC_PORTFOLIO_LIST 1109
#define IDC_PORTFOLIO_COMBO 1128
#define IDC_PORTFOLIO_CAPTION 6180
