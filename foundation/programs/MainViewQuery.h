// The queries of UM_MAINVIEWQUERY that the main view (code 6: the portfolio view) answers (wParam the code;
// the answer goes where lParam points). Shared by the main view and the servers that ask it.
#pragma once

enum eMainViewQuery : int {
    kQueryAnyTraining = 1,         // int: any training, pending starts included
    kQueryPredictionTraining = 2,  // int: prediction-system training, or its start requested
    kQueryTradeTraining = 3,       // int: trade-system training, or its start requested
    kQueryFileOpen = 4,            // int: the document has a path
    kQueryProxySettings = 5,       // TProxySettings: the program's proxy settings
    kQueryPortfolioInvestment = 6, // InvestmentHandle: the open file's investment (the portfolio view);
                                   // with 1 in the high word, the portfolio's current investment
    kQueryTrainingOrDownload = 7,  // int: any training, pending starts included, or a download
};
