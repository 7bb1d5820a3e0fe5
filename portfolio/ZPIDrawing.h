// The data half of an investment's mini chart: a short daily price history read from the
// investment's data file, reloaded only when the file changes, with one extra bar made from the
// current quote when it is newer than the last bar. The drawings come with the portfolio user
// interface.
#pragma once

#include "foundation/data/PriceDataFile.h"
#include "foundation/system/CoInitializer.h"
#include "interfaces/IData.h"
#include "interfaces/IIngestor.h"
#include "platform/core/Sync.h"
#include "platform/core/Time.h"

class CZEVAPortfolioInvestment;

constexpr int kSnapshotEntries = 45;

// Load results.
enum ESnapshotLoad : int {
    kSnapshotFailed = 0,
    kSnapshotLoaded = 1,
    kSnapshotUnchanged = 2,
    kSnapshotNoFile = 8,
    kSnapshotShort = 9,
    kSnapshotNoObjects = 12,
};

// Creates the series or the loader object (CLSID_Data as IData, CLSID_Ingestor as IIngestor).
using SnapshotObjectFactory = HRESULT (*)(REFCLSID clsid, REFIID iid, void** out);
// Null restores the server creation of the installed modules.
void SetSnapshotObjectFactory(SnapshotObjectFactory factory);

class CSnapshotData {
public:
    CSnapshotData() = default;
    CSnapshotData(const CSnapshotData&) = delete;
    CSnapshotData& operator=(const CSnapshotData&) = delete;
    ~CSnapshotData();

    int Load(int dataType, const CString& dataLocation, const CString& symbol, int entries);
    BOOL CreateObjects();

    IData* Series = nullptr;
    CCoInitializer Apartment{TRUE, COINIT_APARTMENTTHREADED};
    IIngestor* Loader = nullptr;
    CFileStatusExt FileStatus;
    CTimeSpan BarInterval{86400};
    int Entries = 0;
};

class CZPIDrawing {
public:
    explicit CZPIDrawing(CZEVAPortfolioInvestment* owner) : Owner(owner) {}
    CZPIDrawing(const CZPIDrawing&) = delete;
    CZPIDrawing& operator=(const CZPIDrawing&) = delete;
    virtual ~CZPIDrawing() = default;

    // The load result; with recompute the quote bar is made again after a good load.
    int LoadSnapshotData(int recompute);
    BOOL IsSnapshotDataReady();
    void AddQuoteBar();
    // The loaded bars and the quote bar when there is one.
    int GetBarCount() const { return Data.Entries + QuoteBar; }
    // The series' entries as the drawing counts them, the quote bar included; without a series
    // it throws the COM pointer error.
    int GetPointCount() const;

    int QuoteBar = 0;
    CSnapshotData Data;
    CZEVAPortfolioInvestment* Owner;
    CCriticalSection Lock;
};
