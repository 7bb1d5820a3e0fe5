// The work of a mass symbol import, done by the import dialog's workers: each symbol becomes a
// configured investment, optionally with a prediction file of its own made from a template, and
// the processed symbols are reported in batches afterwards.
#pragma once

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "app/portfolioui/PortfolioRecordHelpers.h"
#include "platform/core/String.h"
#include "platform/core/wintypes.h"

class CZEVAPortfolioInvestment;
struct ITickerbook;

// Workers for a run: as many as the processors, at least 5, never more than the items.
int CountMassImportWorkers(int items, int processors);

// A new prediction file for the symbol in the folder (which ends with a separator), copied from
// the template: "<name>.zvn", else "<name>[1].zvn", "<name>[2].zvn" …, the first that can be
// created exclusively, so that parallel workers never share or overwrite a file. Empty when the
// symbol names no file inside the folder or the copy failed (nothing is left behind then).
CString ClaimPredictionFileCopy(const CString& folder, const CString& symbol, const CString& templateFile);

// The import step for one reserved investment: the template's settings, the symbol kept, its
// data location (the given path, else the data folder's file for the symbol), its security type
// and, when asked, its own prediction file with "[SYMBOL]" and "[DATALOC]" filled in.
void ImportMassSymbol(const TMassImportParams& params, CZEVAPortfolioInvestment& investment,
                      const CString& dataPath);

// The security data object that reads an added prediction file's section, handed over with its
// reference (null when none could be made).
using SecurityDataMaker = std::function<ITickerbook*()>;
// The Tickerbook server's object in the calling thread's apartment, its server registered again
// once when the first creation fails.
ITickerbook* MakeTickerbookObject();
// The add-files step for one investment: its prediction file's header ("ZEVAFile", version 3.01
// to 3.02) and security data give it its symbol, name, notes, data location, security type and
// sector. A missing, unreadable, foreign or cut file, or no security data object, leaves the
// investment unchanged; TRUE when it was filled.
BOOL AddMassPredictionFile(CZEVAPortfolioInvestment& investment, const SecurityDataMaker& makeBook);

// The processed symbols for the usage report: batches of at most 50, joined by ",", with every
// blank removed and no trailing comma; empty batches are dropped.
std::vector<CString> MakeUsageSymbolBatches(const std::vector<CString>& symbols);
// The version for the report: trailing zeros after the decimal point go, then a trailing dot
// ("3.10" gives "3.1", "10.0" gives "10"); a whole number keeps its zeros.
CString TrimVersionText(const CString& version);

// The workers of one import run. Items are claimed in order, so none is processed twice; a stop
// lets the items in hand finish and claims no more. The notify window (may be null) receives
// UM_IMPORTITEMDONE per item (wParam its index) and UM_DEFERREDUPDATE when the last worker ended.
class CMassImportRun {
public:
    using Step = std::function<void(int item)>;
    CMassImportRun(int items, Step step, HWND notify);
    // Stops and joins the workers.
    ~CMassImportRun();
    CMassImportRun(const CMassImportRun&) = delete;
    CMassImportRun& operator=(const CMassImportRun&) = delete;

    // Starts that many workers (not more than the items); answers how many started.
    int Start(int workers);
    void RequestStop() { m_bStop.store(true); }
    BOOL IsStopRequested() const { return m_bStop.load() ? TRUE : FALSE; }
    BOOL IsRunning() const { return m_nRunning.load() > 0 ? TRUE : FALSE; }
    void Join();
    // Items whose step finished: the investments the caller keeps.
    int GetProcessedCount() const { return m_nProcessed.load(); }

private:
    void WorkerLoop();

    const int m_nItems;
    Step m_Step;
    HWND m_hNotify;
    std::vector<std::thread> m_Workers;
    std::atomic<int> m_nNext{0};
    std::atomic<int> m_nProcessed{0};
    std::atomic<int> m_nRunning{0};
    std::atomic<bool> m_bStop{false};
};
