// The new-file dialogs of a user who picks a price file in a folder and the moving-average trade
// system with a small genetic search (ten solutions of short inputs and low complexity predicting
// one period ahead), and saves the new file beside the prices; for runs of the whole program.
#pragma once

#include <filesystem>
#include <utility>

#include "app/core/CoreDialogs.h"
#include "app/core/ZEVAApp.h"
#include "interfaces/IGeneticNN.h"
#include "interfaces/TRange.h"

class CPriceFileWizard : public CStandInCoreDialogs {
public:
    // The prices are folder/<prices>; the new file is folder/<saved>.
    CPriceFileWizard(std::filesystem::path folder, const char* prices, const char* saved)
        : m_folder(std::move(folder)), m_prices(prices), m_saved(saved)
    {}
    INT_PTR RunNewFileWizard(CZEVAProgMngr* programManager, TPredictionFileRequest*, CWnd*,
                             CNewZEVAFileData& data) override
    {
        CZEVAApp* app = GetZEVAApp();
        if (!data.CreateEngines(programManager, app ? app->m_pCOMContainer : nullptr) ||
            !data.TakePriceFile((m_folder / m_prices).c_str()))
            return IDCANCEL;
        IGeneticNN* genetics = data.Engines.m_pGeneticNN;
        genetics->put_Population(10);
        TRange<int> inputs(3, 4), prediction(1, 1);
        TRange<double> complexity(0.2, 0.4);
        genetics->put_InputPeriodRange(&inputs);
        genetics->put_PredictionRange(&prediction);
        genetics->put_ComplexityLevelRange(&complexity);
        data.TradeSystem = 0;
        return IDOK;
    }
    INT_PTR RunStartTrainingDialog(CWnd*) override { return IDCANCEL; }
    // Open: the price file; save: the new file.
    BOOL ChooseFile(BOOL open, LPCSTR, const CString&, LPCSTR, DWORD, CWnd*, CString& chosen) override
    {
        chosen = (m_folder / (open ? m_prices : m_saved)).c_str();
        return TRUE;
    }

private:
    std::filesystem::path m_folder;
    const char* m_prices;
    const char* m_saved;
};
