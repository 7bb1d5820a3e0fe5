// CIngestor: fills a Data object with one security's price history from a CSV price file or a
// MetaStock folder, validates the bars and sets the series' flags, order and interval.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

#include "interfaces/IData.h"
#include "interfaces/IIngestor.h"
#include "platform/core/ComModule.h"
#include "platform/core/String.h"
#include "servers/ingestor/CsvPriceFile.h"

class CDataTable;
class CMetaStockReader;

class CIngestor : public CComEarlyBoundObject<IIngestor, ISupportErrorInfo> {
public:
    static constexpr int kColumns = MAX_COLUMNS;

    CIngestor();

    // IDispatch: names resolve through the type library's table; late-bound calls are not served.
    STDMETHODIMP GetIDsOfNames(REFIID reserved, LPOLESTR* names, UINT count, LCID locale,
                               DISPID* ids) override;
    STDMETHODIMP InterfaceSupportsErrorInfo(REFIID iid) override;

    STDMETHODIMP GetFinancialData(int nDataType, CCOMContainer* pCOMContainer,
                                  stConnectionParams* pConnectionParams, CIQFeedData* pDataProvider,
                                  SHORT sProviderType) override;
    STDMETHODIMP get_Version(double* pVal) override;
    STDMETHODIMP get_dllFilePath(BSTR* pVal) override;
    STDMETHODIMP get_IsMetaStockData(LONG* pVal) override;
    STDMETHODIMP get_UsingAdjClose(LONG* pVal) override;
    STDMETHODIMP put_ShowMessages(LONG newVal) override;
    STDMETHODIMP put_ValidateData(LONG newVal) override;

    // TRUE when the loaded intraday series needs no repair.
    BOOL ValidateIntradayData();

private:
    struct Bar {
        LONGLONG date = 0;
        LONGLONG time = 0;
        double open = 0, high = 0, low = 0, close = 0, volume = 0, openInterest = 0;
    };

    // What a CSV load gives besides a reading step's result.
    enum : int { kCsvFailed = -1, kReloaded = -2 };

    HRESULT GuardedLoad(BOOL repairAllowed);
    HRESULT Load(BOOL repairAllowed);
    HRESULT LoadSteps(BOOL repairAllowed);
    void ResetLoadState();
    int CsvSteps(BOOL repairAllowed);
    void FinishSeries();
    HRESULT OrderAndInterval();
    BOOL HasColumn(int type) const;
    CString TableFailureText(int result, int textSize) const;
    CString EmptyFileText() const;
    CString FailedToParseText() const;
    void Message(const CString& text) const;
    // Shows the data file for inspection; only beside a message the user sees.
    void ShowDataFile() const;
    BOOL MissingFileStep();
    BOOL DownloadMissingFile();
    BOOL LocateMissingFile();
    BOOL MetaStockStep();
    int HeaderStep(const CDataTable& table);
    int ReadingStep(CDataTable& table);
    // plainText: no line of the table holds a quote, a '<' or a blank.
    BOOL ParseLine(const CDataTable& table, int line, Bar& bar, bool plainText);
    // A line without quotes or "AM"/"PM" times, split where it lies.
    BOOL ParsePlainLine(std::string_view line, char delimiter, int headerFields, Bar& bar);
    // One field of a line into its column's part of the bar; FALSE for an empty one.
    BOOL TakeField(int column, std::string_view field, int headerFields, Bar& bar, BOOL& dateHadTime);
    BOOL FinishBar(Bar& bar, BOOL dateHadTime);
    // LocalMidnight(when), kept for the day it found.
    LONGLONG DayStart(LONGLONG when);
    void IntradayStep();
    BOOL RepairAndReload();

    int m_nDataType = DATA_TYPE_FLOAT;
    CCOMContainer* m_pContainer = nullptr;
    IData* m_pData = nullptr;
    CIQFeedData* m_pProvider = nullptr;
    stConnectionParams* m_pConnectionParams = nullptr;
    SHORT m_sProviderType = -1;
    // What one reading step keeps from line to line: the last date text read and its time, and
    // the local day (from its midnight to the next) last met.
    std::string m_strLastDateText;
    LONGLONG m_LastDate = 0;
    TDateTextCache m_DateCache;
    LONGLONG m_DayStart = 0, m_DayEnd = 0;
    int m_bUseAdjClose = 1;
    int m_bUsingAdjClose = 0;
    int m_bMetaStock = 0;
    int m_bSpecialFile = 0;
    int m_bShowMessages = 1;
    int m_bTimeColumn = 0;
    int m_bDateWithTime = 0;
    int m_bOpenInterest = 0;
    int m_bValidateData = 1;
    int m_nColumnCount = 0;
    int m_ColumnTypes[kColumns];
    CString m_strSymbol;
    CString m_strPath;
    int m_nSecurityType = 0;
    int m_bIgnoreZeroVolumeBars = 1;
    BOOL m_bReadOnly = FALSE;
    HRESULT m_hrReload = S_FALSE;
    // Recursive: a modal message box of a load may let the same thread read a flag.
    mutable std::recursive_mutex m_LoadLock;
};
