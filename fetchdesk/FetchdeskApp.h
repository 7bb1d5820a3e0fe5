// The data retrieval program's application object: the start (COM, the profile and the older
// installation's settings, the document template, a waiting update, the main program's servers,
// the command line), every message box through the skinned box, the about box and the
// recent-file menu.
#pragma once

#include "platform/module/App.h"

class CSingleDocTemplate;

class QX_MODULE_LOCAL CFetchdeskApp : public CWinApp {
public:
    CFetchdeskApp();
    ~CFetchdeskApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    int DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT nIDPrompt) override;

    // The arguments the start parses; the program's own when none were set (tests set theirs).
    void SetArguments(std::vector<CString> arguments);
    CSingleDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
    // Where the desktop entry and file type go; empty for $XDG_DATA_HOME (tests set their own).
    void SetDesktopDataHome(const CString& folder) { m_strDesktopDataHome = folder; }

    static constexpr const char* kRegistryKey = "Quarvex Tech";
    static constexpr const char* kCaption = "Fetch Desk";
    static constexpr UINT kRecentFiles = 9;
    static constexpr const char* kRecentFileMenu = "Recent File";

protected:
    afx_msg void OnAppAbout();
    afx_msg void OnUpdateRecentFileMenu(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    CSingleDocTemplate* m_pDocTemplate = nullptr;
    std::vector<CString> m_arguments;
    bool m_argumentsSet = false;
    bool m_bOleInitialized = false;
    CString m_strDesktopDataHome;
};
