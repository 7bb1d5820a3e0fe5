// CEditInstGeneral: the investment editor's General page. It holds what identifies an investment
// and where its data live (symbol, name, type, exchange, group, cash value, data file and folder,
// the prediction file or import template, the bar interval and the flags), cleans the symbol as
// it is typed, derives type and exchange suffix from it, proposes the data file, fetches the
// company profile, starts a background update of the data file and exports remembered quotes.
#pragma once

#include <memory>
#include <vector>

#include "app/portfolioui/EditInstBaseDlg.h"
#include "foundation/market/MarketIndexList.h"
#include "platform/gui/CommonControlObjects.h"
#include "platform/gui/DispatchMap.h"
#include "portfolio/ExchangeList.h"
#include "uilib/QXControlWrappers.h"
#include "uilib/SpinCtrlExt.h"

class CBaseProgMgr;

// The security types of the type list; 0 to 5 have price data, Cash has none.
enum eInvestmentSecurityType { kTypeStock = 0, kTypeFund = 1, kTypeIndex = 2, kTypeFuture = 3, kTypeForex = 4,
                               kTypeOption = 5, kTypeCash = 6 };
constexpr int kOrdinaryIntervalCount = 13;
constexpr int kFuturesIntervalCount = 12;
constexpr int kCustomIntervalMax = 1440;
constexpr COLORREF kPathShownColor = 0xF5F5F5;
constexpr COLORREF kPathMissingColor = RGB(255, 125, 125);
constexpr UINT_PTR kGeneralRepaintTimer = 1;

// Handed to the data-update thread, which owns it.
struct TDataUpdateRequest {
    CString DataLocation;
    CString Symbol;
    int IntervalMinutes = 0;
    CBaseProgMgr* ProgramManager = nullptr;
    CWnd* PortfolioView = nullptr;
    CCOMContainer* COMContainer = nullptr;
};

class CEditInstGeneral : public CEditInstBaseDlg {
public:
    explicit CEditInstGeneral(CWnd* parent = nullptr);
    ~CEditInstGeneral() override;

    BOOL CreatePage(CWnd* owner, CTabCtrl* tabControl, CPortfoliosView* portfolioView,
                    CZEVAPortfolioInvestment* investment, CBaseProgMgr* programManager, BOOL existing,
                    BOOL importTemplate, CCOMContainer* comContainer);
    BOOL ExchangeData(BOOL load);
    void ResetPage();
    void ShowPage(int nCmdShow);
    void StartDataUpdate();
    // The update of one data file, on the calling thread; the job goes to the request's view.
    static BOOL RunDataUpdate(TDataUpdateRequest* request);
    // Where the data-update threads report to instead of the portfolio view (tests).
    void SetDataUpdateWindow(CWnd* window) { m_pDataUpdateWnd = window; }

    void OnSymbolEditChange();
    void CommitSymbol();
    void OnIndexEditChange();
    void OnIndexSelChange();
    void OnNameChange();
    void OnTypeChange();
    void OnExchangeChange();
    void OnIntervalChange();
    void ToggleCustomInterval();
    void OnBrowsePredictionFile();
    void OnBrowseDataFolder();
    void OnAutoFill();
    void OnCreate();
    void OnRealTimeCheck();
    void OnTrainPredSysCheck();
    void OnTrainTradeSysCheck();

    int GetType() const { return m_TypeList.GetCurSel(); }
    int IntervalMinutesOfSelection() const;

    // Read by the editor.
    BOOL m_bAutoFillToggle = FALSE;
    CString m_strDataFolder;
    BOOL m_bDataUpdateStarted = FALSE;

    CQXStaticCtrl m_SymbolLabel, m_NameLabel, m_TypeLabel, m_ExchangeLabel, m_GroupLabel, m_CashLabel,
        m_DataLabel, m_DataPath, m_IntervalLabel, m_PredictionLabel, m_PredictionPath, m_TrainLabel;
    CEdit m_SymbolEdit, m_NameEdit, m_CashEdit;
    CComboBox m_IndexList, m_TypeList, m_ExchangeList, m_GroupList, m_IntervalList;
    CQXCheckCtrl m_RememberQuotesCheck, m_RealTimeCheck, m_TrainPredSysCheck, m_TrainTradeSysCheck;
    CQXButtonCtrl m_DataBrowse, m_PredictionBrowse, m_CreateButton, m_AutoFillButton;
    CStatic m_CustomIntervalText;
    CSpinCtrlExt m_CustomIntervalSpin;

    int m_nShowState = SW_SHOW;
    CString m_strPredictionFile;
    CString m_strDataLocation;
    std::vector<CString> m_RequestedLocations;
    BOOL m_bDataMissing = FALSE;
    BOOL m_bImportTemplate = FALSE;
    BOOL m_bCustomInterval = FALSE;
    BOOL m_bFuturesList = FALSE;
    CMarketIndexList m_MarketIndexes;
    CExchangeList m_Exchanges;
    int m_nSavedExchange = -1;
    int m_nLastExchange = -1;
    int m_nNyseIndex = -1;
    BOOL m_bProgrammaticInterval = FALSE;
    int m_nIntervalCount = kOrdinaryIntervalCount;
    BOOL m_bSymbolEchoGuard = FALSE;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    afx_msg void OnSymbolKillFocus();
    afx_msg void OnModifyingControl();
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg LRESULT OnInstDataChanged(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnExportQuotes(WPARAM wParam, LPARAM lParam);
    void OnRememberQuotesClick();
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    static UINT DataUpdateWorker(LPVOID param);
    CZEVAPortfolioInvestment* Inv() const { return m_pInvestment; }
    BOOL HasPriceData(int type) const { return type >= 0 && type < kTypeCash; }
    void FillIntervalList();
    void UpdateTypeControls();
    void UpdateTrainChecks();
    void AutoTypeFromSymbol();
    void SyncExchangeSuffix(BOOL load);
    void MakeDefaultDataLocation();
    BOOL FindMetaStockLocation();
    void ShowDataLocation(const CString& text = CString());
    void ShowPath(CQXStaticCtrl& display, const CString& path);
    void ShowExchangeBlank(BOOL blank);
    void SetSymbolText(const CString& text);
    CString CleanSymbol(const CString& text) const;
    void SetCheck(CQXCheckCtrl& check, BOOL on);
    BOOL IsChecked(CQXCheckCtrl& check);
    void SetLabel(CQXStaticCtrl& label, const CString& caption);
    CString DefaultDataFolder() const;
    CWnd* DataUpdateTarget() const;

    BOOL m_bExchangeBlank = FALSE;
    int m_nLastType = kTypeStock;
    CWnd* m_pDataUpdateWnd = nullptr;
};
