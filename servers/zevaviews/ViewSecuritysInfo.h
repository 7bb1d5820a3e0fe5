// CViewSecuritysInfo: the view (1,4) "Basic Information": the security's name, data file, symbol
// and notes as the security data hold them, every edit written straight back, and the download of
// the security's business or fund summary into the notes.
#pragma once

#include "platform/gui/CommonControlObjects.h"
#include "platform/gui/DispatchMap.h"
#include "portfolio/WebInfos.h"
#include "servers/zevaviews/ViewsBase.h"
#include "servers/zevaviews/ZEVAViewsImp.h"
#include "uilib/QXControlWrappers.h"

struct ITickerbook;

class CViewSecuritysInfo : public CViewsBase {
public:
    CViewSecuritysInfo();
    ~CViewSecuritysInfo() override;

    static std::unique_ptr<CViewsBase> MakeView(const TViewCreateArgs& args);

    BOOL Create(CWnd* parent, CWnd* viewArea, CCOMContainer* container, CZEVAProgMngr* progMngr);
    BOOL ResizeView(int nXDif, int nYDif, BOOL bRedraw) override;
    void ShowInfo();
    // What leaving the symbol edit and choosing a data file do, without the file dialog.
    void ApplySymbolEdit();
    void ApplyDataFile(const CString& path);
    void RetrieveSummary();

    CEdit& GetNameEdit() { return m_Name; }
    CEdit& GetSymbolEdit() { return m_Symbol; }
    CEdit& GetNotesEdit() { return m_Notes; }
    CWnd& GetRetrieveButton() { return m_Retrieve; }
    CWebInfos& GetWebInfos() { return m_WebInfos; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnNameChange();
    afx_msg void OnNameUpdate();
    afx_msg void OnNotesChange();
    afx_msg void OnNotesUpdate();
    afx_msg void OnSymbolKillFocus();
    afx_msg void OnBrowse();
    afx_msg void OnRetrieve();
    afx_msg LRESULT OnFileOpened(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    ITickerbook* Tickerbook() const;
    void ShowPath(const CString& path);
    CString NotesText() const;
    void PostModified();
    void AnnounceSetting(WPARAM code);

    CEdit m_Notes;
    CEdit m_Name;
    CEdit m_Symbol;
    CQXButtonCtrl m_Browse;
    CQXButtonCtrl m_Retrieve;
    CQXStaticCtrl m_Path;
    CQXStaticCtrl m_PathLabel, m_SummaryLabel, m_NotesLabel, m_NameLabel, m_SymbolLabel;
    BOOL m_bFilled = TRUE;
    BOOL m_bCreated = FALSE;
    CWebInfos m_WebInfos;
};
