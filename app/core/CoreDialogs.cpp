#include "app/core/CoreDialogs.h"

#include <atomic>

#include "app/core/ZEVAApp.h"
#include "foundation/SymbolRules.h"
#include "foundation/TTradeSysParams.h"
#include "foundation/ZEVAProgMngr.h"
#include "interfaces/IGenetics.h"
#include "platform/core/Com.h"
#include "uilib/FileDialogExt.h"

const char* const kPriceFileFilter =
    "CSV Data Files (*.csv)|*.csv|MetaStock Files (*.DAT;*.MWD)|*.DAT; "
    "*MWD|Log Files (*.log)|*.log|Text Files (*.txt)|*.txt|All Files (*.*)|*.*||";

namespace {

std::atomic<ICoreDialogs*> g_dialogs{nullptr};

// One object by class, retried once when the creation-error handling asks for it.
template <class Interface>
BOOL CreateInto(Interface** slot, REFCLSID clsid, REFIID iid, const CString& serverFile, CCoInitializer* init)
{
    *slot = nullptr;
    HRESULT hr = CreateRunningObject(clsid, iid, reinterpret_cast<void**>(slot));
    if (FAILED(hr) && HandleCreateInstanceError(hr, serverFile, init, TRUE, CString()) == 1)
        hr = CreateRunningObject(clsid, iid, reinterpret_cast<void**>(slot));
    if (FAILED(hr)) *slot = nullptr;
    return *slot != nullptr;
}

} // namespace

CNewZEVAFileData::CNewZEVAFileData()
{
    const TTradeSysParams defaults;
    StartingValue = defaults.StartingValue;
    CostPerTrade = defaults.CostPerTrade;
    OptimizationRatio = defaults.OptimizationRatio;
    OptimizeIndicators = defaults.OptimizeIndicators;
    BuyPoint = defaults.BuyPoint;
    SellPoint = defaults.SellPoint;
    ShortPoint = defaults.ShortPoint;
    CoverPoint = defaults.CoverPoint;
    PosAllowed = defaults.PosAllowed;
    MaxOpenPos = defaults.MaxOpenPos;
    LongVolThresh = defaults.LongVolThresh;
    ShortVolThresh = defaults.ShortVolThresh;
    AvgVolInterval = defaults.AvgVolInterval;
    UnlimitedVol = defaults.UnlimitedVol;
    UseMaxTradeValue = defaults.UseMaxTradeValue;
    MaxTradeValue = defaults.MaxTradeValue;
}

CNewZEVAFileData::~CNewZEVAFileData()
{
    Engines.ReleaseAll();
}

BOOL CNewZEVAFileData::CreateEngines(CZEVAProgMngr* programManager, CCOMContainer* applicationEngines)
{
    if (!Engines.m_pGeneticNN &&
        !CreateInto(&Engines.m_pGeneticNN, CLSID_GeneticNN, IID_IGeneticNN, "Evolvia.dll", &ComInit))
        return FALSE;
    if (!Engines.m_pTickerbook &&
        !CreateInto(&Engines.m_pTickerbook, CLSID_Tickerbook, IID_ITickerbook, "Tickerbook.dll", &ComInit))
        return FALSE;
    if (applicationEngines && applicationEngines->m_pTickerbook)
        applicationEngines->m_pTickerbook->LinkDataProvider(1, 1, &Engines);
    Engines.m_pGeneticNN->LinkPtrs(&Engines, programManager);
    return TRUE;
}

BOOL CNewZEVAFileData::TakePriceFile(const CString& path)
{
    ITickerbook* book = Engines.m_pTickerbook;
    CString symbol;
    int interval = 0;
    if (!book || !ParseDataFileName(path, nullptr, &symbol, &interval)) return FALSE;
    book->put_StockSymbol(CComBSTR(symbol.GetString()));
    book->put_DataFileLoc(CComBSTR(path.GetString()));
    book->put_IsIntradayData(interval > 0 ? 1 : 0);
    book->put_IntradayInterval(interval > 0 ? interval : 0);
    return TRUE;
}

INT_PTR CStandInCoreDialogs::RunNewFileWizard(CZEVAProgMngr* programManager, TPredictionFileRequest*,
                                              CWnd* parent, CNewZEVAFileData& data)
{
    CString path;
    if (!ChooseFile(TRUE, nullptr, CString(), kPriceFileFilter, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, parent,
                    path))
        return IDCANCEL;
    CZEVAApp* app = GetZEVAApp();
    CCOMContainer* application = app ? app->m_pCOMContainer : nullptr;
    if (!data.CreateEngines(programManager, application) || !data.TakePriceFile(path)) return IDCANCEL;
    data.CreateTemplate = FALSE;
    data.CustomData = FALSE;
    data.FetchedDataFile.Empty();
    data.TradeSystem = 1;
    return IDOK;
}

BOOL CStandInCoreDialogs::ChooseFile(BOOL open, LPCSTR defaultExtension, const CString& proposal,
                                     LPCSTR filter, DWORD flags, CWnd* parent, CString& chosen)
{
    CFileDialogExt dialog(open, defaultExtension, proposal.IsEmpty() ? nullptr : proposal.GetString(), flags,
                          filter, parent);
    if (dialog.DoModal() != IDOK) return FALSE;
    chosen = dialog.GetPathName();
    return TRUE;
}

ICoreDialogs* SetCoreDialogs(ICoreDialogs* dialogs)
{
    return g_dialogs.exchange(dialogs);
}

ICoreDialogs& GetCoreDialogs()
{
    static CStandInCoreDialogs standIn;
    ICoreDialogs* dialogs = g_dialogs.load();
    return dialogs ? *dialogs : standIn;
}
