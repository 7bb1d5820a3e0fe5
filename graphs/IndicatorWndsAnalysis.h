// The analysis page of the indicator selection window: obtains a price file for the security
// (located, or downloaded through the retrieval server), loads it into the tab window's price
// series and correlates every catalogue indicator with the close into the shared coefficients.
#pragma once

#include <functional>

#include "foundation/system/CoInitializer.h"
#include "graphs/IndicatorWndsBase.h"
#include "uilib/ProgressCtrlExt.h"

class CZEVAProgMngr;

class CIndicatorWndsAnalysis : public CQXDialog {
public:
    // Makes the loader or the retrieval object into the container's slot 1 or 3; tests install
    // their own, an empty function brings back the installed servers.
    using ServerFactory = std::function<HRESULT(CCOMContainer& container)>;
    static void SetIngestorFactory(ServerFactory factory);
    static void SetFetchlinkFactory(ServerFactory factory);

    CIndicatorWndsAnalysis();
    ~CIndicatorWndsAnalysis() override;

    BOOL Create(CWnd* parent, CTabCtrlExt* tab, CCOMContainer* container, int keepDownloadedFile,
                TTupleInfo<float>* record, TIndicatorCoefs* coefs, CZEVAProgMngr* programManager);
    void SetOwner(CWnd* owner) { m_pOwnerWnd = owner; }
    void SetSymbol(const CString& symbol) { m_strSymbol = symbol; }
    const CString& GetSymbol() const { return m_strSymbol; }
    void Show(int showCommand);

    void OnAutoSelectClicked();
    void OnLocate();
    void OnDownload();
    int LoadPriceFile(const CString& path);
    void RunAnalysis(int beep);
    CString GetDownloadedFilePath() const { return m_strDownloadedFile; }
    CString GetFileLineText() const { return m_strFileLine; }

    CString m_strSymbol;
    CString m_strDownloadedFile;
    CQXButtonCtrl m_AutoSelect, m_Download, m_Locate;
    CQXGroupCtrl m_Group;
    CQXStaticCtrl m_FileLine, m_ProgressCaption, m_PathCaption;
    CProgressCtrlExt m_Progress;
    CWnd* m_pOwnerWnd = nullptr;
    TIndicatorCoefs* m_pCoefs = nullptr;
    CCOMContainer* m_pContainer = nullptr;
    CCoInitializer m_COMScope{TRUE, COINIT_APARTMENTTHREADED};
    CString m_strLocatedFile;
    CWnd* m_pParent = nullptr;
    CTabCtrlExt* m_pTab = nullptr;
    TTupleInfo<float>* m_pRecord = nullptr;
    CZEVAProgMngr* m_pProgramManager = nullptr;
    int m_bKeepDownloadedFile = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    DECLARE_EVENTSINK_MAP()

private:
    void SetFileLine(const CString& text);
    void EnableButtons(BOOL download, BOOL locate, BOOL autoSelect);
    void DeleteDownloadedFile();
    stConnectionParams* ConnectionParams() const;
    void ReadIntraday(int& interval, BOOL& intraday) const;
    HRESULT MakeServer(const ServerFactory& factory, REFCLSID clsid, REFIID iid, void** slot,
                       CCOMContainer& container, const char* serverFile, const char* displayName);

    CString m_strFileLine;
};
