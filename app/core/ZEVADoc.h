// CZEVADoc: the main program's single document, one open prediction file. It creates the engine
// objects once, keeps them in the application-wide engine container and reads and writes them
// through the prediction file; it owns the open file's trade-system parameters and the
// genetic-info chart.
#pragma once

#include "app/core/PortfolioDocument.h"
#include "foundation/TTradeSysParams.h"
#include "platform/gui/Frame.h"

class CChartCtrl;
class CCOMContainer;
class CZEVAProgMngr;

class QX_MODULE_LOCAL CZEVADoc : public CDocument, public IPredictionDocument {
    DECLARE_DYNCREATE(CZEVADoc)
public:
    CZEVADoc();
    ~CZEVADoc() override;

    CZEVAProgMngr* GetProgramManager() const { return m_pProgMngr; }
    CCOMContainer* GetContainer() const { return m_pContainer; }
    CChartCtrl* GetGeneticInfoChart() const { return m_pGeneticInfoChart; }
    // Set when a file was read while the program had no main view; the view reads it when it
    // initialises, the training driver clears it when it links the engines.
    int GetEnginesNotLinked() const { return m_bEnginesNotLinked; }
    void SetEnginesNotLinked(int value) { m_bEnginesNotLinked = value; }
    int GetViewState() const { return m_nViewState; }
    void SetViewState(int state) { m_nViewState = state; }
    double GetFileVersion() const { return m_dFileVersion; }
    int IsBusy() const { return m_bBusy; }
    void SaveToCurrentPath()
    {
        if (!GetOpenPath().IsEmpty()) OnSaveDocument(GetOpenPath());
    }

    // ---- IPredictionDocument
    BOOL IsModified() override { return CDocument::IsModified(); }
    void SetModifiedFlag(BOOL modified = TRUE) override { CDocument::SetModifiedFlag(modified); }
    CString GetOpenPath() override;
    CString GetPathName() override { return CDocument::GetPathName(); }
    void SetPathName(const CString& path, BOOL addToRecentList) override;
    void SetPathName(LPCSTR lpszPathName, BOOL bAddToMRU = TRUE) override;
    BOOL DoFileSave() override { return CDocument::DoFileSave(); }
    BOOL OnSaveDocument(const CString& path) override { return OnSaveDocument(static_cast<LPCSTR>(path)); }
    BOOL OnSaveDocument(LPCSTR lpszPathName) override { return CDocument::OnSaveDocument(lpszPathName); }
    BOOL OnOpenDocument(const CString& path) override { return OnOpenDocument(static_cast<LPCSTR>(path)); }
    BOOL OnOpenDocument(LPCSTR lpszPathName) override { return CDocument::OnOpenDocument(lpszPathName); }

protected:
    CZEVAProgMngr* m_pProgMngr = nullptr;      // not owned
    CCOMContainer* m_pContainer = nullptr;     // not owned
    CChartCtrl* m_pGeneticInfoChart = nullptr; // owned
    CString m_strPreviousPath;
    int m_nTradeSystemType = -1;
    TTradeSysParams m_TradeSysParams;
    CString m_strDeletedFilePath;
    int m_nViewState = 0;
    int m_bEnginesNotLinked = 0;
    int m_bBusy = 0;
    int m_bTemplateFlag = 0;
    double m_dFileVersion = 0.0;
};
